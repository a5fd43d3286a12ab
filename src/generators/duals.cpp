/*
 * Builds a dual weapon row from two picked rows of the item table. recomputeDual works out the
 * combined grade and shot counts, which a front end can show and edit. addDual takes those values,
 * adds sums of the picks' numeric columns and plans an edit that appends one row. Every sum is
 * checked for overflow, so a failure arrives as OperationError, which addDual logs and answers
 * with an empty edit.
 */
#include "generators/duals.h"

#include "app/errors.h"
#include "app/numbers.h"

#include <algorithm>
#include <cstdint>

namespace aethrian {

namespace {

// Indexed by grade value, which gradeValue's loop and gradeName's lookup both rely on.
constexpr const char* kGrades[] = {"none", "d", "c", "b", "a", "s"};
constexpr size_t kDualColumns = 27; // margin .. column 26

// a + b, or the conversion error when the sum leaves the 64-bit range: two cells near its end
// wrapped round to a negative count.
std::int64_t sum(std::int64_t a, std::int64_t b) {
    std::int64_t total = 0;
    if (__builtin_add_overflow(a, b, &total))
        throw OperationError(notWritableMessage(std::to_string(a) + " + " + std::to_string(b)));
    return total;
}

} // namespace

int gradeValue(std::string_view cell) {
    for (int g = 0; g < 6; ++g)
        if (cell == kGrades[g])
            return g;
    return 0;
}

std::string gradeName(int grade) {
    return kGrades[std::clamp(grade, 0, 5)];
}

DualValues recomputeDual(const Table& t, size_t main, size_t second) {
    const int g1 = gradeValue(t.text(main, 22));
    const int g2 = gradeValue(t.text(second, 22));
    // The main pick counts double before halving: c (2) with b (3) gives 7 / 2 = 3, b, and s with
    // s gives 7, which gradeName clamps to s. The max keeps a weak partner from lowering the
    // grade: none with a gives 2, raised to 4.
    int g = g1 + g2 >= 1 ? (2 * g1 + g2) / 2 : 0;
    g = std::max({g, g1, g2});
    DualValues v;
    v.name = dualName(t.text(main, kNameColumn), t.text(second, kNameColumn));
    v.grade = gradeName(g);
    // Adds a third of the second pick's count, truncated: 100 and 50 give 100 + 16 = 116.
    v.soulshots = std::to_string(sum(parseInt(t.text(main, 14)), parseInt(t.text(second, 14)) / 3));
    v.spiritshots =
        std::to_string(sum(parseInt(t.text(main, 15)), parseInt(t.text(second, 15)) / 3));
    return v;
}

std::string dualName(std::string_view mainName, std::string_view secondName) {
    return std::string(mainName).append("*").append(secondName);
}

TableEdit addDual(const Table& t, size_t main, size_t second, const std::string& id,
                  const DualValues& v, Log& log) {
    // The dialog's boxes and the CLI's options go into the new row as they are.
    for (const std::string* text : {&id, &v.name, &v.grade, &v.soulshots, &v.spiritshots})
        requireFitsInCell(*text);
    TableEdit edit;
    edit.label = "Add dual";
    edit.writes = CellWrites::WholeCells;
    // requireFitsInCell runs outside this try, so its refusal reaches the caller rather than this
    // log.
    try {
        // Row 0 is the header, so 0 also means no pick; fewer than 27 columns would put row[26]
        // out of range.
        if (main == 0 || second == 0 || main >= t.rowCount() || second >= t.rowCount() ||
            t.colCount() < kDualColumns)
            throw OperationError("no dual");
        const auto both = [&](size_t col) {
            return sum(parseInt(t.cell(main, col)), parseInt(t.cell(second, col)));
        };
        Table::Row row(t.colCount());
        row[kNameColumn] = v.name;
        row[kTypeColumn] = "weapon";
        row[kIdColumn] = id;
        row[4] = "weapon";
        row[5] = "{lrhand}";
        row[6] = "none";
        row[7] = "none";
        row[8] = "0";
        // The second pick's column 9 adds two thirds, truncated before doubling: 300 and 90 give
        // 300 + 30 * 2 = 360.
        row[9] =
            std::to_string(sum(parseInt(t.cell(main, 9)), parseInt(t.cell(second, 9)) / 3 * 2));
        row[10] = "action_equip";
        row[11] = "consume_type_normal";
        row[12] = "1";
        row[13] = "1";
        row[14] = v.soulshots;
        row[15] = v.spiritshots;
        row[16] = "1";
        row[17] = "0";
        row[18] = std::to_string(both(18));
        row[19] = "[none]";
        row[20] = "[none]";
        row[21] = t.cell(main, 21);
        row[22] = v.grade;
        row[23] = std::to_string(both(23));
        row[24] = row[25] = row[26] = "1";
        edit.appended.push_back(std::move(row));
    } catch (const OperationError&) {
        // Nothing was appended: the table stays as it was.
        log.add("Error occured in itemdata during generation of duals");
        return {};
    }
    log.add("Dual weapon added");
    return edit;
}

} // namespace aethrian

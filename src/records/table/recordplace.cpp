/*
 * Finds records and cells for messages and findings. cellPlace and recordPlace copy a row's Name
 * and ID, and a column's header key, out of the table. cellPlaceLine can then print where a
 * conversion failed, and findRecordRow can find the same record again after rows move.
 * recordNamedIn works the other way: it pulls a name and/or ID out of a log line written by the
 * checks, using idInParens and wordAfter to cut the text. An empty string_view stands for "not
 * found" throughout.
 */
#include "records/table/recordplace.h"

#include "records/text/textscan.h"

namespace aethrian {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr with position 0 clamps the count to the string's length, so a prefix longer than `s`
    // compares unequal rather than throwing.
    return s.substr(0, prefix.size()) == prefix;
}

// "(ID:id)" or "(id)" at the start of `rest` (after blanks); "" when neither.
std::string_view idInParens(std::string_view rest) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (!startsWith(rest, "("))
        return {};
    rest.remove_prefix(1);
    // The "ID:" tag is optional: both "(ID:20001)" and "(20001)" give "20001", while a parenthesis
    // that is never closed gives empty.
    if (startsWith(rest, "ID:"))
        rest.remove_prefix(3);
    const size_t close = rest.find(')');
    return close == npos ? std::string_view() : rest.substr(0, close);
}

// The word that follows `marker` in `line`, "" when the marker is missing.
std::string_view wordAfter(std::string_view line, std::string_view marker) {
    const size_t at = line.find(marker);
    if (at == npos)
        return {};
    std::string_view rest = line.substr(at + marker.size());
    // When no blank follows, find returns npos and substr takes the rest of the line; a marker
    // followed directly by a blank gives an empty word.
    return rest.substr(0, rest.find(' '));
}

} // namespace

CellPlace cellPlace(const Table& table, size_t row, size_t column) {
    CellPlace place;
    place.table = &table;
    place.row = row;
    place.column = column;
    // Name and ID are copied into strings, so the place stays readable after the cells change;
    // text() gives empty for a column the table lacks, and the key comes from header row 0.
    place.record = std::string(table.text(row, kNameColumn));
    place.id = std::string(table.text(row, kIdColumn));
    place.key = std::string(table.text(0, column));
    return place;
}

std::string cellPlaceLine(const CellPlace& place) {
    if (place.column == kLineOfText)
        return "at line " + std::to_string(place.row) +
               (place.record.empty() ? std::string() : ", record \"" + place.record + "\"") +
               (place.id.empty() ? std::string() : ", ID " + place.id) + ", key " + place.key;
    // The margin's header is a blank: the column goes by its position there.
    const bool keyed = place.key.find_first_not_of(' ') != std::string::npos;
    // For example, row 12, column 0 prints `at row 12, record "gremlin", ID 20001, column 0`,
    // because the blank header key falls back to the position.
    return "at row " + std::to_string(place.row) + ", record \"" + place.record + "\", ID " +
           place.id + ", column " + (keyed ? place.key : std::to_string(place.column));
}

RecordPlace recordPlace(const Table& table, size_t row) {
    return {&table, row, std::string(table.text(row, kNameColumn)),
            std::string(table.text(row, kIdColumn))};
}

size_t findRecordRow(const Table& table, const RecordPlace& place) {
    // With neither a Name nor an ID there is nothing to match, so the answer is 0 rather than the
    // first row that happens to hold anything.
    if (place.name.empty() && place.id.empty())
        return 0;
    const auto holds = [&](size_t r) {
        // An empty name or id matches any row, so a place with only an ID finds the first row
        // carrying that ID.
        return (place.name.empty() || table.cell(r, kNameColumn) == place.name) &&
               (place.id.empty() || table.text(r, kIdColumn) == place.id);
    };
    // The stored row is tried first so that, among rows sharing a Name and ID, the one recorded
    // wins while it has not moved; row 0, the header, is never a candidate.
    if (place.row >= 1 && place.row < table.rowCount() && holds(place.row))
        return place.row;
    for (size_t r = 1; r < table.rowCount(); ++r)
        if (holds(r))
            return r;
    return 0;
}

std::optional<RecordPlace> recordNamedIn(std::string_view line) {
    RecordPlace place;
    const size_t open = line.find('[');
    // The ']' is searched only after the '[', so a ']' standing before it does not count.
    const size_t close = open == npos ? npos : line.find(']', open + 1);
    if (close != npos) {
        // e.g. "[gremlin] (ID:20001) ..." gives name "gremlin" and id "20001", while "[]" with
        // nothing after it gives neither and ends in nullopt below.
        place.name = std::string(line.substr(open + 1, close - open - 1));
        place.id = std::string(idInParens(line.substr(close + 1)));
    } else {
        std::string_view rest = line;
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        // At most one leading record word is removed, and the match is case-sensitive, so "Item "
        // stays part of the name.
        for (std::string_view word : {"NPC ", "ITEM ", "item "})
            if (startsWith(rest, word)) {
                rest.remove_prefix(word.size());
                break;
            }
        // Lines that name a record by its ID alone: "ID 20001 is zero", "NPC ID: 20001 wrong
        // values", "info: npc id 20001 have poor drops".
        for (std::string_view marker : {"ID: ", "npc id "})
            if (line.find(marker) != npos) {
                // These markers are searched across the whole line, and the first one present
                // decides: a marker with no word after it returns nullopt instead of trying the
                // forms below.
                place.id = std::string(wordAfter(line, marker));
                return place.id.empty() ? std::nullopt : std::optional(place);
            }
        // Unlike the markers above, "ID " counts only at the start of the remaining text, after
        // any record word.
        if (startsWith(rest, "ID ")) {
            place.id = std::string(wordAfter(rest, "ID "));
            return place.id.empty() ? std::nullopt : std::optional(place);
        }
        // The name ends at the first blank or '(': "NPC gremlin(20001) x" gives "gremlin" and
        // "20001", while "NPC gremlin drops" gives "gremlin" with no ID, since idInParens needs
        // '(' first after blanks.
        const size_t end = rest.find_first_of(" (");
        place.name = std::string(rest.substr(0, end));
        if (end != npos)
            place.id = std::string(idInParens(rest.substr(end)));
    }
    if (place.name.empty() && place.id.empty())
        return std::nullopt;
    return place;
}

} // namespace aethrian

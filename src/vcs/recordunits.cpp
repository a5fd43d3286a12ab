/*
 * Splits one record line into consecutive units that, taken in order, cover the line exactly. The
 * units are a gap before each head cell, the name, type and ID cells that lie wholly before the
 * fields, one unit per field, and a final suffix. Positions come from the offsets of recordCells'
 * views within the line. Each field unit carries its key and an occurrence number counted from 1.
 */
#include "vcs/recordunits.h"

#include <algorithm>
#include <unordered_map>

namespace aethrian {

namespace {

// Only meaningful when `part` points into `line`.
size_t offsetIn(std::string_view line, std::string_view part) {
    return static_cast<size_t>(part.data() - line.data());
}

// The head cells lying wholly before the fields, in line order, none overlapping another. A cell
// the parser found elsewhere (a line without the first field's key) stays inside other units.
std::vector<RecordUnit> headCells(const RecordCells& cells, std::string_view line,
                                  size_t fieldsAt) {
    std::vector<RecordUnit> head;
    const std::pair<UnitPart, std::string_view> parts[] = {
        {UnitPart::Name, cells.name}, {UnitPart::Type, cells.type}, {UnitPart::Id, cells.id}};
    for (const auto& [part, value] : parts) {
        // A cell with no data pointer, or one reaching past the first field, is left out.
        if (value.data() == nullptr || offsetIn(line, value) + value.size() > fieldsAt)
            continue;
        head.push_back({{part, {}, 0}, value, value});
    }
    // Sorted by position so that gaps can be cut in line order.
    std::sort(head.begin(), head.end(), [&](const RecordUnit& a, const RecordUnit& b) {
        return a.value.data() < b.value.data();
    });
    std::vector<RecordUnit> apart;
    size_t end = 0;
    for (const RecordUnit& u : head) {
        // Overlapping cells would cover text twice, so any cell starting before the previous kept
        // cell ends is dropped.
        if (offsetIn(line, u.value) < end)
            continue;
        end = offsetIn(line, u.value) + u.value.size();
        apart.push_back(u);
    }
    return apart;
}

void addGap(std::vector<RecordUnit>& units, std::string_view line, size_t from, size_t to,
            UnitPart before) {
    const std::string_view text = line.substr(from, to - from);
    // The role's number stores the part that follows the gap. The gap may be empty.
    units.push_back({{UnitPart::Gap, {}, static_cast<size_t>(before)}, text, text});
}

} // namespace

std::vector<RecordUnit> recordUnits(RecordFormat format, std::string_view line) {
    const RecordCells cells = recordCells(format, line);
    std::vector<RecordUnit> units;
    const size_t fieldsAt =
        cells.fields.empty() ? line.size() : offsetIn(line, cells.fields.front().key);
    size_t at = 0;
    if (format != RecordFormat::Skill) {
        for (const RecordUnit& cell : headCells(cells, line, fieldsAt)) {
            addGap(units, line, at, offsetIn(line, cell.value), cell.role.part);
            units.push_back(cell);
            at = offsetIn(line, cell.value) + cell.value.size();
        }
    }
    addGap(units, line, at, fieldsAt, UnitPart::Field);
    at = fieldsAt;
    std::unordered_map<std::string_view, size_t> seen;
    for (size_t i = 0; i < cells.fields.size(); ++i) {
        const FieldView& f = cells.fields[i];
        size_t end;
        // A field's text runs up to the next key, so separators belong to the field before them.
        if (i + 1 < cells.fields.size()) {
            end = offsetIn(line, cells.fields[i + 1].key);
        } else {
            // The last field ends after its value (or after its key when it has none), plus one
            // TAB if one follows. Everything after that goes to the suffix.
            const std::string_view last = f.value.data() ? f.value : f.key;
            end = offsetIn(line, last) + last.size();
            if (end < line.size() && line[end] == '\t')
                ++end;
        }
        const std::string_view text = line.substr(at, end - at);
        // A key without "=" has no value: an empty one after the key keeps lead + value + trail
        // equal to the text.
        const std::string_view value = f.value.data() ? f.value : text.substr(f.key.size(), 0);
        // Occurrence numbers start at 1, so a repeated key is told apart as 2, 3 and so on.
        units.push_back({{UnitPart::Field, f.key, ++seen[f.key]}, text, value});
        at = end;
    }
    const std::string_view rest = line.substr(at);
    // The suffix is always present, possibly empty.
    units.push_back({{UnitPart::Suffix, {}, 0}, rest, rest});
    return units;
}

} // namespace aethrian

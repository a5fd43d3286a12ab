#pragma once

#include "records/document/tableio.h"

namespace aethrian {

// Skill records as a table. A skill record is a line holding "skill_begin"; its tokens after that
// marker, up to "skill_end", are key=value pairs separated by TABs or, in some files, by blanks
// ("skill_begin skill_name = [s_x] skill_id = 1 skill_end"). Grid columns: 0 margin, 1 "Name" (the
// text between the line's first "[" and first "]", shown for orientation and never written back),
// then one column per token of the first record, filled by position. Keys and values keep the
// blanks around their "=" in both forms, so the two forms fill the same columns and a row is
// written back with its own separator exactly as it was read.

struct SkillToken {
    std::string_view key;
    std::string_view value;
};

struct SkillFields {
    std::vector<SkillToken> tokens;
    char separator = '\t';
    // Empty when the split is certain. Otherwise why a blank-separated record's fields are a
    // best reading: a value holding a blank (its words could be fields of their own; they stay in
    // that value, so the row is written back as read) or text that is no key = value pair (kept
    // as a key without a value, as the TAB form keeps one).
    std::string problem;
};

// The key=value tokens after "skill_begin" up to "skill_end" (or the line's end). The line's own
// separator decides the form: any TAB after the marker makes a TAB-separated record (empty tokens
// skipped; a token without "=" is all key), a blank right after it a blank-separated one, split
// before every word followed by "=".
SkillFields splitSkillFields(std::string_view line);
inline std::vector<SkillToken> skillTokens(std::string_view line) {
    return splitSkillFields(line).tokens;
}

// Hands the tokens of a row's skill line to `put`: "skill_begin", the row's separator, every
// column's key "=" value and separator from column 2 on, "skill_end". Cells are written as they
// are.
template <class Put> void composeSkillLine(const Table& table, size_t row, Put&& put) {
    const char separator[2] = {table.fieldSeparator(row), '\0'};
    put(kSkillBegin);
    put(separator);
    for (size_t c = 2; c < table.colCount(); ++c) {
        put(table.cell(0, c));
        put("=");
        put(table.cell(row, c));
        put(separator);
    }
    put(kSkillEnd);
}

// Fills `table` from skill lines. With an observer: the name of each record read and
// update(records read, records) every kLoadRefreshInterval records; an update answered false
// throws LoadHalted, leaving `table` part filled (RecordDocument::read keeps the caller's).
LoadReport LoadSkillTable(const TextLines& lines, Table& table, LoadObserver* observer = nullptr);

// Each row as composeSkillLine writes it; UTF-16LE with mark, CR LF.
std::string EncodeSkillTable(const Table& table, Progress* progress = nullptr);
void SaveSkillTable(const Table& table, const std::string& path, Progress* progress = nullptr);

} // namespace aethrian

/*
 * Judges the cells an edit writes before it is applied. requireLawfulEdit maps each changed row
 * through the edit's order to a table row or an appended row, picks that row's field separator,
 * and asks cellProblem. cellProblem screens the column and role and then calls recordCellProblem;
 * for NPC drop-list columns it then calls dropListProblem. The first refusal throws an
 * ExpectedProblem that carries the cell's place, so nothing of the edit is applied. Copies edits
 * skip the whole check.
 */
#include "records/document/celllaw.h"

#include "app/errors.h"
#include "records/conditions/condition.h"
#include "records/document/skilltable.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"
#include "records/text/textscan.h"

namespace aethrian {

namespace {

// Only these kinds read a record's Name, Type and ID around the line's brackets and first field
// key, so only they give those columns a role.
bool isRecordTable(RecordFormat format) {
    return format == RecordFormat::Npc || format == RecordFormat::Item ||
           format == RecordFormat::Pet;
}

// Field breaks out to the shared "A value"; the word opens the refusal sentence, as in "An ID
// cannot hold [ or ]".
const char* roleWord(CellRole role) {
    switch (role) {
    case CellRole::Name:
        return "A name";
    case CellRole::Type:
        return "A type";
    case CellRole::Id:
        return "An ID";
    case CellRole::Field:
        break;
    }
    return "A value";
}

// For 3 entries and 1 group this gives "3 entries in 1 group"; with 0 groups nothing about groups
// is added.
std::string shapeText(const DropListShape& shape) {
    std::string text = std::to_string(shape.entries) + (shape.entries == 1 ? " entry" : " entries");
    if (shape.groups > 0)
        text += " in " + std::to_string(shape.groups) + (shape.groups == 1 ? " group" : " groups");
    return text;
}

std::string dropListProblem(std::string_view before, std::string_view text, CellWrites writes) {
    const std::optional<DropListShape> was = dropListShape(before);
    // A list that did not read as one before the edit is the file's own: nothing to keep.
    if (!was)
        return {};
    const std::optional<DropListShape> now = dropListShape(text);
    if (!now)
        return "The drop list would no longer read as one (\"{{[item];min;max;chance};...}\", "
               "grouped \"{{{{[item];min;max;chance}};chance};...}\" or \"{}\")";
    // A Parts write compares the whole shape, so going from 2 entries to 3 is refused. A
    // whole-cell write may change the shape as long as it still reads as a list.
    if (writes == CellWrites::Parts && *now != *was)
        return "The drop list would have " + shapeText(*now) + " instead of " + shapeText(*was) +
               ": only its names and numbers may change here";
    return {};
}

// Why a value cannot stand in a skill record separated by blanks, which is split before every
// word that follows a blank and is followed (over blanks) by "=", and ends at the word
// "skill_end": "" when it reads back as written.
std::string blankSkillProblem(std::string_view value) {
    const size_t n = value.size();
    for (size_t i = 0; i < n; ++i) {
        // Only a blank followed by a non-blank, non-"=" character starts a word worth checking, so
        // runs of blanks are passed over.
        if (value[i] != ' ' || i + 1 == n || value[i + 1] == ' ' || value[i + 1] == '=')
            continue;
        size_t j = i + 1;
        while (j < n && value[j] != ' ' && value[j] != '=')
            ++j;
        const std::string_view word = value.substr(i + 1, j - i - 1);
        size_t k = j;
        while (k < n && value[k] == ' ')
            ++k;
        // For "a b = c", the word "b" is followed, over the blank, by "=", and the value is
        // refused.
        if (k < n && value[k] == '=')
            return "In a skill record separated by blanks, \"" + std::string(word) +
                   "\" followed by \"=\" would start a field of its own";
        // "x skill_end" is refused, but "x skill_endy" is not, because the word must end at a
        // blank or at the end of the value.
        if (word == kSkillEnd && (j == n || value[j] == ' '))
            return "In a skill record separated by blanks, the word \"skill_end\" would end the "
                   "record";
        // Resumes at the word's last character, so the loop's increment lands on the blank or "="
        // after it.
        i = j - 1;
    }
    return {};
}

// The row a data row of the edited table comes from: the table's own, or one the edit appends.
const Table::Row& sourceRow(const Table& table, const TableEdit& edit, size_t row) {
    // With 5 records and order[2] == 6, shown row 3 comes from appended[1].
    const size_t data = edit.order.empty() ? row - 1 : edit.order[row - 1];
    const size_t records = table.recordCount();
    return data < records ? table.row(data + 1) : edit.appended[data - records];
}

bool isKnownRow(const Table& table, const TableEdit& edit, size_t row) {
    const size_t rows = table.recordCount() + edit.appended.size();
    if (row == 0 || row > rows)
        return false;
    // The order index is bounds-checked before it is read, so a shorter order makes the row
    // unknown instead of reading out of range.
    return edit.order.empty() || (row - 1 < edit.order.size() && edit.order[row - 1] < rows);
}

// When row is null (an unknown row), the record and ID stay empty. The key is always the header
// text of the column.
[[noreturn]] void refuse(const std::string& reason, const Table& table, const Table::Row* row,
                         size_t rowNumber, size_t col) {
    CellPlace place;
    place.table = &table;
    place.row = rowNumber;
    place.column = col;
    if (row) {
        place.record = row->size() > kNameColumn ? (*row)[kNameColumn] : std::string();
        place.id = row->size() > kIdColumn ? (*row)[kIdColumn] : std::string();
    }
    place.key = std::string(table.text(0, col));
    ExpectedProblem problem(reason + "\n" + cellPlaceLine(place));
    problem.cell = std::move(place);
    throw problem;
}

// The Name a load gives a skill row: its line's first bracketed name. A skill's Name is never
// written, so an added row may hold it only as its line, written, shows it again.
std::string_view shownSkillName(const Table& table, const Table::Row& row, std::string& line) {
    // Rebuilds the line a save would write, "skill_begin" then TAB key=value for each column after
    // Name, so that bracketName reads the name a load would show.
    line = kSkillBegin;
    for (size_t c = kNameColumn + 1; c < row.size(); ++c)
        line.append("\t").append(table.text(0, c)).append("=").append(row[c]);
    return bracketName(line);
}

} // namespace

std::string recordCellProblem(RecordFormat format, CellRole role, std::string_view text,
                              char separator) {
    // Checked first, so a message about markers or brackets is never given for text that cannot be
    // saved at all.
    if (!fitsInCell(text))
        return cellBreakMessage(text);
    // Derived tables skip the marker check.
    if (format != RecordFormat::Derived)
        for (std::string_view marker :
             {kNpcMarks.begin, kItemMarks.begin, std::string_view(kSkillBegin)})
            if (text.find(marker) != std::string_view::npos)
                return "A cell cannot hold \"" + std::string(marker) +
                       "\": a line holding it is taken for a record of that kind";
    // Skill tables are not record tables, so for them the blank check is the last rule applied.
    if (format == RecordFormat::Skill && separator == ' ')
        return blankSkillProblem(text);
    if (!isRecordTable(format) || role == CellRole::Field)
        return {};
    if (text.find_first_of("[]") != std::string_view::npos)
        return std::string(roleWord(role)) +
               " cannot hold [ or ]: the record's name is read between the line's first [ and ]";
    const std::string_view key = marksOf(format).firstField;
    if (text.find(key) != std::string_view::npos)
        return std::string(roleWord(role)) + " cannot hold \"" + std::string(key) +
               "\": the record's fields are read from its first one";
    return {};
}

std::string cellProblem(const Table& table, RecordFormat format, size_t col,
                        std::string_view before, std::string_view text, CellWrites writes,
                        char separator) {
    if (col == 0)
        return "Column 0 is the margin, which is not saved";
    if (col >= table.colCount())
        return "The table has no column " + std::to_string(col);
    if (format == RecordFormat::Skill && col == kNameColumn)
        return "A skill's Name is shown from its skill_name and is not saved: change skill_name";
    CellRole role = CellRole::Field;
    // Only the first columns up to ID take a role; every later column is a Field.
    if (isRecordTable(format) && col <= kIdColumn)
        role = col == kNameColumn ? CellRole::Name
                                  : (col == kTypeColumn ? CellRole::Type : CellRole::Id);
    std::string problem = recordCellProblem(format, role, text, separator);
    // Runs only when the general rules already pass; Copies writes never have their drop lists
    // judged.
    if (problem.empty() && format == RecordFormat::Npc && writes != CellWrites::Copies &&
        col >= kFirstDropListColumn && col <= kLastDropListColumn)
        problem = dropListProblem(before, text, writes);
    return problem;
}

void requireLawfulEdit(const Table& table, RecordFormat format, const TableEdit& edit) {
    // Copies writes are not judged here at all.
    if (edit.writes == CellWrites::Copies)
        return;
    const size_t records = table.recordCount();
    for (const CellChange& c : edit.cells) {
        if (!isKnownRow(table, edit, c.row))
            refuse("The table has no row " + std::to_string(c.row), table, nullptr, c.row, c.col);
        const size_t data = edit.order.empty() ? c.row - 1 : edit.order[c.row - 1];
        // A row appended by the edit has no separator of its own and is taken as TAB-separated.
        const char separator = data < records ? table.fieldSeparator(data + 1) : '\t';
        const std::string problem =
            cellProblem(table, format, c.col, c.before, c.after, edit.writes, separator);
        if (!problem.empty())
            refuse(problem, table, &sourceRow(table, edit, c.row), c.row, c.col);
    }
    // Appended rows are judged cell by cell with no "before" text, and each is reported at row
    // records + i + 1.
    for (size_t i = 0; i < edit.appended.size(); ++i) {
        const Table::Row& row = edit.appended[i];
        for (size_t c = 1; c < row.size(); ++c) {
            if (row[c].empty())
                continue;
            std::string line;
            // A skill Name that equals what the load would show is allowed. Any other value
            // reaches cellProblem, which refuses it because a skill's Name is not saved.
            if (format == RecordFormat::Skill && c == kNameColumn &&
                row[c] == shownSkillName(table, row, line))
                continue;
            const std::string problem =
                cellProblem(table, format, c, std::string_view(), row[c], edit.writes, '\t');
            if (!problem.empty())
                refuse(problem, table, &row, records + i + 1, c);
        }
    }
}

} // namespace aethrian

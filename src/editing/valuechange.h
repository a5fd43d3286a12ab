#pragma once

#include "app/log.h"
#include "records/document/recorddocument.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <optional>
#include <string>
#include <string_view>

namespace aethrian {

enum class ChangeOption { None = -1, Add, Subtract, Multiply, Divide, Warp };

// The texts of the Changes dialog as the user left them. prepareChange rewrites them as Execute
// does before anything is read, so they stay the dialog's persistent texts.
struct ChangeDialog {
    ChangeOption option = ChangeOption::Multiply;
    std::string by = "1.0";      // the operand of Add, Subtract, Multiply and Divide
    std::string from = "1.0";    // Warp's old value
    std::string to = "1.0";      // Warp's new value; Warp multiplies by to / from
    std::string low = "0.1";     // Smart: values below this stay
    std::string high = "1000.0"; // Smart: values above this stay
    bool smart = false;
    bool adenaOnly = false;
};

struct ChangeSettings {
    ChangeOption option = ChangeOption::Multiply; // Warp already turned into Multiply
    long double factor = 1;
    bool smart = false;
    long double low = 0;
    long double high = 0;
    bool adenaOnly = false;
    char divider = ',';
};

// What a value change rewrites: one record's cell (its grid row, 1 on) or the whole column over
// the rows the caller passes. A type of its own, so no row number reads as "the whole column".
struct ChangeScope {
    std::optional<size_t> row; // empty: the whole column

    static ChangeScope wholeColumn() { return {}; }
    static ChangeScope record(size_t row) { return {row}; }
};

enum class ColumnClass { Numeric, FlatList, GroupedList, Ignored };
// The class of an NPC table column, by its position (never by its header).
ColumnClass columnClass(size_t column);
// The class of a column of a table of `format`: the NPC table's by position; the ITEM, pet and
// skill tables hold no drop lists, so each of their fields is a number to change.
ColumnClass columnClass(RecordFormat format, size_t column);

// Refuses (ExpectedProblem) a column whose cells a value change leaves alone, named `name` as the
// caller named it: a command or recipe step there would write its file unchanged and pass.
void requireChangedColumn(RecordFormat format, size_t column, const std::string& name);

// Execute's first steps: dotRem of the five texts, the Warp factor, the validation. The two
// validation messages are thrown as ExpectedProblem; a text that is not a number as OperationError.
void prepareChange(ChangeDialog& dialog, char divider);

// "Column acquire_exp_rate :: MULTIPLY by 1,0 ..." (one record: "NPC ID <row> :: Column ...").
std::string changeHeaderLine(const ChangeDialog& dialog, ChangeScope scope,
                             const std::string& columnHeader);

// The three cell rewriters. Each returns the new cell text and logs what it leaves alone. A list
// is read into its parts and written back with every other byte kept; a cell that does not read
// as a drop list is rewritten by the entry scan below, as the files' own odd lists always were.
std::string rewriteNumeric(std::string_view cell, const ChangeSettings& s, std::string_view id,
                           Log& log);
std::string rewriteFlatList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                            Log& log);
std::string rewriteGroupedList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                               Log& log);

// The list rewriters by the entry scan, on any text: the scan takes whatever stands between the
// list's marks, so odd text is copied or split and a piece that must be a number and is not one
// ends the run. On a list that reads they write what the rewriters above write, except where a
// name holds "}};": the grouped scan takes that for a group's end.
std::string scanFlatList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                         Log& log);
std::string scanGroupedList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                            Log& log);

// A whole run after prepareChange: logs the header line, reads the settings and plans the rewrite
// of the whole column over `rows`, or of the one record's cell. An error part-way plans nothing
// (the lines logged so far stay).
TableEdit runValueChange(const Table& table, const ChangeDialog& dialog, ChangeScope scope,
                         size_t column, char divider, Log& log, const RowSubset& rows = {},
                         RecordFormat format = RecordFormat::Npc);

} // namespace aethrian

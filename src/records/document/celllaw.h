#pragma once

#include "records/document/recordkind.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace aethrian {

// The cell law: what a cell of each column may hold, so that a save and a load give the table
// back, and what an edit may do to a drop list. It is decided here and nowhere else:
// RecordDocument::apply asks it of every edit (typing, paste, Find and replace, fill, the value
// change, Add and Remove drop, duals, recipes), the recipe preview of every step on its copies,
// and the merge of every cell it makes from two sides. Only new writes are judged: a table loaded
// from a file that breaks the law is kept as it is, and a cell an edit leaves alone is never
// refused for what it already held.
//
// What a record line cannot carry, by column:
// - every cell: fitsInCell (no TAB, CR, LF, U+2028, U+2029, NUL; UTF-8 text), and no record
//   begin marker ("npc_begin", "item_begin", "skill_begin"), which readers look for anywhere
//   in a line to tell a file's kind and its records;
// - the margin (column 0) and a skill table's Name (built from skill_name): not saved at all;
// - Name, Type and ID of NPC, item and pet records: no "[" or "]" (the name is read between the
//   line's first "[" and first "]") and not the kind's first field key ("level=", "item_type="),
//   where the fields are read from;
// - a skill record separated by blanks: no word after a blank followed (over blanks) by "=",
//   where a field would start, and no word "skill_end", where the record would end;
// - the NPC drop lists (positions 18 to 21) that read as drop lists: after a whole-cell write
//   they still do; after a write of parts (CellWrites::Parts) they keep their groups and entries.
// A comma and the decimal divider are saved as "." on purpose (numbers are written with a point);
// that is the one change a save makes to a cell.

// The parts of a record line a cell can be, as the law tells them apart.
enum class CellRole { Name, Type, Id, Field };

// Why `text` cannot be written as the `role` part of a record of `format` whose fields are
// separated by `separator` (a blank only in some skill records); "" when it can. The rules that
// need no table: the merge asks it of the cells it composes.
std::string recordCellProblem(RecordFormat format, CellRole role, std::string_view text,
                              char separator = '\t');

// Why `text` cannot be written to column `col` of a data row of `table` (of `format`, the row's
// fields separated by `separator`) in place of `before`; "" when it can.
std::string cellProblem(const Table& table, RecordFormat format, size_t col,
                        std::string_view before, std::string_view text, CellWrites writes,
                        char separator = '\t');

// Refuses `edit`, planned on `table`, as a whole when the law refuses any cell it writes: an
// ExpectedProblem whose text is the reason and the cell's place ("at row 3, record ..."), with
// the place in its `cell`. Linear in what the edit writes.
void requireLawfulEdit(const Table& table, RecordFormat format, const TableEdit& edit);

} // namespace aethrian

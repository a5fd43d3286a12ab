#pragma once

// A recipe's result written into the record file's own bytes: what no step changed keeps its
// bytes (lines that are not records, records, fields, the encoding, the byte-order mark and the
// line ends); a changed record gets the new values of its changed fields in place.
#include "records/document/recorddocument.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"
#include "records/text/textlines.h"

#include <cstddef>
#include <string>
#include <vector>

namespace aethrian {

// A record file as a recipe read it: the bytes the table came from.
struct RecordSource {
    std::string bytes;
    FileStamp stamp; // of the file as it was opened
    TextEncoding encoding = TextEncoding::Utf8;
    // The lines in the bytes; a changed one is decoded again when it is written, so the decoded
    // file need not be kept beside the bytes and the table.
    std::vector<EncodedLine> lines;
    std::vector<size_t> rowLines; // the line of each record: grid row r is rowLines[r - 1]
};

// Reads the record file at `path` once and loads its records into `table`, with the refusals
// RecordDocument::open makes, returning the bytes the table came from. No document and no undo
// history: a recipe's run is planned and carried out on the table, never undone.
RecordSource openRecordSource(RecordFormat format, const std::string& path, Table& table);
// The same for bytes already read.
RecordSource recordSourceOf(RecordFormat format, std::string bytes, Table& table);
// The same for bytes already decoded (`text` is RecordDocument::textOf(bytes)), for a reader
// that keeps the decoded lines for itself too: they are read, not copied.
RecordSource recordSourceOf(RecordFormat format, std::string bytes, const RecordText& text,
                            Table& table);

struct RewrittenFile {
    std::string bytes;
    bool changed = false;
    // What the file gains or loses beyond the new values: a record written whole (its fields do
    // not line up with the header's), bytes that were no text in a changed record.
    std::vector<std::string> notes;
};

// The file of `source` with the records of the grid rows `rows` (ascending) as `table` holds them
// now. Of such a record only the fields whose text changed are written, in place: as a save
// writes a value for NPC, item and pet files (',' and the decimal divider become '.'), as it is
// in skill files. A record whose changed cell has no field of its own in the line (the record is
// shorter than the header, or the field has no '=') is written whole, as a save writes it, with a
// note. Every changed line is read back before it is kept: a value that would not read back as
// written (it would split a field or move the name) throws OperationError naming the cell, as
// does a character the file's encoding cannot hold. `fileName` names the file in messages.
RewrittenFile rewriteRecords(const RecordSource& source, const Table& table, RecordFormat format,
                             const std::vector<size_t>& rows, char divider,
                             const std::string& fileName);

// The lines of a record file once records have been added or removed and lines that are no
// records replaced: the source's lines in their order, new lines between them. A linked list, so
// placing a line after a record costs the same in a file of 20,000 records as in one of 20.
class LineLayout {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Line {
        size_t source = kNone; // the source line it is, or kNone for a new one
        size_t row = 0;        // the grid row of its record; 0 for a line that is no record
        std::string text;      // a new line's text
        bool dropped = false;  // a line that is no record, replaced
        size_t next = kNone;
    };

    // The source's lines as they stand; `rows` is the table's row count.
    LineLayout(const RecordSource& source, size_t rows);
    // The records of a table held without the file's other lines (an open document's): one line
    // per record, in the table's order. Only the records' order is asked of such a layout.
    explicit LineLayout(size_t rows);

    // Places the record of grid row `row` (a new one, its line `text`) after the record of grid
    // row `after`, or before the first record `alive` keeps when `after` is 0.
    void addRecord(size_t row, std::string text, size_t after, const std::vector<char>& alive);
    // The lines that are no records after the record of grid row `after` (0: before the first
    // record), up to the next record `alive` keeps.
    std::vector<std::string> linesAfter(size_t after, const std::vector<char>& alive,
                                        const RecordSource& source) const;
    void setLinesAfter(size_t after, const std::vector<std::string>& lines,
                       const std::vector<char>& alive);
    // The text of the record line of grid row `row` as the file had it (or the added text).
    std::string recordText(size_t row, const RecordSource& source) const;
    // The grid rows of the records `alive` keeps, in the order the file has them now.
    std::vector<size_t> rowsInOrder(const std::vector<char>& alive) const;

    // The file: every kept line in order, records of `touched` rows with the table's values (as
    // rewriteRecords writes them), removed records left out. New lines take the file's line end
    // and encoding; a file without a final line end keeps having none.
    RewrittenFile write(const RecordSource& source, const Table& table, RecordFormat format,
                        const std::vector<char>& alive, const std::vector<char>& touched,
                        char divider, const std::string& fileName) const;

  private:
    // The node before which the first kept record stands (kNone: the list's start), and that
    // record's node (kNone when none is kept).
    std::pair<size_t, size_t> firstRecord(const std::vector<char>& alive) const;
    size_t insertAfter(size_t node, Line line);

    std::vector<Line> lines_;
    std::vector<size_t> nodeOfRow_;
    size_t head_ = kNone;
};

// The cells of one record line of a file of `format`, in a row of `columns` cells as a load of
// the file would fill it. Not one record: OperationError.
Table::Row recordRow(RecordFormat format, std::string_view line, size_t columns);
// The same for a table that is the file (an open document's, which a save writes whole): a field
// whose key is not the table's column at its place would be saved in another column, one past the
// last column lost and a missing one written empty, so such a line is refused (ExpectedProblem).
Table::Row alignedRecordRow(RecordFormat format, std::string_view line, const Table& table);

} // namespace aethrian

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

} // namespace aethrian

#pragma once

#include "vcs/recordfile.h"

#include <string>
#include <vector>

namespace aethrian {

// A three-way merge of record files at the level of records and cells (git's merge driver).
// Records pair by identity (pairRecords). A record that neither side changed, or only one side
// changed, is that side's line as it was. A record both sides changed is rebuilt from its own
// units (recordUnits): the base's text for every unit no side changed, a side's text for a unit
// that side changed, in the record's own order, so no untouched byte changes. A cell changed to
// different values on both sides becomes "(ours <> theirs)", as the comparison shows a difference;
// a record deleted on one side and changed on the other is kept with the changed cells marked the
// same way, the deleting side's value empty. Records added on either side are kept where that side
// put them (after the record before them there; OURS's first at one place); a record deleted on
// one side and unchanged on the other goes.
//
// The lines outside records travel with the record they precede (or the file's end); lines a
// side left standing when it deleted the record below them stay that record's. One side's
// change is kept; changes on both sides are written between "<<<<<<< ours", "=======" and
// ">>>>>>> theirs" lines, which no loader takes for records. The record order is OURS's, unless
// only THEIRS reordered the records (a sort), then THEIRS's. Whatever cannot be merged is one
// CONFLICT line, as is an ID that more records carry after the merge than on either side.
// Files without records have nothing to pair by and merge line by line (mergeLines).
struct MergeResult {
    std::string text; // UTF-8, every line followed by CR LF (mergeFiles writes OURS's line ends)
    std::vector<std::string> conflicts;
};
MergeResult mergeRecordFiles(const RecordFile& base, const RecordFile& ours,
                             const RecordFile& theirs);

// Files without records, merged line by line (a shortest line diff of each side against the
// base): the lines both sides kept as the base has them anchor the merge, and each stretch between
// two anchors merges as lines outside records do: one side's change is kept, the same change on
// both sides is taken once, and different changes are both written between the conflict markers,
// with a CONFLICT line saying where in the merged text they start. Changes to neighbouring lines
// share a stretch, so they conflict: nothing tells which order the two sides' lines belong in.
MergeResult mergeLines(TextLines base, TextLines ours, TextLines theirs);

// Reads the three files, merges them and writes `out` atomically, in OURS's form: its encoding
// and byte-order mark, the line end most of its lines end with, a line end after the last line
// or none (textform.h). Where OURS tells nothing (an empty file, a single line), THEIRS's form
// counts, then BASE's, then the editor's Save form (UTF-16LE with mark, CR LF). Encodings may
// differ between the sides: their texts merge, and OURS's encoding holds the result; when it
// cannot (a Windows-1252 OURS, a character from another side beyond it), the result is UTF-8,
// which keeps OURS's ASCII bytes, and a note says so. Files without records that at most one
// side changed (the same change on both sides counting as one) are that side's file byte for
// byte. `out` is written in place: a symbolic link, a folder, a FIFO, a device or a file the user
// may not write there is refused before anything is read.
struct FileMerge {
    std::vector<std::string> conflicts;
    std::vector<std::string> notes; // how the result was written, where it is not OURS's form
};
FileMerge mergeFiles(const std::string& base, const std::string& ours, const std::string& theirs,
                     const std::string& out);

} // namespace aethrian

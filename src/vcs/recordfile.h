#pragma once

#include "records/document/recorddocument.h"
#include "records/document/recordline.h"
#include "records/text/textfile.h"
#include "vcs/textform.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// What version control tells of a file is its RecordFormat (formatOfLines: the first line
// carrying a begin marker decides, pet data reading as items), or none: a file without records,
// whose lines are its entries.

// "npc", "item", "skill"; "line" for the lines of a file without records.
std::string_view formatWord(std::optional<RecordFormat> format);

// One record of a file and what version control tells it apart by: its ID (skills: skill ID "/"
// level), name and type, compared part by part, so no record can spell another's identity. In
// other files every line is an entry whose ID is its text. `occurrence` counts the records of one
// ID in file order (1 for the first) and only tells repeats apart in labels.
struct RecordEntry {
    size_t line = 0; // index into the file's lines
    std::string id;
    std::string_view name; // the bracket name; "" for other lines
    std::string_view type;
    size_t occurrence = 1;
};

// A record's ID, name and type, compared part by part (the most specific identity pairing uses).
struct RecordKey {
    std::string_view id, name, type;
    bool operator==(const RecordKey&) const = default;
};
inline RecordKey keyOf(const RecordEntry& r) {
    return {r.id, r.name, r.type};
}

struct RecordKeyHash {
    size_t operator()(const RecordKey& k) const {
        const std::hash<std::string_view> h;
        return (h(k.id) * 1000003u ^ h(k.name)) * 1000003u ^ h(k.type);
    }
};

// The cells of one record, as views into its line. Skills have no type and ID cells: their name
// is shown for orientation only and lives in their skill_name field.
struct RecordCells {
    std::string_view name, type, id;
    std::vector<FieldView> fields;
};

// A record file as lines plus its records in file order. Decoded as the loaders decode, so an
// unchanged record's line is exactly the text a load reads and a save writes back.
struct RecordFile {
    std::optional<RecordFormat> format; // none: a file without records
    TextLines lines;
    std::vector<RecordEntry> records;
    // Per line: the index of its record, or npos for a line that is none.
    std::vector<size_t> recordOfLine;
    static constexpr size_t npos = static_cast<size_t>(-1);

    std::string_view lineOf(const RecordEntry& r) const { return lines[r.line]; }
    // "npc 20001 [orc_grunt]", "npc 20001#2 [orc_chief]" for the second record of ID 20001: how
    // reports and textconv name a record (a label only; records pair by their parts).
    std::string label(const RecordEntry& r) const;
};

// Indexes `lines` as a file of `format`.
RecordFile indexRecordFile(TextLines lines, std::optional<RecordFormat> format);
RecordFile indexRecordFile(TextLines lines);
// A file's lines decoded as the loaders read them; "/dev/null" (what git passes for a missing
// side) reads as an empty file. With `form`, also what the file's bytes tell of their form.
TextLines readRecordFileLines(const std::string& path, SeenForm* form = nullptr);
RecordFile readRecordFile(const std::string& path, SeenForm* form = nullptr);

// The format several files share: the one the files with records agree on, none when none has
// any. Files of different formats are an expected problem.
std::optional<RecordFormat> commonFormat(const std::vector<const TextLines*>& files,
                                         const std::vector<std::string>& names);

RecordCells recordCells(RecordFormat format, std::string_view line);

// The entry a line of a file of `format` makes (its line index and occurrence left to the
// caller).
RecordEntry recordEntry(std::optional<RecordFormat> format, std::string_view line);

// Each field's key, "#n" added for the n-th field of a repeated key, so records match field by
// field whatever the order of their keys.
std::vector<std::string> fieldKeys(const std::vector<FieldView>& fields);

// For each record of `side`, the index of its partner in `base`, or npos. Records pair by the
// most specific identity first: ID, name and type; then ID and name (a record whose type
// changed); then ID alone (a renamed record); then name alone (a renumbered one). By one part
// alone only a record of the same type whose fields mostly hold the same values pairs: an
// unrelated record added under a deleted one's name or ID is an addition, so an edit of the
// deleted record on the other side becomes a conflict, never an edit of the new one. Within one
// identity, records with the same line pair first (a
// reorder), the rest by position when both files have as many left; when they have not, which
// is which cannot be told, and the records sharing ID, name and type stay unpaired (a deletion
// and an addition, so a change on the other side becomes a conflict, never a guess). Linear in
// the number of records.
std::vector<size_t> pairRecords(const RecordFile& base, const RecordFile& side);

} // namespace aethrian

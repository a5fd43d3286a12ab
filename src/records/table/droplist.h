#pragma once

#include "records/text/textscan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// One entry of a drop list: "{[" name "];" min ";" max ";" chance "}". Texts as they stand in the
// cell (numbers are read through dotRem by whoever computes with them).
struct DropEntry {
    std::string_view name, min, max, chance;
};

// The entries of a flat or grouped drop list, in order. Group chances and the text between entries
// are skipped. Any text is accepted: the scan always ends, and what does not fit the syntax comes
// out as empty or odd pieces.
std::vector<DropEntry> scanDropEntries(std::string_view list);

// The counts a drop list's syntax gives it: its groups (0 for a flat list) and its entries.
struct DropListShape {
    size_t groups = 0;
    size_t entries = 0;
    bool operator==(const DropListShape&) const = default;
};
// The shape of `list` when it reads as a drop list: "{}" or "" (empty), a flat list
// "{" entry ";" ... "}" or a grouped one "{" group ";" ... "}", entries "{[" name "];" min ";"
// max ";" chance "}" whose name holds no "]" and whose numbers hold none of "{}[];" (whether they
// read as numbers is for the checks to say), groups "{{" entry ";" ... "};" chance "}". nullopt
// for any other text. One pass, no recursion.
std::optional<DropListShape> dropListShape(std::string_view list);

// One entry of a drop list read into its parts, each text as written in the cell ("58.8121",
// "1,5", "0.10" stay as they are): writing the list back gives its bytes again.
struct DropItem {
    std::string item, min, max, chance;
    bool operator==(const DropItem&) const = default;
};
// A group of a grouped list: its entries (their chances are shares of the group's draw) and the
// group's own chance.
struct DropGroup {
    std::vector<DropItem> entries;
    std::string chance;
    bool operator==(const DropGroup&) const = default;
};
// A drop list as structure. A flat list holds `entries`, a grouped one `groups`; an empty list is
// "{}", or "" when the cell held nothing, and takes the shape of its column when it is given an
// entry.
struct DropList {
    bool grouped = false;
    bool blank = false; // the cell was "", not "{}"
    std::vector<DropItem> entries;
    std::vector<DropGroup> groups;
    bool operator==(const DropList&) const = default;
    bool empty() const { return entries.empty() && groups.empty(); }
};
// An entry of a list that reads, as views into the list's text: its group counted from 1 (0 in a
// flat list) and that group's chance ("" in a flat list).
struct DropEntryAt {
    size_t group = 0;
    std::string_view groupChance;
    DropEntry entry;
};
// The entries of `text` in order when it reads as dropListShape accepts it; false, and `out`
// empty, for any other text. `out` is cleared first and its storage kept, so a caller reading
// every list of a file allocates once, not once per list.
bool readDropEntries(std::string_view text, std::vector<DropEntryAt>& out);

// Reads `text` as dropListShape accepts it, into its parts; nullopt for any other text (the cell
// is then left as it is by whoever edits lists). `grouped` is the shape an empty list takes: the
// shape of the column it stands in.
std::optional<DropList> readDropList(std::string_view text, bool grouped);
// The list's text: readDropList's input byte for byte when nothing was changed.
std::string dropListText(const DropList& list);

// The chance in percent that a kill gives an entry's item: a flat list's chance as it stands, in a
// group the group's chance times the entry's share / 100. nullopt when a number does not read.
std::optional<long double> perKillChance(std::string_view groupChance, std::string_view share,
                                         bool grouped, char divider);

// The NPC table's drop lists by position: what `drops` calls each, and its shape.
struct DropListColumn {
    size_t column;
    const char* word; // "drop", "spoil", "extra", "multi"
    bool grouped;
};
const std::vector<DropListColumn>& dropListColumns();

// Small text helpers shared by the list rewriters.
namespace droptext {
// The text before the first `c`, or "" when there is none.
inline std::string_view upTo(std::string_view s, char c) {
    const size_t p = s.find(c);
    return p == npos ? std::string_view() : s.substr(0, p);
}
// Drops the text up to and including the first `c`; nothing when there is none.
inline void cutAfter(std::string_view& s, char c) {
    const size_t p = s.find(c);
    if (p != npos)
        s.remove_prefix(p + 1);
}
inline void cutAfter(std::string_view& s, std::string_view t) {
    const size_t p = s.find(t);
    if (p != npos)
        s.remove_prefix(p + t.size());
}
// The end of the character that starts at byte `at` of `s` (a UTF-8 sequence: its lead byte and
// the continuation bytes after it), or the end of `s`.
inline size_t charEnd(std::string_view s, size_t at) {
    if (at >= s.size())
        return s.size();
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}
// The name between the first "[" and the first "]"; `s` then starts after that "]" and one more
// character. Without a "]" one character is dropped, so every call consumes something. A
// character is a whole UTF-8 sequence: cutting one would leave bytes that are not text.
inline std::string_view takeName(std::string_view& s) {
    const size_t open = s.find('[');
    const size_t close = s.find(']');
    std::string_view name;
    if (open != npos && close != npos && close > open)
        name = s.substr(open + 1, close - open - 1);
    s.remove_prefix(close == npos ? charEnd(s, 0) : charEnd(s, close + 1));
    return name;
}
} // namespace droptext

} // namespace aethrian

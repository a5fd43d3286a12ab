#pragma once

#include "vcs/recordfile.h"

#include <string_view>
#include <vector>

namespace aethrian {

// What a piece of a record line is. The text around the head cells is a Gap, told apart by the
// part it leads to; the end marker and whatever follows it are the Suffix.
enum class UnitPart { Gap, Name, Type, Id, Field, Suffix };

// Which piece of a record a unit is, compared part by part: a field by its key and the
// occurrence of that key (1 for its first), a gap by the part that follows it.
struct UnitRole {
    UnitPart part = UnitPart::Gap;
    std::string_view key;
    size_t n = 0;
    bool operator==(const UnitRole&) const = default;
};

// One piece of a record line as it is written. A field's text is its key, "=", value and the
// separator after it; a head cell's text is its value. `lead` is the text before the value, `trail`
// the text after it; lead + value + trail is `text`.
struct RecordUnit {
    UnitRole role;
    std::string_view text;
    std::string_view value;
    std::string_view lead() const { return text.substr(0, valueAt()); }
    std::string_view trail() const { return text.substr(valueAt() + value.size()); }
    size_t valueAt() const { return static_cast<size_t>(value.data() - text.data()); }
};

// A record line cut into units whose texts, joined in order, are the line byte for byte. The
// fields are the ones the loaders read (ParseRecordLine, skillTokens), so a merge that rebuilds a
// line from units changes exactly the cells it means to.
std::vector<RecordUnit> recordUnits(RecordFormat format, std::string_view line);

} // namespace aethrian

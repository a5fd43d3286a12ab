/*
 * Maps text to numbers with an open-addressed table. Each slot holds a nonzero tag taken from the
 * key's hash and an index into entries_, which keeps hash, key view and value in insertion order.
 * tryEmplace and find both go through slotOf's linear probe, and grow rebuilds the slots from the
 * stored hashes without hashing a key again.
 */
#include "records/table/viewindex.h"

#include "app/errors.h"

#include <bit>
#include <functional>
#include <limits>

namespace aethrian {

// Example: expected 20000 gives 40000, rounded up to 65536 slots; expected 0 gives the minimum of
// 16.
ViewIndex::ViewIndex(size_t expected) {
    // At most half full: a search stops after a few neighbouring slots.
    slots_.resize(std::bit_ceil(std::max<size_t>(16, 2 * expected)));
    entries_.reserve(expected);
}

std::uint64_t ViewIndex::hashOf(std::string_view key) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>()(key));
}

size_t ViewIndex::slotOf(std::string_view key, std::uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.tag == 0 || (slot.tag == tag && entries_[slot.entry].key == key))
            return at;
    }
}

void ViewIndex::grow() {
    slots_.assign(slots_.size() * 2, Slot());
    const size_t mask = slots_.size() - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
        size_t at = static_cast<size_t>(entries_[e].hash) & mask;
        while (slots_[at].tag != 0)
            at = (at + 1) & mask;
        slots_[at] = {tagOf(entries_[e].hash), static_cast<std::uint32_t>(e)};
    }
}

std::pair<size_t&, bool> ViewIndex::tryEmplace(std::string_view key, size_t value) {
    const std::uint64_t hash = hashOf(key);
    size_t at = slotOf(key, hash);
    if (slots_[at].tag != 0)
        return {entries_[slots_[at].entry].value, false};
    if (entries_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw OperationError("Too many names to index");
    // With 16 slots holding 8 entries, a ninth gives 18 > 16, so the table doubles to 32 first.
    // The slot found before growing is then stale, so the key is probed again.
    if (2 * (entries_.size() + 1) > slots_.size()) {
        grow();
        at = slotOf(key, hash);
    }
    slots_[at] = {tagOf(hash), static_cast<std::uint32_t>(entries_.size())};
    entries_.push_back({hash, key, value});
    return {entries_.back().value, true};
}

const size_t* ViewIndex::find(std::string_view key) const {
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.tag == 0 ? nullptr : &entries_[slot.entry].value;
}

size_t* ViewIndex::find(std::string_view key) {
    return const_cast<size_t*>(std::as_const(*this).find(key));
}

} // namespace aethrian

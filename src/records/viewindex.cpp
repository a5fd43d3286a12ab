/*
 * Maps text keys to numbers in a power-of-two array of slots searched by linear probing, where a
 * stored hash of zero marks an empty slot. slotOf yields the key's slot or the first empty one,
 * and tryEmplace and find decide by that slot's hash. tryEmplace grows before an insert would pass
 * half full, then searches again because rehashing moves entries.
 */
#include "records/viewindex.h"

#include <bit>
#include <functional>

namespace aethrian {

ViewIndex::ViewIndex(size_t expected) {
    // At most half full: a search stops after a few neighbouring slots.
    slots_.resize(std::bit_ceil(std::max<size_t>(16, 2 * expected)));
}

std::uint64_t ViewIndex::hashOf(std::string_view key) {
    // Setting bit 0 keeps every stored hash nonzero: raw hashes 8 and 9 both become 9, and the key
    // comparison in slotOf tells such keys apart.
    return static_cast<std::uint64_t>(std::hash<std::string_view>()(key)) | 1;
}

size_t ViewIndex::slotOf(std::string_view key, std::uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    // The high bits pick the first slot: the hash's low bit is always set.
    for (size_t at = static_cast<size_t>(hash >> 7) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash == 0 || (slot.hash == hash && slot.key == key))
            return at;
    }
}

void ViewIndex::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.hash != 0)
            slots_[slotOf(slot.key, slot.hash)] = slot;
}

std::pair<size_t&, bool> ViewIndex::tryEmplace(std::string_view key, size_t value) {
    const std::uint64_t hash = hashOf(key);
    size_t at = slotOf(key, hash);
    if (slots_[at].hash != 0)
        return {slots_[at].value, false};
    if (2 * (size_ + 1) > slots_.size()) {
        grow();
        at = slotOf(key, hash);
    }
    slots_[at] = {hash, key, value};
    ++size_;
    return {slots_[at].value, true};
}

const size_t* ViewIndex::find(std::string_view key) const {
    const Slot& slot = slots_[slotOf(key, hashOf(key))];
    return slot.hash == 0 ? nullptr : &slot.value;
}

size_t* ViewIndex::find(std::string_view key) {
    return const_cast<size_t*>(std::as_const(*this).find(key));
}

} // namespace aethrian

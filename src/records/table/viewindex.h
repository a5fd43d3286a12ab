#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace aethrian {

// Numbers found by text, kept in flat arrays (open addressing, linear probing): building and
// searching an index of 20,000 names touches a small table of 8-byte slots and a list of entries
// in the order they came, instead of allocating and chasing a node per name. The texts are not
// copied: they must outlive the index.
class ViewIndex {
  public:
    explicit ViewIndex(size_t expected = 0);

    size_t size() const { return entries_.size(); }
    // The number kept for `key`, `value` kept first when `key` is new (then `second` is true).
    // The reference is good until the next tryEmplace.
    std::pair<size_t&, bool> tryEmplace(std::string_view key, size_t value);
    // The number kept for `key`, or null.
    const size_t* find(std::string_view key) const;
    size_t* find(std::string_view key);

  private:
    struct Slot {
        std::uint32_t tag = 0; // part of the key's hash, never 0; 0: empty
        std::uint32_t entry = 0;
    };
    struct Entry {
        std::uint64_t hash;
        std::string_view key;
        size_t value;
    };
    static std::uint64_t hashOf(std::string_view key);
    static std::uint32_t tagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32) | 1;
    }
    // The slot holding `key`, or the empty slot where it would go.
    size_t slotOf(std::string_view key, std::uint64_t hash) const;
    void grow();

    std::vector<Slot> slots_; // a power of two, at most half in use
    std::vector<Entry> entries_;
};

} // namespace aethrian

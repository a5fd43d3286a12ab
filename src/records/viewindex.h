#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace aethrian {

// Numbers found by text, kept in one flat array (open addressing, linear probing): building and
// searching an index of 20,000 names touches a few contiguous arrays instead of allocating and
// chasing a node per name. The texts are not copied: they must outlive the index.
class ViewIndex {
  public:
    explicit ViewIndex(size_t expected = 0);

    size_t size() const { return size_; }
    // The number kept for `key`, `value` kept first when `key` is new (then `second` is true).
    std::pair<size_t&, bool> tryEmplace(std::string_view key, size_t value);
    // The number kept for `key`, or null.
    const size_t* find(std::string_view key) const;
    size_t* find(std::string_view key);

  private:
    struct Slot {
        std::uint64_t hash = 0; // 0: empty (a key's hash always has its lowest bit set)
        std::string_view key;
        size_t value = 0;
    };
    static std::uint64_t hashOf(std::string_view key);
    size_t slotOf(std::string_view key, std::uint64_t hash) const;
    void grow();

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

} // namespace aethrian

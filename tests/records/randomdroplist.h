#pragma once

// Random drop lists for the property tests of the readers and writers of drop lists: flat,
// grouped and empty lists whose names and number texts hold what a file may hold.

#include "records/table/droplist.h"

#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace aethrian::droptest {

inline std::string randomText(std::mt19937& rng, std::string_view alphabet, size_t most) {
    std::string s(rng() % (most + 1), ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

// A number's place may hold anything but "{}[];": the checks, not the reader, judge what it holds.
inline std::string randomNumber(std::mt19937& rng) {
    static const std::string_view odd[] = {"58.8121", "1,5", "0.10", "100", "", " 7 ", "-0", "1e3"};
    if (rng() % 2)
        return std::string(odd[rng() % std::size(odd)]);
    return randomText(rng, "0123456789.,-+ eE", 8);
}

inline DropItem randomItem(std::mt19937& rng) {
    // A name holds any character but "]", braces and semicolons too, and UTF-8.
    return {randomText(rng, "abz_'{};[ \xc3\xa9", 12), randomNumber(rng), randomNumber(rng),
            randomNumber(rng)};
}

inline DropList randomList(std::mt19937& rng) {
    DropList list;
    list.grouped = rng() % 2;
    const size_t n = rng() % 5;
    list.blank = n == 0 && rng() % 2;
    for (size_t i = 0; i < n; ++i) {
        if (!list.grouped) {
            list.entries.push_back(randomItem(rng));
            continue;
        }
        DropGroup& g = list.groups.emplace_back();
        for (size_t k = 0, m = 1 + rng() % 3; k < m; ++k)
            g.entries.push_back(randomItem(rng));
        g.chance = randomNumber(rng);
    }
    return list;
}

} // namespace aethrian::droptest

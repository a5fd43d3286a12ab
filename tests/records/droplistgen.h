#pragma once

// Random drop lists for the property tests: flat, grouped and empty, names holding the list's
// own marks and UTF-8, number texts as odd as a hand-edited file holds them.

#include "records/table/droplist.h"

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

namespace aethrian::droplistgen {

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

// What a list may be made of beyond the odd texts: names that are or hold "adena", which the
// value change treats apart, and numbers that read (with either decimal point), so that a
// rewrite gets past its first number.
struct ListMix {
    bool adena = false;
    bool readable = false;
};

inline std::string readableNumber(std::mt19937& rng) {
    static const std::string_view whole[] = {"0",   "100", "1,5", "58.8121", "0.10",
                                             " 7 ", "1e3", "00",  "-2.5",    "2000"};
    if (rng() % 2)
        return std::string(whole[rng() % std::size(whole)]);
    std::string text = std::to_string(rng() % 100000);
    text.insert(text.size() - std::min<size_t>(text.size() - 1, rng() % 5), rng() % 2 ? "." : ",");
    return text;
}

inline DropItem randomItem(std::mt19937& rng, ListMix mix = {}) {
    static const char* const adena[] = {"adena", "adena", "adena_coin", "xadena"};
    const auto number = [&] { return mix.readable ? readableNumber(rng) : randomNumber(rng); };
    // A name holds any character but "]", braces and semicolons too, and UTF-8.
    std::string name = mix.adena && rng() % 3 == 0 ? adena[rng() % std::size(adena)]
                                                   : randomText(rng, "abz_'{};[ \xc3\xa9", 12);
    std::string min = number(), max = number(), chance = number();
    return {std::move(name), std::move(min), std::move(max), std::move(chance)};
}

inline DropList randomList(std::mt19937& rng, ListMix mix = {}) {
    DropList list;
    list.grouped = rng() % 2;
    const size_t n = rng() % 5;
    list.blank = n == 0 && rng() % 2;
    for (size_t i = 0; i < n; ++i) {
        if (!list.grouped) {
            list.entries.push_back(randomItem(rng, mix));
            continue;
        }
        DropGroup& g = list.groups.emplace_back();
        for (size_t k = 0, m = 1 + rng() % 3; k < m; ++k)
            g.entries.push_back(randomItem(rng, mix));
        // A chance that mentions adena is never read where its group mentions it too.
        g.chance = mix.adena && rng() % 10 == 0 ? "adena"
                   : mix.readable               ? readableNumber(rng)
                                                : randomNumber(rng);
    }
    return list;
}

} // namespace aethrian::droplistgen

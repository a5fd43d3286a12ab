#include "vcs/linediff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace aethrian;

namespace {

// The length of a longest common subsequence, the slow and sure way.
size_t lcsLength(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            t[i][j] =
                a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
    return t[a.size()][b.size()];
}

std::vector<uint32_t> randomLines(std::mt19937& rng, size_t maxSize, uint32_t alphabet) {
    std::vector<uint32_t> v(rng() % (maxSize + 1));
    for (uint32_t& x : v)
        x = rng() % alphabet;
    return v;
}

} // namespace

TEST(LineDiff, MatchesAreEqualAscendingAndAsManyAsCanBe) {
    // A few repeating lines make many equally short scripts, the case where the searches from
    // both ends must meet right; any pairing that is not a longest one keeps a merge from
    // telling kept lines from changed ones.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t alphabet = 2 + round % 5;
        const std::vector<uint32_t> a = randomLines(rng, 24, alphabet);
        const std::vector<uint32_t> b = randomLines(rng, 24, alphabet);
        const std::vector<size_t> match = matchLines(a, b);
        ASSERT_EQ(match.size(), a.size());
        size_t matched = 0, last = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (match[i] == kUnmatched)
                continue;
            ASSERT_LT(match[i], b.size());
            ASSERT_EQ(a[i], b[match[i]]);
            ASSERT_TRUE(matched == 0 || match[i] >= last) << "round " << round;
            last = match[i] + 1;
            ++matched;
        }
        ASSERT_EQ(matched, lcsLength(a, b)) << "round " << round;
    }
}

TEST(LineDiff, AStretchOverTheBudgetIsReplacedWholeAndTheRestStillMatches) {
    // Two long stretches with nothing in common between a shared start and end: too many edits
    // to search, so the stretch counts as replaced; the shared lines around it still pair.
    std::vector<uint32_t> a = {1, 2}, b = {1, 2};
    for (uint32_t i = 0; i < 40000; ++i) {
        a.push_back(10 + i);
        b.push_back(100000 + i);
    }
    a.push_back(3);
    b.push_back(3);
    const std::vector<size_t> match = matchLines(a, b);
    EXPECT_EQ(match[0], 0u);
    EXPECT_EQ(match[1], 1u);
    EXPECT_EQ(match.back(), b.size() - 1);
    EXPECT_EQ(std::count(match.begin(), match.end(), kUnmatched), 40000);
}

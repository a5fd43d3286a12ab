#include "vcs/linediff.h"

#include <algorithm>

namespace aethrian {

namespace {

// How many edits one search looks through before it takes its stretch as replaced: its work grows
// with the stretch's lines times the edits, so a stretch of n lines gets kWorkBudget / n edits
// (a file of a few thousand lines all it can need), never fewer than kMinEdits.
constexpr size_t kMinEdits = 256;
constexpr size_t kWorkBudget = size_t(1) << 29;

// A run of equal lines: a[x0, x1) is b[y0, y1).
struct Snake {
    size_t x0, y0, x1, y1;
};

class Differ {
  public:
    Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
        : a_(a), b_(b), match_(a.size(), kUnmatched) {}

    std::vector<size_t> run() {
        diff(0, a_.size(), 0, b_.size());
        return std::move(match_);
    }

  private:
    void diff(size_t a0, size_t a1, size_t b0, size_t b1) {
        while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0])
            match_[a0++] = b0++;
        while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1])
            match_[--a1] = --b1;
        // With the common start and end gone and both sides holding lines, at least two edits
        // remain, so each half of the split below needs fewer: the recursion ends.
        if (a0 == a1 || b0 == b1)
            return;
        Snake s{};
        if (!middleSnake(a0, a1, b0, b1, s))
            return; // over budget: the stretch is replaced whole
        diff(a0, s.x0, b0, s.y0);
        for (size_t x = s.x0, y = s.y0; x < s.x1; ++x, ++y)
            match_[x] = y;
        diff(s.x1, a1, s.y1, b1);
    }

    // The snake in the middle of a shortest edit script of a[a0, a1) and b[b0, b1), found by
    // searching from both ends at once until the two searches overlap.
    bool middleSnake(size_t a0, size_t a1, size_t b0, size_t b1, Snake& out) {
        using I = std::ptrdiff_t;
        const I n = static_cast<I>(a1 - a0), m = static_cast<I>(b1 - b0), delta = n - m;
        const I most = std::min<I>(
            (n + m + 1) / 2, static_cast<I>(std::max(kMinEdits, kWorkBudget / size_t(n + m))));
        // vf[k]: the furthest x reached on diagonal k = x - y from the start; vb[k]: the same
        // counted from the ends, on diagonal k of the reversed files.
        std::vector<I> vf(static_cast<size_t>(2 * most + 3), 0), vb(vf.size(), 0);
        const auto at = [most](I k) { return static_cast<size_t>(k + most + 1); };
        const auto fwd = [&](I x, I y) { return a_[a0 + size_t(x)] == b_[b0 + size_t(y)]; };
        const auto bwd = [&](I x, I y) { return a_[a1 - 1 - size_t(x)] == b_[b1 - 1 - size_t(y)]; };
        // Diagonal k after d edits: one step on from the better neighbour, then along the equal
        // lines; `from` is where that run of equal lines starts.
        const auto reach = [&](std::vector<I>& v, I d, I k, const auto& equal, I& from) {
            I x = (k == -d || (k != d && v[at(k - 1)] < v[at(k + 1)])) ? v[at(k + 1)]
                                                                       : v[at(k - 1)] + 1;
            from = x;
            while (x < n && x - k < m && equal(x, x - k))
                ++x;
            v[at(k)] = x;
            return x;
        };
        const bool odd = delta % 2 != 0;
        for (I d = 0; d <= most; ++d) {
            for (I k = -d; k <= d; k += 2) {
                I x0 = 0;
                const I x = reach(vf, d, k, fwd, x0);
                // The reverse search has taken d - 1 steps: it reaches the diagonals delta - k
                // for |delta - k| < d.
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) &&
                    x + vb[at(delta - k)] >= n) {
                    out = {a0 + size_t(x0), b0 + size_t(x0 - k), a0 + size_t(x),
                           b0 + size_t(x - k)};
                    return true;
                }
            }
            for (I k = -d; k <= d; k += 2) {
                I x0 = 0;
                const I x = reach(vb, d, k, bwd, x0);
                if (!odd && delta - k >= -d && delta - k <= d && x + vf[at(delta - k)] >= n) {
                    out = {a1 - size_t(x), b1 - size_t(x - k), a1 - size_t(x0),
                           b1 - size_t(x0 - k)};
                    return true;
                }
            }
        }
        return false;
    }

    const std::vector<uint32_t>& a_;
    const std::vector<uint32_t>& b_;
    std::vector<size_t> match_;
};

} // namespace

std::vector<size_t> matchLines(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return Differ(a, b).run();
}

} // namespace aethrian

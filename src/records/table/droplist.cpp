#include "records/table/droplist.h"

namespace aethrian {

using namespace droptext;

std::vector<DropEntry> scanDropEntries(std::string_view rest) {
    std::vector<DropEntry> out;
    while (rest.find('[') != npos) {
        DropEntry e;
        e.name = takeName(rest);
        e.min = upTo(rest, ';');
        cutAfter(rest, ';');
        e.max = upTo(rest, ';');
        cutAfter(rest, ';');
        e.chance = upTo(rest, '}');
        out.push_back(e);
        const size_t brace = rest.find('{');
        if (brace == npos)
            break;
        rest.remove_prefix(brace);
    }
    return out;
}

namespace {

// Reads a drop list from the front; each step consumes what it recognises and says whether it did.
class ListReader {
  public:
    explicit ListReader(std::string_view text) : rest_(text) {}
    bool done() const { return rest_.empty(); }
    bool take(std::string_view token) {
        if (!rest_.starts_with(token))
            return false;
        rest_.remove_prefix(token.size());
        return true;
    }
    bool next(char c) const { return !rest_.empty() && rest_.front() == c; }
    // A number's place up to (not including) `end`, which must follow it. What stands there is
    // not judged: a typo in an amount is the checks' to report, the list still reads.
    bool number(char end) {
        const size_t at = rest_.find(end);
        if (at == npos || rest_.substr(0, at).find_first_of("{}[];") != npos)
            return false;
        rest_.remove_prefix(at + 1);
        return true;
    }
    // "{[" name "];" min ";" max ";" chance "}"
    bool entry() {
        if (!take("{["))
            return false;
        const size_t close = rest_.find(']');
        if (close == npos)
            return false;
        rest_.remove_prefix(close + 1);
        return take(";") && number(';') && number(';') && number('}');
    }

  private:
    std::string_view rest_;
};

} // namespace

std::optional<DropListShape> dropListShape(std::string_view list) {
    DropListShape shape;
    if (list.empty() || list == "{}")
        return shape;
    ListReader in(list);
    if (!in.take("{"))
        return std::nullopt;
    const bool grouped = list.starts_with("{{{");
    do {
        if (!grouped) {
            if (!in.entry())
                return std::nullopt;
            ++shape.entries;
            continue;
        }
        if (!in.take("{"))
            return std::nullopt;
        if (!in.take("{"))
            return std::nullopt;
        do {
            if (!in.entry())
                return std::nullopt;
            ++shape.entries;
        } while (in.take(";"));
        if (!in.take("};") || !in.number('}'))
            return std::nullopt;
        ++shape.groups;
    } while (in.take(";"));
    if (!in.take("}") || !in.done())
        return std::nullopt;
    return shape;
}

} // namespace aethrian

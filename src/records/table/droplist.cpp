#include "records/table/droplist.h"

#include "app/numbers.h"
#include "records/table/npccolumns.h"

#include <cmath>
#include <limits>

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

// Reads a drop list from the front; each step consumes what it recognises and says whether it
// did. The shape check only walks the list; the reader of parts also keeps each text as it stands
// (`out` given): one grammar for both, one pass, no recursion.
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
    // A number's place up to (not including) `end`, which must follow it. What stands there is
    // not judged: a typo in an amount is the checks' to report, the list still reads.
    bool number(char end, std::string* out = nullptr) {
        const size_t at = rest_.find(end);
        if (at == npos || rest_.substr(0, at).find_first_of("{}[];") != npos)
            return false;
        if (out)
            out->assign(rest_.substr(0, at));
        rest_.remove_prefix(at + 1);
        return true;
    }
    // "{[" name "];" min ";" max ";" chance "}"
    bool entry(DropItem* e = nullptr) {
        if (!take("{["))
            return false;
        const size_t close = rest_.find(']');
        if (close == npos)
            return false;
        if (e)
            e->item.assign(rest_.substr(0, close));
        rest_.remove_prefix(close + 1);
        return take(";") && number(';', e ? &e->min : nullptr) &&
               number(';', e ? &e->max : nullptr) && number('}', e ? &e->chance : nullptr);
    }

  private:
    std::string_view rest_;
};

void appendEntry(std::string& out, const DropItem& e) {
    out += "{[";
    out += e.item;
    out += "];";
    out += e.min;
    out += ';';
    out += e.max;
    out += ';';
    out += e.chance;
    out += '}';
}

} // namespace

std::optional<DropList> readDropList(std::string_view text, bool grouped) {
    DropList list;
    list.grouped = grouped;
    list.blank = text.empty();
    if (text.empty() || text == "{}")
        return list;
    ListReader in(text);
    if (!in.take("{"))
        return std::nullopt;
    list.grouped = text.starts_with("{{{");
    do {
        if (!list.grouped) {
            if (!in.entry(&list.entries.emplace_back()))
                return std::nullopt;
            continue;
        }
        DropGroup& group = list.groups.emplace_back();
        if (!in.take("{{"))
            return std::nullopt;
        do {
            if (!in.entry(&group.entries.emplace_back()))
                return std::nullopt;
        } while (in.take(";"));
        if (!in.take("};") || !in.number('}', &group.chance))
            return std::nullopt;
    } while (in.take(";"));
    if (!in.take("}") || !in.done())
        return std::nullopt;
    return list;
}

std::string dropListText(const DropList& list) {
    if (list.empty())
        return list.blank ? std::string() : std::string("{}");
    std::string out = "{";
    if (!list.grouped) {
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (i)
                out += ';';
            appendEntry(out, list.entries[i]);
        }
    } else {
        for (size_t g = 0; g < list.groups.size(); ++g) {
            if (g)
                out += ';';
            out += "{{";
            const DropGroup& group = list.groups[g];
            for (size_t i = 0; i < group.entries.size(); ++i) {
                if (i)
                    out += ';';
                appendEntry(out, group.entries[i]);
            }
            out += "};";
            out += group.chance;
            out += '}';
        }
    }
    out += '}';
    return out;
}

std::optional<long double> perKillChance(std::string_view groupChance, std::string_view share,
                                         bool grouped, char divider) {
    // A chance past what a double holds is no chance a reader can use, and would stop the
    // writers that print it: it is told as unreadable.
    const auto usable = [](std::optional<long double> v) -> std::optional<long double> {
        if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<double>::max())
            return std::nullopt;
        return v;
    };
    const std::optional<long double> s = usable(tryParseFloat(dotRem(share, divider), divider));
    if (!s || !grouped)
        return s;
    const std::optional<long double> g =
        usable(tryParseFloat(dotRem(groupChance, divider), divider));
    if (!g)
        return std::nullopt;
    return usable(*g * *s / 100);
}

const std::vector<DropListColumn>& dropListColumns() {
    // additional_make_list, corpse_make_list (the spoil, flat), ex_item_drop_list and
    // additional_make_multi_list, which Add drop appends to.
    static const std::vector<DropListColumn> columns = {{18, "drop", true},
                                                        {kFlatDropColumn, "spoil", false},
                                                        {20, "extra", true},
                                                        {kGroupedDropColumn, "multi", true}};
    return columns;
}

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

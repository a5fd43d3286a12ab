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
// did. The shape check only walks the list; the readers of parts also keep each text as a view
// (`out` given): one grammar for all, one pass, no recursion.
constexpr bool isListMark(char c) {
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ';';
}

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
    bool number(char end, std::string_view* out = nullptr) {
        // One pass: every list's every number goes through here.
        size_t at = 0;
        for (; at < rest_.size() && rest_[at] != end; ++at)
            if (isListMark(rest_[at]))
                return false;
        if (at == rest_.size())
            return false;
        if (out)
            *out = rest_.substr(0, at);
        rest_.remove_prefix(at + 1);
        return true;
    }
    // "{[" name "];" min ";" max ";" chance "}"
    bool entry(DropEntry* e = nullptr) {
        if (!take("{["))
            return false;
        const size_t close = rest_.find(']');
        if (close == npos)
            return false;
        if (e)
            e->name = rest_.substr(0, close);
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

bool readDropEntries(std::string_view text, std::vector<DropEntryAt>& out) {
    out.clear();
    if (text.empty() || text == "{}")
        return true;
    ListReader in(text);
    if (!in.take("{"))
        return false;
    const bool grouped = text.starts_with("{{{");
    size_t group = 0;
    const auto refuse = [&] {
        out.clear();
        return false;
    };
    do {
        if (!grouped) {
            if (!in.entry(&out.emplace_back().entry))
                return refuse();
            continue;
        }
        ++group;
        const size_t first = out.size();
        if (!in.take("{{"))
            return refuse();
        do {
            DropEntryAt& e = out.emplace_back();
            e.group = group;
            if (!in.entry(&e.entry))
                return refuse();
        } while (in.take(";"));
        std::string_view chance;
        if (!in.take("};") || !in.number('}', &chance))
            return refuse();
        for (size_t i = first; i < out.size(); ++i)
            out[i].groupChance = chance;
    } while (in.take(";"));
    if (!in.take("}") || !in.done())
        return refuse();
    return true;
}

std::optional<DropList> readDropList(std::string_view text, bool grouped) {
    // Lists are read one at a time on each thread: the views' storage is kept between them.
    thread_local std::vector<DropEntryAt> entries;
    if (!readDropEntries(text, entries))
        return std::nullopt;
    DropList list;
    list.grouped = text.empty() || text == "{}" ? grouped : text.starts_with("{{{");
    list.blank = text.empty();
    for (const DropEntryAt& e : entries) {
        DropItem item{std::string(e.entry.name), std::string(e.entry.min), std::string(e.entry.max),
                      std::string(e.entry.chance)};
        if (!e.group) {
            list.entries.push_back(std::move(item));
            continue;
        }
        if (list.groups.size() < e.group)
            list.groups.push_back({{}, std::string(e.groupChance)});
        list.groups.back().entries.push_back(std::move(item));
    }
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
    const std::optional<long double> s = usable(tryReadNumber(share, divider));
    if (!s || !grouped)
        return s;
    const std::optional<long double> g = usable(tryReadNumber(groupChance, divider));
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

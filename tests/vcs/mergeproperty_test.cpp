// Generated three-way merges against a model of what a careful person expects. Every record carries
// a hidden tracker field (trk=K), so the model knows which record is which whatever the edits did
// to its ID, name or place; the merge only sees the files.
#include "records/text/textdecode.h"
#include "vcs/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>

using namespace aethrian;

namespace {

// The lines before a record, joined by LF: none, or "" for a blank line.
using Comment = std::optional<std::string>;

std::vector<std::string> linesOf(const Comment& c) {
    std::vector<std::string> out;
    if (!c)
        return out;
    size_t from = 0;
    for (size_t lf; (lf = c->find('\n', from)) != std::string::npos; from = lf + 1)
        out.push_back(c->substr(from, lf - from));
    out.push_back(c->substr(from));
    return out;
}

struct Rec {
    int trk = 0;
    std::string type, id, name;
    std::map<std::string, std::string>
        fields;        // level, a, b (written in this order, trk after level)
    bool item = false; // an item record, its first field item_type, instead of an NPC
    Comment comment;
    bool bareKey = false; // a key without "=" after the fields
    std::string after;    // text after the end marker

    std::string line() const {
        const std::string kind = item ? "item" : "npc";
        std::string s = kind + "_begin\t" + type + "\t" + id + "\t[" + name + "]\t" +
                        (item ? "item_type=" : "level=") + fields.at("level") +
                        "\ttrk=" + std::to_string(trk);
        for (const char* key : {"a", "b"})
            s += std::string("\t") + key + "=" + fields.at(key);
        return s + (bareKey ? "\tflag" : "") + "\t" + kind + "_end" + after;
    }
};

struct Side {
    std::vector<Rec> recs;
    Comment tail;

    const Rec* find(int trk) const {
        for (const Rec& r : recs) {
            if (r.trk == trk)
                return &r;
        }
        return nullptr;
    }
    Rec* find(int trk) { return const_cast<Rec*>(std::as_const(*this).find(trk)); }
    std::string text() const {
        std::string s;
        for (const Rec& r : recs) {
            if (r.comment)
                s += *r.comment + "\n";
            s += r.line() + "\n";
        }
        if (tail)
            s += *tail + "\n";
        return s;
    }
};

// Which identities one side's edits have used up: a second deletion, renaming or addition among
// records that share an ID or a name would leave even a careful reader guessing which is which.
// A record that changed its name or ID keeps most of its fields (at most one field changes on
// that side): one that changed more is another record, and the merge is right to say so.
struct Claims {
    std::set<std::string> ids, names;
    std::map<std::string, int> triples; // ID, name and type -> the one record changed among them
    std::map<int, int> fieldEdits;      // per tracker
    std::set<int> reidentified;

    static std::string triple(const Rec& r) { return r.id + "\t" + r.name + "\t" + r.type; }
    bool mayChange(const Rec& r) const {
        const auto it = triples.find(triple(r));
        return it == triples.end() || it->second == r.trk;
    }
    bool mayEditField(const Rec& r) const {
        return mayChange(r) && !(reidentified.count(r.trk) && fieldEdits.count(r.trk));
    }
    bool mayReidentify(const Rec& r) const {
        const auto edits = fieldEdits.find(r.trk);
        return mayChange(r) && !ids.count(r.id) && !names.count(r.name) &&
               (edits == fieldEdits.end() || edits->second <= 1);
    }
    void change(const Rec& r) { triples.emplace(triple(r), r.trk); }
    void editField(const Rec& r) {
        change(r);
        ++fieldEdits[r.trk];
    }
    void reidentify(const Rec& r) {
        change(r);
        reidentified.insert(r.trk);
        ids.insert(r.id);
        names.insert(r.name);
    }
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed), items_(seed % 4 == 0) {}

    size_t pick(size_t n) { return rng_() % n; }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

    Side base() {
        Side s;
        const bool repeatIds = chance(50), repeatNames = chance(50);
        const size_t n = 1 + pick(7);
        for (size_t i = 0; i < n; ++i) {
            Rec r;
            r.item = items_;
            r.item = items_;
            r.trk = static_cast<int>(i) + 1;
            r.type = chance(70) ? "warrior" : "boss";
            r.id = repeatIds ? std::to_string(1 + pick(3)) : std::to_string(10 + i);
            static const char* names[] = {"orc", "elf", "\xc3\xb6rn"};
            r.name = repeatNames ? names[pick(3)] : "n" + std::to_string(i);
            r.fields = {{"level", std::to_string(1 + pick(80))},
                        {"a", std::to_string(pick(9))},
                        {"b", chance(50) ? "1,5" : "2.5"}};
            r.comment = comment("c" + std::to_string(i));
            r.bareKey = chance(20);
            r.after = chance(20) ? "\t// note" : "";
            s.recs.push_back(r);
        }
        s.tail = chance(30) ? Comment("// end") : std::nullopt;
        return s;
    }

    Comment comment(const std::string& text) {
        const size_t k = pick(10);
        return k < 3 ? Comment("// " + text) : k < 4 ? Comment("") : std::nullopt;
    }

    // One edit on `s` by the side `tag` ("o", "t", or "s" for one made alike on both sides).
    void edit(Side& s, Claims& claims, const std::string& tag, bool maySwap) {
        const std::string fresh = tag + std::to_string(++counter_);
        if (s.recs.empty() || chance(10)) {
            add(s, claims, tag, fresh);
            return;
        }
        const size_t i = pick(s.recs.size());
        Rec& r = s.recs[i];
        if (r.trk > 1000)
            return; // the side's own new records stay as added
        switch (pick(8)) {
        case 0:
        case 1:
            if (claims.mayEditField(r)) {
                claims.editField(r);
                static const char* keys[] = {"level", "a", "b"};
                r.fields[keys[pick(3)]] = chance(50) ? fresh : fresh + ",5";
            }
            break;
        case 2:
            if (claims.mayReidentify(r)) {
                claims.reidentify(r);
                s.recs.erase(s.recs.begin() + static_cast<long>(i));
            }
            break;
        case 3:
            if (claims.mayReidentify(r)) {
                claims.reidentify(r);
                r.name = fresh;
                claims.names.insert(r.name);
            }
            break;
        case 4:
            if (const std::string id = newId(claims); claims.mayReidentify(r) && !id.empty()) {
                claims.reidentify(r);
                r.id = id;
                claims.ids.insert(id);
            }
            break;
        case 5:
            // A new line above the record, or a blank line put above the one there.
            r.comment = r.comment && chance(50) ? Comment("\n" + *r.comment) : comment(fresh);
            break;
        case 6:
            if (claims.mayReidentify(r)) {
                claims.reidentify(r);
                replace(r, claims, tag, fresh);
            }
            break;
        default:
            if (maySwap && i + 1 < s.recs.size())
                std::swap(s.recs[i], s.recs[i + 1]);
            else
                s.tail = comment(fresh);
        }
    }

    void add(Side& s, Claims& claims, const std::string& tag, const std::string& fresh) {
        Rec r;
        r.item = items_;
        r.trk = (tag == "o" ? 1000 : tag == "t" ? 2000 : 3000) + ++counter_;
        r.type = "warrior";
        r.name = fresh;
        r.fields = {{"level", "1"}, {"a", "0"}, {"b", "3,5"}};
        r.comment = comment(fresh);
        // An ID the file already has (a repeat on purpose) or one of few new IDs, which the other
        // side may give a record too.
        r.id = !s.recs.empty() && chance(50) ? s.recs[pick(s.recs.size())].id : newId(claims);
        if (r.id.empty() || claims.ids.count(r.id))
            return;
        claims.ids.insert(r.id);
        s.recs.push_back(r);
    }

    // `r` deleted and an unrelated record (another type, every field new) put in its place under
    // its name or its ID, the line above it left standing or not: no identity pairs the two.
    void replace(Rec& r, Claims& claims, const std::string& tag, const std::string& fresh) {
        Rec n;
        n.item = items_;
        n.trk = (tag == "o" ? 1000 : tag == "t" ? 2000 : 3000) + ++counter_;
        n.type = "mage";
        const bool sameName = chance(50);
        n.name = sameName ? r.name : fresh;
        n.id = sameName ? std::to_string(200 + counter_) : r.id;
        claims.ids.insert(n.id);
        claims.names.insert(n.name);
        n.fields = {{"level", fresh + "0"}, {"a", fresh + "1"}, {"b", fresh + "2"}};
        n.comment = chance(50) ? r.comment : comment(fresh);
        r = n;
    }

    std::string newId(const Claims& claims) {
        const std::string id = std::to_string(100 + pick(3));
        return claims.ids.count(id) ? std::string() : id;
    }

  private:
    std::mt19937 rng_;
    bool items_;
    int counter_ = 0;
};

// What the merge must give: per tracker the record's line, or that it is gone, or that it is
// kept somehow under a conflict; the lines outside records; whether any conflict is due.
struct Expected {
    std::map<int, std::optional<std::string>> lines; // nullopt: present, under a conflict
    std::set<int> gone;
    std::multiset<std::string> others;
    std::multiset<std::string> bothKept; // the versions of lines outside records in conflict
    bool conflict = false;
};

template <class T>
std::optional<T> merged3(const std::optional<T>& b, const std::optional<T>& o,
                         const std::optional<T>& t, bool& conflict) {
    if (o == b)
        return t;
    if (t == b || o == t)
        return o;
    conflict = true;
    return o;
}

std::string cell3(const std::string& b, const std::string& o, const std::string& t,
                  bool& conflict) {
    if (o == b)
        return t;
    if (t == b || o == t)
        return o;
    conflict = true;
    return "(" + o + " <> " + t + ")";
}

void mergeOthers(const Comment& b, const Comment& o, const Comment& t, Expected& e) {
    bool conflict = false;
    const Comment c = merged3(b, o, t, conflict);
    e.conflict |= conflict;
    if (conflict) {
        for (const Comment& side : {o, t}) {
            for (const std::string& line : linesOf(side))
                e.bothKept.insert(line);
        }
    } else {
        for (const std::string& line : linesOf(c))
            e.others.insert(line);
    }
}

// A side that deleted a base record the other side still has, and left the lines above it
// standing (they lead the side's record after the last base record it kept before, or the end):
// those lines are the deleted record's, unchanged, no longer the next record's. Per deleted
// tracker, the lines; `side` loses them where they stand.
std::map<int, Comment> leftStanding(const Side& b, Side& side, const Side& other) {
    std::map<int, Comment> left;
    size_t next = 0;
    for (const Rec& r : b.recs) {
        if (side.find(r.trk)) {
            for (size_t i = 0; i < side.recs.size(); ++i) {
                if (side.recs[i].trk == r.trk)
                    next = i + 1;
            }
            continue;
        }
        Comment& at = next < side.recs.size() ? side.recs[next].comment : side.tail;
        const std::vector<std::string> mine = linesOf(r.comment), there = linesOf(at);
        const bool leads = !mine.empty() && there.size() >= mine.size() &&
                           std::equal(mine.begin(), mine.end(), there.begin());
        if (other.find(r.trk) && leads) {
            left[r.trk] = r.comment;
            const size_t n = r.comment->size() + 1; // the lines and the LF after them
            at = n > at->size() ? Comment() : Comment(at->substr(n));
        }
    }
    return left;
}

Expected model(Side& b, Side& o, Side& t) {
    Expected e;
    Side oc = o, tc = t;
    const std::map<int, Comment> leftO = leftStanding(b, oc, t), leftT = leftStanding(b, tc, o);
    std::set<int> trks;
    for (Side* s : {&b, &o, &t}) {
        for (const Rec& r : s->recs)
            trks.insert(r.trk);
    }
    std::map<std::string, size_t> mergedIds, oursIds, theirsIds;
    for (const Rec& r : o.recs)
        ++oursIds[r.id];
    for (const Rec& r : t.recs)
        ++theirsIds[r.id];
    for (int trk : trks) {
        const Rec *rb = b.find(trk), *ro = o.find(trk), *rt = t.find(trk);
        const auto commentOf = [trk](Side& s, const std::map<int, Comment>& left) {
            if (const Rec* r = s.find(trk))
                return r->comment;
            const auto it = left.find(trk);
            return it == left.end() ? Comment() : it->second;
        };
        if (ro || rt)
            mergeOthers(rb ? rb->comment : Comment(), commentOf(oc, leftO), commentOf(tc, leftT),
                        e);
        if (ro && rt && rb) {
            bool conflict = false;
            Rec m = *rb;
            m.type = cell3(rb->type, ro->type, rt->type, conflict);
            m.id = cell3(rb->id, ro->id, rt->id, conflict);
            m.name = cell3(rb->name, ro->name, rt->name, conflict);
            for (auto& [key, value] : m.fields)
                value = cell3(value, ro->fields.at(key), rt->fields.at(key), conflict);
            e.conflict |= conflict;
            e.lines[trk] = conflict ? std::nullopt : std::optional(m.line());
            ++mergedIds[m.id];
        } else if (rb && (ro || rt)) {
            const Rec* kept = ro ? ro : rt;
            if (kept->line() == rb->line()) {
                e.gone.insert(trk);
                continue;
            }
            e.conflict = true;
            e.lines[trk] = std::nullopt;
            ++mergedIds[kept->id == rb->id ? kept->id
                        : ro               ? "(" + kept->id + " <> )"
                                           : "( <> " + kept->id + ")"];
        } else if (ro || rt) {
            const Rec* kept = ro ? ro : rt;
            e.lines[trk] = kept->line();
            ++mergedIds[kept->id];
        } else {
            e.gone.insert(trk);
        }
    }
    mergeOthers(b.tail, oc.tail, tc.tail, e);
    for (const auto& [id, n] : mergedIds)
        e.conflict |= n > std::max(oursIds[id], theirsIds[id]);
    return e;
}

// The file's bytes as one of the encodings the loaders read, with either line end.
std::string encoded(const std::string& text, size_t how) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n' && how % 2)
            crlf += '\r';
        crlf += c;
    }
    if (how / 2 == 0)
        return crlf;
    if (how / 2 == 1)
        return "\xef\xbb\xbf" + crlf;
    return encodeUtf16LE(crlf, true);
}

// The three files read as the merge driver reads them: decoded, then indexed as their common
// format.
MergeResult mergedBytes(const std::string (&bytes)[3]) {
    TextLines lines[3];
    for (size_t i = 0; i < 3; ++i)
        lines[i] = splitRecordLines(decodeText(bytes[i]).text);
    const std::optional<RecordFormat> format =
        commonFormat({&lines[0], &lines[1], &lines[2]}, {"BASE", "OURS", "THEIRS"});
    return mergeRecordFiles(indexRecordFile(std::move(lines[0]), format),
                            indexRecordFile(std::move(lines[1]), format),
                            indexRecordFile(std::move(lines[2]), format));
}

// -1 without a tracker; 0 when the merge paired two records and marked their trackers.
int trackerOf(const std::string& line) {
    const size_t at = line.find("\ttrk=");
    if (at == std::string::npos)
        return -1;
    const char c = at + 5 < line.size() ? line[at + 5] : '\0';
    return c >= '0' && c <= '9' ? std::stoi(line.substr(at + 5)) : 0;
}

// Every difference between the merge and the model, one line each.
std::string faults(const MergeResult& r, const Expected& e) {
    std::string out;
    if (!r.conflicts.empty() != e.conflict)
        out += e.conflict ? "a conflict went unreported\n" : "a conflict was reported\n";
    std::map<int, std::vector<std::string>> seen;
    std::multiset<std::string> others;
    size_t from = 0;
    while (from < r.text.size()) {
        const size_t end = r.text.find("\r\n", from);
        const std::string line = r.text.substr(from, end - from);
        from = end + 2;
        if (line.find("_begin\t") != std::string::npos)
            seen[trackerOf(line)].push_back(line);
        else
            others.insert(line);
    }
    for (const auto& [trk, lines] : seen) {
        if (lines.size() > 1)
            out += "record " + std::to_string(trk) + " written twice\n";
        const auto it = e.lines.find(trk);
        if (it == e.lines.end())
            out += "record " + std::to_string(trk) + " should be gone\n";
        else if (it->second && *it->second != lines.front())
            out += "record " + std::to_string(trk) + " is\n  " + lines.front() + "\nexpected\n  " +
                   *it->second + "\n";
    }
    for (const auto& [trk, line] : e.lines) {
        if (!seen.count(trk))
            out += "record " + std::to_string(trk) + " lost\n";
    }
    if (!e.conflict && others != e.others)
        out += "the lines outside records differ\n";
    std::multiset<std::string> due = e.others;
    due.insert(e.bothKept.begin(), e.bothKept.end());
    if (!std::includes(others.begin(), others.end(), due.begin(), due.end()))
        out += "a line outside records is lost\n";
    // Between conflict markers too, every line is one a side has there: none twice, none back.
    std::multiset<std::string> written;
    for (const std::string& l : others) {
        if (l != "<<<<<<< ours" && l != "=======" && l != ">>>>>>> theirs")
            written.insert(l);
    }
    if (!std::includes(due.begin(), due.end(), written.begin(), written.end()))
        out += "a line outside records is written twice, or one a side removed is back\n";
    return out;
}

} // namespace

TEST(MergeProperty, GeneratedMergesLoseDoubleOrMisplaceNothing) {
    const unsigned first = 20261213;
    size_t conflicts = 0;
    for (unsigned seed = first; seed < first + 3000; ++seed) {
        Generator g(seed);
        Side b = g.base();
        Side o = b, t = b;
        Claims co, ct;
        // Edits made alike on both sides, then each side's own; only one side reorders.
        for (size_t k = g.pick(3); k > 0; --k) {
            Generator twin = g;
            g.edit(o, co, "s", false);
            twin.edit(t, ct, "s", false);
        }
        const bool oursSwap = g.chance(50);
        for (size_t k = g.pick(4); k > 0; --k)
            g.edit(o, co, "o", oursSwap);
        for (size_t k = g.pick(4); k > 0; --k)
            g.edit(t, ct, "t", !oursSwap);
        const std::string texts[3] = {b.text(), o.text(), t.text()};
        const std::string bytes[3] = {encoded(texts[0], g.pick(6)), encoded(texts[1], g.pick(6)),
                                      encoded(texts[2], g.pick(6))};
        const MergeResult r = mergedBytes(bytes);
        const Expected e = model(b, o, t);
        conflicts += e.conflict;
        const std::string found = faults(r, e);
        if (!found.empty()) {
            std::string conflictLines;
            for (const std::string& c : r.conflicts)
                conflictLines += c + "\n";
            FAIL() << "seed " << seed << "\n"
                   << found << "--- base\n"
                   << texts[0] << "--- ours\n"
                   << texts[1] << "--- theirs\n"
                   << texts[2] << "--- merged\n"
                   << r.text << "--- conflicts\n"
                   << conflictLines;
        }
    }
    // The profiles make both kinds of merge often enough to mean something.
    EXPECT_GT(conflicts, 200u) << conflicts;
    EXPECT_LT(conflicts, 2700u);
}

#include "vcs/merge.h"

#include "app/errors.h"
#include "records/document/celllaw.h"
#include "vcs/linediff.h"
#include "vcs/recordunits.h"
#include "vcs/textform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace aethrian {

namespace {

constexpr size_t npos = RecordFile::npos;
using Value = std::optional<std::string_view>;

std::vector<size_t> inverse(const std::vector<size_t>& pairs, size_t baseCount) {
    std::vector<size_t> out(baseCount, npos);
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] != npos)
            out[pairs[i]] = i;
    }
    return out;
}

// The base positions of a side's records that both sides kept, in the side's order.
std::vector<size_t> keptOrder(const std::vector<size_t>& pairs,
                              const std::vector<size_t>& otherOfBase) {
    std::vector<size_t> order;
    for (size_t b : pairs) {
        if (b != npos && otherOfBase[b] != npos)
            order.push_back(b);
    }
    return order;
}

bool ascending(const std::vector<size_t>& v) {
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i] < v[i - 1])
            return false;
    }
    return true;
}

std::string shown(const Value& v) {
    return v ? std::string(*v) : std::string("(none)");
}

std::string marked(std::string_view ours, std::string_view theirs) {
    std::string s = "(";
    s.append(ours).append(" <> ").append(theirs).append(")");
    return s;
}

// The three-way result when at most one side changed `b` (or both alike); nothing when both
// changed it differently.
std::optional<Value> cleanMerge(const Value& b, const Value& o, const Value& t) {
    if (o == b)
        return t;
    if (t == b || o == t)
        return o;
    return std::nullopt;
}

bool isCell(UnitPart part) {
    return part != UnitPart::Gap && part != UnitPart::Suffix;
}

std::string cellName(const UnitRole& role) {
    switch (role.part) {
    case UnitPart::Name:
        return "name";
    case UnitPart::Type:
        return "type";
    case UnitPart::Id:
        return "ID";
    case UnitPart::Field:
        return std::string(role.key);
    case UnitPart::Suffix:
        return "text after the end marker";
    case UnitPart::Gap:
        break;
    }
    return "layout";
}

// What the cell law says of a cell the merge composes from both sides (a conflict's marks). A
// skill record is judged as one separated by blanks, the stricter form: the unit does not say.
std::string composedCellProblem(RecordFormat format, UnitPart part, std::string_view value) {
    const CellRole role = part == UnitPart::Name   ? CellRole::Name
                          : part == UnitPart::Type ? CellRole::Type
                          : part == UnitPart::Id   ? CellRole::Id
                                                   : CellRole::Field;
    return recordCellProblem(format, role, value, format == RecordFormat::Skill ? ' ' : '\t');
}

struct UnitRoleHash {
    size_t operator()(const UnitRole& r) const {
        return (std::hash<std::string_view>()(r.key) * 31u + r.n) * 7u +
               static_cast<size_t>(r.part);
    }
};

// A record's units with an index by role.
struct Units {
    std::vector<RecordUnit> list;
    std::unordered_map<UnitRole, size_t, UnitRoleHash> index;

    Units() = default;
    Units(RecordFormat format, std::string_view line) : list(recordUnits(format, line)) {
        index.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            index.emplace(list[i].role, i);
    }
    const RecordUnit* find(const UnitRole& role) const {
        const auto it = index.find(role);
        return it == index.end() ? nullptr : &list[it->second];
    }
};

// Lines [from, to) of a file.
struct LineRange {
    size_t from = 0, to = 0;
};

// A run of lines outside records; no file for a side that lacks the record the run leads to.
struct Block {
    const RecordFile* file = nullptr;
    LineRange range;
    bool operator==(const Block& other) const {
        const size_t n = range.to - range.from;
        if (n != other.range.to - other.range.from)
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (file->lines[range.from + i] != other.file->lines[other.range.from + i])
                return false;
        }
        return true;
    }
};

// Per record the lines outside records just before it, and the lines after the last record.
struct Preambles {
    std::vector<LineRange> before;
    LineRange tail;
};

Preambles preamblesOf(const RecordFile& f) {
    Preambles p;
    size_t start = 0;
    for (const RecordEntry& r : f.records) {
        p.before.push_back({start, r.line});
        start = r.line + 1;
    }
    p.tail = {start, f.lines.size()};
    return p;
}

class Merger {
  public:
    Merger(const RecordFile& base, const RecordFile& ours, const RecordFile& theirs)
        : b_(base), o_(ours), t_(theirs),
          format_(ours.format), pre_{preamblesOf(base), preamblesOf(ours), preamblesOf(theirs)} {}

    MergeResult run() {
        const std::vector<size_t> oToB = pairRecords(b_, o_);
        const std::vector<size_t> tToB = pairRecords(b_, t_);
        bToO_ = inverse(oToB, b_.records.size());
        bToT_ = inverse(tToB, b_.records.size());
        const std::vector<size_t> oOrder = keptOrder(oToB, bToT_);
        const std::vector<size_t> tOrder = keptOrder(tToB, bToO_);
        findLeftLines(1, o_, bToO_, bToT_);
        findLeftLines(2, t_, bToT_, bToO_);
        const bool oursFirst = !(ascending(oOrder) && !ascending(tOrder));
        if (!ascending(oOrder) && !ascending(tOrder) && oOrder != tOrder)
            result_.conflicts.push_back("CONFLICT record order changed on both sides: ours kept");
        if (oursFirst)
            walk(o_, oToB, t_, tToB, true);
        else
            walk(t_, tToB, o_, oToB, false);
        emitLeftLines(1, o_.records.size());
        emitLeftLines(2, t_.records.size());
        emitBlock({&b_, pre_[0].tail}, {&o_, pre_[1].tail}, {&t_, pre_[2].tail},
                  "lines outside records at the end of the file");
        checkNewRepeats();
        return std::move(result_);
    }

    // Files without records, line by line: the lines both sides kept as the base has them anchor
    // the merge, and each stretch between two anchors merges as a run of lines outside records.
    MergeResult runLines() {
        std::vector<uint32_t> numbers[3];
        numberLines(numbers);
        const std::vector<size_t> toO = matchLines(numbers[0], numbers[1]);
        const std::vector<size_t> toT = matchLines(numbers[0], numbers[2]);
        const size_t nb = b_.lines.size(), no = o_.lines.size(), nt = t_.lines.size();
        size_t b = 0, o = 0, t = 0;
        for (;;) {
            for (; b < nb && toO[b] == o && toT[b] == t; ++b, ++o, ++t)
                emit(b_.lines[b]);
            if (b == nb && o == no && t == nt)
                break;
            size_t e = b;
            while (e < nb && (toO[e] == kUnmatched || toT[e] == kUnmatched))
                ++e;
            const size_t eo = e < nb ? toO[e] : no, et = e < nb ? toT[e] : nt;
            emitBlock({&b_, {b, e}}, {&o_, {o, eo}}, {&t_, {t, et}},
                      "the lines at line " + std::to_string(emitted_ + 1) + " of the merged file");
            b = e;
            o = eo;
            t = et;
        }
        return std::move(result_);
    }

  private:
    // Each line of the three files as a number, equal for equal text, so the diff compares
    // numbers.
    void numberLines(std::vector<uint32_t> (&numbers)[3]) const {
        std::unordered_map<std::string_view, uint32_t> seen;
        const RecordFile* files[3] = {&b_, &o_, &t_};
        for (size_t f = 0; f < 3; ++f) {
            const TextLines& lines = files[f]->lines;
            numbers[f].reserve(lines.size());
            for (size_t i = 0; i < lines.size(); ++i)
                numbers[f].push_back(
                    seen.try_emplace(lines[i], static_cast<uint32_t>(seen.size())).first->second);
        }
    }

    // The first side's records in order; each record only the second side has (one it added, or
    // a base record the first side deleted) right after the record that precedes it there.
    void walk(const RecordFile& first, const std::vector<size_t>& firstToB,
              const RecordFile& second, const std::vector<size_t>& secondToB, bool firstIsOurs) {
        const std::vector<size_t>& bToFirst = firstIsOurs ? bToO_ : bToT_;
        const std::vector<size_t>& bToSecond = firstIsOurs ? bToT_ : bToO_;
        const auto slot = [&](size_t bi, size_t fi, size_t si) {
            if (firstIsOurs)
                resolve(bi, fi, si);
            else
                resolve(bi, si, fi);
        };
        const std::vector<size_t> partner = addedPartners(first, firstToB, second, secondToB);
        std::vector<bool> secondUsed(second.records.size(), false);
        for (size_t si : partner) {
            if (si != npos)
                secondUsed[si] = true;
        }
        // Where the second side's own records go: after the base record the first side kept that
        // precedes them on the second side; npos for the file's start.
        std::unordered_map<size_t, std::vector<size_t>> after;
        size_t anchor = npos;
        for (size_t i = 0; i < second.records.size(); ++i) {
            const size_t bi = secondToB[i];
            if (bi != npos && bToFirst[bi] != npos)
                anchor = bi;
            else if (!secondUsed[i])
                after[anchor].push_back(i);
        }
        const auto secondOnly = [&](size_t at) {
            if (const auto it = after.find(at); it != after.end()) {
                for (size_t si : it->second)
                    slot(secondToB[si], npos, si);
            }
        };
        // At one place the first side's new records come before the second side's.
        size_t pending = npos;
        for (size_t r = 0; r < first.records.size(); ++r) {
            const size_t bi = firstToB[r];
            if (bi != npos) {
                secondOnly(pending);
                pending = bi;
            }
            slot(bi, r, bi != npos ? bToSecond[bi] : partner[r]);
        }
        secondOnly(pending);
    }

    // For each record the first side added, the record the second side added under the same
    // identity (the n-th with the n-th), which it merges with; npos for none.
    static std::vector<size_t> addedPartners(const RecordFile& first,
                                             const std::vector<size_t>& firstToB,
                                             const RecordFile& second,
                                             const std::vector<size_t>& secondToB) {
        std::unordered_map<RecordKey, std::vector<size_t>, RecordKeyHash> secondAdded;
        for (size_t i = 0; i < second.records.size(); ++i) {
            if (secondToB[i] == npos)
                secondAdded[keyOf(second.records[i])].push_back(i);
        }
        std::unordered_map<RecordKey, size_t, RecordKeyHash> taken;
        std::vector<size_t> partner(first.records.size(), npos);
        for (size_t r = 0; r < first.records.size(); ++r) {
            if (firstToB[r] != npos)
                continue;
            const RecordKey key = keyOf(first.records[r]);
            if (const auto it = secondAdded.find(key); it != secondAdded.end()) {
                size_t& n = taken[key];
                if (n < it->second.size())
                    partner[r] = it->second[n++];
            }
        }
        return partner;
    }

    // The lines before `record` of `f`; for a base record the side deleted (`record` npos), the
    // lines it left in place above the record's place, if any.
    Block before(const RecordFile& f, size_t side, size_t record, size_t bi = npos) const {
        if (record == npos)
            return {&f, bi != npos && side != 0 ? left_[side][bi] : LineRange{}};
        return {&f, pre_[side].before[record]};
    }

    const RecordFile& fileOf(size_t side) const { return side == 0 ? b_ : side == 1 ? o_ : t_; }

    // A side that deleted a record often leaves the lines above it standing: they then lead the
    // side's next record (or the file's end). Taken as lines of that next record, they would
    // count as a change there and as a deletion at the record's own place, and both would be
    // written (a comment twice, a blank line the other side removed back again). So where the
    // other side still has the record and the side's next lines begin with the base's lines
    // above it, those lines are the deleted record's, unchanged; the rest lead the next record.
    void findLeftLines(size_t side, const RecordFile& f, const std::vector<size_t>& bToSide,
                       const std::vector<size_t>& bToOther) {
        left_[side].assign(b_.records.size(), LineRange{});
        leftBefore_[side].assign(f.records.size() + 1, {});
        size_t next = 0; // the side's record after the last base record it kept
        for (size_t k = 0; k < b_.records.size(); ++k) {
            if (bToSide[k] != npos) {
                next = bToSide[k] + 1;
                continue;
            }
            const LineRange base = pre_[0].before[k];
            const size_t n = base.to - base.from;
            if (bToOther[k] == npos || n == 0)
                continue;
            LineRange& at = next < f.records.size() ? pre_[side].before[next] : pre_[side].tail;
            if (at.to - at.from < n || !(Block{&f, {at.from, at.from + n}} == Block{&b_, base}))
                continue;
            left_[side][k] = {at.from, at.from + n};
            at.from += n;
            leftBefore_[side][next].push_back(k);
        }
    }

    // Whether the merge writes base record `bi`, which the side `side` deleted: when the other
    // side changed it.
    bool keptAgainstDeletion(size_t side, size_t bi) const {
        const size_t other = side == 1 ? bToT_[bi] : bToO_[bi];
        const RecordFile& f = fileOf(3 - side);
        return f.lineOf(f.records[other]) != b_.lineOf(b_.records[bi]);
    }

    // The lines `side` left standing above records it deleted, merged, where they stand on that
    // side: before its record `record` (or the file's end). A record the merge keeps has them
    // above itself instead.
    void emitLeftLines(size_t side, size_t record) {
        for (size_t k : leftBefore_[side][record]) {
            if (keptAgainstDeletion(side, k))
                continue;
            const size_t oi = side == 1 ? npos : bToO_[k], ti = side == 2 ? npos : bToT_[k];
            emitBlock(before(b_, 0, k), before(o_, 1, oi, k), before(t_, 2, ti, k),
                      "lines outside records before " + b_.label(b_.records[k]));
        }
    }

    void resolve(size_t bi, size_t oi, size_t ti) {
        const std::string label = oi != npos   ? o_.label(o_.records[oi])
                                  : ti != npos ? t_.label(t_.records[ti])
                                               : b_.label(b_.records[bi]);
        if (oi != npos)
            emitLeftLines(1, oi);
        if (ti != npos)
            emitLeftLines(2, ti);
        // Lines a deleting side left above this record were written where that side has them.
        const size_t deleter = bi == npos ? 0 : oi == npos ? 1 : ti == npos ? 2 : 0;
        const bool leftElsewhere = deleter != 0 &&
                                   left_[deleter][bi].to != left_[deleter][bi].from &&
                                   !keptAgainstDeletion(deleter, bi);
        if (!leftElsewhere)
            emitBlock(before(b_, 0, bi), before(o_, 1, oi, bi), before(t_, 2, ti, bi),
                      "lines outside records before " + label);
        const std::string_view b = bi == npos ? std::string_view() : b_.lineOf(b_.records[bi]);
        const std::string_view o = oi == npos ? std::string_view() : o_.lineOf(o_.records[oi]);
        const std::string_view t = ti == npos ? std::string_view() : t_.lineOf(t_.records[ti]);
        if (oi != npos && ti != npos) {
            if (o == t || (bi != npos && t == b))
                emitRecord(o);
            else if (bi != npos && o == b)
                emitRecord(t);
            else
                emitMerged(label, bi == npos ? Value() : Value(b), o, t);
        } else if (oi != npos) {
            if (bi == npos)
                emitRecord(o);
            else if (o != b)
                emitKeptChange(b, o_.label(o_.records[oi]), o, true);
        } else if (ti != npos) {
            if (bi == npos)
                emitRecord(t);
            else if (t != b)
                emitKeptChange(b, t_.label(t_.records[ti]), t, false);
        }
        // A record that is gone on both sides, or gone on one and unchanged on the other, is
        // deleted.
    }

    void emit(std::string_view line) {
        result_.text.append(line).append("\r\n");
        ++emitted_;
    }

    void emitRecord(std::string_view line) {
        if (format_)
            countId(recordEntry(format_, line).id);
        emit(line);
    }

    void countId(const std::string& id) {
        const auto [it, added] = mergedIds_.try_emplace(id, 0);
        if (added)
            idOrder_.push_back(id);
        ++it->second;
    }

    // Both versions between git's markers, where Compare, a text editor and git's own tools
    // look for them.
    void emitBoth(const std::vector<std::string_view>& ours,
                  const std::vector<std::string_view>& theirs) {
        emit("<<<<<<< ours");
        for (std::string_view l : ours)
            emit(l);
        emit("=======");
        for (std::string_view l : theirs)
            emit(l);
        emit(">>>>>>> theirs");
    }

    static std::vector<std::string_view> linesOf(const Block& block) {
        std::vector<std::string_view> out;
        for (size_t i = block.range.from; i < block.range.to; ++i)
            out.push_back(block.file->lines[i]);
        return out;
    }

    void emitBlock(const Block& b, const Block& o, const Block& t, const std::string& what) {
        const Block* kept = o == b ? &t : (t == b || o == t) ? &o : nullptr;
        if (kept) {
            for (std::string_view l : linesOf(*kept))
                emit(l);
            return;
        }
        result_.conflicts.push_back("CONFLICT " + what +
                                    " changed on both sides: both kept between conflict markers");
        emitBoth(linesOf(o), linesOf(t));
    }

    // One unit of a record both sides changed; nothing when the merge drops it.
    std::optional<std::string> mergeUnit(const std::string& label, const RecordUnit* b,
                                         const RecordUnit* o, const RecordUnit* t) {
        const auto textOf = [](const RecordUnit* u) { return u ? Value(u->text) : Value(); };
        if (const auto clean = cleanMerge(textOf(b), textOf(o), textOf(t)))
            return *clean ? std::optional<std::string>(std::string(**clean)) : std::nullopt;
        const RecordUnit& lead = o ? *o : *t;
        Value lp = lead.lead(), vp, tp = lead.trail();
        if (b && o && t) {
            // The same unit changed in different parts on each side (a key's spelling, a value,
            // the separator after it) still merges part by part.
            const auto lm = cleanMerge(b->lead(), o->lead(), t->lead());
            const auto vm = cleanMerge(b->value, o->value, t->value);
            const auto tm = cleanMerge(b->trail(), o->trail(), t->trail());
            if (lm && vm && tm)
                return std::string(**lm) + std::string(**vm) + std::string(**tm);
            lp = lm.value_or(lp);
            vp = vm.value_or(Value());
            tp = tm.value_or(tp);
        }
        const auto valueOf = [](const RecordUnit* u) { return u ? Value(u->value) : Value(); };
        result_.conflicts.push_back("CONFLICT " + label + " " + cellName(lead.role) + ": base " +
                                    shown(valueOf(b)) + ", ours " + shown(valueOf(o)) +
                                    ", theirs " + shown(valueOf(t)));
        if (!isCell(lead.role.part))
            return std::string(lead.text); // marks inside the layout would break the line
        const std::string value =
            vp ? std::string(*vp)
               : marked(o ? o->value : std::string_view(), t ? t->value : std::string_view());
        // Marks a cell cannot hold (a side's value carries what no new cell may) leave the lead
        // side's cell; the CONFLICT line names both values.
        if (!composedCellProblem(*format_, lead.role.part, value).empty())
            return std::string(lead.text);
        return std::string(*lp) + value + std::string(*tp);
    }

    // The roles all three versions share (both sides' when there is no base), in `u`'s order.
    static std::vector<UnitRole> sharedOrder(const Units& u, const Units* b, const Units& x,
                                             const Units& y) {
        std::vector<UnitRole> order;
        for (const RecordUnit& unit : u.list) {
            if ((!b || b->find(unit.role)) && x.find(unit.role) && y.find(unit.role))
                order.push_back(unit.role);
        }
        return order;
    }

    void emitMerged(const std::string& label, Value bLine, std::string_view oLine,
                    std::string_view tLine) {
        const Units ub = bLine ? Units(*format_, *bLine) : Units();
        const Units uo(*format_, oLine), ut(*format_, tLine);
        const Units* base = bLine ? &ub : nullptr;
        const std::vector<UnitRole> so = sharedOrder(uo, base, uo, ut),
                                    st = sharedOrder(ut, base, uo, ut),
                                    sb = base ? sharedOrder(ub, base, uo, ut) : so;
        // The order of the units is kept from the side that changed it, if only one did.
        const bool oursLead = st == sb || st == so;
        if (!oursLead && so != sb) {
            result_.conflicts.push_back("CONFLICT " + label +
                                        ": both sides moved its fields differently: both kept "
                                        "between conflict markers");
            countId(recordEntry(format_, oLine).id);
            emitBoth({oLine}, {tLine});
            return;
        }
        const Units& lead = oursLead ? uo : ut;
        const Units& other = oursLead ? ut : uo;
        const auto unitMerge = [&](const UnitRole& role) {
            return mergeUnit(label, ub.find(role), uo.find(role), ut.find(role));
        };
        std::vector<std::string> out;
        std::unordered_map<UnitRole, size_t, UnitRoleHash> nextSlot; // where what follows goes
        for (const RecordUnit& u : lead.list) {
            if (std::optional<std::string> piece = unitMerge(u.role))
                out.push_back(std::move(*piece));
            nextSlot.emplace(u.role, out.size());
        }
        // Units only the other side has: after the unit that precedes them there.
        std::vector<std::pair<size_t, std::string>> inserts;
        size_t anchor = 0;
        for (const RecordUnit& u : other.list) {
            if (const auto it = nextSlot.find(u.role); it != nextSlot.end()) {
                anchor = it->second;
                continue;
            }
            if (std::optional<std::string> piece = unitMerge(u.role))
                inserts.push_back({anchor, std::move(*piece)});
        }
        std::stable_sort(inserts.begin(), inserts.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::string line;
        size_t k = 0;
        for (size_t i = 0; i <= out.size(); ++i) {
            while (k < inserts.size() && inserts[k].first == i)
                line += inserts[k++].second;
            if (i < out.size())
                line += out[i];
        }
        emitRecord(line);
    }

    // A record one side deleted and the other changed: kept as changed, every cell that differs
    // from the base marked against the deleting side's empty value.
    void emitKeptChange(std::string_view bLine, const std::string& label, std::string_view sLine,
                        bool oursChanged) {
        result_.conflicts.push_back("CONFLICT " + label +
                                    (oursChanged ? ": deleted on their side, changed on ours"
                                                 : ": deleted on our side, changed on theirs"));
        const Units ub(*format_, bLine), us(*format_, sLine);
        std::string line;
        for (const RecordUnit& u : us.list) {
            const RecordUnit* b = ub.find(u.role);
            if ((b && b->text == u.text) || !isCell(u.role.part)) {
                line += u.text;
                continue;
            }
            const std::string value = oursChanged ? marked(u.value, "") : marked("", u.value);
            if (!composedCellProblem(*format_, u.role.part, value).empty()) {
                line += u.text;
                continue;
            }
            line.append(u.lead()).append(value).append(u.trail());
        }
        emitRecord(line);
    }

    // An ID more records carry after the merge than on either side: both sides gave it to a
    // record (one renumbered, the other added), which nobody asked for.
    void checkNewRepeats() {
        if (!format_)
            return;
        std::unordered_map<std::string_view, size_t> inOurs, inTheirs;
        for (const RecordEntry& r : o_.records)
            ++inOurs[r.id];
        for (const RecordEntry& r : t_.records)
            ++inTheirs[r.id];
        for (const std::string& id : idOrder_) {
            const size_t merged = mergedIds_[id];
            const size_t o = inOurs[id], t = inTheirs[id];
            if (merged > std::max(o, t))
                result_.conflicts.push_back(
                    "CONFLICT " + std::string(formatWord(format_)) + " ID " + id +
                    " is carried by " + std::to_string(merged) + " records after the merge, by " +
                    std::to_string(o) + " in ours and " + std::to_string(t) + " in theirs");
        }
    }

    const RecordFile& b_;
    const RecordFile& o_;
    const RecordFile& t_;
    std::optional<RecordFormat> format_; // none: a file without records
    Preambles pre_[3];
    std::vector<LineRange> left_[3]; // per base record, what findLeftLines found (sides 1 and 2)
    std::vector<std::vector<size_t>> leftBefore_[3]; // per side's record (and end): base records
    std::vector<size_t> bToO_, bToT_;
    std::unordered_map<std::string, size_t> mergedIds_;
    std::vector<std::string> idOrder_;
    size_t emitted_ = 0; // lines written so far
    MergeResult result_;
};

std::string readBytesOrEmpty(const std::string& path) {
    return path == "/dev/null" ? std::string() : readFileBytes(path);
}

// git hands the driver a file of its own to write (%A, a temporary beside the work tree's files).
// The result goes into that file itself, never through a symbolic link, which a repository or
// anyone who can write the folder may point anywhere (git too replaces a link in the work tree
// rather than write through it); nor into a folder, a FIFO or a device, nor over a file the
// user may not write. Links among the folders of the path are the caller's choice and stay.
void checkMergeOutput(const std::string& path) {
    const auto refuse = [&](const std::string& why) {
        return OperationError("Cannot create file \"" + path + "\". " + why);
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return; // a new file; a missing folder fails the write itself
        throw refuse(std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode))
        throw refuse("It is a symbolic link: the merge writes the file it is given, never "
                     "through a link");
    if (S_ISDIR(st.st_mode))
        throw refuse(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        throw refuse("Not a regular file");
    if (::access(path.c_str(), W_OK) != 0)
        throw refuse(std::strerror(errno));
}

} // namespace

MergeResult mergeRecordFiles(const RecordFile& base, const RecordFile& ours,
                             const RecordFile& theirs) {
    return Merger(base, ours, theirs).run();
}

MergeResult mergeLines(TextLines base, TextLines ours, TextLines theirs) {
    // As files of no records, whose lines are all outside records.
    RecordFile files[3];
    files[0].lines = std::move(base);
    files[1].lines = std::move(ours);
    files[2].lines = std::move(theirs);
    return Merger(files[0], files[1], files[2]).runLines();
}

FileMerge mergeFiles(const std::string& base, const std::string& ours, const std::string& theirs,
                     const std::string& out) {
    checkMergeOutput(out);
    std::vector<SeenForm> forms(3);
    TextLines lines[3] = {readRecordFileLines(base, &forms[0]),
                          readRecordFileLines(ours, &forms[1]),
                          readRecordFileLines(theirs, &forms[2])};
    // Ours's form: the result is what was checked out, changed where the merge changed it.
    TextForm form = chooseForm({forms[1], forms[2], forms[0]});
    const std::optional<RecordFormat> format =
        commonFormat({&lines[0], &lines[1], &lines[2]}, {"BASE", "OURS", "THEIRS"});
    MergeResult result;
    if (!format) {
        const bool oursChanged = lines[1].text() != lines[0].text();
        const bool theirsChanged =
            lines[2].text() != lines[0].text() && lines[2].text() != lines[1].text();
        // A side's own bytes when the other side changed nothing, so its encoding stays.
        if (!oursChanged || !theirsChanged) {
            writeFileAtomic(out, readBytesOrEmpty(theirsChanged ? theirs : ours));
            return {};
        }
        result = mergeLines(std::move(lines[0]), std::move(lines[1]), std::move(lines[2]));
    } else {
        const RecordFile b = indexRecordFile(std::move(lines[0]), format);
        const RecordFile o = indexRecordFile(std::move(lines[1]), format);
        const RecordFile t = indexRecordFile(std::move(lines[2]), format);
        result = mergeRecordFiles(b, o, t);
    }
    FileMerge merged;
    if (!canHold(form.encoding, result.text)) {
        merged.notes.push_back("note: OURS is " + std::string(encodingName(form.encoding)) +
                               ", which cannot hold every character of the merge: written as "
                               "UTF-8");
        form.encoding = TextEncoding::Utf8;
    }
    // The merged text is complete and nothing is written yet: where the cells the merge built
    // (a side's values, or both sides' marked) meet the rule for what a cell may hold.
    writeFileAtomic(out, encodeInForm(result.text, form));
    merged.conflicts = std::move(result.conflicts);
    return merged;
}

} // namespace aethrian

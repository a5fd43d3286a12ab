#include "vcs/recordfile.h"

#include "app/errors.h"
#include "records/document/recordkind.h"
#include "records/document/skilltable.h"
#include "records/text/textscan.h"

#include <unordered_map>

namespace aethrian {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view beginMarker(RecordFormat format) {
    return format == RecordFormat::Skill ? std::string_view(kSkillBegin) : marksOf(format).begin;
}

// Skill files spell their keys with blanks around "=" ("skill_id = 10 "): the identity reads
// the values without them.
std::string skillIdentity(std::string_view line) {
    std::string_view id, level;
    for (const SkillToken& t : skillTokens(line)) {
        const std::string_view key = trimmed(t.key);
        if (key == "skill_id" && id.empty())
            id = trimmed(t.value);
        else if (key == "level" && level.empty())
            level = trimmed(t.value);
    }
    std::string identity(id);
    identity += '/';
    identity += level;
    return identity;
}

// The name, type and ID of a record line by ParseRecordLine's rules (name between the line's
// first "[" and first "]", type between its first and second TAB, ID between its second and third)
// without its field scan: identities are needed for every record, fields only for changed ones.
void recordHead(std::string_view line, RecordEntry& entry) {
    const size_t lb = line.find('[');
    const size_t rb = line.find(']');
    const size_t start = lb == npos ? 0 : lb + 1;
    entry.name = (rb == npos || rb < start) ? std::string_view() : line.substr(start, rb - start);
    size_t tabs[3];
    size_t found = 0;
    for (size_t from = 0; found < 3; ++found) {
        tabs[found] = line.find('\t', from);
        if (tabs[found] == npos)
            break;
        from = tabs[found] + 1;
    }
    if (found >= 2)
        entry.type = line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1);
    if (found >= 3)
        entry.id = line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
}

enum class PairBy { Everything, IdAndName, Id, Name };

// Whether two record lines can be one record whose name or ID changed: the same type and most
// fields (by key and occurrence) holding the same value. A record deleted and an unrelated one
// added under its name or ID are two records: pairing them would carry the other side's edits
// of the deleted record onto the new one.
bool alike(RecordFormat format, std::string_view a, std::string_view b) {
    const RecordCells ca = recordCells(format, a), cb = recordCells(format, b);
    if (ca.type != cb.type)
        return false;
    const std::vector<std::string> ka = fieldKeys(ca.fields), kb = fieldKeys(cb.fields);
    std::unordered_map<std::string_view, std::string_view> valueOf;
    valueOf.reserve(ka.size());
    for (size_t i = 0; i < ka.size(); ++i)
        valueOf.emplace(ka[i], ca.fields[i].value);
    size_t shared = 0, agree = 0;
    for (size_t i = 0; i < kb.size(); ++i) {
        const auto it = valueOf.find(kb[i]);
        if (it == valueOf.end())
            continue;
        ++shared;
        agree += it->second == cb.fields[i].value;
    }
    const size_t all = ka.size() + kb.size() - shared;
    return all == 0 || 2 * agree > all;
}

RecordKey pairKey(const RecordEntry& r, PairBy by) {
    switch (by) {
    case PairBy::Everything:
        return keyOf(r);
    case PairBy::IdAndName:
        return {r.id, r.name, {}};
    case PairBy::Id:
        return {r.id, {}, {}};
    case PairBy::Name:
        break;
    }
    return {{}, r.name, {}};
}

// One round of pairing: the records still free on both sides, grouped by the identity `by` takes.
class PairRound {
  public:
    PairRound(const RecordFile& base, const RecordFile& side, std::vector<size_t>& pairs,
              std::vector<bool>& baseTaken, std::vector<bool>& undecidable)
        : base_(base), side_(side), pairs_(pairs), baseTaken_(baseTaken),
          undecidable_(undecidable) {}

    void run(PairBy by) {
        std::unordered_map<RecordKey, Group, RecordKeyHash> groups;
        for (size_t i = 0; i < base_.records.size(); ++i) {
            if (!baseTaken_[i])
                groups[pairKey(base_.records[i], by)].base.push_back(i);
        }
        for (size_t i = 0; i < side_.records.size(); ++i) {
            if (pairs_[i] != RecordFile::npos || undecidable_[i])
                continue;
            const auto it = groups.find(pairKey(side_.records[i], by));
            if (it != groups.end())
                it->second.side.push_back(i);
        }
        for (auto& [key, group] : groups) {
            if (!group.side.empty())
                pairGroup(group, by);
        }
    }

  private:
    struct Group {
        std::vector<size_t> base, side;
    };

    void pair(size_t sideIndex, size_t baseIndex) {
        pairs_[sideIndex] = baseIndex;
        baseTaken_[baseIndex] = true;
    }

    // By ID alone or name alone, the records left after the unchanged ones pair only with an
    // alike partner.
    void pairGroup(const Group& group, PairBy by) {
        const bool mostSpecific = by == PairBy::Everything;
        const bool onePart = by == PairBy::Id || by == PairBy::Name;
        // Unchanged records first, the n-th of a line with the n-th: a reorder moves no change.
        std::unordered_map<std::string_view, std::vector<size_t>> byLine;
        for (size_t b : group.base)
            byLine[base_.lineOf(base_.records[b])].push_back(b);
        std::unordered_map<std::string_view, size_t> used;
        std::vector<size_t> sideLeft;
        for (size_t s : group.side) {
            const std::string_view line = side_.lineOf(side_.records[s]);
            const auto it = byLine.find(line);
            if (it != byLine.end() && used[line] < it->second.size())
                pair(s, it->second[used[line]++]);
            else
                sideLeft.push_back(s);
        }
        std::vector<size_t> baseLeft;
        for (size_t b : group.base) {
            if (!baseTaken_[b])
                baseLeft.push_back(b);
        }
        if (baseLeft.size() == sideLeft.size()) {
            for (size_t k = 0; k < sideLeft.size(); ++k) {
                if (!onePart || alike(*base_.format, base_.lineOf(base_.records[baseLeft[k]]),
                                      side_.lineOf(side_.records[sideLeft[k]])))
                    pair(sideLeft[k], baseLeft[k]);
            }
        } else if (mostSpecific && !baseLeft.empty() && !sideLeft.empty()) {
            // Records alike in ID, name and type, changed, and not as many on both sides: which
            // one became which cannot be told. None of them pairs by a weaker identity either.
            for (size_t b : baseLeft)
                baseTaken_[b] = true;
            for (size_t s : sideLeft)
                undecidable_[s] = true;
        }
    }

    const RecordFile& base_;
    const RecordFile& side_;
    std::vector<size_t>& pairs_;
    std::vector<bool>& baseTaken_;
    std::vector<bool>& undecidable_;
};

} // namespace

std::string_view formatWord(std::optional<RecordFormat> format) {
    switch (format.value_or(RecordFormat::Derived)) {
    case RecordFormat::Npc:
        return "npc";
    case RecordFormat::Item:
    case RecordFormat::Pet:
        return "item";
    case RecordFormat::Skill:
        return "skill";
    case RecordFormat::Derived:
        break;
    }
    return "line";
}

std::string RecordFile::label(const RecordEntry& r) const {
    std::string s(formatWord(format));
    s += ' ';
    s += r.id;
    if (r.occurrence > 1)
        s += '#' + std::to_string(r.occurrence);
    s += " [";
    s += r.name;
    s += ']';
    return s;
}

RecordEntry recordEntry(std::optional<RecordFormat> format, std::string_view line) {
    RecordEntry entry;
    if (!format) {
        entry.id = line;
    } else if (format == RecordFormat::Skill) {
        entry.id = skillIdentity(line);
        entry.name = bracketName(line);
    } else {
        recordHead(line, entry);
    }
    return entry;
}

RecordFile indexRecordFile(TextLines lines, std::optional<RecordFormat> format) {
    RecordFile file;
    file.format = format;
    file.lines = std::move(lines);
    file.recordOfLine.assign(file.lines.size(), RecordFile::npos);
    const std::string_view begin = format ? beginMarker(*format) : std::string_view();
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const std::string_view line = file.lines[i];
        if (format && line.find(begin) == npos)
            continue;
        RecordEntry entry = recordEntry(format, line);
        entry.line = i;
        entry.occurrence = ++seen[entry.id];
        file.recordOfLine[i] = file.records.size();
        file.records.push_back(std::move(entry));
    }
    return file;
}

RecordFile indexRecordFile(TextLines lines) {
    const std::optional<RecordFormat> format = formatOfLines(lines);
    return indexRecordFile(std::move(lines), format);
}

TextLines readRecordFileLines(const std::string& path, SeenForm* form) {
    if (path == "/dev/null") {
        if (form)
            *form = {};
        return splitRecordLines({});
    }
    RecordText text;
    {
        const std::string bytes = readFileBytes(path);
        text = RecordDocument::textOf(bytes);
        if (form)
            *form = seenForm(bytes, text.encoding, text.lines.text());
    }
    return std::move(text.lines);
}

RecordFile readRecordFile(const std::string& path, SeenForm* form) {
    return indexRecordFile(readRecordFileLines(path, form));
}

std::optional<RecordFormat> commonFormat(const std::vector<const TextLines*>& files,
                                         const std::vector<std::string>& names) {
    std::optional<RecordFormat> format;
    size_t first = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::optional<RecordFormat> f = formatOfLines(*files[i]);
        if (!f)
            continue;
        if (format && f != format)
            throw ExpectedProblem(names[first] + " holds " + std::string(formatWord(format)) +
                                  " records, " + names[i] + " " + std::string(formatWord(f)) +
                                  " records");
        if (!format) {
            format = f;
            first = i;
        }
    }
    return format;
}

RecordCells recordCells(RecordFormat format, std::string_view line) {
    RecordCells cells;
    if (format == RecordFormat::Skill) {
        cells.name = bracketName(line);
        for (const SkillToken& t : skillTokens(line))
            cells.fields.push_back({t.key, t.value});
        return cells;
    }
    RecordView view;
    ParseRecordLine(line, marksOf(format), view);
    cells.name = view.name;
    cells.type = view.type;
    cells.id = view.id;
    cells.fields = std::move(view.fields);
    return cells;
}

std::vector<std::string> fieldKeys(const std::vector<FieldView>& fields) {
    std::vector<std::string> keys;
    keys.reserve(fields.size());
    std::unordered_map<std::string_view, size_t> seen;
    for (const FieldView& f : fields) {
        const size_t n = ++seen[f.key];
        keys.emplace_back(f.key);
        if (n > 1)
            keys.back() += '#' + std::to_string(n);
    }
    return keys;
}

std::vector<size_t> pairRecords(const RecordFile& base, const RecordFile& side) {
    std::vector<size_t> pairs(side.records.size(), RecordFile::npos);
    std::vector<bool> baseTaken(base.records.size(), false);
    std::vector<bool> undecidable(side.records.size(), false);
    PairRound round(base, side, pairs, baseTaken, undecidable);
    round.run(PairBy::Everything);
    if (!base.format)
        return pairs; // a line's text is its identity: there is nothing else to match by
    round.run(PairBy::IdAndName);
    round.run(PairBy::Id);
    round.run(PairBy::Name);
    return pairs;
}

} // namespace aethrian

/*
 * Turns record files into text for git and compares two of them record by record. writeTextconv
 * writes one line per cell, led by the record's label, and hands the text to a sink in chunks.
 * diffFiles reads and decodes both paths, settles one format for both with commonFormat, indexes
 * them and passes them to diffRecordFiles. diffRecordFiles pairs records with pairRecords and
 * reports removals, changes and additions, then a count line. For a changed record, diffCells
 * matches fields by their occurrence-numbered keys, and diffFieldValue splits a drop list into one
 * line per entry when both lists keep the same skeleton.
 */
#include "vcs/recorddiff.h"

#include "records/table/droplist.h"
#include "records/text/terminaltext.h"

#include <algorithm>
#include <unordered_map>

namespace aethrian {

namespace {

// Flush threshold of 1,048,576 bytes. The check runs after each whole line, so a chunk can run
// past it by one line's text.
constexpr size_t kChunk = 1 << 20;

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts)
        s += p;
    return s;
}

// A coarse gate only: "{[a];1;1;5}" passes and "{}" does not. The skeleton comparison and the
// entry scan decide the rest.
bool isDropList(std::string_view v) {
    return v.starts_with('{') && v.find('[') != std::string_view::npos;
}

// A list's text outside its entries ("{[" up to the next "}", a run of entries joined by ";"
// counting as one): group chances and the groups' layout. When it is the same in both lists,
// the entries tell the whole change.
std::string listSkeleton(std::string_view v) {
    std::string s;
    size_t i = 0;
    while (i < v.size()) {
        // Text outside an entry run is copied unchanged, so a change there changes the skeleton.
        if (v.compare(i, 2, "{[") != 0) {
            s += v[i++];
            continue;
        }
        // From a "{[" to its "}", continuing while ";{[" follows. For "{{[a];1;2;5};{[b];1;1;9}}"
        // both entries are consumed and the result is "{*}".
        for (;;) {
            const size_t close = v.find('}', i);
            // An entry without a closing "}" ends the skeleton at what has been built so far.
            if (close == std::string_view::npos)
                return s;
            i = close + 1;
            if (v.compare(i, 3, ";{[") != 0)
                break;
            ++i;
        }
        s += '*';
    }
    return s;
}

// Rebuilds an entry in list syntax: name orc, min 1, max 2, chance 5 gives "[orc];1;2;5".
std::string entryText(const DropEntry& e) {
    return joined({"[", e.name, "];", e.min, ";", e.max, ";", e.chance});
}

void diffDropEntries(std::string_view key, std::string_view oldValue, std::string_view newValue,
                     std::vector<std::string>& out) {
    const std::vector<DropEntry> olds = scanDropEntries(oldValue);
    const std::vector<DropEntry> news = scanDropEntries(newValue);
    // Entries match by item name, the n-th entry of a name with the n-th.
    std::unordered_map<std::string, size_t> oldIndex;
    std::unordered_map<std::string_view, size_t> seen;
    // Keys are "name#n", so a second "sword" becomes "sword#2" and repeats pair in order, not by
    // their values.
    for (size_t i = 0; i < olds.size(); ++i)
        oldIndex.emplace(std::string(olds[i].name) + '#' + std::to_string(++seen[olds[i].name]), i);
    // The new side counts occurrences from 1 again, so "sword#2" on both sides names the same
    // position.
    seen.clear();
    std::vector<bool> matched(olds.size(), false);
    const std::string lead = std::string(key) + ": ";
    for (const DropEntry& n : news) {
        const auto it = oldIndex.find(std::string(n.name) + '#' + std::to_string(++seen[n.name]));
        // No old entry has this name and occurrence, so the entry is reported as added.
        if (it == oldIndex.end()) {
            out.push_back(lead + "+ " + entryText(n));
            continue;
        }
        matched[it->second] = true;
        const DropEntry& o = olds[it->second];
        std::string changes;
        // The first change is led by a space and later ones by ", ". For example: "drop: [sword]
        // min 1 -> 2, chance 5 -> 7".
        const auto note = [&](const char* what, std::string_view a, std::string_view b) {
            if (a == b)
                return;
            changes += changes.empty() ? " " : ", ";
            changes += joined({what, " ", a, " -> ", b});
        };
        note("min", o.min, n.min);
        note("max", o.max, n.max);
        note("chance", o.chance, n.chance);
        // An entry matched with identical min, max and chance yields no line.
        if (!changes.empty())
            out.push_back(lead + "[" + std::string(n.name) + "]" + changes);
    }
    // Unmatched old entries come last, in old order, as removals.
    for (size_t i = 0; i < olds.size(); ++i) {
        if (!matched[i])
            out.push_back(lead + "- " + entryText(olds[i]));
    }
}

// Head cells are compared only when withHead is set. Fields match by fieldKeys, so moving a field
// alone yields no line here. Every line gets a two-space indent.
void diffCells(const RecordCells& a, const RecordCells& b, bool withHead,
               std::vector<std::string>& out) {
    const auto cell = [&](std::string_view key, std::string_view x, std::string_view y) {
        if (x != y)
            out.push_back(joined({"  ", key, ": ", x, " -> ", y}));
    };
    if (withHead) {
        cell("name", a.name, b.name);
        cell("type", a.type, b.type);
        cell("id", a.id, b.id);
    }
    const std::vector<std::string> keysA = fieldKeys(a.fields);
    const std::vector<std::string> keysB = fieldKeys(b.fields);
    std::unordered_map<std::string_view, size_t> indexA;
    for (size_t i = 0; i < keysA.size(); ++i)
        indexA.emplace(keysA[i], i);
    std::vector<bool> matched(keysA.size(), false);
    std::vector<std::string> lines;
    for (size_t i = 0; i < keysB.size(); ++i) {
        const auto it = indexA.find(keysB[i]);
        if (it == indexA.end()) {
            // A key missing from the old record is an addition, listed in the new record's order.
            out.push_back(joined({"  + ", b.fields[i].key, "=", b.fields[i].value}));
            continue;
        }
        matched[it->second] = true;
        lines.clear();
        // The field's lines are collected apart so that each one can get the indent.
        diffFieldValue(b.fields[i].key, a.fields[it->second].value, b.fields[i].value, lines);
        for (std::string& l : lines)
            out.push_back("  " + std::move(l));
    }
    // Old keys left unmatched are removals, listed after all additions and changes.
    for (size_t i = 0; i < keysA.size(); ++i) {
        if (!matched[i])
            out.push_back(joined({"  - ", a.fields[i].key, "=", a.fields[i].value}));
    }
}

// countLine(2, 1, 0, "records") gives "2 changed, 1 added, 0 removed records".
std::string countLine(size_t changed, size_t added, size_t removed, std::string_view what) {
    return std::to_string(changed) + " changed, " + std::to_string(added) + " added, " +
           std::to_string(removed) + " removed " + std::string(what);
}

} // namespace

void writeTextconv(const RecordFile& file, const std::function<void(std::string_view)>& sink,
                   const SeenForm* form) {
    std::string buf;
    buf.reserve(kChunk + 4096);
    if (form && form->encoding)
        buf.append("file form: ").append(describeForm(*form)).append("\n");
    std::string label;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const std::string_view line = file.lines[i];
        const size_t r = file.recordOfLine[i];
        // With no format, or on a line that holds no record, the line is written unchanged apart
        // from escaping.
        if (!file.format || r == RecordFile::npos) {
            appendShown(buf, line, true);
            buf += '\n';
        } else {
            label.clear();
            // The escaped label is built once per record and leads each of its cell lines.
            appendShown(label, file.label(file.records[r]), true);
            label += ' ';
            const RecordCells cells = recordCells(*file.format, line);
            // Skill cells carry no type, so skills get no type line.
            if (file.format != RecordFormat::Skill) {
                buf.append(label).append("type=");
                appendShown(buf, cells.type, true);
                buf += '\n';
            }
            for (const FieldView& f : cells.fields) {
                buf.append(label);
                appendShown(buf, f.key, true);
                buf += '=';
                appendShown(buf, f.value, true);
                buf += '\n';
            }
        }
        // Flushing only after a complete line keeps any line from being split across two sink
        // calls.
        if (buf.size() >= kChunk) {
            sink(buf);
            buf.clear();
        }
    }
    // The last partial chunk is flushed here. An empty file with no form line makes no sink call
    // at all.
    if (!buf.empty())
        sink(buf);
}

void diffFieldValue(std::string_view key, std::string_view oldValue, std::string_view newValue,
                    std::vector<std::string>& out) {
    if (oldValue == newValue)
        return;
    // Entries are diffed only when the skeletons are equal, because group chances and layout live
    // outside the entries and would otherwise go unreported.
    if (isDropList(oldValue) && isDropList(newValue) &&
        listSkeleton(oldValue) == listSkeleton(newValue)) {
        const size_t before = out.size();
        diffDropEntries(key, oldValue, newValue, out);
        // If the values differ but no entry changed, the code falls through to the whole-value
        // line, so a differing value always yields at least one line.
        if (out.size() > before)
            return;
    }
    out.push_back(joined({key, ": ", oldValue, " -> ", newValue}));
}

DiffReport diffRecordFiles(const RecordFile& oldFile, const RecordFile& newFile) {
    DiffReport report;
    // Indexed by new record, holding the old partner's index. The next loop inverts this so old
    // records can be walked in order.
    const std::vector<size_t> pairs = pairRecords(oldFile, newFile);
    std::vector<size_t> partner(oldFile.records.size(), RecordFile::npos);
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] != RecordFile::npos)
            partner[pairs[i]] = i;
    }
    // Without a format, records are whole lines and the report shows the raw text rather than
    // labels.
    const bool lines = !newFile.format;
    size_t changed = 0, added = 0, removed = 0;
    for (size_t i = 0; i < oldFile.records.size(); ++i) {
        const RecordEntry& o = oldFile.records[i];
        if (partner[i] == RecordFile::npos) {
            ++removed;
            // Removals and changes are reported in old-file order. Additions follow in new-file
            // order.
            report.lines.push_back(lines ? "- " + std::string(oldFile.lineOf(o))
                                         : "removed " + oldFile.label(o));
            continue;
        }
        const RecordEntry& n = newFile.records[partner[i]];
        const std::string_view a = oldFile.lineOf(o);
        const std::string_view b = newFile.lineOf(n);
        // Paired records with identical lines are not counted. Without a format, records pair only
        // when their text is equal, so the value() calls below are reached only with a format.
        if (a == b)
            continue;
        const RecordCells ca = recordCells(oldFile.format.value(), a);
        const RecordCells cb = recordCells(newFile.format.value(), b);
        std::vector<std::string> cells;
        // Skills skip the head, since their cells have no type or ID.
        diffCells(ca, cb, newFile.format != RecordFormat::Skill, cells);
        // Lines can differ where no cell shows it: the same fields in another order (which the
        // loaders read by position) or text beyond the end marker.
        if (cells.empty())
            cells.push_back(fieldKeys(ca.fields) != fieldKeys(cb.fields)
                                ? "  field order changed"
                                : "  text outside the fields changed");
        ++changed;
        const std::string la = oldFile.label(o), lb = newFile.label(n);
        // A renamed or renumbered record shows both labels, e.g. "changed npc 1 [a] -> npc 1 [b]".
        report.lines.push_back("changed " + (la == lb ? lb : la + " -> " + lb));
        for (std::string& c : cells)
            report.lines.push_back(std::move(c));
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] != RecordFile::npos)
            continue;
        ++added;
        const RecordEntry& n = newFile.records[i];
        report.lines.push_back(lines ? "+ " + std::string(newFile.lineOf(n))
                                     : "added " + newFile.label(n));
    }
    // The count line is appended only when something differs.
    report.differ = changed + added + removed > 0;
    if (report.differ)
        report.lines.push_back(lines ? std::to_string(added) + " added, " +
                                           std::to_string(removed) + " removed lines"
                                     : countLine(changed, added, removed, "records"));
    return report;
}

DiffReport diffFiles(const std::string& oldPath, const std::string& newPath) {
    SeenForm oldForm, newForm;
    TextLines oldLines = readRecordFileLines(oldPath, &oldForm);
    TextLines newLines = readRecordFileLines(newPath, &newForm);
    // Throws ExpectedProblem when the two files hold records of different formats.
    const std::optional<RecordFormat> format =
        commonFormat({&oldLines, &newLines}, {oldPath, newPath});
    // Both sides are indexed with the one shared format, so records compare like with like.
    DiffReport report = diffRecordFiles(indexRecordFile(std::move(oldLines), format),
                                        indexRecordFile(std::move(newLines), format));
    // Form changes lead the report but leave `differ` untouched.
    std::vector<std::string> lines = formChanges(oldForm, newForm);
    if (!lines.empty()) {
        lines.insert(lines.end(), std::make_move_iterator(report.lines.begin()),
                     std::make_move_iterator(report.lines.end()));
        report.lines = std::move(lines);
    }
    return report;
}

} // namespace aethrian

#include "lint/lint.h"

#include "lint/checkregistry.h"
#include "lint/customrule.h"
#include "query/serverdb.h"

#include "app/errors.h"
#include "app/log.h"
#include "app/parallel.h"
#include "checks/presence.h"
#include "checks/sidetext.h"
#include "checks/skilltools.h"
#include "editing/cleanup.h"
#include "records/document/recorddocument.h"
#include "records/document/skilltable.h"
#include "records/document/tableio.h"
#include "records/table/recordplace.h"
#include "records/text/filebatch.h"
#include "records/text/textfile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace aethrian {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

const std::vector<std::string>& serverFileKinds() {
    static const std::vector<std::string> kinds{"npcdata",    "itemdata",  "skilldata", "npc_pch",
                                                "item_pch",   "skill_pch", "npcpos",    "npcgrp",
                                                "npcname",    "itemname",  "weapongrp", "armorgrp",
                                                "etcitemgrp", "skillgrp",  "skillname"};
    return kinds;
}

namespace {

OperationError cannotRead(const fs::path& folder, const std::error_code& ec) {
    return OperationError("Cannot read folder \"" + folder.generic_string() + "\". " +
                          ec.message());
}

OperationError cannotOpen(const fs::path& file, const std::error_code& ec) {
    return OperationError("Cannot open file \"" + file.generic_string() + "\". " + ec.message());
}

// Whether the folder entry `p` (of type `own`, not following a link) named like a server file
// is one to read: a link is followed only to a regular file inside `root`; one that leads out
// becomes a finding instead.
bool isServerFile(const fs::path& p, fs::file_type own, const fs::path& root,
                  const std::string& kind, std::vector<Finding>& refused) {
    std::error_code ec;
    const fs::file_status target = fs::status(p, ec); // a dangling link or a loop fails here
    if (ec)
        throw cannotOpen(p, ec);
    if (fs::is_directory(target))
        return false; // a folder named like a file is no file
    if (!fs::is_regular_file(target))
        throw OperationError(p.generic_string() + " is not a regular file");
    if (own != fs::file_type::symlink)
        return true;
    const fs::path real = fs::canonical(p, ec);
    if (ec)
        throw cannotOpen(p, ec);
    if (liesInside(real, root))
        return true;
    // A pulled server folder must not make the lint read, and print lines of, the user's other
    // files.
    Finding f;
    f.check = "outside-folder";
    f.kind = kind;
    f.file = p.generic_string();
    f.message = "leads to " + real.generic_string() + ", outside the folder; not read";
    refused.push_back(std::move(f));
    return false;
}

} // namespace

ServerSearch searchServerFolder(const std::string& dir, const std::vector<std::string>& kinds) {
    std::error_code ec;
    const fs::file_status status = dir.empty() ? fs::file_status() : fs::status(dir, ec);
    if (dir.empty() || status.type() == fs::file_type::not_found ||
        (!ec && !fs::is_directory(status)))
        throw ExpectedProblem("No such folder: " + dir);
    if (ec)
        throw cannotRead(dir, ec);
    const fs::path root = fs::canonical(dir, ec);
    if (ec)
        throw cannotRead(dir, ec);
    std::map<std::string, std::string> byName; // "npcdata.txt" -> kind
    for (const std::string& k : kinds)
        byName.emplace(k + ".txt", k);
    struct Best {
        size_t depth;
        std::string path; // all start with `dir`, so they order as the paths inside it do
    };
    std::map<std::string, Best> best;
    ServerSearch search;
    search.root = dir;
    // One folder open at a time, so the depth of a tree does not use up descriptors. Every error
    // ends the search: a folder skipped would let a server pass unchecked.
    std::vector<std::pair<fs::path, size_t>> folders{{fs::path(dir), 0}};
    while (!folders.empty()) {
        const auto [folder, depth] = std::move(folders.back());
        folders.pop_back();
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end;; it.increment(ec)) {
            if (ec)
                throw cannotRead(folder, ec);
            if (it == end)
                break;
            const std::string name = it->path().filename().string();
            const fs::file_type type = it->symlink_status(ec).type();
            if (ec)
                throw cannotOpen(it->path(), ec);
            if (type == fs::file_type::directory) {
                if (name.empty() || name[0] != '.')
                    folders.emplace_back(it->path(), depth + 1);
                continue;
            }
            const auto kind = byName.find(lower(name));
            if (kind == byName.end() ||
                !isServerFile(it->path(), type, root, kind->second, search.refused))
                continue;
            const Best candidate{depth, it->path().generic_string()};
            auto [at, fresh] = best.emplace(kind->second, candidate);
            if (!fresh &&
                (candidate.depth < at->second.depth ||
                 (candidate.depth == at->second.depth && candidate.path < at->second.path)))
                at->second = candidate;
        }
    }
    for (const auto& [kind, b] : best)
        search.files[kind] = b.path;
    // A refusal names the target as this machine resolves it; the link's place in the folder is
    // the same on every checkout, so it is what the refusal is about.
    for (Finding& f : search.refused)
        f.about = "link=" + pathInFolder(dir, f.file);
    std::sort(search.refused.begin(), search.refused.end(),
              [](const Finding& a, const Finding& b) { return a.file < b.file; });
    return search;
}

ServerFiles findServerFiles(const std::string& dir) {
    return searchServerFolder(dir).files;
}

std::string serverFileKindOf(std::string_view path) {
    const std::string name = lower(fs::path(std::string(path)).filename().string());
    std::string found;
    for (const std::string& k : serverFileKinds())
        if (name.find(k) != std::string::npos && k.size() > found.size())
            found = k;
    return found;
}

std::string pathInFolder(const std::string& root, const std::string& file) {
    if (root.empty())
        return file;
    const fs::path inside = fs::path(file).lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..")
        return file;
    return inside.generic_string();
}

bool isLintCheck(std::string_view name) {
    return findCheck(name) != nullptr;
}

std::string findingIdentity(const Finding& finding) {
    // FNV-1a: stable across builds and machines, which std::hash is not. Without `about` the
    // parts are those the first fingerprints hashed, so those stay as they were.
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&](std::string_view part) {
        for (const char c : part) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h *= 1099511628211ull; // the '\0' that ends each part
    };
    add(finding.check);
    add(finding.kind);
    if (finding.about.empty()) {
        add(finding.record);
        add(finding.id);
        add(finding.message);
    } else {
        add(finding.about);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[static_cast<size_t>(i)] = kHex[h & 15];
    return out;
}

namespace {

// A record file as a table, with the source line of each record.
struct RecordInput {
    RecordText text; // the decoded file, until its table is built
    Table table;
    LoadReport report;

    void adopt(LoadedRecords loaded) {
        table = std::move(loaded.table);
        report = std::move(loaded.report);
    }
};

// A side file's lines as its pane holds them, split where the text was decoded.
struct PaneInput {
    std::string text;
    PaneLines lines;
};

// Every file read once, kept for all the checks.
struct Inputs {
    const ServerFiles& files;
    std::map<std::string, std::unique_ptr<RecordInput>> records;
    std::map<std::string, std::unique_ptr<PaneInput>> panes;

    bool has(const std::string& kind) const { return files.count(kind) != 0; }
    const Table& table(const std::string& kind) const { return records.at(kind)->table; }
    const PaneLines& pane(const std::string& kind) const { return panes.at(kind)->lines; }

    // A file that holds nothing to check with: a side file of blank lines, a record file without
    // records. A check run on it would report every record of the other side as missing.
    bool isEmpty(const std::string& kind) const {
        if (const auto p = panes.find(kind); p != panes.end())
            return isBlankText(p->second->lines);
        const auto r = records.find(kind);
        return r != records.end() && r->second->report.records == 0;
    }
};

// A file named on the command line may be missing, or be a device or a pipe that a read would
// never finish; the editors' messages would not say which.
void requireRegularFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        throw ExpectedProblem("No such file: " + path);
    if (ec)
        throw cannotOpen(path, ec);
    if (!fs::is_regular_file(status))
        throw ExpectedProblem(path + " is not a regular file");
}

// Reads every file, the largest first, shared among the cores, then builds the record tables.
void readInputs(Inputs& in, Progress* progress) {
    std::vector<std::pair<std::string, std::string>> order(in.files.begin(), in.files.end());
    for (const auto& [kind, path] : order) {
        requireRegularFile(path);
        if (kind == "npcdata" || kind == "itemdata" || kind == "skilldata")
            in.records[kind] = std::make_unique<RecordInput>();
        if (kind != "npcdata" && kind != "itemdata")
            in.panes[kind] = std::make_unique<PaneInput>();
    }
    std::vector<std::uint64_t> sizes;
    for (const auto& entry : order)
        sizes.push_back(fileSize(entry.second));
    std::vector<size_t> bySize(order.size());
    for (size_t i = 0; i < bySize.size(); ++i)
        bySize[i] = i;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });

    // Reading and decoding first, every file on a core of its own; then the two tables, each
    // built on every core. Building a table on the thread that read it kept one core on the
    // largest file while the other had run out of files.
    // The files cannot be half read: the answer is heard by the checks (a halt stops the run
    // before its first check).
    std::atomic<size_t> read{0};
    // The skill table is built with its file; the other two are steps of their own.
    const size_t steps = bySize.size() + in.records.count("npcdata") + in.records.count("itemdata");
    const auto tick = [&] {
        if (progress)
            progress->update(read.load(), steps);
    };
    parallelFor(
        bySize.size(),
        [&](size_t item) {
            const auto& [kind, path] = order[bySize[item]];
            if (kind == "npcdata" || kind == "itemdata") {
                in.records.at(kind)->text = RecordDocument::readText(path);
            } else if (kind == "skilldata") {
                // The skill finds read the file as its pane holds it, the field-order check as a
                // table: both from one decoding.
                RecordText text = RecordDocument::readText(path);
                PaneInput& pane = *in.panes.at(kind);
                pane.text = text.lines.text();
                pane.lines = splitPaneLines(pane.text);
                in.records.at(kind)->adopt(
                    RecordDocument::load(RecordFormat::Skill, std::move(text)));
            } else {
                PaneInput& pane = *in.panes.at(kind);
                pane.text = decodeText(readFileBytes(path)).text;
                pane.lines = splitPaneLines(pane.text);
            }
            ++read;
        },
        tick);
    for (const char* kind : {"npcdata", "itemdata"}) {
        if (!in.records.count(kind))
            continue;
        RecordInput& rec = *in.records.at(kind);
        rec.adopt(RecordDocument::load(kind == std::string_view("npcdata") ? RecordFormat::Npc
                                                                           : RecordFormat::Item,
                                       std::move(rec.text)));
        ++read;
        tick();
    }
}

// Collects a check's findings; the start and closing lines it logs are not findings.
class FindingLog : public Log {
  public:
    explicit FindingLog(std::function<void(const Finding&)> fn) : fn_(std::move(fn)) {}
    void add(const std::string& /*line*/) override {}
    void found(const Finding& finding) override { fn_(finding); }

  private:
    std::function<void(const Finding&)> fn_;
};

// The ID of the record at grid row `row` of a table of `kind`: a skill's is its skill_id.
std::string recordId(const Table& table, const std::string& kind, size_t row) {
    if (kind != "skilldata")
        return table.cell(row, kIdColumn);
    const size_t c = table.findColumn("skill_id");
    return c == Table::npos ? std::string() : table.cell(row, c);
}

class Runner {
  public:
    Runner(const Inputs& in, std::vector<Finding>& findings) : in_(in), report_{findings} {}

    // Runs `body` with a log whose findings concern `kind` (rows of its table or lines of its
    // pane); the error that ends a check is a finding of severity `ended`.
    void run(const char* check, const std::string& kind, CheckSubject subject, Severity ended,
             const std::function<void(FindingLog&, const SkillToolOutput&)>& body) {
        const auto located = [&](const Finding& found) {
            report_.push_back(found);
            locate(report_.back(), check, kind, subject);
        };
        FindingLog log(located);
        SkillToolOutput out;
        out.message = [](const std::string&) {}; // boxes and "done!" are not findings
        out.result = [](const std::string&) {};
        out.found = located;
        try {
            body(log, out);
        } catch (const OperationError& e) {
            report_.push_back(ending(check, kind, ended, e.what()));
            if (e.cell)
                placeAtCell(report_.back(), *e.cell);
        } catch (const std::exception& e) {
            report_.push_back(ending(check, kind, ended, e.what()));
        }
    }

  private:
    // A value that does not read ends the check, as in the editor; the error is the finding, so
    // a server with such a record does not pass.
    Finding ending(const char* check, const std::string& kind, Severity ended,
                   const char* message) const {
        Finding f;
        f.check = check;
        f.kind = kind;
        f.file = in_.files.at(kind);
        f.message = message;
        f.severity = ended;
        return f;
    }

    // An error that names the cell it could not read is about that record, in whichever of the
    // check's files holds it: the finding leads there and names the record and the column, so
    // the operator need not hunt the file for the value quoted.
    void placeAtCell(Finding& f, const CellPlace& cell) const {
        for (const auto& [kind, rec] : in_.records) {
            if (cell.table != &rec->table)
                continue;
            f.kind = kind;
            f.file = in_.files.at(kind);
            f.at = cell.row;
            if (cell.row >= 1 && cell.row <= rec->report.rowLines.size())
                f.line = rec->report.rowLines[cell.row - 1] + 1;
            f.record = cell.record;
            f.id = recordId(rec->table, kind, cell.row);
            break;
        }
        // A line of a side text: the error belongs to that file, which may be the check's other.
        for (const auto& [kind, pane] : in_.panes) {
            if (cell.table != &pane->lines || cell.column != kLineOfText)
                continue;
            f.kind = kind;
            f.file = in_.files.at(kind);
            f.at = cell.row - 1;
            f.line = cell.row;
            f.record = cell.record;
            f.id = cell.id;
            break;
        }
        f.message += " " + cellPlaceLine(cell);
    }

    // Adds what the run knows to a check's finding: its check, its file, the file line of its
    // subject and, for a row, the record there.
    void locate(Finding& f, const char* check, const std::string& kind,
                CheckSubject subject) const {
        f.check = check;
        f.kind = kind;
        f.file = in_.files.at(kind);
        if (f.at == Finding::kNowhere)
            return;
        if (subject == CheckSubject::Rows) {
            const RecordInput& rec = *in_.records.at(kind);
            if (f.at >= 1 && f.at <= rec.report.rowLines.size()) {
                f.line = rec.report.rowLines[f.at - 1] + 1;
                f.record = rec.table.cell(f.at, kNameColumn);
                f.id = recordId(rec.table, kind, f.at);
            }
        } else if (f.at < in_.pane(kind).size()) {
            f.line = f.at + 1;
        }
    }

    const Inputs& in_;
    std::vector<Finding>& report_;
};

// Runs one check of the lint on the inputs it needs, its findings going to `runner`.
void runCheck(const CheckEntry& check, const Inputs& in, Runner& runner, char divider,
              const OutlierSettings& outliers) {
    if (!check.run) {
        // field-order: what the loads of the record files found out of order. Its line names the
        // row and column, which a sort or an added field moves; the record and its keys do not.
        for (const auto& [kind, rec] : in.records)
            runner.run(
                check.name, kind, CheckSubject::Rows, check.severity,
                [&, &k = kind, &r = rec](FindingLog& log, const SkillToolOutput&) {
                    for (const FieldOrderMismatch& m : r->report.mismatches) {
                        Finding f;
                        f.at = m.row;
                        f.values = {m.name, std::to_string(m.column), m.actualKey, m.expectedKey};
                        f.message = fieldOrderLine(m);
                        f.about = m.name;
                        for (const std::string& part :
                             {recordId(r->table, k, m.row), m.actualKey, m.expectedKey})
                            (f.about += '\0') += part;
                        log.found(f);
                    }
                });
        return;
    }
    runner.run(check.name, check.subject, check.subjectIs, check.severity,
               [&](FindingLog& log, const SkillToolOutput& out) {
                   CheckRun run;
                   run.table = [&](std::string_view kind) -> const Table& {
                       return in.table(std::string(kind));
                   };
                   run.pane = [&](std::string_view kind) -> const PaneLines& {
                       return in.pane(std::string(kind));
                   };
                   // Never shown: an empty input is refused before the check runs.
                   run.name = [&](std::string_view kind) {
                       return "The file " + in.files.at(std::string(kind));
                   };
                   run.log = &log;
                   run.out = &out;
                   run.divider = divider;
                   run.outliers = outliers;
                   check.run(check, run);
               });
}

// A check with an empty input is not run: its refusal is the finding, on the empty file. A check
// that reads its side texts as one (grp) is stopped only by all of them empty.
std::optional<Finding> emptyInputFinding(const CheckEntry& check, const Inputs& in) {
    const auto isSide = [&](const char* k) {
        return check.sidesAsOne && std::string_view(k) != check.subject;
    };
    const auto empty = std::find_if(check.inputs.begin(), check.inputs.end(),
                                    [&](const char* k) { return in.isEmpty(k) && !isSide(k); });
    std::vector<std::string> sides;
    for (const char* k : check.inputs)
        if (isSide(k))
            sides.push_back(k);
    const bool sidesEmpty =
        !sides.empty() && std::all_of(sides.begin(), sides.end(),
                                      [&](const std::string& k) { return in.isEmpty(k); });
    if (empty == check.inputs.end() && !sidesEmpty)
        return std::nullopt;
    Finding f;
    f.check = check.name;
    f.kind = empty != check.inputs.end() ? *empty : sides.front();
    f.file = in.files.at(f.kind);
    if (empty != check.inputs.end()) {
        f.message = emptySideMessage("The file " + f.file);
    } else {
        std::vector<std::string> names;
        for (const std::string& k : sides)
            names.push_back((names.empty() ? "The file " : "file ") + in.files.at(k));
        f.message = emptySidesMessage({names.begin(), names.end()});
    }
    // The message names the files by the paths this run was given; the finding is about its check
    // meeting an empty input, wherever the folder lies.
    f.about = "empty";
    f.severity = check.severity;
    return f;
}

// The tables as the lint read them, as SQL tables for the rules that ask in SQL.
ServerDatabase serverDatabaseOf(const Inputs& in, char divider) {
    ServerTables tables;
    const std::pair<const char*, std::optional<RecordTableSource> ServerTables::*> records[] = {
        {"npcdata", &ServerTables::npc},
        {"itemdata", &ServerTables::item},
        {"skilldata", &ServerTables::skill}};
    for (const auto& [kind, member] : records)
        if (const auto r = in.records.find(kind); r != in.records.end())
            tables.*member =
                RecordTableSource{&r->second->table, in.files.at(kind), r->second->report.rowLines};
    for (const auto& [kind, pane] : in.panes)
        if (kind != "skilldata")
            tables.texts[kind] = TextSource{in.files.at(kind), pane->text};
    return openServerDatabase(tables, divider);
}

// A check that runs, or the finding that says why it could not.
struct Planned {
    const CheckEntry* check;
    std::optional<Finding> refused;
};

} // namespace

LintReport lintServer(const ServerFiles& files, const std::set<std::string>& skip, char divider,
                      Progress* progress, const OutlierSettings& outliers,
                      const std::vector<CustomRule>& rules) {
    return lintServer(ServerSearch{files, {}, {}}, skip, divider, progress, outliers, rules);
}

LintReport lintServer(const ServerSearch& search, const std::set<std::string>& skip, char divider,
                      Progress* progress, const OutlierSettings& outliers,
                      const std::vector<CustomRule>& rules) {
    LintReport report;
    report.root = search.root;
    report.files = search.files;
    report.findings = search.refused;
    Inputs in{search.files, {}, {}};
    readInputs(in, progress);

    std::vector<Planned> toRun;
    for (const CheckEntry& check : checkRegistry()) {
        if (skip.count(check.name))
            continue;
        bool present = true;
        for (const char* k : check.inputs)
            present = present && in.has(k);
        if (check.inputs.empty())
            present = !in.records.empty();
        if (present)
            toRun.push_back({&check, emptyInputFinding(check, in)});
    }

    // The checks only read the inputs, so they run side by side, each into its own list; the
    // lists are joined in the checks' order, so the report does not depend on which finished
    // first.
    std::vector<std::vector<Finding>> found(toRun.size());
    constexpr char kRan = 1, kRefused = 2;
    std::vector<char> ran(toRun.size(), 0);
    // A halt asked for while the files were read stops the run before its first check: the
    // checks report their progress only between items, and on a small server they would all
    // finish before the answer was heard.
    const size_t checks = toRun.size() + rules.size();
    std::atomic<size_t> checked{0};
    std::atomic<bool> halted{progress && !progress->update(0, checks)};
    parallelFor(
        toRun.size(),
        [&](size_t item) {
            if (halted.load())
                return;
            if (toRun[item].refused) {
                ran[item] = kRefused;
                found[item].push_back(*toRun[item].refused);
                ++checked;
                return;
            }
            ran[item] = kRan;
            Runner runner(in, found[item]);
            runCheck(*toRun[item].check, in, runner, divider, outliers);
            ++checked;
        },
        [&] {
            if (progress && !progress->update(checked.load(), checks))
                halted.store(true);
        });
    for (size_t i = 0; i < toRun.size(); ++i) {
        if (!ran[i]) {
            report.halted = true;
            continue;
        }
        if (ran[i] == kRefused) {
            report.findings.insert(report.findings.end(), found[i].begin(), found[i].end());
            continue;
        }
        report.checksRun.push_back(toRun[i].check->name);
        report.findings.insert(report.findings.end(), std::make_move_iterator(found[i].begin()),
                               std::make_move_iterator(found[i].end()));
    }
    // The operator's rules: each read against its table's header first, so a rule that names a
    // field the file lacks stops the run instead of finding nothing. The SQL rules share one
    // database, built only when one runs.
    std::optional<ServerDatabase> database;
    for (const CustomRule& rule : rules) {
        if (report.halted || (progress && !progress->update(checked.load(), checks))) {
            report.halted = true;
            break;
        }
        if (skip.count(rule.name) || !in.records.count(rule.file))
            continue;
        if (!rule.sql.empty()) {
            if (!database)
                database = serverDatabaseOf(in, divider);
            runSqlRule(rule, *database, in.files, report.findings);
            report.checksRun.push_back(rule.name);
            ++checked;
            continue;
        }
        const PreparedRule prepared = prepareRule(rule, in.table(rule.file));
        Runner runner(in, report.findings);
        runner.run(rule.name.c_str(), rule.file, CheckSubject::Rows, rule.severity,
                   [&](FindingLog& log, const SkillToolOutput&) {
                       runRule(prepared, in.table(rule.file), log);
                   });
        report.checksRun.push_back(rule.name);
        ++checked;
    }
    // Sorting the findings and freeing the tables (a tenth of the run on a large server) side by
    // side: the findings hold copies, nothing of the tables.
    std::vector<std::unique_ptr<RecordInput>*> tables;
    for (auto& entry : in.records)
        tables.push_back(&entry.second);
    parallelFor(tables.size() + 1, [&](size_t item) {
        if (item > 0) {
            tables[item - 1]->reset();
            return;
        }
        std::stable_sort(report.findings.begin(), report.findings.end(),
                         [](const Finding& a, const Finding& b) {
                             return a.file != b.file ? a.file < b.file : a.line < b.line;
                         });
    });
    return report;
}

} // namespace aethrian

#include "lint/lintreport.h"

#include "app/errors.h"
#include "lint/jsonout.h"
#include "records/text/terminaltext.h"

#include <algorithm>

namespace aethrian {

namespace {

// A report nests three levels; a baseline nested deeper than this is not one.
constexpr int kMaxDepth = 32;

[[noreturn]] void notAReport(const std::string& what) {
    throw ExpectedProblem("The baseline is not a lint report in JSON: " + what);
}

// The byte (1-based) of the bracket that opens the first value nested deeper than kMaxDepth, in a
// text whose beginning up to there the JSON library has already found well-formed.
size_t tooDeepAt(std::string_view json) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth + 1)
                return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return json.size();
}

// What the JSON library says is wrong, without its own prefix: "expected '}'" rather than
// "[json.exception.parse_error.101] parse error at line 1, column 38: syntax error while parsing
// object - unexpected end of input; expected '}'".
std::string syntaxProblem(const std::string& what) {
    if (const size_t expected = what.rfind("; expected "); expected != std::string::npos)
        return what.substr(expected + 2);
    std::string detail = what;
    if (const size_t dash = detail.find(" - "); dash != std::string::npos)
        detail = detail.substr(dash + 3);
    if (const size_t read = detail.find("; last read"); read != std::string::npos)
        detail.resize(read);
    return detail;
}

struct TooDeep {};

nlohmann::json parseReport(std::string_view json) {
    try {
        return nlohmann::json::parse(
            json.begin(), json.end(),
            [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
                if ((event == nlohmann::json::parse_event_t::object_start ||
                     event == nlohmann::json::parse_event_t::array_start) &&
                    depth > kMaxDepth)
                    throw TooDeep{};
                return true;
            });
    } catch (const nlohmann::json::parse_error& e) {
        notAReport(syntaxProblem(e.what()) + " at byte " + std::to_string(e.byte));
    } catch (const TooDeep&) {
        notAReport("nesting too deep at byte " + std::to_string(tooDeepAt(json)));
    }
}

// The key a report from before identities matched findings by: check, file (its kind when the
// report read it as one), record and message, in the JSON texts' form.
std::string legacyKey(std::string_view check, std::string_view file, std::string_view record,
                      std::string_view message) {
    std::string k = "legacy";
    for (std::string_view part : {check, file, record, message}) {
        k += '\0';
        k += part;
    }
    return k;
}

std::string identityKey(std::string_view identity) {
    return "identity\0" + std::string(identity);
}

// The JSON report of `shown`, each with its identity ("" writes null).
std::string reportJson(const LintReport& report, const std::vector<Finding>& shown,
                       const std::vector<std::string>& identities, size_t suppressed) {
    // The layout of the first reports, which baselines and scripts were made from: files one a
    // line, findings one a line, the summary on one.
    std::string out = "{\n  \"files\": {";
    bool first = true;
    for (const auto& [kind, path] : report.files) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += dumpJson(jsonValue(kind)) + ": " + dumpJson(jsonValue(path));
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"findings\": [";
    first = true;
    const auto optional = [](const std::string& text) {
        return text.empty() ? std::string("null") : dumpJson(jsonValue(text));
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        const Finding& f = shown[i];
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"check\": " + dumpJson(jsonValue(f.check));
        out += ", \"file\": " + dumpJson(jsonValue(f.file));
        out += ", \"line\": " + (f.line ? std::to_string(f.line) : std::string("null"));
        out += ", \"record\": " + optional(f.record);
        out += ", \"id\": " + optional(f.id);
        out += ", \"message\": " + dumpJson(jsonValue(f.message));
        out += ", \"identity\": " + optional(identities[i]) + "}";
    }
    out += first ? "],\n" : "\n  ],\n";
    out += "  \"summary\": {\"checks\": {";
    first = true;
    for (const auto& [check, n] : countsPerCheck(report, shown)) {
        out += (first ? "" : ", ") + dumpJson(jsonValue(check)) + ": " + std::to_string(n);
        first = false;
    }
    out += "}, \"total\": " + std::to_string(shown.size()) +
           ", \"suppressed\": " + std::to_string(suppressed) + "}\n}\n";
    return out;
}

// A string member, "" for null or absent; any other type is malformed.
std::string textOf(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        notAReport("\"" + std::string(name) + "\" of a finding is not a string");
    return it->get<std::string>();
}

} // namespace

std::string jsonString(std::string_view text) {
    return dumpJson(jsonValue(text));
}

Baseline readBaseline(std::string_view json) {
    // A report saved by a Windows editor starts with a byte-order mark.
    if (json.substr(0, 3) == "\xEF\xBB\xBF")
        json.remove_prefix(3);
    const nlohmann::json doc = parseReport(json);
    if (!doc.is_object())
        notAReport("the report is not an object");
    std::map<std::string, std::string> kindOfPath;
    if (const auto files = doc.find("files"); files != doc.end()) {
        if (!files->is_object())
            notAReport("\"files\" is not an object");
        for (const auto& [kind, path] : files->items()) {
            if (!path.is_string())
                notAReport("a path of \"files\" is not a string");
            kindOfPath[path.get<std::string>()] = kind;
        }
    }
    const auto findings = doc.find("findings");
    if (findings == doc.end() || !findings->is_array())
        notAReport("no \"findings\" list");
    Baseline baseline;
    for (const nlohmann::json& f : *findings) {
        if (!f.is_object())
            notAReport("a finding is not an object");
        BaselineEntry e;
        e.finding.check = textOf(f, "check");
        e.finding.file = textOf(f, "file");
        if (auto it = kindOfPath.find(e.finding.file); it != kindOfPath.end())
            e.finding.kind = it->second;
        if (const auto line = f.find("line"); line != f.end() && line->is_number_unsigned())
            e.finding.line = line->get<size_t>();
        e.finding.record = textOf(f, "record");
        e.finding.id = textOf(f, "id");
        e.finding.message = textOf(f, "message");
        e.identity = textOf(f, "identity");
        baseline.entries.push_back(std::move(e));
    }
    return baseline;
}

namespace {

// How the findings of a run and the entries of a baseline meet.
struct BaselineSplit {
    std::vector<Finding> known, fresh;
    std::vector<const BaselineEntry*> unused; // in the baseline's order
};

// An entry is found by its identity, or by the older key when its report wrote none.
std::string entryKey(const BaselineEntry& e) {
    if (!e.identity.empty())
        return identityKey(e.identity);
    const std::string& file = e.finding.kind.empty() ? e.finding.file : e.finding.kind;
    return legacyKey(e.finding.check, file, e.finding.record, e.finding.message);
}

BaselineSplit splitByBaseline(const LintReport& report, const Baseline& baseline) {
    std::map<std::string, std::vector<const BaselineEntry*>> byKey;
    for (const BaselineEntry& e : baseline.entries)
        byKey[entryKey(e)].push_back(&e);
    std::map<std::string, size_t> used;
    const auto take = [&](const std::string& key) {
        const auto it = byKey.find(key);
        if (it == byKey.end() || used[key] == it->second.size())
            return false;
        ++used[key];
        return true;
    };
    BaselineSplit split;
    for (const Finding& f : report.findings) {
        // As the report names the file: by its kind when it is one of the files read (a
        // refused link is not), else by its path.
        const auto read = report.files.find(f.kind);
        const std::string file =
            read != report.files.end() && read->second == f.file ? f.kind : jsonText(f.file);
        if (take(identityKey(findingIdentity(f))) ||
            take(legacyKey(f.check, file, jsonText(f.record), jsonText(f.message))))
            split.known.push_back(f);
        else
            split.fresh.push_back(f);
    }
    for (const BaselineEntry& e : baseline.entries) {
        // The first entries of a key are the ones used: equal entries are interchangeable.
        if (size_t& n = used[entryKey(e)]; n > 0)
            --n;
        else
            split.unused.push_back(&e);
    }
    return split;
}

size_t staleOf(const BaselineSplit& split, const LookedFor& lookedFor) {
    return static_cast<size_t>(
        std::count_if(split.unused.begin(), split.unused.end(),
                      [&](const BaselineEntry* e) { return !lookedFor || lookedFor(e->finding); }));
}

} // namespace

std::vector<Finding> newFindings(const LintReport& report, const Baseline& baseline,
                                 size_t& suppressed, size_t* stale, const LookedFor& lookedFor) {
    BaselineSplit split = splitByBaseline(report, baseline);
    suppressed = split.known.size();
    if (stale)
        *stale = staleOf(split, lookedFor);
    return std::move(split.fresh);
}

std::vector<Finding> knownFindings(const LintReport& report, const Baseline& baseline) {
    return std::move(splitByBaseline(report, baseline).known);
}

std::string updatedBaseline(const LintReport& report, const std::vector<Finding>& kept,
                            const Baseline& old, const LookedFor& lookedFor, size_t* stale) {
    const BaselineSplit split = splitByBaseline(report, old);
    if (stale)
        *stale = staleOf(split, lookedFor);
    LintReport written = report;
    written.findings = kept;
    std::vector<std::string> identities;
    for (const Finding& f : kept)
        identities.push_back(findingIdentity(f));
    for (const BaselineEntry* e : split.unused) {
        if (!lookedFor || lookedFor(e->finding))
            continue;
        // Named by today's path of its kind, or its old one with the kind beside it, so the
        // next run still finds it by kind.
        Finding f = e->finding;
        if (!f.kind.empty()) {
            if (const auto it = written.files.find(f.kind); it != written.files.end())
                f.file = it->second;
            else
                written.files.emplace(f.kind, f.file);
        }
        written.findings.push_back(std::move(f));
        identities.push_back(e->identity);
    }
    return reportJson(written, written.findings, identities, 0);
}

std::map<std::string, size_t> countsPerCheck(const LintReport& report,
                                             const std::vector<Finding>& shown) {
    std::map<std::string, size_t> counts;
    for (const std::string& c : report.checksRun)
        counts[c] = 0;
    for (const Finding& f : shown)
        ++counts[f.check];
    return counts;
}

std::string lintText(const LintReport& report, const std::vector<Finding>& shown, size_t suppressed,
                     std::optional<size_t> stale) {
    std::string out;
    // Names and messages come from the server's files and the configuration (a rule's name):
    // escaped, so none can move the cursor, retitle the terminal or start a line of its own. A
    // message keeps its tabs, which quote a skill line's fields as the file has them and do
    // nothing worse than move to the next stop.
    for (const Finding& f : shown) {
        out += shownOnTerminal(f.file);
        if (f.line)
            out += ":" + std::to_string(f.line);
        out += ": " + shownOnTerminal(f.check) + ": " + shownOnTerminal(f.message, true) + "\n";
    }
    return out + lintSummary(report, shown, suppressed, stale);
}

std::string lintSummary(const LintReport& report, const std::vector<Finding>& shown,
                        size_t suppressed, std::optional<size_t> stale) {
    std::string perCheck;
    for (const auto& [check, n] : countsPerCheck(report, shown))
        if (n)
            perCheck +=
                (perCheck.empty() ? "" : ", ") + shownOnTerminal(check) + " " + std::to_string(n);
    std::string out = "lint: " + std::to_string(report.checksRun.size()) + " checks run, " +
                      std::to_string(shown.size()) + " findings";
    if (!perCheck.empty())
        out += " (" + perCheck + ")";
    out += ", " + std::to_string(suppressed) + " suppressed by the baseline";
    if (stale)
        out += ", " + std::to_string(*stale) + " of its entries no longer found";
    return out + "\n";
}

std::string lintJson(const LintReport& report, const std::vector<Finding>& shown,
                     size_t suppressed) {
    std::vector<std::string> identities;
    identities.reserve(shown.size());
    for (const Finding& f : shown)
        identities.push_back(findingIdentity(f));
    return reportJson(report, shown, identities, suppressed);
}

} // namespace aethrian

#include "lint/lintformats.h"

#include "app/version.h"
#include "lint/checkregistry.h"
#include "lint/jsonout.h"
#include "records/text/terminaltext.h"
#include "records/text/textdecode.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace aethrian {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kToolName = "aethrian-lint";
constexpr const char* kInformationUri = "https://github.com/aethrian/script-editor";

std::string hex(std::uint64_t v, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4)
        out[static_cast<size_t>(i)] = kHex[v & 15];
    return out;
}

// A path as a URI reference: every byte but the unreserved ones and "/" percent-encoded, so a
// space, a "#" or a byte that is not UTF-8 cannot change what it points at.
std::string uriOf(std::string_view path) {
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain)
            out += c;
        else
            for (const char h : "%" + hex(u, 2)) // upper case, as RFC 3986 would have it
                out += h >= 'a' ? static_cast<char>(h - 'a' + 'A') : h;
    }
    return out;
}

const char* sarifLevel(Severity s) {
    return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "note";
}

// Every check of the registry, then those that come from no entry (the configuration's rules)
// that ran or found something.
std::vector<std::string> describedChecks(const LintReport& report,
                                         const std::vector<Finding>& shown) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const CheckEntry& c : checkRegistry())
        if (seen.insert(c.name).second)
            names.push_back(c.name);
    for (const std::string& c : report.checksRun)
        if (seen.insert(c).second)
            names.push_back(c);
    for (const Finding& f : shown)
        if (seen.insert(f.check).second)
            names.push_back(f.check);
    return names;
}

Json sarifRule(const std::string& name) {
    const CheckEntry* entry = findCheck(name);
    const std::string summary = checkSummary(name);
    std::string full = entry && *entry->help ? entry->help : summary;
    Json rule;
    rule["id"] = jsonValue(name);
    rule["shortDescription"]["text"] = jsonValue(summary.empty() ? name : summary);
    rule["fullDescription"]["text"] = jsonValue(full.empty() ? name : full);
    rule["help"]["text"] = jsonValue(full.empty() ? name : full);
    rule["defaultConfiguration"]["level"] = sarifLevel(defaultSeverity(name));
    return rule;
}

// Workflow-command escapes: a value may not hold "%", a line break (which would end the command)
// or, in a property, the ":" and "," that separate them. Other controls and broken UTF-8 are
// escaped as on a terminal, since the log shows them.
std::string commandValue(std::string_view text, bool property) {
    std::string out;
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (property && c == ':')
            out += "%3A";
        else if (property && c == ',')
            out += "%2C";
        else
            out += c;
    }
    return shownOnTerminal(out, !property);
}

// Text for XML 1.0, whatever bytes `text` holds: broken UTF-8 as jsonText shows it; C0 controls,
// which XML 1.0 cannot hold even as references, and the non-characters U+FFFE and U+FFFF as the
// visible "\xNN" and "\uFFFE"; DEL and C1 as references, which keep the report safe on a
// terminal. In an attribute, tab and line breaks are references too, since a parser would turn
// them into spaces.
std::string xmlText(std::string_view text, bool attribute) {
    const std::string valid = jsonText(text);
    std::string out;
    for (size_t i = 0; i < valid.size();) {
        char32_t cp = 0;
        const size_t n = utf8Sequence(valid, i, cp);
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
        case '\n':
            if (attribute)
                out += cp == '\t' ? "&#9;" : "&#10;";
            else
                out += static_cast<char>(cp);
            break;
        case 0xFFFE:
        case 0xFFFF:
            out += cp == 0xFFFE ? "\\uFFFE" : "\\uFFFF";
            break;
        default:
            if (cp < 0x20)
                out += "\\x" + hex(cp, 2);
            else if (cp >= 0x7F && cp < 0xA0)
                out += "&#x" + hex(cp, 2) + ";";
            else
                out.append(valid, i, n);
        }
        i += n;
    }
    return out;
}

std::string attr(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xmlText(value, true) + "\"";
}

// A path as a CI tool looks it up from the folder the lint ran in: "./npcdata.txt" as
// "npcdata.txt".
std::string toolPath(const std::string& file) {
    std::string_view p = file;
    while (p.substr(0, 2) == "./")
        p.remove_prefix(2);
    return std::string(p);
}

// Where code scanning finds a file: the path the other reports name, relative to the folder the
// lint ran in (which a CI job runs in the repository's root), or a file URI for an absolute one.
std::string artifactUri(const std::string& file) {
    const std::string path = toolPath(file);
    return !path.empty() && path[0] == '/' ? "file://" + uriOf(path) : uriOf(path);
}

std::string placeOf(const Finding& f) {
    return f.line ? f.file + ":" + std::to_string(f.line) : f.file;
}

} // namespace

const char* severityName(Severity severity) {
    return severity == Severity::Error     ? "error"
           : severity == Severity::Warning ? "warning"
                                           : "info";
}

std::vector<std::string> findingFingerprints(const std::vector<Finding>& shown) {
    std::map<std::string, size_t> seen;
    std::vector<std::string> out;
    out.reserve(shown.size());
    for (const Finding& f : shown) {
        const std::string identity = findingIdentity(f);
        const size_t n = seen[identity]++;
        out.push_back(identity + (n ? ":" + std::to_string(n + 1) : ""));
    }
    return out;
}

std::string lintSarif(const LintReport& report, const std::vector<Finding>& shown) {
    Json driver;
    driver["name"] = kToolName;
    driver["version"] = kVersion;
    driver["informationUri"] = kInformationUri;
    driver["rules"] = Json::array();
    for (const std::string& name : describedChecks(report, shown))
        driver["rules"].push_back(sarifRule(name));
    Json results = Json::array();
    const std::vector<std::string> fingerprints = findingFingerprints(shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Finding& f = shown[i];
        Json physical;
        physical["artifactLocation"]["uri"] = artifactUri(f.file);
        if (f.line) // a finding of no line is on the whole file
            physical["region"]["startLine"] = f.line;
        Json result;
        result["ruleId"] = jsonValue(f.check);
        result["level"] = sarifLevel(f.severity);
        result["message"]["text"] = jsonValue(f.message);
        result["locations"] = Json::array({Json{{"physicalLocation", physical}}});
        result["partialFingerprints"]["aethrianFinding/v1"] = fingerprints[i];
        results.push_back(std::move(result));
    }
    Json run;
    run["tool"]["driver"] = std::move(driver);
    run["results"] = std::move(results);
    Json doc;
    doc["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
    doc["version"] = "2.1.0";
    doc["runs"] = Json::array({std::move(run)});
    return dumpJson(doc, 2) + "\n";
}

std::string lintGitlab(const std::vector<Finding>& shown) {
    Json issues = Json::array();
    const std::vector<std::string> fingerprints = findingFingerprints(shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Finding& f = shown[i];
        Json issue;
        issue["description"] = jsonValue(f.message);
        issue["check_name"] = jsonValue(f.check);
        issue["fingerprint"] = fingerprints[i];
        issue["severity"] = f.severity == Severity::Error     ? "major"
                            : f.severity == Severity::Warning ? "minor"
                                                              : "info";
        issue["location"]["path"] = jsonValue(toolPath(f.file));
        // The report has no "whole file": its first line stands for it.
        issue["location"]["lines"]["begin"] = f.line ? f.line : 1;
        issues.push_back(std::move(issue));
    }
    return dumpJson(issues, 2) + "\n";
}

std::string lintGithub(const std::vector<Finding>& shown, std::string_view summary) {
    std::string out;
    for (const Finding& f : shown) {
        out += f.severity == Severity::Error     ? "::error"
               : f.severity == Severity::Warning ? "::warning"
                                                 : "::notice";
        out += " file=" + commandValue(toolPath(f.file), true);
        if (f.line)
            out += ",line=" + std::to_string(f.line);
        out +=
            ",title=" + commandValue(f.check, true) + "::" + commandValue(f.message, false) + "\n";
    }
    // The summary names the checks, a rule's name among them: one line of its own whatever they
    // hold, so it can start no command.
    std::string_view line = summary;
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return out + shownOnTerminal(line) + (summary.empty() ? "" : "\n");
}

std::string lintJunit(const LintReport& report, const std::vector<Finding>& shown) {
    std::vector<std::string> checks = report.checksRun;
    std::map<std::string, std::vector<size_t>> byCheck;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto& list = byCheck[shown[i].check];
        if (list.empty() && std::find(checks.begin(), checks.end(), shown[i].check) == checks.end())
            checks.push_back(shown[i].check);
        list.push_back(i);
    }
    // A CI server tells new failures from old by the test's name, so the name holds nothing a sort
    // or records added above change: the file, the record where it is part of the finding's
    // identity (a duplicate pair's located record is not), and the fingerprint.
    const std::vector<std::string> fingerprints = findingFingerprints(shown);
    std::string suites;
    size_t tests = 0;
    for (const std::string& check : checks) {
        const auto& found = byCheck[check];
        const size_t cases = found.empty() ? 1 : found.size();
        tests += cases;
        suites += "  <testsuite" + attr("name", check) + attr("tests", std::to_string(cases)) +
                  attr("failures", std::to_string(found.size())) + ">\n";
        if (found.empty())
            suites += "    <testcase" + attr("classname", check) + attr("name", check) + "/>\n";
        for (const size_t i : found) {
            const Finding* f = &shown[i];
            const bool byRecord = f->about.empty() && !f->record.empty();
            const std::string name =
                f->file + (byRecord ? " " + f->record : "") + " #" + fingerprints[i];
            suites += "    <testcase" + attr("classname", check) + attr("name", name) + ">\n";
            suites += "      <failure" + attr("type", severityName(f->severity)) +
                      attr("message", f->message) + ">" + xmlText(f->message, false) + "\n" +
                      xmlText(placeOf(*f), false) + "</failure>\n";
            suites += "    </testcase>\n";
        }
        suites += "  </testsuite>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + attr("name", kToolName) +
           attr("tests", std::to_string(tests)) + attr("failures", std::to_string(shown.size())) +
           ">\n" + suites + "</testsuites>\n";
}

} // namespace aethrian

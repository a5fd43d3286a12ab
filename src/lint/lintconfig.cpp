/*
 * Reads a TOML lint configuration into a LintConfig and applies it to a finished report.
 * readLintConfig parses the text and hands the table to ConfigReader, which checks every key and
 * value and turns each problem into an ExpectedProblem "SOURCE:LINE:COLUMN: what". ConfigReader
 * reads the [[rule]] tables before any other key, so the rule names it collects in ruleNames_ are
 * accepted wherever select, ignore, per-path or severity name a check. checksSkippedBy, dropped,
 * lookedFor and applyLintConfig then share one test: a finding goes when its check is skipped, is
 * not selected and is no rule, or has a per-path ignore whose pattern matches its path inside the
 * report's folder.
 */
#include "lint/lintconfig.h"

#include "app/errors.h"
#include "app/tomlshape.h"
#include "lint/checkregistry.h"
#include "records/text/textdecode.h"

#include <fnmatch.h>
#include <toml++/toml.h>

#include <algorithm>

namespace aethrian {

namespace {

// Builds the message from the region's start, e.g. "aethrian-lint.toml:3:7: unknown key ...";
// being noreturn lets callers such as severityNamed end on it without a return.
[[noreturn]] void fail(const std::string& source, const toml::source_region& at,
                       const std::string& what) {
    throw ExpectedProblem(source + ":" + std::to_string(at.begin.line) + ":" +
                          std::to_string(at.begin.column) + ": " + what);
}

// The first control character of `name` (C0, DEL, C1, or a line or paragraph separator), as
// "U+XXXX"; "" for none. A rule's name reaches terminals, CI logs and report files, where such
// a character could end a line, start a workflow command or move the cursor.
std::string controlIn(std::string_view name) {
    // i moves by n, the byte length of the UTF-8 sequence utf8Sequence decodes at i into cp; the
    // loop returns on the first bad character, so a zero n never stalls it.
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const size_t n = utf8Sequence(name, i, cp);
        // n == 0 means the bytes at i do not decode; that lone byte is then reported as the
        // character.
        if (n == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // The value is written as four hex digits from the right: ESC (0x1B) gives "U+001B",
            // the line separator "U+2028"; every character refused here fits in four digits.
            const auto v = n == 0 ? static_cast<unsigned char>(name[i]) : cp;
            std::string out = "U+0000";
            for (size_t d = 0; d < 4; ++d)
                out[5 - d] = kHex[(v >> (4 * d)) & 15];
            return out;
        }
        i += n;
    }
    return {};
}

// Names the configuration may use: the registry's checks and the search's own finding.
bool isBuiltInCheck(std::string_view name) {
    // "outside-folder" is not in the registry, but the search's refusals carry it, so the
    // configuration may select, ignore or grade it.
    return isLintCheck(name) || name == "outside-folder";
}

// Holds `source` by reference, so the string must outlive the reader; readLintConfig builds it as
// a temporary that lives only for its one read.
class ConfigReader {
  public:
    explicit ConfigReader(const std::string& source) : source_(source) {}

    LintConfig read(const toml::table& doc) {
        LintConfig config;
        // The rules first, wherever they stand: the other tables may name them.
        if (const toml::node* rules = doc.get("rule"))
            config.rules = customRules(*rules);
        // "rule" was read above; any other key not handled here ends the read instead of being
        // passed over.
        for (const auto& [key, node] : doc) {
            const std::string name(key.str());
            if (name == "select")
                config.select = checkList(node, name);
            else if (name == "ignore")
                config.ignore = checkList(node, name);
            else if (name == "per-path")
                config.perPath = perPath(node);
            else if (name == "severity")
                config.severity = severities(node);
            else if (name == "outliers")
                config.outliers = outliers(node);
            else if (name == "rule")
                continue;
            else
                fail(source_, key.source(), "unknown key \"" + name + "\"");
        }
        return config;
    }

  private:
    // Accepts every rule name in the file, wherever its [[rule]] stands, since read fills
    // ruleNames_ first.
    bool isCheckName(std::string_view name) const {
        return isBuiltInCheck(name) || ruleNames_.count(std::string(name)) != 0;
    }

    std::string text(const toml::node& value, const std::string& key) const {
        const auto* s = value.as_string();
        if (!s)
            fail(source_, value.source(), "\"" + key + "\" is not a text");
        return s->get();
    }

    // Each [[rule]] becomes one CustomRule; its origin is the table's own line and column, so a
    // finding can point back to the rule.
    std::vector<CustomRule> customRules(const toml::node& node) {
        const toml::array* list = node.as_array();
        if (!list)
            fail(source_, node.source(), "\"rule\" is not a list of [[rule]] tables");
        std::vector<CustomRule> rules;
        for (const toml::node& item : *list) {
            const toml::table& t = tableOf(item, "rule");
            CustomRule rule;
            rule.origin = source_ + ":" + std::to_string(t.source().begin.line) + ":" +
                          std::to_string(t.source().begin.column);
            bool hasMessage = false;
            for (const auto& [key, value] : t) {
                const std::string k(key.str());
                if (k == "name") {
                    rule.name = text(value, k);
                    if (rule.name.empty())
                        fail(source_, value.source(), "a rule's name is empty");
                    // A name with a control character is refused before it can reach a terminal or
                    // a report.
                    if (const std::string c = controlIn(rule.name); !c.empty())
                        fail(source_, value.source(),
                             "a rule's name holds the control character " + c);
                    if (isBuiltInCheck(rule.name))
                        fail(source_, value.source(),
                             "\"" + rule.name + "\" is a built-in check's name, not a new one");
                    // insert reports false for a name already taken, so the second of two rules
                    // with one name fails.
                    if (!ruleNames_.insert(rule.name).second)
                        fail(source_, value.source(), "two rules are named \"" + rule.name + "\"");
                } else if (k == "file") {
                    rule.file = text(value, k);
                    if (!isCustomRuleFile(rule.file))
                        fail(source_, value.source(),
                             "a rule's \"file\" is npcdata, itemdata or skilldata, not \"" +
                                 rule.file + "\"");
                } else if (k == "where") {
                    const toml::array* conditions = value.as_array();
                    if (!conditions)
                        fail(source_, value.source(), "\"where\" is not a list of conditions");
                    for (const toml::node& c : *conditions)
                        rule.where.push_back(text(c, "where"));
                } else if (k == "sql") {
                    rule.sql = text(value, k);
                    // A text of only spaces, tabs or line ends counts as empty.
                    if (rule.sql.find_first_not_of(" \t\r\n") == std::string::npos)
                        fail(source_, value.source(), "a rule's \"sql\" is empty");
                } else if (k == "message") {
                    rule.message = text(value, k);
                    hasMessage = true;
                } else if (k == "severity") {
                    rule.severity = severityNamed(value, "the rule");
                } else {
                    fail(source_, key.source(), "unknown key \"" + k + "\" in [[rule]]");
                }
            }
            // These checks run after the keys, so a bad value inside the table is reported before
            // a missing key.
            for (const char* required : {"name", "file"})
                if (!t.contains(required))
                    fail(source_, t.source(),
                         std::string("a [[rule]] table has no \"") + required + "\"");
            // One way of choosing the records: a rule of both would say one thing and do another.
            if (t.contains("sql") && t.contains("where"))
                fail(source_, t.source(), "a [[rule]] table gives \"where\" or \"sql\", not both");
            // A message is needed by both kinds of rule, but an empty text is allowed.
            if (!hasMessage)
                fail(source_, t.source(), "a [[rule]] table has no \"message\"");
            rules.push_back(std::move(rule));
        }
        return rules;
    }

    // A value that is not a text becomes "" and fails with the same message as a wrong word.
    Severity severityNamed(const toml::node& value, const std::string& whose) const {
        const auto* s = value.as_string();
        const std::string level = s ? s->get() : std::string();
        if (level == "error")
            return Severity::Error;
        if (level == "warning")
            return Severity::Warning;
        if (level == "info")
            return Severity::Info;
        fail(source_, value.source(),
             "the severity of " + whose + " is not \"error\", \"warning\" or \"info\"");
    }

    const toml::table& tableOf(const toml::node& node, const std::string& what) const {
        const toml::table* t = node.as_table();
        if (!t)
            fail(source_, node.source(), "\"" + what + "\" is not a table");
        return *t;
    }

    // Checked through isCheckName, so rule names count as well as the built-in checks.
    std::string checkName(const toml::node& node, const std::string& what) const {
        const auto* s = node.as_string();
        if (!s)
            fail(source_, node.source(),
                 "\"" + what + "\" holds something other than a check name");
        if (!isCheckName(s->get()))
            fail(source_, node.source(), "unknown check \"" + s->get() + "\" in \"" + what + "\"");
        return s->get();
    }

    // A set, so a name listed twice counts once.
    std::set<std::string> checkList(const toml::node& node, const std::string& what) const {
        const toml::array* list = node.as_array();
        if (!list)
            fail(source_, node.source(), "\"" + what + "\" is not a list of check names");
        std::set<std::string> names;
        for (const toml::node& item : *list)
            names.insert(checkName(item, what));
        return names;
    }

    std::vector<PathIgnore> perPath(const toml::node& node) const {
        const toml::array* list = node.as_array();
        // Every element is checked to be a table here, which is what lets the loop dereference
        // as_table() unchecked.
        if (!list || !list->is_array_of_tables())
            fail(source_, node.source(), "\"per-path\" is not a list of [[per-path]] tables");
        std::vector<PathIgnore> rules;
        for (const toml::node& item : *list) {
            const toml::table& t = *item.as_table();
            PathIgnore rule;
            bool hasPath = false;
            for (const auto& [key, value] : t) {
                if (key.str() == "path") {
                    const auto* s = value.as_string();
                    if (!s || s->get().empty())
                        fail(source_, value.source(), "\"path\" is not a path pattern");
                    rule.pattern = s->get();
                    hasPath = true;
                } else if (key.str() == "ignore") {
                    rule.ignore = checkList(value, "ignore");
                } else {
                    fail(source_, key.source(),
                         "unknown key \"" + std::string(key.str()) + "\" in [[per-path]]");
                }
            }
            if (!hasPath)
                fail(source_, t.source(), "a [[per-path]] table has no \"path\"");
            rules.push_back(std::move(rule));
        }
        return rules;
    }

    // Each key of [severity] is a check name and its value one of the three levels; a later run of
    // applyLintConfig gives every kept finding of that check the level.
    std::map<std::string, Severity> severities(const toml::node& node) const {
        std::map<std::string, Severity> out;
        for (const auto& [key, value] : tableOf(node, "severity")) {
            const std::string check(key.str());
            if (!isCheckName(check))
                fail(source_, key.source(), "unknown check \"" + check + "\" in [severity]");
            out[check] = severityNamed(value, check);
        }
        return out;
    }

    // value<double>() also reads a TOML integer; a NaN fails because any comparison with it is
    // false.
    double number(const toml::node& value, const std::string& key, double least) const {
        const std::optional<double> v = value.is_number() ? value.value<double>() : std::nullopt;
        if (!v || !(*v >= least))
            fail(source_, value.source(),
                 "\"" + key + "\" is not a number of at least " + tomlNumber(least));
        return *v;
    }

    // std::to_string writes six decimals: 1 gives "1.000000", cut to "1." and then "1"; 0 gives
    // "0".
    static std::string tomlNumber(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }

    // Only a TOML integer passes: 2.0 is refused here even though it is whole.
    long long whole(const toml::node& value, const std::string& key, long long least) const {
        const auto* i = value.as_integer();
        if (!i || i->get() < least)
            fail(source_, value.source(),
                 "\"" + key + "\" is not a whole number of at least " + std::to_string(least));
        return i->get();
    }

    // Keys not given keep OutlierSettings' defaults; the bounds are min-neighbours at least 1,
    // level-band and mad-factor at least 0, min-ratio at least 1.
    OutlierSettings outliers(const toml::node& node) const {
        OutlierSettings s;
        for (const auto& [key, value] : tableOf(node, "outliers")) {
            const std::string name(key.str());
            if (name == "min-neighbours")
                s.minNeighbours = static_cast<size_t>(whole(value, name, 1));
            else if (name == "level-band")
                s.levelBand = whole(value, name, 0);
            else if (name == "mad-factor")
                s.madFactor = number(value, name, 0);
            else if (name == "min-ratio")
                s.minRatio = number(value, name, 1);
            else
                fail(source_, key.source(), "unknown key \"" + name + "\" in [outliers]");
        }
        return s;
    }

    const std::string& source_;
    std::set<std::string> ruleNames_;
};

bool matches(const std::string& pattern, const std::string& path) {
    return ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
}

} // namespace

LintConfig readLintConfig(std::string_view text, const std::string& source) {
    toml::table doc;
    refuseDeepToml(text, source);
    try {
        doc = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        // A parse error is rethrown with toml++'s own position, in the same form as every other
        // problem.
        fail(source, e.source(), std::string(e.description()));
    }
    return ConfigReader(source).read(doc);
}

// When select is given, every registry check it does not list is added; rules and "outside-folder"
// never are, so dropped settles whether select leaves them out.
std::set<std::string> checksSkippedBy(const LintConfig& config) {
    std::set<std::string> skipped = config.ignore;
    if (config.select)
        for (const CheckEntry& c : checkRegistry())
            if (!config.select->count(c.name))
                skipped.insert(c.name);
    return skipped;
}

namespace {

// Whether the configuration drops the findings of `check` in `file` (a path as the report
// names it).
bool dropped(const LintConfig& config, const std::set<std::string>& skipped,
             const std::string& root, const std::string& check, const std::string& file) {
    // A rule's findings survive a select list that does not name it; only ignore, a per-path
    // ignore or a select that names "outside-folder" without this check removes others.
    const bool rule = std::any_of(config.rules.begin(), config.rules.end(),
                                  [&](const CustomRule& r) { return r.name == check; });
    if (skipped.count(check) || (config.select && !config.select->count(check) && !rule))
        return true;
    // Patterns are matched against the path inside the root, so the same pattern holds whichever
    // way the folder was named on the command line.
    const std::string inside = pathInFolder(root, file);
    return std::any_of(config.perPath.begin(), config.perPath.end(), [&](const PathIgnore& p) {
        return p.ignore.count(check) && matches(p.pattern, inside);
    });
}

} // namespace

bool lookedFor(const LintConfig& config, const LintReport& report, const Finding& f) {
    // "outside-folder" comes from the search, not the registry, so it never shows in checksRun and
    // counts as run here.
    const bool ran = f.check == "outside-folder" ||
                     std::find(report.checksRun.begin(), report.checksRun.end(), f.check) !=
                         report.checksRun.end();
    // An entry of a file read today is judged by today's path of its kind.
    const auto read = f.kind.empty() ? report.files.end() : report.files.find(f.kind);
    // An entry with no kind, or of a kind not read this run, is judged by the path it recorded.
    const std::string& file = read != report.files.end() ? read->second : f.file;
    // checksSkippedBy is worked out again on each call, once per baseline entry.
    return ran && !dropped(config, checksSkippedBy(config), report.root, f.check, file);
}

void applyLintConfig(const LintConfig& config, LintReport& report) {
    const std::set<std::string> skipped = checksSkippedBy(config);
    // Findings go first and severities follow, so [severity] only touches findings that stay;
    // erase_if keeps the rest in their sorted order.
    std::erase_if(report.findings, [&](const Finding& f) {
        return dropped(config, skipped, report.root, f.check, f.file);
    });
    // Rule names are accepted in [severity], so this can also replace the severity a rule gave its
    // findings.
    for (Finding& f : report.findings)
        if (const auto it = config.severity.find(f.check); it != config.severity.end())
            f.severity = it->second;
}

} // namespace aethrian

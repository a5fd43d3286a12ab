/*
 * Tests reading a lint configuration from TOML text and applying it to runs and reports.
 * readLintConfig parses the select, ignore, per-path, severity, outliers and rule tables, and
 * throws ExpectedProblem with a file:line:column prefix on any mistake. checksSkippedBy turns the
 * parsed selection into the checks a run leaves out. applyLintConfig drops and re-levels the
 * findings of a finished report. The custom rules go to lintServer, which runs them as checks of
 * their own and refuses the whole run when one of them cannot be prepared.
 */
#include "app/errors.h"
#include "lint/lintconfig.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace aethrian;

namespace {

// Returns the text of the ExpectedProblem that readLintConfig throws for the input, or an empty
// string when the text is accepted, so each mistake case compares a single string; any other
// exception passes through and fails the test.
std::string problemOf(const std::string& text) {
    try {
        (void)readLintConfig(text, "cfg.toml");
    } catch (const ExpectedProblem& e) {
        return e.what();
    }
    return "";
}

// Findings here differ only by check, file and severity, the three things the configuration acts
// on, so filtering and re-levelling are the only changes a test can see.
Finding finding(const std::string& check, const std::string& file, Severity s = Severity::Error) {
    return {check, "npcdata", file, 1, "r", "1", "m", s};
}

} // namespace

// drop-numbers is both selected and ignored, so the skipped set below shows that an ignore wins
// over a selection.
TEST(LintConfig, ReadsEveryTable) {
    const LintConfig c = readLintConfig(R"(
select = ["npcgrp", "drop-numbers", "outside-folder"]
ignore = ["drop-numbers"]

[[per-path]]
path = "custom/*"
ignore = ["npcgrp"]

[severity]
npcgrp = "warning"
outside-folder = "info"

[outliers]
min-neighbours = 5
mad-factor = 4.5
min-ratio = 2
level-band = 3
)",
                                        "cfg.toml");
    // select is optional; it is dereferenced here because the text names it, so it must hold a
    // value.
    EXPECT_EQ(*c.select, (std::set<std::string>{"npcgrp", "drop-numbers", "outside-folder"}));
    ASSERT_EQ(c.perPath.size(), 1u);
    EXPECT_EQ(c.perPath[0].pattern, "custom/*");
    EXPECT_EQ(c.severity.at("npcgrp"), Severity::Warning);
    EXPECT_EQ(c.severity.at("outside-folder"), Severity::Info);
    // The outliers table is read into typed fields: the integer 2 given for min-ratio compares
    // equal to the double 2.0, and min-neighbours comes back as an unsigned count.
    EXPECT_EQ(c.outliers.minNeighbours, 5u);
    EXPECT_EQ(c.outliers.madFactor, 4.5);
    EXPECT_EQ(c.outliers.minRatio, 2.0);
    EXPECT_EQ(c.outliers.levelBand, 3);
    // Not selected or ignored: not run.
    const std::set<std::string> skipped = checksSkippedBy(c);
    EXPECT_TRUE(skipped.count("drop-numbers"));
    // items-exist is in neither list, so a selection also skips every check it leaves out, not
    // only the ignored ones.
    EXPECT_TRUE(skipped.count("items-exist"));
    EXPECT_FALSE(skipped.count("npcgrp"));
}

// Each case pairs a bad configuration with the exact message it must raise. The column points at
// the offending value or key: 1:21 in the first case is the opening quote of "nope", while a table
// that lacks a required key is reported at its header, 1:1.
TEST(LintConfig, EveryMistakeNamesItsLineAndColumn) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"select = [\"npcgrp\", \"nope\"]", "cfg.toml:1:21: unknown check \"nope\" in \"select\""},
        {"ignore = \"npcgrp\"", "cfg.toml:1:10: \"ignore\" is not a list of check names"},
        {"\n\nselect = [3]", "cfg.toml:3:11: \"select\" holds something other than a check name"},
        {"selct = []", "cfg.toml:1:1: unknown key \"selct\""},
        {"[severity]\nnpcgrp = \"fatal\"",
         "cfg.toml:2:10: the severity of npcgrp is not \"error\", \"warning\" or \"info\""},
        {"[severity]\nnpcgrpp = \"error\"",
         "cfg.toml:2:1: unknown check \"npcgrpp\" in [severity]"},
        {"severity = 1", "cfg.toml:1:12: \"severity\" is not a table"},
        {"[[per-path]]\nignore = [\"npcgrp\"]",
         "cfg.toml:1:1: a [[per-path]] table has no \"path\""},
        {"[[per-path]]\npath = \"a/*\"\nignores = []",
         "cfg.toml:3:1: unknown key \"ignores\" in [[per-path]]"},
        {"[outliers]\nmad-factor = \"six\"",
         "cfg.toml:2:14: \"mad-factor\" is not a number of at least 0"},
        {"[outliers]\nmin-neighbours = 0",
         "cfg.toml:2:18: \"min-neighbours\" is not a whole number of at least 1"},
        {"[[rule]]\nname = \"exp-typo\"", "cfg.toml:1:1: a [[rule]] table has no \"file\""},
        {"[[rule]]\nname = \"x\"\nfile = \"npcdata\"",
         "cfg.toml:1:1: a [[rule]] table has no \"message\""},
        {"[[rule]]\nname = \"npcgrp\"",
         "cfg.toml:2:8: \"npcgrp\" is a built-in check's name, not a new one"},
        {"[[rule]]\nname = \"x\"\nfile = \"npcdata\"\nmessage = \"m\"\n[[rule]]\nname = \"x\"",
         "cfg.toml:6:8: two rules are named \"x\""},
        {"[[rule]]\nname = \"x\"\nfile = \"npcpos\"",
         "cfg.toml:3:8: a rule's \"file\" is npcdata, itemdata or skilldata, not \"npcpos\""},
        {"[[rule]]\nname = \"x\"\nwhere = \"level > 1\"",
         "cfg.toml:3:9: \"where\" is not a list of conditions"},
        {"[[rule]]\nname = \"x\"\nwher = []", "cfg.toml:3:1: unknown key \"wher\" in [[rule]]"},
        {"[[rule]]\nname = \"x\"\nseverity = \"high\"",
         "cfg.toml:3:12: the severity of the rule is not \"error\", \"warning\" or \"info\""},
        {"rule = 1", "cfg.toml:1:8: \"rule\" is not a list of [[rule]] tables"},
        // A rule's name reaches terminals, CI logs and reports: no control character in it.
        {"[[rule]]\nname = \"a\\r\\n::error file=x::y\"",
         "cfg.toml:2:8: a rule's name holds the control character U+000D"},
        {"[[rule]]\nname = \"ok\\u001b]0;x\\u0007\"",
         "cfg.toml:2:8: a rule's name holds the control character U+001B"},
        {"[[rule]]\nname = \"c1\\u009b2J\"",
         "cfg.toml:2:8: a rule's name holds the control character U+009B"},
        {"[[rule]]\nname = \"del\\u007f\"",
         "cfg.toml:2:8: a rule's name holds the control character U+007F"},
        {"[[rule]]\nname = \"ls\\u2028\"",
         "cfg.toml:2:8: a rule's name holds the control character U+2028"},
        {"ignore = [\"mine\"]\n[[rule]]\nname = \"other\"\nfile = \"npcdata\"\nmessage = \"m\"",
         "cfg.toml:1:11: unknown check \"mine\" in \"ignore\""},
        {"select = [\"npcgrp\"", "cfg.toml:1:19: "},
        {"a = 1\na = 2", "cfg.toml:2:5: "},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const std::string problem = problemOf(text);
        // For these cases only the first message.size() characters are compared, such as
        // "cfg.toml:2:5: " for the repeated key, so the rest of the text may vary.
        if (message.back() == ' ') // the TOML library's own words after the place
            EXPECT_EQ(problem.substr(0, message.size()), message) << problem;
        else
            EXPECT_EQ(problem, message);
    }
}

TEST(LintConfig, IgnoresByCheckAndPathAndSetsSeverities) {
    LintConfig c = readLintConfig(R"(
ignore = ["npc-pch"]
[[per-path]]
path = "custom/*"
ignore = ["npcgrp"]
[severity]
npcname = "info"
)",
                                  "cfg.toml");
    LintReport r;
    r.root = "srv";
    r.findings = {
        finding("npcgrp", "srv/custom/deep/npcdata.txt"), finding("npcgrp", "srv/npcdata.txt"),
        finding("npcname", "srv/custom/npcdata.txt"), finding("npc-pch", "srv/npcdata.txt"),
        finding("drop-numbers", "srv/npcdata.txt", Severity::Warning)};
    applyLintConfig(c, r);
    // Three of the five findings remain, in their original order: npcgrp outside custom/, npcname
    // lowered to info, and drop-numbers.
    ASSERT_EQ(r.findings.size(), 3u);
    EXPECT_EQ(r.findings[0].file, "srv/npcdata.txt");
    EXPECT_EQ(r.findings[1].check, "npcname");
    EXPECT_EQ(r.findings[1].severity, Severity::Info);
    EXPECT_EQ(r.findings[2].severity, Severity::Warning); // its default kept
    // A selection keeps only its checks' findings, also those no run can skip.
    c.select = std::set<std::string>{"npcname"};
    // outside-folder is added after the first pass, and the selection of npcname alone removes it
    // together with npcgrp and drop-numbers.
    r.findings.push_back(finding("outside-folder", "srv/x.txt"));
    applyLintConfig(c, r);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].check, "npcname");
}

// The configuration's own rules run on the examples as checks of their own: one finding per record
// that passes, at its line, with the fields put into the message and the rule's severity; an
// ignored rule does not run; a rule naming a field its file lacks stops the run, naming the rule.
TEST(LintConfig, CustomRulesFindTheRecordsThatPassAtTheirLines) {
    const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";
    // The unclosed {level in the first rule's message is accepted here and only refused once
    // lintServer prepares the rule. The second rule is the same rule with a correct message and a
    // warning severity.
    const LintConfig config = readLintConfig(R"(
ignore = ["quiet"]
[[rule]]
name = "exp-typo"
file = "npcdata"
where = ["acquire_exp_rate > 3", "type is warrior"]
message = "{name} ({id}) gives {acquire_exp_rate} experience, {level"
[[rule]]
name = "exp-typo-fixed"
file = "npcdata"
where = ["acquire_exp_rate > 3", "type is warrior"]
message = "{name} ({id}) gives {acquire_exp_rate}"
severity = "warning"
[[rule]]
name = "quiet"
file = "itemdata"
message = "{name}"
[[rule]]
name = "absent"
file = "skilldata"
message = "never: the files below have no skilldata"
)",
                                             "cfg.toml");
    // Only npcdata and itemdata are given, so the skilldata rule "absent" has no file to run on
    // and never enters checksRun.
    const ServerFiles files{{"npcdata", kExamples + "/npcdata.txt"},
                            {"itemdata", kExamples + "/itemdata.txt"}};
    try {
        lintServer(files, checksSkippedBy(config), ',', nullptr, {}, config.rules);
        ADD_FAILURE() << "a message with an unclosed field ran";
    } catch (const OperationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cfg.toml:3:1: rule \"exp-typo\": the message has a '{' without its '}'");
    }
    // Without the broken first rule the others run; quiet is still handed over but is ignored by
    // the configuration, so it must not appear in checksRun.
    std::vector<CustomRule> rules(config.rules.begin() + 1, config.rules.end());
    LintReport r = lintServer(files, checksSkippedBy(config), ',', nullptr, {}, rules);
    applyLintConfig(config, r);
    EXPECT_NE(std::find(r.checksRun.begin(), r.checksRun.end(), "exp-typo-fixed"),
              r.checksRun.end());
    EXPECT_EQ(std::find(r.checksRun.begin(), r.checksRun.end(), "quiet"), r.checksRun.end());
    EXPECT_EQ(std::find(r.checksRun.begin(), r.checksRun.end(), "absent"), r.checksRun.end());
    std::vector<std::string> found;
    for (const Finding& f : r.findings)
        if (f.check == "exp-typo-fixed") {
            EXPECT_EQ(f.severity, Severity::Warning);
            found.push_back(std::to_string(f.line) + " " + f.record + " " + f.id + ": " +
                            f.message);
        }
    // Only warriors whose acquire_exp_rate is above 3 pass, each at its own line of npcdata.txt,
    // with {name}, {id} and {acquire_exp_rate} filled from that record.
    EXPECT_EQ(found, (std::vector<std::string>{"2 orc_grunt 20001: orc_grunt (20001) gives 4.2",
                                               "5 blue_wolf 20004: blue_wolf (20004) gives 3.5",
                                               "7 blue_wolf 20006: blue_wolf (20006) gives 3.5"}));

    // A condition on a field npcdata lacks is read without complaint and fails only when the run
    // checks it against the file's fields; the error carries this configuration's own file name.
    rules = readLintConfig("[[rule]]\nname = \"r\"\nfile = \"npcdata\"\nwhere = [\"levl > 1\"]\n"
                           "message = \"m\"",
                           "own.toml")
                .rules;
    try {
        lintServer(files, {}, ',', nullptr, {}, rules);
        ADD_FAILURE() << "a rule on a field the file lacks ran";
    } catch (const OperationError& e) {
        // rfind at position 0 checks a prefix, so whatever the condition parser adds after the
        // unknown field is not compared.
        EXPECT_EQ(std::string(e.what()).rfind("own.toml:1:1: rule \"r\": \"levl > 1\": at column "
                                              "0: unknown field 'levl'",
                                              0),
                  0u)
            << e.what();
    }
}

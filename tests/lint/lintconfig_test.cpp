#include "app/errors.h"
#include "lint/lintconfig.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

std::string problemOf(const std::string& text) {
    try {
        (void)readLintConfig(text, "cfg.toml");
    } catch (const ExpectedProblem& e) {
        return e.what();
    }
    return "";
}

Finding finding(const std::string& check, const std::string& file, Severity s = Severity::Error) {
    return {check, "npcdata", file, 1, "r", "1", "m", s};
}

} // namespace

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
    EXPECT_EQ(*c.select, (std::set<std::string>{"npcgrp", "drop-numbers", "outside-folder"}));
    ASSERT_EQ(c.perPath.size(), 1u);
    EXPECT_EQ(c.perPath[0].pattern, "custom/*");
    EXPECT_EQ(c.severity.at("npcgrp"), Severity::Warning);
    EXPECT_EQ(c.severity.at("outside-folder"), Severity::Info);
    EXPECT_EQ(c.outliers.minNeighbours, 5u);
    EXPECT_EQ(c.outliers.madFactor, 4.5);
    EXPECT_EQ(c.outliers.minRatio, 2.0);
    EXPECT_EQ(c.outliers.levelBand, 3);
    // Not selected or ignored: not run.
    const std::set<std::string> skipped = checksSkippedBy(c);
    EXPECT_TRUE(skipped.count("drop-numbers"));
    EXPECT_TRUE(skipped.count("items-exist"));
    EXPECT_FALSE(skipped.count("npcgrp"));
}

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
        {"[[rule]]\nname = \"exp-typo\"", "cfg.toml:1:1: custom rules are not supported yet"},
        {"select = [\"npcgrp\"", "cfg.toml:1:19: "},
        {"a = 1\na = 2", "cfg.toml:2:5: "},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const std::string problem = problemOf(text);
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
    ASSERT_EQ(r.findings.size(), 3u);
    EXPECT_EQ(r.findings[0].file, "srv/npcdata.txt");
    EXPECT_EQ(r.findings[1].check, "npcname");
    EXPECT_EQ(r.findings[1].severity, Severity::Info);
    EXPECT_EQ(r.findings[2].severity, Severity::Warning); // its default kept
    // A selection keeps only its checks' findings, also those no run can skip.
    c.select = std::set<std::string>{"npcname"};
    r.findings.push_back(finding("outside-folder", "srv/x.txt"));
    applyLintConfig(c, r);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].check, "npcname");
}

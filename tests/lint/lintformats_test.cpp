/*
 * Tests the formats lint findings are written in: SARIF, GitLab code quality JSON, GitHub workflow
 * commands, JUnit XML, plain text and the summary line, together with the fingerprints they share.
 * Real reports come from linting the example server folder, either in place or through
 * ExamplesCopy, which copies it to a scratch folder a test may edit. hostileReport builds a report
 * by hand whose paths, records and messages hold quotes, separators, line breaks, control bytes
 * and invalid UTF-8. Each format must keep such bytes from breaking its own syntax, while
 * fingerprints stay unique and survive line shifts.
 */
#include "lint/checkregistry.h"
#include "lint/lint.h"
#include "lint/lintformats.h"
#include "lint/lintreport.h"
#include "records/text/textdecode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

// The empty set skips no check, so every check runs on the folder.
LintReport lintFolder(const std::string& dir) {
    return lintServer(searchServerFolder(dir), {}, ',');
}

// The examples in a scratch folder a test may change.
class ExamplesCopy : public ::testing::Test {
  protected:
    // The process id and the test's name keep parallel processes and tests apart. Any leftover
    // from an earlier run is removed first, because copy_file with default options fails when the
    // target exists.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-formats-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* name : {"npcdata.txt", "itemdata.txt", "npcpos.txt", "npcgrp.txt"})
            fs::copy_file(fs::path(kExamples) / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Names and messages with every kind of byte a pulled folder can hold.
LintReport hostileReport() {
    LintReport r;
    r.root = "srv";
    r.files = {{"npcdata", "srv/a \"q\" \\ b,c:d%e\r\n\x1b[2J\xff.txt"}};
    r.checksRun = {"npcgrp", "items-exist"};
    r.findings = {{"npcgrp", "npcdata", r.files["npcdata"], 3, "r<&>\"'\x01", "1",
                   "m \"q\" \\ 50%\r\nnext::x\x07\x7f\xc2\x85\xef\xbf\xbe\xfe\t."},
                  {"outside-folder", "npcpos", "srv/l\xfe/npcpos.txt", 0, "", "", "leads out"}};
    return r;
}

// Turns the %XX escapes of a URI back into raw bytes so the file's existence can be checked; a '%'
// without two characters after it is kept as it is.
std::string percentDecoded(const std::string& uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i)
        if (uri[i] == '%' && i + 2 < uri.size()) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    return out;
}

// Reads the value of the first ` name="` after the first tag starting with element, up to the next
// raw quote; the + 3 skips the space, the equals sign and the opening quote, so for "message" the
// value starts 10 characters after the space.
std::string attributeOf(const std::string& xml, const std::string& element, const char* name) {
    const size_t at = xml.find("<" + element);
    const size_t start = xml.find(std::string(" ") + name + "=\"", at) + std::strlen(name) + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

} // namespace

// Checks the version, a schema, a single run and a driver with name, version and informationUri,
// the fields code scanning reads.
TEST(LintSarif, ExamplesReportHoldsEveryFieldCodeScanningReads) {
    const LintReport r = lintFolder(kExamples);
    ASSERT_FALSE(r.findings.empty());
    const json doc = json::parse(lintSarif(r, r.findings));
    EXPECT_EQ(doc["version"], "2.1.0");
    EXPECT_TRUE(doc["$schema"].is_string());
    ASSERT_EQ(doc["runs"].size(), 1u);
    const json& driver = doc["runs"][0]["tool"]["driver"];
    for (const char* field : {"name", "version", "informationUri"})
        EXPECT_TRUE(driver[field].is_string()) << field;
    std::set<std::string> ruleIds;
    for (const json& rule : driver["rules"]) {
        ruleIds.insert(rule["id"].get<std::string>());
        for (const char* text : {"shortDescription", "fullDescription", "help"})
            EXPECT_FALSE(rule[text]["text"].get<std::string>().empty()) << rule["id"] << text;
        // A check's own level, which code scanning shows for it: the outliers may be meant.
        EXPECT_EQ(rule["defaultConfiguration"]["level"],
                  rule["id"] == "outliers" ? "warning" : "error")
            << rule["id"];
    }
    // One rule per registered check, whether or not it found anything, so every result's ruleId
    // resolves.
    EXPECT_EQ(ruleIds.size(), checkRegistry().size());
    const json& results = doc["runs"][0]["results"];
    ASSERT_EQ(results.size(), r.findings.size());
    for (const json& res : results) {
        EXPECT_TRUE(ruleIds.count(res["ruleId"].get<std::string>()));
        EXPECT_TRUE(res["level"] == "error" || res["level"] == "warning");
        EXPECT_FALSE(res["message"]["text"].get<std::string>().empty());
        ASSERT_EQ(res["locations"].size(), 1u);
        const json& loc = res["locations"][0]["physicalLocation"];
        // The path the other formats name; this one is absolute, so a file URI that resolves.
        const std::string uri = loc["artifactLocation"]["uri"];
        ASSERT_EQ(uri.rfind("file://", 0), 0u) << uri;
        EXPECT_TRUE(fs::is_regular_file(percentDecoded(uri.substr(7)))) << uri;
        EXPECT_FALSE(loc["artifactLocation"].contains("uriBaseId"));
        EXPECT_GE(loc["region"]["startLine"].get<int>(), 1);
        EXPECT_TRUE(res["partialFingerprints"]["aethrianFinding/v1"].is_string());
    }
    // A poor drop is a warning, a wrong amount an error.
    std::set<std::string> dropLevels;
    for (const json& res : results)
        if (res["ruleId"] == "drop-numbers")
            dropLevels.insert(res["level"].get<std::string>());
    EXPECT_EQ(dropLevels, (std::set<std::string>{"error", "warning"}));
}

// Fingerprints must not depend on line numbers: after two lines are put above every record of
// npcpos.txt, each old fingerprint must still be among the new ones.
TEST_F(ExamplesCopy, FingerprintsStayWhenRecordsAreInsertedAboveAndAreUnique) {
    const LintReport before = lintFolder(dir.string());
    const std::vector<std::string> old = findingFingerprints(before.findings);
    EXPECT_EQ(std::set<std::string>(old.begin(), old.end()).size(), old.size());
    // Two NPCs placed at the top of npcpos, one known and one not: every line below moves.
    std::ifstream in(dir / "npcpos.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::ofstream(dir / "npcpos.txt", std::ios::binary)
        << "npc_begin\t[orc_grunt]\tpos=anywhere\tnpc_end\n"
        << "npc_begin\t[lost_one]\tpos=anywhere\tnpc_end\n"
        << text.str();
    const LintReport after = lintFolder(dir.string());
    const std::vector<std::string> now = findingFingerprints(after.findings);
    const std::set<std::string> nowSet(now.begin(), now.end());
    for (const std::string& fp : old)
        EXPECT_TRUE(nowSet.count(fp)) << fp;
    EXPECT_EQ(now.size(), old.size() + 2); // lost_one, by monsters-exist and npcpos-npcs
    // Equal findings (one NPC placed twice, say) are told apart.
    const std::vector<Finding> twice{before.findings[0], before.findings[0]};
    // Two identical findings get different fingerprints, yet the first keeps the fingerprint it
    // had in the full list, so only later copies of an equal finding are told apart.
    const std::vector<std::string> fps = findingFingerprints(twice);
    EXPECT_NE(fps[0], fps[1]);
    EXPECT_EQ(fps[0], old[0]);
}

// Each issue keeps the absolute example path and a line of at least 1, and the examples yield
// exactly the two severities major and minor.
TEST(LintGitlab, CodeQualityIssuesWithSeveritiesAndUniqueFingerprints) {
    const LintReport r = lintFolder(kExamples);
    const json issues = json::parse(lintGitlab(r.findings));
    ASSERT_EQ(issues.size(), r.findings.size());
    std::set<std::string> fingerprints, severities;
    for (const json& issue : issues) {
        fingerprints.insert(issue["fingerprint"].get<std::string>());
        severities.insert(issue["severity"].get<std::string>());
        EXPECT_TRUE(issue["description"].is_string());
        EXPECT_TRUE(issue["check_name"].is_string());
        EXPECT_EQ(issue["location"]["path"].get<std::string>().rfind(kExamples, 0), 0u);
        EXPECT_GE(issue["location"]["lines"]["begin"].get<int>(), 1);
    }
    EXPECT_EQ(fingerprints.size(), issues.size());
    EXPECT_EQ(severities, (std::set<std::string>{"major", "minor"}));
}

// The info finding's ./x.txt becomes x.txt and is printed as ::notice, and the outside-folder
// warning has no line property because its line is 0. The properties percent-encode ',', ':', '%'
// and line breaks, while the message encodes only '%' and line breaks, so its "::" stays. Bytes
// outside printable text become \x escapes, and the summary is appended unchanged.
TEST(LintGithub, WorkflowCommandsEscapeTheirPropertiesAndMessages) {
    LintReport r = hostileReport();
    r.findings[1].severity = Severity::Warning;
    r.findings.push_back({"npcgrp", "npcdata", "./x.txt", 2, "", "", "m", Severity::Info});
    const std::string out = lintGithub(r.findings, "lint: summary\n");
    EXPECT_EQ(out, "::error file=srv/a \"q\" \\ b%2Cc%3Ad%25e%0D%0A\\x1b[2J\\xff.txt,line=3,"
                   "title=npcgrp::m \"q\" \\ 50%25%0D%0Anext::x\\x07\\x7f\\xc2\\x85\xef\xbf\xbe"
                   "\\xfe\t.\n"
                   "::warning file=srv/l\\xfe/npcpos.txt,title=outside-folder::leads out\n"
                   "::notice file=x.txt,line=2,title=npcgrp::m\n"
                   "lint: summary\n");
}

// Each check has a suite and each finding a case; a check that ran and found nothing gets one
// passing case named after itself.
TEST(LintJunit, SuitePerCheckCasePerFindingAndEscapedForXml) {
    const LintReport r = hostileReport();
    const std::string xml = lintJunit(r, r.findings);
    EXPECT_TRUE(isValidUtf8(xml));
    for (const char c : xml) // XML 1.0 holds no other C0 control
        EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20)
            << static_cast<int>(c);
    // items-exist ran and found nothing: one passing case; outside-folder did not run but found.
    EXPECT_NE(xml.find("<testsuite name=\"items-exist\" tests=\"1\" failures=\"0\">\n"
                       "    <testcase classname=\"items-exist\" name=\"items-exist\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<testsuite name=\"outside-folder\" tests=\"1\" failures=\"1\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<testsuites name=\"aethrian-lint\" tests=\"3\" failures=\"2\">"),
              std::string::npos);
    // Inside the attribute, quotes, line breaks, the tab and some other control characters become
    // XML character references, while the remaining control bytes and the invalid bytes become
    // backslash escapes.
    EXPECT_EQ(attributeOf(xml, "failure", "message"),
              "m &quot;q&quot; \\ 50%&#13;&#10;next::x\\x07&#x7f;&#x85;\\uFFFE\\xfe&#9;.");
    // A CI server tracks a test by its name: no line there, which a sort moves; the failure has it.
    EXPECT_EQ(
        attributeOf(xml, "testcase classname=\"npcgrp\"", "name"),
        "srv/a &quot;q&quot; \\ b,c:d%e&#13;&#10;\\x1b[2J\\xff.txt r&lt;&amp;&gt;&quot;'\\x01 #" +
            findingFingerprints(r.findings)[0]);
    // The line number goes into the failure text instead, after the path.
    EXPECT_NE(xml.find("\\xff.txt:3</failure>"), std::string::npos);
}

// The two JSON formats must stay valid UTF-8 and parseable, with no raw byte below 0x20 except
// newlines between lines.
TEST(LintFormats, JsonFormatsStayValidWhateverBytesNamesHold) {
    const LintReport r = hostileReport();
    for (const std::string& out : {lintSarif(r, r.findings), lintGitlab(r.findings)}) {
        EXPECT_TRUE(isValidUtf8(out));
        for (const char c : out)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
        EXPECT_EQ(out.find("\xc2\x85"), std::string::npos); // C1 escaped
        EXPECT_TRUE(json::accept(out));
    }
    const json sarif = json::parse(lintSarif(r, r.findings));
    const json& res = sarif["runs"][0]["results"];
    // JSON decoding gives back the message's original bytes, except the invalid byte, which
    // remains the text \xfe.
    EXPECT_EQ(res[0]["message"]["text"],
              "m \"q\" \\ 50%\r\nnext::x\x07\x7f\xc2\x85\xef\xbf\xbe\\xfe\t.");
    EXPECT_EQ(res[0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "srv/a%20%22q%22%20%5C%20b%2Cc%3Ad%25e%0D%0A%1B%5B2J%FF.txt");
    // A finding on no line is on the whole file; a check from no entry still has its rule.
    EXPECT_FALSE(res[1]["locations"][0]["physicalLocation"].contains("region"));
    bool described = false;
    for (const json& rule : sarif["runs"][0]["tool"]["driver"]["rules"])
        described = described || rule["id"] == "outside-folder";
    EXPECT_TRUE(described);
}

// A check's name reaches the summary line too: in the printed formats it is escaped like every
// name, so a name made to look like a command or a terminal sequence starts no line of its own.
TEST(LintFormats, PrintedSummariesEscapeCheckNamesAsFindingsDo) {
    // The check name itself holds line breaks, a workflow command and control bytes, and the
    // summary counts it as one check run with one finding.
    LintReport r;
    const std::string name = "r\r\n::error file=x::y\x1b]0;t\x07\xc2\x9b";
    r.checksRun = {name};
    r.findings = {{name, "npcdata", "srv/npcdata.txt", 2, "a", "1", "m"}};
    const std::string summary = lintSummary(r, r.findings, 0, 0);
    EXPECT_EQ(summary, "lint: 1 checks run, 1 findings (r\\x0d\\x0a::error "
                       "file=x::y\\x1b]0;t\\x07\\xc2\\x9b 1), 0 suppressed by the baseline, 0 of "
                       "its entries no longer found\n");
    // Both outputs must print exactly two lines, the finding and the summary, each starting with a
    // known prefix and holding no control byte, even though the summary handed to lintGithub has
    // control bytes appended.
    for (const std::string& out :
         {lintText(r, r.findings, 0, 0), lintGithub(r.findings, summary + "\x1b[2J\n")}) {
        std::istringstream lines(out);
        size_t n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            EXPECT_TRUE(line.rfind("srv/", 0) == 0 || line.rfind("::error file=", 0) == 0 ||
                        line.rfind("lint: ", 0) == 0)
                << line;
            for (const char c : line)
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << line;
            EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << line;
        }
        EXPECT_EQ(n, 2u) << out;
    }
}

/*
 * Tests the search of a server folder for its data files by name, how that search refuses links
 * leading outside the folder and paths that are not regular files, and how its errors name the
 * path at fault. Further tests run lintServer over the examples and small written folders to check
 * which checks run, where findings are located, and how each finding is graded. The last tests
 * cover the text and JSON reports with hostile bytes, and how a saved JSON report is read back as
 * a baseline that suppresses known findings.
 */
#include "app/errors.h"
#include "lint/checkregistry.h"
#include "lint/lint.h"
#include "lint/lintreport.h"
#include "records/document/tableio.h"
#include "records/text/textdecode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

// Fixture giving each test its own empty temporary folder, created in SetUp and removed whole in
// TearDown.
class LintFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name both go into the folder name, so two test processes,
        // or two tests of this fixture, never share a folder.
        dir = fs::temp_directory_path() /
              ("aeth-lint-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates any missing parent folders, writes the text in binary mode so no line ending is
    // translated, and returns the path in generic form to match how the expectations spell paths.
    std::string write(const std::string& rel, const std::string& text) {
        const fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.generic_string();
    }
    fs::path dir;
};

// The message of the OperationError `fn` throws, "" when it throws none.
template <class Fn> std::string operationError(Fn fn) {
    // Only OperationError is caught here; any other exception reaches the test and fails it.
    try {
        fn();
    } catch (const OperationError& e) {
        return e.what();
    }
    return "";
}

// Returns the first finding matching both the check and the record, or nullptr; the pointer is
// only valid while the report lives.
const Finding* findingOf(const LintReport& r, const std::string& check, const std::string& record) {
    for (const Finding& f : r.findings)
        if (f.check == check && f.record == record)
            return &f;
    return nullptr;
}

} // namespace

TEST_F(LintFolder, SearchIgnoresCaseGoesDownAndPrefersTheShallowestFile) {
    write("deep/er/NPCDATA.TXT", "");
    write("deep/npcdata.txt", "");
    write("b/ItemData.txt", "");
    // Both itemdata files are one level down; at equal depth the expected pick is the one under a,
    // not under b.
    write("a/itemdata.txt", "");
    write(".git/npcpos.txt", ""); // hidden folders are not the server's
    write("npcdata_2x.txt", "");  // not the usual name
    write("npcpos.txt.bak", "");
    // A folder named like a server file is passed over, which leaves npcdata and itemdata as the
    // two files found.
    fs::create_directories(dir / "skilldata.txt"); // a folder is no file
    const ServerFiles files = findServerFiles(dir.string());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("npcdata"), (dir / "deep/npcdata.txt").generic_string());
    EXPECT_EQ(files.at("itemdata"), (dir / "a/itemdata.txt").generic_string());
    // A folder that does not exist and a path naming a file both end the search with
    // ExpectedProblem.
    EXPECT_THROW(findServerFiles((dir / "none").string()), ExpectedProblem);
    EXPECT_THROW(findServerFiles(write("file.txt", "")), ExpectedProblem);
}

TEST_F(LintFolder, LinksOutOfTheFolderAreNotReadAndPathsStayInsideIt) {
    write("outside/npcdata.txt", "npc_begin\twarrior\t1\t[secret]\tlevel=1\tnpc_end\n");
    write("server/data/real_itemdata.txt", "");
    write("server/deep/npcdata.txt", "npc_begin\twarrior\t2\t[mine]\tlevel=1\tnpc_end\n");
    const fs::path server = dir / "server";
    // A relative link resolving inside the server folder is accepted and reported under the link's
    // own path, not its target's.
    fs::create_symlink("data/real_itemdata.txt", server / "itemdata.txt"); // inside: read
    fs::create_symlink(dir / "outside/npcdata.txt", server / "npcdata.txt");
    fs::create_directories(server / "a/b");
    // Three levels up from server/a/b is the test folder, so this relative link also leads outside
    // server.
    fs::create_symlink("../../../outside/npcdata.txt", server / "a/b/npcpos.txt");
    const ServerSearch search = searchServerFolder(server.string());
    ASSERT_EQ(search.files.size(), 2u);
    EXPECT_EQ(search.files.at("itemdata"), (server / "itemdata.txt").generic_string());
    EXPECT_EQ(search.files.at("npcdata"), (server / "deep/npcdata.txt").generic_string());
    // The two refusals are expected in path order, a/b/npcpos.txt before npcdata.txt.
    ASSERT_EQ(search.refused.size(), 2u);
    EXPECT_EQ(search.refused[0].file, (server / "a/b/npcpos.txt").generic_string());
    EXPECT_EQ(search.refused[0].kind, "npcpos");
    EXPECT_EQ(search.refused[1].file, (server / "npcdata.txt").generic_string());
    EXPECT_EQ(search.refused[1].check, "outside-folder");
    // The message names the resolved target, so it is built from the canonical test folder; the
    // temporary folder's path may itself pass through a link.
    EXPECT_EQ(search.refused[1].message, "leads to " + fs::canonical(dir).generic_string() +
                                             "/outside/npcdata.txt, outside the folder; not read");
    // findServerFiles gives the same accepted files as the fuller search, without the refusals.
    EXPECT_EQ(findServerFiles(server.string()), search.files);
    // The refusals are findings; nothing of the linked file was read.
    const LintReport r = lintServer(search, {}, ',');
    size_t refusals = 0;
    for (const Finding& f : r.findings) {
        // The record "secret" exists only in the outside file, so its absence shows that file was
        // never parsed.
        refusals += f.check == "outside-folder";
        EXPECT_NE(f.record, "secret");
    }
    EXPECT_EQ(refusals, 2u);
}

TEST_F(LintFolder, AFolderOrServerFileThatCannotBeReadEndsTheSearchNamingIt) {
    write("npcdata.txt", "");
    // A dangling link whose name is no server file's is never resolved and does not stop the
    // search.
    fs::create_symlink("nowhere.txt", dir / "readme.txt"); // not a server file: not looked at
    EXPECT_EQ(findServerFiles(dir.string()).size(), 1u);

    // With a server file's name the dangling link is resolved, and the failure names it.
    fs::create_symlink("nowhere.txt", dir / "itemdata.txt");
    EXPECT_NE(operationError([&] {
                  searchServerFolder(dir.string());
              }).find("Cannot open file \"" + (dir / "itemdata.txt").generic_string()),
              std::string::npos);
    fs::remove(dir / "itemdata.txt");
    // A link to itself cannot be resolved; the message is only required to contain the file's
    // name.
    fs::create_symlink("itemdata.txt", dir / "itemdata.txt"); // a loop
    EXPECT_NE(operationError([&] { searchServerFolder(dir.string()); }).find("itemdata.txt"),
              std::string::npos);
    fs::remove(dir / "itemdata.txt");
    fs::create_directories(dir / "sub");
    // Opening a FIFO for reading blocks until a writer appears, so the search must reject it as
    // not a regular file without opening it.
    ASSERT_EQ(::mkfifo((dir / "sub/npcpos.txt").c_str(), 0600), 0);
    EXPECT_EQ(operationError([&] { searchServerFolder(dir.string()); }),
              (dir / "sub/npcpos.txt").generic_string() + " is not a regular file");
    fs::remove(dir / "sub/npcpos.txt");

    // Out of descriptors: the folder cannot be listed.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // With the soft limit at 64, the loop below can use up every descriptor, so listing the folder
    // fails for lack of one.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    // Opens /dev/null until open fails, keeping each descriptor so none is free during the search.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        held.push_back(fd);
    const std::string emfile = operationError([&] { searchServerFolder(dir.string()); });
    // The descriptors are released and the limit restored before any expectation, so the rest of
    // the test and gtest's own output can open files again.
    for (const int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // rfind at position 0 tests that the message begins with this prefix.
    EXPECT_EQ(emfile.rfind("Cannot read folder \"" + dir.string() + "\"", 0), 0u) << emfile;

    // A folder whose path is over the system's limit, made one step at a time.
    const std::string step(200, 'd');
    // Each folder is made and opened relative to its parent's descriptor, so no single call is
    // given the whole over-long path.
    std::vector<int> chain{::open(dir.c_str(), O_RDONLY | O_DIRECTORY)};
    // Each step adds 201 bytes; the loop stops once the chain holds 30 descriptors (30 × 201 =
    // 6030), after making 29 nested folders.
    while (chain.size() * (step.size() + 1) < 6000) {
        ASSERT_EQ(::mkdirat(chain.back(), step.c_str(), 0700), 0);
        chain.push_back(::openat(chain.back(), step.c_str(), O_RDONLY | O_DIRECTORY));
    }
    const std::string tooLong = operationError([&] { searchServerFolder(dir.string()); });
    // Walks from the deepest folder up, closing each child's descriptor and removing it from its
    // parent, so every folder is empty when removed.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        ::close(chain[i + 1]);
        ::unlinkat(chain[i], step.c_str(), AT_REMOVEDIR);
    }
    ::close(chain[0]);
    // The message must quote a path ending in a step folder and go on after the closing quote;
    // only its start is printed on failure.
    EXPECT_NE(tooLong.find(step + "\". "), std::string::npos) << tooLong.substr(0, 80);

    // Root reads every folder whatever its mode, so this part only runs for other users.
    if (::geteuid() != 0) {
        write("locked/x.txt", "");
        // With no permissions the folder cannot be listed; the mode is put back before the
        // expectation so TearDown can still remove it.
        fs::permissions(dir / "locked", fs::perms::none);
        const std::string denied = operationError([&] { searchServerFolder(dir.string()); });
        fs::permissions(dir / "locked", fs::perms::owner_all);
        EXPECT_NE(denied.find("locked"), std::string::npos);
    }
}

TEST_F(LintFolder, ANamedPathThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    const std::string fifo = (dir / "npcdata.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // a read would wait for a writer
    // A character device, the FIFO and a directory are each refused with the same message; the
    // FIFO case would hang the test if the file were opened.
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.string()}) {
        SCOPED_TRACE(path);
        try {
            lintServer(ServerFiles{{"npcdata", path}}, {}, ',');
            ADD_FAILURE() << "no error";
        } catch (const ExpectedProblem& e) {
            EXPECT_EQ(std::string(e.what()), path + " is not a regular file");
        }
    }
    // A path that does not exist is also an ExpectedProblem; its message is not checked.
    EXPECT_THROW(lintServer(ServerFiles{{"npcdata", (dir / "none.txt").string()}}, {}, ','),
                 ExpectedProblem);
}

// Case is ignored, and where a name holds more than one kind the longest wins.
TEST(Lint, KindOfANamedFileIsTheLongestKindItsNameHolds) {
    EXPECT_EQ(serverFileKindOf("x/My_NPCDATA_2x.txt"), "npcdata");
    EXPECT_EQ(serverFileKindOf("npc_pch_reference.txt"), "npc_pch");
    EXPECT_EQ(serverFileKindOf("old/skillname-ru.txt"), "skillname");
    EXPECT_EQ(serverFileKindOf("npcdata/readme.txt"), ""); // the folder's name does not count
}

TEST(Lint, LoaderKeepsEachRecordsSourceLine) {
    const TextLines lines =
        splitRecordLines("// head\r\n\r\nnpc_begin\twarrior\t1\t[a]\tlevel=1\tnpc_end\r\n"
                         "other\r\nnpc_begin\twarrior\t2\t[b]\tlevel=2\tnpc_end\r\n");
    Table t;
    const LoadReport report = LoadTable(lines, kNpcMarks, t);
    EXPECT_EQ(report.rowLines, (std::vector<size_t>{2, 4}));
}

// A halt seen while the files are read runs no check: a small server's checks would otherwise all
// finish before the halt is looked at between them, and the run would not say it was halted.
TEST(Lint, AHaltBeforeTheChecksRunsNone) {
    // A Progress whose update returns false asks for a halt at its first report.
    struct Halted : Progress {
        bool update(size_t, size_t) override { return false; }
    } halted;
    const LintReport r = lintServer(findServerFiles(kExamples), {}, ',', &halted);
    EXPECT_TRUE(r.halted);
    EXPECT_TRUE(r.checksRun.empty());
}

TEST(Lint, ExamplesFindingsAreLocatedAtTheirRecordsAndLines) {
    const LintReport r = lintServer(findServerFiles(kExamples), {}, ',');
    // Every file the registry's checks read is among the examples, so each registry entry is
    // expected to run.
    EXPECT_EQ(r.checksRun.size(), checkRegistry().size());
    struct Expect {
        const char* check;
        const char* record;
        const char* file;
        size_t line;
        const char* id;
        const char* message;
    };
    // Each expected finding gives its file relative to the examples, its line and its ID; the two
    // npcpos findings carry an empty ID.
    for (const Expect& e : std::initializer_list<Expect>{
             {"items-exist", "cave_bat", "npcdata.txt", 6, "20005", "  item ghost_blade not found"},
             {"npcgrp", "karik", "npcdata.txt", 4, "20003", "NPC [karik] (20003) not found."},
             {"npc-duplicates", "blue_wolf", "npcdata.txt", 5, "20004",
              "blue_wolf (ID:20004) is a duplicate of blue_wolf(ID:20006)"},
             {"item-duplicates", "wolf_pelt", "itemdata.txt", 14, "73",
              "wolf_pelt (ID:73) is a duplicate of wolf_pelt(ID:1867)"},
             {"monsters-exist", "ghost_wolf", "npcpos.txt", 7, "", "NPC ghost_wolf not found."},
             {"npcpos-npcs", "blue", "npcpos.txt", 8, "", "blue non è stato trovato"},
             {"skill-pch", "s_sonic_blaster1", "skilldata.txt", 5, "9",
              "[s_sonic_blaster1] non è stato trovato"},
         }) {
        SCOPED_TRACE(e.check);
        const Finding* f = findingOf(r, e.check, e.record);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->file, kExamples + "/" + e.file);
        EXPECT_EQ(f->line, e.line);
        EXPECT_EQ(f->id, e.id);
        EXPECT_EQ(f->message, e.message);
    }
    // Sorted by file, then line.
    for (size_t i = 1; i < r.findings.size(); ++i) {
        const Finding& a = r.findings[i - 1];
        const Finding& b = r.findings[i];
        // Findings are expected in file order, then by line within a file, equal lines allowed.
        EXPECT_TRUE(a.file < b.file || (a.file == b.file && a.line <= b.line));
    }
}

TEST_F(LintFolder, OnlyChecksWithTheirInputsRunAndSkippedOnesDoNot) {
    write("npcdata.txt", "npc_begin\twarrior\t1\t[a]\tlevel=1\tnpc_end\n");
    write("npcpos.txt", "npc_begin\t[ghost]\tnpc_end\n");
    const ServerFiles files = findServerFiles(dir.string());
    const LintReport all = lintServer(files, {}, ',');
    // With only npcdata and npcpos present, the expected run list holds just these seven checks.
    EXPECT_EQ(all.checksRun,
              (std::vector<std::string>{"field-order", "npc-duplicates", "drop-numbers",
                                        "drop-group-shares", "monsters-exist", "npcpos-npcs",
                                        "outliers"}));
    // The second argument names checks to skip; they drop out of checksRun while the others keep
    // their order.
    const LintReport some = lintServer(files, {"monsters-exist", "field-order"}, ',');
    EXPECT_EQ(some.checksRun,
              (std::vector<std::string>{"npc-duplicates", "drop-numbers", "drop-group-shares",
                                        "npcpos-npcs", "outliers"}));
    ASSERT_EQ(some.findings.size(), 1u);
    EXPECT_EQ(some.findings[0].line, 1u);
    EXPECT_EQ(some.findings[0].record, "ghost");
}

TEST_F(LintFolder, ACheckEndedByAValueThatDoesNotReadIsAFindingAndTheOthersGoOn) {
    // The ID "x1" cannot be read as a number, so the check reading it ends.
    write("itemdata.txt", "item_begin\tetcitem\tx1\t[a]\titem_type=etcitem\titem_end\n");
    const LintReport r = lintServer(findServerFiles(dir.string()), {}, ',');
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].check, "item-duplicates");
    // It names the record and the cell it could not read, and leads to its line.
    EXPECT_EQ(r.findings[0].line, 1u);
    EXPECT_EQ(r.findings[0].record, "a");
    EXPECT_EQ(r.findings[0].id, "x1");
    EXPECT_EQ(r.findings[0].message,
              "'x1' is not a valid floating point value at row 1, record \"a\", ID x1, column ID");
    // The ended check is still counted among the two checks run.
    EXPECT_EQ(r.checksRun.size(), 2u);
}

// The check grades each finding as it makes it: a wrong amount of an item whose name reads like a
// poor drop is still an error, and a rule's finding keeps the rule's severity whatever it says.
TEST_F(LintFolder, AFindingIsGradedByItsCheckNeverByTheWordsOfItsMessage) {
    std::string npc = "npc_begin\twarrior\t1\t[a]\tlevel=1\tacquire_exp_rate=1\tacquire_sp=1";
    // Adds param_7 through param_17, eleven fields, each set to 0.
    for (int p = 7; p <= 17; ++p)
        npc += "\tparam_" + std::to_string(p) + "=0";
    // The first drop names an item whose name contains "have poor drops", with a minimum of 0 and
    // a chance of 50; the second drops b with a chance of 0.01.
    npc += "\tadditional_make_list={}\tcorpse_make_list={{[have poor drops];0;1;50};{[b];1;1;0.01}}"
           "\tnpc_end\n";
    write("npcdata.txt", npc);
    // The rule's message also contains "have poor drops", yet its finding is expected to keep the
    // rule's own Info severity.
    CustomRule rule{"says-poor",    "npcdata",
                    {"level = 1"},  "{name} have poor drops",
                    Severity::Info, "aethrian-lint.toml:1:1"};
    const LintReport r = lintServer(findServerFiles(dir.string()), {}, ',', nullptr, {}, {rule});
    std::vector<std::pair<std::string, Severity>> graded;
    for (const Finding& f : r.findings)
        graded.emplace_back(f.message, f.severity);
    // The drop entry is graded Error and the low chance Warning, although both messages contain
    // the same words as the Info rule.
    EXPECT_EQ(graded, (std::vector<std::pair<std::string, Severity>>{
                          {"  NPC ID: 1 wrong values in object have poor drops", Severity::Error},
                          {"    info: npc id 1 have poor drops on item b", Severity::Warning},
                          {"a have poor drops", Severity::Info}}));
}

// A check refused for an empty input says so with its own severity: an outliers run refused is
// no more an error than its findings would be.
TEST_F(LintFolder, ARefusedCheckKeepsItsChecksSeverity) {
    // The file holds only a comment, so checks reading npcdata get an empty table and are refused.
    write("npcdata.txt", "// no records yet\n");
    const LintReport r = lintServer(findServerFiles(dir.string()), {}, ',');
    ASSERT_FALSE(r.findings.empty());
    for (const Finding& f : r.findings)
        EXPECT_EQ(f.severity, defaultSeverity(f.check)) << f.check;
    EXPECT_EQ(defaultSeverity("outliers"), Severity::Warning);
}

TEST(LintReport, JsonRoundTripsThroughTheBaselineWhateverTheTextsHold) {
    LintReport r;
    r.files = {{"npcdata", "a \"quoted\"\\path/npcdata.txt"}};
    r.checksRun = {"npcgrp"};
    // Holds a tab, a NUL (joined on after the literal, since a literal would end there), a bell,
    // DEL, two-, three- and four-byte UTF-8, a quote, a backslash and a newline.
    const std::string odd =
        std::string("tab\there, nul ") + '\0' + " bell \x07 del \x7F unicode è ✓ 𝄞 \"q\" \\ \n";
    r.findings.push_back({"npcgrp", "npcdata", r.files["npcdata"], 3, odd, "1", odd});
    r.findings.push_back({"npcgrp", "npcdata", r.files["npcdata"], 0, "", "", "plain"});
    const std::string json = lintJson(r, r.findings, 0);
    EXPECT_NE(json.find("\"line\": null, \"record\": null, \"id\": null"), std::string::npos);
    EXPECT_NE(json.find("\\u0000"), std::string::npos);
    EXPECT_NE(json.find("\\u0007"), std::string::npos);
    size_t suppressed = 0;
    // Read back as a baseline, the report's own JSON suppresses both of its findings.
    EXPECT_TRUE(newFindings(r, readBaseline(json), suppressed).empty());
    EXPECT_EQ(suppressed, 2u);
    // Valid four-byte UTF-8 is passed through unescaped.
    EXPECT_EQ(jsonString("\xF0\x9D\x84\x9E"), "\"\xF0\x9D\x84\x9E\"");
    // Backspace and form feed as the first reports wrote them, next to an escaped backslash.
    EXPECT_EQ(jsonString("\b\f\\b\x7f\xc2\x85"), "\"\\u0008\\u000c\\\\b\\u007f\\u0085\"");
}

namespace {

// Names from someone else's folder, and messages quoting their records.
LintReport hostileReport() {
    LintReport r;
    // The file name holds a newline, a terminal title escape ending in a bell, a carriage return
    // and the two-byte UTF-8 form of a C1 control.
    r.files = {{"npcdata", "srv/x\n/npcdata.txt:1: npcgrp: fake\x1b]0;owned\x07\r\xc2\x9b"
                           "2J"},
               {"npcpos", "srv/bad\xff\xfe\xc3/npcpos.txt"}};
    r.checksRun = {"npcgrp"};
    // A truncated UTF-8 sequence, an ESC and DEL in a message, and invalid bytes in file names are
    // also used.
    r.findings = {{"npcgrp", "npcdata", r.files["npcdata"], 3, "a\xc3", "1", "m\x1b[2J\x7f\t."},
                  {"npcpos-npcs", "npcpos", r.files["npcpos"], 2, "", "", "\\xff \xe2\x80"},
                  {"outside-folder", "itemdata", "srv/\xfflink/itemdata.txt", 0, "", "",
                   "leads to /home/\xfe, outside the folder; not read"}};
    return r;
}

} // namespace

TEST(LintReport, TextShowsEveryControlAndBrokenByteEscapedOneFindingALine) {
    const LintReport r = hostileReport();
    const std::string text = lintText(r, r.findings, 0);
    size_t lines = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Only newline and tab may appear raw; every other byte below 0x20, and 0x7F, must be
        // escaped.
        EXPECT_TRUE(c == '\n' || c == '\t' || (u >= 0x20 && u != 0x7F)) << static_cast<int>(u);
        lines += c == '\n';
    }
    // One line per finding plus the summary line, so newlines inside names cannot make extra
    // lines.
    EXPECT_EQ(lines, r.findings.size() + 1);
    EXPECT_TRUE(isValidUtf8(text));
    // The C1 control is escaped byte by byte as \xc2\x9b even though it is valid UTF-8, while the
    // tab in the message stays raw.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "srv/x\\x0a/npcdata.txt:1: npcgrp: fake\\x1b]0;owned\\x07\\x0d\\xc2\\x9b2J:3: "
              "npcgrp: m\\x1b[2J\\x7f\t.");
}

TEST(LintReport, JsonIsValidWhateverBytesNamesHoldAndReadsBackAsABaseline) {
    const LintReport r = hostileReport();
    const std::string json = lintJson(r, r.findings, 0);
    EXPECT_TRUE(isValidUtf8(json));
    for (const char c : json) // line breaks between members only; C1 as \u0080-\u009f
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    EXPECT_EQ(json.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(json.find("\\u001b]0;owned\\u0007\\r\\u009b2J"), std::string::npos);
    // Invalid bytes in a file name appear as the text \xff, whose backslash JSON doubles.
    EXPECT_NE(json.find("srv/bad\\\\xff\\\\xfe\\\\xc3/npcpos.txt"), std::string::npos);
    // Each finding, also the one whose file was not read, is known to the report's own baseline,
    // also when the report was saved with a byte-order mark.
    for (const std::string& saved : {json, "\xEF\xBB\xBF" + json}) {
        size_t suppressed = 0;
        EXPECT_TRUE(newFindings(r, readBaseline(saved), suppressed).empty());
        EXPECT_EQ(suppressed, r.findings.size());
    }
}

TEST(LintReport, BaselineIgnoresLinesAndFolderButCountsEachKnownFindingOnce) {
    // An earlier report, made in another folder, with one finding now on another line.
    const std::string earlier = R"({"files": {"npcdata": "old/npcdata.txt"}, "findings": [
        {"check": "npcgrp", "file": "old/npcdata.txt", "line": 9, "record": "a", "id": "1", "message": "m"},
        {"check": "npcgrp", "file": "elsewhere.txt", "line": 1, "record": "b", "id": null, "message": "m"}],
        "summary": {"checks": {"npcgrp": 2}, "total": 2, "suppressed": 0}})";
    LintReport now;
    now.files = {{"npcdata", "new/npcdata.txt"}};
    now.checksRun = {"npcgrp"};
    now.findings = {{"npcgrp", "npcdata", "new/npcdata.txt", 2, "a", "1", "m"},
                    {"npcgrp", "npcdata", "new/npcdata.txt", 5, "a", "1", "m"},
                    {"npcgrp", "npcdata", "new/npcdata.txt", 7, "b", "2", "m"},
                    {"npcpos-npcs", "npcdata", "new/npcdata.txt", 2, "a", "1", "m"}};
    size_t suppressed = 0;
    size_t stale = 0;
    // A baseline entry matches on check, record, ID and message, not on line or folder.
    const std::vector<Finding> shown = newFindings(now, readBaseline(earlier), suppressed, &stale);
    // Only the first of the two equal "a" findings is suppressed; b's entry has a null ID and
    // another file, and npcpos-npcs is a different check.
    EXPECT_EQ(suppressed, 1u);
    EXPECT_EQ(stale, 1u); // b's entry names a file no longer read
    const std::vector<Finding> known = knownFindings(now, readBaseline(earlier));
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].line, 2u);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].line, 5u); // the second of two equal findings is new
    // Shown findings keep their order; the summary counts checks run, findings shown per check,
    // and those suppressed.
    EXPECT_EQ(
        lintText(now, shown, suppressed),
        "new/npcdata.txt:5: npcgrp: m\nnew/npcdata.txt:7: npcgrp: m\nnew/npcdata.txt:2: "
        "npcpos-npcs: m\n"
        "lint: 1 checks run, 3 findings (npcgrp 2, npcpos-npcs 1), 1 suppressed by the baseline\n");
}

TEST(LintReport, AnythingButAReportIsRefusedAsABaseline) {
    // Covers empty and blank text, truncation, wrong top-level or member types, trailing text,
    // malformed numbers, escapes and literals, a raw newline in a string, an unquoted key, and
    // 100000 nested brackets, which must also end in ExpectedProblem.
    for (const std::string& bad :
         std::initializer_list<std::string>{"",
                                            "   ",
                                            "{",
                                            "[]",
                                            "null",
                                            "{\"findings\": {}}",
                                            "{\"findings\": [1]}",
                                            "{\"findings\": [{\"check\": 3}]}",
                                            "{\"files\": [], \"findings\": []}",
                                            "{\"findings\": []} x",
                                            "{\"findings\": [01]}",
                                            "{\"findings\": [\"\\x\"]}",
                                            "{\"findings\": [\"\\u12\"]}",
                                            "{\"findings\": [\"a\nb\"]}",
                                            "{\"findings\": [-]}",
                                            "{\"findings\": [1.]}",
                                            "{\"findings\": [tru]}",
                                            "{\"findings\": [,]}",
                                            "{\"findings\": [\"open]}",
                                            "{findings: []}",
                                            std::string(100000, '[')}) {
        SCOPED_TRACE(bad.substr(0, 40));
        EXPECT_THROW(readBaseline(bad), ExpectedProblem);
    }
    // Members the reader does not use are skipped whatever their JSON type, including a surrogate
    // pair escape.
    EXPECT_TRUE(readBaseline("{\"findings\": [], \"extra\": [1.5e3, true, false, null, {\"a\": "
                             "\"\\ud834\\udd1e\"}]}")
                    .entries.empty());
}

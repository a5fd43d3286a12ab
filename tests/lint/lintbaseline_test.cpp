// The baseline across runs: findings keep their identity whatever the order of the records, and
// an update keeps what the run did not look for.
#include "lint/lint.h"
#include "lint/lintconfig.h"
#include "lint/lintformats.h"
#include "lint/lintreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out(1);
    for (const char c : line)
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

std::string joined(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields)
        out += (out.empty() ? "" : "\t") + f;
    return out;
}

// The first record line of an example file, as the template of generated records.
std::vector<std::string> templateOf(const std::string& file) {
    std::ifstream in(kExamples + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("npc_begin", 0) == 0 || line.rfind("item_begin", 0) == 0)
            return fieldsOf(line);
    return {};
}

// A server with a finding of every kind that names records: names and IDs shared by two and by
// three records, drops of missing items and of wrong amounts, items nobody drops, NPCs placed
// but missing, an experience far above its neighbours', fields out of order. Each file's first
// record comes first by name and by ID too, so sorting keeps the record field order compares with.
struct Server {
    std::vector<std::string> npcs, items, npcpos, npcgrp;
};

Server generatedServer(std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Server s;
    const std::vector<std::string> npc = templateOf("npcdata.txt");
    const std::vector<std::string> item = templateOf("itemdata.txt");
    for (int i = 0; i < 40; ++i) {
        std::vector<std::string> f = item;
        f[2] = std::to_string(i == 0 ? 1 : 100 + (i >= 7 && i <= 9 ? 7 : i)); // 107 three times
        f[3] = "[" + (i == 0 ? std::string("aa_first") : "item_" + std::to_string(i % 31)) + "]";
        s.items.push_back(joined(f));
    }
    for (int i = 0; i < 70; ++i) {
        std::vector<std::string> f = npc;
        const int n = i == 0 ? 0 : (i % 23 == 5 ? 4 : i); // npc_4 four times
        f[1] = i % 3 ? "warrior" : "wizard";
        f[2] = std::to_string(i == 0 ? 1000 : (i == 11 || i == 12 ? 2011 : 2000 + i));
        f[3] = "[" + (i == 0 ? std::string("aa_first") : "npc_" + std::to_string(n)) + "]";
        f[4] = "level=" + std::to_string(20 + pick(3));
        f[5] = "acquire_exp_rate=" + std::to_string(i == 33 ? 900000 : 100 + pick(20));
        f[19] = "corpse_make_list={{[item_" + std::to_string(pick(45)) + "];" +
                std::to_string(pick(4)) + ";3;" + (pick(5) ? "50" : "0.05") + "}}";
        if (i == 20 || i == 50)
            std::swap(f[5], f[6]);
        s.npcs.push_back(joined(f));
        if (pick(2))
            s.npcpos.push_back("npc_begin\t[npc_" + std::to_string(pick(80)) + "]\tnpc_end");
        if (pick(3))
            s.npcgrp.push_back("npcgrp_begin\tnpc_id=" + f[2] + "\tnpc_name=" + f[3] +
                               "\tnpcgrp_end");
    }
    return s;
}

void write(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines)
        out << l << "\r\n";
}

// Every file's records after the first, rearranged by `order`.
Server rearranged(Server s, const std::function<void(std::vector<std::string>&)>& order) {
    for (auto* lines : {&s.npcs, &s.items, &s.npcpos, &s.npcgrp}) {
        std::vector<std::string> rest(lines->begin() + 1, lines->end());
        order(rest);
        lines->resize(1);
        lines->insert(lines->end(), rest.begin(), rest.end());
    }
    return s;
}

class LintRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-baseline-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    LintReport lint(const Server& s) {
        write(dir / "npcdata.txt", s.npcs);
        write(dir / "itemdata.txt", s.items);
        write(dir / "npcpos.txt", s.npcpos);
        write(dir / "npcgrp.txt", s.npcgrp);
        return lintServer(searchServerFolder(dir.string()), {}, ',');
    }
    fs::path dir;
};

// The fingerprints, and the names JUnit gives the tests, which a CI server tracks them by.
std::multiset<std::string> fingerprintsOf(const LintReport& r) {
    const std::vector<std::string> fps = findingFingerprints(r.findings);
    std::multiset<std::string> out(fps.begin(), fps.end());
    const std::string junit = lintJunit(r, r.findings);
    for (size_t at = junit.find("<testcase "); at != std::string::npos;
         at = junit.find("<testcase ", at + 1))
        out.insert(junit.substr(at, junit.find('>', at) - at));
    return out;
}

} // namespace

TEST_F(LintRuns, ShuffledOrSortedRecordsKeepEveryFindingsIdentity) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const Server server = generatedServer(seed);
        const LintReport before = lint(server);
        std::map<std::string, size_t> perCheck;
        for (const Finding& f : before.findings)
            ++perCheck[f.check];
        for (const char* check :
             {"npc-duplicates", "item-duplicates", "field-order", "items-exist",
              "items-not-dropped", "drop-numbers", "npcpos-npcs", "npcgrp", "outliers"})
            EXPECT_GT(perCheck[check], 0u) << check; // the server finds what the test moves
        const Baseline baseline = readBaseline(lintJson(before, before.findings, 0));
        std::mt19937 random(seed);
        const std::vector<std::function<void(std::vector<std::string>&)>> orders{
            [&](std::vector<std::string>& v) { std::shuffle(v.begin(), v.end(), random); },
            [](std::vector<std::string>& v) { std::sort(v.begin(), v.end()); },
            [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); }};
        for (size_t k = 0; k < orders.size(); ++k) {
            SCOPED_TRACE(k);
            const LintReport after = lint(rearranged(server, orders[k]));
            size_t suppressed = 0, stale = 0;
            const std::vector<Finding> fresh = newFindings(after, baseline, suppressed, &stale);
            EXPECT_TRUE(fresh.empty()) << fresh.front().check << ": " << fresh.front().message;
            EXPECT_EQ(stale, 0u);
            EXPECT_EQ(suppressed, before.findings.size());
            EXPECT_EQ(fingerprintsOf(after), fingerprintsOf(before));
        }
    }
}

// A baseline written before findings carried an identity is still read, by check, file, record
// and message.
TEST(LintBaseline, AReportWithoutIdentitiesStillMatchesByItsFields) {
    LintReport r;
    r.files = {{"npcdata", "srv/npcdata.txt"}};
    r.checksRun = {"npcgrp"};
    r.findings = {{"npcgrp", "npcdata", "srv/npcdata.txt", 4, "karik", "20003", "NPC missing"},
                  {"npcgrp", "npcdata", "srv/npcdata.txt", 9, "orc", "20009", "NPC missing"}};
    const std::string old = R"({"files": {"npcdata": "old/npcdata.txt"}, "findings": [
        {"check": "npcgrp", "file": "old/npcdata.txt", "line": 2, "record": "karik", "id": "1",
         "message": "NPC missing"}]})";
    size_t suppressed = 0, stale = 0;
    const std::vector<Finding> fresh = newFindings(r, readBaseline(old), suppressed, &stale);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].record, "orc");
    EXPECT_EQ(stale, 0u);
}

// An update of the baseline by a run that skipped checks, or ignored them for a file, keeps their
// entries as they were; only what the run looked for and did not find is gone.
TEST(LintBaseline, AnUpdateKeepsTheEntriesOfChecksThatDidNotLook) {
    LintReport full;
    full.root = "srv";
    full.files = {{"npcdata", "srv/npcdata.txt"}, {"npcpos", "srv/npcpos.txt"}};
    full.checksRun = {"npcgrp", "drop-numbers", "npcpos-npcs"};
    const auto finding = [](const char* check, const char* kind, const char* record) {
        return Finding{check, kind, std::string("srv/") + kind + ".txt", 3, record, "", "m"};
    };
    full.findings = {finding("npcgrp", "npcdata", "a"), finding("drop-numbers", "npcdata", "b"),
                     finding("drop-numbers", "npcdata", "fixed"),
                     finding("npcpos-npcs", "npcpos", "c")};
    const Baseline old = readBaseline(lintJson(full, full.findings, 0));

    // Today: npcgrp skipped, npcpos-npcs ignored for npcpos, "fixed" fixed, npcpos named elsewhere.
    const LintConfig config = readLintConfig(
        "ignore = [\"npcgrp\"]\n[[per-path]]\npath = \"*npcpos.txt\"\nignore = [\"npcpos-npcs\"]\n",
        "cfg.toml");
    LintReport today = full;
    today.files["npcpos"] = "srv/moved/npcpos.txt";
    today.checksRun = {"drop-numbers", "npcpos-npcs"};
    today.findings = {finding("drop-numbers", "npcdata", "b")};
    const LookedFor looked = [&](const Finding& f) { return lookedFor(config, today, f); };
    size_t gone = 0;
    const Baseline updated =
        readBaseline(updatedBaseline(today, today.findings, old, looked, &gone));
    EXPECT_EQ(gone, 1u); // "fixed"
    std::vector<std::string> kept;
    for (const BaselineEntry& e : updated.entries)
        kept.push_back(e.finding.check + " " + e.finding.record + " " + e.finding.file);
    EXPECT_EQ(kept, (std::vector<std::string>{"drop-numbers b srv/npcdata.txt",
                                              "npcgrp a srv/npcdata.txt",
                                              "npcpos-npcs c srv/moved/npcpos.txt"}));
    // The next full run finds nothing new and nothing stale.
    full.files = today.files;
    full.findings.pop_back();
    full.findings.push_back(finding("npcpos-npcs", "npcpos", "c"));
    full.findings.back().file = "srv/moved/npcpos.txt";
    full.findings.erase(full.findings.begin() + 2); // "fixed" stays fixed
    size_t suppressed = 0, stale = 0;
    EXPECT_TRUE(newFindings(full, updated, suppressed, &stale).empty());
    EXPECT_EQ(stale, 0u);
    // Without a configuration every entry was looked for: the skipped ones count as stale.
    (void)newFindings(today, old, suppressed, &stale);
    EXPECT_EQ(stale, 3u);
    (void)newFindings(today, old, suppressed, &stale, looked);
    EXPECT_EQ(stale, 1u);
}

// A finding whose message names a path (an empty input, a refused link's target) keeps its
// identity when the folder is given another way or lies elsewhere, as on a CI machine.
TEST_F(LintRuns, IdentitiesDoNotDependOnWhereTheFolderLies) {
    fs::create_directories(dir / "a" / "srv");
    fs::create_directories(dir / "b" / "deeper" / "srv");
    for (const fs::path& root : {dir / "a", dir / "b" / "deeper"}) {
        fs::copy_file(kExamples + "/npcdata.txt", root / "srv" / "npcdata.txt");
        std::ofstream(root / "srv" / "npcname.txt") << "\n";
        std::ofstream(root / "outside.txt") << "x\n";
        fs::create_symlink("../outside.txt", root / "srv" / "npcgrp.txt");
    }
    const auto identities = [](const std::string& folder) {
        std::multiset<std::string> out;
        for (const Finding& f : lintServer(searchServerFolder(folder), {}, ',').findings)
            if (f.check == "npcname" || f.check == "outside-folder")
                out.insert(f.check + " " + findingIdentity(f));
        return out;
    };
    const std::multiset<std::string> here = identities((dir / "a" / "srv").string());
    EXPECT_EQ(here.size(), 2u);
    EXPECT_EQ(identities((dir / "b" / "deeper" / "srv").string() + "/"), here);
}

// The merge driver on files: the result in OURS's form, and the output written only in place.
#include "app/errors.h"
#include "records/text/textdecode.h"
#include "vcs/merge.h"
#include "vcs/textform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own scratch folder, named from the process ID and the test
// name, so separate tests and parallel runs never share files; TearDown deletes the folder and
// everything in it.
class MergeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-mergefiles-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the bytes in binary mode, so no newline is translated, and returns the full path that
    // callers pass straight to mergeFiles.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Reads the whole file back as raw bytes, so comparisons see encoding marks and CR bytes
    // exactly as written.
    std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

// `text` (lines ending in LF, UTF-8) as a file holds it, written here independently of the merge.
std::string bytesOf(std::string text, TextEncoding encoding, std::string_view eol, bool final) {
    // Each LF becomes the requested line end; for example, "x\ny\n" with eol "\r\n" gives
    // "x\r\ny\r\n".
    std::string lines;
    for (char c : text) {
        if (c == '\n')
            lines.append(eol);
        else
            lines += c;
    }
    // Without a final line end, the last eol is cut off, which assumes `text` ends in LF, as every
    // caller's text does.
    if (!final)
        lines.resize(lines.size() - eol.size());
    switch (encoding) {
    case TextEncoding::Utf8:
        return lines;
    case TextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + lines;
    case TextEncoding::Utf16LE:
        return encodeUtf16LE(lines, true);
    // UTF-16BE is made by swapping each byte pair of the little-endian encoding.
    case TextEncoding::Utf16BE: {
        std::string units = encodeUtf16LE(lines, true);
        for (size_t i = 0; i + 1 < units.size(); i += 2)
            std::swap(units[i], units[i + 1]);
        return units;
    }
    // Windows-1252 breaks out to the loop below, which turns the one two-byte sequence into a
    // single byte and copies every other byte, so only ASCII plus that character is handled.
    case TextEncoding::Windows1252:
        break;
    }
    std::string out; // the test texts' only character beyond ASCII is "é"
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines.compare(i, 2, "\xC3\xA9") == 0) {
            out += '\xE9';
            ++i;
        } else {
            out += lines[i];
        }
    }
    return out;
}

std::string npc(const std::string& id, const std::string& name, const std::string& exp,
                const std::string& sp) {
    return "npc_begin\twarrior\t" + id + "\t[" + name + "]\tlevel=5\tacquire_exp_rate=" + exp +
           "\tacquire_sp=" + sp + "\tnpc_end\n";
}

} // namespace

// The five cases mix encodings, line ends and final line ends across the sides; the expected bytes
// always use OURS's three choices, whatever BASE and THEIRS used.
TEST_F(MergeFiles, TheResultKeepsOursEncodingMarkAndLineEnds) {
    using E = TextEncoding;
    // Ours changes the first record, theirs the second; the comment line carries odd bytes.
    const std::string note = "// caf\xC3\xA9\n";
    // Ours changes the exp rate of record 1 and theirs the sp of record 2, so the merge combines
    // both with no conflict.
    const std::string base = note + npc("1", "a", "1", "1") + npc("2", "b", "1", "1");
    const std::string ours = note + npc("1", "a", "2", "1") + npc("2", "b", "1", "1");
    const std::string theirs = note + npc("1", "a", "1", "1") + npc("2", "b", "1", "3");
    const std::string merged = note + npc("1", "a", "2", "1") + npc("2", "b", "1", "3");
    struct Side {
        E encoding;
        std::string_view eol;
        bool final;
    };
    struct Case {
        Side base, ours, theirs;
    } cases[] = {
        {{E::Utf8, "\n", true}, {E::Utf8, "\n", true}, {E::Utf8, "\n", true}},
        {{E::Utf16LE, "\r\n", true}, {E::Utf8Bom, "\r\n", true}, {E::Utf8, "\n", true}},
        {{E::Utf8, "\n", true}, {E::Utf16BE, "\r", false}, {E::Utf16LE, "\r\n", true}},
        {{E::Windows1252, "\n", true}, {E::Windows1252, "\r\n", false}, {E::Utf8, "\r", true}},
        {{E::Utf8Bom, "\n", true}, {E::Utf16LE, "\n", true}, {E::Windows1252, "\r\n", false}},
    };
    for (const Case& c : cases) {
        const std::string out = (dir / "out.txt").string();
        const FileMerge r = mergeFiles(
            write("base.txt", bytesOf(base, c.base.encoding, c.base.eol, c.base.final)),
            write("ours.txt", bytesOf(ours, c.ours.encoding, c.ours.eol, c.ours.final)),
            write("theirs.txt", bytesOf(theirs, c.theirs.encoding, c.theirs.eol, c.theirs.final)),
            out);
        // A clean merge must report neither conflicts nor notes.
        EXPECT_TRUE(r.conflicts.empty() && r.notes.empty());
        // The failure message names OURS's encoding and its line-end length (1 for LF or CR, 2 for
        // CRLF) to identify the failing case.
        EXPECT_EQ(read(out), bytesOf(merged, c.ours.encoding, c.ours.eol, c.ours.final))
            << encodingName(c.ours.encoding) << " " << c.ours.eol.size();
    }
}

TEST_F(MergeFiles, WhatOursCannotTellOrHoldComesFromTheOtherSides) {
    // An empty OURS (both sides added the file, ours empty): THEIRS's form.
    const std::string text = npc("1", "a", "1", "1");
    // THEIRS uses UTF-16BE with CR, a form no default would produce, so byte equality below shows
    // the output took THEIRS's form.
    const std::string theirsBytes = bytesOf(text, TextEncoding::Utf16BE, "\r", true);
    const std::string out = (dir / "out.txt").string();
    FileMerge r = mergeFiles(write("base.txt", ""), write("ours.txt", ""),
                             write("theirs.txt", theirsBytes), out);
    EXPECT_EQ(read(out), theirsBytes);
    // A Windows-1252 OURS cannot hold the name theirs gave: UTF-8, which keeps OURS's ASCII bytes,
    // and a note says so.
    const std::string base = npc("1", "a", "1", "1") + npc("2", "b", "1", "1");
    r = mergeFiles(
        write("base.txt", base),
        write("ours.txt",
              bytesOf("// caf\xC3\xA9\n" + base, TextEncoding::Windows1252, "\r\n", true)),
        write("theirs.txt", npc("1", "a", "1", "1") + npc("2", "\xE6\x97\xA5", "1", "1")), out);
    // The expected output keeps OURS's CRLF ends and its comment, but in UTF-8.
    EXPECT_EQ(read(out), bytesOf("// caf\xC3\xA9\n" + npc("1", "a", "1", "1") +
                                     npc("2", "\xE6\x97\xA5", "1", "1"),
                                 TextEncoding::Utf8, "\r\n", true));
    // ASSERT stops the test before notes[0] is read if no note came back.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "note: OURS is Windows-1252, which cannot hold every character of the "
                          "merge: written as UTF-8");
}

TEST_F(MergeFiles, TheOutputIsWrittenInPlaceNeverThroughALink) {
    const std::string text = npc("1", "a", "1", "1");
    const std::string base = write("base.txt", text), theirs = write("theirs.txt", text);
    fs::create_directories(dir / "elsewhere");
    const std::string secret = write("elsewhere/secret.txt", "secret");
    // OURS equals BASE, so the merge itself cannot fail; only the write to `out` is tested. The
    // check passes on an OperationError with the exact message, and fails if nothing is thrown.
    const auto refused = [&](const std::string& out, const std::string& why) {
        try {
            mergeFiles(base, base, theirs, out);
        } catch (const OperationError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + out + "\". " + why);
            return;
        }
        ADD_FAILURE() << out << " was written";
    };
    const std::string link = (dir / "link.txt").string();
    const std::string kLink =
        "It is a symbolic link: the merge writes the file it is given, never through a link";
    // A link to an existing file, a dangling link and a link to a folder are each refused with the
    // same message.
    fs::create_symlink(secret, link);
    refused(link, kLink);
    fs::remove(link);
    fs::create_symlink(dir / "elsewhere" / "new.txt", link); // dangling
    refused(link, kLink);
    fs::remove(link);
    fs::create_directory_symlink(dir / "elsewhere", link);
    refused(link, kLink);
    // After the three refusals, the target is unchanged, nothing was created through the dangling
    // link, and the link itself was not replaced.
    EXPECT_EQ(read(secret), "secret");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "new.txt"));
    EXPECT_TRUE(fs::is_symlink(link));

    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    refused(fifo, "Not a regular file");
    refused((dir / "elsewhere").string(), "Is a directory");

    // A file the user may not write, in a folder they may, stays as it is (root may write it:
    // checked as nobody).
    const std::string locked = write("locked.txt", "old");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    // The folder is made writable, so only the file's own mode can refuse the write.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    // The merge runs in a child process, so dropping privileges does not affect the rest of the
    // test. Exit 0 means a Permission denied refusal, 2 another error, 1 a completed write, and 3
    // a failed setuid.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(3);
        try {
            mergeFiles(base, base, theirs, locked);
        } catch (const OperationError& e) {
            ::_exit(std::string(e.what()).ends_with("Permission denied") ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An abnormal exit maps to 100, so it fails the check as well.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 100, 0);
    // Even after a refusal, the file must still hold its old contents.
    EXPECT_EQ(read(locked), "old");
}

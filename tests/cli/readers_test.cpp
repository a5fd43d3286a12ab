// Every command that reads record files reads them as the editor's load does: one decoding for
// them all, so a file means the same to each whatever its encoding. Each command's output on the
// file in UTF-8 with and without a mark, UTF-16 of either byte order and Windows-1252 must be its
// output on the plain UTF-8 file (a name holds a letter outside ASCII, which each encodes its way).
#include "cli/command.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

// The code points of UTF-8 text of one to three bytes a character (all this test writes).
std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : b & 0x0F;
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

std::string utf16be(const std::string& utf8) {
    std::string out = "\xFE\xFF";
    for (const char32_t c : codePoints(utf8)) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

std::string windows1252(const std::string& utf8) {
    std::string out;
    for (const char32_t c : codePoints(utf8))
        out += static_cast<char>(c); // Latin-1 letters only: the same code in Windows-1252
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(RecordReaders, EveryCommandReadsARecordFileAlikeInEveryEncoding) {
    std::ifstream in(std::string(AETHRIAN_SOURCE_DIR) + "/examples/npcdata.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = replaced(text, "[porta]", "[port\xC3\xA9]");
    ASSERT_NE(text.find("\xC3\xA9"), std::string::npos);
    const std::vector<std::pair<std::string, std::string>> encodings = {
        {"utf8", text},
        {"utf8-mark", "\xEF\xBB\xBF" + text},
        {"utf16le", encodeUtf16LE(text, true)},
        {"utf16be", utf16be(text)},
        {"windows1252", windows1252(text)},
    };
    // FILE is the file, DIR its folder (a server folder for the lint and the recipe), OUT a file
    // a command writes; its bytes count as output too.
    const std::vector<std::string> commands = {
        "select FILE",
        "check duplicates npc FILE",
        "check drop-numbers FILE",
        "compare npc FILE FILE --x-rate",
        "textconv FILE",
        "pch generate npc FILE -o OUT",
        "convert npc FILE -o OUT",
        "lint DIR",
        "apply DIR/tuning.toml --in DIR --dry-run",
    };
    const fs::path root =
        fs::temp_directory_path() / ("aeth-readers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        std::string expected;
        for (const auto& [name, bytes] : encodings) {
            SCOPED_TRACE(name);
            const fs::path dir = root / name;
            fs::create_directories(dir);
            std::ofstream(dir / "npcdata.txt", std::ios::binary) << bytes;
            std::ofstream(dir / "tuning.toml") << "recipe = 1\n[[step]]\nfile = \"npcdata\"\n"
                                                  "change = { column = \"acquire_sp\", add = 1 }\n";
            std::vector<std::string> args;
            std::istringstream words(command);
            for (std::string w; words >> w;)
                args.push_back(
                    replaced(replaced(replaced(w, "FILE", (dir / "npcdata.txt").string()), "DIR",
                                      dir.string()),
                             "OUT", (dir / "out.txt").string()));
            std::ostringstream out, err;
            const int rc = cli::run(args, out, err);
            std::string seen = "exit " + std::to_string(rc) + "\n" + out.str() + err.str();
            if (fs::exists(dir / "out.txt"))
                seen += readFileBytes((dir / "out.txt").string());
            // textconv names the file's form first, which is what differs.
            if (seen.find("file form: ") != std::string::npos)
                seen.erase(seen.find("file form: "), seen.find('\n', seen.find("file form: ")) -
                                                         seen.find("file form: ") + 1);
            seen = replaced(seen, dir.string(), "DIR");
            if (expected.empty()) {
                expected = seen;
                EXPECT_NE(rc, 2) << seen; // findings are 1; an error would compare alike
            } else {
                EXPECT_EQ(seen, expected);
            }
            fs::remove_all(dir);
        }
    }
    fs::remove_all(root);
}

/*
 * Tests the text layer: decoding file bytes to UTF-8 together with the encoding they were found
 * in, encoding text back, splitting record lines and pane lines, converting to CR LF pane text,
 * taking character windows, and reading and writing files. Several tests check one routine against
 * another, or against a byte-at-a-time reference, on random input from fixed seeds, and report the
 * failing round so it can be replayed. The helpers build UTF-16 bytes with a byte order mark, copy
 * record lines into owned strings, and make a temporary folder per test, which each file test
 * removes at its end.
 */
#include "app/errors.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace aethrian;

namespace {

// Copies each line of the TextLines into an owned string, so results compare directly with
// vector<string> literals.
std::vector<std::string> linesOf(const std::string& text) {
    TextLines lines = splitRecordLines(text);
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i)
        out.emplace_back(lines[i]);
    return out;
}

// Writes the mark, then each code unit in the chosen byte order. For example, u'é' (0x00E9)
// becomes E9 00 little-endian or 00 E9 big-endian. Surrogate pairs are written as the two units
// the u16string already holds.
std::string utf16(const std::u16string& s, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : s) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
    }
    return out;
}

// The folder name carries the process id and the running test's name, so tests and concurrent runs
// never share a folder. It may only be called inside a running test, because it reads
// current_test_info.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("aeth-text-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(DecodeText, ByteOrderMarksAndFallbacks) {
    // With either mark, the result is the same UTF-8: a (1 byte), é (C3 A9) and 中 (E4 B8 AD).
    EXPECT_EQ(decodeText(utf16(u"a\u00e9\u4e2d", true)).text, "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(decodeText(utf16(u"a\u00e9\u4e2d", false)).text, "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(decodeText("\xEF\xBB\xBFx\xC3\xA9").text, "x\xC3\xA9");
    EXPECT_EQ(decodeText("x\xC3\xA9").encoding, TextEncoding::Utf8);
    // Not UTF-8: Windows-1252, where 0x80 is the euro sign.
    const DecodedText cp = decodeText("x\xE9\x80");
    EXPECT_EQ(cp.encoding, TextEncoding::Windows1252);
    EXPECT_EQ(cp.text, "x\xC3\xA9\xE2\x82\xAC");
}

TEST(DecodeText, MalformedUtf16BecomesReplacement) {
    // Lone high surrogate, then an odd trailing byte.
    std::string bytes = utf16(u"a", true) + std::string("\x00\xD8", 2) + "b";
    EXPECT_EQ(decodeText(bytes).text, "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // The surrogate pair D83D DE00 decodes to one four-byte character, not to two replacements.
    EXPECT_EQ(decodeText(utf16(u"\U0001F600", true)).text, "\xF0\x9F\x98\x80");
}

TEST(EncodeUtf16, RoundTripsEveryPlane) {
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n";
    // Covers one-, two-, three- and four-byte UTF-8 and a CR LF in one round trip.
    EXPECT_EQ(decodeText(encodeUtf16LE(text, true)).text, text);
}

TEST(SplitRecordLines, LineEnds) {
    using V = std::vector<std::string>;
    // CR LF, LF and a lone CR each end a line. A line end at the very end adds no empty line.
    EXPECT_EQ(linesOf("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(linesOf("a\r\n"), (V{"a"}));
    // A U+2028 right after a CR LF or an LF is absorbed into that line end. On its own it is a
    // separator. After a lone CR it is a second break, which leaves an empty line.
    EXPECT_EQ(linesOf("a\r\n\xE2\x80\xA8"
                      "b"),
              (V{"a", "b"}));
    EXPECT_EQ(linesOf("a\n\xE2\x80\xA8"
                      "b"),
              (V{"a", "b"}));
    EXPECT_EQ(linesOf("a\xE2\x80\xA8"
                      "b"),
              (V{"a", "b"}));
    EXPECT_EQ(linesOf("a\r\xE2\x80\xA8"
                      "b"),
              (V{"a", "", "b"}));
    EXPECT_EQ(linesOf("a\n\nb"), (V{"a", "", "b"}));
    // A NUL does not end a line. It stays inside the line.
    EXPECT_EQ(linesOf(std::string("a\nb\0c\nd", 7)), (V{"a", std::string("b\0c", 3), "d"}));
    // The lines are "a", "", "b\0\0" and "c"; the length of 10 cuts off the final NUL. The first
    // line holding a NUL is the third, so the numbering starts at 1, and 0 means no line holds
    // one.
    EXPECT_EQ(splitRecordLines(std::string("a\r\n\r\nb\0\0\nc\0", 10)).firstNulLine(), 3u);
    EXPECT_EQ(splitRecordLines(std::string("\0", 1)).firstNulLine(), 1u);
    EXPECT_EQ(splitRecordLines("a\nb").firstNulLine(), 0u);
    EXPECT_EQ(linesOf(""), V{});
}

// The splitters skip eight bytes at a time: line ends at every offset of a word, and the three
// bytes of U+2028 across two words, must split as a byte at a time does.
TEST(SplitRecordLines, WordSkippingSplitsAsByteByByte) {
    // Splits a byte at a time: CR LF is one line end, and a U+2028 is skipped along with the line
    // end only when the byte before it was LF, matching the cases above.
    const auto reference = [](const std::string& t) {
        std::vector<std::string> out;
        size_t start = 0, i = 0;
        const auto ls = [&](size_t k) { return t.compare(k, 3, "\xE2\x80\xA8") == 0; };
        while (i < t.size()) {
            if (t[i] == '\r' || t[i] == '\n') {
                out.push_back(t.substr(start, i - start));
                i += t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
                if (i < t.size() && t[i - 1] == '\n' && ls(i))
                    i += 3;
                start = i;
            } else if (ls(i)) {
                out.push_back(t.substr(start, i - start));
                i += 3;
                start = i;
            } else {
                ++i;
            }
        }
        if (start < t.size())
            out.push_back(t.substr(start));
        return out;
    };
    // Holds the three bytes of U+2028 separately, so texts get both whole and broken sequences.
    // Two thirds of the bytes are 'x', which makes runs long enough to cross eight-byte words.
    // Lengths run from 0 to 47.
    const std::string alphabet("abc\r\n\xE2\x80\xA8\0", 9);
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = rng() % 48;
        for (size_t k = 0; k < length; ++k)
            text += rng() % 3 ? 'x' : alphabet[rng() % alphabet.size()];
        // Also checks that splitting the raw text into pane lines matches copying it to pane text
        // first and splitting that.
        ASSERT_EQ(linesOf(text), reference(text)) << round;
        std::vector<std::string> pane;
        for (std::string_view line : splitPaneLines(text))
            pane.emplace_back(line);
        std::vector<std::string> viaCopy;
        const std::string paneText = toPaneText(text);
        for (std::string_view line : paneLines(paneText))
            viaCopy.emplace_back(line);
        ASSERT_EQ(pane, viaCopy) << round;
    }
}

TEST(PaneText, LineEndsBecomeCrLf) {
    // Every kind of line end, U+2028 included, becomes CR LF, including the one at the end.
    EXPECT_EQ(toPaneText("a\nb\rc\r\nd\xE2\x80\xA8"
                         "e\n"),
              "a\r\nb\r\nc\r\nd\r\ne\r\n");
    // A trailing CR LF adds no empty line. Text without a line end is one line, and empty text has
    // no lines.
    const auto lines = paneLines("a\r\n\r\nb\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(paneLines("x").size(), 1u);
    EXPECT_TRUE(paneLines("").empty());
}

TEST(PaneText, SideFileLinesAreSplitWhereTheTextWasDecoded) {
    // The lines of the decoded text are the lines its pane would hold, on texts made of line-end
    // pieces (CR LF, lone CR and LF, U+2028 and its broken prefixes, a NUL) and plain characters,
    // some in runs long enough to be skipped a word at a time.
    const std::vector<std::string> pieces{"\r",
                                          "\n",
                                          "\r\n",
                                          "\xE2\x80\xA8",
                                          "\xE2\x80",
                                          "\xE2",
                                          "a",
                                          "bc",
                                          std::string(1, '\0'),
                                          "\xC3\xA9",
                                          " ",
                                          "a run longer than a word of eight bytes"};
    std::mt19937 rng(12);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (size_t k = rng() % 12; k > 0; --k)
            text += pieces[rng() % pieces.size()];
        const std::string pane = toPaneText(text);
        ASSERT_EQ(splitPaneLines(text), paneLines(pane)) << round;
    }
    // The LF after the CR LF makes an empty line. The final U+2028 adds no empty line after "c".
    EXPECT_EQ(splitPaneLines("a\r\n\nb\rc\xE2\x80\xA8"),
              (std::vector<std::string_view>{"a", "", "b", "c"}));

    // A side file read for a check: decoded once, the lines pointing into its text, also after a
    // move.
    const auto dir = tempDir();
    const std::string path = (dir / "side.txt").string();
    // The file is UTF-16LE with a mark, so readSideText must decode it before splitting.
    std::ofstream(path, std::ios::binary) << encodeUtf16LE("x\r\ny\nz", true);
    SideText side = readSideText(path);
    const SideText moved = std::move(side);
    EXPECT_EQ(*moved.text, "x\r\ny\nz");
    EXPECT_EQ(moved.lines, (std::vector<std::string_view>{"x", "y", "z"}));
    EXPECT_EQ(moved.lines[0].data(), moved.text->data());
    EXPECT_THROW(readSideText((dir / "missing.txt").string()), OperationError);
    std::filesystem::remove_all(dir);
}

TEST(FileIo, AtomicWriteReplacesAndReadsBack) {
    const auto dir = tempDir();
    const std::string path = (dir / "out.txt").string();
    // The second write replaces the first. Afterwards the folder holds exactly one entry, so no
    // temporary file is left behind. fileExists is false for a folder.
    writeFileAtomic(path, "first");
    writeFileAtomic(path, "second");
    EXPECT_EQ(readFileBytes(path), "second");
    EXPECT_TRUE(fileExists(path));
    EXPECT_FALSE(fileExists(dir.string()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

TEST(FileIo, FailedSaveLeavesOldFileAndNoTemporary) {
    const auto dir = tempDir();
    const std::string folderTarget = (dir / "sub").string();
    std::filesystem::create_directories(folderTarget);
    // Writing onto a folder, or into a folder that does not exist, throws. The folder then still
    // holds only "sub".
    EXPECT_THROW(writeFileAtomic(folderTarget, "x"), OperationError);
    EXPECT_THROW(writeFileAtomic((dir / "missing" / "f.txt").string(), "x"), OperationError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    try {
        readFileBytes((dir / "nope.txt").string());
        FAIL();
    } catch (const OperationError& e) {
        // rfind from position 0 only matches at the start, so this checks that the message begins
        // with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"", 0), 0u);
    }
    EXPECT_THROW(readFileBytes(dir.string()), OperationError);
    std::filesystem::remove_all(dir);
}

TEST(DecodeText, RandomAndTruncatedInputsNeverFail) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        // Random bytes of length 0 to 63. A third of the rounds get a little-endian mark and a
        // third a big-endian mark, which yields odd lengths and lone surrogates.
        std::string bytes(rng() % 64, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        if (round % 3 == 0)
            bytes.insert(0, "\xFF\xFE");
        if (round % 3 == 1)
            bytes.insert(0, "\xFE\xFF");
        const DecodedText d = decodeText(bytes);
        // Whatever the input, the output is valid UTF-8, and no record line holds an LF.
        EXPECT_TRUE(isValidUtf8(d.text));
        const TextLines lines = splitRecordLines(d.text);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find('\n'), std::string_view::npos);
        // Pane text keeps every character but its line ends, which are all CR LF.
        const std::string pane = toPaneText(d.text);
        // Every CR must be followed by LF, and every LF must follow a CR.
        for (size_t i = 0; i < pane.size(); ++i) {
            if (pane[i] == '\r') {
                EXPECT_EQ(pane.substr(i, 2), "\r\n");
            }
            if (pane[i] == '\n') {
                EXPECT_TRUE(i > 0 && pane[i - 1] == '\r');
            }
        }
    }
}

TEST(Utf8Window, TakesExactlyTheCharactersAskedFor) {
    struct Case {
        std::string text;
        size_t start, chars;
        std::string expected;
    };
    // start and chars count characters, not bytes, and a window past the end is clipped. For
    // example, "abcdef" from 1 taking 6 gives "bcdef", and from 6 it gives "". The Cyrillic
    // letters take two bytes and the emoji four.
    const Case cases[] = {
        {"abcdef", 0, 3, "abc"},   {"abcdef", 1, 3, "bcd"}, {"abcdef", 1, 5, "bcdef"},
        {"abcdef", 1, 6, "bcdef"}, {"abcdef", 0, 0, ""},    {"abcdef", 6, 2, ""},
        {"дёжз", 0, 2, "дё"},      {"дёжз", 2, 2, "ёж"},    {"aдb", 0, 2, "aд"},
        {"😀😀😀", 0, 2, "😀😀"},       {"😀😀😀", 0, 3, "😀😀😀"},    {"😀😀😀", 0, 4, "😀😀😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(utf8Window(c.text, c.start, c.chars)), c.expected)
            << c.text << " from " << c.start << ", " << c.chars;
}

// A file's lines found in its own bytes lie where the decoded text's lines lie, whatever the bytes
// hold (every kind of line end, U+2028, lone surrogates, NUL, bytes that are no text, an odd last
// byte): each decodes to its decoded line, and the line ends fill the gaps between them.
TEST(EncodedLines, LieWhereTheDecodedLinesLie) {
    std::mt19937 rng(11);
    const std::string bytePieces[] = {
        "a",    "\r",   "\n", "\r\n", "\xE2\x80\xA8",  "\0", "é", "\xE2\x80",
        "\xFF", "\x81", "€",  " ",    "\n\xE2\x80\xA8"};
    // 0xD800 and 0xDC00 may land next to each other and pair up, or stand alone.
    const char16_t units[] = {u'a', 0x0D, 0x0A, 0x2028, 0xD800, 0xDC00, 0xE9, 0};
    for (int round = 0; round < 3000; ++round) {
        const int form = round % 4; // UTF-16LE, UTF-16BE, UTF-8 with mark, 8-bit without
        std::string bytes;
        if (form < 2) {
            std::u16string text;
            for (size_t n = rng() % 24; n > 0; --n)
                text += units[rng() % std::size(units)];
            bytes = utf16(text, form == 0);
            if (rng() % 4 == 0)
                bytes += 'x'; // an odd last byte
        } else {
            bytes = form == 2 ? "\xEF\xBB\xBF" : "";
            for (size_t n = rng() % 24; n > 0; --n) {
                const std::string& piece = bytePieces[rng() % std::size(bytePieces)];
                bytes += piece.empty() ? std::string(1, '\0') : piece;
            }
        }
        const DecodedText decoded = decodeText(bytes);
        const TextLines lines = splitRecordLines(decoded.text);
        // Each EncodedLine gives where a line starts in the raw bytes, the length of its text and
        // the length of its line end.
        const std::vector<EncodedLine> places = splitEncodedRecordLines(bytes, decoded.encoding);
        ASSERT_EQ(places.size(), lines.size()) << round;
        // The mark is 2 bytes for UTF-16, 3 for UTF-8 with a mark and 0 otherwise. The first line
        // starts right after it.
        const std::string mark = bytes.substr(0, form < 2 ? 2 : form == 2 ? 3 : 0);
        size_t at = mark.size();
        for (size_t i = 0; i < places.size(); ++i) {
            // The lines are contiguous: each starts where the previous line's end finished.
            ASSERT_EQ(places[i].begin, at) << round << " line " << i;
            const std::string own = bytes.substr(places[i].begin, places[i].text);
            // Without a mark the encoding is told from the whole file, not from one line.
            std::string again;
            // Without a mark, the decoded line is encoded again and compared byte for byte. With a
            // mark, the line's own bytes are decoded behind the mark, which picks the encoding.
            if (mark.empty()) {
                EXPECT_TRUE(appendEncoded(again, lines[i], decoded.encoding) && again == own)
                    << round << " line " << i;
            } else {
                EXPECT_EQ(decodeText(mark + own).text, lines[i]) << round << " line " << i;
            }
            at = places[i].begin + places[i].text + places[i].end;
        }
        // The last line end must reach the end of the file.
        EXPECT_EQ(at, bytes.size()) << round;
    }
}

// Text encoded into a file's encoding reads back as that text in that encoding; a character the
// encoding has no form for is refused.
TEST(EncodedLines, TextGoesBackIntoItsFilesEncoding) {
    // wide needs a Unicode form. western holds only characters these cases expect Windows-1252 to
    // round-trip, including ÿ and U+0081.
    const std::string wide = "a\t\xD0\xB1\xF0\x9F\x98\x80\xE2\x82\xAC"; // a TAB б 😀 €
    const std::string western =
        "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xB0 \xC3\xBF\xC2\x81"; // café €‰ ÿ
    const struct {
        TextEncoding encoding;
        std::string mark, text;
    } cases[] = {{TextEncoding::Utf16LE, "\xFF\xFE", wide},
                 {TextEncoding::Utf16BE, "\xFE\xFF", wide},
                 {TextEncoding::Utf8Bom, "\xEF\xBB\xBF", wide},
                 {TextEncoding::Utf8, "", wide},
                 {TextEncoding::Windows1252, "", western}};
    for (const auto& c : cases) {
        std::string bytes = c.mark;
        // Decoding must report the same encoding. UTF-8 without a mark must come back as Utf8, not
        // Utf8Bom.
        ASSERT_TRUE(appendEncoded(bytes, c.text, c.encoding));
        const DecodedText back = decodeText(bytes);
        EXPECT_EQ(back.text, c.text);
        EXPECT_EQ(back.encoding, c.encoding) << c.mark.size();
    }
    // ą and the emoji have no Windows-1252 byte, and a lone FF is not UTF-8, so all three are
    // refused.
    for (const char* refused : {"\xC4\x85", "\xF0\x9F\x98\x80", "\xFF"}) {
        std::string out;
        EXPECT_FALSE(appendEncoded(out, refused, TextEncoding::Windows1252)) << refused;
    }
    // Bytes that are no text have no form in any encoding.
    for (const auto& c : cases) {
        std::string out;
        // The invalid byte after 'a' is refused in every encoding, including both UTF-8 forms.
        EXPECT_FALSE(appendEncoded(out, "a\xFF", c.encoding)) << c.mark.size();
    }
}

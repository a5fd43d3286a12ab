#include "records/text/terminaltext.h"

#include <gtest/gtest.h>

using aethrian::shownOnTerminal;

TEST(TerminalText, ControlsAndBrokenBytesAreEscapedEverythingElseKept) {
    EXPECT_EQ(shownOnTerminal("orc_grunt \\ 20001 \xc3\xa9\xe2\x80\xa8"),
              "orc_grunt \\ 20001 \xc3\xa9\xe2\x80\xa8");
    EXPECT_EQ(shownOnTerminal("a\x1b]0;owned\x07z"), "a\\x1b]0;owned\\x07z");
    EXPECT_EQ(shownOnTerminal("x\ny\rz\x7f"), "x\\x0ay\\x0dz\\x7f");
    EXPECT_EQ(shownOnTerminal("a\tb"), "a\\x09b");
    EXPECT_EQ(shownOnTerminal("a\tb", true), "a\tb");
    EXPECT_EQ(shownOnTerminal(std::string("n\0x", 3)), "n\\x00x");
    // C1 CSI as UTF-8 and as a lone byte, an overlong ESC, a cut sequence at the end.
    EXPECT_EQ(shownOnTerminal("\xc2\x9b"
                              "2J"),
              "\\xc2\\x9b2J");
    EXPECT_EQ(shownOnTerminal("\x9b"
                              "2J"),
              "\\x9b2J");
    EXPECT_EQ(shownOnTerminal("\xc0\x9b"), "\\xc0\\x9b");
    EXPECT_EQ(shownOnTerminal("ok\xe2\x80"), "ok\\xe2\\x80");
    EXPECT_EQ(shownOnTerminal("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
    // Bidirectional overrides and isolates (a name shown reversed), not their neighbours.
    EXPECT_EQ(shownOnTerminal("a\xe2\x80\xae"
                              "b\xe2\x81\xa6"
                              "c\xe2\x80\xa9\xe2\x81\xaa"),
              "a\\xe2\\x80\\xaeb\\xe2\\x81\\xa6"
              "c\xe2\x80\xa9\xe2\x81\xaa");
}

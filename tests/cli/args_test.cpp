// Mistyped command lines stop before anything is read or written: each names the option at fault
// and exits 1 (the lint, whose 1 means findings, 2), over every command that takes options.
#include "cli/command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace aethrian::cli;
namespace fs = std::filesystem;

namespace {

struct BadLine {
    std::string line;  // IN and OUT stand for an input file and the output path
    std::string named; // what the message must name
    int exit = 1;      // the lint keeps 1 for findings: its usage errors are 2
};

std::vector<std::string> expand(const std::string& line, const fs::path& dir) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        if (w == "IN")
            w = (dir / "in.txt").string();
        else if (w == "OUT")
            w = (dir / "out.txt").string();
        else if (w == "DIR")
            w = (dir / "folder").string();
        out.push_back(w);
    }
    return out;
}

} // namespace

TEST(CommandArguments, MistakesNameTheOptionExitOneAndWriteNothing) {
    const std::vector<BadLine> lines = {
        // Two operations where one is allowed; an option given twice.
        {"change IN --column level --add 1 --multiply 2 -o OUT", "--add and --multiply"},
        {"change IN --column level --divide 2 --warp 1 2 -o OUT", "--divide and --warp"},
        {"change IN --column level --column acquire_sp --add 1 -o OUT", "--column"},
        {"change IN --column level --add 1 -o OUT -o OUT", "-o"},
        {"add-drop IN --item a --item b -o OUT", "--item"},
        {"sort IN --kind npc --kind item --column 1 -o OUT", "--kind"},
        {"round IN --column level --column level -o OUT", "--column"},
        {"fill IN --column level --text a --text b -o OUT", "--text"},
        {"compare npc IN IN --x-rate --x-rate", "--x-rate"},
        {"lint IN --format json --format text", "--format", 2},
        // An option without its value.
        {"change IN --column level -o OUT --multiply", "--multiply"},
        {"add-drop IN --item a -o OUT --min 1 2", "--min"},
        {"fill IN --column level -o OUT --text", "--text"},
        {"convert npc IN -o", "-o"},
        {"export-php weapongrp IN --first-id", "--first-id"},
        // An unknown option.
        {"change IN --column level --ad 1 -o OUT", "--ad"},
        {"check duplicates npc IN --all", "--all"},
        {"pch generate npc IN --sorted -o OUT", "--sorted"},
        {"skills sort skilldata IN --by-name -o OUT", "--by-name"},
        {"rates IN --verbose", "--verbose"},
        // A value of the wrong kind.
        {"change IN --column level --multiply x2 -o OUT", "--multiply"},
        {"change IN --column level --row first --add 1 -o OUT", "No such row: first"},
        {"change IN --column level --smart 1 high --add 1 -o OUT", "--smart"},
        {"add-drop IN --item a --percent half -o OUT", "--percent"},
        {"add-drop IN --item a --seed abc -o OUT", "--seed"},
        {"add-drop IN --item a --min-level 1.5 -o OUT", "--min-level"},
        {"add-drop IN --item a --chance 1 0 x -o OUT", "--chance"},
        {"duals IN --main one --second 2 --id 9 -o OUT", "No such row: one"},
        {"duals IN --main 1 --second 2 --id 9 --ss many -o OUT", "--ss"},
        {"export-php weapongrp IN --first-id ten", "--first-id"},
        // A missing or unusable output.
        {"change IN --column level --add 1", "-o"},
        {"convert npc IN", "-o"},
        {"pch generate npc IN", "-o"},
        {"skills sort skilldata IN", "-o"},
        {"convert npc IN -o DIR", "-o"},
        {"fill IN --column level --text a -o DIR", "-o"},
    };
    const fs::path dir = fs::temp_directory_path() / ("aeth-args-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    fs::copy_file(fs::path(AETHRIAN_SOURCE_DIR) / "examples" / "npcdata.txt", dir / "in.txt");
    for (const BadLine& bad : lines) {
        SCOPED_TRACE(bad.line);
        std::ostringstream out, err;
        EXPECT_EQ(run(expand(bad.line, dir), out, err), bad.exit);
        EXPECT_NE(err.str().find(bad.named), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
        EXPECT_TRUE(fs::is_empty(dir / "folder"));
    }
    fs::remove_all(dir);
}

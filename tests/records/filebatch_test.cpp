#include "records/text/filebatch.h"

#include "records/foldertree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace aethrian;
using aethrian::tests::treeOf;
namespace fs = std::filesystem;

namespace {

class FileBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-batch-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "root" / "b");
        fs::create_directories(dir / "outside");
        write("root/one.txt", "old one");
        write("root/b/two.txt", "old two");
        write("outside/two.txt", "outside");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir / "root" / "b", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir);
    }
    void write(const std::string& rel, const std::string& text) const {
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
    std::string root() const { return (dir / "root").string(); }
    // The three files of every case: one replaced, one in a sub-folder, one new in a new folder.
    std::vector<FileReplacement> three() const {
        return {{root() + "/one.txt", "new one"},
                {root() + "/b/two.txt", "new two"},
                {root() + "/c/d/three.txt", "new three"}};
    }

    fs::path dir;
};

} // namespace

// Whatever stops the second file, nothing is replaced, nothing is left beside the targets (no
// temporary file, no folder made for the third) and nothing outside the folder is touched.
TEST_F(FileBatch, AFailureBeforeTheRenamesChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"a folder where the second file goes",
         [&] {
             fs::remove(dir / "root/b/two.txt");
             fs::create_directories(dir / "root/b/two.txt/x");
         }},
        {"a FIFO where the second file goes",
         [&] {
             fs::remove(dir / "root/b/two.txt");
             ASSERT_EQ(::mkfifo((dir / "root/b/two.txt").c_str(), 0600), 0);
         }},
        {"a file where the second file's folder goes",
         [&] {
             fs::remove_all(dir / "root/b");
             write("root/b", "a file");
         }},
        {"the second file a link out of the folder",
         [&] {
             fs::remove(dir / "root/b/two.txt");
             fs::create_symlink("../../outside/two.txt", dir / "root/b/two.txt");
         }},
        {"the second file a dangling link out of the folder",
         [&] {
             fs::remove(dir / "root/b/two.txt");
             fs::create_symlink("../../outside/new.txt", dir / "root/b/two.txt");
         }},
        {"the second file's folder a link out of the folder",
         [&] {
             fs::remove_all(dir / "root/b");
             fs::create_symlink("../outside", dir / "root/b");
         }},
        {"the second file a link to the first",
         [&] {
             fs::remove(dir / "root/b/two.txt");
             fs::create_symlink("../one.txt", dir / "root/b/two.txt");
         }},
        {"a folder that cannot be written (unless the tests run as root)",
         [&] {
             if (::geteuid() != 0) {
                 fs::permissions(dir / "root/b", fs::perms::owner_write, fs::perm_options::remove);
             } else { // root writes anywhere: the first case again
                 fs::remove(dir / "root/b/two.txt");
                 fs::create_directories(dir / "root/b/two.txt/x");
             }
         }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.spoil();
        const auto before = treeOf(dir);
        try {
            replaceFilesTogether(three(), {root(), false, {}});
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const OperationError& e) {
            EXPECT_NE(std::string(e.what()).find("Nothing was changed."), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(treeOf(dir), before) << c.name;
    }
    // Unspoilt, the three files are in place and nothing else is.
    TearDown();
    SetUp();
    auto expected = treeOf(dir);
    replaceFilesTogether(three(), {root(), true, {}});
    expected["root/one.txt"] = "new one";
    expected["root/b/two.txt"] = "new two";
    expected["root/c/"] = expected["root/c/d/"] = "";
    expected["root/c/d/three.txt"] = "new three";
    EXPECT_EQ(treeOf(dir), expected);
}

// A rename that fails after others succeeded (here: the last target became a folder once the
// files were written) puts the first file's old contents back and takes the new file away.
TEST_F(FileBatch, ARenameThatFailsPutsBackWhatWasReplaced) {
    std::vector<FileReplacement> files = three();
    std::swap(files[1], files[2]); // one.txt, then the new file, then the one that fails
    auto expected = treeOf(dir);
    expected.erase("root/b/two.txt");
    expected["root/b/two.txt/"] = expected["root/b/two.txt/x/"] = "";
    const ReplaceOptions options{root(), false, [&] {
                                     fs::remove(dir / "root/b/two.txt");
                                     fs::create_directories(dir / "root/b/two.txt/x");
                                 }};
    try {
        replaceFilesTogether(files, options);
        FAIL() << "the last rename should fail";
    } catch (const OperationError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + root() +
                                             "/b/two.txt\". Is a directory. Nothing was changed.");
    }
    EXPECT_EQ(treeOf(dir), expected);
}

TEST_F(FileBatch, AFolderLockKeepsASecondHolderOutUntilTheFirstLetsGo) {
    {
        const FolderLock first(root());
        EXPECT_THROW(FolderLock second(root()), ExpectedProblem);
        // The replacement that would lock the folder is refused before it writes anything.
        const auto before = treeOf(dir);
        EXPECT_THROW(replaceFilesTogether(three(), {root(), true, {}}), ExpectedProblem);
        EXPECT_EQ(treeOf(dir), before);
    }
    EXPECT_NO_THROW(FolderLock again(root()));
}

// A signal that ends the program while files wait to be renamed removes every temporary file,
// not only the last one written.
TEST_F(FileBatch, TheSignalHandlersCleanUpRemovesEveryWaitingTemporary) {
    const auto before = treeOf(dir);
    std::vector<StagedFile> staged;
    for (const FileReplacement& f : three())
        if (fs::exists(fs::path(f.path).parent_path()))
            staged.emplace_back(f.path, f.bytes);
    ASSERT_EQ(staged.size(), 2u);
    EXPECT_NE(treeOf(dir), before);
    removePendingTemporary();
    EXPECT_EQ(treeOf(dir), before);
}

#include "records/document/recorddocument.h"

#include "app/errors.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace aethrian;

namespace {

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "recorddocument_" + name;
}

void writeUtf16(const std::string& path, const std::string& text) {
    writeFileAtomic(path, encodeUtf16LE(text, true));
}

const char* const kTwoNpcs = "// the server's own comment\r\n"
                             "npc_begin\twarrior\t1\t[orc]\tlevel=10\texp=100\tnpc_end\r\n"
                             "npc_begin\tmage\t2\t[elf]\tlevel=20\texp=200\tnpc_end\r\n";

TableEdit cellEdit(const Table& t, size_t row, size_t col, std::string text) {
    TableEdit edit;
    edit.label = "Edit cell";
    edit.cells.push_back({row, col, t.cell(row, col), std::move(text)});
    return edit;
}

// Records what the observers were told, with the table's state at each call.
struct Recorder : DocumentObserver {
    const RecordDocument* doc = nullptr;
    std::vector<std::string> calls;
    void tableAboutToBeReplaced() override { calls.push_back("replacing " + names()); }
    void tableReplaced() override { calls.push_back("replaced " + names()); }
    void editAboutToRun(const TableEdit&, bool back) override {
        calls.push_back(std::string(back ? "undoing " : "running ") + names());
    }
    void editRan(const TableEdit&, bool back) override {
        calls.push_back(std::string(back ? "undone " : "ran ") + names());
    }
    void historyChanged() override { calls.push_back(doc->modified() ? "modified" : "clean"); }
    std::string names() const {
        std::string s;
        for (size_t r = 1; r < doc->table().rowCount(); ++r)
            s += doc->table().cell(r, 1) + (r + 1 < doc->table().rowCount() ? "," : "");
        return s;
    }
};

} // namespace

// Open, edit, undo to the clean point, redo, save and save as: the path, the modified state and
// the file follow, and what the load found is kept until a save has written past it.
TEST(RecordDocument, OpensEditsUndoesAndSavesOneFile) {
    const std::string path = tempPath("npcdata.txt");
    writeUtf16(path, kTwoNpcs);
    RecordDocument doc(RecordFormat::Npc);
    const LoadReport& report = doc.open(path);
    EXPECT_EQ(report.records, 2u);
    EXPECT_EQ(doc.path(), path);
    EXPECT_EQ(doc.otherLinesUnsaved(), 1u);
    EXPECT_FALSE(doc.modified());
    const size_t exp = 5;
    ASSERT_EQ(doc.table().cell(0, exp), "exp");

    doc.apply(cellEdit(doc.table(), 1, exp, "150"));
    doc.apply(TableEdit{}); // nothing to do is no step
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(doc.undo());
    EXPECT_FALSE(doc.modified()); // back where the file was
    EXPECT_FALSE(doc.undo());
    EXPECT_TRUE(doc.redo());
    EXPECT_EQ(doc.table().cell(1, exp), "150");

    const std::string copy = tempPath("copy.txt");
    doc.saveAs(copy, '.');
    EXPECT_EQ(doc.path(), copy);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.otherLinesUnsaved(), 0u); // agreed to once, by saving without them
    EXPECT_EQ(readFileBytes(copy), doc.encode('.'));
    EXPECT_TRUE(doc.undo());
    EXPECT_TRUE(doc.modified()); // the file now holds the edit the table no longer has
    doc.save('.');
    RecordDocument again(RecordFormat::Npc);
    again.open(copy);
    EXPECT_EQ(dumpTable(again.table()), dumpTable(doc.table()));
    EXPECT_EQ(again.table().cell(1, exp), "100");
}

// A failed open changes nothing: the table, its path and its unsaved edits stay as they were.
// A table the program built cannot be opened or saved as a record file.
TEST(RecordDocument, RefusedOpensAndSavesChangeNothing) {
    const std::string path = tempPath("kept.txt");
    writeUtf16(path, kTwoNpcs);
    RecordDocument doc(RecordFormat::Npc);
    doc.open(path);
    doc.apply(cellEdit(doc.table(), 2, 1, "renamed"));
    const std::string before = dumpTable(doc.table());
    try {
        doc.open(tempPath("missing.txt"));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const ExpectedProblem& e) {
        EXPECT_EQ(std::string(e.what()), doc.missingFileMessage());
    }
    EXPECT_EQ(dumpTable(doc.table()), before);
    EXPECT_EQ(doc.path(), path);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(doc.canUndo());

    RecordDocument fresh(RecordFormat::Item);
    EXPECT_THROW(fresh.save(','), OperationError); // no file yet: Save as must name one

    RecordDocument built(RecordFormat::Derived);
    Table t;
    t.appendRow();
    built.reset(std::move(t));
    EXPECT_THROW(built.open(path), OperationError);
    EXPECT_THROW(built.saveAs(tempPath("built.txt"), ','), OperationError);
    EXPECT_FALSE(std::filesystem::exists(tempPath("built.txt")));
}

// A save encodes on another thread while the document is held: nothing may change the table
// then, and marking it saved afterwards makes it clean and moves it to the written file.
TEST(RecordDocument, AHeldDocumentRefusesChangesUntilItsSaveIsMarked) {
    const std::string path = tempPath("held.txt");
    writeUtf16(path, kTwoNpcs);
    RecordDocument doc(RecordFormat::Npc);
    doc.open(path);
    doc.apply(cellEdit(doc.table(), 1, 1, "renamed"));
    doc.apply(cellEdit(doc.table(), 2, 1, "again"));
    doc.undo();
    const std::string before = dumpTable(doc.table());
    doc.hold();
    doc.hold("filtered"); // a second job reading the same table
    const std::string bytes = doc.encode(',');
    EXPECT_THROW(doc.apply(cellEdit(doc.table(), 2, 1, "typed")), ExpectedProblem);
    EXPECT_FALSE(doc.undo());
    EXPECT_FALSE(doc.redo());
    EXPECT_THROW(doc.open(path), ExpectedProblem);
    EXPECT_THROW(doc.reset(Table{}), ExpectedProblem);
    EXPECT_EQ(dumpTable(doc.table()), before);
    EXPECT_TRUE(doc.modified());

    const std::string saved = tempPath("held_saved.txt");
    writeFileAtomic(saved, bytes);
    doc.release();
    EXPECT_FALSE(doc.redo()); // the other job still reads, and the refusal names it
    try {
        doc.apply(cellEdit(doc.table(), 2, 1, "typed"));
        ADD_FAILURE() << "applied while filtered";
    } catch (const ExpectedProblem& e) {
        EXPECT_STREQ(e.what(), "The table is being filtered: it takes edits once that is done");
    }
    doc.release("filtered");
    EXPECT_FALSE(doc.held());
    doc.markSaved(saved);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.path(), saved);
    EXPECT_EQ(doc.otherLinesUnsaved(), 0u);
    EXPECT_TRUE(doc.redo());
    EXPECT_TRUE(doc.modified());
}

// Observers hear of every change before and after it, and find the table consistent each time:
// the old table before, the new one after; the disposer gets the replaced table last.
TEST(RecordDocument, ObserversAreToldAroundEachChange) {
    const std::string path = tempPath("observed.txt");
    writeUtf16(path, kTwoNpcs);
    RecordDocument doc(RecordFormat::Npc);
    Recorder told;
    told.doc = &doc;
    doc.addObserver(&told);
    doc.open(path);
    doc.apply(cellEdit(doc.table(), 1, 1, "uruk"));
    doc.undo();
    doc.redo();
    doc.saveAs(tempPath("observed2.txt"), ',');
    doc.removeObserver(&told);
    doc.undo(); // no longer told
    const std::vector<std::string> expected{
        "replacing ",   "replaced orc,elf", "clean",          "running orc,elf", "ran uruk,elf",
        "modified",     "undoing uruk,elf", "undone orc,elf", "clean",           "running orc,elf",
        "ran uruk,elf", "modified",         "clean"};
    EXPECT_EQ(told.calls, expected);

    // A replaced table goes to the disposer whole, after the observers were told of its
    // successor, so the editor can free it on another thread while the views show the new one.
    doc.addObserver(&told);
    told.calls.clear();
    doc.setDisposer([&](Table&& gone) {
        std::string names;
        for (size_t r = 1; r < gone.rowCount(); ++r)
            names += gone.cell(r, 1) + ";";
        told.calls.push_back("disposed " + names);
    });
    doc.reset(Table());
    doc.removeObserver(&told);
    EXPECT_EQ(told.calls, (std::vector<std::string>{"replacing orc,elf", "replaced ", "clean",
                                                    "disposed orc;elf;"}));
}

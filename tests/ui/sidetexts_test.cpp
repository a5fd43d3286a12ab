#include "uifixture.h"

#include "ui/panelimits.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <filesystem>
#include <fstream>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

void load(MainWindow* w, const char* box, const char* button, const std::string& file) {
    w->findChild<PathBox*>(QString::fromLatin1(box))->setText(QString::fromStdString(file));
    clickAndWait(w->findChild<QPushButton*>(QString::fromLatin1(button)));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(WindowTest, ACheckAgainstAnEmptyPaneIsRefusedNamingThePane) {
    load(window.get(), "Edit35", "Load2BTN", examplePath("itemdata.txt"));
    load(window.get(), "Edit32", "Loadbtn", examplePath("npcdata.txt"));
    auto* itemLog = find<LogList>(QStringLiteral("Listbox3"));
    const QStringList before = itemLog->lines();
    triggerAndWait(actionNamed(QStringLiteral("CheckpresenceinsideITEMPCH1")));
    EXPECT_EQ(messages, QStringList{"The ITEM_PCH pane (Item_pch page) is empty, so the check was "
                                    "not run."});
    EXPECT_EQ(itemLog->lines(), before); // not one "unregistered" line

    // The merged check reads its three panes as one: only all three empty stop it.
    messages.clear();
    triggerAndWait(actionNamed(QStringLiteral("CheckpresenceinsideClient1")));
    EXPECT_EQ(
        messages,
        QStringList{"The weapongrp pane (Client:WeaponGrp page, Text View), the armorgrp pane "
                    "(Client:ArmorGrp page, Text View) and the etcitemgrp pane "
                    "(Client:EtcItemGrp page, Text View) are empty, so the check was not "
                    "run."});

    // The NPC_PCH comparison with nothing switched to the right pane.
    messages.clear();
    load(window.get(), "Edit42", "Button4", examplePath("npc_pch.txt"));
    clickAndWait(find<QAbstractButton>(QStringLiteral("SpeedButton2")));
    EXPECT_EQ(messages, QStringList{"The right NPC_PCH pane (Npc_pch page) is empty, so the check "
                                    "was not run."});
    EXPECT_TRUE(find<LogList>(QStringLiteral("JvListBox2"))->lines().isEmpty());

    // Once loaded, the check runs and finds the planted faults.
    messages.clear();
    load(window.get(), "Edit43", "Button5", examplePath("item_pch.txt"));
    triggerAndWait(actionNamed(QStringLiteral("CheckpresenceinsideITEMPCH1")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(itemLog->lines().contains(
        QStringLiteral("ITEM [iron_dagger] (72) is unregistered inside ITEM_PCH")));
}

// The skill panes' sorts refuse an empty pane as the finds do, instead of saying "done!".
TEST_F(WindowTest, SortingAnEmptySkillPaneIsRefusedNamingThePane) {
    find<QPlainTextEdit>(QStringLiteral("TntMemo13"))->setPlainText(QStringLiteral("  \n\t"));
    clickAndWait(find<QPushButton>(QStringLiteral("Button24")));
    clickAndWait(find<QPushButton>(QStringLiteral("Button28")));
    EXPECT_EQ(messages,
              (QStringList{"The skilldata pane (Skilldata page) is empty, so the sort was not run.",
                           "The skillname pane (Client:Skillname page) is empty, so the sort was "
                           "not run."}));
    EXPECT_EQ(find<QPlainTextEdit>(QStringLiteral("TntMemo13"))->toPlainText(), "  \n\t");

    messages.clear();
    load(window.get(), "Edit51", "Button22", examplePath("skilldata.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("Button24")));
    EXPECT_EQ(messages.last(), "done!");
}

// A pane lays out a whole line at once, and a line of a hundred million characters used to end the
// editor: past a pane's limits the file is refused, whichever way it comes, and the pane keeps
// its text.
TEST_F(WindowTest, APaneRefusesAFileItCannotLayOutAndKeepsItsText) {
    load(window.get(), "Edit48", "Button16", examplePath("npcpos.txt"));
    auto* pane = find<QPlainTextEdit>(QStringLiteral("TntMemo7"));
    const QString before = pane->toPlainText();
    ASSERT_FALSE(before.isEmpty());
    const std::string npcpos = path("npcpos.txt");
    {
        std::ofstream out(npcpos, std::ios::binary);
        out << "// first\r\n" << std::string(PaneLimits::kLineChars + 1, 'x') << "\r\nlast\r\n";
    }
    const QString longLine = QStringLiteral("npcpos.txt has a line of 2,000,001 characters; a pane "
                                            "shows lines of up to 2,000,000 characters.");
    load(window.get(), "Edit48", "Button16", npcpos);
    // Dropped on the path box, and given on the command line.
    emit find<PathBox>(QStringLiteral("Edit48"))->fileDropped(QString::fromStdString(npcpos));
    window->openFiles({QString::fromStdString(npcpos)});
    EXPECT_EQ(messages, (QStringList{longLine, longLine, longLine}));
    EXPECT_EQ(pane->toPlainText(), before);

    // The size is known before anything is read: a sparse file takes no room on the disk.
    messages.clear();
    const std::string huge = path("huge.txt");
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, PaneLimits::kFileBytes + 1);
    load(window.get(), "Edit48", "Button16", huge);
    EXPECT_EQ(messages, QStringList{"huge.txt is 268,435,457 bytes; a pane shows files of up to "
                                    "268,435,456 bytes (256 MB)."});
    EXPECT_EQ(pane->toPlainText(), before);

    // The other pages that show a file in a pane: NPC_PCH, AI.obj, a client dump (its table
    // too) and the rates checker (its results too).
    messages.clear();
    const size_t weaponRows = window->workspace().weaponGrp.table().rowCount();
    load(window.get(), "Edit42", "Button4", npcpos);
    load(window.get(), "Edit38", "JvMultilineButton2", npcpos);
    load(window.get(), "Edit44", "Button8", npcpos);
    load(window.get(), "Edit16", "Button1", npcpos);
    EXPECT_EQ(messages, (QStringList{longLine, longLine, longLine, longLine}));
    EXPECT_TRUE(find<QPlainTextEdit>(QStringLiteral("Memo1"))->toPlainText().isEmpty());
    EXPECT_EQ(window->workspace().weaponGrp.table().rowCount(), weaponRows);

    // Characters are counted, not bytes, and a line of exactly the limit is shown.
    const PaneLimits kept = paneLimits();
    paneLimits().lineChars = 4;
    {
        std::ofstream out(path("four.txt"), std::ios::binary);
        out << "\xC3\xA9t\xC3\xA9s\r\nabc\r\n";
    }
    messages.clear();
    load(window.get(), "Edit48", "Button16", path("four.txt"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("\u00e9t\u00e9s\nabc\n"));
    paneLimits().lineChars = 3;
    load(window.get(), "Edit48", "Button16", path("four.txt"));
    paneLimits() = kept;
    EXPECT_EQ(messages, QStringList{"four.txt has a line of 4 characters; a pane shows lines of up "
                                    "to 3 characters."});
}

// A table cell is laid out to be painted and to size its column: a cell of a hundred million
// characters took the editor down as a pane line did. It shows its start; it keeps and edits all.
TEST_F(WindowTest, ATableCellShowsItsStartAndKeepsItsWholeText) {
    const std::string note = std::string(PaneLimits::kLineChars, 'x') + "\xC3\xA9";
    {
        std::ofstream out(path("npcdata.txt"), std::ios::binary);
        out << "npc_begin\twarrior\t1\t[big]\tlevel=1\tnote=" << note
            << "\ttitle=<b>a</b>  <img src=x>\tnpc_end\r\n";
    }
    load(window.get(), "Edit32", "Loadbtn", path("npcdata.txt"));
    const QModelIndex cell = window->workspace().npcModel.index(0, 5);
    const QString shown = cell.data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(kCellShownChars) + 1);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("x\u2026")));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), shown);
    EXPECT_EQ(cell.data(Qt::EditRole).toString().toStdString(), note);
    // A value that looks like markup is shown as written in its tooltip.
    QTextDocument tip;
    tip.setHtml(window->workspace().npcModel.index(0, 6).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("<b>a</b>  <img src=x>"));
    EXPECT_EQ(window->workspace().npc.table().cell(1, 5), note);
    // Up to the limit a cell shows all of itself, counted in characters.
    EXPECT_EQ(shownCellText(std::string(kCellShownChars - 1, 'x') + "\xC3\xA9").size(),
              static_cast<qsizetype>(kCellShownChars));
}

// An allocation that fails ends the action it happened in, not the editor.
TEST_F(WindowTest, RunningOutOfMemoryEndsOnlyTheAction) {
    runGuarded(window.get(), [] { throw std::bad_alloc(); });
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(kOutOfMemoryMessage)});
}

TEST_F(WindowTest, LinesThatAreNotRecordsAreLoggedAndSaveAsksBeforeDroppingThem) {
    {
        std::ofstream out(path("npc.txt"), std::ios::binary);
        out << "// two NPCs\r\n\r\nnpc_begin\twarrior\t1\t[a]\tlevel=1\tnpc_end\r\n"
               "// end\r\nnpc_begin\twarrior\t2\t[b]\tlevel=2\tnpc_end\r\n";
    }
    load(window.get(), "Edit32", "Loadbtn", path("npc.txt"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines(),
              QStringList{"3 lines of the file are not records (comments or blank lines); Save as "
                          "does not write them"});

    // No: nothing is written and the file dialog does not open.
    const std::string original = readAll(path("npc.txt"));
    answer = false;
    nextFile = QString::fromStdString(path("saved.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("3 lines of the file are not records")));
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(std::filesystem::exists(path("saved.txt")));
    triggerAndWait(
        window->findChild<QAction*>(QStringLiteral("JvStringGrid1SaveAction"))); // Ctrl+S
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(readAll(path("npc.txt")), original);

    // Yes: the records are written; the question is not asked again.
    answer = true;
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    EXPECT_EQ(questions.size(), 3);
    ASSERT_TRUE(std::filesystem::exists(path("saved.txt")));
    load(window.get(), "Edit32", "Loadbtn", path("saved.txt"));
    EXPECT_EQ(window->workspace().npc.table().recordCount(), 2u);
    EXPECT_TRUE(find<LogList>(QStringLiteral("ListBox1"))->lines().isEmpty());
    triggerAndWait(window->findChild<QAction*>(QStringLiteral("JvStringGrid1SaveAction")));
    EXPECT_EQ(questions.size(), 3);
}

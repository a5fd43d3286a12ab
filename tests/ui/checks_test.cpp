/*
 * Drives the window's individual check actions and skill tools on the example files. Each pane is
 * loaded by writing a path into its PathBox and clicking its load button, and results are read
 * from the log lists, the memos and the fixture's message list. One test walks the check registry.
 * It requires every entry that names an action to have a menu action titled as registered, and it
 * counts the refusals that action gives on empty panes.
 */
#include "uifixture.h"

#include "lint/checkregistry.h"

#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using namespace aethrian::ui;

namespace {

// The test pointer is unused. The path is set and then the button is clicked, with clickAndWait
// holding until the load job ends.
void loadPane(WindowTest* t, aethrian::ui::MainWindow* w, const char* box, const char* button,
              const std::string& file) {
    (void)t;
    w->findChild<PathBox*>(QString::fromLatin1(box))
        ->setText(QString::fromStdString(examplePath(file)));
    clickAndWait(w->findChild<QPushButton*>(QString::fromLatin1(button)));
}

} // namespace

TEST_F(WindowTest, ChecksOnTheExamplesFindThePlantedFaults) {
    loadPane(this, window.get(), "Edit32", "Loadbtn", "npcdata.txt");
    loadPane(this, window.get(), "Edit35", "Load2BTN", "itemdata.txt");
    loadPane(this, window.get(), "Edit48", "Button16", "npcpos.txt");
    loadPane(this, window.get(), "Edit49", "Button18", "npcgrp.txt");
    loadPane(this, window.get(), "Edit42", "Button4", "npc_pch.txt");
    for (const char* a : {"CheckifallitemsexistsinITEMData1", "Checkifallmonstersexists1",
                          "CheckpresenceinsideNPCPOS1", "CheckpresenceinsideNPCPCH1",
                          "FindifallnpcsinsideNPCPOSexists1"})
        triggerAndWait(actionNamed(QString::fromLatin1(a)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The count the NPC editor's Last Read shows while npcpos's names are found ends on the last.
    const QString counted = find<QLabel>(QStringLiteral("Label24"))->text();
    // The label must read "N/N" with the same positive N on both sides, for example "6/6". This
    // shows the count reached its last name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([1-9][0-9]*)/\\1$")).match(counted).hasMatch())
        << counted.toStdString();
    const QStringList log = find<LogList>(QStringLiteral("ListBox1"))->lines();
    // These are the faults planted in the example files, each expected word for word as a log
    // line.
    EXPECT_TRUE(log.contains(QStringLiteral("  item ghost_blade not found")));
    EXPECT_TRUE(log.contains(QStringLiteral("NPC ghost_wolf not found.")));
    EXPECT_TRUE(log.contains(QStringLiteral("NPC [karik] (20003) not found.")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("NPC [cave_bat] (20005) is unregistered inside NPC_PCH")));

    // Generating replaces the pane; the switch and compare buttons work on the two panes.
    triggerAndWait(actionNamed(QStringLiteral("GenerateNPCPCH1")));
    auto* first = find<QPlainTextEdit>(QStringLiteral("TntMemo1"));
    // Generating replaces the first pane's text, which starts with orc_grunt's entry.
    EXPECT_TRUE(first->toPlainText().startsWith(QStringLiteral("[orc_grunt]\t=\t1020001")));
    clickAndWait(find<QAbstractButton>(QStringLiteral("SpeedButton1")));
    // After SpeedButton1 the first pane is empty. It is refilled from the file so SpeedButton2 has
    // two panes to compare.
    EXPECT_TRUE(first->toPlainText().isEmpty());
    loadPane(this, window.get(), "Edit42", "Button4", "npc_pch.txt");
    clickAndWait(find<QAbstractButton>(QStringLiteral("SpeedButton2")));
    EXPECT_EQ(find<LogList>(QStringLiteral("JvListBox2"))->lines(),
              (QStringList{"Compare first NPC_PCH to second NPC_PCH...",
                           "NPC blue_wolf is duplicated inside second NPC_PCH", "Check DONE"}));
}

// A check of the registry with a menu item must be in a menu under its title, and run from there.
TEST_F(WindowTest, EveryRegistryCheckWithAMenuItemIsInAMenu) {
    // Only entries with an action name are checked; the rest are skipped.
    for (const aethrian::CheckEntry& c : aethrian::checkRegistry()) {
        if (!c.action)
            continue;
        QAction* action = actionNamed(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        EXPECT_EQ(action->text(), QString::fromLatin1(c.title)) << c.action;
        // Run on empty panes, a check that reads one refuses it, once.
        const bool readsPane =
            std::any_of(c.inputs.begin(), c.inputs.end(),
                        [](std::string_view k) { return k != "npcdata" && k != "itemdata"; });
        // Find duplicates sorts by ID, and the blank row of a table never loaded holds no number.
        const bool sortsByIds = std::string_view(c.name).ends_with("-duplicates");
        // Messages are cleared for each entry, so the count below belongs to this action alone.
        messages.clear();
        triggerAndWait(action);
        // An entry that reads a pane, or sorts by IDs, refuses once on the empty window. Every
        // other entry raises no message.
        EXPECT_EQ(messages.size(), readsPane || sortsByIds ? 1 : 0)
            << c.action << ": " << messages.join('\n').toStdString();
    }
}

TEST_F(WindowTest, SkillToolsSortThePaneAndListFindings) {
    loadPane(this, window.get(), "Edit51", "Button22", "skilldata.txt");
    loadPane(this, window.get(), "Edit52", "Button25", "skill_pch.txt");
    clickAndWait(find<QPushButton>(QStringLiteral("Button24")));
    // Sorting the skill pane against skill_pch gives three messages: a duplicate report first and
    // "done!" last.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], "DUPLICAZIONE, STESSO ID E STESSO LIVELLO!!!!!");
    EXPECT_EQ(messages.last(), "done!");
    EXPECT_TRUE(find<QPlainTextEdit>(QStringLiteral("TntMemo11"))
                    ->toPlainText()
                    .contains(QStringLiteral("skill_id = 3 \tlevel = 1")));
    // The action runs twice. The list is not cleared between runs, so its two findings appear
    // twice, four items in all.
    triggerAndWait(actionNamed(QStringLiteral("FindallinsideSkillPCH1")));
    triggerAndWait(actionNamed(QStringLiteral("FindallinsideSkillPCH1")));
    auto* list = find<QListWidget>(QStringLiteral("ListBox9"));
    EXPECT_EQ(list->count(), 4); // two findings, twice: results accumulate
    EXPECT_EQ(list->item(0)->text(),
              QString::fromUtf8("[s_power_strike1_copy] non è stato trovato"));
}

#include "uifixture.h"

#include "recipes/recipe.h"
#include "recipes/recipeprint.h"
#include "recipes/reciperun.h"
#include "records/document/recorddocument.h"
#include "records/text/textfile.h"
#include "ui/pages/droppanel.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>

using namespace aethrian;
using namespace aethrian::ui;

class DropsTest : public WindowTest {
  protected:
    void loadExample() {
        find<PathBox>(QStringLiteral("Edit32"))
            ->setText(QString::fromStdString(examplePath("npcdata.txt")));
        clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    }
    void saveTo(const std::string& name) {
        nextFile = QString::fromStdString(path(name));
        clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    }
    const Table& npc() const { return window->workspace().npc.table(); }
    // The recorded recipe as it is saved and read again.
    Recipe recordedReadBack() const {
        return parseRecipe(printRecipe(window->workspace().recorder.recipe()), "recorded");
    }
    // The tree's item for a list ("multi"), a group of it (from 1) and an entry (from 1, 0: the
    // group itself).
    QTreeWidgetItem* dropItem(const char* list, int group, int entry) const {
        QTreeWidget* tree = find<QTreeWidget>(QStringLiteral("DropTree"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            if (!top->text(0).startsWith(QString::fromLatin1(list) + " "))
                continue;
            QTreeWidgetItem* g = group ? top->child(group - 1) : top;
            return entry ? g->child(entry - 1) : g;
        }
        return nullptr;
    }
    // Edits a value of the panel with the keyboard alone: F2, the text, Enter.
    void typeInto(QTreeWidgetItem* item, int column, const QString& text) {
        QTreeWidget* tree = item->treeWidget();
        // The item's completion list is a window of its own: once it closed, the offscreen
        // platform gives no window the focus back.
        QApplication::setActiveWindow(tree->window());
        tree->setFocus();
        tree->setCurrentItem(item, column);
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && tree->isAncestorOf(editor))
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "no focus");
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // The panel shows a change on the event loop's next turn, which a key sent by the test does
    // not give: the events it posted are delivered here.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        waitForJobs();
    }
    static int cli(const std::string& args) {
        return std::system(("\"" AETHRIAN_CLI_PATH "\" " + args + " >/dev/null").c_str());
    }
};

// Add spoil is Add drop's twin for the spoil list: the dialog's draw with its recorded seed writes
// the very bytes the command line writes with that seed, and the step reads back as add-spoil.
TEST_F(DropsTest, AddSpoilEqualsTheCommandLineWithTheRecordedSeed) {
    loadExample();
    saveTo("in.txt"); // the window's own form, which the command line keeps
    window->workspace().recorder.setRecording(true);
    triggerAndWait(actionNamed(QStringLiteral("Addspoil1")));
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("AddSpoilDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Add spoil to:");
    EXPECT_FALSE(window->findChild<QDialog*>(QStringLiteral("TForm3"))->isVisible());
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("fang"));
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit15"))->setText(QStringLiteral("50"));
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button2")));
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(
        find<LogList>(QStringLiteral("ListBox1"))->lines().contains("Adding spoil item fang..."));

    const Recipe recorded = recordedReadBack();
    ASSERT_EQ(recorded.steps.size(), 1u);
    EXPECT_EQ(operationName(recorded.steps[0].operation), "add-spoil");
    const auto& step = std::get<AddDropStep>(recorded.steps[0].operation);
    EXPECT_TRUE(step.settings.spoil);
    saveTo("window.txt");
    ASSERT_EQ(cli("add-spoil '" + path("in.txt") + "' --item fang --percent 50 --seed " +
                  std::to_string(step.seed) + " -o '" + path("cli.txt") + "'"),
              0);
    EXPECT_EQ(readFileBytes(path("window.txt")), readFileBytes(path("cli.txt")));
    EXPECT_NE(readFileBytes(path("window.txt")), readFileBytes(path("in.txt")));

    // Only this cell: one flat entry into the selected record's spoil list, no group around it.
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setCurrentIndex(view->model()->index(0, 1));
    const std::string before = npc().cell(1, 19);
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button3")));
    EXPECT_EQ(npc().cell(1, 19), before.substr(0, before.size() - 1) + ";{[fang];1;1;0.01625}}");
}

// Correct list drops previews the records it changes, scales a group at 120 to exactly 100 and
// leaves one at 80, as one undo step recorded as correct-drops; cancelled, it changes nothing.
TEST_F(DropsTest, CorrectListDropsPreviewsScalesAndUndoesInOneStep) {
    loadExample();
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    const std::string over = "{{{{[a];1;1;70};{[b];2;3;50}};10};{{{[c];1;1;40};{[d];1;1;40}};20}}";
    ASSERT_TRUE(view->model()->setData(view->model()->index(1, 21), QString::fromStdString(over)));
    window->workspace().recorder.setRecording(true);
    const std::string before = dumpTable(npc());
    const QStringList logBefore = find<LogList>(QStringLiteral("ListBox1"))->lines();

    answer = false;
    triggerAndWait(actionNamed(QStringLiteral("Correctlistdrops1")));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("(1 record(s))")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("NPC ID: 20002 additional_make_multi_list group 1"))
        << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains("group 2")) << questions[0].toStdString();
    EXPECT_EQ(dumpTable(npc()), before);
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines(), logBefore);

    answer = true;
    triggerAndWait(actionNamed(QStringLiteral("Correctlistdrops1")));
    EXPECT_EQ(npc().cell(2, 21),
              "{{{{[a];1;1;58.3333};{[b];2;3;41.6667}};10};{{{[c];1;1;40};{[d];1;1;40}};20}}");
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines().size(), logBefore.size() + 1);
    const Recipe recorded = recordedReadBack();
    ASSERT_EQ(recorded.steps.size(), 1u);
    EXPECT_EQ(operationName(recorded.steps[0].operation), "correct-drops");

    window->workspace().npc.undo();
    EXPECT_EQ(npc().cell(2, 21), over);
    // Nothing over 100 left: said so, nothing applied.
    window->workspace().npc.redo();
    messages.clear();
    triggerAndWait(actionNamed(QStringLiteral("Correctlistdrops1")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(window->workspace().npc.canUndo());
}

// The panel shows the current NPC's lists and edits them with the keyboard: each edit is one undo
// step on the record's cell, the table's cell and the saved file agree, a text that would break
// the list is refused, and a recorded edit reads back as the step that gives the same cell.
TEST_F(DropsTest, ThePanelFollowsTheRecordAndEditsThroughTheDocument) {
    loadExample();
    find<PathBox>(QStringLiteral("Edit35"))
        ->setText(QString::fromStdString(examplePath("itemdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Load2BTN")));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QAction* show = actionNamed(QStringLiteral("ViewDrops"));
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    triggerAndWait(show);
    auto* panel = find<DropPanel>(QStringLiteral("DropDock"));
    ASSERT_TRUE(panel->isVisible());
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setCurrentIndex(view->model()->index(1, 1)); // porta
    waitForJobs();
    EXPECT_EQ(find<QLabel>(QStringLiteral("DropRecord"))->text(), "NPC ID: 20002 porta");
    view->setCurrentIndex(view->model()->index(0, 1)); // orc_grunt
    waitForJobs();
    ASSERT_EQ(panel->record(), 1u);
    ASSERT_NE(dropItem("multi", 2, 1), nullptr);
    EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::Item), "small_shield");
    EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::Share), "58.8121");
    EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::PerKill), "17,64363%");
    EXPECT_EQ(dropItem("multi", 2, 0)->text(DropPanel::Share), "sum 58.8121");
    EXPECT_EQ(dropItem("spoil", 1, 0)->text(DropPanel::Item), "rp_cedar_staff");

    window->workspace().recorder.setRecording(true);
    const std::string original = npc().cell(1, 21);
    struct Typed {
        const char* list;
        int group, entry, column;
        const char* text;
        const char* cell; // nullptr: refused, the cell as it was
        const char* step;
    };
    const Typed typed[] = {
        {"multi", 2, 1, DropPanel::Share, "40",
         "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;40}};30}}", "set-drop"},
        {"multi", 1, 1, DropPanel::Max, "90",
         "{{{{[adena];42;90;100}};70};{{{[small_shield];1;1;58.8121}};30}}", "set-drop"},
        {"multi", 2, 0, DropPanel::GroupChance, "35",
         "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;58.8121}};35}}", "fill"},
        {"multi", 2, 1, DropPanel::Item, "ghost_blade",
         "{{{{[adena];42;84;100}};70};{{{[ghost_blade];1;1;58.8121}};30}}", "fill"},
        {"multi", 2, 1, DropPanel::Share, "5};{[x];1;1;5", nullptr, nullptr},
        {"multi", 2, 1, DropPanel::Item, "a];1;1;1};{[b", nullptr, nullptr},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        messages.clear();
        const size_t steps = window->workspace().recorder.size();
        typeInto(dropItem(t.list, t.group, t.entry), t.column, QString::fromLatin1(t.text));
        if (!t.cell) {
            EXPECT_EQ(messages.size(), 1);
            EXPECT_EQ(npc().cell(1, 21), original);
            EXPECT_EQ(window->workspace().recorder.size(), steps);
            continue;
        }
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(npc().cell(1, 21), t.cell);
        EXPECT_EQ(view->model()->index(0, 21).data().toString().toStdString(), t.cell);
        const Recipe recorded = recordedReadBack();
        ASSERT_EQ(recorded.steps.size(), steps + 1);
        EXPECT_EQ(operationName(recorded.steps.back().operation), t.step);
        if (std::string(t.text) == "ghost_blade") {
            EXPECT_EQ(dropItem("multi", 2, 1)->toolTip(DropPanel::Item),
                      "Not in the loaded itemdata");
            saveTo("edited.txt");
            RecordDocument saved(RecordFormat::Npc);
            saved.open(path("edited.txt"));
            EXPECT_EQ(saved.table().cell(1, 21), t.cell);
        }
        // One edit, one undo step, Ctrl+Z in the panel; it shows the list as it was.
        QTest::keyClick(dropItem("multi", 2, 1)->treeWidget(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(npc().cell(1, 21), original);
        EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::Share), "58.8121");
        EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::Item), "small_shield");
    }
    EXPECT_TRUE(dropItem("multi", 2, 1)->toolTip(DropPanel::Item).isEmpty());
    EXPECT_TRUE(dropItem("multi", 2, 0)->toolTip(DropPanel::Share).isEmpty());
    // A group over 100 is marked, and unmarked once undone.
    typeInto(dropItem("multi", 2, 1), DropPanel::Share, QStringLiteral("140"));
    EXPECT_EQ(dropItem("multi", 2, 0)->text(DropPanel::Share), "sum 140");
    EXPECT_FALSE(dropItem("multi", 2, 0)->toolTip(DropPanel::Share).isEmpty());
    // Another record shows its own lists; a hidden panel shows them once shown again.
    view->setCurrentIndex(view->model()->index(1, 1));
    waitForJobs();
    EXPECT_EQ(dropItem("multi", 2, 1)->text(DropPanel::Item), "brigandine_temper");
    // A name from the file is shown as text, never as markup.
    ASSERT_TRUE(view->model()->setData(view->model()->index(1, 1), QStringLiteral("<b>porta</b>")));
    waitForJobs();
    auto* title = find<QLabel>(QStringLiteral("DropRecord"));
    EXPECT_EQ(title->text(), "NPC ID: 20002 <b>porta</b>");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

// The panel's shape edits by keyboard alone: Insert and Alt+Insert open the form for a new entry
// or group (the item completed from the itemdata's names), Delete removes, Ctrl+M moves an entry
// to the group chosen. Each is one undo step on the record's cell, recorded as a step that gives
// that very cell again; a refused one changes nothing.
TEST_F(DropsTest, ThePanelAddsRemovesAndMovesByKeyboardEachOneUndoStep) {
    loadExample();
    find<PathBox>(QStringLiteral("Edit35"))
        ->setText(QString::fromStdString(examplePath("itemdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Load2BTN")));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    triggerAndWait(actionNamed(QStringLiteral("ViewDrops")));
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setCurrentIndex(view->model()->index(0, 1)); // orc_grunt
    waitForJobs();
    window->workspace().recorder.setRecording(true);
    seams().choice = [](const QString&, const QStringList& items) -> std::optional<int> {
        return items.isEmpty() ? std::nullopt : std::optional<int>(0);
    };
    const Table original = npc();
    const std::string multi = original.cell(1, 21), spoil = original.cell(1, 19);
    ASSERT_EQ(multi, "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;58.8121}};30}}");
    ASSERT_EQ(spoil, "{{[rp_cedar_staff];1;1;2.2263}}");
    struct Keyed {
        const char* list;
        int group, entry;
        QKeyCombination key;
        std::vector<const char*> typed; // item, min, max, share, group chance: the form's boxes
        int column;
        const char* cell;    // nullptr: refused
        const char* current; // the item the tree holds current afterwards
    };
    const QKeyCombination insert(Qt::Key_Insert), remove(Qt::Key_Delete);
    const QKeyCombination addGroup(Qt::ALT | Qt::Key_Insert), move(Qt::CTRL | Qt::Key_M);
    const Keyed keyed[] = {
        {"multi",
         2,
         1,
         insert,
         {"doom_shield", "2", "3", "41.1879"},
         21,
         "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;58.8121};{[doom_shield];2;3;41.1879}};"
         "30}}",
         "doom_shield"},
        {"multi",
         1,
         0,
         addGroup,
         {"wolf_pelt", "", "", "", "5"},
         21,
         "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;58.8121}};30};{{{[wolf_pelt];1;1;100}};"
         "5}}",
         "wolf_pelt"},
        {"spoil",
         0,
         1,
         insert,
         {"wolf_pelt", "", "", "0.5"},
         19,
         "{{[rp_cedar_staff];1;1;2.2263};{[wolf_pelt];1;1;0.5}}",
         "wolf_pelt"},
        {"multi", 2, 1, remove, {}, 21, "{{{{[adena];42;84;100}};70}}", ""},
        {"multi", 1, 0, remove, {}, 21, "{{{{[small_shield];1;1;58.8121}};30}}", ""},
        {"spoil", 0, 1, remove, {}, 19, "{}", ""},
        {"multi",
         2,
         1,
         move,
         {},
         21,
         "{{{{[adena];42;84;100};{[small_shield];1;1;58.8121}};70}}",
         "small_shield"},
        {"multi", 2, 1, insert, {"x]", "1", "1", "5"}, 21, nullptr, nullptr},
        {"multi", 2, 1, insert, {"x", "1", "1", "5;5"}, 21, nullptr, nullptr},
    };
    QTreeWidget* tree = find<QTreeWidget>(QStringLiteral("DropTree"));
    auto* completer = find<QCompleter>(QStringLiteral("DropItemNames"));
    // F2 on an entry's item completes the names as the form does.
    tree->setFocus();
    tree->setCurrentItem(dropItem("multi", 2, 1), DropPanel::Item);
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->completer(), completer);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    for (const Keyed& k : keyed) {
        SCOPED_TRACE(k.cell ? k.cell : k.typed[0]);
        messages.clear();
        const size_t steps = window->workspace().recorder.size();
        QApplication::setActiveWindow(window.get());
        tree->setFocus();
        tree->setCurrentItem(dropItem(k.list, k.group, k.entry), DropPanel::Item);
        QTest::keyClick(tree, k.key.key(), k.key.keyboardModifiers());
        settle();
        if (!k.typed.empty()) {
            const char* boxes[] = {"DropAddItem", "DropAddMin", "DropAddMax", "DropAddShare",
                                   "DropAddGroupChance"};
            auto* item = find<QLineEdit>(QString::fromLatin1(boxes[0]));
            ASSERT_TRUE(item->isVisible());
            ASSERT_EQ(QApplication::focusWidget(), item);
            // The first letters of a loaded item find its name.
            QTest::keyClicks(item, QString::fromLatin1(k.typed[0]).left(3));
            if (k.cell) {
                EXPECT_EQ(completer->currentCompletion(), QString::fromLatin1(k.typed[0]));
            }
            item->clear();
            for (size_t b = 0; b < k.typed.size(); ++b)
                if (*k.typed[b]) {
                    auto* box = find<QLineEdit>(QString::fromLatin1(boxes[b]));
                    box->clear();
                    QTest::keyClicks(box, QString::fromLatin1(k.typed[b]));
                }
            QTest::keyClick(item, Qt::Key_Return);
            settle();
        }
        if (!k.cell) {
            EXPECT_EQ(messages.size(), 1);
            EXPECT_EQ(dumpTable(npc()), dumpTable(original));
            EXPECT_EQ(window->workspace().recorder.size(), steps);
            find<QLineEdit>(QStringLiteral("DropAddItem"))->setFocus();
            QTest::keyClick(find<QLineEdit>(QStringLiteral("DropAddItem")), Qt::Key_Escape);
            EXPECT_FALSE(find<QWidget>(QStringLiteral("DropAddBar"))->isVisible());
            continue;
        }
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(npc().cell(1, static_cast<size_t>(k.column)), k.cell);
        EXPECT_EQ(view->model()->index(0, k.column).data().toString().toStdString(), k.cell);
        EXPECT_FALSE(find<QWidget>(QStringLiteral("DropAddBar"))->isVisible());
        ASSERT_NE(tree->currentItem(), nullptr);
        if (*k.current) {
            EXPECT_EQ(tree->currentItem()->text(DropPanel::Item), k.current);
        }
        // Recorded as the step that gives this very cell on the table as it was.
        const Recipe recorded = recordedReadBack();
        ASSERT_EQ(recorded.steps.size(), steps + 1);
        RecipeStepReport report;
        const TableEdit replay =
            planRecipeStep(recorded.steps.back(), original, RecordFormat::Npc, ',', report);
        ASSERT_EQ(replay.cells.size(), 1u);
        EXPECT_EQ(replay.cells[0].after, k.cell);
        if (k.key == move) {
            saveTo("edited.txt");
            RecordDocument saved(RecordFormat::Npc);
            saved.open(path("edited.txt"));
            EXPECT_EQ(dumpTable(saved.table()), dumpTable(npc()));
        }
        // One edit, one undo step.
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(dumpTable(npc()), dumpTable(original));
    }
}

// A list too long to show at once shows its first rows and says how many are left out; an edit by
// the keyboard still changes exactly the row it is on, every other byte of the cell kept.
TEST_F(DropsTest, AListTooLongToShowIsCutAndStillEditedInPlace) {
    loadExample();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    triggerAndWait(actionNamed(QStringLiteral("ViewDrops")));
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    std::string list = "{", without2 = "{";
    for (int g = 0; g < 3000; ++g) {
        const std::string group = "{{{[item_" + std::to_string(g) + "];1;1;100}};5}";
        list += (g ? ";" : "") + group;
        if (g != 1)
            without2 += (g ? ";" : "") + group;
    }
    list += "}";
    without2 += "}";
    ASSERT_TRUE(view->model()->setData(view->model()->index(2, 21), QString::fromStdString(list)));
    view->setCurrentIndex(view->model()->index(2, 1));
    waitForJobs();
    QTreeWidget* tree = find<QTreeWidget>(QStringLiteral("DropTree"));
    QTreeWidgetItem* multi = dropItem("multi", 0, 0);
    ASSERT_NE(multi, nullptr);
    size_t shown = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++shown;
    EXPECT_LE(shown, 520u);
    EXPECT_TRUE(multi->child(multi->childCount() - 1)->text(0).endsWith(" more not shown"));
    QApplication::setActiveWindow(window.get());
    tree->setFocus();
    tree->setCurrentItem(dropItem("multi", 2, 0));
    QTest::keyClick(tree, Qt::Key_Delete);
    settle();
    // Compared whole, printed by its length only: the list is 90,000 characters long.
    EXPECT_EQ(npc().cell(3, 21).size(), without2.size());
    EXPECT_TRUE(npc().cell(3, 21) == without2);
}

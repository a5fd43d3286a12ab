/*
 * Drives the main window through two generator flows by the object names of its widgets and
 * actions. The first loads a client dump into its table and exports it as PHP text, with the
 * prompt seam swapped at each step so the export sees a first ID, a cancel, or an ID too large for
 * the rows. The second picks two weapons in the duals dialog, adds the dual to the item table,
 * then saves and loads the file back. The fixture's messages list holds the texts the window
 * reported, so each check of it pins a failure path.
 */
#include "uifixture.h"

#include "ui/dialogs/exportwindow.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace aethrian;
using namespace aethrian::ui;

TEST_F(WindowTest, ClientDumpLoadsIntoItsTableAndExportsAsPhp) {
    find<PathBox>(QStringLiteral("Edit46"))
        ->setText(QString::fromStdString(examplePath("etcitemgrp.txt")));
    // The record count is read right after a plain click with no wait, so this test relies on the
    // load having finished when the click returns.
    find<QPushButton>(QStringLiteral("Button10"))->click();
    EXPECT_EQ(window->workspace().etcItemGrp.table().recordCount(), 5u);
    // Row 0 of a table holds the field names, so this checks the header of column 1 rather than a
    // record.
    EXPECT_EQ(window->workspace().etcItemGrp.table().cell(0, 1), "object_id");

    // The prompt seam both answers the first-ID question and checks that the export asks with this
    // title and label.
    aethrian::ui::seams().prompt = [](const QString& title, const QString& label, const QString&) {
        EXPECT_EQ(title, "PHP rs ID to begin:");
        EXPECT_EQ(label, "ID:");
        return std::optional<QString>(QStringLiteral("100"));
    };
    actionNamed(QStringLiteral("ExportasPHP1"))->trigger();
    ExportWindow* exported = window->exportWindow();
    EXPECT_TRUE(exported->isVisible());
    // With a first ID of 100, the first exported row is keyed $rs[100].
    EXPECT_TRUE(exported->text()->toPlainText().startsWith(
        QStringLiteral("    $rs[100] = array(\"nose01\" => \"2\"")));
    // Four newlines across the text for the five records of the dump.
    EXPECT_EQ(exported->text()->toPlainText().count('\n'), 4);

    // Cancelling the ID question leaves the window as it was.
    const QString before = exported->text()->toPlainText();
    // A nullopt answer stands for a cancelled question.
    aethrian::ui::seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::nullopt;
    };
    actionNamed(QStringLiteral("ExportasPHP1"))->trigger();
    EXPECT_EQ(exported->text()->toPlainText(), before);

    // A first ID whose five rows would pass the largest 64-bit number: the message, the window
    // kept.
    aethrian::ui::seams().prompt = [](const QString&, const QString&, const QString&) {
        // Five rows take the IDs from this value up to this value + 4, that is 9223372036854775804
        // to 9223372036854775808, one past the 64-bit maximum 9223372036854775807, so the export
        // is refused.
        return std::optional<QString>(QStringLiteral("9223372036854775804"));
    };
    actionNamed(QStringLiteral("ExportasPHP1"))->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "The first ID 9223372036854775804 is too large: the IDs of "
                            "the 5 rows would run past 9223372036854775807")});
    EXPECT_EQ(exported->text()->toPlainText(), before);
    messages.clear();

    // A path that does not exist gives the message below instead of a load.
    find<PathBox>(QStringLiteral("Edit44"))->setText(QStringLiteral("/nonexistent"));
    find<QPushButton>(QStringLiteral("Button8"))->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("File doesn't exists...")});
}

TEST_F(WindowTest, DualFromTwoExampleWeaponsIsTheLastRowAndSaves) {
    find<PathBox>(QStringLiteral("Edit35"))
        ->setText(QString::fromStdString(examplePath("itemdata.txt")));
    find<QPushButton>(QStringLiteral("Load2BTN"))->click();
    actionNamed(QStringLiteral("Duals1"))->trigger();
    auto* duals = window->findChild<QDialog*>(QStringLiteral("TForm5"));
    ASSERT_TRUE(duals->isVisible());
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid3"));
    // Row 9 of the duals grid is the first pick.
    view->setCurrentIndex(view->model()->index(9, 1)); // sword_a
    duals->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    // After one pick the label shows that name followed by a "*" that waits for the second.
    EXPECT_EQ(duals->findChild<QLabel*>(QStringLiteral("Label4"))->text(), "sword_a*");
    view->setCurrentIndex(view->model()->index(10, 1)); // sword_b
    duals->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    EXPECT_EQ(duals->findChild<QLabel*>(QStringLiteral("Label4"))->text(), "sword_a*sword_b");
    EXPECT_EQ(duals->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), "c");
    EXPECT_EQ(duals->findChild<QLineEdit*>(QStringLiteral("Edit16"))->text(), "3");
    // A Name edited after the picks does not rename the dual the dialog shows.
    view->model()->setData(view->model()->index(10, 1), QStringLiteral("renamed"));
    duals->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("5000"));
    duals->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    const Table& items = window->workspace().item.table();
    // The added dual is the last row of the item table.
    EXPECT_EQ(items.cell(items.rowCount() - 1, 1), "sword_a*sword_b");
    EXPECT_EQ(find<LogList>(QStringLiteral("Listbox3"))->lines().last(), "Dual weapon added");

    // nextFile supplies the path for the save; the same path is then loaded back to check that the
    // dual was written.
    nextFile = QString::fromStdString(path("with_dual.txt"));
    find<QPushButton>(QStringLiteral("SaveITEMbtn"))->click();
    find<PathBox>(QStringLiteral("Edit35"))->setText(nextFile);
    find<QPushButton>(QStringLiteral("Load2BTN"))->click();
    // items refers to the document's table, so after the reload it shows the file just loaded.
    EXPECT_EQ(items.cell(items.rowCount() - 1, 1), "sword_a*sword_b");
}

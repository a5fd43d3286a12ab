// Renders the main window for the README and writes a PNG. Runs offscreen:
//   aethrian-screenshot OUT.png NPCDATA            the NPCData Editor with the file loaded
//   aethrian-screenshot OUT.png FIRST SECOND       NPCData Compare of the two files, x-rate on
//   aethrian-screenshot --filtered OUT.png NPCDATA the editor filtered to levels above 10,
//                                                  scrolled sideways past the frozen columns
//   aethrian-screenshot OUT.png FIRST SECOND rates the "Rates by level" chart of that comparison,
//                                                  a mark's label shown
//   aethrian-screenshot --recipe PANEL.png PREVIEW.png NPCDATA
//                                                  the Tuning recipe dock after recording a
//                                                  filtered multiply, a typed cell and a removed
//                                                  drop; then the preview of that recipe
//   aethrian-screenshot --drops OUT.png NPCDATA ITEMDATA
//                                                  the Drops panel beside the NPC table, the
//                                                  first NPC current
//   aethrian-screenshot --changes OUT.png NPCDATA  the Changes dialog over the editor filtered to
//                                                  levels above 12, naming its column and scope
//   aethrian-screenshot --table-menu OUT.png NPCDATA
//                                                  the screen with the menu bar's Table menu
//                                                  open over the loaded NPCData Editor (needs a
//                                                  real X server: a menu is a window of its own)
//   aethrian-screenshot --capture OUT.png REFERENCE TUNED
//                                                  Tools > Capture tuning... on two folders: the
//                                                  captured recipe in the Tuning recipe dock, the
//                                                  reference npcdata loaded
//   aethrian-screenshot --check-everything OUT.png FOLDER
//                                                  Check everything on a server folder, with
//                                                  the findings' severities
//   aethrian-screenshot --query OUT.png FOLDER     the Query page with an example run on the
//                                                  folder's npcdata, itemdata and npcpos
#include "ui/commands/commandmanager.h"
#include "ui/mainwindow.h"
#include "ui/messages.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/droppanel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/querypage.h"
#include "ui/pages/rateschart.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/sqledit.h"
#include "ui/worker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QXYSeries>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Handles events until every job the window started has ended and shown its result.
void settle() {
    while (!aethrian::ui::jobs().idle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

// The NPC table filtered to levels above 10, scrolled to the rates with Name, Type and ID in place.
int filteredShot(aethrian::ui::MainWindow& window, const char* out, const char* npcdata) {
    using namespace aethrian::ui;
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(npcdata));
    window.npcEditor()->loadButton()->click();
    settle();
    QTableView* view = window.npcEditor()->view();
    view->setCurrentIndex(view->model()->index(1, 4));
    window.npcEditor()->filterBar()->setOpen(true);
    auto* test = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterTest0"));
    test->setCurrentIndex(test->findText(QStringLiteral(">")));
    window.findChild<QLineEdit*>(QStringLiteral("JvStringGrid1FilterText0"))
        ->setText(QStringLiteral("10"));
    window.npcEditor()->filterBar()->applyNow();
    settle();
    view->horizontalScrollBar()->setValue(480);
    view->setCurrentIndex(view->model()->index(2, 8));
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// Records a short tuning with the window's own commands, shows the dock, then undoes it and opens
// the preview of the same recipe.
int recipeShot(aethrian::ui::MainWindow& window, const char* panelOut, const char* previewOut,
               const char* npcdata) {
    using namespace aethrian::ui;
    window.resize(1100, 760);
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(npcdata));
    window.npcEditor()->loadButton()->click();
    settle();
    const auto run = [&window](const char* command) {
        window.commands()->actionsOf(command).front()->trigger();
        settle();
    };
    run("recipe.panel");
    window.findChild<QToolButton*>(QStringLiteral("RecipeRecord"))->click();
    QTableView* view = window.npcEditor()->view();
    window.npcEditor()->filterBar()->setOpen(true);
    auto* test = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterTest0"));
    test->setCurrentIndex(test->findText(QStringLiteral(">")));
    auto* column = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterColumn0"));
    column->setCurrentIndex(column->findData(4));
    window.findChild<QLineEdit*>(QStringLiteral("JvStringGrid1FilterText0"))
        ->setText(QStringLiteral("10"));
    window.npcEditor()->filterBar()->applyNow();
    settle();
    view->setCurrentIndex(view->model()->index(1, 5));
    run("npc.change-column");
    auto* changes = window.findChild<QDialog*>(QStringLiteral("TForm2"));
    changes->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("5"));
    changes->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    settle();
    window.npcEditor()->filterBar()->setOpen(false);
    view->model()->setData(view->model()->index(0, 6), QStringLiteral("12"));
    settle();
    seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("crafted_leather"));
    };
    view->setCurrentIndex(view->model()->index(1, 19));
    run("npc.remove-drop");
    aethrian::RecipeRecorder& recorder = window.workspace().recorder;
    recorder.setNote(0, "x5 experience above level 10");
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(panelOut)))
        return 1;
    const aethrian::Recipe recipe = recorder.recipe();
    while (window.workspace().npc.undo()) {
    }
    recorder.setRecipe(recipe);
    window.findChild<QPushButton*>(QStringLiteral("RecipeApply"))->click();
    settle();
    auto* preview = window.findChild<QDialog*>(QStringLiteral("RecipePreview"));
    if (!preview)
        return 1;
    QApplication::processEvents();
    return preview->grab().save(QString::fromLocal8Bit(previewOut)) ? 0 : 1;
}

// The recipe captured from two folders, in the dock under the reference table it applies to;
// with `previewOut`, also its Apply's preview on the reference table (the lines outside records
// skipped, as the window's tables hold only records).
int captureShot(aethrian::ui::MainWindow& window, const char* out, const char* reference,
                const char* tuned, const char* previewOut = nullptr) {
    using namespace aethrian::ui;
    window.resize(1100, 900);
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(reference) +
                                           QStringLiteral("/npcdata.txt"));
    window.npcEditor()->loadButton()->click();
    settle();
    window.commands()->actionsOf("tools.capture-tuning").front()->trigger();
    settle();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("CaptureDialog"));
    if (!dialog)
        return 1;
    dialog->findChild<QLineEdit*>(QStringLiteral("CaptureReference"))
        ->setText(QString::fromLocal8Bit(reference));
    dialog->findChild<QLineEdit*>(QStringLiteral("CaptureTuned"))
        ->setText(QString::fromLocal8Bit(tuned));
    dialog->findChild<QPushButton*>(QStringLiteral("CaptureRun"))->click();
    settle();
    if (window.workspace().recorder.size() == 0)
        return 1;
    // Tall enough for every step of the example's recipe.
    if (auto* dock = window.findChild<QDockWidget*>(QStringLiteral("RecipeDock")))
        window.resizeDocks({dock}, {330}, Qt::Vertical);
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(out)))
        return 1;
    if (!previewOut)
        return 0;
    seams().question = [](const QString&) { return true; };
    window.findChild<QPushButton*>(QStringLiteral("RecipeApply"))->click();
    settle();
    auto* preview = window.findChild<QDialog*>(QStringLiteral("RecipePreview"));
    if (!preview)
        return 1;
    QApplication::processEvents();
    return preview->grab().save(QString::fromLocal8Bit(previewOut)) ? 0 : 1;
}

// The Changes dialog opened on a column of the filtered NPC table, drawn where it opens over the
// window: the scope it names is the point of the picture.
int changesShot(aethrian::ui::MainWindow& window, const char* out, const char* npcdata) {
    using namespace aethrian::ui;
    window.resize(1000, 640);
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(npcdata));
    window.npcEditor()->loadButton()->click();
    settle();
    QTableView* view = window.npcEditor()->view();
    window.npcEditor()->filterBar()->setOpen(true);
    auto* test = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterTest0"));
    test->setCurrentIndex(test->findText(QStringLiteral(">")));
    auto* column = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterColumn0"));
    column->setCurrentIndex(column->findData(4));
    window.findChild<QLineEdit*>(QStringLiteral("JvStringGrid1FilterText0"))
        ->setText(QStringLiteral("12"));
    window.npcEditor()->filterBar()->applyNow();
    settle();
    view->setCurrentIndex(view->model()->index(2, 5));
    window.commands()->actionsOf("npc.change-column").front()->trigger();
    settle();
    auto* changes = window.findChild<QDialog*>(QStringLiteral("TForm2"));
    if (!changes || !changes->isVisible())
        return 1;
    QPixmap shot = window.grab();
    const QPixmap dialog = changes->grab();
    QPainter painter(&shot);
    const QPoint at((shot.width() - dialog.width()) / 2, (shot.height() - dialog.height()) / 2);
    painter.fillRect(QRect(at - QPoint(1, 1), dialog.size() + QSize(2, 2)), Qt::darkGray);
    painter.drawPixmap(at, dialog);
    painter.end();
    return shot.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// The Table menu open on the NPC table, as the screen shows it.
int tableMenuShot(aethrian::ui::MainWindow& window, const char* out, const char* npcdata) {
    window.resize(1000, 700);
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(npcdata));
    window.npcEditor()->loadButton()->click();
    settle();
    QTableView* view = window.npcEditor()->view();
    view->setCurrentIndex(view->model()->index(1, 5));
    auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("TableMenu"));
    if (!menu)
        return 1;
    window.menuBar()->setActiveAction(menu->menuAction());
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QRect area = window.frameGeometry().united(menu->geometry());
    return window.screen()
                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                   .save(QString::fromLocal8Bit(out))
               ? 0
               : 1;
}

// Check everything on `folder`, opened as the Settings page's button does.
int checkEverythingShot(aethrian::ui::MainWindow& window, const char* out, const char* folder) {
    using namespace aethrian::ui;
    window.resize(1000, 640);
    seams().folderDialog = [folder](const QString&) { return QString::fromLocal8Bit(folder); };
    window.findChild<QPushButton*>(QStringLiteral("OpenServerFolder"))->click();
    settle();
    auto* page = window.findChild<QWidget*>(QStringLiteral("CheckeverythingPage"));
    if (!page)
        return 1;
    window.showPage(page);
    window.findChild<QPushButton*>(QStringLiteral("CheckEverythingRun"))->click();
    settle();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// The Query page after an example that joins the NPCs with their drops.
int queryShot(aethrian::ui::MainWindow& window, const char* out, const char* folder) {
    using namespace aethrian::ui;
    window.resize(1000, 640);
    const QString dir = QString::fromLocal8Bit(folder) + QLatin1Char('/');
    window.npcEditor()->pathBox()->setText(dir + QStringLiteral("npcdata.txt"));
    window.npcEditor()->loadButton()->click();
    window.itemEditor()->pathBox()->setText(dir + QStringLiteral("itemdata.txt"));
    window.itemEditor()->loadButton()->click();
    PanePage* npcpos = window.workspace().panes.npcpos;
    npcpos->pathBox()->setText(dir + QStringLiteral("npcpos.txt"));
    npcpos->loadClick();
    settle();
    auto* page = window.findChild<QueryPage*>(QStringLiteral("QueryPage"));
    if (!page)
        return 1;
    window.showPage(page);
    page->sqlBox()->setPlainText(QueryPage::examples()[1].second);
    page->run();
    settle();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// The Drops dock beside the NPC table, with the itemdata loaded so missing items are marked, and
// its form for a new entry open under the tree, filled in.
int dropsShot(aethrian::ui::MainWindow& window, const char* out, const char* npcdata,
              const char* itemdata) {
    using namespace aethrian::ui;
    window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(npcdata));
    window.npcEditor()->loadButton()->click();
    settle();
    window.itemEditor()->pathBox()->setText(QString::fromLocal8Bit(itemdata));
    window.itemEditor()->loadButton()->click();
    settle();
    window.showPage(window.npcEditor());
    QTableView* view = window.npcEditor()->view();
    view->setCurrentIndex(view->model()->index(0, 21));
    window.findChild<QAction*>(QStringLiteral("ViewDrops"))->trigger();
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("DropDock"));
    window.resizeDocks({dock}, {680}, Qt::Horizontal);
    settle();
    QApplication::processEvents();
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("DropTree"));
    QTreeWidgetItem* multi = tree->topLevelItem(tree->topLevelItemCount() - 1);
    if (multi->childCount() > 1 && multi->child(1)->childCount() > 0) {
        tree->setFocus();
        tree->setCurrentItem(multi->child(1)->child(0), aethrian::ui::DropPanel::Item);
        window.findChild<QAction*>(QStringLiteral("DropAddEntry"))->trigger();
        const auto type = [&](const char* box, const char* text) {
            window.findChild<QLineEdit*>(QString::fromLatin1(box))
                ->setText(QString::fromLatin1(text));
        };
        type("DropAddItem", "doom_shield");
        type("DropAddShare", "41.1879");
    }
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--drops") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.resize(1400, 700);
        window.show();
        return dropsShot(window, argv[2], argv[3], argv[4]);
    }
    if (argc == 5 && std::string(argv[1]) == "--recipe") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
        return recipeShot(window, argv[2], argv[3], argv[4]);
    }
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--capture") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
        return captureShot(window, argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    }
    if (argc == 4 && std::string(argv[1]) == "--changes") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
        return changesShot(window, argv[2], argv[3]);
    }
    if (argc == 4 &&
        (std::string(argv[1]) == "--table-menu" || std::string(argv[1]) == "--check-everything")) {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
        return std::string(argv[1]) == "--table-menu"
                   ? tableMenuShot(window, argv[2], argv[3])
                   : checkEverythingShot(window, argv[2], argv[3]);
    }
    if (argc == 4 && std::string(argv[1]) == "--query") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        return queryShot(window, argv[2], argv[3]);
    }
    if (argc == 4 && std::string(argv[1]) == "--filtered") {
        QApplication app(argc, argv);
        aethrian::ui::MainWindow window;
        window.show();
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
        return filteredShot(window, argv[2], argv[3]);
    }
    const bool rates = argc == 5 && std::string_view(argv[4]) == "rates";
    if (argc != 3 && argc != 4 && !rates) {
        std::fprintf(stderr, "usage: aethrian-screenshot OUT.png NPCDATA [SECOND [rates]]\n");
        return 1;
    }
    QApplication app(argc, argv);
    aethrian::ui::MainWindow window;
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("JvPageControl1"))->setCurrentIndex(0);
    if (argc == 3) {
        window.npcEditor()->pathBox()->setText(QString::fromLocal8Bit(argv[2]));
        window.npcEditor()->loadButton()->click();
    } else {
        window.findChild<QTabWidget*>(QStringLiteral("JvPageControl2"))->setCurrentIndex(1);
        window.findChild<aethrian::ui::PathBox*>(QStringLiteral("Edit33"))
            ->setText(QString::fromLocal8Bit(argv[2]));
        window.findChild<aethrian::ui::PathBox*>(QStringLiteral("Edit34"))
            ->setText(QString::fromLocal8Bit(argv[3]));
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->setChecked(true);
        window.findChild<QPushButton*>(QStringLiteral("compBTN"))->click();
    }
    settle();
    if (rates) {
        auto* page =
            window.findChild<aethrian::ui::ComparePage*>(QStringLiteral("NPCDataComparePage"));
        page->ratesButton()->click();
        settle();
        // The label of the mark the two blue_wolf records share, as hovering shows it.
        QXYSeries* adena = page->ratesChart()->series(2);
        for (const QPointF& p : adena->points())
            if (p.x() == 18)
                emit adena->hovered(p, true);
        QApplication::processEvents();
        return page->ratesChart()->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

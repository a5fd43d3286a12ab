#include "uifixture.h"

#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <set>

using namespace aethrian::ui;

namespace {

// What a user operates. Qt's own parts of one (a view's viewport and corner button, a tab bar's
// scroll arrows) belong to that control and are announced through it.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

bool partOfAnotherControl(const QWidget* w, const QWidget* page) {
    for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// The name an assistive technology reads: the accessible name, or what Qt derives (a button's
// text).
QString announcedName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The leaf pages of the window's page controls (a page control inside a page, such as a client
// item page's Text View and Table View, is part of that page).
std::vector<QWidget*> pages(const MainWindow& window) {
    std::vector<QWidget*> out;
    for (QTabWidget* control : window.findChildren<QTabWidget*>()) {
        if (!control->objectName().startsWith(QLatin1String("JvPageControl")))
            continue;
        for (int i = 0; i < control->count(); ++i) {
            QWidget* page = control->widget(i);
            if (!page->objectName().startsWith(QLatin1String("JvPageControl")))
                out.push_back(page);
        }
    }
    return out;
}

} // namespace

TEST_F(WindowTest, EveryVisibleControlOfAPageHasItsOwnAccessibleName) {
    window->show();
    size_t pagesWithControls = 0;
    for (QWidget* page : pages(*window)) {
        window->showPage(page);
        // Visit every inner tab too: their controls are the page's.
        std::set<QWidget*> seen;
        const auto collect = [&] {
            for (QWidget* w : page->findChildren<QWidget*>())
                if (isControl(w) && w->isVisible() && !partOfAnotherControl(w, page))
                    seen.insert(w);
        };
        collect();
        for (QTabWidget* inner : page->findChildren<QTabWidget*>()) {
            for (int i = 0; i < inner->count(); ++i) {
                inner->setCurrentIndex(i);
                collect();
            }
        }
        pagesWithControls += !seen.empty();
        std::map<QString, QString> byName; // accessible name -> object name of its first holder
        for (QWidget* w : seen) {
            const QString name = announcedName(w);
            EXPECT_FALSE(name.trimmed().isEmpty())
                << page->objectName().toStdString() << ": " << w->objectName().toStdString() << " ("
                << w->metaObject()->className() << ") has no accessible name";
            if (name.isEmpty())
                continue;
            const auto [at, added] = byName.emplace(name, w->objectName());
            EXPECT_TRUE(added) << page->objectName().toStdString() << ": "
                               << w->objectName().toStdString() << " and "
                               << at->second.toStdString() << " are both \"" << name.toStdString()
                               << "\"";
        }
    }
    EXPECT_GE(pagesWithControls, 20u);
}

TEST_F(WindowTest, ControlsWithoutTextOfTheirOwnAreNamedForWhatTheyHold) {
    const std::pair<const char*, const char*> named[] = {
        {"Edit32", "NPCData Editor file"},
        {"JvStringGrid1", "NPC table"},
        {"ListBox1", "NPCData Editor log"},
        {"Edit35", "ITEMData Editor file"},
        {"JvStringGrid3", "ITEM table"},
        {"Listbox3", "ITEMData Editor log"},
        {"JvStringGrid6", "SKILL table"},
        {"Edit42", "Npc_pch file"},
        {"JvListBox2", "Npc_pch log"},
        {"ListBox6", "AI.obj Editor log"},
        {"Edit33", "NPCData Compare first file"},
        {"Edit34", "NPCData Compare second file"},
        {"JvStringGrid2", "NPC comparison table"},
        {"ListBox2", "NPCs not found in the 2nd file"},
        {"Edit48", "Npcpos file"},
        {"TntMemo7", "Npcpos text"},
        {"Edit44", "Client:WeaponGrp file"},
        {"JvStringGrid9", "Client:WeaponGrp table"},
        {"Edit16", "NPCData Checker file"},
        {"Edit17", "Orc Grunt Exp rate"},
        {"Edit1", "1x reference Orc Grunt Exp"},
        {"Edit27", "Karik Spoil rate"},
        {"divid", "Float divider"},
        {"JvMultilineButton4", "Close the file"},
        {"JvMultilineButton6", "Close the file"},
    };
    for (const auto& [object, name] : named) {
        QWidget* w = find<QWidget>(QString::fromLatin1(object));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(announcedName(w).toStdString(), name) << object;
    }
}

// The keyboard reaches what the mouse does: the recent-files arrow is named, the filter offers
// only columns that hold fields, F6 enters a table from the page's tab bar with a current cell
// shown, and the unsaved-changes question answers to Alt+S and Alt+D.
TEST_F(WindowTest, TheKeyboardAndScreenReadersReachEachPartOfATablePage) {
    auto* box = find<PathBox>(QStringLiteral("Edit32"));
    QStringList arrows;
    for (QToolButton* b : box->findChildren<QToolButton*>())
        arrows << announcedName(b);
    EXPECT_TRUE(arrows.contains(QStringLiteral("Recent files"))) << arrows.join(',').toStdString();

    loadNpcExample();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* columns = find<QComboBox>(QStringLiteral("JvStringGrid1FilterColumn0"));
    for (int i = 0; i < columns->count(); ++i)
        EXPECT_FALSE(columns->itemText(i).startsWith(QLatin1String("(column")))
            << columns->itemText(i).toStdString();
    EXPECT_EQ(columns->itemText(1), QStringLiteral("Name"));

    auto* tabs = find<QTabWidget>(QStringLiteral("JvPageControl2"));
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setCurrentIndex({});
    tabs->tabBar()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tabs->tabBar());
    QTest::keyClick(tabs->tabBar(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(view->currentIndex().isValid());

    // The question itself, not its seam: its buttons as the user meets them.
    seams().saveChoice = nullptr;
    view->model()->setData(view->model()->index(0, 1), QStringLiteral("renamed"));
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* asked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!asked)
            return;
        for (QAbstractButton* b : asked->buttons())
            buttons << b->text();
        asked->button(QMessageBox::Cancel)->click();
    });
    triggerAndWait(find<QAction>(QStringLiteral("FileClose")));
    buttons.sort();
    EXPECT_EQ(buttons.join(','), QStringLiteral("&Discard,&Save,Cancel"));
}

// Every box shows its texts as written: a record named "<b>orc</b>" is not drawn in bold, and
// "<img src=x>" draws no picture.
TEST_F(WindowTest, MessageBoxesShowNamesAsWrittenNotAsMarkup) {
    const QString named = QStringLiteral("Record <b>orc</b> <img src=x> has no ID");
    const std::function<void()> boxes[] = {
        [&] { showMessage(window.get(), named); },
        [&] { askYesNo(window.get(), named); },
        [&] { askStopAndQuit(window.get(), named); },
        [&] { askSaveDiscardCancel(window.get(), named, named); },
    };
    seams() = {};
    for (const auto& open : boxes) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == named)
                    shown << (label->textFormat() == Qt::PlainText ? QStringLiteral("plain")
                                                                   : QStringLiteral("markup"));
            box->reject();
            if (box->isVisible()) // a box whose buttons all accept closes by its escape button
                box->escapeButton()->click();
        });
        open();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(shown.contains(QStringLiteral("markup"))) << shown.join(',').toStdString();
    }
}

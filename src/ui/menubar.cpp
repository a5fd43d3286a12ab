/*
 * Builds the menu bar through the command manager and keeps two things current: the recent-files
 * submenu, refilled from every PathBox's list each time it is about to show, and the window title,
 * rebuilt whenever the command manager emits refreshed. baseTitle_ is read from the window at
 * construction, so the window's title must already be set when a MenuBar is made; every later
 * title is built from it.
 */
#include "ui/menubar.h"

#include "records/text/terminaltext.h"
#include "ui/commands/commandmanager.h"
#include "ui/models/tablemodel.h"
#include "ui/panelimits.h"
#include "ui/serverfolder.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

namespace aethrian::ui {

namespace {

// A file name in the window title: "[*]" is where Qt puts the modified mark, so a name holding it
// writes it twice, which Qt shows once.
QString titleText(const QString& name) {
    return QString::fromStdString(shownOnTerminal(name.toStdString()))
        .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

MenuBar::MenuBar(WindowParts* window, CommandManager* commands, ServerFolder* folder)
    : QObject(window->qtWindow()), window_(window->qtWindow()), folder_(folder),
      targets_(tableTargets(window)), baseTitle_(window_->windowTitle()) {
    commands->buildMenuBar();
    QMenu* recent = commands->recentFilesMenu();
    // Filling on each opening picks up paths remembered since the menu was last shown.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecent(recent); });
    connect(commands, &CommandManager::refreshed, this, &MenuBar::retitle);
    retitle();
}

void MenuBar::fillRecent(QMenu* recent) {
    recent->clear();
    QStringList paths;
    // Lists are merged in findChildren order; a path in several boxes appears once, and at most 20
    // are listed.
    for (PathBox* box : window_->findChildren<PathBox*>())
        for (const QString& path : box->recent())
            if (!paths.contains(path) && paths.size() < 20)
                paths << path;
    for (const QString& path : paths) {
        QAction* a = recent->addAction(menuItemText(path));
        // The path is captured by value, and the file is opened through the server folder.
        connect(a, &QAction::triggered, this, [this, path] { folder_->openFiles({path}); });
    }
    if (paths.isEmpty())
        recent->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void MenuBar::retitle() {
    const TableTarget* t = currentTarget(targets_);
    // With no current table the plain base title shows, without the modified mark.
    if (!t) {
        window_->setWindowTitle(baseTitle_);
        window_->setWindowModified(false);
        return;
    }
    const RecordDocument& doc = t->model->document();
    // A document with no path yet is titled by its target's name.
    const QString name = doc.path().empty()
                             ? t->name
                             : titleText(QFileInfo(QString::fromStdString(doc.path())).fileName());
    // With a file named "npcdata.txt" this gives "npcdata.txt[*] - " followed by the base title,
    // where Qt shows or hides the mark at "[*]" per setWindowModified.
    window_->setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, baseTitle_));
    window_->setWindowModified(doc.modified());
}

} // namespace aethrian::ui

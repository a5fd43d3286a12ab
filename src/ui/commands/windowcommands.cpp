/*
 * Handlers for the menu-bar commands that take more than one call. Opening goes through the server
 * folder, and save and close find the page kind behind a TableTarget. One handler hands a
 * comparison's first file to an editor, two offer and show rates by level on the compare pages,
 * and two build the Help windows. They keep no state of their own, except that each Help window
 * lives on as a named child of the main window and is found again by that name.
 */
#include "ui/commands/windowcommands.h"

#include "app/version.h"
#include "ui/commands/commandtools.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/serverfolder.h"
#include "ui/widgets/pathbox.h"

#include <QMainWindow>

#include <QDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace aethrian::ui {

namespace {

// The Markdown shown by Help > Getting started. It names menu items and shortcuts by hand, so a
// renamed caption or a changed key leaves this text out of date until it is edited too.
constexpr const char* kGettingStarted = R"(# Getting started

1. **File > Open...** (Ctrl+O) and pick one or more server files: `npcdata.txt`, `itemdata.txt`,
   `skilldata.txt`, `petdata.txt` or a side file. Each goes to the page its name selects, which
   comes to the front with the file loaded; **File > Open as...** loads a file whose name does not
   tell its kind into the page you choose. **File > Open server folder...** (Ctrl+Shift+O) fills
   every page's path box from a server's folder instead, without loading anything.
2. Edit cells in place (type, or double-click). **Edit** copies and pastes blocks of cells
   (Ctrl+C, Ctrl+V, as tab-separated text a spreadsheet understands), inserts, duplicates and
   deletes records; every command is one undo step (Ctrl+Z, Ctrl+Y).
3. Find what you need: **Edit > Find** (Ctrl+F) by name, **Go to ID** (Ctrl+G), **Find and
   replace** (Ctrl+H), **View > Filter rows** (Ctrl+Shift+F) to see only some records.
4. Change many values at once from the table's right-click menu: change values, add a drop, fill
   or round a column.
5. **Tools > Check everything** checks the server's files against each other.
6. **File > Save** (Ctrl+S) writes the table back to its file; the title shows `*` while it holds
   unsaved edits. **File > Close** (Ctrl+W, or the X beside Load) empties the table; X during a
   load stops it.
)";

// %1 is the program's version, %2 the Qt it was built against and %3 the Qt loaded at run time;
// the last two differ when a newer Qt library is installed.
QString aboutText() {
    return QStringLiteral("<h3>Aethrian Script Editor</h3><p>Version %1</p>"
                          "<p>Proprietary software: all rights reserved.</p><p>Built with Qt %2 "
                          "(running on Qt %3).</p>")
        .arg(QString::fromUtf8(kVersion), QStringLiteral(QT_VERSION_STR),
             QString::fromLatin1(qVersion()));
}

// A text window of the Help menu, made once and shown again.
void showTextWindow(QWidget* parent, const QString& name, const QString& title, const QString& text,
                    bool markdown) {
    // The window is found among the parent's children by object name. The first call builds it and
    // later calls reuse it as the user left it, so each distinct window needs its own name.
    auto* dialog = parent->findChild<QDialog*>(name);
    if (!dialog) {
        dialog = new QDialog(parent);
        dialog->setObjectName(name);
        dialog->setWindowTitle(title);
        auto* browser = new QTextBrowser(dialog);
        browser->setObjectName(name + QStringLiteral("Text"));
        browser->setOpenExternalLinks(true);
        markdown ? browser->setMarkdown(text) : browser->setHtml(text);
        auto* close = new QPushButton(QStringLiteral("Close"), dialog);
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(browser);
        layout->addWidget(close, 0, Qt::AlignRight);
        // The Markdown guide gets 640×480; the short About text gets 380×220.
        dialog->resize(markdown ? 640 : 380, markdown ? 480 : 220);
    }
    // raise() after show() brings a window that is already open but buried behind others to the
    // front.
    dialog->show();
    dialog->raise();
}

} // namespace

void openChosenFiles(const CommandTools& tools) {
    FileRequest request{false, kTextFilter};
    request.dialog = QStringLiteral("open.files");
    // With many set, the chooser returns several files at once; an empty list, as after Cancel,
    // opens nothing.
    request.many = true;
    const QStringList files = chooseFiles(tools.window, request);
    if (!files.isEmpty())
        tools.serverFolder->openFiles(files);
}

// The page kind is found by qobject_cast; a page that is neither a TablePage nor a PetPage is
// silently skipped. `as` picks saveClick, the Save as route, over save.
void saveTable(const TableTarget& t, bool as) {
    if (auto* page = qobject_cast<TablePage*>(t.page))
        as ? page->saveClick() : page->save();
    else if (auto* pet = qobject_cast<PetPage*>(t.page))
        as ? pet->saveClick() : pet->save();
}

void closeTable(const TableTarget& t) {
    if (auto* page = qobject_cast<TablePage*>(t.page))
        page->closeFile();
    else if (auto* pet = qobject_cast<PetPage*>(t.page))
        pet->closeFile();
}

bool holdsFile(const TableTarget& t) {
    // A table filled without a file, for example by pasting, still counts as holding something: an
    // empty path and no records is the only false case.
    return !t.model->document().path().empty() || holdsRecords(t.model->table());
}

void handOff(const ComparePage* compare, TablePage* editor) {
    // The path box takes the compare page's first path as written, so an empty first path leaves
    // the box empty before the load starts.
    editor->pathBox()->setText(compare->firstPath()->text());
    showPage(editor);
    editor->LoadbtnClick();
}

bool ratesByLevelReady(const CommandTools& tools) {
    // All three compare pages must be set, since each is dereferenced; a page whose ratesButton is
    // null counts as not ready.
    for (const ComparePage* page : {tools.npcCompare, tools.itemCompare, tools.skillCompare})
        if (page->ratesButton() && page->ratesButton()->isEnabled())
            return true;
    return false;
}

void showRatesByLevel(const CommandTools& tools) {
    for (ComparePage* page : {tools.npcCompare, tools.itemCompare, tools.skillCompare})
        if (page->ratesButton() && page->ratesButton()->isEnabled()) {
            // Every ready page is shown and draws its rates. When several are ready, the last in
            // NPC, ITEM, SKILL order ends up in front.
            showPage(page);
            page->showRatesByLevel();
        }
}

void showGettingStarted(QWidget* window) {
    showTextWindow(window, QStringLiteral("GettingStartedWindow"),
                   QStringLiteral("Getting started"), QString::fromUtf8(kGettingStarted), true);
}

void showAbout(QWidget* window) {
    showTextWindow(window, QStringLiteral("AboutWindow"),
                   QStringLiteral("About Aethrian Script Editor"), aboutText(), false);
}

} // namespace aethrian::ui

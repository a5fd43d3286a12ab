/*
 * Moves the editor between records on the NPC, item and skill pages, and keeps Back and Forward
 * stacks of where each move started. Jumps come from editor log lines, from Go to item and from
 * where-dropped lines. Each jump pushes the place being left onto back_ and clears forward_, while
 * back() and forward() move the current place between the two stacks. Conversion errors and
 * findings select a cell or row without touching the stacks. A drop index over the NPC table is
 * built on first use and dropped whenever the NPC model reports a change.
 */
#include "ui/navigation.h"

#include "checks/dropindex.h"
#include "checks/presence.h"
#include "records/table/recordplace.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"
#include "ui/windowparts.h"

#include <QFileInfo>
#include <QTableView>

#include <algorithm>

namespace aethrian::ui {

namespace {

// Both files must exist, because canonicalFilePath is empty for a missing file and two missing
// files would otherwise compare equal. Comparing canonical paths lets a relative path or a link
// match the same file.
bool sameFile(const std::string& a, const std::string& b) {
    const QFileInfo fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

Navigator::Navigator(WindowParts* window) : QObject(window->qtWindow()), window_(window) {
    // Each editor log leads to the records its lines are about, on its own page or another.
    for (TablePage* page : {window->npcEditor(), window->itemEditor(), window->skillEditor()})
        page->log()->setLocator([this, page](const RecordPlace& place, bool go) {
            // A place with no table is looked up on the log's own page. findRecordRow gives a
            // table row, or 0 for none, so the view row is one less. With go false, the locator
            // only reports whether the record can be found.
            TablePage* to = place.table ? pageOf(place.table) : page;
            const size_t row = to ? findRecordRow(to->model()->table(), place) : 0;
            if (row == 0)
                return false;
            if (go)
                jump(page, to, static_cast<int>(row) - 1);
            return true;
        });

    // Cell places use table rows, hence the shift to the view row. A table that no page shows is
    // ignored.
    setCellErrorHandler([this](const CellPlace& cell) {
        if (TablePage* page = pageOf(cell.table)) {
            showPage(page);
            page->selectCell(static_cast<int>(cell.row) - 1, static_cast<int>(cell.column));
            page->view()->setFocus();
        }
    });

    // The drop index describes the NPC table as it was: any change drops it.
    TableModel* npc = window->npcEditor()->model();
    // Each signal that can alter the NPC table's cells, rows or layout resets the index, so the
    // next dropIndex() call rebuilds it from the current table.
    const auto stale = [this] { dropIndex_.reset(); };
    connect(npc, &QAbstractItemModel::dataChanged, this, stale);
    connect(npc, &QAbstractItemModel::modelReset, this, stale);
    connect(npc, &QAbstractItemModel::rowsInserted, this, stale);
    connect(npc, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(npc, &QAbstractItemModel::columnsInserted, this, stale);
    connect(npc, &QAbstractItemModel::layoutChanged, this, stale);
}

// The handler's lambda captures this, so it is cleared before the navigator goes away.
Navigator::~Navigator() {
    setCellErrorHandler({});
}

// Pages are matched by the address of the table their model shows, which is how record and cell
// places name a table.
TablePage* Navigator::pageOf(const void* table) const {
    for (TablePage* page : {window_->npcEditor(), window_->itemEditor(), window_->skillEditor()})
        if (&page->model()->table() == table)
            return page;
    return nullptr;
}

NavPlace Navigator::here(TablePage* page) const {
    return {page, page ? page->view()->currentIndex().row() : -1};
}

// A new jump discards the forward stack, since the places on it followed a path no longer taken.
void Navigator::jump(TablePage* from, TablePage* to, int row) {
    back_.push_back(here(from));
    forward_.clear();
    show({to, row});
}

// The place being left goes onto the opposite stack before the move, so back() and then forward()
// returns to the same row.
void Navigator::back() {
    if (back_.empty())
        return;
    forward_.push_back(here(current_));
    const NavPlace to = back_.back();
    back_.pop_back();
    show(to);
}

void Navigator::forward() {
    if (forward_.empty())
        return;
    back_.push_back(here(current_));
    const NavPlace to = forward_.back();
    forward_.pop_back();
    show(to);
}

// current_ is what back() and forward() record as the place being left.
void Navigator::show(const NavPlace& place) {
    current_ = place.page;
    showPage(place.page);
    // A row that no longer exists (the table was reloaded shorter) leaves the selection alone.
    if (place.row >= 0 && place.row < place.page->model()->rowCount())
        place.page->selectRow(place.row, static_cast<int>(kNameColumn));
    place.page->view()->setFocus();
    emit historyChanged();
}

const DropIndex& Navigator::dropIndex() {
    if (!dropIndex_)
        dropIndex_ = std::make_unique<DropIndex>(window_->npcEditor()->model()->table());
    return *dropIndex_;
}

void Navigator::showFinding(const Finding& f) {
    // Only the three editor kinds have a page. The file check keeps a finding about another file
    // of the same kind from selecting a same-named row.
    TablePage* page = f.kind == "npcdata"     ? window_->npcEditor()
                      : f.kind == "itemdata"  ? window_->itemEditor()
                      : f.kind == "skilldata" ? window_->skillEditor()
                                              : nullptr;
    if (!page || f.record.empty() || !sameFile(page->pathBox()->path(), f.file))
        return;
    const Table& t = page->model()->table();
    // Skill records are matched by name alone; NPC and item records are matched by ID as well when
    // the finding has one. The first matching row is selected and scrolled to, with no jump
    // remembered.
    const bool byId = f.kind != "skilldata" && !f.id.empty();
    for (size_t r = 1; r < t.rowCount(); ++r) {
        if (t.cell(r, kNameColumn) != f.record || (byId && t.text(r, kIdColumn) != f.id))
            continue;
        showPage(page);
        page->view()->selectRow(static_cast<int>(r - 1));
        page->view()->scrollTo(
            page->model()->index(static_cast<int>(r - 1), static_cast<int>(kNameColumn)));
        return;
    }
}

void Navigator::goToItem() {
    TablePage* npcPage = window_->npcEditor();
    TablePage* itemPage = window_->itemEditor();
    const auto [row, column] = selectedCell(npcPage);
    const Table& npc = npcPage->model()->table();
    std::vector<std::string_view> found;
    // selectedCell gives a table row, 0 when nothing is selected. Names keep their first-seen
    // order with duplicates removed, so the chooser lists each item once.
    if (row > 0)
        appendDropNames(npc.text(row, column), found);
    QStringList names;
    for (std::string_view name : found)
        if (!names.contains(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))))
            names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (names.isEmpty()) {
        showMessage(window_->qtWindow(), QStringLiteral("The selected cell names no item."));
        return;
    }
    int chosen = 0;
    // A cancelled or out-of-range choice ends the command silently.
    if (names.size() > 1) {
        const std::optional<int> choice =
            chooseItem(window_->qtWindow(), QStringLiteral("Go to item:"), names);
        if (!choice || *choice < 0 || *choice >= names.size())
            return;
        chosen = *choice;
    }
    const std::string name = names[chosen].toStdString();
    const Table& items = itemPage->model()->table();
    // The first ITEM row whose name cell equals the chosen name is the target, and the jump starts
    // from the NPC page's current row.
    for (size_t r = 1; r < items.rowCount(); ++r)
        if (items.cell(r, kNameColumn) == name) {
            jump(npcPage, itemPage, static_cast<int>(r) - 1);
            return;
        }
    showMessage(window_->qtWindow(),
                QStringLiteral("Item %1 is not in the ITEMData table.").arg(names[chosen]));
}

void Navigator::whereDropped() {
    TablePage* itemPage = window_->itemEditor();
    const Table& items = itemPage->model()->table();
    const size_t row = selectedCell(itemPage).first;
    // Row 0 is the header, and a row past the table or with an empty name has no item to look up.
    if (row == 0 || row >= items.rowCount() || items.cell(row, kNameColumn).empty()) {
        showMessage(window_->qtWindow(),
                    QStringLiteral("Select an item of the ITEMData table first."));
        return;
    }
    const Table& npc = window_->npcEditor()->model()->table();
    std::vector<size_t> rows;
    // rows is read in step with lines. A zero entry marks a line about the item itself, so its
    // place is the item's row rather than an NPC record, and each log line can lead somewhere.
    const std::vector<std::string> lines = whereDroppedLines(items, row, npc, dropIndex(), &rows);
    QStringList text;
    std::vector<RecordPlace> places;
    for (size_t k = 0; k < lines.size(); ++k) {
        text << QString::fromStdString(lines[k]);
        places.push_back(rows[k] ? recordPlace(npc, rows[k]) : recordPlace(items, row));
    }
    itemPage->log()->appendLines(text, places);
}

} // namespace aethrian::ui

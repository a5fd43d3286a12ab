/*
 * Runs Find and replace and Go to ID on the table it is given. One FindReplaceDialog is created
 * hidden, with the main window as parent, and is reopened with openFor for each table. Go to ID
 * keeps the last ID it was given in lastId_ and offers it as the default next time. It searches
 * with findRecordById, which takes a starting record number and returns a record number counting
 * from 1, or 0 when none matches.
 */
#include "ui/findcommands.h"

#include "editing/findreplace.h"
#include "ui/dialogs/findreplacedialog.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QTableView>

namespace aethrian::ui {

FindCommands::FindCommands(WindowParts* window)
    : QObject(window->qtWindow()), window_(window),
      dialog_(new FindReplaceDialog(window->qtWindow())) {
    dialog_->hide();
}

void FindCommands::findReplace(const TableTarget& t) {
    dialog_->openFor(t);
}

void FindCommands::goToId(const TableTarget& t) {
    const Table& table = t.model->table();
    const size_t column = idColumn(table);
    // idColumn gives Table::npos for a table without an ID column, and the question is not asked.
    if (column == Table::npos) {
        showMessage(window_->qtWindow(), QStringLiteral("This table has no ID column"));
        return;
    }
    const std::optional<QString> text =
        askText(window_->qtWindow(), QStringLiteral("Go to ID"), QStringLiteral("ID:"), lastId_);
    // A cancelled question returns nullopt and leaves lastId_ as it was.
    if (!text)
        return;
    // The trimmed text is stored before it is checked, so even an empty answer becomes the next
    // default.
    lastId_ = text->trimmed();
    if (lastId_.isEmpty()) {
        showMessage(window_->qtWindow(), QStringLiteral("You must insert an ID"));
        return;
    }
    const std::string id = lastId_.toStdString();
    // From a record that already has this ID the search goes on to the next one (a skill's next
    // level); otherwise it starts at the first record.
    const QModelIndex current = t.view->currentIndex();
    size_t from = 1;
    // The current record has the ID exactly when a search starting at it returns that same record.
    // For example, with record 10 current and matching, the search then starts at record 11.
    if (current.isValid() && findRecordById(table, id, static_cast<size_t>(current.row()) + 1) ==
                                 static_cast<size_t>(current.row()) + 1)
        from = static_cast<size_t>(current.row()) + 2;
    const size_t row = findRecordById(table, id, from);
    if (row == 0) {
        showMessage(window_->qtWindow(), QStringLiteral("No record has the ID %1").arg(lastId_));
        return;
    }
    // The current column is kept, so repeated Go to ID stays in the column being read. Without a
    // current cell the name column is used.
    const int col = current.isValid() ? current.column() : static_cast<int>(kNameColumn);
    // selectTableCell returns false for a row the filter hides; focus moves to the table either
    // way.
    if (!selectTableCell(t.view, static_cast<int>(row) - 1, col))
        showMessage(
            window_->qtWindow(),
            QStringLiteral("The record with the ID %1 is hidden by the filter").arg(lastId_));
    t.view->setFocus();
}

} // namespace aethrian::ui

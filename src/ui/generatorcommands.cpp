/*
 * Asks for the first ID, has exportPhpLines build the PHP lines from a client item table, and
 * shows them in the export window, the lines being joined with '\n' for the window's text.
 */
#include "ui/generatorcommands.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "generators/clientdump.h"
#include "ui/dialogs/exportwindow.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"

namespace aethrian::ui {

namespace {

QString joined(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& l : lines)
        out << QString::fromUtf8(l);
    return out.join('\n');
}

} // namespace

void exportPhp(QWidget* window, ExportWindow* out, PhpExport kind, const TableModel& table,
               char divider) {
    const std::optional<QString> first =
        askText(window, QStringLiteral("PHP rs ID to begin:"), QStringLiteral("ID:"), {});
    // Cancelling the question exports nothing.
    if (!first)
        return;
    const long long id = parseInt(first->toStdString());
    const PhpExportRun run = exportPhpLines(table.table(), kind, id, divider);
    // After an error: the lines before it, set but not shown.
    out->text()->setPlainText(joined(run.lines));
    if (run.error)
        std::rethrow_exception(run.error);
    out->show();
    out->raise();
}

} // namespace aethrian::ui

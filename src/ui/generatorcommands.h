#pragma once

namespace aethrian {
enum class PhpExport;
}

class QWidget;

namespace aethrian::ui {

class ExportWindow;
class TableModel;

// "Export as PHP..." of the client item tables: asks for the first ID and shows the lines in the
// export window (after an error, the lines before it are set there but not shown).
void exportPhp(QWidget* window, ExportWindow* out, PhpExport kind, const TableModel& table,
               char divider);

} // namespace aethrian::ui

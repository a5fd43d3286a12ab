#pragma once

class QWidget;

namespace aethrian::ui {

struct CommandTools;
class ComparePage;
class TablePage;
struct TableTarget;

// The handlers of the window's own commands (File, View, Tools and Help of the menu bar) that
// are more than a call: the command table names them.

// File > Open...: chosen files, each into the page its name selects.
void openChosenFiles(const CommandTools& tools);
// Save (or Save as) and Close of an editor table, by its page.
void saveTable(const TableTarget& t, bool as);
void closeTable(const TableTarget& t);
// True when `t` holds something File > Close would drop: a file or records.
bool holdsFile(const TableTarget& t);
// The comparison's first file loaded into `editor`, whose page comes to the front.
void handOff(const ComparePage* compare, TablePage* editor);
// View > Rates by level, offered once a comparison can draw it.
bool ratesByLevelReady(const CommandTools& tools);
void showRatesByLevel(const CommandTools& tools);
// Help > Getting started and Help > About, each a window made once and shown again.
void showGettingStarted(QWidget* window);
void showAbout(QWidget* window);

} // namespace aethrian::ui

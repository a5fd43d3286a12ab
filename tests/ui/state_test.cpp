// The editor's state against plain references, over random sequences of what a user does: the
// undo history with its clean point and what the views are told (a list of snapshots and an
// index), and the jumps between records (a list of places and a position, as a browser's).
#include "uifixture.h"

#include "editing/cleanup.h"
#include "editing/recordedits.h"
#include "records/table/table.h"
#include "records/table/tablesort.h"
#include "ui/models/tablemodel.h"
#include "ui/navigation.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/pathbox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <random>
#include <sstream>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// Seven columns, matching the header row built in randomTable; every random edit picks a column
// from 1 to 6, so column 0 keeps the text it was built with.
constexpr size_t kCols = 7;

// The nine texts are chosen so that random cells collide often. They include an empty text,
// numbers whose text order differs from their numeric order ("10" against "2"), a case pair
// ("abc", "Abd"), a space and a comma. Sorts and fills therefore meet ties and order differences.
std::string randomText(std::mt19937& rng) {
    static const char* const kTexts[] = {"", "1", "2", "10", "abc", "Abd", "x y", "3,5", "0.25"};
    return kTexts[rng() % std::size(kTexts)];
}

// Row 0 is the header, followed by 1 to 6 records (1 + rng() % 6), so record rows run from 1 to
// recordCount(). Each record leaves column 0 empty and fills the others at random; adoptRows
// receives the rows together with the column count.
Table randomTable(std::mt19937& rng) {
    std::vector<Table::Row> rows;
    rows.push_back({" ", "Name", "Type", "ID", "a", "b", "c"});
    const size_t records = 1 + rng() % 6;
    for (size_t r = 0; r < records; ++r) {
        Table::Row row(kCols);
        for (size_t c = 1; c < kCols; ++c)
            row[c] = randomText(rng);
        rows.push_back(std::move(row));
    }
    Table t;
    t.adoptRows(std::move(rows), kCols);
    return t;
}

// What the views were told during one step.
struct Told {
    // Set by the modelReset connection; it makes checkTold accept any change.
    bool reset = false;
    bool rowsMoved = false;          // rows inserted or removed
    // One entry per dataChanged signal, kept in pairs so that tl[i] and br[i] describe the same
    // signal.
    std::vector<QModelIndex> tl, br; // dataChanged ranges
};

// The reference history: snapshots of the table, the one shown, and the one that matches the
// file (none once it cannot be reached again). It keeps at most 100 steps, as the editor does.
struct Reference {
    // snaps[at] is the text the document's table must dump to after each step; snaps[0] is the
    // table as loaded.
    std::vector<std::string> snaps;
    size_t at = 0;
    // Empty means no snapshot that can still be reached matches the saved file, so modified()
    // stays true until the next save.
    std::optional<size_t> clean = 0;

    void start(const Table& t) {
        snaps = {dumpTable(t)};
        at = 0;
        clean = 0;
    }
    // Example: snaps holds 3 entries, at is 1 and clean is 2 (saved, then undone once). A new edit
    // truncates snaps to 2 entries, so clean is reset. At the cap, 101 snapshots (the start plus
    // 100 steps), the oldest is dropped and clean moves down by one, or is lost if it was 0.
    void push(const Table& t) {
        if (clean && *clean > at)
            clean.reset(); // the redo side it stood on is gone
        snaps.resize(at + 1);
        snaps.push_back(dumpTable(t));
        if (snaps.size() > 101) {
            snaps.erase(snaps.begin());
            if (clean)
                clean = *clean == 0 ? std::optional<size_t>() : *clean - 1;
        }
        at = snaps.size() - 1;
    }
    // An empty clean never equals at, so it counts as modified.
    bool modified() const { return clean != at; }
};

// The cells whose text differs between two tables of the same shape, as a bounding box of
// view coordinates; nothing when none differs.
std::optional<std::pair<QPoint, QPoint>> changedBox(const Table& a, const Table& b) {
    // Header row 0 is skipped. View row is table row minus 1, as the model shows only records,
    // which is why setData below uses index(row - 1, col). Example: if cells (2,3) and (4,1)
    // differ, the box runs from QPoint(1,1) to QPoint(3,3), with x as column and y as view row.
    std::optional<std::pair<QPoint, QPoint>> box;
    for (size_t r = 1; r < a.rowCount(); ++r) {
        for (size_t c = 0; c < a.colCount(); ++c) {
            if (a.cell(r, c) == b.cell(r, c))
                continue;
            const QPoint p(static_cast<int>(c), static_cast<int>(r) - 1);
            if (!box)
                box = std::make_pair(p, p);
            box->first = QPoint(std::min(box->first.x(), p.x()), std::min(box->first.y(), p.y()));
            box->second =
                QPoint(std::max(box->second.x(), p.x()), std::max(box->second.y(), p.y()));
        }
    }
    return box;
}

// Whether the views could stay true to the table: a change of shape came with a reset or a row
// signal, and the cells that changed are exactly the box one dataChanged announced (or a reset
// repainted everything).
std::string checkTold(const Table& before, const Table& after, const Told& told) {
    // After a reset the views reread everything, so no finer check applies.
    if (told.reset)
        return {};
    if (before.colCount() != after.colCount())
        return "the column count changed without a reset";
    // When rows come or go, only the rows both tables share are compared. A change in them needs
    // at least one dataChanged, but its range is not checked here.
    if (before.rowCount() != after.rowCount()) {
        if (!told.rowsMoved)
            return "the row count changed without rows inserted or removed";
        Table common = after;
        common.setRowCount(std::min(before.rowCount(), after.rowCount()));
        Table old = before;
        old.setRowCount(common.rowCount());
        if (changedBox(old, common) && told.tl.empty())
            return "cells of kept rows changed without dataChanged";
        return {};
    }
    const auto box = changedBox(before, after);
    if (!box)
        return told.tl.empty() ? std::string() : "dataChanged for an unchanged table";
    // A changed table must be announced by exactly one signal, whose range equals the bounding box
    // of the changed cells.
    if (told.tl.size() != 1)
        return "cells changed with " + std::to_string(told.tl.size()) + " dataChanged signals";
    const QPoint tl(told.tl[0].column(), told.tl[0].row()),
        br(told.br[0].column(), told.br[0].row());
    if (tl != box->first || br != box->second) {
        std::ostringstream s;
        s << "dataChanged over (" << tl.y() << "," << tl.x() << ")-(" << br.y() << "," << br.x()
          << "), the changed cells span (" << box->first.y() << "," << box->first.x() << ")-("
          << box->second.y() << "," << box->second.x() << ")";
        return s.str();
    }
    return {};
}

} // namespace

// Twelve seeds with 400 random steps each. After every step the table text, the modified/Undo/Redo
// state and the model's signals are checked against Reference. The first mismatch reports the seed
// and all steps so far, then ends that seed.
TEST(EditorHistory, RandomActionsAgreeWithAReferenceOfSnapshots) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // A save writes a real file, as the window's Save does, and marks the table clean.
        const std::string saved = testing::TempDir() + "state_test_saved.txt";
        RecordDocument document(RecordFormat::Npc);
        document.reset(randomTable(rng));
        // A reference into the document, so it follows every apply, undo and redo; before takes a
        // copy each step.
        const Table& table = document.table();
        TableModel model(document);
        Reference ref;
        ref.start(table);
        Told told;
        // These lambdas write into told, which each step clears with told = {} before acting.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { told.reset = true; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { told.rowsMoved = true; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { told.rowsMoved = true; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& tl, const QModelIndex& br) {
                             told.tl.push_back(tl);
                             told.br.push_back(br);
                         });
        std::vector<std::string> steps;
        const auto fail = [&](const std::string& why) {
            std::string s = "seed " + std::to_string(seed) + ": " + why + "\nsteps:\n";
            for (const std::string& step : steps)
                s += "  " + step + "\n";
            return s;
        };
        for (int n = 0; n < 400; ++n) {
            const Table before = table;
            told = {};
            const size_t records = table.recordCount();
            // A record row from 1 to records, or 0 when the table has none.
            const size_t row = records == 0 ? 0 : 1 + rng() % records;
            const size_t col = 1 + rng() % (kCols - 1);
            // A table without records only takes a new one.
            const unsigned what = records == 0 ? 12 : rng() % 15;
            std::string step;
            bool pushes = false;
            // Some records from `row` on, as a selection (or a filter) gives them.
            std::vector<size_t> some;
            // The first candidate (row) is always kept and later ones are kept with half chance,
            // stepping by 1 or 2. Example: row 2 of 5 records may give {2, 3, 5}. some is built on
            // every step, even where it is unused, so it is never empty while records exist.
            for (size_t r = row; records > 0 && r <= records; r += 1 + rng() % 2)
                if (some.empty() || rng() % 2)
                    some.push_back(r);
            if (what == 12) {
                // after ranges from 0 to records, so a new record may go first or last.
                const size_t after = rng() % (records + 1);
                step = "insert a record after row " + std::to_string(after);
                pushes = true;
                document.apply(planInsertRecord(table, after));
            } else if (what == 13) {
                step = "duplicate " + std::to_string(some.size()) + " records from row " +
                       std::to_string(row);
                pushes = true;
                document.apply(planDuplicateRecords(table, some));
            } else if (what == 14) {
                step = "delete " + std::to_string(some.size()) + " records from row " +
                       std::to_string(row);
                pushes = true;
                document.apply(planDeleteRecords(table, some));
            } else if (what <= 2) {
                // A typed cell: a new text is one step, the text it holds is none.
                std::string text = what == 2 ? table.cell(row, col) : randomText(rng);
                step = "type '" + text + "' into row " + std::to_string(row) + " column " +
                       std::to_string(col);
                // Typing the text a cell already holds must leave the history unchanged, so the
                // reference takes no step.
                pushes = text != table.cell(row, col);
                model.setData(model.index(static_cast<int>(row) - 1, static_cast<int>(col)),
                              QString::fromStdString(text), Qt::EditRole);
                if (table.cell(row, col) != text) {
                    ADD_FAILURE() << fail("the typed text is not in its cell");
                    break;
                }
            } else if (what <= 4) {
                // A column change over one column, or several.
                TableEdit edit;
                edit.label = "Change";
                // Kind 3 covers col alone; kind 4 covers up to three more columns, capped at
                // column 6.
                const size_t lastCol = what == 3 ? col : std::min(kCols - 1, col + 1 + rng() % 3);
                for (size_t r = 1; r < table.rowCount(); ++r) {
                    for (size_t c = col; c <= lastCol; ++c) {
                        const std::string text = randomText(rng);
                        // Only texts that differ are added, each with half chance, so the edit may
                        // be empty and must then add no step.
                        if (rng() % 2 && text != table.cell(r, c))
                            edit.cells.push_back({r, c, table.cell(r, c), text});
                    }
                }
                step = "change " + std::to_string(edit.cells.size()) + " cells of columns " +
                       std::to_string(col) + " to " + std::to_string(lastCol);
                pushes = !edit.empty();
                document.apply(std::move(edit));
            } else if (what == 5) {
                TableEdit edit = sortTable(table, col, SortRule::TextNoCase, ',');
                step = "sort by column " + std::to_string(col);
                pushes = !edit.empty();
                document.apply(std::move(edit));
            } else if (what == 6) {
                const std::string text = randomText(rng);
                TableEdit edit = fillColumn(table, col, text);
                step = "fill column " + std::to_string(col) + " with '" + text + "'";
                pushes = !edit.empty();
                document.apply(std::move(edit));
            } else if (what == 7) {
                TableEdit edit;
                edit.label = "Append";
                // The appended row is record 1 of a freshly generated table, which also advances
                // rng.
                edit.appended.push_back(randomTable(rng).row(1));
                step = "append a row";
                pushes = true;
                document.apply(std::move(edit));
            } else if (what == 8) {
                step = "undo";
                document.undo();
                // The reference clamps at the first snapshot; the test expects undo with nothing
                // to undo to leave everything as it was.
                if (ref.at > 0)
                    --ref.at;
            } else if (what == 9) {
                step = "redo";
                document.redo();
                if (ref.at + 1 < ref.snaps.size())
                    ++ref.at;
            } else if (what == 10) {
                step = "save";
                document.saveAs(saved, ',');
                // A save adds no step; it only marks the shown snapshot as the one matching the
                // file.
                ref.clean = ref.at;
            } else {
                step = "load another table";
                document.reset(randomTable(rng));
                // A new table restarts the reference with itself as the only, clean snapshot.
                ref.start(table);
            }
            steps.push_back(step);
            if (pushes)
                ref.push(table);
            // Tables are compared through their dumpTable text, the same form the snapshots are
            // stored in.
            if (dumpTable(table) != ref.snaps[ref.at]) {
                ADD_FAILURE() << fail("the table is not the reference's");
                break;
            }
            if (document.modified() != ref.modified() || document.canUndo() != (ref.at > 0) ||
                document.canRedo() != (ref.at + 1 < ref.snaps.size())) {
                ADD_FAILURE() << fail("modified, Undo or Redo differ from the reference");
                break;
            }
            if (const std::string why = checkTold(before, table, told); !why.empty()) {
                ADD_FAILURE() << fail("the views were told wrong: " + why);
                break;
            }
        }
    }
}

namespace {

class Navigation : public WindowTest {};

} // namespace

// Loads the NPC and item tables, then drives random selections, jumps, backs and forwards. After
// each step the page in front, its current row and the availability of Back and Forward are
// compared against a list of places with a position.
TEST_F(Navigation, RandomJumpsBackAndForwardAgreeWithABrowsersHistory) {
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    find<PathBox>(QStringLiteral("Edit35"))
        ->setText(QString::fromStdString(examplePath("itemdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Load2BTN")));
    TablePage* pages[] = {window->npcEditor(), window->itemEditor()};
    Navigator* nav = window->navigator();
    struct Place {
        TablePage* page;
        int row;
    };
    const auto inFront = [](TablePage* page) {
        // A page added to a QTabWidget sits inside the tab widget's internal stacked widget, so
        // the tab widget is its grandparent.
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        return tabs && tabs->currentWidget() == page;
    };
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(seed);
        // A fresh history for each seed: back to its start, then a jump drops what lay ahead.
        while (nav->canGoBack())
            nav->back();
        window->showPage(pages[0]);
        pages[0]->selectRow(0, 1);
        nav->jump(pages[0], pages[0], 0);
        std::vector<Place> history{{pages[0], 0}, {pages[0], 0}};
        size_t at = 1;
        std::vector<std::string> steps;
        for (int n = 0; n < 150; ++n) {
            const unsigned what = rng() % 5;
            // A reference into the current place. The test expects the navigator to keep the row
            // last selected there, so a plain selection rewrites history[at] rather than adding a
            // place.
            Place& here = history[at];
            std::string step;
            if (what == 0) {
                // The user moves to another row on the page shown.
                here.row =
                    static_cast<int>(rng() % static_cast<unsigned>(here.page->model()->rowCount()));
                here.page->selectRow(here.row, 1);
                step = "select row " + std::to_string(here.row);
            } else if (what <= 2) {
                TablePage* to = pages[rng() % 2];
                const int row =
                    static_cast<int>(rng() % static_cast<unsigned>(to->model()->rowCount()));
                nav->jump(here.page, to, row);
                // As in a browser, a jump discards the places ahead of the current one before
                // adding the new one.
                history.resize(at + 1);
                history.push_back({to, row});
                ++at;
                step = "jump to " + to->objectName().toStdString() + " row " + std::to_string(row);
            } else if (what == 3) {
                nav->back();
                if (at > 0)
                    --at;
                step = "back";
            } else {
                nav->forward();
                if (at + 1 < history.size())
                    ++at;
                step = "forward";
            }
            steps.push_back(step);
            const Place& expected = history[at];
            // The expected place must be in front with its row current, and Back and Forward must
            // be offered exactly when the reference has places behind or ahead.
            const bool ok = inFront(expected.page) &&
                            expected.page->view()->currentIndex().row() == expected.row &&
                            nav->canGoBack() == (at > 0) &&
                            nav->canGoForward() == (at + 1 < history.size());
            if (!ok) {
                std::string s = "seed " + std::to_string(seed) + ", steps:\n";
                for (const std::string& st : steps)
                    s += "  " + st + "\n";
                ADD_FAILURE() << s;
                break;
            }
        }
    }
}

// A comparison's grid shows two files; a text typed into it would belong to neither, so its
// tables take no edits, by keyboard or otherwise, and offer none.
TEST_F(WindowTest, ComparisonTablesTakeNoTypedCells) {
    auto& ws = window->workspace();
    // Each comparison model is probed at the same cell: no editable flag, setData refused, the
    // table text unchanged and nothing to undo.
    for (TableModel* m : {&ws.npcCompareModel, &ws.itemCompareModel, &ws.skillCompareModel}) {
        const QModelIndex cell = m->index(0, 1);
        const std::string before = dumpTable(m->table());
        EXPECT_FALSE(m->flags(cell) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->setData(cell, QStringLiteral("typed"), Qt::EditRole));
        EXPECT_EQ(dumpTable(m->table()), before);
        EXPECT_FALSE(m->document().canUndo());
    }
    // The NPC model's cell stays editable, showing that the refusals above come from the
    // comparison models and not from every model.
    EXPECT_TRUE(ws.npcModel.flags(ws.npcModel.index(0, 1)) & Qt::ItemIsEditable);
}

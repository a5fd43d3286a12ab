/*
 * Provides the table editor page and the helpers that set up its grid. makeTableView gives a view
 * fixed row heights that follow its font, and fitColumnWidths sizes columns from a sample of rows.
 * TablePage places a path box, load and X buttons, a filter bar, the grid, a last-read label,
 * undo, redo and save buttons and a log around a DocumentFile, which does the loading, saving and
 * closing. A load reports back through four LoadSteps callbacks: starting, halted, loaded and
 * ended. selectedCell reports the top-left selected cell with a one-based row, and {0, 0} when
 * there is none.
 */
#include "ui/pages/tablepage.h"

#include "app/errors.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/widgets/celltipdelegate.h"
#include "ui/widgets/elidedlabel.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace aethrian::ui {

namespace {

// Keeps a view's fixed row height in step with its font.
class RowHeightKeeper : public QObject {
  public:
    using QObject::QObject;
    // Returns the base class's answer, so the font change still reaches the view.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            if (auto* view = qobject_cast<QTableView*>(watched))
                view->verticalHeader()->setDefaultSectionSize(tableRowHeight(view->font()));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The row-height keeper and the delegate get the view as their parent, so they are deleted along
// with it. An edit starts on a double click, the platform edit key, or any typed key.
TableView* makeTableView(const QString& objectName, const QString& accessibleName,
                         TableModel* model, QWidget* parent) {
    auto* view = withAccessibleName(new TableView(parent), accessibleName);
    view->setObjectName(objectName);
    view->setModel(model);
    view->verticalHeader()->hide();
    // Fixed row height: never measure rows, so 20,000 rows cost nothing to lay out.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(tableRowHeight(view->font()));
    // A fixed section size is never measured again, so a later font change would leave rows at the
    // old height without this filter.
    view->installEventFilter(new RowHeightKeeper(view));
    view->setItemDelegate(new CellTipDelegate(view));
    view->horizontalHeader()->setDefaultSectionSize(100);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Selections are one rectangle, which is what selectedCell assumes when it takes the smallest
    // row and column.
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setTabKeyNavigation(true);
    view->setWordWrap(false);
    return view;
}

// Widths go to columns 0, 1, 2… in order, and later columns keep their width: {35, 136, 99, 101}
// sets columns 0 to 3.
void setFirstColumnWidths(QTableView* view, std::initializer_list<int> widths) {
    int col = 0;
    for (int w : widths)
        view->setColumnWidth(col++, w);
}

// Example: a font 16 px high gives 22 px rows, the 6 px leaving room above and below the text.
int tableRowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 6;
}

void fitColumnWidths(QTableView* view, int firstColumn) {
    constexpr int kSampleRows = 100;
    constexpr int kMaxWidth = 320;
    constexpr int kMinWidth = 36;
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    // Every step-th row is sampled. With 20,000 rows the step is 200, giving 100 samples. With 50
    // rows, 50 / 100 is 0, so the step is 1 and every row is read.
    const int step = std::max(1, rows / kSampleRows);
    const QFontMetrics cellMetrics(view->font());
    const QFontMetrics headerMetrics(view->horizontalHeader()->font());
    // Room for the cell's text margins and the header's sort indicator and frame.
    const int padding = cellMetrics.averageCharWidth() * 2 + 4;
    // Measuring a text is what costs (a hundred columns of a hundred samples took the window
    // 40 ms after each load): only the few longest samples of a column are measured, which in
    // the fonts a table uses are the widest but for a character or two.
    constexpr size_t kMeasured = 3;
    std::vector<QString> longest;
    for (int c = firstColumn; c < model->columnCount(); ++c) {
        longest.clear();
        // longest is kept sorted longest first, and a tie goes after the texts already kept.
        // Lengths 5, 9, 7, 12 give [5], [9,5], [9,7,5], then 12 drops the 5: [12,9,7].
        for (int r = 0; r < rows; r += step) {
            QString text = model->index(r, c).data(Qt::DisplayRole).toString();
            if (longest.size() == kMeasured && text.size() <= longest.back().size())
                continue;
            if (longest.size() == kMeasured)
                longest.pop_back();
            const auto at = std::find_if(longest.begin(), longest.end(),
                                         [&](const QString& t) { return t.size() < text.size(); });
            longest.insert(at, std::move(text));
        }
        // The header text sets the floor: an empty model, with no samples, gets its width from the
        // header alone.
        int width = headerMetrics.horizontalAdvance(
            model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (const QString& text : longest)
            width = std::max(width, cellMetrics.horizontalAdvance(text));
        // Example: a 400 px text with 20 px padding becomes 320, and a 10 px header with nothing
        // below becomes 36.
        view->setColumnWidth(c, std::clamp(width + padding, kMinWidth, kMaxWidth));
    }
}

// An index outside the model, by row or column, returns false and leaves the current cell and
// selection as they were. Otherwise the cell becomes current and the only selected cell, and it is
// scrolled into view.
bool selectTableCell(QTableView* view, int modelRow, int column) {
    const QModelIndex at = view->model()->index(modelRow, column);
    if (!at.isValid())
        return false;
    view->setCurrentIndex(at);
    view->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(at);
    return true;
}

// file_ starts empty in the initializer list, because the DocumentFile it becomes needs the page's
// widgets, and those exist only further down.
TablePage::TablePage(const TablePageNames& names, TablePageSetup setup, TableModel* model,
                     QWidget* parent)
    : QWidget(parent), setup_(setup), model_(model), file_({}) {
    auto* group = new QGroupBox(names.groupTitle, this);
    pathBox_ = new PathBox(names.pathBox, names.subject + QStringLiteral(" file"), group);
    sizeLabel_ = label(names.sizeLabel, QStringLiteral("<bytes>"), group);
    loadBtn_ = button(names.load, QStringLiteral("Load"), group);
    haltBtn_ = button(names.halt, QStringLiteral("X"), group);
    haltBtn_->setFixedWidth(24);
    nameHaltButton(QStringLiteral("Close the file"));
    TableView* tableView = makeTableView(names.grid, names.table, model_, group);
    view_ = tableView;
    setFirstColumnWidths(view_, {35, 136, 99, 101});
    tableView->setFreezeEnabled(true);
    filterBar_ = new FilterBar(model_, tableView, this, group);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pathBox_, 1);
    bar->addWidget(sizeLabel_);
    bar->addWidget(loadBtn_);
    bar->addWidget(haltBtn_);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(bar);
    groupLayout->addWidget(filterBar_);
    groupLayout->addWidget(view_, 1);

    auto* lower = new QWidget(this);
    auto* lastReadCaption = new QLabel(QStringLiteral("Last Read:"), lower);
    QFont bold = lastReadCaption->font();
    bold.setBold(true);
    lastReadCaption->setFont(bold);
    lastRead_ = new ElidedLabel(names.lastRead, QStringLiteral("<name>"), lower);
    auto* hint = new QLabel(QStringLiteral("Right Click on the table to open the popup"), lower);
    auto* undoBtn = button(names.grid + QStringLiteral("Undo"), QStringLiteral("Undo"), lower);
    auto* redoBtn = button(names.grid + QStringLiteral("Redo"), QStringLiteral("Redo"), lower);
    auto* saveHereBtn = button(names.grid + QStringLiteral("Save"), QStringLiteral("Save"), lower);
    saveHereBtn->setToolTip(
        QStringLiteral("Writes the table back to the file it came from (Ctrl+S)"));
    saveBtn_ = button(names.save, QStringLiteral("Save as"), lower);
    auto* lastBar = new QHBoxLayout;
    lastBar->addWidget(lastReadCaption);
    lastBar->addWidget(lastRead_);
    lastBar->addStretch(1);
    lastBar->addWidget(hint);
    lastBar->addStretch(1);
    lastBar->addWidget(undoBtn);
    lastBar->addWidget(redoBtn);
    lastBar->addWidget(saveHereBtn);
    lastBar->addWidget(saveBtn_);
    auto* logGroup = new QGroupBox(QStringLiteral("Log"), lower);
    log_ = new LogList(names.log, names.subject + QStringLiteral(" log"), logGroup);
    // The DocumentFile drives the path box, Save as button, size label and log given here, and it
    // writes with the divider from the page's setup.
    file_ = DocumentFile({.page = this,
                          .document = &model_->document(),
                          .pathBox = pathBox_,
                          .saveButton = saveBtn_,
                          .saveCaption = QStringLiteral("Save as"),
                          .divider = setup_.divider,
                          .askFieldOrder = true,
                          .sizeLabel = sizeLabel_,
                          .log = log_});
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->addWidget(log_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(lastBar);
    lowerLayout->addWidget(logGroup, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(group);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // Undo and redo are the command table's (Edit > Undo holds Ctrl+Z on every editor page).
    auto* saveAction = new QAction(QStringLiteral("Save"), this);
    saveAction->setObjectName(names.grid + QStringLiteral("SaveAction"));
    saveAction->setShortcut(QKeySequence::Save);
    // The shortcut acts only while focus is inside this page, so several pages can each hold
    // Ctrl+S without an ambiguous shortcut.
    saveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // F6 moves between the page's parts: the table, the log and the path box.
    auto* nextPart = new QAction(QStringLiteral("Next part"), this);
    nextPart->setObjectName(names.grid + QStringLiteral("NextPart"));
    nextPart->setShortcut(QKeySequence(Qt::Key_F6));
    nextPart->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(nextPart);
    // at ends as the last part holding focus. From the table (0) the next part is the log, from
    // the log (1) the path box, and from the path box (2) the wrap (2 + 1) % 3 = 0 goes back to
    // the table.
    connect(nextPart, &QAction::triggered, this, [this] {
        QWidget* const parts[] = {view_, log_, pathBox_};
        int at = -1; // from elsewhere (the page's tab bar, a button): the table first
        for (int i = 0; i < 3; ++i)
            if (parts[i]->hasFocus() || parts[i]->isAncestorOf(focusWidget()))
                at = i;
        QWidget* next = parts[(at + 1) % 3];
        next->setFocus(Qt::ShortcutFocusReason);
        // A table without a current cell shows no focus at all: the keys would act unseen.
        if (next == view_ && !view_->currentIndex().isValid())
            selectTableCell(view_, 0, static_cast<int>(kNameColumn));
    });
    addAction(saveAction);
    connect(saveAction, &QAction::triggered, this, &TablePage::save);
    connect(saveHereBtn, &QPushButton::clicked, this, &TablePage::save);
    RecordDocument& doc = model_->document();
    // A table a job holds says why it does not go back, rather than nothing.
    connect(undoBtn, &QPushButton::clicked, this, [this, &doc] {
        runGuarded(this, [&doc] {
            doc.refuseWhileHeld();
            doc.undo();
        });
    });
    connect(redoBtn, &QPushButton::clicked, this, [this, &doc] {
        runGuarded(this, [&doc] {
            doc.refuseWhileHeld();
            doc.redo();
        });
    });
    // The buttons offer only what the history holds.
    const auto updateHistoryButtons = [&doc, undoBtn, redoBtn] {
        undoBtn->setEnabled(doc.canUndo());
        redoBtn->setEnabled(doc.canRedo());
    };
    connect(model_, &TableModel::modifiedChanged, this, updateHistoryButtons);
    updateHistoryButtons();

    connect(loadBtn_, &QPushButton::clicked, this, &TablePage::LoadbtnClick);
    connect(saveBtn_, &QPushButton::clicked, this, &TablePage::saveClick);
    // X stops a load under way, and otherwise closes the file.
    connect(haltBtn_, &QPushButton::clicked, this, [this] {
        if (file_.loading())
            file_.haltLoad();
        else
            closeFile();
    });
    // Dropping a file on the path box, or asking it to load, goes through the same path as the
    // Load button.
    connect(pathBox_, &PathBox::fileDropped, this, &TablePage::LoadbtnClick);
    connect(pathBox_, &PathBox::loadRequested, this, &TablePage::LoadbtnClick);
}

// Called with "Stop the load" when a load starts and "Close the file" when it ends, so the tooltip
// and the spoken name always match what X does.
void TablePage::nameHaltButton(const QString& what) {
    haltBtn_->setToolTip(what);
    // A screen reader would otherwise read the letter on it.
    haltBtn_->setAccessibleName(what);
}

// before and shownFile are shared because the step callbacks are moved into file_.load and run at
// different times: starting fills them, and halted and loaded read them later.
void TablePage::LoadbtnClick() {
    runGuarded(this, [this] {
        // The log and the size belong to this load from its start, also when the read fails.
        auto before = std::make_shared<std::pair<QString, QString>>();
        auto shownFile = std::make_shared<QString>();
        LoadSteps steps;
        steps.starting = [this, before, shownFile](const std::string& path) {
            *shownFile = filePath();
            emit loadStarted();
            nameHaltButton(QStringLiteral("Stop the load"));
            *before = {sizeLabel_->text(), lastRead_->text()};
            log_->clear();
            // The new file's size shows at once, before any records are read.
            sizeLabel_->setText(QString::fromStdString(sizeText(fileSize(path))));
        };
        steps.halted = [this, before](const LoadHalted& halt) {
            // X during the load: the table, its size and last name stay those of the file shown.
            sizeLabel_->setText(before->first);
            lastRead_->setText(before->second);
            log_->appendLines({QString::fromStdString(loadHaltedText(halt))});
        };
        steps.loaded = [this, shownFile](const LoadReport& report) {
            showLoaded(report);
            // A filter chosen for another file would make the whole-column commands act on
            // records the user never picked in this one; a reload of the same file keeps it.
            if (!isSameFile(*shownFile, filePath()) && filterBar_->closeForAnotherFile())
                log_->append(QStringLiteral("Filter turned off: it was chosen for %1 "
                                            "(Ctrl+Shift+F brings it back)")
                                 .arg(shownFile->isEmpty() ? QStringLiteral("another table")
                                                           : QFileInfo(*shownFile).fileName()));
        };
        // Puts X back to closing the file and lets listeners know the load is over.
        steps.ended = [this] {
            nameHaltButton(QStringLiteral("Close the file"));
            emit loadFinished();
        };
        file_.load({.button = loadBtn_, .idleCaption = QStringLiteral("Load"), .label = lastRead_},
                   std::move(steps));
    });
}

// Column 0 is reset to 35 before the fit, and lines and places are kept in step, one place for
// each log line. The NUL-line note and the other-lines summary get a default place, since they
// point at no record.
void TablePage::showLoaded(const LoadReport& report) {
    setFirstColumnWidths(view_, {35});
    fitColumnWidths(view_);
    if (report.records > 0) // a file without records leaves the last name shown
        lastRead_->setText(QString::fromUtf8(report.lastRead));
    QStringList lines;
    std::vector<RecordPlace> places; // each misaligned record's line leads to it
    lines.reserve(static_cast<qsizetype>(report.mismatches.size() + report.unsplit.size()) + 1);
    // Zero means no NUL line was found; otherwise the log names the line.
    if (report.nulLine != 0) {
        lines << QString::fromStdString(nulLineText(report.nulLine));
        places.emplace_back();
    }
    for (const FieldOrderMismatch& m : report.mismatches) {
        lines << QString::fromStdString(fieldOrderLine(m));
        places.push_back(recordPlace(model_->table(), m.row));
    }
    for (const UnsplitRecord& u : report.unsplit) {
        lines << QString::fromStdString(unsplitLine(u));
        places.push_back(recordPlace(model_->table(), u.row));
    }
    if (report.otherLines != 0) {
        lines << QString::fromStdString(otherLinesText(report.otherLines));
        places.emplace_back();
    }
    log_->appendLines(lines, places);
}

void TablePage::mayDropEdits(std::function<void()> then) {
    file_.mayDropEdits(std::move(then));
}

// Resetting the last-read name to its placeholder and clearing the log happen in the callback
// handed to file_.close.
void TablePage::closeFile() {
    runGuarded(this, [this] {
        file_.close([this] {
            lastRead_->setText(QStringLiteral("<name>"));
            log_->clear();
        });
    });
}

// A negative column keeps the current cell's column. Example: with the current cell in column 4,
// selectRow(10) selects row 10, column 4. Without a current cell it uses the name column.
bool TablePage::selectRow(int modelRow, int column) {
    if (column < 0) {
        const QModelIndex current = view_->currentIndex();
        column = current.isValid() ? current.column() : static_cast<int>(kNameColumn);
    }
    return selectTableCell(view_, modelRow, column);
}

// saveAs asks for a path; save below writes back to the file the table came from.
void TablePage::saveClick() {
    runGuarded(this, [this] { file_.saveAs(); });
}

void TablePage::save() {
    runGuarded(this, [this] { file_.save(); });
}

RowSubset TablePage::shownRows() const {
    return filterBar_->shownRows();
}

void TablePage::selectCell(int row, int column) {
    selectTableCell(view_, row, column);
}

// The smallest row and smallest column of a rectangular selection are its top-left corner.
// Example: rows 4 to 6 and columns 2 to 3 give {5, 2}, the row made one-based so that {0, 0} can
// mean nothing selected and no current cell. A view with no selection falls back to its current
// cell.
std::pair<size_t, size_t> selectedCell(const TablePage* page) {
    const QTableView* view = page->view();
    int row = -1, col = -1;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) {
        if (row < 0 || i.row() < row)
            row = i.row();
        if (col < 0 || i.column() < col)
            col = i.column();
    }
    if (row < 0 && view->currentIndex().isValid()) {
        row = view->currentIndex().row();
        col = view->currentIndex().column();
    }
    if (row < 0)
        return {0, 0};
    return {static_cast<size_t>(row) + 1, static_cast<size_t>(col)};
}

} // namespace aethrian::ui

/*
 * Runs one SQL statement over a snapshot of what the workspace holds now. tablesNow gathers the
 * four record tables and the side panes' text. run passes that snapshot to a worker job, which
 * builds the database, collects its table and column names, and runs the query with a cap of
 * kRowsKept rows. show then fills the status line, the SQL box's names and the result model on the
 * window's thread. Each accepted query is remembered and the history combo is refilled. A chosen
 * row becomes a Finding through recordOfRow and is sent out by recordChosen. Ctrl+C on the view,
 * caught by an event filter, and its context action both copy the selection as TSV.
 */
#include "ui/pages/querypage.h"

#include "app/errors.h"
#include "ui/memory.h"
#include "ui/messages.h"
#include "ui/models/queryresultmodel.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/npcpchpage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/sqledit.h"
#include "ui/worker.h"
#include "ui/workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace aethrian::ui {

namespace {

// Rows a run keeps: a careless SELECT over every drop of a large server stays within memory, and
// the status says the rest were left.
constexpr size_t kRowsKept = 200'000;

// The kinds of file whose records an editor page shows.
bool shownInAnEditor(const std::string& kind) {
    // Only these three kinds lead to a record; rows naming other files, such as spawns or pch
    // files, give none.
    return kind == "npcdata" || kind == "itemdata" || kind == "skilldata";
}

} // namespace

const std::vector<std::pair<QString, QString>>& QueryPage::examples() {
    // Built on the first call and shared by every later one, so the menu and any other caller see
    // the same list.
    static const std::vector<std::pair<QString, QString>> list = {
        {QStringLiteral("Items no monster drops"),
         QStringLiteral("SELECT source, name, id FROM item\n"
                        "WHERE name NOT IN (SELECT item FROM drops)\nORDER BY name")},
        {QStringLiteral("Monsters with the most drops"),
         QStringLiteral("SELECT npc.source, npc.name, npc.level, count(*) AS entries\n"
                        "FROM npc JOIN drops ON drops.source = npc.source\n"
                        "GROUP BY npc.source ORDER BY entries DESC LIMIT 50")},
        {QStringLiteral("Monsters per type and level band"),
         QStringLiteral("SELECT type, CAST(level_n / 10 AS INTEGER) * 10 AS band,\n"
                        "       count(*) AS monsters\n"
                        "FROM npc GROUP BY type, band ORDER BY type, band")},
        {QStringLiteral("Spawns of monsters without a record"),
         QStringLiteral("SELECT source, maker, npc FROM spawn\n"
                        "WHERE npc NOT IN (SELECT name FROM npc)")},
        {QStringLiteral("The tables and their columns"),
         QStringLiteral("SELECT m.name AS \"table\", p.name AS \"column\"\n"
                        "FROM sqlite_schema m, pragma_table_info(m.name) p\n"
                        "WHERE m.type = 'table' ORDER BY m.name")},
    };
    return list;
}

QueryPage::QueryPage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
    sql_ = new SqlEdit(this);
    sql_->setObjectName(QStringLiteral("QuerySql"));
    sql_->setAccessibleName(QStringLiteral("SQL"));
    sql_->setPlaceholderText(QStringLiteral(
        "SELECT name, level FROM npc WHERE level_n > 60 ORDER BY level_n   (Ctrl+Enter runs)"));
    runBtn_ = new QPushButton(QStringLiteral("Run"), this);
    runBtn_->setObjectName(QStringLiteral("QueryRun"));
    runBtn_->setToolTip(QStringLiteral("Runs the SQL over the files loaded now (Ctrl+Enter)"));
    haltBtn_ = new QPushButton(QStringLiteral("HALT!"), this);
    haltBtn_->setObjectName(QStringLiteral("QueryHalt"));
    examplesBtn_ = new QToolButton(this);
    examplesBtn_->setObjectName(QStringLiteral("QueryExamples"));
    examplesBtn_->setText(QStringLiteral("Examples"));
    examplesBtn_->setPopupMode(QToolButton::InstantPopup);
    auto* examplesMenu = new QMenu(examplesBtn_);
    examplesMenu->setObjectName(QStringLiteral("QueryExamplesMenu"));
    for (const auto& [caption, sql] : examples()) {
        QAction* a = examplesMenu->addAction(caption);
        // Each action captures its own copy of the example's SQL.
        connect(a, &QAction::triggered, this, [this, text = sql] {
            sql_->setPlainText(text);
            sql_->setFocus();
        });
    }
    examplesBtn_->setMenu(examplesMenu);
    history_ = new QComboBox(this);
    history_->setObjectName(QStringLiteral("QueryHistory"));
    history_->setAccessibleName(QStringLiteral("Last queries"));
    history_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo stays about 30 characters wide instead of growing with long queries.
    history_->setMinimumContentsLength(30);
    history_->setPlaceholderText(QStringLiteral("the queries run here, newest first"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("QueryStatus"));
    // Plain text, so an error that holds '<' or '&' is shown as written and not taken as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    model_ = new QueryResultModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("QueryResults"));
    view_->setAccessibleName(QStringLiteral("Query results"));
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    // With sorting on, no column is marked at first, so the rows stay in the order the statement
    // gave them.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setWordWrap(false);
    // Fixed rows of one height, so a large result needs no measuring row by row.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(tableRowHeight(view_->font()));
    // Fitting columns to their contents looks at 200 rows at most, so it stays quick on a
    // 200,000-row result.
    view_->horizontalHeader()->setResizeContentsPrecision(200);

    auto* bar = new QHBoxLayout;
    bar->addWidget(runBtn_);
    bar->addWidget(haltBtn_);
    bar->addWidget(examplesBtn_);
    bar->addWidget(new QLabel(QStringLiteral("Last queries:"), this));
    bar->addWidget(history_, 1);
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(bar);
    topLayout->addWidget(sql_, 1);
    topLayout->addWidget(status_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(view_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(runBtn_, &QPushButton::clicked, this, &QueryPage::run);
    connect(sql_, &SqlEdit::runRequested, this, &QueryPage::run);
    // HALT! asks the job list to halt the job this page owns; a page with no job running leaves it
    // alone.
    connect(haltBtn_, &QPushButton::clicked, this, [this] { jobs().halt(this); });
    connect(history_, &QComboBox::activated, this, [this](int i) {
        // The item's data holds the whole query, while its shown text may be cut short.
        sql_->setPlainText(history_->itemData(i).toString());
        sql_->setFocus();
    });
    // Enter and a double-click lead to the row's record.
    connect(view_, &QTableView::activated, this, &QueryPage::chooseRow);
    // Ctrl+C is the view's own (see eventFilter): the window's Copy is the tables' and would
    // otherwise take the key.
    auto* copy = new QAction(QStringLiteral("Copy as TSV (Ctrl+C)"), view_);
    copy->setObjectName(QStringLiteral("QueryCopy"));
    view_->addAction(copy);
    // The filter lets the view keep Ctrl+C for itself; see eventFilter.
    view_->installEventFilter(this);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &QueryPage::copySelection);
    fillHistory();
}

void QueryPage::fillHistory() {
    history_->clear();
    for (const QString& sql : queryHistory()) {
        // One line a query in the list; the whole text is what a choice puts back.
        QString line = sql.simplified();
        if (line.size() > 120)
            line = line.left(119) + QChar(0x2026);
        history_->addItem(line, sql);
    }
    // No entry is selected, so the placeholder shows.
    history_->setCurrentIndex(-1);
}

ServerTables QueryPage::tablesNow() {
    ServerTables server;
    const auto record = [](RecordDocument& d) -> std::optional<RecordTableSource> {
        // An empty table counts as not loaded, and run refuses when every source is missing.
        if (d.table().rowCount() == 0)
            return std::nullopt;
        RecordTableSource source{&d.table(), d.path(), {}};
        // The file's lines name the records only while the table is as it was read.
        const std::vector<size_t>& lines = d.loadReport().rowLines;
        // Line numbers are passed only for an untouched table. After one edit canUndo is true, and
        // after undoing it canRedo is, so in both cases rowLines stays empty.
        if (!d.canUndo() && !d.canRedo() && lines.size() == d.table().recordCount())
            source.rowLines = lines;
        return source;
    };
    server.npc = record(workspace_.npc);
    server.item = record(workspace_.item);
    server.skill = record(workspace_.skill);
    server.pet = record(workspace_.pet);
    const SidePanes& p = workspace_.panes;
    const auto text = [&](const char* kind, QWidget* page, const QPlainTextEdit* pane,
                          const PathBox* path) {
        // A page not made yet, or an empty pane, leaves its kind out of texts.
        if (!page || !pane || pane->document()->isEmpty())
            return;
        // Keyed by kind, with the path from the page's path box and the pane's whole text.
        server.texts[kind] = TextSource{path->path(), pane->toPlainText().toStdString()};
    };
    if (p.npcpos)
        text("npcpos", p.npcpos, p.npcpos->pane(), p.npcpos->pathBox());
    if (p.npcPch)
        text("npc_pch", p.npcPch, p.npcPch->pane(), p.npcPch->pathBox());
    if (p.itemPch)
        text("item_pch", p.itemPch, p.itemPch->pane(), p.itemPch->pathBox());
    if (p.skillPch)
        text("skill_pch", p.skillPch, p.skillPch->pane(), p.skillPch->pathBox());
    if (p.npcname)
        text("npcname", p.npcname, p.npcname->pane(), p.npcname->pathBox());
    if (p.skillname)
        text("skillname", p.skillname, p.skillname->pane(), p.skillname->pathBox());
    if (p.itemName)
        text("itemname", p.itemName, p.itemName->pane(), p.itemName->pathBox());
    return server;
}

void QueryPage::run() {
    runGuarded(this, [this] {
        // A second run is refused before anything else changes, including the history.
        jobs().refuseIfRunning(this);
        const QString typed = sql_->toPlainText();
        if (typed.trimmed().isEmpty())
            throw ExpectedProblem("Type a query first, or choose one of the examples.");
        const std::string sql = typed.toStdString();
        ServerTables server = tablesNow();
        if (!server.npc && !server.item && !server.skill && !server.pet && server.texts.empty())
            throw ExpectedProblem("No file is loaded: load the files to ask about first.");
        // A query is remembered only after passing both checks, and the list is refilled so it
        // appears at once.
        rememberQuery(typed);
        fillHistory();
        status_->setText(QStringLiteral("Running..."));
        // The divider is copied out, so the worker does not read the workspace.
        const char divider = workspace_.divider;
        jobs().run<Outcome>(
            {.what = QStringLiteral("A query"),
             .called = QStringLiteral("a query"),
             .owner = this,
             .parent = this,
             .reads = {&workspace_.npc, &workspace_.item, &workspace_.skill, &workspace_.pet},
             .doing = "read by a query",
             .look = {.button = runBtn_, .idleCaption = QStringLiteral("Run")},
             .haltsOnClose = true},
            [server = std::move(server), sql, divider](JobProgress& progress) {
                Outcome out;
                QElapsedTimer clock;
                clock.start();
                try {
                    // The database is built on the worker from the snapshot alone, reporting its
                    // steps to progress.
                    const ServerDatabase db = openServerDatabase(server, divider, &progress);
                    // Each table's name, then its columns, go into one list for the SQL box.
                    for (const auto& [table, columns] : databaseSchema(db)) {
                        out.names << QString::fromStdString(table);
                        for (const std::string& column : columns)
                            out.names << QString::fromStdString(column);
                    }
                    // No time budget here: HALT! ends a run the operator finds too long.
                    const QueryLimits limits{.timeout = std::chrono::milliseconds(0),
                                             .maxRows = kRowsKept};
                    // Rows beyond kRowsKept are left and the result is marked truncated, which
                    // show reports.
                    out.result = runQuery(db, sql, limits, progress);
                } catch (const ExpectedProblem& e) {
                    // Problems the code expects are shown as their own message.
                    out.problem = QString::fromStdString(e.what());
                } catch (const OperationError& e) {
                    // A halt while the tables were built, or an error SQLite met while running.
                    out.problem = progress.halted() ? QStringLiteral("Halted.")
                                                    : QString::fromStdString(e.what());
                }
                // The time covers building the tables and running the statement, and it is taken
                // even when a problem ended the run.
                out.ms = clock.elapsed();
                return out;
            },
            [this](Outcome outcome) { show(std::move(outcome)); });
    });
}

void QueryPage::show(Outcome outcome) {
    // A run that failed before the schema was read leaves the box with the names it had.
    if (!outcome.names.isEmpty())
        sql_->setNames(outcome.names);
    if (!outcome.problem.isEmpty()) {
        status_->setText(outcome.problem);
        // The position SQLite names, where the cursor is put for the fix.
        static const QRegularExpression at(QStringLiteral("^SQL at character (\\d+)"));
        // For example, a problem starting "SQL at character 17" puts the cursor at character 17 of
        // the box.
        if (const QRegularExpressionMatch m = at.match(outcome.problem); m.hasMatch()) {
            sql_->placeCursorAtCharacter(m.captured(1).toInt());
            sql_->setFocus();
        }
        // On a problem the model keeps the previous result.
        return;
    }
    const QueryResult& r = outcome.result;
    const size_t rows = r.rowCount();
    QString text =
        QStringLiteral("%1 row%2 in %3 ms").arg(rows).arg(rows == 1 ? "" : "s").arg(outcome.ms);
    // A halt is told before truncation, since a halted run's rows are only those found until then.
    if (r.halted)
        text += QStringLiteral(" (halted: the rows found until then)");
    else if (r.truncated)
        text += QStringLiteral(" (the first %1; the rest were left)").arg(kRowsKept);
    if (r.sourceColumn)
        text += QStringLiteral("; double-click a row (or press Enter) to open its record");
    status_->setText(text);
    // The sort mark is cleared before the new rows come in, so they show in the statement's order.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    model_->setResult(std::move(outcome.result));
    view_->resizeColumnsToContents();
    // After fitting its contents, no column is left wider than 320 pixels.
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->setColumnWidth(c, std::min(view_->columnWidth(c), 320));
}

std::optional<Finding> QueryPage::recordOfRow(int row) const {
    if (const SourceRef* source = model_->source(row)) {
        // A source that is not an editor's file, or has an empty record, leads nowhere.
        if (!shownInAnEditor(source->file) || source->record.empty())
            return std::nullopt;
        Finding f;
        f.kind = source->file;
        f.file = source->path;
        f.record = source->record;
        f.id = source->id;
        f.line = source->line;
        return f;
    }
    // No source column: a name read from a record table names the record, with its ID when the
    // result reads that too (two records may share a name).
    const QueryResult& r = model_->result();
    // The view's row is mapped to the result's own row, which may differ once the view is sorted.
    const size_t at = model_->resultRow(row);
    const struct {
        const char* table;
        const char* kind;
        const RecordDocument& document;
    } tables[] = {{"npc", "npcdata", workspace_.npc},
                  {"item", "itemdata", workspace_.item},
                  {"skill", "skilldata", workspace_.skill}};
    // The tables are tried in the order npc, item, skill; the first whose name column holds text
    // at this row wins.
    for (const auto& t : tables) {
        std::optional<size_t> name, id;
        // Each result column's origin is a table and column pair; only the first name and the
        // first id column of the table count.
        for (size_t c = 0; c < r.origins.size(); ++c) {
            if (r.origins[c].first != t.table)
                continue;
            if (!name && r.origins[c].second == "name")
                name = c;
            if (!id && r.origins[c].second == "id")
                id = c;
        }
        // A name that is NULL or not text does not name a record, so the next table is tried.
        if (!name || r.kind(at, *name) != SqlType::Text)
            continue;
        Finding f;
        f.kind = t.kind;
        f.file = t.document.path();
        f.record = r.cell(at, *name);
        // The ID is added only when it is text; otherwise the record is found by name alone.
        if (id && r.kind(at, *id) == SqlType::Text)
            f.id = r.cell(at, *id);
        return f;
    }
    return std::nullopt;
}

void QueryPage::chooseRow(const QModelIndex& index) {
    const std::optional<Finding> record =
        index.isValid() ? recordOfRow(index.row()) : std::optional<Finding>();
    if (!record) {
        status_->setText(QStringLiteral("This row names no record of an editor table: select the "
                                        "source column (or a record's name) to have one."));
        return;
    }
    emit recordChosen(*record);
}

bool QueryPage::eventFilter(QObject* watched, QEvent* event) {
    // Accepting the ShortcutOverride keeps the window's Copy shortcut from taking the key, so the
    // KeyPress then reaches this filter.
    if (watched == view_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        // Copying only on the KeyPress stops one keystroke from copying twice.
        if (event->type() == QEvent::KeyPress)
            copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QueryPage::copySelection() {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    // With no selection the clipboard keeps what it held.
    if (selected.isEmpty())
        return;
    // The tsv call gets the distinct rows and columns in ascending order. For example, cells (3,2)
    // and (1,0) give rows {1,3} and columns {0,2}.
    std::set<int> rows, columns;
    for (const QModelIndex& i : selected) {
        rows.insert(i.row());
        columns.insert(i.column());
    }
    const std::string tsv =
        model_->tsv({rows.begin(), rows.end()}, {columns.begin(), columns.end()});
    QApplication::clipboard()->setText(QString::fromStdString(tsv));
}

} // namespace aethrian::ui

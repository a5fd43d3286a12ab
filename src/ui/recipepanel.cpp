/*
 * Docks a panel that lists the steps of the workspace's recipe recorder and applies them to the
 * loaded NPC, item, pet and skill tables. The recorder's changed callback rebuilds the list
 * through refresh; only Note cells the operator edits go back to the recorder. Applying runs in
 * stages: applyRecipe asks about steps it must skip, plan works out the result on a worker job,
 * askConflicts lets the operator settle cells the tables changed, and a preview dialog applies it,
 * ending in reportApplied, which logs each step and stores its counts. A captured recipe replaces
 * the list only when confirmed.
 */
#include "ui/recipepanel.h"

#include "app/numbers.h"
#include "recipes/capture.h"
#include "recipes/recipeprint.h"
#include "recipes/reciperun.h"
#include "records/table/recordplace.h"
#include "records/text/textfile.h"
#include "ui/dialogs/capturedialog.h"
#include "ui/dialogs/recipepreview.h"
#include "ui/messages.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/tabletarget.h"
#include "ui/widgets/loglist.h"
#include "ui/windowparts.h"
#include "ui/worker.h"
#include "ui/workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace aethrian::ui {

namespace {

constexpr const char* kRecipeFilter = "*.toml|*.toml|*.*|*.*";
// The log names at most this many records a step adds or removes; the step's line counts them all.
constexpr size_t kRecordsLogged = 500;
// The enumerators are the step table's column indexes; ColumnCount ends the list, so it sizes both
// the table and the per-row text array in refresh.
enum Column { Number, Note, File, Where, Operation, Changed, ColumnCount };

// The conditions read as one phrase: {"a", "b"} shows "a and b"; no conditions leave the cell
// empty.
QString joinedWhere(const std::vector<std::string>& where) {
    QStringList parts;
    for (const std::string& c : where)
        parts << QString::fromStdString(c);
    return parts.join(QStringLiteral(" and "));
}

// The keys are the kinds a step's file field is matched against when steps are planned, logged and
// shown.
std::map<std::string, TableModel*> modelsOf(Workspace& w) {
    return {{"npcdata", &w.npcModel},
            {"itemdata", &w.itemModel},
            {"petdata", &w.petModel},
            {"skilldata", &w.skillModel}};
}

// The documents of the loaded files by kind; null for a file not loaded.
DocumentOf loadedOf(std::map<std::string, TableModel*> models) {
    // The map is moved into the closure, so the lookup keeps its own copy after the argument is
    // gone; a kind counts as loaded only when its document has a path.
    return [models = std::move(models)](const std::string& kind) -> const RecordDocument* {
        const auto at = models.find(kind);
        return at != models.end() && !at->second->document().path().empty()
                   ? &at->second->document()
                   : nullptr;
    };
}

// The job that plans a recipe: the tables it reads take no edits until the plan is made.
JobSpec planSpec(RecipePanel* panel, QPushButton* button,
                 const std::map<std::string, TableModel*>& models) {
    JobSpec spec{.what = QStringLiteral("Planning the recipe's preview"),
                 .owner = panel,
                 .parent = panel,
                 .doing = "read for the recipe's preview",
                 .look = {.button = button}};
    // Every table's document is listed as read, not only the ones the recipe names, so none of the
    // four tables takes edits while the plan is made.
    for (const auto& [kind, model] : models)
        spec.reads.push_back(&model->document());
    return spec;
}

} // namespace

RecipePanel::RecipePanel(WindowParts* window)
    : QDockWidget(QStringLiteral("Tuning recipe"), window->qtWindow()), window_(window) {
    setObjectName(QStringLiteral("RecipeDock"));
    auto* body = new QWidget(this);
    record_ = new QToolButton(body);
    record_->setObjectName(QStringLiteral("RecipeRecord"));
    record_->setText(QStringLiteral("Record"));
    record_->setCheckable(true);
    record_->setToolTip(QStringLiteral("Every operation on the NPC, ITEM, pet and SKILL tables "
                                       "becomes a step while this is on"));
    // The toggled signal also fires when takeCaptured unchecks the button, so the recorder stops
    // recording then as well.
    connect(record_, &QToolButton::toggled, this, &RecipePanel::setRecording);

    steps_ = new QTableWidget(0, ColumnCount, body);
    steps_->setObjectName(QStringLiteral("RecipeSteps"));
    steps_->setAccessibleName(QStringLiteral("Recipe steps"));
    steps_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Note"),
                                       QStringLiteral("File"), QStringLiteral("Where"),
                                       QStringLiteral("Operation"), QStringLiteral("Changed")});
    steps_->verticalHeader()->hide();
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    steps_->setWordWrap(false);
    for (int c = 0; c < ColumnCount; ++c)
        steps_->horizontalHeader()->setSectionResizeMode(
            c, c == Operation ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // refreshing_ keeps the items refresh sets from being sent back as notes; a Note cell the
    // operator edits reaches the recorder by its row, which is the step's index.
    connect(steps_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!refreshing_ && item->column() == Note)
            window_->workspace().recorder.setNote(static_cast<size_t>(item->row()),
                                                  item->text().toStdString());
    });

    // Makes a button with an object name and wires its click to a member function or a lambda.
    const auto button = [&](const char* name, const QString& caption, auto fn) {
        auto* b = new QPushButton(caption, body);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    RecipeRecorder& recorder = window_->workspace().recorder;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(record_);
    buttons->addWidget(button("RecipeDelete", QStringLiteral("Delete"), [this, &recorder] {
        // With no current row currentStep gives -1, and Delete does nothing.
        if (const int row = currentStep(); row >= 0)
            recorder.remove(static_cast<size_t>(row));
    }));
    for (bool up : {true, false})
        buttons->addWidget(button(up ? "RecipeUp" : "RecipeDown",
                                  up ? QStringLiteral("Up") : QStringLiteral("Down"),
                                  [this, &recorder, up] {
                                      const int row = currentStep();
                                      if (row < 0)
                                          return;
                                      // The step's new row is selected after the move, so the
                                      // selection follows the step.
                                      recorder.move(static_cast<size_t>(row), up);
                                      steps_->selectRow(up ? row - 1 : row + 1);
                                  }));
    buttons->addStretch();
    buttons->addWidget(button("RecipeOpen", QStringLiteral("Open recipe..."), &RecipePanel::open));
    buttons->addWidget(
        button("RecipeSave", QStringLiteral("Save recipe as..."), &RecipePanel::saveAs));
    apply_ = button("RecipeApply", QStringLiteral("Apply recipe..."), &RecipePanel::applyRecipe);
    buttons->addWidget(apply_);
    status_ = new QLabel(body);
    status_->setObjectName(QStringLiteral("RecipeStatus"));
    status_->setWordWrap(true);
    auto* layout = new QVBoxLayout(body);
    layout->addLayout(buttons);
    layout->addWidget(steps_, 1);
    layout->addWidget(status_);
    setWidget(body);
    // Set once the widgets exist, as refresh writes into steps_.
    recorder.changed = [this] { refresh(); };

    window->qtWindow()->addDockWidget(Qt::BottomDockWidgetArea, this);
    // The panel starts hidden; takeCaptured shows it when a capture is taken.
    hide();
}

// -1 when no row is current, which each step button takes as nothing to act on.
int RecipePanel::currentStep() const {
    return steps_->currentRow();
}

void RecipePanel::setRecording(bool on) {
    // The recorder decides what is recorded; the button only shows the state in its text and
    // colour.
    window_->workspace().recorder.setRecording(on);
    // The red mark says at a glance that the operations become steps.
    record_->setText(on ? QStringLiteral("\u25CF Recording") : QStringLiteral("Record"));
    record_->setStyleSheet(on ? QStringLiteral("color: #d01010; font-weight: bold") : QString());
}

void RecipePanel::refresh() {
    const RecipeRecorder& recorder = window_->workspace().recorder;
    const Recipe recipe = recorder.recipe();
    // changed is indexed like the steps; an empty entry leaves that step's Changed cell blank.
    const auto changed = recorder.changedRecords();
    refreshing_ = true;
    steps_->setRowCount(static_cast<int>(recipe.steps.size()));
    for (size_t i = 0; i < recipe.steps.size(); ++i) {
        const RecipeStep& s = recipe.steps[i];
        const QString texts[ColumnCount] = {
            QString::number(s.number),
            QString::fromStdString(s.note),
            QString::fromStdString(s.file),
            joinedWhere(s.where),
            QString::fromStdString(printOperation(s.operation)),
            changed[i] ? QString::fromStdString(withThousands(*changed[i])) : QString()};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Every column but Note is made read-only, so only notes can be edited in place.
            if (c != Note)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            steps_->setItem(static_cast<int>(i), c, item);
        }
    }
    refreshing_ = false;
}

void RecipePanel::saveAs() {
    runGuarded(this, [this] {
        FileRequest request(true, QString::fromLatin1(kRecipeFilter), QStringLiteral("toml"));
        request.dialog = QStringLiteral("Recipe");
        const QString path = chooseFile(this, request);
        // An empty path ends the command without writing anything.
        if (path.isEmpty())
            return;
        writeFileAtomic(path.toStdString(), printRecipe(window_->workspace().recorder.recipe()));
        status_->setText(QStringLiteral("Saved %1").arg(path));
    });
}

void RecipePanel::open() {
    runGuarded(this, [this] {
        FileRequest request(false, QString::fromLatin1(kRecipeFilter));
        request.dialog = QStringLiteral("Recipe");
        const QString path = chooseFile(this, request);
        if (path.isEmpty())
            return;
        // The steps are replaced only after both the read and the parse have returned.
        const std::string text = readFileBytes(path.toStdString());
        window_->workspace().recorder.setRecipe(parseRecipe(text, path.toStdString()));
        // toml++ reads comments past; saving writes the steps without them.
        status_->setText(recipeHasComments(text)
                             ? QStringLiteral("Opened %1. Its comments will not be kept when "
                                              "the recipe is saved.")
                                   .arg(path)
                             : QStringLiteral("Opened %1").arg(path));
    });
}

void RecipePanel::capture() {
    // The dialog is made on first use and kept; later calls show it again, raised and focused,
    // with what it last held.
    if (!capture_) {
        capture_ = new CaptureDialog(&window_->workspace().divider, window_->qtWindow());
        capture_->captured = [this](const CapturedRecipe& captured, const QString& reference,
                                    const QString& tuned) {
            takeCaptured(captured, reference, tuned);
        };
    }
    capture_->show();
    capture_->raise();
    capture_->activateWindow();
}

void RecipePanel::takeCaptured(const CapturedRecipe& captured, const QString& reference,
                               const QString& tuned) {
    RecipeRecorder& recorder = window_->workspace().recorder;
    const QString summary =
        QStringLiteral("Captured %1 against %2: %3")
            .arg(tuned, reference, QString::fromStdString(captured.counts.summary()));
    // The summary goes to the NPC editor's log before the question, so it is logged even when the
    // operator keeps the old list.
    window_->npcEditor()->log()->append(summary);
    // The steps in the list may be a recording nobody saved yet: they go only when asked.
    if (recorder.size() > 0 &&
        !askYesNo(this, QStringLiteral("The recipe panel holds %1 steps. Replace them with the "
                                       "%2 captured steps?")
                            .arg(static_cast<qulonglong>(recorder.size()))
                            .arg(static_cast<qulonglong>(captured.recipe.steps.size())))) {
        status_->setText(QStringLiteral("The captured recipe was not taken; the list is as it "
                                        "was."));
        return;
    }
    // What is captured is a rule set of its own, not an edit of these tables.
    record_->setChecked(false);
    recorder.setRecipe(captured.recipe);
    status_->setText(summary);
    // The panel may be hidden, so it is shown and raised to present the captured steps.
    show();
    raise();
}

void RecipePanel::applyRecipe() {
    runGuarded(this, [this] {
        jobs().refuseIfRunning(this);
        Workspace& w = window_->workspace();
        const Recipe recipe = w.recorder.recipe();
        if (recipe.steps.empty()) {
            showMessage(this, QStringLiteral("The recipe has no steps"));
            return;
        }
        const std::map<std::string, TableModel*> models = modelsOf(w);
        // The plan job's own spec is checked before any question, so the operator is not asked
        // about a plan that cannot start.
        jobs().refuseIfBlocked(planSpec(this, apply_, models));
        const DocumentOf loaded = loadedOf(models);
        QStringList missing;
        // Each step whose kind has no loaded document is named by its title and file; answering No
        // applies nothing.
        for (const RecipeStep& s : recipe.steps)
            if (!loaded(s.file))
                missing << QString::fromStdString(s.title() + " (" + s.file + ")");
        if (!missing.isEmpty()) {
            status_->setText(QStringLiteral("Not loaded: ") + missing.join(QStringLiteral(", ")));
            if (!askYesNo(this, QStringLiteral("These steps name a file that is not loaded:\n%1\n"
                                               "Skip them and apply the others?")
                                    .arg(missing.join(QLatin1Char('\n')))))
                return;
        }
        // A loaded table holds the records only, and a save writes no other line: such a step
        // has nothing here to change.
        QStringList lines;
        // Only steps on loaded files are listed, as the others are skipped already.
        for (const RecipeStep& s : recipe.steps)
            if (std::holds_alternative<SetLinesStep>(s.operation) && loaded(s.file))
                lines << QString::fromStdString(s.title() + " (" + s.file + ")");
        if (!lines.isEmpty() &&
            !askYesNo(this, QStringLiteral("These steps replace lines that are no records "
                                           "(comments, blank lines), which a loaded table does "
                                           "not keep:\n%1\nSkip them and apply the others? "
                                           "aethrian-cli apply writes them.")
                                .arg(lines.join(QLatin1Char('\n'))))) {
            status_->setText(QStringLiteral("Not applied: ") + lines.join(QStringLiteral(", ")) +
                             QStringLiteral(" would be skipped"));
            return;
        }
        // No choice yet: the first plan keeps the tables' texts, and askConflicts decides whether
        // a second plan is needed.
        plan(recipe, std::nullopt);
    });
}

void RecipePanel::plan(const Recipe& recipe, std::optional<ConflictChoice> chosen) {
    Workspace& w = window_->workspace();
    const std::map<std::string, TableModel*> models = modelsOf(w);
    const DocumentOf loaded = loadedOf(models);
    // Planned on a worker: the job's spec keeps the tables from edits meanwhile.
    const char divider = w.divider;
    const ConflictChoice choice = chosen.value_or(ConflictChoice::KeepRelease);
    jobs().run<RecipePlan>(
        planSpec(this, apply_, models),
        [recipe, loaded, divider, choice](JobProgress&) {
            return planRecipe(recipe, loaded, divider, choice);
        },
        [this, recipe, chosen](RecipePlan planned) {
            // A second plan already carries chosen, so conflicts are asked about once: KeepRelease
            // previews this plan, KeepTuned plans again, Cancel ends here.
            if (!chosen) {
                const std::optional<ConflictChoice> answer = askConflicts(planned);
                if (!answer)
                    return;
                // Keeping the tables' texts is what this plan did already.
                if (*answer == ConflictChoice::KeepTuned) {
                    plan(recipe, answer);
                    return;
                }
            }
            preview(recipe, std::move(planned));
        });
}

std::optional<ConflictChoice> RecipePanel::askConflicts(const RecipePlan& plan) {
    Workspace& w = window_->workspace();
    const std::map<std::string, TableModel*> models = modelsOf(w);
    const std::vector<TableTarget> targets = tableTargets(window_);
    QStringList all;
    for (const RecipePlanStep& step : plan.steps) {
        if (step.report.conflicts.empty())
            continue;
        const auto model = models.find(step.file);
        LogList* log = nullptr;
        // The log is that of the page showing this step's table; a page without one leaves log
        // null, and the lines reach only the status and the question.
        for (const TableTarget& t : targets)
            if (model != models.end() && t.model == model->second)
                log = t.log;
        QStringList lines;
        std::vector<RecordPlace> places;
        for (const RecipeConflict& c : step.report.conflicts) {
            lines << QStringLiteral("Recipe ") +
                         QString::fromStdString(step.report.title +
                                                " conflict: " + c.line(step.report.file));
            // The place leads to the record the cell belongs to, wherever its row goes.
            places.push_back(recordPlace(model->second->document().table(), c.row));
        }
        if (log)
            log->appendLines(lines, places);
        all << lines;
    }
    // No conflicts means KeepRelease, which the plan did already, so plan goes straight to the
    // preview.
    if (all.isEmpty())
        return ConflictChoice::KeepRelease;
    status_->setText(all.join(QLatin1Char('\n')));
    // The question lists at most five lines; with 8 conflicts it shows five and "... and 3 more in
    // the log", while the status keeps all 8.
    constexpr int kShown = 5;
    QStringList shown = all.mid(0, kShown);
    if (all.size() > kShown)
        shown << QStringLiteral("... and %1 more in the log").arg(all.size() - kShown);
    const std::optional<int> answer = askChoiceOrCancel(
        this,
        QStringLiteral("The loaded tables changed %1 of the cells the recipe tunes:\n%2\n\n"
                       "Keep tuned writes the recipe's texts over them; Keep release leaves "
                       "them as the tables hold them. Cancel applies nothing.")
            .arg(all.size())
            .arg(shown.join(QLatin1Char('\n'))),
        {QStringLiteral("Keep &tuned"), QStringLiteral("Keep &release")});
    if (!answer)
        return std::nullopt;
    // The answer is the index of the chosen button: 0 is Keep tuned, 1 Keep release.
    return *answer == 0 ? ConflictChoice::KeepTuned : ConflictChoice::KeepRelease;
}

void RecipePanel::preview(const Recipe& recipe, RecipePlan plan) {
    // The preview takes the plan and is deleted when closed; its cell callback leads to the cell
    // on its table's page.
    auto* shown = new RecipePreview(
        std::move(plan), modelsOf(window_->workspace()),
        [this](TableModel* model, size_t row, size_t column) { showCell(model, row, column); },
        window_->qtWindow());
    // The recipe is copied into the callback, which runs after this call has returned.
    shown->applied = [this, recipe](const RecipePlan& applied) { reportApplied(recipe, applied); };
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
}

void RecipePanel::reportApplied(const Recipe& recipe, const RecipePlan& plan) {
    // The Changed column says what this run did to these tables; the recording's counts were
    // about the tables it was recorded on.
    std::vector<std::optional<size_t>> counts;
    QStringList lines;
    const std::vector<TableTarget> targets = tableTargets(window_);
    const std::map<std::string, TableModel*> models{
        {"npcdata", &window_->workspace().npcModel},
        {"itemdata", &window_->workspace().itemModel},
        {"petdata", &window_->workspace().petModel},
        {"skilldata", &window_->workspace().skillModel}};
    for (const RecipePlanStep& step : plan.steps) {
        std::set<size_t> rows;
        for (const CellChange& c : step.cells)
            rows.insert(c.row);
        // A skipped step gets no count; otherwise the count is the distinct rows with changed
        // cells plus the records added or removed: cells in rows 4, 4 and 9 with two removed
        // records give 4.
        counts.push_back(step.skipped ? std::nullopt
                                      : std::optional<size_t>(rows.size() + step.records.size()));
        const QString line =
            QStringLiteral("Recipe ") +
            QString::fromStdString(step.skipped ? step.skippedLine() : step.report.line());
        lines << line;
        const auto model = models.find(step.file);
        // Each record added or removed by name in the log (the panel's status keeps to the step
        // lines: a captured recipe can remove thousands); an added one leads to where it stands.
        QStringList logged{line};
        // places runs alongside logged: the step line gets an empty place, and each record line
        // gets its own.
        std::vector<RecordPlace> places{RecordPlace{}};
        for (size_t i = 0; i < step.records.size() && i < kRecordsLogged; ++i) {
            const RecipeRecordChange& r = step.records[i];
            logged << QStringLiteral("Recipe ") + QString::fromStdString(step.report.title) +
                          QStringLiteral(": ") + recordLine(r);
            // Only an added record with a nonzero row in a known table gets a place; the rest get
            // an empty one.
            places.push_back(r.added && r.row != 0 && model != models.end()
                                 ? recordPlace(model->second->document().table(), r.row)
                                 : RecordPlace{});
        }
        // With 1,200 records, 500 are named and one line says "... and 700 more records".
        if (step.records.size() > kRecordsLogged)
            logged << QStringLiteral("Recipe %1: ... and %2 more records")
                          .arg(QString::fromStdString(step.report.title),
                               QString::fromStdString(
                                   withThousands(step.records.size() - kRecordsLogged)));
        // The lines go only to the log of the page that shows the step's table.
        for (const TableTarget& t : targets)
            if (t.log && model != models.end() && t.model == model->second)
                t.log->appendLines(logged, places);
    }
    // One count per plan step, in the plan's order, handed over with the recipe they were taken
    // for.
    window_->workspace().recorder.setAppliedCounts(recipe, counts);
    // The pet page has no log: the panel says every step too.
    status_->setText(lines.join(QLatin1Char('\n')));
}

// row is a grid row, so grid row 1 is model row 0; every page whose model matches is shown and
// moved to the cell.
void RecipePanel::showCell(TableModel* model, size_t row, size_t column) {
    for (const TableTarget& t : tableTargets(window_))
        if (t.model == model) {
            showPage(t.page);
            const QModelIndex at =
                model->index(static_cast<int>(row) - 1, static_cast<int>(column));
            t.view->setCurrentIndex(at);
            t.view->scrollTo(at);
        }
}

} // namespace aethrian::ui

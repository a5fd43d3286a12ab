#include "ui/pages/documentfile.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "checks/recordidentity.h"
#include "records/document/tableio.h"
#include "records/table/recordplace.h"
#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace aethrian::ui {

namespace {
constexpr int kSavedMessageMs = 10000;

// Runs its function when it goes out of scope, also when what it guards throws.
class Finally {
  public:
    explicit Finally(std::function<void()> run) : run_(std::move(run)) {}
    ~Finally() { run_(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

  private:
    std::function<void()> run_;
};

QString fileName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}
} // namespace

void DocumentFile::refuseWhileBusy() const {
    jobs().refuseIfRunning(parts_.document);
}

void DocumentFile::load(JobLook look, LoadSteps steps) {
    // Refused before the questions: a load or save under way would refuse the load after them.
    refuseWhileBusy();
    const std::string path = parts_.pathBox->usePath();
    if (!fileExists(path))
        throw ExpectedProblem(std::string(parts_.document->missingFileMessage()));
    mayDropEdits([this, path, look = std::move(look), steps = std::move(steps)] {
        startLoad(path, look, steps);
    });
}

void DocumentFile::startLoad(const std::string& path, JobLook look, LoadSteps steps) {
    RecordDocument& doc = *parts_.document;
    // Halted at a close the operator chose: a halted load keeps nothing, so nothing is lost.
    const JobSpec spec{.what = QStringLiteral("Loading %1").arg(fileName(path)),
                       .called = QStringLiteral("a load"),
                       .owner = &doc,
                       .parent = parts_.page,
                       .replaces = &doc,
                       .look = std::move(look),
                       .haltsOnClose = true};
    // The document reads into a fresh table apart, on a worker, and it is put in place whole: a
    // failed, halted or refused load leaves the shown table as it was.
    const RecordFormat format = doc.format();
    const auto ended = [this, steps] {
        loading_ = false;
        if (steps.ended)
            steps.ended();
    };
    jobs().refuseIfBlocked(spec);
    if (steps.starting)
        steps.starting(path);
    loading_ = true;
    jobs().run<LoadedRecords>(
        spec,
        [format, path](JobProgress& progress) {
            return RecordDocument::read(format, path, &progress);
        },
        [this, steps, ended](LoadedRecords loaded) {
            const Finally atEnd(ended);
            const LoadReport& report = parts_.document->adopt(std::move(loaded));
            if (steps.loaded)
                steps.loaded(report);
        },
        [this, steps, ended](std::exception_ptr error) {
            const Finally atEnd(ended);
            try {
                std::rethrow_exception(error);
            } catch (const LoadHalted& halt) {
                // The table, the title and the size stay those of the file shown, so the box names
                // that file again, as after every load and save; a box that named no file yet
                // keeps what was typed.
                if (!parts_.document->path().empty())
                    parts_.pathBox->setText(filePath());
                if (steps.halted)
                    steps.halted(halt);
            }
        });
}

void DocumentFile::mayDropEdits(Then then) {
    const RecordDocument& doc = *parts_.document;
    if (!doc.modified()) {
        then();
        return;
    }
    const QString detail = doc.path().empty()
                               ? QStringLiteral("The table was not loaded from a file.")
                               : QStringLiteral("The table holds edits to %1.").arg(filePath());
    switch (askSaveDiscardCancel(parts_.page, QStringLiteral("Discard unsaved changes?"), detail)) {
    case SaveChoice::Save:
        save(std::move(then));
        return;
    case SaveChoice::Discard:
        then();
        return;
    case SaveChoice::Cancel:
        return;
    }
}

void DocumentFile::close(Then then) {
    refuseWhileBusy();
    mayDropEdits([this, then = std::move(then)] {
        // The save the operator chose first has ended: nothing holds the table now.
        parts_.document->reset(Table());
        if (parts_.sizeLabel)
            parts_.sizeLabel->setText(QStringLiteral("<bytes>"));
        if (then)
            then();
    });
}

void DocumentFile::saveAs(Then then) {
    refuseWhileBusy();
    if (!confirm())
        return;
    FileRequest request{true, kTextFilter, QStringLiteral("txt")};
    request.suggestedPath = filePath().isEmpty() ? parts_.pathBox->text() : filePath();
    const QString file = chooseFile(parts_.page, request);
    if (file.isEmpty())
        return;
    writeTo(file, [this, file, then = std::move(then)] {
        // Later Saves and the box name the file the table now belongs to.
        parts_.pathBox->setText(file);
        parts_.pathBox->remember();
        if (then)
            then();
    });
}

void DocumentFile::save(Then then) {
    if (parts_.document->path().empty()) {
        saveAs(std::move(then));
        return;
    }
    refuseWhileBusy();
    if (confirm())
        writeTo(filePath(), std::move(then));
}

bool DocumentFile::confirm() {
    if (parts_.askFieldOrder && !parts_.document->loadReport().mismatches.empty() &&
        !askYesNo(parts_.page,
                  QStringLiteral("Some records list their fields in another order than the first "
                                 "record (see the log). Saving writes their values under the first "
                                 "record's keys. Save anyway?")))
        return false;
    return confirmDroppingOtherLines(parts_.page, parts_.document->otherLinesUnsaved()) &&
           confirmRecordsWithoutIdentity(parts_.page, *parts_.document, parts_.log);
}

void DocumentFile::writeTo(const QString& file, Then then) {
    RecordDocument& doc = *parts_.document;
    const std::string path = file.toStdString();
    const char divider = *parts_.divider;
    loading_ = false;
    // The table is encoded and written on a worker; it takes no edits until then, so the bytes
    // written are the table the document is marked clean at.
    jobs().start(
        {.what = QStringLiteral("Saving %1").arg(fileName(path)),
         .called = QStringLiteral("a save"),
         .owner = &doc,
         .parent = parts_.page,
         .reads = {&doc},
         .doing = std::string(RecordDocument::kSaving),
         .look = {.button = parts_.saveButton,
                  .idleCaption = parts_.saveCaption,
                  .working = false}},
        [&doc, path, divider](JobProgress& progress) {
            writeFileAtomic(path, doc.encode(divider, &progress));
        },
        [this, file, path, then = std::move(then)] {
            parts_.document->markSaved(path);
            reportSaved(file);
            if (then)
                then();
        });
}

// Says where the save wrote and how much: the size label and the window's status bar.
void DocumentFile::reportSaved(const QString& file) {
    const std::uint64_t bytes = fileSize(file.toStdString());
    if (parts_.sizeLabel)
        parts_.sizeLabel->setText(QString::fromStdString(sizeText(bytes)));
    if (auto* window = qobject_cast<QMainWindow*>(parts_.page->window()))
        window->statusBar()->showMessage(
            QStringLiteral("Saved %1 (%2 bytes)")
                .arg(QFileInfo(file).fileName(), QString::fromStdString(withThousands(bytes))),
            kSavedMessageMs);
}

bool confirmDroppingOtherLines(QWidget* parent, size_t count) {
    if (count == 0)
        return true;
    const QString lines = count == 1 ? QStringLiteral("1 line of the file is not a record (a "
                                                      "comment or a blank line)")
                                     : QStringLiteral("%1 lines of the file are not records "
                                                      "(comments or blank lines)")
                                           .arg(count);
    return askYesNo(parent, lines + QStringLiteral(" (see the log). The table cannot hold them, "
                                                   "so the saved file will not have them. Save "
                                                   "anyway?"));
}

bool isSameFile(const QString& a, const QString& b) {
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool confirmRecordsWithoutIdentity(QWidget* parent, const RecordDocument& document, LogList* log) {
    const RecordFormat format = document.format();
    if (format != RecordFormat::Npc && format != RecordFormat::Item && format != RecordFormat::Pet)
        return true;
    const std::vector<Finding> found = recordsWithoutIdentity(document.table());
    if (found.empty())
        return true;
    // The question stays a screenful; the log names every record and leads to it.
    constexpr size_t kListed = 10;
    QStringList lines;
    std::vector<RecordPlace> places;
    for (const Finding& f : found) {
        lines << QString::fromStdString(f.message);
        places.push_back(recordPlace(document.table(), f.at));
    }
    QString text =
        found.size() == 1
            ? QStringLiteral("1 record has no name, type or ID of its own")
            : QStringLiteral("%1 records have no name, type or ID of their own").arg(found.size());
    text += log ? QStringLiteral(" (see the log):") : QStringLiteral(":");
    for (size_t i = 0; i < found.size() && i < kListed; ++i)
        text += QStringLiteral("\n") + lines[static_cast<qsizetype>(i)];
    if (found.size() > kListed)
        text += QStringLiteral("\n... and %1 more").arg(found.size() - kListed);
    text += QStringLiteral("\nThe server tells records apart by these. Save anyway?");
    if (log)
        log->appendLines(lines, places);
    if (askYesNo(parent, text))
        return true;
    if (log)
        log->append(QStringLiteral("Not saved: nothing was written"));
    return false;
}

} // namespace aethrian::ui

#include "ui/pages/documentfile.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/document/tableio.h"
#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/widgets/busybutton.h"
#include "ui/widgets/pathbox.h"
#include "ui/worker.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace aethrian::ui {

namespace {
constexpr int kSavedMessageMs = 10000;
}

std::string DocumentFile::pathToLoad() {
    const std::string path = parts_.pathBox->usePath();
    if (!fileExists(path))
        throw ExpectedProblem(std::string(parts_.document->missingFileMessage()));
    return mayDropEdits() ? path : std::string();
}

bool DocumentFile::mayDropEdits() {
    const RecordDocument& doc = *parts_.document;
    if (!doc.modified())
        return true;
    const QString detail = doc.path().empty()
                               ? QStringLiteral("The table was not loaded from a file.")
                               : QStringLiteral("The table holds edits to %1.").arg(filePath());
    switch (askSaveDiscardCancel(parts_.page, QStringLiteral("Discard unsaved changes?"), detail)) {
    case SaveChoice::Save:
        return save();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool DocumentFile::close() {
    if (saving_ || parts_.document->held() || !mayDropEdits())
        return false;
    parts_.document->reset(Table());
    if (parts_.sizeLabel)
        parts_.sizeLabel->setText(QStringLiteral("<bytes>"));
    return true;
}

bool DocumentFile::saveAs() {
    if (!confirm())
        return false;
    FileRequest request{true, kTextFilter, QStringLiteral("txt")};
    request.suggestedPath = filePath().isEmpty() ? parts_.pathBox->text() : filePath();
    const QString file = chooseFile(parts_.page, request);
    if (file.isEmpty() || !writeTo(file))
        return false;
    // Later Saves and the box name the file the table now belongs to.
    parts_.pathBox->setText(file);
    parts_.pathBox->remember();
    return true;
}

bool DocumentFile::save() {
    if (parts_.document->path().empty())
        return saveAs();
    return confirm() && writeTo(filePath());
}

bool DocumentFile::confirm() {
    if (parts_.askFieldOrder && !parts_.document->loadReport().mismatches.empty() &&
        !askYesNo(parts_.page,
                  QStringLiteral("Some records list their fields in another order than the first "
                                 "record (see the log). Saving writes their values under the first "
                                 "record's keys. Save anyway?")))
        return false;
    return confirmDroppingOtherLines(parts_.page, parts_.document->otherLinesUnsaved());
}

bool DocumentFile::writeTo(const QString& file) {
    RecordDocument& doc = *parts_.document;
    // The window answers during a save: a second one asked for meanwhile is not started.
    if (saving_)
        return false;
    bool saved = false;
    runGuarded(parts_.page, [&] {
        BusyButton busy(parts_.saveButton, parts_.saveCaption, false, false);
        const std::string path = file.toStdString();
        const char divider = *parts_.divider;
        // The table is encoded and written on a worker thread; it takes no edits until then, so
        // the bytes written are the table the document is marked clean at.
        const RunningFlag running(saving_);
        {
            const DocumentHold hold(doc);
            runOnWorker(busy, [&](LoadObserver& progress) {
                writeFileAtomic(path, doc.encode(divider, &progress));
            });
        }
        doc.markSaved(path);
        saved = true;
    });
    if (saved)
        reportSaved(file);
    return saved;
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

} // namespace aethrian::ui

/*
 * Takes a reference folder and a tuned folder, remembers each for the next session, and runs
 * captureTuning on a background job that turns their differences into a recipe. capture() checks
 * the boxes and stores the paths, then starts a job owned by this dialog. A recipe with steps goes
 * to the captured callback and closes the dialog; an empty one is only reported. Errors are shown
 * under the buttons. HALT! asks the job runner to halt this dialog's job, and that halt comes back
 * to the error handler as CaptureHalted.
 */
#include "ui/dialogs/capturedialog.h"

#include "app/errors.h"
#include "ui/memory.h"
#include "ui/messages.h"
#include "ui/widgets/named.h"
#include "ui/worker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <string>

namespace aethrian::ui {

// divider_ is kept as a pointer and read only when a capture starts, so the current divider is
// always used; the pointed-to char must outlive the dialog.
CaptureDialog::CaptureDialog(const char* divider, QWidget* parent)
    : QDialog(parent), divider_(divider) {
    setObjectName(QStringLiteral("CaptureDialog"));
    setWindowTitle(QStringLiteral("Capture tuning"));
    reference_ = folderBox("CaptureReference", QStringLiteral("Reference folder"));
    tuned_ = folderBox("CaptureTuned", QStringLiteral("Tuned folder"));
    run_ = new QPushButton(QStringLiteral("Capture"), this);
    run_->setObjectName(QStringLiteral("CaptureRun"));
    run_->setDefault(true);
    auto* halt = new QPushButton(QStringLiteral("HALT!"), this);
    halt->setObjectName(QStringLiteral("CaptureHalt"));
    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("CaptureProgress"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (auto [caption, box] : {std::pair{QStringLiteral("Reference files:"), reference_},
                                std::pair{QStringLiteral("Tuned files:"), tuned_}}) {
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        browse->setObjectName(box->objectName() + QStringLiteral("Browse"));
        connect(browse, &QPushButton::clicked, this, [this, box, caption] {
            // chopped(1) drops the caption's trailing colon, so "Reference files:" becomes
            // "Reference files" for the chooser. A cancelled choice leaves the box as it was.
            const QString dir = chooseFolder(this, caption.chopped(1));
            if (!dir.isEmpty())
                box->setText(dir);
        });
        layout->addWidget(new QLabel(caption, this), row, 0);
        layout->addWidget(box, row, 1);
        layout->addWidget(browse, row, 2);
        ++row;
    }
    layout->addWidget(progress_, row, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(halt);
    layout->addLayout(buttons, row + 1, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    // The width is fixed at 560; the height is whatever the layout needs.
    resize(560, sizeHint().height());
    connect(run_, &QPushButton::clicked, this, &CaptureDialog::capture);
    connect(halt, &QPushButton::clicked, this, &CaptureDialog::halt);
}

QLineEdit* CaptureDialog::folderBox(const char* name, const QString& accessibleName) {
    auto* box = withAccessibleName(new QLineEdit(this), accessibleName);
    box->setObjectName(QString::fromLatin1(name));
    // Remembered paths are stored under the box's object name. Renaming a box loses its history,
    // and the newest entry fills the box.
    const QStringList recent = recentPaths(box->objectName());
    if (!recent.isEmpty())
        box->setText(recent.front());
    return box;
}

void CaptureDialog::capture() {
    runGuarded(this, [this] {
        const QString reference = reference_->text().trimmed();
        const QString tuned = tuned_->text().trimmed();
        // The text is trimmed first, so a box holding only spaces counts as empty.
        if (reference.isEmpty() || tuned.isEmpty()) {
            showMessage(this, QStringLiteral("Choose the reference folder and the tuned one"));
            return;
        }
        // The paths are remembered before the job runs, so they are kept even when the capture
        // fails or is halted.
        rememberPath(reference_->objectName(), reference);
        rememberPath(tuned_->objectName(), tuned);
        JobSpec spec{.what = QStringLiteral("Capturing the tuning"),
                     .called = QStringLiteral("a capture"),
                     .owner = this,
                     .parent = this,
                     .look = {.button = run_, .label = progress_, .counted = true},
                     .haltsOnClose = true};
        // The divider and both paths are copied into the job's lambda, so the worker reads neither
        // the dialog nor divider_.
        const char divider = *divider_;
        progress_->clear();
        jobs().run<CapturedRecipe>(
            spec,
            [reference, tuned, divider](JobProgress& progress) {
                progress.setCaption("Capturing...");
                // Passing the progress object lets captureTuning report its count and notice a
                // halt.
                return captureTuning(reference.toStdString(), tuned.toStdString(), divider,
                                     &progress);
            },
            [this, reference, tuned](CapturedRecipe result) {
                // No steps is no recipe: the list keeps what it holds, and the dialog stays for
                // the folders the operator meant.
                if (result.recipe.steps.empty()) {
                    progress_->setText(QStringLiteral("Nothing differs: nothing was captured"));
                    showMessage(this, QStringLiteral("Nothing differs between the record files "
                                                     "of %1 and %2: there is no tuning to "
                                                     "capture.")
                                          .arg(tuned, reference));
                    return;
                }
                // The step count is cast to qulonglong so QString::arg accepts it.
                progress_->setText(QStringLiteral("Captured %1 steps")
                                       .arg(static_cast<qulonglong>(result.recipe.steps.size())));
                // captured is optional; without it the result is dropped, but the dialog still
                // closes.
                if (captured)
                    captured(std::move(result), reference, tuned);
                close();
            },
            [this](std::exception_ptr error) {
                try {
                    std::rethrow_exception(error);
                } catch (const CaptureHalted&) {
                    progress_->setText(QStringLiteral("Halted: nothing was captured"));
                } catch (...) {
                    progress_->setText(QStringLiteral("Nothing was captured"));
                    runGuarded(this, [error] { std::rethrow_exception(error); });
                }
            });
    });
}

void CaptureDialog::halt() {
    // The halt is keyed by this dialog, the same owner the JobSpec gave, so it reaches only this
    // dialog's capture.
    jobs().halt(this);
}

} // namespace aethrian::ui

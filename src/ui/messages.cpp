/*
 * Routes every message box, question, file and folder dialog, text prompt and item chooser through
 * the hooks that seams() returns. Each function first checks its hook and, when one is set,
 * returns that answer without showing anything; otherwise it builds the Qt dialog titled
 * kAppTitle, makes its texts plain and turns the clicked button into a result. chooseFile keys the
 * folder a dialog opens in by the dialog's name or its kind, and keeps the operator's last folder
 * through lastFolder and rememberFolder. runGuarded runs one action, shows any std::exception it
 * throws as a message, and then passes the failing cell to the handler set by setCellErrorHandler.
 */
#include "ui/messages.h"

#include "app/errors.h"
#include "ui/memory.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <exception>
#include <new>
#include <vector>

namespace aethrian::ui {

// A function-local static, so the single Seams is built on first use and every caller, test or
// window, reads and sets the same hooks.
Seams& seams() {
    static Seams s;
    return s;
}

namespace {

// A box's texts carry record names, cell texts and file names: Qt would take "<b>" in one of
// them for markup and show something other than what the file holds.
void asWritten(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The detail's label is not told by setTextFormat.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

} // namespace

void showMessage(QWidget* parent, const QString& text) {
    // A set hook takes the text and no box is shown; every function below checks its hook first in
    // the same way.
    if (seams().message) {
        seams().message(text);
        return;
    }
    // exec() is modal: it returns only once the operator closes the box.
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent);
    asWritten(box);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text) {
    if (seams().question)
        return seams().question(text);
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    asWritten(box);
    // No is the default, so pressing Enter alone never confirms.
    box.setDefaultButton(QMessageBox::No);
    // Any result other than Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

bool askStopAndQuit(QWidget* parent, const QString& text) {
    // The question hook answers this too; its true means stop and quit.
    if (seams().question)
        return seams().question(text);
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::NoButton, parent);
    asWritten(box);
    QPushButton* stop = box.addButton(QStringLiteral("&Stop and quit"), QMessageBox::AcceptRole);
    QPushButton* wait = box.addButton(QStringLiteral("&Wait"), QMessageBox::RejectRole);
    // Enter or Escape keep the work going: stopping it is the choice that loses something.
    box.setDefaultButton(wait);
    box.setEscapeButton(wait);
    box.exec();
    // The buttons are compared rather than exec()'s result, since both are custom buttons; a close
    // by Escape clicks Wait, the escape button, and so gives false.
    return box.clickedButton() == stop;
}

std::optional<int> askChoiceOrCancel(QWidget* parent, const QString& text,
                                     const QStringList& choices) {
    // The hook gets `text` as its title, and its index is returned without being checked against
    // `choices`.
    if (seams().choice)
        return seams().choice(text, choices);
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::NoButton, parent);
    asWritten(box);
    // The buttons are kept in the order of `choices`, so a button's place here is the index
    // returned.
    std::vector<QPushButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // E.g. choices {"Merge", "Replace"}: clicking Replace matches at i = 1 and returns 1, while
    // Cancel or Escape matches none and gives nullopt.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return std::nullopt;
}

SaveChoice askSaveDiscardCancel(QWidget* parent, const QString& text, const QString& detail) {
    // The hook sees only `text`, not `detail`.
    if (seams().saveChoice)
        return seams().saveChoice(text);
    QMessageBox box(QMessageBox::Warning, kAppTitle, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(detail);
    asWritten(box); // after the detail: its label is made with it
    // Alt+S and Alt+D answer it from the keyboard, as Esc cancels.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape returns Cancel through the escape button, and any unexpected result falls to Cancel
    // as well.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

namespace {

// "label|pattern|label|pattern" -> Qt name filters.
QStringList nameFilters(const QString& filter) {
    // E.g. "*.txt|*.txt|*.*|*.*" splits into four parts and gives "*.txt (*.txt)" and "*.* (*.*)";
    // a last label without its pattern is dropped, because i + 1 must lie inside.
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return out;
}

QString showFileDialog(QWidget* parent, const FileRequest& request) {
    // The hook gets the whole request, with suggestedPath already filled in by chooseFile.
    if (seams().fileDialog)
        return seams().fileDialog(request);
    QFileDialog dialog(parent);
    dialog.setNameFilters(nameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.suggestedPath.isEmpty()) {
        const QFileInfo suggested(request.suggestedPath);
        // A folder opens the dialog inside it. A file, or a path that does not exist (isDir is
        // false), opens its parent folder, and only a save fills in the name.
        if (suggested.isDir()) {
            dialog.setDirectory(suggested.absoluteFilePath());
        } else {
            dialog.setDirectory(suggested.absolutePath());
            if (request.save)
                dialog.selectFile(suggested.fileName());
        }
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // A cancel and an accept with nothing chosen both give the empty string that callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Several files come back one per line; chooseFiles splits them again.
    return dialog.selectedFiles().join(QLatin1Char('\n'));
}

} // namespace

QString chooseFile(QWidget* parent, const FileRequest& given) {
    // A copy is taken because suggestedPath may be filled in below without touching the caller's
    // request.
    FileRequest request = given;
    // Dialogs without a name of their own share a folder by kind: "save.txt", "open.obj", ...
    const QString key =
        !request.dialog.isEmpty()
            ? request.dialog
            : QStringLiteral("%1.%2").arg(request.save ? "save" : "open",
                                          request.defaultSuffix.isEmpty() ? QStringLiteral("any")
                                                                          : request.defaultSuffix);
    // Only an empty suggestion falls back to the key's remembered folder, so a path the caller
    // gives wins.
    if (request.suggestedPath.isEmpty())
        request.suggestedPath = lastFolder(key);
    const QString chosen = showFileDialog(parent, request);
    // Only the folder of the first chosen file is remembered, and a cancel leaves the remembered
    // folder untouched.
    if (!chosen.isEmpty())
        rememberFolder(key, QFileInfo(chosen.section(QLatin1Char('\n'), 0, 0)).absolutePath());
    return chosen;
}

QStringList chooseFiles(QWidget* parent, FileRequest request) {
    // Several-file mode is forced whatever the caller set, and a cancel gives an empty list rather
    // than one empty name.
    request.many = true;
    const QString chosen = chooseFile(parent, request);
    return chosen.isEmpty() ? QStringList() : chosen.split(QLatin1Char('\n'));
}

QString chooseFolder(QWidget* parent, const QString& title) {
    if (seams().folderDialog)
        return seams().folderDialog(title);
    // The key comes from the title, so folder dialogs with the same title share one remembered
    // folder.
    const QString key = QStringLiteral("folder.") + title;
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, lastFolder(key));
    rememberFolder(key, chosen);
    return chosen;
}

std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                               const QString& text) {
    if (seams().prompt)
        return seams().prompt(title, label, text);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // ok being false means cancelled; an accepted empty answer still returns an empty string,
    // which differs from nullopt.
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<int> chooseItem(QWidget* parent, const QString& title, const QStringList& items) {
    if (seams().choice)
        return seams().choice(title, items);
    bool ok = false;
    // The list is not editable and starts on item 0; the window title is kAppTitle, while `title`
    // becomes the label.
    const QString chosen = QInputDialog::getItem(parent, kAppTitle, title, items, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    // indexOf finds the first equal text, so with duplicate items the first one's index comes
    // back.
    return static_cast<int>(items.indexOf(chosen));
}

namespace {
std::function<void(const CellPlace&)>& cellErrorHandler() {
    // Empty until setCellErrorHandler runs, so errors then show only their message.
    static std::function<void(const CellPlace&)> handler;
    return handler;
}
} // namespace

void setCellErrorHandler(std::function<void(const CellPlace& cell)> handler) {
    cellErrorHandler() = std::move(handler);
}

void runGuarded(QWidget* parent, const std::function<void()>& action) {
    // The catches are tried in order, so the two kinds that carry a cell come before the general
    // std::exception; anything not derived from std::exception passes through uncaught.
    try {
        action();
    } catch (const OperationError& e) {
        showMessage(parent, QString::fromUtf8(e.what()));
        // After the message, so the operator reads it first and then sees the cell.
        if (e.cell && cellErrorHandler())
            cellErrorHandler()(*e.cell);
    } catch (const ExpectedProblem& e) {
        showMessage(parent, QString::fromUtf8(e.what()));
        if (e.cell && cellErrorHandler())
            cellErrorHandler()(*e.cell);
    } catch (const std::bad_alloc&) {
        // What the action held is released by now; the window and its other pages go on.
        showMessage(parent, QString::fromUtf8(kOutOfMemoryMessage));
    } catch (const std::exception& e) {
        // Any other standard exception shows its text only, with no cell.
        showMessage(parent, QString::fromUtf8(e.what()));
    }
}

} // namespace aethrian::ui

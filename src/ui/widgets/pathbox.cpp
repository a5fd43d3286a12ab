/*
 * A line edit for a file path that can be filled in four ways: by typing, with completion from the
 * recent paths; from a menu of those paths, opened by the trailing arrow or Alt+Down; from a file
 * dialog, opened by a left click on an empty box or by a double-click; or by dropping a local
 * file. Return asks for a load. usePath() adds the path to the recent list only when fileExists
 * accepts it, then reloads the completer's model and the arrow's enabled state. The object name is
 * the key for both the recent list and the dialog.
 */
#include "ui/widgets/pathbox.h"

#include "records/text/textfile.h"
#include "ui/memory.h"
#include "ui/messages.h"
#include "ui/panelimits.h"

#include <QAction>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace aethrian::ui {

PathBox::PathBox(const QString& objectName, const QString& accessibleName, QWidget* parent,
                 const QString& filter, const QString& defaultSuffix)
    : QLineEdit(parent), filter_(filter), suffix_(defaultSuffix) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setAcceptDrops(true);
    connect(this, &QLineEdit::returnPressed, this, &PathBox::requestLoad);
    // The first list is read under the name passed in, but reloadRecent() uses objectName().
    // Renaming the box later therefore switches to another list.
    recent_ = new QStringListModel(recentPaths(objectName), this);
    auto* completer = new QCompleter(recent_, this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    // A button inside the box: its clicks are not the box's, so the click rules above stay.
    recentAction_ =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    recentAction_->setObjectName(objectName + QStringLiteral("Recent"));
    recentAction_->setToolTip(QStringLiteral("Recent files (Alt+Down)"));
    // The arrow is a button of its own to a screen reader, which reads its name, not its tip.
    for (QToolButton* arrow : findChildren<QToolButton*>())
        if (arrow->defaultAction() == recentAction_)
            arrow->setAccessibleName(QStringLiteral("Recent files"));
    // The arrow is disabled while the list is empty; reloadRecent() keeps it in step.
    recentAction_->setEnabled(recent_->rowCount() > 0);
    connect(recentAction_, &QAction::triggered, this, &PathBox::showRecent);
}

std::string PathBox::usePath() {
    // A path that fails the check is still returned; it just isn't added to the recent list.
    if (fileExists(path()))
        remember();
    return path();
}

void PathBox::remember() {
    rememberPath(objectName(), text());
    reloadRecent();
}

QStringList PathBox::recent() const {
    return recent_->stringList();
}

void PathBox::reloadRecent() {
    recent_->setStringList(recentPaths(objectName()));
    recentAction_->setEnabled(recent_->rowCount() > 0);
}

void PathBox::showRecent() {
    if (recent_->rowCount() == 0)
        return;
    // The menu lives on the stack: exec() blocks until an item is chosen or the menu is dismissed.
    // It opens just below the box's bottom-left corner.
    QMenu menu(this);
    menu.setObjectName(objectName() + QStringLiteral("RecentMenu"));
    for (const QString& p : recent_->stringList())
        menu.addAction(menuItemText(p), this, [this, p] { setText(p); });
    menu.exec(mapToGlobal(QPoint(0, height())));
}

void PathBox::keyPressEvent(QKeyEvent* event) {
    // This matches Alt alone, so Alt+Shift+Down goes to QLineEdit.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        showRecent();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool PathBox::browse() {
    FileRequest request(false, filter_, suffix_);
    request.dialog = objectName();
    const QString chosen = chooseFile(this, request);
    // If nothing is chosen, the text stays as it was and false tells the caller.
    if (chosen.isEmpty())
        return false;
    setText(chosen);
    return true;
}

void PathBox::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first so the caret is placed before the dialog takes over. A box with
    // text just moves the caret.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && text().isEmpty())
        browse();
}

void PathBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        browse();
}

void PathBox::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Only the first URL is checked. Plain text and non-local URLs get QLineEdit's own handling.
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void PathBox::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString path = mime->urls().first().toLocalFile();
    setText(path);
    event->acceptProposedAction();
    // The signal comes after setText(), so a receiver already sees the dropped path in the box.
    emit fileDropped(path);
}

} // namespace aethrian::ui

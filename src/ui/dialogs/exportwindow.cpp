/*
 * A modeless window shows export text in an unwrapped, always-scrolling box, and a double-click
 * copies all of its text to the clipboard.
 */
#include "ui/dialogs/exportwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>

namespace aethrian::ui {

// The base handler is not called, so a double-click selects the whole text, not a word, and puts
// it on the clipboard.
void ExportTextBox::mouseDoubleClickEvent(QMouseEvent*) {
    selectAll();
    QApplication::clipboard()->setText(toPlainText());
}

ExportWindow::ExportWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm6"));
    // Short enough for a title bar of any width; the box's tooltip says the rest.
    setWindowTitle(QStringLiteral("Export text"));
    resize(674, 530);
    setModal(false);
    text_ = new ExportTextBox(this);
    text_->setObjectName(QStringLiteral("ExportMemo"));
    text_->setToolTip(QStringLiteral("Double-click to copy the whole text to the clipboard"));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
}

} // namespace aethrian::ui

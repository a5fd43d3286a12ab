/*
 * A plain-text SQL editor that offers table and column names. keyPressEvent routes each key: while
 * the popup shows, the keys that take or close a name are left to the completer. Ctrl+Enter emits
 * runRequested, Ctrl+Space forces an offer, and typing a name character refreshes the offer.
 * offer() filters the names by the word before the cursor and shows the popup there. take(),
 * called on the completer's activated signal, replaces that word with the chosen name. setNames()
 * supplies the list in the case-insensitive order the completer is told to expect.
 */
#include "ui/widgets/sqledit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

namespace aethrian::ui {

namespace {

// Letters and digits of any script, plus underscore. A dot therefore ends a word: in "t.col" the
// word is "col".
bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A word this short would offer half the schema at every keystroke.
constexpr int kOfferFrom = 2;

} // namespace

SqlEdit::SqlEdit(QWidget* parent)
    : QPlainTextEdit(parent), completer_(new QCompleter(this)), names_(new QStringListModel(this)) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::Monospace);
    setFont(fixed);
    completer_->setModel(names_);
    completer_->setWidget(this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    // This promises the completer that the model is sorted case-insensitively; setNames() must
    // keep that order or matches can be missed.
    completer_->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer_->popup()->setObjectName(QStringLiteral("QuerySqlCompletions"));
    // activated is overloaded, so qOverload picks the QString form.
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &SqlEdit::take);
}

void SqlEdit::setNames(const QStringList& names) {
    QStringList sorted = names;
    // Duplicates are removed case-sensitively, so "Name" and "name" both stay.
    sorted.removeDuplicates();
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    names_->setStringList(sorted);
}

void SqlEdit::placeCursorAtCharacter(int character) {
    const QString text = toPlainText();
    int at = 0;
    // This steps over code points. For example, character 3 in "a😀b" moves at by 1 for 'a', then
    // by 2 for the surrogate pair, ending at 3, just before 'b'. A character of 1 or less gives 0;
    // a value past the end stops at the text's end.
    for (int n = 1; n < character && at < text.size(); ++n)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(at);
    setTextCursor(cursor);
}

QString SqlEdit::wordBeforeCursor() const {
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    // Only the cursor's own block is searched, so a word never spans lines.
    int from = cursor.positionInBlock();
    const int to = from;
    // With "SELECT na" and the cursor at 9, from walks back to 7 and the word is "na".
    while (from > 0 && isNameCharacter(line.at(from - 1)))
        --from;
    return line.mid(from, to - from);
}

void SqlEdit::keyPressEvent(QKeyEvent* event) {
    // This is read before the base handler runs, since the Backspace branch below needs whether
    // the popup was open before this key.
    const bool offering = completer_->popup()->isVisible();
    if (offering) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            // The list's own: it takes the name (or closes).
            event->ignore();
            return;
        default:
            break;
        }
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Reached only with the popup hidden, because the switch above takes Return and Enter with any
    // modifier.
    if (control && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        completer_->popup()->hide();
        emit runRequested();
        return;
    }
    if (control && event->key() == Qt::Key_Space) {
        // Forced, the offer shows even for a word shorter than two; an empty word has every name
        // as a completion.
        offer(true);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    const QString typed = event->text();
    // A name character updates the offer, Backspace re-filters an open popup, and any other key
    // (space, punctuation, arrows) closes it.
    if (!typed.isEmpty() && isNameCharacter(typed.back()))
        offer(false);
    else if (offering && event->key() == Qt::Key_Backspace)
        offer(false);
    else
        completer_->popup()->hide();
}

void SqlEdit::offer(bool forced) {
    const QString word = wordBeforeCursor();
    // Typing "n" hides the popup; "na" offers names.
    if (!forced && word.size() < kOfferFrom) {
        completer_->popup()->hide();
        return;
    }
    completer_->setCompletionPrefix(word);
    // The popup is hidden when nothing matches, or when the single match is the word already
    // typed, in any case: "name" with only "Name" left.
    if (completer_->completionCount() == 0 ||
        (completer_->completionCount() == 1 &&
         completer_->currentCompletion().compare(word, Qt::CaseInsensitive) == 0)) {
        completer_->popup()->hide();
        return;
    }
    // The first row is selected so Enter or Tab takes it without using the arrow keys.
    completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
    QRect at = cursorRect();
    // The popup is as wide as its widest entry plus a scroll bar, so names aren't cut off.
    at.setWidth(completer_->popup()->sizeHintForColumn(0) +
                completer_->popup()->verticalScrollBar()->sizeHint().width());
    completer_->complete(at);
}

void SqlEdit::take(const QString& name) {
    QTextCursor cursor = textCursor();
    // This selects the typed word leftward by its length, then overwrites it: "na" becomes "Name",
    // taking the name's casing.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor,
                        static_cast<int>(wordBeforeCursor().size()));
    cursor.insertText(name);
    setTextCursor(cursor);
}

} // namespace aethrian::ui

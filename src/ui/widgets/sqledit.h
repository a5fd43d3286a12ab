#pragma once

#include <QPlainTextEdit>

class QCompleter;
class QStringListModel;

namespace aethrian::ui {

// The Query page's SQL box: plain text, Tab leaves it, Ctrl+Enter asks for a run, and the names
// of the tables and their columns are offered as a word is typed (or on Ctrl+Space); Enter or
// Tab takes the name offered.
class SqlEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit SqlEdit(QWidget* parent = nullptr);

    // The names offered: tables and columns, each once.
    void setNames(const QStringList& names);
    QCompleter* completer() const { return completer_; }
    // Puts the cursor before the `character`th character (counted from 1 in code points, as the
    // core names a position of the SQL).
    void placeCursorAtCharacter(int character);

  signals:
    void runRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString wordBeforeCursor() const;
    void offer(bool forced);
    void take(const QString& name);

    QCompleter* completer_;
    QStringListModel* names_;
};

} // namespace aethrian::ui

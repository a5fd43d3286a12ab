#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace aethrian::ui {

class PathBox;

// AI.obj Editor: the AI file as plain text, with its own *.obj dialogs.
class AiObjPage : public QWidget {
    Q_OBJECT
  public:
    explicit AiObjPage(QWidget* parent);
    void loadClick();
    // True when the text was written.
    bool saveClick();
    // X: empties the pane, asking first when it holds edits. True when it was emptied.
    bool closeClick();

  private:
    PathBox* pathBox_;
    QPushButton* loadBtn_;
    QPushButton* saveBtn_;
    QPlainTextEdit* pane_;
};

} // namespace aethrian::ui

#pragma once

#include "recipes/capture.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace aethrian::ui {

// "Capture tuning...": the reference folder and the tuned one, Capture and HALT!, and the
// capture's progress. The capture runs as a job of this dialog; what it captured goes to
// `captured`, and the dialog closes. The folders are remembered between runs, as the path boxes
// remember theirs.
class CaptureDialog : public QDialog {
    Q_OBJECT
  public:
    // `divider`: the workspace's Float divider, read when a capture starts.
    CaptureDialog(const char* divider, QWidget* parent);

    // On the window's thread, with the two folders as the capture read them.
    std::function<void(CapturedRecipe, const QString& reference, const QString& tuned)> captured;

    void capture();
    void halt();

  private:
    QLineEdit* folderBox(const char* name, const QString& accessibleName);

    const char* divider_;
    QLineEdit* reference_;
    QLineEdit* tuned_;
    QPushButton* run_;
    QLabel* progress_;
};

} // namespace aethrian::ui

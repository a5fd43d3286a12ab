#pragma once

#include <QLabel>

namespace aethrian::ui {

// A one-line label for texts that come from the files (a record's name, a field key, a path):
// it shows its whole text where there is room and ends it with "…" where there is not, so a long
// name never widens the window or pushes its neighbours out of sight. text() and the tooltip stay
// whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    ElidedLabel(const QString& name, const QString& text, QWidget* parent);

    QSize minimumSizeHint() const override;
    // True when the label is too narrow for its text and shows it shortened.
    bool elided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace aethrian::ui

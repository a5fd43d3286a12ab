#pragma once

#include "records/table/droplist.h"

#include <QWidget>

#include <string>

class QCompleter;
class QLabel;
class QLineEdit;

namespace aethrian::ui {

// The Drops panel's form for a new entry or a new group, below its tree: the item (completed from
// the loaded itemdata's names), min, max, share and, for a group, the group's chance. Enter in any
// box asks for the add, Escape closes the form. It holds only what is typed: the panel plans and
// applies the add.
class DropAddBar : public QWidget {
    Q_OBJECT
  public:
    explicit DropAddBar(QWidget* parent);

    // Shown for a new entry or (`group`) a new group, `where` saying where it goes; the boxes
    // start from the defaults and the focus is in the item's box.
    void open(const QString& where, bool group, const QString& share);
    DropItem entry() const;
    std::string groupChance() const;
    void setCompleter(QCompleter* completer);

  signals:
    void submitted();
    void closed();

  private:
    QLabel* where_;
    QLineEdit* item_;
    QLineEdit* min_;
    QLineEdit* max_;
    QLineEdit* share_;
    QLabel* chanceLabel_;
    QLineEdit* chance_;
};

} // namespace aethrian::ui

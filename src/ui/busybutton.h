#pragma once

#include "app/busy.h"

#include <QPointer>
#include <QPushButton>

#include <cstddef>
#include <string>

namespace aethrian::ui {

// The busy state of a long operation on the button that started it: disabled (with "Working"
// when asked) while it runs, the dots caption advancing at each step() in which the operation came
// further, and always the idle caption and enabled state again when the object goes out of scope,
// also when the operation throws. A button deleted meanwhile is left alone.
class BusyButton {
  public:
    explicit BusyButton(QPushButton* button, QString idleCaption = {}, bool showWorking = true);
    ~BusyButton();
    BusyButton(const BusyButton&) = delete;
    BusyButton& operator=(const BusyButton&) = delete;

    // Shown at each refresh: `updates` counts the operation's progress reports so far; the dots
    // advance when it has grown. A caption of the operation's own ("Decoding...") replaces them.
    void step(size_t updates, const std::string& ownCaption = {});

  private:
    QPointer<QPushButton> button_;
    QString idle_;
    BusyCaption busy_;
    size_t updates_ = 0;
    std::string own_;
};

} // namespace aethrian::ui

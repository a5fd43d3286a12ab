#include "ui/busybutton.h"

namespace aethrian::ui {

BusyButton::BusyButton(QPushButton* button, QString idleCaption, bool showWorking)
    : button_(button), idle_(idleCaption.isEmpty() ? button->text() : std::move(idleCaption)) {
    button_->setEnabled(false);
    if (showWorking)
        button_->setText(QString::fromLatin1(BusyCaption::kWorking));
}

BusyButton::~BusyButton() {
    if (button_) {
        button_->setEnabled(true);
        button_->setText(idle_);
    }
}

void BusyButton::step(size_t updates, const std::string& ownCaption) {
    if (!button_)
        return;
    if (!ownCaption.empty()) {
        if (ownCaption != own_)
            button_->setText(QString::fromStdString(ownCaption));
        own_ = ownCaption;
        return;
    }
    // One advance per refresh however many updates came since: the dots say the operation moves,
    // at a pace the eye can follow.
    if (updates == updates_)
        return;
    updates_ = updates;
    button_->setText(QString::fromStdString(busy_.advance()));
}

} // namespace aethrian::ui

/*
 * Builds a form that is hidden until open() is called. Row 0 holds the label saying where the add
 * goes. Rows 1 and 2 hold five captioned boxes, and the Add button sits beside the last box.
 * Pressing Enter in any box or clicking Add emits submitted(), and the owner then reads entry()
 * and groupChance(). Escape hides the form and emits closed(). Each open() resets every box, so
 * nothing typed carries over to the next add.
 */
#include "ui/pages/dropaddbar.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace aethrian::ui {

DropAddBar::DropAddBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DropAddBar"));
    setAccessibleName(QStringLiteral("New drop entry or group"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    where_ = new QLabel(this);
    where_->setObjectName(QStringLiteral("DropAddWhere"));
    where_->setTextFormat(Qt::PlainText); // a list's key comes from the file
    grid->addWidget(where_, 0, 0, 1, 6);
    // Each caption is the buddy of its box, so its & mnemonic moves the focus into that box.
    // Return in any box forwards to submitted(). The pair is returned because the group chance's
    // caption must be hidden together with its box.
    const auto box = [&](int column, const char* name, const QString& label,
                         const QString& accessible) {
        auto* caption = new QLabel(label, this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(accessible);
        caption->setBuddy(edit);
        grid->addWidget(caption, 1, column);
        grid->addWidget(edit, 2, column);
        connect(edit, &QLineEdit::returnPressed, this, &DropAddBar::submitted);
        return std::pair{caption, edit};
    };
    item_ =
        box(0, "DropAddItem", QStringLiteral("&Item"), QStringLiteral("New entry's item")).second;
    min_ = box(1, "DropAddMin", QStringLiteral("M&in"), QStringLiteral("New entry's min")).second;
    max_ = box(2, "DropAddMax", QStringLiteral("M&ax"), QStringLiteral("New entry's max")).second;
    share_ = box(3, "DropAddShare", QStringLiteral("&Share"),
                 QStringLiteral("New entry's share or chance"))
                 .second;
    std::tie(chanceLabel_, chance_) = box(4, "DropAddGroupChance", QStringLiteral("&Group chance"),
                                          QStringLiteral("New group's chance"));
    // The item's name is the long text; the numbers are short.
    grid->setColumnStretch(0, 3);
    for (int column = 1; column < 5; ++column)
        grid->setColumnStretch(column, 1);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("DropAddApply"));
    add->setAccessibleName(QStringLiteral("Add the new entry or group"));
    connect(add, &QPushButton::clicked, this, &DropAddBar::submitted);
    grid->addWidget(add, 2, 5);
    auto* cancel = new QAction(this);
    cancel->setObjectName(QStringLiteral("DropAddCancel"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // With this context, Escape closes the form while the focus is in any of its boxes, but not
    // from elsewhere in the window.
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QAction::triggered, this, [this] {
        hide();
        emit closed();
    });
    addAction(cancel);
    hide();
}

void DropAddBar::open(const QString& where, bool group, const QString& share) {
    where_->setText(where);
    item_->clear();
    // Min and max start at 1. The share comes from the caller, which passes "100" for a new group
    // and nothing for an entry.
    min_->setText(QStringLiteral("1"));
    max_->setText(QStringLiteral("1"));
    share_->setText(share);
    chance_->clear();
    // The group chance box and its caption are only shown for a new group, so an entry's form has
    // four boxes.
    chanceLabel_->setVisible(group);
    chance_->setVisible(group);
    show();
    item_->setFocus();
}

// Returns the text exactly as typed, with no checks: item, min, max and share, in the order of
// DropItem's first four fields.
DropItem DropAddBar::entry() const {
    return {item_->text().toStdString(), min_->text().toStdString(), max_->text().toStdString(),
            share_->text().toStdString()};
}

std::string DropAddBar::groupChance() const {
    return chance_->text().toStdString();
}

void DropAddBar::setCompleter(QCompleter* completer) {
    item_->setCompleter(completer);
}

} // namespace aethrian::ui

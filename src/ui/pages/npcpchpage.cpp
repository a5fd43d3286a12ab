/*
 * Builds the Npc_pch page: a path box with Load and Save, two text panes with Switch and Compare
 * buttons between them, and a log below. Load reads the named file into the left pane and Save
 * writes the left pane to a chosen file, so the right pane gets text only through Switch. Compare
 * hands both panes' lines to the PCH check, which writes what it finds into the log. Dropping a
 * file on the path box or asking it to load clicks Load, so all three routes run the same load.
 */
#include "ui/pages/npcpchpage.h"

#include "app/errors.h"
#include "app/version.h"
#include "checks/pch.h"
#include "generators/clientdump.h"
#include "records/document/recordkind.h"
#include "records/document/tableio.h"
#include "ui/busybutton.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/workspace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace aethrian::ui {

NpcPchPage::NpcPchPage(QWidget* parent) : QWidget(parent) {
    auto* path = path_ =
        new PathBox(QStringLiteral("Edit42"), QStringLiteral("Npc_pch file"), this);
    auto* load = button(QStringLiteral("Button4"), QStringLiteral("Load"), this);
    auto* save = button(QStringLiteral("Button7"), QStringLiteral("Save"), this);
    auto* first = first_ =
        makePane(QStringLiteral("TntMemo1"), QStringLiteral("Npc_pch text"), this);
    auto* second = second_ =
        makePane(QStringLiteral("TntMemo15"), QStringLiteral("Npc_pch second text"), this);
    auto* switchBtn = new QToolButton(this);
    switchBtn->setObjectName(QStringLiteral("SpeedButton1"));
    switchBtn->setText(QStringLiteral("<>"));
    switchBtn->setToolTip(QStringLiteral("Switch"));
    switchBtn->setAccessibleName(QStringLiteral("Switch")); // its caption is a symbol
    auto* compareBtn = new QToolButton(this);
    compareBtn->setObjectName(QStringLiteral("SpeedButton2"));
    compareBtn->setText(QStringLiteral("=?"));
    compareBtn->setToolTip(QStringLiteral("Compare"));
    compareBtn->setAccessibleName(QStringLiteral("Compare"));
    auto* logGroup = new QGroupBox(QStringLiteral("Log"), this);
    log_ = new LogList(QStringLiteral("JvListBox2"), QStringLiteral("Npc_pch log"), logGroup);
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->addWidget(log_);

    auto* bar = new QHBoxLayout;
    bar->addWidget(path, 1);
    bar->addWidget(load);
    bar->addWidget(save);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(switchBtn);
    middle->addWidget(compareBtn);
    middle->addStretch(1);
    auto* panes = new QHBoxLayout;
    panes->addWidget(first, 1);
    panes->addLayout(middle);
    panes->addWidget(second, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(panes, 3);
    layout->addWidget(logGroup, 1);

    // Only the left pane is loaded; the pointers are captured by value so the inner lambda can
    // take them by reference.
    connect(load, &QPushButton::clicked, this, [this, first, path] {
        runGuarded(this, [&] { loadPaneFile(first, path->usePath()); });
    });
    // Forwarding to the button's click keeps one load path for clicks, drops and load requests.
    connect(path, &PathBox::fileDropped, load, &QPushButton::click);
    connect(path, &PathBox::loadRequested, load, &QPushButton::click);
    connect(save, &QPushButton::clicked, this, [this, first] {
        runGuarded(this,
                   [&] { savePaneToChosenFile(this, first, kTextFilter, QStringLiteral("txt")); });
    });
    connect(switchBtn, &QAbstractButton::clicked, this, &NpcPchPage::switchPanes);
    connect(compareBtn, &QAbstractButton::clicked, this, &NpcPchPage::comparePanes);
}

// The left text is copied out first, since the next line overwrites it; each text passes through
// the CR LF form and back unchanged.
void NpcPchPage::switchPanes() {
    const std::string left = paneText(first_);
    setPaneText(first_, paneText(second_));
    setPaneText(second_, left);
}

// The two label strings are passed as the panes' names, so the log says which pane each finding
// comes from.
void NpcPchPage::comparePanes() {
    runGuarded(this, [this] {
        const std::string a = paneText(first_), b = paneText(second_);
        // The sink writes the check's messages into this page's log list.
        LogListSink log(log_);
        comparePch(paneLines(a), paneLines(b), log, "The left NPC_PCH pane (Npc_pch page)",
                   "The right NPC_PCH pane (Npc_pch page)");
    });
}

} // namespace aethrian::ui

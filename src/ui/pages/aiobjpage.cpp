/*
 * Builds and drives the AI.obj page: a path box, Load and close buttons over a plain-text pane,
 * and a Save as button above a log. Load reads the file named in the path box into the pane, save
 * writes the pane's text to a file chosen in a dialog, and close empties the pane. The pane
 * document's modified flag ties the three together: load and save clear it, and close asks to save
 * or discard only while it is set.
 */
#include "ui/pages/aiobjpage.h"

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
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace aethrian::ui {

AiObjPage::AiObjPage(QWidget* parent) : QWidget(parent) {
    auto* group = new QGroupBox(QStringLiteral("AI.obj"), this);
    pathBox_ = new PathBox(QStringLiteral("Edit38"), QStringLiteral("AI.obj Editor file"), group,
                           QString::fromLatin1(kObjFilter), QStringLiteral("obj"));
    auto* size = new QLabel(QStringLiteral("<bytes>"), group);
    size->setObjectName(QStringLiteral("Label34"));
    loadBtn_ = button(QStringLiteral("JvMultilineButton2"), QStringLiteral("Load"), group);
    auto* x = button(QStringLiteral("JvMultilineButton6"), QStringLiteral("X"), group);
    x->setFixedWidth(24);
    x->setToolTip(QStringLiteral("Close the file"));
    x->setAccessibleName(QStringLiteral("Close the file"));
    pane_ =
        makePane(QStringLiteral("TntMemo10"), QStringLiteral("AI.obj Editor text"), group, true);
    auto* bar = new QHBoxLayout;
    bar->addWidget(pathBox_, 1);
    bar->addWidget(size);
    bar->addWidget(loadBtn_);
    bar->addWidget(x);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(bar);
    groupLayout->addWidget(pane_, 1);

    auto* lower = new QWidget(this);
    saveBtn_ = button(QStringLiteral("JvMultilineButton7"), QStringLiteral("Save as"), lower);
    auto* logGroup = new QGroupBox(QStringLiteral("Log"), lower);
    auto* log =
        new LogList(QStringLiteral("ListBox6"), QStringLiteral("AI.obj Editor log"), logGroup);
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->addWidget(log);
    auto* saveBar = new QHBoxLayout;
    saveBar->addStretch(1);
    saveBar->addWidget(saveBtn_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(saveBar);
    lowerLayout->addWidget(logGroup, 1);

    // The text group and the lower part share a vertical splitter, and the stretch factor on index
    // 0 gives the text group the priority in taking extra height.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(group);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    connect(loadBtn_, &QPushButton::clicked, this, &AiObjPage::loadClick);
    connect(saveBtn_, &QPushButton::clicked, this, &AiObjPage::saveClick);
    connect(x, &QPushButton::clicked, this, &AiObjPage::closeClick);
    // Dropping a file on the path box, or asking it to load, runs the same load as the button.
    connect(pathBox_, &PathBox::fileDropped, this, &AiObjPage::loadClick);
    connect(pathBox_, &PathBox::loadRequested, this, &AiObjPage::loadClick);
}

void AiObjPage::loadClick() {
    // Failures, including the missing-file problem, are thrown inside runGuarded rather than
    // returned. The button reads Loading... while the file is read.
    runGuarded(this, [this] {
        const std::string path = pathBox_->usePath();
        if (!fileExists(path))
            throw ExpectedProblem("AI.obj files doesn't exists...");
        BusyButton busy(loadBtn_, QStringLiteral("Load"), false);
        loadBtn_->setText(QStringLiteral("Loading..."));
        loadPaneFile(pane_, path);
        // Freshly loaded text counts as unmodified, so closing it at once asks nothing.
        pane_->document()->setModified(false);
    });
}

bool AiObjPage::saveClick() {
    bool saved = false;
    runGuarded(this, [&] {
        const QString file = chooseFile(this, {true, kObjFilter, QStringLiteral("obj")});
        // An empty name means the dialog was cancelled: nothing is written and the method returns
        // false.
        if (file.isEmpty())
            return;
        BusyButton busy(saveBtn_, QStringLiteral("Save as"), false);
        writePaneFile(file.toStdString(), paneText(pane_));
        pane_->document()->setModified(false);
        // saved is set only after the write returned, so a write that throws leaves it false.
        saved = true;
    });
    return saved;
}

bool AiObjPage::closeClick() {
    // With edits, Save lets the close go on only when the save went through; a cancelled or failed
    // save keeps the text. Discard goes straight to clearing.
    if (pane_->document()->isModified()) {
        switch (askSaveDiscardCancel(this, QStringLiteral("Discard unsaved changes?"),
                                     QStringLiteral("The AI.obj text holds edits."))) {
        case SaveChoice::Save:
            if (!saveClick())
                return false;
            break;
        case SaveChoice::Discard:
            break;
        case SaveChoice::Cancel:
            return false;
        }
    }
    pane_->clear();
    // The flag is reset so the emptied pane is not taken for edits by a later close.
    pane_->document()->setModified(false);
    return true;
}

} // namespace aethrian::ui

#include "ui/serverfolder.h"

#include "app/errors.h"
#include "lint/lintreport.h"
#include "records/table/table.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/npcpchpage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include "ui/busybutton.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace aethrian::ui {

namespace {

constexpr int kFolderMessageMs = 10000;

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// "1 file", "12 path boxes".
QString count(size_t n, const char* thing) {
    QString noun = QString::fromLatin1(thing);
    if (n != 1)
        noun += noun.endsWith(QLatin1Char('x')) ? QStringLiteral("es") : QStringLiteral("s");
    return QStringLiteral("%1 %2").arg(n).arg(noun);
}

// The kind a file's name tells: a server file's, by the lint's rules, or the pet table's, which
// the lint does not read but File > Open and the command line offer.
std::string kindOfName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const std::string kind = serverFileKindOf(name.toStdString());
    if (kind.empty() && name.contains(QStringLiteral("petdata"), Qt::CaseInsensitive))
        return "petdata";
    return kind;
}

} // namespace

ServerFolder::ServerFolder(WindowParts* window) : QObject(window->qtWindow()), window_(window) {
    const SidePanes& p = window->workspace().panes;
    boxes_ = {{"npcdata", window->npcEditor()->pathBox()},
              {"itemdata", window->itemEditor()->pathBox()},
              {"skilldata", window->skillEditor()->pathBox()},
              {"skilldata", p.skilldata->pathBox()},
              {"item_pch", p.itemPch->pathBox()},
              {"skill_pch", p.skillPch->pathBox()},
              {"npcpos", p.npcpos->pathBox()},
              {"npcgrp", p.npcgrp->pathBox()},
              {"npcname", p.npcname->pathBox()},
              {"itemname", p.itemName->pathBox()},
              {"weapongrp", p.weaponGrp->pathBox()},
              {"armorgrp", p.armorGrp->pathBox()},
              {"etcitemgrp", p.etcItemGrp->pathBox()},
              {"skillgrp", p.skillgrp->pathBox()},
              {"skillname", p.skillname->pathBox()}};
}

void ServerFolder::open() {
    runGuarded(window_->qtWindow(), [this] {
        const QString dir = chooseFolder(window_->qtWindow(), QStringLiteral("Open server folder"));
        if (!dir.isEmpty())
            fill(dir.toStdString());
    });
}

void ServerFolder::fill(const std::string& dir) {
    found_ = findServerFiles(dir);
    dir_ = dir;
    LogList* shown = frontLog();
    LogListSink log(shown);
    log.add("Server folder " + dir + ": " + std::to_string(found_.size()) + " files found");
    size_t filled = 0, kept = 0;
    for (const auto& [kind, box] : boxes_) {
        const auto it = found_.find(kind);
        if (it == found_.end())
            continue;
        // The box names the file an edited table is saved to: it stays until the edits are saved.
        const std::string page = pageName(box);
        if (holdsUnsavedEdits(box)) {
            log.add("  " + page + " (" + kind + "): kept " + box->path() +
                    ", the table holds unsaved edits; found " + it->second);
            ++kept;
            continue;
        }
        box->setText(q(it->second));
        log.add("  " + page + " (" + kind + "): " + it->second);
        ++filled;
    }
    // Said where the operator looks, whichever page is in front; the list is in the log.
    QString said = QStringLiteral("Server folder %1: %2 found, %3 filled")
                       .arg(q(dir), count(found_.size(), "file"), count(filled, "path box"));
    if (kept > 0)
        said += QStringLiteral(", %1 kept for unsaved edits").arg(count(kept, "path box"));
    window_->qtWindow()->statusBar()->showMessage(
        said + QStringLiteral(" (listed in the %1)").arg(shown->accessibleName()),
        kFolderMessageMs);
    if (const auto it = found_.find("npc_pch"); it != found_.end())
        log.add("  npc_pch (no path box, read by Check everything): " + it->second);
    if (const std::string config = (std::filesystem::path(dir) / kLintConfigName).string();
        fileExists(config))
        log.add("  lint configuration (read by Check everything): " + config);
}

LintConfig ServerFolder::lintConfig() const {
    if (dir_.empty())
        return {};
    const std::string path = (std::filesystem::path(dir_) / kLintConfigName).string();
    if (!fileExists(path))
        return {};
    try {
        return readLintConfig(readFileBytes(path), path);
    } catch (const OperationError& e) {
        throw ExpectedProblem(e.what()); // a file that cannot be read: say so, change nothing
    }
}

// The page a box belongs to, as its accessible name tells it ("NPCData Editor file").
std::string ServerFolder::pageName(const PathBox* box) {
    QString name = box->accessibleName();
    if (name.endsWith(QStringLiteral(" file")))
        name.chop(5);
    return name.toStdString();
}

bool ServerFolder::holdsUnsavedEdits(const PathBox* box) const {
    Workspace& w = window_->workspace();
    return (box == window_->npcEditor()->pathBox() && w.npc.modified()) ||
           (box == window_->itemEditor()->pathBox() && w.item.modified()) ||
           (box == window_->skillEditor()->pathBox() && w.skill.modified());
}

ServerFiles ServerFolder::files() const {
    ServerFiles files = found_;
    // In list order: the Skilldata pane's box, after the editor's, names the file the finds read.
    for (const auto& [kind, box] : boxes_)
        if (!box->text().isEmpty())
            files[kind] = box->path();
    return files;
}

LogList* ServerFolder::frontLog() const {
    QWidget* page = window_->qtWindow()->centralWidget();
    while (auto* tabs = qobject_cast<QTabWidget*>(page))
        page = tabs->currentWidget();
    if (auto* editor = qobject_cast<TablePage*>(page))
        return editor->log();
    if (auto* pch = qobject_cast<NpcPchPage*>(page))
        return pch->log();
    return window_->npcEditor()->log();
}

const std::vector<std::string>& ServerFolder::kindsToOpenAs() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> k{"npcdata", "itemdata", "skilldata", "petdata"};
        for (const std::string& kind : serverFileKinds())
            if (std::find(k.begin(), k.end(), kind) == k.end())
                k.push_back(kind);
        return k;
    }();
    return kinds;
}

std::vector<PathBox*> ServerFolder::boxesOf(const std::string& kind) const {
    std::vector<PathBox*> boxes;
    for (const auto& [k, box] : boxes_)
        if (k == kind)
            boxes.push_back(box);
    if (kind == "npc_pch") // read by the checks from its page's pane, so not among the boxes
        boxes.push_back(window_->workspace().panes.npcPch->pathBox());
    if (kind == "petdata") // no server folder names it, so not among the boxes either
        boxes.push_back(window_->petPage()->pathBox());
    return boxes;
}

QString ServerFolder::openAs(const QString& file, const std::string& kind) {
    const std::vector<PathBox*> boxes = boxesOf(kind);
    if (boxes.empty())
        return {};
    const QFileInfo info(file);
    // Said here, before any box changes: the page's own load would only say that its kind of
    // file is missing, and a name the file system holds in other bytes than UTF-8 cannot be
    // named again at all.
    if (!info.exists())
        return QStringLiteral("%1: there is no such file%2.")
            .arg(file, file.contains(QChar::ReplacementCharacter)
                           ? QStringLiteral(" (its name holds bytes that are not UTF-8, which "
                                            "the editor cannot name; rename the file)")
                           : QString());
    if (info.isDir())
        return QStringLiteral("%1: this is a folder, not a file.").arg(file);
    if (!info.isFile())
        return QStringLiteral("%1: this is not a regular file (a FIFO or a device).").arg(file);
    const QString path = info.absoluteFilePath();
    for (PathBox* box : boxes)
        box->setText(path);
    showPage(boxes.front());
    boxes.front()->requestLoad();
    return {};
}

void ServerFolder::openAs() {
    runGuarded(window_->qtWindow(), [this] {
        QStringList items;
        for (const std::string& kind : kindsToOpenAs())
            items << QStringLiteral("%1 (%2)").arg(q(kind), q(pageName(boxesOf(kind).front())));
        const std::optional<int> chosen =
            chooseItem(window_->qtWindow(), QStringLiteral("Open a file as:"), items);
        if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= kindsToOpenAs().size())
            return;
        // Every file at first: a name that does not tell its kind may not end in .txt either.
        FileRequest request{false, QStringLiteral("*.*|*.*|*.txt|*.txt")};
        request.dialog = QStringLiteral("open.files");
        const QString file = chooseFile(window_->qtWindow(), request);
        if (file.isEmpty())
            return;
        const QString problem = openAs(file, kindsToOpenAs()[static_cast<size_t>(*chosen)]);
        if (!problem.isEmpty())
            throw ExpectedProblem(problem.toStdString());
    });
}

void ServerFolder::openFiles(const QStringList& paths) {
    QStringList unknown, problems;
    for (const QString& given : paths) {
        const std::string kind = kindOfName(given);
        if (kind.empty()) {
            unknown << given;
            continue;
        }
        // Each page comes to the front in turn: the last file's stays there.
        if (const QString problem = openAs(given, kind); !problem.isEmpty())
            problems << problem;
    }
    if (!unknown.isEmpty())
        problems << QStringLiteral("These files were not opened: their names do not tell "
                                   "which page they belong to (File > Open as... opens them).\n") +
                        unknown.join('\n');
    if (!problems.isEmpty())
        showMessage(window_->qtWindow(), problems.join('\n'));
}

} // namespace aethrian::ui

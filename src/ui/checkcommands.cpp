#include "ui/checkcommands.h"

#include "app/errors.h"
#include "checks/pch.h"
#include "checks/presence.h"
#include "checks/skilltools.h"
#include "lint/checkregistry.h"
#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/npcpchpage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/worker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>
#include <memory>

namespace aethrian::ui {

namespace {

// A pane's text and its lines, alive together.
struct PaneText {
    explicit PaneText(const QPlainTextEdit* pane) : text(paneText(pane)), lines(paneLines(text)) {}
    std::string text;
    std::vector<std::string_view> lines;
};

// What a check names a pane by when it refuses it empty: the file it holds and the page it is on.
constexpr const char* kNpcPchPane = "The NPC_PCH pane (Npc_pch page)";
constexpr const char* kItemPchPane = "The ITEM_PCH pane (Item_pch page)";
constexpr const char* kNpcposPane = "The npcpos pane (Npcpos page)";
constexpr const char* kNpcgrpPane = "The npcgrp pane (Client:npcgrp page)";
constexpr const char* kNpcnamePane = "The npcname pane (Client:npcname page)";
constexpr const char* kItemnamePane = "The itemname pane (Client:itemname page, Text View)";
constexpr const char* kWeapongrpPane = "The weapongrp pane (Client:WeaponGrp page, Text View)";
constexpr const char* kArmorgrpPane = "The armorgrp pane (Client:ArmorGrp page, Text View)";
constexpr const char* kEtcitemgrpPane = "The etcitemgrp pane (Client:EtcItemGrp page, Text View)";

void setLines(QPlainTextEdit* pane, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    setPaneText(pane, text);
}

} // namespace

CheckCommands::CheckCommands(WindowParts* window) : QObject(window->qtWindow()), window_(window) {}

void CheckCommands::generatePch(PchKind kind) {
    const Workspace& ws = window_->workspace();
    const bool npc = kind == PchKind::Npc;
    LogListSink log((npc ? window_->npcEditor() : window_->itemEditor())->log());
    QPlainTextEdit* target = npc ? ws.panes.npcPch->pane() : ws.panes.itemPch->pane();
    std::vector<std::string> lines;
    try {
        aethrian::generatePch(npc ? ws.npc.table() : ws.item.table(), kind, lines, log);
    } catch (...) {
        setLines(target, lines); // the lines made before the error stay
        throw;
    }
    setLines(target, lines);
}

namespace {

// The pane that holds the side text of `kind`.
QPlainTextEdit* paneOf(const SidePanes& p, std::string_view kind) {
    const std::pair<std::string_view, QPlainTextEdit*> all[] = {
        {"npc_pch", p.npcPch->pane()},        {"item_pch", p.itemPch->pane()},
        {"npcpos", p.npcpos->pane()},         {"npcgrp", p.npcgrp->pane()},
        {"npcname", p.npcname->pane()},       {"itemname", p.itemName->pane()},
        {"weapongrp", p.weaponGrp->pane()},   {"armorgrp", p.armorGrp->pane()},
        {"etcitemgrp", p.etcItemGrp->pane()}, {"skilldata", p.skilldata->pane()},
        {"skill_pch", p.skillPch->pane()},    {"skillgrp", p.skillgrp->pane()},
        {"skillname", p.skillname->pane()}};
    for (const auto& [k, pane] : all)
        if (k == kind)
            return pane;
    throw OperationError("No pane holds " + std::string(kind));
}

// What a check that refuses the pane of `kind` empty calls it: the file it holds and its page.
std::string paneNameOf(const SidePanes& panes, std::string_view kind) {
    if (kind == "skilldata")
        return panes.skilldata->paneName();
    if (kind == "skillname")
        return panes.skillname->paneName();
    const std::pair<std::string_view, const char*> all[] = {
        {"npc_pch", kNpcPchPane},
        {"item_pch", kItemPchPane},
        {"npcpos", kNpcposPane},
        {"npcgrp", kNpcgrpPane},
        {"npcname", kNpcnamePane},
        {"itemname", kItemnamePane},
        {"weapongrp", kWeapongrpPane},
        {"armorgrp", kArmorgrpPane},
        {"etcitemgrp", kEtcitemgrpPane},
        {"skill_pch", "The skill_pch pane (Skill_pch page)"},
        {"skillgrp", "The skillgrp pane (Client:Skillgrp page)"}};
    for (const auto& [k, name] : all)
        if (k == kind)
            return name;
    return std::string(kind);
}

// The skill page a find reports on: the page of the file it searches.
PanePage* skillPageOf(const SidePanes& panes, std::string_view kind) {
    return kind == "skill_pch"  ? panes.skillPch
           : kind == "skillgrp" ? panes.skillgrp
                                : panes.skillname;
}

} // namespace

void CheckCommands::runCheck(const CheckEntry& check) {
    Workspace& ws = window_->workspace();
    const SidePanes& panes = ws.panes;
    // The tables it reads are held while it runs; a table being loaded is not read.
    JobSpec spec{.what = QString::fromUtf8(check.title ? check.title : check.name),
                 .owner = this,
                 .parent = window_->qtWindow(),
                 .doing = "checked"};
    for (const char* kind : check.inputs) {
        if (std::string_view(kind) == "npcdata")
            spec.reads.push_back(&ws.npc);
        else if (std::string_view(kind) == "itemdata")
            spec.reads.push_back(&ws.item);
    }
    const std::string_view subject = check.subject;
    const bool skillFind = subject == "skilldata";
    PanePage* skillPage = skillFind ? skillPageOf(panes, check.inputs.back()) : nullptr;
    if (skillPage)
        spec.look = {.label = skillPage->progressLabel(), .counted = true};
    else if (subject == "npcpos") // the NPC editor's Last Read label counts the names checked
        spec.look = {.label = window_->npcEditor()->lastReadLabel(), .counted = true};
    jobs().refuseIfBlocked(spec);

    // The side texts as they are now, copied: the panes may be edited while the check runs.
    auto texts = std::make_shared<std::map<std::string, std::unique_ptr<PaneText>, std::less<>>>();
    for (const char* kind : check.inputs)
        if (std::string_view(kind) != "npcdata" && std::string_view(kind) != "itemdata")
            texts->emplace(kind, std::make_unique<PaneText>(paneOf(panes, kind)));
    auto names = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    for (const char* kind : check.inputs)
        names->emplace(kind, paneNameOf(panes, kind));
    // Findings about table rows keep their records, so their lines lead there; the npcpos checks
    // report pane lines, not rows of the NPC table. The lines are gathered on the worker and
    // shown once the check is done.
    const bool items = subject == "itemdata";
    auto log =
        std::make_shared<LogListSink>((items ? window_->itemEditor() : window_->npcEditor())->log(),
                                      subject == "npcdata" ? &ws.npc.table()
                                      : items              ? &ws.item.table()
                                                           : nullptr);
    auto report = std::make_shared<PanePage::SkillToolReport>();
    auto planned = std::make_shared<TableEdit>(); // Find duplicates leaves its table sorted by ID
    TableModel* model = (items ? window_->itemEditor() : window_->npcEditor())->model();
    const RecordDocument* npc = &ws.npc;
    const RecordDocument* item = &ws.item;
    const char divider = ws.divider;
    jobs().start(
        std::move(spec),
        [&check, texts, names, log, report, planned, npc, item, divider,
         skillFind](JobProgress& progress) {
            CheckRun run;
            run.table = [npc, item](std::string_view kind) -> const Table& {
                return kind == "npcdata" ? npc->table() : item->table();
            };
            run.pane = [&texts](std::string_view kind) -> const PaneLines& {
                return texts->find(kind)->second->lines;
            };
            run.name = [&names](std::string_view kind) { return names->find(kind)->second; };
            run.divider = divider;
            const SkillToolOutput out = PanePage::collectingOutput(*report, progress);
            if (skillFind)
                run.out = &out;
            else
                run.log = log.get();
            run.edit = planned.get();
            run.progress = [&progress](size_t k, size_t m) { progress.update(k, m); };
            check.run(check, run);
        },
        [log, report, skillPage, planned, model] {
            log->flush();
            if (skillPage)
                skillPage->showSkillToolReport(*report);
            if (!planned->empty())
                model->document().apply(std::move(*planned));
        },
        [log, report, skillPage](std::exception_ptr error) {
            // What was found before the error is shown, then the error.
            log->flush();
            if (skillPage)
                skillPage->showSkillToolReport(*report);
            std::rethrow_exception(error);
        });
}

} // namespace aethrian::ui

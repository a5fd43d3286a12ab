#pragma once

#include "ui/commandplan.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace aethrian::ui {

struct CommandTools;
class TableModel;
struct TableTarget;

// The tables and panes a command can act on, one bit each. A command names the ones it serves;
// its pop-up menus name the ones they are opened on.
enum class Place : unsigned {
    None = 0,
    NpcTable = 1u << 0,
    ItemTable = 1u << 1,
    SkillTable = 1u << 2,
    PetTable = 1u << 3,
    NpcCompare = 1u << 4,
    ItemCompare = 1u << 5,
    SkillCompare = 1u << 6,
    WeaponGrp = 1u << 7,
    ArmorGrp = 1u << 8,
    EtcItemGrp = 1u << 9,
    ItemNames = 1u << 10,
    NpcposPane = 1u << 11,
    SkilldataPane = 1u << 12,
    Window = 1u << 13, // no table: the window as a whole (Open, Help)
};

constexpr Place operator|(Place a, Place b) {
    return static_cast<Place>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool serves(Place set, Place one) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0;
}
// True when `set` names exactly one place: the command acts there whichever menu offers it.
constexpr bool isOnePlace(Place set) {
    const unsigned bits = static_cast<unsigned>(set);
    return bits != 0 && (bits & (bits - 1)) == 0;
}

inline constexpr Place kEditorTables =
    Place::NpcTable | Place::ItemTable | Place::SkillTable | Place::PetTable;
inline constexpr Place kComparisons = Place::NpcCompare | Place::ItemCompare | Place::SkillCompare;
inline constexpr Place kClientDumps =
    Place::WeaponGrp | Place::ArmorGrp | Place::EtcItemGrp | Place::ItemNames;

// What a command waits for before it is offered (its action enabled).
enum class Needs {
    Nothing, // offered wherever it appears; a check names the file it lacks in its message
    Table,   // the place it acts on is one it serves (an empty editor takes a new record)
    Records, // ... and that place's table holds records
};

// Whether and how a command's edits become steps of the tuning recipe while it records.
enum class Recording {
    None,        // not a step: a search, a sort, a check, a paste
    UnderFilter, // its plan's step, over the records the table's filter bar shows
    ForRecord,   // its plan's step, over the one record the plan names
    ByDialog,    // the dialog it opens records a step for every edit it applies
};

// Who holds a command's shortcut, and so where the key works.
enum class KeyScope {
    Shown,       // only named in the captions: a page's own action holds it (Ctrl+S, Ctrl+Z)
    Popup,       // its pop-up menu items, on the tables and panes their menus are opened on
    Views,       // the served editor tables themselves: the path box, the log and a cell being
                 // typed keep their own Copy and Paste
    Pages,       // the served editor pages, wherever the focus is on them
    Window,      // the whole window
    Application, // every window of the editor (the recipe panel floats)
};

struct Command;

// Where and on what one run of a command acts.
struct CommandContext {
    const CommandTools& tools;
    const Command& command;
    Place place = Place::None;          // the place it acts on; None where it serves none here
    QWidget* widget = nullptr;          // that place's table view or pane
    TableModel* model = nullptr;        // that place's table, where it has one
    const TableTarget* table = nullptr; // that place as an editable table, where it is one
    bool checked = false;               // a checkable command's new state
};

// One editor command. Menus, the menu bar, the shortcuts and the recipe recorder read this entry;
// its menu items carry the legacy object names the tests find them by, nothing finds it by them.
struct Command {
    std::string id = {};        // stable: "npc.fill"
    QString caption = {};       // in the pop-up menus (and the menu bar without barCaption)
    QString barCaption = {};    // in the menu bar, with its mnemonic; empty: the caption
    QString objectName = {};    // its menu item's, where the menu layout names none
    QKeySequence keys = {};     // none: no shortcut
    QKeySequence otherKey = {}; // a second key held with it (Ctrl+Shift+Z beside Ctrl+Y)
    KeyScope keyScope = KeyScope::Shown;
    Place serves = Place::Window;
    Needs needs = Needs::Nothing;
    // A further condition on being offered (something to undo, a clipboard to paste).
    std::function<bool(const CommandContext&)> also = {};
    // Exactly one of the two handlers: a job that does the work itself, or a planner whose edit
    // the command manager applies to the place's document and records as `recording` says. An
    // entry with neither is not shown until it does something.
    std::function<void(const CommandContext&)> run = {};
    std::function<std::optional<CommandPlan>(const CommandContext&)> plan = {};
    Recording recording = Recording::None;
    // A checkable command's state at its place ("Freeze Name, Type and ID").
    std::function<bool(const CommandContext&)> checked = {};

    bool hasHandler() const { return run || plan; }
    QList<QKeySequence> heldKeys() const {
        return otherKey.isEmpty() ? QList<QKeySequence>{keys} : QList<QKeySequence>{keys, otherKey};
    }
};

} // namespace aethrian::ui

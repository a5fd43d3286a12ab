#pragma once

#include "checks/outliers.h"
#include "checks/presence.h"
#include "checks/skilltools.h"
#include "lint/lint.h"
#include "records/table/tableedit.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

class Log;
class Table;

// Every check that the lint runs, that the CLI offers as "check ..." and that the editor's menus
// offer, named once here: the front ends read this table, so a check is added as one entry.

// What a check reads and where it reports, as the front end that runs it provides them. Inputs
// are named by server file kind (serverFileKinds(): "npcdata", "npc_pch", ...).
struct CheckRun {
    std::function<const Table&(std::string_view kind)> table;    // npcdata, itemdata
    std::function<const PaneLines&(std::string_view kind)> pane; // the side texts, skilldata
    // What the operator knows a side text by, which a check names when it refuses it empty.
    std::function<std::string(std::string_view kind)> name;
    Log* log = nullptr;                           // the table and presence checks' lines
    const SkillToolOutput* out = nullptr;         // the skill finds' boxes and results
    std::function<void(size_t, size_t)> progress; // a long check's position, for a label
    // Where a check that also plans an edit of its subject's table puts it (Find duplicates
    // leaves the table sorted by ID); none: the edit is not wanted.
    TableEdit* edit = nullptr;
    char divider = ',';
    OutlierSettings outliers; // the configuration's thresholds
};

// What the index a check reports with stands for: a row of the subject's table, or a line of its
// text.
enum class CheckSubject { Rows, Lines };

struct CheckEntry {
    const char* name; // stable: the lint's name, what its --skip takes
    // Kinds that must all be present for the lint to run it; none: every record file read (the
    // field-order check, which the loads themselves find).
    std::vector<const char*> inputs;
    const char* subject; // the kind its findings concern
    CheckSubject subjectIs;
    // Runs it, reading its inputs by the kinds `self` names; nullptr for field-order.
    void (*run)(const CheckEntry& self, const CheckRun& in);
    // The editor's menu item (its object name and caption); nullptr where the menu command is
    // wired elsewhere or there is none.
    const char* action = nullptr;
    const char* title = nullptr;
    // The CLI's "check <command> ARG..." and what it does; nullptr where the CLI has no such
    // command or one of another shape (duplicates, skills find).
    const char* command = nullptr;
    const char* help = "";
    // The command's arguments, by kind, when they are not `inputs` in that order.
    std::vector<const char*> commandArgs = {};
    // Reads its side texts as one (the merged grp check): refused only when all are empty.
    bool sidesAsOne = false;
    // What it finds, in one line, for the reports that describe each check (SARIF's rules).
    const char* summary = "";
    // The severity of what the run reports for it outside its findings (a refused input, the
    // error that ended it), and what the reports give as its default. Its findings carry their
    // own (an error unless the check grades them), so a check whose findings are milder grades
    // each one where it makes it, as the outliers and the drop numbers do.
    Severity severity = Severity::Error;
};

// In the order the lint runs them and the CLI lists them.
const std::vector<CheckEntry>& checkRegistry();
// The entry of that stable name, nullptr for none.
const CheckEntry* findCheck(std::string_view name);
// What a check finds in one line, also for the findings that come from no entry
// ("outside-folder").
std::string checkSummary(std::string_view name);
// The severity of a check's findings that it does not grade itself, before any configuration.
Severity defaultSeverity(std::string_view check);
// The entry of that menu item, nullptr for none.
const CheckEntry* findCheckByAction(std::string_view action);
// The command's arguments by kind.
const std::vector<const char*>& commandArgsOf(const CheckEntry& check);
// "check items-exist NPCDATA ITEMDATA": the command, each argument its kind in capitals.
std::string commandUsageOf(const CheckEntry& check);

} // namespace aethrian

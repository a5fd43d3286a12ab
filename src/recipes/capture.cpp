#include "recipes/capture.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "app/parallel.h"
#include "lint/lint.h"
#include "recipes/recipeprint.h"
#include "recipes/reciperecorder.h"
#include "recipes/reciperun.h"
#include "recipes/recipewrite.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/recorddocument.h"
#include "records/table/droplist.h"
#include "records/table/tableedit.h"
#include "records/text/textfile.h"
#include "vcs/recordfile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <unordered_map>

namespace aethrian {

namespace fs = std::filesystem;

namespace {

// A rule is written only where it stands for at least this many cells: below it, one set per
// cell reads as plainly and says exactly what changed.
constexpr size_t kFewestForRule = 3;
// Rules tried per column before the cells left become sets.
constexpr size_t kRulesPerColumn = 4;

// One side's record file: its table, the bytes it came from, and its records as version control
// pairs them, each with its grid row.
struct Side {
    std::string path;
    Table table;
    RecordSource source;
    RecordFile index;
    std::vector<size_t> rowOf; // per record of `index`: its grid row, 0 where the load has none

    Side(RecordFormat format, std::string filePath, std::string bytes) : path(std::move(filePath)) {
        RecordText text = RecordDocument::textOf(bytes);
        // One decode and one copy of the lines, for the table and then for the pairing.
        source = recordSourceOf(format, std::move(bytes), text, table);
        index = indexRecordFile(std::move(text.lines), format);
        std::vector<size_t> rowOfLine(index.lines.size(), 0);
        for (size_t r = 0; r < source.rowLines.size(); ++r)
            if (source.rowLines[r] < rowOfLine.size())
                rowOfLine[source.rowLines[r]] = r + 1;
        rowOf.reserve(index.records.size());
        for (const RecordEntry& e : index.records)
            rowOf.push_back(rowOfLine[e.line]);
    }
};

// The positions of `values` that form a longest increasing run (patience sorting, n log n): the
// paired records that keep their order; the others must move, which only removing and adding
// them again can say.
std::vector<char> longestIncreasing(const std::vector<size_t>& values) {
    std::vector<size_t> tails; // index into values of the smallest tail of each length
    std::vector<size_t> before(values.size(), static_cast<size_t>(-1));
    for (size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](size_t t, size_t v) { return values[t] < v; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<char> kept(values.size(), 0);
    for (size_t i = tails.empty() ? static_cast<size_t>(-1) : tails.back();
         i != static_cast<size_t>(-1); i = before[i])
        kept[i] = 1;
    return kept;
}

std::string conditionText(const Table& table, size_t column, Condition::Test test,
                          std::string text) {
    Condition c;
    c.column = static_cast<int>(column);
    c.test = test;
    c.text = std::move(text);
    return printCondition(c, table);
}

// The where naming one record by identity: ID and name, the type too where another record of
// `table` shares both.
class Identities {
  public:
    explicit Identities(const Table& table) : table_(table) {
        for (size_t r = 1; r < table.rowCount(); ++r)
            ++count_[key(r)];
    }
    std::vector<std::string> where(size_t row) const {
        std::vector<std::string> where = recordWhere(table_, row);
        if (count_.at(key(row)) > 1)
            where.push_back(
                conditionText(table_, kTypeColumn, Condition::Test::Is, table_.cell(row, 2)));
        return where;
    }
    // The where of the record of `row` once its name, type and ID are those of `now` (a row of
    // Name, Type and ID cells at their grid columns): the type added as for where().
    std::vector<std::string> whereOf(const Table::Row& now, size_t row) const {
        const std::string& id = now[kIdColumn];
        std::vector<std::string> where{
            conditionText(table_, kIdColumn,
                          tryParseInt64(id) ? Condition::Test::NumberEquals : Condition::Test::Is,
                          id),
            conditionText(table_, kNameColumn, Condition::Test::Is, now[kNameColumn])};
        if (count_.at(key(row)) > 1)
            where.push_back(
                conditionText(table_, kTypeColumn, Condition::Test::Is, now[kTypeColumn]));
        return where;
    }

  private:
    std::string key(size_t row) const {
        return table_.cell(row, kIdColumn) + '\0' + table_.cell(row, kNameColumn);
    }
    const Table& table_;
    std::unordered_map<std::string, size_t> count_;
};

// A cell the tuning changed: its row in the reference table and the tuned text.
struct Target {
    size_t row = 0;
    std::string to;
    bool done = false;
};

// The column-wide rules of one file, found from the cells one column changed.
class RuleFinder {
  public:
    // `leaving` marks the grid rows of records the recipe removes later: what a rule does to them
    // is never seen.
    RuleFinder(const std::string& kind, Table& work, char divider, std::vector<RecipeStep>& steps,
               const std::vector<char>& leaving)
        : kind_(kind), format_(recipeFileFormat(kind)), work_(work), divider_(divider),
          steps_(steps), leaving_(leaving) {
        level_ = format_ == RecordFormat::Skill ? Table::npos : work.findColumn("level");
    }

    void column(size_t column, std::vector<Target>& targets) {
        if (column <= kIdColumn || format_ == RecordFormat::Skill)
            return;
        std::vector<const std::string*> wanted(work_.rowCount(), nullptr);
        for (size_t r = 0; r < leaving_.size() && r < wanted.size(); ++r)
            if (leaving_[r])
                wanted[r] = &kAnything;
        for (const Target& t : targets)
            wanted[t.row] = &t.to;
        for (size_t round = 0; round < kRulesPerColumn; ++round) {
            const Target* first = nullptr;
            size_t pending = 0;
            for (const Target& t : targets)
                if (!t.done) {
                    first = first ? first : &t;
                    ++pending;
                }
            if (pending < kFewestForRule || !tryRules(column, *first, wanted, targets))
                return;
        }
    }

  private:
    // The rules that turn the first pending cell's text into its tuned one.
    std::vector<RecipeOperation> candidates(size_t column, const Target& t) const {
        std::vector<RecipeOperation> out;
        const std::string columnName = recipeColumn(work_, column);
        if (format_ == RecordFormat::Npc && column >= kFirstDropListColumn &&
            column <= kLastDropListColumn)
            return dropCandidates(columnName, work_.cell(t.row, column), t.to);
        const auto from = tryParseFloat(work_.cell(t.row, column), '.');
        const auto to = tryParseFloat(t.to, '.');
        if (!from || !to)
            return out;
        const auto number = [](long double v) -> std::optional<std::string> {
            try {
                return recipeNumber(formatGeneral(v, 10, '.'), '.', "by");
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        const auto change = [&](ChangeOption option, long double by) {
            if (auto text = number(by)) {
                ChangeStep step;
                step.column = columnName;
                step.dialog.option = option;
                step.dialog.by = *text;
                out.push_back(step);
            }
        };
        if (*from != 0 && *to != *from)
            change(ChangeOption::Multiply, *to / *from);
        if (*to != *from)
            change(ChangeOption::Add, *to - *from);
        out.push_back(RoundStep{columnName});
        return out;
    }

    // A number of a drop list as a recipe holds it; nullopt for one that is not a number.
    static std::optional<std::string> listNumber(std::string_view text) {
        try {
            return recipeNumber(text, '.', "a drop list's number");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // The drop-list steps that could turn `from` into `to`: the entry the tuned list gained
    // (add-drop or add-spoil of its constant amounts and chance), the one it lost (remove-drop),
    // the one whose numbers changed (set-drop, or a change multiplying every chance or adena).
    static std::vector<RecipeOperation> dropCandidates(const std::string& columnName,
                                                       std::string_view from, std::string_view to) {
        std::vector<RecipeOperation> out;
        const std::vector<DropEntry> before = scanDropEntries(from);
        const std::vector<DropEntry> after = scanDropEntries(to);
        const auto holds = [](const std::vector<DropEntry>& list, std::string_view name) {
            return std::any_of(list.begin(), list.end(),
                               [&](const DropEntry& e) { return e.name == name; });
        };
        for (const DropEntry& e : after) {
            if (holds(before, e.name))
                continue;
            const auto min = listNumber(e.min), max = listNumber(e.max);
            // A grouped list gets a group of its own, whose chance is the one added; the entry's
            // own chance is then 100.
            std::vector<std::optional<std::string>> chances{listNumber(e.chance)};
            const std::string_view rest =
                to.substr(static_cast<size_t>(e.chance.data() - to.data()));
            if (rest.starts_with(std::string(e.chance) + "}};")) {
                const std::string_view group = rest.substr(e.chance.size() + 3);
                chances.push_back(listNumber(group.substr(0, group.find('}'))));
            }
            for (const auto& chance : chances)
                for (const bool spoil : {false, true}) {
                    if (!min || !max || !chance)
                        continue;
                    AddDropStep add;
                    add.settings.item = std::string(e.name);
                    add.settings.min = {*min, "0", "0"};
                    add.settings.max = {*max, "0", "0"};
                    add.settings.chance = {*chance, "0", "0"};
                    add.settings.minLevel = "0";
                    add.settings.percent = "100";
                    add.settings.spoil = spoil;
                    out.push_back(add);
                }
            break;
        }
        for (const DropEntry& e : before)
            if (!holds(after, e.name)) {
                out.push_back(RemoveDropStep{std::string(e.name)});
                break;
            }
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            const DropEntry &a = before[i], &b = after[i];
            if (a.name != b.name || (a.min == b.min && a.max == b.max && a.chance == b.chance))
                continue;
            DropEntryChange change;
            change.item = std::string(b.name);
            if (a.min != b.min)
                change.min = listNumber(b.min);
            if (a.max != b.max)
                change.max = listNumber(b.max);
            if (a.chance != b.chance)
                change.chance = listNumber(b.chance);
            if ((a.min == b.min || change.min) && (a.max == b.max || change.max) &&
                (a.chance == b.chance || change.chance))
                out.push_back(SetDropStep{change});
            const auto ratio = [&](std::string_view x, std::string_view y, bool adenaOnly) {
                const auto p = tryParseFloat(x, '.'), q = tryParseFloat(y, '.');
                if (!p || !q || *p == 0 || *p == *q)
                    return;
                try {
                    ChangeStep step;
                    step.column = columnName;
                    step.dialog.option = ChangeOption::Multiply;
                    step.dialog.by = recipeNumber(formatGeneral(*q / *p, 10, '.'), '.', "by");
                    step.dialog.adenaOnly = adenaOnly;
                    out.push_back(step);
                } catch (const std::exception&) {
                }
            };
            ratio(a.chance, b.chance, false);
            ratio(a.min, b.min, b.name == "adena");
            break;
        }
        return out;
    }

    // The edit `operation` plans over the records `where` selects; nullopt where it cannot run.
    std::optional<TableEdit> plan(const RecipeOperation& operation,
                                  const std::vector<std::string>& where) const {
        RecipeStep step;
        step.file = kind_;
        step.where = where;
        step.operation = operation;
        RecipeStepReport report;
        try {
            return planRecipeStep(step, work_, format_, divider_, report);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // The wheres of the fixed list that select every row of `rows`, narrowest first.
    std::vector<std::vector<std::string>> wheres(const std::vector<size_t>& rows) const {
        std::vector<std::vector<std::string>> parts{{}};
        const std::string& type = work_.cell(rows.front(), kTypeColumn);
        bool oneType = true;
        std::optional<long double> low, high;
        bool levels = level_ != Table::npos;
        for (const size_t r : rows) {
            oneType = oneType && work_.cell(r, kTypeColumn) == type;
            if (!levels)
                continue;
            const auto level = tryParseFloat(work_.cell(r, level_), '.');
            levels = level.has_value();
            if (levels) {
                low = low ? std::min(*low, *level) : *level;
                high = high ? std::max(*high, *level) : *level;
            }
        }
        std::vector<std::vector<std::string>> typeParts{{}};
        if (oneType)
            typeParts.push_back({conditionText(work_, kTypeColumn, Condition::Test::Is, type)});
        std::vector<std::vector<std::string>> levelParts{{}};
        if (levels && low && high) {
            const std::string lo = conditionText(work_, level_, Condition::Test::GreaterOrEqual,
                                                 formatGeneral(*low, 15, '.'));
            const std::string hi = conditionText(work_, level_, Condition::Test::LessOrEqual,
                                                 formatGeneral(*high, 15, '.'));
            levelParts = {{}, {lo}, {hi}, {lo, hi}};
        }
        // Fewer conditions first, the type before a level: among wheres selecting as many
        // records, the first is the plainest.
        std::vector<std::vector<std::string>> candidates;
        for (const auto& l : levelParts)
            for (const auto& t : typeParts) {
                std::vector<std::string> where = t;
                where.insert(where.end(), l.begin(), l.end());
                candidates.push_back(std::move(where));
            }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
        std::vector<std::pair<size_t, std::vector<std::string>>> found;
        for (std::vector<std::string>& where : candidates) {
            size_t matched = work_.recordCount();
            if (!where.empty()) {
                std::vector<Condition> conditions;
                for (const std::string& text : where)
                    conditions.push_back(parseCondition(text, work_));
                matched = rowsPassing(work_, conditions, "").rowsOf(work_).size();
            }
            found.emplace_back(matched, std::move(where));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::vector<std::string>> out;
        for (auto& [matched, where] : found)
            out.push_back(std::move(where));
        return out;
    }

    // The candidate that gives the most cells their tuned text wins; each with the first where,
    // narrowest first, under which it changes nothing the tuning left.
    bool tryRules(size_t column, const Target& first, const std::vector<const std::string*>& wanted,
                  std::vector<Target>& targets) {
        struct Best {
            size_t right = 0;
            RecipeOperation operation;
            std::vector<std::string> where;
            TableEdit edit;
        };
        std::optional<Best> best;
        for (const RecipeOperation& operation : candidates(column, first)) {
            // Tried on the one record it was made from first: most candidates fail there, and
            // a plan over every record costs a pass over 20,000 drop lists.
            const std::optional<TableEdit> one = plan(operation, recordWhere(work_, first.row));
            const auto gives = [&](const CellChange& c) {
                return c.row == first.row && c.col == column && c.after == first.to;
            };
            if (!one || std::none_of(one->cells.begin(), one->cells.end(), gives))
                continue;
            const std::optional<TableEdit> everywhere = plan(operation, {});
            if (!everywhere)
                continue;
            // The rows this rule explains: where it gives the tuned text.
            std::vector<size_t> explained;
            for (const CellChange& c : everywhere->cells)
                if (c.col == column && wanted[c.row] && wanted[c.row] != &kAnything &&
                    *wanted[c.row] == c.after)
                    explained.push_back(c.row);
            if (explained.size() < kFewestForRule || (best && explained.size() <= best->right))
                continue;
            std::sort(explained.begin(), explained.end());
            for (const std::vector<std::string>& where : wheres(explained)) {
                std::optional<TableEdit> edit = where.empty() ? everywhere : plan(operation, where);
                const size_t right = edit ? rightCells(*edit, column, wanted) : 0;
                if (right == 0)
                    continue;
                if (!best || right > best->right)
                    best = Best{right, operation, where, std::move(*edit)};
                break;
            }
        }
        if (!best)
            return false;
        accept(best->operation, best->where, best->edit, column, targets);
        return true;
    }

    // How many cells the rule gives their tuned text; 0 when it is no rule to write: it changes
    // a cell the tuning left, or gives fewer cells their text than it gets wrong (a hand edit
    // among the rule's cells gets its text from a set after it).
    static size_t rightCells(const TableEdit& edit, size_t column,
                             const std::vector<const std::string*>& wanted) {
        size_t right = 0, wrong = 0;
        for (const CellChange& c : edit.cells) {
            if (c.col != column || !wanted[c.row])
                return 0;
            if (wanted[c.row] == &kAnything)
                continue;
            (*wanted[c.row] == c.after ? right : wrong) += 1;
        }
        return right >= kFewestForRule && right > wrong ? right : 0;
    }

    void accept(const RecipeOperation& operation, const std::vector<std::string>& where,
                const TableEdit& edit, size_t column, std::vector<Target>& targets) {
        RecipeStep step;
        step.file = kind_;
        step.where = where;
        step.operation = operation;
        step.note = ruleNote(operation, where, edit.cells.size(), column);
        steps_.push_back(std::move(step));
        applyEdit(work_, edit);
        std::vector<char> hit(work_.rowCount(), 0);
        for (const CellChange& c : edit.cells)
            hit[c.row] = 1;
        // A cell the rule changed holds its tuned text now or waits for a set, whatever an
        // earlier rule left in it.
        for (Target& t : targets)
            if (hit[t.row])
                t.done = work_.cell(t.row, column) == t.to;
    }

    // "acquire_exp_rate x5 for the 1,204 warrior records with level >= 61".
    std::string ruleNote(const RecipeOperation& operation, const std::vector<std::string>& where,
                         size_t cells, size_t column) const {
        std::string what = work_.cell(0, column);
        if (const auto* c = std::get_if<ChangeStep>(&operation))
            what += c->dialog.option == ChangeOption::Multiply ? " x" + c->dialog.by
                    : c->dialog.by.starts_with('-')            ? " " + c->dialog.by
                                                               : " +" + c->dialog.by;
        else if (const auto* a = std::get_if<AddDropStep>(&operation))
            what += (a->settings.spoil ? ": spoil " : ": drop ") + a->settings.item + " added";
        else if (const auto* r = std::get_if<RemoveDropStep>(&operation))
            what += ": " + r->item + " removed";
        else if (const auto* d = std::get_if<SetDropStep>(&operation))
            what += ": " + d->change.item + " set";
        else
            what += " rounded";
        std::string scope =
            " for the " + withThousands(cells) + (cells == 1 ? " record" : " records");
        if (!where.empty()) {
            scope += " where ";
            for (size_t i = 0; i < where.size(); ++i)
                scope += (i ? " and " : "") + where[i];
        }
        return what + scope;
    }

    const std::string& kind_;
    RecordFormat format_;
    Table& work_;
    char divider_;
    std::vector<RecipeStep>& steps_;
    const std::vector<char>& leaving_;
    size_t level_ = Table::npos;
    static inline const std::string kAnything;
};

std::string recordName(const Table& table, size_t row) {
    return "[" + table.cell(row, kNameColumn) + "]";
}

// One file's steps: rules, sets, removed and added records.
struct FileCapture {
    std::vector<RecipeStep> steps;
    bool movesLines = false; // records added or removed: the lines between them may need steps
};

FileCapture captureFile(const std::string& kind, Side& ref, const Side& tuned, char divider,
                        CaptureCounts& counts) {
    FileCapture out;
    const std::vector<size_t> partner = pairRecords(ref.index, tuned.index);
    // Paired records in tuned order, and which keep their order.
    std::vector<size_t> pairedAt, pairedRef;
    for (size_t t = 0; t < partner.size(); ++t)
        if (partner[t] != RecordFile::npos && tuned.rowOf[t] != 0 && ref.rowOf[partner[t]] != 0) {
            pairedAt.push_back(t);
            pairedRef.push_back(partner[t]);
        }
    const std::vector<char> inOrder = longestIncreasing(pairedRef);
    std::vector<size_t> tunedPartner(tuned.index.records.size(), RecordFile::npos);
    std::vector<char> refKept(ref.index.records.size(), 0);
    const size_t columns = std::min(ref.table.colCount(), tuned.table.colCount());
    const bool sameHeader = ref.table.row(0) == tuned.table.row(0);
    // The cells each column changed.
    std::vector<std::vector<Target>> byColumn(columns);
    for (size_t i = 0; i < pairedAt.size(); ++i) {
        const size_t t = pairedAt[i], r = pairedRef[i];
        if (!inOrder[i])
            continue;
        const size_t refRow = ref.rowOf[r], tunedRow = tuned.rowOf[t];
        const bool sameLine =
            ref.index.lineOf(ref.index.records[r]) == tuned.index.lineOf(tuned.index.records[t]);
        size_t changed = 0;
        if (!sameLine && sameHeader)
            for (size_t c = 1; c < columns; ++c)
                if (ref.table.cell(refRow, c) != tuned.table.cell(tunedRow, c)) {
                    byColumn[c].push_back({refRow, tuned.table.cell(tunedRow, c)});
                    ++changed;
                }
        // A line that differs in what no cell shows (its spacing, its field count) is written
        // whole: the record removed and added again in its place.
        if (!sameLine && changed == 0) {
            for (size_t c = 1; c < columns; ++c)
                byColumn[c].erase(std::remove_if(byColumn[c].begin(), byColumn[c].end(),
                                                 [&](const Target& x) { return x.row == refRow; }),
                                  byColumn[c].end());
            continue;
        }
        tunedPartner[t] = r;
        refKept[r] = 1;
        if (changed) {
            ++counts.records;
            counts.cells += changed;
        }
    }
    // The rules run on the reference's own table: a copy of 20,000 records would cost more than
    // finding them. They never change the identity columns the sets and removals name records by.
    Table& work = ref.table;
    std::vector<char> leaving(work.rowCount(), 0);
    for (size_t r = 0; r < ref.index.records.size(); ++r)
        if (!refKept[r] && ref.rowOf[r] != 0)
            leaving[ref.rowOf[r]] = 1;
    RuleFinder rules(kind, work, divider, out.steps, leaving);
    for (size_t c = 1; c < columns; ++c)
        if (byColumn[c].size() >= kFewestForRule)
            rules.column(c, byColumn[c]);
    // One set per cell left, by the record's identity in the reference; the identity columns
    // last, type, ID and name in turn, each named by the identity the record has by then. A set
    // the same as one already written (records sharing an identity, tuned alike) is left out:
    // the first reaches them all.
    const Identities refIds(ref.table);
    std::set<std::string> written;
    const auto emit = [&](std::vector<std::string> where, size_t row, size_t c,
                          const std::string& to) {
        // From the text the cell holds when the set meets it: the reference's, or a rule's
        // before it.
        const std::string& from = work.cell(row, c);
        std::string key;
        for (const std::string& w : where)
            key += w + '\n';
        key += std::to_string(c) + '\n' + from + '\n' + to;
        if (!written.insert(key).second)
            return;
        RecipeStep step;
        step.file = kind;
        step.where = std::move(where);
        step.operation = SetStep{recipeColumn(ref.table, c), to, from};
        step.note =
            recordName(ref.table, row) + " " + ref.table.cell(0, c) + ": " + from + " to " + to;
        out.steps.push_back(std::move(step));
    };
    std::map<size_t, std::map<size_t, std::string>> identityChanges; // row -> column -> text
    for (size_t c = 1; c < columns; ++c)
        for (const Target& t : byColumn[c]) {
            if (t.done)
                continue;
            if (c <= kIdColumn)
                identityChanges[t.row][c] = t.to;
            else
                emit(refIds.where(t.row), t.row, c, t.to);
        }
    for (const auto& [row, changes] : identityChanges) {
        Table::Row now{"", ref.table.cell(row, kNameColumn), ref.table.cell(row, kTypeColumn),
                       ref.table.cell(row, kIdColumn)};
        for (const size_t c : {kTypeColumn, kIdColumn, kNameColumn}) {
            const auto change = changes.find(c);
            if (change == changes.end())
                continue;
            emit(refIds.whereOf(now, row), row, c, change->second);
            now[c] = change->second;
        }
    }
    // Records only the reference holds (or that moved) go; each where is the reference's
    // identity, which no set changed.
    for (size_t r = 0; r < ref.index.records.size(); ++r) {
        if (refKept[r] || ref.rowOf[r] == 0)
            continue;
        RecipeStep step;
        step.file = kind;
        step.where = refIds.where(ref.rowOf[r]);
        step.operation = RemoveRecordStep{};
        step.note = recordName(ref.table, ref.rowOf[r]) + " removed";
        out.steps.push_back(std::move(step));
        ++counts.removed;
        out.movesLines = true;
    }
    // Records only the tuned files hold, each after the record before it there.
    const Identities tunedIds(tuned.table);
    for (size_t t = 0; t < tuned.index.records.size(); ++t) {
        if (tunedPartner[t] != RecordFile::npos || tuned.rowOf[t] == 0)
            continue;
        RecipeStep step;
        step.file = kind;
        AddRecordStep add;
        add.text = std::string(tuned.index.lineOf(tuned.index.records[t]));
        for (size_t p = t; p-- > 0;)
            if (tuned.rowOf[p] != 0) {
                add.after = tunedIds.where(tuned.rowOf[p]);
                break;
            }
        step.note = recordName(tuned.table, tuned.rowOf[t]) + " added";
        step.operation = std::move(add);
        out.steps.push_back(std::move(step));
        ++counts.added;
        out.movesLines = true;
    }
    return out;
}

// The runs of lines that are no records: before the first record, then after each.
std::vector<std::vector<std::string_view>> gapsOf(const RecordFile& file) {
    std::vector<std::vector<std::string_view>> gaps(1);
    size_t next = 0;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (next < file.records.size() && file.records[next].line == i) {
            gaps.emplace_back();
            ++next;
            continue;
        }
        gaps.back().push_back(file.lines[i]);
    }
    return gaps;
}

// The set-lines steps that turn the lines between the records of `got` into those of `tuned`,
// record by record; none when the two do not hold as many records (the proof names that).
std::vector<RecipeStep> lineSteps(const std::string& kind, std::string_view got, const Side& tuned,
                                  CaptureCounts& counts) {
    std::vector<RecipeStep> steps;
    const RecordFormat format = recipeFileFormat(kind);
    const RecordFile now = indexRecordFile(RecordDocument::textOf(got).lines, format);
    if (now.records.size() != tuned.index.records.size())
        return steps;
    const auto have = gapsOf(now);
    const auto want = gapsOf(tuned.index);
    const Identities ids(tuned.table);
    for (size_t g = 0; g < want.size(); ++g) {
        if (have[g] == want[g])
            continue;
        SetLinesStep set;
        set.from.assign(have[g].begin(), have[g].end());
        set.to.assign(want[g].begin(), want[g].end());
        RecipeStep step;
        step.file = kind;
        if (g > 0 && tuned.rowOf[g - 1] != 0) {
            set.after = ids.where(tuned.rowOf[g - 1]);
            step.note = "lines after " + recordName(tuned.table, tuned.rowOf[g - 1]);
        } else {
            step.note = "lines before the first record";
        }
        step.operation = std::move(set);
        steps.push_back(std::move(step));
        ++counts.lines;
    }
    return steps;
}

// The number of the first line where two files' texts part, 1 for the first.
size_t firstDifferentLine(std::string_view a, std::string_view b) {
    const TextLines x = RecordDocument::textOf(a).lines;
    const TextLines y = RecordDocument::textOf(b).lines;
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    return i + 1;
}

ServerFiles searched(const std::string& dir) {
    const ServerSearch search = searchServerFolder(dir, recipeFileKinds());
    // A file refused for leading out of the folder would be compared as missing: said instead.
    if (!search.refused.empty())
        throw ExpectedProblem(search.refused.front().file + " " + search.refused.front().message);
    return search.files;
}

// Asks the caller whether to go on; nothing is written before the end, so stopping here leaves
// nothing half made.
void goOn(Progress* progress, size_t done, size_t total) {
    if (progress && !progress->update(done, total))
        throw CaptureHalted();
}

} // namespace

std::string CaptureCounts::summary() const {
    std::string text = "cells: " + withThousands(cells) + " in " + withThousands(records) +
                       (records == 1 ? " record" : " records") + ", " + withThousands(added) +
                       (added == 1 ? " record" : " records") + " added, " + withThousands(removed) +
                       " removed, lines at " + withThousands(lines) +
                       (lines == 1 ? " place" : " places") + ", " + withThousands(files) +
                       (files == 1 ? " file" : " files") + " changed; steps:";
    if (stepsByKind.empty())
        return text + " none";
    bool first = true;
    for (const auto& [kind, n] : stepsByKind) {
        text += (first ? " " : ", ") + withThousands(n) + " " + kind;
        first = false;
    }
    return text;
}

CapturedRecipe captureTuning(const std::string& referenceDir, const std::string& tunedDir,
                             char divider, Progress* progress) {
    const ServerFiles refFiles = searched(referenceDir);
    const ServerFiles tunedFiles = searched(tunedDir);
    // Two folders without record files compare nothing: an empty recipe would pass for a finding.
    if (refFiles.empty() && tunedFiles.empty())
        throw ExpectedProblem("No record file (npcdata, itemdata, petdata, skilldata) in " +
                              referenceDir + " or " + tunedDir + "; nothing was captured.");
    CapturedRecipe out;
    for (const ServerFiles* files : {&refFiles, &tunedFiles})
        for (const auto& [kind, path] : *files)
            out.read.push_back(path);
    std::map<std::string, std::unique_ptr<Side>> tunedSides; // files with records moved
    // What the proof needs of each differing file, kept from the one read and decode: the
    // reference as loaded (before the rules edit its table) and the tuned bytes. Reading and
    // decoding them again cost as much as the whole comparison.
    std::map<std::string, OpenedRecordFile> loaded;
    std::map<std::string, std::string> tunedBytesOf;
    size_t done = 0;
    const size_t total = recipeFileKinds().size();
    for (const std::string& kind : recipeFileKinds()) {
        const auto ref = refFiles.find(kind);
        const auto tuned = tunedFiles.find(kind);
        goOn(progress, done++, total);
        if (ref == refFiles.end() && tuned == tunedFiles.end())
            continue;
        if (ref == refFiles.end() || tuned == tunedFiles.end())
            throw OperationError("Only " + (ref == refFiles.end() ? tunedDir : referenceDir) +
                                 " holds a " + kind +
                                 " file: a recipe changes files, it cannot add or remove one");
        const RecordFormat format = recipeFileFormat(kind);
        std::string refBytes = readFileBytes(ref->second);
        std::string tunedBytes = readFileBytes(tuned->second);
        if (refBytes == tunedBytes)
            continue;
        // The two sides decode and load at once: decoding a file is one thread's work, and the
        // two are independent. A failure is the tuned file's first, as on one thread.
        std::unique_ptr<Side> sides[2];
        parallelFor(2, [&](size_t i) {
            sides[i] = i == 0 ? std::make_unique<Side>(format, tuned->second, std::move(tunedBytes))
                              : std::make_unique<Side>(format, ref->second, std::move(refBytes));
        });
        std::unique_ptr<Side> tunedSide = std::move(sides[0]);
        Side& refSide = *sides[1];
        ++out.counts.files;
        OpenedRecordFile& proofFile = loaded[kind];
        proofFile.path = ref->second;
        proofFile.table = refSide.table; // the rules below edit refSide's
        FileCapture file = captureFile(kind, refSide, *tunedSide, divider, out.counts);
        const bool linesDiffer = gapsOf(refSide.index) != gapsOf(tunedSide->index);
        proofFile.source = std::move(refSide.source);
        tunedBytesOf[kind] = std::move(tunedSide->source.bytes);
        for (RecipeStep& step : file.steps)
            out.recipe.steps.push_back(std::move(step));
        if (file.movesLines || linesDiffer)
            tunedSides.emplace(kind, std::move(tunedSide));
    }
    // The lines between records are compared once the records stand where the tuned files have
    // them: after a run of the steps so far.
    if (!tunedSides.empty()) {
        const RecipeRun run = runRecipe(out.recipe, referenceDir, divider);
        for (const RecipeFile& file : run.files) {
            const auto side = tunedSides.find(file.kind);
            if (side == tunedSides.end())
                continue;
            for (RecipeStep& step : lineSteps(file.kind, file.changed ? file.bytes : file.original,
                                              *side->second, out.counts))
                out.recipe.steps.push_back(std::move(step));
        }
        for (const auto& [tunedKind, side] : tunedSides) {
            // clang (the fuzz build's compiler) lets no lambda capture a structured binding.
            const auto& kind = tunedKind;
            const bool ran = std::any_of(run.files.begin(), run.files.end(),
                                         [&](const RecipeFile& f) { return f.kind == kind; });
            if (!ran) {
                const Side refSide(recipeFileFormat(kind), refFiles.at(kind),
                                   readFileBytes(refFiles.at(kind)));
                for (RecipeStep& step : lineSteps(kind, refSide.source.bytes, *side, out.counts))
                    out.recipe.steps.push_back(std::move(step));
            }
        }
    }
    for (size_t i = 0; i < out.recipe.steps.size(); ++i) {
        out.recipe.steps[i].number = i + 1;
        ++out.counts.stepsByKind[std::string(operationName(out.recipe.steps[i].operation))];
    }
    // The proof reads every file again: the last point where a halt saves time.
    goOn(progress, total, total);
    // The proof: the recipe applied to the reference gives the tuned files, byte for byte.
    const RecipeRun proof =
        runRecipe(out.recipe, referenceDir, divider, ConflictChoice::Fail, std::move(loaded));
    for (const std::string& kind : recipeFileKinds()) {
        const auto tuned = tunedFiles.find(kind);
        const auto tunedBytes = tunedBytesOf.find(kind);
        // A file not among them was byte for byte the reference's, and no step names it.
        if (tuned == tunedFiles.end() || tunedBytes == tunedBytesOf.end())
            continue;
        std::string got;
        const auto ran = std::find_if(proof.files.begin(), proof.files.end(),
                                      [&](const RecipeFile& f) { return f.kind == kind; });
        if (ran != proof.files.end())
            got = ran->changed ? ran->bytes : ran->original;
        else
            got = readFileBytes(refFiles.at(kind));
        const std::string& want = tunedBytes->second;
        if (got != want)
            throw OperationError("The captured recipe does not give " + tuned->second + ": line " +
                                 std::to_string(firstDifferentLine(got, want)) +
                                 " differs; nothing was written");
    }
    if (progress)
        progress->update(total, total);
    out.text = printRecipe(out.recipe);
    // What is written must read back as the recipe that was proved.
    if (printRecipe(parseRecipe(out.text, "the captured recipe")) != out.text)
        throw OperationError("The captured recipe does not read back as written");
    return out;
}

} // namespace aethrian

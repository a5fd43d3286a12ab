/*
 * Reads a recipe written in TOML into a Recipe whose steps are checked, and reports every mistake
 * in one error instead of stopping at the first. parseRecipe parses the text, checks the top-level
 * keys and the format version, and hands each [[step]] table to Reader::step. Reader::step finds
 * the step's single operation key and passes the operation's table to the reader for that
 * operation. Each reader fills a step struct and records mistakes in the Reader rather than
 * throwing. A recipe comes back only when no mistake was recorded; otherwise throwIfFailed throws
 * RecipeError with the mistakes sorted by position.
 */
#include "recipes/recipe.h"

#include "app/tomlshape.h"
#include "records/table/table.h"
#include "records/text/textfile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

namespace aethrian {

namespace {

// Kept as int64 so whole() can range-check a seed against it; the cast to uint32 at the seed then
// cannot overflow.
constexpr std::int64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();

// The document itself has no place of its own: its mistakes stand at the first line.
RecipePosition positionOf(const toml::source_region& region) {
    // A region that has no source reports line and column 0; clamping to 1 keeps every position a
    // valid 1-based place.
    return {std::max<size_t>(region.begin.line, 1), std::max<size_t>(region.begin.column, 1)};
}

// Example: {"a", "b", "c"} gives "a, b or c"; one word gives just that word; an empty list gives
// "".
std::string joined(const std::vector<std::string_view>& words) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
    return out;
}

// A table's keys and values in one flat list: a step asks for a dozen keys, and a scan of a
// handful is much cheaper than as many look-ups in the parser's map (a 1,000-step recipe reads
// in a few milliseconds).
class Fields {
  public:
    // Holds a reference to the table, and every Item points into that table's keys and nodes, so a
    // Fields must not outlive the table it reads.
    explicit Fields(const toml::table& table) : table_(table) {
        for (auto&& [key, node] : table)
            items_.push_back({key.str(), &key, &node});
    }
    // A linear scan that returns the first entry with that name, or nullptr when the key is
    // absent.
    const toml::node* get(std::string_view key) const {
        for (const Item& i : items_)
            if (i.name == key)
                return i.node;
        return nullptr;
    }
    // Used to place a mistake about the table as a whole, such as a key it lacks.
    const toml::source_region& source() const { return table_.source(); }

    struct Item {
        std::string_view name;
        const toml::key* key;
        const toml::node* node;
    };
    const std::vector<Item>& items() const { return items_; }

  private:
    const toml::table& table_;
    std::vector<Item> items_;
};

// A text that stays one line of a record file: a line end (CR, LF, U+2028, U+2029, as the
// readers of these files end lines) would make it two.
bool isOneLine(std::string_view text) {
    // True only when the text has no CR or LF and unicodeLineEnd finds nothing in it.
    return text.find_first_of("\r\n") == std::string_view::npos && unicodeLineEnd(text).empty();
}

const std::vector<std::string_view>& operationKeys() {
    // In the order of RecipeOperation's alternatives; add-spoil, an add-drop into the spoil list,
    // comes last.
    static const std::vector<std::string_view> keys{
        "change",        "add-drop",  "remove-drop",   "fill", "round",
        "replace",       "set-drop",  "correct-drops", "set",  "add-record",
        "remove-record", "set-lines", "add-spoil"};
    // operationName indexes this list by the variant index, so each entry's place must match its
    // alternative; add-spoil has no alternative of its own.
    return keys;
}

// Collects every mistake of a recipe instead of stopping at the first, so one run of `recipe
// check` shows the operator everything to mend.
class Reader {
  public:
    // The source name becomes the prefix of every line of the RecipeError.
    explicit Reader(std::string source) : source_(std::move(source)) {}

    void mistake(const toml::source_region& at, std::string message) {
        mistakes_.push_back({positionOf(at), std::move(message)});
    }
    bool failed() const { return !mistakes_.empty(); }
    // In the order of the text: a table's keys come back sorted by name, not by place.
    void throwIfFailed() {
        if (!failed())
            return;
        // The sort is stable, so two mistakes at the same place keep the order in which they were
        // found.
        std::stable_sort(mistakes_.begin(), mistakes_.end(), [](const auto& a, const auto& b) {
            return std::pair(a.at.line, a.at.column) < std::pair(b.at.line, b.at.column);
        });
        throw RecipeError(source_, std::move(mistakes_));
    }

    // Every key of `table` must be one of `allowed`; a stray one is named with what fits.
    void onlyKeys(const Fields& table, const std::vector<std::string_view>& allowed,
                  std::string_view where) {
        // Each unknown key is reported at the key itself. Example: "mul" in a change gives
        // "unknown key 'mul' in change (expected column, add, ... or adena-only)".
        for (const Fields::Item& item : table.items()) {
            bool known = false;
            for (std::string_view k : allowed)
                known = known || item.name == k;
            if (!known)
                mistake(item.key->source(), "unknown key '" + std::string(item.name) + "' in " +
                                                std::string(where) + " (expected " +
                                                joined(allowed) + ")");
        }
    }

    // The value of `node` when it has TOML's type for T; a mistake saying what was expected when
    // it has another.
    template <class T>
    std::optional<T> typed(const toml::node* node, std::string_view name, const char* expected) {
        // An absent key gives nullopt with no mistake, so optional keys stay silent; required keys
        // are checked separately by requiredText. The message is name plus expected, e.g. "note
        // must be a text in quotes".
        if (!node)
            return std::nullopt;
        if (const auto* v = node->as<T>())
            return v->get();
        mistake(node->source(), std::string(name) + expected);
        return std::nullopt;
    }
    std::optional<std::string> text(const toml::node* node, std::string_view name) {
        return typed<std::string>(node, name, " must be a text in quotes");
    }

    // A number as the CLI option would be given it: "5", "0.02".
    std::optional<std::string> number(const toml::node* node, std::string_view name) {
        if (!node)
            return std::nullopt;
        // An integer becomes its decimal text, so 5 gives "5".
        if (const auto* i = node->as_integer())
            return std::to_string(i->get());
        if (const auto* f = node->as_floating_point()) {
            const double v = f->get();
            // Only finite floats pass: v == v rules out NaN, and v - v == 0 rules out infinities
            // because inf - inf is NaN. NaN, infinity, texts and booleans all fall through to the
            // mistake.
            if (v == v && v - v == 0) {
                char buf[64];
                // to_chars without a format writes the shortest text that reads back to the same
                // double, so 0.02 gives "0.02"; 64 bytes hold any such text.
                const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
                return std::string(buf, end);
            }
        }
        mistake(node->source(), std::string(name) + " must be a number");
        return std::nullopt;
    }

    std::optional<std::int64_t> whole(const toml::node* node, std::string_view name,
                                      std::int64_t low, std::int64_t high) {
        if (!node)
            return std::nullopt;
        const auto* i = node->as_integer();
        // The bounds are inclusive, and a float such as 5.0 is refused because it is not an
        // integer.
        if (i && i->get() >= low && i->get() <= high)
            return i->get();
        mistake(node->source(), std::string(name) + " must be a whole number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
        return std::nullopt;
    }

    std::optional<bool> flag(const toml::node* node, std::string_view name) {
        return typed<bool>(node, name, " must be true or false");
    }

    // `count` numbers in brackets, or from `least` to `count` of them.
    std::optional<std::vector<std::string>> numbers(const toml::node* node, std::string_view name,
                                                    size_t least, size_t count) {
        if (!node)
            return std::nullopt;
        const auto* array = node->as_array();
        // Example: least 1 and count 3 read "1 to 3"; least 2 and count 2 read just "2".
        const std::string shape = least == count
                                      ? std::to_string(count)
                                      : std::to_string(least) + " to " + std::to_string(count);
        if (!array || array->size() < least || array->size() > count) {
            mistake(node->source(),
                    std::string(name) + " must be a list of " + shape + " numbers in brackets");
            return std::nullopt;
        }
        std::vector<std::string> out;
        for (const toml::node& element : *array) {
            auto n = number(&element, name);
            // The first bad element has already recorded its own mistake; the whole list is
            // dropped and the elements after it go unchecked.
            if (!n)
                return std::nullopt;
            out.push_back(*n);
        }
        return out;
    }

    // Texts in brackets: the conditions of an `after`, the lines of set-lines.
    std::vector<std::string> texts(const toml::node* node, std::string_view name) {
        std::vector<std::string> out;
        if (!node)
            return out;
        const auto* array = node->as_array();
        if (!array) {
            mistake(node->source(), std::string(name) + " must be a list of texts in brackets");
            return out;
        }
        // A non-text element records a mistake and is skipped, so the returned list can be
        // partial; an absent key gives an empty list with no mistake.
        for (const toml::node& element : *array)
            if (auto t = text(&element, name))
                out.push_back(*t);
        return out;
    }

    // A column as the CLI's --column takes it: a header key or a grid position.
    std::optional<std::string> column(const Fields& op, std::string_view opName,
                                      bool required = true) {
        const toml::node* node = op.get("column");
        if (!node) {
            if (required)
                mistake(op.source(), std::string(opName) + " needs a column");
            return std::nullopt;
        }
        // A non-negative integer becomes its decimal text as a grid position. Anything else goes
        // to text(), so a negative integer is reported as "column must be a text in quotes".
        if (const auto* i = node->as_integer(); i && i->get() >= 0)
            return std::to_string(i->get());
        return text(node, "column");
    }

    std::optional<std::string> requiredText(const Fields& op, std::string_view key,
                                            std::string_view opName) {
        const toml::node* node = op.get(key);
        // A missing key is reported at the operation's table; a present key of the wrong type is
        // reported at the value, by text().
        if (!node) {
            mistake(op.source(), std::string(opName) + " needs " + std::string(key));
            return std::nullopt;
        }
        return text(node, key);
    }

    std::optional<RecipeOperation> change(const Fields& op);
    std::optional<RecipeOperation> addDrop(const Fields& op, std::string_view key);
    std::optional<RecipeOperation> replace(const Fields& op);
    std::optional<RecipeOperation> lineOperation(const Fields& op, std::string_view key,
                                                 const toml::node& at, bool hasWhere);
    std::optional<RecipeStep> step(const Fields& table, size_t number);

  private:
    std::string source_;
    std::vector<RecipeError::Mistake> mistakes_;
};

// Like every operation reader, this returns a step even after recording mistakes. parseRecipe
// throws if any mistake was recorded, so a half-filled step never reaches a caller.
std::optional<RecipeOperation> Reader::change(const Fields& op) {
    onlyKeys(op, {"column", "add", "subtract", "multiply", "divide", "warp", "smart", "adena-only"},
             "change");
    ChangeStep step;
    const auto column = this->column(op, "change");
    step.column = column.value_or("");
    int chosen = 0;
    const std::pair<std::string_view, ChangeOption> ops[] = {{"add", ChangeOption::Add},
                                                             {"subtract", ChangeOption::Subtract},
                                                             {"multiply", ChangeOption::Multiply},
                                                             {"divide", ChangeOption::Divide},
                                                             {"warp", ChangeOption::Warp}};
    // Each present option overwrites the one before, so with two options the later one in this
    // list is kept; the count below still reports the mistake.
    for (const auto& [name, option] : ops) {
        const toml::node* node = op.get(name);
        if (!node)
            continue;
        ++chosen;
        step.dialog.option = option;
        if (option == ChangeOption::Warp) {
            if (auto v = numbers(node, "warp", 2, 2)) {
                step.dialog.from = (*v)[0];
                step.dialog.to = (*v)[1];
            }
        } else if (auto v = number(node, name)) {
            step.dialog.by = *v;
        }
    }
    if (chosen != 1)
        mistake(op.source(), "change needs exactly one of add, subtract, multiply, divide or warp");
    // smart is optional; giving it switches on smart mode with its two bounds, low then high.
    if (auto v = numbers(op.get("smart"), "smart", 2, 2)) {
        step.dialog.smart = true;
        step.dialog.low = (*v)[0];
        step.dialog.high = (*v)[1];
    }
    step.dialog.adenaOnly = flag(op.get("adena-only"), "adena-only").value_or(false);
    return step;
}

// AddDropSettings keeps its own defaults for min, max and chance when they are absent; the seed
// becomes 0 when absent.
std::optional<RecipeOperation> Reader::addDrop(const Fields& op, std::string_view key) {
    const std::string opName(key);
    onlyKeys(op, {"item", "min", "max", "chance", "kind", "clan", "min-level", "percent", "seed"},
             opName);
    AddDropStep step;
    AddDropSettings& s = step.settings;
    s.spoil = key == "add-spoil";
    s.item = requiredText(op, "item", opName).value_or("");
    for (auto [name, formula] :
         {std::pair{"min", &s.min}, std::pair{"max", &s.max}, std::pair{"chance", &s.chance}}) {
        // Example: min = [5, 2] is padded to {"5", "2", "0"}.
        if (auto v = numbers(op.get(name), name, 1, 3)) {
            // [V] is V + 0·L + 0·L², [V, A] is V + A·L + 0·L².
            v->resize(3, "0");
            *formula = {(*v)[0], (*v)[1], (*v)[2]};
        }
    }
    s.kind = text(op.get("kind"), "kind").value_or("");
    s.clan = text(op.get("clan"), "clan").value_or("");
    if (auto v = whole(op.get("min-level"), "min-level", 0, 1'000'000))
        s.minLevel = std::to_string(*v);
    const auto percent = whole(op.get("percent"), "percent", 0, 100);
    if (percent)
        s.percent = std::to_string(*percent);
    const auto seed = whole(op.get("seed"), "seed", 0, kLargestSeed);
    step.seed = static_cast<std::uint32_t>(seed.value_or(0));
    // A draw without a seed would give other files on every run: the recipe would no longer
    // describe its output.
    if (percent && *percent < 100 && !seed && !op.get("seed"))
        mistake(op.get("percent")->source(), "percent below 100 draws at random: " + opName +
                                                 " needs a seed so every run gives the same files");
    return step;
}

// Unless stated, whole-cell is false and match-case is true. The column is optional and stays
// empty when not given.
std::optional<RecipeOperation> Reader::replace(const Fields& op) {
    onlyKeys(op, {"find", "with", "column", "whole-cell", "match-case"}, "replace");
    ReplaceStep step;
    step.find.find = requiredText(op, "find", "replace").value_or("");
    step.with = requiredText(op, "with", "replace").value_or("");
    step.column = column(op, "replace", false).value_or("");
    step.find.wholeCell = flag(op.get("whole-cell"), "whole-cell").value_or(false);
    step.find.matchCase = flag(op.get("match-case"), "match-case").value_or(true);
    // An empty find is checked only when the key is present, because a missing find is already
    // reported by requiredText.
    if (op.get("find") && step.find.find.empty())
        mistake(op.get("find")->source(), "find must not be empty");
    return step;
}

// `at` is the operation's node, used to place mistakes about the step as a whole. hasWhere comes
// from the step's where list, so `where = []` counts as no where.
std::optional<RecipeOperation> Reader::lineOperation(const Fields& op, std::string_view key,
                                                     const toml::node& at, bool hasWhere) {
    if (key == "set") {
        onlyKeys(op, {"column", "value", "from"}, "set");
        SetStep set;
        set.column = column(op, "set").value_or("");
        set.value = requiredText(op, "value", "set").value_or("");
        set.from = requiredText(op, "from", "set").value_or("");
        // Without a where the step would set the cell of every record: not what a set is for.
        if (!hasWhere)
            mistake(at.source(), "set needs a where naming its record");
        return set;
    }
    if (key == "remove-record") {
        onlyKeys(op, {}, "remove-record");
        // Without a where every record would go.
        if (!hasWhere)
            mistake(at.source(), "remove-record needs a where naming its records");
        return RemoveRecordStep{};
    }
    // add-record and set-lines say where they stand with `after`; a where would be a second,
    // different answer.
    if (hasWhere)
        mistake(at.source(), std::string(key) + " names its place with after, not where");
    if (key == "add-record") {
        onlyKeys(op, {"text", "after"}, "add-record");
        AddRecordStep add;
        add.text = requiredText(op, "text", "add-record").value_or("");
        add.after = texts(op.get("after"), "after");
        // The text is one line of the file: a line end would make it two.
        if (op.get("text") && (add.text.empty() || !isOneLine(add.text)))
            mistake(op.get("text")->source(), "text must be one record line");
        return add;
    }
    onlyKeys(op, {"after", "from", "to"}, "set-lines");
    SetLinesStep lines;
    lines.after = texts(op.get("after"), "after");
    lines.from = texts(op.get("from"), "from");
    lines.to = texts(op.get("to"), "to");
    // Each missing key gets its own mistake. Only the texts of `to` are checked for line ends;
    // `from` is not checked.
    if (!op.get("from") || !op.get("to"))
        mistake(at.source(), "set-lines needs from and to");
    for (const std::string& line : lines.to)
        if (!isOneLine(line))
            mistake(op.get("to")->source(), "each text of to must be one line");
    return lines;
}

// `number` is the step's 1-based place in the text and appears in its messages and its title.
std::optional<RecipeStep> Reader::step(const Fields& table, size_t number) {
    std::vector<std::string_view> allowed{"note", "file", "where"};
    allowed.insert(allowed.end(), operationKeys().begin(), operationKeys().end());
    onlyKeys(table, allowed, "a step");
    RecipeStep step;
    step.number = number;
    step.at = positionOf(table.source());
    step.note = text(table.get("note"), "note").value_or("");
    const toml::node* file = table.get("file");
    // The expected names are written out here, so they must be kept in step with recipeFileKinds.
    if (!file) {
        mistake(table.source(), "step " + std::to_string(number) + " needs a file (expected " +
                                    joined({"npcdata", "itemdata", "petdata", "skilldata"}) + ")");
    } else if (auto name = text(file, "file")) {
        step.file = *name;
        bool known = false;
        for (const std::string& k : recipeFileKinds())
            known = known || k == *name;
        if (!known)
            mistake(file->source(), "unknown file '" + *name + "' (expected " +
                                        joined({"npcdata", "itemdata", "petdata", "skilldata"}) +
                                        ")");
    }
    if (const toml::node* where = table.get("where")) {
        const auto* array = where->as_array();
        if (!array)
            mistake(where->source(), "where must be a list of conditions in brackets");
        else
            for (const toml::node& c : *array)
                if (auto t = text(&c, "a condition of where"))
                    step.where.push_back(*t);
    }
    std::vector<std::string_view> found;
    for (std::string_view k : operationKeys())
        if (table.get(k))
            found.push_back(k);
    // With no operation or more than one, the step is dropped. The recorded mistake still makes
    // the parse throw, so no recipe comes back without that step.
    if (found.size() != 1) {
        mistake(table.source(), "step " + std::to_string(number) +
                                    " needs exactly one operation (" + joined(operationKeys()) +
                                    ")" +
                                    (found.empty() ? std::string() : ", not " + joined(found)));
        return std::nullopt;
    }
    const toml::node& opNode = *table.get(found[0]);
    const toml::table* opTable = opNode.as_table();
    if (!opTable) {
        mistake(opNode.source(), std::string(found[0]) +
                                     " must be a table: " + std::string(found[0]) + " = { ... }");
        return std::nullopt;
    }
    const bool npcOnly = found[0] == "add-drop" || found[0] == "add-spoil" ||
                         found[0] == "remove-drop" || found[0] == "set-drop" ||
                         found[0] == "correct-drops";
    // The check is skipped when the file is empty, because a missing or mistyped file has already
    // been reported.
    if (npcOnly && !step.file.empty() && step.file != "npcdata")
        mistake(opNode.source(), std::string(found[0]) + " works on npcdata only");
    const Fields op(*opTable);
    std::optional<RecipeOperation> operation;
    if (found[0] == "change") {
        operation = change(op);
    } else if (found[0] == "add-drop" || found[0] == "add-spoil") {
        operation = addDrop(op, found[0]);
    } else if (found[0] == "set-drop") {
        onlyKeys(op, {"item", "min", "max", "chance", "group"}, "set-drop");
        SetDropStep set;
        set.change.item = requiredText(op, "item", "set-drop").value_or("");
        set.change.min = this->number(op.get("min"), "min");
        set.change.max = this->number(op.get("max"), "max");
        set.change.chance = this->number(op.get("chance"), "chance");
        // group must be from 1 to 1,000,000; an absent or refused group becomes 0.
        set.change.group =
            static_cast<size_t>(whole(op.get("group"), "group", 1, 1'000'000).value_or(0));
        if (!op.get("min") && !op.get("max") && !op.get("chance"))
            mistake(opNode.source(), "set-drop needs min, max or chance");
        operation = set;
    } else if (found[0] == "correct-drops") {
        onlyKeys(op, {}, "correct-drops");
        operation = CorrectDropsStep{};
    } else if (found[0] == "remove-drop") {
        onlyKeys(op, {"item"}, "remove-drop");
        operation = RemoveDropStep{requiredText(op, "item", "remove-drop").value_or("")};
    } else if (found[0] == "fill") {
        onlyKeys(op, {"column", "text"}, "fill");
        FillStep fill;
        fill.column = column(op, "fill").value_or("");
        fill.text = requiredText(op, "text", "fill").value_or("");
        operation = fill;
    } else if (found[0] == "set" || found[0] == "add-record" || found[0] == "remove-record" ||
               found[0] == "set-lines") {
        // Each of these four must agree with the step's where, so the reader is told whether a
        // where was given.
        operation = lineOperation(op, found[0], opNode, !step.where.empty());
    } else if (found[0] == "round") {
        onlyKeys(op, {"column"}, "round");
        operation = RoundStep{column(op, "round").value_or("")};
    } else {
        // After the branches above, replace is the only key of operationKeys left.
        operation = replace(op);
    }
    // Each reader returns a value even when it records mistakes, so the optional is always filled
    // here.
    step.operation = std::move(*operation);
    return step;
}

} // namespace

// The base class is built before mistakes_, so the lambda reads `mistakes` before it is moved
// from. Each mistake gives one line, "source:line:column: message".
RecipeError::RecipeError(const std::string& source, std::vector<Mistake> mistakes)
    : ExpectedProblem([&] {
          std::string text;
          for (const Mistake& m : mistakes)
              text += (text.empty() ? "" : "\n") + source + ":" + std::to_string(m.at.line) + ":" +
                      std::to_string(m.at.column) + ": " + m.message;
          return text;
      }()),
      mistakes_(std::move(mistakes)) {}

std::string RecipeStep::title() const {
    // Example: step 3 with note "raise hp" gives "step 3 (raise hp)"; with no note it gives "step
    // 3".
    return "step " + std::to_string(number) + (note.empty() ? "" : " (" + note + ")");
}

const std::vector<std::string>& recipeFileKinds() {
    static const std::vector<std::string> kinds{"npcdata", "itemdata", "petdata", "skilldata"};
    return kinds;
}

// Every kind other than these three maps to Npc, which includes npcdata itself and any unknown
// name.
RecordFormat recipeFileFormat(std::string_view kind) {
    if (kind == "itemdata")
        return RecordFormat::Item;
    if (kind == "petdata")
        return RecordFormat::Pet;
    if (kind == "skilldata")
        return RecordFormat::Skill;
    return RecordFormat::Npc;
}

bool changesLines(const RecipeOperation& operation) {
    // True for the three operations that add, remove or rewrite whole lines rather than cells.
    return std::holds_alternative<AddRecordStep>(operation) ||
           std::holds_alternative<RemoveRecordStep>(operation) ||
           std::holds_alternative<SetLinesStep>(operation);
}

std::string_view operationName(const RecipeOperation& operation) {
    // AddDropStep stands for both add-drop and add-spoil, so its index alone would always name
    // add-drop.
    if (const auto* add = std::get_if<AddDropStep>(&operation); add && add->settings.spoil)
        return "add-spoil";
    return operationKeys()[operation.index()];
}

Recipe parseRecipe(std::string_view text, const std::string& source) {
    Reader reader(source);
    toml::table root;
    // Runs on the raw text before the TOML parser sees it.
    refuseDeepToml(text, source);
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        // A parse error leaves no tree to check further, so it is thrown at once as the recipe's
        // only mistake.
        reader.mistake(e.source(), std::string(e.description()));
        reader.throwIfFailed();
    }
    reader.onlyKeys(Fields(root), {"recipe", "step"}, "the recipe");
    const toml::node* version = root.get("recipe");
    if (!version)
        reader.mistake(root.source(), "the recipe needs its format version first: recipe = 1");
    else if (const auto* v = version->as_integer(); !v || v->get() != 1)
        reader.mistake(version->source(), "recipe must be 1, the only format version there is");
    Recipe recipe;
    if (const toml::node* steps = root.get("step")) {
        const auto* array = steps->as_array();
        if (!array || !array->is_array_of_tables()) {
            reader.mistake(steps->source(), "steps are written [[step]], one table each");
        } else {
            // Steps are numbered from 1 in the order of the text; as_table cannot be null after
            // the is_array_of_tables check.
            size_t number = 0;
            for (const toml::node& node : *array)
                if (auto step = reader.step(Fields(*node.as_table()), ++number))
                    recipe.steps.push_back(std::move(*step));
        }
    }
    // Every step that was dropped recorded a mistake, so a recipe that gets past this line holds
    // every step of the text.
    reader.throwIfFailed();
    return recipe;
}

Recipe readRecipeFile(const std::string& path) {
    // The path is also the source name, so every mistake is reported as path:line:column.
    if (!fileExists(path))
        throw ExpectedProblem("No such file: " + path);
    return parseRecipe(readFileBytes(path), path);
}

} // namespace aethrian

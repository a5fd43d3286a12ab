/*
 * Runs the program's readers, writers and commands on raw fuzzer bytes and aborts through require
 * when a stated property fails. Each check takes a byte buffer; several split it, reading the
 * first byte or two as option bits, or cutting the rest into halves or quarters for two files or a
 * file and its edits. The checks drive decoding, table load and save, drop lists, compares,
 * side-file readers, PHP export, the CLI, merges, conditions, recipes, lint configuration and
 * record rewrites. OperationError and ExpectedProblem are mostly treated as acceptable refusals,
 * but some checks also require that a refusal leaves nothing behind or names a place in the text.
 * targets() pairs each fuzz target name with its check function.
 */
#include "fuzzchecks.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "checks/pch.h"
#include "checks/presence.h"
#include "checks/sidetext.h"
#include "checks/skilltools.h"
#include "cli/command.h"
#include "editing/recordedits.h"
#include "editing/removedrop.h"
#include "editing/valuechange.h"
#include "generators/clientdump.h"
#include "lint/lintconfig.h"
#include "rates/compare.h"
#include "rates/listratio.h"
#include "recipes/recipe.h"
#include "recipes/recipewrite.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/celllaw.h"
#include "records/document/skilltable.h"
#include "records/document/tableio.h"
#include "records/table/droplist.h"
#include "records/text/textfile.h"
#include "vcs/merge.h"
#include "vcs/recorddiff.h"
#include "vcs/recordunits.h"
#include "vcs/textform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>

#include <unistd.h>

namespace aethrian::fuzz {

namespace {

// Prints which invariant broke and aborts, so the fuzzer records the input as a crash instead of
// carrying on.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A view over the caller's buffer, not a copy, so it is only valid while `data` lives.
std::string_view bytes(const std::uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// No cell holds a line break, and none but the Name (the text between the brackets, whatever
// it holds) a TAB.
void noLineBreaksOrTabs(const Table& t) {
    // Column 1 is the Name, the one column allowed a TAB; every other column is checked for TAB as
    // well as CR and LF.
    for (const auto& row : t.rows())
        for (size_t c = 0; c < row.size(); ++c)
            require(row[c].find_first_of(c == 1 ? "\r\n" : "\t\r\n") == std::string::npos,
                    "a cell holds TAB, CR or LF");
}

// A value a reader takes from a line lies inside that line and holds no line break.
void insideLine(std::string_view part, std::string_view line) {
    // An empty result carries no position worth checking, so the pointer bounds test is applied
    // only to non-empty views.
    if (part.empty())
        return;
    // The test compares pointers, so a reader must return a view into `line` itself; a copy
    // holding equal text would fail here.
    require(part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size(),
            "a reader returned text outside its line");
    require(part.find_first_of("\r\n") == std::string_view::npos, "a reader returned a line break");
}

void noLineBreaks(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        require(l.find_first_of("\r\n") == std::string::npos, "an output line holds CR or LF");
}

} // namespace

// Checks that decoding gives valid UTF-8, that the record, pane and side-file splits agree and
// hold no line breaks, and that the encoded bytes map line for line onto the decoded text.
void checkDecode(const std::uint8_t* data, size_t size) {
    const DecodedText decoded = decodeText(bytes(data, size));
    require(isValidUtf8(decoded.text), "decoded text is not UTF-8");
    const TextLines lines = splitRecordLines(decoded.text);
    for (size_t i = 0; i < lines.size(); ++i)
        require(lines[i].find_first_of("\r\n") == std::string_view::npos,
                "a record line holds CR or LF");
    // The pane form must use CR LF pairs only: the loop fails on any LF without a CR before it and
    // any CR without an LF after it.
    const std::string pane = toPaneText(decoded.text);
    for (size_t i = 0; i < pane.size(); ++i) {
        if (pane[i] == '\n')
            require(i > 0 && pane[i - 1] == '\r', "a pane LF without CR");
        if (pane[i] == '\r')
            require(i + 1 < pane.size() && pane[i + 1] == '\n', "a pane CR without LF");
    }
    const std::vector<std::string_view> paneLineViews = paneLines(pane);
    for (std::string_view line : paneLineViews)
        require(line.find_first_of("\r\n") == std::string_view::npos, "a pane line holds CR or LF");
    // The CLI and the checks split side files without the CR LF copy: the same lines.
    require(splitPaneLines(decoded.text) == paneLineViews,
            "side-file lines differ from the pane's");
    // Encoding and decoding again gives the same text.
    require(decodeText(encodeUtf16LE(decoded.text, true)).text == decoded.text,
            "UTF-16 round trip");
    // A recipe copies the lines it leaves alone from the bytes: they must be the decoded lines,
    // one after the other, the line ends between them.
    const std::string_view raw = bytes(data, size);
    // Each place gives a line's start offset in the raw bytes, the length of its text and the
    // length of its line end.
    const std::vector<EncodedLine> places = splitEncodedRecordLines(raw, decoded.encoding);
    require(places.size() == lines.size(), "the file's bytes hold another number of lines");
    // Bytes before the first line are skipped by starting at its begin; with no lines, `at` starts
    // at the end so the final check passes. Example: "a\r\nb" gives {0,1,2} and {3,1,0}, so `at`
    // goes 0 to 3 to 4, which is raw.size().
    size_t at = places.empty() ? raw.size() : places.front().begin;
    for (const EncodedLine& place : places) {
        require(place.begin == at, "a gap or an overlap between the lines of the bytes");
        at = place.begin + place.text + place.end;
    }
    require(at == raw.size(), "the lines of the bytes end before the file");
}

namespace {

// Takes the string by value and returns the changed copy, leaving the caller's text as it was.
std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The first line of `lines` that holds `c` (1-based), 0 when none does.
size_t firstLineHolding(const TextLines& lines, char c) {
    // Returns i + 1 so that 0 can mean no line holds the character.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(c) != std::string_view::npos)
            return i + 1;
    return 0;
}

// Loads, saves and reloads `text`; the texts of the three stages, for comparing two runs.
std::string loadSaveReload(const std::string& text, const RecordMarks& kind, size_t* nulLine) {
    Table table;
    const LoadReport report = LoadTable(splitRecordLines(text), kind, table);
    // nulLine is optional; the plain run passes null because only the NUL run has a first NUL line
    // to report.
    if (nulLine)
        *nulLine = report.nulLine;
    noLineBreaksOrTabs(table);
    // Saved with ',' as the divider and decoded back to text, so the reload reads exactly what a
    // save would write.
    const std::string saved = decodeText(EncodeTable(table, kind, ',')).text;
    Table again;
    LoadTable(splitRecordLines(saved), kind, again);
    noLineBreaksOrTabs(again);
    // Saving and reloading must keep the number of records.
    require(again.recordCount() == table.recordCount(),
            "a saved table reloads with another row count");
    return dumpTable(table) + '\x1F' + saved + '\x1F' + dumpTable(again);
}

} // namespace

namespace {

// The bytes as a cell of each head column and a field and drop list of a small NPC table: what
// the cell law lets in comes back from a save and a load (a comma as "."), and what it refuses is
// named with a reason.
void checkCellLaw(std::string_view text) {
    // A one-record NPC table built from a literal line, widened to 22 columns so that column 21, a
    // drop list column, exists.
    Table table;
    LoadTable(splitRecordLines("npc_begin\tt\t1\t[n]\tlevel=1\tlist={}\tnpc_end"), kNpcMarks,
              table);
    table.setColCount(22);
    for (size_t c : {kNameColumn, kTypeColumn, kIdColumn, size_t{4}, size_t{21}}) {
        // An empty problem means the cell law accepts the text for this column; a refusal ends the
        // test for that column.
        const std::string problem = cellProblem(table, RecordFormat::Npc, c, table.cell(1, c), text,
                                                CellWrites::WholeCells);
        if (!problem.empty())
            continue;
        Table written = table;
        written.setCell(1, c, std::string(text));
        Table back;
        // Encoded and decoded with ',' as the divider, then loaded again as NPC records.
        LoadTable(splitRecordLines(decodeText(EncodeTable(written, kNpcMarks, ',')).text),
                  kNpcMarks, back);
        // The reloaded cell must equal dotAdd of the input with ',', the form a save and load are
        // expected to give for an accepted cell.
        require(back.recordCount() == 1 && back.cell(1, c) == dotAdd(text, ','),
                "a cell the law let in did not come back from a save and a load");
    }
}

// The bytes as clipboard text: read as cells a table can hold or refused as a whole; a block of
// such cells copied reads back cell for cell.
void checkClipboard(std::string_view text) {
    CellBlock block;
    try {
        // A refused clipboard text has nothing further to check.
        block = parseTsv(text);
    } catch (const ExpectedProblem&) {
        return;
    }
    size_t width = 0;
    for (const auto& row : block) {
        // Rows may have different lengths; width is the longest, used to size the table.
        width = std::max(width, row.size());
        for (const std::string& cell : row)
            require(fitsInCell(cell), "the clipboard reader let in a cell a table cannot hold");
    }
    // Empty blocks and blocks wider or taller than 64 are skipped, which keeps each run small.
    if (block.empty() || width > 64 || block.size() > 64)
        return;
    Table table;
    table.setColCount(width);
    std::vector<size_t> rows, cols;
    for (const auto& row : block) {
        // Each row index is recorded so the copy covers exactly the rows just appended.
        table.appendRow(row);
        rows.push_back(table.rowCount() - 1);
    }
    for (size_t c = 0; c < width; ++c)
        cols.push_back(c);
    // A table row holds `width` cells, so a short clipboard row reads back padded with empty
    // cells; the expected block is padded the same way.
    CellBlock padded = block;
    for (auto& row : padded)
        row.resize(width);
    // Copying every appended row and column as TSV and parsing it again must give the padded
    // block.
    require(parseTsv(blockAsTsv(table, rows, cols)) == padded,
            "a copied block does not read back cell for cell");
}

} // namespace

// Checks that NULs load and save like ordinary characters, then runs the cell-law and clipboard
// checks on the raw bytes.
void checkTable(const std::uint8_t* data, size_t size) {
    // A NUL is an ordinary character of its line: the text with every '5' made a NUL (no marker
    // holds a '5') loads, saves and reloads exactly as the text itself, NUL for '5'.
    const std::string text = replaced(decodeText(bytes(data, size)).text, '\0', '5');
    const std::string withNuls = replaced(text, '5', '\0');
    // The load must report this line as holding the first NUL: the 1-based first line with a '5',
    // or 0 when none has one.
    const size_t expectedNulLine = firstLineHolding(splitRecordLines(text), '5');
    for (const RecordMarks* kind : {&kNpcMarks, &kItemMarks}) {
        const std::string plain = loadSaveReload(text, *kind, nullptr);
        size_t nulLine = 0;
        const std::string nul = loadSaveReload(withNuls, *kind, &nulLine);
        // Turning the NULs back into '5' must give exactly the plain run's three stages.
        require(replaced(nul, '\0', '5') == plain, "a NUL changed how a table loads or saves");
        require(nulLine == expectedNulLine, "the load named another line as holding the first NUL");
    }
    checkCellLaw(bytes(data, size));
    checkClipboard(bytes(data, size));
}

// Needs two option bytes; anything shorter is skipped.
void checkDropList(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return;
    ChangeSettings s;
    // The first byte picks one of four options and a factor from 1 to 7; for example, 10 gives
    // option 2 and factor 4.
    s.option = static_cast<ChangeOption>(data[0] % 4);
    s.factor = 1 + data[0] % 7;
    // Bits 0, 1 and 2 of the second byte set smart, adena only, and '.' instead of ',' as the
    // divider.
    s.smart = data[1] & 1;
    s.low = 0.1L;
    s.high = 1000;
    s.adenaOnly = data[1] & 2;
    s.divider = data[1] & 4 ? '.' : ',';
    const std::string_view text = bytes(data + 2, size - 2);
    const std::vector<DropEntry> entries = scanDropEntries(text);
    if (!entries.empty()) {
        // Removing an item leaves no entry of that name, or refuses the list as it is.
        const std::string item(entries[data[0] % entries.size()].name);
        try {
            const RemovedDrops cut = removeDropEntries(text, item);
            // If nothing was removed, the returned cell must be the input unchanged.
            require(cut.entries > 0 || cut.cell == text, "remove-drop changed a list it left");
            for (const DropEntry& e : scanDropEntries(cut.cell))
                require(e.name != item || cut.entries == 0, "remove-drop left its item behind");
        } catch (const OperationError&) {
        }
    }
    // What reads as a drop list holds the entries the scan finds.
    if (const auto shape = dropListShape(text))
        require(scanDropEntries(text).size() == shape->entries,
                "a list that reads as one holds other entries than the scan finds");
    VectorLog log;
    for (auto rewrite : {rewriteFlatList, rewriteGroupedList, rewriteNumeric}) {
        try {
            const std::string out = rewrite(text, s, "1", log);
            // A rewrite may carry TAB or a line break over only when the input already had one; it
            // must never add one.
            require(fitsInCell(out) || !fitsInCell(text),
                    "a rewrite made up a TAB or a line break");
        } catch (const OperationError&) {
        }
    }
    // Splits the text in half as two lists for the ratio; only a crash or an unexpected exception
    // counts as a failure here.
    const size_t half = text.size() / 2;
    try {
        listRatioText(text.substr(0, half), text.substr(half), s.divider);
    } catch (const OperationError&) {
    }
}

// The two halves are decoded as two record files and compared with each of the NPC, item and skill
// comparers.
void checkCompare(const std::uint8_t* data, size_t size) {
    const std::string_view all = bytes(data, size);
    const size_t half = all.size() / 2;
    const TextLines first = splitRecordLines(decodeText(all.substr(0, half)).text);
    const TextLines second = splitRecordLines(decodeText(all.substr(half)).text);
    for (const CompareMember* m : {&kNpcCompare, &kItemCompare, &kSkillCompare}) {
        CompareOptions o;
        // The parity of the input size switches xRate on or off.
        o.xRate = size % 2;
        o.showMissing = true;
        CompareResult r;
        try {
            compareRecords(*m, first, &second, o, r);
        } catch (const OperationError&) {
        }
        // The grid is checked even after an OperationError, so a refused compare must still leave
        // no TAB, CR or LF in its cells.
        noLineBreaksOrTabs(r.grid);
    }
}

void checkSideFiles(const std::uint8_t* data, size_t size) {
    // First half: a record file read both ways; second half: the other side's pane text.
    const std::string_view all = bytes(data, size);
    const size_t half = all.size() / 2;
    const TextLines records = splitRecordLines(decodeText(all.substr(0, half)).text);
    const std::string pane = toPaneText(decodeText(all.substr(half)).text);
    const PaneLines lines = paneLines(pane);
    // Each side-file reader must return a part of the line it was given, without line breaks.
    for (std::string_view line : lines) {
        insideLine(pchName(line), line);
        insideLine(pchIdentifier(line), line);
        for (std::string_view key : bracketKeys(line))
            insideLine(key, line);
        insideLine(npcposName(line), line);
        insideLine(npcposNameWindowed(line), line);
        insideLine(grpEntry(line, "name"), line);
        insideLine(idEntry(line), line);
        insideLine(skillIdText(line), line);
        insideLine(skillLevelText(line), line);
        insideLine(skillNameText(line), line);
        insideLine(skillPchName(line), line);
    }
    Table npc;
    Table items;
    // The same lines load once as NPC records and once as item records, so every check gets a
    // table of the kind it expects.
    LoadTable(records, kNpcMarks, npc);
    LoadTable(records, kItemMarks, items);
    VectorLog log;
    checkItemsExist(npc, items, log);
    checkItemsNotDropped(items, npc, log);
    // On a blank side text, each of the three checks must throw ExpectedProblem and log nothing;
    // otherwise the full set runs.
    if (isBlankText(lines)) {
        // A blank side text is refused before anything is logged.
        const size_t logged = log.lines.size();
        for (const auto& check : std::initializer_list<std::function<void()>>{
                 [&] { checkNpcgrp(npc, lines, log); },
                 [&] { checkPchPresence(items, PchKind::Item, lines, log); },
                 [&] { comparePch(lines, lines, log); }}) {
            bool refused = false;
            try {
                check();
            } catch (const ExpectedProblem&) {
                refused = true;
            }
            // Fails if a check returns normally or writes any log line before refusing.
            require(refused && log.lines.size() == logged, "a blank side text was not refused");
        }
    } else {
        checkMonstersExist(lines, npc, log);
        checkNpcposNpcs(lines, npc, log);
        checkNpcgrp(npc, lines, log);
        checkNpcname(npc, lines, log);
        checkItemname(items, lines, log);
        checkMergedGrp(items, lines, lines, lines, log);
        checkPchPresence(npc, PchKind::Npc, lines, log);
        checkPchPresence(items, PchKind::Item, lines, log);
        comparePch(lines, lines, log);
    }
    std::vector<std::string> generated;
    try {
        // Generation may refuse with OperationError; whatever it produced before that is still
        // checked below.
        generatePch(npc, PchKind::Npc, generated, log);
    } catch (const OperationError&) {
    }
    noLineBreaks(log.lines);
    noLineBreaks(generated);
    // Each callback is set to do nothing, so the skill tools can report progress without writing
    // output.
    SkillToolOutput out;
    out.message = [](const std::string&) {};
    out.result = [](const std::string&) {};
    out.progress = [](size_t, size_t) {};
    for (SkillPane p : {SkillPane::Skilldata, SkillPane::Skillname}) {
        try {
            const std::vector<std::string> sorted = sortSkillLines(lines, p, out, "lines");
            // Sorting may reorder lines but must return exactly as many as it was given.
            require(sorted.size() == lines.size(), "the skill sort lost or made up lines");
        } catch (const OperationError&) {
        } catch (const ExpectedProblem&) {
            // ExpectedProblem is accepted only when the whole text is blank.
            require(isBlankText(lines), "the skill sort refused a text");
        }
    }
    // The lines are split at the middle so the find tools get two texts to search against each
    // other.
    const size_t mid = lines.size() / 2;
    // Iterator offsets are cast to long for the signed iterator arithmetic.
    const PaneLines front(lines.begin(), lines.begin() + static_cast<long>(mid));
    const PaneLines back(lines.begin() + static_cast<long>(mid), lines.end());
    for (auto find : {findInSkillPch, findInSkillLines}) {
        try {
            find(front, back, out, "front", "back");
        } catch (const OperationError&) {
        } catch (const ExpectedProblem&) { // a half of blank lines
            // Refusing is accepted only when one of the halves is entirely blank.
            require(isBlankText(front) || isBlankText(back), "a skill find refused a text");
        }
    }
}

// One PHP double-quoted string literal from `at`, read as PHP reads it. The export escapes only
// "\\", "\"" and "$"; any other backslash or a bare "$" would make PHP read something else than
// the cell (an escape sequence, a variable), and an unescaped quote would end the string early.
std::string phpString(std::string_view line, size_t& at) {
    // `at` must point at the opening quote; on return it points just past the closing quote.
    // Example: "a\$b" returns a$b.
    require(at < line.size() && line[at] == '"', "a PHP value does not start with a quote");
    std::string value;
    for (++at;; ++at) {
        require(at < line.size(), "a PHP string is not closed");
        const char c = line[at];
        if (c == '"') {
            ++at;
            return value;
        }
        // A bare $ is refused; an escaped one is consumed by the backslash branch below.
        require(c != '$', "a PHP string holds an unescaped $");
        // A backslash must be followed by one of \, " or $; the escaped character becomes part of
        // the value.
        if (c == '\\') {
            require(at + 1 < line.size() &&
                        std::string_view("\\\"$").find(line[at + 1]) != std::string_view::npos,
                    "a PHP string holds an escape the export does not write");
            ++at;
        }
        value += line[at];
    }
}

// Consumes literal syntax at `at`, failing when the line differs there.
void skipText(std::string_view line, size_t& at, std::string_view text) {
    require(line.substr(at, text.size()) == text, "a PHP line differs from the export's syntax");
    at += text.size();
}

// Round trip: every exported line parses as PHP source of one array assignment, and each value,
// unescaped, is the text the export takes from its cell.
void checkPhpRoundTrip(const Table& table, PhpExport kind, long long firstId, char divider,
                       const std::vector<std::string>& out) {
    // Line i belongs to table row i + 1 and must assign the array to id firstId + i.
    const std::vector<PhpPair>& pairs = phpPairs(kind);
    for (size_t i = 0; i < out.size(); ++i) {
        const std::string_view line = out[i];
        const size_t r = i + 1;
        size_t at = 0;
        skipText(line, at,
                 "    $rs[" + std::to_string(firstId + static_cast<long long>(i)) + "] = array(");
        for (size_t k = 0; k < pairs.size(); ++k) {
            const PhpPair& p = pairs[k];
            // Pairs are separated by ", ", except before pair 44 of a Weapon line, where the
            // expected separator is a comma alone.
            if (k > 0)
                skipText(line, at, kind == PhpExport::Weapon && k == 44 ? "," : ", ");
            require(phpString(line, at) == p.key, "a PHP key differs");
            skipText(line, at, " => ");
            // A pair whose column lies beyond the table is compared against an empty cell.
            const std::string cell =
                p.column < table.colCount() ? table.cell(r, p.column) : std::string();
            switch (p.form) {
            case PhpForm::Fixed:
                require(phpString(line, at) == p.fixed, "a fixed PHP value differs");
                break;
            case PhpForm::Raw:
                require(phpString(line, at) == cell, "a PHP value differs from its cell");
                break;
            case PhpForm::Rounded:
                // A Rounded value is the cell read as a number with the divider and written as a
                // whole number.
                require(phpString(line, at) == formatWhole(readNumber(cell, divider), divider),
                        "a rounded PHP value differs");
                break;
            case PhpForm::Bracket:
                require(phpString(line, at) == bracketStripped(cell),
                        "a PHP value differs from its cell");
                break;
            case PhpForm::Brace:
                require(phpString(line, at) == bracketStripped(cell, '{', '}'),
                        "a PHP value differs from its cell");
                break;
            // An Array value is a nested array whose keys are "0", "1", and so on, and whose
            // values are phpArrayEntries of the cell, in order.
            case PhpForm::Array: {
                const std::vector<std::string> entries = phpArrayEntries(cell);
                skipText(line, at, "array(");
                for (size_t e = 0; e < entries.size(); ++e) {
                    if (e > 0)
                        skipText(line, at, ", ");
                    require(phpString(line, at) == std::to_string(e), "a PHP array key differs");
                    skipText(line, at, " => ");
                    require(phpString(line, at) == entries[e],
                            "a PHP array entry differs from its cell");
                }
                skipText(line, at, ")");
                break;
            }
            }
        }
        skipText(line, at, ");");
        // Nothing may follow the closing ");" of the line.
        require(at == line.size(), "a PHP line goes on after its end");
    }
}

// The first byte holds options and the rest is dump text.
void checkDumpExport(const std::uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const TextLines lines = splitRecordLines(decodeText(bytes(data + 1, size - 1)).text);
    std::vector<std::string_view> views;
    for (size_t i = 0; i < lines.size(); ++i)
        views.push_back(lines[i]);
    // Bit 0 picks '.' or ','; bit 2 picks a first ID near the top of long long. For example, byte
    // 12 gives max - 1, byte 6 gives max, and byte 3 gives 3.
    const char divider = data[0] & 1 ? '.' : ',';
    // Small first IDs, and first IDs at the end of the 64-bit range, where the rows must not wrap.
    const long long firstId = data[0] & 4 ? std::numeric_limits<long long>::max() - (data[0] >> 3)
                                          : static_cast<long long>(data[0] % 4);
    for (const DumpMarks* marks : {&kItemDumpMarks, &kItemNameDumpMarks}) {
        Table table;
        // The same lines load with each of the two dump mark sets.
        LoadClientDump(views, *marks, table);
        for (const auto& row : table.rows())
            for (const std::string& cell : row) {
                require(cell.find_first_of("\t\r\n") == std::string::npos,
                        "a dump cell holds TAB, CR or LF");
                // These calls only exercise the parsers on every cell; their results are not used.
                bracketStripped(cell);
                phpArray(cell);
            }
        for (PhpExport kind : {PhpExport::Weapon, PhpExport::EtcItem, PhpExport::ItemName}) {
            std::vector<std::string> out;
            try {
                exportPhp(table, kind, firstId, divider, out);
            } catch (const OperationError&) {
            } catch (const ExpectedProblem&) {
                // A refused export must write no lines.
                require(out.empty(), "a refused first ID exported lines");
                const auto room = static_cast<unsigned long long>(
                    std::numeric_limits<long long>::max() - firstId);
                // Refusal is allowed only when the first ID is positive and the room left below
                // long long's max is smaller than rowCount() - 2.
                require(firstId > 0 && room < table.rowCount() - 2,
                        "a first ID with room for every row was refused");
            }
            // Runs after either path; when the export was refused, `out` is empty and the round
            // trip has no lines to check.
            noLineBreaks(out);
            checkPhpRoundTrip(table, kind, firstId, divider, out);
        }
    }
}

// The first byte picks a command and the divider; the rest of the bytes become the input file.
void checkCli(const std::uint8_t* data, size_t size) {
    if (size < 1)
        return;
    namespace fs = std::filesystem;
    // One scratch folder per process, removed when the process ends.
    struct Scratch {
        // The process id in the folder name keeps parallel fuzzer processes from sharing a folder.
        fs::path path =
            fs::temp_directory_path() / ("aethrian-fuzz-cli-" + std::to_string(::getpid()));
        Scratch() { fs::create_directories(path); }
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    // Static, so the folder is made on the first call and removed by the destructor when the
    // process exits.
    static const Scratch scratch;
    const fs::path& dir = scratch.path;
    const std::string in = (dir / "in.txt").string();
    const std::string out = (dir / "out.txt").string();
    std::error_code ec;
    // Clears any output left by the previous input, so the existence check below reflects this run
    // only.
    fs::remove(out, ec);
    {
        // Scoped so the stream is closed and the bytes written before the CLI reads the file.
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    // Commands that read one file and, where they write, write `out`.
    static const std::vector<std::vector<std::string>> lines{
        {"rates", "IN"},
        {"compare", "npc", "IN", "IN", "--x-rate", "--show-missing"},
        {"compare", "item", "IN", "--only-differences"},
        {"compare", "skill", "IN", "IN"},
        {"convert", "npc", "IN", "-o", "OUT"},
        {"convert", "pet", "IN", "-o", "OUT"},
        {"change", "IN", "--column", "20", "--multiply", "2", "--smart", "0.5", "100", "-o", "OUT"},
        {"change", "IN", "--column", "22", "--divide", "3", "--adena-only", "-o", "OUT"},
        {"change", "IN", "--column", "4", "--warp", "3", "10", "-o", "OUT"},
        {"add-drop", "IN", "--item", "adena", "--seed", "7", "-o", "OUT"},
        {"sort", "IN", "--kind", "npc", "--column", "3", "-o", "OUT"},
        {"sort", "IN", "--kind", "item", "--column", "1", "-o", "OUT"},
        {"round", "IN", "--column", "4", "-o", "OUT"},
        {"check", "duplicates", "npc", "IN"},
        {"check", "drop-numbers", "IN"},
        {"check", "npcpos", "IN", "IN"},
        {"pch", "generate", "item", "IN", "-o", "OUT"},
        {"pch", "compare", "IN", "IN"},
        {"export-php", "weapongrp", "IN", "--first-id", "1"},
        {"skills", "sort", "skilldata", "IN", "-o", "OUT"},
        {"skills", "find", "grp", "IN", "IN"},
        {"duals", "IN", "--main", "1", "--second", "2", "--id", "9", "-o", "OUT"},
    };
    // Picks the command by the first byte modulo the table size; for example, 23 picks index 1,
    // the npc compare.
    std::vector<std::string> args = lines[data[0] % lines.size()];
    for (std::string& a : args)
        a = a == "IN" ? in : a == "OUT" ? out : a;
    // With the high bit set, "--divider ." is put before the command's own arguments.
    if (data[0] & 0x80)
        args.insert(args.begin(), {"--divider", "."});
    std::ostringstream stdoutText;
    std::ostringstream stderrText;
    // Output goes to string streams, so only the exit code and the files on disk are checked.
    const int rc = cli::run(args, stdoutText, stderrText);
    require(rc == 0 || rc == 1 || rc == 2, "an exit code other than 0, 1 or 2");
    // A non-zero exit must not leave the output file behind.
    require(rc == 0 || !fs::exists(out), "a failed command wrote its output");
    // Nothing but the input and the output is left in the folder (no temporary files).
    for (const auto& e : fs::directory_iterator(dir))
        require(e.path() == in || e.path() == out, "a temporary file was left behind");
}

namespace {

// A file's lines as the merge writes them back.
std::string asMerged(const RecordFile& f) {
    // Every line, the last one included, ends with CR LF.
    std::string s;
    for (size_t i = 0; i < f.lines.size(); ++i)
        s.append(f.lines[i]).append("\r\n");
    return s;
}

void sameMerge(const RecordFile& base, const RecordFile& ours, const RecordFile& theirs,
               const RecordFile& expected, const char* what) {
    // The merge must give no conflicts and exactly the expected file's lines.
    const MergeResult r = mergeRecordFiles(base, ours, theirs);
    require(r.conflicts.empty(), what);
    require(r.text == asMerged(expected), what);
}

} // namespace

// Checks that files write back in their own form, that record units join back into their lines,
// and that diff and merge behave as identities on trivial inputs.
void checkMerge(const std::uint8_t* data, size_t size) {
    const std::string_view all = bytes(data, size);
    const size_t half = all.size() / 2;
    // A file written back in the form it was read in reads back as the same lines, whatever its
    // marks, line ends, NULs and broken sequences.
    {
        const DecodedText decoded = decodeText(all.substr(0, half));
        // The form the first half was seen in is chosen as the form to write it back in.
        const TextForm form =
            chooseForm({seenForm(all.substr(0, half), decoded.encoding, decoded.text)});
        const RecordFile read = indexRecordFile(splitRecordLines(decoded.text));
        const std::string text = asMerged(read);
        // Only non-empty texts that the chosen encoding can represent are written back.
        if (!text.empty() && canHold(form.encoding, text)) {
            const std::string written = encodeInForm(text, form);
            const DecodedText again = decodeText(written);
            const SeenForm seen = seenForm(written, again.encoding, again.text);
            require(asMerged(indexRecordFile(splitRecordLines(again.text))) == text,
                    "a file written in its own form reads back changed");
            // The line end is compared only when the written text shows one; the encoding and the
            // final line end must always match.
            require(seen.encoding == form.encoding &&
                        (!seen.lineEnd || *seen.lineEnd == form.lineEnd) &&
                        seen.finalLineEnd == form.finalLineEnd,
                    "a file written in its own form has another form");
        }
    }
    TextLines a = splitRecordLines(decodeText(all.substr(0, half)).text);
    TextLines b = splitRecordLines(decodeText(all.substr(half)).text);
    std::optional<RecordFormat> format;
    try {
        // Both halves must share a format; when that is refused, A's own format is used so the
        // merge is still exercised.
        format = commonFormat({&a, &b}, {"A", "B"});
    } catch (const ExpectedProblem&) {
        format = formatOfLines(a); // the driver refuses such a pair; the merge must still hold
    }
    // Every line of A with a field added at its end: against B, records both sides changed.
    std::string grown;
    // Appending the TAB and "q=1" to each line makes every record differ, so a merge against B
    // rebuilds records changed on both sides.
    for (size_t i = 0; i < a.size(); ++i)
        grown.append(a[i]).append("\tq=1\n");
    // a and b are moved from here on and not used again.
    const RecordFile fa = indexRecordFile(std::move(a), format);
    const RecordFile fb = indexRecordFile(std::move(b), format);
    // A record's units join back to its line, each as lead, value and trail.
    for (const RecordEntry& r : fa.records) {
        std::string joined;
        // The lines of a file without records are cut as NPC records: they must join back too.
        for (const RecordUnit& u : recordUnits(format.value_or(RecordFormat::Npc), fa.lineOf(r))) {
            // Each unit's text must be exactly its lead, value and trail, and the units together
            // must give back the whole line.
            require(std::string(u.lead()) + std::string(u.value) + std::string(u.trail()) == u.text,
                    "a unit is not its lead, value and trail");
            joined += u.text;
        }
        require(joined == fa.lineOf(r), "a record's units do not join back to its line");
    }
    // Both sides changing records in any way: the sanitizers watch the rebuilding of records.
    mergeRecordFiles(fa, fb, indexRecordFile(splitRecordLines(std::move(grown)), format));
    require(!diffRecordFiles(fa, fa).differ, "diff(A, A) reports a difference");
    require(!diffRecordFiles(fb, fb).differ, "diff(B, B) reports a difference");
    // Where only one side differs from the base, the merge must give that side with no conflicts.
    sameMerge(fa, fa, fa, fa, "merge(A, A, A) is not A");
    sameMerge(fa, fa, fb, fb, "merge(A, A, B) is not B");
    sameMerge(fa, fb, fa, fb, "merge(A, B, A) is not B");
    sameMerge(fa, fb, fb, fb, "merge(A, B, B) is not B");
}

// The fuzz bytes are read as conditions against a fixed three-row table: a header, one orc record
// and a blank row.
void checkConditions(const std::uint8_t* data, size_t size) {
    // Columns 18 to 21 are the drop lists `drops` reads; "level" and a key written twice.
    Table::Row header(23, "param");
    header[1] = "Name";
    header[4] = "level";
    header[5] = "param_x";
    header[6] = "param_x";
    Table::Row record(23, "7");
    record[1] = "orc";
    record[19] = "{{[adena];1;2;100}}";
    Table table;
    // Rows are adopted with the header's width, 23 columns.
    table.adoptRows({header, record, Table::Row(23, "")}, header.size());
    const std::string_view text = bytes(data, size);
    std::vector<Condition> conditions;
    try {
        conditions = parseConditions(text, table);
    } catch (const ConditionSyntaxError& e) {
        // A syntax error's column may point at the end of the text but never beyond it.
        require(e.column <= text.size(), "a syntax error placed past the text");
        return;
    } catch (const ExpectedProblem&) {
        return;
    }
    // What reads prints as a text that reads back as the same conditions, and prints the same.
    const std::string printed = printConditions(conditions, table);
    require(parseConditions(printed, table) == conditions, "a printed condition reads otherwise");
    require(printConditions(parseConditions(printed, table), table) == printed,
            "a condition prints two ways");
    ConditionMatcher matcher(table);
    // The matcher's limits are set before it matches.
    matcher.setLimits({10'000, MatchLimits::kTimeBudget});
    const std::vector<char> flags = matcher.match(conditions);
    // match must return one flag per table row, with the header's flag 0.
    require(flags.size() == table.rowCount() && flags[0] == 0,
            "a flag per row, none on the header");
}

namespace {

// A refusal's text starts "<source>:<line>:<column>: " with a place inside the text.
void requirePlaced(const std::string& message, const std::string& source, std::string_view text,
                   const char* what) {
    // Counts the lines of the text as its newlines plus one; a reported line may go one past that.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    size_t line = 0, column = 0;
    char colon = 0;
    std::istringstream in(message.substr(std::min(message.size(), source.size() + 1)));
    const bool placed = message.rfind(source + ":", 0) == 0 && (in >> line >> colon >> column) &&
                        colon == ':' && line >= 1 && line <= lines + 1 && column >= 1;
    require(placed, what);
}

} // namespace

// A parsed recipe must have a known file format and a title for each step; a refusal must carry
// placed, non-empty mistakes.
void checkRecipe(const std::uint8_t* data, size_t size) {
    const std::string_view text = bytes(data, size);
    try {
        const Recipe recipe = parseRecipe(text, "r");
        for (const RecipeStep& step : recipe.steps)
            require(recipeFileFormat(step.file) != RecordFormat::Derived && !step.title().empty(),
                    "a recipe step read without its file");
    } catch (const RecipeError& e) {
        require(!e.mistakes().empty(), "a recipe refused without a mistake");
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        for (const auto& m : e.mistakes())
            require(m.at.line >= 1 && m.at.column >= 1 && m.at.line <= lines + 1 &&
                        !m.message.empty(),
                    "a recipe mistake without a place in the text");
    } catch (const OperationError& e) {
        // An OperationError must still name a place in the recipe text, under the source name "r".
        requirePlaced(e.what(), "r", text, "a recipe refused past the TOML limits");
    }
}

void checkLintConfig(const std::uint8_t* data, size_t size) {
    const std::string_view text = bytes(data, size);
    try {
        readLintConfig(text, "c");
    } catch (const std::runtime_error& e) { // ExpectedProblem and OperationError
        requirePlaced(e.what(), "c", text, "a lint configuration refused");
    }
}

// The first byte picks skill or NPC format; the rest is split into a file (three quarters) and
// edits (one quarter).
void checkRewrite(const std::uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const RecordFormat format = data[0] % 2 ? RecordFormat::Skill : RecordFormat::Npc;
    const std::string_view all = bytes(data + 1, size - 1);
    const std::string file(all.substr(0, all.size() * 3 / 4));
    const std::string_view edits = all.substr(file.size());
    Table table;
    // recordSourceOf fills the table and returns the source the rewrite works from, with its
    // encoding and line for each row.
    const RecordSource source = recordSourceOf(format, file, table);
    // Inputs with no records or fewer than 3 columns are skipped, since edits need rows and
    // columns to pick from.
    if (table.recordCount() == 0 || table.colCount() < 3)
        return;
    std::set<size_t> rows;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(edits[at]); };
    // Each edit is a row byte, a column byte and a length byte, followed by that many text bytes.
    // Example with 2 records and 10 columns: 5, 9, 3, "abc" sets row 2, column 1 to "abc".
    for (size_t at = 0; at + 3 <= edits.size();) {
        const size_t row = 1 + byte(at) % table.recordCount();
        // Columns run from 1 to colCount - 1, so column 0 is never edited.
        const size_t column = 1 + byte(at + 1) % (table.colCount() - 1);
        // Lengths are 0 to 7, cut short to the edit bytes that remain.
        const size_t length = std::min<size_t>(byte(at + 2) % 8, edits.size() - at - 3);
        table.setCell(row, column, std::string(edits.substr(at + 3, length)));
        rows.insert(row);
        at += 3 + length;
    }
    RewrittenFile out;
    try {
        // Only the edited rows are passed to be rewritten.
        out = rewriteRecords(source, table, format, {rows.begin(), rows.end()}, ',', "f.txt");
    } catch (const OperationError&) {
        return; // refused, and nothing is written
    }
    // An unchanged result has no bytes to compare.
    if (!out.changed)
        return;
    const DecodedText decoded = decodeText(out.bytes);
    require(decoded.encoding == source.encoding, "a rewrite changed the file's encoding");
    const auto before = splitEncodedRecordLines(file, source.encoding);
    const auto after = splitEncodedRecordLines(out.bytes, source.encoding);
    require(before.size() == after.size(), "a rewrite changed the number of lines");
    std::set<size_t> touched;
    // Maps each edited row to the index of its file line; only those lines may change.
    for (const size_t row : rows)
        touched.insert(source.rowLines[row - 1]);
    const std::string_view was(file), now(out.bytes);
    for (size_t i = 0; i < before.size(); ++i) {
        // Every line must keep its line end bytes, and any line no edit touched must keep its text
        // bytes as well.
        require(was.substr(before[i].begin + before[i].text, before[i].end) ==
                    now.substr(after[i].begin + after[i].text, after[i].end),
                "a rewrite changed a line end");
        require(touched.count(i) || was.substr(before[i].begin, before[i].text) ==
                                        now.substr(after[i].begin, after[i].text),
                "a rewrite changed a line no change touched");
    }
    Table back;
    const TextLines lines = splitRecordLines(decoded.text);
    if (format == RecordFormat::Skill)
        LoadSkillTable(lines, back);
    else
        LoadTable(lines, kNpcMarks, back);
    // Reloading the rewritten text must give the same number of rows as the edited table.
    require(back.rowCount() == table.rowCount(), "a rewrite changed the number of records");
    for (const size_t row : rows)
        for (size_t c = format == RecordFormat::Skill ? 2 : 1; c < table.colCount(); ++c) {
            std::string saved = table.cell(row, c);
            // For NPC files, a cell may also read back with each comma as '.', so both forms are
            // accepted.
            if (format != RecordFormat::Skill)
                std::replace(saved.begin(), saved.end(), ',', '.');
            require(back.text(row, c) == table.cell(row, c) || back.text(row, c) == saved,
                    "a rewritten cell reads back as something else");
        }
}

// A function-local static, built on the first call; the caller picks a check by its target name.
const std::vector<Target>& targets() {
    static const std::vector<Target> all{{"fuzz_decode", checkDecode},
                                         {"fuzz_table", checkTable},
                                         {"fuzz_droplist", checkDropList},
                                         {"fuzz_compare", checkCompare},
                                         {"fuzz_sidefiles", checkSideFiles},
                                         {"fuzz_dumpexport", checkDumpExport},
                                         {"fuzz_cli", checkCli},
                                         {"fuzz_merge", checkMerge},
                                         {"fuzz_conditions", checkConditions},
                                         {"fuzz_recipe", checkRecipe},
                                         {"fuzz_lintconfig", checkLintConfig},
                                         {"fuzz_rewrite", checkRewrite}};
    return all;
}

} // namespace aethrian::fuzz

/*
 * Checks that records named in one place exist in another: drop-list items against the item table,
 * items that no NPC drops, and NPC or item rows against npcpos, npcgrp, npcname, itemname and the
 * three grp texts. Each check reads the other side into entries through an entry rule such as
 * grpEntry or idEntry and builds a hash set of them. It then walks the rows or pane lines once and
 * logs a Finding for each miss. A blank side text throws before anything is logged.
 */
#include "checks/presence.h"

#include "app/errors.h"
#include "checks/pch.h"
#include "checks/sidetext.h"
#include "records/table/npccolumns.h"
#include "records/text/textfile.h"
#include "records/text/textscan.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace aethrian {

namespace {

using NameSet = std::unordered_set<std::string_view>;

// Views of the Name of every row from 1 on; repeated names collapse into one entry, which is all a
// membership test needs.
NameSet namesOf(const Table& t) {
    NameSet names;
    for (size_t r = 1; r < t.rowCount(); ++r)
        names.insert(t.cell(r, kNameColumn));
    return names;
}

// Every "[...]" suffix of the entries: a key "[Name]" (no "]" inside) is a substring of an entry
// that ends at its first "]" exactly when it is one of these.
NameSet keySuffixes(const std::vector<std::string_view>& entries) {
    NameSet keys;
    for (std::string_view e : entries)
        for (std::string_view k : bracketKeys(e))
            keys.insert(k);
    return keys;
}

bool keyPresent(const std::string& key, const NameSet& suffixes,
                const std::vector<std::string_view>& entries) {
    // A key whose only "]" is its last character is found by set lookup with the same answer a
    // scan would give: the entry "[a[b]" holds the suffix "[b]", so a row named b is found either
    // way. Any other key falls back to the scan.
    if (key.find(']') == key.size() - 1)
        return suffixes.count(key) != 0;
    for (std::string_view e : entries) // a name holding "]": the plain scan
        if (e.find(key) != npos)
            return true;
    return false;
}

// A finding about grid row `row`, with the values its message names.
Finding aboutRow(size_t row, std::vector<std::string> values) {
    Finding f;
    f.at = row;
    f.values = std::move(values);
    return f;
}

} // namespace

void appendDropNames(std::string_view cell, std::vector<std::string_view>& names) {
    size_t pos = 0;
    // Names are the text between each "[" and the next "]". The next search starts two characters
    // past the "]", stepping over one separator, so "[a];[b]" gives a then b. A "[" with no "]"
    // after it ends the scan.
    for (;;) {
        const size_t open = cell.find('[', pos);
        if (open == npos)
            break;
        const size_t close = cell.find(']', open + 1);
        if (close == npos)
            break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        pos = close + 2;
    }
}

std::vector<std::string_view> dropNames(const Table& npc, size_t row) {
    std::vector<std::string_view> names;
    // A column beyond the table's width is skipped, so a narrower NPC table yields only the names
    // of the columns it has.
    for (size_t col : {kFlatDropColumn, kGroupedDropColumn})
        if (col < npc.colCount())
            appendDropNames(npc.cell(row, col), names);
    return names;
}

std::string_view npcposName(std::string_view line) {
    return bracketName(line);
}

std::string_view npcposNameWindowed(std::string_view line) {
    const size_t open = line.find('[');
    if (open == npos)
        return {};
    // Only the 50 characters after the "[" are searched, so a longer name, or one lacking "]",
    // gives "" and is then looked up as an empty name.
    const std::string_view window = utf8Window(line, open + 1, 50);
    const size_t close = window.find(']');
    return close == npos ? std::string_view() : window.substr(0, close);
}

std::string_view grpEntry(std::string_view line, std::string_view key) {
    const size_t at = line.find(key);
    if (at == npos)
        return {};
    // The window starts at the key itself and takes the first "[" and the first "]" within 64
    // characters: "npc_name=[orc]" gives "[orc]". A "]" before the "[", or either one missing,
    // gives "".
    const std::string_view window = utf8Window(line, at, 64);
    const size_t open = window.find('[');
    const size_t close = window.find(']');
    if (open == npos || close == npos || close < open)
        return {};
    return window.substr(open, close - open + 1);
}

std::string_view idEntry(std::string_view line) {
    const size_t at = line.find("id=");
    if (at == npos)
        return {};
    // "id=20120\tname" gives "20120". Without a TAB in the 64 characters after "id=" the result is
    // "".
    const std::string_view window = utf8Window(line, at + 3, 64);
    const size_t tab = window.find('\t');
    return tab == npos ? std::string_view() : window.substr(0, tab);
}

void checkItemsExist(const Table& npc, const Table& items, Log& log) {
    log.add("Searching ITEMs...");
    const NameSet known = namesOf(items);
    // Every occurrence is judged, so an unknown item dropped twice, by one NPC or by two, gives a
    // finding each time.
    for (size_t r = 1; r < npc.rowCount(); ++r)
        for (std::string_view name : dropNames(npc, r))
            if (!known.count(name)) {
                Finding f = aboutRow(r, {std::string(name)});
                f.message = "  item " + f.values[0] + " not found";
                log.found(f);
            }
    log.add("done.");
}

void checkItemsNotDropped(const Table& items, const Table& npc, Log& log) {
    log.add("Searching ITEMs...");
    NameSet dropped;
    // All drop names of all NPCs go into one set first, so each item row is then answered by one
    // lookup.
    for (size_t r = 1; r < npc.rowCount(); ++r)
        for (std::string_view name : dropNames(npc, r))
            dropped.insert(name);
    for (size_t r = 1; r < items.rowCount(); ++r)
        if (!dropped.count(items.cell(r, kNameColumn))) {
            Finding f = aboutRow(r, {items.cell(r, kNameColumn), items.cell(r, kIdColumn)});
            f.message =
                "  item " + f.values[0] + " (ID:" + f.values[1] + ") is not dropped/spoiled.";
            log.found(f);
        }
    log.add("done.");
}

void checkMonstersExist(const PaneLines& npcpos, const Table& npc, Log& log,
                        std::string_view paneName) {
    requireSideText(npcpos, paneName);
    std::vector<std::string_view> names;
    std::vector<size_t> at; // the pane line of each name
    // Only lines holding "npc_begin" are entries; `at` keeps each one's pane line so the finding
    // can point back at it.
    for (size_t i = 0; i < npcpos.size(); ++i)
        if (npcpos[i].find("npc_begin") != npos) {
            names.push_back(npcposName(npcpos[i]));
            at.push_back(i);
        }
    log.add("Check presence of " + std::to_string(names.size()) + " NPCs inside NPCDATA...");
    // Exact names first; a name that is only part of a longer Name is searched once in all Names.
    const NameSet exact = namesOf(npc);
    std::string all;
    for (size_t r = 1; r < npc.rowCount(); ++r)
        (all += npc.cell(r, kNameColumn)) += '\n';
    std::unordered_map<std::string_view, bool> partial;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string_view name = names[k];
        bool found = false;
        // In `all` the names are joined by newlines, so a name with no newline is found there only
        // inside a single Name, and one search of `all` equals a search of every Name. The result
        // is kept in `partial`, so a name repeated on many lines is searched once. An empty name
        // is never found and is reported.
        if (!name.empty() && name.find('\n') == npos) {
            if (exact.count(name)) {
                found = true;
            } else {
                auto it = partial.find(name);
                if (it == partial.end())
                    it = partial.emplace(name, all.find(name) != std::string::npos).first;
                found = it->second;
            }
        } else if (!name.empty()) { // cannot happen for pane lines, kept for completeness
            for (size_t r = 1; r < npc.rowCount() && !found; ++r)
                found = npc.cell(r, kNameColumn).find(name) != std::string::npos;
        }
        if (!found) {
            Finding f = aboutLine(at[k], npcpos[at[k]]);
            f.values = {std::string(name)};
            f.message = "NPC " + f.values[0] + " not found.";
            log.found(f);
        }
    }
    log.add("Check DONE");
}

void checkNpcposNpcs(const PaneLines& npcpos, const Table& npc, Log& log,
                     const std::function<void(size_t, size_t)>& progress,
                     std::string_view paneName) {
    requireSideText(npcpos, paneName);
    std::vector<std::string_view> names;
    std::vector<size_t> at; // the pane line of each name
    for (size_t i = 0; i < npcpos.size(); ++i)
        if (npcpos[i].find("npc_begin") != npos) {
            names.push_back(npcposNameWindowed(npcpos[i]));
            at.push_back(i);
        }
    const NameSet known = namesOf(npc);
    for (size_t k = 0; k < names.size(); ++k) {
        // `progress` is called before each name with the last index as its second argument: (0, 9)
        // up to (9, 9) for ten names. A pane with no npc_begin line never calls it.
        if (progress)
            progress(k, names.size() - 1);
        // Only an exact match of the windowed name counts here, and this check logs no start or
        // closing line.
        if (!known.count(names[k])) {
            Finding f = aboutLine(at[k], npcpos[at[k]]);
            f.values = {std::string(names[k])};
            f.message = f.values[0] + " non è stato trovato";
            log.found(f);
        }
    }
}

void checkNpcgrp(const Table& npc, const PaneLines& npcgrp, Log& log, std::string_view npcgrpName) {
    requireSideText(npcgrp, npcgrpName);
    std::vector<std::string_view> entries;
    for (std::string_view line : npcgrp)
        if (line.find("npc_name=") != npos)
            entries.push_back(grpEntry(line, "npc_name="));
    log.add("Check presence inside " + std::to_string(entries.size()) + " NPCs of npcgrp...");
    const NameSet suffixes = keySuffixes(entries);
    for (size_t r = 1; r < npc.rowCount(); ++r) {
        const std::string key = "[" + npc.cell(r, kNameColumn) + "]";
        if (!keyPresent(key, suffixes, entries)) {
            Finding f = aboutRow(r, {key, npc.cell(r, kIdColumn)});
            f.message = "NPC " + key + " (" + f.values[1] + ") not found.";
            log.found(f);
        }
    }
    log.add("Check DONE");
}

namespace {

void checkIds(const Table& t, const PaneLines& pane, const char* what, const char* file, Log& log,
              std::string_view paneName) {
    requireSideText(pane, paneName);
    std::vector<std::string_view> entries;
    for (std::string_view line : pane)
        if (line.find("id=") != npos)
            entries.push_back(idEntry(line));
    log.add("Check presence inside " + std::to_string(entries.size()) + " " + what + "s of " +
            file + "...");
    // IDs are compared as text: a row ID matches only an entry with exactly the same characters,
    // so "020120", or an ID with blanks, does not match "20120".
    const NameSet ids(entries.begin(), entries.end());
    for (size_t r = 1; r < t.rowCount(); ++r)
        if (!ids.count(t.cell(r, kIdColumn))) {
            Finding f = aboutRow(r, {t.cell(r, kNameColumn), t.cell(r, kIdColumn)});
            f.message = std::string(what) + " " + f.values[0] + " (" + f.values[1] + ") not found.";
            log.found(f);
        }
    log.add("Check DONE");
}

} // namespace

void checkNpcname(const Table& npc, const PaneLines& npcname, Log& log,
                  std::string_view npcnameName) {
    checkIds(npc, npcname, "NPC", "npcname", log, npcnameName);
}

void checkItemname(const Table& items, const PaneLines& itemname, Log& log,
                   std::string_view itemnameName) {
    checkIds(items, itemname, "ITEM", "itemname", log, itemnameName);
}

void checkMergedGrp(const Table& items, const PaneLines& weapongrp, const PaneLines& armorgrp,
                    const PaneLines& etcitemgrp, Log& log, std::string_view weapongrpName,
                    std::string_view armorgrpName, std::string_view etcitemgrpName) {
    // An item is present in any one of the three, so one of them may well be empty (a server
    // without weapons); all three empty would report every item.
    if (isBlankText(weapongrp) && isBlankText(armorgrp) && isBlankText(etcitemgrp))
        throw ExpectedProblem(emptySidesMessage({weapongrpName, armorgrpName, etcitemgrpName}));
    std::vector<std::string_view> entries;
    // The three texts become one list of entries, so an item found in any one of them is present.
    for (const PaneLines* pane : {&weapongrp, &armorgrp, &etcitemgrp})
        for (std::string_view line : *pane)
            if (line.find("object_name=") != npos)
                entries.push_back(grpEntry(line, "object_name="));
    log.add("Check presence inside " + std::to_string(entries.size()) +
            " ITEMs of ArmorGrp|WeaponGrp|EtcItemGrp...");
    const NameSet suffixes = keySuffixes(entries);
    for (size_t r = 1; r < items.rowCount(); ++r) {
        const std::string key = "[" + items.cell(r, kNameColumn) + "]";
        if (!keyPresent(key, suffixes, entries)) {
            Finding f = aboutRow(r, {key, items.cell(r, kIdColumn)});
            f.message = "ITEM " + key + " (" + f.values[1] + ") not found.";
            log.found(f);
        }
    }
    log.add("Check DONE");
}

} // namespace aethrian

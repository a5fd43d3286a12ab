/*
 * Builds, checks and compares PCH index text, where each line maps a bracketed record name to an
 * identifier. generatePch writes one line per table row. checkPchPresence and comparePch read pane
 * lines held as string views and index them once, by bracketed key or by name, through ViewIndex,
 * so each row or line is answered by a lookup instead of a rescan. Both refuse a blank pane
 * through requireSideText before they log anything.
 */
#include "checks/pch.h"

#include "app/numbers.h"
#include "checks/sidetext.h"
#include "records/table/recordplace.h"
#include "records/table/viewindex.h"
#include "records/text/textscan.h"

#include <algorithm>

namespace aethrian {

namespace {

const char* label(PchKind k) {
    return k == PchKind::Npc ? "NPC" : "ITEM";
}

} // namespace

void generatePch(const Table& table, PchKind kind, std::vector<std::string>& lines, Log& log) {
    log.add(std::string("Generating ") + label(kind) + "_PCH...");
    lines.clear();
    // Row 0 is skipped and rows are read from 1: Name orc with ID 20120 gives "[orc]\t=\t1020120"
    // for the NPC kind, while an item keeps its ID unchanged.
    for (size_t r = 1; r < table.rowCount(); ++r) {
        const std::int64_t id =
            readingCell(table, r, kIdColumn, [&] { return parseInt(table.cell(r, kIdColumn)); }) +
            (kind == PchKind::Npc ? 1000000 : 0);
        lines.push_back("[" + table.cell(r, kNameColumn) + "]\t=\t" + std::to_string(id));
    }
    log.add("DONE");
}

std::vector<std::string_view> bracketKeys(std::string_view line) {
    std::vector<std::string_view> keys;
    // Each "[" starts a key that ends at the first "]" after it, so "[a[b]" yields both "[a[b]"
    // and "[b]"; the scan stops at the first "[" with no later "]".
    for (size_t open = line.find('['); open != npos; open = line.find('[', open + 1)) {
        const size_t close = line.find(']', open);
        if (close == npos)
            break;
        keys.push_back(line.substr(open, close - open + 1));
    }
    // Sorting and dropping repeats makes each key count once per line, which lets the presence
    // check count lines rather than occurrences.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void checkPchPresence(const Table& table, PchKind kind, const std::vector<std::string_view>& pane,
                      Log& log, std::string_view paneName) {
    const std::string what = label(kind);
    const std::string file = what + "_PCH";
    requireSideText(pane, paneName.empty() ? std::string_view(file) : paneName);
    log.add("Check presence inside " + what + "_PCH...");
    // How many lines hold each "[...]" key: a key "[Name]" without "]" inside occurs in a line
    // exactly where a "[" of the line is followed by Name and the next "]".
    ViewIndex linesWith(pane.size());
    // The keys are views into the pane's lines, and the count sits in the first element of
    // tryEmplace's result, so each line adds one to every distinct key it holds.
    for (std::string_view line : pane)
        for (std::string_view key : bracketKeys(line))
            ++linesWith.tryEmplace(key, 0).first;
    for (size_t r = 1; r < table.rowCount(); ++r) {
        const std::string key = "[" + table.cell(r, kNameColumn) + "]";
        size_t count = 0;
        // A name without "]" is answered from the index, and a key that is absent counts 0:
        // "[orc]" on no line gives "unregistered", and on two lines gives "duplicated".
        if (table.cell(r, kNameColumn).find(']') == std::string::npos) {
            const size_t* lines = linesWith.find(key);
            count = lines ? *lines : 0;
        } else { // a name holding "]" is searched the long way
            for (std::string_view line : pane)
                count += line.find(key) != npos;
        }
        if (count == 1)
            continue;
        Finding f;
        f.at = r;
        f.values = {key, table.cell(r, kIdColumn), count > 1 ? "duplicated" : "unregistered"};
        f.message = what + " " + key + " (" + f.values[1] + ") is " + f.values[2] + " inside " +
                    what + "_PCH";
        log.found(f);
    }
    log.add("Check DONE");
}

std::string_view pchName(std::string_view line) {
    return bracketName(line);
}

std::string_view pchIdentifier(std::string_view line) {
    // The identifier starts after "=\t" when the line has one, else at the "1" of the first " 1",
    // else at 0, and at most 7 characters are taken: "[orc]\t=\t1020120" and "[orc] 1020120" both
    // give "1020120".
    size_t start = 0;
    if (const size_t eq = line.find("=\t"); eq != npos)
        start = eq + 2;
    else if (const size_t sp = line.find(" 1"); sp != npos)
        start = sp + 1;
    return start >= line.size() ? std::string_view() : line.substr(start, 7);
}

void comparePch(const std::vector<std::string_view>& first,
                const std::vector<std::string_view>& second, Log& log, std::string_view firstName,
                std::string_view secondName) {
    requireSideText(first, firstName);
    requireSideText(second, secondName);
    log.add("Compare first NPC_PCH to second NPC_PCH...");
    // The working copy by name: each name's identifiers in file order, chained through
    // `nextSame`. A name's entries all leave it at its first match (`gone`).
    struct SameName {
        size_t first, last, count;
        bool gone;
    };
    ViewIndex working(second.size());
    std::vector<SameName> names;
    std::vector<std::string_view> ids;
    std::vector<size_t> nextSame;
    names.reserve(second.size());
    ids.reserve(second.size());
    nextSame.reserve(second.size());
    // Lines without "[" are skipped. A name seen before has its new entry linked after its last
    // one, so the chain keeps file order.
    for (std::string_view line : second) {
        if (line.find('[') == npos)
            continue;
        const size_t entry = ids.size();
        ids.push_back(pchIdentifier(line));
        nextSame.push_back(npos);
        const auto [at, fresh] = working.tryEmplace(pchName(line), names.size());
        if (fresh) {
            names.push_back({entry, entry, 1, false});
        } else {
            SameName& same = names[at];
            nextSame[same.last] = entry;
            same.last = entry;
            ++same.count;
        }
    }
    for (std::string_view line : first) {
        if (line.find('[') == npos)
            continue;
        const std::string_view name = pchName(line);
        const std::string_view id = pchIdentifier(line);
        size_t matches = 0, sameId = 0;
        // A name already matched is treated as absent, so a name repeated in the first text logs
        // "not exists" on its later lines; each chain is also walked at most once in total.
        if (const size_t* at = working.find(name); at && !names[*at].gone) {
            SameName& same = names[*at];
            matches = same.count;
            for (size_t e = same.first; e != npos; e = nextSame[e])
                sameId += ids[e] == id ? 1 : 0;
            same.gone = true;
        }
        if (matches == 1 && sameId > 0)
            continue; // nothing to say, so no line text is made
        const std::string head = "NPC " + std::string(name);
        // The messages can combine: two entries for the name with neither ID equal log both
        // "duplicated" and "different ID", while one entry with another ID logs only the latter.
        if (matches > 1)
            log.add(head + " is duplicated inside second NPC_PCH");
        if (matches == 0)
            log.add(head + " not exists in second NPC_PCH");
        if (matches >= 1 && sameId == 0)
            log.add(head + " have different ID inside second NPC_PCH");
    }
    log.add("Check DONE");
}

} // namespace aethrian

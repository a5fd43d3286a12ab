#include "records/document/skilltable.h"

#include "app/busy.h"
#include "app/errors.h"
#include "records/text/textscan.h"

#include <string_view>

namespace aethrian {

namespace {

constexpr size_t kFirstField = 2;

SkillToken tokenOf(std::string_view token) {
    const size_t eq = token.find('=');
    if (eq == std::string_view::npos)
        return {token, {}};
    return {token.substr(0, eq), token.substr(eq + 1)};
}

void splitAtTabs(std::string_view rest, SkillFields& out) {
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t end = rest.find('\t', pos);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view token = rest.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty())
            continue;
        if (token == kSkillEnd)
            break;
        out.tokens.push_back(tokenOf(token));
    }
}

// The fields of a blank-separated record up to its end mark: `body` is the text after the blank
// that follows "skill_begin".
std::string_view beforeEndMark(std::string_view body) {
    for (size_t s = 0; s < body.size();) {
        if (body[s] == ' ') {
            ++s;
            continue;
        }
        size_t e = body.find(' ', s);
        if (e == std::string_view::npos)
            e = body.size();
        if (body.substr(s, e - s) == kSkillEnd)
            return body.substr(0, s == 0 ? 0 : s - 1); // the blank before the mark separates it
        s = e;
    }
    return body;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Splits before the blank ahead of every word that is followed (over blanks) by "=": keys hold no
// blank, so that is where a field starts. A field keeps every other blank, which is how the row is
// written back unchanged.
void splitAtBlanks(std::string_view body, SkillFields& out) {
    const auto take = [&](std::string_view piece) {
        const SkillToken t = tokenOf(piece);
        out.tokens.push_back(t);
        if (!out.problem.empty())
            return;
        if (piece.find('=') == std::string_view::npos || trimBlanks(t.key).empty())
            out.problem = quoted(trimBlanks(piece)) + " is no key = value pair";
        else if (trimBlanks(t.value).find(' ') != std::string_view::npos)
            out.problem = "the value of " + quoted(trimBlanks(t.key)) + " holds a blank (" +
                          quoted(trimBlanks(t.value)) + ")";
    };
    const size_t n = body.size();
    size_t start = 0;
    size_t i = 0;
    while (i + 1 < n) {
        if (body[i] != ' ' || body[i + 1] == ' ' || body[i + 1] == '=') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && body[j] != ' ' && body[j] != '=')
            ++j;
        size_t k = j;
        while (k < n && body[k] == ' ')
            ++k;
        // Blanks ahead of the first key belong to it: a field of blanks would be written back
        // with an "=".
        if (k < n && body[k] == '=' && body.find_first_not_of(' ', start) < i) {
            take(body.substr(start, i - start));
            start = i + 1;
        }
        i = j;
    }
    if (n != 0)
        take(body.substr(start));
}

} // namespace

SkillFields splitSkillFields(std::string_view line) {
    SkillFields out;
    const size_t pos = line.find(kSkillBegin);
    if (pos == std::string_view::npos)
        return out;
    const std::string_view rest = line.substr(pos + std::string_view(kSkillBegin).size());
    if (rest.empty() || rest[0] != ' ' || rest.find('\t') != std::string_view::npos) {
        splitAtTabs(rest, out);
        return out;
    }
    out.separator = ' ';
    splitAtBlanks(beforeEndMark(rest.substr(1)), out);
    return out;
}

LoadReport LoadSkillTable(const TextLines& lines, Table& table, LoadObserver* observer) {
    LoadReport report;
    report.nulLine = lines.firstNulLine();
    table.setRowCount(1);
    table.setColCount(kFirstField);
    table.row(0) = {" ", "Name"};
    // The records are counted first, so the progress and a halted load's message say of how many.
    size_t records = 0;
    if (observer)
        for (size_t i = 0; i < lines.size(); ++i)
            records += lines[i].find(kSkillBegin) != std::string_view::npos;
    RefreshCounter counter(kLoadRefreshInterval);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.find(kSkillBegin) == std::string_view::npos)
            continue;
        const std::string_view name = bracketName(line);
        if (observer)
            observer->lastRead(name);
        const SkillFields fields = splitSkillFields(line);
        const std::vector<SkillToken>& tokens = fields.tokens;
        if (report.records == 0) {
            table.setColCount(kFirstField + tokens.size());
            for (size_t k = 0; k < tokens.size(); ++k)
                table.setCell(0, kFirstField + k, std::string(tokens[k].key));
        } else {
            // Skill records often list other keys: say so, as the other editors do.
            noteFieldOrder(
                table, kFirstField, tokens.size(), [&](size_t k) { return tokens[k].key; },
                table.rowCount(), name, report.mismatches);
        }
        Table::Row row(table.colCount());
        row[kNameColumn] = name;
        const size_t n = std::min(tokens.size(), table.colCount() - kFirstField);
        for (size_t k = 0; k < n; ++k)
            row[kFirstField + k] = tokens[k].value;
        table.appendRow(std::move(row));
        table.setFieldSeparator(table.rowCount() - 1, fields.separator);
        if (!fields.problem.empty())
            report.unsplit.push_back(
                {table.rowCount() - 1, i + 1, std::string(name), fields.problem});
        report.rowLines.push_back(i);
        ++report.records;
        report.lastRead = name;
        if (counter.tick() && observer && !observer->update(report.records, records))
            throw LoadHalted(report.records, records);
    }
    report.otherLines = lines.size() - report.records;
    return report;
}

std::string EncodeSkillTable(const Table& table, Progress* progress) {
    std::string utf8;
    // A save goes on whatever the answer: a file is written whole or not at all.
    RefreshCounter counter(kSaveRefreshInterval);
    for (size_t r = 1; r < table.rowCount(); ++r) {
        composeSkillLine(table, r, [&](std::string_view token) { utf8 += token; });
        utf8 += "\r\n";
        if (counter.tick() && progress)
            progress->update(r, table.recordCount());
    }
    return encodeUtf16LE(utf8, true);
}

void SaveSkillTable(const Table& table, const std::string& path, Progress* progress) {
    writeFileAtomic(path, EncodeSkillTable(table, progress));
}

} // namespace aethrian

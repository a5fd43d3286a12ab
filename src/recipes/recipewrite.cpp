#include "recipes/recipewrite.h"

#include "app/errors.h"
#include "records/document/recorddocument.h"
#include "records/document/recordline.h"
#include "records/document/skilltable.h"
#include "records/document/tableio.h"
#include "records/table/recordplace.h"
#include "records/text/textscan.h"
#include "vcs/recordfile.h"

#include <algorithm>
#include <optional>

namespace aethrian {

namespace {

std::string_view letterSetName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Windows1252:
        break;
    }
    return "Windows-1252";
}

// The cells of one record line by table column, as a load reads them: what each holds and where
// its value stands in the line, so a new value can take its place.
class LineCells {
  public:
    LineCells(RecordFormat format, std::string_view line, size_t columns)
        : line_(line), value_(columns), place_(columns, kNone) {
        const RecordCells cells = recordCells(format, line);
        const size_t first = format == RecordFormat::Skill ? 2 : 4;
        fields_ = cells.fields.size();
        // Name, Type and ID take a new value in place only where they stand before the fields
        // (a line without the first field's key has them elsewhere, perhaps inside a value).
        const size_t fieldsAt = cells.fields.empty() ? line.size() : offsetOf(cells.fields[0].key);
        if (format != RecordFormat::Skill)
            for (const auto& [column, value] :
                 {std::pair{kNameColumn, cells.name}, std::pair{kTypeColumn, cells.type},
                  std::pair{kIdColumn, cells.id}})
                if (column < columns)
                    set(column, value,
                        value.data() != nullptr && offsetOf(value) + value.size() <= fieldsAt);
        // A field without "=" has no place for a value: writing one there would make it part of
        // the key.
        for (size_t k = 0; k < fields_ && first + k < columns; ++k)
            set(first + k, cells.fields[k].value, cells.fields[k].value.data() != nullptr);
    }

    // The text a load reads for the column ("" where the line has no such field).
    std::string_view value(size_t column) const { return value_[column]; }
    // Whether a new value can be written in place of the old one.
    bool hasPlace(size_t column) const { return place_[column] != kNone; }
    size_t fieldCount() const { return fields_; }

    // The line with the given columns' values replaced and every other byte as it was; nullopt
    // when two of the values overlap (an odd line), which only a whole new line can mend.
    std::optional<std::string>
    with(const std::vector<std::pair<size_t, std::string>>& values) const {
        std::vector<std::pair<size_t, size_t>> order; // (place, index into values)
        for (size_t i = 0; i < values.size(); ++i)
            order.emplace_back(place_[values[i].first], i);
        std::sort(order.begin(), order.end());
        std::string line;
        line.reserve(line_.size() + 64);
        size_t copied = 0;
        for (const auto& [place, i] : order) {
            if (place < copied)
                return std::nullopt;
            line.append(line_.substr(copied, place - copied));
            line += values[i].second;
            copied = place + value_[values[i].first].size();
        }
        line.append(line_.substr(copied));
        return line;
    }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t offsetOf(std::string_view part) const {
        return static_cast<size_t>(part.data() - line_.data());
    }
    void set(size_t column, std::string_view value, bool placeable) {
        value_[column] = value;
        if (placeable)
            place_[column] = offsetOf(value);
    }

    std::string_view line_;
    std::vector<std::string_view> value_;
    std::vector<size_t> place_;
    size_t fields_ = 0;
};

// One changed record line and the reasons to tell the operator about it.
class LineRewrite {
  public:
    LineRewrite(const Table& table, RecordFormat format, size_t row, char divider,
                const std::string& fileName)
        : table_(table), format_(format), row_(row), divider_(divider), fileName_(fileName) {}

    // The line as the table now holds the record, or nullopt when no cell of it changed.
    std::optional<std::string> rewrite(std::string_view line, std::vector<std::string>& notes,
                                       size_t lineNumber) {
        const size_t columns = table_.colCount();
        const LineCells before(format_, line, columns);
        name_ = bracketName(line);
        std::vector<std::pair<size_t, std::string>> values;
        bool whole = false;
        for (size_t c = 1; c < columns; ++c) {
            if (!written(c))
                continue;
            const std::string& now = table_.cell(row_, c);
            if (now == before.value(c))
                continue;
            // A line end would make two lines of the record, which reading it back cannot see.
            if (!fitsInCell(now))
                throw refusal(c, "cannot be written: " + cellBreakMessage(now));
            whole = whole || !before.hasPlace(c);
            values.emplace_back(c, asSaved(now));
        }
        if (values.empty())
            return std::nullopt;
        std::optional<std::string> inPlace;
        if (!whole)
            inPlace = before.with(values);
        whole = !inPlace;
        std::string text;
        if (whole) {
            text = wholeLine();
            notes.push_back(fileName_ + " line " + std::to_string(lineNumber) + " [" + name_ +
                            "]: written whole, as a save writes a record, since its fields do not "
                            "line up with the header's");
        } else {
            text = std::move(*inPlace);
        }
        readsBack(text, before, values, whole);
        return text;
    }

    // The first changed column whose new value `encoding` cannot hold, for the message.
    OperationError unencodable(TextEncoding encoding) const {
        for (size_t c = 1; c < table_.colCount(); ++c) {
            std::string scratch;
            const std::string text = asSaved(table_.cell(row_, c));
            if (!written(c) || appendEncoded(scratch, text, encoding))
                continue;
            return refusal(c, isValidUtf8(text)
                                  ? "holds a character a " + std::string(letterSetName(encoding)) +
                                        " file cannot hold"
                                  : std::string("holds bytes that are no text"));
        }
        return OperationError(fileName_ + ": a record holds a character a " +
                              std::string(letterSetName(encoding)) + " file cannot hold");
    }

  private:
    // Skill files have no Name cell of their own: it is shown from the line and never written.
    bool written(size_t column) const {
        return !(format_ == RecordFormat::Skill && column == kNameColumn);
    }

    std::string asSaved(const std::string& cell) const {
        if (format_ == RecordFormat::Skill)
            return cell;
        std::string text = cell;
        for (char& ch : text)
            if (ch == ',' || ch == divider_)
                ch = '.';
        return text;
    }

    std::string wholeLine() const {
        if (format_ != RecordFormat::Skill)
            return WriteRecordLine(table_, row_, marksOf(format_), divider_);
        std::string line;
        composeSkillLine(table_, row_, [&](std::string_view token) { line += token; });
        return line;
    }

    OperationError refusal(size_t column, const std::string& why) const {
        OperationError error(fileName_ + ": the new value of " + table_.cell(0, column) + " in [" +
                             name_ + "] " + why + "; nothing was written");
        error.cell = cellPlace(table_, row_, column);
        return error;
    }

    // The new line read as a load reads it must give every cell as the table holds it (the
    // changed ones as a save writes them) and as many fields as before.
    void readsBack(std::string_view text, const LineCells& before,
                   const std::vector<std::pair<size_t, std::string>>& values, bool whole) const {
        const size_t columns = table_.colCount();
        // The begin marker may stand inside a value (a name running over the fields): a new
        // value there would make the line no record at all.
        const std::string_view begin =
            format_ == RecordFormat::Skill ? std::string_view(kSkillBegin) : marksOf(format_).begin;
        if (text.find(begin) == std::string_view::npos) {
            size_t blamed = values.front().first;
            for (const auto& [column, value] : values)
                if (before.value(column).find(begin) != std::string_view::npos)
                    blamed = column;
            throw refusal(blamed, "would leave the line no record");
        }
        const LineCells after(format_, text, columns);
        size_t next = 0;
        for (size_t c = 1; c < columns; ++c) {
            if (!written(c))
                continue;
            const bool changed = next < values.size() && values[next].first == c;
            const std::string expected =
                whole || changed ? asSaved(table_.cell(row_, c)) : std::string(before.value(c));
            if (changed)
                ++next;
            if (after.value(c) != expected)
                throw refusal(c, "would not read back as written (it would split or move a "
                                 "field)");
        }
        if (!whole && after.fieldCount() != before.fieldCount())
            throw refusal(values.front().first, "would not read back as written (it would split "
                                                "or join fields)");
    }

    const Table& table_;
    RecordFormat format_;
    size_t row_;
    char divider_;
    const std::string& fileName_;
    std::string name_; // the record's name as the file has it
};

// Whether `bytes` as written can be read as the encoding the source had; a file without a mark is
// told by its bytes, so new values must not make a Windows-1252 file read as UTF-8.
void requireSameEncoding(const RecordSource& source, const std::string& bytes,
                         const std::string& fileName) {
    if (source.encoding == TextEncoding::Windows1252 && isValidUtf8(bytes))
        throw OperationError(fileName + ": written with its new values, the Windows-1252 file "
                                        "would read back as UTF-8; nothing was written");
}

} // namespace

RecordSource openRecordSource(RecordFormat format, const std::string& path, Table& table) {
    if (!fileExists(path))
        throw ExpectedProblem(std::string(missingFileMessage(format)));
    FileStamp stamp;
    std::string bytes = readFileBytes(path, &stamp);
    RecordSource source = recordSourceOf(format, std::move(bytes), table);
    source.stamp = stamp;
    return source;
}

RecordSource recordSourceOf(RecordFormat format, std::string bytes, Table& table) {
    const RecordText text = RecordDocument::textOf(bytes);
    return recordSourceOf(format, std::move(bytes), text, table);
}

RecordSource recordSourceOf(RecordFormat format, std::string bytes, const RecordText& text,
                            Table& table) {
    RecordSource source;
    source.bytes = std::move(bytes);
    source.encoding = text.encoding;
    const size_t lines = text.lines.size();
    LoadedRecords loaded = RecordDocument::loadKeeping(format, text);
    table = std::move(loaded.table);
    source.rowLines = std::move(loaded.report.rowLines);
    source.lines = splitEncodedRecordLines(source.bytes, source.encoding);
    if (source.lines.size() != lines)
        throw OperationError("The lines of a record file cannot be found in its bytes");
    return source;
}

RewrittenFile rewriteRecords(const RecordSource& source, const Table& table, RecordFormat format,
                             const std::vector<size_t>& rows, char divider,
                             const std::string& fileName) {
    RewrittenFile out;
    if (rows.empty())
        return out;
    std::string& bytes = out.bytes;
    bytes.reserve(source.bytes.size() + source.bytes.size() / 16);
    size_t copied = 0; // source bytes up to here are in `bytes`
    for (const size_t row : rows) {
        const size_t index = source.rowLines[row - 1];
        const EncodedLine& place = source.lines[index];
        const std::string_view old(source.bytes.data() + place.begin, place.text);
        const std::string text = decodeAs(old, source.encoding);
        LineRewrite rewrite(table, format, row, divider, fileName);
        const std::optional<std::string> line = rewrite.rewrite(text, out.notes, index + 1);
        if (!line)
            continue;
        // Only bytes that were no text decode to U+FFFD and then do not encode back as they were.
        std::string decodedAgain;
        if (text.find("\xEF\xBF\xBD") != std::string::npos &&
            (!appendEncoded(decodedAgain, text, source.encoding) || decodedAgain != old))
            out.notes.push_back(fileName + " line " + std::to_string(index + 1) +
                                ": bytes that are no text in this record are written as U+FFFD");
        bytes.append(source.bytes, copied, place.begin - copied);
        if (!appendEncoded(bytes, *line, source.encoding))
            throw rewrite.unencodable(source.encoding);
        copied = place.begin + place.text; // the line end comes with what follows
        out.changed = true;
    }
    if (!out.changed)
        return {};
    bytes.append(source.bytes, copied);
    // A file without a byte-order mark is told by its bytes: new values must not make a
    // Windows-1252 file read as UTF-8 (nor the reverse, which valid UTF-8 values cannot do).
    requireSameEncoding(source, bytes, fileName);
    return out;
}

LineLayout::LineLayout(const RecordSource& source, size_t rows) : nodeOfRow_(rows, kNone) {
    std::vector<size_t> rowOfLine(source.lines.size(), 0);
    for (size_t r = 0; r < source.rowLines.size(); ++r)
        rowOfLine[source.rowLines[r]] = r + 1;
    lines_.reserve(source.lines.size());
    for (size_t i = 0; i < source.lines.size(); ++i) {
        Line line;
        line.source = i;
        line.row = rowOfLine[i];
        line.next = i + 1 < source.lines.size() ? i + 1 : kNone;
        if (line.row != 0 && line.row < nodeOfRow_.size())
            nodeOfRow_[line.row] = i;
        lines_.push_back(std::move(line));
    }
    head_ = lines_.empty() ? kNone : 0;
}

LineLayout::LineLayout(size_t rows) : nodeOfRow_(rows, kNone) {
    const size_t records = rows > 0 ? rows - 1 : 0;
    lines_.reserve(records);
    for (size_t i = 0; i < records; ++i) {
        Line line;
        line.row = i + 1;
        line.next = i + 1 < records ? i + 1 : kNone;
        nodeOfRow_[i + 1] = i;
        lines_.push_back(std::move(line));
    }
    head_ = lines_.empty() ? kNone : 0;
}

std::vector<size_t> LineLayout::rowsInOrder(const std::vector<char>& alive) const {
    std::vector<size_t> rows;
    for (size_t n = head_; n != kNone; n = lines_[n].next)
        if (lines_[n].row != 0 && alive[lines_[n].row])
            rows.push_back(lines_[n].row);
    return rows;
}

std::pair<size_t, size_t> LineLayout::firstRecord(const std::vector<char>& alive) const {
    size_t before = kNone;
    for (size_t n = head_; n != kNone; before = n, n = lines_[n].next)
        if (lines_[n].row != 0 && alive[lines_[n].row])
            return {before, n};
    return {before, kNone};
}

size_t LineLayout::insertAfter(size_t node, Line line) {
    const size_t index = lines_.size();
    if (node == kNone) {
        line.next = head_;
        head_ = index;
    } else {
        line.next = lines_[node].next;
        lines_[node].next = index;
    }
    lines_.push_back(std::move(line));
    return index;
}

void LineLayout::addRecord(size_t row, std::string text, size_t after,
                           const std::vector<char>& alive) {
    Line line;
    line.row = row;
    line.text = std::move(text);
    size_t node = kNone;
    if (after != 0) {
        node = nodeOfRow_[after];
    } else {
        // Before the first record, after the lines heading the file; at the end of a file
        // without records.
        const auto [before, first] = firstRecord(alive);
        node = before;
    }
    if (nodeOfRow_.size() <= row)
        nodeOfRow_.resize(row + 1, kNone);
    nodeOfRow_[row] = insertAfter(node, std::move(line));
}

std::vector<std::string> LineLayout::linesAfter(size_t after, const std::vector<char>& alive,
                                                const RecordSource& source) const {
    std::vector<std::string> out;
    size_t n = after == 0 ? head_ : lines_[nodeOfRow_[after]].next;
    for (; n != kNone; n = lines_[n].next) {
        const Line& line = lines_[n];
        if (line.row != 0 && alive[line.row])
            break;
        if (line.row != 0 || line.dropped)
            continue;
        if (line.source == kNone) {
            out.push_back(line.text);
        } else {
            const EncodedLine& place = source.lines[line.source];
            out.push_back(decodeAs(std::string_view(source.bytes).substr(place.begin, place.text),
                                   source.encoding));
        }
    }
    return out;
}

void LineLayout::setLinesAfter(size_t after, const std::vector<std::string>& lines,
                               const std::vector<char>& alive) {
    const size_t start = after == 0 ? kNone : nodeOfRow_[after];
    for (size_t n = start == kNone ? head_ : lines_[start].next; n != kNone; n = lines_[n].next) {
        if (lines_[n].row != 0 && alive[lines_[n].row])
            break;
        if (lines_[n].row == 0)
            lines_[n].dropped = true;
    }
    size_t at = start;
    for (const std::string& text : lines) {
        Line line;
        line.text = text;
        at = insertAfter(at, std::move(line));
    }
}

std::string LineLayout::recordText(size_t row, const RecordSource& source) const {
    const Line& line = lines_[nodeOfRow_[row]];
    if (line.source == kNone)
        return line.text;
    const EncodedLine& place = source.lines[line.source];
    return decodeAs(std::string_view(source.bytes).substr(place.begin, place.text),
                    source.encoding);
}

RewrittenFile LineLayout::write(const RecordSource& source, const Table& table, RecordFormat format,
                                const std::vector<char>& alive, const std::vector<char>& touched,
                                char divider, const std::string& fileName) const {
    RewrittenFile out;
    std::string& bytes = out.bytes;
    const std::string_view all(source.bytes);
    bytes.reserve(all.size() + all.size() / 16);
    // The mark before the first line, and the line end new lines take: the file's first.
    bytes.append(all.substr(0, source.lines.empty() ? all.size() : source.lines[0].begin));
    std::string lineEnd;
    for (const EncodedLine& place : source.lines)
        if (place.end > 0) {
            lineEnd = all.substr(place.begin + place.text, place.end);
            break;
        }
    if (lineEnd.empty())
        appendEncoded(lineEnd, "\r\n", source.encoding);
    const bool finalLineEnd = source.lines.empty() || source.lines.back().end > 0;
    size_t written = 0;
    size_t lastEnd = 0; // the size of the line end after the last line written
    for (size_t n = head_; n != kNone; n = lines_[n].next) {
        const Line& line = lines_[n];
        if (line.dropped || (line.row != 0 && !alive[line.row]))
            continue;
        ++written;
        std::string text;
        std::optional<std::string> rewritten;
        if (line.row != 0 && touched[line.row]) {
            text = recordText(line.row, source);
            LineRewrite rewrite(table, format, line.row, divider, fileName);
            rewritten = rewrite.rewrite(text, out.notes, written);
            if (rewritten && !appendEncoded(bytes, *rewritten, source.encoding))
                throw rewrite.unencodable(source.encoding);
        }
        if (rewritten) {
            // Written above, in the file's encoding.
        } else if (line.source != kNone) {
            const EncodedLine& place = source.lines[line.source];
            bytes.append(all.substr(place.begin, place.text));
        } else if (!appendEncoded(bytes, line.text, source.encoding)) {
            throw OperationError(fileName + ": a new line holds a character the file's "
                                            "encoding cannot hold; nothing was written");
        }
        std::string_view own;
        if (line.source != kNone) {
            const EncodedLine& place = source.lines[line.source];
            own = all.substr(place.begin + place.text, place.end);
        }
        if (own.empty())
            own = lineEnd;
        bytes.append(own);
        lastEnd = own.size();
    }
    if (!finalLineEnd && written > 0)
        bytes.resize(bytes.size() - lastEnd);
    requireSameEncoding(source, bytes, fileName);
    out.changed = bytes != source.bytes;
    if (!out.changed)
        return {};
    return out;
}

Table::Row recordRow(RecordFormat format, std::string_view line, size_t columns) {
    LoadedRecords loaded = RecordDocument::load(format, RecordDocument::textOf(line));
    if (loaded.table.recordCount() != 1)
        throw OperationError("not one record line of the file: " + std::string(line));
    Table::Row row = loaded.table.row(1);
    row.resize(columns);
    return row;
}

Table::Row alignedRecordRow(RecordFormat format, std::string_view line, const Table& table) {
    LoadedRecords loaded = RecordDocument::load(format, RecordDocument::textOf(line));
    if (loaded.table.recordCount() != 1)
        throw OperationError("not one record line of the file: " + std::string(line));
    const Table& own = loaded.table;
    // Skill records carry tokens, not named fields: their columns have no keys to compare.
    const size_t columns = std::max(own.colCount(), table.colCount());
    for (size_t c = 4; format != RecordFormat::Skill && c < columns; ++c) {
        const std::string_view field = own.text(0, c);
        const std::string_view column = table.text(0, c);
        if (field == column)
            continue;
        const std::string where = "field " + std::to_string(c - 3);
        throw ExpectedProblem(
            "the added record's " + where +
            (field.empty() ? " is missing" : " is " + std::string(field)) + " where the table's " +
            (column.empty() ? "columns end" : "column is " + std::string(column)) +
            "; a table holds a record only as its columns lie, so it cannot be added here "
            "as written (aethrian-cli apply writes it as it is)");
    }
    Table::Row row = own.row(1);
    row.resize(table.colCount());
    return row;
}

} // namespace aethrian

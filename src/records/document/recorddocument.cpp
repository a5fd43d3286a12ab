/*
 * Reads a record file in two halves: decoding and splitting its bytes into lines, then parsing
 * those lines into a table by format. Because read() touches no document, it can run off-thread
 * before adopt() puts the result in place with a fresh history. Every change goes through
 * replace() or carryOut(). These tell each observer before and after, and bump revision_. While
 * holds_ is non-empty, the calls that change the table refuse. A save encodes the table, writes it
 * atomically and then marks the history clean.
 */
#include "records/document/recorddocument.h"

#include "app/errors.h"
#include "records/document/celllaw.h"
#include "records/document/recordkind.h"
#include "records/document/skilltable.h"
#include "records/text/textfile.h"

#include <algorithm>
#include <utility>

namespace aethrian {

namespace {

// read, loadKeeping and encode call this first, so a built table is never parsed or written as a
// file.
void requireFile(RecordFormat format) {
    if (format == RecordFormat::Derived)
        throw OperationError("this table was built by the program and has no file of its own");
}

} // namespace

// Each line is tested for NPC marks, then item marks, then the skill marker, and the first line
// with any of them decides. A line holding both npc_begin and item_begin reads as Npc. Pet is
// never returned.
std::optional<RecordFormat> formatOfLines(const TextLines& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isRecordLine(lines[i], kNpcMarks))
            return RecordFormat::Npc;
        if (isRecordLine(lines[i], kItemMarks))
            return RecordFormat::Item;
        if (lines[i].find(kSkillBegin) != std::string_view::npos)
            return RecordFormat::Skill;
    }
    return std::nullopt;
}

std::string_view RecordDocument::missingFileMessage() const {
    return aethrian::missingFileMessage(format_);
}

const LoadReport& RecordDocument::open(const std::string& path, LoadObserver* progress) {
    return adopt(read(format_, path, progress));
}

LoadedRecords RecordDocument::read(RecordFormat format, const std::string& path,
                                   LoadObserver* progress) {
    requireFile(format);
    // Checked before reading so that a missing file gets the format's ExpectedProblem rather than
    // the read's OperationError.
    if (!fileExists(path))
        throw ExpectedProblem(std::string(aethrian::missingFileMessage(format)));
    return load(format, readText(path), progress);
}

RecordText RecordDocument::readText(const std::string& path) {
    // The bytes go before the lines are split: a 20,000-record file is held twice at most.
    RecordText text;
    {
        // The inner scope frees the bytes before the function returns.
        const std::string bytes = readFileBytes(path);
        text = textOf(bytes, path);
    }
    return text;
}

RecordText RecordDocument::textOf(std::string_view bytes, std::string path) {
    RecordText text;
    text.path = std::move(path);
    text.fileBytes = bytes.size();
    DecodedText decoded = decodeText(bytes);
    text.encoding = decoded.encoding;
    text.lines = splitRecordLines(std::move(decoded.text));
    return text;
}

LoadedRecords RecordDocument::load(RecordFormat format, RecordText text, LoadObserver* progress) {
    // Taken by value so the decoded text is freed here, before the caller goes on.
    return loadKeeping(format, text, progress);
}

LoadedRecords RecordDocument::loadKeeping(RecordFormat format, const RecordText& text,
                                          LoadObserver* progress) {
    requireFile(format);
    LoadedRecords loaded;
    loaded.path = text.path;
    // Pet files go through LoadTable with item marks via marksOf. Derived cannot reach marksOf
    // because requireFile has already thrown.
    loaded.report = format == RecordFormat::Skill
                        ? LoadSkillTable(text.lines, loaded.table, progress)
                        : LoadTable(text.lines, marksOf(format), loaded.table, progress);
    // The loaders never see the byte count, so it is copied into the report afterwards.
    loaded.report.fileBytes = text.fileBytes;
    return loaded;
}

const LoadReport& RecordDocument::adopt(LoadedRecords loaded) {
    // Checked before any member changes, so a held document keeps its table, path and report, and
    // the loaded table is dropped.
    refuseWhileHeld();
    // Path and report first: the observers told of the new table find the document whole.
    path_ = std::move(loaded.path);
    report_ = std::move(loaded.report);
    otherLinesUnsaved_ = report_.otherLines;
    replace(std::move(loaded.table));
    return report_;
}

void RecordDocument::reset(Table table, std::string path) {
    refuseWhileHeld();
    path_ = std::move(path);
    report_ = {};
    otherLinesUnsaved_ = 0;
    replace(std::move(table));
}

// Swaps the new table in between the observers' two calls; the history starts afresh and clean.
void RecordDocument::replace(Table table) {
    for (DocumentObserver* o : observers_)
        o->tableAboutToBeReplaced();
    // The old table is left in the local `table`. Without a disposer it is freed when this
    // function returns.
    std::swap(table_, table);
    // A replacement counts as a change, so a plan made on the old table sees a different revision.
    ++revision_;
    history_.clear();
    for (DocumentObserver* o : observers_)
        o->tableReplaced();
    announceHistory();
    if (disposer_)
        disposer_(std::move(table)); // the table that was replaced
}

void RecordDocument::apply(TableEdit edit) {
    // This returns before the hold check, so an empty edit never throws, even while the document
    // is held.
    if (edit.empty())
        return;
    refuseWhileHeld();
    // The edit is checked before carryOut, so a refused edit calls no observer and changes no
    // revision.
    requireLawfulEdit(table_, format_, edit);
    carryOut(edit, false, [&] { applyEdit(table_, edit); });
    history_.push(std::move(edit));
    announceHistory();
}

bool RecordDocument::undo() {
    const TableEdit* edit = history_.nextUndo();
    // Unlike apply(), a held document makes undo and redo return false without throwing.
    if (!edit || held())
        return false;
    carryOut(*edit, true, [&] { history_.undo(table_); });
    announceHistory();
    return true;
}

bool RecordDocument::redo() {
    const TableEdit* edit = history_.nextRedo();
    if (!edit || held())
        return false;
    carryOut(*edit, false, [&] { history_.redo(table_); });
    announceHistory();
    return true;
}

// Tells the observers, lets `run` change the table (forwards or back), and tells them it ran.
void RecordDocument::carryOut(const TableEdit& edit, bool back, const std::function<void()>& run) {
    for (DocumentObserver* o : observers_)
        o->editAboutToRun(edit, back);
    run();
    ++revision_;
    for (DocumentObserver* o : observers_)
        o->editRan(edit, back);
}

void RecordDocument::hold(std::string_view doing) {
    holds_.emplace_back(doing);
}

void RecordDocument::release(std::string_view doing) {
    // Only the first matching entry is removed: two holds of "saved" need two releases, and an
    // unknown `doing` is ignored.
    const auto at = std::find(holds_.begin(), holds_.end(), doing);
    if (at != holds_.end())
        holds_.erase(at);
}

void RecordDocument::refuseWhileHeld() const {
    if (!held())
        return;
    if (holds_.front() == kSaving)
        throw ExpectedProblem("The table is being saved: it takes edits once the save is done");
    throw ExpectedProblem("The table is being " + holds_.front() +
                          ": it takes edits once that is done");
}

void RecordDocument::announceHistory() {
    for (DocumentObserver* o : observers_)
        o->historyChanged();
}

std::string RecordDocument::encode(char divider, Progress* progress) const {
    requireFile(format_);
    return format_ == RecordFormat::Skill
               ? EncodeSkillTable(table_, progress)
               : EncodeTable(table_, marksOf(format_), divider, progress);
}

void RecordDocument::save(char divider, Progress* progress) {
    if (path_.empty())
        throw OperationError("the table has no file to save to yet");
    // A copy is passed because markSaved assigns path_ while saveAs would still be referring to
    // it.
    saveAs(std::string(path_), divider, progress);
}

void RecordDocument::saveAs(const std::string& path, char divider, Progress* progress) {
    // If encode or the write throws, markSaved is not reached, so the path and the clean point
    // stay as they were.
    writeFileAtomic(path, encode(divider, progress));
    markSaved(path);
}

void RecordDocument::markSaved(const std::string& path) {
    path_ = path;
    otherLinesUnsaved_ = 0; // the lines are gone from this file now; later saves need not ask
    history_.setClean();
    announceHistory();
}

void RecordDocument::removeObserver(DocumentObserver* observer) {
    // Erase-remove drops every occurrence of the observer, so one added twice needs only one
    // removal.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace aethrian

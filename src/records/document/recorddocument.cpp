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

const RecordKind& recordKindOf(RecordFormat format) {
    switch (format) {
    case RecordFormat::Npc:
        return kNpcKind;
    case RecordFormat::Item:
        return kItemKind;
    case RecordFormat::Pet:
        return kPetKind;
    case RecordFormat::Skill:
    case RecordFormat::Derived:
        break;
    }
    throw OperationError("this table is not kept in a record file of items or NPCs");
}

void requireFile(RecordFormat format) {
    if (format == RecordFormat::Derived)
        throw OperationError("this table was built by the program and has no file of its own");
}

} // namespace

std::string_view RecordDocument::missingFileMessage() const {
    if (format_ == RecordFormat::Skill)
        return kSkillMissingFile;
    if (format_ == RecordFormat::Derived)
        return "The file doesn't exist";
    return recordKindOf(format_).missingFileMessage;
}

const LoadReport& RecordDocument::open(const std::string& path, LoadObserver* progress) {
    return adopt(read(format_, path, progress));
}

LoadedRecords RecordDocument::read(RecordFormat format, const std::string& path,
                                   LoadObserver* progress) {
    requireFile(format);
    LoadedRecords loaded;
    loaded.path = path;
    loaded.report = format == RecordFormat::Skill
                        ? LoadSkillTableFile(path, loaded.table, progress)
                        : LoadTableFile(path, recordKindOf(format), loaded.table, progress);
    return loaded;
}

const LoadReport& RecordDocument::adopt(LoadedRecords loaded) {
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
    std::swap(table_, table);
    history_.clear();
    for (DocumentObserver* o : observers_)
        o->tableReplaced();
    announceHistory();
    if (disposer_)
        disposer_(std::move(table)); // the table that was replaced
}

void RecordDocument::apply(TableEdit edit) {
    if (edit.empty())
        return;
    refuseWhileHeld();
    requireLawfulEdit(table_, format_, edit);
    carryOut(edit, false, [&] { applyEdit(table_, edit); });
    history_.push(std::move(edit));
    announceHistory();
}

bool RecordDocument::undo() {
    const TableEdit* edit = history_.nextUndo();
    if (!edit || holds_ > 0)
        return false;
    carryOut(*edit, true, [&] { history_.undo(table_); });
    announceHistory();
    return true;
}

bool RecordDocument::redo() {
    const TableEdit* edit = history_.nextRedo();
    if (!edit || holds_ > 0)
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
    for (DocumentObserver* o : observers_)
        o->editRan(edit, back);
}

void RecordDocument::refuseWhileHeld() const {
    if (holds_ > 0)
        throw ExpectedProblem("The table is being saved: it takes edits once the save is done");
}

void RecordDocument::announceHistory() {
    for (DocumentObserver* o : observers_)
        o->historyChanged();
}

std::string RecordDocument::encode(char divider, Progress* progress) const {
    requireFile(format_);
    return format_ == RecordFormat::Skill
               ? EncodeSkillTable(table_, progress)
               : EncodeTable(table_, recordKindOf(format_), divider, progress);
}

void RecordDocument::save(char divider, Progress* progress) {
    if (path_.empty())
        throw OperationError("the table has no file to save to yet");
    saveAs(std::string(path_), divider, progress);
}

void RecordDocument::saveAs(const std::string& path, char divider, Progress* progress) {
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
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace aethrian

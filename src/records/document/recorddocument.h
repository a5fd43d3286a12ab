#pragma once

#include "app/progress.h"
#include "records/document/tableio.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"
#include "records/text/textdecode.h"
#include "records/text/textlines.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// Told before and after every change of a document's table, so a view can announce it (the
// editor's table model is one). The table is consistent whenever an observer is called.
class DocumentObserver {
  public:
    virtual ~DocumentObserver() = default;
    // The whole table is replaced: a file was opened, or the program set a new table.
    virtual void tableAboutToBeReplaced() {}
    virtual void tableReplaced() {}
    // `edit` is carried out forwards (`back` false: apply or redo) or backwards (undo).
    virtual void editAboutToRun(const TableEdit& /*edit*/, bool /*back*/) {}
    virtual void editRan(const TableEdit& /*edit*/, bool /*back*/) {}
    // The modified state, or what can be undone or redone, may have changed.
    virtual void historyChanged() {}
};

// A record file's bytes decoded and split into lines, not yet records: the first half of
// RecordDocument::read. A reader of several files decodes them all at once and builds the tables
// after (the lint); the comparison and version control work on the lines themselves.
struct RecordText {
    std::string path;
    std::uint64_t fileBytes = 0;
    TextEncoding encoding = TextEncoding::Utf8; // what decodeText told of the bytes
    TextLines lines;
};

// A record file read apart from any document, so the reading can run on another thread and the
// result be put in place at once (RecordDocument::adopt).
struct LoadedRecords {
    std::string path;
    Table table;
    LoadReport report;
};

// The format of the records in `lines`: the first line carrying a begin marker decides, item
// records (pet data's too) reading as Item; none for lines without records.
std::optional<RecordFormat> formatOfLines(const TextLines& lines);

// One record file as the editor and the command line hold it: the file's format and path, its
// table, the undo history with the point where the table matched the file, and what the load
// found (lines that are not records, fields out of order, a NUL). Operations plan an edit from
// table(); apply() is the one place an edit is carried out and recorded.
class RecordDocument {
  public:
    explicit RecordDocument(RecordFormat format) : format_(format) {}
    RecordDocument(const RecordDocument&) = delete;
    RecordDocument& operator=(const RecordDocument&) = delete;

    RecordFormat format() const { return format_; }
    // The file the table was opened from or last saved as; "" before any.
    const std::string& path() const { return path_; }
    const Table& table() const { return table_; }
    // What the last open() found; empty for a table that was set, not opened.
    const LoadReport& loadReport() const { return report_; }
    // The message for a path that names no file: the format's own.
    std::string_view missingFileMessage() const;

    // Reads the whole file into a fresh table, then puts it in place with a fresh history, so a
    // failed read leaves the document as it was. A missing file throws ExpectedProblem with the
    // format's message, an unreadable one OperationError.
    const LoadReport& open(const std::string& path, LoadObserver* progress = nullptr);
    // The reading part of open(): touches no document, so it may run on any thread. Every record
    // file the program reads goes through read() or its two halves below, so each is decoded
    // (byte-order marks, UTF-16, UTF-8, Windows-1252) and split into lines one way.
    static LoadedRecords read(RecordFormat format, const std::string& path,
                              LoadObserver* progress = nullptr);
    // The first half: the file's bytes decoded and split. Unlike read() it does not ask whether
    // the file is there (a reader says so in its own words); a file that cannot be read throws
    // OperationError "Cannot open file ...".
    static RecordText readText(const std::string& path);
    // The same for bytes already read (a writer that keeps them to write into).
    static RecordText textOf(std::string_view bytes, std::string path = {});
    // The second half: the records of the lines as a table of `format`, with the load's report.
    static LoadedRecords load(RecordFormat format, RecordText text,
                              LoadObserver* progress = nullptr);
    // The same, leaving `text` to a caller that still needs the decoded lines (no copy of them).
    static LoadedRecords loadKeeping(RecordFormat format, const RecordText& text,
                                     LoadObserver* progress = nullptr);
    // The rest of open(): the read file in place, with a fresh history.
    const LoadReport& adopt(LoadedRecords loaded);
    // Puts a table the program built in place, with a fresh history and no load report.
    void reset(Table table, std::string path = {});

    // Carries out a planned edit and records it as one undo step (an empty edit is nothing). An
    // edit the cell law refuses (requireLawfulEdit) throws its ExpectedProblem; nothing changes.
    void apply(TableEdit edit);
    bool undo();
    bool redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    const UndoStack& history() const { return history_; }
    // Modified while the history stands away from where the table matched its file.
    bool modified() const { return !history_.isClean(); }
    // Counts the changes of the table (an edit, undo or redo, a table put in place), so what was
    // planned on it can tell whether it still fits: an undo back to the same texts is a change
    // too, since the plan cannot know it.
    std::uint64_t revision() const { return revision_; }

    // Writes the table to path() (which must be set), atomically; the table is then clean.
    // `divider` is the decimal divider the record formats write their numbers with.
    void save(char divider, Progress* progress = nullptr);
    // Writes the table to `path`, which the document then belongs to.
    void saveAs(const std::string& path, char divider, Progress* progress = nullptr);
    // The whole file a save would write, without writing it. Only reads the table, so it may run
    // on another thread while the document is held.
    std::string encode(char divider, Progress* progress = nullptr) const;
    // The rest of saveAs() once encode()'s bytes are in `path`: the document belongs to that file
    // and is clean.
    void markSaved(const std::string& path);
    // While a job reads the table on another thread (a save's encode, a filter, a recipe's
    // preview) or is about to replace it (a load), the table must not change: between hold() and
    // as many release() calls, apply(), adopt() and reset() throw ExpectedProblem saying what the
    // table is being (`doing`: "saved", "filtered"), undo() and redo() do nothing.
    void hold(std::string_view doing = kSaving);
    void release(std::string_view doing = kSaving);
    // Throws what apply() throws while the table is held: for a front end whose undo or redo
    // would otherwise do nothing without saying why.
    void refuseWhileHeld() const;
    bool held() const { return !holds_.empty(); }
    size_t holds() const { return holds_.size(); }
    // What the table is being while it is held ("saved"), "" when it is not: the first holder's.
    std::string heldFor() const { return holds_.empty() ? std::string() : holds_.front(); }
    static constexpr std::string_view kSaving = "saved";
    // Lines of the opened file that are not records, which a save cannot write back: counted
    // until a save, after which the operator has agreed to lose them.
    size_t otherLinesUnsaved() const { return otherLinesUnsaved_; }

    // Where a replaced table goes. By default it is freed at once; the editor hands a large one to
    // another thread, since freeing 20,000 records would hold the window for tens of milliseconds.
    void setDisposer(std::function<void(Table&&)> disposer) { disposer_ = std::move(disposer); }

    // Observers are not owned; one must be removed before it is destroyed.
    void addObserver(DocumentObserver* observer) { observers_.push_back(observer); }
    void removeObserver(DocumentObserver* observer);

  private:
    void replace(Table table);
    void carryOut(const TableEdit& edit, bool back, const std::function<void()>& run);
    void announceHistory();

    RecordFormat format_;
    std::string path_;
    Table table_;
    UndoStack history_;
    LoadReport report_;
    size_t otherLinesUnsaved_ = 0;
    std::vector<std::string> holds_; // what each holder is doing with the table
    std::uint64_t revision_ = 0;
    std::vector<DocumentObserver*> observers_;
    std::function<void(Table&&)> disposer_;
};

// Holds a document for the scope of a job that reads its table on another thread.
class DocumentHold {
  public:
    explicit DocumentHold(RecordDocument& document,
                          std::string_view doing = RecordDocument::kSaving)
        : document_(document), doing_(doing) {
        document_.hold(doing_);
    }
    ~DocumentHold() { document_.release(doing_); }
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;

  private:
    RecordDocument& document_;
    std::string doing_;
};

} // namespace aethrian

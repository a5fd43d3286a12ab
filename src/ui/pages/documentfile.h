#pragma once

#include "records/document/recorddocument.h"
#include "ui/worker.h"

#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace aethrian::ui {

class LogList;
class PathBox;

// What a page that edits a record file needs to load and save it.
struct DocumentFileParts {
    QWidget* page = nullptr; // the parent of the questions and messages
    RecordDocument* document = nullptr;
    PathBox* pathBox = nullptr;
    QPushButton* saveButton = nullptr; // shows the busy caption while a save writes
    QString saveCaption;
    const char* divider = nullptr; // the Settings page's, which saves write numbers with
    // Whether a save asks before writing records whose fields were out of order in the file.
    bool askFieldOrder = false;
    QLabel* sizeLabel = nullptr; // follows the size of the file saved to, where the page has one
    LogList* log = nullptr; // where a save lists the records it asked about, where the page has one
};

// What a page does around a load of its document, each on the window's thread.
struct LoadSteps {
    std::function<void(const std::string& path)> starting = {}; // the read is about to start
    std::function<void(const LoadReport&)> loaded = {};         // the new table is in place
    std::function<void(const LoadHalted&)> halted = {};         // stopped: nothing was kept
    std::function<void()> ended = {};                           // after any of these or an error
};

// The load and save of a page's document, the same on the editor pages and the pet page: the path
// box names the file to load and follows the file saved to, and a save asks before it drops
// unsaved edits, lines that are not records, a record's own field order or records without a
// name, type or ID of their own. A load reads on a
// worker and puts the table in place whole; a save encodes and writes on a worker while the
// document is held. Both are jobs owned by the document, so one runs at a time; what follows
// one (the load after the save the operator chose first) is its continuation `then`, run on the
// window's thread once it has succeeded and not at all when it was cancelled or failed.
class DocumentFile {
  public:
    using Then = std::function<void()>;

    explicit DocumentFile(DocumentFileParts parts) : parts_(std::move(parts)) {}

    RecordDocument& document() const { return *parts_.document; }
    // The file the table was loaded from or last saved as; "" before any.
    QString filePath() const { return QString::fromStdString(parts_.document->path()); }
    // True while the document's load runs.
    bool loading() const { return loading_ && jobs().running(parts_.document); }
    // X during a load: the load stops at its next step and keeps nothing.
    void haltLoad() { jobs().halt(parts_.document); }

    // Load: the file the path box names (else the format's message is thrown), once unsaved
    // edits were saved or discarded, with `look` while it reads.
    void load(JobLook look, LoadSteps steps);
    // Save, Discard or Cancel over unsaved edits; `then` once they may be dropped.
    void mayDropEdits(Then then);
    // "Save as": asks for a file, opening in the table's folder with its name suggested.
    void saveAs(Then then = {});
    // Ctrl+S: writes the table back to its file, or asks for one as saveAs() does.
    void save(Then then = {});
    // Close: after the unsaved-edits question, the table is emptied and belongs to no file, then
    // `then`. The path box keeps its text, so Load reads the file again. Refused while a load or
    // save of the table runs.
    void close(Then then = {});

  private:
    bool confirm();
    void refuseWhileBusy() const;
    void startLoad(const std::string& path, JobLook look, LoadSteps steps);
    void writeTo(const QString& file, Then then);
    void reportSaved(const QString& file);

    DocumentFileParts parts_;
    bool loading_ = false; // the document's job is a load, not a save
};

// Before a save writes a table whose file held `count` lines that are not records (none: no
// question): asks whether to write the file without them. True when the save may go on.
bool confirmDroppingOtherLines(QWidget* parent, size_t count);

// Whether two paths name the same file (through links, or both none).
bool isSameFile(const QString& a, const QString& b);

// Before a save writes records that a server cannot tell apart (no name, type or ID, or an ID
// another record holds): names each of them in `log` (when given), and in the question up to a
// screenful, and asks whether to write them as they are. True when the save may go on.
bool confirmRecordsWithoutIdentity(QWidget* parent, const RecordDocument& document, LogList* log);

} // namespace aethrian::ui

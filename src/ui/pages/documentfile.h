#pragma once

#include "records/document/recorddocument.h"

#include <QString>

#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace aethrian::ui {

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
};

// The load and save of a page's document, the same on the editor pages and the pet page: the path
// box names the file to load and follows the file saved to, and a save asks before it drops
// unsaved edits, lines that are not records or a record's own field order.
class DocumentFile {
  public:
    explicit DocumentFile(DocumentFileParts parts) : parts_(std::move(parts)) {}

    RecordDocument& document() const { return *parts_.document; }
    // The file the table was loaded from or last saved as; "" before any.
    QString filePath() const { return QString::fromStdString(parts_.document->path()); }

    // The path the box names when the load may go on: the file exists (else the format's message
    // is thrown) and unsaved edits were saved or discarded. "" when the user cancelled.
    std::string pathToLoad();
    // Save, Discard or Cancel over unsaved edits; true when they may be dropped.
    bool mayDropEdits();
    // "Save as": asks for a file, opening in the table's folder with its name suggested.
    bool saveAs();
    // Ctrl+S: writes the table back to its file, or asks for one as saveAs() does.
    bool save();
    // Close: after the unsaved-edits question, the table is emptied and belongs to no file. The
    // path box keeps its text, so Load reads the file again. False when cancelled or while a save
    // writes the table.
    bool close();

  private:
    bool confirm();
    bool writeTo(const QString& file);
    void reportSaved(const QString& file);

    DocumentFileParts parts_;
    bool saving_ = false; // a save writes on the worker
};

// Before a save writes a table whose file held `count` lines that are not records (none: no
// question): asks whether to write the file without them. True when the save may go on.
bool confirmDroppingOtherLines(QWidget* parent, size_t count);

} // namespace aethrian::ui

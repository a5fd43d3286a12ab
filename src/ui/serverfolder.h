#pragma once

#include "lint/lint.h"
#include "lint/lintconfig.h"
#include "ui/pages/checkpage.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace aethrian::ui {

class WindowParts;
class LogList;
class PathBox;

// The path boxes of the server files, by kind, and what "Open server folder..." found last: the
// checks read the files the boxes name, and the folder's files for kinds without a box (NPC_PCH).
class ServerFolder : public QObject, public ServerSource {
    Q_OBJECT
  public:
    explicit ServerFolder(WindowParts* window);
    // Asks for a folder and fills every box whose file the lint search finds there; says how many
    // it found in the status bar and lists what it filled in the log of the page in front (the
    // NPCData Editor's when that page has none). Opens nothing, as path boxes never do.
    void open();
    void fill(const std::string& dir);
    // The files to check: each box's text where it has one, else the folder's file of that kind.
    ServerFiles files() const override;
    // The folder opened last ("" before any), and its lint configuration (aethrian-lint.toml:
    // the checks chosen, severities, thresholds and the operator's own rules), read afresh so an
    // edited file counts at once; none: the defaults. One that cannot be read is an
    // ExpectedProblem naming its line and column.
    const std::string& folder() const override { return dir_; }
    LintConfig lintConfig() const override;
    // "Open with": each file into the boxes its name selects, the first of them loaded (an editor's
    // where there is one); one message lists the files whose kind cannot be told.
    void openFiles(const QStringList& paths);
    // File > Open as...: asks for the kind of file, then for the file, which loads into that
    // kind's page whatever its name says.
    void openAs();
    // `file` into the boxes of `kind` (one of kindsToOpenAs()), the first of them loaded and its
    // page brought to the front. What is not a file to read (missing, a folder, a FIFO) changes
    // no box: the returned text says why; "" when the load was asked for.
    QString openAs(const QString& file, const std::string& kind);
    // The kinds File > Open as... offers: the record files, then the side files.
    static const std::vector<std::string>& kindsToOpenAs();

  private:
    static std::string pageName(const PathBox* box);
    // The boxes a file of `kind` goes into; the first is the one whose page loads it.
    std::vector<PathBox*> boxesOf(const std::string& kind) const;
    // The log of the page in front, or the NPCData Editor's when that page keeps none.
    LogList* frontLog() const;
    bool holdsUnsavedEdits(const PathBox* box) const;

    WindowParts* window_;
    std::vector<std::pair<std::string, PathBox*>> boxes_;
    ServerFiles found_;
    std::string dir_;
};

} // namespace aethrian::ui

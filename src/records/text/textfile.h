#pragma once

// Reading and writing files: whole-file reads, atomic saves and their protection from signals,
// and the record, pane and side file reads built on the decoding and line splitting.
#include "records/text/textdecode.h"
#include "records/text/textlines.h"

#include "app/errors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

bool fileExists(const std::string& path); // a regular file (a folder is not a file)
std::uint64_t fileSize(const std::string& path);

// What tells one state of a file from another without reading it: a save renames a new file into
// place (another inode), a write in place moves the times and often the size. The change time
// cannot be set back by a program, so a file whose stamp is the same was not written since.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file `path` names (through links); nullopt when there is none.
std::optional<FileStamp> fileStamp(const std::string& path);

// Whole file; failure throws OperationError "Cannot open file "<path>". <reason>". With `stamp`,
// also the stamp of the file as it was opened.
std::string readFileBytes(const std::string& path, FileStamp* stamp = nullptr);
// Writes beside the target, flushes, renames over it and flushes the folder. On failure the old
// file is untouched, the temporary is removed and OperationError "Cannot create file "<path>".
// <reason>" is thrown. An existing target keeps its owner and group (where allowed) and its mode
// without set-user-ID and set-group-ID bits. Through a symbolic link, also a dangling one, the
// file it names is written; a link loop is refused.
void writeFileAtomic(const std::string& path, std::string_view bytes);
// The file a save to `path` replaces or creates: the end of its chain of symbolic links (the
// chain followed by hand where it dangles), `path` itself when it is no link. A loop throws
// OperationError "Cannot create file ...".
std::string fileBehindLinks(const std::string& path);

// A save's first half: the new bytes written and flushed in a temporary file beside the file
// `path` names, which is not touched yet. Refused as writeFileAtomic refuses (a folder, a FIFO
// or a device at `path`, a link loop, a folder that cannot be written). Until replace() succeeds
// the temporary is removed when the StagedFile goes, also by a signal that ends the program; so
// several files can be written first and replaced only once all of them were (filebatch.h).
class StagedFile {
  public:
    StagedFile(const std::string& path, std::string_view bytes);
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& path() const { return path_; }     // as given
    const std::string& target() const { return target_; } // the file replaced (fileBehindLinks)
    bool existed() const { return existed_; }             // the target was there when staged
    // Renames the temporary over the target; false with `err` set when the system refuses, the
    // temporary then still waiting (and removed when the StagedFile goes).
    bool replace(int& err) noexcept;
    // The message of a failure to save this file: "Cannot create file "<path>". <reason>".
    OperationError failure(int err) const;

  private:
    std::string path_, target_, temporary_;
    bool existed_ = false;
    int slot_ = -1; // where the signal handler finds the temporary; -1 when nowhere
};

// Removes the temporary files of the saves under way, if any. Async-signal-safe.
void removePendingTemporary() noexcept;
// For a program's start: SIGXFSZ and SIGPIPE are ignored, so a file-size limit or a closed pipe
// fails the write instead of killing the program; SIGINT, SIGTERM and SIGHUP (unless ignored)
// remove a save's temporary file and then end the program as they would have.
void protectSavesFromSignals();

// A side file for a text pane (decodeText then toPaneText).
std::string readPaneFile(const std::string& path);
// A side file read for a check or a tool: the decoded text and its pane lines (splitPaneLines).
// The text is held by pointer, so the lines stay valid when the whole moves.
struct SideText {
    std::unique_ptr<const std::string> text;
    std::vector<std::string_view> lines;
};
// decodeText then splitPaneLines; a file that cannot be read throws as readFileBytes does.
SideText readSideText(const std::string& path);
// Pane text saved as UTF-16LE with mark, unchanged.
void writePaneFile(const std::string& path, std::string_view paneText);

} // namespace aethrian

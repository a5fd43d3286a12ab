#pragma once

// Several files replaced as one: all of them or none, inside a folder they may not leave, under
// a lock that keeps a second writer of the same folder out.
#include "records/text/textfile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

struct FileReplacement {
    std::string path;
    std::string_view bytes;
};

struct ReplaceOptions {
    // When set, every path must lie inside this folder, and so must the file it reaches through
    // symbolic links (in the folders on the way too): a folder pulled from elsewhere may carry
    // links that would make a write replace the user's other files. The folder itself and the
    // folders on the way are made as needed.
    std::string root;
    // Takes a FolderLock on `root` for the time of the replacement.
    bool lockRoot = false;
    // Called once every new file is written beside its target and before any is replaced: the
    // last look (has an input changed since it was read?). What it throws ends the replacement
    // with nothing replaced.
    std::function<void()> beforeReplacing;
};

// Writes every file beside its target first (a temporary file, flushed); only when all are
// written are they renamed into place. A failure before the renames removes every temporary file
// and every folder made for them, and nothing is replaced. A rename that fails after others
// succeeded puts the files it replaced back (their old contents are kept under a second name
// until all renames are done); a file that cannot be put back is named in the message. The
// renames run with SIGINT, SIGTERM and SIGHUP held back, so a signal cannot stop them half-way.
// Errors throw OperationError naming the file; paths and bytes must outlive the call.
void replaceFilesTogether(const std::vector<FileReplacement>& files,
                          const ReplaceOptions& options = {});

// An exclusive lock on a folder for as long as the object lives, held by the kernel (flock), so
// a program that ends for any reason releases it. A folder another holder has locked is refused
// at once with ExpectedProblem ("... is being changed by another run ..."), never waited for: a
// run that waited would then work on files it had not read. Where the file system cannot lock,
// the lock is left out.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

// Whether the normal, absolute `target` is `root` or lies below it (compared part by part, so
// "/srv/a" is not inside "/srv/ab").
bool liesInside(const std::filesystem::path& target, const std::filesystem::path& root);

// Whether `path`, and the file it reaches through symbolic links, lie inside the folder `root`
// (every folder on the way and the end of the links checked; parts that do not exist yet count
// as inside). On false, `leadsTo` says where it leads.
bool staysInside(const std::string& root, const std::string& path, std::string& leadsTo);

} // namespace aethrian

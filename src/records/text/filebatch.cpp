#include "records/text/filebatch.h"

#include "app/errors.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aethrian {

namespace fs = std::filesystem;

namespace {

// The canonical form of `path` as far as it exists, the rest appended as written.
fs::path realAsFarAsItExists(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : real;
}

// Makes the folders of `folder` that are missing, one at a time, each noted in `made` so a failure
// can take them away again.
void makeFolders(const fs::path& folder, std::vector<fs::path>& made) {
    if (folder.empty())
        return;
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0)
            break;
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
            throw OperationError("Cannot make the folder \"" + it->generic_string() + "\". " +
                                 std::strerror(errno));
        made.push_back(*it);
    }
}

void removeMadeFolders(const std::vector<fs::path>& made) noexcept {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str()); // only an empty one goes
}

// SIGINT, SIGTERM and SIGHUP wait while the object lives; they are delivered when it goes.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

// A second name for the file `target`, so its old contents stay when a new file is renamed over
// it; "" when the file system makes no hard links (the file then cannot be put back).
std::string keepOldContents(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    constexpr size_t kNameMax = 255;
    constexpr size_t kSuffix = 11; // ".old-" and six characters
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem =
        target.substr(0, nameStart + std::min(target.size() - nameStart, kNameMax - kSuffix));
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long n = seed + 7919ULL * (counter++);
        std::string name = stem + ".old-";
        for (int k = 0; k < 6; ++k, n /= 36)
            name += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        if (::link(target.c_str(), name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Renames every staged file into place, or puts back what was replaced when one fails.
void replaceAll(std::vector<StagedFile>& staged) {
    const SignalsHeld held;
    std::vector<std::string> kept(staged.size());
    const auto dropKept = [&] {
        for (std::string& k : kept)
            if (!k.empty())
                ::unlink(k.c_str());
    };
    for (size_t i = 0; i < staged.size(); ++i) {
        if (staged[i].existed())
            kept[i] = keepOldContents(staged[i].target());
        int err = 0;
        if (staged[i].replace(err))
            continue;
        std::vector<std::string> notPutBack;
        for (size_t j = i; j-- > 0;) {
            const std::string& target = staged[j].target();
            bool back = false;
            if (!kept[j].empty())
                back = ::rename(kept[j].c_str(), target.c_str()) == 0;
            else if (!staged[j].existed())
                back = ::unlink(target.c_str()) == 0;
            if (back)
                kept[j].clear();
            else
                notPutBack.push_back(staged[j].path());
        }
        dropKept();
        std::string message = staged[i].failure(err).what();
        if (notPutBack.empty()) {
            message += ". Nothing was changed.";
        } else {
            message += ". Already replaced and not put back:";
            for (size_t k = notPutBack.size(); k-- > 0;)
                message += " \"" + notPutBack[k] + "\"";
            message += '.';
        }
        throw OperationError(message);
    }
    dropKept();
}

} // namespace

bool staysInside(const std::string& root, const std::string& path, std::string& leadsTo) {
    std::error_code ec;
    const fs::path rootReal = realAsFarAsItExists(fs::absolute(root, ec));
    const fs::path inside =
        fs::absolute(path, ec).lexically_normal().lexically_relative(fs::absolute(root, ec));
    leadsTo = path;
    if (inside.empty())
        return false;
    for (const fs::path& part : inside)
        if (part == "..")
            return false;
    fs::path at = rootReal;
    for (auto part = inside.begin(); part != inside.end(); ++part) {
        if (*part == ".")
            continue;
        const fs::path next = at / *part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0)
            return true; // made later, as a folder or a file of its own inside
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        // The end of the links: where a save writes or the parts after it go, also through a
        // dangling link (followed by hand, as a save follows it).
        std::error_code missing;
        const fs::path real = fs::exists(next, missing)
                                  ? realAsFarAsItExists(next)
                                  : realAsFarAsItExists(fileBehindLinks(next.string()));
        if (!liesInside(real, rootReal)) {
            leadsTo = real.generic_string();
            return false;
        }
        at = real;
    }
    return true;
}

bool liesInside(const fs::path& target, const fs::path& root) {
    auto t = target.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++t)
        if (t == target.end() || *t != *r)
            return false;
    return true;
}

void replaceFilesTogether(const std::vector<FileReplacement>& files,
                          const ReplaceOptions& options) {
    std::vector<fs::path> made;
    try {
        std::optional<FolderLock> lock;
        std::vector<StagedFile> staged;
        try {
            // Every path is looked at before anything is written, even a temporary file.
            for (const FileReplacement& file : files) {
                std::string leadsTo;
                if (!options.root.empty() && !staysInside(options.root, file.path, leadsTo))
                    throw OperationError("\"" + file.path + "\" leads to " + leadsTo +
                                         ", outside the folder \"" + options.root + "\"");
            }
            if (!options.root.empty()) {
                makeFolders(options.root, made);
                if (options.lockRoot)
                    lock.emplace(options.root);
            }
            staged.reserve(files.size());
            for (const FileReplacement& file : files) {
                makeFolders(fs::path(file.path).parent_path(), made);
                staged.emplace_back(file.path, file.bytes);
                // Two paths that reach one file (a link to another target) would keep only the
                // last one's bytes.
                const fs::path real = realAsFarAsItExists(staged.back().target());
                for (size_t i = 0; i + 1 < staged.size(); ++i)
                    if (realAsFarAsItExists(staged[i].target()) == real)
                        throw OperationError("\"" + staged[i].path() + "\" and \"" + file.path +
                                             "\" are one file");
            }
        } catch (const OperationError& e) {
            OperationError error(std::string(e.what()) + ". Nothing was changed.");
            error.cell = e.cell;
            throw error;
        }
        if (options.beforeReplacing)
            options.beforeReplacing();
        replaceAll(staged);
    } catch (...) {
        removeMadeFolders(made);
        throw;
    }
}

FolderLock::FolderLock(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // what follows reads or writes the folder and reports why it cannot
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return;
    }
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
        throw ExpectedProblem("\"" + folder +
                              "\" is being changed by another run; nothing was changed. Try "
                              "again once it has finished.");
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace aethrian

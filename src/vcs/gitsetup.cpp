#include "vcs/gitsetup.h"

#include "app/errors.h"
#include "records/text/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace aethrian {

namespace {

std::string attributeLine(std::string_view pattern) {
    return std::string(pattern) + " diff=aethrian merge=aethrian";
}

// A line's words joined by single spaces: git splits attribute lines at any run of blanks, so
// "npcdata*.txt\tdiff=aethrian  merge=aethrian" already says what setup would add.
std::string wordsOf(std::string_view line) {
    std::string words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) {
            if (!words.empty())
                words += ' ';
            words.append(line.substr(start, i - start));
        }
    }
    return words;
}

// `ascii` in the file's own encoding: the marks and byte order of UTF-16, the 8-bit encodings
// as they are (the lines added are ASCII, the same bytes in UTF-8 and Windows-1252).
std::string encodedAs(TextEncoding encoding, std::string_view ascii) {
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return std::string(ascii);
    std::string units = encodeUtf16LE(ascii, false);
    if (encoding == TextEncoding::Utf16BE) {
        for (size_t i = 0; i + 1 < units.size(); i += 2)
            std::swap(units[i], units[i + 1]);
    }
    return units;
}

struct GitRun {
    int status = 0;
    std::string output; // standard output: git's answer
    std::string errors; // standard error: messages, and traces when GIT_TRACE asks for them
};

void readAll(int fd, std::string& into, bool& open) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0)
        into.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
        open = false;
}

// Runs git with `args` (no shell in between). Its standard output and error are read apart, so
// traces and warnings on the error stream never become part of an answer such as a path.
GitRun runGit(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw OperationError(std::string("Cannot run git. ") + std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        const int reason = errno;
        ::close(out[0]);
        ::close(out[1]);
        throw OperationError(std::string("Cannot run git. ") + std::strerror(reason));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> words{"git"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw OperationError(std::string("Cannot run git: ") + std::strerror(rc) +
                             ". Is git installed?");
    }
    GitRun run;
    // Both streams at once: a git that fills the error pipe while we wait on the output one
    // would otherwise never finish.
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            readAll(out[0], run.output, outOpen);
        if (fds[1].revents != 0)
            readAll(err[0], run.errors, errOpen);
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return run;
}

// git ends a one-line answer with one LF; everything before it is the answer, so a path that
// itself ends in CR or blanks stays that path.
std::string answerOf(const GitRun& run) {
    std::string s = run.output;
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string messageOf(const GitRun& run) {
    std::string s = run.errors;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The file `git config --global` writes, chosen as git chooses it: GIT_CONFIG_GLOBAL when set,
// else ~/.gitconfig, unless that cannot be read and the XDG one can.
std::string globalConfigPath() {
    if (const char* given = std::getenv("GIT_CONFIG_GLOBAL"))
        return given;
    const char* home = std::getenv("HOME");
    if (!home)
        throw ExpectedProblem("HOME is not set: git has no user configuration to set up");
    const std::string user = std::string(home) + "/.gitconfig";
    const char* xdgHome = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg =
        (xdgHome && *xdgHome ? std::string(xdgHome) : std::string(home) + "/.config") +
        "/git/config";
    if (::access(user.c_str(), R_OK) != 0 && ::access(xdg.c_str(), R_OK) == 0)
        return xdg;
    return user;
}

// A file setup writes is refused when it is a symbolic link (writing would change whatever it
// names, perhaps outside the repository) or something other than a file. Checked for every file
// before any is written, so a refusal leaves everything as it was.
void refuseUnlessPlainFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    if (st.type() == std::filesystem::file_type::symlink)
        throw ExpectedProblem(path + " is a symbolic link; git setup does not write through "
                                     "links. Nothing was changed.");
    if (!ec && st.type() != std::filesystem::file_type::not_found &&
        st.type() != std::filesystem::file_type::regular)
        throw ExpectedProblem(path + " is not a regular file. Nothing was changed.");
}

} // namespace

std::string withAttributeLines(std::string_view existing, std::vector<std::string>& added) {
    const DecodedText decoded = decodeText(existing);
    const std::string_view text = decoded.text;
    std::vector<std::string> present;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        present.push_back(wordsOf(text.substr(start, end - start)));
        start = end + 1;
    }
    const std::string_view eol = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string tail;
    for (std::string_view pattern : kRecordFilePatterns) {
        const std::string line = attributeLine(pattern);
        if (std::find(present.begin(), present.end(), line) != present.end())
            continue;
        if (tail.empty() && !text.empty() && text.back() != '\n')
            tail += eol;
        tail += line;
        tail += eol;
        added.push_back(line);
    }
    return std::string(existing) + encodedAs(decoded.encoding, tail);
}

std::string shellQuoted(std::string_view program) {
    std::string q = "'";
    for (char c : program) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::vector<std::pair<std::string, std::string>> gitDriverConfig(const std::string& program) {
    const std::string cli = shellQuoted(program);
    return {{"diff.aethrian.textconv", cli + " textconv"},
            {"merge.aethrian.name", "record-aware merge of server record files"},
            {"merge.aethrian.driver", cli + " merge %O %A %B -o %A --name %P"}};
}

std::vector<std::string> setupGit(const std::string& program, bool global) {
    std::vector<std::string> report;
    const GitRun top = runGit({"rev-parse", "--show-toplevel"});
    if (top.status != 0 && !global)
        throw ExpectedProblem("Not inside a git work tree: run git setup in one, or use --global");
    const std::string attributes = top.status == 0 ? answerOf(top) + "/.gitattributes" : "";
    std::string configFile;
    if (global) {
        configFile = globalConfigPath();
    } else {
        const GitRun where = runGit({"rev-parse", "--git-path", "config"});
        if (where.status != 0)
            throw OperationError("git rev-parse --git-path config failed: " + messageOf(where));
        configFile = answerOf(where);
    }
    if (!attributes.empty())
        refuseUnlessPlainFile(attributes);
    refuseUnlessPlainFile(configFile);

    if (!attributes.empty()) {
        const std::string existing =
            fileExists(attributes) ? readFileBytes(attributes) : std::string();
        std::vector<std::string> added;
        const std::string bytes = withAttributeLines(existing, added);
        if (!added.empty())
            writeFileAtomic(attributes, bytes);
        for (const std::string& line : added)
            report.push_back(attributes + ": added " + line);
        if (added.empty())
            report.push_back(attributes + ": already has the record file lines");
    } else {
        report.push_back("not inside a git work tree: no .gitattributes written");
    }
    const std::string scope = global ? "--global" : "--local";
    for (const auto& [key, value] : gitDriverConfig(program)) {
        const GitRun get = runGit({"config", "--file", configFile, "--get", key});
        if (get.status == 0 && answerOf(get) == value) {
            report.push_back("git config " + scope + " " + key + ": already set");
            continue;
        }
        const GitRun set = runGit({"config", "--file", configFile, key, value});
        if (set.status != 0)
            throw OperationError("git config " + scope + " " + key + " failed: " + messageOf(set));
        report.push_back("git config " + scope + " " + key + " = " + value);
    }
    return report;
}

} // namespace aethrian

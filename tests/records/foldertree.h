#pragma once

// A folder as its tests compare it: whole, so nothing missing and nothing left behind (a
// temporary file, a folder made for nothing) passes.
#include "records/text/textfile.h"

#include <filesystem>
#include <map>
#include <string>

namespace aethrian::tests {

// Paths inside `root` and their bytes; a symbolic link as "-> " and where it leads (not
// followed), a folder as its path with "/" and no bytes, anything else as "(special)".
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    if (!fs::exists(fs::symlink_status(root)))
        return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string inside = fs::relative(it->path(), root).generic_string();
        if (it->is_symlink())
            tree[inside] = "-> " + fs::read_symlink(it->path()).generic_string();
        else if (it->is_directory())
            tree[inside + "/"] = "";
        else if (it->is_regular_file())
            tree[inside] = readFileBytes(it->path().string());
        else
            tree[inside] = "(special)";
    }
    return tree;
}

} // namespace aethrian::tests

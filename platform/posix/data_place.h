// Where the pictures and tunes are on this system.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace vx::platform {

// The folders the data may be in for a program at that path, in the order
// they are searched: the installed place, <prefix>/share/vexlar beside the
// program's bin folder, then the data folder beside the program, as a build
// tree has it.
std::vector<std::filesystem::path> DataFolders(const std::filesystem::path& program);

// The first of the folders that is one. When none is, one line on the
// report names every folder searched and why each was passed over, and the
// last one is the answer: the pictures and tunes then fail to load, each
// with its own message and box, as for a folder that lost its files.
std::filesystem::path FindDataFolder(const std::vector<std::filesystem::path>& folders,
                                     std::FILE* report);

// This program's data folder, searched for once and kept: the search is
// reported once, however many files are looked for. Empty when the
// program's own path cannot be read.
class DataPlace {
 public:
  std::filesystem::path Folder(std::FILE* report = stderr);

 private:
  std::optional<std::filesystem::path> found_;
};

}  // namespace vx::platform

#include "platform/posix/data_place.h"

#include <string>
#include <system_error>

namespace vx::platform {

namespace fs = std::filesystem;

std::vector<fs::path> DataFolders(const fs::path& program) {
  const fs::path dir = program.parent_path();
  return {dir.parent_path() / "share" / "vexlar", dir / "data"};
}

fs::path FindDataFolder(const std::vector<fs::path>& folders, std::FILE* report) {
  if (folders.empty()) return {};
  std::string passedOver;
  for (const fs::path& folder : folders) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status)) return folder;
    // A folder that cannot be looked at says why in the system's words, so
    // that "permission denied" is not taken for a missing installation.
    std::string why = error ? error.message() : fs::exists(status) ? "not a folder" : "missing";
    passedOver += (passedOver.empty() ? "" : ", ") + folder.string() + " (" + why + ")";
  }
  if (report != nullptr) {
    std::fprintf(report, "vexlar: found no data folder; looked in %s\n", passedOver.c_str());
  }
  return folders.back();
}

fs::path DataPlace::Folder(std::FILE* report) {
  if (!found_) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    found_ = error ? fs::path() : FindDataFolder(DataFolders(program), report);
  }
  return *found_;
}

}  // namespace vx::platform

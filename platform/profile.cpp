#include "platform/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace vx::platform {

namespace {

// Settings files are tiny; anything larger than this is not ours to parse.
constexpr std::uintmax_t kMaxProfileBytes = 4 * 1024 * 1024;

std::string& DirectoryOverride() {
  static std::string directory;
  return directory;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

struct ProfileText {
  std::vector<std::string> lines;  // without their line breaks
  std::string newline = "\n";
  // Written back in front of the lines, so that a rewrite leaves the first
  // line as the reader saw it.
  bool byteOrderMark = false;
};

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  size_t close = trimmed.find(']');
  return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line, or nothing for any other line.
std::optional<std::string> KeyOf(const std::string& line) {
  size_t equals = line.find('=');
  if (equals == std::string::npos || SectionOf(line)) return std::nullopt;
  return Trim(line.substr(0, equals));
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadProfile(const std::string& path, ProfileText& text) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return ReadResult::kMissing;
  if (!std::filesystem::is_regular_file(status)) return ReadResult::kFailed;
  if (std::filesystem::file_size(path, error) > kMaxProfileBytes || error) {
    return ReadResult::kFailed;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ReadResult::kFailed;
  std::stringstream content;
  content << in.rdbuf();
  std::string all = content.str();
  if (all.rfind(kByteOrderMark, 0) == 0) {
    all.erase(0, 3);
    text.byteOrderMark = true;
  }
  if (all.find("\r\n") != std::string::npos) text.newline = "\r\n";
  std::string line;
  std::istringstream stream(all);
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.lines.push_back(line);
  }
  return ReadResult::kRead;
}

std::optional<std::string> FindValue(const ProfileText& text, const std::string& section,
                                     const std::string& key) {
  bool inSection = false;
  for (const std::string& line : text.lines) {
    if (auto name = SectionOf(line)) {
      inSection = SameName(*name, section);
    } else if (inSection) {
      auto lineKey = KeyOf(line);
      if (lineKey && SameName(*lineKey, key)) return line.substr(line.find('=') + 1);
    }
  }
  return std::nullopt;
}

std::string CleanValue(std::string value) {
  value = value.substr(0, value.find('\0'));
  value = Trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

void SetValue(ProfileText& text, const std::string& section, const std::string& key,
              const std::string& value) {
  std::string entry = key + "=" + value;
  bool inSection = false;
  std::optional<size_t> sectionEnd;  // where a new key of the first matching section goes
  for (size_t i = 0; i < text.lines.size(); ++i) {
    if (auto name = SectionOf(text.lines[i])) {
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      auto lineKey = KeyOf(text.lines[i]);
      if (lineKey && SameName(*lineKey, key)) {
        text.lines[i] = entry;
        return;
      }
      if (!Trim(text.lines[i]).empty()) sectionEnd = i + 1;
    }
  }
  if (sectionEnd) {
    text.lines.insert(text.lines.begin() + static_cast<long>(*sectionEnd), entry);
    return;
  }
  text.lines.push_back("[" + section + "]");
  text.lines.push_back(entry);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Held on the settings folder while a write reads, changes and replaces a
// file in it, so that two programs writing at once neither lose each other's
// keys nor share the temporary file. The lock goes with the process, however
// it ends. Where the folder cannot be locked the write goes ahead unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Writes the whole file beside the old one and renames it into place. The
// temporary file has one fixed name: under the folder's lock it is ours
// alone, and a write cut short by a crash leaves at most that one stray
// file, which the next write replaces.
bool ReplaceFile(const std::string& path, const std::string& data, const FolderLock& lock) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat old {};
  mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0600;
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (lock.fd() >= 0) ::fsync(lock.fd());
  return true;
}

}  // namespace

std::string ProfileDirectory() {
  if (!DirectoryOverride().empty()) return DirectoryOverride();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/vexlar";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.config/vexlar";
}

void SetProfileDirectory(const std::string& directory) { DirectoryOverride() = directory; }

std::string ProfilePath(const std::string& fileName) {
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.find('/') == std::string::npos) return ProfileDirectory() + "/" + path;
  return path;
}

uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, char* buffer, uint32_t size,
                                  const std::string& fileName) {
  if (buffer == nullptr || size == 0) return 0;
  ProfileText text;
  std::optional<std::string> found;
  if (ReadProfile(ProfilePath(fileName), text) == ReadResult::kRead) {
    found = FindValue(text, section, key);
  }
  std::string value = found ? CleanValue(*found) : CleanValue(defaultValue);
  size_t count = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<uint32_t>(count);
}

bool WritePrivateProfileStringA(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& fileName) {
  std::string path = ProfilePath(fileName);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  FolderLock lock(folder);
  ProfileText text;
  // A file that exists but cannot be read is left alone rather than replaced
  // by one holding a single key.
  if (ReadProfile(path, text) == ReadResult::kFailed) return false;
  std::string oneLine = value.substr(0, value.find('\0'));
  std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  SetValue(text, section, key, oneLine);
  std::string data = text.byteOrderMark ? kByteOrderMark : "";
  for (const std::string& line : text.lines) data += line + text.newline;
  return ReplaceFile(path, data, lock);
}

}  // namespace vx::platform

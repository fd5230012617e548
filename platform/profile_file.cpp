#include "platform/profile_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/system_files.h"

namespace vx::platform {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel itself follows before it gives up on a path.
constexpr int kMaxLinks = 40;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// An empty result still points into the text, so that its offset in the
// file's text means something.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return text.substr(0, 0);
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The C library's tolower follows the locale: under a Turkish one, 'I' is
// not the capital of 'i', and the program's keys would go unfound.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  return Trim(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
}

struct KeyLine {
  std::string_view key, value;
};

// The key and the raw value of a "key=value" line that is no section line.
std::optional<KeyLine> KeyLineOf(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string_view CleanValue(std::string_view value) {
  value = Trim(value.substr(0, value.find('\0')));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Calls f with every line of the text, without its line break.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    start = end + 1;
  }
}

// The length of the UTF-8 character at the start of the text, or 1 for a
// byte that starts none. Only well-formed characters count: no overlong
// forms, no surrogates, nothing past U+10FFFF.
size_t CharacterLength(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 1;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 1;
  }
  return length;
}

// The first maxChars characters of the text. Cutting inside a character
// would leave a broken byte at the end, which the saver shows as a
// replacement mark and the dialogs would write back into the file.
std::string Utf8Prefix(std::string_view text, size_t maxChars) {
  size_t end = 0;
  for (size_t n = 0; n < maxChars && end < text.size(); ++n) {
    end += CharacterLength(text.substr(end));
  }
  return std::string(text.substr(0, end));
}

// The file as the writer edits it: whole lines, kept as they were.
struct ProfileLines {
  std::vector<std::string> lines;  // without their line breaks
  std::string newline = "\n";
  // Written back in front of the lines, so that a rewrite leaves the first
  // line as the reader saw it.
  bool byteOrderMark = false;
};

LoadResult LoadLines(const fs::path& file, ProfileLines& text, std::string* why) {
  std::string bytes;
  const LoadResult result = ReadSmallFile(file, kMaxProfileBytes, bytes, why);
  if (result != LoadResult::kRead) return result;
  std::string_view all = bytes;
  if (all.starts_with(kByteOrderMark)) {
    all.remove_prefix(kByteOrderMark.size());
    text.byteOrderMark = true;
  }
  if (all.find("\r\n") != std::string_view::npos) text.newline = "\r\n";
  ForEachLine(all, [&](std::string_view line) { text.lines.emplace_back(line); });
  return LoadResult::kRead;
}

void SetValue(ProfileLines& text, std::string_view section, std::string_view key,
              std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  bool inSection = false;
  std::optional<size_t> sectionEnd;  // where a new key of the first matching section goes
  for (size_t i = 0; i < text.lines.size(); ++i) {
    if (auto name = SectionOf(text.lines[i])) {
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      auto keyLine = KeyLineOf(text.lines[i]);
      if (keyLine && SameName(keyLine->key, key)) {
        text.lines[i] = std::move(entry);
        return;
      }
      if (!Trim(text.lines[i]).empty()) sectionEnd = i + 1;
    }
  }
  if (sectionEnd) {
    text.lines.insert(text.lines.begin() + static_cast<long>(*sectionEnd), std::move(entry));
    return;
  }
  text.lines.push_back("[" + std::string(section) + "]");
  text.lines.push_back(std::move(entry));
}

// The file a write replaces: the path itself, or for a symbolic link the end
// of its chain of links, which need not exist yet. Replacing the link itself
// would cut a settings file kept elsewhere (a dotfiles folder) loose from
// the program. Nothing when the chain does not end.
std::optional<fs::path> FinalTarget(fs::path file) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
    const fs::path target = fs::read_symlink(file, error);
    if (error) return std::nullopt;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return std::nullopt;
}

}  // namespace

ProfileFile ProfileFile::Read(const fs::path& file) {
  ProfileFile profile;
  if (ReadSmallFile(file, kMaxProfileBytes, profile.text_) != LoadResult::kRead) {
    profile.text_.clear();
    return profile;
  }
  std::string_view all = profile.text_;
  if (all.starts_with(kByteOrderMark)) all.remove_prefix(kByteOrderMark.size());
  auto span = [&](std::string_view part) {
    return Span{static_cast<size_t>(part.data() - profile.text_.data()), part.size()};
  };
  ForEachLine(all, [&](std::string_view line) {
    if (auto name = SectionOf(line)) {
      const size_t next = profile.entries_.size();
      profile.sections_.push_back({span(*name), next, next});
    } else if (!profile.sections_.empty()) {
      if (auto keyLine = KeyLineOf(line)) {
        profile.entries_.push_back({span(keyLine->key), span(CleanValue(keyLine->value))});
        profile.sections_.back().endEntry = profile.entries_.size();
      }
    }
  });
  return profile;
}

std::string ProfileFile::Get(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t maxChars) const {
  for (const Section& s : sections_) {
    if (!SameName(View(s.name), section)) continue;
    for (size_t i = s.firstEntry; i < s.endEntry; ++i) {
      if (SameName(View(entries_[i].key), key))
        return Utf8Prefix(View(entries_[i].value), maxChars);
    }
  }
  return Utf8Prefix(CleanValue(defaultValue), maxChars);
}

ProfileWrite WriteProfileStrings(const fs::path& file, std::string_view section,
                                 const std::vector<ProfileEntry>& entries) {
  ProfileWrite result;
  auto refuse = [&](std::string reason) {
    result.reason = std::move(reason);
    return result;
  };
  if (file.empty()) return refuse("no settings folder");
  const std::optional<fs::path> target = FinalTarget(file);
  if (!target) return refuse("a loop of symbolic links");
  const fs::path folder = target->parent_path();
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
  FolderLock lock(folder, kProfileLockPatience);
  if (lock.Busy()) return refuse("another program kept the settings folder locked");
  ProfileLines text;
  std::string why;
  // A file that exists but cannot be read is left alone rather than replaced
  // by one holding only the keys written now.
  if (LoadLines(*target, text, &why) == LoadResult::kFailed) return refuse(why);
  for (const ProfileEntry& entry : entries) {
    std::string oneLine(entry.value.substr(0, entry.value.find('\0')));
    std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    SetValue(text, section, entry.key, oneLine);
  }
  std::string data(text.byteOrderMark ? kByteOrderMark : "");
  for (const std::string& line : text.lines) data += line + text.newline;
  // The reader gives up on a larger file: every start would read defaults
  // and every later save would fail.
  if (data.size() > kMaxProfileBytes) {
    return refuse("it would grow past " + std::to_string(kMaxProfileBytes) +
                  " bytes, more than the program reads");
  }
  if (!ReplaceWholeFile(*target, data, lock, &why)) return refuse(why);
  result.written = true;
  return result;
}

ProfileWrite WriteProfileString(const fs::path& file, std::string_view section,
                                std::string_view key, std::string_view value) {
  return WriteProfileStrings(file, section, {{std::string(key), std::string(value)}});
}

}  // namespace vx::platform

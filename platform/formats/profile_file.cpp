#include "platform/formats/profile_file.h"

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

// The encodings a settings file comes in: UTF-8, as the program writes it,
// with or without a byte order mark, and UTF-16 with its byte order mark, as
// Notepad saves "Unicode" text (little-endian) and "Unicode big endian". A
// rewrite keeps the encoding the file had, mark and all, as the system's
// own settings functions on Windows do; a file saved as UTF-16 and written
// back in UTF-8 would no longer be the text its owner saved.
enum class Encoding { kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be };

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

Encoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return Encoding::kUtf8WithMark;
  if (bytes.starts_with(kUtf16LeMark)) return Encoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return Encoding::kUtf16Be;
  return Encoding::kUtf8;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// UTF-16 text after its mark as UTF-8. A lone surrogate, or a last byte
// without its pair, becomes a replacement mark: the reader never fails.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  auto unit = [&](size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  std::string text;
  text.reserve(bytes.size());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(text, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(text, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (i < bytes.size()) AppendUtf8(text, kReplacement);
  return text;
}

// The code point of the UTF-8 character at the start of the text, whose
// length CharacterLength gives; a byte that starts none is a replacement.
char32_t CodePoint(std::string_view text, size_t length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 1) return lead < 0x80 ? lead : kReplacement;
  char32_t c = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
  return c;
}

// The file's text in UTF-8, without its mark.
std::string DecodedText(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return std::string(bytes);
    case Encoding::kUtf8WithMark:
      return std::string(bytes.substr(kByteOrderMark.size()));
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return Utf16ToUtf8(bytes.substr(2), encoding == Encoding::kUtf16Be);
  }
  return {};
}

// UTF-8 text as the file's bytes in the encoding, mark first.
std::string EncodedText(std::string_view text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return std::string(text);
    case Encoding::kUtf8WithMark:
      return std::string(kByteOrderMark) + std::string(text);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      const bool bigEndian = encoding == Encoding::kUtf16Be;
      std::string bytes(bigEndian ? kUtf16BeMark : kUtf16LeMark);
      bytes.reserve(2 * text.size() + 2);
      while (!text.empty()) {
        const size_t length = CharacterLength(text);
        AppendUtf16(bytes, CodePoint(text, length), bigEndian);
        text.remove_prefix(length);
      }
      return bytes;
    }
  }
  return {};
}

// The file as the writer edits it: whole lines, kept as they were, and the
// encoding and line breaks they are written back with. A new file, or one
// with no line break yet, takes the system's.
struct ProfileLines {
  std::vector<std::string> lines;  // without their line breaks
  std::string newline{SystemLineBreak()};
  Encoding encoding = Encoding::kUtf8;
};

LoadResult LoadLines(const fs::path& file, ProfileLines& text, std::string* why) {
  std::string bytes;
  const LoadResult result = ReadSmallFile(file, kMaxProfileBytes, bytes, why);
  if (result != LoadResult::kRead) return result;
  text.encoding = EncodingOf(bytes);
  const std::string all = DecodedText(bytes, text.encoding);
  if (all.find("\r\n") != std::string::npos) {
    text.newline = "\r\n";
  } else if (all.find('\n') != std::string::npos) {
    text.newline = "\n";
  }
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
  std::string bytes;
  if (ReadSmallFile(file, kMaxProfileBytes, bytes) != LoadResult::kRead) return profile;
  profile.text_ = DecodedText(bytes, EncodingOf(bytes));
  const std::string_view all = profile.text_;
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
  std::string lines;
  for (const std::string& line : text.lines) lines += line + text.newline;
  const std::string data = EncodedText(lines, text.encoding);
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

// Settings files in the INI layout: a "[section]" line, then "key=value"
// lines, UTF-8 text (or UTF-16 with its byte order mark, as Notepad saves
// "Unicode" text, which the program reads and writes back as UTF-16). The
// settings store reads its file once at start through ProfileFile and
// writes one key at a time, from the dialogs, through WriteProfileString.
// Nothing here depends on the locale: names compare case-blind in ASCII
// only.
//
// Beside it in this folder, the other files every system reads the same
// way: numbers as the settings file and the command line write them
// (number.h), BMP headers as every reader judges them (bmp_header.h), the
// plain BMP forms read directly (bmp_plain.h), the reading of bitmaps
// ahead (bitmap_file.cpp) and the check of a tune file's bytes
// (midi_check.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Settings files are tiny; a larger file than this is not ours to parse,
// and no write makes one.
inline constexpr size_t kMaxProfileBytes = 4 * 1024 * 1024;

// One settings file, read once into memory and parsed into its sections and
// keys, so that asking for a key costs no file access.
class ProfileFile {
 public:
  // Reads the file. A missing, unreadable or oversized file reads as an
  // empty one; no content, however broken, makes the read fail.
  static ProfileFile Read(const std::filesystem::path& file);

  // The key's value in the section, or the default when either is missing.
  // Section and key compare case-blind in ASCII and the first match in the
  // file wins; blanks around the value and one pair of matching outer quotes
  // are stripped, and so is anything after a zero byte. At most maxChars
  // characters come back, never part of a UTF-8 character: a byte that
  // starts no valid character counts as one character of its own.
  std::string Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                  size_t maxChars) const;

 private:
  // Offsets into text_, which stay valid when the object moves.
  struct Span {
    size_t offset = 0, size = 0;
  };
  struct Section {
    Span name;
    size_t firstEntry = 0, endEntry = 0;  // its keys in entries_
  };
  struct Entry {
    Span key, value;  // the value already cleaned
  };

  std::string_view View(Span span) const { return {text_.data() + span.offset, span.size}; }

  std::string text_;
  std::vector<Section> sections_;
  std::vector<Entry> entries_;
};

// What a write did: written, or why not in a few words (the system's own
// where the system refused).
struct ProfileWrite {
  bool written = false;
  std::string reason;
  explicit operator bool() const { return written; }
};

// One key and the value it gets.
struct ProfileEntry {
  std::string key, value;
};

// How long a write waits for another program's lock on the settings
// folder before it gives up.
inline constexpr std::chrono::milliseconds kProfileLockPatience{3000};

// Sets each key's value in the section, in the order given, adding keys,
// the section and the file as needed and keeping every other line as it
// was, in the file's own encoding and line breaks (a new file gets UTF-8
// and the system's line breaks). The file is rewritten in one step: the
// new file is written beside the old one, flushed to the disk and renamed
// over it, so a crash or a full disk leaves either the old or the new file,
// never a broken one. A file that is a symbolic link is written through the
// link: its final target is replaced (or created, for a dangling link) and
// the link stays. Writers in several processes take turns, each waiting for
// the other at most kProfileLockPatience. Line breaks in a value become
// blanks. Nothing is written, and the old file stays as it was, when the
// file cannot be read, when the new one would be larger than
// ProfileFile::Read accepts, or for an empty path.
ProfileWrite WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                                 const std::vector<ProfileEntry>& entries);

// The same for one key.
ProfileWrite WriteProfileString(const std::filesystem::path& file, std::string_view section,
                                std::string_view key, std::string_view value);

}  // namespace vx::platform

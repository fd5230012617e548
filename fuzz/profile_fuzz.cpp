// The settings file reader and writer on hostile files. The input is the
// file itself; its bytes also choose a few keys to write. Every read must
// come back within the 127-character cap of the settings store without
// cutting a UTF-8 character, every write of a well-formed key must read back
// as written (less the documented stripping and the cap), every other key
// must keep its value, and no temporary file may stay behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scratch.h"
#include "platform/formats/profile_file.h"

namespace {

using vx::platform::ProfileFile;
using vx::platform::WriteProfileString;

constexpr size_t kStoreChars = 127;  // what the settings store reads with
const char* const kFile = "Orvane.ini";

// A few of the program's own keys.
const char* const kKnownKeys[] = {"picchoice", "speed", "message", "messagetext", "quantity"};
const char* const kKnownSections[] = {"Vexlar", "Other"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool NoBreaks(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// A name that can stand in the file and be found again: not empty, no line
// breaks, no blanks at either end.
bool PlainName(const std::string& name) {
  return !name.empty() && NoBreaks(name) && !Blank(name.front()) && !Blank(name.back());
}
bool WellFormedSection(const std::string& name) {
  return PlainName(name) && name.find(']') == std::string::npos;
}
bool WellFormedKey(const std::string& name) {
  return PlainName(name) && name.find('=') == std::string::npos && name.front() != '[';
}

// The length of the well-formed UTF-8 character at text[i], or 1 for a byte
// that starts none; written from the standard's table of byte ranges, apart
// from the reader's own way of deciding it.
size_t SequenceLength(const std::string& text, size_t i) {
  struct Row {
    unsigned char leadLow, leadHigh;
    size_t length;
    unsigned char secondLow, secondHigh;
  };
  static const Row rows[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  for (const Row& row : rows) {
    if (at(i) < row.leadLow || at(i) > row.leadHigh) continue;
    if (row.length == 1) return 1;
    if (i + row.length > text.size()) return 1;
    if (at(i + 1) < row.secondLow || at(i + 1) > row.secondHigh) return 1;
    for (size_t k = 2; k < row.length; ++k) {
      if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 1;
    }
    return row.length;
  }
  return 1;
}

std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t n = 0; n < count && end < text.size(); ++n) end += SequenceLength(text, end);
  return text.substr(0, end);
}

// What a read gives back for a value that was written: line breaks became
// blanks, nothing after a zero byte, blanks around and one pair of matching
// outer quotes removed, at most 127 characters.
std::string Expected(const std::string& written) {
  std::string value = written.substr(0, written.find('\0'));
  std::replace(value.begin(), value.end(), '\r', ' ');
  std::replace(value.begin(), value.end(), '\n', ' ');
  size_t first = value.find_first_not_of(" \t");
  value = first == std::string::npos
              ? std::string()
              : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return FirstCharacters(value, kStoreChars);
}

std::string FilePath() { return vx::fuzz::ScratchDir() + "/" + kFile; }

// A value as the settings store reads it, which must be the first 127
// characters of the whole value.
std::string Read(const ProfileFile& file, const std::string& section, const std::string& key) {
  const std::string value = file.Get(section, key, "", kStoreChars);
  VX_FUZZ_CHECK(value == FirstCharacters(file.Get(section, key, "", SIZE_MAX), kStoreChars));
  return value;
}

std::string Read(const std::string& section, const std::string& key) {
  return Read(ProfileFile::Read(FilePath()), section, key);
}

// The names the file's own lines use, so that reads and writes meet them.
void CollectNames(const std::string& file, std::vector<std::string>& sections,
                  std::vector<std::string>& keys) {
  // A few are enough to meet the file.
  const size_t maxSections = sections.size() + 2, maxKeys = keys.size() + 4;
  size_t start = 0;
  while (start < file.size() && (sections.size() < maxSections || keys.size() < maxKeys)) {
    size_t end = std::min(file.find('\n', start), file.size());
    std::string line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t open = line.find('[');
    size_t close = line.find(']');
    size_t equals = line.find('=');
    if (open != std::string::npos && close != std::string::npos && open < close) {
      if (sections.size() < maxSections)
        sections.push_back(line.substr(open + 1, close - open - 1));
    } else if (equals != std::string::npos && keys.size() < maxKeys) {
      keys.push_back(line.substr(0, equals));
    }
    start = end + 1;
  }
}

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// Every probe's value; names compare without regard to case, so reading them
// in upper case must give the same.
Snapshot ReadAll(const std::vector<std::string>& sections, const std::vector<std::string>& keys,
                 bool upper) {
  const ProfileFile file = ProfileFile::Read(FilePath());
  Snapshot values;
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      values[{section, key}] =
          upper ? Read(file, Upper(section), Upper(key)) : Read(file, section, key);
    }
  }
  return values;
}

size_t EntriesInScratch() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(vx::fuzz::ScratchDir()),
                    std::filesystem::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FilePath();
  vx::fuzz::WriteFile(path, data, size);
  const std::string file(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> sections(std::begin(kKnownSections), std::end(kKnownSections));
  std::vector<std::string> keys(std::begin(kKnownKeys), std::end(kKnownKeys));
  CollectNames(file, sections, keys);
  Snapshot before = ReadAll(sections, keys, false);

  FuzzedDataProvider choices(data, size);
  const int writes = choices.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < writes; ++i) {
    const std::string section =
        choices.ConsumeBool()
            ? choices.PickValueInArray(kKnownSections)
            : sections[choices.ConsumeIntegralInRange<size_t>(0, sections.size() - 1)];
    std::string key;
    switch (choices.ConsumeIntegralInRange(0, 2)) {
      case 0:
        key = choices.PickValueInArray(kKnownKeys);
        break;
      case 1:
        key = keys[choices.ConsumeIntegralInRange<size_t>(0, keys.size() - 1)];
        break;
      default:
        key = choices.ConsumeRandomLengthString(40);
        break;
    }
    const std::string value = choices.ConsumeRandomLengthString(300);
    const bool checked = WellFormedSection(section) && WellFormedKey(key);

    VX_FUZZ_CHECK(WriteProfileString(path, section, key, value));
    // The file itself and nothing else: the temporary file was renamed.
    VX_FUZZ_CHECK(EntriesInScratch() == 1);
    if (!checked) {
      before = ReadAll(sections, keys, false);
      continue;
    }
    VX_FUZZ_CHECK(Read(section, key) == Expected(value));
    // Every other key keeps its value.
    const Snapshot after = ReadAll(sections, keys, true);
    for (const auto& [where, old] : before) {
      if (Lower(where.first) == Lower(section) && Lower(where.second) == Lower(key)) continue;
      VX_FUZZ_CHECK(after.at(where) == old);
    }
    before = after;
  }
  return 0;
}

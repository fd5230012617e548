// The settings file reader and writer on hostile files. The input is the
// file itself; its bytes also choose a few keys to write. Every read must
// come back terminated and within the buffer, every write of a well-formed
// key must read back as written (less the documented stripping and the
// 127-character cap of the settings store), every other key must keep its
// value, and no temporary file may stay behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/profile.h"

namespace {

using vx::platform::GetPrivateProfileStringA;
using vx::platform::WritePrivateProfileStringA;

constexpr uint32_t kStoreBuffer = 128;  // what the settings store reads with
const char* const kFile = "Orvane.ini";

// A few of the program's own keys; every probe rereads the whole file, so
// the list stays short.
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
  return value.substr(0, kStoreBuffer - 1);
}

std::string Read(const std::string& section, const std::string& key) {
  char buffer[kStoreBuffer + 1];
  std::memset(buffer, 'X', sizeof buffer);
  uint32_t count = GetPrivateProfileStringA(section, key, "", buffer, kStoreBuffer, kFile);
  VX_FUZZ_CHECK(count < kStoreBuffer);
  VX_FUZZ_CHECK(buffer[count] == '\0');
  VX_FUZZ_CHECK(buffer[kStoreBuffer] == 'X');
  VX_FUZZ_CHECK(std::strlen(buffer) == count);
  return std::string(buffer, count);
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
  Snapshot values;
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      values[{section, key}] = upper ? Read(Upper(section), Upper(key)) : Read(section, key);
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
  static const bool ready = [] {
    vx::platform::SetProfileDirectory(vx::fuzz::ScratchDir());
    return true;
  }();
  (void)ready;
  const std::string path = vx::fuzz::ScratchDir() + "/" + kFile;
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

    VX_FUZZ_CHECK(WritePrivateProfileStringA(section, key, value, kFile));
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

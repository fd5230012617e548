// The pure half of the command-string layer: reading a command and judging
// a MIDI file's bytes. Nothing here touches FluidSynth or the file system.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/mci.h"

namespace vx::platform {

namespace {

constexpr size_t kMaxAliasLength = 32;

bool SameWord(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
  }
  return true;
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// Checks an alias and returns it in lower case, or an empty string.
std::string ReadAlias(std::string_view word) {
  if (word.empty() || word.size() > kMaxAliasLength) return {};
  std::string alias;
  for (char c : word) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (!std::isalnum(u) && c != '_')) return {};
    alias += static_cast<char>(std::tolower(u));
  }
  return alias;
}

// Matches the words after the verb (and after the path of an open) against
// what the command needs: keywords by name, "<alias>" for the alias slot.
int32_t MatchWords(const std::vector<std::string_view>& words,
                   const std::vector<std::string_view>& pattern, std::string* alias) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i >= words.size()) return MCIERR_MISSING_PARAMETER;
    if (pattern[i] == "<alias>") {
      *alias = ReadAlias(words[i]);
      if (alias->empty()) return MCIERR_INVALID_DEVICE_NAME;
    } else if (!SameWord(words[i], pattern[i])) {
      // A device type other than ours is an unknown device, not a typo.
      return pattern[i] == "sequencer" ? MCIERR_INVALID_DEVICE_NAME : MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return words.size() > pattern.size() ? MCIERR_EXTRA_CHARACTERS : 0;
}

// Reads the quoted path at the start of rest (blanks already skipped) and
// leaves in rest whatever follows the closing quote.
int32_t ReadPath(std::string_view& rest, std::string* path) {
  if (rest.empty()) return MCIERR_MISSING_PARAMETER;
  if (rest.front() != '"') return MCIERR_MISSING_STRING_ARGUMENT;
  size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
  std::string_view inside = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  if (inside.empty()) return MCIERR_MISSING_PARAMETER;
  if (!rest.empty() && rest.front() != ' ') return MCIERR_EXTRA_CHARACTERS;
  path->clear();
  for (char c : inside) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return MCIERR_INVALID_FILE;
    path->push_back(c == '\\' ? '/' : c);
  }
  return 0;
}

std::string_view SkipBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         uint32_t{bytes[at + 3]};
}

bool ChunkIs(std::span<const uint8_t> bytes, size_t at, std::string_view id) {
  for (size_t i = 0; i < 4; ++i) {
    if (bytes[at + i] != static_cast<uint8_t>(id[i])) return false;
  }
  return true;
}

}  // namespace

MciParse ParseMciCommand(std::string_view text) {
  MciParse result;
  std::string_view rest = SkipBlanks(text);
  if (rest.empty()) return {MCIERR_MISSING_COMMAND_STRING, {}};
  size_t verb_end = std::min(rest.find(' '), rest.size());
  std::string_view verb = rest.substr(0, verb_end);
  rest = SkipBlanks(rest.substr(verb_end));
  MciCommand& command = result.command;
  std::vector<std::string_view> pattern;
  if (SameWord(verb, "open")) {
    command.verb = MciVerb::kOpen;
    if (int32_t error = ReadPath(rest, &command.path)) return {error, {}};
    pattern = {"type", "sequencer", "alias", "<alias>"};
  } else if (SameWord(verb, "play")) {
    command.verb = MciVerb::kPlay;
    pattern = {"<alias>"};
  } else if (SameWord(verb, "status")) {
    command.verb = MciVerb::kStatusMode;
    pattern = {"<alias>", "mode"};
  } else if (SameWord(verb, "stop")) {
    command.verb = MciVerb::kStop;
    pattern = {"<alias>"};
  } else if (SameWord(verb, "close")) {
    command.verb = MciVerb::kClose;
    pattern = {"<alias>"};
  } else {
    return {MCIERR_UNRECOGNIZED_COMMAND, {}};
  }
  if (int32_t error = MatchWords(SplitWords(rest), pattern, &command.alias)) return {error, {}};
  return result;
}

int32_t CheckMidiBytes(std::span<const uint8_t> bytes) {
  // The header chunk: "MThd", its length, then format, track count and
  // division. A division of 0 would stall the player's clock forever and
  // SMPTE timing is something FluidSynth cannot play, so both are refused.
  if (bytes.size() < 14 || !ChunkIs(bytes, 0, "MThd")) return MCIERR_INVALID_FILE;
  uint32_t header_length = BigEndian32(bytes, 4);
  if (header_length < 6) return MCIERR_INVALID_FILE;
  uint32_t tracks_declared = uint32_t{bytes[10]} << 8 | bytes[11];
  uint32_t division = uint32_t{bytes[12]} << 8 | bytes[13];
  if (tracks_declared == 0 || division == 0 || (division & 0x8000) != 0) {
    return MCIERR_INVALID_FILE;
  }
  size_t at = 8;
  uint32_t tracks_found = 0;
  uint64_t length = header_length;
  for (;;) {
    if (length > bytes.size() - at) return MCIERR_INVALID_FILE;
    at += length;
    if (at == bytes.size()) break;
    if (bytes.size() - at < 8) return MCIERR_INVALID_FILE;
    if (ChunkIs(bytes, at, "MTrk")) ++tracks_found;
    length = BigEndian32(bytes, at + 4);
    at += 8;
  }
  // The player reads as many tracks as the header declares.
  return tracks_found >= tracks_declared ? 0 : MCIERR_INVALID_FILE;
}

}  // namespace vx::platform

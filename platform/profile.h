// Profile (INI) files: one section header per "[name]" line, then key=value
// lines. A file name without a directory lives in the settings directory.
#pragma once

#include <cstdint>
#include <string>

namespace vx::platform {

// Copies the value of the key into buffer (at most size - 1 characters and a
// terminating zero) and returns the number of characters copied. Section and
// key compare without regard to case, the first match wins, blanks around
// the value and one pair of matching outer quotes are stripped. A missing
// file, section or key gives the default.
uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, char* buffer, uint32_t size,
                                  const std::string& fileName);

// Replaces the key's value, adding the key, the section and the file as
// needed, and keeps every other line as it was. The file is rewritten through
// a temporary file and a rename, so a crash or a full disk leaves either the
// old or the new file, never a broken one, and at most one stray temporary
// file beside it. Writes from several processes take turns. Line breaks in
// the value become blanks. Returns false when the file could not be written.
bool WritePrivateProfileStringA(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& fileName);

// Where profile files without a directory live: $XDG_CONFIG_HOME/vexlar, else
// ~/.config/vexlar. Tests point it elsewhere.
std::string ProfileDirectory();
void SetProfileDirectory(const std::string& directory);

// The path that a profile file name stands for.
std::string ProfilePath(const std::string& fileName);

}  // namespace vx::platform

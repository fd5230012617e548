// Where the settings file lives on this system.
#pragma once

#include <filesystem>

namespace vx::platform {

// The settings folder from its possible sources, in this order:
// $XDG_CONFIG_HOME/vexlar when XDG_CONFIG_HOME is an absolute path,
// $HOME/.config/vexlar when HOME is, else .config/vexlar in the home folder
// of the user's entry in the password database when that is absolute. A
// null pointer stands for an unset variable. Empty when no source gives an
// absolute folder: the settings store then reads defaults and refuses to
// write, rather than guess a folder such as the current one.
std::filesystem::path SettingsDirectory(const char* xdgConfigHome, const char* home,
                                        const std::filesystem::path& passwdHome);

// The settings folder of this process: its environment and, only when that
// names no folder, its user's entry in the password database. The platform
// asks once at start.
std::filesystem::path UserSettingsDirectory();

}  // namespace vx::platform

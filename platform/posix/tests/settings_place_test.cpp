/*
 * Checks how the settings folder is chosen, first as a plain function of three strings, then from
 * the running process. The table hands in both variables and the database's home as arguments, so
 * its results do not depend on who runs it. The second test changes the real environment and
 * compares against the user's own password entry.
 */
#include "platform/posix/settings_place.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/testing/scoped_env.h"

namespace vx::platform {
namespace {

TEST(SettingsDirectory, FollowsTheDesktopRulesAndNeverGuessesARelativeFolder) {
  struct Case {
    // Null stands for an unset variable and "" for one set to nothing; both fall through to the
    // next source.
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    const char* passwdHome;
    // Only a home gains ".config": "/x/config" gives "/x/config/vexlar", but "/home/u" gives
    // "/home/u/.config/vexlar". Empty means no source was absolute.
    const char* expected;
  } cases[] = {
      {"XDG_CONFIG_HOME first", "/x/config", "/home/u", "/pw", "/x/config/vexlar"},
      {"relative XDG_CONFIG_HOME is ignored", "config", "/home/u", "/pw", "/home/u/.config/vexlar"},
      {"empty XDG_CONFIG_HOME is ignored", "", "/home/u", "/pw", "/home/u/.config/vexlar"},
      {"HOME when XDG_CONFIG_HOME is unset", nullptr, "/home/u", "/pw", "/home/u/.config/vexlar"},
      {"password database when HOME is unset", nullptr, nullptr, "/var/lib/u",
       "/var/lib/u/.config/vexlar"},
      {"relative HOME falls to the database", nullptr, "home/u", "/pw", "/pw/.config/vexlar"},
      {"empty HOME falls to the database", nullptr, "", "/pw", "/pw/.config/vexlar"},
      {"root started from / with a bare environment", nullptr, nullptr, "/root",
       "/root/.config/vexlar"},
      {"no home anywhere: no folder", nullptr, nullptr, "", ""},
      {"only relative homes: no folder", "x", ".", "home", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsDirectory(c.xdgConfigHome, c.home, c.passwdHome), c.expected) << c.name;
  }
}

using vx::testing::ScopedEnv;

TEST(SettingsDirectory, ThisProcessAsksItsEnvironmentThenThePasswordDatabase) {
  {
    // Both are set to different folders, so the result shows which one won.
    ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
    ScopedEnv home("HOME", "/elsewhere");
    EXPECT_EQ(UserSettingsDirectory(), "/somewhere/config/vexlar");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/elsewhere");
    EXPECT_EQ(UserSettingsDirectory(), "/elsewhere/.config/vexlar");
  }
  const passwd* entry = ::getpwuid(::getuid());
  // Without an absolute home here the last expectation could not hold; the checks above have
  // already run.
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') {
    GTEST_SKIP() << "this user has no absolute home in the password database";
  }
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(UserSettingsDirectory(), std::filesystem::path(entry->pw_dir) / ".config/vexlar");
}

}  // namespace
}  // namespace vx::platform

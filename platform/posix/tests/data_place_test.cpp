// Where the program finds its pictures and tunes: installed, or beside the
// program in a build tree; and when neither is there, one line that names
// every folder searched and why each was passed over.
#include "platform/posix/data_place.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

// What was written to a report file.
std::string Said(std::FILE* report) {
  // Rewinding also flushes what was written. Reading ends at the end of the file, so later reports
  // land after the earlier ones and a second call returns them all.
  std::string text;
  std::rewind(report);
  for (int c; (c = std::fgetc(report)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Each case builds its own tree, then searches as if the program were bin/vexlar under the prefix;
// no case creates that file, as only its path matters. When neither folder is usable, the one
// beside the program is still the answer, together with the report.
TEST(DataFolder, InstalledFirstThenBesideTheProgramElseEveryFolderNamedOnce) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& prefix)> setUp;
    const char* chosen;  // under the prefix
    const char* said;    // with PREFIX for the prefix
  } cases[] = {
      {"installed", [](auto& p) { fs::create_directories(p / "share/vexlar"); }, "share/vexlar",
       ""},
      {"installed and a build tree",
       [](auto& p) {
         fs::create_directories(p / "share/vexlar");
         fs::create_directories(p / "bin/data");
       },
       "share/vexlar", ""},
      {"a build tree", [](auto& p) { fs::create_directories(p / "bin/data"); }, "bin/data", ""},
      {"a file where the installed folder would be",
       [](auto& p) {
         fs::create_directories(p / "share");
         // A plain file has the right name but is no folder, so the search moves on, and says
         // nothing because the next place serves.
         std::ofstream(p / "share/vexlar") << "x";
         fs::create_directories(p / "bin/data");
       },
       "bin/data", ""},
      {"neither", [](auto& p) { fs::create_directories(p / "bin"); }, "bin/data",
       "vexlar: found no data folder; looked in PREFIX/share/vexlar (No such file or directory), "
       "PREFIX/bin/data (No such file or directory)\n"},
      // What cannot be looked at is not called missing.
      {"a folder that cannot be resolved",
       [](auto& p) {
         fs::create_directories(p / "share");
         // The link's target is relative to share, so it points to itself and resolving it fails
         // with ELOOP, not with a missing file.
         fs::create_symlink("vexlar", p / "share/vexlar");
         fs::create_directories(p / "bin");
         std::ofstream(p / "bin/data") << "x";
       },
       "bin/data",
       "vexlar: found no data folder; looked in PREFIX/share/vexlar (Too many levels of symbolic "
       "links), PREFIX/bin/data (not a folder)\n"},
  };
  for (const Case& c : cases) {
    const testing::TempFolders temp;
    const fs::path prefix = temp.dir() / "prefix";
    c.setUp(prefix);
    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(FindDataFolder(DataFolders(prefix / "bin/vexlar"), report), prefix / c.chosen)
        << c.name;
    std::string said = c.said;
    // Replaces one mark at a time until none is left. The search is case-sensitive, so the folder
    // name "prefix" put in its place is not found again.
    for (size_t at; (at = said.find("PREFIX")) != std::string::npos;) {
      said.replace(at, 6, prefix.string());
    }
    // The whole text is compared, so an empty expectation demands silence.
    EXPECT_EQ(Said(report), said) << c.name;
    std::fclose(report);
  }
}

TEST(DataFolder, ThisProgramsIsSearchedForAndReportedOnce) {
  std::FILE* report = std::tmpfile();
  ASSERT_NE(report, nullptr);
  DataPlace place;
  const fs::path first = place.Folder(report);
  // The wording is not checked, since it depends on where the test program lies; only that later
  // calls add nothing to it.
  const std::string said = Said(report);
  EXPECT_EQ(place.Folder(report), first);
  EXPECT_EQ(place.Folder(report), first);
  EXPECT_EQ(Said(report), said) << "the search is reported once, whatever is asked after it";
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // A separate search from the running program's real path must agree with the remembered answer;
  // the null report keeps this one quiet.
  EXPECT_EQ(first, FindDataFolder(DataFolders(program), nullptr));
  std::fclose(report);
}

}  // namespace
}  // namespace vx::platform

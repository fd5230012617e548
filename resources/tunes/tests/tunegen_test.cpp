// The generator program: the same bytes on every run, and a clear refusal
// of a command line it cannot work with.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/tunes/tests/tune_analysis.h"
#include "resources/tunes/tests/tune_table.h"

namespace vx::tunes::testing {
namespace {

namespace fs = std::filesystem;

// Owns a scratch directory for one scope. The path stays empty when mkdtemp fails, so a test has
// to check it before use, and the destructor then has nothing to remove.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, which is why it needs a writable string and why the path
    // is stored only afterwards.
    std::string pattern = (fs::temp_directory_path() / "vexlar-tunes-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Outcome {
  bool exited = false;
  int code = -1;
  std::string errors;
};

// Runs the generator with `arguments` (already quoted for the shell).
Outcome RunGenerator(const std::string& arguments) {
  // Holds the captured stderr; it must outlive the LoadBytes call below, since its destructor
  // deletes the file.
  TempDir scratch;
  const fs::path errors = scratch.path() / "stderr";
  const std::string command =
      std::string("'") + VEXLAR_TUNEGEN + "' " + arguments + " 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  Outcome outcome;
  // std::system returns a wait status, not an exit code, and -1 when no child could be made. Only
  // a normal exit yields a code; otherwise it stays -1.
  outcome.exited = status != -1 && WIFEXITED(status);
  outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> text = LoadBytes(errors.string());
  outcome.errors.assign(text.begin(), text.end());
  return outcome;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(TuneGenerator, WritesTheSameBytesOnEveryRun) {
  TempDir first, second;
  ASSERT_FALSE(first.path().empty());
  ASSERT_FALSE(second.path().empty());
  ASSERT_EQ(RunGenerator(Quoted(first.path())).code, 0);
  // Neither "new" nor "dir" exists yet, so this run also needs the generator to create missing
  // parents.
  ASSERT_EQ(RunGenerator(Quoted(second.path() / "new" / "dir")).code, 0);
  for (const TuneCase& tune : TuneCases()) {
    SCOPED_TRACE(tune.file);
    const std::vector<uint8_t> bytes = LoadBytes((first.path() / tune.file).string());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, LoadBytes((second.path() / "new" / "dir" / tune.file).string()));
    EXPECT_EQ(bytes, LoadBytes(DataPath(tune.file))) << "the build's copy is stale";
  }
  // Counts every entry, so a ".part" file that was never renamed would fail here.
  EXPECT_EQ(std::distance(fs::directory_iterator(first.path()), fs::directory_iterator()),
            static_cast<long>(TuneCases().size()))
      << "left something else behind";
}

TEST(TuneGenerator, RefusesACommandLineItCannotWorkWith) {
  TempDir scratch;
  const fs::path plain_file = scratch.path() / "plain";
  std::ofstream(plain_file) << "not a directory";
  // Usage errors give 2: no argument, an empty one, two of them. An unusable directory gives 1,
  // whether the path is a plain file or lies below one.
  const std::vector<std::pair<std::string, int>> table = {
      {"", 2},
      {"''", 2},
      {"one two", 2},
      {Quoted(plain_file), 1},
      {Quoted(plain_file / "below"), 1},
  };
  for (const auto& [arguments, code] : table) {
    const Outcome outcome = RunGenerator(arguments);
    EXPECT_TRUE(outcome.exited) << arguments;
    EXPECT_EQ(outcome.code, code) << arguments;
    EXPECT_FALSE(outcome.errors.empty()) << arguments;
  }
}

}  // namespace
}  // namespace vx::tunes::testing

// The settings file under the things that go wrong on a real machine: a
// writer killed halfway, two writers at once, a full disk, and odd bytes at
// the start of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/formats/profile_file.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

class ProfileSafetyTest : public ::testing::Test {
 protected:
  std::string Get(const std::string& key) {
    return ProfileFile::Read(recorder.settingsPath()).Get("Vexlar", key, "", 127);
  }
  bool Set(const std::string& key, const std::string& value) {
    return WriteProfileString(recorder.settingsPath(), "Vexlar", key, value).written;
  }
  // Everything in the settings folder but the settings file.
  std::vector<std::string> Others() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(recorder.settingsDir())) {
      if (entry.path().filename() != "Orvane.ini") names.push_back(entry.path().filename());
    }
    return names;
  }
  vx::testing::TempFolders recorder;
};

TEST_F(ProfileSafetyTest, RewritingKeepsWhatTheReaderSawOfTheOtherLines) {
  // A byte-order mark is kept, so the first line stays the line it was: here
  // a second mark hides the section header, and must go on hiding it.
  const std::string bom = "\xEF\xBB\xBF";
  for (const std::string& start : {bom, bom + bom}) {
    recorder.WriteSettings(start + "[Vexlar]\nspeed=5\n");
    const std::string speed = Get("speed");
    ASSERT_TRUE(Set("quantity", "3"));
    EXPECT_EQ(Get("speed"), speed) << start.size();
    EXPECT_EQ(recorder.ReadSettings().substr(0, start.size()), start);
  }
}

TEST_F(ProfileSafetyTest, AWriterKilledHalfwayLeavesOneStrayThatTheNextWriteReplaces) {
  recorder.WriteSettings("[Vexlar]\nspeed=5\n");
  // What a writer killed before its rename leaves: a half-written temporary
  // file, perhaps even one it could no longer write to.
  const std::string stray = recorder.settingsPath().string() + ".tmp";
  std::ofstream(stray) << "[Vexlar]\nspeed=";
  std::filesystem::permissions(stray, std::filesystem::perms::none);
  ASSERT_TRUE(Set("quantity", "3"));
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nspeed=5\nquantity=3\n");
  EXPECT_TRUE(Others().empty());
}

TEST_F(ProfileSafetyTest, WritersInTwoProcessesLoseNothing) {
  constexpr int kKeys = 40;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      bool ok = true;
      for (int i = 0; i < kKeys; ++i)
        ok = Set(std::string(1, 'a' + child) + std::to_string(i), "v") && ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int lost = 0;
  for (char writer : {'a', 'b'}) {
    for (int i = 0; i < kKeys; ++i) lost += Get(std::string(1, writer) + std::to_string(i)) != "v";
  }
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(Others().empty());
}

// Another program holding the settings folder's lock, for as long as it is
// asked to, from a process of its own.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& folder, int milliseconds) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      const char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
      if (milliseconds < 0) {
        for (;;) ::pause();
      }
      ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
      ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    held_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// The options dialog waits for another program's lock on the settings
// folder a little while, then gives up and says so, rather than hang until
// that program lets go.
TEST_F(ProfileSafetyTest, AnotherProgramsLockIsWaitedForAWhileAndNoLonger) {
  const std::string old = "[Vexlar]\nspeed=5\n";
  recorder.WriteSettings(old);
  {
    LockHolder brief(recorder.settingsDir(), 300);
    ASSERT_TRUE(brief.held());
    EXPECT_TRUE(Set("speed", "6")) << "a lock let go of soon is waited for";
  }
  EXPECT_EQ(Get("speed"), "6");
  {
    LockHolder forever(recorder.settingsDir(), -1);
    ASSERT_TRUE(forever.held());
    const ProfileWrite write = WriteProfileString(recorder.settingsPath(), "Vexlar", "speed", "7");
    EXPECT_FALSE(write.written);
    EXPECT_EQ(write.reason, "another program kept the settings folder locked");
  }
  EXPECT_EQ(Get("speed"), "6") << "the file is left as it was";
  EXPECT_TRUE(Others().empty());
}

TEST_F(ProfileSafetyTest, AFullDiskLeavesTheOldFileWhole) {
  const std::string old = "[Vexlar]\nspeed=5\nmessagetext=hello\n";
  recorder.WriteSettings(old);
  {
    vx::testing::FileSizeLimit full(4096);
    EXPECT_FALSE(Set("messagetext", std::string(10000, 'x')));
    EXPECT_TRUE(Set("speed", "6")) << "a write that fits still goes through";
  }
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nspeed=6\nmessagetext=hello\n");
  EXPECT_TRUE(Others().empty());
}

}  // namespace
}  // namespace vx::platform

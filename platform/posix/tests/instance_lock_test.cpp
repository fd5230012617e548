// The full-screen saver's one-per-display lock: where it lives (never in a
// folder another user can write, and the same whatever the environment
// says), what its file is called (one name per display, however DISPLAY
// spells it), and that it is held by a live process only, whatever a file
// left behind holds.
#include "platform/testing/scoped_env.h"
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

using vx::testing::ScopedEnv;

mode_t Mode(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

fs::path MakeFolder(const fs::path& path, mode_t mode) {
  fs::create_directory(path);
  ::chmod(path.c_str(), mode);  // not through mkdir: the umask would take bits off
  return path;
}

// --- Where the lock lives ---------------------------------------------------

// The system's runtime folder for the user; nothing when there is none.
using RuntimeEnv = std::optional<std::string>;

// The sandbox's shared temporary folder, this user's fallback in it, the
// user's home and the lock's folder in its cache.
fs::path Tmp(const fs::path& sandbox) { return sandbox / "tmp"; }
fs::path Own(const fs::path& sandbox) {
  return Tmp(sandbox) / ("vexlar-" + std::to_string(::getuid()));
}
fs::path Home(const fs::path& sandbox) { return sandbox / "home"; }
fs::path Cache(const fs::path& sandbox) { return Home(sandbox) / ".cache" / "vexlar"; }

RuntimeEnv Folder(const fs::path& path, mode_t mode) { return MakeFolder(path, mode).string(); }
RuntimeEnv File(const fs::path& path) {
  std::ofstream(path) << "x";
  ::chmod(path.c_str(), 0600);
  return path.string();
}
RuntimeEnv Link(const RuntimeEnv& target, const fs::path& link) {
  fs::create_directory_symlink(*target, link);
  return link.string();
}

// Everything in the sandbox, links not followed, with each one's mode.
std::map<fs::path, mode_t> Contents(const fs::path& sandbox) {
  std::map<fs::path, mode_t> found;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
    found[entry.path()] = Mode(entry.path());
  }
  return found;
}

enum class Chosen { kRuntimeDir, kFallback, kCache, kNone };

struct PlaceCase {
  const char* name;
  // Prepares the sandbox and returns what $XDG_RUNTIME_DIR holds.
  std::function<RuntimeEnv(const fs::path& sandbox)> setUp;
  Chosen expected;
  // What the message says is wrong with the fallback; none when it is fine.
  const char* flaw = nullptr;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class LockPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LockPlaces, IsAFolderNoOtherUserCanWrite) {
  const testing::TempFolders temp;
  const fs::path sandbox = temp.dir();
  MakeFolder(Tmp(sandbox), 01777);
  MakeFolder(Home(sandbox), 0700);
  const RuntimeEnv runtime = GetParam().setUp(sandbox);
  const std::map<fs::path, mode_t> before = Contents(sandbox);

  // From inside the sandbox, a relative name would find the folder it names.
  const fs::path cwd = fs::current_path();
  fs::current_path(sandbox);
  const LockPlace got =
      ChooseLockPlace(runtime ? fs::path(*runtime) : fs::path(), Tmp(sandbox), Home(sandbox));
  fs::current_path(cwd);

  fs::path expected;
  switch (GetParam().expected) {
    case Chosen::kRuntimeDir:
      expected = *runtime;
      break;
    case Chosen::kFallback:
      expected = Own(sandbox);
      break;
    case Chosen::kCache:
      expected = Cache(sandbox);
      break;
    case Chosen::kNone:
      break;
  }
  EXPECT_EQ(got.folder, expected);
  if (!expected.empty()) {
    EXPECT_TRUE(S_ISDIR(Mode(expected)));
    EXPECT_EQ(Mode(expected) & 07777, 0700u);
  }
  if (GetParam().flaw == nullptr) {
    EXPECT_EQ(got.passedOver, "");
  } else {
    EXPECT_EQ(got.passedOver, Own(sandbox).string() + " " + GetParam().flaw);
  }

  // Nothing is made but the chosen folder and the folders on its way, and
  // nothing that was there changes.
  std::map<fs::path, mode_t> after = Contents(sandbox);
  for (const fs::path& made : {Own(sandbox), Home(sandbox) / ".cache", Cache(sandbox)}) {
    if (!before.contains(made) && after.contains(made) && expected.string().starts_with(made.string())) {
      after.erase(made);
    }
  }
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockPlaces,
    ::testing::Values(
        PlaceCase{"PrivateRuntimeDir", [](auto& s) { return Folder(s / "run", 0700); },
                  Chosen::kRuntimeDir},
        PlaceCase{"RuntimeDirGroupWritable", [](auto& s) { return Folder(s / "run", 0770); },
                  Chosen::kFallback},
        PlaceCase{"RuntimeDirWorldWritable", [](auto& s) { return Folder(s / "run", 01777); },
                  Chosen::kFallback},
        PlaceCase{"RuntimeDirIsAFile", [](auto& s) { return File(s / "run"); }, Chosen::kFallback},
        PlaceCase{"RuntimeDirIsASymlinkToAPrivateFolder",
                  [](auto& s) { return Link(Folder(s / "real", 0700), s / "run"); },
                  Chosen::kFallback},
        PlaceCase{"RuntimeDirRelative",
                  [](auto& s) {
                    Folder(s / "run", 0700);
                    return RuntimeEnv("run");
                  },
                  Chosen::kFallback},
        PlaceCase{"RuntimeDirMissing", [](auto& s) { return RuntimeEnv(s / "none"); },
                  Chosen::kFallback},
        PlaceCase{"RuntimeDirEmpty", [](auto&) { return RuntimeEnv(""); }, Chosen::kFallback},
        PlaceCase{"RuntimeDirUnset", [](auto&) { return RuntimeEnv(); }, Chosen::kFallback},
        PlaceCase{"FallbackAlreadyThereAndPrivate",
                  [](auto& s) {
                    Folder(Own(s), 0700);
                    return RuntimeEnv();
                  },
                  Chosen::kFallback},
        // A wrong fallback moves the lock to the user's cache folder, says
        // why, and nothing is made through it.
        PlaceCase{"FallbackThereButOpenToOthers",
                  [](auto& s) {
                    Folder(Own(s), 0777);
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is open to other users (mode 0777)"},
        PlaceCase{"FallbackThereButGroupReadable",
                  [](auto& s) {
                    Folder(Own(s), 0750);
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is open to other users (mode 0750)"},
        PlaceCase{"FallbackIsASymlinkToAPrivateFolder",
                  [](auto& s) {
                    Link(Folder(s / "elsewhere", 0700), Own(s));
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is a symbolic link"},
        PlaceCase{"FallbackIsADanglingSymlink",
                  [](auto& s) {
                    fs::create_directory_symlink(s / "nowhere", Own(s));
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is a symbolic link"},
        PlaceCase{"FallbackIsAFile",
                  [](auto& s) {
                    File(Own(s));
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is not a folder"},
        PlaceCase{"CacheFolderAlreadyThere",
                  [](auto& s) {
                    File(Own(s));
                    MakeFolder(Home(s) / ".cache", 0755);
                    MakeFolder(Cache(s), 0700);
                    return RuntimeEnv();
                  },
                  Chosen::kCache, "is not a folder"},
        PlaceCase{"TmpNotWritable",
                  [](auto& s) {
                    MakeFolder(Tmp(s), 0500);
                    return RuntimeEnv();
                  },
                  ::getuid() == 0 ? Chosen::kFallback : Chosen::kCache,
                  ::getuid() == 0 ? nullptr : "cannot be made: Permission denied"},
        // The cache folder must be as safe as the fallback was to be.
        PlaceCase{"CacheFolderOpenToOthers",
                  [](auto& s) {
                    File(Own(s));
                    MakeFolder(Home(s) / ".cache", 0755);
                    MakeFolder(Cache(s), 0777);
                    return RuntimeEnv();
                  },
                  Chosen::kNone, "is not a folder"},
        PlaceCase{"CacheFolderIsASymlink",
                  [](auto& s) {
                    File(Own(s));
                    MakeFolder(Home(s) / ".cache", 0700);
                    Link(Folder(s / "elsewhere", 0700), Cache(s));
                    return RuntimeEnv();
                  },
                  Chosen::kNone, "is not a folder"},
        PlaceCase{"CacheParentWritableByOthers",
                  [](auto& s) {
                    File(Own(s));
                    MakeFolder(Home(s) / ".cache", 0777);
                    return RuntimeEnv();
                  },
                  Chosen::kNone, "is not a folder"},
        PlaceCase{"HomeWritableByOthers",
                  [](auto& s) {
                    File(Own(s));
                    MakeFolder(Home(s), 0777);
                    return RuntimeEnv();
                  },
                  Chosen::kNone, "is not a folder"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// Someone else's folder of the right name and mode, made first in a shared
// temporary folder, must not be taken: its owner could hold the lock. The
// lock moves to the user's own cache folder.
TEST(LockPlace, AnotherUsersFolderIsPassedOver) {
  const testing::TempFolders temp;
  const fs::path tmp = MakeFolder(Tmp(temp.dir()), 01777);
  const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
  const fs::path theirs = MakeFolder(Own(temp.dir()), 0700);
  const fs::path runtime = MakeFolder(temp.dir() / "run", 0700);
  const fs::path home = MakeFolder(Home(temp.dir()), 0700);
  if (::chown(theirs.c_str(), other, static_cast<gid_t>(-1)) != 0 ||
      ::chown(runtime.c_str(), other, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "handing a folder to another user needs privileges";
  }
  const LockPlace place = ChooseLockPlace(runtime, tmp, home);
  EXPECT_EQ(place.folder, Cache(temp.dir()));
  EXPECT_EQ(place.passedOver, theirs.string() + " belongs to another user");
  EXPECT_TRUE(fs::is_empty(theirs)) << "nothing is made in their folder";
  // Nor is a cache folder in a home that is another user's.
  ASSERT_EQ(::chown(home.c_str(), other, static_cast<gid_t>(-1)), 0);
  fs::remove_all(home / ".cache");
  EXPECT_EQ(ChooseLockPlace(runtime, tmp, home).folder, fs::path());
  EXPECT_TRUE(fs::is_empty(home));
}

// A saver started by an idle runner and one started from a terminal must
// meet at one lock, whatever each one's environment holds.
TEST(LockPlace, IsTheSameWhateverTheEnvironmentSays) {
  const testing::TempFolders temp;
  const fs::path runtime = MakeFolder(temp.dir() / "run", 0700);
  const fs::path tmp = MakeFolder(Tmp(temp.dir()), 01777);
  const fs::path plain = [] {
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmpEnv("TMPDIR", nullptr);
    return UserLockPlace().folder;
  }();
  ASSERT_FALSE(plain.empty());
  const fs::path runUser = "/run/user/" + std::to_string(::getuid());
  EXPECT_EQ(plain, ChooseLockPlace(runUser, "/tmp", "/nonexistent").folder);
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnv tmpEnv("TMPDIR", tmp.c_str());
  ScopedEnv homeEnv("HOME", temp.dir().c_str());
  ScopedEnv cacheEnv("XDG_CACHE_HOME", temp.dir().c_str());
  EXPECT_EQ(UserLockPlace().folder, plain);
}

// --- The file's name ----------------------------------------------------------

TEST(LockFileName, IsOnePlainNamePerDisplay) {
  struct Case {
    const char* display;
    const char* expected;
  };
  const Case cases[] = {
      {":0", "vexlar-_0.lock"},
      // One local display, however it is spelled.
      {":1", "vexlar-_1.lock"},
      {":1.0", "vexlar-_1.lock"},
      {":1.00", "vexlar-_1.lock"},
      {":01", "vexlar-_1.lock"},
      // Another screen of the display has a saver of its own.
      {":1.2", "vexlar-_1.2.lock"},
      {":1.02", "vexlar-_1.2.lock"},
      {"unix:1.1", "vexlar-_1.1.lock"},
      {"unix:1", "vexlar-_1.lock"},
      {"unix:1.0", "vexlar-_1.lock"},
      {"unix/:1", "vexlar-_1.lock"},
      {"unix/unix:1.0", "vexlar-_1.lock"},
      {":10", "vexlar-_10.lock"},
      // A display over the network is another host's, screen dropped too.
      {"host:1.0", "vexlar-host_1.lock"},
      {"host:1.3", "vexlar-host_1.3.lock"},
      {"localhost:1", "vexlar-localhost_1.lock"},
      {"tcp/host:1", "vexlar-tcp_host_1.lock"},
      {"my-host_2.example:10.1", "vexlar-my-host_2.example_10.1.lock"},
      {"decnet::1", "vexlar-decnet__1.lock"},
      {":1.x", "vexlar-_1.x.lock"},
      {"../../etc/passwd", "vexlar-.._.._etc_passwd.lock"},
      {"unix/../x:0", "vexlar-.._x_0.lock"},
      {"a b\n\t*?", "vexlar-a_b____.lock"},
      {"\xc3\xa9t\xc3\xa9:0", "vexlar-__t___0.lock"},
      {"", "vexlar-.lock"},
      {nullptr, "vexlar-.lock"},
  };
  for (const Case& c : cases) {
    const std::string name = LockFileName(c.display);
    EXPECT_EQ(name, c.expected) << "display " << (c.display ? c.display : "(none)");
    EXPECT_EQ(fs::path(name).filename().string(), name) << "stays one name inside the folder";
  }
}

// --- Holding it ---------------------------------------------------------------

// A process of the test's own that takes the lock for a display in a folder
// and holds it until it is killed.
class Holder {
 public:
  Holder(const fs::path& folder, const char* display) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      int fd = -1;
      const char answer = TakeDisplayLock(folder, display, &fd) && fd >= 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    held_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~Holder() { Kill(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool held() const { return held_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Takes the lock in this process; closes what it opened.
bool TakeAndLetGo(const fs::path& folder, const char* display) {
  int fd = -1;
  const bool taken = TakeDisplayLock(folder, display, &fd);
  if (fd >= 0) ::close(fd);
  return taken;
}

class DisplayLock : public ::testing::Test {
 protected:
  testing::TempFolders temp_;
  const fs::path folder_ = MakeFolder(temp_.dir() / "run", 0700);
};

TEST_F(DisplayLock, OneHolderPerDisplayUntilItDies) {
  Holder first(folder_, ":7");
  ASSERT_TRUE(first.held());
  EXPECT_TRUE(fs::exists(folder_ / LockFileName(":7")));
  EXPECT_FALSE(TakeAndLetGo(folder_, ":7")) << "a second holder for the same display";
  EXPECT_TRUE(TakeAndLetGo(folder_, ":8")) << "another display has a lock of its own";

  first.Kill();
  // The kernel lets go of a killed holder's lock, however it was left.
  int fd = -1;
  EXPECT_TRUE(TakeDisplayLock(folder_, ":7", &fd));
  EXPECT_GE(fd, 0) << "the lock is held, not merely not refused";
  Holder late(folder_, ":7");
  EXPECT_FALSE(late.held()) << "the new holder keeps it against others";
  if (fd >= 0) ::close(fd);
}

TEST_F(DisplayLock, EverySpellingOfADisplayMeetsTheSameLock) {
  for (const char* holder : {":7", ":7.0", "unix:7"}) {
    Holder first(folder_, holder);
    ASSERT_TRUE(first.held()) << holder;
    for (const char* other : {":7", ":7.0", ":07.00", "unix:7", "unix:7.0"}) {
      EXPECT_FALSE(TakeAndLetGo(folder_, other)) << other << " while " << holder << " holds it";
    }
    EXPECT_TRUE(TakeAndLetGo(folder_, ":70")) << "while " << holder << " holds it";
    // The display's second screen is another screen to cover.
    EXPECT_TRUE(TakeAndLetGo(folder_, ":7.1")) << "while " << holder << " holds it";
  }
}

// What a holder killed halfway through an older way of locking may have left,
// or another program wrote: the file's content never decides.
TEST_F(DisplayLock, AFileLeftBehindDoesNotRefuse) {
  const std::string contents[] = {
      "",
      "garbage \x01\xff\n",
      // A process that lives, on another host.
      std::to_string(::getpid()) + "\nvexlar\nanother-host\n",
  };
  for (const std::string& content : contents) {
    const fs::path file = folder_ / LockFileName(":7");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    int fd = -1;
    EXPECT_TRUE(TakeDisplayLock(folder_, ":7", &fd)) << "file holding \"" << content << "\"";
    EXPECT_GE(fd, 0);
    Holder other(folder_, ":7");
    EXPECT_FALSE(other.held()) << "and it is really held";
    if (fd >= 0) ::close(fd);
  }
}

// No folder to be had never keeps the saver from starting.
TEST_F(DisplayLock, NoFolderRefusesNothing) {
  int fd = -1;
  EXPECT_TRUE(TakeDisplayLock(fs::path(), ":7", &fd));
  EXPECT_EQ(fd, -1);
}

}  // namespace
}  // namespace vx::platform

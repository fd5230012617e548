#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/profile_file.h"
#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
 protected:
  std::string Get(std::string_view section, std::string_view key, size_t maxChars = 127) {
    return ProfileFile::Read(recorder.settingsPath()).Get(section, key, "", maxChars);
  }
  bool Set(std::string_view section, std::string_view key, std::string_view value) {
    return WriteProfileString(recorder.settingsPath(), section, key, value).written;
  }
  // The names of the regular files and links in a folder.
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  vx::testing::TempFolders recorder;
};

// A settings file the program makes ends its lines as the system's text
// files do.
#ifdef _WIN32
constexpr std::string_view kNewLine = "\r\n";
#else
constexpr std::string_view kNewLine = "\n";
#endif

// Text as a file saved in UTF-16 with its byte order mark holds it.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

std::string Repeat(const std::string& text, size_t times) {
  std::string result;
  for (size_t i = 0; i < times; ++i) result += text;
  return result;
}

TEST_F(ProfileTest, ReadsValuesTheWayTheFileFormatAlwaysHas) {
  recorder.WriteSettings(
      "[Other]\r\npicchoice=9\r\n"
      "[vexlar]\r\n"
      "PicChoice = 3 \r\n"
      "picchoice=4\r\n"
      "quoted=\"  two words \"\r\n"
      "single='x'\r\n"
      "unbalanced=\"open\r\n"
      "empty=\r\n"
      "  spaced key  =  v  \r\n"
      "[Vexlar]\r\n"
      "later=found in a second section of the same name\r\n");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"picchoice", "3"},          // case-blind key and section, first match, blanks stripped
      {"quoted", "  two words "},  // one pair of outer quotes stripped, inner blanks kept
      {"single", "x"},
      {"unbalanced", "\"open"},
      {"empty", ""},
      {"spaced key", "v"},
      {"missing", ""},
      {"later", "found in a second section of the same name"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get("Vexlar", c.key), c.expected) << c.key;
  EXPECT_EQ(Get("nosuchsection", "picchoice"), "");
  // The default is cleaned and cut like a stored value.
  const ProfileFile file = ProfileFile::Read(recorder.settingsPath());
  EXPECT_EQ(file.Get("Vexlar", "missing", " 'seventy' ", 5), "seven");
  EXPECT_EQ(file.Get("Vexlar", "picchoice", "default", 127), "3");
}

TEST_F(ProfileTest, KeepsWhatItReadWhateverHappensToTheFileOrTheObject) {
  // A file this short lives inside the string object itself, where a moved
  // copy would lose what pointed into it.
  recorder.WriteSettings("[V]\nk=v\n");
  ProfileFile read = ProfileFile::Read(recorder.settingsPath());
  fs::remove(recorder.settingsPath());
  std::vector<ProfileFile> moved;
  moved.push_back(std::move(read));
  moved.resize(8);  // moves it again
  const ProfileFile copy = moved.front();
  EXPECT_EQ(moved.front().Get("v", "K", "", 127), "v");
  EXPECT_EQ(copy.Get("v", "K", "", 127), "v");
  EXPECT_EQ(moved.back().Get("v", "k", "none", 127), "none");
}

TEST_F(ProfileTest, ReturnsAtMostMaxCharsCharacters) {
  std::string longValue(200, 'm');
  recorder.WriteSettings("[Vexlar]\nmessagetext=" + longValue + "\n");
  EXPECT_EQ(Get("Vexlar", "messagetext"), longValue.substr(0, 127));
  EXPECT_EQ(Get("Vexlar", "messagetext", 0), "");
}

TEST_F(ProfileTest, CutsTextBetweenCharactersNeverInsideOne) {
  const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
  const std::string a126(126, 'a');
  struct Case {
    const char* name;
    std::string stored;
    size_t maxChars;
    std::string expected;
  } cases[] = {
      {"two-byte character last", a126 + e + "b", 127, a126 + e},
      {"two-byte character one past the end", a126 + "a" + e, 127, a126 + "a"},
      {"three-byte character last", a126 + euro + euro, 127, a126 + euro},
      {"four-byte character last", a126 + smile + "b", 127, a126 + smile},
      {"only multi-byte characters", Repeat(e, 200), 127, Repeat(e, 127)},
      {"invalid bytes count one each", std::string(200, '\xFF'), 127, std::string(127, '\xFF')},
      {"a cut-off character is loose bytes", "\xE2\x82x", 2, "\xE2\x82"},
      {"an overlong form is no character", "\xC0\xAFx", 2, "\xC0\xAF"},
      {"a surrogate is no character", "\xED\xA0\x80x", 3, "\xED\xA0\x80"},
      {"past U+10FFFF is no character", "\xF4\x90\x80\x80x", 4, "\xF4\x90\x80\x80"},
      {"the last character there is", "\xF4\x8F\xBF\xBFx", 1, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    recorder.WriteSettings("[Vexlar]\nmessagetext=" + c.stored + "\n");
    EXPECT_EQ(Get("Vexlar", "messagetext", c.maxChars), c.expected) << c.name;
  }
  // What the message dialog writes comes back unchanged at the longest.
  const std::string message = Repeat(euro + "x" + e, 42) + smile;
  ASSERT_TRUE(Set("Vexlar", "messagetext", message));
  EXPECT_EQ(Get("Vexlar", "messagetext"), message);
}

TEST_F(ProfileTest, MissingFileReadsEmptyAndBrokenFilesNeverCrash) {
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  EXPECT_EQ(ProfileFile::Read("").Get("Vexlar", "speed", "70", 127), "70");
  recorder.WriteSettings(std::string("\xEF\xBB\xBF[Vexlar]\nspeed=7\0junk\n[\n=\n", 27));
  EXPECT_EQ(Get("Vexlar", "speed"), "7");
  fs::remove(recorder.settingsPath());
  fs::create_directories(recorder.settingsPath());  // a directory in its place
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  fs::remove(recorder.settingsPath());
#ifndef _WIN32
  // A named pipe must not hang the start waiting for a writer.
  ASSERT_EQ(::mkfifo(recorder.settingsPath().c_str(), 0600), 0);
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  EXPECT_FALSE(Set("Vexlar", "speed", "5"));
#endif
}

TEST_F(ProfileTest, FilesUpToTheSizeLimitAreReadAndLargerOnesLeftAlone) {
  const size_t limit = 4 * 1024 * 1024;
  const std::string tail = "[Vexlar]\nspeed=7\n";
  const std::string fits = std::string(limit - tail.size(), '\n') + tail;
  recorder.WriteSettings(fits);
  EXPECT_EQ(Get("Vexlar", "speed"), "7");

  recorder.WriteSettings("\n" + fits);
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  EXPECT_FALSE(Set("Vexlar", "speed", "5"));
  EXPECT_EQ(fs::file_size(recorder.settingsPath()), limit + 1);
}

// A write that made the file larger than the reader accepts would leave
// every later start on the defaults and every later save failing.
TEST_F(ProfileTest, AWriteNeverGrowsTheFilePastWhatTheReaderAccepts) {
  const std::string tail = "[Vexlar]\nspeed=7\n";
  const std::string justUnder = std::string(kMaxProfileBytes - 1 - tail.size(), '\n') + tail;
  recorder.WriteSettings(justUnder);
  const ProfileWrite refused =
      WriteProfileString(recorder.settingsPath(), "Vexlar", "speed", "100");
  EXPECT_FALSE(refused.written) << "one byte past the limit";
  EXPECT_NE(refused.reason.find("would grow past"), std::string::npos) << refused.reason;
  EXPECT_EQ(recorder.ReadSettings(), justUnder) << "the file is left as it was";
  EXPECT_EQ(Files(recorder.settingsDir()), std::vector<std::string>{"Orvane.ini"});

  EXPECT_TRUE(Set("Vexlar", "speed", "10")) << "exactly at the limit still reads";
  EXPECT_EQ(fs::file_size(recorder.settingsPath()), kMaxProfileBytes);
  EXPECT_EQ(Get("Vexlar", "speed"), "10");
}

// Several keys go into the file in one rewrite, in order, as single writes
// of each would have put them.
TEST_F(ProfileTest, SeveralKeysAreWrittenAtOnceAsOneByOneWould) {
  recorder.WriteSettings("; notes\n[Vexlar]\nspeed=5\n");
  const std::vector<ProfileEntry> keys = {
      {"picchoice", " 1"}, {"speed", "70"}, {"messagetext", "two\nlines"}, {"centered", "0"}};
  ASSERT_TRUE(WriteProfileStrings(recorder.settingsPath(), "Vexlar", keys));
  const std::string together = recorder.ReadSettings();
  recorder.WriteSettings("; notes\n[Vexlar]\nspeed=5\n");
  for (const ProfileEntry& entry : keys) ASSERT_TRUE(Set("Vexlar", entry.key, entry.value));
  EXPECT_EQ(together, recorder.ReadSettings());
  EXPECT_EQ(together,
            "; notes\n[Vexlar]\nspeed=70\npicchoice= 1\nmessagetext=two lines\ncentered=0\n");
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionAndKeepsOtherLines) {
  ASSERT_TRUE(Set("Vexlar", "speed", "70"));
  EXPECT_EQ(recorder.ReadSettings(),
            "[Vexlar]" + std::string(kNewLine) + "speed=70" + std::string(kNewLine));

  recorder.WriteSettings(
      "; my notes\r\n[Other]\r\nspeed=1\r\n[VEXLAR]\r\nSpeed=5\r\nquantity=3\r\n\r\n");
  ASSERT_TRUE(Set("Vexlar", "speed", "140"));
  ASSERT_TRUE(Set("Vexlar", "message", "1"));
  ASSERT_TRUE(Set("New", "k", "v"));
  EXPECT_EQ(recorder.ReadSettings(),
            "; my notes\r\n[Other]\r\nspeed=1\r\n[VEXLAR]\r\nspeed=140\r\nquantity=3\r\n"
            "message=1\r\n\r\n[New]\r\nk=v\r\n");
}

// Notepad saves "Unicode" text as UTF-16 with a byte order mark; the
// values read as in any other file, and a write keeps the file in the
// encoding it was saved in, mark and line breaks included, as the system's
// own settings functions do.
TEST_F(ProfileTest, ReadsEveryEncodingAFileIsSavedInAndWritesItBackSo) {
  const std::u16string before =
      u"; Notizen: Gr\u00fc\u00dfe\r\n[Vexlar]\r\nmessagetext=Gr\u00fc\u00dfe \u20ac "
      u"\U0001F600\r\nspeed=5\r\n";
  const std::u16string after =
      u"; Notizen: Gr\u00fc\u00dfe\r\n[Vexlar]\r\nmessagetext=Tsch\u00fc\u00df "
      u"\U0001F44B\r\nspeed=140\r\nquantity=3\r\n";
  const std::string beforeUtf8 =
      "; Notizen: Grüße\r\n[Vexlar]\r\nmessagetext=Grüße € 😀\r\nspeed=5\r\n";
  const std::string afterUtf8 =
      "; Notizen: Grüße\r\n[Vexlar]\r\nmessagetext=Tschüß 👋\r\nspeed=140\r\nquantity=3\r\n";
  const std::string utf8Mark = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string saved, written;
  } cases[] = {
      {"UTF-16, little-endian (Notepad's Unicode)", Utf16File(before, false),
       Utf16File(after, false)},
      {"UTF-16, big-endian", Utf16File(before, true), Utf16File(after, true)},
      {"UTF-8 with its mark", utf8Mark + beforeUtf8, utf8Mark + afterUtf8},
      {"UTF-8", beforeUtf8, afterUtf8},
  };
  for (const auto& c : cases) {
    recorder.WriteSettings(c.saved);
    EXPECT_EQ(Get("Vexlar", "messagetext"), "Grüße € 😀") << c.name;
    EXPECT_EQ(Get("Vexlar", "speed"), "5") << c.name;
    ASSERT_TRUE(WriteProfileStrings(recorder.settingsPath(), "Vexlar",
                                    {{"speed", "140"}, {"messagetext", "Tschüß 👋"}}))
        << c.name;
    ASSERT_TRUE(Set("Vexlar", "quantity", "3")) << c.name;
    EXPECT_EQ(recorder.ReadSettings(), c.written) << c.name;
    EXPECT_EQ(Get("Vexlar", "messagetext"), "Tschüß 👋") << c.name;
  }
}

// A broken UTF-16 file: half a surrogate pair, and an odd byte at the end.
TEST_F(ProfileTest, BrokenUtf16ReadsWithReplacementMarks) {
  std::u16string text = u"[Vexlar]\r\nmessagetext=a";
  text += static_cast<char16_t>(0xD83D);
  text += u"b\r\nspeed=7\r\n";
  recorder.WriteSettings(Utf16File(text, false) + "x");
  EXPECT_EQ(Get("Vexlar", "messagetext"), "a\uFFFDb");
  EXPECT_EQ(Get("Vexlar", "speed"), "7");
  ASSERT_TRUE(Set("Vexlar", "speed", "9"));
  EXPECT_EQ(Get("Vexlar", "speed"), "9");
  EXPECT_EQ(recorder.ReadSettings().substr(0, 2), "\xFF\xFE") << "still UTF-16";
}

TEST_F(ProfileTest, ValuesStayOnOneLine) {
  ASSERT_TRUE(Set("Vexlar", "messagetext", "hi\n[Vexlar]\nspeed=1"));
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  EXPECT_EQ(Get("Vexlar", "messagetext"), "hi [Vexlar] speed=1");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  recorder.WriteSettings("[Vexlar]\nspeed=5\n");
  // A folder cannot be made where a file already stands.
  fs::path blocked = recorder.dir().string() + "/blocked";
  std::ofstream(blocked) << "a file, not a folder";
  fs::create_directories(recorder.settingsDir().string() + "/Orvane.ini.dir");
  struct Case {
    const char* name;
    fs::path file;
    const char* reason;
  } cases[] = {
      {"a file where the folder should be", blocked / "x.ini", "Not a directory"},
      // Nothing is written, least of all into the current folder.
      {"no settings folder", "", "no settings folder"},
      {"a folder where the file should be", recorder.settingsDir() / "Orvane.ini.dir",
       "Is a directory"},
  };
  for (const Case& c : cases) {
    const ProfileWrite write = WriteProfileString(c.file, "Vexlar", "speed", "1");
    EXPECT_FALSE(write.written) << c.name;
#ifdef _WIN32
    EXPECT_FALSE(write.reason.empty()) << c.name;  // in the system's own words
#else
    EXPECT_EQ(write.reason, c.reason) << c.name;
#endif
  }
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nspeed=5\n");
  // No temporary files are left behind.
  EXPECT_EQ(Files(recorder.settingsDir()), std::vector<std::string>{"Orvane.ini"});
}

TEST_F(ProfileTest, WritesThroughALinkToItsFinalTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a right Windows users do not have by default";
#endif
  // A dotfiles setup: the settings file is a link into a folder kept
  // elsewhere, which a write must change without replacing the link.
  const fs::path dotfiles = recorder.dir().string() + "/dotfiles";
  struct Case {
    const char* name;
    std::string link;        // what the settings file points at
    std::string secondLink;  // what that points at, for a chain
    fs::path target;         // where the settings end up
    bool targetExists;
  } cases[] = {
      {"absolute link", (dotfiles / "vexlar.ini").string(), "", dotfiles / "vexlar.ini", true},
      {"relative link", "../dotfiles/vexlar.ini", "", dotfiles / "vexlar.ini", true},
      {"chain of links", (dotfiles / "chain.ini").string(), "vexlar.ini", dotfiles / "vexlar.ini",
       true},
      {"dangling link", (dotfiles / "new/vexlar.ini").string(), "", dotfiles / "new/vexlar.ini",
       false},
  };
  const fs::path settings = recorder.settingsPath();
  for (const Case& c : cases) {
    fs::remove_all(dotfiles);
    fs::create_directories(dotfiles);
    fs::create_directories(settings.parent_path());
    fs::remove(settings);
    fs::create_symlink(c.link, settings);
    if (!c.secondLink.empty()) fs::create_symlink(c.secondLink, c.link);
    if (c.targetExists) {
      std::ofstream(c.target) << "[Vexlar]\nspeed=5\n";
      fs::permissions(c.target,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }

    ASSERT_TRUE(Set("Vexlar", "quantity", "3")) << c.name;
    ASSERT_TRUE(fs::is_symlink(settings)) << c.name;
    EXPECT_EQ(fs::read_symlink(settings), c.link) << c.name;
    std::ifstream in(c.target);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written,
              c.targetExists ? "[Vexlar]\nspeed=5\nquantity=3\n" : "[Vexlar]\nquantity=3\n")
        << c.name;
    if (c.targetExists) {
      EXPECT_EQ(fs::status(c.target).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
          << c.name;
    }
    EXPECT_EQ(Get("Vexlar", "quantity"), "3") << c.name;
    EXPECT_EQ(Files(settings.parent_path()), std::vector<std::string>{"Orvane.ini"}) << c.name;
    for (const std::string& name : Files(c.target.parent_path())) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.name << ": " << name;
    }
  }
}

TEST_F(ProfileTest, ALoopOfLinksIsNotWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a right Windows users do not have by default";
#endif
  const fs::path settings = recorder.settingsPath();
  const fs::path other = recorder.settingsDir().string() + "/other.ini";
  fs::create_directories(recorder.settingsDir());
  fs::create_symlink(other, settings);
  fs::create_symlink(settings, other);
  EXPECT_FALSE(Set("Vexlar", "speed", "5"));
  EXPECT_TRUE(fs::is_symlink(settings));
  EXPECT_TRUE(fs::is_symlink(other));
  EXPECT_EQ(Get("Vexlar", "speed"), "");
}

}  // namespace
}  // namespace vx::platform

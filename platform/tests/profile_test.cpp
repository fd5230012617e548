/*
 * Checks reading and writing of INI settings through calls shaped like the Windows profile
 * functions. A Recorder plants the file's exact bytes and reads them back, so the tests cover both
 * the values returned and the lines left on disk. Reads go through the fixture's helper, which
 * also checks the terminator; writes are called directly with a file name or a path.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/recorder.h"

namespace vx::platform {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // The default passed is empty, so a missing key and an empty value look the same to the tests.
  std::string Get(const std::string& section, const std::string& key, uint32_t size = 128) {
    // Filled with 'X', so the check below notices when no terminator was written at the returned
    // count, which excludes it.
    std::vector<char> buffer(size + 1, 'X');
    uint32_t count = GetPrivateProfileStringA(section, key, "", buffer.data(), size, "Orvane.ini");
    EXPECT_EQ(buffer[count], '\0');
    return std::string(buffer.data(), count);
  }
  vx::testing::Recorder recorder;
};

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
  // Expected values are what is left after stripping. A lone opening quote stays, since quotes go
  // just in pairs, and "later" shows that the search carries on into a second section of the same
  // name.
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"picchoice", "3"},       // case-blind key and section, first match, blanks stripped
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
}

TEST_F(ProfileTest, ReturnsAtMostSizeMinusOneCharacters) {
  std::string longValue(200, 'm');
  recorder.WriteSettings("[Vexlar]\nmessagetext=" + longValue + "\n");
  EXPECT_EQ(Get("Vexlar", "messagetext"), longValue.substr(0, 127));
  // A size of 1 has room for the terminator alone.
  EXPECT_EQ(Get("Vexlar", "messagetext", 1), "");
}

TEST_F(ProfileTest, MissingFileReadsEmptyAndBrokenFilesNeverCrash) {
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  // The explicit length carries the text past its zero byte, where a plain C string would end. The
  // byte order mark must not hide the section, and the value ends at the zero byte.
  recorder.WriteSettings(std::string("\xEF\xBB\xBF[Vexlar]\nspeed=7\0junk\n[\n=\n", 27));
  EXPECT_EQ(Get("Vexlar", "speed"), "7");
  std::filesystem::remove(recorder.settingsPath());
  std::filesystem::create_directories(recorder.settingsPath());  // a directory in its place
  EXPECT_EQ(Get("Vexlar", "speed"), "");
}

TEST_F(ProfileTest, WriteCreatesFileAndSectionAndKeepsOtherLines) {
  ASSERT_TRUE(WritePrivateProfileStringA("Vexlar", "speed", "70", "Orvane.ini"));
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nspeed=70\n");

  recorder.WriteSettings("; my notes\r\n[Other]\r\nspeed=1\r\n[VEXLAR]\r\nSpeed=5\r\nquantity=3\r\n\r\n");
  // The key matches "Speed" in [VEXLAR], leaves the one in [Other] alone, and is written back in
  // the caller's spelling with the file's own CRLF line ends.
  ASSERT_TRUE(WritePrivateProfileStringA("Vexlar", "speed", "140", "Orvane.ini"));
  // A new key goes after the section's last line of text, ahead of the blank line that closes it.
  ASSERT_TRUE(WritePrivateProfileStringA("Vexlar", "message", "1", "Orvane.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "v", "Orvane.ini"));
  EXPECT_EQ(recorder.ReadSettings(),
            "; my notes\r\n[Other]\r\nspeed=1\r\n[VEXLAR]\r\nspeed=140\r\nquantity=3\r\n"
            "message=1\r\n\r\n[New]\r\nk=v\r\n");
}

TEST_F(ProfileTest, ValuesStayOnOneLine) {
  // Line breaks in a value become blanks; otherwise this one would plant a section and a speed of
  // its own.
  ASSERT_TRUE(WritePrivateProfileStringA("Vexlar", "messagetext", "hi\n[Vexlar]\nspeed=1",
                                         "Orvane.ini"));
  EXPECT_EQ(Get("Vexlar", "speed"), "");
  EXPECT_EQ(Get("Vexlar", "messagetext"), "hi [Vexlar] speed=1");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWhole) {
  recorder.WriteSettings("[Vexlar]\nspeed=5\n");
  // A directory where the temporary file would go cannot be created over.
  std::filesystem::path blocked = recorder.dir() + "/blocked";
  std::ofstream(blocked) << "a file, not a folder";
  // The parent of this path is a plain file, so nothing can be created beneath it.
  EXPECT_FALSE(WritePrivateProfileStringA("Vexlar", "speed", "1", blocked.string() + "/x.ini"));

  // Here the target itself is a directory, which a file cannot replace.
  std::filesystem::create_directories(recorder.dir() + "/config/Orvane.ini.dir");
  EXPECT_FALSE(WritePrivateProfileStringA("Vexlar", "speed", "1",
                                          recorder.dir() + "/config/Orvane.ini.dir"));
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nspeed=5\n");
  // No temporary files are left behind.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(recorder.dir() + "/config")) {
    // The directory made above is not counted, so the one file expected is Orvane.ini.
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vx::platform

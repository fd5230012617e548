// The settings file as the system's own INI functions see it: a file that
// Notepad saved as "Unicode" (UTF-16 with its mark) and the program then
// wrote is still one those functions read, values and all, and what they
// write into it the program reads.
#include <gtest/gtest.h>

#include <string>

#include "platform/formats/profile_file.h"
#include "platform/testing/temp_folders.h"
#include "platform/win32/system_headers.h"

namespace vx::platform {
namespace {

std::wstring SystemRead(const std::filesystem::path& file, const wchar_t* key) {
  wchar_t value[128] = {};
  GetPrivateProfileStringW(L"Vexlar", key, L"", value, 128, file.c_str());
  return value;
}

TEST(ProfileWin32, NotepadsUnicodeFileStaysOneTheSystemReads) {
  vx::testing::TempFolders folders;
  // As Notepad saves it: the mark, then UTF-16 LE with CR LF line breaks.
  const std::u16string saved = u"[Vexlar]\r\nmessagetext=Gr\u00fc\u00dfe \u20ac\r\nspeed=5\r\n";
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : saved) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  folders.WriteSettings(bytes);
  const std::filesystem::path file = folders.settingsPath();
  ASSERT_EQ(SystemRead(file, L"messagetext"), L"Gr\u00fc\u00dfe \u20ac") << "the file as saved";

  ASSERT_TRUE(WriteProfileStrings(file, "Vexlar", {{"speed", "140"}, {"quantity", "3"}}));
  EXPECT_EQ(SystemRead(file, L"speed"), L"140");
  EXPECT_EQ(SystemRead(file, L"quantity"), L"3");
  EXPECT_EQ(SystemRead(file, L"messagetext"), L"Gr\u00fc\u00dfe \u20ac");

  ASSERT_TRUE(WritePrivateProfileStringW(L"Vexlar", L"messagetext", L"Tsch\u00fc\u00df \u263a",
                                         file.c_str()));
  const ProfileFile read = ProfileFile::Read(file);
  EXPECT_EQ(read.Get("Vexlar", "messagetext", "", 127), "Tschüß ☺");
  EXPECT_EQ(read.Get("Vexlar", "speed", "", 127), "140");
  EXPECT_EQ(folders.ReadSettings().substr(0, 2), "\xFF\xFE") << "still UTF-16";
}

// A settings file the program makes is a Windows text file: CR LF.
TEST(ProfileWin32, ANewFileEndsItsLinesWithCrLf) {
  vx::testing::TempFolders folders;
  ASSERT_TRUE(WriteProfileStrings(folders.settingsPath(), "Vexlar", {{"speed", "70"}}));
  EXPECT_EQ(folders.ReadSettings(), "[Vexlar]\r\nspeed=70\r\n");
  EXPECT_EQ(SystemRead(folders.settingsPath(), L"speed"), L"70");
}

}  // namespace
}  // namespace vx::platform

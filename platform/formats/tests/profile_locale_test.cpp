// The settings file reads the same under any locale. The program runs under
// Qt, which switches the C library to the user's locale at start: under a
// Turkish one 'I' is not the capital of 'i', and under a German or Turkish
// one strtod takes ',' as the decimal point.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/formats/number.h"
#include "platform/formats/profile_file.h"
#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

// What makes a locale a trap for C-library parsing.
bool CapitalIIsNotI() { return std::tolower('I') != 'i' || std::toupper('i') != 'I'; }
bool DecimalComma() { return std::strtod("1.5", nullptr) != 1.5; }

class ForeignLocaleTest : public ::testing::Test {
 protected:
  // Switches the process to the first locale where the trap holds: one the
  // machine has, else a Turkish one made for the test (a quarter of a second
  // with the C library's own localedef and locale sources). False when there
  // is none.
  bool SwitchTo(bool (*trap)()) {
    for (const char* name :
         {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR.ISO-8859-9", "tr_TR", "az_AZ.UTF-8", "de_DE.UTF-8",
          "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "ru_RU.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr && trap()) return true;
    }
    std::setlocale(LC_ALL, "C");
    const fs::path made = fs::path(recorder.dir()) / "locales";
    fs::create_directories(made);
    const std::string command = "localedef -i tr_TR -f ISO-8859-9 '" +
                                (made / "tr_TR.ISO-8859-9").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return false;
    if (const char* path = std::getenv("LOCPATH")) savedLocPath_ = path;
    ::setenv("LOCPATH", made.c_str(), 1);
    return std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") != nullptr && trap();
  }

  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    if (savedLocPath_) {
      ::setenv("LOCPATH", savedLocPath_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
  }

  vx::testing::TempFolders recorder;

 private:
  std::optional<std::string> savedLocPath_;
};

constexpr const char* kNoLocale =
    "no locale with the trap is installed, and none could be made with localedef (the "
    "'locales' package brings its sources); the locale-independence of the settings "
    "file is not checked";

TEST_F(ForeignLocaleTest, KeysWithACapitalIAreFoundUnderATurkishLocale) {
  if (!SwitchTo(CapitalIIsNotI)) GTEST_SKIP() << kNoLocale;
  recorder.WriteSettings("[VEXLAR]\nQUANTITY=3\nPicChoice=4\n");
  const ProfileFile file = ProfileFile::Read(recorder.settingsPath());
  EXPECT_EQ(file.Get("Vexlar", "quantity", "", 127), "3");
  EXPECT_EQ(file.Get("vexlar", "PICCHOICE", "", 127), "4");
  // A write replaces the key it finds rather than adding a second one.
  ASSERT_TRUE(WriteProfileString(recorder.settingsPath(), "Vexlar", "picchoice", " 9"));
  EXPECT_EQ(recorder.ReadSettings(), "[VEXLAR]\nQUANTITY=3\npicchoice= 9\n");
}

TEST_F(ForeignLocaleTest, NumbersReadWithAPointUnderALocaleWithADecimalComma) {
  if (!SwitchTo(DecimalComma)) GTEST_SKIP() << kNoLocale;
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5}, {" 2.5e1", 25}, {".25", 0.25}, {"2,5", 2}, {"-3.75x", -3.75}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(IsNumber("1.5"));
  EXPECT_FALSE(IsNumber("1,5"));
  EXPECT_EQ(RoundToInt16("1.5"), 2);
  EXPECT_EQ(NumberText(2.5), " 2.5");
  EXPECT_EQ(NumberText(-0.125), "-0.125");
  EXPECT_THROW(LeadingNumber("1e999"), ConversionError);
}

}  // namespace
}  // namespace vx::platform

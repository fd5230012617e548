// XScreenSaver's description of Vexlar (its Settings page) against the
// command line it writes: the page's fixed command makes the run take its
// settings from the command line alone, every choice of every control
// reaches the run, and each control's default is the built-in default, so
// a control left alone (which adds nothing to the command line) shows what
// the page shows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/command_line.h"
#include "platform/testing/null_test_platform.h"

#ifdef VEXLAR_XSCREENSAVER_XML

namespace vx {
namespace {

using Arguments = std::vector<std::string>;
using Attributes = std::map<std::string, std::string>;

// One element of the description that adds to the command line.
struct Element {
  std::string tag;
  Attributes attributes;
  std::string select;  // the id of the list an <option> belongs to
};

Arguments Words(const std::string& text) {
  std::istringstream words(text);
  Arguments out;
  for (std::string word; words >> word;) out.push_back(word);
  return out;
}

// The description's elements in order; enough of XML for this file, whose
// attributes are all in double quotes.
std::vector<Element> ReadDescription(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = std::regex_replace(text.str(), std::regex(R"(<!--[\s\S]*?-->)"), "");
  const std::regex tag(R"(<(/?)([a-z_]+)\b([^>]*)>)");
  const std::regex attribute(R"re(([a-z_-]+)="([^"]*)")re");
  std::vector<Element> elements;
  std::string select;
  for (auto t = std::sregex_iterator(xml.begin(), xml.end(), tag); t != std::sregex_iterator(); ++t) {
    const std::string name = (*t)[2];
    if ((*t)[1] == "/") {
      if (name == "select") select.clear();
      continue;
    }
    Element element{name, {}, select};
    const std::string rest = (*t)[3];
    for (auto a = std::sregex_iterator(rest.begin(), rest.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      element.attributes[(*a)[1]] = (*a)[2];
    }
    if (name == "select") select = element.attributes["id"];
    elements.push_back(element);
  }
  return elements;
}

class XScreenSaverDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    elements = ReadDescription(VEXLAR_XSCREENSAVER_XML);
    for (const Element& e : elements) {
      if (e.tag == "command") {
        for (const std::string& word : Words(e.attributes.at("arg"))) command.push_back(word);
      }
    }
    // The options dialog's file says otherwise in every setting: the page
    // must not leave any of them to it.
    platform.folders.WriteSettings(
        "[Vexlar]\npicchoice= 3\nquantity=2\nsynchronize=1\ntrailing=1\nbackground= 3\n"
        "speed=20\ncentered=1\nmusicchoice= 3\nmessage=1\nmessagetext=From the file\n");
  }

  // The settings of the run XScreenSaver starts with the fixed command and
  // these control arguments, one field a key; or why it would not run.
  std::map<std::string, std::string> Run(const Arguments& controls) {
    Arguments arguments = command;
    arguments.insert(arguments.end(), controls.begin(), controls.end());
    const Invocation invocation = ReadArguments(arguments, true);
    if (invocation.action != Invocation::Action::kRun || !invocation.hack) {
      return {{"refused", invocation.complaint}};
    }
    Settings s;
    GetData(platform, s, invocation.hack->overrides, invocation.hack->base);
    return {{"images", std::to_string(s.picchoice)},
            {"count", std::to_string(s.quantity)},
            {"synchronize", std::to_string(s.synchronize)},
            {"trails", std::to_string(s.trailing)},
            {"centered", std::to_string(s.centered)},
            {"background", std::to_string(s.background)},
            {"speed", std::to_string(s.speed)},
            {"message", std::to_string(s.message)},
            {"messagetext", s.messagetext}};
  }

  std::vector<Element> elements;
  Arguments command;
  vx::testing::NullTestPlatform platform;
};

// The fields in which two runs differ.
std::set<std::string> Differences(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b) {
  std::set<std::string> fields;
  for (const auto& [field, value] : a) {
    if (!b.contains(field) || b.at(field) != value) fields.insert(field);
  }
  return fields;
}

std::string Shown(const std::map<std::string, std::string>& run) {
  std::string text;
  for (const auto& [field, value] : run) text += field + "=" + value + " ";
  return text;
}

TEST_F(XScreenSaverDescription, EveryControlAtItsDefaultShowsTheBuiltInDefaults) {
  ASSERT_FALSE(elements.empty()) << VEXLAR_XSCREENSAVER_XML;
  ASSERT_FALSE(command.empty());
  EXPECT_EQ(command[0], "-root");
  vx::testing::NullTestPlatform noFile;
  Settings s;
  GetData(noFile, s);
  const std::map<std::string, std::string> defaults = Run({});
  EXPECT_EQ(defaults.at("images"), std::to_string(s.picchoice));
  EXPECT_EQ(defaults.at("count"), std::to_string(s.quantity));
  EXPECT_EQ(defaults.at("background"), std::to_string(s.background));
  EXPECT_EQ(defaults.at("speed"), std::to_string(s.speed));
  for (const char* flag : {"synchronize", "trails", "centered", "message"}) {
    EXPECT_EQ(defaults.at(flag), "0") << flag;
  }
  EXPECT_EQ(defaults.at("messagetext"), "");
}

TEST_F(XScreenSaverDescription, EveryChoiceReachesTheRunAndEachDefaultIsTheBuiltInOne) {
  const std::map<std::string, std::string> defaults = Run({});
  ASSERT_FALSE(defaults.contains("refused")) << defaults.at("refused");
  std::set<std::string> reached;  // the settings some control changes
  std::map<std::string, std::vector<std::string>> lists;  // each list's runs
  for (const Element& e : elements) {
    const Attributes& a = e.attributes;
    const std::string what = e.tag + " " + (a.contains("id") ? a.at("id") : "");
    if (e.tag == "option") {
      // The option without an argument is the list's default.
      const auto run = Run(a.contains("arg-set") ? Words(a.at("arg-set")) : Arguments{});
      EXPECT_FALSE(run.contains("refused")) << what << ": " << Shown(run);
      if (!a.contains("arg-set")) EXPECT_EQ(run, defaults) << what;
      for (const std::string& field : Differences(run, defaults)) reached.insert(field);
      lists[e.select].push_back(Shown(run));
    } else if (e.tag == "boolean") {
      const auto on = Run(Words(a.at("arg-set")));
      EXPECT_FALSE(on.contains("refused")) << what << ": " << Shown(on);
      EXPECT_NE(on, defaults) << what;
      for (const std::string& field : Differences(on, defaults)) reached.insert(field);
    } else if (e.tag == "number") {
      // XScreenSaver leaves the option out at the default: giving it must
      // change nothing, and each end of the range is a run of its own.
      auto value = [&](const std::string& n) {
        return Run(Words(std::regex_replace(a.at("arg"), std::regex("%"), n)));
      };
      EXPECT_EQ(value(a.at("default")), defaults) << what;
      const auto low = value(a.at("low")), high = value(a.at("high"));
      EXPECT_FALSE(low.contains("refused")) << what << ": " << Shown(low);
      EXPECT_FALSE(high.contains("refused")) << what << ": " << Shown(high);
      EXPECT_NE(low, high) << what;
      for (const std::string& field : Differences(low, high)) reached.insert(field);
    } else if (e.tag == "string") {
      const auto text = Run({Words(a.at("arg"))[0], "Gone fishing"});
      EXPECT_EQ(text.at("messagetext"), "Gone fishing") << what;
      for (const std::string& field : Differences(text, defaults)) reached.insert(field);
    }
  }
  // Each entry of a list is a run of its own.
  for (const auto& [list, runs] : lists) {
    EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size()) << list;
  }
  EXPECT_EQ(lists["images"].size(), 9u);
  EXPECT_EQ(lists["background"].size(), 4u);
  // Everything hack mode shows is on the page.
  EXPECT_EQ(reached, (std::set<std::string>{"images", "count", "synchronize", "trails", "centered",
                                            "background", "speed", "message", "messagetext"}));
}

}  // namespace
}  // namespace vx

#endif

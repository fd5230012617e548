/*
 * Sends a message either to a box or to stderr, as the platform's messagesToStderr_ flag says.
 * Plain and error boxes both end in Platform::ShowMessage, so the flag governs them alike. A
 * failed step also writes its reason to stderr, whatever the flag says, before its box is asked
 * for.
 */
#include <cstdio>

#include "platform/window/guard.h"
#include "platform/platform.h"

#ifndef VEXLAR_SUPPORT_ADDRESS
#define VEXLAR_SUPPORT_ADDRESS "support@vexlar.example"
#endif
#ifndef VEXLAR_PRODUCT_NAME
#define VEXLAR_PRODUCT_NAME "Vexlar"
#endif

namespace vx::platform {

std::string ProgramTitle() { return VEXLAR_PRODUCT_NAME; }

void Platform::ShowMessage(const std::string& text, const std::string& title) {
  if (messagesToStderr_) {
    WriteMessageLine(text, title);
  } else {
    ShowBox(text, title);
  }
}

void Platform::WriteMessageLine(const std::string& text, const std::string& title) {
  std::string line = text;
  // Each break becomes one space, so a message stays on one stderr line: "a\rb" prints as "a b".
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // The line already begins with the program's name; a plain box's title
  // is that name again and says nothing more.
  if (title == ProgramTitle()) {
    std::fprintf(stderr, "vexlar: %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "vexlar: %s: %s\n", title.c_str(), line.c_str());
  }
}

void PlainBox(Platform& platform, const std::string& text) {
  platform.ShowMessage(text, ProgramTitle());
}

void ErrorReport(Platform& platform, const std::string& message) {
  platform.ShowMessage(
      message + "\r" + "Please report to " + VEXLAR_SUPPORT_ADDRESS + " for a complete fix.",
      "ScreenSaver Error");
}

void ReportFailedStep(Platform& platform, const std::string& message, const char* reason) {
  // A null or empty reason writes no line of its own; the error box still follows.
  if (reason != nullptr && *reason != '\0') {
    std::fprintf(stderr, "vexlar: %s (%s)\n", message.c_str(), reason);
  }
  ErrorReport(platform, message);
}

}  // namespace vx::platform

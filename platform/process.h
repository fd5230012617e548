// Process services: the command line, the data directory, the one-instance
// query, the window search, the random generator, message boxes and the end
// of the program. Tests replace the hooks that would block or end the process.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vx::platform {

// The program's arguments joined by single blanks, as set by main().
std::string GetCommandLine();
void SetCommandLine(const std::string& commandLine);

// Copies the data directory (no trailing slash) into buffer and returns its
// length, or 0 when it does not fit or cannot be found. The data directory is
// <exe dir>/../share/vexlar once installed, else <exe dir>/data.
uint32_t GetWindowsDirectoryA(char* buffer, uint32_t size);
void SetDataDirectory(const std::string& directory);  // for tests

// True when another process holds the one-instance lock. The first call takes
// the lock when it is free and keeps it for the life of the process.
bool PreviousInstance();

// The X id of a top-level window (or one of its children) titled exactly
// title; 0 when there is none or no display. The class name is ignored.
int32_t FindWindowA(const char* className, const char* title);

// One generator for the whole run. Randomize seeds it from the clock; Rnd
// draws uniformly from [0, 1).
void Randomize();
void SeedRandom(uint64_t seed);
double Rnd();

// A modal box with an OK button. The title defaults to the program's title.
// The text is plain; a carriage return starts a new line.
void MsgBox(const std::string& text, const std::string& title = "");
std::string ProgramTitle();

// The common error box: the procedure's message, a carriage return and the
// line that names the support address, under the title "ScreenSaver Error".
void ErrorReport(const std::string& message);

// Ends the program at once: the end hooks run, then the process exits.
// Never returns.
[[noreturn]] void End();

// Something to do just before the process ends (stop audio, drop locks).
void AtEnd(std::function<void()> action);

// What tests put in place of boxes, of the end, of the window search and of
// the instance query. An end hook must not return (tests throw EndOfProgram).
// Not a std::exception, so no procedure's guard swallows it.
struct EndOfProgram {};
using MessageBoxHook = std::function<void(const std::string& title, const std::string& text)>;
void SetMessageBoxHook(MessageBoxHook hook);
void SetEndHook(std::function<void()> hook);
void SetFindWindowHook(std::function<int32_t(const std::string& title)> hook);
void SetPreviousInstanceHook(std::function<bool()> hook);

}  // namespace vx::platform

// Composes every tune of the tune book into the directory given on the
// command line. The build runs it; it writes the same bytes every time.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "resources/tunes/composer.h"
#include "resources/tunes/tune_book.h"

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so that an interrupted build never
// leaves a truncated tune that looks up to date.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(partial, path, error);
  return !error;
}

int Run(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory)) {
    std::cerr << "vexlar_tunegen: cannot use " << directory << " as the output directory"
              << (error ? ": " + error.message() : std::string()) << "\n";
    return 1;
  }
  for (const vx::tunes::TuneEntry& entry : vx::tunes::TuneBook()) {
    const fs::path path = directory / entry.file_name;
    try {
      if (!WriteFile(path, vx::tunes::ComposeTune(entry))) {
        std::cerr << "vexlar_tunegen: cannot write " << path << "\n";
        return 1;
      }
    } catch (const std::exception& fault) {
      std::cerr << "vexlar_tunegen: cannot compose " << entry.file_name << ": " << fault.what()
                << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::cerr << "usage: vexlar_tunegen OUTPUT_DIRECTORY\n"
                 "Composes the tunes as Standard MIDI Files into OUTPUT_DIRECTORY.\n";
    return 2;
  }
  return Run(argv[1]);
}

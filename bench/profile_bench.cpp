// What the settings store does at every start, on a settings file near the
// size limit: read the file and ask it for the ten settings keys. Once the
// file was read anew for every key, and 4 MB of blank lines held the first
// frame back by seconds.
//
//   BM_ReadAndGetTenKeys/0: 4 MB of blank lines, the settings at the end
//   BM_ReadAndGetTenKeys/1: 4 MB of other keys in the settings' own section, the
//                           settings at the end (every lookup passes them all)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/formats/profile_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeys[] = {"picchoice", "synchronize", "trailing", "background",
                                 "speed",     "musicchoice", "message",  "messagetext",
                                 "quantity",  "centered"};

constexpr size_t kFileBytes = 4 * 1024 * 1024 - 4096;  // just below the limit

std::string Settings() {
  std::string text = "[Vexlar]\n";
  for (const char* key : kKeys) text += std::string(key) + "=1\n";
  return text;
}

fs::path MakeFile(const fs::path& folder, bool manyKeys) {
  const std::string tail = Settings();
  std::string body;
  if (manyKeys) {
    body = "[Vexlar]\n";
    for (long i = 0; body.size() + tail.size() + 16 < kFileBytes; ++i) {
      body += "k" + std::to_string(i) + "=v\n";
    }
  }
  body.append(kFileBytes - tail.size() - body.size(), '\n');
  const fs::path file = folder / (manyKeys ? "keys.ini" : "blank.ini");
  std::ofstream(file, std::ios::binary) << body << tail;
  return file;
}

void BM_ReadAndGetTenKeys(benchmark::State& state) {
  char pattern[] = "/tmp/vexlar-bench-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  const fs::path file = MakeFile(folder, state.range(0) == 1);
  for (auto _ : state) {
    const vx::platform::ProfileFile settings = vx::platform::ProfileFile::Read(file);
    for (const char* key : kKeys) {
      std::string value = settings.Get("Vexlar", key, "", 127);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(file)));
  fs::remove_all(folder);
}
BENCHMARK(BM_ReadAndGetTenKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

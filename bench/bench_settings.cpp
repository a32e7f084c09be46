// Reading the settings file at start-up, as LoadSettings does, when other
// tools have filled it: 10,000 and 20,000 keys before the program's own, and a
// file at the size limit, and one key with very many values. Each run opens the file, parses it and reads Hour24.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "settingsstore.h"

namespace {

const std::string OurKey = "SOFTWARE\\Quobble\\Kelvorane";

std::string FileWithKeys(long keys, std::size_t atLeastBytes) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (long k = 0; k < keys || text.size() < atLeastBytes; ++k) {
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product" + std::to_string(k) + "]\r\n\"Enabled\"=dword:00000001\r\n"
            "\"Name\"=\"product " + std::to_string(k) + "\"\r\n\r\n";
  }
  text += "[HKEY_LOCAL_MACHINE\\" + OurKey + "]\r\n\"Hour24\"=dword:00000000\r\n";
  return text;
}

void Load(benchmark::State& state, const std::string& text) {
  char path[] = "/tmp/kelvorane-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    kel::TRegistry reg(path);
    if (!reg.OpenKey(OurKey, false) || reg.ReadInteger("Hour24") != 0) state.SkipWithError("wrong value");
  }
  unlink(path);
  state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_KeysBeforeOurs(benchmark::State& state) { Load(state, FileWithKeys(state.range(0), 0)); }
BENCHMARK(BM_KeysBeforeOurs)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

// One key holding very many values, the program's among them.
void BM_ValuesInOneKey(benchmark::State& state) {
  std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + OurKey + "]\n";
  for (long v = 0; v < state.range(0); ++v) text += "\"Value" + std::to_string(v) + "\"=dword:00000001\n";
  text += "\"Hour24\"=dword:00000000\n";
  Load(state, text);
}
BENCHMARK(BM_ValuesInOneKey)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FileAtTheLimit(benchmark::State& state) { Load(state, FileWithKeys(0, kel::SettingsFileMax - 200)); }
BENCHMARK(BM_FileAtTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

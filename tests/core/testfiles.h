#pragma once

#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cityentry.h"
#include "tablefile.h"

namespace kel::test {

// Files for the tests: scratch directories, raw bytes, records on disk.

// A fresh directory per test, removed afterwards. Its path is the canonical
// one, which the program reports as its current directory, however TMPDIR
// names it (a link, "..").
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (int tries = 0; path_.empty(); ++tries) {
      auto p = std::filesystem::temp_directory_path() / ("kelvorane-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(p)) path_ = std::filesystem::canonical(p);
      if (tries == 100) throw std::runtime_error("no scratch directory");
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Names in the directory, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Record slot of a table file on disk.
inline TCityEntry RecordAt(const std::string& path, int slot) {
  const auto bytes = ReadBytes(path);
  Record r{};
  const auto at = static_cast<std::size_t>(slot) * record::Size;
  if (bytes.size() >= at + r.size()) std::copy_n(bytes.begin() + static_cast<long>(at), r.size(), r.begin());
  return DecodeRecord(r);
}

// The message a call fails with (an exception of type E), or "" when it
// succeeds.
template <typename E, typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// A path as the program takes it: UTF-8.
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return {s.begin(), s.end()};
}

inline long OwnProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

inline TCityTable DefaultTable() {
  TCityTable t;
  FillDefaultTable(t);
  return t;
}

#ifndef _WIN32
// Runs f with writes limited to the given file size, as a full disk would stop
// them; the limit's signal is ignored so that the write itself fails.
template <typename F>
void WithFileSizeLimit(rlim_t bytes, F&& f) {
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  f();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}
#endif

}  // namespace kel::test

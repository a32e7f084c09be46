// Saves tables the way the program does, for the tests that kill a save part
// way or run two savers at once.
//   save_helper save DIR TAG          one save of a table stamped TAG:0
//   save_helper loop DIR TAG SECONDS  saves TAG:0, TAG:1, ... for that long
//   save_helper check FILE            exit 0 when FILE is one whole table of one save
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "inouterror.h"
#include "tablefile.h"

namespace {

void Save(const std::string& dir, const std::string& stamp) {
  kel::TCityTable table;
  kel::FillDefaultTable(table);
  for (int s = 0; s < kel::SlotCount; ++s) table[static_cast<std::size_t>(s)].Name = stamp + ":" + std::to_string(s);
  kel::SaveTable(table, dir + "/" + kel::TableFileName);
}

int Check(const std::string& file) {
  kel::TCityTable table;
  int count = 0;
  kel::LoadTable(table, count, file);
  if (count != kel::SlotCount) return 1;
  const std::string stamp = table[0].Name.substr(0, table[0].Name.rfind(':'));
  for (int s = 0; s < kel::SlotCount; ++s) {
    if (table[static_cast<std::size_t>(s)].Name != stamp + ":" + std::to_string(s)) return 1;
  }
  std::printf("%s\n", stamp.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save" && argc == 4) {
      static const char marker[] = "saving\n";
      [[maybe_unused]] const auto n = write(2, marker, std::strlen(marker));  // where the save starts, for a trace
      Save(argv[2], std::string(argv[3]) + ":0");
      return 0;
    }
    if (mode == "loop" && argc == 5) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(argv[4]));
      for (long i = 0; std::chrono::steady_clock::now() < end; ++i) Save(argv[2], std::string(argv[3]) + ":" + std::to_string(i));
      return 0;
    }
    if (mode == "check" && argc == 3) return Check(argv[2]);
  } catch (const kel::EInOutError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  std::fprintf(stderr, "usage: save_helper save DIR TAG | loop DIR TAG SECONDS | check FILE\n");
  return 2;
}

// Feeds arbitrary bytes to the table loader, the record decoder and the
// refresh arithmetic over whatever table they produce.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cityentry.h"
#include "codepage.h"
#include "inouterror.h"
#include "tablefile.h"
#include "zonetime.h"

// Puts each input in one in-memory file reused between calls, loads it by path, then checks the
// same bytes as records and as a name; a broken property aborts, which the fuzzer reports as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("table", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Emptying first drops the tail of a longer previous input.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  kel::TCityTable table{};
  int count = 0;
  try {
    kel::LoadTable(table, count, path);
  } catch (const kel::EInOutError&) {
  }
  // Holds after a failed load too, since the refresh below uses whatever table and count remain.
  if (count < 0 || count > kel::SlotCount) std::abort();

  // A trailing partial record is skipped: 130 bytes give two 60-byte records.
  for (std::size_t at = 0; at + kel::record::Size <= size; at += kel::record::Size) {
    kel::Record r;
    std::memcpy(r.data(), data + at, r.size());
    const kel::TCityEntry e = kel::DecodeRecord(r);
    // Compares decoded entries, not raw bytes.
    if (e.Name.size() > kel::NameMax || kel::DecodeRecord(kel::EncodeRecord(e)) != e) std::abort();
    if (kel::Utf8ToCp1252(kel::Cp1252ToUtf8(e.Name)) != e.Name) std::abort();
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  kel::TCityEntry named;
  kel::SetName(named, text);
  if (named.Name.size() > kel::NameMax) std::abort();

  kel::RefreshResult result;
  const kel::TDateTime now = kel::EncodeDateTime(2026, 12, 22, 9, 0);
  kel::ComputeRefresh(table, count, now, kel::Format12, kel::EnglishLocale(), result);
  return 0;
}

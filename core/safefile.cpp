/*
 * Gathers an open file into memory in pieces of up to 64 KiB, until limit bytes are held or a read
 * returns nothing.
 */
#include "safefile.h"

#include <algorithm>

namespace kel {

std::vector<std::uint8_t> ReadAll(const FileHandle& file, std::size_t limit) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[1 << 16];
  while (bytes.size() < limit) {
    const std::size_t n = file.Read(buf, std::min(sizeof buf, limit - bytes.size()));
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

}  // namespace kel

/*
 * Converts a zone slot to and from its fixed-size disk record, and stores typed names in the form
 * that record needs. SetName does the code page conversion, so EncodeRecord and DecodeRecord copy
 * name bytes as they are. Both directions use the same offsets and the same pair of integer
 * helpers, which keeps them symmetrical.
 */
#include "cityentry.h"

#include <algorithm>

#include "codepage.h"

namespace kel {
namespace {

// Shifting an unsigned value gives the same little-endian bytes on any host: -5 is stored as FB FF
// FF FF.
void PutInt(Record& r, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t k = 0; k < 4; ++k) r[at + k] = static_cast<std::uint8_t>(u >> (8 * k));
}

std::int32_t GetInt(const Record& r, std::size_t at) {
  std::uint32_t u = 0;
  for (std::size_t k = 0; k < 4; ++k) u |= std::uint32_t{r[at + k]} << (8 * k);
  return static_cast<std::int32_t>(u);
}

}  // namespace

Record EncodeRecord(const TCityEntry& e) {
  Record r{};
  const std::size_t len = std::min(e.Name.size(), NameMax);
  r[record::NameLength] = static_cast<std::uint8_t>(len);
  std::copy_n(e.Name.begin(), len, r.begin() + record::NameChars);
  PutInt(r, record::OffsetHours, e.OffsetHours);
  PutInt(r, record::OffsetMinutes, e.OffsetMinutes);
  PutInt(r, record::DstMode, e.DstMode);
  PutInt(r, record::DstStartMonth, e.DstStartMonth);
  PutInt(r, record::DstStartDay, e.DstStartDay);
  PutInt(r, record::DstEndMonth, e.DstEndMonth);
  PutInt(r, record::DstEndDay, e.DstEndDay);
  return r;
}

TCityEntry DecodeRecord(const Record& r) {
  TCityEntry e;
  const std::size_t len = std::min<std::size_t>(r[record::NameLength], NameMax);
  const auto* chars = r.data() + record::NameChars;
  e.Name.assign(reinterpret_cast<const char*>(chars), len);
  e.OffsetHours = GetInt(r, record::OffsetHours);
  e.OffsetMinutes = GetInt(r, record::OffsetMinutes);
  e.DstMode = GetInt(r, record::DstMode);
  e.DstStartMonth = GetInt(r, record::DstStartMonth);
  e.DstStartDay = GetInt(r, record::DstStartDay);
  e.DstEndMonth = GetInt(r, record::DstEndMonth);
  e.DstEndDay = GetInt(r, record::DstEndDay);
  return e;
}

void SetName(TCityEntry& entry, std::string_view utf8) {
  entry.Name = Utf8ToCp1252(utf8);
  // The cut comes after conversion, when each character is one byte, so it cannot split one.
  // Thirty accented letters, 60 bytes in UTF-8, still fit.
  if (entry.Name.size() > NameMax) entry.Name.resize(NameMax);
}

}  // namespace kel

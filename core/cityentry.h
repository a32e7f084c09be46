#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

// One zone slot. Name holds the stored single-byte (Windows-1252) characters,
// never more than NameMax of them.
struct TCityEntry {
  std::string Name;
  std::int32_t OffsetHours = 0;
  std::int32_t OffsetMinutes = 0;
  std::int32_t DstMode = 0;  // 0 Off, 1 On, 2 Auto; other values count as Off
  std::int32_t DstStartMonth = 0;
  std::int32_t DstStartDay = 0;
  std::int32_t DstEndMonth = 0;
  std::int32_t DstEndDay = 0;

  bool operator==(const TCityEntry&) const = default;
};

inline constexpr int SlotCount = 33;  // slot 0 is the local zone, 1..32 the cities
inline constexpr std::size_t NameMax = 30;
using TCityTable = std::array<TCityEntry, SlotCount>;

// On-disk record: 60 bytes, integers 32-bit signed little-endian.
namespace record {
inline constexpr std::size_t Size = 60;
inline constexpr std::size_t NameLength = 0;
inline constexpr std::size_t NameChars = 1;
inline constexpr std::size_t Alignment = 31;
inline constexpr std::size_t OffsetHours = 32;
inline constexpr std::size_t OffsetMinutes = 36;
inline constexpr std::size_t DstMode = 40;
inline constexpr std::size_t DstStartMonth = 44;
inline constexpr std::size_t DstStartDay = 48;
inline constexpr std::size_t DstEndMonth = 52;
inline constexpr std::size_t DstEndDay = 56;
}  // namespace record

using Record = std::array<std::uint8_t, record::Size>;

// Insignificant bytes (behind the name, the alignment byte) are written as zeros;
// a name longer than NameMax is cut.
Record EncodeRecord(const TCityEntry& entry);

// A length byte above NameMax reads as NameMax; nothing outside the record is read.
TCityEntry DecodeRecord(const Record& bytes);

// Stores a name typed in the interface (UTF-8): converted to the table's code page
// and cut to NameMax stored characters.
void SetName(TCityEntry& entry, std::string_view utf8);

}  // namespace kel

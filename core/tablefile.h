#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cityentry.h"

namespace kel {

inline constexpr const char* TableFileName = "Kelvorane.tab";

// The table a new user starts with: the local zone and four cities.
void FillDefaultTable(TCityTable& table);

// When no table file exists: fills the table with the defaults and saves it.
void CreateDefaultTable(TCityTable& table, const std::string& path = TableFileName);

// Reads the file's records into the leading slots and counts them in cityCount
// (at most SlotCount). On failure the slots read so far stay and are counted.
void LoadTable(TCityTable& table, int& cityCount, const std::string& path = TableFileName);

// The bytes of the whole table as the file holds them: SlotCount records.
std::vector<std::uint8_t> EncodeTable(const TCityTable& table);

// Writes all slots; the file on disk is replaced only once the whole table is
// written (see ReplaceFile).
void SaveTable(const TCityTable& table, const std::string& path = TableFileName);

}  // namespace kel

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cityentry.h"
#include "inouterror.h"

namespace kel {

inline constexpr const char* TableFileName = "Kelvorane.tab";

// The table a new user starts with: the local zone and four cities.
void FillDefaultTable(TCityTable& table);

// When no table file exists: fills the table with the defaults and saves it;
// true when it did.
bool CreateDefaultTable(TCityTable& table, const std::string& path = TableFileName);

// Reads the file's records into the leading slots and counts them in cityCount
// (at most SlotCount). On failure the slots read so far stay and are counted.
// Only a regular file is read; anything else fails with "File access denied".
void LoadTable(TCityTable& table, int& cityCount, const std::string& path = TableFileName);

// Whether a load that failed this way left a file on disk whose contents were
// never read (it could not be opened or read at all), so that saving the table
// over it would lose the user's entries. A short file whose last record is cut
// was read, and a missing file holds nothing to lose.
bool LeftUnread(const EInOutError& loadError);

// The bytes of the whole table as the file holds them: SlotCount records.
std::vector<std::uint8_t> EncodeTable(const TCityTable& table);

// Writes all slots; the file on disk is replaced only once the whole table is
// written (see ReplaceFileContents).
void SaveTable(const TCityTable& table, const std::string& path = TableFileName);

}  // namespace kel

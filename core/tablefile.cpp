/*
 * Keeps the city table in a file of fixed-size records, one per slot in slot order. Loading opens
 * the file, takes its size once and decodes record by record; saving encodes the whole table in
 * memory first and hands the bytes over in one call.
 */
#include "tablefile.h"

#include <vector>

#include "inouterror.h"
#include "safefile.h"

namespace kel {
namespace {

// Reads up to one record; returns the number of bytes delivered.
std::size_t ReadRecord(const FileHandle& file, Record& r) {
  std::size_t got = 0;
  // One Read may deliver less than asked, so reading goes on until the record is full or the file
  // ends.
  while (got < r.size()) {
    const std::size_t n = file.Read(r.data() + got, r.size() - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace

void FillDefaultTable(TCityTable& table) {
  for (auto& slot : table) {
    slot = TCityEntry{};
    slot.DstStartMonth = slot.DstStartDay = slot.DstEndMonth = slot.DstEndDay = 1;
  }
  const struct {
    const char* name;
    int hours;
  } named[] = {{"Brisbane Local", 10}, {"Sydney", 10}, {"Rome", 1}, {"London", 0}, {"New York", -5}};
  for (std::size_t i = 0; i < std::size(named); ++i) {
    table[i].Name = named[i].name;
    table[i].OffsetHours = named[i].hours;
  }
}

bool CreateDefaultTable(TCityTable& table, const std::string& path) {
  // Checked before the defaults go in, so that a false return leaves the table untouched.
  if (NameTaken(path)) return false;
  FillDefaultTable(table);
  SaveTable(table, path);
  return true;
}

void LoadTable(TCityTable& table, int& cityCount, const std::string& path) {
  const FileHandle file = OpenRegularFile(path);
  const std::uint64_t size = file.Size();

  cityCount = 0;
  std::uint64_t pos = 0;
  while (pos < size && cityCount < SlotCount) {
    Record r{};
    const std::size_t got = ReadRecord(file, r);
    // A file of 130 bytes gives two records and then 10 bytes: this throws with cityCount at 2 and
    // slot 2 unchanged.
    if (got < r.size()) throw EInOutError(ioerr::ReadBeyondEnd);
    table[static_cast<std::size_t>(cityCount)] = DecodeRecord(r);
    ++cityCount;
    pos += got;
  }
}

std::vector<std::uint8_t> EncodeTable(const TCityTable& table) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(table.size() * record::Size);
  for (const auto& slot : table) {
    const Record r = EncodeRecord(slot);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

bool LeftUnread(const EInOutError& loadError) {
  return loadError.ErrorCode() != ioerr::ReadBeyondEnd && loadError.ErrorCode() != ioerr::FileNotFound;
}

void SaveTable(const TCityTable& table, const std::string& path) { ReplaceFileContents(path, EncodeTable(table)); }

}  // namespace kel

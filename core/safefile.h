#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The few file system calls the program makes, one implementation per system
// (posix/safefile.cpp, win32/safefile.cpp). Paths are UTF-8.
namespace kel {

// Replaces the file at path with data so that the path always names either the
// old contents or the new, whole: the data goes to a new file in the same
// directory, is flushed to disk, and then takes the old one's place. Only a
// regular file is ever replaced; anything else under the name (a directory, a
// FIFO, a device, a socket, a Windows reparse point) fails with "File access
// denied", and so does a file without write permission (a read-only file) or,
// on Windows, one that another program holds open or locked.
//   POSIX: the new file is private (mode 0600) until complete and then gets
//   the old file's permission bits (a new one: 0666 less the umask); a
//   symbolic link is followed and its target replaced.
//   Windows: the new file takes the old one's hidden, system and archive
//   attributes; a reparse point (a link, a junction, a file held in the
//   cloud) is not followed but refused.
// On failure the new file is removed, the old one is left as it was, and an
// EInOutError is thrown.
void ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> data);

// An open file, closed with the object.
class FileHandle {
 public:
  // A descriptor on POSIX, a HANDLE on Windows; -1 when none.
  using Native = std::intptr_t;

  explicit FileHandle(Native native = -1) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}
  FileHandle& operator=(FileHandle&&) = delete;
  ~FileHandle();
  Native get() const { return native_; }

  // Reads at most size bytes; 0 at the end of the file. Throws EInOutError.
  std::size_t Read(std::uint8_t* into, std::size_t size) const;
  // The file's size in bytes. Throws EInOutError.
  std::uint64_t Size() const;

 private:
  Native native_;
};

// Opens path for reading when it is a regular file (links followed). Anything
// else is refused with "File access denied" before it is opened, so that a FIFO
// or a device is never waited on or touched. Other failures throw the
// EInOutError of the system's error.
FileHandle OpenRegularFile(const std::string& path);

// Reads the whole of an open file, or at most limit bytes of it.
std::vector<std::uint8_t> ReadAll(const FileHandle& file, std::size_t limit);

// The directory part of path: "." for a bare name, "/" for a name at the root
// (on Windows also "C:\" and "C:" for names on a drive).
std::string DirName(const std::string& path);

// True when path names an existing regular file (links followed).
bool FileExists(const std::string& path);

// True when anything but a directory is present under path (links followed):
// a FIFO or a device counts as present and is never created over.
bool NameTaken(const std::string& path);

}  // namespace kel

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kel {

// Replaces the file at path with data so that the path always names either the
// old contents or the new, whole: the data goes to a new file (mode 0600 until
// it is complete) in the same directory, is flushed to disk, and is renamed over
// the old one. A symbolic link is followed and its target replaced. An existing
// file keeps its permission bits; one without any write permission is not
// replaced, and neither is anything that is not a regular file (a FIFO, a
// device, a socket, a directory): those fail with "File access denied". On
// failure the new file is removed, the old one is left as it was, and an
// EInOutError is thrown.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> data);

// An open file descriptor, closed with the object.
class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&&) = delete;
  ~FileHandle();
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens path for reading when it is a regular file (links followed). Anything
// else is refused with "File access denied" before it is opened, so that a FIFO
// or a device is never waited on or touched. Other failures throw the
// EInOutError of their errno.
FileHandle OpenRegularFile(const std::string& path);

// Reads the whole of an open file, or at most limit bytes of it.
std::vector<std::uint8_t> ReadAll(int fd, std::size_t limit);

// The directory part of path: "." for a bare name, "/" for a name at the root.
std::string DirName(const std::string& path);

// True when path names an existing regular file (links followed).
bool FileExists(const std::string& path);

// True when anything but a directory is present under path (links followed):
// a FIFO or a device counts as present and is never created over.
bool NameTaken(const std::string& path);

}  // namespace kel

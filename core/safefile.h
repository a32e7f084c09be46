#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kel {

// Replaces the file at path with data so that the path always names either the
// old contents or the new, whole: the data goes to a new file in the same
// directory, is flushed to disk, and is renamed over the old one. A symbolic
// link is followed and its target replaced. An existing file keeps its
// permission bits; one without any write permission is not replaced. On
// failure the new file is removed, the old one is left as it was, and an
// EInOutError is thrown.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> data);

// The directory part of path: "." for a bare name, "/" for a name at the root.
std::string DirName(const std::string& path);

// True when path names an existing regular file (links followed).
bool FileExists(const std::string& path);

}  // namespace kel

#include "safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "inouterror.h"

namespace kel {

EInOutError SystemError(int err) {
  switch (err) {
    case ENOENT: return EInOutError(ioerr::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ: return EInOutError(ioerr::InvalidFilename);
    case EMFILE:
    case ENFILE: return EInOutError(ioerr::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return EInOutError(ioerr::AccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EInOutError(ioerr::DiskFull);
    default: return EInOutError(err, "I/O error " + std::to_string(err));
  }
}

std::string DirName(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// Follows symbolic links so that replacing the file keeps the user's link.
// A dangling link resolves to the path it points at.
std::string ResolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) throw SystemError(errno);
    if (static_cast<std::size_t>(n) >= target.size()) throw SystemError(ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    path = (target.starts_with('/') || path.find('/') == std::string::npos)
               ? target
               : DirName(path) + "/" + target;
  }
  throw SystemError(ELOOP);
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
 public:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void CloseChecked() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw SystemError(errno);
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_;
};

std::string TempPrefix(const std::string& target) { return target + ".new-"; }

// A save that was killed leaves its new file behind; the next save removes
// those whose process is gone. Another copy's save in progress is left alone.
void RemoveStaleTemps(const std::string& target) {
  const std::string dir = DirName(target);
  const auto slash = target.rfind('/');
  const std::string prefix = TempPrefix(slash == std::string::npos ? target : target.substr(slash + 1));
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string rest(name.substr(prefix.size()));
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      unlinkat(dirfd(d), e->d_name, 0);
    }
  }
  closedir(d);
}

TempFile CreateTemp(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemps(target);
  for (;;) {
    std::string name = TempPrefix(target) + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // Private until complete; the final mode is set before the rename.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile(std::move(name), fd);
    if (errno != EEXIST) throw SystemError(errno);
  }
}

void WriteAll(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(errno);
    }
    if (n == 0) throw SystemError(ENOSPC);
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

// The mode a newly created file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileHandle::~FileHandle() {
  if (native_ >= 0) close(static_cast<int>(native_));
}

std::size_t FileHandle::Read(std::uint8_t* into, std::size_t size) const {
  for (;;) {
    const ssize_t n = read(static_cast<int>(native_), into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw SystemError(errno);
  }
}

std::uint64_t FileHandle::Size() const {
  struct stat st {};
  if (fstat(static_cast<int>(native_), &st) != 0) throw SystemError(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameTaken(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileHandle OpenRegularFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw SystemError(errno);
  if (!S_ISREG(st.st_mode)) throw SystemError(EACCES);
  // Non-blocking in case the name was swapped for a FIFO since the check.
  FileHandle fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw SystemError(errno);
  if (fstat(static_cast<int>(fd.get()), &st) != 0) throw SystemError(errno);
  if (!S_ISREG(st.st_mode)) throw SystemError(EACCES);
  return fd;
}

void ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> data) {
  const std::string target = ResolveLinks(path);

  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    // Only a regular file is ever replaced: renaming over a FIFO or a device
    // node (or what a link to one names) would destroy it.
    if (!S_ISREG(old.st_mode)) throw SystemError(EACCES);
    // The permission bits count even for a privileged user: a table the user
    // made read-only is never replaced.
    if ((old.st_mode & 0222) == 0) throw SystemError(EACCES);
    if (access(target.c_str(), W_OK) != 0) throw SystemError(errno);
  } else if (errno != ENOENT) {
    throw SystemError(errno);
  }

  TempFile temp = CreateTemp(target);
  WriteAll(temp.fd(), data);
  if (fchmod(temp.fd(), exists ? (old.st_mode & 07777) : NewFileMode()) != 0) throw SystemError(errno);
  if (fsync(temp.fd()) != 0) throw SystemError(errno);
  temp.CloseChecked();
  if (rename(temp.path().c_str(), target.c_str()) != 0) throw SystemError(errno);
  temp.Release();

  // The new contents are in place; syncing the directory makes the rename
  // itself durable. Not every file system supports it, so it is best effort.
  const int dir = open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace kel

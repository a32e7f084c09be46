// The file calls on Windows: binary, through the wide-character API (paths
// are UTF-8 in the program, UTF-16 here).
#include "safefile.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "inouterror.h"
#include "utf16.h"

namespace kel {

EInOutError SystemError(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return EInOutError(ioerr::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_NO_UNICODE_TRANSLATION: return EInOutError(ioerr::InvalidFilename);
    case ERROR_TOO_MANY_OPEN_FILES: return EInOutError(ioerr::TooManyOpenFiles);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EInOutError(ioerr::AccessDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return EInOutError(ioerr::DiskFull);
    default: return EInOutError(code, "I/O error " + std::to_string(code));
  }
}

namespace {

EInOutError LastError() { return SystemError(static_cast<int>(GetLastError())); }

// A NUL inside the name would cut it short for the system: no such name. A
// part longer than any file system takes is an invalid name, whatever the
// layer below would say.
std::wstring WidePath(const std::string& utf8) {
  if (utf8.find('\0') != std::string::npos) throw SystemError(ERROR_INVALID_NAME);
  std::optional<std::wstring> wide = Utf16(utf8);
  if (!wide) throw SystemError(ERROR_NO_UNICODE_TRANSLATION);
  std::size_t part = 0;
  for (const wchar_t c : *wide) {
    part = (c == L'\\' || c == L'/') ? 0 : part + 1;
    if (part > MAX_PATH - 5) throw SystemError(ERROR_FILENAME_EXCED_RANGE);
  }
  return *std::move(wide);
}

HANDLE Handle(const FileHandle& f) { return reinterpret_cast<HANDLE>(f.get()); }
FileHandle::Native Native(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<FileHandle::Native>(h);
}

// What a name stands for, without following a reparse point: a directory, a
// reparse point (a link, a mount point, a file held in the cloud...), a
// device, or a file on a disk.
enum class Kind { Missing, Directory, Reparse, Device, File };

struct Found {
  Kind kind = Kind::Missing;
  DWORD attributes = 0;
  DWORD missing = 0;  // why it is Missing: no such file, or no such folder
};

// Looks at what is under the name. A name that is not there (or whose folder
// is not) is Missing; any other failure is thrown.
Found Look(const std::wstring& path, bool followLinks) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {Kind::Missing, 0, err};
    throw SystemError(static_cast<int>(err));
  }
  const FileHandle closer(Native(h));
  Found found;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    found.kind = Kind::Device;
    return found;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) throw LastError();
  found.attributes = info.dwFileAttributes;
  found.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::Reparse
               : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? Kind::Directory
               : (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)      ? Kind::Device
                                                                      : Kind::File;
  return found;
}

// The new file beside the table; removed unless released.
class TempFile {
 public:
  TempFile(std::wstring path, HANDLE h) : path_(std::move(path)), h_(h) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  HANDLE handle() const { return h_; }
  const std::wstring& path() const { return path_; }
  void CloseChecked() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) throw LastError();
  }
  void Release() { path_.clear(); }

 private:
  std::wstring path_;
  HANDLE h_;
};

std::wstring TempPrefix(const std::wstring& target) { return target + L".new-"; }

std::wstring::size_type LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

bool ProcessGone(DWORD pid) {
  const HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool gone = GetExitCodeProcess(p, &code) && code != STILL_ACTIVE;
  CloseHandle(p);
  return gone;
}

// A save that was killed leaves its new file behind; the next save removes
// those whose process is gone. Another copy's save in progress is left alone.
void RemoveStaleTemps(const std::wstring& target) {
  const auto sep = LastSeparator(target);
  const std::wstring dir = sep == std::wstring::npos ? L"" : target.substr(0, sep + 1);
  const std::wstring prefix = TempPrefix(sep == std::wstring::npos ? target : target.substr(sep + 1));
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW((dir + prefix + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const unsigned long pid = std::wcstoul(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ProcessGone(static_cast<DWORD>(pid))) DeleteFileW((dir + name).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

TempFile CreateTemp(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemps(target);
  for (;;) {
    std::wstring name =
        TempPrefix(target) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    // Nobody else opens it while it is written; binary, as every file here.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return TempFile(std::move(name), h);
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) throw LastError();
  }
}

void WriteAll(HANDLE h, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr)) throw LastError();
    if (written == 0) throw SystemError(ERROR_DISK_FULL);
    data = data.subspan(written);
  }
}

// Whether the existing table may be replaced: it is a file on a disk, not
// read-only, and this program can open it for writing now (no other program
// holds it open without sharing, or locked).
void CheckReplaceable(const std::wstring& target, const Found& old) {
  if (old.kind != Kind::File || (old.attributes & FILE_ATTRIBUTE_READONLY)) throw SystemError(ERROR_ACCESS_DENIED);
  const HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw LastError();
  const FileHandle closer(Native(h));
  // A byte range another program locked would make our reads of it fail.
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) throw LastError();
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
}

}  // namespace

std::string DirName(const std::string& path) {
  const auto sep = path.find_last_of("\\/");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (sep == std::string::npos) return drive ? path.substr(0, 2) : ".";
  if (sep == 0) return path.substr(0, 1);
  if (drive && sep == 2) return path.substr(0, 3);
  return path.substr(0, sep);
}

FileHandle::~FileHandle() {
  if (native_ != -1) CloseHandle(Handle(*this));
}

std::size_t FileHandle::Read(std::uint8_t* into, std::size_t size) const {
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(Handle(*this), into, ask, &got, nullptr)) throw LastError();
  return got;
}

std::uint64_t FileHandle::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle(*this), &size)) throw LastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool FileExists(const std::string& path) {
  try {
    return Look(WidePath(path), true).kind == Kind::File;
  } catch (const EInOutError&) {
    return false;
  }
}

bool NameTaken(const std::string& path) {
  try {
    const Kind kind = Look(WidePath(path), true).kind;
    return kind != Kind::Missing && kind != Kind::Directory;
  } catch (const EInOutError&) {
    // Something is there that cannot even be looked at.
    return true;
  }
}

FileHandle OpenRegularFile(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const Found found = Look(wide, true);
  if (found.kind == Kind::Missing) throw SystemError(static_cast<int>(found.missing));
  if (found.kind != Kind::File) throw SystemError(ERROR_ACCESS_DENIED);
  FileHandle file(Native(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (file.get() == -1) throw LastError();
  if (GetFileType(Handle(file)) != FILE_TYPE_DISK) throw SystemError(ERROR_ACCESS_DENIED);
  return file;
}

void ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> data) {
  const std::wstring target = WidePath(path);
  // A reparse point is not followed: what it leads to, and whether replacing
  // it keeps it, cannot be vouched for.
  const Found old = Look(target, false);
  if (old.kind != Kind::Missing) CheckReplaceable(target, old);

  TempFile temp = CreateTemp(target);
  WriteAll(temp.handle(), data);
  if (!FlushFileBuffers(temp.handle())) throw LastError();
  temp.CloseChecked();
  // The old file's attributes that say how to treat it (hidden, system,
  // archive, left out of the index) go to the new one.
  constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if ((old.attributes & Kept) && !SetFileAttributesW(temp.path().c_str(), old.attributes & Kept)) throw LastError();
  // One rename, through to the disk: either the old table or the new one is
  // under the name whatever happens. (ReplaceFileW is not used: when its last
  // step fails it can leave no file at all under the name.)
  if (!MoveFileExW(temp.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw LastError();
  }
  temp.Release();
}

}  // namespace kel

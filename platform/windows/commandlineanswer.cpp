// The command line's answer on Windows. The program is a GUI-subsystem
// executable: Windows gives it no console, and its standard output goes
// nowhere unless whoever started it redirected it. So the answer goes to the
// first of: the standard output (or error) when it leads somewhere, a pipe or
// a file; the console of the program it was started from, a command prompt;
// a message box.
#include <windows.h>

#include <string>

#include "processlife.h"

namespace kel {
namespace {

std::wstring Wide(const std::string& text) {
  std::wstring wide(static_cast<std::size_t>(text.size()), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

bool WriteAll(HANDLE out, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

bool ToStandardStream(const std::string& text, bool error) {
  const HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_UNKNOWN) return false;
  return WriteAll(out, text);
}

bool ToParentConsole(const std::string& text) {
  // A process given its parent's console already (as Wine gives it to a GUI
  // program too) cannot attach again and writes to the one it has.
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (!attached && GetLastError() != ERROR_ACCESS_DENIED) return false;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  bool written = false;
  if (console != INVALID_HANDLE_VALUE) {
    // The prompt does not wait for a GUI program and is already back: the
    // answer starts on a line of its own.
    const std::wstring wide = Wide("\n" + text);
    DWORD n = 0;
    written = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &n, nullptr) != 0;
    CloseHandle(console);
  }
  if (attached) FreeConsole();
  return written;
}

}  // namespace

void TellCommandLineUser(const std::string& text, bool error) {
  if (ToStandardStream(text, error) || ToParentConsole(text)) return;
  MessageBoxW(nullptr, Wide(text).c_str(), L"Kelvorane", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace kel

// Starts kelvorane.exe with the given arguments as Windows starts a GUI
// program from a command prompt or from the desktop: with no standard
// handles. Usage:
//   answer_probe console ARGS...  the probe keeps its console, the one the
//                                 program should write to
//   answer_probe box ARGS...      the probe has no console: the program's
//                                 answer is a message box, which the probe
//                                 reads, closes with OK and prints
// Prints the program's exit status last, as "exit N".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Box {
  DWORD process;
  HWND window = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto* box = reinterpret_cast<Box*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != box->process || !IsWindowVisible(window)) return TRUE;
  box->window = window;
  return FALSE;
}

BOOL CALLBACK AddText(HWND control, LPARAM param) {
  wchar_t text[4096] = L"";
  GetWindowTextW(control, text, 4096);
  reinterpret_cast<std::wstring*>(param)->append(L"[").append(text).append(L"]");
  return TRUE;
}

void Print(const HANDLE out, const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (mode == "box") FreeConsole();

  std::wstring command = L"kelvorane.exe";
  for (int i = 2; i < argc; ++i) {
    wchar_t arg[1024];
    MultiByteToWideChar(CP_UTF8, 0, argv[i], -1, arg, 1024);
    command.append(L" ").append(arg);
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // all three none
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    std::fprintf(stderr, "cannot start kelvorane.exe: error %lu\n", GetLastError());
    return 1;
  }
  if (mode == "box") {
    // The program waits for its user in the box's own loop.
    WaitForInputIdle(child.hProcess, 30000);
    Box box{child.dwProcessId};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box.window) {
      wchar_t title[256] = L"";
      GetWindowTextW(box.window, title, 256);
      std::wstring texts;
      EnumChildWindows(box.window, AddText, reinterpret_cast<LPARAM>(&texts));
      Print(out, L"box " + std::wstring(title) + L": " + texts + L"\n");
      PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    } else {
      Print(out, L"no box\n");
    }
  }
  WaitForSingleObject(child.hProcess, 30000);
  DWORD status = 259;
  GetExitCodeProcess(child.hProcess, &status);
  Print(out, L"exit " + std::to_wstring(status) + L"\n");
  return 0;
}

// A copy of the program that hangs: it keeps the window the installers ask
// running copies to end through, and never looks at a message again. Writes
// the file named on its command line once the window is there.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Kelvorane.Program";
  if (!RegisterClassW(&wc)) return 1;
  if (!CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr)) return 1;
  if (argc > 1) {
    if (FILE* ready = _wfopen(argv[1], L"w")) std::fclose(ready);
  }
  Sleep(INFINITE);
  return 0;
}

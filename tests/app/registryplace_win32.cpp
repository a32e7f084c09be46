// The tests' own registry key, in place of the program's.
#include <windows.h>

#include <string>

#include "fakes.h"

namespace kel::test {

std::string OwnRegistryPlace() {
  static int n = 0;
  return "Software\\Kelvorane-tests\\app-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
}

void DropRegistryPlace(const std::string& place) {
  const std::wstring wide(place.begin(), place.end());  // ASCII
  RegDeleteTreeW(HKEY_CURRENT_USER, wide.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kelvorane-tests");  // when no other run uses it
}

}  // namespace kel::test

// Whether a Windows test runs under Wine, for the few tests of what only Windows itself does.
#pragma once

#include <windows.h>

namespace testsupport {

inline bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace testsupport

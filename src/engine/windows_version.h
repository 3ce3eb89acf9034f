// The Windows version class of the running system: the start-up checks, the
// Fonts key and the restart read it.
#pragma once

#include <cstdint>

namespace orv {

struct TRunContext;

// The Windows version class 0 to 8 of a GetVersion number: 0 Win32s, 1
// Windows 95, 2 Windows 98, 3 Windows ME, 4 NT 4.0 and earlier, 5 Windows
// 2000, 6 any NT 5.1 or above with minor version 1 (XP, 7), 7 other 5.x
// above 5.1 (Server 2003), 8 NT 6 or above with another minor version (Vista,
// 8, 10).
int WindowsVersionClass(uint32_t version);
// The class of the running system, computed once per run.
int VersionClass(TRunContext& state);

}  // namespace orv

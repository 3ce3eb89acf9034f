// <windows.h> for the Win32 layer. The OS layer's own operations are called
// DeleteFile and MessageBox, which <windows.h> would rename through its A/W
// macros; every Win32 unit includes the system header through this one so
// that the names mean the same thing everywhere.
#pragma once

#include <windows.h>

#undef DeleteFile
#undef MessageBox

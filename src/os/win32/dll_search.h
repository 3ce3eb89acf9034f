// Keeps the program from loading DLLs out of its own or the current folder.
// Installers run from download folders, where a planted DLL named like a
// system one would otherwise be loaded in the system's place.
#pragma once

namespace orv::win32 {

// Restricts the DLL search of this process to the system folder where the
// system offers that, and takes the current folder out of the search where it
// offers that. Called first thing at entry.
void RestrictDllSearch();

}  // namespace orv::win32

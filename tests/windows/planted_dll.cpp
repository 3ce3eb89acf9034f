// A DLL with nothing in it but a name: the DLL search tests plant it where an
// attacker would.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Component registration and unregistration in a child process: the program
// starts itself again with "/REGSERVER:" (or "/UNREGSERVER:") and the
// component's path, and that process loads the component, calls its
// DllRegisterServer (or DllUnregisterServer) and ends with the outcome as its
// exit code. A component that crashes or corrupts memory then takes only the
// child down, and the run counts it as failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The system header first, so that os.h's DeleteFile keeps its name.
#include "base/win32/windows_api.h"
#include "os/os.h"

namespace orv::win32 {

class TWin32FileSystem;

// The switches that make the program such a child.
constexpr const char* kRegisterSwitch = "/REGSERVER:";
constexpr const char* kUnregisterSwitch = "/UNREGSERVER:";

// When the command line asks for a registration or an unregistration, and
// the process that started this one runs the same program file, performs it
// and ends the process with its exit code; a request from anyone else ends
// the process at once, nothing loaded. Otherwise returns at once. Called
// first thing by a program entry.
void HandleServerRequest(const char* commandLine);

// The component path a command line carries after the switch; empty when the
// command line is not such a request.
std::string ServerRequestPath(const std::string& commandLine, const char* switchWord);

// Starts the program again as a child for the switch, waits for it (calling
// whileWaiting between waits) and tells how it ended. With files, the child
// is started suspended and runs only when its image is the program file
// files holds.
os::TComponentOutcome RunServerChild(const char* switchWord, const std::string& path,
                                     const std::function<void()>& whileWaiting, const TWin32FileSystem* files);

}  // namespace orv::win32

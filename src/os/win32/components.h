// Component self-registration in a child process: the setup program starts
// itself again with "/REGSERVER:" and the component's path, and that process
// loads the component, calls its DllRegisterServer and ends with the outcome
// as its exit code. A component that crashes or corrupts memory then takes
// only the child down, and the installation counts it as failed.
#pragma once

#include <cstdint>
#include <string>

namespace orv::win32 {

// The switch that makes the program a registration child.
constexpr const char* kRegisterSwitch = "/REGSERVER:";

// When the command line asks for a registration, performs it and ends the
// process with its exit code; otherwise returns at once. Called first thing
// by the program entry, before anything else of the setup runs.
void HandleRegistrationRequest(const char* commandLine);

// The component path a registration command line carries; empty when the
// command line is not one.
std::string RegistrationPath(const std::string& commandLine);

}  // namespace orv::win32

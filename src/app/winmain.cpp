// The program's entry: narrows the DLL search before anything else can load,
// then runs the portable start-up on the real operating system.
#include "os/win32/components.h"
#include "os/win32/dll_search.h"
#include "os/win32/file_system.h"
#include "os/win32/process.h"
#include "os/win32/registry.h"
#include "os/win32/system.h"
#include "os/win32/system_changes.h"
#include "base/win32/windows_api.h"
#include "base/exit_codes.h"
#include "app/package_items.h"
#include "app/setup_state.h"
#include "app/startup.h"
#include "ui/win32/backend.h"

#include <exception>
#include <new>
#include <string>

namespace {

// Nothing may leave the program through an unhandled exception: it would end
// with a crash report. The start-up reports what fails once it runs; this is
// for what fails before, which can only be the program itself. The work
// folder went with the start-up's state while the exception left it.
[[noreturn]] void EndAfterFailure(orv::win32::TWin32Process& process, const std::string& what) {
  process.MessageBox(process.ApplicationWindow(), orv::InternalFailureMessage(what), "Error",
                     orv::os::kMbOk | orv::os::kMbIconError);
  orv::os::Terminate(process, orv::kExitInternal);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  orv::win32::RestrictDllSearch();
  // A registration child does its one job and ends; it reads no package.
  orv::win32::HandleServerRequest(GetCommandLineA());
  orv::win32::TWin32FileSystem files;
  // Long work lets messages through with the GUI layer's pump, so that the
  // dialog keys and a handler's error are served there as in its own loops.
  orv::ui::win32::TWin32Backend ui;
  orv::win32::TWin32Process process([&ui] { ui.PumpPendingMessages(); });
  orv::win32::TWin32Registry registry;
  orv::win32::TWin32System system;
  orv::win32::TWin32SystemChanges changes(&files);
  try {
    orv::RunSetup(orv::os::TOs{files, process, registry, system, changes}, ui);
  } catch (const std::bad_alloc&) {
    EndAfterFailure(process, "out of memory");
  } catch (const std::exception& error) {
    EndAfterFailure(process, error.what());
  } catch (...) {
    EndAfterFailure(process, "an unknown error");
  }
}

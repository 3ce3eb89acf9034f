// The uninstallation with the user: asks before anything is removed (the
// cancel question ends it with nothing removed) and says how it went.
#pragma once

#include <string>

#include "base/install_log.h"
#include "os/os.h"
#include "os/removal.h"
#include "uninstall/uninstall_program.h"
#include "uninstall/uninstall_source.h"

namespace orv {

int RunInteractiveUninstall(os::TOs os, os::TRemoval& removal, ui::TBackend& ui, TInstallLog& log,
                            const TUninstallSource& source, const std::string& program, TUninstallHost& host);

}  // namespace orv

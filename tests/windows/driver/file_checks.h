// What another program of the same user can do to a file or folder while the
// program under test runs: open it for writing, rename it, and who its access
// list lets in.
#pragma once

#include <string>

namespace orv::drive {

// Prints {"opened": bool, "error": n}.
int TryOpenForWriting(const std::string& path);
// Prints {"renamed": bool, "error": n}.
int TryRename(const std::string& from, const std::string& to);
// Prints {"user": sid, "administrator": bool, "elevated": bool} for the
// driver's own token, then {"sid": text, "allow": bool, "mask": n} for each
// entry of the path's access list as the system reports it.
int PrintAccess(const std::string& path);

}  // namespace orv::drive

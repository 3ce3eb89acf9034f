// The uninstall log and the uninstaller trailer: the whole contract with the
// separate uninstaller, which finds the log through the trailer at the end of
// its own file and reads from the log what to remove, what to run and what to
// show. Their bytes never change shape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/messages.h"
#include "format/setup_record.h"

namespace orv {

// What the log is made of. The installation knows what the package's folder
// macros stand for on this machine: expand replaces them in a stored text.
struct TUninstallLogSource {
  const TSetupRecord& record;
  const TMessages& messages;                        // the chosen language's
  const std::vector<std::string>& installedFiles;  // full paths, in order
  const std::string& installFolder;                 // the one finally chosen
  std::function<std::string(const std::string&)> expand;
};

// The log's text: the sections f, e, o, u, i, r, b and a, n and s in that
// order, every line ended by CR LF. Paths and names are expanded; codes and
// root numbers are copied as stored. The line that carries the installation
// folder ends with a backslash.
std::string UninstallLogText(const TUninstallLogSource& source);

// The bytes appended to the uninstaller's file: the header image (a complete
// BMP file), its size in 4 bytes, the log's path without a terminating zero
// and its length in 2 bytes, all little-endian, so that each field is found
// from the end of the file. Empty when the path is too long for its length
// field.
std::vector<uint8_t> UninstallerTrailer(const std::vector<uint8_t>& headerImage,
                                        const std::string& logPath);

}  // namespace orv

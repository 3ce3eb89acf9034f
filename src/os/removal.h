// What an uninstallation asks of the system beyond the installation's
// services: deleting registry values and keys, unregistering components,
// unloading fonts, deleting files at the next restart, and telling links
// (junctions, symbolic links) from real folders and files.
#pragma once

#include <functional>
#include <string>

#include "os/os.h"

namespace orv::os {

enum class TKeyRemoval {
  Removed,
  NotEmpty,  // the key still holds a value or a subkey
  Missing,
  Failed,    // it could not be opened or removed
};

class TRemoval {
 public:
  virtual ~TRemoval() = default;
  // Deletes one value (an empty name: the key's default value); true when it
  // is gone afterwards, also when it was never there.
  virtual bool DeleteRegistryValue(TRegRoot root, const std::string& key, const std::string& name) = 0;
  // Deletes a key only when it holds neither values nor subkeys.
  virtual TKeyRemoval RemoveEmptyKey(TRegRoot root, const std::string& key) = 0;
  // Calls the component's DllUnregisterServer, in a child process as its
  // registration was; whileWaiting runs every 50 ms meanwhile.
  virtual TComponentOutcome UnregisterComponent(const std::string& path,
                                                const std::function<void()>& whileWaiting) = 0;
  // Deletes an INI key, as the profile-string functions do, and its section
  // when that is left holding no line at all; true when the key is gone.
  virtual bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) = 0;
  // Removes a font file from the system's font table.
  virtual bool UnloadFontResource(const std::string& file) = 0;
  // Has the system delete a file or an empty folder when it next starts.
  virtual bool DeleteAtRestart(const std::string& path) = 0;
  // The attribute bits of a path without following a link at its end;
  // kNoAttributes when there is nothing.
  virtual uint32_t LinkAttributes(const std::string& path) = 0;
};

}  // namespace orv::os

// Which file a handle stands for, whatever its name: the volume's serial
// number and the file's index on it, as GetFileInformationByHandle gives them.
#pragma once

#include "base/win32/windows_api.h"

namespace orv::win32 {

struct TFileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const TFileIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

// False when the system cannot tell.
inline bool IdentityOf(HANDLE file, TFileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return true;
}

}  // namespace orv::win32

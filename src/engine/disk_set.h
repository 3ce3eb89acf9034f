// The disks of an installation whose files each have a block of their own:
// the file data in the setup program, then the disk files next to it, read as
// one sequence of bytes in which a block may run on from one disk to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"
#include "base/stream.h"

namespace orv {

struct TRunContext;

enum class TDiskResult {
  Done,
  Damaged,    // a disk gave fewer bytes than it holds
  NotStored,  // the bytes were passed over, but the destination could not take them
  Cancelled,  // the user cancelled the insert-disk prompt
};

// The file name of disk n: the pattern with its first "@$&%19" replaced by
// the disk number.
std::string DiskFileName(const std::string& pattern, int disk);

class TDiskSet {
 public:
  // setupFile is the setup program's own file, which the run holds; disk 1
  // is its file data. Every later disk file is opened once, when its turn
  // comes, and held (see os::TOpenMode::Read) until the next one.
  TDiskSet(TRunContext& state, TStream& setupFile, os::TWindow owner);

  // Copies the next size bytes of the sequence to the destination, moving on
  // to the next disks as they run out, in pieces of at most 512 KiB with
  // pending messages let through after each.
  TDiskResult Gather(uint32_t size, TStream& destination);
  // Passes over the next size bytes without reading them.
  TDiskResult Skip(uint32_t size);
  int DiskNumber() const { return number_; }

 private:
  int64_t Available();
  bool CopyPiece(int64_t count, TStream& destination, std::vector<uint8_t>& piece, bool& stored);
  // Asks for the next disk until its file is there or the user cancels; a
  // cancel is confirmed with the cancel message.
  TDiskResult NextDisk();

  TRunContext& state_;
  TStream* disk_;                      // the disk read now
  std::unique_ptr<TStream> laterDisk_;  // disk 2 onwards, while it is read
  os::TWindow owner_;
  int number_ = 1;
  int64_t firstDiskEnd_;
  std::string previousPath_;
};

}  // namespace orv

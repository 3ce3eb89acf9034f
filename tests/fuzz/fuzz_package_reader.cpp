// Fuzzes the package reader over a whole input taken as the program's file:
// any trailer, lists and setup-data block must give a clean answer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "format/layout.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::TMemoryStream file(std::vector<uint8_t>(data, data + size));
  orv::TPackage package;
  int pumps = 0;
  const orv::TPackageReadResult result = orv::ReadPackage(file, package, [&pumps] { ++pumps; });
  Require(!result.Describe().empty());
  if (result.error == orv::TPackageError::None) {
    Require(package.items.size() == std::max<size_t>(package.trailer.itemCount, 1));
    Require(package.itemKinds.size() == package.trailer.itemCount);
    Require(package.blockSizes.size() == static_cast<size_t>(package.trailer.blockSizeCount));
  } else if (result.error == orv::TPackageError::BadBlock) {
    Require(result.blockError != orv::TBlockError::None);
  } else if (result.error == orv::TPackageError::ItemPastEnd) {
    Require(result.blockError == orv::TBlockError::Truncated);
  }
  return 0;
}

/*
 * Copies a byte count between two streams through one buffer no larger than a 512 KiB piece,
 * calling the pump after each piece.
 */
#include "base/stream_copy.h"

#include <algorithm>
#include <vector>

namespace orv {

int64_t StreamCopy(TStream& destination, TStream& source, int64_t count,
                   const std::function<void()>& pump) {
  if (count <= 0) return 0;
  // A count of 100 allocates just 100 bytes, not a full piece.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kStreamCopyPiece)));
  int64_t total = 0;
  while (total < count) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer.size()), count - total);
    const int64_t got = source.Read(buffer.data(), want);
    if (got <= 0) break;
    if (destination.Write(buffer.data(), got) != got) break;
    total += got;
    if (pump) pump();
  }
  return total;
}

}  // namespace orv

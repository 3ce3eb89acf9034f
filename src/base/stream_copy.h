// The stream copy that moves large stretches of package data: pieces of at
// most 512 KiB, with pending window messages let through after each piece.
#pragma once

#include <cstdint>
#include <functional>

#include "base/stream.h"

namespace orv {

constexpr int64_t kStreamCopyPiece = 524288;

// Copies up to count bytes from the source's position to the destination's;
// stops at the first empty or failed read or failed write. Returns the number
// of bytes copied.
int64_t StreamCopy(TStream& destination, TStream& source, int64_t count,
                   const std::function<void()>& pump = {});

}  // namespace orv

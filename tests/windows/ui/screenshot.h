// Screenshots for a person to look at: the whole virtual screen, saved by
// ImageMagick into the folder named by ORV_ARTIFACTS (a host path). Without
// that variable nothing is saved.
#pragma once

namespace orv {

// Returns false when no picture was saved.
bool SaveScreenshot(const char* fileName);

}  // namespace orv

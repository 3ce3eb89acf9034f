// Turns a manifest into the setup record: defaults for the settings it leaves
// out, the counts and digests computed from the rest, and every list laid out
// flat in stored order.
#pragma once

#include "manifest.h"
#include "format/setup_record.h"

namespace orv::tool {

// Throws TManifestError when the manifest contradicts what is computed (a
// count that does not match its list, a checksum given by hand).
TSetupRecord MakeSetupRecord(const TManifest& manifest);

}  // namespace orv::tool

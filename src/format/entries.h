// Reading the fixed-stride entries of the setup record the way every
// system-change step reads them: flags, and the number of entries the record
// really holds.
#pragma once

#include <cstdint>
#include <string>

#include "format/setup_record.h"

namespace orv {

// An entry's flag field is on when it reads as the integer 1 ("1", "+1",
// "01", "1x"); any other text is off.
bool EntryFlag(const std::string& text);

// The number of entries a step walks: the count the settings declare, but no
// more than the record holds texts for, so that a damaged count cannot send a
// step through billions of empty entries. A last entry cut short still counts.
int32_t HeldEntries(const TEntryList& list);

}  // namespace orv

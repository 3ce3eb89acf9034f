// The language dialog as the start-up sees it: the real program shows the
// wizard's window, tests answer from a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/messages.h"

namespace orv {

class TLanguageChooser {
 public:
  virtual ~TLanguageChooser() = default;
  // Shows the choice modally with the setup title as caption; true with the
  // chosen option's index when the user confirmed, false when the choice was
  // left any other way.
  virtual bool Choose(const std::vector<TLanguageOption>& options, const std::string& title,
                      uint16_t userLanguage, int& index) = 0;
};

}  // namespace orv

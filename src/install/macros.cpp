#include "install/macros.h"

namespace orv {

std::string ExpandMacros(TSetupState& state, const std::string& text) {
  // Waiting for the macro table: no macro is replaced yet.
  return text;
}

}  // namespace orv

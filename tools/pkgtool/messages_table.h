// The 87 English messages a built package holds for a language whose
// manifest entry gives none ("%p" stands for the product name).
#pragma once

#include <string>
#include <vector>

namespace orv::tool {

// Message m (1 to 87) is element m - 1.
std::vector<std::string> DefaultMessages(const std::string& product);

}  // namespace orv::tool

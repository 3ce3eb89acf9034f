// Lists what an installer holds: the trailer, the block sizes, the items,
// all 121 settings and every list of the setup record with its fields named,
// the languages with their messages. As text for people, or as JSON whose list
// and field names are those of the build manifest.
#pragma once

#include <filesystem>
#include <string>

namespace orv::tool {

std::string InspectText(const std::filesystem::path& installer);
std::string InspectJson(const std::filesystem::path& installer);

}  // namespace orv::tool

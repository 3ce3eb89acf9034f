// File times as the file entries store them: a FILETIME, the number of
// 100-nanosecond intervals since 1 January 1601 UTC, in signed decimal text.
// Converts them from and to ISO 8601 and from and to the times of host files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orv::tool {

// Signed decimal 64-bit text, nothing else; nullopt when out of range.
std::optional<int64_t> ParseFileTime(const std::string& text);
// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" (UTC; up to 7 fraction digits).
std::optional<int64_t> FileTimeFromIso(const std::string& iso);
std::string IsoFromFileTime(int64_t fileTime);

std::optional<int64_t> HostFileTime(const std::filesystem::path& path);
// False when the time is outside what the host's file clock can hold or the
// file refuses it.
bool SetHostFileTime(const std::filesystem::path& path, int64_t fileTime);

}  // namespace orv::tool

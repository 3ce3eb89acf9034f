// Makers of the bench payload's file contents: text that compresses like
// source code and documents, binaries with the structure of executables,
// pictures and data tables, and data that is already compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench_random.h"

namespace orv::bench {

enum class TContentKind {
  Source,      // program source: statements, names that recur, comments
  Markup,      // XML, HTML, INI and JSON-like lines
  Prose,       // documentation: sentences and paragraphs
  Executable,  // header, x86-like code, strings, pointer tables, data, resources
  Bitmap,      // uncompressed pictures: gradients, flat areas and noise
  Table,       // fixed-size records of counters and measured values
  Media,       // already compressed pictures and sound: no redundancy left
  Deflated,    // real deflate output of generated text
};

std::vector<uint8_t> MakeContent(TContentKind kind, uint32_t size, TBenchRandom& random);

// A lower-case name made of the payload's words, for files and folders.
std::string MakeName(TBenchRandom& random);

}  // namespace orv::bench

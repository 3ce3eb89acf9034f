// Content makers for the bench payload. Each kind aims at the redundancy of
// its real counterpart, so that the compressed size and the decoder's mix of
// literals and matches resemble those of a real application's files.
#include "payload_content.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <zlib.h>

namespace orv::bench {

namespace {

// ---------------------------------------------------------------------------
// Vocabulary: words built from syllables, and identifiers built from words.

constexpr const char* kSyllables[] = {
    "ka", "re", "to", "min", "sel", "por", "an", "ex", "im", "de", "con", "str", "ing", "tion",
    "val", "set", "get", "fi", "pa", "na", "si", "da", "bu", "li", "it", "co", "in", "ke",
    "no", "pe", "te", "wi", "lo", "mo", "ra", "tu", "vi", "ze", "ob", "ul", "ar", "es",
    "or", "al", "en", "ur", "is", "om",
};
// Counted from the array itself, so syllables can be added or removed without touching anything
// else.
constexpr uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];
constexpr uint32_t kWordCount = 1500;
constexpr uint32_t kIdentifierCount = 3000;
constexpr uint32_t kLocalNames = 64;  // names one file keeps coming back to

// A fixed pool of words and identifiers shared by every maker. It uses its own generator with a
// fixed seed, so the pool is the same whatever the payload seed is and however many values callers
// have drawn before its first use.
class TVocabulary {
 public:
  TVocabulary() {
    TBenchRandom random(0x766f6361);
    for (uint32_t i = 0; i < kWordCount; ++i) words_.push_back(MakeWord(random));
    // Identifiers are made from words_, so the words must be filled first.
    for (uint32_t i = 0; i < kIdentifierCount; ++i) identifiers_.push_back(MakeIdentifier(random));
  }

  // Skewed favours low indices, so the first words of the pool recur far more often than the last.
  // Skewed(1500) first draws k below 1500, then a value in [0, k], so 0 can come out of every draw
  // while 1499 needs k = 1499.
  const std::string& Word(TBenchRandom& random) const { return words_[random.Skewed(kWordCount)]; }
  // The index wraps, so any value is accepted: 3005 gives the identifier at 5.
  const std::string& Identifier(uint32_t index) const { return identifiers_[index % kIdentifierCount]; }

 private:
  // One to four syllables, so a word is 2 to 16 characters and never empty, which the capitalising
  // code in MakeIdentifier and Sentence relies on.
  static std::string MakeWord(TBenchRandom& random) {
    std::string word;
    const uint32_t syllables = random.Between(1, 4);
    for (uint32_t i = 0; i < syllables; ++i) word += kSyllables[random.Below(kSyllableCount)];
    return word;
  }

  std::string MakeIdentifier(TBenchRandom& random) const {
    const uint32_t parts = random.Between(1, 3);
    // About 30% of identifiers are snake_case, with underscores between parts; the rest are
    // CamelCase.
    const bool snake = random.Chance(30);
    std::string name;
    for (uint32_t i = 0; i < parts; ++i) {
      // Copied, because the CamelCase path changes its first letter.
      std::string part = words_[random.Skewed(kWordCount)];
      if (snake && i > 0) name += '_';
      // Upper-cases by offset from 'a', which works because every syllable starts with a
      // lower-case letter.
      if (!snake) part[0] = static_cast<char>(part[0] - 'a' + 'A');
      name += part;
    }
    return name;
  }

  std::vector<std::string> words_;
  std::vector<std::string> identifiers_;
};

// Built on first use and then kept, so the pool is made once however many files are generated.
const TVocabulary& Vocabulary() {
  static const TVocabulary vocabulary;
  return vocabulary;
}

// ---------------------------------------------------------------------------
// Text: lines from a table of templates. $i a name, $w a word, $n a number,
// $t a type. A line ending in '{' opens a level of indentation, a line
// starting with '}' closes one.

constexpr const char* kSourceLines[] = {
    "#include \"$i.h\"",
    "// $w $w $w $w $w $w $w",
    "// $w $w $w $w",
    "$t $i($t $i, $t $i);",
    "$t $i = $i($i, $n);",
    "$t $i = $i->$i;",
    "if ($i->$i() != $n) {",
    "if (!$i.empty() && $i < $n) {",
    "return $i;",
    "return $i($i);",
    "}",
    "}",
    "}",
    "for (int i = 0; i < $i.size(); ++i) {",
    "$i.$i(\"$w $w\");",
    "$i[$n] = $i;",
    "case $n: $i = $i; break;",
    "const char* k$i = \"$w $w $w\";",
    "while (!$i.empty()) $i.pop_back();",
    "$i += $i * $n;",
    "throw $i(\"$w $w $w\");",
    "$t $i::$i($t $i) {",
    "$i($i, $i, $n);",
    "$i->$i($i);",
    "",
};

constexpr const char* kMarkupLines[] = {
    "<$w $w=\"$i\" $w=\"$n\">",
    "<$w>$w $w $w</$w>",
    "<$w $w=\"$n\" $w=\"$w\"/>",
    "</$w>",
    "{\"$i\": \"$w $w\", \"$i\": $n},",
    "\"$i\": [$n, $n, $n],",
    "[$i]",
    "$i=$n",
    "$i=$w $w",
    "<td class=\"$w\">$w $w</td>",
};

// Skewed picks favour the types early in the list.
constexpr const char* kTypes[] = {"int", "bool", "void", "uint32_t", "std::string", "auto",
                                  "const char*", "size_t", "TStream&", "double"};

// Makes text from line templates or prose. It holds a reference to the caller's generator, so
// every draw advances the caller's stream, and the bytes depend on the order of all earlier calls;
// the caller's generator must outlive it. Each maker picks its own local names, and depth_ carries
// indentation from one line to the next.
class TTextMaker {
 public:
  TTextMaker(TBenchRandom& random) : random_(random) {
    // Duplicates are possible; low identifier indices dominate.
    for (uint32_t i = 0; i < kLocalNames; ++i) local_[i] = random_.Skewed(kIdentifierCount);
  }

  // N comes from the array type. Skewed(N) favours the first templates, e.g. includes and comments
  // in kSourceLines. Whole lines are appended until size is reached, so the text usually ends past
  // size and Bytes cuts it; a size of 0 gives an empty string.
  template <size_t N>
  std::string Lines(const char* const (&table)[N], uint32_t size) {
    std::string text;
    while (text.size() < size) AddLine(text, table[random_.Skewed(N)]);
    return text;
  }

  // Paragraphs of 2 to 7 sentences separated by a blank line, appended until size is reached, so
  // it may overshoot by a paragraph.
  std::string Prose(uint32_t size) {
    std::string text;
    while (text.size() < size) {
      const uint32_t sentences = random_.Between(2, 7);
      for (uint32_t i = 0; i < sentences; ++i) text += Sentence();
      text += "\n\n";
    }
    return text;
  }

 private:
  void AddLine(std::string& text, const char* line) {
    // A closing brace dedents before its own indentation is written, so it lines up with its
    // opening line; depth never goes below zero.
    if (line[0] == '}' && depth_ > 0) --depth_;
    text.append(depth_ * 2, ' ');
    for (const char* p = line; *p; ++p) {
      // A '$' and the letter after it are both consumed; a '$' at the very end is copied as is,
      // since p[1] is the terminator.
      if (*p == '$' && p[1]) Expand(text, *++p);
      else text += *p;
    }
    text += '\n';
    // The empty-line check keeps strlen - 1 from wrapping on the table's "" entries. Depth stops
    // at 6: a seventh nested '{' leaves the indentation at 12 spaces.
    if (*line && line[std::strlen(line) - 1] == '{' && depth_ < 6) ++depth_;
  }

  void Expand(std::string& text, char what) {
    const TVocabulary& vocabulary = Vocabulary();
    switch (what) {
      case 'i': text += vocabulary.Identifier(Name()); break;
      case 'w': text += vocabulary.Word(random_); break;
      // Numbers 0 to 4095, small ones most often.
      case 'n': text += std::to_string(random_.Skewed(4096)); break;
      case 't': text += kTypes[random_.Skewed(sizeof kTypes / sizeof kTypes[0])]; break;
      // An unknown letter is written without its '$'.
      default: text += what;
    }
  }

  // Mostly the file's own names, sometimes one from the whole vocabulary.
  uint32_t Name() {
    // 80% of names come from the file's own 64, so identifiers repeat within a file as they do in
    // real source.
    return random_.Chance(80) ? local_[random_.Skewed(kLocalNames)] : random_.Skewed(kIdentifierCount);
  }

  std::string Sentence() {
    // Capitalised; then 4 to 18 more words follow, each after a plain space or, 8% of the time, a
    // comma.
    std::string sentence = Vocabulary().Word(random_);
    sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    const uint32_t words = random_.Between(4, 18);
    for (uint32_t i = 0; i < words; ++i) {
      sentence += random_.Chance(8) ? ", " : " ";
      sentence += Vocabulary().Word(random_);
    }
    return sentence + ". ";
  }

  TBenchRandom& random_;
  uint32_t local_[kLocalNames];
  int depth_ = 0;
};

// Cuts the makers' overshoot, so the content has exactly size bytes when the text is long enough.
std::vector<uint8_t> Bytes(const std::string& text, uint32_t size) {
  return std::vector<uint8_t>(text.begin(), text.begin() + std::min<size_t>(size, text.size()));
}

// ---------------------------------------------------------------------------
// Executables: a header, then code, read-only data, data and resources.

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  // Little-endian: 0x12345678 appends 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// What follows the opcode bytes; Instruction turns each kind into its operand bytes.
enum class TOperand { None, Register, Imm8, Disp8, Disp8Imm32, Rel8, Call, Import, DataAddress };

// Only the first length bytes of opcode are written; weight is the relative frequency among
// kInstructions.
struct TInstruction {
  uint8_t opcode[2];
  uint8_t length;
  TOperand operand;
  uint8_t weight;
};

// x86 instructions in about the proportions compiled code has them.
constexpr TInstruction kInstructions[] = {
    {{0x8B, 0x45}, 2, TOperand::Disp8, 14},       // mov eax, [ebp+d]
    {{0x89, 0x45}, 2, TOperand::Disp8, 10},       // mov [ebp+d], eax
    {{0xE8, 0x00}, 1, TOperand::Call, 8},         // call rel32
    {{0xFF, 0x15}, 2, TOperand::Import, 3},       // call [import]
    {{0x6A, 0x00}, 1, TOperand::Imm8, 5},         // push imm8
    {{0x68, 0x00}, 1, TOperand::DataAddress, 4},  // push offset
    {{0x50, 0x00}, 1, TOperand::Register, 6},     // push reg
    {{0x58, 0x00}, 1, TOperand::Register, 3},     // pop reg
    {{0x85, 0xC0}, 2, TOperand::None, 4},         // test eax, eax
    {{0x33, 0xC0}, 2, TOperand::None, 3},         // xor eax, eax
    {{0x74, 0x00}, 1, TOperand::Rel8, 5},         // je short
    {{0x75, 0x00}, 1, TOperand::Rel8, 4},         // jne short
    {{0x83, 0xC4}, 2, TOperand::Imm8, 3},         // add esp, imm8
    {{0x8D, 0x4D}, 2, TOperand::Disp8, 3},        // lea ecx, [ebp+d]
    {{0xC7, 0x45}, 2, TOperand::Disp8Imm32, 3},   // mov dword [ebp+d], imm32
    {{0x8B, 0x0D}, 2, TOperand::DataAddress, 2},  // mov ecx, [offset]
    {{0x3B, 0xC1}, 2, TOperand::None, 2},         // cmp eax, ecx
    {{0xEB, 0x00}, 1, TOperand::Rel8, 3},         // jmp short
};

constexpr uint32_t kImageBase = 0x00400000;
// Header pads to this offset, so code starts here, and Idiom never copies from before it.
constexpr size_t kCodeStart = 4096;  // after the header
// Call operands reuse these addresses, Skewed towards the first ones, so calls repeat their
// targets as real code does.
constexpr uint32_t kPopularTargets = 512;

// Builds an image in order: header, code up to 55% of size_, padding to 512, read-only data up to
// 78%, data up to 88%, then resources. Each phase runs until it passes its bound, and the final
// resize trims the last overshoot. Make must be called once per maker, since it moves out_ away.
class TExecutableMaker {
 public:
  TExecutableMaker(TBenchRandom& random, uint32_t size) : random_(random), size_(size) {
    // Targets are multiples of 16 in [0, size_], matching the 16-byte alignment of functions; the
    // +1 keeps Below's argument above 0 for sizes under 16.
    for (uint32_t& target : targets_) target = random_.Below(size_ / 16 + 1) * 16;
    // The weights add up to 85, which is Pick's range.
    for (const auto& instruction : kInstructions) totalWeight_ += instruction.weight;
  }

  std::vector<uint8_t> Make() {
    Header();
    // Divides first: a 131072-byte image has code up to 1310 * 55 = 72050 bytes.
    const uint32_t codeEnd = size_ / 100 * 55;
    while (out_.size() < codeEnd) Function();
    Pad(0x00, 512);
    while (out_.size() < size_ / 100 * 78) ReadOnlyData();
    while (out_.size() < size_ / 100 * 88) Data();
    while (out_.size() < size_) Resource();
    // The last resource can run up to about 16 KiB past size_.
    out_.resize(size_);
    return std::move(out_);
  }

 private:
  // A fixed start, a message at 0x80, then from 0x100 five section names. Each name is padded to a
  // multiple of 8 plus 32 zero bytes and followed by a random offset rounded down to 4 KiB. All of
  // this stays under 512 bytes, so padding to 4096 always puts the code at kCodeStart.
  void Header() {
    const char* sections[] = {".text", ".rdata", ".data", ".rsrc", ".reloc"};
    out_ = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    out_.resize(0x80, 0);
    const char* banner = "Cannot run in this mode.\r\n$";
    out_.insert(out_.end(), banner, banner + std::strlen(banner));
    out_.resize(0x100, 0);
    for (const char* name : sections) {
      out_.insert(out_.end(), name, name + std::strlen(name));
      // For example, ".text" ends at 261, is rounded to 264 and grows to 296 before its offset.
      out_.resize((out_.size() + 7) / 8 * 8 + 32, 0);
      PutLE32(out_, random_.Below(size_) & ~0xFFFu);
    }
    Pad(0x00, 4096);
  }

  // A fixed prologue with a frame size of 4 to 64 in steps of 4, then 6 to 90 body steps, a fixed
  // epilogue, and 0xCC padding to 16 bytes, which is where call targets lie.
  void Function() {
    const uint8_t prologue[] = {0x55, 0x8B, 0xEC, 0x83, 0xEC};
    out_.insert(out_.end(), prologue, prologue + sizeof prologue);
    out_.push_back(static_cast<uint8_t>(random_.Between(1, 16) * 4));
    const uint32_t count = random_.Between(6, 90);
    for (uint32_t i = 0; i < count; ++i) {
      if (random_.Chance(20)) Idiom();
      else Instruction(Pick());
    }
    const uint8_t epilogue[] = {0x5F, 0x5E, 0x5B, 0x8B, 0xE5, 0x5D, 0xC3};
    out_.insert(out_.end(), epilogue, epilogue + sizeof epilogue);
    Pad(0xCC, 16);
  }

  const TInstruction& Pick() {
    // The roll is in [0, 85): a roll of 20 passes the first entry (weight 14) with 6 left and
    // picks the second (weight 10).
    uint32_t roll = random_.Below(totalWeight_);
    for (const auto& instruction : kInstructions) {
      if (roll < instruction.weight) return instruction;
      roll -= instruction.weight;
    }
    // Reached only if the weights summed differently from totalWeight_.
    return kInstructions[0];
  }

  void Instruction(const TInstruction& instruction) {
    // Recorded before the opcode, so a call's displacement is measured from the end of its 5
    // bytes.
    const size_t start = out_.size();
    out_.insert(out_.end(), instruction.opcode, instruction.opcode + instruction.length);
    switch (instruction.operand) {
      case TOperand::None: break;
      // Register forms add 0 to 7 to the opcode byte.
      case TOperand::Register: out_.back() = static_cast<uint8_t>(out_.back() + random_.Below(8)); break;
      case TOperand::Imm8: out_.push_back(static_cast<uint8_t>(random_.Skewed(64) * 4)); break;
      case TOperand::Disp8: out_.push_back(LocalOffset()); break;
      case TOperand::Disp8Imm32: out_.push_back(LocalOffset()); PutLE32(out_, random_.Skewed(256)); break;
      case TOperand::Rel8: out_.push_back(static_cast<uint8_t>(random_.Between(2, 60))); break;
      // Target minus next address, wrapping as uint32: at start 5000 with target 1024 the value is
      // 1024 - 5005, a negative displacement.
      case TOperand::Call: PutLE32(out_, targets_[random_.Skewed(kPopularTargets)] - static_cast<uint32_t>(start + 5)); break;
      case TOperand::Import: PutLE32(out_, kImageBase + 0x1000 + random_.Skewed(300) * 4); break;
      case TOperand::DataAddress: PutLE32(out_, kImageBase + size_ / 2 + random_.Skewed(2048) * 4); break;
    }
  }

  // Compilers repeat themselves: the same argument set-up, the same inlined
  // helper. A run of earlier code comes back.
  void Idiom() {
    const size_t length = random_.Between(6, 40);
    // The distance back is limited to 32 KiB and to the code already written.
    const size_t reach = std::min<size_t>(out_.size() - kCodeStart, 32768);
    // Too little code so far: falls back to a single instruction.
    if (reach < length * 2) return Instruction(Pick());
    // The distance back is at least length, so the copied run lies wholly in existing bytes. At
    // size 10000 and length 20, reach is 5904, and from stays at or above 4096.
    const size_t from = out_.size() - random_.Between(static_cast<uint32_t>(length), static_cast<uint32_t>(reach));
    for (size_t i = 0; i < length; ++i) out_.push_back(out_[from + i]);
  }

  // k from 1 to 32 gives 0xFC down to 0x80, which is -4 to -128 as signed bytes.
  uint8_t LocalOffset() { return static_cast<uint8_t>(0x100 - random_.Between(1, 32) * 4); }

  void ReadOnlyData() {
    switch (random_.Below(4)) {
      case 0: Strings(); break;
      case 1: ImportNames(); break;
      case 2: PointerTable(); break;
      default: WideStrings(); break;
    }
  }

  // Prose with each newline turned into a zero byte, as in a table of terminated strings; a new
  // maker each time means new local names.
  void Strings() {
    TTextMaker text(random_);
    const std::string lines = text.Prose(random_.Between(200, 2000));
    for (char c : lines) out_.push_back(c == '\n' ? 0 : static_cast<uint8_t>(c));
  }

  // 10 to 60 entries, each made of two bytes (any byte, then 0 to 3), a name, a terminating zero,
  // and a zero for even alignment when needed.
  void ImportNames() {
    for (uint32_t i = random_.Between(10, 60); i > 0; --i) {
      out_.push_back(static_cast<uint8_t>(random_.Below(256)));
      out_.push_back(static_cast<uint8_t>(random_.Below(4)));
      const std::string& name = Vocabulary().Identifier(random_.Skewed(kIdentifierCount));
      out_.insert(out_.end(), name.begin(), name.end());
      out_.push_back(0);
      if (out_.size() % 2) out_.push_back(0);
    }
  }

  // Ascending addresses, 4 to 256 apart.
  void PointerTable() {
    uint32_t address = kImageBase + random_.Below(size_);
    for (uint32_t i = random_.Between(16, 256); i > 0; --i) {
      address += random_.Between(1, 64) * 4;
      PutLE32(out_, address);
    }
  }

  void WideStrings() {
    TTextMaker text(random_);
    // Each character is followed by a zero byte, giving two bytes per character.
    for (char c : text.Prose(random_.Between(100, 800))) {
      out_.push_back(c == '\n' ? 0 : static_cast<uint8_t>(c));
      out_.push_back(0);
    }
  }

  void Data() {
    // 70% of the time this is a zero-filled block of 64 to 4096 bytes.
    if (random_.Chance(70)) {
      out_.resize(out_.size() + random_.Between(64, 4096), 0);
      return;
    }
    int32_t value = static_cast<int32_t>(random_.Below(100000));
    for (uint32_t i = random_.Between(8, 512); i > 0; --i) {
      // Steps of -24 to +39, drifting upwards by 7.5 on average.
      value += static_cast<int32_t>(random_.Below(64)) - 24;
      PutLE32(out_, static_cast<uint32_t>(value));
    }
  }

  // Icons and dialog templates: pictures with flat areas, and wide strings.
  void Resource() {
    // Otherwise a picture, made by MakeBitmap through MakeContent.
    if (random_.Chance(30)) return WideStrings();
    const std::vector<uint8_t> icon = MakeContent(TContentKind::Bitmap, random_.Between(1024, 16384), random_);
    out_.insert(out_.end(), icon.begin(), icon.end());
  }

  void Pad(uint8_t filler, size_t alignment) {
    // Rounds up: size 4100 with alignment 16 becomes 4112, and an aligned size is left as is.
    out_.resize((out_.size() + alignment - 1) / alignment * alignment, filler);
  }

  TBenchRandom& random_;
  uint32_t size_;
  std::vector<uint8_t> out_;
  uint32_t targets_[kPopularTargets];
  uint32_t totalWeight_ = 0;
};

// ---------------------------------------------------------------------------
// Pictures, tables and already compressed data.

// A 24-bit picture in rows: each row a gradient with flat bands and some noise.
std::vector<uint8_t> MakeBitmap(uint32_t size, TBenchRandom& random) {
  // The size follows "BM" as LE32, then zeros fill a 54-byte header.
  std::vector<uint8_t> out = {'B', 'M'};
  PutLE32(out, size);
  out.resize(54, 0);
  const uint32_t width = random.Between(16, 256);
  const uint8_t base[3] = {random.Byte(), random.Byte(), random.Byte()};
  const uint32_t noise = random.Between(1, 24);
  for (uint32_t row = 0; out.size() < size; ++row) {
    for (uint32_t x = 0; x < width; ++x) {
      // 16-by-16 blocks where x/16 + row/16 is a multiple of 3 take the plain base colour and draw
      // no noise.
      const bool flat = (x / 16 + row / 16) % 3 == 0;
      for (uint8_t channel : base) {
        // Wraps when cast: channel 200 at x + row = 120 gives 260 plus noise, stored as 4 plus
        // noise.
        const uint32_t shade = channel + (x + row) / 2 + (flat ? 0 : random.Below(noise));
        out.push_back(static_cast<uint8_t>(flat ? channel : shade));
      }
    }
  }
  // Rows always run to completion, so the last row passes size and is cut.
  out.resize(size);
  return out;
}

// Records of 16 bytes: a counting id, a small category, a value that drifts
// and a time stamp that grows.
std::vector<uint8_t> MakeTable(uint32_t size, TBenchRandom& random) {
  std::vector<uint8_t> out;
  uint32_t id = random.Below(1000000), value = random.Below(1u << 20), stamp = 0x5F000000u + random.Below(1u << 24);
  while (out.size() < size) {
    PutLE32(out, ++id);
    PutLE32(out, random.Skewed(16));
    // Below(512) - 256 wraps as unsigned, so the add moves value by -256 to +255 modulo 2^32.
    PutLE32(out, value += random.Below(512) - 256);
    PutLE32(out, stamp += random.Between(1, 3600));
  }
  out.resize(size);
  return out;
}

// Pictures and sound that are compressed already: a short header, then bytes
// with no redundancy left.
std::vector<uint8_t> MakeMedia(uint32_t size, TBenchRandom& random) {
  // Starts with the 8-byte PNG signature.
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out.reserve(size);
  while (out.size() < size) PutLE32(out, static_cast<uint32_t>(random.Next()));
  // Trims the last 4-byte word, or the signature itself for sizes under 8.
  out.resize(size);
  return out;
}

// Archives inside the application: deflate output of generated source text.
std::vector<uint8_t> MakeDeflated(uint32_t size, TBenchRandom& random) {
  std::vector<uint8_t> out;
  while (out.size() < size) {
    TTextMaker text(random);
    // About 1 MiB of generated source per round, from a new maker with its own local names.
    const std::string plain = text.Lines(kSourceLines, 1u << 20);
    // compressBound sizes the buffer; compress2 at level 6 sets length to the bytes it produced.
    uLongf length = compressBound(plain.size());
    std::vector<uint8_t> packed(length);
    compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6);
    out.insert(out.end(), packed.begin(), packed.begin() + length);
  }
  // The last stream is cut wherever size falls.
  out.resize(size);
  return out;
}

}  // namespace

// Every kind draws from the caller's generator, so the same kinds and sizes in the same order give
// the same bytes; a value outside the enum gives an empty vector.
std::vector<uint8_t> MakeContent(TContentKind kind, uint32_t size, TBenchRandom& random) {
  switch (kind) {
    case TContentKind::Source: return Bytes(TTextMaker(random).Lines(kSourceLines, size), size);
    case TContentKind::Markup: return Bytes(TTextMaker(random).Lines(kMarkupLines, size), size);
    case TContentKind::Prose: return Bytes(TTextMaker(random).Prose(size), size);
    case TContentKind::Executable: return TExecutableMaker(random, size).Make();
    case TContentKind::Bitmap: return MakeBitmap(size, random);
    case TContentKind::Table: return MakeTable(size, random);
    case TContentKind::Media: return MakeMedia(size, random);
    case TContentKind::Deflated: return MakeDeflated(size, random);
  }
  return {};
}

std::string MakeName(TBenchRandom& random) {
  std::string name = Vocabulary().Word(random);
  // Half the time a second word is joined with '_'; words are lower-case, so names are too.
  if (random.Chance(50)) name += "_" + Vocabulary().Word(random);
  return name;
}

}  // namespace orv::bench

/*
 * Turns a JSON manifest into a TManifest. Every text is converted from UTF-8 to Windows-1252. Each
 * list entry becomes the texts of its fields in the stored order that list_tables gives, file
 * entries gain a checked source file, and each language gains its message texts. One
 * TManifestParser walks the root object's keys once. CheckWhole runs last to apply rules spanning
 * several keys and to add an English language when none was given. Every failure throws
 * TManifestError naming the JSON path of the field at fault, such as files[2].source.
 */
#include "manifest.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "errors.h"
#include "file_time.h"
#include "format/entry_fields.h"
#include "list_tables.h"
#include "messages_table.h"
#include "text_codec.h"

namespace orv::tool {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The item count is one byte, and item 0 is the setup record.
constexpr size_t kMaxItems = 254;
// Each disk size must fit a 32-bit signed integer, at most 2147483647.
constexpr int64_t kMaxDiskSize = std::numeric_limits<int32_t>::max();

// Marked noreturn so value-returning helpers such as NumberText may end in a call to Fail.
[[noreturn]] void Fail(const std::string& field, const std::string& message) {
  throw TManifestError(field, message);
}

std::string Indexed(const std::string& where, size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

std::string Found(const json& value) { return std::string(", found ") + value.type_name(); }

// The zero character is refused before conversion. An empty optional from AnsiFromUtf8 means some
// character has no Windows-1252 form.
std::string AnsiText(const std::string& utf8, const std::string& field) {
  if (utf8.find('\0') != std::string::npos) Fail(field, "a text cannot hold a zero character");
  const auto ansi = AnsiFromUtf8(utf8);
  if (!ansi) Fail(field, "holds a character that Windows-1252 cannot store");
  return *ansi;
}

std::string StringValue(const json& value, const std::string& field) {
  if (!value.is_string()) Fail(field, "expected a string" + Found(value));
  return AnsiText(value.get<std::string>(), field);
}

// Unsigned values above the int64_t maximum are refused so get<int64_t> never wraps. For example,
// 9223372036854775808 parses as unsigned and fails as "expected an integer".
bool IsInteger(const json& value) {
  return value.is_number_integer() &&
         !(value.is_number_unsigned() &&
           value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
}

// Both bounds are inclusive.
int64_t IntegerValue(const json& value, const std::string& field, int64_t min, int64_t max) {
  if (!IsInteger(value)) Fail(field, "expected an integer" + Found(value));
  const auto number = value.get<int64_t>();
  if (number < min || number > max)
    Fail(field, "must lie in " + std::to_string(min) + ".." + std::to_string(max));
  return number;
}

// A string is kept as it is after conversion, so a Number field may hold any text.
std::string NumberText(const json& value, const std::string& field) {
  if (IsInteger(value)) return std::to_string(value.get<int64_t>());
  if (value.is_string()) return AnsiText(value.get<std::string>(), field);
  Fail(field, "expected an integer or a string" + Found(value));
}

// true becomes "1" and false becomes "0"; integers and strings take the NumberText path.
std::string FlagText(const json& value, const std::string& field) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (IsInteger(value) || value.is_string()) return NumberText(value, field);
  Fail(field, "expected true, false, an integer or a string" + Found(value));
}

// A string is first read as a decimal FILETIME, then as an ISO UTC time; both store the decimal
// FILETIME. Any other value, including a string neither parser accepts, fails.
std::string TimeText(const json& value, const std::string& field) {
  if (IsInteger(value)) return std::to_string(value.get<int64_t>());
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (const auto number = ParseFileTime(text)) return std::to_string(*number);
    if (const auto time = FileTimeFromIso(text)) return std::to_string(*time);
  }
  Fail(field, "expected a FILETIME number or a UTC time such as 2024-01-02T03:04:05.678Z");
}

// The return after the switch is reached only for a value outside the four kinds.
std::string FieldText(const json& value, TFieldKind kind, const std::string& field) {
  switch (kind) {
    case TFieldKind::Text: return StringValue(value, field);
    case TFieldKind::Number: return NumberText(value, field);
    case TFieldKind::Flag: return FlagText(value, field);
    case TFieldKind::Time: return TimeText(value, field);
  }
  return {};
}

// Digits only, as the settings are numbered.
int NumberKey(const std::string& key, int min, int max, const std::string& field, const char* what) {
  // At most three digits keeps stoi in range and rejects signs, spaces and empty keys by turning
  // them into -1, which lies below every minimum. For example, "1000" is four characters and
  // fails, while "007" reads as 7.
  const bool digits = !key.empty() && key.size() <= 3 &&
                      key.find_first_not_of("0123456789") == std::string::npos;
  const int number = digits ? std::stoi(key) : -1;
  if (number < min || number > max) Fail(field, std::string("not ") + what);
  return number;
}

void RequireObject(const json& value, const std::string& field) {
  if (!value.is_object()) Fail(field, "expected an object" + Found(value));
}

void RequireArray(const json& value, const std::string& field) {
  if (!value.is_array()) Fail(field, "expected an array" + Found(value));
}

// Builds the comma-separated names used in unknown-field messages, with the extra name appended
// last.
std::string KnownNames(std::span<const TFieldSpec> fields, const char* extra) {
  std::string names;
  for (const auto& field : fields) names += std::string(names.empty() ? "" : ", ") + field.name;
  if (extra) names += std::string(", ") + extra;
  return names;
}

// baseDir_ resolves relative source paths. manifest_ collects the result. listsGiven_ records each
// list key present, even with an empty array, so CheckWhole can tell an empty "languages" from an
// absent one.
class TManifestParser {
 public:
  explicit TManifestParser(fs::path baseDir) : baseDir_(std::move(baseDir)) {}
  TManifest Parse(const json& root);

 private:
  void ParseKey(const std::string& key, const json& value);
  void ParseList(const TListSpec& spec, const json& value);
  TEntry ParseEntry(const TListSpec& spec, const json& entry, const std::string& where);
  TEntry RawEntry(const TListSpec& spec, const json& entry, const std::string& where);
  TEntry ObjectEntry(const TListSpec& spec, const json& entry, const std::string& where);
  void CheckFieldNames(const TListSpec& spec, const json& entry, const std::string& where);
  void AddFileSource(TEntry& entry, const json& object, const std::string& where);
  std::vector<std::string> Messages(const json& value, const std::string& where);
  std::map<int, std::string> Settings(const json& value, const std::string& where);
  void ParseItems(const json& value);
  void ParseLayout(const json& value);
  void ParseDisks(const json& value);
  void ParseCompression(const json& value);
  void ParseLzma(const json& value);
  TSourceFile Source(const json& value, const std::string& field);
  void CheckWhole();

  fs::path baseDir_;
  TManifest manifest_;
  std::set<std::string> listsGiven_;
};

TManifest TManifestParser::Parse(const json& root) {
  if (!root.is_object()) Fail("manifest", "expected a JSON object" + Found(root));
  // The product name goes into the default texts, so it comes first.
  if (root.contains("product")) manifest_.product = StringValue(root["product"], "product");
  for (const auto& [key, value] : root.items()) ParseKey(key, value);
  CheckWhole();
  return std::move(manifest_);
}

void TManifestParser::ParseKey(const std::string& key, const json& value) {
  for (const auto& spec : ManifestLists())
    if (key == spec.name) return ParseList(spec, value);
  if (key == "product") return;
  if (key == "settings") manifest_.settings = Settings(value, key);
  else if (key == "override_settings") manifest_.overrides = Settings(value, key);
  else if (key == "password") manifest_.password = StringValue(value, key);
  else if (key == "items") ParseItems(value);
  else if (key == "layout") ParseLayout(value);
  else if (key == "disks") ParseDisks(value);
  else if (key == "compression") ParseCompression(value);
  else if (key == "lzma") ParseLzma(value);
  else Fail(key, "unknown key");
}

void TManifestParser::ParseList(const TListSpec& spec, const json& value) {
  RequireArray(value, spec.name);
  listsGiven_.insert(spec.name);
  // uninstall_commands shares the command section's fields but goes to its own vector, keeping it
  // apart from the installation commands.
  const bool uninstall = std::string(spec.name) == kUninstallCommands;
  auto& entries = uninstall ? manifest_.uninstallCommands : manifest_.lists[spec.section];
  for (size_t i = 0; i < value.size(); ++i)
    entries.push_back(ParseEntry(spec, value[i], Indexed(spec.name, i)));
}

TEntry TManifestParser::ParseEntry(const TListSpec& spec, const json& entry, const std::string& where) {
  TEntry texts;
  if (entry.is_array()) texts = RawEntry(spec, entry, where);
  else if (entry.is_object()) texts = ObjectEntry(spec, entry, where);
  else Fail(where, "expected an object of named fields or an array of texts" + Found(entry));
  // fileSources stays index-aligned with the files list: a raw entry adds an empty source and an
  // object entry adds its real one in AddFileSource.
  if (spec.section == kSectionFiles && entry.is_array()) manifest_.fileSources.emplace_back();
  if (spec.section == kSectionFiles && entry.is_object()) AddFileSource(texts, entry, where);
  // Every language entry adds one message vector, keeping messages aligned with languages. A raw
  // entry, or an object without "messages", passes null and so gets the defaults.
  if (spec.section == kSectionLanguages)
    manifest_.messages.push_back(Messages(entry.is_object() && entry.contains("messages") ? entry["messages"] : json(),
                                          where + ".messages"));
  return texts;
}

// An entry written as its stored texts, for packages that need exact or odd
// values. A raw file entry has no source, so its content is empty.
TEntry TManifestParser::RawEntry(const TListSpec& spec, const json& entry, const std::string& where) {
  // A raw entry needs exactly one text per field, and every element must be a string, even for
  // number fields.
  if (entry.size() != spec.fields.size())
    Fail(where, "a raw entry holds " + std::to_string(spec.fields.size()) + " texts, found " +
                    std::to_string(entry.size()));
  TEntry texts;
  for (size_t i = 0; i < entry.size(); ++i) texts.push_back(StringValue(entry[i], Indexed(where, i)));
  return texts;
}

TEntry TManifestParser::ObjectEntry(const TListSpec& spec, const json& entry, const std::string& where) {
  CheckFieldNames(spec, entry, where);
  TEntry texts;
  // Walks the spec's fields rather than the JSON keys, so texts come out in stored order whatever
  // order the JSON uses.
  for (const auto& field : spec.fields) {
    const std::string name = where + "." + field.name;
    if (entry.contains(field.name)) texts.push_back(FieldText(entry[field.name], field.kind, name));
    else if (!field.fallback) Fail(name, "required");
    else texts.push_back(field.fallback);
  }
  return texts;
}

// Files carry their source and languages their messages beside the stored fields.
void TManifestParser::CheckFieldNames(const TListSpec& spec, const json& entry, const std::string& where) {
  // Each section allows at most one name beyond its stored fields.
  const char* extra = spec.section == kSectionFiles       ? "source"
                      : spec.section == kSectionLanguages ? "messages"
                                                          : nullptr;
  for (const auto& [key, value] : entry.items()) {
    bool known = extra && key == extra;
    for (const auto& field : spec.fields) known = known || key == field.name;
    if (!known) Fail(where + "." + key, "unknown field (known: " + KnownNames(spec.fields, extra) + ")");
  }
}

// The file's time defaults to the source's own modification time.
void TManifestParser::AddFileSource(TEntry& entry, const json& object, const std::string& where) {
  if (!object.contains("source")) Fail(where + ".source", "required");
  const TSourceFile source = Source(object["source"], where + ".source");
  // Only when "time" is absent: this replaces the "" fallback at the time position. That is sound
  // because FieldsInStoredOrder guarantees a row's index equals its stored position.
  if (!object.contains("time")) {
    const auto time = HostFileTime(source.path);
    if (!time) Fail(where + ".source", "cannot read the file's time");
    entry[field::file::Time] = std::to_string(*time);
  }
  manifest_.fileSources.push_back(source);
}

// Starts from the product's defaults. An array must replace all of them; an object replaces only
// the numbered ones, e.g. {"5": "x"} sets messages[4].
std::vector<std::string> TManifestParser::Messages(const json& value, const std::string& where) {
  auto messages = DefaultMessages(manifest_.product);
  if (value.is_null()) return messages;
  if (value.is_array()) {
    if (value.size() != messages.size())
      Fail(where, "holds " + std::to_string(messages.size()) + " messages, found " + std::to_string(value.size()));
    for (size_t i = 0; i < value.size(); ++i) messages[i] = StringValue(value[i], Indexed(where, i));
  } else if (value.is_object()) {
    for (const auto& [key, text] : value.items()) {
      // Message numbers are 1-based, hence number - 1 below.
      const int number = NumberKey(key, 1, kMessagesPerLanguage, where + "." + key, "a message number (1 to 87)");
      messages[static_cast<size_t>(number - 1)] = StringValue(text, where + "." + key);
    }
  } else {
    Fail(where, "expected an array of 87 texts or an object of message numbers" + Found(value));
  }
  return messages;
}

std::map<int, std::string> TManifestParser::Settings(const json& value, const std::string& where) {
  RequireObject(value, where);
  std::map<int, std::string> settings;
  for (const auto& [key, text] : value.items()) {
    const std::string field = where + "." + key;
    // Setting numbers are 0-based; the value goes through NumberText, so an integer is stored as
    // its decimal text.
    const int index = NumberKey(key, 0, kSettingCount - 1, field, "a setting number (0 to 120)");
    settings[index] = NumberText(text, field);
  }
  return settings;
}

void TManifestParser::ParseItems(const json& value) {
  RequireArray(value, "items");
  // The item count is one byte and item 0 is the record, so at most 254 entries fit.
  if (value.size() > kMaxItems) Fail("items", "at most 254 items fit beside the setup record");
  for (size_t i = 0; i < value.size(); ++i) {
    const std::string where = Indexed("items", i);
    RequireObject(value[i], where);
    for (const auto& [key, field] : value[i].items())
      if (key != "kind" && key != "source") Fail(where + "." + key, "unknown field (known: kind, source)");
    if (!value[i].contains("kind")) Fail(where + ".kind", "required");
    if (!value[i].contains("source")) Fail(where + ".source", "required");
    TManifestItem item;
    // The range 0..255 ensures the cast to uint8_t loses nothing.
    item.kind = static_cast<uint8_t>(IntegerValue(value[i]["kind"], where + ".kind", 0, 255));
    item.source = Source(value[i]["source"], where + ".source");
    manifest_.items.push_back(item);
  }
}

void TManifestParser::ParseLayout(const json& value) {
  // A non-string value becomes "" and fails like any unknown layout name.
  const std::string layout = value.is_string() ? value.get<std::string>() : "";
  if (layout == "single") manifest_.layout = TLayout::Single;
  else if (layout == "per-file") manifest_.layout = TLayout::PerFile;
  else Fail("layout", "expected \"single\" or \"per-file\"");
}

void TManifestParser::ParseDisks(const json& value) {
  RequireArray(value, "disks");
  // Each disk size must lie in 1..kMaxDiskSize.
  for (size_t i = 0; i < value.size(); ++i)
    manifest_.disks.push_back(IntegerValue(value[i], Indexed("disks", i), 1, kMaxDiskSize));
}

// Returns true for "lzma" and false for "stored"; any other value, or a non-string, fails.
bool Compressed(const json& value, const std::string& field) {
  const std::string method = value.is_string() ? value.get<std::string>() : "";
  if (method != "lzma" && method != "stored") Fail(field, "expected \"lzma\" or \"stored\"");
  return method == "lzma";
}

void TManifestParser::ParseCompression(const json& value) {
  // A plain string sets both setup and files; an object sets only the keys it names and leaves the
  // others as they were.
  if (!value.is_object()) {
    manifest_.compression.setup = manifest_.compression.files = Compressed(value, "compression");
    return;
  }
  for (const auto& [key, method] : value.items()) {
    if (key == "setup") manifest_.compression.setup = Compressed(method, "compression.setup");
    else if (key == "files") manifest_.compression.files = Compressed(method, "compression.files");
    else Fail("compression." + key, "unknown field (known: setup, files)");
  }
}

// Only options the setup program's decoder accepts.
void TManifestParser::ParseLzma(const json& value) {
  RequireObject(value, "lzma");
  TLzmaOptions& options = manifest_.compression.lzma;
  for (const auto& [key, number] : value.items()) {
    const std::string field = "lzma." + key;
    if (key == "lc") options.lc = static_cast<uint32_t>(IntegerValue(number, field, 0, 4));
    else if (key == "lp") options.lp = static_cast<uint32_t>(IntegerValue(number, field, 0, 4));
    else if (key == "pb") options.pb = static_cast<uint32_t>(IntegerValue(number, field, 0, 4));
    else if (key == "dictionary") options.dictionary = static_cast<uint32_t>(IntegerValue(number, field, 4096, 32 << 20));
    else if (key == "preset") options.preset = static_cast<uint32_t>(IntegerValue(number, field, 0, 9));
    else Fail(field, "unknown field (known: lc, lp, pb, dictionary, preset)");
  }
  // Checked after every key is read, so JSON order does not matter, and unset values count as
  // well. For example, lc 3 with lp 2 fails.
  if (options.lc + options.lp > 4) Fail("lzma", "lc + lp must not exceed 4");
}

TSourceFile TManifestParser::Source(const json& value, const std::string& field) {
  if (!value.is_string()) Fail(field, "expected a path" + Found(value));
  TSourceFile source;
  // A relative path is taken from the manifest's folder; an absolute path replaces baseDir_ under
  // std::filesystem's operator/.
  source.path = baseDir_ / fs::path(value.get<std::string>());
  std::error_code error;
  const auto status = fs::status(source.path, error);
  if (error || !fs::exists(status)) Fail(field, "no such file: " + source.path.string());
  if (!fs::is_regular_file(status)) Fail(field, "not a regular file: " + source.path.string());
  // The size is recorded now, when the manifest is parsed.
  source.size = fs::file_size(source.path, error);
  if (error) Fail(field, "cannot read " + source.path.string() + ": " + error.message());
  return source;
}

void TManifestParser::CheckWhole() {
  // Runs after all keys, so "disks" and "layout" may appear in either order.
  if (!manifest_.disks.empty() && manifest_.layout != TLayout::PerFile)
    Fail("disks", "only the per-file layout can be split over disks (set \"layout\": \"per-file\")");
  auto& languages = manifest_.lists[kSectionLanguages];
  // An explicit empty languages array is an error, while an absent one gets the default below.
  if (listsGiven_.count("languages") && languages.empty()) Fail("languages", "a package needs at least one language");
  if (languages.empty()) {
    // The default English entry (langid 1033, empty kinds) gets a matching default message vector
    // so messages stay aligned with languages.
    languages.push_back({"English", "1033", "", ""});
    manifest_.messages.push_back(DefaultMessages(manifest_.product));
  }
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TToolError(kExitUsage, "cannot read the manifest " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TManifest ParseManifest(const std::string& jsonText, const fs::path& baseDir) {
  json root;
  try {
    // The final true sets nlohmann's ignore_comments, so the manifest may contain comments;
    // exceptions are on so parse errors reach the catch.
    root = json::parse(jsonText, nullptr, true, true);
  } catch (const json::parse_error& error) {
    throw TManifestError("manifest", std::string("not valid JSON: ") + error.what());
  }
  return TManifestParser(baseDir).Parse(root);
}

TManifest LoadManifest(const fs::path& manifestPath) {
  // Relative source paths resolve against the manifest's own folder.
  return ParseManifest(ReadWholeFile(manifestPath), manifestPath.parent_path());
}

}  // namespace orv::tool

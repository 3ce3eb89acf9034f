/*
 * Renders an opened installer as a text listing or as JSON. Both walk the trailer, the block size
 * list, the package items, every setting, and then each manifest list. The commands section is
 * split into install and uninstall commands by the command-count setting, and each language entry
 * comes with its messages. Each list is capped at the entries the record actually holds, and the
 * text listing shows both counts when they differ. Texts are converted from 8-bit to UTF-8; the
 * text form also quotes and escapes them and adds ISO dates to time fields.
 */
#include "inspector.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "file_time.h"
#include "installer.h"
#include "list_tables.h"
#include "settings_table.h"
#include "text_codec.h"
#include "format/entry_fields.h"
#include "format/entry_records.h"
#include "format/setting_names.h"

namespace orv::tool {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A list of the manifest as it lies in the record: the commands section holds
// the installation commands first and the uninstall commands after them.
// A count that claims more entries than the record holds is shown as the
// entries there are, so that a damaged count cannot flood the listing.
struct TListView {
  const TListSpec* spec;
  int32_t first, count;
  int32_t claimed;  // the count the settings give
};

TListView MakeView(const TSetupRecord& record, const TListSpec& spec, int32_t first, int32_t claimed) {
  const int32_t held = HeldEntries(record.lists[spec.section]);
  // The entries between first and the held count, capped by the claim and never negative; e.g.
  // held 5, first 3, claimed 4 gives 2, and first past held gives 0. Working in int64 keeps held -
  // first from overflowing.
  const auto count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{held} - first, 0, claimed));
  return {&spec, first, count, claimed};
}

std::vector<TListView> ListViews(const TSetupRecord& record) {
  std::vector<TListView> views;
  const int32_t commands = SectionCount(record.settings, kSectionCommands);
  // Clamped to the section's count, so install and uninstall never exceed it together; e.g. 10
  // commands with the setting at 12 give 10 install and 0 uninstall, and a negative setting gives
  // 0 install.
  const int32_t installCommands = std::clamp(record.settings.Integer(setting::CommandCount), 0, commands);
  for (const auto& spec : ManifestLists()) {
    const int32_t count = SectionCount(record.settings, spec.section);
    // Lists of other sections start at entry 0 and claim their section's count.
    if (spec.section != kSectionCommands) views.push_back(MakeView(record, spec, 0, count));
    else if (std::string(spec.name) == kUninstallCommands)
      views.push_back(MakeView(record, spec, installCommands, commands - installCommands));
    else views.push_back(MakeView(record, spec, 0, installCommands));
  }
  return views;
}

std::string ItemUse(size_t index, uint8_t kind) {
  // Item 0 is always the setup record whatever its kind; kinds without a name show as work files.
  if (index == 0) return "setup record";
  const char* name = ItemKindName(kind);
  return name ? name : "work file";
}

const std::string& Message(const TSetupRecord& record, int32_t language, int number) {
  // Messages lie per language in runs of kMessagesPerLanguage, numbered from 1: language 2,
  // message 1 is entry 2 * kMessagesPerLanguage.
  return record.lists[kSectionMessages].Text(language * kMessagesPerLanguage + number - 1, field::message::Text);
}

// ---------------------------------------------------------------------------
// Text listing

// Quotes a text for a terminal: control characters escaped, the rest as UTF-8.
std::string Quoted(const std::string& ansi) {
  std::string out = "\"";
  // Escaping works on the UTF-8 bytes; bytes of 0x80 and above are not below 0x20, so multibyte
  // characters pass through whole.
  for (char c : Utf8FromAnsi(ansi)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '"') out += "\\\"";
    else if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FieldValue(const TFieldSpec& field, const std::string& text) {
  // Empty values are always quoted so they stay visible; text fields are quoted, other kinds are
  // shown bare.
  if (field.kind == TFieldKind::Text || text.empty()) return Quoted(text);
  if (field.kind == TFieldKind::Time)
    if (const auto time = ParseFileTime(text)) return text + " (" + IsoFromFileTime(*time) + ")";
  return Utf8FromAnsi(text);
}

class TTextListing {
 public:
  explicit TTextListing(const TInstaller& installer) : installer_(installer) {}
  std::string Make();

 private:
  void Trailer();
  void Items();
  void Settings();
  void List(const TListView& view);
  void Messages(int32_t language);
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const TInstaller& installer_;
  std::ostringstream out_;
};

// Lines may carry texts of any length, so the buffer is sized to the line.
void TTextListing::Line(const char* format, ...) {
  va_list args, copy;
  va_start(args, format);
  va_copy(copy, args);
  // The first pass only measures with a null buffer; the copy is needed because one va_list cannot
  // be walked twice.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // One byte more for the terminator that vsnprintf writes, dropped again by pop_back; a negative
  // length from a format error gives an empty line.
  std::string line(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  line.pop_back();
  out_ << line << '\n';
}

std::string TTextListing::Make() {
  Trailer();
  Items();
  Settings();
  for (const auto& view : ListViews(installer_.record)) List(view);
  return out_.str();
}

void TTextListing::Trailer() {
  const TPackageTrailer& t = installer_.package.trailer;
  const auto ll = [](int64_t value) { return static_cast<long long>(value); };
  Line("Installer %s (%s layout)", installer_.path.filename().string().c_str(),
       installer_.SingleBlock() ? "single-block" : "per-file");
  Line("Trailer");
  Line("  items            %u", t.itemCount);
  Line("  block sizes      %lld", ll(t.blockSizeCount));
  Line("  setup data       offset %lld, stored size %lld", ll(t.setupOffset), ll(t.setupStoredSize));
  Line("  file data        offset %lld, stored size %lld", ll(t.fileOffset), ll(t.fileStoredSize));
  Line("  signature        0x%02X", t.signature);
  const auto& sizes = installer_.package.blockSizes;
  Line("Block sizes (%lld)", ll(static_cast<int64_t>(sizes.size())));
  for (size_t i = 0; i < sizes.size(); ++i) Line("  %-4lld %lld", ll(static_cast<int64_t>(i)), ll(sizes[i]));
}

void TTextListing::Items() {
  const auto& items = installer_.package.items;
  Line("Items (%d)", static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i)
    Line("  %-3d kind %-3u %9lld bytes  %s", static_cast<int>(i), items[i].kind,
         static_cast<long long>(items[i].data.size()), ItemUse(i, items[i].kind).c_str());
}

void TTextListing::Settings() {
  Line("Settings");
  for (int i = 0; i < kSettingCount; ++i)
    Line("  %-4d %-34s %s", i, SettingRow(i).label, Quoted(installer_.record.settings.Text(i)).c_str());
}

void TTextListing::List(const TListView& view) {
  const TEntryList& list = installer_.record.lists[view.spec->section];
  // Both counts appear only when the record holds fewer entries than claimed, since count never
  // exceeds claimed.
  if (view.count == view.claimed) Line("%s (%d)", view.spec->name, view.count);
  else Line("%s (%d counted, %d in the record)", view.spec->name, view.claimed, view.count);
  for (int32_t e = 0; e < view.count; ++e) {
    std::string line = "  [" + std::to_string(e) + "]";
    for (size_t f = 0; f < view.spec->fields.size(); ++f) {
      const TFieldSpec& field = view.spec->fields[f];
      // Indexed from the view's first, so uninstall command [0] is the section entry right after
      // the install commands.
      line += std::string(" ") + field.name + "=" + FieldValue(field, list.Text(view.first + e, field.position));
    }
    out_ << line << '\n';
    // The index e is the language's place in the list, which Message uses to find its run of
    // messages.
    if (view.spec->section == kSectionLanguages) Messages(e);
  }
}

void TTextListing::Messages(int32_t language) {
  for (int m = 1; m <= kMessagesPerLanguage; ++m)
    Line("      %-3d %s", m, Quoted(Message(installer_.record, language, m)).c_str());
}

// ---------------------------------------------------------------------------
// JSON listing

json TrailerJson(const TPackageTrailer& t) {
  // Numbers stay raw here, including the signature the text listing shows in hex.
  return {{"item_count", t.itemCount},     {"block_size_count", t.blockSizeCount},
          {"setup_offset", t.setupOffset}, {"setup_stored_size", t.setupStoredSize},
          {"file_offset", t.fileOffset},   {"file_stored_size", t.fileStoredSize},
          {"signature", t.signature}};
}

json ItemsJson(const TPackage& package) {
  json items = json::array();
  for (size_t i = 0; i < package.items.size(); ++i)
    items.push_back({{"index", i},
                     {"kind", package.items[i].kind},
                     {"length", package.items[i].data.size()},
                     {"use", ItemUse(i, package.items[i].kind)}});
  return items;
}

json SettingsJson(const TSettings& settings) {
  json object = json::object();
  // Settings are keyed by their number as a string, without the labels of the text listing.
  for (int i = 0; i < kSettingCount; ++i) object[std::to_string(i)] = Utf8FromAnsi(settings.Text(i));
  return object;
}

json EntryJson(const TSetupRecord& record, const TListView& view, int32_t entry) {
  json object = json::object();
  const TEntryList& list = record.lists[view.spec->section];
  for (const TFieldSpec& field : view.spec->fields)
    object[field.name] = Utf8FromAnsi(list.Text(view.first + entry, field.position));
  if (view.spec->section == kSectionLanguages) {
    json messages = json::array();
    for (int m = 1; m <= kMessagesPerLanguage; ++m) messages.push_back(Utf8FromAnsi(Message(record, entry, m)));
    object["messages"] = messages;
  }
  return object;
}

std::string MakeJson(const TInstaller& installer) {
  // ordered_json keeps keys in insertion order, so the output follows the order they are added
  // here.
  json root;
  root["installer"] = installer.path.filename().string();
  root["layout"] = installer.SingleBlock() ? "single" : "per-file";
  root["trailer"] = TrailerJson(installer.package.trailer);
  root["block_sizes"] = installer.package.blockSizes;
  root["items"] = ItemsJson(installer.package);
  root["settings"] = SettingsJson(installer.record.settings);
  for (const auto& view : ListViews(installer.record)) {
    json entries = json::array();
    for (int32_t e = 0; e < view.count; ++e) entries.push_back(EntryJson(installer.record, view, e));
    // Each list goes under its spec's name and holds only the entries its view kept.
    root[view.spec->name] = entries;
  }
  // With its default handler, dump throws on strings that are not valid UTF-8.
  return root.dump(2) + "\n";
}

}  // namespace

std::string InspectText(const fs::path& path) {
  // Kept in a local so that it outlives the listing, which holds it by reference.
  const TInstaller installer = OpenInstaller(path);
  return TTextListing(installer).Make();
}

std::string InspectJson(const fs::path& path) { return MakeJson(OpenInstaller(path)); }

}  // namespace orv::tool

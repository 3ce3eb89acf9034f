/*
 * Writes the package's INI entries one by one through the profile-string calls, expanding the
 * macros in each field. Each outcome is logged, and only the writes that failed are counted.
 */
#include "engine/ini_entries.h"

#include "engine/macros.h"
#include "base/text.h"
#include "base/install_log.h"
#include "engine/run_context.h"
#include "format/entry_records.h"
#include "engine/system_steps.h"

namespace orv {

namespace {

const char* Describe(TIniWrite outcome) {
  switch (outcome) {
    case TIniWrite::Written: return "written";
    case TIniWrite::KeptExisting: return "kept the existing text";
    case TIniWrite::NotWritten: return "FAILED: the file could not be written";
  }
  return "";
}

}  // namespace

TIniWrite WriteIniEntry(os::TOs& os, const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value, bool overwrite) {
  // The write is attempted whatever the folder creation returns.
  os::CreateFolders(os.files, os::FolderOf(file));
  const std::string sectionLine = OneLine(section), keyLine = OneLine(key);
  // An empty read counts as no value, so a key holding an empty text is written over even without
  // overwrite. The read uses the same one-line section and key as the write.
  if (!overwrite && !os.changes.ReadProfileText(file, sectionLine, keyLine).empty())
    return TIniWrite::KeptExisting;
  return os.changes.WriteProfileText(file, sectionLine, keyLine, OneLine(value)) ? TIniWrite::Written
                                                                                 : TIniWrite::NotWritten;
}

int RunIniStep(TStepContext& context) {
  TRunContext& state = context.state;
  const TEntryList& entries = state.record.lists[kSectionIniEntries];
  int failed = 0;
  for (int32_t e = 0; e < HeldEntries(entries); ++e) {
    const TIniEntry entry = ReadIniEntry(entries, e);
    const std::string file = ExpandMacros(state, entry.file);
    const std::string section = ExpandMacros(state, entry.section);
    const std::string key = ExpandMacros(state, entry.key);
    const TIniWrite outcome =
        WriteIniEntry(state.os, file, section, key, ExpandMacros(state, entry.value), entry.overwrite);
    // A kept value is no failure; only NotWritten counts.
    failed += outcome == TIniWrite::NotWritten ? 1 : 0;
    // The log numbers entries from 1.
    state.log.Write("INI entry ", e + 1, ": file ", Quoted(file), ", section ", Quoted(section),
                    ", key ", Quoted(key), ": ", Describe(outcome));
    context.progress.Step();
  }
  return failed;
}

}  // namespace orv

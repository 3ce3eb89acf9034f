/*
 * Keeps one row per setting, giving its index, whether the builder writes it itself, its default
 * text and a label, and answers lookups by index. Two compile-time checks hold the table in shape.
 * Each row must sit at its own index, and each row's rule must agree with the named count and
 * derived lists. A row that is added, moved or reclassified without the matching change therefore
 * stops the build. WithProduct is the shared "%p" substitution, used for setting defaults here and
 * for the default messages.
 */
#include "settings_table.h"

#include <array>
#include <span>

#include "format/setting_names.h"
#include "format/settings.h"

namespace orv::tool {

namespace {

using R = TSettingRule;

// Defaults make a plain single-language installer with a destination page and
// a finish page, the look of a typical package.
constexpr std::array<TSettingRow, kSettingCount> kRows = {{
    {0, R::Fixed, "Orvanta package tool", "builder identification"},
    {1, R::Fixed, "0", "background window shown"},
    {2, R::Fixed, "0", ".NET download address"},
    {3, R::Fixed, "1", "background is a gradient"},
    {4, R::Fixed, "16744576", "background gradient colour 1"},
    {5, R::Fixed, "0", "background gradient colour 2"},
    {6, R::Fixed, "0", "background gradient horizontal"},
    {7, R::Fixed, "0", "background picture stretched"},
    {8, R::Fixed, "%p Setup", "background title"},
    {9, R::Fixed, "%p", "background subtitle"},
    {10, R::Fixed, "-37", "background title font height"},
    {11, R::Fixed, "Tahoma", "background title font face"},
    {12, R::Fixed, "16777215", "background title colour"},
    {13, R::Fixed, "1", "background title character set"},
    {14, R::Fixed, "2", "background title style bits"},
    {15, R::Fixed, "0", "background subtitle style bits"},
    {16, R::Fixed, "16777215", "background subtitle colour"},
    {17, R::Fixed, "1", "background subtitle character set"},
    {18, R::Fixed, "-11", "background subtitle font height"},
    {19, R::Fixed, "Tahoma", "background subtitle font face"},
    {20, R::Count, "", "component entries"},
    {21, R::Fixed, "disk@$&%19.pak", "disk file name pattern"},
    {22, R::Fixed, "1", "additional shortcut options"},
    {23, R::Derived, "", "required free space (bytes)"},
    {24, R::Count, "", "INI entries"},
    {25, R::Count, "", "uninstall commands"},
    {26, R::Count, "", "language entries"},
    {27, R::Fixed, "%p", "branding text"},
    {28, R::Fixed, "%p", "product name (checksum only)"},
    {29, R::Derived, "", "password digest"},
    {30, R::Derived, "", "licence page shown"},
    {31, R::Count, "", "font entries"},
    {32, R::Fixed, "0", "(checksum only)"},
    {33, R::Fixed, "-1", "(checksum only)"},
    {34, R::Derived, "", "all files in one block"},
    {35, R::Derived, "", "settings checksum"},
    {36, R::Fixed, "0", "finish: web-site check box"},
    {37, R::Fixed, "", "web address"},
    {38, R::Fixed, "0", "web-site check box ticked"},
    {39, R::Fixed, "0", "finish: launch check box"},
    {40, R::Count, "", "installation commands"},
    {41, R::Fixed, "0", "start-up notice"},
    {42, R::Fixed, "0", "(not read)"},
    {43, R::Fixed, "", "program to launch"},
    {44, R::Fixed, "1", "launch check box ticked"},
    {45, R::Count, "", "extra uninstall entries"},
    {46, R::Fixed, "1", "readme check box ticked"},
    {47, R::Fixed, "", "readme document"},
    {48, R::Derived, "", "progress steps"},
    {49, R::Derived, "", "header picture painted"},
    {50, R::Count, "", "registry entries"},
    {51, R::Fixed, "1", "(not read)"},
    {52, R::Fixed, "0", "restart required"},
    {53, R::Fixed, "%p", "folder name added after Browse"},
    {54, R::Count, "", "shortcut entries"},
    {55, R::Fixed, "%p", "(not read)"},
    {56, R::Fixed, "1", "write the uninstall log"},
    {57, R::Fixed, "0", "(not read)"},
    {58, R::Fixed, "@$&%01\\%p", "default destination folder"},
    {59, R::Fixed, "64", "password edit option bits"},
    {60, R::Fixed, "13533795", "header gradient start colour"},
    {61, R::Fixed, "509", "allowed Windows version classes"},
    {62, R::Fixed, "Windows 98/ME/NT/2000/XP/2003 Server/Vista.", "supported Windows versions"},
    {63, R::Derived, "", "side picture shown"},
    {64, R::Fixed, "0", "(uninstall log only)"},
    {65, R::Fixed, "%p Installation", "setup title"},
    {66, R::Fixed, "1", "header gradient painted"},
    {67, R::Count, "", "file entries"},
    {68, R::Fixed, "0", "(uninstall log only)"},
    {69, R::Fixed, "171", "header title left"},
    {70, R::Fixed, "16777215", "header panel colour"},
    {71, R::Fixed, "1", "header picture transparent"},
    {72, R::Fixed, "8", "header title top"},
    {73, R::Fixed, "178", "header subtitle left"},
    {74, R::Fixed, "", "uninstall web page address"},
    {75, R::Fixed, "%p Uninstall", "uninstaller title"},
    {76, R::Fixed, "0", "destination folder fixed"},
    {77, R::Fixed, "0", "side picture transparent"},
    {78, R::Fixed, "26", "header subtitle top"},
    {79, R::Fixed, "0", "finish: readme check box"},
    {80, R::Fixed, "5", "header picture top"},
    {81, R::Fixed, "20", "header picture left"},
    {82, R::Fixed, "0", "side picture top"},
    {83, R::Fixed, "0", "side picture left"},
    {84, R::Derived, "", "information page shown"},
    {85, R::Fixed, "0", ".NET newer version accepted"},
    {86, R::Fixed, "0", "Start-menu shortcuts enabled"},
    {87, R::Fixed, "0", "(not read)"},
    {88, R::Fixed, "1", "desktop shortcut offered"},
    {89, R::Fixed, "1", "Start-menu shortcut offered"},
    {90, R::Fixed, "1", "Quick Launch shortcut offered"},
    {91, R::Fixed, "@$&%04\\Uninstall.exe", "uninstaller path"},
    {92, R::Fixed, "@$&%04\\Uninstall.ini", "uninstall log path"},
    {93, R::Count, "", "folder entries"},
    {94, R::Fixed, "0", "(not read)"},
    {95, R::Fixed, "0", "(read, not used)"},
    {96, R::Count, "", "uninstall-only registry keys"},
    {97, R::Fixed, "%p", "product name"},
    {98, R::Count, "", "registry variables"},
    {99, R::Fixed, "0", "administrator required"},
    {100, R::Fixed, "0", ".NET version required"},
    {101, R::Fixed, "0", "(not read)"},
    {102, R::Fixed, "0", "(not read)"},
    {103, R::Fixed, "0", "close windows at start-up"},
    {104, R::Fixed, "%p", "title of windows to close"},
    {105, R::Fixed, "1", "window title matched in part"},
    {106, R::Fixed, "%p", "default Start-menu folder"},
    {107, R::Fixed, "0", "(not read; /SP sets it)"},
    {108, R::Fixed, "1", "(uninstall log only)"},
    {109, R::Fixed, "0", "Start-menu folder fixed"},
    {110, R::Fixed, "0", "silent by default"},
    {111, R::Fixed, "0", "welcome page shown"},
    {112, R::Fixed, "1", "destination page shown"},
    {113, R::Fixed, "0", "Start-menu page shown"},
    {114, R::Fixed, "0", "additional shortcuts page shown"},
    {115, R::Fixed, "0", "ready page shown"},
    {116, R::Fixed, "1", "finish page shown"},
    {117, R::Fixed, "0", "(not read)"},
    {118, R::Fixed, "0", "(not read)"},
    {119, R::Fixed, "0", "(not read)"},
    {120, R::Fixed, "0", "(not read)"},
}};

// SettingRow indexes kRows directly, so a row out of place would hand back another setting's
// default. This check runs during compilation.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kSettingCount; ++i)
    if (kRows[static_cast<size_t>(i)].index != i) return false;
  return true;
}
static_assert(RowsInOrder(), "every setting's row sits at its own index");

// The rows the record builder fills in itself, by name: the lists' counts and
// the settings it derives from the rest of the manifest.
constexpr int kCountRows[] = {
    setting::RegistryVariableCount, setting::RegistryEntryCount, setting::UninstallKeyCount,
    setting::FontCount,             setting::ShortcutCount,      setting::FileCount,
    setting::FolderCount,           setting::CommandCount,       setting::UninstallCommandCount,
    setting::IniCount,              setting::ExtraUninstallCount, setting::ComponentCount,
    setting::LanguageCount,
};
// Every index listed here must carry the Derived rule in kRows, and every Derived row must be
// listed. RulesFollowNames enforces both directions, as it does for kCountRows and Count.
constexpr int kDerivedRows[] = {
    setting::RequiredSpace,      setting::PasswordDigest, setting::LicencePage,
    setting::SingleBlock,        setting::Checksum,       setting::ProgressSteps,
    setting::HeaderImagePainted, setting::SideImage,      setting::InformationPage,
};

// A plain linear search, written as a loop so that it can run during constant evaluation. The
// lists are short.
constexpr bool Named(std::span<const int> names, int index) {
  for (int name : names)
    if (name == index) return true;
  return false;
}

// For each row, works out the expected rule from the two name lists and demands that the table
// agrees. Count is tested first, then Derived, else Fixed, so an index listed in both lists would
// be expected to be Count.
constexpr bool RulesFollowNames() {
  for (const auto& row : kRows) {
    const R named = Named(kCountRows, row.index)     ? R::Count
                    : Named(kDerivedRows, row.index) ? R::Derived
                                                     : R::Fixed;
    if (row.rule != named) return false;
  }
  return true;
}
static_assert(RulesFollowNames(), "a row's rule says whether the builder computes the setting");

}  // namespace

// Uses at(), so an index outside 0 to kSettingCount - 1, such as a manifest setting numbered 121,
// throws std::out_of_range instead of reading past the table.
const TSettingRow& SettingRow(int index) { return kRows.at(static_cast<size_t>(index)); }

// Works on a copy of the pattern. Each search resumes just past the inserted text, so a product
// name that itself contains "%p" is not expanded again. An empty product removes each "%p" without
// looping, because the search restarts where the removed text was.
std::string WithProduct(const char* pattern, const std::string& product) {
  std::string text = pattern;
  // Example: pattern "%p Setup" with product "Foo". The match at 0 becomes "Foo Setup", and the
  // next search starts at 3, past "Foo", and finds nothing.
  for (size_t at = text.find("%p"); at != std::string::npos; at = text.find("%p", at + product.size()))
    text.replace(at, 2, product);
  return text;
}

// For a Fixed row this is the stored default with the product put in; for example, row 65 with
// product "Foo" yields "Foo Installation".
std::string DefaultSettingText(int index, const std::string& product) {
  return WithProduct(SettingRow(index).fallback, product);
}

}  // namespace orv::tool

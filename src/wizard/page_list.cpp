/*
 * Turns a package's settings into its ordered list of page kinds and maps each kind to what it
 * shows. PageListOf walks kPageRules in table order and keeps a kind when Enters finds its rule
 * met, so the list follows the table's order. LookOf indexes kLooks by the enum value, so kLooks
 * must keep enum order with exactly one row per kind.
 */
#include "wizard/page_list.h"

#include "format/setting_names.h"

namespace orv {

namespace {

// When a page kind enters the list.
enum class TRule { Always, FlagOn, BothOn, NotEmpty };

struct TPageRule {
  TPageKind kind;
  TRule rule;
  // Read as a flag, or as text for NotEmpty; Always ignores it.
  int setting;
  int second;  // for BothOn
};

// The password page enters when its digest text is non-empty; the start-menu and shortcuts pages
// need both the package feature and their page flag.
constexpr TPageRule kPageRules[] = {
    {kWelcomePage, TRule::FlagOn, setting::WelcomePage, 0},
    {kLicencePage, TRule::FlagOn, setting::LicencePage, 0},
    {kPasswordPage, TRule::NotEmpty, setting::PasswordDigest, 0},
    {kInformationPage, TRule::FlagOn, setting::InformationPage, 0},
    {kDestinationPage, TRule::FlagOn, setting::DestinationPage, 0},
    {kStartMenuPage, TRule::BothOn, setting::StartMenuShortcuts, setting::StartMenuPage},
    {kShortcutsPage, TRule::BothOn, setting::ShortcutOptions, setting::ShortcutsPage},
    {kReadyPage, TRule::FlagOn, setting::ReadyPage, 0},
    {kInstallingPage, TRule::Always, 0, 0},
    {kFinishPage, TRule::FlagOn, setting::FinishPage, 0},
    {kEndStep, TRule::Always, 0, 0},
};

bool Enters(const TPageRule& page, const TSettings& settings) {
  switch (page.rule) {
    case TRule::Always: return true;
    case TRule::FlagOn: return settings.Flag(page.setting);
    case TRule::BothOn: return settings.Flag(page.setting) && settings.Flag(page.second);
    case TRule::NotEmpty: return !settings.Text(page.setting).empty();
  }
  return false;
}

// Columns follow TPageLook: log name, panel, then the title, subtitle and Next-caption messages;
// welcome and finish share one panel.
constexpr TPageLook kLooks[] = {
    {"welcome", TSlot::WelcomeFinishPanel, 0, 0, 23},
    {"licence", TSlot::LicencePanel, 9, 10, 22},
    {"password", TSlot::PasswordPanel, 53, 54, 23},
    {"information", TSlot::InformationPanel, 34, 82, 23},
    {"destination", TSlot::DestinationPanel, 11, 12, 23},
    {"start menu", TSlot::StartMenuPanel, 14, 13, 23},
    {"shortcuts", TSlot::ShortcutsPanel, 14, 15, 23},
    {"ready", TSlot::ReadyPanel, 16, 62, 26},
    {"installing", TSlot::InstallingPanel, 61, 17, 23},
    {"finish", TSlot::WelcomeFinishPanel, 0, 0, 41},
    {"end step", TSlot::Count, 0, 0, 0},
};

}  // namespace

TPageList PageListOf(const TSettings& settings) {
  TPageList pages;
  for (const TPageRule& page : kPageRules)
    if (Enters(page, settings)) pages.push_back(page.kind);
  return pages;
}

const TPageLook& LookOf(TPageKind kind) { return kLooks[kind]; }

// Relies on the enum's numbering: kinds 1 to 8 are inner, while welcome, finish and the end step
// are not.
bool IsInnerPage(TPageKind kind) { return kind >= kLicencePage && kind <= kInstallingPage; }

}  // namespace orv

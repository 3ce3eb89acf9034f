// The language dialog window as the start-up's language chooser: what the
// real program asks when a package carries several languages.
#pragma once

#include "engine/language_chooser.h"
#include "ui/backend.h"

namespace orv {

class TDialogLanguageChooser : public TLanguageChooser {
 public:
  explicit TDialogLanguageChooser(ui::TBackend& backend) : backend_(backend) {}
  bool Choose(const std::vector<TLanguageOption>& options, const std::string& title,
              uint16_t userLanguage, int& index) override;

 private:
  ui::TBackend& backend_;
};

}  // namespace orv

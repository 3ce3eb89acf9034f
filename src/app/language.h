// Choosing the language of the run: the command line's choice, the language
// dialog, or the first language.
#pragma once

namespace orv {

struct TSetupState;

// Chooses the language of the run and installs its messages, its licence and
// information kinds and its name. Shows the language dialog when there are two
// or more languages and none was named; a dialog left unconfirmed ends the
// process (cancelled) after the work folder cleanup.
void ChooseLanguage(TSetupState& state);

}  // namespace orv

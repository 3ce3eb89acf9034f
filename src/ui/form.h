// A form: a top-level window with its controls, shown beside others or run
// modally. Its backend makes it real; the form decides when it may close.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/controls.h"
#include "ui/timer.h"

namespace orv::ui {

class TBackend;

class TForm : public TControl {
 public:
  // Dialog: a fixed dialog frame without icon, minimise or maximise box.
  // Window: a fixed frame with caption, system menu, icon and minimise box.
  // Backdrop: no caption and no border, and no Close command: a surface
  // the program alone shows and hides.
  enum TStyle { Dialog, Window, Backdrop };

  explicit TForm(TBackend& backend, TStyle style = Dialog);
  ~TForm() override;

  TBackend& Backend() const { return backend_; }
  TStyle Style() const { return style_; }

  // The size of the area inside the frame, which the controls' positions
  // are relative to.
  void SetClientSize(int width, int height) { SetSize(width, height); }
  // Centred on the screen whenever it is shown, instead of at its position.
  bool Centred() const { return centred_; }
  void SetCentred(bool centred) { centred_ = centred; }
  // The system window that owns this one, such as the application's own
  // window with the taskbar button: the form then has no button of its own,
  // and minimising it minimises the owner with everything it owns. Set
  // before the form is first shown.
  TNativeHandle Owner() const { return owner_; }
  void SetOwner(TNativeHandle owner) { owner_ = owner; }
  // The form's own system window, to own message boxes; 0 before it is real.
  TNativeHandle Handle() const;

  // A timer of the form, disabled until the program enables it; it lives as
  // long as the form.
  TTimer& AddTimer(unsigned interval);
  const std::vector<std::unique_ptr<TTimer>>& Timers() const { return timers_; }

  // The control that last took the keyboard focus through the program.
  TControl* Focused() const { return focused_; }
  void NoteFocus(TControl* control) { focused_ = control; }

  // Showing a form for the first time makes it real through the backend.
  void SetVisible(bool visible) override;
  // Shows the form and returns when it has closed, with its modal result.
  int ShowModal();
  bool InModalRun() const { return inModalRun_; }
  // Brings the shown form in front of the other windows and makes it the
  // active one.
  void BringToFront() { Changed(TProperty::Front); }
  // Asks the close query; when it agrees, the form hides and a modal run
  // ends (with kResultCancel unless a result was set). True when it closed.
  bool Close();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  // The first usable button of the form with the role, or nullptr.
  TButton* DefaultButton();
  TButton* CancelButton();

  // Asked before the form closes by any means (caption bar, keyboard or the
  // program); returning false keeps it open.
  std::function<bool()> onCloseQuery;
  std::function<void()> onMinimize;
  std::function<void()> onRestore;
  // The program became the active one again.
  std::function<void()> onActivateApp;

 private:
  TBackend& backend_;
  TStyle style_;
  TNativeHandle owner_ = 0;
  std::vector<std::unique_ptr<TTimer>> timers_;
  TControl* focused_ = nullptr;
  bool centred_ = true;
  bool inModalRun_ = false;
  int modalResult_ = kResultNone;
};

}  // namespace orv::ui

// The application, the screen and the mouse: the process-wide objects
// Application, Screen and Mouse.
#pragma once

#include "platform/rtl/Export.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/controls/Component.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/WinTypes.h"

namespace kelbox {

class TCustomForm;
class TWinControl;
class TStringList;
class TControl;
class THintWindow;
class THintWatch;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class KELBOX_API TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Creates a form owned by the application; the first one becomes the
  // main form.
  template <class T>
  T* CreateForm() {
    T* form = new T(this);
    if (!FMainForm) FMainForm = form;
    return form;
  }
  // Shows the main form and handles messages until Terminate.
  void Run();
  // Handles everything waiting now (posted messages, input, paints).
  void ProcessMessages();
  // Waits for the next event, handles what arrived, then runs the idle
  // handling.
  void HandleMessage();
  // Ends Run (and any modal loop) after the message being handled.
  void Terminate();
  bool GetTerminated() const { return FTerminated; }
  // Answers through the modal hook when one is set; otherwise asks with a
  // message box (the default button when there is no display). Returns
  // IDOK, IDCANCEL, IDYES, ... The box belongs to Owner's window when one
  // is given: it opens over it, on its screen.
  Integer MessageBox(const String& Text, const String& Caption, UINT Flags = MB_OK, HWND Owner = nullptr);
  // Reports the exception being handled (OnException, else a message box).
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);

  TCustomForm* GetMainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // The application's reading order; its forms' message boxes read right
  // to left when it does.
  TBiDiMode GetBiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  String GetExeName() const;

  // Hints. When the pointer rests on a control (Qt's tool-tip event) the
  // hint of the nearest control with ShowHint on, from there up, shows in
  // the application's hint window: after HintPause milliseconds from the
  // pointer's arrival, or HintShortPause when it came from another hint;
  // for HintHidePause milliseconds, until the pointer leaves the control
  // or a key, a click or the wheel. The control's CM_HINTSHOW may change
  // the text or refuse. Places without such a hint keep Qt's tool tips.
  bool GetShowHint() const { return FShowHint; }
  // Off frees the hint window; on makes a new one of the hint window class
  // (so off and on again takes a new class).
  void SetShowHint(bool Value);
  TColor GetHintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  Integer GetHintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer GetHintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer GetHintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  // The hint window (owned by the application), made when first needed
  // while ShowHint is on; nullptr when off or without a display.
  THintWindow* GetHintWindow();
  // The control whose hint shows, nullptr when none.
  TControl* GetHintControl() const { return FHintControl; }
  // Shows at once the hint for the screen point, as resting the pointer
  // there does once the pause is over; true when one shows.
  bool ActivateHint(const TPoint& CursorPos);
  // Hides the hint.
  void CancelHint();
  // Starts following the pointer for hints (once a window exists).
  void WatchHints();

  void SetOnIdle(TIdleEvent E) { FOnIdle = std::move(E); }
  void SetOnException(TExceptionEvent E) { FOnException = std::move(E); }

  String ClassName() const override { return u"TApplication"; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class THintWatch;
  void Idle();
  // The control whose hint would show at the point, its text and where it
  // holds (screen); false when there is none or it refuses.
  bool FindHint(const TPoint& CursorPos, struct THintInfo& Info);
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  String FTitle;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FShowHint = true;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TRect FHintCursorRect{};
  std::unique_ptr<THintWatch> FHintWatch;
  TIdleEvent FOnIdle;
  TExceptionEvent FOnException;
};

class KELBOX_API TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // The cursor shown over the whole application; crDefault lets each
  // control show its own.
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The cursor table: the built-in negative indexes are there from the
  // start; an unknown index gives the arrow. Setting nullptr removes an
  // entry. The table does not destroy the handles it holds.
  HCURSOR GetCursors(Integer Index);
  void SetCursors(Integer Index, HCURSOR Handle);
  // The installed font families, sorted.
  TStringList* GetFonts();
  Integer GetWidth() const;
  Integer GetHeight() const;
  Integer GetMonitorCount() const;
  Integer GetPixelsPerInch() const { return 96; }
  // The form holding the focus, else the last form shown.
  TCustomForm* GetActiveForm() const;
  TWinControl* GetActiveControl() const;
  Integer GetFormCount() const { return static_cast<Integer>(FForms.size()); }
  TCustomForm* GetForms(Integer Index) const;
  Integer IndexOfForm(TCustomForm* Form) const;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);

  String ClassName() const override { return u"TScreen"; }

 private:
  TCursor FCursor = 0;
  std::map<Integer, HCURSOR> FCursors;
  std::unique_ptr<TStringList> FFonts;
  std::vector<TCustomForm*> FForms;
};

class KELBOX_API TMouse {
 public:
  // The pointer position in screen coordinates.
  TPoint GetCursorPos() const;
  void SetCursorPos(const TPoint& Value);
  HWND GetCapture() const;
  bool GetMousePresent() const { return true; }
  Integer GetWheelScrollLines() const { return 3; }
};

// A hint's first part: the text before the first "|" (all of it without
// one).
KELBOX_API String GetShortHint(const String& Hint);

extern KELBOX_API TApplication* Application;
extern KELBOX_API TScreen* Screen;
extern KELBOX_API TMouse* Mouse;

}  // namespace kelbox

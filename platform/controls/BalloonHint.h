// The balloon hint: a hint window that shows its text as a plain rectangle
// with a light edge, or as a balloon (a rounded rectangle with a pointer
// aimed at a screen point), optionally with a picture and a title line. The
// window is shaped with a region, so only the balloon is seen. TKelHint is
// the component a host puts on its main form to give every hint window its
// colours, font, picture, title, direction, style and drawing events.
//
// A timed hint hides itself after its pause or at the first input that
// leaves it behind (a key, a click, the mouse onto another control); the
// input still reaches its target. The wait is a timer and an input watch,
// not a loop of its own: the application's loop keeps running, its quit and
// exit code are left alone, CancelHint or a new activation ends the wait,
// and a second timed activation replaces the first rather than nesting.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/HintWindow.h"
#include "platform/graphics/Bitmap.h"

class QObject;
class QEvent;

namespace kelbox {

enum THintDirection : uint8_t { hdUpLeft, hdUpRight, hdDownLeft, hdDownRight };
enum THintStyle : uint8_t { hsNormal, hsLumiHint, hsAuto };
// Scoped: the grid's cell alignment has an enumerator of the same name.
enum class TVAlignMent : uint8_t { vtaTopJustify, vtaBottomJustify, vtaCenter };

class TKelHint;
using TOwnerDraw = std::function<void(TKelHint* KelHint, TCanvas* Canvas, TRect Rect, const String& Text)>;
using TMeasureRect = std::function<void(TKelHint* KelHint, TRect& Rect, const String& Text)>;
using TBeforeHintEvent = std::function<void(TKelHint* KelHint, TRect Rect, const String& Text)>;

// The private message that starts the wait of a timed hint.
constexpr UINT WM_LUMIHINTNOTIFY = WM_USER + 101;

class KELBOX_API TLumiHint : public THintWindow {
 public:
  explicit TLumiHint(TComponent* AOwner);
  ~TLumiHint() override;

  // Shows AHint for the screen point HintPos; with HidePause > 0 the hint
  // hides itself after that many milliseconds or at the first input.
  void ActivateHintPos(const String& AHint, const TPoint& HintPos, Integer HidePause);
  // The application's entry: the hint at the mouse, untimed. Rect is not
  // used.
  void ActivateHint(const TRect& Rect, const String& AHint) override;
  // Hides the hint and ends a running wait (firing OnCancelHint).
  void CancelHint() override;
  bool IsWaiting() const { return FWaiting; }

  THintDirection GetDirection() const { return FDirection; }
  // From now on the window's own direction wins over the component's.
  void SetDirection(THintDirection Value);
  TBitmap* GetGraphic() { return FGraphic.get(); }
  void SetGraphic(TBitmap* Value);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  THintStyle GetHintStyle() const { return FHintStyle; }
  void SetHintStyle(THintStyle Value) { FHintStyle = Value; }
  // The text shown: the title line (if any) and the hint.
  const String& GetCaption() const { return FCaption; }
  void SetOnCancelHint(TNotifyEvent E) { FOnCancelHint = std::move(E); }
  // The picture of the whole window from the last activation (one row
  // taller than the window), nullptr before the first.
  TBitmap* GetImage() const { return FTempBmp.get(); }
  // The component of the main form, if any.
  TKelHint* FindKelHint();

  // ---- layout, also for tests
  // The size (0, 0, W, H) that Text needs with a picture of GW x GH.
  static TRect MeasureHintText(TCanvas* Canvas, const String& Text, Integer GW, Integer GH, bool Balloon);
  THintDirection GetHintDirection(const TRect& Area, Integer W, Integer H, const TPoint& P, bool Balloon);
  struct TPlacement {
    THintDirection Direction = hdUpLeft;
    TRect Rect;         // the balloon or the rectangle
    TRect Window;       // the window: the balloon and its pointer
    TPoint P1, P2, P3;  // the pointer, P2 its tip
  };
  TPlacement PlaceHint(Integer W, Integer H, const TPoint& HintPos, bool Balloon, Integer CursorMargin);
  static TRect GetTextRect(TCanvas* Canvas, const String& Text, const TRect& ARect, TAlignment HAlign,
                           TVAlignMent VAlign);
  void DrawHintText(TCanvas* Canvas, const TRect& ARect, const String& Text, bool Balloon);
  // The pixels of Image that differ from Key, column by column, leaving
  // out its last row.
  static HRGN RegionFromImage(TBitmap* Image, COLORREF Key);
  // Where hints must stay: the screen's work area.
  virtual TRect GetWorkArea();

  String ClassName() const override { return u"TLumiHint"; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void WMTimer(TWMTimer& Message) override;
  virtual void HintNotify(TMessage& Message);

 private:
  class TInputWatch;
  friend class TInputWatch;
  void GraphicChange(TObject* Sender);
  // Input arrived while waiting: true ends the wait.
  bool InputEndsWait(QObject* Target, QEvent* Event);
  void StopWait();
  void EndWait();
  void HideWindow();
  TControl* ControlAt(const TPoint& ScreenPos);

  std::unique_ptr<TBitmap> FTempBmp;
  TKelHint* FKelHint = nullptr;
  THintDirection FDirection = hdUpLeft;
  bool FModified = false;
  std::unique_ptr<TBitmap> FGraphic;
  bool FUpdating = false;
  TAlignment FAlignment = taLeftJustify;
  THintStyle FHintStyle = hsAuto;
  TNotifyEvent FOnCancelHint;
  String FCaption;
  // The wait of a timed hint: the point it was shown for and the control
  // there (compared, never used).
  bool FWaiting = false;
  TPoint FWaitPos;
  TControl* FWaitTarget = nullptr;
  std::unique_ptr<TInputWatch> FWatch;
};

class KELBOX_API TKelHint : public TComponent {
 public:
  // Made (or loaded) outside design, it makes TLumiHint the application's
  // hint window class, re-creates the application's hint window and gives
  // it this component's font; nothing sets the class back afterwards.
  explicit TKelHint(TComponent* AOwner);
  ~TKelHint() override;

  TFont* GetFont() { return FFont.get(); }
  void SetFont(const TFont& Value);
  TColor GetBackColor() const { return FBackColor; }
  void SetBackColor(TColor Value) { FBackColor = Value; }
  TColor GetBorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  THintDirection GetDirection() const { return FDirection; }
  void SetDirection(THintDirection Value) { FDirection = Value; }
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TBitmap* GetGraphic() { return FGraphic.get(); }
  void SetGraphic(TBitmap* Value);
  THintStyle GetHintStyle() const { return FHintStyle; }
  void SetHintStyle(THintStyle Value) { FHintStyle = Value; }
  void SetOnOwnerDraw(TOwnerDraw E) { FOwnerDraw = std::move(E); }
  void SetOnMeasureRect(TMeasureRect E) { FMeasureRect = std::move(E); }
  void SetOnBeforeHint(TBeforeHintEvent E) { FBeforeHint = std::move(E); }
  const TOwnerDraw& GetOnOwnerDraw() const { return FOwnerDraw; }
  const TMeasureRect& GetOnMeasureRect() const { return FMeasureRect; }
  const TBeforeHintEvent& GetOnBeforeHint() const { return FBeforeHint; }

  // Gives the application's hint window (a TLumiHint owned by the
  // application) this component's font.
  void UpdateFont();

  String ClassName() const override { return u"TKelHint"; }

 protected:
  void Loaded() override;

 private:
  void GraphicChange(TObject* Sender);
  void TakeOverHints();
  // Application's ShowHint off and on: a hint window of the current class.
  void RecreateHintWindow();
  void FontChanged();
  std::unique_ptr<TFont> FFont;
  TColor FBackColor = clInfoBk;
  TColor FBorderColor = clBlack;
  THintDirection FDirection = hdDownRight;
  TAlignment FAlignment = taLeftJustify;
  String FTitle;
  std::unique_ptr<TBitmap> FGraphic;
  TOwnerDraw FOwnerDraw;
  TMeasureRect FMeasureRect;
  TBeforeHintEvent FBeforeHint;
  THintStyle FHintStyle = hsNormal;
};

}  // namespace kelbox

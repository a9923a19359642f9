// TfrmKelPreview: the print preview window. It shows the sheets of one
// report (TKelPrint) or of a document of several reports one at a time, as
// they will print: each page is drawn by the report's own page composition
// at the display scale into a picture, which the page area shows on a grey
// desk with a shadow. The user scrolls (bars, keys, dragging, the wheel,
// which also turns pages at either end), changes the display scale (scale
// menu, magnifier clicks), changes the print zoom (which paginates again),
// turns pages, prints and sets up the page.
//
// Page pictures are kept by (page, display scale, print zoom): scrolling,
// repainting and turning back to a page never draw it again. A change of
// report, paper, margins or pagination drops them.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>

#include "platform/controls/CustomControl.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "print/KelPrint.h"
#include "print/PreviewDocument.h"
#include "print/PreviewPageCache.h"
#include "print/PreviewScrollBar.h"

namespace kelbox {

class TfrmKelPreview;

// What the print command of the preview asks: the settings of the job.
struct TPreviewPrintChoice {
  enum TRange : uint8_t { prAll, prCurrentPage, prPages };
  Integer Copies = 1;
  Boolean Collate = true;
  TPrintPages PrintPages = pgAll;
  TRange Range = prAll;
  String Pages;
};
// Shows the print setting dialog filled from Choice (the report's job
// settings) and answers whether the user confirmed it, Choice then holding
// the new settings.
using TPreviewPrintDialog = std::function<bool(TKelPrint* Report, TPreviewPrintChoice& Choice)>;

// What the page set-up command of the preview asks: paper and margins.
struct TPreviewPageSetup {
  Integer PaperSize = 9;                    // the paper index; 256 is a custom size
  Integer PaperWidth = 0, PaperHeight = 0;  // millimetres
  SmallInt Bin = 0;
  TPrinterOrientation Orientation = poPortrait;
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;  // margins, millimetres
};
using TPreviewPageSetupDialog = std::function<bool(TKelPrint* Report, TPreviewPageSetup& Setup)>;

// The dialogs the preview opens; an empty function restores the built-in
// one: the print setting dialog, and the printer's page set-up dialog.
KELBOX_API void SetPreviewPrintDialog(TPreviewPrintDialog Dialog);
KELBOX_API void SetPreviewPageSetupDialog(TPreviewPageSetupDialog Dialog);

// The built-in dialogs. The print setting dialog opens on Report's paper
// and Choice; confirmed, Choice holds what it chose and Report takes the
// printer's paper when the printer's own settings dialog changed it. The
// page set-up dialog shows the printer on Report's paper with Setup's
// margins; confirmed, Setup holds the paper, bin, orientation and margins
// chosen (whole millimetres). Cancelled, both leave the report and the
// printer as they were and answer false.
KELBOX_API bool PreviewPrintSetting(TKelPrint* Report, TPreviewPrintChoice& Choice);
KELBOX_API bool PreviewPageSetup(TKelPrint* Report, TPreviewPageSetup& Setup);

// The page area: the desk, the page picture at the scroll offset, the
// magnifier and drag scrolling, and the scrolling keys.
class KELBOX_API TPagePaint : public TCustomControl {
 public:
  explicit TPagePaint(TComponent* AOwner);
  Integer GetPageNo() const { return FPageNo; }
  // Paints at once unless the window is still opening.
  void SetPageNo(Integer Value);
  Integer GetViewWidth() const { return FViewWidth; }
  Integer GetViewHeight() const { return FViewHeight; }
  Integer GetOffX() const { return FOffx; }
  Integer GetOffY() const { return FOffy; }
  void SetOffX(Integer Value);
  void SetOffY(Integer Value);
  // Where the page lies in the area now (the offset taken off).
  TRect PageRect();
  String ClassName() const override { return u"TPagePaint"; }

 protected:
  friend class TfrmKelPreview;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;

 private:
  TfrmKelPreview* FPreview = nullptr;
  Integer FOffx = 0, FOffy = 0;
  Integer FPageNo = 0;
  Integer FViewWidth, FViewHeight;
  bool FDown = false;
  TPoint FDownPoint, FDownPos;
  bool FCanPaint = true;
  bool FShowing = false;
};

class KELBOX_API TfrmKelPreview : public TForm {
 public:
  // The cursors of the magnifier in the screen's cursor list.
  static constexpr TCursor crZoomIn = 100, crZoomOut = 101;

  explicit TfrmKelPreview(TComponent* AOwner);
  ~TfrmKelPreview() override;
  String ClassName() const override { return u"TfrmKelPreview"; }

  // ---- what is shown
  TKelPrint* GetReport() const { return FReport; }
  void SetReport(TKelPrint* Value);
  IPreviewDocument* GetCompositeReport() const { return FCompositeReport; }
  void SetCompositeReport(IPreviewDocument* Value);
  // The report holding sheet Page, or null.
  TKelPrint* GetPrint(Integer Page);
  Integer GetPageCount();
  // Shows sheet Page; nothing for a sheet outside 1..PageCount.
  void SetPageNo(Integer Page);
  Integer GetPageNo() const { return FPaintBox->GetPageNo(); }
  // Screen pixels of the page picture per screen pixel of the paper.
  double GetScale() const { return Scale; }
  // The picture of sheet Page at the display scale, from the cache or
  // drawn into it; null without a report for the sheet. Valid until the
  // next page picture is asked for.
  TBitmap* PagePicture(Integer Page);
  TPreviewPageCache& GetCache() { return FCache; }
  // Drops the page pictures: what the pages show has changed.
  void InvalidatePages();
  // The page count again (a new pagination), and page 1 shown.
  void Repaginate();

  // ---- commands, as the toolbar and the menu run them
  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  // The page edit's number; the current page when it is no number.
  void GoPage();
  // The scale menu: tag 1 fits the page width, 2 the whole page, other tags
  // are per cent.
  void ScaleItemClick(TMenuItem* Item);
  // The zoom combo's text applied as print zoom. A text without a "%" gets
  // one when it is a number of at least 1, else becomes the zoom in force;
  // what then stands before the "%" must be a number (EConvertError), and
  // one the report cannot print at is refused by the report.
  void ZoomSelect();
  void PrintClick();
  void PageSetupClick();

  // ---- the parts (for the host and for tests)
  TPagePaint* GetPaintBox() const { return FPaintBox; }
  TKelFlatComboBox* GetZoomCombo() const { return FZoomCombo; }
  TKelFlatEdit* GetPageEdit() const { return FedtPage; }
  TPopupMenu* GetScaleMenu() const { return ScaleMenu; }
  // Scale menu items by tag (200, 150, 100, 50, 10, 1 page width, 2 whole
  // page); null for another tag.
  TMenuItem* GetScaleItem(Integer Tag) const;
  TButton* GetButton(const char* Name) const;
  TCheckBox* GetZoomFlag() const { return btnZoomFlag; }
  TLabel* GetPageLabel() const { return lblPage; }
  TPreviewScrollBar* GetHScrollBar() const { return HScrollBar; }
  TPreviewScrollBar* GetVScrollBar() const { return VScrollBar; }

  // Kept for the host; the window's own commands do not use them.
  String Pages;
  Integer Copies = 1;
  Boolean Collate = true;
  Integer Bin = 0;

 protected:
  friend class TPagePaint;
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TSingleReport;
  // Every report of what is shown.
  template <typename F>
  void ForEachReport(F&& Each);
  void SetDocument(IPreviewDocument* Document);
  // The paper of sheet Page in screen pixels at scale 1.
  TSize PaperSize(TKelPrint* P);
  void UpdateScrollRanges(Integer W, Integer H);
  void LayoutControls();
  void ZoomFlagClick();
  // The wheel over the page area: scrolls, and at either end turns pages.
  void PageWheel(Integer WheelDelta);
  std::unique_ptr<TBitmap> DrawPicture(Integer Page);
  void UpdateButtons(Integer Page);
  // The zoom combo's text, without taking it as the user's choice.
  void SetZoomText(Integer Zoom);
  void SetZoomText(const String& Text);

  // The controls, all made by the constructor, which sets FBuilt once they
  // all exist: a resize before that lays nothing out.
  bool FBuilt = false;
  TPagePaint* FPaintBox = nullptr;
  TButton *btnZoom = nullptr, *btnPrint = nullptr, *btnPageSetup = nullptr, *btnFirst = nullptr, *btnPrior = nullptr,
          *btnNext = nullptr, *btnLast = nullptr, *btnGo = nullptr, *btnExit = nullptr;
  TButton *PgUp = nullptr, *PgDown = nullptr;
  TCheckBox* btnZoomFlag = nullptr;
  TKelFlatComboBox* FZoomCombo = nullptr;
  TKelFlatEdit* FedtPage = nullptr;
  TLabel* lblPage = nullptr;
  TPreviewScrollBar *HScrollBar = nullptr, *VScrollBar = nullptr;
  TPopupMenu* ScaleMenu = nullptr;
  TMenuItem *N2001 = nullptr, *N1501 = nullptr, *N1001 = nullptr, *N501 = nullptr, *N101 = nullptr, *N1 = nullptr,
            *N2 = nullptr;
  TTimer* WheelTimer = nullptr;

  TKelPrint* FReport = nullptr;
  IPreviewDocument* FCompositeReport = nullptr;
  std::unique_ptr<TSingleReport> FSingle;
  // What is shown, whichever of the two it is (null for nothing).
  IPreviewDocument* FDocument = nullptr;
  TPreviewPageCache FCache;
  double Scale = 1.0;
  bool Updating = false;
  Integer PageCount = 0;
  bool FWheeled = false;
  bool FZoomSettingText = false;
};

}  // namespace kelbox

// The preview window: its controls, the page shown and its picture, the
// display scale and the print zoom, page turns, printing and page set-up.
#include "print/KelPreview.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/controls/Application.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/LargeImage.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Window.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// The dialog lives in a function-local static, built on first use, so it can be set even during
// static initialisation. While it is empty, PrintClick uses PreviewPrintSetting instead.
TPreviewPrintDialog& PrintDialog() {
  static TPreviewPrintDialog dialog;
  return dialog;
}

TPreviewPageSetupDialog& PageSetupDialog() {
  static TPreviewPageSetupDialog dialog;
  return dialog;
}

// An inch is 25.4 mm, so at 96 pixels per inch 10 mm is 37.8, rounded to 38.
Integer MmToScreenY(double Mm) { return static_cast<Integer>(RoundHalfAway(ScreenPixelsPerInchY() * Mm / 25.4)); }

// A magnifier glass with a plus (zoom in) or a minus, hot spot at the
// glass's centre.
HCURSOR MagnifierCursor(const String& Name, bool Plus) {
  // A cursor already known under the name is handed back, and the drawing below is skipped.
  if (HCURSOR known = LoadCursor(nullptr, Name)) return known;
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(12, 12), 9, 9);
  p.setPen(QPen(Qt::black, 4));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(QPointF(8, 12), QPointF(16, 12));
  if (Plus) p.drawLine(QPointF(12, 8), QPointF(12, 16));
  // Ends the drawing so that the painter no longer holds img when it is handed on.
  p.end();
  return RegisterNamedCursor(Name, img, 12, 12);
}

template <class T>
T* PlaceControl(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width, Integer Height) {
  auto* c = new T(Owner);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

// kBarSize is the thickness of the bars, the side of the two page buttons and the height of the
// page label, so the right and bottom edges line up.
constexpr Integer kToolbarHeight = 30, kBarSize = 16, kLabelWidth = 110;

}  // namespace

// The setting is shared by all preview windows and takes effect at the next click on the print
// button.
void SetPreviewPrintDialog(TPreviewPrintDialog Dialog) { PrintDialog() = std::move(Dialog); }
void SetPreviewPageSetupDialog(TPreviewPageSetupDialog Dialog) { PageSetupDialog() = std::move(Dialog); }

// A single report shown through the document face.
class TfrmKelPreview::TSingleReport : public IPreviewDocument {
 public:
  // The report is borrowed and not deleted here; the form drops this adapter when the report is
  // replaced or freed.
  explicit TSingleReport(TKelPrint* Report) : R(Report) {}
  Integer GetPageCount() override { return R->GetPageCount(); }
  TKelPrint* GetKelPrints(Integer Page) override {
    (void)Page;
    return R;
  }
  TKelPrint* MapPage(Integer Page, Integer& LocalPage) override {
    LocalPage = Page;
    return R;
  }
  Integer GetReportCount() const override { return 1; }
  TKelPrint* GetPrint(Integer Index) const override { return Index == 0 ? R : nullptr; }
  void DrawPage(Integer Page, TCanvas* Canvas, const TRect& Rect, double Scale) override {
    // The report's scale belongs to whoever else prints with it: it is
    // given back however the drawing ends.
    struct TRestore {
      TKelPrint* R;
      double X, Y;
      ~TRestore() { R->SetScale(X, Y); }
    } restore{R, R->GetScaleX(), R->GetScaleY()};
    // The old scale is already held in restore, so a report at 1.0 drawn at 0.5 is back at 1.0 on
    // return, even after a throw.
    R->SetScale(Scale, Scale);
    R->DrawPage(Page, Canvas, Rect);
  }
  void SetTerminated(Boolean Value) override { R->SetTerminated(Value); }
  void PrintReport() override { R->PrintReport(); }

 private:
  TKelPrint* R;
};

TfrmKelPreview::TfrmKelPreview(TComponent* AOwner) : TForm(AOwner) {
  SetPosition(poScreenCenter);
  SetCaption(SPreviewFormCaption);
  TFont* font = GetFont();
  font->SetName(SPreviewFormFontName);
  font->SetSize(StrToIntDef(SPreviewFormFontSize, 8));
  font->SetCharset(String(SPreviewFormFontName) == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);

  // The display-scale menu, also the page area's own menu.
  ScaleMenu = new TPopupMenu(this);
  // The tag carries the meaning: ScaleItemClick reads 1 and 2 as fit to width and height and other
  // tags as per cent. The items share one radio group, so ticking one clears the others.
  auto item = [this](Integer Tag, const String& Caption) {
    auto* m = new TMenuItem(ScaleMenu);
    m->SetCaption(Caption);
    m->SetTag(Tag);
    m->SetRadioItem(true);
    m->SetGroupIndex(1);
    m->SetOnClick([this, m](TObject*) { ScaleItemClick(m); });
    ScaleMenu->GetItems()->Add(m);
    return m;
  };
  N2001 = item(200, u"200%");
  N1501 = item(150, u"150%");
  N1001 = item(100, u"100%");
  N501 = item(50, u"50%");
  N101 = item(10, u"10%");
  N1 = item(1, SPageWidth);
  N2 = item(2, SPageHeight);
  N1001->SetChecked(true);

  // The toolbar, left to right.
  Integer x = 2;
  // Calls must follow the order on screen, as each moves x past the new button and a gap of 2: the
  // first, 48 wide at 2, puts the next control at 52.
  auto button = [&](const String& Caption, const String& Hint, Integer Width) {
    auto* b = PlaceControl<TButton>(this, this, x, 3, Width, 24);
    b->SetCaption(Caption);
    b->SetHint(Hint);
    b->SetShowHint(true);
    x += Width + 2;
    return b;
  };
  btnZoom = button(SZoomCaption, SZoomHint, 48);
  btnZoom->SetOnClick([this](TObject*) {
    // Popup takes screen coordinates, while the button's position is relative to the form.
    const TPoint at = ClientToScreen(TPoint{btnZoom->GetLeft(), btnZoom->GetTop() + btnZoom->GetHeight()});
    ScaleMenu->Popup(at.X, at.Y);
  });
  btnZoomFlag = PlaceControl<TCheckBox>(this, this, x, 3, 64, 24);
  btnZoomFlag->SetCaption(SZoomFlagHint);
  btnZoomFlag->SetHint(SZoomFlagHint);
  x += 66;
  btnPrint = button(SPrintHint, SPrintHint, 48);
  btnPrint->SetOnClick([this](TObject*) { PrintClick(); });
  btnPageSetup = button(SPageSetupHint, SPageSetupHint, 72);
  btnPageSetup->SetOnClick([this](TObject*) { PageSetupClick(); });
  FZoomCombo = PlaceControl<TKelFlatComboBox>(this, this, x + 2, 5, 64, 20);
  x += 70;
  for (const char16_t* z : {u"500%", u"200%", u"150%", u"100%", u"90%", u"80%", u"70%", u"60%", u"50%", u"25%", u"10%"})
    FZoomCombo->GetItems()->Add(z);
  FZoomCombo->SetHint(SPrintZoomHint);
  FZoomCombo->SetShowHint(true);
  // A click event raised while SetZoomText writes the text is ignored; otherwise merely showing a
  // zoom would also apply it.
  FZoomCombo->SetOnClick([this](TObject*) {
    if (!FZoomSettingText) ZoomSelect();
  });
  FZoomCombo->SetOnKeyPress([this](TObject*, Char& Key) {
    if (Key != u'\r') return;
    // The key is cleared before ZoomSelect, which can throw on bad text, so Enter is used up
    // either way.
    Key = 0;
    ZoomSelect();
  });
  btnFirst = button(SFirstPageHint, SFirstPageHint, 56);
  btnFirst->SetOnClick([this](TObject*) { FirstPage(); });
  btnPrior = button(SPriorPageHint, SPriorPageHint, 56);
  btnPrior->SetOnClick([this](TObject*) { PriorPage(); });
  btnNext = button(SNextPageHint, SNextPageHint, 56);
  btnNext->SetOnClick([this](TObject*) { NextPage(); });
  btnLast = button(SLastPageHint, SLastPageHint, 68);
  btnLast->SetOnClick([this](TObject*) { LastPage(); });
  FedtPage = PlaceControl<TKelFlatEdit>(this, this, x + 2, 5, 40, 20);
  x += 46;
  FedtPage->SetText(u"1");
  FedtPage->SetOnKeyPress([this](TObject*, Char& Key) {
    if (Key == u'\r') {
      Key = 0;
      // Codes below the space, such as backspace, pass through so that the text can still be
      // edited.
      GoPage();
    } else if (Key >= u' ' && (Key < u'0' || Key > u'9')) {
      Key = 0;  // a page number has digits only
    }
  });
  btnGo = button(u"GO", String(), 32);
  btnGo->SetOnClick([this](TObject*) { GoPage(); });
  btnExit = button(SExitHint, SExitHint, 48);
  btnExit->SetOnClick([this](TObject*) { Close(); });

  // The page area with its bars.
  FPaintBox = new TPagePaint(this);
  // Stays true until the end of DoShow, when the first page has been set.
  FPaintBox->FShowing = true;
  FPaintBox->FPreview = this;
  FPaintBox->SetParent(this);
  FPaintBox->SetPopupMenu(ScaleMenu);
  VScrollBar = new TPreviewScrollBar(this, sbVertical);
  VScrollBar->SetParent(this);
  HScrollBar = new TPreviewScrollBar(this, sbHorizontal);
  HScrollBar->SetParent(this);
  for (TPreviewScrollBar* bar : {HScrollBar, VScrollBar}) {
    // A stand-by range: UpdateScrollRanges sets the real one and enables a bar once a page has a
    // size.
    bar->SetMax(32000);
    bar->SetSmallChange(10);
    bar->SetLargeChange(200);
    bar->SetEnabled(false);
  }
  // A bar position is an offset in picture pixels, so it goes to the paint box unconverted.
  HScrollBar->SetOnChange([this](TObject*) { FPaintBox->SetOffX(HScrollBar->GetPosition()); });
  VScrollBar->SetOnChange([this](TObject*) { FPaintBox->SetOffY(VScrollBar->GetPosition()); });
  PgUp = PlaceControl<TButton>(this, this, 0, 0, kBarSize, kBarSize);
  PgUp->SetCaption(u"▲");
  PgUp->SetHint(SPriorPageHint);
  PgUp->SetOnClick([this](TObject*) { PriorPage(); });
  PgDown = PlaceControl<TButton>(this, this, 0, 0, kBarSize, kBarSize);
  PgDown->SetCaption(u"▼");
  PgDown->SetHint(SNextPageHint);
  PgDown->SetOnClick([this](TObject*) { NextPage(); });
  lblPage = PlaceControl<TLabel>(this, this, 0, 0, kLabelWidth, kBarSize);

  WheelTimer = new TTimer(this);
  WheelTimer->SetEnabled(false);
  WheelTimer->SetInterval(300);
  // Works as a one-shot: PageWheel starts it after turning a page, and 300 ms later it lets the
  // wheel turn pages again and stops itself.
  WheelTimer->SetOnTimer([this](TObject*) {
    FWheeled = false;
    WheelTimer->SetEnabled(false);
  });

  if (Screen) {
    Screen->SetCursors(crZoomIn, MagnifierCursor(u"ZoomIn", true));
    Screen->SetCursors(crZoomOut, MagnifierCursor(u"ZoomOut", false));
  }
  // The box is ticked before its handler is attached, then ZoomFlagClick is called once by hand.
  // That call needs the 100% item ticked and the cursors registered, as done above.
  btnZoomFlag->SetChecked(true);
  btnZoomFlag->SetOnClick([this](TObject*) { ZoomFlagClick(); });
  ZoomFlagClick();
  // Resize returns early until this is set, because a size change during construction could reach
  // controls that do not exist yet.
  FBuilt = true;
  SetBounds(0, 0, 820, 640);
  LayoutControls();
  SetActiveControl(FPaintBox);
}

TfrmKelPreview::~TfrmKelPreview() {
  // Each report gets back the print zoom it had when it was attached and
  // hears that its preview is over; a report being freed hears nothing.
  if (FDocument) {
    ForEachReport([](TKelPrint* R) {
      if (R->HasState(csDestroying)) return;
      // The handler runs before the zoom is put back, so it still sees the zoom used in the
      // preview.
      if (R->OnPrintFinish) R->OnPrintFinish(R);
      R->SetPrintZoom(R->GetSaveZoom());
    });
  }
  if (FReport) FReport->RemoveFreeNotification(this);
}

template <typename F>
void TfrmKelPreview::ForEachReport(F&& Each) {
  // Does nothing without a document and skips empty slots. The count is read once, so Each must
  // not add or remove reports.
  if (!FDocument) return;
  const Integer n = FDocument->GetReportCount();
  for (Integer i = 0; i < n; ++i)
    if (TKelPrint* r = FDocument->GetPrint(i)) Each(r);
}

void TfrmKelPreview::SetDocument(IPreviewDocument* Document) {
  FDocument = Document;
  // The cache key holds page, scale and print zoom but not the document, so pictures of the old
  // document would pass for pages of the new one. PageCount is not renewed here; DoShow and
  // Repaginate do that.
  FCache.Clear();
  FPaintBox->FOffx = FPaintBox->FOffy = 0;
  FPaintBox->FPageNo = 1;
}

void TfrmKelPreview::SetReport(TKelPrint* Value) {
  if (Value == FReport) return;
  if (FReport) FReport->RemoveFreeNotification(this);
  FReport = Value;
  // FDocument may point at the old adapter until SetDocument runs below, so nothing in between may
  // use it.
  FSingle.reset();
  if (Value) {
    // Asks to be told when the report is freed, so that Notification can drop the pointer.
    Value->FreeNotification(this);
    Value->SetTerminated(false);
    FCompositeReport = nullptr;
    FSingle = std::make_unique<TSingleReport>(Value);
    SetZoomText(Value->GetPrintZoom());
    // Remembers the zoom at attachment; the destructor puts it back after any change made in
    // ZoomSelect.
    Value->SetSaveZoom(Value->GetPrintZoom());
  }
  SetDocument(Value ? FSingle.get() : FCompositeReport);
}

void TfrmKelPreview::SetCompositeReport(IPreviewDocument* Value) {
  if (Value == FCompositeReport) return;
  // At most one of FReport and FCompositeReport is set, since each setter clears the other when
  // given a value. Passing null here therefore leaves the window without a document.
  FCompositeReport = Value;
  if (Value) {
    Value->SetTerminated(false);
    if (FReport) FReport->RemoveFreeNotification(this);
    FReport = nullptr;
    FSingle.reset();
    const Integer n = Value->GetReportCount();
    for (Integer i = 0; i < n; ++i)
      if (TKelPrint* r = Value->GetPrint(i)) r->SetSaveZoom(r->GetPrintZoom());
    // The zoom box has room for one value, so the first report's zoom stands for the whole
    // composite until the user picks another.
    if (TKelPrint* first = Value->GetPrint(0)) SetZoomText(first->GetPrintZoom());
  }
  SetDocument(Value ? Value : FSingle.get());
}

void TfrmKelPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // The report is going away, so its adapter, the document pointer to that adapter and the
  // pictures go too. A page count of 0 then makes SetPageNo refuse every page and stops the page
  // turns.
  if (Operation == opRemove && AComponent == FReport) {
    FReport = nullptr;
    FSingle.reset();
    if (!FCompositeReport) FDocument = nullptr;
    FCache.Clear();
    PageCount = 0;
  }
}

TKelPrint* TfrmKelPreview::GetPrint(Integer Page) { return FDocument ? FDocument->GetKelPrints(Page) : nullptr; }

Integer TfrmKelPreview::GetPageCount() {
  if (!FDocument) return 0;
  // A page set-up or a new pagination asked for since the pictures were
  // drawn makes them stale.
  bool stale = false;
  // The reports are asked before the count is taken, as counting may itself carry out the
  // pagination that is due.
  ForEachReport([&](TKelPrint* R) { stale = stale || R->NeedsPagination(); });
  if (stale) FCache.Clear();
  return FDocument->GetPageCount();
}

void TfrmKelPreview::SetZoomText(Integer Zoom) { SetZoomText(IntToStr(Zoom) + u"%"); }

void TfrmKelPreview::SetZoomText(const String& Text) {
  FZoomSettingText = true;
  FZoomCombo->SetText(Text);
  FZoomSettingText = false;
}

// Leaves the page count alone; after a change of paper the callers follow it with Repaginate.
void TfrmKelPreview::InvalidatePages() {
  FCache.Clear();
  FPaintBox->Invalidate();
}

void TfrmKelPreview::Repaginate() {
  // The count must be renewed first, because SetPageNo checks against it. With no pages,
  // SetPageNo(1) returns at once.
  PageCount = GetPageCount();
  SetPageNo(1);
}

TSize TfrmKelPreview::PaperSize(TKelPrint* P) {
  // Each side is at least 1 because ScaleItemClick divides by it.
  return TSize{std::max(1, P->GetPageScreenWidth()), std::max(1, P->GetPageScreenHeight())};
}

std::unique_ptr<TBitmap> TfrmKelPreview::DrawPicture(Integer Page) {
  TKelPrint* p = GetPrint(Page);
  if (!p || !FDocument) return nullptr;
  const TSize paper = PaperSize(p);
  // An 800 by 1123 paper at scale 0.5 gives 400 by 562, as 561.5 rounds up. The lower limit of 1
  // keeps a tiny scale from asking for an empty image.
  const Integer w = std::max(1, static_cast<Integer>(std::lround(paper.cx * Scale)));
  const Integer h = std::max(1, static_cast<Integer>(std::lround(paper.cy * Scale)));
  // The page is drawn straight onto an image of its own, which the picture
  // then takes over: drawing through a bitmap's canvas would copy the
  // whole page for the drawing and again for the picture. Every page kept
  // is fresh memory, taken in huge pages.
  QImage image = NewLargeImage(w, h);
  if (image.isNull()) throw EOutOfMemory(u"Out of memory for the page picture");
  const TPageMargins& m = *p->GetPageMargins();
  // Margins are scaled as millimetres and then turned into pixels: a 10 mm top at scale 0.5 is 5
  // mm, or 19 pixels at 96 per inch. Right and bottom are measured back from the far edges.
  const TRect area{MmToScreenPixelX(m.GetLeft() * Scale), MmToScreenY(m.GetTop() * Scale),
                   w - MmToScreenPixelX(m.GetRight() * Scale), h - MmToScreenY(m.GetBottom() * Scale)};
  image.fill(Qt::white);
  bool failed = false;
  {
    // The device context lives in this inner block so that it is gone before the image is filled
    // again or handed to the bitmap.
    HDC dc = CreateDCOnImage(&image);
    if (!dc) throw EOutOfMemory(u"Out of memory for the page picture");
    TCanvas canvas;
    canvas.SetHandle(dc);
    struct TRelease {
      TCanvas& C;
      HDC DC;
      // Declared after canvas, so it is destroyed first: the canvas lets go of the handle, then
      // the context is deleted, also when drawing throws.
      ~TRelease() {
        C.SetHandle(nullptr);
        DeleteDC(DC);
      }
    } release{canvas, dc};
    // A page that cannot be laid out (margins wider than the paper, title
    // rows filling it) shows blank, as it would print nothing.
    try {
      FDocument->DrawPage(Page, &canvas, area, Scale);
    } catch (const Exception&) {
      failed = true;
    }
  }
  // Wipes what was drawn before the failure, so a half-finished page is not shown.
  if (failed) image.fill(Qt::white);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf32bit);
  bmp->SetImage(image);
  return bmp;
}

TBitmap* TfrmKelPreview::PagePicture(Integer Page) {
  TKelPrint* p = GetPrint(Page);
  if (!p) return nullptr;
  if (p->NeedsPagination()) FCache.Clear();
  // A new scale or print zoom makes a new key and so needs no clearing. Paper and margins are not
  // in the key, so changing them calls for InvalidatePages.
  return FCache.Get(TPreviewPageCache::Key(Page, Scale, p->GetPrintZoom()), [&] { return DrawPicture(Page); });
}

void TfrmKelPreview::UpdateScrollRanges(Integer W, Integer H) {
  const Integer pw = FPaintBox->GetWidth(), ph = FPaintBox->GetHeight();
  // The extra 20 pixels are room around the page. A page 800 wide in a box of 600 scrolls over
  // 220; one that fits gets 0, which disables the bar.
  HScrollBar->SetMax(W + 20 > pw ? W + 20 - pw : 0);
  VScrollBar->SetMax(H + 20 > ph ? H + 20 - ph : 0);
  HScrollBar->SetEnabled(HScrollBar->GetMax() != 0);
  VScrollBar->SetEnabled(VScrollBar->GetMax() != 0);
}

void TfrmKelPreview::UpdateButtons(Integer Page) {
  // PageWheel also relies on these states to decide whether it may turn the page. On a single page
  // all four are off.
  btnFirst->SetEnabled(PageCount >= 1 && Page != 1);
  btnPrior->SetEnabled(PageCount >= 1 && Page != 1);
  btnLast->SetEnabled(PageCount > 0 && Page != PageCount);
  btnNext->SetEnabled(PageCount > 0 && Page != PageCount);
}

void TfrmKelPreview::SetPageNo(Integer Page) {
  // Pages outside 1 to PageCount are ignored and the display stays as it was, so PageCount must be
  // up to date before the call.
  if (Page < 1 || Page > PageCount) return;
  // The destructor restores the cursor on each way out, the early return and exceptions included.
  struct TCursorBack {
    ~TCursorBack() {
      if (Screen) Screen->SetCursor(crDefault);
    }
  } cursorBack;
  if (Screen) Screen->SetCursor(crAppStart);
  // Painting is held off while offsets and sizes change, since moving the bars sets the paint box
  // offsets through their handlers and the old page would show at the new offsets.
  FPaintBox->FCanPaint = false;
  HScrollBar->SetPosition(0);
  VScrollBar->SetPosition(0);
  // Set directly as well, so the offsets are zero even if a bar already at 0 reports no change.
  FPaintBox->FOffx = FPaintBox->FOffy = 0;
  TKelPrint* p = GetPrint(Page);
  if (!p) {
    lblPage->SetCaption(String());
    FPaintBox->FCanPaint = true;
    return;
  }
  // While this is set, FirstPage, PriorPage, NextPage and LastPage do nothing, so a page turn
  // cannot start inside another. The guard below clears it even if drawing throws.
  Updating = true;
  struct TUpdatingOff {
    TfrmKelPreview* F;
    ~TUpdatingOff() {
      F->Updating = false;
      F->FPaintBox->FCanPaint = true;
    }
  } updatingOff{this};
  const TSize paper = PaperSize(p);
  const Integer w = static_cast<Integer>(std::lround(paper.cx * Scale));
  const Integer h = static_cast<Integer>(std::lround(paper.cy * Scale));
  // Kept for Resize, which recomputes the scroll ranges from them without setting the page again.
  FPaintBox->FViewWidth = w;
  FPaintBox->FViewHeight = h;
  UpdateScrollRanges(w, h);
  // The sizes and ranges now fit the new page, so painting is allowed again before the paint box
  // is given its number.
  FPaintBox->FCanPaint = true;
  FPaintBox->SetPageNo(Page);
  lblPage->SetCaption(PageCount < 1 ? String() : Format(SPageNo, {Page, PageCount}));
  const Integer small = VScrollBar->GetSmallChange();
  // A large step is one small step short of the visible height, so some of the page stays in view:
  // 600 high with a small step of 10 moves 590. A very low box still moves by the small step.
  VScrollBar->SetLargeChange(std::clamp(FPaintBox->GetClientHeight() - small, small, 32767));
  UpdateButtons(Page);
  FedtPage->SetText(IntToStr(Page));
}

void TfrmKelPreview::FirstPage() {
  if (!Updating && PageCount >= 1) SetPageNo(1);
}

void TfrmKelPreview::PriorPage() {
  if (!Updating && PageCount >= 1 && GetPageNo() > 1) SetPageNo(GetPageNo() - 1);
}

void TfrmKelPreview::NextPage() {
  if (!Updating && PageCount >= 1 && GetPageNo() < PageCount) SetPageNo(GetPageNo() + 1);
}

void TfrmKelPreview::LastPage() {
  if (!Updating && PageCount >= 1) SetPageNo(PageCount);
}

void TfrmKelPreview::GoPage() {
  const String text = Trim(FedtPage->GetText());
  if (text.empty()) return;
  // Text that is no number falls back to the current page, which is then set again and rewrites
  // the box. A number out of range, such as 12 of 5 pages, is ignored by SetPageNo and stays in
  // the box.
  SetPageNo(StrToIntDef(text, GetPageNo()));
}

TMenuItem* TfrmKelPreview::GetScaleItem(Integer Tag) const {
  for (TMenuItem* m : {N2001, N1501, N1001, N501, N101, N1, N2})
    if (m->GetTag() == Tag) return m;
  return nullptr;
}

TButton* TfrmKelPreview::GetButton(const char* Name) const {
  // Name must not be null. The comparison is case-sensitive, and an unknown name gives null.
  const std::string n = Name;
  const std::pair<const char*, TButton*> buttons[] = {
      {"btnZoom", btnZoom},   {"btnPrint", btnPrint}, {"btnPageSetup", btnPageSetup},
      {"btnFirst", btnFirst}, {"btnPrior", btnPrior}, {"btnNext", btnNext},
      {"btnLast", btnLast},   {"btnGo", btnGo},       {"btnExit", btnExit},
      {"PgUp", PgUp},         {"PgDown", PgDown}};
  for (const auto& [name, b] : buttons)
    if (n == name) return b;
  return nullptr;
}

void TfrmKelPreview::ScaleItemClick(TMenuItem* Item) {
  if (!Item) return;
  TKelPrint* p = GetPrint(GetPageNo());
  if (!p) {
    lblPage->SetCaption(String());
    return;
  }
  const TSize paper = PaperSize(p);
  double s;
  switch (Item->GetTag()) {
    // The 20 pixels match the room added in UpdateScrollRanges: an 800 wide paper in a 1620 box
    // gets scale 2, and 1600 + 20 just fits, so the horizontal bar stays off. A box under 20 gives
    // a negative scale, which the clamp lifts to 0.01.
    case 1: s = static_cast<double>(FPaintBox->GetWidth() - 20) / paper.cx; break;
    case 2: s = static_cast<double>(FPaintBox->GetHeight() - 20) / paper.cy; break;
    default: s = Item->GetTag() / 100.0; break;
  }
  // A window too small to fit the page still shows a speck of it, and no
  // scale makes a picture beyond the limits of an image.
  Scale = std::clamp(s, 0.01, 5.0);
  Item->SetChecked(true);
  // Setting the same page again applies the new scale to the view size and bars, and also scrolls
  // back to the top left.
  SetPageNo(GetPageNo());
}

void TfrmKelPreview::ZoomFlagClick() {
  // The cursor depends on whether the 100% item is ticked at the time of the call.
  if (btnZoomFlag->GetChecked()) FPaintBox->SetCursor(N1001->GetChecked() ? crZoomOut : crZoomIn);
  else FPaintBox->SetCursor(crDefault);
}

void TfrmKelPreview::ZoomSelect() {
  TKelPrint* p = GetPrint(GetPageNo());
  if (!p) return;
  String text = FZoomCombo->GetText();
  if (text.empty() || text.back() != u'%') {
    // A bare number is taken as per cent; anything else that reads as no
    // zoom shows the zoom in force again.
    text = StrToIntDef(text, 0) < 1 ? IntToStr(p->GetPrintZoom()) + u"%" : text + u"%";
    SetZoomText(text);
  }
  // What stands before the "%" must be a number: a typed "abc%" is the
  // user's mistake, reported as the conversion error it is. A zoom the
  // report cannot print at is refused by the report before any changes.
  text.pop_back();
  const Integer z = StrToInt(text);
  bool changed = false;
  ForEachReport([&](TKelPrint* R) {
    // Picking the zoom already in force changes nothing, so the user is not thrown back to page 1
    // by Repaginate.
    if (R->GetPrintZoom() == z) return;
    R->SetPrintZoom(z);
    R->Init();
    changed = true;
  });
  if (changed) Repaginate();
  if (FPaintBox->CanFocus()) {
    SetActiveControl(FPaintBox);
    FPaintBox->SetFocus();
  }
}

void TfrmKelPreview::PageWheel(Integer WheelDelta) {
  // With the small step of 10 a notch scrolls 30 pixels. SetPageNo resets the bars, so turning
  // back also arrives at the top of the page.
  const Integer pos = VScrollBar->GetPosition(), step = 3 * VScrollBar->GetSmallChange();
  if (WheelDelta > 0) {
    if (pos != 0) VScrollBar->SetPosition(pos - step);
    else if (btnPrior->GetEnabled()) PriorPage();
    return;
  }
  // A page just turned by the wheel ignores the notches that follow for a
  // moment, so that one flick does not run through the document.
  if (FWheeled) return;
  // On a page that fits the window the maximum and the position are both 0, so a single downward
  // notch turns the page. That is where the pause after a turn matters most.
  if (pos == VScrollBar->GetMax()) {
    if (btnNext->GetEnabled()) {
      NextPage();
      FWheeled = true;
      WheelTimer->SetEnabled(true);
    }
  } else {
    VScrollBar->SetPosition(pos + step);
  }
}

void TfrmKelPreview::PrintClick() {
  // Without a printer the print setting dialog still offers a PDF file.
  TKelPrint* p = GetPrint(GetPageNo());
  if (!p || !FDocument) return;
  TPreviewPrintChoice choice;
  choice.Copies = p->GetCopies();
  choice.Collate = p->GetCollate();
  choice.PrintPages = p->GetPrintPages();
  // Page numbers left on the report by an earlier print, a current-page print included, make the
  // dialog start from that range.
  if (!p->GetPageNumbers().empty()) {
    choice.Range = TPreviewPrintChoice::prPages;
    choice.Pages = p->GetPageNumbers();
  }
  auto paper = [](const TKelPrint* R) {
    return std::tuple{R->GetPageSize(), R->GetPageWidth(), R->GetPageHeight(), R->GetOrientation(), R->GetBin()};
  };
  // Taken before the dialog runs, as the dialog receives the report itself and may change its
  // paper.
  const auto paperBefore = paper(p);
  const TPreviewPrintDialog& dialog = PrintDialog();
  if (!(dialog ? dialog(p, choice) : PreviewPrintSetting(p, choice))) return;
  // The dialog may have put the report on other paper: its pages are
  // drawn again.
  const bool newPaper = paper(p) != paperBefore;
  // The current sheet is one page of one report: that report prints its
  // own number for it, and the others of a composite print nothing (a
  // reversed range selects no page).
  Integer local = 0;
  // For a single report the mapping is direct: sheet 5 gives the report itself and local page 5,
  // so its page numbers become "5".
  const TKelPrint* holder = FDocument->MapPage(GetPageNo(), local);
  ForEachReport([&](TKelPrint* R) {
    R->SetCollate(choice.Collate);
    R->SetCopies(std::max(1, choice.Copies));
    R->SetPrintPages(choice.PrintPages);
    switch (choice.Range) {
      case TPreviewPrintChoice::prAll: R->SetPageNumbers(String()); break;
      case TPreviewPrintChoice::prCurrentPage: R->SetPageNumbers(R == holder ? IntToStr(local) : u"2-1"); break;
      case TPreviewPrintChoice::prPages: R->SetPageNumbers(choice.Pages); break;
    }
  });
  FDocument->PrintReport();
  // A print that could not start, or failed, says why.
  auto* composite = dynamic_cast<TKelCompositePrint*>(FCompositeReport);
  // The composite's error comes first, then the single report's. With neither, the text is empty
  // and no message appears.
  const String error = composite ? composite->GetJobError() : FReport ? FReport->GetJobError() : String();
  if (!error.empty()) Application->MessageBox(error, SErrorCaption, MB_ICONERROR);
  if (newPaper) {
    InvalidatePages();
    Repaginate();
    return;
  }
  // The paper is the same, so the user stays on the current page; the count is read again because
  // the buttons depend on it.
  PageCount = GetPageCount();
  UpdateButtons(GetPageNo());
}

void TfrmKelPreview::PageSetupClick() {
  // The print command always offers the PDF file, whose paper is the
  // printer object's own: there is always a printer to set up.
  TKelPrint* p = GetPrint(GetPageNo());
  if (!p) return;
  TPreviewPageSetup setup;
  // The dialog starts from the values of the report on the current page, but an accepted set-up
  // goes to every report in the document.
  setup.PaperSize = p->GetPageSize();
  setup.PaperWidth = p->GetPageWidth();
  setup.PaperHeight = p->GetPageHeight();
  setup.Bin = p->GetBin();
  setup.Orientation = p->GetOrientation();
  const TPageMargins& m = *p->GetPageMargins();
  setup.Left = m.GetLeft();
  setup.Top = m.GetTop();
  setup.Right = m.GetRight();
  setup.Bottom = m.GetBottom();
  const TPreviewPageSetupDialog& dialog = PageSetupDialog();
  if (!(dialog ? dialog(p, setup) : PreviewPageSetup(p, setup))) return;
  ForEachReport([&](TKelPrint* R) {
    TPageMargins margins;
    // Starts from a copy of the report's own margins, so that whatever else the object holds
    // survives when the four sides are replaced.
    margins.Assign(R->GetPageMargins());
    margins.SetLeft(setup.Left);
    margins.SetTop(setup.Top);
    margins.SetRight(setup.Right);
    margins.SetBottom(setup.Bottom);
    R->SetPageMargins(&margins);
    R->SetOrientation(setup.Orientation);
    R->SetPageSize(setup.PaperSize);
    R->SetPageWidth(setup.PaperWidth);
    R->SetPageHeight(setup.PaperHeight);
    R->SetBin(setup.Bin);
    // These two calls come after all the values are in place, so they work from the complete
    // set-up and not a half-changed one.
    R->SettingPrinter();
    R->Init();
  });
  // The old pictures must go before page 1 is set again, since neither paper nor margins are part
  // of the cache key.
  InvalidatePages();
  Repaginate();
}

void TfrmKelPreview::DoShow() {
  TForm::DoShow();
  // The page wants all the room there is: the window opens maximised.
  if (QWidget* client = GetWindowWidget(GetHandle())) {
    QWidget* frame = client->window();
    frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
  }
  // SetPageNo below needs both this count, to accept page 1, and the layout, to work out the
  // scroll ranges from the paint box size.
  PageCount = GetPageCount();
  if (FDocument) FDocument->SetTerminated(false);
  LayoutControls();
  SetPageNo(1);
  FPaintBox->FShowing = false;
}

void TfrmKelPreview::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // Tells the document to stop; DoShow, SetReport and SetCompositeReport lift this again.
  if (FDocument) FDocument->SetTerminated(true);
  // Set after the base call, so it overrides what a close handler chose. The form is freed on
  // closing, and its pointer must not be used afterwards.
  Action = caFree;
}

void TfrmKelPreview::LayoutControls() {
  const Integer w = GetClientWidth(), h = GetClientHeight();
  // An 820 by 640 client area leaves 804 by 594 for the page. The vertical bar then ends at 591,
  // with the two buttons below it at 592 and 608. The lower limit of 0 keeps a tiny window from
  // giving negative sizes.
  const Integer areaH = std::max(0, h - kToolbarHeight - kBarSize), areaW = std::max(0, w - kBarSize);
  FPaintBox->SetBounds(0, kToolbarHeight, areaW, areaH);
  PgDown->SetBounds(areaW, kToolbarHeight + areaH - kBarSize, kBarSize, kBarSize);
  PgUp->SetBounds(areaW, kToolbarHeight + areaH - 2 * kBarSize, kBarSize, kBarSize);
  VScrollBar->SetBounds(areaW, kToolbarHeight, kBarSize, std::max(0, areaH - 2 * kBarSize - 1));
  lblPage->SetBounds(2, kToolbarHeight + areaH, kLabelWidth, kBarSize);
  HScrollBar->SetBounds(kLabelWidth + 4, kToolbarHeight + areaH, std::max(0, areaW - kLabelWidth - 4), kBarSize);
}

void TfrmKelPreview::Resize() {
  TForm::Resize();
  if (!FBuilt) return;
  LayoutControls();
  // With a fixed scale neither item is ticked: page, scale and picture stay, and the ranges alone
  // are recomputed from the stored view size.
  TMenuItem* fit = N1->GetChecked() ? N1 : N2->GetChecked() ? N2 : nullptr;
  if (fit && GetPrint(GetPageNo()) && PageCount > 0) {
    // The fit follows the window; the page is painted once, afterwards.
    ScaleItemClick(fit);
  } else {
    UpdateScrollRanges(FPaintBox->FViewWidth, FPaintBox->FViewHeight);
  }
}

}  // namespace kelbox

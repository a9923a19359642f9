// The balloon hint window and its component.
#include "platform/controls/BalloonHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Timers.h"

namespace kelbox {

namespace {

// The one timer id the hint uses on its window: HintNotify starts it, StopWait and the destructor
// kill it, and WMTimer passes ticks with other ids to the base class.
constexpr UINT_PTR kHideTimer = 1;

// Lines as a string list splits them: CR LF, CR or LF end a line, and a
// final line break adds no empty line.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> lines;
  size_t i = 0, n = Text.size();
  while (i < n) {
    size_t j = i;
    while (j < n && Text[j] != u'\r' && Text[j] != u'\n') ++j;
    lines.push_back(Text.substr(i, j - i));
    // CR and LF are skipped by two separate tests, so a CR LF pair counts as one break and a lone
    // CR or LF still counts.
    if (j < n && Text[j] == u'\r') ++j;
    if (j < n && Text[j] == u'\n') ++j;
    i = j;
  }
  return lines;
}

}  // namespace

// Watches the application's input while a timed hint waits. It never
// consumes anything: the input goes on to its target.
class TLumiHint::TInputWatch : public QObject {
 public:
  explicit TInputWatch(TLumiHint* Owner) : FOwner(Owner) { QCoreApplication::instance()->installEventFilter(this); }
  ~TInputWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }
  bool eventFilter(QObject* Target, QEvent* Event) override {
    // EndWait resets FWatch, which deletes this very object, so no member may be used after the
    // call; returning the constant is all that is left to do.
    if (FOwner->InputEndsWait(Target, Event)) FOwner->EndWait();
    return false;
  }

 private:
  TLumiHint* FOwner;
};

// ---------------------------------------------------------------- window

TLumiHint::TLumiHint(TComponent* AOwner) : THintWindow(AOwner), FGraphic(std::make_unique<TBitmap>()) {
  // The window is not a full rectangle and its canvas only copies a finished bitmap, so it must
  // not claim to cover its whole area.
  SetControlStyle(GetControlStyle() & ~csOpaque);
  SetVisible(false);
  FCanvas->GetBrush()->SetStyle(bsClear);
  FGraphic->SetOnChange([this](TObject* S) { GraphicChange(S); });
}

TLumiHint::~TLumiHint() {
  // The watch goes first, so no input can reach the hint while it is being taken apart.
  FWatch.reset();
  FWaiting = false;
  if (HandleAllocated()) {
    KillTimer(FHandle, kHideTimer);
    ShowWindow(FHandle, SW_HIDE);
  }
  // The handler captures this, so it is detached before the members are destroyed.
  FGraphic->SetOnChange(nullptr);
}

void TLumiHint::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // The shape is the region's: no border of the window's own.
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
}

void TLumiHint::SetDirection(THintDirection Value) {
  FDirection = Value;
  // Marks the direction as chosen here: from now on GetHintDirection prefers it to the one of the
  // TKelHint component.
  FModified = true;
}

void TLumiHint::SetGraphic(TBitmap* Value) { FGraphic->Assign(Value); }

void TLumiHint::GraphicChange(TObject*) {
  // Setting the transparent colour and flag below changes the bitmap again and can call back into
  // this handler; FUpdating cuts that off. It is reset on the exception path too, otherwise later
  // pictures would never get their transparency.
  if (FUpdating) return;
  FUpdating = true;
  try {
    if (FGraphic && !FGraphic->GetEmpty() && !FGraphic->GetTransparent()) {
      // The top left pixel is taken as the background colour. A bitmap that is already transparent
      // keeps the colour it came with.
      FGraphic->SetTransparentColor(FGraphic->GetCanvas()->GetPixel(0, 0));
      FGraphic->SetTransparent(true);
    }
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

// Only components owned directly by the main form are searched, and the first match wins. Without
// a main form or a match the result is nullptr, and the hint falls back on its own style, font and
// colours.
TKelHint* TLumiHint::FindKelHint() {
  TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
  if (!main) return nullptr;
  for (Integer i = 0; i < main->GetComponentCount(); ++i)
    if (auto* h = dynamic_cast<TKelHint*>(main->GetComponents(i))) return h;
  return nullptr;
}

TRect TLumiHint::GetWorkArea() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  QRect a = s->availableGeometry();
  // The edges are built from width and height because QRect::right() and bottom() name the last
  // pixel inside, while a TRect's Right and Bottom lie one past it.
  return Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

// ---------------------------------------------------------------- layout

TRect TLumiHint::MeasureHintText(TCanvas* Canvas, const String& Text, Integer GW, Integer GH, bool Balloon) {
  // Adds up line heights and takes the widest line, then adds the margins. With a 32 by 32 picture
  // and one line of 100 by 13, the line counts as 138 wide and the height rises to 32, so a
  // balloon measures 150 by 50 and a plain hint 150 by 40. An empty text without a picture still
  // gives a balloon of 50 by 35.
  Integer h = 0, w = 0;
  bool firstPending = true, gapAdded = false;
  for (const String& line : SplitLines(Text)) {
    Integer lw = Canvas->TextWidth(line);
    if (GW > 0) {
      // The first line that starts beside the picture makes room for it.
      if (firstPending && h <= GH) {
        lw += GW + 6;
        firstPending = false;
      }
      // The gap is added once, before the first line that starts within 10 pixels of the picture's
      // lower edge or below it. With a picture 32 high and lines of 13, the third line starts at
      // 26, and 26 + 10 reaches 32, so it moves down by 6.
      if (!gapAdded && h + 10 >= GH) {
        h += 6;
        gapAdded = true;
      }
    }
    h += Canvas->TextHeight(line);
    w = std::max(w, lw);
  }
  h = std::max(h, GH);
  if (Balloon) {
    h = std::max(h + 18, 35);
    w = std::max(w + 12, 50);
  } else {
    h += 8;
    w += 12;
  }
  return Rect(0, 0, w, h);
}

THintDirection TLumiHint::GetHintDirection(const TRect& Area, Integer W, Integer H, const TPoint& P, bool Balloon) {
  // Works with the area shrunk by 10 on each side, so a hint that would only just fit counts as
  // not fitting.
  TRect a = Rect(Area.Left + 10, Area.Top + 10, Area.Right - 10, Area.Bottom - 10);
  // A balloon needs 16 more pixels of height for its pointer; sideways the same 16 are taken off,
  // because the balloon reaches back over the point.
  Integer e = Balloon ? 16 : 0;
  bool above = H + e < P.Y - a.Top;
  bool below = H + e < a.Bottom - P.Y;
  bool left = W - e <= P.X - a.Left;
  bool right = P.X + W - e < a.Right;
  // FKelHint must already be current here; ActivateHintPos looks it up before it places the hint.
  THintDirection pref = FKelHint && !FModified ? FKelHint->GetDirection() : FDirection;
  bool up = pref == hdUpLeft || pref == hdUpRight;
  bool toRight = pref == hdUpRight || pref == hdDownRight;
  if ((up ? above : below) && (toRight ? right : left)) return pref;
  // Above when there is room there, else below whatever room it has.
  if (above) return right ? hdUpRight : hdUpLeft;
  // With the area's right edge at 1920, P.X at 1900 and a balloon 150 wide, right fails (1900 +
  // 150 - 16 is not below 1910), so the hint goes to the left, without a test whether the left has
  // room.
  return right ? hdDownRight : hdDownLeft;
}

TLumiHint::TPlacement TLumiHint::PlaceHint(Integer W, Integer H, const TPoint& HintPos, bool Balloon,
                                           Integer CursorMargin) {
  // Returns the body in Rect and the whole window, pointer included, in Window, both in screen
  // coordinates. For a balloon of 150 by 50 at (100, 100) with a margin of 20 and hdDownRight,
  // Rect is (84, 130, 234, 180), the tip P2 is (100, 114) and Window starts at 114. Nothing is
  // clamped to the screen here; ActivateHintPos does that last.
  TPlacement p;
  const TPoint P = HintPos;
  const Integer c = CursorMargin;
  p.Direction = GetHintDirection(GetWorkArea(), W, H, P, Balloon);
  Integer l = 0, t = 0;
  if (Balloon) {
    switch (p.Direction) {
      case hdUpLeft:
        l = P.X - W + 5;
        t = P.Y - 6 - H - c;
        break;
      case hdUpRight:
        l = P.X - 25;
        t = P.Y - 6 - H - c;
        break;
      case hdDownLeft:
        l = P.X - W + 16;
        t = P.Y + c + 10;
        break;
      case hdDownRight:
        l = P.X - 16;
        t = P.Y + c + 10;
        break;
    }
  } else {
    switch (p.Direction) {
      case hdUpLeft:
        l = P.X - W - 10;
        t = P.Y - 15 - H;
        break;
      case hdUpRight:
        l = P.X - 10;
        t = P.Y - 15 - H;
        break;
      case hdDownLeft:
        l = P.X - W;
        t = P.Y + c;
        break;
      case hdDownRight:
        l = P.X;
        t = P.Y + c;
        break;
    }
  }
  const TRect r = Rect(l, t, l + W, t + H);
  p.Rect = r;
  p.Window = r;
  // A plain hint has no pointer, so Window stays equal to Rect.
  if (!Balloon) return p;
  // The pointer: its two ends on the balloon's edge and its tip outside.
  switch (p.Direction) {
    case hdUpLeft:
      p.P1 = {r.Right - 16, r.Bottom - 1};
      p.P2 = {r.Right - 16, r.Bottom + 15};
      p.P3 = {r.Right - 33, r.Bottom - 2};
      // The window must grow by the pointer's height, since the bitmap is sized from it and would
      // cut the pointer off.
      p.Window.Bottom = r.Bottom + 16;
      break;
    case hdUpRight:
      p.P1 = {r.Left + 16, r.Bottom - 1};
      p.P2 = {r.Left + 16, r.Bottom + 16};
      p.P3 = {r.Left + 33, r.Bottom - 1};
      p.Window.Bottom = r.Bottom + 16;
      break;
    case hdDownLeft:
      p.P1 = {r.Right - 16, r.Top};
      p.P2 = {r.Right - 16, r.Top - 16};
      p.P3 = {r.Right - 33, r.Top + 1};
      p.Window.Top = r.Top - 16;
      break;
    case hdDownRight:
      p.P1 = {r.Left + 16, r.Top};
      p.P2 = {r.Left + 16, r.Top - 16};
      p.P3 = {r.Left + 33, r.Top + 1};
      p.Window.Top = r.Top - 16;
      break;
  }
  return p;
}

TRect TLumiHint::GetTextRect(TCanvas* Canvas, const String& Text, const TRect& ARect, TAlignment HAlign,
                             TVAlignMent VAlign) {
  // Finds the box the text fills inside ARect; drawBlock then aligns each line within that box.
  Integer bw = 0, bh = 0;
  for (const String& line : SplitLines(Text)) {
    if (line.empty()) continue;
    bw = std::max(bw, Canvas->TextWidth(line));
    bh += Canvas->TextHeight(line);
  }
  Integer left = ARect.Left, top = ARect.Top;
  switch (HAlign) {
    case taLeftJustify: left = ARect.Left; break;
    case taRightJustify: left = ARect.Right - bw; break;
    // Text wider than the rectangle starts at its left edge instead of sticking out on both sides:
    // in a width of 100, a block of 60 starts at 20 and one of 140 at 0. Vertical centring follows
    // the same rule.
    case taCenter: left = ARect.Left + std::max(0, (ARect.Right - ARect.Left - bw) / 2); break;
  }
  switch (VAlign) {
    case TVAlignMent::vtaTopJustify: top = ARect.Top + 3; break;
    case TVAlignMent::vtaBottomJustify: top = ARect.Bottom - bh - 1; break;
    case TVAlignMent::vtaCenter: top = ARect.Top + std::max(0, (ARect.Bottom - ARect.Top - bh) / 2); break;
  }
  return Rect(left, top, left + bw, top + bh);
}

void TLumiHint::DrawHintText(TCanvas* Canvas, const TRect& ARect, const String& Text, bool Balloon) {
  TAlignment align = FKelHint ? FKelHint->GetAlignment() : FAlignment;
  std::vector<String> lines = SplitLines(Text);
  // The 6 pixels left free on either side are the 12 that MeasureHintText added to the width.
  // Lines are clipped to this rectangle.
  const TRect r = Rect(ARect.Left + 6, ARect.Top, ARect.Right - 6, ARect.Bottom);
  auto drawBlock = [&](const TRect& b, size_t from, size_t to) {
    Integer y = b.Top;
    for (size_t i = from; i < to; ++i) {
      Integer lw = Canvas->TextWidth(lines[i]);
      Integer x = align == taRightJustify ? b.Right - lw
                  : align == taCenter     ? b.Left + (b.Right - b.Left - lw) / 2
                                          : b.Left;
      Canvas->TextRect(r, x, y, lines[i]);
      y += Canvas->TextHeight(lines[i]);
    }
  };
  auto join = [&](size_t from, size_t to) {
    String s;
    for (size_t i = from; i < to; ++i) s += lines[i] + (i + 1 < to ? u"\r\n" : u"");
    return s;
  };
  if (!FGraphic || FGraphic->GetWidth() <= 0 || FGraphic->GetHeight() <= 0) {
    drawBlock(GetTextRect(Canvas, Text, r, align, TVAlignMent::vtaCenter), 0, lines.size());
    return;
  }
  Canvas->Draw(r.Left, r.Top + 6, FGraphic.get());
  const Integer m = Balloon ? 10 : 5;
  Integer y = m;
  // The first block: the lines that start beside the picture. Its text
  // rectangle is measured with the line that no longer fits, as the
  // layout always had it.
  size_t first = lines.size();
  String s;
  for (size_t i = 0; i < lines.size(); ++i) {
    s += lines[i] + u"\r\n";
    // Tests where the line starts, not where it ends. In a balloon with a picture 32 high and
    // lines of 13, the lines start at 10, 23 and 36, so two stand beside the picture and the
    // third, index 2, opens the block below.
    if (FGraphic->GetHeight() <= y) {
      // Drops the closing CR LF just appended.
      s.resize(s.size() - 2);
      first = i;
      y += Canvas->TextHeight(lines[i]);
      break;
    }
    y += Canvas->TextHeight(lines[i]);
  }
  TRect b = GetTextRect(Canvas, s, Rect(r.Left + FGraphic->GetWidth() + 6, r.Top + m, r.Right, r.Top + y), align,
                        TVAlignMent::vtaTopJustify);
  drawBlock(b, 0, first);
  if (first >= lines.size()) return;
  // The height is summed again because y also contains the line that moved below the picture. With
  // two lines of 13 above, y2 is 32 and the second rectangle starts at r.Top + 38.
  Integer y2 = 6;
  for (size_t i = 0; i < first; ++i) y2 += Canvas->TextHeight(lines[i]);
  b = GetTextRect(Canvas, join(first, lines.size()), Rect(r.Left, r.Top + y2 + 6, r.Right, r.Bottom), align,
                  TVAlignMent::vtaTopJustify);
  drawBlock(b, first, lines.size());
}

// Builds the region from vertical runs, column by column, of pixels that differ from Key. In a
// column of five rows K K A A K, where K is the key, the run starts at 2 and gives a rectangle 2
// high. A missing or empty image gives an empty region.
HRGN TLumiHint::RegionFromImage(TBitmap* Image, COLORREF Key) {
  QRegion region;
  if (Image && !Image->GetEmpty()) {
    const QImage img = Image->GetImage().convertToFormat(QImage::Format_RGB32);
    // COLORREF keeps red in the low byte and QRgb in the high one, so the colour is rebuilt part
    // by part. The mask drops the alpha that qRgb sets.
    const QRgb key = qRgb(GetRValue(Key), GetGValue(Key), GetBValue(Key)) & 0xFFFFFF;
    // The last row is never scanned; ActivateHintPos makes its bitmap one row taller than the
    // window to allow for that.
    const int w = img.width(), last = img.height() - 1;
    for (int x = 0; x < w; ++x) {
      int y = 0;
      while (y < last) {
        if ((img.pixel(x, y) & 0xFFFFFF) == key) {
          ++y;
          continue;
        }
        int top = y;
        while (y < last && (img.pixel(x, y) & 0xFFFFFF) != key) ++y;
        region += QRect(x, top, 1, y - top);
      }
    }
  }
  return CreateRgnFromQRegion(region);
}

// ---------------------------------------------------------------- activation

void TLumiHint::ActivateHint(const TRect& Rect, const String& AHint) {
  (void)Rect;
  // The rectangle the application worked out is not used: the hint is placed from the pointer's
  // position now. A pause of 0 starts no wait here; the application's own hide timer ends such a
  // hint.
  TPoint p;
  GetCursorPos(&p);
  ActivateHintPos(AHint, p, 0);
}

// Draws the whole hint into FTempBmp, cuts the window's region from that picture, then moves and
// shows the window. The order matters: the layout needs the font and graphic, and the region needs
// the finished drawing, event handlers included. HidePause is in milliseconds; 0 or less means the
// hint does not time itself.
void TLumiHint::ActivateHintPos(const String& AHint, const TPoint& HintPos, Integer HidePause) {
  // A wait of an earlier hint ends with it: the new hint has its own.
  StopWait();
  if (FTempBmp) FTempBmp->SetSize(0, 0);
  else FTempBmp = std::make_unique<TBitmap>();
  TCanvas* ic = FTempBmp->GetCanvas();
  // Looked up again for each activation, so a component added or removed since the last hint is
  // noticed.
  FKelHint = FindKelHint();
  THintStyle style;
  if (!FKelHint) {
    style = FHintStyle;
    TFont f;
    f.SetName(u"Tahoma");
    f.SetSize(8);
    f.SetColor(clBlack);
    ic->SetFont(f);
  } else {
    style = FKelHint->GetHintStyle();
    FGraphic->Assign(FKelHint->GetGraphic());
    ic->SetFont(*FKelHint->GetFont());
  }
  // The canvas of the window keeps the font while the bitmap is resized; it is copied back before
  // the text is drawn.
  FCanvas->SetFont(*ic->GetFont());
  // With hsAuto only the hint text itself decides: a CR LF in it makes a balloon, a title added
  // below does not.
  const bool balloon = style == hsLumiHint || (style == hsAuto && AHint.find(u"\r\n") != String::npos);
  FCaption = AHint;
  if (FKelHint && !FKelHint->GetTitle().empty()) FCaption = FKelHint->GetTitle() + u"\r\n" + AHint;
  Integer gw = 0, gh = 0;
  if (FGraphic->GetWidth() > 0 && FGraphic->GetHeight() > 0) {
    gw = FGraphic->GetWidth();
    gh = FGraphic->GetHeight();
  }
  TRect r = MeasureHintText(ic, FCaption, gw, gh, balloon);
  const Integer margin = CursorMarginBelowHotSpot();
  TPlacement pl = PlaceHint(r.Width(), r.Height(), HintPos, balloon, margin);
  r = pl.Rect;
  if (FKelHint && FKelHint->GetOnMeasureRect()) {
    FKelHint->GetOnMeasureRect()(FKelHint, r, FCaption);
    // The handler can change the size, but not the place: the position is worked out again from
    // HintPos, and the direction may change with the new size.
    pl = PlaceHint(r.Width(), r.Height(), HintPos, balloon, margin);
    r = pl.Rect;
  }
  TRect wr = pl.Window;
  // From here on everything is relative to the window's corner. A window at (84, 114) with its
  // body at (84, 130, 234, 180) gives a body of (0, 16, 150, 66) and a tip at (16, 0).
  auto rel = [&](TPoint p) { return TPoint{p.X - wr.Left, p.Y - wr.Top}; };
  TPoint pts[3] = {rel(pl.P1), rel(pl.P2), rel(pl.P3)};
  r = Rect(r.Left - wr.Left, r.Top - wr.Top, r.Right - wr.Left, r.Bottom - wr.Top);
  // The extra row is the one RegionFromImage leaves out.
  FTempBmp->SetSize(wr.Width(), wr.Height() + 1);
  ic = FTempBmp->GetCanvas();

  // The key colour is the border colour nudged, so no drawn pixel has it.
  const TColor bc = FKelHint ? FKelHint->GetBorderColor() : clBlack;
  const TColor bg = FKelHint ? FKelHint->GetBackColor() : clInfoBk;
  const COLORREF b = ColorToRGB(bc);
  const COLORREF key =
      RGB(static_cast<uint8_t>((GetRValue(b) + 1) % 256), static_cast<uint8_t>((GetGValue(b) + 2) % 256),
          static_cast<uint8_t>((GetBValue(b) + 3) % 256));
  ic->GetBrush()->SetStyle(bsSolid);
  ic->GetBrush()->SetColor(static_cast<TColor>(key));
  ic->FillRect(Rect(0, 0, FTempBmp->GetWidth(), FTempBmp->GetHeight()));
  ic->GetBrush()->SetColor(bg);
  ic->GetPen()->SetColor(bc);
  if (balloon) {
    ic->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 15, 20);
    HRGN tri = CreatePolygonRgn(pts, 3, WINDING);
    FillRgn(ic->GetHandle(), tri, ic->GetBrush()->GetHandle());
    DeleteObject(tri);
    // No edge along the balloon: the border opens where the pointer joins.
    ic->MoveTo(pts[0].X, pts[0].Y);
    ic->LineTo(pts[1].X, pts[1].Y);
    ic->LineTo(pts[2].X, pts[2].Y);
  } else {
    ic->Rectangle(r);
    // Draws over the left and top edges in a second colour; the right and bottom edges keep the
    // border colour.
    ic->GetPen()->SetColor(static_cast<TColor>(RGB(212, 208, 200)));
    ic->MoveTo(r.Left, r.Bottom - 1);
    ic->LineTo(r.Left, r.Top);
    ic->LineTo(r.Right - 1, r.Top);
  }
  // A clear brush lets the text be drawn without filling the background behind it.
  ic->GetBrush()->SetStyle(bsClear);
  ic->SetFont(*FCanvas->GetFont());
  if (FKelHint && FKelHint->GetOnBeforeHint()) FKelHint->GetOnBeforeHint()(FKelHint, r, FCaption);
  // An owner-draw handler replaces the text and the picture, but the background and border are
  // already there.
  if (FKelHint && FKelHint->GetOnOwnerDraw()) FKelHint->GetOnOwnerDraw()(FKelHint, ic, r, FCaption);
  else DrawHintText(ic, r, FCaption, balloon);

  const COLORREF corner = ColorToRGB(ic->GetPixel(0, 0));
  // On a balloon the top left pixel lies outside the rounded shape and still has the key colour,
  // so matching it cuts the surroundings away. On a plain hint that pixel belongs to the frame, so
  // a value one lower is used to keep the frame in the region.
  const COLORREF regionKey = balloon ? corner : corner - 1;
  // As in Win32, SetWindowRgn takes the region over, so it is not deleted here as tri was.
  SetWindowRgn(GetHandle(), RegionFromImage(FTempBmp.get(), regionKey), 1);

  // Inside the work area, without changing the size.
  const TRect area = GetWorkArea();
  Integer dx = 0, dy = 0;
  if (wr.Left < area.Left) dx = area.Left - wr.Left;
  if (wr.Top < area.Top) dy = area.Top - wr.Top;
  // The right and bottom tests come last and win: a hint larger than the area ends flush with its
  // right or bottom edge. A right edge of 1950 against 1920 gives dx = -30.
  if (wr.Right + dx > area.Right) dx = area.Right - wr.Right;
  if (wr.Bottom + dy > area.Bottom) dy = area.Bottom - wr.Bottom;
  wr = Rect(wr.Left + dx, wr.Top + dy, wr.Right + dx, wr.Bottom + dy);
  SetWindowPos(GetHandle(), HWND_TOPMOST(), wr.Left, wr.Top, wr.Width(), wr.Height(), SWP_NOACTIVATE);
  ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
  Invalidate();
  if (HidePause > 0) {
    FWaitPos = HintPos;
    // The wait starts from a posted message, once the window is shown; HintNotify reads FWaitPos
    // then, so it is set first.
    PostMessage(GetHandle(), WM_LUMIHINTNOTIFY, static_cast<WPARAM>(HidePause), 0);
  }
}

void TLumiHint::Paint() {
  // Repainting only copies the finished bitmap, so the layout and the component's events run once
  // per activation.
  if (FTempBmp && !FTempBmp->GetEmpty()) FCanvas->Draw(0, 0, FTempBmp.get());
}

void TLumiHint::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_LUMIHINTNOTIFY) {
    HintNotify(Message);
    return;
  }
  THintWindow::Dispatch(Message);
}

// ---------------------------------------------------------------- the wait

TControl* TLumiHint::ControlAt(const TPoint& ScreenPos) {
  TWinControl* w = FindControl(WindowFromPoint(ScreenPos));
  // The hint's own window is returned as it is, without looking for controls inside it.
  if (!w || w == this) return w;
  TControl* inner = w->ControlAtPos(w->ScreenToClient(ScreenPos), true);
  return inner ? inner : w;
}

void TLumiHint::HintNotify(TMessage& Message) {
  // A hint hidden or replaced before its wait began does not wait.
  if (!IsWindowVisible(GetHandle())) return;
  FWaitTarget = ControlAt(FWaitPos);
  // A second timed activation restarts the one wait, it never nests.
  SetTimer(GetHandle(), kHideTimer, static_cast<UINT>(Message.WParam), nullptr);
  FWaiting = true;
  if (!FWatch) FWatch = std::make_unique<TInputWatch>(this);
}

bool TLumiHint::InputEndsWait(QObject* Target, QEvent* Event) {
  // The filter sits on the application and sees events for objects of every kind; only those sent
  // to widgets count.
  if (!FWaiting || !Target || !Target->isWidgetType()) return false;
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: return true;
    case QEvent::MouseMove: {
      // Moving within the control the hint is for keeps it.
      QPoint g = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
      // The two controls are only compared, so FWaitTarget is never dereferenced here.
      return ControlAt(TPoint{g.x(), g.y()}) != FWaitTarget;
    }
    default: return false;
  }
}

// Ends the wait silently: the window stays as it is and FOnCancelHint is not called, which is what
// a new activation needs.
void TLumiHint::StopWait() {
  FWaiting = false;
  FWatch.reset();
  if (HandleAllocated()) KillTimer(FHandle, kHideTimer);
}

void TLumiHint::EndWait() {
  if (!FWaiting) return;
  // Stopping first clears FWaiting, so events caused by hiding the window cannot end the same wait
  // twice. The handler therefore runs once per wait, and last, when the hint is already gone.
  StopWait();
  HideWindow();
  if (FOnCancelHint) FOnCancelHint(this);
}

void TLumiHint::HideWindow() {
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
}

void TLumiHint::WMTimer(TWMTimer& Message) {
  // A tick that arrives after the wait has ended is treated like any other timer message.
  if (Message.TimerID() == kHideTimer && FWaiting) {
    EndWait();
    return;
  }
  THintWindow::WMTimer(Message);
}

void TLumiHint::CancelHint() {
  // Hiding is unconditional, because hints shown through the application have no wait and EndWait
  // would return at once for them. FOnCancelHint is therefore called only for a timed hint that is
  // still waiting.
  HideWindow();
  EndWait();
}

// ---------------------------------------------------------------- component

TKelHint::TKelHint(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FGraphic(std::make_unique<TBitmap>()) {
  // Set before the font's change handler is attached, so this does not re-create the hint window.
  FFont->SetColor(clBlack);
  FGraphic->SetOnChange([this](TObject* S) { GraphicChange(S); });
  // A change of the font in place is the font-changed notification.
  FFont->SetOnChange([this](TObject*) { FontChanged(); });
  if (!HasState(csDesigning)) TakeOverHints();
}

TKelHint::~TKelHint() {
  // Both handlers capture this; a late font change would otherwise re-create the hint window from
  // a component being destroyed.
  FFont->SetOnChange(nullptr);
  FGraphic->SetOnChange(nullptr);
}

void TKelHint::Loaded() {
  if (HasState(csDesigning)) return;
  TComponent::Loaded();
  TakeOverHints();
}

void TKelHint::TakeOverHints() {
  // The class must be set before the window is re-created, since the application asks for it at
  // that moment, and the font can only go to the window that results.
  SetHintWindowClass([](TComponent* Owner) -> THintWindow* { return new TLumiHint(Owner); });
  RecreateHintWindow();
  UpdateFont();
}

void TKelHint::RecreateHintWindow() {
  if (!Application) return;
  // Switching twice leaves ShowHint as it was. When it is on, the first call frees the old window
  // and the second makes one of the current class; when it is off, a window is made and freed
  // again.
  Application->SetShowHint(!Application->GetShowHint());
  Application->SetShowHint(!Application->GetShowHint());
}

void TKelHint::FontChanged() {
  RecreateHintWindow();
  UpdateFont();
}

void TKelHint::SetFont(const TFont& Value) {
  // Assign fires the font's change, which re-creates and updates.
  FFont->Assign(Value);
}

void TKelHint::SetGraphic(TBitmap* Value) { FGraphic->Assign(Value); }

void TKelHint::GraphicChange(TObject*) {
  if (!FGraphic || FGraphic->GetEmpty() || FGraphic->GetTransparent()) return;
  FGraphic->SetTransparentColor(FGraphic->GetCanvas()->GetPixel(0, 0));
  FGraphic->SetTransparent(true);
}

// Copies the font to the first TLumiHint the application owns. Without one, as when hints are off,
// nothing happens; ActivateHintPos takes the component's font again anyway.
void TKelHint::UpdateFont() {
  if (!Application) return;
  for (Integer i = 0; i < Application->GetComponentCount(); ++i)
    if (auto* h = dynamic_cast<TLumiHint*>(Application->GetComponents(i))) {
      h->GetCanvas()->SetFont(*FFont);
      return;
    }
}

}  // namespace kelbox

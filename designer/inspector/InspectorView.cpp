// The visible half of the inspector: construction, row geometry and
// painting, pixel scrolling, the current row and the mouse on the rows.
#include <algorithm>

#include "designer/inspector/Inspector.h"
#include "designer/inspector/InspectorButton.h"
#include "designer/inspector/PopupListBox.h"
#include "designer/inspector/ScopedFlag.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox {

namespace {

// The right and bottom edges lie outside: a box from 3 to 12 takes x from 3 to 11.
bool InspectorPtInRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

void TPaintBox::Paint() {
  if (FOnPaint) FOnPaint(this);
}

TInspector::TInspector(TComponent* AOwner)
    : TCustomControl(AOwner),
      FItems(std::make_unique<TStringList>()),
      FDisplayItems(std::make_unique<TStringList>()),
      bmpExpand(std::make_unique<TBitmap>()),
      bmpClose(std::make_unique<TBitmap>()),
      FLineBmp(std::make_unique<TBitmap>()),
      bmpLine(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 200, 300);
  FControlStyle |= csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks;
  FControlStyle &= ~csSetCaption;
  FTabStop = true;

  Edit1 = new TEditex(this);
  Edit1->SetParent(this);
  Edit1->SetBorderStyle(bsNone);
  Edit1->SetVisible(false);
  Edit1->SetOnDblClick([this](TObject*) { Edit1DblClick(); });
  Edit1->SetOnKeyDown([this](TObject*, Word& Key, TShiftState Shift) { Edit1KeyDown(Key, Shift); });
  Edit1->SetOnKeyPress([this](TObject*, Char& Key) { Edit1KeyPress(Key); });
  Edit1->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, Integer, Integer) { Edit1MouseDown(); });
  Edit1->SetOnExit([this](TObject*) { OnEdit1Exit(); });
  // The wheel over the editor is passed on, so the rows scroll there just as they do beside it.
  Edit1->SetOnMouseWheelDown([this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
    MouseWheelDown(Sender, Shift, MousePos, Handled);
  });
  Edit1->SetOnMouseWheelUp([this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
    MouseWheelUp(Sender, Shift, MousePos, Handled);
  });

  EditBtn = new TInspectorButton(this, u"Dot");
  EditBtn->SetParent(this);
  EditBtn->SetVisible(false);
  EditBtn->SetOnClick([this](TObject*) { EditBtnClick(); });
  ComboBtn = new TInspectorButton(this, u"DropDownArrow");
  ComboBtn->SetParent(this);
  ComboBtn->SetVisible(false);
  // The list reacts to the press of the left button and does not wait for a click.
  ComboBtn->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
    if (Button == mbLeft) ComboBtnMouseDown();
  });

  bmpLine->LoadFromResourceName(u"Line");
  bmpExpand->LoadFromResourceName(u"Expand");
  bmpClose->LoadFromResourceName(u"Close");

  // The list has no owner; the unique_ptr alone holds it, and the destructor resets it by hand to
  // fix the order.
  LB1 = std::make_unique<TPopupListBox>(nullptr);
  LB1->SetFont(*GetFont());
  LB1->SetVisible(false);
  LB1->SetOnClick([this](TObject*) { LB1Click(); });
  DefHeight = GetHeight();
}

TInspector::~TInspector() {
  // The parts go first, while the rows they call back into still exist;
  // nothing is committed on the way out.
  BusyFlag = true;
  // This makes SetItemValue return at once, while BusyFlag does the same for Deactivate and Paint.
  // Events raised as the parts are destroyed therefore reach neither the rows nor the owner's
  // handler.
  HideProperties = true;
  FOnModify = nullptr;
  delete Edit1;
  Edit1 = nullptr;
  delete EditBtn;
  EditBtn = nullptr;
  delete ComboBtn;
  ComboBtn = nullptr;
  LB1.reset();
  for (Integer i = 0; i < GetCount(); ++i) delete GetProp(i);
  FItems->Clear();
  FDisplayItems->Clear();
}

TControl* TInspector::GetEditPanel() const { return EditBtn; }
TControl* TInspector::GetComboPanel() const { return ComboBtn; }

void TInspector::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The window's own scroll bar holds the scroll position, which Position, SetPosition and
  // UpdateScrollRange read and write through the handle.
  Params.Style |= WS_TABSTOP | WS_VSCROLL;
  Params.WindowClassStyle |= CS_DBLCLKS;
  // A sunken client edge in place of a flat border.
  Params.Style &= ~static_cast<DWORD>(WS_BORDER);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TInspector::CreateWnd() {
  TCustomControl::CreateWnd();
  // The window comes with its scroll bar, so its client area is narrower
  // than the bounds the current row was placed by: a resize places the
  // editor and its buttons again.
  Resize();
}

void TInspector::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ACTIVATE:
      if (Edit1->GetEnabled() && Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
      break;
    // A pending edit is committed when the form loses activation. The message goes on to the base
    // class in either case.
    case CM_DEACTIVATE: Deactivate(); break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TInspector::CMShowingChanged(TMessage& Message) {
  TCustomControl::CMShowingChanged(Message);
  BuildLineBmp();
  // Must come before UpdateScrollRange, which returns without doing anything while FCreating is
  // set.
  FCreating = false;
  // Also when it is hidden: rows added while the control was being made
  // (a page built before its window was shown) get their range now, since
  // a page behind another tab is not told again when its tab is chosen.
  UpdateScrollRange();
}

void TInspector::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  BuildLineBmp();
  CalViewRegion();
  UpdateScrollRange();
  Invalidate();
}

void TInspector::Resize() {
  // Selecting the same row again places the editor for the new width. It also commits a modified
  // text first, so a resize or a moved splitter ends an edit in progress.
  SetItemIndex(FItemIndex);
  Invalidate();
  TCustomControl::Resize();
}

void TInspector::BuildLineBmp() {
  // The strip is as wide as the client area and one pixel high; DrawOneLine draws it as the bottom
  // line of rows that are not current. The lower bound keeps the bitmap from having no width while
  // the control has none.
  const Integer w = std::max<Integer>(1, GetClientWidth());
  FLineBmp->SetSize(w, 1);
  TCanvas* c = FLineBmp->GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, w, 1});
  // A width of at least 1 makes the loop below advance. With a tile of 8 and a client width of 200
  // it copies the pattern 25 times.
  const Integer tile = std::max<Integer>(1, bmpLine->GetWidth());
  const TColor key = bmpLine->GetCanvas()->GetPixel(1, 0);
  for (Integer x = 0; x < w; x += tile) c->BrushCopy(Bounds(x, 0, tile, 1), bmpLine.get(), Bounds(0, 0, tile, 1), key);
}

void TInspector::SetSplitterPos(Integer Value) {
  // Any place, also beyond the right edge: the value column then only
  // comes back when the splitter is set again.
  if (Value == w1) return;
  w1 = Value;
  Resize();
}

// ---- scrolling

Integer TInspector::GetRang(TScrollBarKind Kind) {
  if (!HandleAllocated()) return 0;
  int lo = 0, hi = 0;
  GetScrollRange(FHandle, Kind == sbVertical ? SB_VERT : SB_HORZ, &lo, &hi);
  return hi;
}

Integer TInspector::Position(TScrollBarKind Kind) {
  if (!HandleAllocated()) return 0;
  return GetScrollPos(FHandle, Kind == sbVertical ? SB_VERT : SB_HORZ);
}

// Moves only the bar, limited to its range. The rows stay where they are until ScrollMessage takes
// the position over into FTopOff.
void TInspector::SetPosition(Integer Value, TScrollBarKind Kind) {
  if (!HandleAllocated()) return;
  Value = std::clamp<Integer>(Value, 0, std::max<Integer>(0, GetRang(Kind)));
  SetScrollPos(FHandle, Kind == sbVertical ? SB_VERT : SB_HORZ, Value, true);
}

void TInspector::UpdateScrollRange() {
  if (FCreating || FShowCelling || !HandleAllocated()) return;
  TScopedFlag updating(FUpdateScroll, true);
  // The range is in pixels, not rows: 30 rows of 18 pixels in a client height of 300 give 540 -
  // 300 = 240. It is 0 when all rows fit.
  const Integer range = std::max<Integer>(0, GetCount() * FRowHeight - GetClientHeight());
  SetScrollRange(FHandle, SB_VERT, 0, range, true);
  // Rows that went away may leave the view scrolled past the new end.
  const Integer pos = std::min<Integer>(GetScrollPos(FHandle, SB_VERT), range);
  SetScrollPos(FHandle, SB_VERT, pos, true);
  // FTopOff is the negated scroll position. If the view stood at 240 and the range shrinks to 60,
  // it becomes -60, and the editor has to move along with its row.
  if (FTopOff != -pos) {
    FTopOff = -pos;
    PlaceEditorParts();
    Invalidate();
  }
  FShowH = range > 0;
  CalViewRegion();
}

void TInspector::CalViewRegion() {
  const Integer n = GetCount();
  // Besides the empty list this keeps a row height of zero out of the divisions below.
  if (n == 0 || FRowHeight <= 0) {
    FTopIndex = FBottomIndex = 0;
    return;
  }
  // Row i spans FTopOff + i*h .. FTopOff + (i+1)*h.
  FTopIndex = std::clamp<Integer>(-FTopOff / FRowHeight, 0, n - 1);
  const Integer bottom = std::max<Integer>(0, GetClientHeight() - 1);
  // With FTopOff at -50, rows of 18 pixels and a client height of 300, the first row is 50 / 18 =
  // 2 and the last is (299 + 50) / 18 = 19. Rows seen only in part are included.
  FBottomIndex = std::clamp<Integer>((bottom - FTopOff) / FRowHeight, 0, n - 1);
}

// Turns a scroll request into a new FTopOff and moves the editor with it. False means the request
// was not taken, and WMVScroll then hands the message to the base class.
bool TInspector::ScrollMessage(TWMScroll& Msg) {
  if (!HandleAllocated()) return false;
  const Integer range = GetRang(sbVertical);
  Integer pos = Position(sbVertical);
  const Integer line = FRowHeight > 0 ? FRowHeight : 18;
  // A page is 18 rows whatever the height of the window. Without a usable row height, lines and
  // pages both fall back to 18 pixels.
  const Integer page = 18 * FRowHeight > 0 ? 18 * FRowHeight : 18;
  switch (Msg.ScrollCode()) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // Long lists follow the thumb only when it is let go.
      if (Msg.ScrollCode() == SB_THUMBTRACK && GetCount() >= 5000) return false;
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      // The position inside the message has only 16 bits, while the tracking position is a full
      // integer, so tall lists scroll correctly past 65535 pixels. The message's value serves only
      // if the query fails.
      pos = GetScrollInfo(FHandle, SB_VERT, &si) ? si.nTrackPos : Msg.Pos();
      break;
    }
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = range; break;
    // SetItemIndex sends this code itself. The position stays as the bar has it, and the code
    // below brings FTopOff into line with it.
    case 255: break;
    default: return false;
  }
  pos = std::clamp<Integer>(pos, 0, std::max<Integer>(0, range));
  SetScrollPos(FHandle, SB_VERT, pos, true);
  const Integer old = FTopOff;
  FTopOff = -pos;
  if (old != FTopOff) {
    CalViewRegion();
    // The drop-down list would otherwise stay open at the place its row has just left.
    HideList();
    PlaceEditorParts();
    Edit1->Invalidate();
    Invalidate();
  }
  return true;
}

void TInspector::WMVScroll(TWMScroll& Message) {
  if (!ScrollMessage(Message)) TCustomControl::WMVScroll(Message);
}

bool TInspector::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // One wheel step scrolls by one row, along the same path as the bar's arrow.
  Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  TCustomControl::DoMouseWheelDown(Shift, MousePos);
  return true;
}

bool TInspector::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  Perform(WM_VSCROLL, SB_LINEUP, 0);
  TCustomControl::DoMouseWheelUp(Shift, MousePos);
  return true;
}

// ---- the current row

void TInspector::UpdateLoc(TControl* Control, Integer X, Integer Y, Integer W, Integer H) {
  // A splitter beyond the right edge gives a negative width: with a client width of 200 and w1 at
  // 250 the editor would get -52. It becomes 0 here.
  Control->SetBounds(X, Y, std::max<Integer>(0, W), std::max<Integer>(0, H));
  Control->BringToFront();
  Control->Invalidate();
}

void TInspector::PlaceEditorParts() {
  TProp* p = CurItem();
  if (!p) return;
  // The place follows from FTopOff and FItemIndex, so this has to run again after either changes.
  const Integer top = FTopOff + FItemIndex * FRowHeight;
  const Integer cw = GetClientWidth();
  const bool ellipsis = static_cast<bool>(p->GetEditor()) && !HideProperties;
  const TDataTypes t = p->GetDataType();
  const bool drop = (t.Contains(dtBoolean) || t.Contains(dtColor) || t.Contains(dtEnum)) && !HideProperties;
  // With a client width of 200 and w1 at 80 the editor gets 118 pixels. One button takes 15 of
  // them, leaving 103, so the editor ends at 185 and the button starts at 186. A row with both
  // buttons gives up 30.
  Integer w = cw - w1 - 2;
  if (ellipsis) {
    w -= 15;
    UpdateLoc(EditBtn, cw - 14, top + 1, 14, FRowHeight - 2);
  }
  // Both buttons share one place; the drop-down one lies on top.
  if (drop) {
    w -= 15;
    UpdateLoc(ComboBtn, cw - 14, top + 1, 14, FRowHeight - 2);
  }
  UpdateLoc(Edit1, w1 + 2, top + 1, w, FRowHeight - 2);
}

void TInspector::InvalidateBand(Integer Index) {
  if (Index < 0 || !HandleAllocated()) return;
  const Integer top = FTopOff + Index * FRowHeight;
  // The frame of the current row starts two pixels above the row itself, so the band reaches past
  // the row; otherwise parts of the old frame would stay behind. No erase is asked for, since
  // Paint fills the background.
  TRect r{0, top - 3, GetClientWidth(), top + FRowHeight + 3};
  InvalidateRect(FHandle, &r, false);
}

void TInspector::SetItemIndex(Integer Value) {
  // SetItemValue sets this flag while the owner's handler runs, so the handler cannot move the
  // selection; SetItemValue selects the row itself afterwards.
  if (BusyFlag1) return;
  if (GetCount() == 0) return;
  // The commit writes to CurItem, so it has to come before FItemIndex changes. It selects the old
  // row once more and clears the modified mark, which ends the recursion, and then the requested
  // row is taken. The handler may have removed rows, hence the second check of the count.
  if (FItemIndex >= 0 && Edit1->GetModified()) {
    CommitPending();
    if (GetCount() == 0) return;
  }
  // The limit uses the count after the commit. -1 is allowed and means that no row is current.
  Value = std::clamp<Integer>(Value, -1, GetCount() - 1);
  const Integer old = FItemIndex;
  FItemIndex = Value;
  if (Value < 0) {
    HideList();
    EditBtn->SetVisible(false);
    ComboBtn->SetVisible(false);
    Edit1->SetVisible(false);
    InvalidateBand(old);
    return;
  }
  TProp* p = CurItem();
  const TDataTypes t = p->GetDataType();
  const bool ellipsis = static_cast<bool>(p->GetEditor()) && !HideProperties;
  const bool drop = (t.Contains(dtBoolean) || t.Contains(dtColor) || t.Contains(dtEnum)) && !HideProperties;
  HideList();
  // A row with dtHasEditor and none of the types listed here cannot be typed into. dtEnum is not
  // among them, so a choice row with dtHasEditor is read-only too.
  bool readOnly = t.Contains(dtHasEditor) && !t.Contains(dtString) && !t.Contains(dtInteger) && !t.Contains(dtFloat) &&
                  !t.Contains(dtBoolean) && !t.Contains(dtColor);
  Edit1->SetText(p->GetText());
  Edit1->SetOldText(p->GetText());
  if (t.Contains(dtSets)) {
    readOnly = true;
    Edit1->SetColor(clBtnFace);
  } else {
    Edit1->SetColor(clWindow);
  }
  Edit1->SetReadOnly(readOnly);
  PlaceEditorParts();
  Edit1->SelectAll();
  // Loading the text is not an edit. A mark left here would make the next selection commit the row
  // and call FOnModify for nothing.
  Edit1->SetModified(false);
  Edit1->SetVisible(!HideProperties);
  EditBtn->SetVisible(ellipsis);
  ComboBtn->SetVisible(drop);
  // ItemsChanged uses this name to find the row again when its index may have changed.
  LastProp = FItems->GetStrings(Value);
  InvalidateBand(old);
  InvalidateBand(Value);
  // Into view: the top line when above, the bottom line at the bottom edge
  // when below.
  if (!HandleAllocated()) return;
  const Integer e = FTopOff + Value * FRowHeight + 1;
  const Integer pos = Position(sbVertical);
  // With rows of 18 pixels, a client height of 300 and position 0, row 20 has e = 361. As 300 <=
  // 379, the position wanted is 379 - 300 = 79, and the row then spans 281 to 299. For a row above
  // the view e is zero or negative, so adding it scrolls back.
  Integer want = pos;
  if (e <= 0) want = pos + e;
  else if (GetClientHeight() <= e + FRowHeight) want = pos + e + FRowHeight - GetClientHeight();
  if (want != pos) SetPosition(want, sbVertical);
  // SetPosition has moved only the bar. This message, made up on the spot, lets ScrollMessage
  // carry the position into FTopOff and place the editor again.
  TMessage m{WM_VSCROLL, 255, 0, 0};
  TWMScroll s(m);
  ScrollMessage(s);
}

// ---- painting

TRect TInspector::GlyphBox(Integer Index) const {
  const Integer nameTop = FTopOff + Index * FRowHeight + 1;
  // Centres a box nine pixels high: in a row of 18 pixels it runs from 4 to 13 below the row's
  // top. Drawing and the mouse tests share it, so the glyph and the area that reacts stay
  // together.
  const Integer y = nameTop + (FRowHeight - 11) / 2;
  return TRect{3, y, 12, y + 9};
}

void TInspector::Paint() {
  if (BusyFlag) return;
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(GetClientRect());
  if (HideProperties || GetCount() == 0) return;
  CalViewRegion();
  // One more row is drawn on each side. When the current row lies just below the view, the top of
  // its frame still falls into the last visible row. Drawing downwards also lets that frame cover
  // the bottom line of the row above.
  const Integer from = std::max<Integer>(0, FTopIndex - 1);
  const Integer to = std::min<Integer>(FBottomIndex + 1, GetCount() - 1);
  for (Integer i = from; i <= to; ++i) {
    DrawOneLine(i, i == FItemIndex);
    if (i == FItemIndex) Edit1->Invalidate();
  }
}

void TInspector::DrawOneLine(Integer Index, bool Selected) {
  if (GetCount() == 0 || Index < 0 || Index >= GetCount()) return;
  TCanvas* c = GetCanvas();
  TProp* p = GetProp(Index);
  const Integer y = FTopOff + Index * FRowHeight;
  const Integer cw = GetClientWidth();
  c->SetFont(*GetFont());
  c->GetFont()->SetStyle(TFontStyles());
  c->GetFont()->SetColor(clBlack);
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetColor(clBtnShadow);
  // The name starts at 15, to the right of the glyph that ends at 12. With a very narrow name
  // column the left edge moves back so that it does not pass the right one.
  const TRect nameRect{std::min<Integer>(15, w1 - 2), y + 1, w1 - 2, y + FRowHeight - 1};
  // A row without a name text (SetItems keeps the name column) shows none.
  const String shown = Index < FDisplayItems->Count() ? FDisplayItems->GetStrings(Index) : String();
  const Integer centred = y + (FRowHeight - c->TextHeight(shown.empty() ? String(u"W") : shown)) / 2;
  auto hline = [c](Integer X1, Integer X2, Integer Y) {
    c->MoveTo(X1, Y);
    c->LineTo(X2, Y);
  };
  auto vline = [c](Integer X, Integer Y1, Integer Y2) {
    c->MoveTo(X, Y1);
    c->LineTo(X, Y2);
  };
  // The current row gets a sunken frame and its name but no value text, because Edit1 lies over
  // the value column and shows it.
  if (Selected) {
    hline(0, cw, y - 2);
    vline(w1 - 1, y, y + FRowHeight);
    c->GetPen()->SetColor(clBlack);
    hline(0, cw, y - 1);
    vline(0, y - 1, y + FRowHeight);
    c->GetPen()->SetColor(clBtnHighlight);
    hline(1, cw, y + FRowHeight - 1);
    hline(w1 + 2, w1 + 2 + Edit1->GetWidth(), y);
    vline(w1, y, y + FRowHeight);
    vline(w1 + 1, y, y + FRowHeight);
    c->TextRect(nameRect, nameRect.Left, centred, shown);
  } else {
    c->Draw(0, y + FRowHeight - 1, FLineBmp.get());
    c->GetPen()->SetColor(clBtnShadow);
    vline(w1 - 1, y, y + FRowHeight);
    c->GetPen()->SetColor(clBtnHighlight);
    vline(w1, y, y + FRowHeight);
    c->TextRect(nameRect, nameRect.Left, y + 1, shown);

    c->GetFont()->SetColor(clNavy);
    const TDataTypes t = p->GetDataType();
    bool bold = false;
    // A value that differs from its default is drawn bold. Rows with dtSets are left out, and so
    // are those with dtHasEditor alone, for which GetValue gives only Null.
    if (!t.Contains(dtSets) && t != TDataTypes(dtHasEditor)) {
      try {
        // For dtFloat both sides have two decimals: a value of 1.004 shows as 1.00, and
        // SetDefaultVal rounds a default of 1.004 the same way, so they compare equal.
        bold = p->GetValue() != p->GetDefaultVal();
      } catch (const std::exception&) {
        // A value that does not read is not the default.
        bold = true;
      }
    }
    if (bold) c->GetFont()->SetStyle(TFontStyles{fsBold});
    Integer w = 0;
    if (t.Contains(dtColor)) {
      TColor color = clNone;
      try {
        color = static_cast<TColor>(p->GetValue().AsInteger());
      } catch (const std::exception&) {
        color = clNone;
      }
      // clNone, also used for a text that does not read as a colour, gets no swatch. The space for
      // it is kept, so colour texts line up.
      if (color != clNone) {
        c->GetBrush()->SetColor(color);
        c->GetPen()->SetColor(clBlack);
        c->Rectangle(w1 + 2, y + 1, w1 + 2 + FRowHeight - 4, y + FRowHeight - 2);
      }
      w = FRowHeight + 1;
    } else if (FOnDrawValue) {
      const TRect r{w1 + 2, y + 1, w1 - 2, y + FRowHeight - 1};
      FOnDrawValue(this, c, Trim(shown), p, r, w);
    }
    // The text must not paint a background over the swatch or over what FOnDrawValue has drawn.
    c->GetBrush()->SetStyle(bsClear);
    const TRect valueRect{w1 + 2 + w, y, cw, y + FRowHeight - 1};
    c->TextRect(valueRect, valueRect.Left, centred, p->GetText());
    c->GetBrush()->SetStyle(bsSolid);
  }
  if (p->GetDataType().Contains(dtSets)) {
    TBitmap* g = p->GetState() == ssOpen ? bmpExpand.get() : bmpClose.get();
    const TRect box = GlyphBox(Index);
    const Integer gw = g->GetWidth(), gh = g->GetHeight();
    c->GetBrush()->SetColor(clBtnFace);
    // The glyph's top left pixel sets the colour that is replaced by the brush colour, so the
    // row's background shows there.
    c->BrushCopy(Bounds(box.Left, box.Top - 1, gw, gh), g, Bounds(0, 0, gw, gh), g->GetCanvas()->GetPixel(0, 0));
  }
}

// ---- the mouse on the rows

void TInspector::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // A press anywhere else than on the editor, its list or its drop-down
  // button ends the editor's modes, so an open list closes also when the
  // press only starts a splitter drag.
  if (Edit1) Edit1->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(this)));
  if (HideProperties) return;
  FLastDown = TPoint{X, Y};
  // With w1 at 80 a press at 79, 80 or 81 takes hold of the splitter. It returns before a row is
  // selected, so the drag leaves the current row alone.
  if (Button == mbLeft && GetCount() > 0 && (GetCursor() == crHSplit || std::abs(X - w1) < 2)) {
    FDown = true;
    return;
  }
  // With FTopOff at -50 and rows of 18 pixels, a press at Y = 100 gives 150 / 18 = row 8. A press
  // below the last row selects the last one, because SetItemIndex limits the index.
  if (FRowHeight > 0) SetItemIndex(std::max<Integer>(0, (Y - FTopOff) / FRowHeight));
  if (Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
  // Read only after the selection, whose commit can run the owner's handler and replace rows.
  TProp* p = CurItem();
  if (p && p->GetDataType().Contains(dtSets) && FOnClickSetsPropEvent &&
      InspectorPtInRect(GlyphBox(FItemIndex), FLastDown))
    ClickNote();
  FTickCount = GetTickCount();
}

void TInspector::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FDown) {
    SetCursor(GetCount() > 0 && std::abs(X - w1) < 2 ? crHSplit : crDefault);
    return;
  }
  // The splitter follows the pointer; only its left end is kept.
  if (X > 5 && X != w1) SetSplitterPos(X);
}

void TInspector::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  FDown = false;
}

void TInspector::WMLButtonDblClk(TWMMouse& Message) {
  // The double-click's own place decides, before the press it stands for.
  FLastDown = Message.Pos();
  TCustomControl::WMLButtonDblClk(Message);
}

void TInspector::DblClick() {
  TCustomControl::DblClick();
  TProp* p = CurItem();
  // The press before the double-click already toggled a click on the glyph.
  if (p && p->GetDataType().Contains(dtSets) && FOnClickSetsPropEvent &&
      !InspectorPtInRect(GlyphBox(FItemIndex), FLastDown))
    ClickNote();
}

void TInspector::ClickNote() {
  TProp* p = CurItem();
  if (!FOnClickSetsPropEvent || !p || !p->GetDataType().Contains(dtSets)) return;
  // The handler may open or close the row by adding or removing others, and may free p. The index
  // is therefore kept, and the row is looked up again before the new state is stored.
  const Integer index = FItemIndex;
  TSetsState state = p->GetState();
  FOnClickSetsPropEvent(this, index, FItems->GetStrings(index), state);
  // The handler may have moved rows; the row is the current one again.
  if (TProp* row = GetProp(index)) row->SetState(state);
  Invalidate();
}

}  // namespace kelbox

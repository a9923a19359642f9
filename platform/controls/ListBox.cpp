/*
 * Keeps a list of strings with one selected item and a first visible item, and turns keys, mouse,
 * scroll bar and LB_ messages into changes of those two. Selection goes through SetItemIndex and
 * scrolling through SetTopIndex, which bring their values into range and ask for a repaint. Layout
 * isn't stored: painting, hit tests and scrolling each add up HeightOf from the top index down
 * inside ItemArea, so they agree only while an item's height stays the same from call to call. A
 * change to the strings comes back through ItemsChanged, which repairs both indexes before
 * anything is drawn.
 */
#include "platform/controls/ListBox.h"

#include <algorithm>

#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox {

namespace {

// The items as the list box holds them: every change shows at once.
class TListBoxStrings : public TStringList {
 public:
  explicit TListBoxStrings(std::function<void()> Changed) : FChanged(std::move(Changed)) {
    SetOnChange([this](TObject*) { FChanged(); });
  }

 private:
  std::function<void()> FChanged;
};

}  // namespace

// The strings hold a callback into this control, so they must not outlive it; the unique_ptr ties
// their life to the control's.
TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TListBoxStrings>([this] { ItemsChanged(); })) {
  SetBounds(0, 0, 121, 97);
  FTabStop = true;
  // A box for input keeps the window colour on any face it is put on.
  FColor = clWindow;
  FParentColor = false;
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::GetItems() const { return FItems.get(); }

// Assigns into the list already held instead of adopting Value, so the pointer given by GetItems
// and the change callback stay in place.
void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

Integer TCustomListBox::GetCount() const { return FItems->GetCount(); }

void TCustomListBox::Clear() { FItems->Clear(); }

// The selection is kept by position, not by text: with item 4 selected and only 4 items left,
// index 4 is gone and the selection becomes -1. Both indexes are put right first, because
// UpdateScrollBar measures from the top index. An empty list gets top index 0.
void TCustomListBox::ItemsChanged() {
  if (FItemIndex >= GetCount()) FItemIndex = -1;
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, GetCount() - 1));
  UpdateScrollBar();
  Invalidate();
}

// Choosing the item already selected returns early, so it neither scrolls nor repaints. A value of
// -1 passes through MakeVisible without effect.
void TCustomListBox::SetItemIndex(Integer Value) {
  if (Value < 0 || Value >= GetCount()) Value = -1;
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  MakeVisible(Value);
  Invalidate();
}

// Callers may pass any number and rely on the clamp: with 10 items, 12 becomes 9 and -3 becomes 0.
// The last item may stand at the top, with blank space below it.
void TCustomListBox::SetTopIndex(Integer Value) {
  Value = std::clamp(Value, 0, std::max(0, GetCount() - 1));
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetItemHeight(Integer Value) {
  // At least 1, because SetBounds divides by this height.
  FItemHeight = std::max<Integer>(1, Value);
  // Passing the current bounds again makes SetBounds round the height to the new item size.
  if (FIntegralHeight) SetBounds(FLeft, FTop, FWidth, FHeight);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  FStyle = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  FIntegralHeight = Value;
  if (Value) SetBounds(FLeft, FTop, FWidth, FHeight);
}

// Rounds the height down to whole items. With items of 16, a frame of 4 and a requested height of
// 97, the client part is 93, which holds 5 items, so the height becomes 84. The frame is measured
// from the current window, hence the need for a handle; before there is one the height passes
// unchanged and CreateWnd rounds it later. Variable heights have no single unit to round to.
void TCustomListBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (FIntegralHeight && FStyle != lbOwnerDrawVariable && HandleAllocated()) {
    // The border and scroll bars keep their room; the client area holds
    // whole items (at least one).
    const Integer frame = FHeight - ItemArea().Height();
    const Integer client = std::max(AHeight - frame, FItemHeight);
    AHeight = client / FItemHeight * FItemHeight + frame;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// UpdateScrollBar and the rounding in SetBounds do nothing without a handle, so items and sizes
// set earlier take effect here.
void TCustomListBox::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBar();
  if (FIntegralHeight) SetBounds(FLeft, FTop, FWidth, FHeight);
}

// The handler receives the fixed height as its default and may change it. It is asked again on
// every call, several times in one repaint or scroll, so it should be quick and steady. The floor
// of 1 makes every loop that adds up heights move forward.
Integer TCustomListBox::HeightOf(Integer Index) {
  Integer h = FItemHeight;
  if (FStyle == lbOwnerDrawVariable) MeasureItem(Index, h);
  return std::max<Integer>(1, h);
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

TRect TCustomListBox::ItemArea() { return GetClientRect(); }

// Counts whole items only: with a client height of 93 and items of 16, five take 80 and a sixth
// would reach 96, so the result is 5. It is at least 1, even when the first item is taller than
// the area.
Integer TCustomListBox::VisibleCount() {
  const Integer client = ItemArea().Height();
  Integer n = 0;
  for (Integer i = FTopIndex, y = 0; i < GetCount(); ++i, ++n) {
    y += HeightOf(i);
    if (y > client) break;
  }
  return std::max<Integer>(1, n);
}

// The bar counts in items, not pixels, so a thumb position is itself a top index and WMVScroll can
// hand it straight to SetTopIndex.
void TCustomListBox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, GetCount() - 1);
  si.nPage = static_cast<UINT>(VisibleCount());
  si.nPos = FTopIndex;
  SetScrollInfo(FHandle, SB_VERT, &si, 1);
}

void TCustomListBox::MakeVisible(Integer Index) {
  if (Index < 0) return;
  if (Index < FTopIndex) {
    SetTopIndex(Index);
    return;
  }
  // Scrolls down until the item's bottom is inside the client area.
  const Integer client = ItemArea().Height();
  Integer top = FTopIndex;
  for (;;) {
    Integer y = 0;
    for (Integer i = top; i <= Index; ++i) y += HeightOf(i);
    // With a client height of 93, items of 16 and top 0, showing item 7 needs 128, then 112, 96
    // and 80 as the top moves to 3, where it stops. The second test ends the loop for an item
    // taller than the area, which is then shown from its upper edge.
    if (y <= client || top >= Index) break;
    ++top;
  }
  SetTopIndex(top);
}

TRect TCustomListBox::ItemRect(Integer Index) {
  // The top index is never negative, so the first test also turns away negative indexes.
  if (Index < FTopIndex || Index >= GetCount()) return TRect{};
  const TRect area = ItemArea();
  Integer y = area.Top;
  for (Integer i = FTopIndex; i < Index; ++i) {
    y += HeightOf(i);
    if (y >= area.Bottom) return TRect{};
  }
  // The last item in view may be cut off; its rectangle keeps the full height and can reach below
  // the area.
  return TRect{area.Left, y, area.Right, y + HeightOf(Index)};
}

// Walks down from the top index: with top 2, items of 16 and the area starting at 0, Y 20 lies
// past item 2, which ends at 16, and inside item 3, which ends at 32.
Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  const TRect area = ItemArea();
  if (Pos.X >= area.Left && Pos.X < area.Right && Pos.Y >= area.Top) {
    Integer y = area.Top;
    for (Integer i = FTopIndex; i < GetCount() && y < area.Bottom; ++i) {
      const Integer h = HeightOf(i);
      if (Pos.Y < y + h) return i;
      y += h;
    }
  }
  return Existing ? -1 : GetCount();
}

Integer TCustomListBox::FindString(const String& S, Integer Start, bool Exact) const {
  const Integer n = GetCount();
  if (n == 0) return -1;
  const String key = AnsiUpperCase(S);
  // Start out of range searches from the first item.
  const Integer first = Start < 0 || Start >= n ? 0 : Start + 1;
  for (Integer k = 0; k < n; ++k) {
    // Tests each item once, the one at Start last: with 5 items and Start 3 the order is 4, 0, 1,
    // 2, 3.
    const Integer i = (first + k) % n;
    const String item = AnsiUpperCase(FItems->Get(i));
    // The comparison stops at the item's end, so an item shorter than the key simply fails to
    // match.
    if (Exact ? item == key : item.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

void TCustomListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  // An owner-drawn list without a handler falls through to the plain text drawing.
  if (FStyle != lbStandard && FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas* c = GetCanvas();
  const bool selected = (State & odSelected) != 0;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(selected ? clHighlight : FColor);
  c->FillRect(Rect);
  c->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
  const String text = FItems->Get(Index);
  const Integer y = Rect.Top + (Rect.Height() - c->TextHeight(text)) / 2;
  c->TextRect(Rect, Rect.Left + 2, y, text);
}

void TCustomListBox::Paint() {
  TCanvas* c = GetCanvas();
  c->SetFont(*GetFont());
  const TRect area = ItemArea();
  const TRect client = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FColor);
  // The margin around the items, when there is one, in the list's colour.
  if (area != client) {
    c->FillRect(TRect{client.Left, client.Top, client.Right, area.Top});
    c->FillRect(TRect{client.Left, area.Top, area.Left, area.Bottom});
    c->FillRect(TRect{area.Right, area.Top, client.Right, area.Bottom});
  }
  Integer y = area.Top;
  // Runs while an item starts above the bottom edge, so a partly visible last item is drawn too.
  for (Integer i = FTopIndex; i < GetCount() && y < area.Bottom; ++i) {
    const Integer h = HeightOf(i);
    const TRect r{area.Left, y, area.Right, y + h};
    TOwnerDrawState state = 0;
    if (i == FItemIndex) state |= odSelected | (Focused() ? TOwnerDrawState{odFocused} : TOwnerDrawState{0});
    // Set afresh for every item, because DrawItem or a handler may have changed the canvas font
    // for the one before.
    c->SetFont(*GetFont());
    DrawItem(i, r, state);
    // The list with the keyboard marks its current item (the first in
    // view when none is selected).
    if (Focused() && (i == FItemIndex || (FItemIndex < 0 && i == FTopIndex))) {
      // DrawItem may have left highlight or handler colours on the canvas, so both are set again
      // before the mark is drawn.
      c->GetFont()->SetColor(clBlack);
      c->GetBrush()->SetColor(clWhite);
      c->DrawFocusRect(r);
    }
    y += h;
  }
  // Clears the space below the last item, where rows since removed or scrolled away would
  // otherwise stay on screen. The brush is set again because drawing the items changed it.
  if (y < client.Bottom) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(TRect{area.Left, y, area.Right, client.Bottom});
  }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A list on a form takes the keyboard when clicked, so the arrow keys
  // go on from the item clicked; a pop-up list leaves it where it is.
  const bool child = HandleAllocated() && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) != 0;
  if (Button == mbLeft && child && !Focused() && CanFocus()) SetFocus();
  if (Button == mbLeft) {
    const Integer i = ItemAtPos(TPoint{X, Y}, true);
    if (i >= 0) SetItemIndex(i);
    // Set even when the press hit no item, so a drag that begins in the blank space selects once
    // it reaches one.
    FTracking = true;
  }
  // The base comes last, so whatever it runs for the press already sees the new selection.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // A drag with the button held moves the selection along.
  if (FTracking && (Shift & ssLeft)) {
    const Integer i = ItemAtPos(TPoint{X, Y}, true);
    if (i >= 0) SetItemIndex(i);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FTracking = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
  // The base sees the key first and can change it through the reference; a key it sets to 0 falls
  // to the default case and moves nothing.
  TCustomControl::KeyDown(Key, Shift);
  const Integer n = GetCount();
  if (n == 0) return;
  // One item less than a full page, so a line of the old view stays in sight.
  const Integer page = std::max<Integer>(1, VisibleCount() - 1);
  Integer i = FItemIndex;
  switch (Key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(n - 1, i + 1); break;
    case VK_PRIOR: i = std::max(0, i - page); break;
    // No selection counts as item 0 here: with a page of 4, PgDn goes from none to 4, and from 3
    // to 7.
    case VK_NEXT: i = std::min(n - 1, std::max(0, i) + page); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    default: return;
  }
  // Marks the key as used, also when the selection is already at the end and stays put.
  Key = 0;
  ChooseByKey(i);
}

void TCustomListBox::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // A typed character goes to the next item that begins with it.
  if (Key < 0x20 || Key == 0x7F) return;
  // Starting after the selected item lets a repeated letter step through the matches: in Apple,
  // Avocado, Banana, typing "a" on Apple goes to Avocado, and again wraps to Apple.
  const Integer i = FindString(String(1, Key), FItemIndex, false);
  Key = 0;
  if (i >= 0) ChooseByKey(i);
}

void TCustomListBox::ChooseByKey(Integer Index) {
  if (Index == FItemIndex) return;
  // Selects before Click, so an OnClick handler reads the new index.
  SetItemIndex(Index);
  Click();
}

bool TCustomListBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  return true;
}

bool TCustomListBox::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) SetTopIndex(FTopIndex + 3);
  return true;
}

bool TCustomListBox::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  // Scrolls only when the base leaves the notch unhandled. From top 1 this asks for -2, which
  // SetTopIndex turns into 0.
  if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) SetTopIndex(FTopIndex - 3);
  return true;
}

void TCustomListBox::WMVScroll(TWMScroll& Message) {
  const Integer page = std::max<Integer>(1, VisibleCount());
  switch (Message.ScrollCode()) {
    case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
    case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
    case SB_PAGEUP: SetTopIndex(FTopIndex - page); break;
    case SB_PAGEDOWN: SetTopIndex(FTopIndex + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(Message.Pos()); break;
    case SB_TOP: SetTopIndex(0); break;
    // Gives -1 for an empty list, which the clamp in SetTopIndex makes 0.
    case SB_BOTTOM: SetTopIndex(GetCount() - 1); break;
    default: break;
  }
}

void TCustomListBox::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  // After the base, as the page size depends on the new client height.
  UpdateScrollBar();
}

void TCustomListBox::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::WMSetFocus(Message);
  Invalidate();
}

void TCustomListBox::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::WMKillFocus(Message);
  Invalidate();
}

// Claims arrows and characters from dialog navigation but not Tab, which still moves between
// controls.
void TCustomListBox::WMGetDlgCode(TWMGetDlgCode& Message) { Message.SetResult(DLGC_WANTARROWS | DLGC_WANTCHARS); }

// Messages answered here return without reaching the base; the rest fall through to it.
void TCustomListBox::WndProc(TMessage& Message) {
  auto text = [&Message] { return Message.LParam ? String(reinterpret_cast<const Char*>(Message.LParam)) : String(); };
  // The cast to 32 signed bits makes a WParam of 0xFFFFFFFF read as -1.
  const Integer start = static_cast<Integer>(static_cast<int32_t>(Message.WParam));
  switch (Message.Msg) {
    case LB_GETCOUNT: Message.Result = GetCount(); return;
    case LB_GETCURSEL: Message.Result = FItemIndex; return;
    case LB_SETCURSEL:
      SetItemIndex(start);
      // An index out of range clears the selection and reports LB_ERR; a request for -1 is a plain
      // clear and answers the new index.
      Message.Result = FItemIndex < 0 && start != -1 ? LB_ERR : FItemIndex;
      return;
    case LB_SELECTSTRING: {
      // A start of -1 (or 0xFFFF, the 16-bit form) searches from the top.
      const Integer i = FindString(text(), start == 0xFFFF ? -1 : start, false);
      if (i >= 0) SetItemIndex(i);
      Message.Result = i >= 0 ? i : LB_ERR;
      return;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const Integer i = FindString(text(), start == 0xFFFF ? -1 : start, Message.Msg == LB_FINDSTRINGEXACT);
      Message.Result = i >= 0 ? i : LB_ERR;
      return;
    }
    case LB_GETTOPINDEX: Message.Result = FTopIndex; return;
    case LB_SETTOPINDEX:
      SetTopIndex(start);
      Message.Result = 0;
      return;
    case LB_GETITEMHEIGHT: Message.Result = HeightOf(std::max(0, start)); return;
    case LB_SETITEMHEIGHT:
      SetItemHeight(static_cast<Integer>(Message.LParam));
      Message.Result = 0;
      return;
    case LB_RESETCONTENT:
      Clear();
      Message.Result = 0;
      return;
    case LB_ITEMFROMPOINT: {
      // The signed casts keep points left of or above the client area negative: 0xFFFB reads as
      // -5.
      const TPoint p{static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam))};
      const Integer i = ItemAtPos(p, true);
      // The high word says the point lies outside the items.
      Message.Result = i >= 0 ? i : MAKELONG(static_cast<WORD>(std::max(0, GetCount() - 1)), 1);
      return;
    }
    case LB_GETITEMRECT: {
      if (start < 0 || start >= GetCount() || !Message.LParam) {
        Message.Result = LB_ERR;
        return;
      }
      TRect r = ItemRect(start);
      if (r.IsEmpty()) {
        // An item out of view still has its place, above or below.
        Integer y = 0;
        // With top 5 and items of 16, item 3 lies at -32 and item 8 at 48 from the area's top.
        if (start < FTopIndex)
          for (Integer i = start; i < FTopIndex; ++i) y -= HeightOf(i);
        else
          for (Integer i = FTopIndex; i < start; ++i) y += HeightOf(i);
        const TRect area = ItemArea();
        r = TRect{area.Left, area.Top + y, area.Right, area.Top + y + HeightOf(start)};
      }
      *reinterpret_cast<TRect*>(Message.LParam) = r;
      Message.Result = 0;
      return;
    }
    default: break;
  }
  TCustomControl::WndProc(Message);
}

}  // namespace kelbox

// The fill-options button: a small button at the corner of the last fill's
// area whose menu chooses how that fill is applied (copy the cells,
// continue the series, formats only, values only). It goes away at the
// first change of the grid after the fill.
#include "grid/core/KelGrid.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

constexpr Integer ButtonSize = 20;

const char16_t* const kOptionCaptions[4] = {u"复制单元格(&C)", u"填充序列(&S)", u"仅填充格式(&F)", u"不带格式填充(&O)"};
constexpr char16_t kFillOptionsHint[] = u"自动填充选项";

// The button: up, hot while the mouse is over it, down while its menu is
// being opened. A press asks the grid to open the menu once the press has
// been handled.
class TFillOptionsButton : public TCustomControl {
 public:
  enum TButtonState : uint8_t { bsUp, bsHot, bsDown };

  TFillOptionsButton(TCustomKelGrid* Grid) : TCustomControl(Grid), FGrid(Grid) {
    SetVisible(false);
    SetBounds(-1000, -1000, ButtonSize, ButtonSize);
    SetHint(kFillOptionsHint);
    SetShowHint(true);
    FMenu = new TPopupMenu(this);
    for (Integer tag = 0; tag < 4; ++tag) {
      auto* item = new TMenuItem(FMenu);
      item->SetCaption(kOptionCaptions[tag]);
      item->SetTag(tag);
      item->SetGroupIndex(1);
      item->SetRadioItem(true);
      item->SetOnClick([Grid](TObject* Sender) { Grid->CustomCopyClickMenu(Sender); });
      FMenu->GetItems()->Add(item);
    }
  }
  String ClassName() const override { return u"TFillOptionsButton"; }

  TPopupMenu* GetMenu() const { return FMenu; }
  void SetState(TButtonState Value) {
    if (FState == Value) return;
    FState = Value;
    if (HandleAllocated()) Invalidate();
  }

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    const TRect r = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FState == bsUp ? clBtnFace : static_cast<TColor>(0xF5E6D8));
    c->FillRect(r);
    TPen* pen = c->GetPen();
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetMode(pmCopy);
    // A raised edge, sunken while down; the hot button has a blue frame.
    const TColor light = FState == bsDown ? clBtnShadow : clBtnHighlight;
    const TColor dark = FState == bsDown ? clBtnHighlight : clBtnShadow;
    pen->SetColor(FState == bsHot ? static_cast<TColor>(0xC56A31) : light);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    pen->SetColor(FState == bsHot ? static_cast<TColor>(0xC56A31) : dark);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    // The glyph: two cells, the lower one filled from the upper, and the
    // drop-down mark.
    const Integer d = FState == bsDown ? 1 : 0;
    pen->SetColor(clBlack);
    c->GetBrush()->SetColor(clWindow);
    c->Rectangle(4 + d, 3 + d, 12 + d, 8 + d);
    c->GetBrush()->SetColor(static_cast<TColor>(0x00C000));
    c->Rectangle(4 + d, 7 + d, 12 + d, 12 + d);
    for (Integer i = 0; i < 3; ++i) {
      c->MoveTo(13 + i + d, 14 + i + d);
      c->LineTo(18 - i + d, 14 + i + d);
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    SetState(bsDown);
    if (FGrid->HandleAllocated()) PostMessage(FGrid->GetHandle(), TCustomKelGrid::WM_GRIDFILLOPTIONS, 0, 0);
  }
  void CMMouseEnter(TMessage& Message) override {
    TCustomControl::CMMouseEnter(Message);
    if (FState == bsUp) SetState(bsHot);
  }
  void CMMouseLeave(TMessage& Message) override {
    TCustomControl::CMMouseLeave(Message);
    if (FState == bsHot) SetState(bsUp);
  }

 private:
  TCustomKelGrid* FGrid;
  TPopupMenu* FMenu = nullptr;
  TButtonState FState = bsUp;
};

TFillOptionsButton* Button(TObject* Panel) { return static_cast<TFillOptionsButton*>(Panel); }

}  // namespace

TCustomControl* TCustomKelGrid::GetCustomCopyButton() const { return Button(FLastFill.Panel()); }

TPopupMenu* TCustomKelGrid::GetCustomCopyMenu() const {
  return FLastFill.Panel() ? Button(FLastFill.Panel())->GetMenu() : nullptr;
}

Boolean TCustomKelGrid::CustomCopyPanelShowing() const {
  return FLastFill.Panel() != nullptr && Button(FLastFill.Panel())->GetVisible();
}

void TCustomKelGrid::CreateCustomCopyPanel(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return;
  if (FLastFill.Panel() == nullptr) {
    auto* button = new TFillOptionsButton(this);
    InsertOwnControl(button);
    FLastFill.SetPanel(button);
  }
  FLastFill.PlacePanelAt(ARow, ACol);
  TFillOptionsButton* b = Button(FLastFill.Panel());
  b->SetState(TFillOptionsButton::bsUp);
  b->SetVisible(true);
  PlaceCustomCopyPanel();
  if (b->HandleAllocated())
    SetWindowPos(b->GetHandle(), HWND_TOP(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomKelGrid::PlaceCustomCopyPanel() {
  if (!CustomCopyPanelShowing()) return;
  const Integer row = FLastFill.PanelCell().Row, col = FLastFill.PanelCell().Col;
  if (ErrorRowCol(row, col)) return HideCustomCopyPanel();
  // At the cell diagonally below and right of the corner; inside the last
  // row (column) when there is none beyond.
  const Boolean lastRow = row == GetRows() - 1, lastCol = col == GetCols() - 1;
  TRect r = GetCellRect(lastRow ? row : row + 1, lastCol ? col : col + 1);
  if (lastRow && lastCol) {
    r.Left = r.Right - 26;
    r.Top = r.Bottom - 26;
  } else if (lastRow) {
    r.Top = r.Bottom - 26;
  }
  Button(FLastFill.Panel())->SetBounds(r.Left + 3, r.Top + 3, ButtonSize, ButtonSize);
}

void TCustomKelGrid::HideCustomCopyPanel() {
  if (FCounters.CustomCopying() || FLastFill.Panel() == nullptr) return;
  Button(FLastFill.Panel())->SetVisible(false);
}

void TCustomKelGrid::PopupFillOptionsMenu() {
  if (!CustomCopyPanelShowing()) return;
  TFillOptionsButton* b = Button(FLastFill.Panel());
  b->SetState(TFillOptionsButton::bsUp);
  TMenuItem* items = b->GetMenu()->GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i)
    items->GetItems(i)->SetChecked(items->GetItems(i)->GetTag() == FLastFill.Option());
  const TPoint p = b->ClientToScreen(TPoint{0, 21});
  b->GetMenu()->Popup(p.X, p.Y);
}

void TCustomKelGrid::CustomCopyClickMenu(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr || item->GetTag() < ccCopyCells || item->GetTag() > ccWithoutFormats) return;
  FLastFill.SetOption(static_cast<Integer>(item->GetTag()));
  if (FLastFill.Panel()) Button(FLastFill.Panel())->SetState(TFillOptionsButton::bsUp);
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  DoCustomCopy();
  DrawSelectionFocusRect();
}

}  // namespace kelbox

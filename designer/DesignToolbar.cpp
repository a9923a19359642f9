// The designer's formatting strip: font, size, styles, alignment and the
// two colours for the current cell and the selected block (and for the
// text selected in an open rich-text editor), and the row-height and
// column-width edits, kept in step with the grid.
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "content/rtf/KelRichEdit.h"
#include "designer/DesignColumnWidth.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NumericText.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

constexpr Char kEnter = u'\r';

String TwoDecimals(double V) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", V);
  return Utf8ToString(text);
}

// The largest row height the edit takes, in pixels (the edits' number
// filter is for 16-bit whole numbers): the sum of many rows stays well
// inside the grid's pixel coordinates.
constexpr Integer kMostRowPixels = 65535;

bool RowHeightFits(const TCustomKelGrid& Grid, double Value, bool Physical) {
  const double most = Physical ? kMostRowPixels / 96.0 * (Grid.GetUnitType() == utInch ? 1.0 : 25.4) : kMostRowPixels;
  return Value >= 0 && Value <= most;
}

// How a typed size reaches rows or columns: the pixel and the physical
// setter of one of them, the sizes it takes (pixels, or the
// grid's unit when Physical), and the most pixels, as the user is told.
struct TSizeAccess {
  void (TCustomKelGrid::*Set)(Integer, Integer);
  void (TCustomKelGrid::*SetPhy)(Integer, double);
  bool (*Fits)(const TCustomKelGrid& Grid, double Value, bool Physical);
  Integer MostPixels;
};
// A column is never wider than a grid file keeps.
constexpr TSizeAccess kColumnSizes{&TCustomKelGrid::SetColWidth, &TCustomKelGrid::SetPhyColWidth, &StorableColWidth,
                                   MaxStoredPixelSize};
constexpr TSizeAccess kRowSizes{&TCustomKelGrid::SetRowHeight, &TCustomKelGrid::SetPhyRowHeight, &RowHeightFits,
                                kMostRowPixels};

enum class TTypedSize { Applied, NoNumber, OutOfRange };

// Gives Text as the size of Current, then of First..Last when First >= 0,
// in one batch. A text that is no number, or a size A does not take,
// changes nothing.
TTypedSize ApplyTypedSize(TCustomKelGrid& Grid, const TSizeAccess& A, const String& Text, Integer Current,
                          Integer First, Integer Last) {
  const bool physical = Grid.GetUnitType() != utPixel;
  double size = 0;
  Integer pixels = 0;
  if (physical ? !TryStrToFloat(Text, size) : !TryStrToInt(Text, pixels)) return TTypedSize::NoNumber;
  if (!physical) size = pixels;
  if (!A.Fits(Grid, size, physical)) return TTypedSize::OutOfRange;
  const auto apply = [&](Integer Index) {
    if (physical) (Grid.*A.SetPhy)(Index, size);
    else (Grid.*A.Set)(Index, pixels);
  };
  if (First < 0) {
    apply(Current);
    return TTypedSize::Applied;
  }
  const TUpdateBatch batch(Grid);
  apply(Current);
  for (Integer i = First; i <= Last; ++i) apply(i);
  return TTypedSize::Applied;
}

// After a typed size the grid did not take: while it is typed the text
// stays; with Tell (Enter) the edits show the sizes the grid kept, and a
// size out of range is said.
void TypedSizeDone(TfrmDesign& Design, TTypedSize Result, const String& Text, Integer MostPixels, bool Tell) {
  if (Result == TTypedSize::Applied || !Tell) return;
  Design.FillSizeEdits();
  if (Result == TTypedSize::OutOfRange)
    Design.MessageBox(Format(SSizeOutOfRange, {Text, MostPixels}), SErrorCaption, MB_ICONINFORMATION);
}

// The font a cell shows: its own, or the grid's while it has none. Reading
// never gives the cell a font of its own.
const TFont* ShownFont(TCellInfo* Cell, TCustomKelGrid* Grid) {
  const TFont* own = Cell->FontIfAny();
  return own ? own : Grid->GetFont();
}

}  // namespace

void TfrmDesign::WireFormatStrip() {
  edtFont->SetOnChange([this](TObject*) { edtFontChange(); });
  cbbFontSize->SetOnChange([this](TObject*) { cbbFontSizeChange(); });
  cbbFontSize->SetOnKeyPress([this](TObject*, Char& Key) { cbbFontSizeKeyPress(Key); });

  // A size edit applies its text as it is typed (each prefix on the way);
  // while the user types, the grid's size events leave the text alone, and
  // leaving the edit shows the sizes the grid took.
  edtColWidth->SetOnChange([this](TObject*) { edtColWidthChange(); });
  edtColWidth->SetOnKeyPress([this](TObject*, Char& Key) { edtColWidthKeyPress(Key); });
  edtColWidth->SetOnExit([this](TObject*) {
    if (!FColWidthTyped || HasState(csDestroying)) return;
    FColWidthTyped = false;
    FillSizeEdits();
  });
  edtRowHeight->SetOnChange([this](TObject*) { edtRowHeightChange(); });
  edtRowHeight->SetOnKeyPress([this](TObject*, Char& Key) { edtRowHeightKeyPress(Key); });
  edtRowHeight->SetOnExit([this](TObject*) {
    if (!FRowHeightTyped || HasState(csDestroying)) return;
    FRowHeightTyped = false;
    FillSizeEdits();
  });

  Wire(FindAction(u"btnBold"), [this] { btnBoldClick(); });
  Wire(FindAction(u"btnItalic"), [this] { btnItalicClick(); });
  Wire(FindAction(u"btnUnderLine"), [this] { btnUnderLineClick(); });
  for (const char16_t* name : {u"btnLeftJustify", u"btnCenter", u"btnRightJustify"}) {
    TDesignAction* a = FindAction(name);
    Wire(a, [this, a] { btnLeftJustifyClick(a); });
  }

  btnBackColor->SetOnSetColor([this](TObject*) { SetBackColorChange(); });
  btnBackColor->SetOnInitData([this](TObject*) { OnInitData(); });
  btnFontColor->SetOnSetColor([this](TObject*) { SetFontColorChange(); });
  btnFontColor->SetOnInitData([this](TObject*) { OnInitData(); });

  KelGrid1->SetOnRichEditSelectionChange([this](TObject* Sender) { RichEditSelectionChange(Sender); });
  const auto changed = [this](TObject* Sender, Integer Index) { OnChangeEvent(Sender, Index); };
  KelGrid1->SetOnSorted(changed);
  KelGrid1->SetOnColVisibleChanged(changed);
  KelGrid1->SetOnColWidthChanged(changed);
  KelGrid1->SetOnColMoved(changed);
  KelGrid1->SetOnRowVisibleChanged(changed);
  KelGrid1->SetOnRowHeightChanged(changed);
  KelGrid1->SetOnRowMoved(changed);
}

// ---- the cells a change goes to

void TfrmDesign::ForSelectedCells(const std::function<void(TCellInfo*)>& Step) {
  const TCellArea area = KelGrid1->GetSelectionArea();
  TCellInfo* current = KelGrid1->GetRealRow() >= 0 && KelGrid1->GetRealCol() >= 0 ? KelGrid1->GetSelCell() : nullptr;
  if (area.Row1 < 0) {
    if (current) Step(current);
    return;
  }
  const TUpdateBatch batch(*KelGrid1);
  if (current) Step(current);
  for (Integer r = area.Row1; r <= area.Row2; ++r)
    for (Integer c = area.Col1; c <= area.Col2; ++c)
      if (TCellInfo* cell = KelGrid1->Cells(r, c)) Step(cell);
}

// ---- font name, size, styles and alignment

void TfrmDesign::edtFontChange() {
  if (Updating || KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) return;
  const String name = Trim(edtFont->GetText());
  if (name.empty()) return;
  SetModified(true);
  SetFontName(name);
  ForSelectedCells([&](TCellInfo* Cell) { Cell->GetFont()->SetName(name); });
}

void TfrmDesign::cbbFontSizeChange() {
  if (Updating || KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) return;
  const String text = Trim(cbbFontSize->GetText());
  if (text.empty()) return;
  TCellInfo* current = KelGrid1->GetSelCell();
  if (!current) return;
  // A text that is no size keeps the current cell's size, read once before
  // anything changes (a zero size would make the text vanish).
  Integer size = 0;
  if (!TryStrToInt(text, size) || size <= 0) size = ShownFont(current, KelGrid1)->GetSize();
  SetModified(true);
  SetFontSize(size);
  ForSelectedCells([&](TCellInfo* Cell) { Cell->GetFont()->SetSize(size); });
}

void TfrmDesign::cbbFontSizeKeyPress(Char& Key) {
  // Digits only; a key the box takes marks the work (Enter as well: the
  // size is applied as it is typed, so Enter has nothing more to do).
  MxFormatKeyPress(cbbFontSize->GetText(), cbbFontSize->GetSelStart(), cbbFontSize->GetSelLength(), Key, vtWord, 2,
                   false);
  if (Key != 0) SetModifiedTrue();
}

void TfrmDesign::ApplyFontStyle(const char* Button, TFontStyle Style, void (TfrmDesign::*RichStep)(Boolean)) {
  TDesignAction* b = FindAction(String(Button, Button + std::strlen(Button)));
  if (KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) {
    // Nothing to format: the button stays as it was.
    FFormatBar->Sync();
    return;
  }
  const bool down = !b->GetChecked();
  b->SetChecked(down);
  FFormatBar->Sync();
  SetModified(true);
  (this->*RichStep)(down);
  ForSelectedCells([&](TCellInfo* Cell) {
    TFont* f = Cell->GetFont();
    TFontStyles s = f->GetStyle();
    if (down) s.Include(Style);
    else s.Exclude(Style);
    f->SetStyle(s);
  });
}

void TfrmDesign::btnBoldClick() { ApplyFontStyle("btnBold", fsBold, &TfrmDesign::SetFontBold); }
void TfrmDesign::btnItalicClick() { ApplyFontStyle("btnItalic", fsItalic, &TfrmDesign::SetFontItalic); }
void TfrmDesign::btnUnderLineClick() { ApplyFontStyle("btnUnderLine", fsUnderline, &TfrmDesign::SetFontUnderLine); }

void TfrmDesign::btnLeftJustifyClick(TDesignAction* Sender) {
  if (KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) {
    FFormatBar->Sync();
    return;
  }
  // One alignment is down at a time; pressing the one that is down keeps
  // it down.
  for (const char16_t* name : {u"btnLeftJustify", u"btnCenter", u"btnRightJustify"})
    if (TDesignAction* a = FindAction(name)) a->SetChecked(a == Sender);
  FFormatBar->Sync();
  const auto align = static_cast<TAlignment>(Sender->GetTag());
  SetModified(true);
  SetAlignment(align);
  ForSelectedCells([&](TCellInfo* Cell) { Cell->SetAlignment(align); });
}

// ---- colours

void TfrmDesign::OnInitData() {
  TKelCustomRichEdit* rich = KelGrid1->GetRichEdit();
  TextAttributes = rich ? rich->GetSelAttributes() : nullptr;
}

void TfrmDesign::SetBackColorChange() {
  const bool block = KelGrid1->GetSelectionArea().Row1 >= 0;
  const bool current = KelGrid1->GetRealRow() >= 0 && KelGrid1->GetRealCol() >= 0;
  const TColor color = btnBackColor->GetSelected();
  if (block || current) {
    // The attributes taken at the press are used only while the editor
    // they belong to is still open: a closed editor has let go of them.
    TKelCustomRichEdit* rich = KelGrid1->GetRichEdit();
    if (TextAttributes && rich && rich->GetSelAttributes() == TextAttributes) {
      SetModified(true);
      TextAttributes->SetBackColor(color);
      return;
    }
    SetModified(true);
    ForSelectedCells([&](TCellInfo* Cell) { Cell->SetBackColor(color); });
  }
  if (QWidget* w = HandleAllocated() ? GetWindowWidget(GetHandle()) : nullptr) w->window()->activateWindow();
  FocusGrid();
}

void TfrmDesign::SetFontColorChange() {
  const bool block = KelGrid1->GetSelectionArea().Row1 >= 0;
  const bool current = KelGrid1->GetRealRow() >= 0 && KelGrid1->GetRealCol() >= 0;
  const TColor color = btnFontColor->GetSelected();
  if (block || current) {
    SetModified(true);
    SetFontColor(color);
    ForSelectedCells([&](TCellInfo* Cell) { Cell->GetFont()->SetColor(color); });
  }
  FocusGrid();
}

// ---- the open rich-text editor

void TfrmDesign::SetFontBold(Boolean Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) {
    TFontStyles s = r->GetSelAttributes()->GetStyle();
    Value ? s.Include(fsBold) : s.Exclude(fsBold);
    r->GetSelAttributes()->SetStyle(s);
  }
}

void TfrmDesign::SetFontItalic(Boolean Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) {
    TFontStyles s = r->GetSelAttributes()->GetStyle();
    Value ? s.Include(fsItalic) : s.Exclude(fsItalic);
    r->GetSelAttributes()->SetStyle(s);
  }
}

void TfrmDesign::SetFontUnderLine(Boolean Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) {
    TFontStyles s = r->GetSelAttributes()->GetStyle();
    Value ? s.Include(fsUnderline) : s.Exclude(fsUnderline);
    r->GetSelAttributes()->SetStyle(s);
  }
}

void TfrmDesign::SetFontName(const String& Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) r->GetSelAttributes()->SetName(Value);
}

void TfrmDesign::SetFontSize(Integer Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) r->GetSelAttributes()->SetSize(Value);
}

void TfrmDesign::SetAlignment(TAlignment Value) {
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit())
    r->GetParagraph()->SetAlignment(static_cast<TParaAlignment>(Value));
}

void TfrmDesign::SetFontColor(TColor Value) {
  TKelCustomRichEdit* rich = KelGrid1->GetRichEdit();
  if (TextAttributes && rich && rich->GetSelAttributes() == TextAttributes) TextAttributes->SetColor(Value);
}

// ---- showing a cell's format

void TfrmDesign::UpdateToolBarControl(TCellInfo* Cell) {
  if (!Cell) return;
  // Filling the boxes must not write back: a mixed rich-text selection
  // would otherwise take the first run's font everywhere.
  const TFlagGuard filling(Updating);
  String name;
  Integer size = 0;
  TFontStyles style;
  if (TKelCustomRichEdit* r = KelGrid1->GetRichEdit()) {
    TKelTextAttributes* a = r->GetSelAttributes();
    name = a->GetName();
    size = a->GetSize();
    style = a->GetStyle();
  } else {
    const TFont* f = ShownFont(Cell, KelGrid1);
    name = f->GetName();
    size = f->GetSize();
    style = f->GetStyle();
  }
  // A name the editor cannot tell (a mixed selection) leaves the box alone.
  if (!name.empty() && name.front() != u'?') {
    const Integer at = edtFont->GetItems()->IndexOf(name);
    if (at >= 0) edtFont->SetItemIndex(at);
    else edtFont->SetText(name);
  }
  cbbFontSize->SetText(IntToStr(size));
  FindAction(u"btnBold")->SetChecked(style.Contains(fsBold));
  FindAction(u"btnItalic")->SetChecked(style.Contains(fsItalic));
  FindAction(u"btnUnderLine")->SetChecked(style.Contains(fsUnderline));
  const TAlignment align = Cell->GetAlignment();
  FindAction(u"btnLeftJustify")->SetChecked(align == taLeftJustify);
  FindAction(u"btnCenter")->SetChecked(align == taCenter);
  FindAction(u"btnRightJustify")->SetChecked(align == taRightJustify);
  FFormatBar->Sync();
}

void TfrmDesign::RichEditSelectionChange(TObject*) {
  if (KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) return;
  UpdateToolBarControl(KelGrid1->GetSelCell());
}

// ---- row height and column width

void TfrmDesign::FillSizeEdits() {
  const Integer row = KelGrid1->GetRealRow(), col = KelGrid1->GetRealCol();
  if (row < 0 || col < 0) return;
  const TFlagGuard filling(TextChanging);
  const bool physical = KelGrid1->GetUnitType() != utPixel;
  // The edit the user is typing into keeps the text being typed.
  if (!(FColWidthTyped && edtColWidth->Focused())) {
    TKelColumn* column = KelGrid1->Columns(col);
    if (column) edtColWidth->SetText(physical ? TwoDecimals(column->GetPhyWidth()) : IntToStr(column->GetWidth()));
    FColWidthTyped = false;
  }
  if (!(FRowHeightTyped && edtRowHeight->Focused())) {
    edtRowHeight->SetText(physical ? TwoDecimals(KelGrid1->GetPhyRowHeight(row))
                                   : IntToStr(KelGrid1->GetRowHeight(row)));
    FRowHeightTyped = false;
  }
}

void TfrmDesign::OnChangeEvent(TObject*, Integer) {
  SetModified(true);
  const Integer col = KelGrid1->GetRealCol();
  if (KelGrid1->GetRealRow() < 0 || col < 0) return;
  {
    const TFlagGuard writing(Updating);
    if (TKelColumn* column = KelGrid1->Columns(col)) {
      TInspector* page = frmInspForm ? frmInspForm->GetColumnInspector() : nullptr;
      if (page) {
        page->SetPropValueByName(u"Width", Variant(static_cast<int>(column->GetWidth())));
        page->ItemsChanged();
      }
    }
  }
  FillSizeEdits();
}

void TfrmDesign::edtColWidthChange() {
  if (TextChanging) return;
  FColWidthTyped = true;
  ApplyColWidth();
}

void TfrmDesign::edtRowHeightChange() {
  if (TextChanging) return;
  FRowHeightTyped = true;
  ApplyRowHeight();
}

void TfrmDesign::ApplyColWidth(bool Tell) {
  // Enter shows the sizes again when the text was not taken.
  if (Tell) FColWidthTyped = false;
  if (TextChanging) return;
  const String text = Trim(edtColWidth->GetText());
  const Integer current = KelGrid1->GetRealCol();
  if (text.empty() || current < 0 || KelGrid1->GetRealRow() < 0) return;
  SetModifiedTrue();
  const TCellArea area = KelGrid1->GetSelectionArea();
  TypedSizeDone(*this,
                ApplyTypedSize(*KelGrid1, kColumnSizes, text, current, area.Row1 < 0 ? -1 : area.Col1, area.Col2), text,
                kColumnSizes.MostPixels, Tell);
}

void TfrmDesign::ApplyRowHeight(bool Tell) {
  if (Tell) FRowHeightTyped = false;
  if (TextChanging) return;
  const String text = Trim(edtRowHeight->GetText());
  const Integer current = KelGrid1->GetRealRow();
  if (text.empty() || current < 0 || KelGrid1->GetRealCol() < 0) return;
  SetModifiedTrue();
  const TCellArea area = KelGrid1->GetSelectionArea();
  TypedSizeDone(*this, ApplyTypedSize(*KelGrid1, kRowSizes, text, current, area.Row1 < 0 ? -1 : area.Row1, area.Row2),
                text, kRowSizes.MostPixels, Tell);
}

// Enter applies the text once more, changed or not, and goes on as a key:
// the keyboard stays in the edit. Any other key passes the number filter;
// a key the edit takes marks the work.
void TfrmDesign::edtColWidthKeyPress(Char& Key) {
  if (Key == kEnter) {
    ApplyColWidth(true);
  } else {
    const bool physical = KelGrid1->GetUnitType() != utPixel;
    MxFormatKeyPress(edtColWidth->GetText(), edtColWidth->GetSelStart(), edtColWidth->GetSelLength(), Key,
                     physical ? vtPosFloat : vtWord, physical ? 3 : 2, false);
  }
  if (Key != 0) SetModifiedTrue();
}

void TfrmDesign::edtRowHeightKeyPress(Char& Key) {
  if (Key == kEnter) {
    ApplyRowHeight(true);
  } else {
    const bool physical = KelGrid1->GetUnitType() != utPixel;
    MxFormatKeyPress(edtRowHeight->GetText(), edtRowHeight->GetSelStart(), edtRowHeight->GetSelLength(), Key,
                     physical ? vtPosFloat : vtWord, physical ? 3 : 2, false);
  }
  if (Key != 0) SetModifiedTrue();
}

}  // namespace kelbox

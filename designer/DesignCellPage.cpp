// The designer's cell page: its rows, and the commit that writes a row's
// value into the working grid's current cell and the selected block.
//
// One table holds what each attribute does: the cell setter, how far the
// change reaches (the selected block in one update batch, the block without
// a batch, or the current cell alone) and, for whole numbers, the values the
// setter's argument can carry. A setter that clamps or ignores a value gets
// it as typed and decides (a span below 1 changes nothing); only a number
// the argument cannot carry without wrapping (a 16-bit margin or cursor) is
// refused, and the row shows its old text again.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

#include "designer/DesignCellValues.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/CompositeRows.h"
#include "designer/inspector/EnumPictures.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// How far a change of the page reaches.
enum class TCellPageReach : uint8_t {
  Block,            // the current cell, then the block, in one update batch
  BlockWithImages,  // the same, batched only when the grid has an image list
  BlockUnbatched,   // the current cell, then the block, without a batch
  CurrentCell,      // the current cell alone: spans, names, bound fields
  PasswordChar,     // the block takes the current cell's password character
};

using TCellPageSetter = void (*)(TCellInfo& Cell, const Variant& Value);

struct TCellPageHandler {
  const char16_t* Key;  // the row's name, lower case
  TCellPageReach Reach;
  TCellPageSetter Set;
  // The whole numbers the setter's argument carries (checked for
  // whole-number rows).
  int64_t Min = std::numeric_limits<int32_t>::min();
  int64_t Max = std::numeric_limits<int32_t>::max();
  // The formatting toolbar shows the current cell's new value.
  bool ToolBar = false;
};

template <typename T>
struct TCellPageSetterArg;
template <typename T>
struct TCellPageSetterArg<void (TCellInfo::*)(T)> {
  using Type = std::remove_cvref_t<T>;
};

// The row's value as the setter's argument: the enumeration rows deliver
// the value of the chosen item (an ordinal, or a cursor number).
template <typename T>
T CellPageArg(const Variant& V) {
  if constexpr (std::is_same_v<T, bool>) return V.AsBoolean();
  else if constexpr (std::is_same_v<T, String>) return V.AsString();
  else if constexpr (std::is_floating_point_v<T>) return V.AsDouble();
  else return static_cast<T>(V.AsInteger());
}

template <auto Setter>
void CellPageSet(TCellInfo& Cell, const Variant& Value) {
  using T = typename TCellPageSetterArg<decltype(Setter)>::Type;
  (Cell.*Setter)(CellPageArg<T>(Value));
}

// The password character a row's text stands for: "#0" and an empty text
// for none, otherwise the first character, which has to be a printable
// single-byte one.
AnsiChar CellPagePasswordChar(const String& Text) {
  if (Text.empty() || Text == u"#0") return 0;
  const char16_t ch = Text.front();
  if (ch < 0x20 || ch > 0x7E)
    throw EConvertError(u"'" + Text + u"' does not begin with a printable single-byte character");
  return static_cast<AnsiChar>(ch);
}

void CellPageSetPasswordChar(TCellInfo& Cell, const Variant& Value) {
  Cell.SetPasswordChar(CellPagePasswordChar(Value.AsString()));
}

constexpr auto kBlock = TCellPageReach::Block;
constexpr auto kUnbatched = TCellPageReach::BlockUnbatched;
constexpr auto kCurrent = TCellPageReach::CurrentCell;
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kWordMax = 65535;

const std::vector<TCellPageHandler>& CellPageHandlers() {
  using C = TCellInfo;
  static const std::vector<TCellPageHandler> table = {
      {u"autoheight", kBlock, &CellPageSet<&C::SetAutoHeight>},
      {u"backcolor", kBlock, &CellPageSet<&C::SetBackColor>},
      {u"biascolor", kBlock, &CellPageSet<&C::SetBiasColor>},
      {u"biasdirection", kBlock, &CellPageSet<&C::SetBiasDirection>},
      {u"biasstyle", kBlock, &CellPageSet<&C::SetBiasStyle>},
      {u"biaswidth", kBlock, &CellPageSet<&C::SetBiasWidth>},
      {u"brushstyle", kBlock, &CellPageSet<&C::SetBrushStyle>},
      {u"celltype", kBlock, &CellPageSet<&C::SetCellType>},
      {u"charcase", kUnbatched, &CellPageSet<&C::SetCharCase>},
      {u"checked", kBlock, &CellPageSet<&C::SetChecked>},
      {u"cols", kCurrent, &CellPageSet<&C::SetCols>},
      {u"comboitemheight", kUnbatched, &CellPageSet<&C::SetComboItemHeight>},
      {u"ctl3d", kBlock, &CellPageSet<&C::SetCtl3D>},
      {u"cursor", kUnbatched, &CellPageSet<&C::SetCursor>, INT16_MIN, INT16_MAX},
      {u"digits", kBlock, &CellPageSet<&C::SetDigits>},
      {u"directinput", kBlock, &CellPageSet<&C::SetDirectInput>},
      {u"dropdowncount", kUnbatched, &CellPageSet<&C::SetDropDownCount>},
      {u"fieldname", kCurrent, &CellPageSet<&C::SetFieldName>},
      {u"fixcell", kBlock, &CellPageSet<&C::SetFixCell>},
      {u"fontangle", kBlock, &CellPageSet<&C::SetFontAngle>},
      {u"graphichoralign", kBlock, &CellPageSet<&C::SetGraphicHorAlignment>},
      {u"graphicveralign", kBlock, &CellPageSet<&C::SetGraphicVerAlignment>},
      {u"hint", kUnbatched, &CellPageSet<&C::SetHint>},
      {u"horalignment", kBlock, &CellPageSet<&C::SetAlignment>, std::numeric_limits<int32_t>::min(), kIntMax, true},
      {u"imageindex", TCellPageReach::BlockWithImages, &CellPageSet<&C::SetImageIndex>},
      {u"increment", kUnbatched, &CellPageSet<&C::SetIncrement>},
      {u"itemindex", kBlock, &CellPageSet<&C::SetItemIndex>},
      {u"lefttext", kBlock, &CellPageSet<&C::SetLeftText>},
      {u"mask", kBlock, &CellPageSet<&C::SetMask>},
      {u"maxlength", kBlock, &CellPageSet<&C::SetMaxLength>},
      {u"name", kCurrent, &CellPageSet<&C::SetName>},
      {u"passwordchar", TCellPageReach::PasswordChar, &CellPageSetPasswordChar},
      {u"printable", kUnbatched, &CellPageSet<&C::SetPrintable>},
      {u"printcurrencyline", kUnbatched, &CellPageSet<&C::SetPrintCurrencyLine>},
      {u"readonly", kUnbatched, &CellPageSet<&C::SetReadOnly>},
      {u"righttext", kBlock, &CellPageSet<&C::SetRightText>},
      {u"rows", kCurrent, &CellPageSet<&C::SetRows>},
      {u"showcurrencyline", kUnbatched, &CellPageSet<&C::SetShowCurrencyLine>},
      {u"shrinktofit", kBlock, &CellPageSet<&C::SetShrinkToFit>},
      {u"stretch", kBlock, &CellPageSet<&C::SetStretch>},
      {u"stretchfine", kBlock, &CellPageSet<&C::SetStretchFine>},
      {u"tabnextcol", kUnbatched, &CellPageSet<&C::SetTabNextCol>},
      {u"tabnextrow", kUnbatched, &CellPageSet<&C::SetTabNextRow>},
      {u"tag", kUnbatched, &CellPageSet<&C::SetTag>},
      {u"text", kBlock, &CellPageSet<&C::SetText>},
      {u"thousandsept", kBlock, &CellPageSet<&C::SetThousandSeparators>},
      {u"tilegraphic", kBlock, &CellPageSet<&C::SetTileGraphic>},
      {u"transparent", kBlock, &CellPageSet<&C::SetTransparent>},
      {u"transparentcolor", kBlock, &CellPageSet<&C::SetTransparentColor>},
      {u"trimzero", kBlock, &CellPageSet<&C::SetTrimZero>},
      {u"valuechecked", kUnbatched, &CellPageSet<&C::SetValueChecked>},
      {u"valueunchecked", kUnbatched, &CellPageSet<&C::SetValueUnChecked>},
      {u"valuetype", kBlock, &CellPageSet<&C::SetValueType>},
      {u"veralignment", kBlock, &CellPageSet<&C::SetVerAlignment>},
      {u"verticaltext", kBlock, &CellPageSet<&C::SetVerticalText>},
      {u"verticaltextspace", kBlock, &CellPageSet<&C::SetVerticalTextSpace>},
      {u"wordwrap", kBlock, &CellPageSet<&C::SetWordWrap>},
      // The members of the composite rows.
      {u"leftframe", kBlock, &CellPageSet<&C::SetLeftFrame>},
      {u"topframe", kBlock, &CellPageSet<&C::SetTopFrame>},
      {u"rightframe", kBlock, &CellPageSet<&C::SetRightFrame>},
      {u"bottomframe", kBlock, &CellPageSet<&C::SetBottomFrame>},
      {u"leftframecolor", kBlock, &CellPageSet<&C::SetLeftFrameColor>},
      {u"topframecolor", kBlock, &CellPageSet<&C::SetTopFrameColor>},
      {u"rightframecolor", kBlock, &CellPageSet<&C::SetRightFrameColor>},
      {u"bottomframecolor", kBlock, &CellPageSet<&C::SetBottomFrameColor>},
      {u"leftframestyle", kBlock, &CellPageSet<&C::SetLeftFrameStyle>},
      {u"topframestyle", kBlock, &CellPageSet<&C::SetTopFrameStyle>},
      {u"rightframestyle", kBlock, &CellPageSet<&C::SetRightFrameStyle>},
      {u"bottomframestyle", kBlock, &CellPageSet<&C::SetBottomFrameStyle>},
      {u"leftframewidth", kBlock, &CellPageSet<&C::SetLeftFrameWidth>},
      {u"topframewidth", kBlock, &CellPageSet<&C::SetTopFrameWidth>},
      {u"rightframewidth", kBlock, &CellPageSet<&C::SetRightFrameWidth>},
      {u"bottomframewidth", kBlock, &CellPageSet<&C::SetBottomFrameWidth>},
      {u"graphiclmargin", kBlock, &CellPageSet<&C::SetGraphicLMargin>, 0, kWordMax},
      {u"graphictmargin", kBlock, &CellPageSet<&C::SetGraphicTMargin>, 0, kWordMax},
      {u"graphicrmargin", kBlock, &CellPageSet<&C::SetGraphicRMargin>, 0, kWordMax},
      {u"graphicbmargin", kBlock, &CellPageSet<&C::SetGraphicBMargin>, 0, kWordMax},
      {u"leftline", kBlock, &CellPageSet<&C::SetLeftLine>},
      {u"topline", kBlock, &CellPageSet<&C::SetTopLine>},
      {u"rightline", kBlock, &CellPageSet<&C::SetRightLine>},
      {u"bottomline", kBlock, &CellPageSet<&C::SetBottomLine>},
      {u"textlmargin", kBlock, &CellPageSet<&C::SetTextLMargin>, 0, kWordMax},
      {u"texttmargin", kBlock, &CellPageSet<&C::SetTextTMargin>, 0, kWordMax},
      {u"textrmargin", kBlock, &CellPageSet<&C::SetTextRMargin>, 0, kWordMax},
      {u"textbmargin", kBlock, &CellPageSet<&C::SetTextBMargin>, 0, kWordMax},
  };
  return table;
}

const TCellPageHandler* FindCellPageHandler(const String& Key) {
  for (const TCellPageHandler& h : CellPageHandlers())
    if (Key == h.Key) return &h;
  return nullptr;
}

// Raises EConvertError for a value the attribute cannot hold.
void CheckCellPageValue(const TCellPageHandler& H, TProp& Row, const Variant& Value) {
  const TDataTypes type = Row.GetDataType();
  if (H.Reach == TCellPageReach::PasswordChar) {
    (void)CellPagePasswordChar(Value.AsString());
  } else if (type.Contains(dtFloat)) {
    // The inspector reads a float row that is no number as 0.
    double d = 0;
    if (!TryStrToFloat(Trim(Row.GetText()), d) || !std::isfinite(d))
      throw EConvertError(u"'" + Row.GetText() + u"' is not a number");
  } else if (type.Contains(dtInteger)) {
    const int64_t v = Value.AsInt64();
    if (v < H.Min || v > H.Max)
      throw EConvertError(u"'" + Row.GetText() + u"' is not within " + IntToStr(H.Min) + u".." + IntToStr(H.Max));
  }
}

// BeginUpdate and EndUpdate of the working grid, closed on every way out.
class TCellPageBatch {
 public:
  explicit TCellPageBatch(TCustomKelGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
  ~TCellPageBatch() { FGrid.EndUpdate(); }
  TCellPageBatch(const TCellPageBatch&) = delete;
  TCellPageBatch& operator=(const TCellPageBatch&) = delete;

 private:
  TCustomKelGrid& FGrid;
};

// The rows of the page, in page order.
enum class TCellPageEditor : uint8_t { None, Font, Graphic, Items, Mask, FieldName };

struct TCellPageRow {
  String Name;
  TDataTypes Type;
  const char16_t* Choices = nullptr;  // the designer's choice list
  Variant Initial;
  Variant Default;
  TCellPageEditor Editor = TCellPageEditor::None;
};

std::vector<TCellPageRow> CellPageRows(TColor GridColor) {
  auto b = [](const char16_t* N, bool V) { return TCellPageRow{N, dtBoolean, nullptr, V, V}; };
  auto i = [](const char16_t* N, Integer V) { return TCellPageRow{N, dtInteger, nullptr, V, V}; };
  auto s = [](const char16_t* N) { return TCellPageRow{N, dtString, nullptr, String(), String()}; };
  auto c = [](const char16_t* N, TColor V) { return TCellPageRow{N, dtColor, nullptr, V, V}; };
  auto e = [](const char16_t* N, const char16_t* List, Integer V) { return TCellPageRow{N, dtEnum, List, V, V}; };
  auto group = [](const char16_t* N) { return TCellPageRow{N, dtSets, nullptr, String(u"(") + N + u")", String()}; };
  auto editor = [](const char16_t* N, TDataTypes T, const String& Initial, TCellPageEditor E) {
    return TCellPageRow{N, T, nullptr, Initial, String(), E};
  };
  TCellPageRow tabNextCol = i(u"TabNextCol", 1);
  tabNextCol.Default = -1;
  return {
      b(u"AutoHeight", false),
      c(u"BackColor", GridColor),
      c(u"BiasColor", 0),
      e(u"BiasDirection", u"BiasDirection", 0),
      e(u"BiasStyle", u"LineStyleList", 0),
      i(u"BiasWidth", 1),
      e(u"BrushStyle", u"BrushStyleList", 0),
      e(u"CellType", u"EditTypeList", 0),
      e(u"CharCase", u"CharCaseList", 0),
      b(u"Checked", false),
      i(u"Cols", 1),
      i(u"ComboItemHeight", 13),
      b(u"Ctl3D", false),
      e(u"Cursor", u"CursorList", 0),
      i(u"Digits", 2),
      b(u"DirectInput", true),
      i(u"DropDownCount", 7),
      editor(u"FieldName", {dtString, dtHasEditor}, String(), TCellPageEditor::FieldName),
      b(u"FixCell", false),
      editor(u"Font", dtHasEditor, u"(TFont)", TCellPageEditor::Font),
      i(u"FontAngle", 0),
      group(u"Frame"),
      group(u"FrameColor"),
      group(u"FrameStyle"),
      group(u"FrameWidth"),
      editor(u"Graphic", dtHasEditor, u"(TGraphic)", TCellPageEditor::Graphic),
      e(u"GraphicHorAlign", u"AlignList", 2),
      group(u"GraphicMargin"),
      e(u"GraphicVerAlign", u"VerAlignList", 2),
      s(u"Hint"),
      e(u"HorAlignment", u"AlignList", 0),
      i(u"ImageIndex", -1),
      TCellPageRow{u"Increment", dtFloat, nullptr, 1.0, 1.0},
      i(u"ItemIndex", -1),
      editor(u"Items", dtHasEditor, u"(TStrings)", TCellPageEditor::Items),
      s(u"LeftText"),
      group(u"Line"),
      editor(u"Mask", {dtString, dtHasEditor}, String(), TCellPageEditor::Mask),
      i(u"MaxLength", 0),
      s(u"Name"),
      TCellPageRow{u"PasswordChar", dtString, nullptr, String(u"#0"), String(u"#0")},
      b(u"Printable", true),
      b(u"PrintCurrencyLine", true),
      b(u"ReadOnly", false),
      s(u"RightText"),
      i(u"Rows", 1),
      b(u"ShowCurrencyLine", true),
      b(u"ShrinkToFit", false),
      b(u"Stretch", false),
      b(u"StretchFine", false),
      tabNextCol,
      i(u"TabNextRow", -1),
      s(u"Tag"),
      s(u"Text"),
      group(u"TextMargin"),
      b(u"ThousandSept", true),
      b(u"TileGraphic", false),
      b(u"Transparent", false),
      c(u"TransparentColor", 0),
      b(u"TrimZero", false),
      s(u"ValueChecked"),
      s(u"ValueUnChecked"),
      e(u"ValueType", u"ValueTypeList", 0),
      e(u"VerAlignment", u"VerAlignList", 2),
      b(u"VerticalText", false),
      i(u"VerticalTextSpace", 3),
      b(u"WordWrap", false),
  };
}

// The value of each choice of a list, in list order: ordinals, except the
// cursors, whose values are the framework's cursor numbers (crSize and
// crSizeAll are the same cursor).
TEnumValues CellPageChoiceValues(const String& List, Integer Count) {
  static const Integer cursors[] = {0,   -1,  -2,  -3,  -4,  -22, -6,  -7,  -8,  -9,  -10, -11,
                                    -12, -13, -14, -15, -16, -17, -18, -19, -20, -21, -22};
  TEnumValues values;
  for (Integer i = 0; i < Count; ++i)
    values.push_back(List == u"CursorList" && i < static_cast<Integer>(std::size(cursors)) ? cursors[i] : i);
  return values;
}

}  // namespace

void TfrmDesign::BuildCellPage() {
  TInspector* page = frmInspForm->GetCellInspector();
  const TFlagGuard writing(Updating);
  page->SetOnClickSetsPropEvent([this](TObject*, Integer Index, const String& Caption, TSetsState& State) {
    // A group opened on a cell shows the cell's members, read without
    // making a cell object.
    TInspector* cells = frmInspForm->GetCellInspector();
    std::optional<TCellPageCell> cell;
    const Integer row = KelGrid1->GetRealRow(), col = KelGrid1->GetRealCol();
    if (row >= 0 && col >= 0) cell.emplace(*KelGrid1, row, col);
    TCompositeSource source;
    if (cell) source.Value = [&cell](const String& Name) { return CellPageValue(*cell->Get(), Name); };
    const TFlagGuard quiet(Updating);
    ToggleCompositeRow(cells, ipCell, Index, Caption, State, source);
  });
  page->SetOnEnumItemHeightWidth(
      [](TObject*, const String& Name, Integer& Height, Integer& Width) { EnumItemHeightWidth(Name, Height, Width); });
  page->SetOnDrawEnumItem([](TObject*, TCanvas* Canvas, const String& Name, TProp*, Integer Index, bool Focused,
                             const TRect& Rect,
                             Integer& DrawWidth) { DrawEnumItem(Canvas, Name, Index, Focused, Rect, DrawWidth); });
  page->BeginUpdate();
  page->SetHideProperties(false);
  page->ClearProperties();
  page->SetOnModify([this](Integer Item) { OnModify(Item); });
  page->SetOnGetObjects([this](TStrings* Strings) { OnGetObj(Strings); });
  page->SetSplitterPos(110);
  for (const TCellPageRow& r : CellPageRows(KelGrid1->GetColor())) {
    TStringList* choices = r.Choices ? FindChoiceList(r.Choices) : nullptr;
    TEnumValues values = choices ? CellPageChoiceValues(r.Choices, choices->GetCount()) : TEnumValues();
    TNotifyEvent editor;
    switch (r.Editor) {
      case TCellPageEditor::None: break;
      case TCellPageEditor::Font: editor = [this](TObject* S) { SelFont(S); }; break;
      case TCellPageEditor::Graphic: editor = [this](TObject* S) { SelGraphic(S); }; break;
      case TCellPageEditor::Items: editor = [this](TObject* S) { SelItems(S); }; break;
      case TCellPageEditor::Mask: editor = [this](TObject* S) { SelMask(S); }; break;
      case TCellPageEditor::FieldName: editor = [this](TObject* S) { SelCellFieldName(S); }; break;
    }
    const bool group = r.Type.Contains(dtSets);
    page->AddProperty(r.Name, r.Initial, r.Type, choices, std::move(values), std::move(editor), r.Default,
                      group ? ssClose : ssOpen);
    // Whole numbers the attribute cannot hold are refused as they are typed.
    if (r.Type.Contains(dtInteger))
      if (const TCellPageHandler* h = FindCellPageHandler(LowerCase(r.Name)))
        page->GetProp(page->GetCount() - 1)->SetRange(h->Min, h->Max);
  }
  page->SetItemIndex(0);
  page->EndUpdate();
  page->Grow();
}

void TfrmDesign::OnModify(Integer Item) {
  if (Updating) return;
  if (KelGrid1->GetRealRow() < 0 || KelGrid1->GetRealCol() < 0) {
    // Nothing changes; the row shows the typed text until the page is
    // refreshed, as the column page's rows do.
    MessageBox(SNeedSelectACell, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  const TFlagGuard applying(Modifing);
  TInspector* page = frmInspForm->GetCellInspector();
  TProp* row = page->GetProp(Item);
  if (!row) return;
  // Sub-rows carry the blanks of their indentation.
  const TCellPageHandler* h = FindCellPageHandler(LowerCase(Trim(page->GetItems()->GetStrings(Item))));
  const Variant value = page->GetPropValue(Item);
  if (h) CheckCellPageValue(*h, *row, value);
  SetModifiedTrue();
  // The font, picture and item list rows change through their editors and
  // the composite rows through their members: nothing to apply.
  if (!h) return;

  TKelGrid* g = KelGrid1;
  const TCellArea area = g->GetSelectionArea();
  auto setCurrent = [&] {
    TCellInfo* cell = g->GetSelCell();
    if (!cell) return;
    h->Set(*cell, value);
    if (h->ToolBar) UpdateToolBarControl(cell);
  };
  auto eachOfBlock = [&](const std::function<void(TCellInfo&)>& Apply) {
    for (Integer r = area.Row1; r <= area.Row2; ++r)
      for (Integer c = area.Col1; c <= area.Col2; ++c)
        if (TCellInfo* cell = g->Cells(r, c)) Apply(*cell);
  };

  auto apply = [&] {
    switch (h->Reach) {
      case TCellPageReach::CurrentCell: setCurrent(); return;
      case TCellPageReach::PasswordChar: {
        std::optional<TCellPageBatch> batch;
        if (area.Row1 >= 0) batch.emplace(*g);
        TCellInfo* current = g->GetSelCell();
        if (!current) return;
        h->Set(*current, value);
        if (area.Row1 >= 0) {
          const AnsiChar ch = current->GetPasswordChar();
          eachOfBlock([ch](TCellInfo& Cell) { Cell.SetPasswordChar(ch); });
        }
        return;
      }
      default: break;
    }
    if (area.Row1 < 0) {
      setCurrent();
      return;
    }
    const bool batched =
        h->Reach == TCellPageReach::Block || (h->Reach == TCellPageReach::BlockWithImages && g->GetImages() != nullptr);
    std::optional<TCellPageBatch> batch;
    if (batched) batch.emplace(*g);
    setCurrent();
    eachOfBlock([&](TCellInfo& Cell) { h->Set(Cell, value); });
  };
  // An emptied password row shows "#0", the text for none. Otherwise the
  // row keeps the typed text until the page is refreshed, also where a
  // setter refused it (a name another cell holds) and reported that itself.
  if (h->Reach == TCellPageReach::PasswordChar && VarToStr(value).empty())
    page->SetPropValueByName(u"PasswordChar", Variant(String(u"#0")));
  apply();
}

}  // namespace kelbox

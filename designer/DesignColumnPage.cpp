// The designer's column page: the defaults of the working grid's current
// column (and of its title), edited in the inspector. An edit goes to the
// current column and, when a block is selected, to every column the block
// spans; the handlers differ only by the setter and the kind of value, so
// they are one table here. The page's editor buttons are in
// DesignColumnEditors.cpp.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "designer/DesignColumnPage.h"
#include "designer/DesignColumnWidth.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/CompositeRows.h"
#include "designer/inspector/EnumPictures.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/ControlTypes.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

TEnumValues Counting(Integer N) {
  TEnumValues v;
  for (Integer i = 0; i < N; ++i) v.emplace_back(i);
  return v;
}

// The cursor choices store the framework's cursor numbers, in the order of
// the cursor list (crSize and crSizeAll are the same cursor).
TEnumValues CursorValues() {
  TEnumValues v;
  for (TCursor c : {crDefault,   crNone,    crArrow,   crCross,     crIBeam, crSize,      crSizeNESW, crSizeNS,
                    crSizeNWSE,  crSizeWE,  crUpArrow, crHourGlass, crDrag,  crNoDrop,    crHSplit,   crVSplit,
                    crMultiDrag, crSQLWait, crNo,      crAppStart,  crHelp,  crHandPoint, crSizeAll})
    v.emplace_back(static_cast<Integer>(c));
  return v;
}

enum class TConv : uint8_t { Int, Bool, Str, Real };

// How a handler reaches the columns.
enum class TReach : uint8_t {
  Batch,    // the current column, then the block's columns, in one update batch
  NoBatch,  // the same columns, each setter bringing the grid up to date itself
};

// One handler of the page: its key (the row's name, trimmed and lower
// case), the value's kind, the setter of one column (none for the
// handlers with paths of their own) and, for whole numbers, the values the
// setter's argument carries. A setter that clamps or ignores a value gets
// it as typed and decides; only a number the argument cannot carry (a
// 16-bit margin or cursor, a choice past its list) is refused. Widths are
// checked against what a grid file keeps (DesignColumnWidth.h).
struct TColumnHandler {
  const char16_t* Key;
  TConv Conv;
  TReach Reach;
  std::function<void(TKelColumn&, const Variant&)> Set;
  int64_t Min = INT32_MIN, Max = INT32_MAX;
};

template <class E>
E As(const Variant& V) {
  return static_cast<E>(V.AsInteger());
}

const std::vector<TColumnHandler>& ColumnHandlers() {
  using C = TKelColumn;
  using V = const Variant&;
  const TReach B = TReach::Batch, N = TReach::NoBatch;
  static const std::vector<TColumnHandler> table = {
      {u"horalignment", TConv::Int, B, [](C& c, V v) { c.SetAlignment(As<TAlignment>(v)); }, 0, 2},
      {u"autoheight", TConv::Bool, B, [](C& c, V v) { c.SetAutoHeight(v.AsBoolean()); }},
      {u"backcolor", TConv::Int, B, [](C& c, V v) { c.SetBackColor(As<TColor>(v)); }},
      {u"biascolor", TConv::Int, B, [](C& c, V v) { c.SetBiasColor(As<TColor>(v)); }},
      {u"biasdirection", TConv::Int, B, [](C& c, V v) { c.SetBiasDirection(As<TBiasDirection>(v)); }, 0, 1},
      {u"digits", TConv::Int, B, [](C& c, V v) { c.SetDigits(v.AsInteger()); }},
      {u"celltype", TConv::Int, B, [](C& c, V v) { c.SetCellType(As<TCellType>(v)); }, 0, CellTypeCount - 1},
      {u"fixcell", TConv::Bool, B, [](C& c, V v) { c.SetFixCell(v.AsBoolean()); }},
      {u"graphichoralign", TConv::Int, B, [](C& c, V v) { c.SetGraphicHorAlignment(As<TAlignment>(v)); }, 0, 2},
      {u"graphicveralign", TConv::Int, B, [](C& c, V v) { c.SetGraphicVerAlignment(As<TVerAlignment>(v)); }, 0, 2},
      {u"graphiclmargin", TConv::Int, B, [](C& c, V v) { c.SetGraphicLMargin(As<Word>(v)); }, 0, 65535},
      {u"graphictmargin", TConv::Int, B, [](C& c, V v) { c.SetGraphicTMargin(As<Word>(v)); }, 0, 65535},
      {u"graphicrmargin", TConv::Int, B, [](C& c, V v) { c.SetGraphicRMargin(As<Word>(v)); }, 0, 65535},
      {u"graphicbmargin", TConv::Int, B, [](C& c, V v) { c.SetGraphicBMargin(As<Word>(v)); }, 0, 65535},
      {u"textlmargin", TConv::Int, B, [](C& c, V v) { c.SetTextLMargin(As<Word>(v)); }, 0, 65535},
      {u"texttmargin", TConv::Int, B, [](C& c, V v) { c.SetTextTMargin(As<Word>(v)); }, 0, 65535},
      {u"textrmargin", TConv::Int, B, [](C& c, V v) { c.SetTextRMargin(As<Word>(v)); }, 0, 65535},
      {u"textbmargin", TConv::Int, B, [](C& c, V v) { c.SetTextBMargin(As<Word>(v)); }, 0, 65535},
      {u"mask", TConv::Str, B, [](C& c, V v) { c.SetMask(v.AsString()); }},
      {u"maxlength", TConv::Int, B, [](C& c, V v) { c.SetMaxLength(v.AsInteger()); }},
      {u"passwordchar", TConv::Str, B, [](C& c, V v) { c.SetPasswordChar(As<AnsiChar>(v)); }},
      {u"readonly", TConv::Bool, B, [](C& c, V v) { c.SetReadOnly(v.AsBoolean()); }},
      {u"thousandsept", TConv::Bool, B, [](C& c, V v) { c.SetThousandSeparators(v.AsBoolean()); }},
      {u"wordwrap", TConv::Bool, B, [](C& c, V v) { c.SetWordWrap(v.AsBoolean()); }},
      // vtBarCode is not offered on the page.
      {u"valuetype", TConv::Int, B, [](C& c, V v) { c.SetValueType(As<TValueType>(v)); }, 0, vtChineseDate},
      {u"directinput", TConv::Bool, B, [](C& c, V v) { c.SetDirectInput(v.AsBoolean()); }},
      {u"tilegraphic", TConv::Bool, B, [](C& c, V v) { c.SetTileGraphic(v.AsBoolean()); }},
      {u"stretch", TConv::Bool, B, [](C& c, V v) { c.SetStretch(v.AsBoolean()); }},
      {u"stretchfine", TConv::Bool, B, [](C& c, V v) { c.SetStretchFine(v.AsBoolean()); }},
      {u"verticaltext", TConv::Bool, B, [](C& c, V v) { c.SetVerticalText(v.AsBoolean()); }},
      {u"biasstyle", TConv::Int, B, [](C& c, V v) { c.SetBiasStyle(As<TPenStyle>(v)); }, 0, psInsideFrame},
      {u"biaswidth", TConv::Int, B, [](C& c, V v) { c.SetBiasWidth(v.AsInteger()); }},
      {u"transparentcolor", TConv::Int, B, [](C& c, V v) { c.SetTransparentColor(As<TColor>(v)); }},
      {u"veralignment", TConv::Int, B, [](C& c, V v) { c.SetVerAlignment(As<TVerAlignment>(v)); }, 0, 2},
      {u"transparent", TConv::Bool, B, [](C& c, V v) { c.SetTransparent(v.AsBoolean()); }},
      {u"comboitemheight", TConv::Int, B, [](C& c, V v) { c.SetComboItemHeight(v.AsInteger()); }},
      {u"imageindex", TConv::Int, B, [](C& c, V v) { c.SetImageIndex(v.AsInteger()); }},
      {u"cursor", TConv::Int, B, [](C& c, V v) { c.SetCursor(As<TCursor>(v)); }, INT16_MIN, INT16_MAX},
      {u"hint", TConv::Str, B, [](C& c, V v) { c.SetHint(v.AsString()); }},
      {u"increment", TConv::Real, B, [](C& c, V v) { c.SetIncrement(v.AsDouble()); }},
      {u"brushstyle", TConv::Int, B, [](C& c, V v) { c.SetBrushStyle(As<TBrushStyle>(v)); }, 0, bsDiagCross},
      {u"alignment", TConv::Int, B, [](C& c, V v) { c.GetTitle()->SetAlignment(As<TAlignment>(v)); }, 0, 2},
      // The title caption, the name and the field name have handlers of
      // their own (below), which other paths share.
      {u"caption", TConv::Str, B, nullptr},
      {u"color", TConv::Int, B, [](C& c, V v) { c.GetTitle()->SetColor(As<TColor>(v)); }},
      {u"width", TConv::Int, B, [](C& c, V v) { c.SetWidth(v.AsInteger()); }},
      {u"visible", TConv::Bool, B, [](C& c, V v) { c.SetVisible(v.AsBoolean()); }},
      {u"formulatype", TConv::Int, B, [](C& c, V v) { c.SetFormulaType(As<TFormulaType>(v)); }, 0, ftAvg},
      {u"valuechecked", TConv::Str, B, [](C& c, V v) { c.SetValueChecked(v.AsString()); }},
      {u"valueunchecked", TConv::Str, B, [](C& c, V v) { c.SetValueUnChecked(v.AsString()); }},
      {u"fieldname", TConv::Str, N, nullptr},
      {u"trimzero", TConv::Bool, B, [](C& c, V v) { c.SetTrimZero(v.AsBoolean()); }},
      {u"tag", TConv::Str, N, [](C& c, V v) { c.SetTag(v.AsString()); }},
      {u"name", TConv::Str, N, nullptr},
      {u"fontangle", TConv::Int, B, [](C& c, V v) { c.SetFontAngle(v.AsInteger()); }},
      {u"shrinktofit", TConv::Bool, B, [](C& c, V v) { c.SetShrinkToFit(v.AsBoolean()); }},
      {u"printable", TConv::Bool, N, [](C& c, V v) { c.SetPrintable(v.AsBoolean()); }},
      {u"printcurrencyline", TConv::Bool, N, [](C& c, V v) { c.SetPrintCurrencyLine(v.AsBoolean()); }},
      {u"verticaltextspace", TConv::Int, B, [](C& c, V v) { c.SetVerticalTextSpace(v.AsInteger()); }},
      {u"phywidth", TConv::Real, B, [](C& c, V v) { c.SetPhyWidth(v.AsDouble()); }},
      {u"showcurrencyline", TConv::Bool, N, [](C& c, V v) { c.SetShowCurrencyLine(v.AsBoolean()); }},
      {u"dropdowncount", TConv::Int, N, [](C& c, V v) { c.SetDropDownCount(v.AsInteger()); }},
      {u"charcase", TConv::Int, N, [](C& c, V v) { c.SetCharCase(As<TEditCharCase>(v)); }, 0, 2},
  };
  return table;
}

const TColumnHandler* FindColumnHandler(const String& Key) {
  for (const TColumnHandler& h : ColumnHandlers())
    if (Key == h.Key) return &h;
  return nullptr;
}

// The committed value in the handler's kind; EConvertError for a value the
// column cannot take, before anything was changed.
Variant ConvertColumnValue(const TColumnHandler& H, const Variant& Value) {
  switch (H.Conv) {
    case TConv::Int: {
      const int64_t v = Value.AsInt64();
      if (v < H.Min || v > H.Max)
        throw EConvertError(u"'" + VarToStr(Value) + u"' is not within " + IntToStr(H.Min) + u".." + IntToStr(H.Max));
      return Variant(static_cast<Integer>(v));
    }
    case TConv::Bool: return Variant(Value.AsBoolean());
    case TConv::Str: return Variant(VarToStr(Value));
    case TConv::Real: break;
  }
  return Variant(Value.AsDouble());
}

}  // namespace

// ---- shared with the editor buttons (DesignColumnPage.h)

bool ColumnPageHasColumn(TfrmDesign& Design, bool Tell) {
  TKelGrid* g = Design.GetKelGrid1();
  if (g->GetRealRow() >= 0 && g->GetRealCol() >= 0 && g->GetRealCol() < g->GetCols()) return true;
  if (Tell) Design.MessageBox(SNeedSelectAColumn, SErrorCaption, MB_ICONINFORMATION);
  return false;
}

void ColumnPageApply(TfrmDesign& Design, Integer Current, bool Batch, const std::function<void(TKelColumn&)>& Set) {
  TKelGrid* g = Design.GetKelGrid1();
  TKelColumn* current = Current >= 0 && Current < g->GetCols() ? g->Columns(Current) : nullptr;
  if (g->GetSelectionArea().Row1 == -1) {
    if (current) Set(*current);
    return;
  }
  std::optional<TUpdateBatch> batch;
  if (Batch) batch.emplace(*g);
  if (current) Set(*current);
  // The block as it is now: a setter may have changed the grid.
  const TCellArea area = g->GetSelectionArea();
  const Integer last = std::min(area.Col2, g->GetCols() - 1);
  for (Integer c = std::max(area.Col1, 0); c <= last; ++c)
    if (TKelColumn* col = g->Columns(c)) Set(*col);
}

// ---- the rows

void TfrmDesign::BuildColumnPage() {
  TInspector* page = frmInspForm->GetColumnInspector();
  page->SetOnClickSetsPropEvent([this](TObject*, Integer Index, const String& Caption, TSetsState& State) {
    TCompositeSource source;
    if (ColumnPageHasColumn(*this, false)) {
      TKelColumn* c = KelGrid1->Columns(KelGrid1->GetRealCol());
      source.Value = [c](const String& Name) -> std::optional<Variant> {
        const std::pair<const char16_t*, Integer> words[] = {
            {u"GraphicBMargin", c->GetGraphicBMargin()},   {u"GraphicLMargin", c->GetGraphicLMargin()},
            {u"GraphicRMargin", c->GetGraphicRMargin()},   {u"GraphicTMargin", c->GetGraphicTMargin()},
            {u"TextBMargin", c->GetTextBMargin()},         {u"TextLMargin", c->GetTextLMargin()},
            {u"TextRMargin", c->GetTextRMargin()},         {u"TextTMargin", c->GetTextTMargin()},
            {u"Alignment", c->GetTitle()->GetAlignment()}, {u"Color", static_cast<Integer>(c->GetTitle()->GetColor())},
        };
        for (const auto& [n, v] : words)
          if (Name == n) return Variant(v);
        if (Name == u"Caption") return Variant(c->GetTitle()->GetCaption());
        return std::nullopt;
      };
    }
    source.Editor = [this](const String& Name) -> TNotifyEvent {
      if (Name == u"SelColumnTitleFont") return [this](TObject* Sender) { SelColumnTitleFont(Sender); };
      return nullptr;
    };
    ToggleCompositeRow(frmInspForm->GetColumnInspector(), ipColumn, Index, Caption, State, source);
  });
  page->SetOnEnumItemHeightWidth(
      [](TObject*, const String& Name, Integer& Height, Integer& Width) { EnumItemHeightWidth(Name, Height, Width); });
  const TDrawEnumItemEvent draw = [](TObject*, TCanvas* Canvas, const String& Name, TProp*, Integer Index, bool Focused,
                                     const TRect& Rect, Integer& DrawWidth) {
    DrawEnumItem(Canvas, Name, Index, Focused, Rect, DrawWidth);
  };
  page->SetOnDrawEnumItem(draw);

  page->BeginUpdate();
  page->SetHideProperties(false);
  page->ClearProperties();
  page->SetOnModify([this](Integer Index) { OnColumnModify(Index); });
  page->SetOnGetObjects([this](TStrings* Strings) { OnGetObj(Strings); });
  page->SetSplitterPos(110);

  auto editor = [this](void (TfrmDesign::*Method)(TObject*)) -> TNotifyEvent {
    return [this, Method](TObject* Sender) { (this->*Method)(Sender); };
  };
  auto add = [&](const char16_t* Name, const Variant& Initial, TDataTypes Types, const char16_t* List = nullptr,
                 TEnumValues Values = {}, TNotifyEvent Editor = nullptr) {
    TStringList* choices = List ? FindChoiceList(List) : nullptr;
    if (choices && Values.empty()) Values = Counting(choices->GetCount());
    page->AddProperty(Name, Initial, Types, choices, std::move(Values), std::move(Editor), Initial,
                      Types.Contains(dtSets) ? ssClose : ssOpen);
  };
  // A row whose value is a caption in parentheses has no value of its own:
  // its default is the empty text, so it is never drawn as changed.
  auto caption = [&](const char16_t* Name, const char16_t* Text, TDataTypes Types, TNotifyEvent Editor = nullptr) {
    page->AddProperty(Name, Variant(String(Text)), Types, nullptr, {}, std::move(Editor), Variant(String()),
                      Types.Contains(dtSets) ? ssClose : ssOpen);
  };
  const Variant no(false), yes(true), empty{String()};

  add(u"AutoHeight", no, dtBoolean);
  add(u"BackColor", Variant(static_cast<Integer>(KelGrid1->GetColor())), dtColor);
  add(u"BiasColor", Variant(0), dtColor);
  add(u"BiasDirection", Variant(0), dtEnum, u"BiasDirection");
  add(u"BiasStyle", Variant(0), dtEnum, u"LineStyleList");
  add(u"BiasWidth", Variant(1), dtInteger);
  add(u"BrushStyle", Variant(0), dtEnum, u"BrushStyleList");
  add(u"CellType", Variant(0), dtEnum, u"EditTypeList");
  add(u"CharCase", Variant(0), dtEnum, u"CharCaseList");
  add(u"ComboItemHeight", Variant(13), dtInteger);
  add(u"Cursor", Variant(0), dtEnum, u"CursorList", CursorValues());
  add(u"Digits", Variant(2), dtInteger);
  add(u"DirectInput", yes, dtBoolean);
  add(u"DropDownCount", Variant(7), dtInteger);
  add(u"FieldName", empty, {dtString, dtHasEditor}, nullptr, {}, editor(&TfrmDesign::SelFieldName));
  add(u"FixCell", no, dtBoolean);
  add(u"FontAngle", Variant(0), dtInteger);
  add(u"FormulaType", Variant(0), dtEnum, u"FormulaTypeList");
  caption(u"Graphic", u"(TGraphic)", dtHasEditor, editor(&TfrmDesign::SelColumnGraphic));
  add(u"GraphicHorAlign", Variant(2), dtEnum, u"AlignList");
  caption(u"GraphicMargin", u"(GraphicMargin)", dtSets);
  add(u"GraphicVerAlign", Variant(2), dtEnum, u"VerAlignList");
  add(u"Hint", empty, dtString);
  add(u"HorAlignment", Variant(0), dtEnum, u"AlignList");
  add(u"ImageIndex", Variant(-1), dtInteger);
  add(u"Increment", Variant(1.0), dtFloat);
  caption(u"Items", u"(TStrings)", dtHasEditor, editor(&TfrmDesign::SelColumnItems));
  add(u"Mask", empty, {dtString, dtHasEditor}, nullptr, {}, editor(&TfrmDesign::SelColumnMask));
  add(u"MaxLength", Variant(0), dtInteger);
  add(u"Name", empty, dtString);
  add(u"PasswordChar", Variant(String(u"#0")), dtString);
  add(u"PhyWidth", Variant(0.0), dtFloat);
  add(u"Printable", yes, dtBoolean);
  add(u"PrintCurrencyLine", yes, dtBoolean);
  add(u"ReadOnly", no, dtBoolean);
  add(u"ShowCurrencyLine", yes, dtBoolean);
  add(u"ShrinkToFit", no, dtBoolean);
  add(u"Stretch", no, dtBoolean);
  add(u"StretchFine", no, dtBoolean);
  add(u"Tag", empty, dtString);
  caption(u"TextMargin", u"(TextMargin)", dtSets);
  add(u"ThousandSept", yes, dtBoolean);
  caption(u"Title", u"(Title)", dtSets);
  add(u"TileGraphic", no, dtBoolean);
  add(u"Transparent", no, dtBoolean);
  add(u"TransparentColor", Variant(0), dtColor);
  add(u"TrimZero", no, dtBoolean);
  add(u"ValueChecked", empty, dtString);
  add(u"ValueUnChecked", empty, dtString);
  add(u"ValueType", Variant(0), dtEnum, u"ValueTypeList");
  add(u"VerAlignment", Variant(2), dtEnum, u"VerAlignList");
  add(u"VerticalText", no, dtBoolean);
  add(u"VerticalTextSpace", Variant(3), dtInteger);
  add(u"Visible", yes, dtBoolean);
  add(u"Width", Variant(60), dtInteger);
  add(u"WordWrap", no, dtBoolean);

  page->SetItemIndex(0);
  page->EndUpdate();
  page->Grow();
}

// ---- the dispatcher and the handlers

void TfrmDesign::OnColumnModify(Integer Index) {
  if (Updating) return;
  if (!ColumnPageHasColumn(*this, true)) return;
  TInspector* page = frmInspForm->GetColumnInspector();
  const String key = LowerCase(Trim(page->GetItems()->GetStrings(Index)));
  // Read and checked before anything changes: a value the row or the
  // column cannot take leaves the design as it was.
  const Variant raw = page->GetPropValue(Index);
  const TColumnHandler* h = FindColumnHandler(key);
  Variant value = h ? ConvertColumnValue(*h, raw) : raw;
  if (key == u"width" || key == u"phywidth")
    TellStorableColWidth(*this, *KelGrid1, value.AsDouble(), key == u"phywidth");
  std::optional<AnsiChar> password;
  if (key == u"passwordchar") {
    // One single-byte character, #0 for none; an emptied row shows "#0".
    String s = VarToStr(value);
    if (s.empty()) s = u"#0";
    if (s == u"#0") password = AnsiChar(0);
    else if (s[0] <= 0xFF) password = static_cast<AnsiChar>(static_cast<uint8_t>(s[0]));
    else throw EConvertError(u"'" + s + u"' does not begin with a single-byte character");
    value = Variant(static_cast<Integer>(static_cast<uint8_t>(*password)));
    if (VarToStr(raw).empty()) {
      const TFlagGuard writing(Updating);
      page->SetPropValueByName(u"PasswordChar", Variant(String(u"#0")));
    }
  }
  SetModifiedTrue();
  if (!h) return;

  const Integer col = KelGrid1->GetRealCol();
  if (key == u"name") {
    // A name another column holds is refused with the column's own message;
    // the row keeps the typed text until the page is refreshed.
    ColumnNameChange(value);
  } else if (key == u"caption") {
    ColumnTitleCaptionChange(value);
  } else if (key == u"fieldname") {
    FieldNameChange(value);
  } else {
    ColumnPageApply(*this, col, h->Reach == TReach::Batch, [&](TKelColumn& c) { h->Set(c, value); });
    // The check-box values mark the design changed also when the grid lost
    // its current cell meanwhile.
    if (key == u"valuechecked" || key == u"valueunchecked") SetModified(true);
  }
}

void TfrmDesign::ColumnNameChange(const Variant& Value) {
  if (!ColumnPageHasColumn(*this, false)) return;
  // A name another column holds is refused by the column with its own
  // message; the column keeps its name.
  KelGrid1->Columns(KelGrid1->GetRealCol())->SetName(VarToStr(Value));
}

void TfrmDesign::ColumnTitleCaptionChange(const Variant& Value) {
  if (!ColumnPageHasColumn(*this, false)) return;
  const String text = VarToStr(Value);
  ColumnPageApply(*this, KelGrid1->GetRealCol(), true, [&](TKelColumn& c) { c.GetTitle()->SetCaption(text); });
}

void TfrmDesign::FieldNameChange(const Variant& Value) {
  if (!ColumnPageHasColumn(*this, true)) return;
  KelGrid1->Columns(KelGrid1->GetRealCol())->SetFieldName(VarToStr(Value));
  // Binding a column to a field names it and titles it after the field.
  ColumnNameChange(Value);
  ColumnTitleCaptionChange(Value);
}

}  // namespace kelbox

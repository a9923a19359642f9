// The designer's grid page: the working grid's grid-wide settings, one row
// each, with the margins, spaces, physical margins and the 32 options as
// composite rows. A commit goes through one table of members (name, how the
// page reads it from the grid, how a value is given to the grid), so the
// page's rows, its refresh and its composite rows cannot disagree about a
// member.
#include <array>
#include <functional>
#include <memory>

#include "designer/DesignColumnWidth.h"
#include "designer/DesignGrid.h"
#include "designer/DesignPageOrdinal.h"
#include "designer/InspForm.h"
#include "designer/inspector/CompositeRows.h"
#include "designer/inspector/EnumPictures.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/PictureEditor.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridStructureUtil.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/WinTypes.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

// The options in bit order, named as their keys are without the prefix.
constexpr std::array<const char16_t*, 32> kOptionNames = {
    u"Shadow",        u"AlwaysShowEditor", u"RowSizing",      u"ColSizing",     u"HiddenSizing",   u"MultiSelect",
    u"ShowColIndex",  u"ShowExcelTitle",   u"Editing",        u"RowMoving",     u"ColMoving",      u"Sorting",
    u"ShowFilter",    u"RowSelect",        u"CanCopy",        u"CanPaste",      u"CanSelectAll",   u"CanInsert",
    u"CanAppend",     u"CanDelete",        u"ConfirmDelete",  u"CanCut",        u"AutoCalFormula", u"AutoSelectRow",
    u"AutoSelectCol", u"SelAllOnEdit",     u"ShowHintSymbol", u"QuickShowHint", u"ShowSizeInfo",   u"AutoNextRowCol",
    u"AutoMerge",     u"AlwaysShowButton"};
// Ties the table to the enum: the index of a name is used as the option's bit number, so the last
// option must be number 31. Only the last ordinal is checked here; if options change places in the
// enum, the names must change places in the same way, or a row would switch another option's bit.
static_assert(kgoAlwaysShowButton == 31, "one name per option");

// The option a key names, bare ("shadow") or prefixed ("kgoshadow"); -1
// for another key.
Integer OptionOfKey(const String& Key) {
  // Cuts the prefix when it stands at the very start: "kgoshadow" becomes "shadow", and "shadow"
  // stays as it is. The test is in lower case, so Key must be lower-cased by the caller.
  const String bare = Key.rfind(u"kgo", 0) == 0 ? Key.substr(3) : Key;
  // The position of the match is the result: "rowsizing" stops at index 2, which the callers cast
  // straight to TKelGridOption.
  for (size_t i = 0; i < kOptionNames.size(); ++i)
    if (LowerCase(kOptionNames[i]) == bare) return static_cast<Integer>(i);
  // Callers test for a result of 0 or more, because 0 is a real option (Shadow) and would read as
  // false in a plain test.
  return -1;
}

// One member of the page: the row (or sub-row) name, the value the page
// shows for it, and the change a committed value makes.
struct TGridMember {
  // Spelled as the page's row is; FindGridMember lower-cases it for each comparison.
  const char16_t* Name;
  std::function<Variant(TKelGrid*)> Get;
  // Takes the form as well as the grid, because some members need more than a setter: Cols and
  // Rows ask first, UnitType refreshes other pages, and DefaultColWidth passes the form to its
  // width check.
  std::function<void(TfrmDesign&, TKelGrid*, const Variant&)> Set;
};

// Builds the table entry for a member held as a whole number, colours included. #Name turns the
// first argument into the row name, so LeftMargin here must be spelled as the inspector row is.
// The committed value goes to the setter as AsInteger gives it, with no range check at this level;
// a member that needs one has its entry written out in the table.
#define KELBOX_GRID_INT(Name, Getter, Setter)                                          \
  TGridMember {                                                                        \
    u"" #Name, [](TKelGrid* G) { return Variant(static_cast<Integer>(G->Getter())); }, \
        [](TfrmDesign&, TKelGrid* G, const Variant& V) { G->Setter(V.AsInteger()); }   \
  }
// The same for a yes/no member: read as bool, committed through AsBoolean.
#define KELBOX_GRID_BOOL(Name, Getter, Setter)                                       \
  TGridMember {                                                                      \
    u"" #Name, [](TKelGrid* G) { return Variant(static_cast<bool>(G->Getter())); },  \
        [](TfrmDesign&, TKelGrid* G, const Variant& V) { G->Setter(V.AsBoolean()); } \
  }
// The same for a member with a fraction, such as a physical margin in millimetres or inches: read
// as double, committed through AsDouble.
#define KELBOX_GRID_FLOAT(Name, Getter, Setter)                                       \
  TGridMember {                                                                       \
    u"" #Name, [](TKelGrid* G) { return Variant(static_cast<double>(G->Getter())); }, \
        [](TfrmDesign&, TKelGrid* G, const Variant& V) { G->Setter(V.AsDouble()); }   \
  }

// Built on the first call and kept for the life of the program, so pointers into it stay valid.
// The functions capture nothing and get form and grid as arguments, which lets one table serve
// every designer window. Rows without an entry are the four editor rows (BackGround, Font,
// Scroll16Bitmap, Scroll18Bitmap) and the heads of the composite rows (Margin, Space, PhyMargin,
// Options); the margins and spaces themselves are entries.
const std::vector<TGridMember>& GridMembers() {
  static const std::vector<TGridMember> members = {
      KELBOX_GRID_INT(LeftMargin, GetLeftMargin, SetLeftMargin),
      KELBOX_GRID_INT(TopMargin, GetTopMargin, SetTopMargin),
      KELBOX_GRID_INT(RightMargin, GetRightMargin, SetRightMargin),
      KELBOX_GRID_INT(BottomMargin, GetBottomMargin, SetBottomMargin),
      KELBOX_GRID_INT(LeftSpace, GetLeftSpace, SetLeftSpace),
      KELBOX_GRID_INT(TopSpace, GetTopSpace, SetTopSpace),
      KELBOX_GRID_INT(RightSpace, GetRightSpace, SetRightSpace),
      KELBOX_GRID_INT(BottomSpace, GetBottomSpace, SetBottomSpace),
      KELBOX_GRID_FLOAT(PhyLeftMargin, GetPhyLeftMargin, SetPhyLeftMargin),
      KELBOX_GRID_FLOAT(PhyTopMargin, GetPhyTopMargin, SetPhyTopMargin),
      KELBOX_GRID_FLOAT(PhyRightMargin, GetPhyRightMargin, SetPhyRightMargin),
      KELBOX_GRID_FLOAT(PhyBottomMargin, GetPhyBottomMargin, SetPhyBottomMargin),
      KELBOX_GRID_INT(BackColor, GetBackColor, SetBackColor),
      TGridMember{u"BorderStyle", [](TKelGrid* G) { return Variant(static_cast<Integer>(G->GetBorderStyle())); },
                  [](TfrmDesign&, TKelGrid* G, const Variant& V) {
                    // The number passes PageOrdinal, with the enum value bsSingle and a name for
                    // the setting, before it is cast. GridType, MoveDirEnter and UnitType follow
                    // the same pattern, so a new enum member should too.
                    G->SetBorderStyle(static_cast<TBorderStyle>(PageOrdinal(V, bsSingle, u"border style")));
                  }},
      KELBOX_GRID_INT(Color, GetColor, SetColor),
      TGridMember{u"Cols", [](TKelGrid* G) { return Variant(G->GetCols()); },
                  [](TfrmDesign& D, TKelGrid*, const Variant& V) { D.GridColsChange(V); }},
      TGridMember{u"Rows", [](TKelGrid* G) { return Variant(G->GetRows()); },
                  [](TfrmDesign& D, TKelGrid*, const Variant& V) { D.GridRowsChange(V); }},
      KELBOX_GRID_BOOL(Ctl3D, GetCtl3D, SetCtl3D),
      TGridMember{u"Cursor", [](TKelGrid* G) { return Variant(static_cast<int16_t>(G->GetCursor())); },
                  [](TfrmDesign&, TKelGrid* G, const Variant& V) {
                    // Read at full width first, so that the range can be tested before the value
                    // is narrowed.
                    const Integer v = V.AsInteger();
                    // The page reads the cursor back as 16 bits: 40000 would come back as -25536.
                    // Raising here leaves the grid's cursor as it was.
                    if (v < INT16_MIN || v > INT16_MAX) throw EConvertError(IntToStr(v) + u" is not a cursor");
                    G->SetCursor(static_cast<TCursor>(v));
                  }},
      KELBOX_GRID_INT(FixColCount, GetFixColCount, SetFixColCount),
      KELBOX_GRID_INT(FixRowCount, GetFixRowCount, SetFixRowCount),
      KELBOX_GRID_INT(LineColor, GetLineColor, SetLineColor),
      KELBOX_GRID_INT(ResizeColOnRow, GetMovingOnRow, SetMovingOnRow),
      KELBOX_GRID_INT(ResizeRowOnCol, GetMovingOnCol, SetMovingOnCol),
      KELBOX_GRID_INT(ShadowColor, GetShadowColor, SetShadowColor),
      KELBOX_GRID_BOOL(ShowHint, GetShowHint, SetShowHint),
      KELBOX_GRID_INT(SortBeginRow, GetSortBeginRow, SetSortBeginRow),
      KELBOX_GRID_INT(SortEndRow, GetSortEndRow, SetSortEndRow),
      KELBOX_GRID_INT(FilterBeginRow, GetFilterBeginRow, SetFilterBeginRow),
      KELBOX_GRID_INT(FilterEndRow, GetFilterEndRow, SetFilterEndRow),
      TGridMember{u"GridType", [](TKelGrid* G) { return Variant(static_cast<Integer>(G->GetGridType())); },
                  [](TfrmDesign&, TKelGrid* G, const Variant& V) {
                    G->SetGridType(static_cast<TGridType>(PageOrdinal(V, gtGrid, u"grid type")));
                  }},
      KELBOX_GRID_INT(DefaultRowHeight, GetDefaultRowHeight, SetDefaultRowHeight),
      // New columns take this width: no wider than a grid file keeps.
      TGridMember{u"DefaultColWidth",
                  [](TKelGrid* G) { return Variant(static_cast<Integer>(G->GetDefaultColWidth())); },
                  [](TfrmDesign& D, TKelGrid* G, const Variant& V) {
                    const Integer v = V.AsInteger();
                    // Comes before the store, so that an exception from it leaves the old default
                    // width in the grid.
                    TellStorableColWidth(D, *G, v, false);
                    G->SetDefaultColWidth(v);
                  }},
      KELBOX_GRID_FLOAT(RTFLineSpace, GetRTFLineSpace, SetRTFLineSpace),
      KELBOX_GRID_BOOL(ShowGroupFooter, GetShowGroupFooter, SetShowGroupFooter),
      KELBOX_GRID_BOOL(ShowPagesLine, GetShowPagesLine, SetShowPagesLine),
      KELBOX_GRID_INT(FooterRows, GetFooterRows, SetFooterRows),
      KELBOX_GRID_INT(TitleRows, GetTitleRows, SetTitleRows),
      KELBOX_GRID_BOOL(AutoShowBlobField, GetAutoShowBlobField, SetAutoShowBlobField),
      KELBOX_GRID_BOOL(IncludeHiddenData, GetIncludeHiddenData, SetIncludeHiddenData),
      TGridMember{u"CurrencySymbol", [](TKelGrid* G) { return Variant(String(G->GetCurrencySymbol())); },
                  [](TfrmDesign&, TKelGrid* G, const Variant& V) { G->SetCurrencySymbol(VarToStr(V)); }},
      KELBOX_GRID_INT(CurrencyDecimalSeparatorColor, GetDecimalSeparatorColor, SetDecimalSeparatorColor),
      KELBOX_GRID_INT(CurrencyThousandSeparatorColor, GetThousandSeparatorColor, SetThousandSeparatorColor),
      KELBOX_GRID_INT(CurrencySeparatorColor, GetCurrencySeparatorColor, SetCurrencySeparatorColor),
      KELBOX_GRID_INT(CurrencyCellWidth, GetCurrencyCellWidth, SetCurrencyCellWidth),
      KELBOX_GRID_INT(CurrencyDigits, GetCurrencyDigits, SetCurrencyDigits),
      KELBOX_GRID_INT(TitleColor, GetTitleColor, SetTitleColor),
      KELBOX_GRID_INT(TitleHeight, GetTitleHeight, SetTitleHeight),
      KELBOX_GRID_INT(TitleWidth, GetTitleWidth, SetTitleWidth),
      KELBOX_GRID_INT(TitleLineColor, GetTitleLineColor, SetTitleLineColor),
      KELBOX_GRID_BOOL(TileBackGround, GetTileBackGround, SetTileBackGround),
      KELBOX_GRID_BOOL(LockBackGround, GetLockBackGround, SetLockBackGround),
      KELBOX_GRID_INT(FocusColor, GetFocusColor, SetFocusColor),
      // Read by the grid as the mouse and keys act: no repaint is needed.
      KELBOX_GRID_BOOL(HorzScrollTracking, GetHorzScrollTracking, SetHorzScrollTracking),
      KELBOX_GRID_BOOL(VertScrollTracking, GetVertScrollTracking, SetVertScrollTracking),
      TGridMember{u"MoveDirEnter", [](TKelGrid* G) { return Variant(static_cast<Integer>(G->GetMoveDirEnter())); },
                  [](TfrmDesign&, TKelGrid* G, const Variant& V) {
                    G->SetMoveDirEnter(static_cast<TMoveDirectory>(PageOrdinal(V, mdBottom, u"move direction")));
                  }},
      TGridMember{u"UnitType", [](TKelGrid* G) { return Variant(static_cast<Integer>(G->GetUnitType())); },
                  [](TfrmDesign& D, TKelGrid*, const Variant& V) { D.UnitTypeChange(V); }},
      // The rows are shown from the grid, so a change reaches it too: the
      // export then does what the page says.
      KELBOX_GRID_BOOL(ExportHiddenCol, GetExportHiddenCol, SetExportHiddenCol),
      KELBOX_GRID_BOOL(ExportHiddenRow, GetExportHiddenRow, SetExportHiddenRow),
  };
  return members;
}

#undef KELBOX_GRID_INT
#undef KELBOX_GRID_BOOL
#undef KELBOX_GRID_FLOAT

// Key must already be trimmed and in lower case, since only the table's side is converted here:
// "leftmargin" is found, "LeftMargin" is not. Null means that the name is no member, and the
// callers then try the options.
const TGridMember* FindGridMember(const String& Key) {
  for (const TGridMember& m : GridMembers())
    if (LowerCase(m.Name) == Key) return &m;
  return nullptr;
}

// What the page shows before the first refresh.
struct TGridRow {
  // BuildGridPage compares this name exactly, case included, to choose the editor button, so a
  // respelled "BackGround" would lose its button.
  const char16_t* Name;
  TDataType Type;
  // For rows without a fixed caption this is also the default value handed to the inspector, so it
  // outlives the first refresh.
  Variant Initial;
  const char16_t* List = nullptr;  // the choice list of an enumeration row
  // The ordinals that go with the choices in List, by position. They need not ascend: BorderStyle
  // has 1 before 0, so the order here must follow the order of the list.
  TEnumValues Values = {};
};

// Wraps plain numbers as the Variants that TEnumValues holds and keeps their order, so the rows
// below can be written as short brace lists.
TEnumValues GridInts(std::initializer_list<Integer> Values) {
  TEnumValues v;
  for (Integer i : Values) v.emplace_back(i);
  return v;
}

// The order here is the order in which BuildGridPage adds the rows. The initial values go to the
// inspector and not to the grid; UpdateGridProperty later replaces those of the rows that have a
// table entry.
const std::vector<TGridRow>& GridRows() {
  // The fixed text of the three picture rows. They have no entry in GridMembers, so a refresh
  // leaves this text standing, and the picture is changed through the row's editor button.
  const Variant caption{String(u"(TGraphic)")};
  static const std::vector<TGridRow> rows = {
      {u"AutoShowBlobField", dtBoolean, Variant(false)},
      {u"BackColor", dtColor, Variant(static_cast<Integer>(clAppWorkSpace))},
      {u"BackGround", dtHasEditor, caption},
      {u"BorderStyle", dtEnum, Variant(1), u"BorderStyleList", GridInts({1, 0})},
      {u"Color", dtColor, Variant(static_cast<Integer>(clWhite))},
      {u"Cols", dtInteger, Variant(4)},
      {u"Ctl3D", dtBoolean, Variant(true)},
      {u"CurrencyCellWidth", dtInteger, Variant(12)},
      {u"CurrencyDecimalSeparatorColor", dtColor, Variant(static_cast<Integer>(clRed))},
      {u"CurrencyDigits", dtInteger, Variant(2)},
      {u"CurrencySeparatorColor", dtColor, Variant(static_cast<Integer>(clSilver))},
      {u"CurrencySymbol", dtString, Variant(String())},
      {u"CurrencyThousandSeparatorColor", dtColor, Variant(static_cast<Integer>(clGreen))},
      {u"Cursor", dtEnum, Variant(0), u"CursorList",
       GridInts(
           {0, -1, -2, -3, -4, -22, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21, -22})},
      {u"DefaultColWidth", dtInteger, Variant(60)},
      {u"DefaultRowHeight", dtInteger, Variant(18)},
      {u"ExportHiddenCol", dtBoolean, Variant(true)},
      {u"ExportHiddenRow", dtBoolean, Variant(true)},
      {u"FilterBeginRow", dtInteger, Variant(0)},
      {u"FilterEndRow", dtInteger, Variant(-1)},
      {u"FixColCount", dtInteger, Variant(0)},
      {u"FixRowCount", dtInteger, Variant(0)},
      {u"FocusColor", dtColor, Variant(static_cast<Integer>(RGB(169, 178, 202)))},
      {u"Font", dtHasEditor, Variant(String(u"(TFont)"))},
      {u"FooterRows", dtInteger, Variant(0)},
      {u"GridType", dtEnum, Variant(1), u"GridTypeList", GridInts({1, 0, 2})},
      {u"HorzScrollTracking", dtBoolean, Variant(false)},
      {u"IncludeHiddenData", dtBoolean, Variant(false)},
      {u"LineColor", dtColor, Variant(static_cast<Integer>(clSilver))},
      {u"LockBackGround", dtBoolean, Variant(true)},
      {u"Margin", dtSets, Variant(String(u"(Margin)"))},
      {u"MoveDirEnter", dtEnum, Variant(4), u"FMoveDirList", GridInts({0, 1, 2, 3, 4})},
      {u"Options", dtSets, Variant(String(u"(Options)"))},
      {u"PhyMargin", dtSets, Variant(String(u"(PhyMargin)"))},
      {u"ResizeColOnRow", dtInteger, Variant(0)},
      {u"ResizeRowOnCol", dtInteger, Variant(0)},
      {u"Rows", dtInteger, Variant(4)},
      {u"RTFLineSpace", dtFloat, Variant(0.0)},
      {u"Scroll16Bitmap", dtHasEditor, caption},
      {u"Scroll18Bitmap", dtHasEditor, caption},
      {u"ShadowColor", dtColor, Variant(static_cast<Integer>(clBlack))},
      {u"ShowHint", dtBoolean, Variant(true)},
      {u"ShowGroupFooter", dtBoolean, Variant(true)},
      {u"ShowPagesLine", dtBoolean, Variant(false)},
      {u"SortBeginRow", dtInteger, Variant(0)},
      {u"SortEndRow", dtInteger, Variant(-1)},
      {u"Space", dtSets, Variant(String(u"(Space)"))},
      {u"TileBackGround", dtBoolean, Variant(false)},
      {u"TitleColor", dtColor, Variant(static_cast<Integer>(clBtnFace))},
      {u"TitleHeight", dtInteger, Variant(20)},
      {u"TitleLineColor", dtColor, Variant(static_cast<Integer>(clGray))},
      {u"TitleRows", dtInteger, Variant(0)},
      {u"TitleWidth", dtInteger, Variant(40)},
      {u"UnitType", dtEnum, Variant(0), u"UnitTypeList", GridInts({0, 1, 2})},
      {u"VertScrollTracking", dtBoolean, Variant(false)},
  };
  return rows;
}

// The physical margins' default: the grid's 30-pixel margin in the grid's
// unit, so that a millimetre or inch grid with untouched margins shows
// them as defaults too.
std::optional<Variant> PhysicalMarginDefault(const TKelGrid& Grid, const String& Name) {
  constexpr Integer kMarginPixels = 30;
  // Lower-cased here, so unlike FindGridMember this accepts the names in any case.
  const String key = LowerCase(Name);
  // Left and right use the horizontal conversion, top and bottom the vertical one, as the two
  // directions need not have the same number of pixels to the unit.
  if (key == u"phyleftmargin" || key == u"phyrightmargin") return Variant(Grid.PixelToPhyX(kMarginPixels));
  if (key == u"phytopmargin" || key == u"phybottommargin") return Variant(Grid.PixelToPhyY(kMarginPixels));
  // No special default: the members of Margin, Space and Options end here.
  return std::nullopt;
}

}  // namespace

// ---- building

void TfrmDesign::BuildGridPage() {
  TInspector* page = frmInspForm->GetGridInspector();
  // Runs later, at a click on a composite row. The values are asked from the grid at that moment,
  // so a group that was closed during a refresh still opens with the present state. The source
  // object lives for this one call only.
  page->SetOnClickSetsPropEvent([this, page](TObject*, Integer Index, const String& Caption, TSetsState& State) {
    TCompositeSource source;
    source.Value = [this](const String& Name) { return GridPageValue(Name); };
    source.Initial = [this](const String& Name) { return PhysicalMarginDefault(*KelGrid1, Name); };
    ToggleCompositeRow(page, ipGrid, Index, Caption, State, source);
  });
  page->SetOnEnumItemHeightWidth(
      [](TObject*, const String& Name, Integer& H, Integer& W) { EnumItemHeightWidth(Name, H, W); });
  page->SetOnDrawEnumItem([](TObject*, TCanvas* Canvas, const String& Name, TProp*, Integer Index, bool Focused,
                             const TRect& Rect,
                             Integer& DrawWidth) { DrawEnumItem(Canvas, Name, Index, Focused, Rect, DrawWidth); });
  // Filling the rows must not count as the user's commits: while the flag is set OnGridModify
  // returns at once, so neither the grid nor the modified mark is touched.
  const TFlagGuard writing(Updating);
  page->BeginUpdate();
  page->SetHideProperties(false);
  // Removes the rows of an earlier build, so that running this again does not double them.
  page->ClearProperties();
  page->SetOnModify([this](Integer Index) { OnGridModify(Index); });
  page->SetOnGetObjects([this](TStrings* Strings) { OnGetObj(Strings); });
  page->SetSplitterPos(110);
  for (const TGridRow& r : GridRows()) {
    const String name = r.Name;
    // Stays empty for a row that has no editor button, and is passed on like that.
    TNotifyEvent editor;
    if (name == u"BackGround") editor = [this](TObject* S) { SelBackGroundGraphic(S); };
    if (name == u"Font") editor = [this](TObject* S) { SelGridFont(S); };
    if (name == u"Scroll16Bitmap") editor = [this](TObject* S) { SelScroll16Bitmap(S); };
    if (name == u"Scroll18Bitmap") editor = [this](TObject* S) { SelScroll18Bitmap(S); };
    // Rows that show a fixed text such as "(TFont)" get an empty default, the others their initial
    // value: Cols starts at 4 with the default 4. Composite rows start closed, the rest are added
    // with ssOpen.
    const bool captioned = r.Type == dtHasEditor || r.Type == dtSets;
    page->AddProperty(name, r.Initial, r.Type, r.List ? FindChoiceList(r.List) : nullptr, r.Values, editor,
                      captioned ? Variant(String()) : r.Initial, r.Type == dtSets ? ssClose : ssOpen);
  }
  page->SetItemIndex(0);
  page->EndUpdate();
  page->Grow();
}

// ---- dispatch

void TfrmDesign::OnGridModify(Integer Index) {
  // The page is being written by the designer itself, for example by UpdateGridProperty; passing
  // those values back would mark unchanged work as changed.
  if (Updating) return;
  TInspector* page = frmInspForm->GetGridInspector();
  // Brings the row's text into the form both lookups expect: "kgoShadow" becomes "kgoshadow",
  // which is no member and then gives option 0.
  const String key = LowerCase(Trim(page->GetItems()->GetStrings(Index)));
  // Taken before the change is made, because a setter may rewrite the page's rows: UnitTypeChange
  // ends in a full refresh.
  const Variant value = page->GetPropValue(Index);
  // Marked before the store, so the mark stands even when the setter raises.
  SetModified(true);
  if (const TGridMember* m = FindGridMember(key)) {
    m->Set(*this, KelGrid1, value);
  } else if (const Integer option = OptionOfKey(key); option >= 0) {
    // Works on a local set and hands it back whole: one bit changes, the other 31 keep the grid's
    // present state.
    TKelGridOptions options = KelGrid1->GetOptions();
    if (value.AsBoolean()) {
      options.Include(static_cast<TKelGridOption>(option));
    } else {
      options.Exclude(static_cast<TKelGridOption>(option));
    }
    KelGrid1->SetOptions(options);
  }
  // Also reached by a row that is neither member nor option, such as Margin, which changes nothing
  // in the grid here.
  SetModified(true);
}

// Reads the grid and not the inspector, so it also answers for sub-rows that are not open. An
// option needs its prefix here: "kgoShadow" gives a value, while "Shadow" gives nullopt, although
// OptionOfKey alone would take both.
std::optional<Variant> TfrmDesign::GridPageValue(const String& Name) const {
  const String key = LowerCase(Trim(Name));
  if (const TGridMember* m = FindGridMember(key)) return m->Get(KelGrid1);
  if (key.rfind(u"kgo", 0) == 0)
    if (const Integer option = OptionOfKey(key); option >= 0)
      return Variant(KelGrid1->GetOptions().Contains(static_cast<TKelGridOption>(option)));
  return std::nullopt;
}

// ---- the handlers that do more than one store

namespace {

// The common part of the column and row counts. The number is taken from Value before the question
// is put, so a value that cannot be converted raises without a box having been shown.
void ChangeCount(TfrmDesign& D, TInspector* Page, const Variant& Value, bool Cols) {
  TKelGrid* g = D.GetKelGrid1();
  // Any count goes to the grid, which ignores one it cannot hold.
  const Integer n = Value.AsInteger();
  // Yes and No with the information icon.
  if (D.MessageBox(SClearContentTip, SErrorCaption, 0x44) == IDYES) {
    {
      // Held only around the change of size, so that page commits set off by the grid during it
      // are ignored. The inner block ends the guard before the function returns.
      const TFlagGuard writing(D.UpdatingFlag());
      if (Cols) {
        g->SetCols(n);
      } else {
        g->SetRows(n);
      }
    }
    return;
  }
  // The answer was not Yes, so the row goes back to what the grid has: with 4 columns and 10
  // typed, it shows 4 again.
  Page->SetPropValueByName(Cols ? u"Cols" : u"Rows", Variant(Cols ? g->GetCols() : g->GetRows()));
}

}  // namespace

void TfrmDesign::GridColsChange(const Variant& Value) {
  // Without this a count written during a refresh would bring up the question box.
  if (Updating) return;
  ChangeCount(*this, frmInspForm->GetGridInspector(), Value, true);
  SetModified(true);
}

void TfrmDesign::GridRowsChange(const Variant& Value) {
  if (Updating) return;
  ChangeCount(*this, frmInspForm->GetGridInspector(), Value, false);
  SetModified(true);
}

void TfrmDesign::UnitTypeChange(const Variant& Value) {
  // Must come first: the defaults, the other pages and the final refresh below all read sizes in
  // the grid's current unit.
  KelGrid1->SetUnitType(static_cast<TUnitType>(PageOrdinal(Value, utInch, u"unit")));
  SetModified(true);
  // Open physical margin rows take their default in the new unit.
  TInspector* page = frmInspForm->GetGridInspector();
  // A negative index means that the row is not on the page, as when the PhyMargin group is closed.
  // The default is dereferenced unchecked, which holds because PhysicalMarginDefault knows exactly
  // these four names; a name added here must be added there as well.
  for (const char16_t* name : {u"PhyBottomMargin", u"PhyLeftMargin", u"PhyRightMargin", u"PhyTopMargin"})
    if (const Integer i = page->IndexOfName(name); i >= 0)
      page->GetProp(i)->SetDefaultVal(*PhysicalMarginDefault(*KelGrid1, name));
  // The cell and column pages follow the current cell through the grid's
  // enter-cell event; their physical sizes are now in the new unit.
  if (const TGridEvent& entered = KelGrid1->GetOnAfterEnterCell())
    entered(KelGrid1, KelGrid1->GetRealRow(), KelGrid1->GetRealCol());
  // Comes after the new defaults, so that value and default of a margin row are in the same unit
  // when the page is shown again.
  UpdateGridProperty();
}

// ---- refresh

void TfrmDesign::UpdateGridProperty() {
  TInspector* page = frmInspForm->GetGridInspector();
  // Puts back the earlier value, not plain false, so a refresh called from code that already holds
  // the flag leaves it set.
  const TFlagGuard writing(Updating);
  for (const TGridMember& m : GridMembers()) page->SetPropValueByName(m.Name, m.Get(KelGrid1));
  // Every option row, not only some: the page never shows a bit the grid
  // does not have.
  const TKelGridOptions options = KelGrid1->GetOptions();
  // The table holds the bare names, so the prefix is put back to address the sub-row: "Shadow"
  // becomes "kgoShadow".
  for (size_t i = 0; i < kOptionNames.size(); ++i)
    page->SetPropValueByName(String(u"kgo") + kOptionNames[i],
                             Variant(options.Contains(static_cast<TKelGridOption>(i))));
  page->ItemsChanged();
}

// ---- editor buttons

void TfrmDesign::SelGridFont(TObject*) {
  // The dialog is kept by the form, so it is loaded with the grid's font at each use and does not
  // show a font left from before.
  FontDialog->SetFont(*KelGrid1->GetFont());
  if (FontDialog->Execute()) {
    SetModified(true);
    KelGrid1->SetFont(*FontDialog->GetFont());
  }
  // Runs after a cancelled dialog as well, so the keyboard returns to the grid either way.
  FocusGrid();
}

void TfrmDesign::SelGridPicture(TPicture* Target) {
  // Has no owner component; the unique_ptr destroys it on leaving, also when the dialog raises.
  const std::unique_ptr<TPictureEditor> editor = std::make_unique<TPictureEditor>(nullptr);
  editor->SetPicture(Target);
  if (editor->Execute()) {
    SetModified(true);
    // Copies into the grid's own picture object, so Target must not be null and must stay alive
    // while the dialog is open. A cancelled dialog does not get here.
    Target->Assign(editor->GetPicture());
  }
}

void TfrmDesign::SelBackGroundGraphic(TObject*) {
  // The grid makes its background picture on first use; a cancelled
  // dialog makes none.
  const std::unique_ptr<TPictureEditor> editor = std::make_unique<TPictureEditor>(nullptr);
  // Null when the grid has no background yet, and the editor then starts without a picture. The
  // cast is there because SetPicture takes a non-const pointer.
  if (const TPicture* now = KelGrid1->PeekBackGround()) editor->SetPicture(const_cast<TPicture*>(now));
  if (editor->Execute()) {
    SetModified(true);
    // Goes through the grid's setter instead of SelGridPicture, which needs an existing picture to
    // copy into.
    KelGrid1->SetBackGround(editor->GetPicture());
  }
}

void TfrmDesign::SelScroll16Bitmap(TObject*) { SelGridPicture(KelGrid1->GetScroll16Bitmap()); }

void TfrmDesign::SelScroll18Bitmap(TObject*) { SelGridPicture(KelGrid1->GetScroll18Bitmap()); }

}  // namespace kelbox

/*
 * Holds the tables of sub-rows for the inspector's pages and opens or closes a group beneath its
 * composite row. Small builders fill one sub-row each, the page functions collect them into
 * groups, and CompositeGroups builds the tables once and hands out references. ToggleCompositeRow
 * finds the group by the row's key, then inserts the sub-rows and fills in the page's values, or
 * removes them again. The tables point to the shared choice lists without owning them, so those
 * lists must outlive them.
 */
#include "designer/inspector/CompositeRows.h"

#include <array>

#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

std::unique_ptr<TStringList> MakeList(std::initializer_list<const char16_t*> Texts) {
  auto l = std::make_unique<TStringList>();
  for (const char16_t* t : Texts) l->Add(t);
  return l;
}

// Gives the values 0 to N - 1, for lists where a choice's value is its position. N must equal the
// length of the list it is paired with.
TEnumValues Counting(Integer N) {
  TEnumValues v;
  for (Integer i = 0; i < N; ++i) v.push_back(Variant(i));
  return v;
}

// Lookups trim this indent away, but the removal in ToggleCompositeRow compares the full key,
// indent included.
const String kIndent = u"    ";
constexpr int64_t kWordMax = 65535;

// A member of the cell, column or grid pages: key and shown name are the
// member indented, the value comes under the bare member name.
TCompositeSubRow Member(const String& Name, TDataType Type, const Variant& Initial) {
  TCompositeSubRow r;
  r.Name = kIndent + Name;
  r.DataType = Type;
  r.Initial = Initial;
  r.Default = Initial;
  r.Source = Name;
  return r;
}

TCompositeSubRow Margin(const String& Name, Integer Initial) {
  TCompositeSubRow r = Member(Name, dtInteger, Variant(Initial));
  // Limits a margin to 0 to 65535, the span of an unsigned 16-bit number; ToggleCompositeRow sets
  // the range on the row it makes.
  r.Range = std::make_pair(int64_t{0}, kWordMax);
  return r;
}

TCompositeSubRow LineStyle(const String& Name) {
  TCompositeSubRow r = Member(Name, dtEnum, Variant(0));
  r.Choices = LineStyleList();
  // One value for each entry of LineStyleList; a style added there needs a higher count here.
  r.Values = Counting(7);
  return r;
}

// Source stays empty, so the page is asked for neither a value nor an initial value and the row
// keeps showing "(TFont)". The empty default differs from that text, so the row counts as changed
// and is drawn bold.
TCompositeSubRow Font(const String& Name, const String& Editor) {
  TCompositeSubRow r;
  r.Name = kIndent + Name;
  r.DataType = dtHasEditor;
  r.Initial = Variant(String(u"(TFont)"));
  r.Default = Variant(String());
  r.EditorName = Editor;
  return r;
}

// A member of a report band: the key names the band, the shown name only
// the member.
TCompositeSubRow Band(const String& BandName, const String& Name, TDataType Type, const Variant& Initial) {
  TCompositeSubRow r;
  // The band prefix keeps equal members apart: without it Footer and Summary would both have a row
  // keyed "    Color". The page's owner is asked for the value under this same full name.
  r.Name = BandName + u"_" + Name;
  r.DisplayText = kIndent + Name;
  r.DataType = Type;
  r.Initial = Initial;
  r.Default = Initial;
  r.Source = r.Name;
  // An enumeration member of a band is taken to be an alignment; any other kind would need its own
  // choices here.
  if (Type == dtEnum) {
    r.Choices = AlignList();
    r.Values = Counting(3);
  }
  return r;
}

// Builds a group from four names in the order given, with Make turning each name into its sub-row.
TCompositeGroup Four(const String& Key, const std::array<const char16_t*, 4>& Names,
                     const std::function<TCompositeSubRow(const String&)>& Make) {
  TCompositeGroup g{Key, {}};
  for (const char16_t* n : Names) g.Rows.push_back(Make(n));
  return g;
}

// ColumnGroups picks groups out of this result by position, so adding or moving a group here
// changes what the column page shows.
std::vector<TCompositeGroup> CellGroups() {
  std::vector<TCompositeGroup> g;
  g.push_back(Four(u"frame", {u"BottomFrame", u"LeftFrame", u"RightFrame", u"TopFrame"},
                   [](const String& n) { return Member(n, dtBoolean, Variant(false)); }));
  g.push_back(Four(u"framecolor", {u"BottomFrameColor", u"LeftFrameColor", u"RightFrameColor", u"TopFrameColor"},
                   [](const String& n) { return Member(n, dtColor, Variant(0)); }));
  g.push_back(Four(u"framestyle", {u"BottomFrameStyle", u"LeftFrameStyle", u"RightFrameStyle", u"TopFrameStyle"},
                   [](const String& n) { return LineStyle(n); }));
  g.push_back(Four(u"framewidth", {u"BottomFrameWidth", u"LeftFrameWidth", u"RightFrameWidth", u"TopFrameWidth"},
                   [](const String& n) { return Member(n, dtInteger, Variant(1)); }));
  g.push_back(TCompositeGroup{u"graphicmargin",
                              {Margin(u"GraphicBMargin", 2), Margin(u"GraphicLMargin", 4), Margin(u"GraphicRMargin", 4),
                               Margin(u"GraphicTMargin", 2)}});
  g.push_back(Four(u"line", {u"BottomLine", u"LeftLine", u"RightLine", u"TopLine"},
                   [](const String& n) { return Member(n, dtBoolean, Variant(true)); }));
  g.push_back(TCompositeGroup{
      u"textmargin",
      {Margin(u"TextBMargin", 2), Margin(u"TextLMargin", 3), Margin(u"TextRMargin", 4), Margin(u"TextTMargin", 2)}});
  return g;
}

std::vector<TCompositeGroup> ColumnGroups() {
  const std::vector<TCompositeGroup> cell = CellGroups();
  // Positions 4 and 6 are graphicmargin and textmargin, counting frame as 0; the column page has
  // the same margin rows as the cell page.
  std::vector<TCompositeGroup> g{cell[4], cell[6]};
  TCompositeSubRow align = Member(u"Alignment", dtEnum, Variant(2));
  align.Choices = AlignList();
  align.Values = Counting(3);
  g.push_back(TCompositeGroup{
      u"title",
      {align, Member(u"Caption", dtString, Variant(String())),
       Member(u"Color", dtColor, Variant(static_cast<Integer>(clBtnFace))), Font(u"Font", u"SelColumnTitleFont")}});
  return g;
}

std::vector<TCompositeGroup> GridGroups() {
  std::vector<TCompositeGroup> g;
  g.push_back(Four(u"margin", {u"BottomMargin", u"LeftMargin", u"RightMargin", u"TopMargin"},
                   [](const String& n) { return Member(n, dtInteger, Variant(30)); }));
  // Physical margins: 30 screen pixels, in the grid's unit when the page
  // tells it (TCompositeSource::Initial).
  g.push_back(Four(u"phymargin", {u"PhyBottomMargin", u"PhyLeftMargin", u"PhyRightMargin", u"PhyTopMargin"},
                   [](const String& n) { return Member(n, dtFloat, Variant(30.0)); }));
  g.push_back(Four(u"space", {u"BottomSpace", u"LeftSpace", u"RightSpace", u"TopSpace"},
                   [](const String& n) { return Member(n, dtInteger, Variant(10)); }));
  // Each option with its initial state, which also becomes its default: kgoEditing starts true, so
  // its row is drawn bold once it is false.
  static const std::pair<const char16_t*, bool> options[] = {
      {u"kgoAlwaysShowButton", false}, {u"kgoAlwaysShowEditor", false},
      {u"kgoAutoCalFormula", true},    {u"kgoAutoMerge", false},
      {u"kgoAutoNextRowCol", true},    {u"kgoAutoSelectCol", true},
      {u"kgoAutoSelectRow", true},     {u"kgoCanAppend", true},
      {u"kgoCanCopy", true},           {u"kgoCanCut", true},
      {u"kgoCanDelete", true},         {u"kgoCanInsert", true},
      {u"kgoCanPaste", true},          {u"kgoCanSelectAll", true},
      {u"kgoColMoving", false},        {u"kgoColSizing", true},
      {u"kgoConfirmDelete", true},     {u"kgoEditing", true},
      {u"kgoHiddenSizing", true},      {u"kgoMultiSelect", true},
      {u"kgoQuickShowHint", false},    {u"kgoRowMoving", false},
      {u"kgoRowSelect", false},        {u"kgoRowSizing", true},
      {u"kgoSelAllOnEdit", false},     {u"kgoShadow", false},
      {u"kgoShowColIndex", true},      {u"kgoShowExcelTitle", true},
      {u"kgoShowFilter", false},       {u"kgoShowHintSymbol", true},
      {u"kgoShowSizeInfo", true},      {u"kgoSorting", false},
  };
  TCompositeGroup o{u"options", {}};
  for (const auto& [name, def] : options) o.Rows.push_back(Member(name, dtBoolean, Variant(def)));
  // Goes in right after margin, giving margin, options, phymargin, space, so the keys stay in
  // alphabetical order.
  g.insert(g.begin() + 1, std::move(o));
  return g;
}

std::vector<TCompositeGroup> ReportGroups() {
  const Variant white(static_cast<Integer>(clWhite));
  const Variant empty{String()};
  // Builds the five-row group that Footer, PageFooter and Summary share; only the band name and
  // the font handler differ. It captures white and empty by reference, so it must not outlive this
  // call.
  auto footer = [&](const String& BandName, const String& FontEditor) {
    return TCompositeGroup{
        LowerCase(BandName),
        {Band(BandName, u"Color", dtColor, white), Font(u"Font", FontEditor),
         Band(BandName, u"LeftText", dtString, empty), Band(BandName, u"MiddleText", dtString, empty),
         Band(BandName, u"RightText", dtString, empty)}};
  };
  std::vector<TCompositeGroup> g;
  g.push_back(footer(u"Footer", u"SelFooterFont"));
  g.push_back(footer(u"PageFooter", u"SelPageFooterFont"));
  g.push_back(TCompositeGroup{
      u"pageheader",
      {Band(u"PageHeader", u"Align", dtEnum, Variant(2)), Band(u"PageHeader", u"Color", dtColor, white),
       Font(u"DetailFont", u"SelPageHeaderDetailFont"), Font(u"Font", u"SelPageHeaderFont"),
       Band(u"PageHeader", u"LeftText", dtString, empty), Band(u"PageHeader", u"MiddleText", dtString, empty),
       Band(u"PageHeader", u"RightText", dtString, empty), Band(u"PageHeader", u"Text", dtString, empty)}});
  g.push_back(TCompositeGroup{
      u"pagemargins",
      {Band(u"PageMargins", u"Bottom", dtInteger, Variant(15)), Band(u"PageMargins", u"Left", dtInteger, Variant(15)),
       Band(u"PageMargins", u"Right", dtInteger, Variant(15)), Band(u"PageMargins", u"Top", dtInteger, Variant(15))}});
  g.push_back(TCompositeGroup{
      u"reporttitle",
      {Band(u"ReportTitle", u"Align", dtEnum, Variant(2)), Band(u"ReportTitle", u"Color", dtColor, white),
       Font(u"Font", u"SelReportTitleFont"), Band(u"ReportTitle", u"Text", dtString, empty)}});
  g.push_back(footer(u"Summary", u"SelSummaryFont"));
  return g;
}

}  // namespace

// Built on the first call and owned by the static pointer, so callers must not delete it. The
// order fixes the numbers, since Counting pairs each entry with its position.
TStringList* LineStyleList() {
  static const std::unique_ptr<TStringList> l =
      MakeList({u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear", u"psInsideFrame"});
  return l.get();
}

// The order matters here too: the tables use 2 as the initial alignment, which is the third entry,
// taCenter.
TStringList* AlignList() {
  static const std::unique_ptr<TStringList> l = MakeList({u"taLeftJustify", u"taRightJustify", u"taCenter"});
  return l.get();
}

// The first call builds all the tables, whichever page is asked for. They do not change
// afterwards, so the references and the pointers from FindCompositeGroup stay valid.
const std::vector<TCompositeGroup>& CompositeGroups(TInspectorPage Page) {
  static const std::vector<TCompositeGroup> cell = CellGroups();
  static const std::vector<TCompositeGroup> column = ColumnGroups();
  static const std::vector<TCompositeGroup> grid = GridGroups();
  static const std::vector<TCompositeGroup> report = ReportGroups();
  switch (Page) {
    case ipCell: return cell;
    case ipColumn: return column;
    case ipGrid: return grid;
    // ipReport shares the final return with any value outside the enumeration.
    case ipReport: break;
  }
  return report;
}

const TCompositeGroup* FindCompositeGroup(TInspectorPage Page, const String& Caption) {
  // "  Frame " becomes "frame", the form in which the group keys are stored.
  const String key = LowerCase(Trim(Caption));
  for (const TCompositeGroup& g : CompositeGroups(Page))
    if (g.Key == key) return &g;
  return nullptr;
}

bool ToggleCompositeRow(TInspector* Inspector, TInspectorPage Page, Integer Index, const String& Caption,
                        TSetsState& CurrState, const TCompositeSource& Source) {
  const TCompositeGroup* group = Inspector ? FindCompositeGroup(Page, Caption) : nullptr;
  // Leaves before BeginUpdate, so a refused call does not touch the inspector; a null Inspector
  // ends here as well.
  if (!group || Index < 0 || Index >= Inspector->GetCount()) return false;
  // One refresh for the whole group, however the toggle ends.
  struct TUpdate {
    TInspector* I;
    explicit TUpdate(TInspector* AI) : I(AI) { I->BeginUpdate(); }
    ~TUpdate() { I->EndUpdate(); }
  } update(Inspector);

  // ssClose means the group is shut and has to open; any other state takes the removal branch.
  if (CurrState == ssClose) {
    // Inserted last first, each at the place beneath the row, so that
    // they end up in table order.
    for (auto it = group->Rows.rbegin(); it != group->Rows.rend(); ++it) {
      const TCompositeSubRow& r = *it;
      Variant initial = r.Initial, def = r.Default;
      // A value from the page's object replaces the default too; otherwise an untouched row would
      // differ from its default and be drawn bold.
      if (Source.Initial && !r.Source.empty())
        if (std::optional<Variant> v = Source.Initial(r.Source)) initial = def = *v;
      TNotifyEvent editor = Source.Editor && !r.EditorName.empty() ? Source.Editor(r.EditorName) : nullptr;
      // With the composite row at 5, the frame group puts TopFrame at 6 first. RightFrame,
      // LeftFrame and BottomFrame then each take 6 and push the earlier ones down, which ends with
      // BottomFrame at 6 and TopFrame at 9.
      Inspector->InsertProperty(Index + 1, r.Name, initial, r.DataType, r.Choices, r.Values, std::move(editor), def,
                                ssOpen, r.DisplayText);
      // The new row stands at Index + 1 only until the next insertion, so its range is set now.
      if (r.Range) Inspector->GetProp(Index + 1)->SetRange(r.Range->first, r.Range->second);
    }
    // The page's values go straight into the rows just made, so a row of
    // the same name elsewhere on the page is never touched.
    if (Source.Value) {
      // Sub-row i now stands at Index + 1 + i. Rows without a source are skipped but still
      // counted, since they take up a place: with reporttitle at 3, its Text (i = 3) is row 7.
      for (size_t i = 0; i < group->Rows.size(); ++i) {
        const TCompositeSubRow& r = group->Rows[i];
        if (r.Source.empty()) continue;
        if (std::optional<Variant> v = Source.Value(r.Source))
          Inspector->SetPropValue(Index + 1 + static_cast<Integer>(i), *v);
      }
    }
    CurrState = ssOpen;
  } else {
    // Only the group's own rows go: a row beneath that is not one of them
    // stops the removal.
    for (const TCompositeSubRow& r : group->Rows) {
      (void)r;
      // The loop runs at most once per member and r only counts. Each removal moves the next row
      // up, so the row to test is always the one at Index + 1.
      if (Index + 1 >= Inspector->GetCount()) break;
      const String below = Inspector->GetItems()->GetStrings(Index + 1);
      bool ours = false;
      // Tested against every member, not just the next in line, so the rows are recognised even if
      // some are gone or stand in another order.
      for (const TCompositeSubRow& m : group->Rows) ours = ours || m.Name == below;
      if (!ours) break;
      Inspector->RemoveItem(Index + 1);
    }
    CurrState = ssClose;
  }
  return true;
}

}  // namespace kelbox

// The designer's report page: the print component's paper, bands, margins
// and job settings, one row each, the bands and the margins as composite
// rows whose sub-rows are keyed by band and member ("Footer_Color"). As on
// the grid page, one table of members serves the commits, the refresh and
// the composite rows.
#include <functional>
#include <memory>

#include "designer/DesignGrid.h"
#include "designer/DesignPageOrdinal.h"
#include "designer/InspForm.h"
#include "designer/PaperList.h"
#include "designer/inspector/CompositeRows.h"
#include "designer/inspector/EnumPictures.h"
#include "designer/inspector/Inspector.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

// One member of the page: the row (or sub-row) key, the value the page
// shows for it, and the store a committed value makes.
struct TReportMember {
  // The refresh passes this spelling on as it stands; FindReportMember lower-cases it for each
  // comparison.
  const char16_t* Name;
  // Both functions take the print object as an argument, so the shared static table is not tied to
  // one form or report.
  std::function<Variant(TKelPrint*)> Get;
  std::function<void(TKelPrint*, const Variant&)> Set;
};

// Getter and Setter are pasted after P->, so either may be a chain: Footer_Color reads
// P->GetFooter()->GetColor() and stores through P->GetFooter()->SetColor(...). The cast puts
// colours and plain numbers into the Variant as the same type.
#define KELBOX_REPORT_INT(Name, Getter, Setter)                                         \
  TReportMember {                                                                       \
    u"" #Name, [](TKelPrint* P) { return Variant(static_cast<Integer>(P->Getter())); }, \
        [](TKelPrint* P, const Variant& V) { P->Setter(V.AsInteger()); }                \
  }
#define KELBOX_REPORT_BOOL(Name, Getter, Setter)                                     \
  TReportMember {                                                                    \
    u"" #Name, [](TKelPrint* P) { return Variant(static_cast<bool>(P->Getter())); }, \
        [](TKelPrint* P, const Variant& V) { P->Setter(V.AsBoolean()); }             \
  }
// The getter's result is made a String before it enters the Variant, and VarToStr turns the
// committed value back into text for the setter.
#define KELBOX_REPORT_TEXT(Name, Getter, Setter)                          \
  TReportMember {                                                         \
    u"" #Name, [](TKelPrint* P) { return Variant(String(P->Getter())); }, \
        [](TKelPrint* P, const Variant& V) { P->Setter(VarToStr(V)); }    \
  }
// A band's colour and its three texts.
#define KELBOX_REPORT_FOOTER(Band)                                                                   \
  KELBOX_REPORT_TEXT(Band##_RightText, Get##Band()->GetRightText, Get##Band()->SetRightText),        \
      KELBOX_REPORT_TEXT(Band##_MiddleText, Get##Band()->GetMiddleText, Get##Band()->SetMiddleText), \
      KELBOX_REPORT_TEXT(Band##_LeftText, Get##Band()->GetLeftText, Get##Band()->SetLeftText),       \
      KELBOX_REPORT_INT(Band##_Color, Get##Band()->GetColor, Get##Band()->SetColor)

// In the order the page is refreshed.
const std::vector<TReportMember>& ReportMembers() {
  // Built at the first call and kept until the program ends, so pointers to its entries stay
  // valid. The composite rows themselves, such as Footer or PageMargins, have no entry; only their
  // sub-rows do. A plain row needs an entry here as well as in ReportRows, otherwise its edits are
  // stored nowhere and the refresh passes it by.
  static const std::vector<TReportMember> members = {
      KELBOX_REPORT_BOOL(ColorPrinter, GetColorPrinter, SetColorPrinter),
      KELBOX_REPORT_BOOL(DisablePrint, GetDisablePrint, SetDisablePrint),
      KELBOX_REPORT_TEXT(DocumentName, GetDocumentName, SetDocumentName),
      KELBOX_REPORT_INT(FooterColumns, GetFooterColumns, SetFooterColumns),
      KELBOX_REPORT_INT(FooterRows, GetFooterRows, SetFooterRows),
      KELBOX_REPORT_BOOL(HorzAutoCenter, GetHorzAutoCenter, SetHorzAutoCenter),
      KELBOX_REPORT_INT(HorzSpaceToBreak, GetHorzSpaceToBreak, SetHorzSpaceToBreak),
      KELBOX_REPORT_BOOL(ModalPreview, GetModalPreview, SetModalPreview),
      TReportMember{u"Orientation", [](TKelPrint* P) { return Variant(static_cast<Integer>(P->GetOrientation())); },
                    [](TKelPrint* P, const Variant& V) {
                      // A bare cast would turn a number that is no orientation into an enum value,
                      // so the committed value goes through PageOrdinal first. The two alignment
                      // members below do the same.
                      P->SetOrientation(static_cast<TPrinterOrientation>(PageOrdinal(V, poLandscape, u"orientation")));
                    }},
      KELBOX_REPORT_INT(PageColumns, GetPageColumns, SetPageColumns),
      KELBOX_REPORT_INT(PageHeight, GetPageHeight, SetPageHeight),
      KELBOX_REPORT_INT(PageSize, GetPageSize, SetPageSize),
      KELBOX_REPORT_INT(PageWidth, GetPageWidth, SetPageWidth),
      KELBOX_REPORT_BOOL(ShowProgress, GetShowProgress, SetShowProgress),
      KELBOX_REPORT_INT(TitleColumns, GetTitleColumns, SetTitleColumns),
      KELBOX_REPORT_INT(TitleRows, GetTitleRows, SetTitleRows),
      KELBOX_REPORT_BOOL(VertAutoCenter, GetVertAutoCenter, SetVertAutoCenter),
      KELBOX_REPORT_INT(VertSpaceToBreak, GetVertSpaceToBreak, SetVertSpaceToBreak),
      KELBOX_REPORT_FOOTER(Footer),
      KELBOX_REPORT_FOOTER(PageFooter),
      KELBOX_REPORT_FOOTER(PageHeader),
      KELBOX_REPORT_TEXT(PageHeader_Text, GetPageHeader()->GetText, GetPageHeader()->SetText),
      TReportMember{u"PageHeader_Align",
                    [](TKelPrint* P) { return Variant(static_cast<Integer>(P->GetPageHeader()->GetAlign())); },
                    [](TKelPrint* P, const Variant& V) {
                      P->GetPageHeader()->SetAlign(static_cast<TAlignment>(PageOrdinal(V, taCenter, u"alignment")));
                    }},
      KELBOX_REPORT_INT(PageMargins_Top, GetPageMargins()->GetTop, GetPageMargins()->SetTop),
      KELBOX_REPORT_INT(PageMargins_Right, GetPageMargins()->GetRight, GetPageMargins()->SetRight),
      KELBOX_REPORT_INT(PageMargins_Left, GetPageMargins()->GetLeft, GetPageMargins()->SetLeft),
      KELBOX_REPORT_INT(PageMargins_Bottom, GetPageMargins()->GetBottom, GetPageMargins()->SetBottom),
      KELBOX_REPORT_TEXT(ReportTitle_Text, GetReportTitle()->GetText, GetReportTitle()->SetText),
      KELBOX_REPORT_INT(ReportTitle_Color, GetReportTitle()->GetColor, GetReportTitle()->SetColor),
      TReportMember{u"ReportTitle_Align",
                    [](TKelPrint* P) { return Variant(static_cast<Integer>(P->GetReportTitle()->GetAlign())); },
                    [](TKelPrint* P, const Variant& V) {
                      P->GetReportTitle()->SetAlign(static_cast<TAlignment>(PageOrdinal(V, taCenter, u"alignment")));
                    }},
      KELBOX_REPORT_FOOTER(Summary),
      KELBOX_REPORT_BOOL(DirectToPrinter, GetDirectToPrinter, SetDirectToPrinter),
      KELBOX_REPORT_INT(PrintZoom, GetPrintZoom, SetPrintZoom),
      KELBOX_REPORT_BOOL(PrintGridLine, GetPrintGridLine, SetPrintGridLine),
  };
  return members;
}

#undef KELBOX_REPORT_INT
#undef KELBOX_REPORT_BOOL
#undef KELBOX_REPORT_TEXT
#undef KELBOX_REPORT_FOOTER

// Key must already be trimmed and in lower case, as both callers make it; a key in mixed case
// matches nothing. The result points into the static table and must not be freed. It is null for a
// name without a member, which includes the composite rows.
const TReportMember* FindReportMember(const String& Key) {
  for (const TReportMember& m : ReportMembers())
    if (LowerCase(m.Name) == Key) return &m;
  return nullptr;
}

// A top-level row as BuildReportPage adds it. For a dtSets row Initial is only the bracketed text
// shown beside the name, not a value of the report.
struct TReportRow {
  const char16_t* Name;
  TDataType Type;
  Variant Initial;
};

// The rows in alphabetical order, which is the order they are added to the page. The initial
// values stand until UpdateReportProperty writes the report's own; page size 9 with 210 by 297 is
// A4 in millimetres, in line with the fallback list in GetSettings.
const std::vector<TReportRow>& ReportRows() {
  static const std::vector<TReportRow> rows = {
      {u"ColorPrinter", dtBoolean, Variant(true)},
      {u"DirectToPrinter", dtBoolean, Variant(false)},
      {u"DisablePrint", dtBoolean, Variant(false)},
      {u"DocumentName", dtString, Variant(String())},
      {u"Footer", dtSets, Variant(String(u"(Footer)"))},
      {u"FooterColumns", dtInteger, Variant(0)},
      {u"FooterRows", dtInteger, Variant(0)},
      {u"HorzAutoCenter", dtBoolean, Variant(true)},
      {u"HorzSpaceToBreak", dtInteger, Variant(200)},
      {u"ModalPreview", dtBoolean, Variant(true)},
      {u"Orientation", dtEnum, Variant(0)},
      {u"PageColumns", dtInteger, Variant(1)},
      {u"PageFooter", dtSets, Variant(String(u"(PageFooter)"))},
      {u"PageHeader", dtSets, Variant(String(u"(PageHeader)"))},
      {u"PageHeight", dtInteger, Variant(297)},
      {u"PageMargins", dtSets, Variant(String(u"(PageMargins)"))},
      {u"PageSize", dtEnum, Variant(9)},
      {u"PageWidth", dtInteger, Variant(210)},
      {u"PrintGridLine", dtBoolean, Variant(true)},
      {u"PrintZoom", dtInteger, Variant(100)},
      {u"ReportTitle", dtSets, Variant(String(u"(ReportTitle)"))},
      {u"ShowProgress", dtBoolean, Variant(true)},
      {u"Summary", dtSets, Variant(String(u"(Summary)"))},
      {u"TitleColumns", dtInteger, Variant(0)},
      {u"TitleRows", dtInteger, Variant(0)},
      {u"VertAutoCenter", dtBoolean, Variant(false)},
      {u"VertSpaceToBreak", dtInteger, Variant(200)},
  };
  return rows;
}

}  // namespace

// ---- the paper list

void TfrmDesign::GetSettings() {
  // An existing list is refilled in place rather than replaced, so a pointer to it obtained
  // earlier still leads to the current papers.
  TStringList* list = FindChoiceList(u"PageSizeList");
  if (!list) {
    // The name and the list are appended together, because the two vectors belong together by
    // index.
    FChoiceListNames.emplace_back(u"PageSizeList");
    FChoiceLists.push_back(std::make_unique<TStringList>());
    list = FChoiceLists.back().get();
  }
  // The names and their paper numbers stay side by side: they are made
  // apart and taken together.
  std::vector<TPaperEntry> papers;
  try {
    papers = CurrentPrinterPapers();
  } catch (...) {
    // A printer that cannot be asked is treated as none.
    papers.clear();
  }
  // No papers at all counts as no printer, whether the query failed or simply returned nothing.
  // The page then still offers A4 and the custom size.
  const bool printer = !papers.empty();
  if (!printer) papers = {{9, u"A4"}, {kCustomPaperId, SCustomPaper}};
  // The names and numbers are cleared and refilled together, so entry i of the list belongs to
  // PageSizeValues[i]. With the fallback papers, index 0 is A4 with the value 9.
  list->Clear();
  PageSizeValues.clear();
  for (const TPaperEntry& p : papers) {
    list->Add(p.Name);
    PageSizeValues.emplace_back(static_cast<Integer>(p.Id));
  }
  // A printer's papers come in a table of 256 paper numbers, the places
  // after "[Custom]" left 0 (the list holds at most 255 papers before it).
  if (printer) PageSizeValues.resize(256, Variant(0));
}

// ---- building

void TfrmDesign::BuildReportPage() {
  // Sets the callbacks first, then builds the rows anew from ReportRows. The paper choices come
  // from what GetSettings last filled in, so that has to run before this.
  TInspector* page = frmInspForm->GetReportInspector();
  page->SetOnClickSetsPropEvent([this, page](TObject*, Integer Index, const String& Caption, TSetsState& State) {
    // The source tells ToggleCompositeRow how to read a sub-row's value and which font editor
    // belongs to a name. Both look things up in this form when asked, so an opened band shows the
    // report as it is then, not as it was when the page was built.
    TCompositeSource source;
    source.Value = [this](const String& Name) { return ReportPageValue(Name); };
    source.Editor = [this](const String& Name) { return ReportFontEditor(Name); };
    ToggleCompositeRow(page, ipReport, Index, Caption, State, source);
  });
  page->SetOnEnumItemHeightWidth(
      [](TObject*, const String& Name, Integer& H, Integer& W) { EnumItemHeightWidth(Name, H, W); });
  page->SetOnDrawEnumItem([](TObject*, TCanvas* Canvas, const String& Name, TProp*, Integer Index, bool Focused,
                             const TRect& Rect,
                             Integer& DrawWidth) { DrawEnumItem(Canvas, Name, Index, Focused, Rect, DrawWidth); });
  // While Updating is set, OnReportModify returns at once, so filling the page neither marks the
  // design as modified nor writes initial values into the report. The guard lasts to the end of
  // the method and so also covers EndUpdate and Grow.
  const TFlagGuard writing(Updating);
  page->BeginUpdate();
  page->SetHideProperties(false);
  // Without this a second build would add every row again.
  page->ClearProperties();
  page->SetOnModify([this](Integer Index) { OnReportModify(Index); });
  page->SetOnGetObjects([this](TStrings* Strings) { OnGetObj(Strings); });
  page->SetSplitterPos(110);
  for (const TReportRow& r : ReportRows()) {
    const String name = r.Name;
    TStringList* choices = nullptr;
    TEnumValues values;
    if (name == u"Orientation") {
      choices = FindChoiceList(u"OrientationList");
      // These are the ordinals the Orientation member reads and stores, in the order of the texts
      // in OrientationList.
      values = {Variant(0), Variant(1)};
    } else if (name == u"PageSize") {
      choices = FindChoiceList(u"PageSizeList");
      values = PageSizeValues;
    }
    // A composite row starts closed and gets an empty text where a plain row repeats its initial
    // value. Rows other than Orientation and PageSize pass no choices and an empty value list.
    page->AddProperty(name, r.Initial, r.Type, choices, values, nullptr,
                      r.Type == dtSets ? Variant(String()) : r.Initial, r.Type == dtSets ? ssClose : ssOpen);
  }
  page->SetItemIndex(0);
  page->EndUpdate();
  page->Grow();
}

// ---- dispatch

void TfrmDesign::OnReportModify(Integer Index) {
  // Changes the designer writes itself, in a build or a refresh, are not edits by the user and
  // stop here.
  if (Updating) return;
  TInspector* page = frmInspForm->GetReportInspector();
  // The row's text becomes the table key: "Footer_Color" is looked up as "footer_color".
  const String key = LowerCase(Trim(page->GetItems()->GetStrings(Index)));
  const Variant value = page->GetPropValue(Index);
  // Comes before the lookup, so a commit on a row without a member marks the design as modified
  // too.
  SetModified(true);
  if (const TReportMember* m = FindReportMember(key)) {
    m->Set(FKelPrint, value);
    // Bands and margins take part in the page layout.
    FKelPrint->Init();
  }
}

// Reads from the report itself, not from the page. No value means the table has no such member,
// which differs from a member whose text is empty.
std::optional<Variant> TfrmDesign::ReportPageValue(const String& Name) const {
  if (const TReportMember* m = FindReportMember(LowerCase(Trim(Name)))) return m->Get(FKelPrint);
  return std::nullopt;
}

// ---- refresh

void TfrmDesign::UpdateReportProperty() {
  // Brings the page in step after the report was changed elsewhere, as the page set-up command
  // does. The values of the bands' sub-rows are sent along with those of the plain rows.
  TInspector* page = frmInspForm->GetReportInspector();
  const TFlagGuard writing(Updating);
  for (const TReportMember& m : ReportMembers()) page->SetPropValueByName(m.Name, m.Get(FKelPrint));
  // Called once after the loop instead of for each value.
  page->ItemsChanged();
}

// ---- the band fonts

void TfrmDesign::SelBandFont(TFont* Target) {
  // The dialog opens on the band's present font. Target is written only after the user confirms,
  // so cancelling leaves both the font and the modified mark alone.
  FontDialog->SetFont(*Target);
  if (FontDialog->Execute()) {
    SetModified(true);
    Target->Assign(*FontDialog->GetFont());
    // A new font can change the height a band needs, so the layout is worked out again, as after a
    // commit in OnReportModify.
    FKelPrint->Init();
  }
  FocusGrid();
}

// The handlers share one signature so that ReportFontEditor can keep them in a table. Each fetches
// its font when it runs; the page header has two, one for its text and one for its details.
void TfrmDesign::SelFooterFont(TObject*) { SelBandFont(FKelPrint->GetFooter()->GetFont()); }
void TfrmDesign::SelPageFooterFont(TObject*) { SelBandFont(FKelPrint->GetPageFooter()->GetFont()); }
void TfrmDesign::SelPageHeaderFont(TObject*) { SelBandFont(FKelPrint->GetPageHeader()->GetFont()); }
void TfrmDesign::SelPageHeaderDetailFont(TObject*) { SelBandFont(FKelPrint->GetPageHeader()->GetDetailFont()); }
void TfrmDesign::SelReportTitleFont(TObject*) { SelBandFont(FKelPrint->GetReportTitle()->GetFont()); }
void TfrmDesign::SelSummaryFont(TObject*) { SelBandFont(FKelPrint->GetSummary()->GetFont()); }

// Gives the event that opens the font dialog for a named sub-row. The name must match exactly,
// case included, unlike the member keys.
TNotifyEvent TfrmDesign::ReportFontEditor(const String& Name) {
  const std::pair<const char16_t*, void (TfrmDesign::*)(TObject*)> editors[] = {
      {u"SelFooterFont", &TfrmDesign::SelFooterFont},
      {u"SelPageFooterFont", &TfrmDesign::SelPageFooterFont},
      {u"SelPageHeaderFont", &TfrmDesign::SelPageHeaderFont},
      {u"SelPageHeaderDetailFont", &TfrmDesign::SelPageHeaderDetailFont},
      {u"SelReportTitleFont", &TfrmDesign::SelReportTitleFont},
      {u"SelSummaryFont", &TfrmDesign::SelSummaryFont},
  };
  for (const auto& editor : editors) {
    // The member pointer is copied because the table is local: the returned event outlives it, and
    // a captured reference to the entry would dangle.
    const auto method = editor.second;
    if (Name == editor.first) return [this, method](TObject* Sender) { (this->*method)(Sender); };
  }
  // An empty event says that the name has no font editor.
  return nullptr;
}

}  // namespace kelbox

// Registration: DesignCells opens the designer once it is registered, the
// host's calls in their order, the grid's component editor, and the paper
// and about editors.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <optional>

#include "designer/DesignGrid.h"
#include "designer/KelGridReg.h"
#include "designer/PaperList.h"
#include "dialogs/AboutForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A host that records what the registration passes.
struct TRecordingHost : IKelDesignEnvironment {
  // Keeps every kind of registration in one list, so a test can compare the order across kinds;
  // the two maps hold the factories so that tests can build the editors themselves.
  std::vector<String> Calls;
  std::map<String, TComponentEditorFactory> Editors;
  std::map<String, TPropertyEditorFactory> Properties;
  void RegisterComponents(const String& Page, const std::vector<String>& ClassNames) override {
    // Each class name brings its own leading space, so the page Kelbox with two classes gives
    // "components Kelbox: TKelGrid TKelPrint".
    String c = u"components " + Page + u":";
    for (const String& n : ClassNames) c += u" " + n;
    Calls.push_back(c);
  }
  void RegisterComponentEditor(const String& ComponentClass, TComponentEditorFactory Factory) override {
    Calls.push_back(u"editor " + ComponentClass);
    Editors[ComponentClass] = std::move(Factory);
  }
  void RegisterPropertyEditor(const String& PropertyType, const String& ComponentClass, const String& PropertyName,
                              TPropertyEditorFactory Factory) override {
    // The property type goes into the call text but not into the map key: the paper editor is
    // found under "TKelPrint.PageSize". A second registration for the same key would replace the
    // first.
    Calls.push_back(u"property " + PropertyType + u" " + ComponentClass + u"." + PropertyName);
    Properties[ComponentClass + u"." + PropertyName] = std::move(Factory);
  }
};

// Papers for one test, put back afterwards.
struct TRegPapers {
  TPrinterPaperSource Old;
  // SetPrinterPaperSource hands back the source it replaces, which Old holds until the destructor.
  // An empty optional stands for having no printer, which is not the same as an empty list.
  explicit TRegPapers(std::optional<std::vector<TPaperEntry>> Papers)
      : Old(SetPrinterPaperSource([Papers] { return Papers; })) {}
  ~TRegPapers() { SetPrinterPaperSource(std::move(Old)); }
};

// Runs the designer that DesignCells opens: Apply decides whether a change
// is confirmed; counts the about boxes shown on the way.
struct TRegDesignHook {
  bool Apply = true;
  int Designers = 0, Abouts = 0;
  // The callback captures this, so the hook object has to stay where it was built. It is also
  // entered again for boxes opened while the designer runs: anything that is not a modal form is
  // answered No.
  TModalHookScope Scope{[this](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return IDNO;
    if (dynamic_cast<TfrmAbout*>(R.Form)) ++Abouts;
    if (auto* d = dynamic_cast<TfrmDesign*>(R.Form)) {
      ++Designers;
      QCoreApplication::processEvents();
      d->GetKelGrid1()->SetColWidth(1, 111);
      d->GetKelGrid1()->SetRow(0);
      d->GetKelGrid1()->SetCol(0);
      // Marks the designer as changed, so that leaving by Cancel has a change to ask about.
      d->SetModifiedTrue();
      if (Apply) d->btnOKClick();
      else d->btnCancelClick();  // answered No
    }
    return 0;
  }};
};

TEST(DesignReg, RegisteringTheDesignerMakesDesignCellsOpenIt) {
  RegisterKelboxDesigner();
  ASSERT_TRUE(TCustomKelGrid::HasDesigner());
  TRegDesignHook hook;
  TKelGrid g(nullptr);
  g.SetRows(3);
  g.SetCols(3);
  // The hook sets the width in the designer's working grid, so 111 can show up in g only if
  // confirming copies it back.
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_EQ(hook.Designers, 1);
  EXPECT_EQ(g.GetColWidth(1), 111);
}

TEST(DesignReg, TheHostGetsTheComponentsAndEditorsInOrder) {
  TRecordingHost host;
  RegisterKelbox(host);
  EXPECT_EQ(host.Calls,
            (std::vector<String>{u"components Kelbox: TKelGrid TKelPrint", u"editor TKelGrid",
                                 u"property Integer TKelPrint.PageSize", u"property string TKelGrid.About"}));
}

TEST(DesignReg, TheGridEditorsVerbsOpenTheDesignerAndMarkTheFormOnlyWhenApplied) {
  RegisterKelboxDesigner();
  TRecordingHost host;
  RegisterKelbox(host);
  for (const bool apply : {true, false}) {
    SCOPED_TRACE(apply);
    // A fresh grid for each pass: a width of 111 left from the applied pass would spoil the check
    // of the cancelled one.
    TKelGrid g(nullptr);
    g.SetRows(3);
    g.SetCols(3);
    int modified = 0;
    const std::unique_ptr<TComponentEditor> editor = host.Editors[u"TKelGrid"](&g, [&] { ++modified; });
    ASSERT_EQ(editor->GetVerbCount(), 2);
    EXPECT_EQ(editor->GetVerb(0), u"Grid Designer");
    EXPECT_EQ(editor->GetVerb(1), u"About Kelbox");
    // An index past the last verb gives an empty string.
    EXPECT_EQ(editor->GetVerb(2), u"");
    TRegDesignHook hook;
    hook.Apply = apply;
    editor->ExecuteVerb(0);
    EXPECT_EQ(hook.Designers, 1);
    EXPECT_EQ(modified, apply ? 1 : 0);
    // After Cancel the 111 stays behind in the designer's own grid and g keeps its width.
    EXPECT_EQ(g.GetColWidth(1) == 111, apply);
    editor->ExecuteVerb(1);
    // A verb number out of range does nothing, as the two counts below confirm.
    editor->ExecuteVerb(7);
    EXPECT_EQ(hook.Abouts, 1);
    EXPECT_EQ(hook.Designers, 1);
  }
}

TEST(DesignReg, PaperSizeListsThePrintersPapersAndReadsNamesAndIds) {
  // The ids are out of order on purpose: A3, at position 4 counted from zero, has id 8, so a
  // result of 8 can be told from a position.
  const std::vector<TPaperEntry> driver = {{1, u"Letter"}, {5, u"Legal"}, {9, u"A4"},
                                           {11, u"A5"},    {8, u"A3"},    {13, u"B5 (JIS)"}};
  TRegPapers papers(driver);
  TKelPrint print(nullptr);
  TRecordingHost host;
  RegisterKelbox(host);
  const std::unique_ptr<TPropertyEditor> editor = host.Properties[u"TKelPrint.PageSize"](&print);
  EXPECT_EQ(editor->GetAttributes(), paValueList);
  std::vector<String> listed;
  editor->GetValues([&](const String& Name) { listed.push_back(Name); });
  EXPECT_EQ(listed, (std::vector<String>{u"Letter", u"Legal", u"A4", u"A5", u"A3", u"B5 (JIS)", u"[Custom]"}));

  struct Case {
    const char16_t* Typed;
    Integer Stored;
  };
  // Names match in any case, and an id matches only as its exact text. Anything else takes the
  // entry at position 4, here A3 with id 8: "4" is no listed id, and "09" is not the text "9".
  for (const Case& c : {Case{u"Legal", 5}, Case{u"a4", 9}, Case{u"[Custom]", 256}, Case{u"11", 11}, Case{u"256", 256},
                        Case{u"nonsense", 8}, Case{u"4", 8}, Case{u"09", 8}}) {
    SCOPED_TRACE(StringToUtf8(c.Typed));
    // No case expects 0, so a SetValue that stored nothing would be noticed.
    print.SetPageSize(0);
    editor->SetValue(c.Typed);
    EXPECT_EQ(print.GetPageSize(), c.Stored);
  }
  print.SetPageSize(11);
  EXPECT_EQ(editor->GetValue(), u"A5");
  // No listed paper has id 70, so the text falls back to "9".
  print.SetPageSize(70);
  EXPECT_EQ(editor->GetValue(), u"9");
}

TEST(DesignReg, PaperSizeWithShortListsAndWithoutAPrinter) {
  {
    // Position 4 is "[Custom]" itself.
    TRegPapers papers(std::vector<TPaperEntry>{{1, u"Letter"}, {5, u"Legal"}, {9, u"A4"}, {11, u"A5"}});
    TKelPrint print(nullptr);
    TKelPageSizeProperty editor(&print);
    editor.SetValue(u"what");
    EXPECT_EQ(print.GetPageSize(), 256);
  }
  {
    // With "[Custom]" added the list has only positions 0 and 1, so there is no position 4 to fall
    // back on and 0 is stored.
    TRegPapers papers(std::vector<TPaperEntry>{{9, u"A4"}});
    TKelPrint print(nullptr);
    TKelPageSizeProperty editor(&print);
    editor.SetValue(u"what");
    EXPECT_EQ(print.GetPageSize(), 0);
  }
  {
    TRegPapers papers(std::nullopt);
    TKelPrint print(nullptr);
    TKelPageSizeProperty editor(&print);
    int listed = 0;
    editor.GetValues([&](const String&) { ++listed; });
    // Without a printer not even "[Custom]" is offered.
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(editor.GetValue(), u"9");
    editor.SetValue(u"A4");
    EXPECT_EQ(print.GetPageSize(), 0);
  }
  {
    // A driver listing more papers than the table holds keeps the first
    // ones and "[Custom]" last.
    std::vector<TPaperEntry> many;
    // The ids run from 1 to 200 and then start again at 1, while the names stay distinct.
    for (int i = 0; i < 300; ++i) many.push_back({static_cast<uint16_t>(1 + i % 200), u"p" + IntToStr(i)});
    TRegPapers papers(many);
    const std::vector<TPaperEntry> offered = CurrentPrinterPapers();
    ASSERT_EQ(offered.size(), static_cast<size_t>(kMaxPrinterPapers) + 1);
    EXPECT_EQ(offered.back().Id, kCustomPaperId);
  }
}

TEST(DesignReg, TheAboutRowIsReadOnlyAndOpensTheAboutBox) {
  TRecordingHost host;
  RegisterKelbox(host);
  TKelGrid g(nullptr);
  const std::unique_ptr<TPropertyEditor> about = host.Properties[u"TKelGrid.About"](&g);
  EXPECT_EQ(about->GetAttributes(), paDialog | paReadOnly);
  EXPECT_EQ(about->GetValue(), u"");
  TRegDesignHook hook;
  // The hook counts the about form and returns at once, so the modal call does not wait for a
  // user.
  about->Edit();
  EXPECT_EQ(hook.Abouts, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

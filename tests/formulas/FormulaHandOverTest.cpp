// A grid that takes over a sheet built elsewhere (a loaded file, an imported
// workbook, a pasted cell block, the designer's copy coming back) keeps
// answering formula names through its own evaluator and its own OnEvaluate
// handler: a name nobody knows shows its error, a user function is answered
// by the handler, and nothing calls into the grid the sheet was built on.
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "engines/kelexp/KelExp.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/ControlTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "tests/common/KelGridTestAccess.h"
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer that confirms its working copy unchanged.
class TConfirmingDesigner : public TCustomKelGrid::TDesignerForm {
 public:
  void SetInternalDesign(Boolean) override {}
  void SetFileName(const WideString&) override {}
  TCustomKelGrid* GetWorkingGrid() override { return &FGrid; }
  Integer ShowModal() override { return mrOk; }

 private:
  TKelGrid FGrid;
};

// The sheet every hand-over brings: a formula the grid it was built on has
// evaluated, the formula under test, and a last row in use.
void Source(TKelGrid& G, const char* Formula) {
  G.SetRows(4);
  G.SetCols(3);
  G.SetDelayFireEvent(false);
  G.Cells(0, 0)->SetText(u"=1+1");
  G.Cells(0, 2)->SetText(Utf8ToString(Formula));
  G.Cells(3, 0)->SetText(u"end");
}

struct THandOver {
  const char* Name;
  // Gives Target the sheet Source makes; true when the formula under test
  // comes along as a formula (a workbook keeps only what the grid's
  // language has).
  std::function<bool(TKelGrid& Target, const char* Formula, const QTemporaryDir& Dir)> Run;
};

const THandOver HandOvers[] = {
    {"load a grid file",
     [](TKelGrid& Target, const char* Formula, const QTemporaryDir& Dir) {
       const String path = Dir.filePath("sheet.kld").toStdU16String();
       {
         TKelGrid from;
         Source(from, Formula);
         from.SaveToFile(path);
       }
       Target.LoadFromFile(path);
       return true;
     }},
    {"import a workbook",
     [](TKelGrid& Target, const char* Formula, const QTemporaryDir& Dir) {
       const String path = Dir.filePath("sheet.xlsx").toStdU16String();
       {
         TKelGrid from;
         Source(from, Formula);
         EXPECT_TRUE(from.ExportToExcel(path)) << StringToUtf8(from.GetExportError());
       }
       EXPECT_TRUE(Target.ImportFromExcel(path));
       return false;
     }},
    {"paste a cell block",
     [](TKelGrid& Target, const char* Formula, const QTemporaryDir&) {
       Clipboard()->Clear();
       TKelGrid from;
       Source(from, Formula);
       TKelGridTestAccess::MultiSelBegin(from) = TRowCol{0, 0};
       TKelGridTestAccess::MultiSelEnd(from) = TRowCol{3, 2};
       from.CopyToClipBoard();
       TKelGridTestAccess::Options(Target).Include(kgoEditing);
       TKelGridTestAccess::Row(Target) = 0;
       TKelGridTestAccess::Col(Target) = 0;
       Target.PasteFromClipBoard();
       return true;
     }},
    {"the designer's copy back",
     [](TKelGrid& Target, const char* Formula, const QTemporaryDir&) {
       Source(Target, Formula);
       TCustomKelGrid::SetDesignerFactory([] { return std::make_unique<TConfirmingDesigner>(); });
       const Boolean confirmed = Target.DesignCells(true, u"");
       TCustomKelGrid::SetDesignerFactory(nullptr);
       EXPECT_TRUE(confirmed);
       return true;
     }},
};

struct TName {
  const char* Formula;
  bool Handled;       // the grid has an OnEvaluate handler, which answers it
  const char* Shows;  // the value, or the error the cell shows
};

const TName Names[] = {
    {"=FOO(1)", false, "Calculate error: unknown function \"FOO\"."},
    {"=TWICE(21)", true, "42"},
};

TEST(FormulaHandOverTest, TheGridThatTakesASheetOverAnswersItsFormulas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const THandOver& h : HandOvers) {
    for (const TName& n : Names) {
      SCOPED_TRACE(std::string(h.Name) + ", " + n.Formula);
      Sheet g(4, 3);
      int calls = 0;
      if (n.Handled)
        g.SetOnEvaluate([&](TObject*, const String& Name, const std::vector<Variant>& Args, Integer, Variant& Value,
                            Boolean& Done) {
          ++calls;
          if (Name != u"TWICE" || Args.size() != 1) return;
          Value = Variant(Args[0].AsDouble() * 2);
          Done = true;
        });
      const bool carried = h.Run(g, n.Formula, dir);
      EXPECT_EQ(g.CheckInvariants(), "");
      EXPECT_EQ(g.Value("A1"), "2");
      if (carried) {
        EXPECT_EQ(g.Text("C1"), n.Formula);
        EXPECT_EQ(g.Value("C1"), n.Shows);
        EXPECT_EQ(g.HasError("C1"), !n.Handled);
      }
      // A formula typed after the hand-over.
      calls = 0;
      g.Put("B2", n.Formula);
      EXPECT_EQ(g.Value("B2"), n.Shows);
      EXPECT_EQ(g.HasError("B2"), !n.Handled);
      if (n.Handled) {
        EXPECT_GE(calls, 1) << "the grid's own handler is asked";
      }
      // The grid's evaluator is the one its user configures.
      TStringList lines;
      lines.Add(u"THRICE(X)=X*3");
      g.GetKelExp()->SetFunctions(&lines);
      g.Put("B3", "=THRICE(2)");
      EXPECT_EQ(g.Value("B3"), "6");
    }
  }
}

// The evaluator a user configured before the hand-over (its user functions)
// is the one the grid goes on using.
TEST(FormulaHandOverTest, ALoadKeepsTheGridsEvaluator) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Sheet g(4, 3);
  TStringList lines;
  lines.Add(u"AREA(W,H)=W*H");
  g.GetKelExp()->SetFunctions(&lines);
  TKelExpression* evaluator = g.GetKelExp();
  HandOvers[0].Run(g, "=AREA(2,5)", dir);
  EXPECT_EQ(g.GetKelExp(), evaluator);
  EXPECT_EQ(g.Value("C1"), "10");
}

// A handler that loads a file into the grid whose formula it answers is
// refused: the evaluation holds on to the grid's formulas. The formula shows
// why, and the grid keeps its sheet.
TEST(FormulaHandOverTest, AHandlerCannotLoadIntoTheGridItAnswers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const String path = dir.filePath("other.kld").toStdU16String();
  {
    TKelGrid other;
    Source(other, "=7");
    other.SaveToFile(path);
  }
  Sheet g(4, 3);
  g.SetOnEvaluate(
      [&](TObject*, const String&, const std::vector<Variant>&, Integer, Variant&, Boolean&) { g.LoadFromFile(path); });
  g.Put("B2", "=LOAD(1)");
  EXPECT_TRUE(g.HasError("B2"));
  EXPECT_EQ(g.Value("B2"), "A grid cannot take over another sheet while it is evaluating a formula.");
  EXPECT_EQ(g.Text("A4"), "");
  EXPECT_EQ(g.CheckInvariants(), "");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// Copy, cut and paste of grid cells through the system clipboard: the three
// forms a copy places, pastes within a grid and across grids, cut blocks
// and the grid that took them, merged and read-only cells, tabular text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/ClipboardRoutines.h"
#include "content/rtf/KelRichEdit.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "resources/ResourceStrings.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

class GridClipboard : public ::testing::Test {
 protected:
  void SetUp() override { Clipboard()->Clear(); }

  static void Fill(TKelGrid& g, Integer Rows, Integer Cols) {
    g.SetRows(Rows);
    g.SetCols(Cols);
    A::Options(g).Include(kgoEditing);
  }
  static void Focus(TKelGrid& g, Integer Row, Integer Col) {
    A::Row(g) = Row;
    A::Col(g) = Col;
  }
  static void Select(TKelGrid& g, Integer R1, Integer C1, Integer R2, Integer C2) {
    A::MultiSelBegin(g) = TRowCol{R1, C1};
    A::MultiSelEnd(g) = TRowCol{R2, C2};
  }
  static void NoSelection(TKelGrid& g) { Select(g, -1, -1, -1, -1); }
  static String T(TKelGrid& g, Integer r, Integer c) { return g.GetCellText(r, c); }
  static void Put(TKelGrid& g, Integer r, Integer c, const String& s) { g.Cells(r, c)->SetText(s); }
  // The letters a.. over a block at (Row, Col).
  static void Letters(TKelGrid& g, Integer Row, Integer Col, Integer Rows, Integer Cols) {
    char16_t ch = u'a';
    for (Integer r = 0; r < Rows; ++r)
      for (Integer c = 0; c < Cols; ++c) Put(g, Row + r, Col + c, String(1, ch++));
  }
  static bool HasBlock() { return IsClipboardFormatAvailable(RegisterGridClipboardFormat(u"KelGridFormat")) != 0; }
};

TEST_F(GridClipboard, CopyPlacesTabTextCsvAndTheBlock) {
  TKelGrid g;
  Fill(g, 5, 5);
  Letters(g, 1, 1, 2, 3);
  Select(g, 1, 1, 2, 3);
  g.CopyToClipBoard();
  EXPECT_EQ(GetClipboardText(), u"a\tb\tc\r\nd\te\tf\r\n");
  TMemoryStream csv;
  LoadFromClipBoard(&csv, RegisterGridClipboardFormat(u"CSV"));
  const String want = u"\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\"\r\n";
  ASSERT_GE(csv.GetSize(), static_cast<int64_t>(want.size() * 2));
  String got(want.size(), u' ');
  std::memcpy(got.data(), csv.Memory(), want.size() * 2);
  EXPECT_EQ(got, want);
  // Other programs see the CSV as text/csv.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/csv"));
  TMemoryStream block;
  LoadFromClipBoard(&block, RegisterGridClipboardFormat(u"KelGridFormat"));
  ASSERT_GT(block.GetSize(), 21);
  const uint8_t* b = block.Memory();
  EXPECT_EQ(std::memcmp(b, "Cells", 5), 0);
  EXPECT_EQ(b[block.GetSize() - 1], 0);  // copy flag
}

// The block a copy places holds the same records as the block writer's,
// whether the copy finds cells it must make or only cells whose texts it
// has read for the text forms already (the second copy).
TEST_F(GridClipboard, CopiedBlockHoldsTheRecordsTheBlockWriterWrites) {
  TKelGrid g;
  Fill(g, 4, 4);
  Letters(g, 0, 0, 1, 3);
  Put(g, 1, 0, u"tab\tand \"quote\"");
  Put(g, 1, 1, u"");
  g.Cells(1, 2)->SetBackColor(0x00123456);
  g.Cells(1, 2)->SetText(u"12.5");
  // (2, 0)..(2, 2) and (0, 3)..(2, 3) have no cell object before the copy.
  Select(g, 0, 0, 2, 3);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    g.CopyToClipBoard();
    TMemoryStream placed, written;
    LoadFromClipBoard(&placed, RegisterGridClipboardFormat(u"KelGridFormat"));
    g.SaveCellsToStream(0, 0, 3, 4, &written);
    // Each block, read into a grid of its size, saves the same.
    auto readBack = [](TMemoryStream& Block) {
      TKelGrid copy;
      copy.SetRows(3);
      copy.SetCols(4);
      Block.SetPosition(0);
      copy.LoadCellsFromStream(&Block, 0, 0, false, false);
      TMemoryStream saved;
      copy.SaveCellsToStream(0, 0, 3, 4, &saved);
      return std::string(reinterpret_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.GetSize()));
    };
    EXPECT_EQ(readBack(placed), readBack(written));
    EXPECT_EQ(GetClipboardText(), u"a\tb\tc\t\r\n\"tab\tand \"\"quote\"\"\"\t\t12.5\t\r\n\t\t\t\r\n");
  }
}

TEST_F(GridClipboard, CopyWithoutSelectionOnAHiddenCellTakesTheMergeOrigin) {
  TKelGrid g;
  Fill(g, 4, 4);
  Put(g, 1, 1, u"origin");
  g.MergeCells(1, 1, 2, 2);
  NoSelection(g);
  Focus(g, 2, 2);
  g.CopyToClipBoard();
  EXPECT_EQ(GetClipboardText(), u"origin\r\n");
}

TEST_F(GridClipboard, CopyAndPasteWithinAGridCarriesAttributesAndSelectsTheArea) {
  TKelGrid g;
  Fill(g, 8, 8);
  Letters(g, 0, 0, 2, 2);
  g.Cells(1, 1)->SetBackColor(0x00FF00);
  Select(g, 0, 0, 1, 1);
  g.CopyToClipBoard();
  NoSelection(g);
  Focus(g, 4, 5);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 4, 5), u"a");
  EXPECT_EQ(T(g, 5, 6), u"d");
  EXPECT_EQ(g.Cells(5, 6)->GetBackColor(), 0x00FF00);
  EXPECT_EQ(T(g, 0, 0), u"a");  // a copy leaves its source
  EXPECT_EQ(A::MultiSelBegin(g), (TRowCol{4, 5}));
  EXPECT_EQ(A::MultiSelEnd(g), (TRowCol{5, 6}));
  // With OnlyCopyText the texts come without the colour.
  Focus(g, 6, 0);
  g.PasteFromClipBoard(true);
  EXPECT_EQ(T(g, 7, 1), u"d");
  EXPECT_NE(g.Cells(7, 1)->GetBackColor(), 0x00FF00);
}

TEST_F(GridClipboard, CutClearsItsSourceOnTheFirstPasteOnly) {
  TKelGrid g;
  Fill(g, 6, 6);
  Letters(g, 0, 0, 2, 2);
  Select(g, 0, 0, 1, 1);
  g.CutToClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"a");  // nothing changes at the cut
  NoSelection(g);
  Focus(g, 3, 3);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 3, 3), u"a");
  EXPECT_EQ(T(g, 4, 4), u"d");
  for (Integer r = 0; r <= 1; ++r)
    for (Integer c = 0; c <= 1; ++c) EXPECT_EQ(T(g, r, c), u"") << r << "," << c;
  EXPECT_FALSE(HasBlock());
  // The second paste finds nothing.
  Focus(g, 0, 5);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 5), u"");
}

TEST_F(GridClipboard, CutOntoAnOverlappingAreaKeepsTheCutContent) {
  TKelGrid g;
  Fill(g, 6, 6);
  Letters(g, 0, 0, 2, 2);
  g.Cells(0, 0)->SetBackColor(0x0000FF);
  Select(g, 0, 0, 1, 1);
  g.CutToClipBoard();
  NoSelection(g);
  Focus(g, 1, 1);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 1), u"a");
  EXPECT_EQ(g.Cells(1, 1)->GetBackColor(), 0x0000FF);
  EXPECT_EQ(T(g, 2, 2), u"d");
  EXPECT_EQ(T(g, 0, 0), u"");
  EXPECT_NE(g.Cells(0, 0)->GetBackColor(), 0x0000FF);  // back to the column's default
  EXPECT_EQ(T(g, 0, 1), u"");
}

TEST_F(GridClipboard, ACutPastedElsewhereNeverClearsCellsOfThePastingGrid) {
  struct Case {
    const char* Name;
    int Between;  // 0: paste into the other grid; 1: the clipboard changed; 2: another grid copied
  } cases[] = {{"other grid", 0}, {"clipboard changed", 1}, {"another copy", 2}};
  for (const Case& c : cases) {
    Clipboard()->Clear();
    TKelGrid a, b;
    Fill(a, 5, 5);
    Fill(b, 5, 5);
    Letters(a, 0, 0, 2, 2);
    Put(b, 0, 0, u"keep");
    Put(b, 1, 1, u"keep too");
    Select(a, 0, 0, 1, 1);
    a.CutToClipBoard();
    TKelGrid* target = &b;
    if (c.Between == 1) {
      // The same block placed again by someone else: the bytes are equal
      // but the clipboard changed in between.
      TMemoryStream s;
      LoadFromClipBoard(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
      Clipboard()->SetAsText(u"other");
      CopyToClipbrd(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
      Put(a, 0, 0, u"a");
      target = &a;
      Select(b, 0, 0, 0, 0);
      b.CopyToClipBoard();  // and another copy in between
      CopyToClipbrd(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
    } else if (c.Between == 2) {
      Select(b, 4, 4, 4, 4);
      b.CopyToClipBoard();
      target = &a;
    }
    NoSelection(*target);
    Focus(*target, 3, 3);
    target->PasteFromClipBoard();
    if (c.Between == 0) {
      EXPECT_EQ(T(b, 3, 3), u"a") << c.Name;
      EXPECT_EQ(T(b, 0, 0), u"keep") << c.Name;
      EXPECT_EQ(T(b, 1, 1), u"keep too") << c.Name;
      EXPECT_TRUE(HasBlock()) << c.Name;  // pasted like a copy: it stays
    }
    // The source grid keeps its cells in every case.
    EXPECT_EQ(T(a, 0, 0), u"a") << c.Name;
    EXPECT_EQ(T(a, 1, 1), u"d") << c.Name;
  }
}

TEST_F(GridClipboard, AForeignCutBlockPastesAsACopy) {
  TKelGrid a;
  Fill(a, 5, 5);
  Letters(a, 0, 0, 2, 2);
  Select(a, 0, 0, 1, 1);
  a.CopyToClipBoard();
  // Flip the flag to 1 as a cut of another process would leave it.
  TMemoryStream s;
  LoadFromClipBoard(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
  s.Memory()[s.GetSize() - 1] = 1;
  Clipboard()->Clear();
  CopyToClipbrd(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
  NoSelection(a);
  Focus(a, 3, 3);
  a.PasteFromClipBoard();
  EXPECT_EQ(T(a, 4, 4), u"d");
  EXPECT_EQ(T(a, 0, 0), u"a");
  EXPECT_TRUE(HasBlock());
}

TEST_F(GridClipboard, ABlockWhoseCornersLieBillionsApartPastesNothing) {
  TKelGrid a;
  Fill(a, 5, 5);
  Letters(a, 0, 0, 2, 2);
  Select(a, 0, 0, 1, 1);
  a.CopyToClipBoard();
  // The rectangle of another program's damaged block: its last row lies
  // two billion rows above its first, so it holds no cell.
  TMemoryStream s;
  LoadFromClipBoard(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
  const int32_t rect[4] = {131072, 0, -2147483647, 1};
  std::memcpy(s.Memory() + 5, rect, sizeof rect);
  Clipboard()->Clear();
  CopyToClipbrd(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
  NoSelection(a);
  Focus(a, 3, 3);
  EXPECT_NO_THROW(a.PasteFromClipBoard());
  EXPECT_EQ(T(a, 3, 3), u"");
  EXPECT_EQ(T(a, 0, 0), u"a");
}

TEST_F(GridClipboard, MergedBlocksArriveMergedAndCutUnmergesTheSource) {
  TKelGrid g;
  Fill(g, 8, 8);
  Put(g, 0, 0, u"m");
  g.MergeCells(0, 0, 1, 1);
  Select(g, 0, 0, 1, 1);
  g.CutToClipBoard();
  NoSelection(g);
  Focus(g, 4, 4);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 4, 4), u"m");
  EXPECT_EQ(g.Cells(4, 4)->GetRows(), 2);
  EXPECT_EQ(g.Cells(4, 4)->GetCols(), 2);
  EXPECT_FALSE(g.Cells(5, 5)->GetNeedDraw());
  EXPECT_EQ(g.Cells(0, 0)->GetRows(), 1);
  EXPECT_TRUE(g.Cells(1, 1)->GetNeedDraw());
  EXPECT_EQ(T(g, 0, 0), u"");
}

// What falls outside the sheet is dropped (the sheet does not grow), and
// the paste says how much: a paste that lost cells never looks complete.
TEST_F(GridClipboard, PasteIntoASmallerGridDropsWhatFallsOutsideAndSaysHowMuch) {
  std::vector<String> said;
  const TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) said.push_back(R.Text);
    return IDOK;
  });
  TKelGrid big, small;
  Fill(big, 6, 6);
  Fill(small, 2, 2);
  Letters(big, 0, 0, 3, 3);
  Select(big, 0, 0, 2, 2);
  big.CopyToClipBoard();
  Focus(small, 1, 1);
  NoSelection(small);
  small.PasteFromClipBoard();
  EXPECT_EQ(T(small, 1, 1), u"a");
  EXPECT_EQ(small.GetRows(), 2);
  EXPECT_EQ(A::MultiSelEnd(small), (TRowCol{1, 1}));
  EXPECT_EQ(said, std::vector<String>{Format(SPasteLeftOut, {9, 8})});

  // The same through text: fields past the last column, lines past the
  // last row; a text that fits says nothing.
  struct Case {
    const char16_t* Text;
    Integer Row;
    std::vector<String> Said;
  };
  const Case cases[] = {
      {u"1\t2\t3\r\n4\t5\t6\r\n", 0, {Format(SPasteLeftOut, {6, 2})}},
      {u"a\r\nb\r\nc\r\nd\r\n", 0, {Format(SPasteLeftOut, {4, 2})}},
      {u"a\tb\r\nc\r\nd\te\r\n", 1, {Format(SPasteLeftOut, {5, 3})}},
      {u"1\t2\r\n3\t4\r\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    said.clear();
    Clipboard()->SetAsText(c.Text);
    Focus(small, c.Row, 0);
    small.PasteFromClipBoard();
    EXPECT_EQ(said, c.Said);
    EXPECT_EQ(small.GetRows(), 2);
    EXPECT_EQ(small.GetCols(), 2);
  }
  EXPECT_EQ(T(small, 0, 1), u"2");
  EXPECT_EQ(T(small, 1, 1), u"4");
}

TEST_F(GridClipboard, ReadOnlyCellsKeepTheirContent) {
  TKelGrid g;
  Fill(g, 5, 5);
  Letters(g, 0, 0, 1, 2);
  Select(g, 0, 0, 0, 1);
  g.CopyToClipBoard();
  Put(g, 2, 1, u"fixed");
  g.Cells(2, 1)->SetReadOnly(true);
  NoSelection(g);
  Focus(g, 2, 0);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 2, 0), u"a");
  EXPECT_EQ(T(g, 2, 1), u"fixed");
  Clipboard()->SetAsText(u"x\ty\r\n");
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 2, 0), u"x");
  EXPECT_EQ(T(g, 2, 1), u"fixed");
}

TEST_F(GridClipboard, TabularAndPlainTextPastes) {
  TKelGrid g;
  Fill(g, 6, 6);
  Focus(g, 1, 1);
  Clipboard()->SetAsText(u"1\t2\r\n3\t4");
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 1), u"1");
  EXPECT_EQ(T(g, 2, 2), u"4");
  EXPECT_EQ(A::MultiSelBegin(g), (TRowCol{1, 1}));
  EXPECT_EQ(A::MultiSelEnd(g), (TRowCol{2, 2}));
  Focus(g, 4, 4);
  Clipboard()->SetAsText(u"word");
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 4, 4), u"word");
  EXPECT_EQ(T(g, 4, 5), u"");
  // Nothing on the clipboard, or editing off: nothing happens.
  Clipboard()->Clear();
  Focus(g, 0, 0);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"");
  Clipboard()->SetAsText(u"z");
  A::Options(g).Exclude(kgoEditing);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"");
}

// A paste reads the plain text, never the CSV beside it: with both, the
// tab-separated text lands; with CSV alone nothing changes.
TEST_F(GridClipboard, PasteReadsThePlainTextNotTheCsv) {
  TKelGrid g;
  Fill(g, 4, 4);
  Focus(g, 0, 0);
  auto* both = new QMimeData();
  both->setText(QStringLiteral("1\t2"));
  both->setData("text/csv", "\"x\",\"y\"\r\n");
  QGuiApplication::clipboard()->setMimeData(both);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"1");
  EXPECT_EQ(T(g, 0, 1), u"2");
  Focus(g, 2, 0);
  auto* csv = new QMimeData();
  csv->setData("text/csv", "\"x\",\"y\"\r\n");
  QGuiApplication::clipboard()->setMimeData(csv);
  g.PasteFromClipBoard();
  for (Integer c = 0; c < 4; ++c) EXPECT_EQ(T(g, 2, c), u"") << c;
}

TEST_F(GridClipboard, OneColumnTextStepsOverCellsHiddenInAVerticalMerge) {
  TKelGrid g;
  Fill(g, 6, 3);
  g.MergeCells(1, 0, 2, 0);
  Focus(g, 0, 0);
  Clipboard()->SetAsText(u"a\r\nb\r\nc\r\n");
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"a");
  EXPECT_EQ(T(g, 1, 0), u"b");
  EXPECT_EQ(T(g, 3, 0), u"c");
}

TEST_F(GridClipboard, QuotedCellsRoundTripThroughTheTextForm) {
  const String texts[] = {u"12\" pipe", u"a\"\"b", u"line1\r\nline2", u"a\tb"};
  TKelGrid a, b;
  Fill(a, 2, 4);
  Fill(b, 2, 4);
  for (Integer c = 0; c < 4; ++c) Put(a, 0, c, texts[c]);
  Select(a, 0, 0, 0, 3);
  a.CopyToClipBoard();
  // Only the text goes across, as from another program.
  const String text = GetClipboardText();
  Clipboard()->SetAsText(text);
  Focus(b, 1, 0);
  b.PasteFromClipBoard();
  for (Integer c = 0; c < 4; ++c) EXPECT_EQ(T(b, 1, c), texts[c]) << c;
}

TEST_F(GridClipboard, CopyReplacesOtherDataOnTheSystemClipboard) {
  auto* md = new QMimeData();
  md->setData("application/x-other", "bytes");
  md->setText("foreign");
  QGuiApplication::clipboard()->setMimeData(md);
  TKelGrid g;
  Fill(g, 2, 2);
  Put(g, 0, 0, u"mine");
  NoSelection(g);
  Focus(g, 0, 0);
  g.CopyToClipBoard();
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(now->hasFormat("application/x-other"));
  EXPECT_EQ(GetClipboardText(), u"mine\r\n");
  // A paste of foreign text with no block goes in as text.
  Clipboard()->SetAsText(u"foreign");
  Focus(g, 1, 1);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 1), u"foreign");
}

TEST_F(GridClipboard, PastedFormulasReadAroundTheirNewPlace) {
  struct Case {
    const char* Name;
    bool OtherGrid;
    bool OnlyText;
  } cases[] = {{"same grid", false, false}, {"other grid", true, false}, {"texts only", false, true}};
  for (const Case& c : cases) {
    Clipboard()->Clear();
    TKelGrid a, b;
    Fill(a, 8, 5);
    Fill(b, 8, 5);
    Put(a, 0, 0, u"1");
    Put(a, 1, 0, u"2");
    Put(a, 0, 1, u"=A1*10");
    Put(a, 1, 1, u"=SUM(A1:A2)");
    Put(a, 0, 2, u"=$A$1+A2");
    Select(a, 0, 0, 1, 2);
    a.CopyToClipBoard();
    TKelGrid& to = c.OtherGrid ? b : a;
    Put(to, 0, 0, u"100");  // what an absolute reference reads there
    NoSelection(to);
    Focus(to, 3, 1);
    to.PasteFromClipBoard(c.OnlyText);
    EXPECT_EQ(T(to, 3, 2), u"=B4*10") << c.Name;
    EXPECT_EQ(T(to, 4, 2), u"=SUM(B4:B5)") << c.Name;
    EXPECT_EQ(T(to, 3, 3), u"=$A$1+B5") << c.Name;
    // Registered and computed where they landed.
    EXPECT_EQ(VarToStr(to.Cells(3, 2)->GetFormulaValue()), u"10") << c.Name;
    EXPECT_EQ(VarToStr(to.Cells(4, 2)->GetFormulaValue()), u"3") << c.Name;
    EXPECT_EQ(VarToStr(to.Cells(3, 3)->GetFormulaValue()), u"102") << c.Name;
    EXPECT_EQ(to.FormulaReaders(4, 1).size(), 2u) << c.Name;
    Put(to, 3, 1, u"7");
    EXPECT_EQ(VarToStr(to.Cells(4, 2)->GetFormulaValue()), u"9") << c.Name << ": follows an edit";
    // The source keeps its own formulas.
    EXPECT_EQ(T(a, 1, 1), u"=SUM(A1:A2)") << c.Name;
  }
}

TEST_F(GridClipboard, AFormulaPastedAboveWhatItReadsLosesTheReference) {
  TKelGrid g;
  Fill(g, 6, 4);
  Put(g, 3, 0, u"=B2+$B$2+C2");
  Select(g, 3, 0, 3, 0);
  g.CopyToClipBoard();
  NoSelection(g);
  Focus(g, 1, 0);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 0), u"=#REF!+$B$2+#REF!");
  EXPECT_TRUE(g.FormulaHasError(1, 0));
}

TEST_F(GridClipboard, RichCellsOfABlockKeepTheirRichText) {
  for (const bool otherGrid : {false, true}) {
    Clipboard()->Clear();
    TKelGrid a, b;
    Fill(a, 4, 4);
    Fill(b, 4, 4);
    TCellInfo* rich = a.Cells(0, 0);
    rich->SetCellType(ctRichEdit);
    rich->SetRichText(u"=A2 in bold");
    Put(a, 0, 1, u"plain");
    ASSERT_NE(rich->GetRichStream(), nullptr);
    const int64_t size = rich->GetRichStream()->GetSize();
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> bytes(rich->GetRichStream()->Memory(), rich->GetRichStream()->Memory() + size);
    Select(a, 0, 0, 0, 1);
    a.CopyToClipBoard();
    TKelGrid& to = otherGrid ? b : a;
    NoSelection(to);
    Focus(to, 2, 1);
    to.PasteFromClipBoard();
    TCellInfo* pasted = to.Cells(2, 1);
    EXPECT_EQ(pasted->GetCellType(), ctRichEdit);
    ASSERT_NE(pasted->GetRichStream(), nullptr);
    ASSERT_EQ(pasted->GetRichStream()->GetSize(), size);
    EXPECT_EQ(std::vector<uint8_t>(pasted->GetRichStream()->Memory(), pasted->GetRichStream()->Memory() + size), bytes);
    EXPECT_EQ(T(to, 2, 1), T(a, 0, 0));
    EXPECT_TRUE(to.FormulaCells().empty()) << "no formula was made of its text";
    EXPECT_EQ(T(to, 2, 2), u"plain");
  }
}

TEST_F(GridClipboard, RichTextPastedIntoARichCellKeepsItsFormatting) {
  TKelRichEdit source(nullptr);
  {
    const std::string rtf = "{\\rtf1\\ansi{\\b bold} rest\\par}";
    TMemoryStream m;
    m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
    m.SetPosition(0);
    source.GetLines()->LoadFromStream(&m);
  }
  source.SetSelection(0, 6);
  source.CopyToClipboard();
  TKelGrid g;
  Fill(g, 3, 3);
  g.Cells(1, 1)->SetCellType(ctRichEdit);
  Put(g, 2, 2, u"kept");
  NoSelection(g);
  Focus(g, 1, 1);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 1), u"bold r");
  TKelRichEdit back(nullptr);
  g.Cells(1, 1)->AssignToRich(&back);
  back.SetSelection(0, 1);
  EXPECT_TRUE(back.GetSelAttributes()->GetStyle().Contains(fsBold));
  // A plain cell takes the text; an empty clipboard leaves a rich cell be.
  Focus(g, 0, 0);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 0, 0), u"bold r");
  Clipboard()->Clear();
  Focus(g, 1, 1);
  g.PasteFromClipBoard();
  EXPECT_EQ(T(g, 1, 1), u"bold r");
}

// With the memo or the rich-text editor open, copy and paste work on that
// editor's text, not on the line editor left from an earlier edit.
TEST_F(GridClipboard, CopyAndPasteActOnTheEditorThatIsOpen) {
  for (TCellType type : {ctEdit, ctMemo, ctRichEdit}) {
    Clipboard()->Clear();
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 400);
    TKelGrid g;
    g.SetParent(&form);
    g.SetBounds(0, 0, 480, 380);
    Fill(g, 6, 4);
    form.Show();
    g.SetFocus();
    ProcessMessages();
    // A one-line edit first.
    g.SetFocusCell(1, 0);
    g.ShowEditor();
    ProcessMessages();
    ASSERT_TRUE(g.GetEditorMode());
    auto* line = dynamic_cast<TCustomEdit*>(FindControl(GetFocus()));
    ASSERT_NE(line, nullptr);
    line->SetText(u"old line");
    g.HideEditor();
    ASSERT_EQ(T(g, 1, 0), u"old line");

    g.Cells(2, 1)->SetCellType(type);
    g.Cells(2, 1)->SetText(u"open text");
    NoSelection(g);
    g.SetFocusCell(2, 1);
    NoSelection(g);
    g.ShowEditor();
    ProcessMessages();
    ASSERT_TRUE(g.GetEditorMode()) << int(type);
    TControl* editor = FindControl(GetFocus());
    ASSERT_NE(editor, nullptr) << int(type);
    if (auto* e = dynamic_cast<TCustomEdit*>(editor)) e->SelectAll();
    else if (auto* r = dynamic_cast<TKelRichEdit*>(editor)) r->SelectAll();
    else FAIL() << "no editor has the focus";
    g.CopyToClipBoard();
    EXPECT_EQ(Clipboard()->GetAsText(), u"open text") << int(type);
    // The paste replaces the selected text of the open editor.
    Clipboard()->SetAsText(u"pasted");
    g.PasteFromClipBoard();
    g.HideEditor();
    EXPECT_EQ(T(g, 2, 1), u"pasted") << int(type);
    EXPECT_EQ(T(g, 1, 0), u"old line") << int(type);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

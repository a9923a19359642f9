// The designer's formatting strip driven with Qt input events: the font
// box, the size box, the style and alignment buttons and the colour
// buttons reach the current cell and the selected block; the size edits
// apply their text as it is typed and again on Enter; and the strip follows
// an open rich-text editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "content/rtf/KelRichEdit.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/KelGridReg.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ColorPalette.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"
#include "tests/common/PointerRest.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void ToolbarFlush() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// A shown designer over a 10 × 6 sheet with the current cell at (1, 1).
// The sheet is laid out before the window shows, so the design starts
// unmodified.
struct ToolbarDesigner : ::testing::Test {
  TfrmDesign D{nullptr};
  TKelGrid* G = D.GetKelGrid1();

  void SetUp() override {
    G->SetRows(10);
    G->SetCols(6);
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    D.Show();
    ToolbarFlush();
    G->SetRow(1);
    G->SetCol(1);
    ToolbarFlush();
  }
  void TearDown() override {
    D.Hide();
    ToolbarFlush();
  }

  QWidget* W(TWinControl* C) { return GetWindowWidget(C->GetHandle()); }
  QLineEdit* Line(TCustomEdit* E) { return qobject_cast<QLineEdit*>(E->GetEditWidget()); }
  // The tool button that shows a formatting action.
  QToolButton* ToolButton(const char16_t* Name) {
    QAction* a = D.GetFormatBar()->ActionOf(D.FindAction(Name));
    if (!a) return nullptr;
    for (QObject* o : a->associatedObjects())
      if (auto* b = qobject_cast<QToolButton*>(o)) return b;
    return nullptr;
  }
  void ClickTool(const char16_t* Name) {
    QToolButton* b = ToolButton(Name);
    ASSERT_NE(b, nullptr) << "no tool button";
    QTest::mouseClick(b, Qt::LeftButton);
    ToolbarFlush();
  }
  // Selects rows 2..3 × columns 1..3 (the current cell moves into it).
  void SelectBlock() {
    G->SelectCells(2, 1, 3, 3);
    ToolbarFlush();
    ASSERT_EQ(G->GetSelectionArea().Row1, 2);
    ASSERT_GE(G->GetRealRow(), 0);
  }
  // Every cell of the block and the current cell.
  std::vector<TCellInfo*> Targets() {
    std::vector<TCellInfo*> out{G->GetSelCell()};
    for (Integer r = 2; r <= 3; ++r)
      for (Integer c = 1; c <= 3; ++c) out.push_back(G->Cells(r, c));
    return out;
  }
  // Picks a colour from a colour button's palette as a user does.
  void ChooseColor(TColorButton* B, Integer Swatch) {
    QTest::mousePress(W(B), Qt::LeftButton, {}, QPoint(B->GetWidth() - 4, 10));
    QTest::mouseRelease(W(B), Qt::LeftButton, {}, QPoint(B->GetWidth() - 4, 10));
    ToolbarFlush();
    TfrmColor* palette = B->GetColorForm();
    ASSERT_TRUE(palette->GetVisible());
    TControl* s = palette->GetSwatch(Swatch);
    QTest::mouseClick(W(palette), Qt::LeftButton, {}, QPoint(s->GetLeft() + 9, s->GetTop() + 9));
    ToolbarFlush();
  }
};

TEST_F(ToolbarDesigner, SizeBoxTypingSetsEachPrefixOnTheCurrentCellAndTheBlockAndRefusesLetters) {
  SelectBlock();
  QLineEdit* box = Line(D.GetFontSizeBox());
  ASSERT_NE(box, nullptr);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "1");
  ToolbarFlush();
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetFont()->GetSize(), 1);
  EXPECT_TRUE(D.GetModified());
  QTest::keyClicks(box, "2");
  ToolbarFlush();
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetFont()->GetSize(), 12);
  QTest::keyClicks(box, "x");
  ToolbarFlush();
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), u"12");
  // Cells outside the block keep the grid's size.
  EXPECT_EQ(G->Cells(4, 1)->GetFont()->GetSize(), G->GetFont()->GetSize());
}

// Every key the size box takes marks the work, also one that sets no size
// (an emptied box); Enter is such a key and the keyboard stays in the box.
TEST_F(ToolbarDesigner, AKeyTheSizeBoxTakesMarksTheWorkAndEnterKeepsTheKeyboardThere) {
  QLineEdit* box = Line(D.GetFontSizeBox());
  ASSERT_NE(box, nullptr);
  D.GetFontSizeBox()->SetFocus();
  ToolbarFlush();
  ASSERT_FALSE(D.GetModified());
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  ToolbarFlush();
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), u"");
  EXPECT_TRUE(D.GetModified());
  D.SetModified(false);
  QTest::keyClick(box, Qt::Key_Return);
  ToolbarFlush();
  EXPECT_TRUE(D.GetModified());
  EXPECT_NE(GetFocus(), G->GetHandle()) << "Enter handed the keyboard to the sheet";
}

TEST_F(ToolbarDesigner, FontBoxPickGoesToTheCurrentCellAndTheBlock) {
  SelectBlock();
  TKelFlatFontComboBox* box = D.GetFontBox();
  ASSERT_GE(box->GetItems()->GetCount(), 2);
  box->SetFocus();
  ToolbarFlush();
  const Integer from = box->GetItemIndex();
  QTest::keyClick(W(box), Qt::Key_F4);
  QTest::keyClick(W(box), Qt::Key_Down);
  QTest::keyClick(W(box), Qt::Key_Return);
  ToolbarFlush();
  const String picked = box->GetText();
  ASSERT_NE(box->GetItemIndex(), from);
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetFont()->GetName(), picked);
  EXPECT_TRUE(D.GetModified());
}

TEST_F(ToolbarDesigner, StyleButtonsToggleTheirStyleOnTheCurrentCellAndTheBlock) {
  SelectBlock();
  const struct {
    const char16_t* Button;
    TFontStyle Style;
  } cases[] = {{u"btnBold", fsBold}, {u"btnItalic", fsItalic}, {u"btnUnderLine", fsUnderline}};
  for (const auto& k : cases) {
    SCOPED_TRACE(String(k.Button).size());
    TDesignAction* a = D.FindAction(k.Button);
    ASSERT_FALSE(a->GetChecked());
    ClickTool(k.Button);
    EXPECT_TRUE(a->GetChecked());
    EXPECT_TRUE(ToolButton(k.Button)->isChecked());
    for (TCellInfo* c : Targets()) EXPECT_TRUE(c->GetFont()->GetStyle().Contains(k.Style));
    ClickTool(k.Button);
    EXPECT_FALSE(a->GetChecked());
    for (TCellInfo* c : Targets()) EXPECT_FALSE(c->GetFont()->GetStyle().Contains(k.Style));
  }
  EXPECT_TRUE(D.GetModified());
  // Without a current cell the buttons change nothing and stay up.
  G->SetRow(-1);
  ToolbarFlush();
  if (G->GetRealRow() < 0) {
    ClickTool(u"btnBold");
    EXPECT_FALSE(D.FindAction(u"btnBold")->GetChecked());
  }
}

TEST_F(ToolbarDesigner, AlignmentButtonsAlignTheCellsAndOnlyOneStaysDown) {
  SelectBlock();
  const struct {
    const char16_t* Button;
    TAlignment Align;
  } cases[] = {{u"btnCenter", taCenter},
               {u"btnRightJustify", taRightJustify},
               {u"btnLeftJustify", taLeftJustify},
               {u"btnLeftJustify", taLeftJustify}};
  for (const auto& k : cases) {
    ClickTool(k.Button);
    for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetAlignment(), k.Align);
    for (const char16_t* b : {u"btnLeftJustify", u"btnCenter", u"btnRightJustify"})
      EXPECT_EQ(D.FindAction(b)->GetChecked(), String(b) == k.Button);
  }
}

TEST_F(ToolbarDesigner, ColourButtonsFillAndColourTheCellsAndShowTheCellsFormatBack) {
  SelectBlock();
  ChooseColor(D.GetBackColorButton(), 22);
  const TColor fill = D.GetBackColorButton()->GetSelected();
  ASSERT_EQ(fill, static_cast<TColor>(0xFF6633));
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetBackColor(), fill);
  ChooseColor(D.GetFontColorButton(), 3);
  const TColor ink = D.GetFontColorButton()->GetSelected();
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetFont()->GetColor(), ink);
  EXPECT_NE(G->Cells(4, 1)->GetBackColor(), fill);
  EXPECT_TRUE(D.GetModified());

  // The strip shows a cell's font and alignment, and reading a cell that
  // has no font of its own gives it none.
  TCellInfo* shown = G->Cells(5, 4);
  TFont f;
  f.Assign(*G->GetFont());
  f.SetSize(17);
  f.SetStyle({fsItalic});
  shown->SetFont(f);
  shown->SetAlignment(taRightJustify);
  D.UpdateToolBarControl(shown);
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), u"17");
  EXPECT_TRUE(D.FindAction(u"btnItalic")->GetChecked());
  EXPECT_FALSE(D.FindAction(u"btnBold")->GetChecked());
  EXPECT_TRUE(D.FindAction(u"btnRightJustify")->GetChecked());
  EXPECT_FALSE(D.FindAction(u"btnLeftJustify")->GetChecked());
  TCellInfo* plain = G->Cells(6, 4);
  D.UpdateToolBarControl(plain);
  EXPECT_FALSE(plain->PeekFont());
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), IntToStr(G->GetFont()->GetSize()));
  // Showing a cell writes nothing back to the block.
  for (TCellInfo* c : Targets()) EXPECT_EQ(c->GetFont()->GetSize(), G->GetFont()->GetSize());
}

// The two colour buttons tell themselves apart: the font colour's shows a
// red letter where the fill's shows its brush.
TEST_F(ToolbarDesigner, TheFontColourButtonShowsItsOwnGlyph) {
  const TBitmap* fill = D.GetBackColorButton()->GetGraphic();
  const TBitmap* letter = D.GetFontColorButton()->GetGraphic();
  ASSERT_EQ(letter->GetWidth(), 16);
  ASSERT_EQ(letter->GetHeight(), 16);
  const QImage& image = letter->GetImage();
  bool red = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red = red || (c.red() > 150 && c.green() < 80 && c.blue() < 80);
    }
  EXPECT_TRUE(red);
  EXPECT_NE(fill->GetImage(), image);
}

// Each typed character applies the text so far to the current column and
// the block's columns; a key the edit takes marks the work.
TEST_F(ToolbarDesigner, ColumnWidthAppliesAsItIsTypedToTheBlock) {
  SelectBlock();
  const Integer before = G->GetColWidth(4);
  QLineEdit* edit = Line(D.GetColWidthBox());
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  ToolbarFlush();
  EXPECT_TRUE(D.GetModified()) << "a key the edit takes marks the work";
  EXPECT_EQ(G->GetColWidth(1), before) << "an empty text applies nothing";
  QTest::keyClicks(edit, "8");
  ToolbarFlush();
  for (Integer c = 1; c <= 3; ++c) EXPECT_EQ(G->GetColWidth(c), 8);
  // Something else resizes a row while the user types: the width edit
  // keeps the text being typed.
  G->SetRowHeight(7, 41);
  ToolbarFlush();
  EXPECT_EQ(D.GetColWidthBox()->GetText(), u"8");
  QTest::keyClicks(edit, "0x");
  ToolbarFlush();
  EXPECT_EQ(D.GetColWidthBox()->GetText(), u"80") << "a letter is refused";
  for (Integer c = 1; c <= 3; ++c) EXPECT_EQ(G->GetColWidth(c), 80);
  EXPECT_EQ(G->GetColWidth(4), before);
  // In millimetres the grid's size events do not turn the digits being
  // typed into a two-decimal text, so 25 is typed as 25.
  G->SetUnitType(utMillimeter);
  ToolbarFlush();
  edit->selectAll();
  QTest::keyClicks(edit, "25");
  ToolbarFlush();
  EXPECT_EQ(D.GetColWidthBox()->GetText(), u"25");
  EXPECT_NEAR(G->GetPhyColWidth(1), 25.0, 0.3);
}

TEST_F(ToolbarDesigner, AWidthThatIsNoNumberOrTooLargeLeavesEachColumnItsOwn) {
  SelectBlock();
  G->SetColWidth(2, 55);
  G->SetColWidth(3, 77);
  const Integer own1 = G->GetColWidth(1);
  QLineEdit* edit = Line(D.GetColWidthBox());
  for (const char* text : {"99999", "=5"}) {
    SCOPED_TRACE(text);
    edit->setFocus();
    edit->selectAll();
    // Pasted whole, so that no shorter prefix is applied on the way.
    edit->insert(QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Return);
    ToolbarFlush();
    EXPECT_EQ(G->GetColWidth(1), own1);
    EXPECT_EQ(G->GetColWidth(2), 55);
    EXPECT_EQ(G->GetColWidth(3), 77);
  }
}

// A width a grid file cannot keep is refused: the columns keep their
// widths, and Enter shows them again in the box and says which widths are
// taken; the keyboard stays in the box.
TEST_F(ToolbarDesigner, AWidthAGridFileCannotKeepIsRefusedAndEnterSaysSo) {
  std::vector<String> said;
  const TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) said.push_back(R.Text);
    return IDOK;
  });
  struct Case {
    TUnitType Unit;
    const char* Text;
    bool Taken;
  };
  const Case cases[] = {
      {utPixel, "40010", false}, {utPixel, "32767", true}, {utMillimeter, "9000", false}, {utMillimeter, "50", true}};
  QLineEdit* edit = Line(D.GetColWidthBox());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    G->SetUnitType(c.Unit);
    G->SetColWidth(1, 60);
    ToolbarFlush();
    said.clear();
    D.GetColWidthBox()->SetFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(c.Text));
    ToolbarFlush();
    EXPECT_TRUE(said.empty()) << "said only on Enter";
    QTest::keyClick(edit, Qt::Key_Return);
    ToolbarFlush();
    EXPECT_EQ(GetFocus(), D.GetColWidthBox()->GetHandle());
    if (c.Taken) {
      EXPECT_NE(G->GetColWidth(1), 60);
      EXPECT_TRUE(said.empty());
    } else {
      EXPECT_EQ(G->GetColWidth(1), 60);
      EXPECT_EQ(D.GetColWidthBox()->GetText(), c.Unit == utPixel ? u"60" : u"15.88");
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], Format(SSizeOutOfRange, {Utf8ToString(c.Text), 32767}));
    }
    // The sheet saves and opens again.
    TMemoryStream saved;
    G->SaveToStream(&saved, false, true);
    saved.SetPosition(0);
    TKelGrid back(nullptr);
    EXPECT_NO_THROW(back.LoadFromStream(&saved));
  }
}

TEST_F(ToolbarDesigner, RowHeightAppliesAsTypedAndEnterAppliesTheSameTextAgain) {
  SelectBlock();
  QLineEdit* edit = Line(D.GetRowHeightBox());
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "33");
  ToolbarFlush();
  for (Integer r = 2; r <= 3; ++r) EXPECT_EQ(G->GetRowHeight(r), 33);
  G->SetFocus();
  ToolbarFlush();
  // A row of the block other than the current one changed elsewhere; Enter
  // on the unchanged text puts the edit's height back on it.
  const Integer other = G->GetRealRow() == 2 ? 3 : 2;
  G->SetRowHeight(other, 50);
  edit->setFocus();
  ToolbarFlush();
  EXPECT_EQ(D.GetRowHeightBox()->GetText(), u"33");
  QTest::keyClick(edit, Qt::Key_Return);
  ToolbarFlush();
  EXPECT_EQ(G->GetRowHeight(other), 33);
  EXPECT_EQ(G->GetRowHeight(4), G->GetDefaultRowHeight());
}

// Enter in either size edit applies its value and leaves the keyboard in
// the edit.
TEST_F(ToolbarDesigner, EnterInTheSizeEditsKeepsTheKeyboardThere) {
  struct Case {
    const char* Name;
    TCustomEdit* Box;
    const char* Text;
    std::function<Integer()> Value;
  };
  const Case cases[] = {
      {"row height", D.GetRowHeightBox(), "33", [&] { return G->GetRowHeight(G->GetRealRow()); }},
      {"column width", D.GetColWidthBox(), "75", [&] { return G->GetColWidth(G->GetRealCol()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QLineEdit* edit = Line(c.Box);
    c.Box->SetFocus();
    ToolbarFlush();
    ASSERT_NE(GetFocus(), G->GetHandle());
    edit->selectAll();
    QTest::keyClicks(edit, c.Text);
    QTest::keyClick(edit, Qt::Key_Return);
    ToolbarFlush();
    EXPECT_EQ(c.Value(), StrToInt(Utf8ToString(c.Text)));
    EXPECT_EQ(GetFocus(), c.Box->GetHandle());
  }
}

TEST_F(ToolbarDesigner, SizeChangesKeepTheEditsInStepAndMarkTheWorkChanged) {
  EXPECT_FALSE(D.GetModified());
  G->SetColWidth(1, 91);
  ToolbarFlush();
  EXPECT_EQ(D.GetColWidthBox()->GetText(), u"91");
  TInspector* columns = D.GetInspForm()->GetColumnInspector();
  EXPECT_EQ(VarToStr(columns->GetPropValueByName(u"Width")), u"91");
  EXPECT_TRUE(D.GetModified());
  G->SetRowHeight(1, 27);
  EXPECT_EQ(D.GetRowHeightBox()->GetText(), u"27");
  // In millimetres both edits show the physical size with two decimals.
  G->SetUnitType(utMillimeter);
  G->SetColWidth(1, 120);
  ToolbarFlush();
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.2f", G->Columns(1)->GetPhyWidth());
  EXPECT_EQ(D.GetColWidthBox()->GetText(), Utf8ToString(expected));
  // The column page keeps the width in pixels.
  EXPECT_EQ(VarToStr(columns->GetPropValueByName(u"Width")), u"120");
  std::snprintf(expected, sizeof expected, "%.2f", G->GetPhyRowHeight(1));
  EXPECT_EQ(D.GetRowHeightBox()->GetText(), Utf8ToString(expected));
}

// Moving or sorting changes the work even where no size changed.
TEST_F(ToolbarDesigner, MovingAColumnOrARowMarksTheWorkChanged) {
  ASSERT_FALSE(D.GetModified());
  ASSERT_TRUE(G->MoveCol(1, 1, 3));
  EXPECT_TRUE(D.GetModified());
  D.Hide();
  D.Show();
  ToolbarFlush();
  ASSERT_FALSE(D.GetModified());
  ASSERT_TRUE(G->MoveRow(2, 1, 5));
  EXPECT_TRUE(D.GetModified());
}

// A rich-text cell at (1, 1) with its editor open on "Hello world" and
// "world" selected.
struct ToolbarRichDesigner : ToolbarDesigner {
  void SetUp() override {
    ToolbarDesigner::SetUp();
    G->Cells(1, 1)->SetCellType(ctRichEdit);
    G->Cells(1, 1)->SetText(u"Hello world");
    G->SetFocus();
    ToolbarFlush();
    QTest::keyClick(W(G), Qt::Key_F2);
    ToolbarFlush();
  }
  TKelCustomRichEdit* Rich() { return G->GetRichEdit(); }
};

TEST_F(ToolbarRichDesigner, FontControlsActOnTheSelectedTextAndTheStripShowsItsFont) {
  ASSERT_NE(Rich(), nullptr) << "the rich-text editor opens in the designer";
  Rich()->SetSelection(6, 11);
  ClickTool(u"btnBold");
  ASSERT_NE(Rich(), nullptr);
  EXPECT_TRUE(Rich()->GetSelAttributes()->GetStyle().Contains(fsBold));
  Rich()->SetSelection(0, 5);
  EXPECT_FALSE(Rich()->GetSelAttributes()->GetStyle().Contains(fsBold));
  EXPECT_TRUE(G->Cells(1, 1)->GetFont()->GetStyle().Contains(fsBold)) << "the cell follows as well";

  // The strip shows the selected text's font, not the cell's.
  Rich()->SetSelection(0, 5);
  Rich()->GetSelAttributes()->SetSize(21);
  D.RichEditSelectionChange(G);
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), u"21");
  EXPECT_FALSE(D.FindAction(u"btnBold")->GetChecked());
  EXPECT_NE(G->Cells(1, 1)->GetFont()->GetSize(), 21) << "showing the text's font writes nothing back";
  // A name the editor cannot tell leaves the font box as it was.
  const String shown = D.GetFontBox()->GetText();
  Rich()->GetSelAttributes()->SetName(u"?Mixed");
  D.RichEditSelectionChange(G);
  EXPECT_EQ(D.GetFontBox()->GetText(), shown);
}

TEST_F(ToolbarRichDesigner, TheStripFollowsTheCaretMovedByTheKeys) {
  ASSERT_NE(Rich(), nullptr);
  Rich()->SetSelection(0, 5);
  Rich()->GetSelAttributes()->SetSize(21);
  Rich()->SetSelection(3, 3);
  ToolbarFlush();
  QTest::keyClick(Rich()->GetEditorWidget(), Qt::Key_Left);
  ToolbarFlush();
  EXPECT_EQ(D.GetFontSizeBox()->GetText(), u"21");
}

TEST_F(ToolbarRichDesigner, FillColoursOnlyTheSelectedTextWhileFontColourGoesToTextAndCell) {
  ASSERT_NE(Rich(), nullptr);
  const TColor cellFill = G->Cells(1, 1)->GetBackColor();
  Rich()->SetSelection(6, 11);
  ChooseColor(D.GetBackColorButton(), 22);
  ASSERT_NE(Rich(), nullptr);
  Rich()->SetSelection(6, 11);
  EXPECT_EQ(Rich()->GetSelAttributes()->GetBackColor(), static_cast<TColor>(0xFF6633));
  EXPECT_EQ(G->Cells(1, 1)->GetBackColor(), cellFill) << "the cell keeps its fill";

  ChooseColor(D.GetFontColorButton(), 3);
  const TColor ink = D.GetFontColorButton()->GetSelected();
  ASSERT_NE(Rich(), nullptr);
  Rich()->SetSelection(6, 11);
  EXPECT_EQ(Rich()->GetSelAttributes()->GetColor(), ink);
  EXPECT_EQ(G->Cells(1, 1)->GetFont()->GetColor(), ink);
}

TEST_F(ToolbarDesigner, TheColourButtonsShowTheirHintsWhereThePointerRests) {
  SetHintWindowClass(nullptr);
  Application->SetShowHint(false);
  Application->SetShowHint(true);
  Application->SetHintPause(0);
  for (TColorButton* b : {D.GetBackColorButton(), D.GetFontColorButton()}) {
    Hover(b->GetHandle(), QPoint(8, 8));
    THintWindow* hint = Application->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(IsWindowVisible(hint->GetHandle()));
    EXPECT_EQ(hint->GetCaption(), b->GetHint());
    Application->CancelHint();
  }
  Application->SetHintPause(500);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

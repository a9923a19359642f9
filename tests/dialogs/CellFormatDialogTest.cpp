// The cell-format dialog against a sheet: what it shows when opened on a
// cell, a column or a selection, what OK writes and in which order, the
// types it must not overwrite, the inputs that keep it open, and the
// pixels of its swatches and border preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QTest>
#include <memory>

#include "dialogs/CellFormatForm.h"
#include "dialogs/CellFormatPages.h"
#include "dialogs/CurrencySample.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "resources/CellFormatStrings.h"
#include "tests/common/PointerRest.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A grid with no owner and no form, for tests that work through the format command, the dialog or
// the format record. The dialog is registered in the constructor so that CellSetting and
// ColumnSetting have one to open, and the selection is cleared so that a test which selects
// nothing writes only to the cell or column the dialog was opened on.
struct Sheet {
  std::unique_ptr<TKelGrid> G = std::make_unique<TKelGrid>(nullptr);
  Sheet(Integer Rows, Integer Cols) {
    RegisterCellFormatDialog();
    G->SetRows(Rows);
    G->SetCols(Cols);
    G->ClearSelection();
  }
  // Yields a usable cell even at a position nothing has touched, as the tests set values on it
  // straight away. A check that a position has no cell object must therefore use PeekCell or
  // CellObjects, and must come before At is called there.
  TCellInfo* At(Integer R, Integer C) { return G->Cells(R, C); }
  // Counts through PeekCell, which does not make the object it looks for, so the count can be
  // taken repeatedly without changing its own result.
  Integer CellObjects() {
    Integer n = 0;
    for (Integer r = 0; r < G->GetRows(); ++r)
      for (Integer c = 0; c < G->GetCols(); ++c) n += G->PeekCell(r, c) ? 1 : 0;
    return n;
  }
};

// Opens the grid's format command and lets Work drive the dialog; message
// boxes are answered and collected.
std::vector<String> RunDialog(const std::function<void()>& Open, const std::function<void(TfrmEntityStyle*)>& Work) {
  // Work runs inside Open, while the grid waits for the modal form, so whatever OK writes is in
  // the grid once Open returns. The hook is a local object made before Open is called and has to
  // outlive that call. The texts come back in the order the boxes appeared; a test that expects
  // none may ignore them.
  std::vector<String> messages;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) {
      messages.push_back(R.Text);
      return IDOK;
    }
    if (R.Kind == mkModalForm) {
      auto* f = dynamic_cast<TfrmEntityStyle*>(R.Form);
      EXPECT_NE(f, nullptr);
      // A failed EXPECT does not stop the lambda, so this test keeps a form of another class from
      // reaching Work as a null pointer.
      if (f) Work(f);
    }
    return 0;
  });
  Open();
  return messages;
}

// The cell that is loaded, (1, 1), and the one that is written, (3, 2), differ on purpose: each
// value found on the second must have travelled through the dialog's controls. Nearly every
// attribute is set to something a fresh cell is unlikely to have, so a control that is not loaded
// or not written shows up as a mismatch.
TEST(CellFormatDialog, ACellsFormatLoadsIntoEveryPageAndOkWritesItToTheSelection) {
  Sheet s(6, 4);
  TCellInfo* a = s.At(1, 1);
  a->SetValueType(vtFloat);
  a->SetDigits(3);
  a->SetThousandSeparators(true);
  a->SetTrimZero(true);
  a->SetAlignment(taRightJustify);
  a->SetVerAlignment(vtaBottom);
  a->SetGraphicHorAlignment(taCenter);
  a->SetTextLMargin(4);
  a->SetGraphicBMargin(7);
  a->SetWordWrap(true);
  a->SetVerticalText(true);
  TFont f;
  f.SetName(u"DejaVu Sans");
  f.SetSize(14);
  f.SetStyle({fsBold, fsItalic, fsUnderline});
  f.SetColor(0x00123456);
  a->SetFont(f);
  a->SetLeftFrame(true);
  a->SetLeftFrameWidth(2);
  a->SetLeftFrameStyle(psDash);
  a->SetLeftFrameColor(clBlue);
  a->SetTopLine(false);
  a->SetBackColor(PatternColor(12));
  a->SetBrushStyle(bsCross);
  a->SetCellType(ctSpinEdit);
  a->SetIncrement(0.5);
  a->SetReadOnly(true);
  a->SetPrintable(false);

  s.G->SelectCells(3, 2, 3, 2);
  RunDialog([&] { s.G->CellSetting(1, 1); },
            [&](TfrmEntityStyle* d) {
              EXPECT_EQ(d->GetLstClass()->GetItemIndex(), 5);
              EXPECT_TRUE(d->GetOptionsVisible());
              EXPECT_EQ(d->GetUdDigits()->GetPosition(), 3);
              EXPECT_TRUE(d->GetChkFloatThousand()->GetChecked());
              EXPECT_EQ(d->GetCbbTextHorzAlign()->GetItemIndex(), taRightJustify);
              EXPECT_EQ(d->GetUdMargin(0)->GetPosition(), 4);
              // Word wrap and vertical text exclude each other: the later one stays.
              EXPECT_FALSE(d->GetChkWordWrap()->GetChecked());
              EXPECT_TRUE(d->GetChkVerticalText()->GetChecked());
              EXPECT_EQ(d->GetEdtFontName()->GetText(), u"DejaVu Sans");
              EXPECT_EQ(d->GetLstFontStyle()->GetItemIndex(), 3);
              EXPECT_TRUE(d->GetChkUnderline()->GetChecked());
              EXPECT_EQ(d->GetEdtFontSize()->GetText(), u"14");
              // A colour without a name is added to the list and chosen.
              TFormatListBox* colors = d->GetCbbFontColor();
              // The loaded colour 0x00123456 has no name, so the list holds one entry more than
              // the named colours, with the hexadecimal text as its caption. The next check looks
              // the text up through the selected index, which proves that the added entry is also
              // the chosen one.
              EXPECT_EQ(colors->GetCount(), FormatColorNameCount + 1);
              EXPECT_EQ(colors->GetItems()->Get(colors->GetItemIndex()), u"$00123456");
              EXPECT_TRUE(d->GetFrame(fsLeft)->GetVisible());
              EXPECT_EQ(d->GetFrame(fsLeft)->GetWidth(), 2);
              EXPECT_FALSE(d->GetLine(fsTop)->GetVisible());
              EXPECT_TRUE(d->GetColorButton(12)->GetDown());
              // Button 39 is the one that is down in a newly made dialog, so loading a cell with
              // another back colour has to release it as well as press button 12.
              EXPECT_FALSE(d->GetColorButton(39)->GetDown());
              EXPECT_EQ(d->GetLstCellType()->GetItemIndex(), ctSpinEdit);
              EXPECT_TRUE(d->GetEdtStep()->GetVisible());
              EXPECT_EQ(d->GetEdtStep()->GetText(), u"0.5");
              EXPECT_TRUE(d->GetChkReadOnly()->GetChecked());
              d->GetBtnOK()->Click();
            });
  TCellInfo* b = s.At(3, 2);
  EXPECT_EQ(b->GetValueType(), vtFloat);
  EXPECT_EQ(b->GetDigits(), 3);
  EXPECT_TRUE(b->GetThousandSeparators());
  EXPECT_TRUE(b->GetTrimZero());
  EXPECT_EQ(b->GetAlignment(), taRightJustify);
  EXPECT_EQ(b->GetVerAlignment(), vtaBottom);
  EXPECT_EQ(b->GetGraphicHorAlignment(), taCenter);
  EXPECT_EQ(b->GetTextLMargin(), 4);
  EXPECT_EQ(b->GetGraphicBMargin(), 7);
  // The loaded cell had both word wrap and vertical text on. OK writes the state of the controls,
  // not a copy of the loaded cell, so the wrap that the dialog dropped on loading arrives here as
  // false.
  EXPECT_FALSE(b->GetWordWrap());
  EXPECT_TRUE(b->GetVerticalText());
  // PeekFont is asked first because GetFont gives a font to work on even for a cell that never had
  // one set. Without this check, the lines below could not tell a written font from one made on
  // demand.
  ASSERT_TRUE(b->PeekFont());
  EXPECT_EQ(b->GetFont()->GetName(), u"DejaVu Sans");
  EXPECT_EQ(b->GetFont()->GetSize(), 14);
  EXPECT_EQ(b->GetFont()->GetStyle(), (TFontStyles{fsBold, fsItalic, fsUnderline}));
  EXPECT_EQ(b->GetFont()->GetColor(), 0x00123456);
  EXPECT_TRUE(b->GetLeftFrame());
  EXPECT_EQ(b->GetLeftFrameWidth(), 2);
  EXPECT_EQ(b->GetLeftFrameStyle(), psDash);
  EXPECT_EQ(b->GetLeftFrameColor(), clBlue);
  EXPECT_FALSE(b->GetTopLine());
  EXPECT_EQ(b->GetBackColor(), PatternColor(12));
  EXPECT_EQ(b->GetBrushStyle(), bsCross);
  EXPECT_EQ(b->GetCellType(), ctSpinEdit);
  EXPECT_DOUBLE_EQ(b->GetIncrement(), 0.5);
  EXPECT_TRUE(b->GetReadOnly());
  EXPECT_FALSE(b->GetPrintable());
  EXPECT_EQ(a->GetReadOnly(), true) << "the loaded cell lies outside the selection and keeps its own";
}

// The dialog is made and loaded directly here, without the grid's command or a modal loop, since
// only loading is of interest. PeekCell is checked right after SetCell, so a load that creates the
// cell in order to read it fails at once.
TEST(CellFormatDialog, AnEmptyPositionLoadsItsColumnWithoutGettingACellObject) {
  Sheet s(4, 3);
  s.G->Columns(2)->SetAlignment(taCenter);
  s.G->Columns(2)->SetValueType(vtInteger);
  s.G->Columns(2)->SetThousandSeparators(false);
  TfrmEntityStyle d(nullptr);
  d.SetCell(2, 2, s.G.get());
  EXPECT_FALSE(s.G->PeekCell(2, 2));
  EXPECT_EQ(d.GetCbbTextHorzAlign()->GetItemIndex(), taCenter);
  EXPECT_EQ(d.GetLstClass()->GetItemIndex(), 2);
  EXPECT_EQ(d.GetOptionsPage(), 0);
  // The column has thousand separators off, so the integer sample shows 12345 and not 12,345: the
  // sample follows the column's options and not just its class.
  EXPECT_EQ(d.GetLblClassExample()->GetCaption(), u"12345");
}

// The number page's sample shows the loaded cell's digits and separators
// from the moment the dialog opens.
TEST(CellFormatDialog, TheSampleShowsTheLoadedCellsDigits) {
  Sheet s(4, 3);
  TCellInfo* cell = s.G->Cells(1, 1);
  cell->SetValueType(vtFloat);
  cell->SetDigits(3);
  cell->SetThousandSeparators(true);
  TfrmEntityStyle d(nullptr);
  d.SetCell(1, 1, s.G.get());
  EXPECT_EQ(d.GetEdtDigits()->GetText(), u"3");
  // Three digits turn the sample amount 12345.2 into 12,345.200. The trailing zeros stay because
  // the cell does not ask for them to be trimmed.
  EXPECT_EQ(d.GetLblClassExample()->GetCaption(), u"12,345.200");
}

TEST(CellFormatDialog, TheFontPageListsEachFaceOnceWithItsSizesAndScripts) {
  TfrmEntityStyle d(nullptr);
  EXPECT_EQ(d.GetEdtFontName()->GetText(), d.GetFont()->GetName()) << "the dialog's own font before a load";
  EXPECT_EQ(d.GetEdtFontSize()->GetText(), IntToStr(d.GetFont()->GetSize()));
  TStrings* names = d.GetLstFontName()->GetItems();
  ASSERT_GT(names->GetCount(), 0);
  // One strict comparison covers both rules: a pair out of order gives a positive result and a
  // repeated name gives zero. CompareText ignores letter case, so two names that differ only in
  // case would count as a repeat too.
  for (Integer i = 1; i < names->GetCount(); ++i)
    EXPECT_LT(CompareText(names->Get(i - 1), names->Get(i)), 0) << "sorted, each once: " << i;

  const Integer dejavu = names->IndexOf(u"DejaVu Sans");
  ASSERT_GE(dejavu, 0);
  // The item is selected before Click, so that whatever reacts to the click finds the new face
  // already chosen and can fill the size and script lists for it.
  d.GetLstFontName()->SetItemIndex(dejavu);
  d.GetLstFontName()->Click();
  EXPECT_EQ(d.GetEdtFontName()->GetText(), u"DejaVu Sans");
  TStrings* sizes = d.GetLstFontSize()->GetItems();
  ASSERT_EQ(sizes->GetCount(), 16) << "an outline face offers the standard sizes";
  EXPECT_EQ(sizes->Get(0), u"8");
  EXPECT_EQ(sizes->Get(15), u"72");
  // Each script item carries its charset as its object.
  TStrings* scripts = d.GetCbbFontCharset()->GetItems();
  ASSERT_GT(scripts->GetCount(), 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(scripts->GetObjects(0)), ANSI_CHARSET);
  EXPECT_EQ(d.GetCbbFontCharset()->GetItemIndex(), 0);
  EXPECT_EQ(d.GetFontSample()->GetFont()->GetName(), u"DejaVu Sans");

  // A script chosen for one face is not kept for the next: the next face
  // starts on its first script, and the sample takes that charset.
  Integer cyrillic = -1;
  // The script is looked up by the charset stored with each item, because the position of a script
  // depends on which ones the face offers. The check after the loop demands an index above 0, so
  // that choosing it really moves away from the first script.
  for (Integer i = 0; i < scripts->GetCount(); ++i)
    if (reinterpret_cast<intptr_t>(scripts->GetObjects(i)) == 204) cyrillic = i;
  ASSERT_GT(cyrillic, 0);
  // The combo box has a widget to drive only once the window exists, and this dialog is never
  // shown, so the handle is requested here. Changing the index on the Qt widget then takes the
  // same way as a user's choice, including its change signal.
  d.HandleNeeded();
  auto* box = qobject_cast<QComboBox*>(d.GetCbbFontCharset()->GetWidget());
  ASSERT_NE(box, nullptr);
  box->setCurrentIndex(cyrillic);
  EXPECT_EQ(d.GetFontSample()->GetFont()->GetCharset(), 204);
  const Integer serif = names->IndexOf(u"DejaVu Serif");
  ASSERT_GE(serif, 0);
  d.GetLstFontName()->SetItemIndex(serif);
  d.GetLstFontName()->Click();
  EXPECT_EQ(d.GetCbbFontCharset()->GetItemIndex(), 0);
  EXPECT_EQ(d.CharsetOfItem(0), ANSI_CHARSET);
  EXPECT_EQ(d.GetFontSample()->GetFont()->GetCharset(), ANSI_CHARSET);
}

// With the left border on and the right one off, the edge between columns 1 and 2 gets two
// answers. In row 1, cell (1, 1) first turns its right edge off, then (1, 2) turns the same edge
// on as its left, so it ends on. The outer right edge of column 2 has no later cell to turn it on
// again and stays off.
TEST(CellFormatDialog, ASelectionIsWrittenRowByRowAndALaterCellHasTheLastWordOnASharedEdge) {
  Sheet s(6, 5);
  s.G->SelectCells(1, 1, 3, 2);
  RunDialog([&] { s.G->CellSetting(5, 4); },
            [&](TfrmEntityStyle* d) {
              d->GetCbbTextHorzAlign()->SetItemIndex(taCenter);
              d->GetFrame(fsLeft)->SetVisible(true);
              d->GetFrame(fsRight)->SetVisible(false);
              d->GetBtnOK()->Click();
            });
  for (Integer r = 1; r <= 3; ++r) {
    for (Integer c = 1; c <= 2; ++c) EXPECT_EQ(s.At(r, c)->GetAlignment(), taCenter) << r << "," << c;
    // Column 1's right edge is column 2's left: written after it, on.
    EXPECT_TRUE(s.At(r, 1)->GetRightFrame()) << r;
    EXPECT_FALSE(s.At(r, 2)->GetRightFrame()) << r;
    EXPECT_TRUE(s.At(r, 1)->GetLeftFrame()) << r;
  }
  EXPECT_FALSE(s.G->PeekCell(5, 4)) << "the cell the dialog was opened on is not in the selection";
  // Position (0, 1) borders the selection from above. Writing the top edge of (1, 1) must not
  // leave a cell object behind there.
  EXPECT_FALSE(s.G->PeekCell(0, 1));
}

// A grid that notes which cells it paints.
class PaintNoting : public TKelGrid {
 public:
  // DrawCell notes the position and then hands over to the grid, so painting itself is unchanged.
  // A cell painted several times is listed several times, which is why the test checks each entry
  // and not their number.
  explicit PaintNoting(TComponent* Owner) : TKelGrid(Owner) {}
  Boolean DrawCell(TCanvas* C, TCellInfo* Cell, Integer X, Integer Y, Boolean A, Boolean B) override {
    Painted.emplace_back(Cell->GetRow(), Cell->GetCol());
    return TKelGrid::DrawCell(C, Cell, X, Y, A, B);
  }
  std::vector<std::pair<Integer, Integer>> Painted;
};

// Painted must hold only what OK causes. The form is therefore shown and fully painted before the
// dialog opens, the list is emptied once the dialog is up, and the paints still waiting are
// carried out before the list is read. Without that last step the list could be empty merely
// because nothing had been drawn yet.
TEST(CellFormatDialog, OkRepaintsOnlyTheCellsItChangesAndNotTheWholeGrid) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 500);
  RegisterCellFormatDialog();
  auto* g = new PaintNoting(&form);
  g->SetParent(&form);
  g->SetRows(10);
  g->SetCols(6);
  g->SetBounds(0, 0, 600, 400);
  g->ClearSelection();
  // With text in all 60 cells there is something to draw at each position on view, so a repaint of
  // the whole sheet would bring in many positions besides (2, 2).
  for (Integer r = 0; r < 10; ++r)
    for (Integer c = 0; c < 6; ++c) g->Cells(r, c)->SetText(u"x");
  form.Show();
  ProcessMessages();
  UpdateWindow(g->GetHandle());
  RunDialog([&] { g->CellSetting(2, 2); },
            [&](TfrmEntityStyle* d) {
              g->Painted.clear();
              d->GetCbbTextHorzAlign()->SetItemIndex(taCenter);
              d->GetBtnOK()->Click();
            });
  ProcessMessages();
  UpdateWindow(g->GetHandle());
  EXPECT_EQ(g->Cells(2, 2)->GetAlignment(), taCenter);
  // The changed cell is repainted; the rest of the sheet is not.
  ASSERT_FALSE(g->Painted.empty());
  for (const auto& [r, c] : g->Painted) EXPECT_TRUE(r == 2 && c == 2) << r << "," << c;
}

// The selection lies in row 3, but in column mode only its span of columns counts, here 1 to 3.
// Column 2 supplies the loaded values, so its read-only flag must spread to columns 1 and 3
// although nobody touches that box in the dialog.
TEST(CellFormatDialog, ColumnModeWritesTheColumnsTheSelectionSpansAndLeavesFontAndBordersAlone) {
  Sheet s(5, 6);
  s.G->Columns(2)->SetReadOnly(true);
  s.G->SelectCells(3, 1, 3, 3);
  RunDialog([&] { s.G->ColumnSetting(2); },
            [&](TfrmEntityStyle* d) {
              EXPECT_TRUE(d->GetChkReadOnly()->GetChecked());
              EXPECT_FALSE(d->GetImgFrame()->GetEnabled());
              EXPECT_FALSE(d->GetLineButton(0)->GetEnabled());
              EXPECT_EQ(d->GetEdtFontName()->GetText(), d->GetFont()->GetName());
              d->GetCbbTextVertAlign()->SetItemIndex(vtaBottom);
              // Ticked so that there is a font change for column mode to leave out. If it were
              // written to cells after all, the count of cell objects below would no longer be 0.
              d->GetChkUnderline()->SetChecked(true);
              d->GetBtnOK()->Click();
            });
  for (Integer c = 0; c < 6; ++c) {
    const bool in = c >= 1 && c <= 3;
    EXPECT_EQ(s.G->Columns(c)->GetVerAlignment() == vtaBottom, in) << c;
    EXPECT_EQ(s.G->Columns(c)->GetReadOnly(), in) << c;
  }
  EXPECT_EQ(s.CellObjects(), 0);

  // Without a selection only the column itself.
  s.G->ClearSelection();
  RunDialog([&] { s.G->ColumnSetting(5); },
            [&](TfrmEntityStyle* d) {
              d->GetChkFixCell()->SetChecked(true);
              d->GetBtnOK()->Click();
            });
  EXPECT_TRUE(s.G->Columns(5)->GetFixCell());
  EXPECT_FALSE(s.G->Columns(4)->GetFixCell());
}

// A list that has no item for the loaded type cannot be read back as the user's choice: doing so
// would replace the type whenever OK is pressed. In the last case the class, vtCurrency, does have
// an item and only the cell type ctMemo has none, so the two lists have to be handled
// independently of each other.
TEST(CellFormatDialog, TypesTheListsCannotShowSurviveAChangeOfFontOnly) {
  struct Case {
    TValueType Value;
    TCellType Type;
  };
  const Case cases[] = {{vtPercent, ctEdit}, {vtChineseCurrency, ctEdit}, {vtChineseLongCurr, ctCombo},
                        {vtBarCode, ctEdit}, {vtString, ctMemo},          {vtCurrency, ctMemo}};
  for (const Case& c : cases) {
    Sheet s(3, 3);
    s.At(1, 1)->SetValueType(c.Value);
    s.At(1, 1)->SetCellType(c.Type);
    RunDialog([&] { s.G->CellSetting(1, 1); },
              [&](TfrmEntityStyle* d) {
                // Item 2 of the style list is bold. This real change makes OK write to the cell,
                // so the types survive a write and not merely the absence of one.
                d->GetLstFontStyle()->SetItemIndex(2);
                d->GetBtnOK()->Click();
              });
    EXPECT_EQ(s.At(1, 1)->GetValueType(), c.Value) << int(c.Value);
    EXPECT_EQ(s.At(1, 1)->GetCellType(), c.Type) << int(c.Value);
    EXPECT_TRUE(s.At(1, 1)->GetFont()->GetStyle().Contains(fsBold));
  }
  // Chosen by the user, the class and the type are written.
  Sheet s(3, 3);
  s.At(1, 1)->SetValueType(vtPercent);
  s.At(1, 1)->SetCellType(ctMemo);
  RunDialog([&] { s.G->CellSetting(1, 1); },
            [&](TfrmEntityStyle* d) {
              // The class and the cell type are selected and clicked, which marks them as chosen
              // by the user. From then on they replace even a type that the lists had no item for.
              d->GetLstClass()->SetItemIndex(2);
              d->GetLstClass()->Click();
              d->GetLstCellType()->SetItemIndex(ctCheckBox);
              d->GetLstCellType()->Click();
              d->GetBtnOK()->Click();
            });
  EXPECT_EQ(s.At(1, 1)->GetValueType(), vtInteger);
  EXPECT_EQ(s.At(1, 1)->GetCellType(), ctCheckBox);
}

// The dialog offers underlined or not: a double underline kept ticked
// stays double through a change of another font attribute, and goes when
// the box is cleared.
TEST(CellFormatDialog, ADoubleUnderlineStaysDoubleWhileTheBoxStaysTicked) {
  // With the box kept ticked the cell ends with bold and both underline flags; with the box
  // cleared only bold is left. Clearing must remove both flags, as fsDoubleUnderline on its own
  // would otherwise remain.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Sheet s(3, 3);
    s.At(1, 1)->GetFont()->SetStyle({fsUnderline, fsDoubleUnderline});
    RunDialog([&] { s.G->CellSetting(1, 1); },
              [&](TfrmEntityStyle* d) {
                EXPECT_TRUE(d->GetChkUnderline()->GetChecked());
                d->GetLstFontStyle()->SetItemIndex(2);
                if (!keep) d->GetChkUnderline()->SetChecked(false);
                d->GetBtnOK()->Click();
              });
    const TFontStyles expected = keep ? TFontStyles{fsBold, fsUnderline, fsDoubleUnderline} : TFontStyles{fsBold};
    EXPECT_EQ(s.At(1, 1)->GetFont()->GetStyle(), expected);
  }
}

// The centred alignment is valid by itself and is set before the bad font size. That no cell
// object exists afterwards shows that all input is checked before the first write, so a refused OK
// never leaves half a format behind.
TEST(CellFormatDialog, AnInvalidInputKeepsTheDialogOpenAndWritesNothing) {
  Sheet s(4, 4);
  s.G->SelectCells(0, 0, 1, 1);
  bool stayed = false;
  const std::vector<String> messages = RunDialog([&] { s.G->CellSetting(0, 0); },
                                                 [&](TfrmEntityStyle* d) {
                                                   d->GetCbbTextHorzAlign()->SetItemIndex(taCenter);
                                                   d->GetEdtFontSize()->SetText(u"12x");
                                                   d->GetBtnOK()->Click();
                                                   // The result is read inside Work, straight after the
                                                   // click, while the dialog is still up. mrNone means
                                                   // that the click did not end the modal state.
                                                   stayed = d->GetModalResult() == mrNone;
                                                 });
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"12x"), String::npos);
  EXPECT_EQ(s.CellObjects(), 0);

  // The record refuses a colour text that is no colour and a border width
  // out of range the same way.
  TCellFormatState st;
  // ApplyCellFormat returns an empty text when the format was written and a message when it was
  // refused, so empty() means success. The selection made at the top, rows and columns 0 to 1,
  // still holds, which is why the final check can look at (1, 1) although the call names (0, 0).
  LoadCellFormat(st, *s.G, 0, 0);
  st.Alignment = taCenter;
  st.FontColorText = u"notacolour";
  EXPECT_FALSE(ApplyCellFormat(st, *s.G, 0, 0, nullptr).empty());
  // The colour is made valid again before the width is spoilt, so the second refusal can only come
  // from the width. Width 4 is refused and 3 is accepted, which pins the upper limit at 3.
  st.FontColorText = u"clRed";
  st.Frames[fsTop].Width = 4;
  EXPECT_FALSE(ApplyCellFormat(st, *s.G, 0, 0, nullptr).empty());
  EXPECT_EQ(s.CellObjects(), 0);
  st.Frames[fsTop].Width = 3;
  EXPECT_TRUE(ApplyCellFormat(st, *s.G, 0, 0, nullptr).empty());
  EXPECT_EQ(s.At(1, 1)->GetAlignment(), taCenter);
}

// Loading and applying an unchanged record must find no difference and make none of the 4000
// possible objects. One changed field then makes all 200 * 20 of them, because each selected cell
// now has a value of its own to keep. Objects made for cells that need no change would cost memory
// on large sheets.
TEST(CellFormatDialog, AWholeSheetSelectionCreatesOnlyTheCellObjectsAChangeNeeds) {
  Sheet s(200, 20);
  s.G->SelectCells(0, 0, 199, 19);
  TCellFormatState st;
  LoadCellFormat(st, *s.G, 0, 0);
  EXPECT_TRUE(ApplyCellFormat(st, *s.G, 0, 0, nullptr).empty());
  EXPECT_EQ(s.CellObjects(), 0) << "nothing changed, nothing made";
  st.ReadOnly = true;
  EXPECT_TRUE(ApplyCellFormat(st, *s.G, 0, 0, nullptr).empty());
  EXPECT_EQ(s.CellObjects(), 200 * 20);
  EXPECT_TRUE(s.At(199, 19)->GetReadOnly());
}

TEST(CellFormatDialog, NumberSamplesFollowTheOptions) {
  struct Case {
    TValueType Type;
    const char16_t* Text;
    Integer Digits;
    bool Trim, Thousand;
    const char16_t* Shown;
  };
  // The rows try the options against each other. With trimming, 12345.200 becomes 12345.2 and
  // 12345.000 loses its point along with the zeros; without trimming, the zeros stay. For the
  // negative integer the sign stays in front and is not counted as a digit when the separators are
  // placed.
  const Case cases[] = {
      {vtFloat, u"12345.20000", 5, false, false, u"12345.20000"}, {vtFloat, u"12345.200", 0, false, false, u"12345."},
      {vtFloat, u"12345.200", 0, false, true, u"12,345"},         {vtFloat, u"12345.200", 3, true, false, u"12345.2"},
      {vtFloat, u"12345.000", 3, true, true, u"12,345"},          {vtInteger, u"12345", 0, false, true, u"12,345"},
      {vtNegInt, u"-12345", 0, false, true, u"-12,345"},          {vtInteger, u"12345", 0, false, false, u"12345"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatClassExample(c.Type, c.Text, c.Digits, c.Trim, c.Thousand), c.Shown) << String(c.Shown).size();

  TfrmEntityStyle d(nullptr);
  d.Show();
  d.GetLstClass()->SetItemIndex(5);
  d.GetLstClass()->Click();
  // Setting the text is enough for the sample to change: no click or loss of focus follows before
  // the caption is read.
  d.GetEdtDigits()->SetText(u"5");
  EXPECT_EQ(d.GetLblClassExample()->GetCaption(), u"12345.20000");
  d.GetLstClass()->SetItemIndex(1);
  d.GetLstClass()->Click();
  EXPECT_FALSE(d.GetOptionsVisible());
  EXPECT_TRUE(d.GetImgCurrency()->GetVisible());
}

// Where a picture has the money lines: the red decimal line's x, the green
// thousand lines' offsets from it, and which digit columns around it carry
// ink (from six columns left of the line to two right of it).
struct TMoneyRuling {
  // Stays -1 when no red pixel is found, and the tests read a negative value as a picture without
  // ruling. The other fields are then left at their defaults as well.
  int Decimal = -1;
  // The decimal line's distance from the box's right edge, the line on the
  // cell's right.
  int FromRight = -1;
  // Kept as distances from the decimal line, so a cell somewhere in the grid and a sample with its
  // own origin can be compared directly. A line to the left has a negative distance.
  std::vector<int> Thousands;
  std::vector<bool> Inked;
};

// The vertical lines are looked for along the middle row of Box, by exact colour with the alpha
// byte masked off. Box and Img share coordinates, and Width is the grid's digit column width in
// pixels. Should several red pixels lie on that row, the rightmost one counts as the decimal line.
TMoneyRuling RulingOf(const QImage& Img, const QRect& Box, int Width) {
  TMoneyRuling out;
  const int y = Box.center().y();
  for (int x = Box.left(); x <= Box.right(); ++x)
    if ((Img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) out.Decimal = x;
  if (out.Decimal < 0) return out;
  out.FromRight = Box.right() - out.Decimal;
  for (int x = Box.left(); x <= Box.right(); ++x)
    if ((Img.pixel(x, y) & 0xFFFFFF) == 0x008000u) out.Thousands.push_back(x - out.Decimal);
  // Column k covers the pixels strictly between two rulings: with the line at 100 and a width of
  // 10, k = -1 looks at 91 to 99 and k = 0 at 101 to 109. The ruling positions have to be skipped
  // because the line colours are dark enough to pass for ink: qGray gives 87 for the red and 64
  // for the green, both below 100. The top and bottom rows are left out too.
  for (int k = -6; k < 2; ++k) {
    bool ink = false;
    for (int x = out.Decimal + k * Width + 1; x < out.Decimal + (k + 1) * Width && !ink; ++x)
      for (int yy = Box.top() + 1; yy < Box.bottom() && !ink; ++yy) ink = qGray(Img.pixel(x, yy)) < 100;
    out.Inked.push_back(ink);
  }
  return out;
}

// The currency class's sample shows the amount as a cell of that class
// shows it: ruled in the grid's digit columns, with the decimal line and
// the thousand lines where such a cell has them, and as plain text where
// the cell shows no ruling.
TEST(CellFormatDialog, TheCurrencySampleShowsWhatTheCellsShow) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 300);
  auto* g = new TKelGrid(&form);
  g->SetParent(&form);
  g->SetGridType(gtGrid);
  g->SetBounds(0, 0, 640, 240);
  g->SetRows(3);
  g->SetCols(2);
  g->SetColWidth(1, 250);
  g->SetRowHeight(1, 22);
  TCellInfo* money = g->Cells(1, 1);
  money->SetValueType(vtCurrency);
  money->SetText(u"12345.2");
  form.Show();
  Application->ProcessMessages();
  const TRect cell = g->CellRect(1, 1);
  const QImage sheet = GetWindowWidget(g->GetHandle())->grab().toImage();
  const int w = g->GetCurrencyCellWidth();
  // The extra pixel of width makes the right end of the box cell.Right itself, where the cell's
  // right line is. FromRight then measures from that line, as it does for the sample, whose box is
  // the whole picture.
  const TMoneyRuling shown =
      RulingOf(sheet, QRect(cell.Left, cell.Top, cell.Right - cell.Left + 1, cell.Bottom - cell.Top), w);
  ASSERT_GE(shown.Decimal, 0) << "the cell shows its ruling";
  // Read from the left, the eight columns are one blank, the five digits 1 2 3 4 5 before the
  // decimal line, and 2 0 after it. The amount 12345.2 is thus shown with two decimals.
  EXPECT_EQ(shown.Inked, (std::vector<bool>{false, true, true, true, true, true, true, true}));

  TfrmEntityStyle d(nullptr);
  d.SetCell(1, 1, g);
  d.Show();
  Application->ProcessMessages();
  // The currency class picked with a click on its item.
  QWidget* list = GetWindowWidget(d.GetLstClass()->GetHandle());
  const TRect item = d.GetLstClass()->ItemRect(1);
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(20, (item.Top + item.Bottom) / 2));
  Application->ProcessMessages();
  ASSERT_EQ(d.GetLstClass()->GetItemIndex(), 1);
  ASSERT_TRUE(d.GetImgCurrency()->GetVisible());
  QWidget* sampleWidget = GetWindowWidget(d.GetImgCurrency()->GetHandle());
  const QImage sample = sampleWidget->grab().toImage();
  const TMoneyRuling seen = RulingOf(sample, sample.rect(), w);
  EXPECT_EQ(seen.FromRight, shown.FromRight);
  EXPECT_EQ(seen.Thousands, shown.Thousands);
  EXPECT_EQ(seen.Inked, shown.Inked);
  d.Close();

  // Cells without ruling show the amount plain, after the grid's symbol.
  money->SetShowCurrencyLine(false);
  g->SetCurrencySymbol(u"$");
  TfrmEntityStyle plain(nullptr);
  plain.SetCell(1, 1, g);
  EXPECT_FALSE(plain.GetImgCurrency()->GetRuled());
  EXPECT_EQ(plain.GetImgCurrency()->GetLook().Symbol, u"$");
  plain.Show();
  plain.GetLstClass()->SetItemIndex(1);
  plain.GetLstClass()->Click();
  Application->ProcessMessages();
  const QImage flat = GetWindowWidget(plain.GetImgCurrency()->GetHandle())->grab().toImage();
  EXPECT_LT(RulingOf(flat, flat.rect(), w).Decimal, 0) << "no ruling";
  plain.Close();
}

TEST(CellFormatDialog, CustomColourCancelledOrEqualToAPaletteColour) {
  TfrmEntityStyle d(nullptr);
  d.GetColorButton(5)->Click();
  // Plays one press of the custom button: the mouse-down handler first, then the click, with the
  // colour dialog answered by the hook. The chosen colour is filled in even when the answer is
  // IDCANCEL, so the first call shows that a cancelled choice is ignored and button 5 stays down.
  const auto pressCustom = [&](Integer Answer, TColor Chosen) {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkColorDialog) return 0;
      R.Color = Chosen;
      return Answer;
    });
    d.btnCustomMouseDown();
    d.GetBtnCustom()->Click();
  };
  pressCustom(IDCANCEL, clRed);
  EXPECT_TRUE(d.GetColorButton(5)->GetDown());
  EXPECT_FALSE(d.GetBtnCustom()->GetDown());
  // A colour that the palette already has moves the choice to its palette button, so the custom
  // button comes up again. Only a colour outside the palette, as in the next call, keeps the
  // custom button down and becomes its glyph colour.
  pressCustom(IDOK, PatternColor(17));
  EXPECT_TRUE(d.GetColorButton(17)->GetDown());
  EXPECT_FALSE(d.GetBtnCustom()->GetDown());
  pressCustom(IDOK, 0x00102030);
  EXPECT_TRUE(d.GetBtnCustom()->GetDown());
  EXPECT_EQ(d.GetBtnCustom()->GetGlyphColor(), 0x00102030);
  EXPECT_EQ(d.ReadControls().BackColor, std::optional<TColor>(0x00102030));
}

// A real click brings both a mouse-down and a click event, and the two together must open the
// colour dialog just once; asked counts how often it opens. The mouse events go to the page's
// widget, at positions taken from the buttons' bounds, since those are relative to the page.
TEST(CellFormatDialog, AClickOnTheCustomButtonAsksForAColourOnce) {
  TfrmEntityStyle d(nullptr);
  d.Show();
  d.SetActivePage(4);
  ProcessMessages();
  Integer asked = 0;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkColorDialog) return 0;
    ++asked;
    R.Color = 0x00405060;
    return IDOK;
  });
  TEntityColorButton* custom = d.GetBtnCustom();
  QWidget* page = GetWindowWidget(d.GetPage(4)->GetHandle());
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier,
                    QPoint(custom->GetLeft() + custom->GetWidth() / 2, custom->GetTop() + custom->GetHeight() / 2));
  ProcessMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(custom->GetDown());
  EXPECT_EQ(custom->GetGlyphColor(), 0x00405060);
  TEntityColorButton* red = d.GetColorButton(16);
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(red->GetLeft() + 9, red->GetTop() + 9));
  ProcessMessages();
  EXPECT_TRUE(red->GetDown());
  EXPECT_FALSE(custom->GetDown());
  d.Close();
}

// ---- pixels

TColor PixelOf(TBitmap& B, Integer X, Integer Y) { return B.GetCanvas()->GetPixel(X, Y); }

TEST(CellFormatSwatches, AColourItemShowsItsColourAtPixelTwoTwoAndAnUnknownTextCrossedOut) {
  TBitmap b;
  b.SetSize(120, 18);
  const TRect item{0, 0, 120, 18};
  struct Case {
    const char16_t* Text;
    TColor AtTwoTwo;
  };
  // The texts cover names, hexadecimal and decimal numbers, and a system colour. A TColor keeps
  // red in its lowest byte, so the decimal 255, which is 0x0000FF, is red and not blue. The system
  // colour has to be resolved with ColorToRGB before it can be compared with a pixel.
  const Case cases[] = {{u"clRed", clRed},
                        {u"clNavy", clNavy},
                        {u"$00123456", 0x123456},
                        {u"255", clRed},
                        {u"clBtnFace", static_cast<TColor>(ColorToRGB(clBtnFace))}};
  for (const Case& c : cases) {
    DrawColorItem(b.GetCanvas(), item, c.Text, false, clWindow);
    EXPECT_EQ(PixelOf(b, 2, 2), c.AtTwoTwo) << String(c.Text).size();
    EXPECT_EQ(PixelOf(b, 1, 1), clBlack) << "the swatch frame on a white box";
    EXPECT_EQ(PixelOf(b, 0, 0), clWhite);
  }
  // In the cross for a text that is no colour, pixels 2 and 15 of row 2 are the upper ends of the
  // two diagonals, and the white pixel at 3 shows that the swatch is not simply filled black. The
  // bitmap is reused without clearing, so each call must paint over what the last one drew.
  for (bool selected : {false, true}) {
    EXPECT_NO_THROW(DrawColorItem(b.GetCanvas(), item, u"no such colour", selected, clWindow));
    EXPECT_EQ(PixelOf(b, 2, 2), clBlack);
    EXPECT_EQ(PixelOf(b, 3, 2), clWhite);
    EXPECT_EQ(PixelOf(b, 15, 2), clBlack);
  }
  DrawColorItem(b.GetCanvas(), item, u"clLime", true, clWindow);
  EXPECT_EQ(PixelOf(b, 2, 2), clLime);
  EXPECT_EQ(PixelOf(b, 0, 0), static_cast<TColor>(ColorToRGB(clHighlight)));
}

TEST(CellFormatSwatches, ThePaletteButtonsSitOnTheirGridAndCarryTheirColourAtPixelTwoTwo) {
  TfrmEntityStyle d(nullptr);
  for (Integer i = 0; i < PatternColorCount; ++i) {
    TEntityColorButton* b = d.GetColorButton(i);
    // Eight buttons to a row at a pitch of 18 pixels, starting at (8, 38). Button 21 is in column
    // 5 of row 2, so it sits at left 98 and top 74.
    EXPECT_EQ(b->GetLeft(), 8 + (i % 8) * 18) << i;
    EXPECT_EQ(b->GetTop(), 38 + (i / 8) * 18) << i;
    EXPECT_EQ(b->GetGlyphColor(), PatternColor(i)) << i;
  }
  EXPECT_EQ(PatternColor(1), static_cast<TColor>(RGB(0x99, 0x33, 0x00)));
  EXPECT_EQ(PatternColor(21), static_cast<TColor>(RGB(0x33, 0x66, 0xFF)));
  EXPECT_TRUE(d.GetColorButton(39)->GetDown()) << "white is down when the dialog is made";
  EXPECT_EQ(d.GetBtnCustom()->GetGlyph()->GetWidth(), 32);
  EXPECT_EQ(d.GetBtnCustom()->GetGlyphColor(), clWhite);
}

TEST(CellFormatBorderPreview, AClickBesideALineHitsItInTheOrderLeftRightTopBottom) {
  // Lines as the preview places them: left x 16, right x 131, top y 16,
  // bottom y 101, spanning 16..134 and 16..104.
  const std::array<TRect, 4> lines = {TRect{16, 16, 19, 104}, TRect{16, 16, 134, 19}, TRect{131, 16, 134, 104},
                                      TRect{16, 101, 134, 104}};
  struct Case {
    Integer X, Y;
    std::optional<TFormatSide> Side;
  };
  // A line is hit up to 10 pixels beyond its coordinate: for the left line at x 16, 26 still hits
  // and 27 does not; for the bottom line at y 101, 111 hits and 112 does not. The point (5, 110)
  // is near two lines but outside the length of both, so it hits neither. At (20, 20) left and top
  // both qualify, and left wins.
  const Case cases[] = {
      {5, 60, fsLeft},    {26, 60, fsLeft},       {27, 60, std::nullopt}, {121, 60, fsRight},      {141, 60, fsRight},
      {60, 3, fsTop},     {60, 26, fsTop},        {60, 91, fsBottom},     {60, 111, fsBottom},     {20, 20, fsLeft},
      {130, 20, fsRight}, {60, 60, std::nullopt}, {5, 110, std::nullopt}, {60, 112, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(HitBorderSide(lines, c.X, c.Y), c.Side) << c.X << "," << c.Y;

  TfrmEntityStyle d(nullptr);
  EXPECT_TRUE(d.GetLine(fsRight)->GetVisible());
  // Each click toggles the side it hits. The point is 4 pixels right of the line at x 131, so the
  // right line, visible at first, goes off.
  d.ImageMouseDown(d.GetImgLine(), 135, 60);
  EXPECT_FALSE(d.GetLine(fsRight)->GetVisible());
  d.GetUdFrameWidth()->SetPosition(3);
  d.GetCbbFrameStyle()->SetItemIndex(psDot);
  d.GetFrame(fsBottom)->SetVisible(false);
  // A side that is switched on takes the width and style chosen at that moment, so both are set
  // before the click. For a horizontal side the width becomes the height of its control, hence the
  // check for 3.
  d.ImageMouseDown(d.GetImgFrame(), 60, 100);
  EXPECT_TRUE(d.GetFrame(fsBottom)->GetVisible());
  EXPECT_EQ(d.GetFrame(fsBottom)->GetHeight(), 3);
  EXPECT_EQ(d.GetFrame(fsBottom)->GetStyle(), psDot);
  d.ImageMouseDown(d.GetImgFrame(), 60, 100);
  EXPECT_FALSE(d.GetFrame(fsBottom)->GetVisible());
}

TEST(CellFormatDialog, ShownOnScreenEveryPageHasItsControlsInsideTheWindow) {
  TfrmEntityStyle d(nullptr);
  d.Show();
  Application->ProcessMessages();
  for (Integer p = 0; p < d.GetPageCount(); ++p) {
    d.SetActivePage(p);
    Application->ProcessMessages();
    QWidget* w = d.GetHostWidget();
    ASSERT_NE(w, nullptr);
    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    TWinControl* page = d.GetPage(p);
    // Right and Bottom are relative to the page, so they are held against the page's size; the
    // page itself is then held against the picture of the window. Together the two checks show
    // that nothing is cut off.
    for (Integer i = 0; i < page->GetControlCount(); ++i) {
      const TRect r = page->GetControls(i)->GetBoundsRect();
      EXPECT_LE(r.Right, page->GetWidth()) << p << ":" << i;
      EXPECT_LE(r.Bottom, page->GetHeight()) << p << ":" << i;
    }
    EXPECT_LE(page->GetLeft() + page->GetWidth(), shot.width());
    EXPECT_LE(page->GetTop() + page->GetHeight(), shot.height());
    if (p == 4) {
      // The palette as drawn: each button's colour at its glyph's middle.
      for (Integer i : {0, 9, 21, 39}) {
        TEntityColorButton* b = d.GetColorButton(i);
        // The picture is of the whole dialog, so the page's offset is added to the button's. Half
        // of the 18 pixel pitch leads to the middle of the glyph, away from the button's edges.
        const QPoint at(page->GetLeft() + b->GetLeft() + 9, page->GetTop() + b->GetTop() + 9);
        const QColor c = shot.pixelColor(at);
        const TColor want = PatternColor(i);
        EXPECT_EQ(c.red(), GetRValue(want)) << i;
        EXPECT_EQ(c.green(), GetGValue(want)) << i;
        EXPECT_EQ(c.blue(), GetBValue(want)) << i;
      }
    }
  }
  const TRect ok = d.GetBtnOK()->GetBoundsRect();
  EXPECT_LE(ok.Right, d.GetClientWidth());
  EXPECT_LE(ok.Bottom, d.GetClientHeight());
  d.Close();
}

// The keys reach every page from a control on the page shown, each page
// shown alone; the keyboard goes on where a user can see it.
TEST(CellFormatDialog, ThePageKeysReachEveryPageAndBack) {
  TfrmEntityStyle d(nullptr);
  d.Show();
  // Keyboard focus belongs to the active window, so the dialog is made active before a control on
  // its first page is focused. The keys are then sent to the window and not to a chosen widget, so
  // they go wherever the focus really is.
  QApplication::setActiveWindow(d.GetHostWidget()->window());
  Application->ProcessMessages();
  d.GetLstClass()->SetFocus();
  auto press = [&](Qt::Key Key, Qt::KeyboardModifiers Mods) {
    QTest::keyClick(d.GetHostWidget()->window()->windowHandle(), Key, Mods);
    Application->ProcessMessages();
  };
  // The loop takes as many steps as there are pages, so the last step must wrap round: with n
  // pages, i = n gives page 0. Along the way the focused control has to be showing, since a focus
  // left on a hidden page would take the keys out of the user's sight.
  for (Integer i = 1; i <= d.GetPageCount(); ++i) {
    press(Qt::Key_Tab, Qt::ControlModifier);
    const Integer want = i % d.GetPageCount();
    ASSERT_EQ(d.GetActivePage(), want);
    for (Integer p = 0; p < d.GetPageCount(); ++p) EXPECT_EQ(d.GetPage(p)->GetVisible(), p == want) << i << ":" << p;
    TWinControl* focused = FindControl(GetFocus());
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->IsShowing()) << StringToUtf8(focused->ClassName());
  }
  // The loop ended on page 0, so one step back has to wrap to the last page. Qt reports Shift+Tab
  // as Key_Backtab, which is why that key is sent here together with the shift modifier.
  press(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(d.GetActivePage(), d.GetPageCount() - 1);
  press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d.GetActivePage(), d.GetPageCount() - 2);
  press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(d.GetActivePage(), d.GetPageCount() - 1);
  d.Close();
}

// Each style's name shows whole beside its sample: no row has ink at the
// list's right edge.
TEST(CellFormatDialog, TheBorderStyleListShowsEveryNameWhole) {
  TfrmEntityStyle d(nullptr);
  d.Show();
  d.SetActivePage(3);
  Application->ProcessMessages();
  TFormatListBox* list = d.GetCbbFrameStyle();
  // The selection is removed because a highlighted row has a dark background that would count as
  // ink right up to the list's edge.
  list->SetItemIndex(-1);
  Application->ProcessMessages();
  const QImage shot = GetWindowWidget(list->GetHandle())->grab().toImage();
  const int width = list->GetClientWidth();
  ASSERT_LE(width, shot.width());
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) {
    // Finds the rightmost dark pixel of the row, with rows 18 pixels high. Beyond 50 means that
    // something was drawn well into the row; short of the last two columns means that the text
    // ended by itself and was not cut off by the edge.
    int right = -1;
    for (int y = i * 18; y < (i + 1) * 18 && y < shot.height(); ++y)
      for (int x = 0; x < width; ++x)
        if (qGray(shot.pixel(x, y)) < 128) right = std::max(right, x);
    EXPECT_GT(right, 50) << StringToUtf8(list->GetItems()->Get(i));
    EXPECT_LT(right, width - 2) << StringToUtf8(list->GetItems()->Get(i));
  }
  d.Close();
}

TEST(CellFormatDialog, TheFontListMarksScalableFacesWithTheTrueTypePicture) {
  Sheet s(3, 3);
  RunDialog([&] { s.G->CellSetting(1, 1); },
            [&](TfrmEntityStyle* f) {
              TBitmap* mark = f->GetTrueTypeBitmap();
              ASSERT_NE(mark, nullptr);
              f->SetActivePage(2);
              TFormatListBox* list = f->GetLstFontName();
              Integer scalable = -1;
              // The set of installed fonts varies, so the first face that Qt calls smoothly
              // scalable is used in place of a fixed name.
              for (Integer i = 0; i < list->GetCount() && scalable < 0; ++i)
                if (QFontDatabase::isSmoothlyScalable(QString::fromStdU16String(list->GetItems()->Get(i))))
                  scalable = i;
              ASSERT_GE(scalable, 0) << "no scalable face installed";
              // The face may lie far down the list, so it is scrolled to the top and the paint
              // carried out before the list's image and the item's rectangle are read.
              list->SetTopIndex(scalable);
              ProcessMessages();
              const QImage* shown = GetWindowImage(list->GetHandle());
              ASSERT_NE(shown, nullptr);
              const TRect r = list->ItemRect(scalable);
              // The picture's two letters at their place (the grey one
              // behind, the dark one in front), its key colour left out.
              int grey = 0, dark = 0, key = 0;
              // Only the columns under the mark are searched, so the face name drawn beside it
              // adds nothing to the counts. Magenta is the key colour, and a single pixel of it
              // would mean that the mark had been copied without its transparency.
              for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Left + mark->GetWidth(); ++x) {
                  const QRgb p = shown->pixel(x, y) & 0xFFFFFF;
                  grey += p == 0x808080;
                  dark += p == 0x000080;
                  key += p == 0xFF00FF;
                }
              EXPECT_GT(grey, 10);
              EXPECT_GT(dark, 10);
              EXPECT_EQ(key, 0);
            });
}

TEST(CellFormatDialog, TheCustomColourButtonShowsItsHintWhereThePointerRests) {
  Sheet s(3, 3);
  SetHintWindowClass(nullptr);
  Application->SetShowHint(false);
  Application->SetShowHint(true);
  // With no pause the hint comes up as soon as the pointer rests, so the test need not wait. The
  // setting belongs to the shared Application object, so it is put back at the end of the test; a
  // failed ASSERT inside the lambda leaves only the lambda, and that line is still reached.
  Application->SetHintPause(0);
  RunDialog([&] { s.G->CellSetting(1, 1); },
            [&](TfrmEntityStyle* f) {
              f->SetActivePage(4);
              ProcessMessages();
              TEntityColorButton* b = f->GetBtnCustom();
              // The pointer is moved over the parent's window at a point inside the button, as the
              // button's position is relative to that parent. The hint is cancelled again before
              // the dialog goes away.
              Hover(b->GetParent()->GetHandle(), QPoint(b->GetLeft() + 10, b->GetTop() + 8));
              THintWindow* hint = Application->GetHintWindow();
              ASSERT_NE(hint, nullptr);
              EXPECT_TRUE(IsWindowVisible(hint->GetHandle()));
              EXPECT_EQ(hint->GetCaption(), SCustomColorHint);
              Application->CancelHint();
            });
  Application->SetHintPause(500);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// The rich-text editor end to end: a rich cell without rich text opens on
// its plain text and is left alone until the commit; Ctrl+B makes the
// selection bold and Tab commits the text with its formats; Esc leaves the
// cell as it was. A cell bound to a BLOB field opens on the field's rich
// text, and the editor shows the grid's line spacing.
#include <QTest>
#include <QTextEdit>

#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridRich.h"
#include "grid/cellmodel/KelColumn.h"
#include "platform/data/DataSource.h"
#include "tests/dataaccess/MemDataSet.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct RichSheet : NavSheet {
  RichSheet() {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    // A rich cell with a plain text and no rich text of its own.
    TCellInfo* c = NavCellAt(*G, 2, 2);
    c->SetCellType(ctRichEdit);
    if (TMemoryStream* rich = c->GetRichStream()) rich->SetSize(0);
    GridAccess::SetStoredText(c, u"plain");
    Focus(2, 2);
  }
  TInplaceRichEdit* Rich() {
    for (Integer i = 0; i < G->GetComponentCount(); ++i)
      if (auto* r = dynamic_cast<TInplaceRichEdit*>(G->GetComponents(i)); r && r->GetRow() >= 0) return r;
    return nullptr;
  }
  QWidget* RichW() { return Rich()->GetEditorWidget(); }
  void RKey(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(RichW(), static_cast<Qt::Key>(K), M);
    Flush();
  }
  TCellInfo* Cell() { return PeekCellAt(*G, 2, 2); }
  // Whether the first character of the cell's rich text is bold.
  bool FirstBold() {
    TKelRichEdit probe(nullptr);
    Cell()->InternalSaveRichTextToRich(&probe);
    probe.SetSelection(0, 1);
    return probe.GetSelAttributes()->GetStyle().Contains(fsBold);
  }
};

// Where a window lies, in the grid's client coordinates.
TRect InGrid(TCustomKelGrid& G, HWND H) {
  TRect w;
  GetWindowRect(H, &w);
  TPoint corners[2] = {{w.Left, w.Top}, {w.Right, w.Bottom}};
  MapWindowPoints(nullptr, G.GetHandle(), corners, 2);
  return TRect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

TEST(RichEditor, BoldTextIsStoredOnlyAtTheCommit) {
  RichSheet s;
  ASSERT_TRUE(s.Cell()->GetRichStream() == nullptr || s.Cell()->GetRichStream()->GetSize() == 0);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_EQ(s.G->GetEditType(), ectRichEdit);
  EXPECT_EQ(s.Rich()->GetText(), u"plain") << "the plain text is loaded";
  EXPECT_FALSE(s.Rich()->GetTabStop()) << "the grid's editor is no tab stop of the form";
  EXPECT_FALSE(s.Cell()->GetWordWrap());
  EXPECT_EQ(s.Rich()->GetScrollBars(), ssBoth) << "a text that does not wrap scrolls both ways";
  s.RKey(Qt::Key_A, Qt::ControlModifier);
  s.RKey(Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(s.RichW(), QStringLiteral("Bold"));
  s.Flush();
  EXPECT_EQ(s.Rich()->GetText(), u"Bold");
  EXPECT_TRUE(s.Cell()->GetRichStream() == nullptr || s.Cell()->GetRichStream()->GetSize() == 0)
      << "nothing is stored before the commit";
  s.RKey(Qt::Key_Tab);
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.At(), std::make_pair(2, 3));
  ASSERT_NE(s.Cell()->GetRichStream(), nullptr);
  EXPECT_EQ(s.Cell()->GetText(), u"Bold");
  EXPECT_TRUE(s.FirstBold());
}

TEST(RichEditor, EscLeavesTheCellAsItWas) {
  RichSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  s.RKey(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(s.RichW(), QStringLiteral("gone"));
  s.Flush();
  s.RKey(Qt::Key_Escape);
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.Cell()->GetText(), u"plain");
  EXPECT_TRUE(s.Cell()->GetRichStream() == nullptr || s.Cell()->GetRichStream()->GetSize() == 0);
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
}

// Typing in a rich cell is a live change (OnChange at each key, nothing
// stored); the commit stores the rich content as it is, no text for
// OnSetText and no formula, and tells OnUpdateData and OnAfterEdit only
// when the content changed.
TEST(RichEditor, TheCommitIsNoTextCommit) {
  RichSheet s;
  int setTexts = 0, changes = 0, updates = 0, afterEdits = 0;
  s.G->SetOnSetText([&](TObject*, Integer, Integer, WideString&) { ++setTexts; });
  s.G->SetOnChange([&](TObject*, Integer, Integer) { ++changes; });
  s.G->SetOnUpdateData([&](TObject*, Integer, Integer) { ++updates; });
  s.G->SetOnAfterEdit([&](TObject*, Integer, Integer) { ++afterEdits; });
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_EQ(changes, 0) << "loading the editor is no change";
  s.RKey(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(s.RichW(), QStringLiteral("=1+2"));
  s.Flush();
  EXPECT_GE(changes, 4) << "one change at each typed character";
  EXPECT_TRUE(s.Cell()->GetRichStream() == nullptr || s.Cell()->GetRichStream()->GetSize() == 0);
  s.RKey(Qt::Key_Tab);
  ASSERT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.Cell()->GetText(), u"=1+2");
  EXPECT_EQ(setTexts, 0);
  EXPECT_NE(VarToStr(s.Cell()->GetFormulaValue()), u"3") << "a rich text is no formula";
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(afterEdits, 1);
  // Opened and committed unchanged: nothing to tell.
  s.Focus(2, 2);
  s.Key(Qt::Key_F2);
  s.RKey(Qt::Key_Tab);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(afterEdits, 1);
  EXPECT_EQ(setTexts, 0);
}

// The rich editor opens in the colour OnDrawCellColor gives the cell, with
// all its text selected when the grid selects all on editing.
TEST(RichEditor, OpensInTheDrawnColourAndSelectsAllOnEdit) {
  RichSheet s;
  s.G->SetOnDrawCellColor([](TObject*, Integer R, Integer C, TColor& Color) {
    if (R == 2 && C == 2) Color = 0x00C0FF;
  });
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoSelAllOnEdit);
  s.G->SetOptions(o);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_EQ(s.Rich()->GetColor(), 0x00C0FF);
  EXPECT_EQ(s.Rich()->GetSelStart(), 0);
  EXPECT_EQ(s.Rich()->GetSelLength(), 5) << "all of \"plain\"";
}

// Ctrl+U underlines (the text widget's own Ctrl+U would delete the line);
// a cell that takes no direct input keeps its formats too.
TEST(RichEditor, FormatKeysChangeOnlyWhatTheCellAllows) {
  RichSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  s.RKey(Qt::Key_A, Qt::ControlModifier);
  s.RKey(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(s.Rich()->GetText(), u"plain");
  EXPECT_TRUE(s.Rich()->GetSelAttributes()->GetStyle().Contains(fsUnderline));
  s.RKey(Qt::Key_Escape);

  s.Cell()->SetDirectInput(false);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_TRUE(s.Rich()->GetReadOnly()) << "nor can its menu, a drop or an undo change it";
  s.RKey(Qt::Key_A, Qt::ControlModifier);
  s.RKey(Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(s.Rich()->GetSelAttributes()->GetStyle().Contains(fsBold));
  s.RKey(Qt::Key_Tab);
  EXPECT_FALSE(s.FirstBold());
}

// An adapter is given the editor when it is set and told when it is let
// go: when another one (or none) takes its place, and when the editor goes.
TEST(RichEditor, AnAdapterIsAttachedAndDetached) {
  struct TProbe : IRichEditAdapter {
    TProbe(std::vector<std::string>& Log, std::string Name) : Log(Log), Name(std::move(Name)) {}
    void Attach(TInplaceRichEdit* Editor) override {
      Log.push_back(Name + " attach");
      Attached = Editor;
    }
    void Detach() override { Log.push_back(Name + " detach"); }
    std::vector<std::string>& Log;
    std::string Name;
    TInplaceRichEdit* Attached = nullptr;
  };
  std::vector<std::string> log;
  auto a = std::make_shared<TProbe>(log, "a"), b = std::make_shared<TProbe>(log, "b");
  {
    RichSheet s;
    TInplaceRichEdit* editor = TInplaceRichEdit::Of(*s.G);
    editor->SetRichEditAdapter(a);
    EXPECT_EQ(a->Attached, editor);
    editor->SetRichEditAdapter(b);
    editor->SetRichEditAdapter(nullptr);
    EXPECT_EQ(editor->GetRichEditAdapter(), nullptr);
    editor->SetRichEditAdapter(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a attach", "a detach", "b attach", "b detach", "a attach"}));
    log.clear();
  }
  EXPECT_EQ(log, std::vector<std::string>{"a detach"}) << "the editor went with its grid";
}

// A rich cell bound to a BLOB field opens on the field's rich text: a cell
// of the master dataset on its current record, a body cell on the record
// its row shows.
TEST(RichEditor, ACellBoundToABlobOpensOnTheFieldsRichText) {
  auto rtf = [](const char* Text) { return QVariant(QByteArray(Text)); };
  TMemDataSet data({{u"id", ftInteger}, {u"doc", ftBlob}}, {{1, rtf("{\\rtf1\\ansi {\\b First} one}")},
                                                            {2, rtf("{\\rtf1\\ansi {\\b Second} two}")},
                                                            {3, rtf("{\\rtf1\\ansi Third three}")}});
  TDataSource src;
  src.SetDataSet(&data);
  data.Open();
  data.SetRecNo(2);

  RichSheet s;
  TCellInfo* c = s.Cell();
  c->SetFieldName(u"doc");
  s.G->SetMasterDataSource(&src);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_EQ(s.Rich()->GetText(), u"Second two");
  s.Rich()->SetSelection(0, 1);
  EXPECT_TRUE(s.Rich()->GetSelAttributes()->GetStyle().Contains(fsBold)) << "with its formats";
  s.RKey(Qt::Key_Escape);
  s.G->SetMasterDataSource(nullptr);

  // A body cell: the grid shows the dataset, the rich column's BLOBs are
  // made editable by the application.
  NavSheet b;
  TKelGridOptions o = b.G->GetOptions();
  o.Include(kgoEditing);
  b.G->SetOptions(o);
  b.G->SetOnGetReadOnly([](TObject*, Integer, Integer, Boolean& ReadOnly) { ReadOnly = false; });
  b.G->SetDataSource(&src);
  ASSERT_GE(b.G->GetRows(), 3);
  b.G->Columns(1)->SetCellType(ctRichEdit);
  const Integer row = b.G->GetRowByActiveRecord(0);
  b.Focus(row, 1);
  const Integer current = data.GetRecNo();
  b.Key(Qt::Key_F2);
  ASSERT_TRUE(b.G->GetEditorMode());
  ASSERT_EQ(b.G->GetEditType(), ectRichEdit);
  auto* rich = TInplaceRichEdit::Of(*b.G);
  EXPECT_EQ(rich->GetText(), u"First one");
  EXPECT_EQ(data.GetRecNo(), current) << "the current record stays";
  b.Key(Qt::Key_Escape);
}

// The rich editor shows its text at the grid's line spacing, also when the
// cell's own rich text was made without it; 0 is single spacing.
TEST(RichEditor, TheEditorShowsTheGridsLineSpacing) {
  // The distance in pixels from the top of the first line's ink to the top
  // of the second's.
  auto lineGap = [](double Spacing) {
    RichSheet s;
    s.G->SetRowHeight(2, 150);
    s.G->SetColWidth(2, 150);
    s.G->SetRTFLineSpace(Spacing);
    TMemoryStream rtf;
    const char text[] = "{\\rtf1\\ansi XXXX\\par XXXX}";
    rtf.WriteBuffer(text, sizeof text - 1);
    rtf.SetPosition(0);
    s.Cell()->LoadRichTextFromStream(&rtf);
    s.Flush();
    s.Key(Qt::Key_F2);
    if (s.Rich() == nullptr) return -1;
    const QImage img = s.RichW()->grab().toImage();
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < img.height(); ++y) {
      bool ink = false;
      for (int x = 0; x < img.width() && !ink; ++x) ink = qGray(img.pixel(x, y)) < 128;
      if (ink && !inked) tops.push_back(y);
      inked = ink;
    }
    s.RKey(Qt::Key_Escape);
    return tops.size() >= 2 ? tops[1] - tops[0] : -1;
  };
  const int single = lineGap(0), wide = lineGap(10);  // millimetres
  EXPECT_GT(single, 0);
  EXPECT_LT(single, 30);
  EXPECT_GE(wide, 36) << "10 mm is 38 pixels at 96 dpi";
}

TEST(RichEditor, TheOpenEditorFollowsItsCell) {
  RichSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  const TRect before = s.G->CellEditRect(2, 2);
  // The rows above grow inside a batch: its end takes the editor along.
  s.G->BeginUpdate();
  s.G->SetRowHeight(0, 60);
  s.G->SetRowHeight(1, 50);
  s.G->EndUpdate();
  const TRect after = s.G->CellEditRect(2, 2);
  ASSERT_NE(after.Top, before.Top);
  EXPECT_EQ(InGrid(*s.G, s.Rich()->GetHandle()), after);
  s.Flush();
  EXPECT_EQ(InGrid(*s.G, s.Rich()->GetHandle()), after);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

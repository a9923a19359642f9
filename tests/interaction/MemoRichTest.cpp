// The rich-text editor end to end: a rich cell without rich text opens on
// its plain text and is left alone until the commit; Ctrl+B makes the
// selection bold and Tab commits the text with its formats; Esc leaves the
// cell as it was.
#include <QTest>
#include <QTextEdit>

#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridRich.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {

struct RichSheet : NavSheet {
  RichSheet() {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    // A rich cell with a plain text and no rich text of its own.
    TCellInfo* c = CellAt(*G, 2, 2);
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

TEST(RichEditor, BoldTextIsStoredOnlyAtTheCommit) {
  RichSheet s;
  ASSERT_TRUE(s.Cell()->GetRichStream() == nullptr || s.Cell()->GetRichStream()->GetSize() == 0);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Rich(), nullptr);
  EXPECT_EQ(s.G->GetEditType(), ectRichEdit);
  EXPECT_EQ(s.Rich()->GetText(), u"plain") << "the plain text is loaded";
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

}  // namespace
}  // namespace kelbox::test

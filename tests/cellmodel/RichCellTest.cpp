// Rich cells: the renderer pools, the content moving between cells,
// controls and streams, conversion into and out of rich text, automatic
// height, the grid-wide line spacing, and pictures of rich cells.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>

#include "content/rtf/KelRichEdit.h"
#include "grid/core/KelGridRich.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/AtomicSave.h"
#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/InkBounds.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;
using A = TKelGridTestAccess;

// Rich content with a bold red run and a plain one.
std::string RedBold(const char* Red, const char* Plain) {
  return std::string("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\b\\cf1\\fs28 ") + Red + "}" + Plain +
         "\\par}";
}

void SetRich(TCellInfo* Cell, const std::string& Rtf) {
  TMemoryStream m;
  m.WriteBuffer(Rtf.data(), static_cast<int64_t>(Rtf.size()));
  m.SetPosition(3);  // the whole stream is taken, whatever its position
  Cell->LoadRichTextFromStream(&m);
}

void Load(TKelRichEdit& Rich, const std::string& Rtf) {
  TMemoryStream m;
  m.WriteBuffer(Rtf.data(), static_cast<int64_t>(Rtf.size()));
  m.SetPosition(0);
  Rich.GetLines()->LoadFromStream(&m);
}

std::string Bytes(TCellInfo* Cell) {
  TMemoryStream m;
  Cell->SaveRichTextToStream(&m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

class RichCell : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(6);
    g.SetCols(4);
    for (Integer r = 0; r < 6; ++r)
      for (Integer c = 0; c < 4; ++c) CellAt(g, r, c);
    bmp.SetSize(800, 400);
    Clear();
  }
  void Clear() {
    bmp.GetCanvas()->GetBrush()->SetStyle(bsSolid);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(Rect(0, 0, 800, 400));
  }
  TRect OnBitmap(Integer Row, Integer Col) {
    const TRect r = CellAt(g, Row, Col)->GetRect();
    return TRect{r.Left - g.GetLeftMargin(), r.Top - g.GetTopMargin(), r.Right - g.GetLeftMargin(),
                 r.Bottom - g.GetTopMargin()};
  }
  QImage Paint(Integer Row, Integer Col) {
    Clear();
    g.DrawCell(bmp.GetCanvas(), CellAt(g, Row, Col), 0, 0, false, false);
    const TRect r = OnBitmap(Row, Col);
    return bmp.GetImage().copy(r.Left, r.Top, r.Width(), r.Height());
  }
  static int RedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 110 && c.blue() < 110) ++n;
      }
    return n;
  }
  TKelGrid g;
  TBitmap bmp;
};

TEST_F(RichCell, PoolsLendReuseAndGiveBack) {
  TObjList* draw = A::DrawRichList(g).get();
  ASSERT_EQ(draw->GetCount(), 1);  // the constructor's renderer
  ASSERT_EQ(A::TempRichList(g)->GetCount(), 1);
  std::vector<std::unique_ptr<TRichLease>> held;
  for (int i = 0; i < 6; ++i) held.push_back(std::make_unique<TRichLease>(g.GetRichEdt(draw, 5)));
  EXPECT_EQ(draw->GetCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE((*held[i])->GetNew());
    EXPECT_EQ((*held[i])->ClassName(), u"TInplaceRichEdit");
    EXPECT_TRUE((*held[i])->GetInUsing());
    EXPECT_FALSE((*held[i])->GetWordWrap());
    EXPECT_EQ((*held[i])->GetTop(), -1000);
  }
  EXPECT_TRUE((*held[5])->GetNew());  // a one-off, freed when given back
  // Every renderer, the constructor's first, the pool's later ones and the
  // one-off, is the grid's component and hidden child, without a window.
  for (const auto& lease : held) {
    EXPECT_EQ((*lease)->GetOwner(), &g);
    EXPECT_EQ((*lease)->GetParent(), &g);
    EXPECT_TRUE((*lease)->GetSelfCreate());
    EXPECT_FALSE((*lease)->HandleAllocated());
  }
  held.clear();
  for (int i = 0; i < draw->GetCount(); ++i) EXPECT_FALSE(static_cast<TBaseRichEdit*>(draw->Get(i))->GetInUsing());
  TRichLease scratch(g.GetRichEdt(A::TempRichList(g).get(), 3));
  EXPECT_EQ(scratch->ClassName(), u"TBaseRichEdit");
  EXPECT_EQ(scratch->GetOwner(), &g);
  EXPECT_EQ(scratch->GetParent(), &g);

  // Painting many rich cells makes no renderer of its own.
  for (Integer r = 0; r < 6; ++r) {
    CellAt(g, r, 1)->SetCellType(ctRichEdit);
    SetRich(CellAt(g, r, 1), RedBold("x", "y"));
    Paint(r, 1);
  }
  EXPECT_EQ(draw->GetCount(), 5);
  for (int i = 0; i < draw->GetCount(); ++i) EXPECT_FALSE(static_cast<TBaseRichEdit*>(draw->Get(i))->GetInUsing());
}

TEST_F(RichCell, ContentMovesByteForByte) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetCellType(ctRichEdit);
  const std::string rtf = RedBold("red", "plain");
  SetRich(c, rtf);
  EXPECT_EQ(Bytes(c), rtf);
  EXPECT_EQ(c->GetText(), u"redplain");

  // A stream gets the content appended at its position.
  TMemoryStream m;
  m.WriteBuffer("AB", 2);
  c->SaveRichTextToStream(&m);
  EXPECT_EQ(m.GetSize(), 2 + static_cast<int64_t>(rtf.size()));

  // Cell to control and back through a control.
  TKelRichEdit edit(nullptr);
  c->AssignToRich(&edit);
  EXPECT_EQ(edit.GetText(), u"redplain");
  edit.SetText(u"changed");
  CellAt(g, 2, 2)->SetCellType(ctRichEdit);
  CellAt(g, 2, 2)->AssignRich(&edit);
  EXPECT_EQ(CellAt(g, 2, 2)->GetText(), u"changed");

  // Files: a missing one changes nothing.
  const String file = u"/tmp/kelbox_richcell_test.rtf";
  c->SaveRichTextToFile(file);
  CellAt(g, 3, 3)->SetCellType(ctRichEdit);
  CellAt(g, 3, 3)->LoadRichTextFromFile(file);
  EXPECT_EQ(Bytes(CellAt(g, 3, 3)), rtf);
  CellAt(g, 3, 3)->LoadRichTextFromFile(u"/tmp/kelbox_no_such_file.rtf");
  EXPECT_EQ(Bytes(CellAt(g, 3, 3)), rtf);
  // A save that cannot be made says so rather than passing in silence.
  SetAtomicSaveFault(TSaveStep::Create, EACCES);
  EXPECT_THROW(c->SaveRichTextToFile(file), EFCreateError);
  SetAtomicSaveFault(TSaveStep::Create, 0);
  // A cell without content writes nothing, and a control it fills is emptied.
  EXPECT_EQ(Bytes(CellAt(g, 4, 0)), "");
  CellAt(g, 4, 0)->InternalSaveRichTextToRich(&edit);
  EXPECT_EQ(edit.GetText(), u"");
}

TEST_F(RichCell, ConvertedIntoRichTextAndBackToPlain) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->GetFont()->SetName(u"DejaVu Serif");
  c->GetFont()->SetSize(15);
  c->SetText(u"first line\r\nsecond");
  c->SetCellType(ctRichEdit);
  const std::string rtf = Bytes(c);
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  EXPECT_EQ(c->GetText(), u"first line\r\nsecond");
  // one run in the cell's font
  TKelRichEdit edit(nullptr);
  c->AssignToRich(&edit);
  edit.SetSelection(2, 3);
  EXPECT_EQ(edit.GetSelAttributes()->GetName(), u"DejaVu Serif");
  EXPECT_EQ(edit.GetSelAttributes()->GetSize(), 15);
  c->SetCellType(ctEdit);
  EXPECT_EQ(c->GetText(), u"first line\r\nsecond");
  EXPECT_EQ(Bytes(c), "");

  // The column converts each of its cells the same way.
  CellAt(g, 0, 2)->SetText(u"alpha");
  CellAt(g, 3, 2)->SetText(u"beta");
  g.Columns(2)->SetCellType(ctRichEdit);
  EXPECT_EQ(Bytes(CellAt(g, 0, 2)).rfind("{\\rtf", 0), 0u);
  EXPECT_EQ(CellAt(g, 3, 2)->GetText(), u"beta");
  g.Columns(2)->SetCellType(ctEdit);
  EXPECT_EQ(CellAt(g, 0, 2)->GetText(), u"alpha");
  EXPECT_EQ(CellAt(g, 3, 2)->GetText(), u"beta");
  EXPECT_EQ(Bytes(CellAt(g, 3, 2)), "");
}

// Plain, rich, plain again: the text shows in every state, and back in
// plain the picture is the first one.
TEST_F(RichCell, PictureOfACellConvertedToRichAndBack) {
  TCellInfo* c = CellAt(g, 2, 1);
  g.SetColWidth(1, 160);
  g.SetRowHeight(2, 30);
  c->SetText(u"Hello rich");
  const QImage plain = Paint(2, 1);
  const TRect plainInk = test::InkBounds(plain, 1, 1, plain.width() - 1, plain.height() - 1);
  ASSERT_FALSE(plainInk.IsEmpty());
  c->SetCellType(ctRichEdit);
  const QImage rich = Paint(2, 1);
  const TRect richInk = test::InkBounds(rich, 1, 1, rich.width() - 1, rich.height() - 1);
  ASSERT_FALSE(richInk.IsEmpty());
  // the same words in the same font: about as wide
  EXPECT_NEAR(richInk.Width(), plainInk.Width(), plainInk.Width() / 5);
  c->SetCellType(ctEdit);
  EXPECT_EQ(Paint(2, 1), plain);
  EXPECT_EQ(g.GetRTFHeight(nullptr), g.GetDefaultRowHeight());
}

TEST_F(RichCell, PasteTakesFormattedContentOrText) {
  TKelRichEdit source(nullptr);
  Load(source, RedBold("red", " rest"));
  source.SetSelection(0, 5);
  source.CopyToClipboard();
  TCellInfo* rich = CellAt(g, 1, 1);
  rich->SetCellType(ctRichEdit);
  rich->PasteFromClipboard();
  EXPECT_EQ(rich->GetText(), u"red r");
  TKelRichEdit back(nullptr);
  rich->AssignToRich(&back);
  back.SetSelection(0, 1);
  EXPECT_TRUE(back.GetSelAttributes()->GetStyle().Contains(fsBold));
  TCellInfo* plain = CellAt(g, 2, 2);
  plain->PasteFromClipboard();
  EXPECT_EQ(plain->GetText(), u"red r");
}

TEST_F(RichCell, AutoHeightFollowsTheWidth) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetCellType(ctRichEdit);
  SetRich(c, RedBold("a rich cell with", " enough words to wrap over several lines at narrow widths"));
  Integer last = 0;
  for (Integer w : {600, 200, 90, 40}) {
    g.SetColWidth(1, w);
    const Integer h = g.GetRowAutoHeight(1, 1, u"");
    EXPECT_GE(h, last) << w;
    last = h;
  }
  g.SetColWidth(1, 600);
  const Integer wide = g.GetRowAutoHeight(1, 1, u"");
  EXPECT_GT(last, 3 * wide / 2);
  EXPECT_GE(wide, g.GetDefaultRowHeight());
  // An empty rich cell needs no more than one line.
  CellAt(g, 2, 1)->SetCellType(ctRichEdit);
  EXPECT_LT(g.GetRowAutoHeight(2, 1, u""), wide);
  // Storing content asks for the row's height again.
  A::RowHeights(g)[1].Caled = true;
  SetRich(c, RedBold("x", ""));
  EXPECT_FALSE(A::RowHeights(g)[1].Caled);
}

TEST_F(RichCell, PicturesAtSeveralWidths) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetCellType(ctRichEdit);
  SetRich(c, RedBold("RED", " and black text that wraps"));
  for (Integer w : {300, 120}) {
    g.SetColWidth(1, w);
    g.SetRowHeight(1, 60);
    const QImage shot = Paint(1, 1);
    EXPECT_GT(RedPixels(shot), 20) << w;
    const TRect ink = test::InkBounds(shot, 1, 1, shot.width() - 1, shot.height() - 1);
    EXPECT_FALSE(ink.IsEmpty()) << w;
    EXPECT_LE(ink.Right, shot.width()) << w;
    // nothing outside the cell
    Clear();
    g.DrawCell(bmp.GetCanvas(), c, 0, 0, false, false);
    const TRect r = OnBitmap(1, 1);
    const TRect all = test::InkBounds(bmp.GetImage());
    EXPECT_GE(all.Left, r.Left - 1);
    EXPECT_LE(all.Right, r.Right + 1);
    EXPECT_LE(all.Bottom, r.Bottom + 1);
  }
  // Narrower: more lines, so the ink reaches further down.
  g.SetColWidth(1, 300);
  const TRect wide = test::InkBounds(Paint(1, 1), 2, 2, 298, 58);
  g.SetColWidth(1, 80);
  const TRect narrow = test::InkBounds(Paint(1, 1), 2, 2, 78, 58);
  EXPECT_GT(narrow.Bottom, wide.Bottom);
}

// With automatic height the row grows to the rich text at each width,
// and the whole text shows: the last line's ink lies inside the row.
TEST_F(RichCell, PicturesWithAutoHeightShowEveryLine) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetCellType(ctRichEdit);
  SetRich(c, RedBold("Top line", " then words enough to need several lines when narrow\\par {\\cf1 LAST}"));
  c->SetAutoHeight(true);
  Integer previous = 0;
  for (Integer w : {400, 160, 90}) {
    g.SetColWidth(1, w);
    g.CalAutoHeight();
    const Integer h = A::RowHeights(g)[1].Height;
    EXPECT_GT(h, previous) << w;
    previous = h;
    const QImage shot = Paint(1, 1);
    ASSERT_EQ(shot.height(), OnBitmap(1, 1).Height());
    // red ink of the last paragraph near the bottom of the row
    int lowestRed = -1;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor px = shot.pixelColor(x, y);
        if (px.red() > 180 && px.green() < 110 && px.blue() < 110) lowestRed = y;
      }
    EXPECT_GT(lowestRed, shot.height() / 2) << w;
    EXPECT_LT(lowestRed, shot.height() - 1) << w;
  }
}

TEST_F(RichCell, MergedRichCellDrawsAcrossItsSpan) {
  TCellInfo* c = CellAt(g, 1, 0);
  c->SetCellType(ctRichEdit);
  SetRich(c, RedBold("MERGED MERGED MERGED MERGED", ""));
  g.SetColWidth(0, 60);
  g.SetColWidth(1, 60);
  g.SetColWidth(2, 200);
  const QImage alone = Paint(1, 0);
  g.MergeCells(1, 0, 1, 2);
  const QImage merged = Paint(1, 0);
  EXPECT_EQ(merged.width(), OnBitmap(1, 0).Width());
  EXPECT_GT(merged.width(), alone.width() * 2);
  // On one wide line the red reaches beyond the first column.
  const TRect ink = test::InkBounds(merged);
  EXPECT_GT(ink.Right, 130);
}

TEST_F(RichCell, LineSpaceReachesEveryRichCell) {
  CellAt(g, 1, 1)->SetCellType(ctRichEdit);
  SetRich(CellAt(g, 1, 1), RedBold("one", "two"));
  CellAt(g, 2, 2)->SetCellType(ctRichEdit);
  CellAt(g, 2, 2)->SetRichText(u"three");
  CellAt(g, 3, 3)->SetText(u"plain");
  g.SetRTFLineSpace(5);
  EXPECT_EQ(g.GetLineSpace(), 283);  // 5 mm = 283.46 twips
  EXPECT_DOUBLE_EQ(g.GetRTFLineSpace(), 5);
  for (auto [r, c] : {std::pair{1, 1}, std::pair{2, 2}}) {
    TKelRichEdit edit(nullptr);
    CellAt(g, r, c)->AssignToRich(&edit);
    edit.SetSelection(1, 1);
    EXPECT_EQ(edit.GetParagraph()->GetLineSpacing(), 283 / 20) << r;  // in points
  }
  EXPECT_EQ(Bytes(CellAt(g, 3, 3)), "");
}

TEST(RichLineSpacing, SingleOrAtLeast) {
  TKelRichEdit edit(nullptr);
  edit.SetText(u"a\r\nb");
  edit.SelectAll();
  SetRichEditLineSpacing(&edit, 300);
  EXPECT_EQ(edit.GetParagraph()->GetLineSpacing(), 15);  // points
  EXPECT_EQ(edit.GetParagraph()->GetLineSpacingRule(), lsSpecifiedOrMore);
  SetRichEditLineSpacing(&edit, 0);
  EXPECT_EQ(edit.GetParagraph()->GetLineSpacing(), 0);
  SetRichEditLineSpacing(nullptr, 10);
}

TEST(RichString, BytesAsCodePageText) {
  TMemoryStream m;
  const std::string s = "{\\rtf1 \xD6\xD0}";
  m.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
  WideString out;
  TCustomKelGrid::GetRichString(&m, out);
  EXPECT_EQ(out, u"{\\rtf1 中}");
  EXPECT_EQ(m.GetPosition(), 0);
  TCustomKelGrid::GetRichString(nullptr, out);
  EXPECT_EQ(out, u"");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

// The header strips under the mouse, through their host widgets: titles
// select whole columns and rows (Shift extends, a drag spans), the corner
// selects the sheet, a click fires the title events, a dragged title moves
// its column or row, and a pressed title looks pressed.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "grid/interaction/InnerPanel.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Reads the whole option set, changes it and writes it back once. Options named in neither list
// keep their state, and one named in both ends up off because the removals run last.
void SetOptions(TCustomKelGrid& G, std::initializer_list<TKelGridOption> On,
                std::initializer_list<TKelGridOption> Off) {
  TKelGridOptions o = G.GetOptions();
  for (auto x : On) o.Include(x);
  for (auto x : Off) o.Exclude(x);
  G.SetOptions(o);
}

QPoint Mid(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// Moving and sorting are switched off so that a press or drag on a title can only select; the
// tests of moving switch the one they need back on after construction.
struct StripSheet : NavSheet {
  StripSheet() : NavSheet(12, 6, gtExcel) {
    SetOptions(*G, {kgoAutoSelectCol, kgoAutoSelectRow, kgoMultiSelect}, {kgoColMoving, kgoRowMoving, kgoSorting});
    Flush();
  }
  QWidget* Top() { return GetWindowWidget(G->GetTopPanel()->GetHandle()); }
  QWidget* Left() { return GetWindowWidget(G->GetLeftPanel()->GetHandle()); }
  // The point is in the top strip's own coordinates, so it has to be sent to Top(); RowTitle pairs
  // with Left() in the same way.
  QPoint ColTitle(Integer C) { return Mid(G->GetTopPanel()->TopCellRect(C)); }
  QPoint RowTitle(Integer R) { return Mid(G->GetLeftPanel()->LeftCellRect(R)); }
  void ClickOn(QWidget* W, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::mouseClick(W, Qt::LeftButton, Mods, P);
    Flush();
  }
};

TEST(StripMouseTest, TitlesSelectWholeColumnsAndRows) {
  StripSheet s;
  s.Focus(2, 1);
  std::vector<Integer> cols, rows;
  s.G->SetOnClickColumnTitle([&](TObject*, Integer C) { cols.push_back(C); });
  s.G->SetOnClickRowTitle([&](TObject*, Integer R) { rows.push_back(R); });
  s.ClickOn(s.Top(), s.ColTitle(3));
  EXPECT_TRUE(SameArea(s.Sel(), {0, 3, 11, 3}));
  s.ClickOn(s.Top(), s.ColTitle(5), Qt::ShiftModifier);
  // The selection took the focus to its first column; Shift extends from it.
  EXPECT_TRUE(SameArea(s.Sel(), {0, 3, 11, 5}));
  EXPECT_EQ(s.At().second, 3);
  s.ClickOn(s.Left(), s.RowTitle(4));
  EXPECT_TRUE(SameArea(s.Sel(), {4, 0, 4, 5}));
  s.ClickOn(s.Left(), s.RowTitle(6), Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {4, 0, 6, 5}));
  // The corner belongs to the top strip's widget, left of the column titles.
  s.ClickOn(s.Top(), QPoint(5, 5));
  EXPECT_TRUE(SameArea(s.Sel(), {0, 0, 11, 5})) << "the corner";
  // Four title clicks and one corner click have happened by now. Shift clicks are reported like
  // plain ones, and the corner fires neither event.
  EXPECT_EQ(cols, (std::vector<Integer>{3, 5}));
  EXPECT_EQ(rows, (std::vector<Integer>{4, 6}));
  // A drag along the titles spans the columns passed.
  QTest::mousePress(s.Top(), Qt::LeftButton, Qt::NoModifier, s.ColTitle(1));
  QTest::mouseMove(s.Top(), s.ColTitle(2));
  QTest::mouseMove(s.Top(), s.ColTitle(3));
  QTest::mouseRelease(s.Top(), Qt::LeftButton, Qt::NoModifier, s.ColTitle(3));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {0, 1, 11, 3}));
}

TEST(StripMouseTest, ADraggedTitleMovesItsColumnBeforeOrAfterTheTarget) {
  struct Case {
    Integer Target;  // the title the dragged title's corner lands on
    bool LeftHalf;
    Integer Landing;  // where old column 1 ends up
  };
  // With target 4 and the left half, column 1 goes in front of column 4; columns 2 and 3 close up
  // to 1 and 2, so it lands at 3. The right half puts it behind column 4, which itself closes up
  // to 3, so it lands at 4. Target 1 is the column's own title and leaves it in place.
  const Case cases[] = {{4, true, 3}, {4, false, 4}, {1, true, 1}, {0, true, 0}};
  for (const Case& k : cases) {
    StripSheet s;
    SetOptions(*s.G, {kgoColMoving}, {});
    // Each column is tagged by a letter in row 0, so old column 1 can be found again by its "b".
    for (Integer c = 0; c < 6; ++c) NavCellAt(*s.G, 0, c)->SetText(String(1, char16_t(u'a' + c)));
    const TRect from = s.G->GetTopPanel()->TopCellRect(1);
    const TRect to = s.G->GetTopPanel()->TopCellRect(k.Target);
    const Integer landX = k.LeftHalf ? to.Left + 4 : to.Right - 4;
    const QPoint press = s.ColTitle(1);
    // The dragged title's left edge decides the landing, not the mouse, which holds the title by
    // its middle. The mouse therefore travels as far as that edge has to. With titles 60 pixels
    // wide, target 4 and the left half give 180 + 4 = 184 pixels.
    const QPoint release = press + QPoint(landX - from.Left, 0);
    QTest::mousePress(s.Top(), Qt::LeftButton, Qt::NoModifier, press);
    // The first short step goes the way of the drag. For target 1 the release is only 4 pixels to
    // the right of the press, so this step of 5 overshoots and the next one comes back.
    QTest::mouseMove(s.Top(), press + QPoint(release.x() > press.x() ? 5 : -5, 0));
    QTest::mouseMove(s.Top(), release);
    QTest::mouseRelease(s.Top(), Qt::LeftButton, Qt::NoModifier, release);
    s.Flush();
    EXPECT_EQ(GridAccess::StoredText(NavCellAt(*s.G, 0, k.Landing)), String(u"b")) << k.Target << k.LeftHalf;
    EXPECT_EQ(s.G->CheckInvariants(), "");
  }
}

TEST(StripMouseTest, ARowDraggedIntoTheUpperHalfOfTheNextStays) {
  StripSheet s;
  SetOptions(*s.G, {kgoRowMoving}, {});
  for (Integer r = 0; r < 6; ++r) NavCellAt(*s.G, r, 0)->SetText(String(1, char16_t(u'a' + r)));
  const QPoint press = s.RowTitle(2);
  // The row height in pixels. The dragged title's top edge counts: a move of 22 + 4 = 26 puts it 4
  // pixels into row 3, above the middle at 11, and 2 * 22 + 16 = 60 puts it 16 pixels into row 4,
  // below the middle.
  const int h = 22;
  // Into the upper half of row 3: nothing moves; into row 4's lower half:
  // row 2 lands at 4.
  for (auto [dy, landing] : {std::pair{h + 4, 2}, std::pair{2 * h + 16, 4}}) {
    QTest::mousePress(s.Left(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(s.Left(), press + QPoint(0, 4));
    QTest::mouseMove(s.Left(), press + QPoint(0, dy));
    QTest::mouseRelease(s.Left(), Qt::LeftButton, Qt::NoModifier, press + QPoint(0, dy));
    s.Flush();
    // Row 2 carries "c". The second pass presses at the same point, so it relies on the first pass
    // having left that row in place.
    EXPECT_EQ(GridAccess::StoredText(NavCellAt(*s.G, landing, 0)), String(u"c")) << dy;
  }
}

TEST(StripMouseTest, APressedTitleLooksPressedUntilReleased) {
  StripSheet s;
  // Without column selection the press changes only the look of the title, not the selection. The
  // focus in column 0 keeps column 2 an unfocused one, which the grey edge checked below depends
  // on.
  SetOptions(*s.G, {}, {kgoAutoSelectCol});
  s.Focus(3, 0);
  TInnerPanel* top = s.G->GetTopPanel();
  const TRect r = top->TopCellRect(2);
  // The title's left edge band, as painted now.
  auto edge = [&] {
    // Invalidating and then updating paints the strip at once, so the picture cannot be an older
    // one.
    InvalidateRect(top->GetHandle(), nullptr, 0);
    UpdateWindow(top->GetHandle());
    return GetWindowImage(top->GetHandle())->copy(r.Left - 1, r.Top, 3, r.Height());
  };
  const QImage before = edge();
  QTest::mousePress(s.Top(), Qt::LeftButton, Qt::NoModifier, s.ColTitle(2));
  s.Flush();
  EXPECT_TRUE(top->GetDowned());
  const QImage pressed = edge();
  EXPECT_NE(pressed, before) << "the pressed look";
  bool grey = false;
  // The band starts one pixel left of the title, so x = 1 is the title's own first pixel column.
  // The mask drops the alpha byte, and the two rows at either end are left out.
  for (int y = 2; y < pressed.height() - 2; ++y) grey = grey || (pressed.pixel(1, y) & 0xFFFFFF) == 0x808080;
  EXPECT_TRUE(grey) << "a column other than the focused one is edged in grey";
  QTest::mouseRelease(s.Top(), Qt::LeftButton, Qt::NoModifier, s.ColTitle(2));
  s.Flush();
  EXPECT_EQ(edge(), before);
}

// The strips as they show now, and as a repaint of their own shows them.
std::pair<QImage, QImage> StripNowAndRepainted(TInnerPanel* P) {
  // Pending messages and areas already marked for painting are handled first, and nothing more is
  // marked. A title the grid forgot to invalidate thus stays stale in the first picture and
  // differs from the second, which follows a full invalidation. The copies keep the second paint
  // from changing the first picture.
  ProcessMessages();
  UpdateWindow(P->GetHandle());
  const QImage now = GetWindowImage(P->GetHandle())->copy();
  InvalidateRect(P->GetHandle(), nullptr, 0);
  UpdateWindow(P->GetHandle());
  return {now, GetWindowImage(P->GetHandle())->copy()};
}

TEST(StripMouseTest, TheBoldTitlesFollowTheCurrentCellAtOnce) {
  struct Move {
    const char* Name;
    int Key;  // 0: a click on (5, 4)
    std::pair<Integer, Integer> To;
  };
  const Move moves[] = {{"Down", Qt::Key_Down, {3, 1}}, {"Right", Qt::Key_Right, {2, 2}}, {"click", 0, {5, 4}}};
  for (TGridType type : {gtGrid, gtExcel})
    for (bool editor : {false, true})
      for (const Move& m : moves) {
        // Each combination gets a new sheet, so every move starts from (2, 1) and no earlier move
        // has touched the strips.
        NavSheet s(12, 6, type);
        if (editor) SetOptions(*s.G, {kgoEditing, kgoAlwaysShowEditor}, {});
        for (Integer c = 0; c < 6; ++c) s.G->Columns(c)->GetTitle()->SetCaption(u"Title");
        s.Focus(2, 1);
        TInnerPanel* strips[] = {s.G->GetLeftPanel(), s.G->GetTopPanel()};
        QImage before[2];
        // The repainted picture is the baseline, so a stale strip before the move cannot pass for
        // a change.
        for (int i = 0; i < 2; ++i) before[i] = StripNowAndRepainted(strips[i]).second;
        if (m.Key) s.Key(m.Key);
        else s.Click(5, 4);
        ASSERT_EQ(s.At(), m.To) << m.Name;
        for (int i = 0; i < 2; ++i) {
          const auto [now, repainted] = StripNowAndRepainted(strips[i]);
          EXPECT_TRUE(now == repainted) << (i ? "column" : "row") << " titles after " << m.Name << ", type "
                                        << int(type) << (editor ? " with the editor" : "");
          // Index 0 is the row strip, which changes only when the row leaves 2; index 1 is the
          // column strip, which changes only when the column leaves 1. After Down to (3, 1) the
          // row titles must differ and the column titles must be identical.
          const bool moved = i == 0 ? m.To.first != 2 : m.To.second != 1;
          EXPECT_EQ(now == before[i], !moved) << (i ? "column" : "row") << " titles after " << m.Name;
        }
      }
}

TEST(StripMouseTest, TheBoldTitlesOfABoundGridFollowTheCurrentCellToo) {
  QTemporaryDir dir;
  {
    // The inner block ends the lives of the database handle and the query, while the connection
    // stays registered under its name, by which the dataset finds it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("strip_marks"));
    db.setDatabaseName(dir.filePath(QStringLiteral("m.db")));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(9))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (name) VALUES ('a'), ('b'), ('c'), ('d'), ('e'), ('f')")));
  }
  {
    TSqlDataSet ds;
    ds.SetConnectionName(u"strip_marks");
    ds.SetTableName(u"t");
    TDataSource src;
    src.SetDataSet(&ds);
    NavSheet s(6, 2, gtGrid);
    s.G->SetDataSource(&src);
    ds.Open();
    ASSERT_EQ(s.G->GetRows(), 6);
    for (Integer c = 0; c < 2; ++c) s.G->Columns(c)->GetTitle()->SetCaption(u"Title");
    s.Focus(2, 1);
    TInnerPanel* strips[] = {s.G->GetLeftPanel(), s.G->GetTopPanel()};
    for (int step = 0; step < 2; ++step) {
      QImage before[2];
      for (int i = 0; i < 2; ++i) before[i] = StripNowAndRepainted(strips[i]).second;
      if (step == 0) s.Key(Qt::Key_Down);
      else s.Click(5, 0);
      ASSERT_EQ(s.At(), step == 0 ? std::make_pair(3, 1) : std::make_pair(5, 0));
      for (int i = 0; i < 2; ++i) {
        const auto [now, repainted] = StripNowAndRepainted(strips[i]);
        EXPECT_TRUE(now == repainted) << (i ? "column" : "row") << " titles, step " << step;
        // The row changes in both steps, from 2 to 3 and then to 5, so the row strip must differ
        // each time. The column changes only with the click, from 1 to 0, so the column strip's
        // difference is required in step 1 alone.
        EXPECT_FALSE(now == before[i] && (i == 0 || step == 1)) << (i ? "column" : "row") << " titles, step " << step;
      }
    }
  }
  // Qt wants no open query or handle on a connection being removed, so this comes after the block
  // that destroys the sheet, the source and the dataset. The temporary directory goes last, when
  // the function returns.
  QSqlDatabase::removeDatabase(QStringLiteral("strip_marks"));
}

// A press on a strip past the last title is no title press: the grid takes
// it as a press beside its cells, which ends the typing in the cell (the
// text is kept) and changes neither the focus nor the selection.
TEST(StripMouseTest, APressPastTheLastTitleEndsTheEditor) {
  StripSheet s;
  SetOptions(*s.G, {kgoEditing}, {});
  s.Focus(2, 1);
  QTest::keyClicks(s.W(), "typed");
  s.Flush();
  ASSERT_TRUE(s.G->GetEditorMode());
  const TRect last = s.G->GetTopPanel()->TopCellRect(s.G->GetCols() - 1);
  // The click lands 30 pixels past the last title, so the strip must have that much free room to
  // receive it.
  ASSERT_LT(last.Right + 40, s.Top()->width());
  s.ClickOn(s.Top(), QPoint(last.Right + 30, (last.Top + last.Bottom) / 2));
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.G->GetCellText(2, 1), u"typed");
  EXPECT_EQ(s.At(), std::make_pair(2, 1));
  // All corners at -1 mean that no block is selected.
  EXPECT_TRUE(SameArea(s.Sel(), TCellArea{-1, -1, -1, -1}));
  EXPECT_NE(GridAccess::State(*s.G), gsSelecting) << "no drag is left running";
  s.Click(5, 3);
  EXPECT_EQ(s.At(), std::make_pair(5, 3));
  const TRect lastRow = s.G->GetLeftPanel()->LeftCellRect(s.G->GetRows() - 1);
  // The row strip is tried only when it has room below its last title; otherwise there is no such
  // point to click.
  if (lastRow.Bottom + 40 < s.Left()->height()) {
    s.Focus(3, 2);
    QTest::keyClicks(s.W(), "more");
    s.Flush();
    ASSERT_TRUE(s.G->GetEditorMode());
    s.ClickOn(s.Left(), QPoint((lastRow.Left + lastRow.Right) / 2, lastRow.Bottom + 30));
    EXPECT_FALSE(s.G->GetEditorMode());
    EXPECT_EQ(s.G->GetCellText(3, 2), u"more");
    EXPECT_EQ(s.At(), std::make_pair(3, 2));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

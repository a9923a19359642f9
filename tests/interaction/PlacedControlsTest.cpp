// Controls floating over the grid: a windowed control the application puts
// on the grid is adopted once and anchored where it stands, the grid's own
// windows never are, a name a component already has is refused, the header
// strips stay above floated controls, and closing the editor or a partial
// repaint repaints only what floats over the focused cell.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "content/chart/KelChart.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/InnerPanel.h"
#include "grid/interaction/MemoEditor.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/Messages.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "resources/ResourceStrings.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TInnerControl* UserHolder(TCustomKelGrid& g, Integer I) {
  return static_cast<TInnerControl*>(g.GetControlList()->Get(I));
}

TPoint PlacedCorner(TCustomKelGrid& g, Integer Row, Integer Col, Integer X = 0, Integer Y = 0) {
  const TRect r = g.GetCellRect(Row, Col);
  return TPoint{r.Left + X, r.Top + Y};
}

// Counts the paints a control's window gets, ahead of its own procedure.
// Goes before the control's holder does (it restores what it found).
class PaintCount {
 public:
  explicit PaintCount(TWinControl* C) : FControl(C), FOld(C->GetWindowProc()) {
    FControl->SetWindowProc([this](TMessage& M) {
      if (M.Msg == WM_PAINT) ++FPaints;
      FOld(M);
    });
  }
  ~PaintCount() { FControl->SetWindowProc(FOld); }
  PaintCount(const PaintCount&) = delete;
  PaintCount& operator=(const PaintCount&) = delete;
  int Paints() const { return FPaints; }
  void Reset() { FPaints = 0; }

 private:
  TWinControl* FControl;
  TWndMethod FOld;
  int FPaints = 0;
};

struct PlacedOnForm : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelGrid* Grid = new TKelGrid(Form);

  void SetUp() override {
    Form->SetBounds(40, 40, 640, 420);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 600, 380);
    Grid->SetGridType(gtExcel);
    Grid->SetRows(12);
    Grid->SetCols(6);
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // A plain windowed control of the form, Width x Height at P.
  TCustomControl* Dropped(const TPoint& P, Integer Width = 30, Integer Height = 20) {
    auto* c = new TCustomControl(Form);
    c->SetBounds(P.X, P.Y, Width, Height);
    return c;
  }
  TControl* Topmost(Integer Below = 0) { return Grid->GetControls(Grid->GetControlCount() - 1 - Below); }
};

TEST_F(PlacedOnForm, AControlPutOnTheGridIsAdoptedOnceAndAnchoredWhereItStands) {
  TCustomControl* button = Dropped(PlacedCorner(*Grid, 2, 1, 3, 4));
  button->SetParent(Grid);
  ASSERT_EQ(Grid->GetUserControlCount(), 1);
  EXPECT_EQ(Grid->FindUserControl(button), 0);
  EXPECT_EQ(UserHolder(*Grid, 0)->GetAnchor(), (TCellAnchor{2, 1, 3, 4}));
  // Adopted at run time it is fixed: no sizing edges for the mouse.
  EXPECT_TRUE(UserHolder(*Grid, 0)->GetFixPosSize());
  EXPECT_EQ((TPoint{button->GetLeft(), button->GetTop()}), PlacedCorner(*Grid, 2, 1, 3, 4));
  Grid->InsertRow(0, 1, false);
  EXPECT_EQ((TPoint{button->GetLeft(), button->GetTop()}), PlacedCorner(*Grid, 3, 1, 3, 4));

  // Placing it again, or a control the grid parents itself, makes one
  // holder each.
  Grid->InsertUserControl(button, 5, 2, false);
  TCustomControl* other = Dropped(TPoint{0, 0});
  Grid->InsertUserControl(other, 4, 2, false);
  EXPECT_EQ(Grid->GetUserControlCount(), 2);
  EXPECT_EQ(Grid->FindUserControl(other), 1);

  // Taken off the grid it leaves the list; put back it is adopted anew.
  button->SetParent(Form);
  EXPECT_EQ(Grid->FindUserControl(button), -1);
  button->SetParent(Grid);
  EXPECT_EQ(Grid->GetUserControlCount(), 2);
  EXPECT_GE(Grid->FindUserControl(button), 0);

  // Over no cell it keeps its place and has no anchor.
  TCustomControl* outside = Dropped(TPoint{-200, -200});
  outside->SetParent(Grid);
  ASSERT_GE(Grid->FindUserControl(outside), 0);
  EXPECT_EQ(UserHolder(*Grid, Grid->FindUserControl(outside))->GetAnchor().Row, -1);
  EXPECT_EQ((TPoint{outside->GetLeft(), outside->GetTop()}), (TPoint{-200, -200}));
}

TEST_F(PlacedOnForm, AdoptionAtDesignTimeLeavesTheControlMovableAndTheSheetDesignerAdoptsNothing) {
  Grid->SetDesigning(true);
  TCustomControl* button = Dropped(PlacedCorner(*Grid, 1, 1));
  button->SetParent(Grid);
  ASSERT_EQ(Grid->GetUserControlCount(), 1);
  EXPECT_FALSE(UserHolder(*Grid, 0)->GetFixPosSize());
  Grid->SetDesigning(false);

  // A grid whose sheet is being designed leaves dropped controls be.
  TKelGridTestAccess::Phase(*Grid).SetDesigning(true);
  Dropped(PlacedCorner(*Grid, 2, 2))->SetParent(Grid);
  TKelGridTestAccess::Phase(*Grid).SetDesigning(false);
  EXPECT_EQ(Grid->GetUserControlCount(), 1);
}

TEST_F(PlacedOnForm, TheGridsOwnWindowsAreNotAdopted) {
  // Editors, the fill-options button, objects and charts the grid parents.
  Grid->SetRow(1);
  Grid->SetCol(1);
  Grid->SetFocus();
  Grid->ShowEditor();
  ASSERT_NE(Grid->GetInplaceEditor(), nullptr);
  Grid->HideEditor();
  TInplaceMemo::Of(*Grid);
  TInplaceRichEdit::Of(*Grid);
  Grid->CreateCustomCopyPanel(1, 1);
  ASSERT_NE(Grid->GetCustomCopyButton(), nullptr);
  ASSERT_NE(Grid->InsertOleObject(3, 3, u"Object1", false), nullptr);
  ASSERT_NE(Grid->InsertChart(u"Chart1", 4, 4, false), nullptr);
  // A rich-text renderer the grid made, even when someone parents it here.
  TBaseRichEdit renderer(nullptr);
  renderer.SetSelfCreate(true);
  renderer.SetParent(Grid);
  EXPECT_EQ(Grid->GetUserControlCount(), 0);
  EXPECT_EQ(Grid->GetOleObjectCount(), 1);
  EXPECT_EQ(Grid->GetKelChartCount(), 1);
  renderer.SetParent(nullptr);

  // A grid on its own holds its size hint panel itself.
  TKelGrid alone;
  alone.CheckHintPanel();
  EXPECT_EQ(alone.GetUserControlCount(), 0);
}

TEST_F(PlacedOnForm, ANameAComponentUpTheOwnersHasIsRefusedWithTheMessage) {
  auto* taken = new TComponent(Form);
  taken->SetName(u"Button1");
  std::vector<TModalRequest> shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    shown.push_back(R);
    return IDOK;
  });
  EXPECT_EQ(Grid->InsertOleObject(1, 1, u"button1", false), nullptr);
  EXPECT_EQ(Grid->InsertChart(u"Button1", 1, 1, false), nullptr);
  EXPECT_EQ(Grid->InsertOleObjectByPos(5, 5, u"Button1", false), nullptr);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Text, u"名为 button1 的组件已经存在");
  EXPECT_EQ(shown[0].Caption, String(SErrorCaption));
  EXPECT_EQ(shown[0].Flags, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(shown[1].Text, u"名为 Button1 的组件已经存在");
  EXPECT_EQ(Grid->GetOleObjectCount(), 0);
  EXPECT_EQ(Grid->GetKelChartCount(), 0);
  EXPECT_TRUE(TCustomKelGrid::ValidateName(Grid, u"BUTTON1"));
  EXPECT_FALSE(TCustomKelGrid::ValidateName(Grid, u"Button2"));
  // Free names go through without a word.
  EXPECT_NE(Grid->InsertOleObject(1, 1, u"Button2", false), nullptr);
  EXPECT_EQ(shown.size(), 3u);
}

// An unfixed control answers its border to the mouse: a press there sizes
// it, a press inside with Ctrl held moves it, and where it lands it is
// anchored anew. A fixed one does neither.
TEST_F(PlacedOnForm, TheMouseSizesAndMovesAnUnfixedControlWhichAnchorsWhereItLands) {
  TCustomControl* c = Dropped(TPoint{0, 0}, 60, 30);
  Grid->InsertUserControl(c, 2, 1, false);
  ProcessMessages();
  QWidget* cw = GetWindowWidget(c->GetHandle());
  QWidget* gw = GetWindowWidget(Grid->GetHandle());
  ASSERT_NE(cw, nullptr);
  ASSERT_NE(gw, nullptr);
  const TPoint start = PlacedCorner(*Grid, 2, 1);
  ASSERT_EQ((TPoint{c->GetLeft(), c->GetTop()}), start);
  // Drag: press on the control at At, move and let go at To (grid client
  // coordinates).
  auto drag = [&](QPoint At, QPoint To, Qt::KeyboardModifiers Mods) {
    QTest::mousePress(cw, Qt::LeftButton, Mods, At);
    QTest::mouseMove(gw, To);
    QTest::mouseRelease(gw, Qt::LeftButton, Mods, To);
    ProcessMessages();
  };
  // The right edge, 20 pixels further right.
  drag(QPoint(58, 15), QPoint(start.X + 78, start.Y + 15), Qt::NoModifier);
  EXPECT_EQ(c->GetWidth(), 80);
  EXPECT_EQ(c->GetHeight(), 30);
  EXPECT_EQ((TPoint{c->GetLeft(), c->GetTop()}), start);
  // Ctrl inside: moved to 5, 6 into cell (4, 3), anchored there.
  const TPoint there = PlacedCorner(*Grid, 4, 3, 5, 6);
  drag(QPoint(10, 10), QPoint(there.X + 10, there.Y + 10), Qt::ControlModifier);
  EXPECT_EQ((TPoint{c->GetLeft(), c->GetTop()}), there);
  EXPECT_EQ(c->GetWidth(), 80) << "a move keeps the size";
  EXPECT_EQ(UserHolder(*Grid, 0)->GetAnchor(), (TCellAnchor{4, 3, 5, 6}));
  Grid->InsertRow(0, 1, false);
  EXPECT_EQ((TPoint{c->GetLeft(), c->GetTop()}), PlacedCorner(*Grid, 5, 3, 5, 6)) << "it follows its new cell";

  // Fixed: the border is the control's own.
  Grid->FixUserControl(c, true);
  const TPoint fixed{c->GetLeft(), c->GetTop()};
  drag(QPoint(78, 15), QPoint(fixed.X + 100, fixed.Y + 15), Qt::NoModifier);
  EXPECT_EQ(c->GetWidth(), 80);
  EXPECT_EQ((TPoint{c->GetLeft(), c->GetTop()}), fixed);
}

TEST_F(PlacedOnForm, TheHeaderStripsStayAboveAControlTheUserMovesOrPresses) {
  TInnerPanel* left = Grid->GetLeftPanel();
  TInnerPanel* top = Grid->GetTopPanel();
  TCustomControl* button = Dropped(PlacedCorner(*Grid, 2, 2));
  button->SetParent(Grid);
  // Inserting it brought the strips up.
  EXPECT_EQ(Topmost(), top);
  EXPECT_EQ(Topmost(1), left);

  button->BringToFront();
  ASSERT_EQ(Topmost(), button);
  const TPoint there = PlacedCorner(*Grid, 4, 3, 2, 2);
  button->SetBounds(there.X, there.Y, button->GetWidth(), button->GetHeight());
  EXPECT_EQ(UserHolder(*Grid, 0)->GetAnchor(), (TCellAnchor{4, 3, 2, 2}));
  EXPECT_EQ(Topmost(), top);
  EXPECT_EQ(Topmost(1), left);

  button->BringToFront();
  button->Perform(WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(Topmost(), top);
  EXPECT_EQ(Topmost(1), left);
}

TEST_F(PlacedOnForm, OnlyWhatFloatsOverTheFocusedCellRepaints) {
  Grid->SetRow(2);
  Grid->SetCol(2);
  ASSERT_EQ(Grid->GetCurrentRow(), 2);
  ASSERT_EQ(Grid->GetCurrentCol(), 2);
  TKelOleContainer* overOle = Grid->InsertOleObject(2, 2, u"", false);
  TKelOleContainer* farOle = Grid->InsertOleObject(8, 4, u"", false);
  TKelChart* overChart = Grid->InsertChart(u"", 2, 2, false);
  TKelChart* farChart = Grid->InsertChart(u"", 9, 0, false);
  ASSERT_TRUE(overOle && farOle && overChart && farChart);
  for (TWinControl* c : {static_cast<TWinControl*>(overOle), static_cast<TWinControl*>(farOle)})
    c->SetBounds(c->GetLeft(), c->GetTop(), 20, 10);
  for (TKelChart* k : {overChart, farChart}) {
    k->SetWidth(20);
    k->SetHeight(10);
  }
  // A user control reaching into the focused cell from the one left of it.
  const TRect focused = Grid->CellRect(2, 2);
  TCustomControl* overUser = Dropped(TPoint{focused.Left - 10, focused.Top});
  overUser->SetParent(Grid);
  TCustomControl* farUser = Dropped(PlacedCorner(*Grid, 6, 0));
  farUser->SetParent(Grid);
  ASSERT_EQ(Grid->GetUserControlCount(), 2);

  PaintCount oleOver(overOle), oleFar(farOle), chartOver(overChart->GetChart()), chartFar(farChart->GetChart()),
      userOver(overUser), userFar(farUser);
  PaintCount* all[] = {&oleOver, &oleFar, &chartOver, &chartFar, &userOver, &userFar};
  auto reset = [&] {
    ProcessMessages();
    for (PaintCount* p : all) p->Reset();
  };

  reset();
  Grid->UpdateOle();
  EXPECT_EQ(oleOver.Paints(), 1);
  EXPECT_EQ(oleFar.Paints() + chartOver.Paints() + userOver.Paints(), 0);

  reset();
  Grid->UpdateUserControl();
  EXPECT_EQ(userOver.Paints(), 1);
  EXPECT_EQ(chartOver.Paints(), 1);
  EXPECT_EQ(userFar.Paints() + chartFar.Paints() + oleOver.Paints(), 0);

  reset();
  Grid->UpdateChart();
  EXPECT_EQ(chartOver.Paints(), 1);
  EXPECT_EQ(chartFar.Paints() + userOver.Paints() + oleOver.Paints(), 0);

  // Closing the editor and a batch that repaints part of the grid repaint
  // what floats over the focused cell, and nothing else.
  Grid->SetFocus();
  Grid->ShowEditor();
  ASSERT_TRUE(Grid->GetEditorMode());
  reset();
  Grid->HideEditor();
  EXPECT_GE(oleOver.Paints(), 1);
  EXPECT_GE(chartOver.Paints(), 1);
  EXPECT_GE(userOver.Paints(), 1);
  EXPECT_EQ(oleFar.Paints() + chartFar.Paints() + userFar.Paints(), 0);

  reset();
  Grid->BeginUpdate();
  Grid->EndUpdate(focused);
  EXPECT_GE(oleOver.Paints(), 1);
  EXPECT_GE(chartOver.Paints(), 1);
  EXPECT_GE(userOver.Paints(), 1);
  EXPECT_EQ(oleFar.Paints() + chartFar.Paints() + userFar.Paints(), 0);
}

// An application's adapter is handed the embedded object when it is set and
// let go when another is set or the object goes; a double click on an
// empty object offers the insert dialog, not the object's own double click.
TEST_F(PlacedOnForm, AnEmbeddedObjectsAdapterAndItsDoubleClick) {
  struct Adapter : IOleAdapter {
    std::vector<std::string>* Log;
    explicit Adapter(std::vector<std::string>* L) : Log(L) {}
    void Attach(TKelOleContainer* C) override { Log->push_back(C ? "attach" : "attach nothing"); }
    void Detach() override { Log->push_back("detach"); }
  };
  std::vector<std::string> log;
  TKelOleContainer* ole = Grid->InsertOleObject(2, 2, u"", false);
  ASSERT_NE(ole, nullptr);
  ole->SetOleAdapter(std::make_shared<Adapter>(&log));
  ole->SetOleAdapter(std::make_shared<Adapter>(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"attach", "detach", "attach"}));
  int doubles = 0;
  ole->SetOnDblClick([&](TObject*) { ++doubles; });
  ole->SetVisible(true);
  ProcessMessages();
  QTest::mouseDClick(GetWindowWidget(ole->GetHandle()), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ProcessMessages();
  EXPECT_EQ(doubles, 0) << "an empty object has nothing to activate";
  EXPECT_EQ(ole->GetState(), osEmpty);
  Grid->DeleteOleObject(0);
  EXPECT_EQ(log.back(), "detach");
}

TEST_F(PlacedOnForm, AControlOrChartPutOnTheShownGridTakesTheFocus) {
  Grid->SetFocus();
  ProcessMessages();
  TCustomControl* c = Dropped(PlacedCorner(*Grid, 1, 1));
  Grid->InsertUserControl(c, 1, 1, true);
  ProcessMessages();
  EXPECT_TRUE(c->Focused());
  TKelChart* chart = Grid->InsertChart(u"", 3, 2, true);
  ASSERT_NE(chart, nullptr);
  ProcessMessages();
  EXPECT_TRUE(chart->GetChart()->Focused());
  // A hidden form lets nothing take the focus.
  Form->Hide();
  TCustomControl* hidden = Dropped(PlacedCorner(*Grid, 5, 1));
  Grid->InsertUserControl(hidden, 5, 1, true);
  EXPECT_FALSE(hidden->Focused());
  EXPECT_EQ(Grid->FindUserControl(hidden), 1);
}

// A chart that comes with a loaded file is no control the user just put
// there: the keys stay with the grid the user was typing in.
TEST_F(PlacedOnForm, AChartLoadedWithAFileLeavesTheFocusWithTheGrid) {
  {
    TKelGrid source(nullptr);
    source.SetRows(12);
    source.SetCols(6);
    ASSERT_NE(source.InsertChart(u"", 3, 2, true), nullptr);
    TMemoryStream file;
    source.SaveToStream(&file);
    file.SetPosition(0);
    Grid->SetFocus();
    ProcessMessages();
    Grid->LoadFromStream(&file);
  }
  ProcessMessages();
  ASSERT_EQ(Grid->GetChartList()->GetCount(), 1);
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(PlacedOnForm, AnEmptyContainerPlacedAsAControlAsksForAnObjectOnADoubleClick) {
  auto* ole = new TCustomOleContainer(Form);
  ole->SetBounds(0, 0, 40, 30);
  Grid->InsertUserControl(ole, 2, 2, true);
  ASSERT_EQ(Grid->FindUserControl(ole), 0);
  int doubles = 0;
  ole->SetOnDblClick([&](TObject*) { ++doubles; });
  std::vector<TModalRequest> shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    shown.push_back(R);
    return IDOK;
  });
  ProcessMessages();
  QTest::mouseDClick(GetWindowWidget(ole->GetHandle()), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ProcessMessages();
  ASSERT_EQ(shown.size(), 1u) << "the object dialog was asked for";
  EXPECT_NE(shown[0].Text.find(u"not supported on this platform"), String::npos);
  EXPECT_EQ(doubles, 0) << "the double click stops at the dialog";
  EXPECT_EQ(ole->GetState(), osEmpty);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

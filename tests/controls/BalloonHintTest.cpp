// The balloon hint: measuring, placing, the balloon's shape and colours,
// and the timed wait driven by Qt input events.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/BalloonHint.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A hint window whose work area is fixed, so placements do not depend on
// the screen the tests run on.
struct TestHint : TLumiHint {
  TRect Area = Rect(0, 0, 1000, 800);
  using TLumiHint::TLumiHint;
  TRect GetWorkArea() override { return Area; }
};

// A control that records the keys it gets.
struct KeyTarget : TCustomControl {
  std::vector<Word> Keys;
  explicit KeyTarget(TComponent* o) : TCustomControl(o) { SetTabStop(true); }
  void KeyDown(Word& k, TShiftState s) override {
    Keys.push_back(k);
    TCustomControl::KeyDown(k, s);
  }
};

struct BalloonHint : ::testing::Test {
  TestHint* Hint = new TestHint(nullptr);
  ~BalloonHint() override {
    delete Hint;
    ProcessMessages();
  }
  TRect WindowRect() {
    TRect r;
    GetWindowRect(Hint->GetHandle(), &r);
    return r;
  }
};

TEST_F(BalloonHint, MeasuredSizesHaveTheirFloorsAndMargins) {
  TBitmap b;
  b.SetSize(10, 10);
  TCanvas* c = b.GetCanvas();
  const Integer lh = c->TextHeight(u"x"), lw = c->TextWidth(u"a line");
  struct Case {
    String Text;
    Integer GW, GH;
    bool Balloon;
    TRect Expected;
  };
  const Case cases[] = {
      {u"", 0, 0, true, Rect(0, 0, 50, 35)},
      {u"", 0, 0, false, Rect(0, 0, 12, 8)},
      {u"a line", 0, 0, false, Rect(0, 0, lw + 12, lh + 8)},
      {u"a line\r\na line", 0, 0, true, Rect(0, 0, std::max(lw + 12, 50), std::max(2 * lh + 18, 35))},
      // A picture widens the first line by its width and 6, and adds a gap
      // once the text reaches its height.
      {u"a line", 20, 18, false, Rect(0, 0, lw + 26 + 12, std::max(lh, 18) + 8)},
      {u"a line\r\na line", 20, 18, false, Rect(0, 0, lw + 26 + 12, std::max(2 * lh + 6, 18) + 8)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TLumiHint::MeasureHintText(c, k.Text, k.GW, k.GH, k.Balloon), k.Expected) << StringToUtf8(k.Text);
}

TEST_F(BalloonHint, DirectionAndPlacement) {
  struct Case {
    TPoint P;
    bool Balloon;
    THintDirection Expected;
  };
  Hint->SetDirection(hdDownRight);
  const Case cases[] = {
      {{500, 400}, true, hdDownRight},  // room everywhere: the preferred one
      {{500, 780}, true, hdUpRight},    // no room below
      // No room on the right: the preferred one does not fit, and then
      // above wins whenever it has room.
      {{990, 400}, true, hdUpLeft},
      {{990, 780}, false, hdUpLeft},
  };
  for (const Case& k : cases) EXPECT_EQ(Hint->GetHintDirection(Hint->Area, 100, 40, k.P, k.Balloon), k.Expected);
  // Neither above nor below has room: below.
  Hint->Area = Rect(0, 0, 1000, 60);
  EXPECT_EQ(Hint->GetHintDirection(Hint->Area, 100, 40, TPoint{500, 30}, true), hdDownRight);
  Hint->Area = Rect(0, 0, 1000, 800);

  auto p = Hint->PlaceHint(100, 40, TPoint{500, 400}, true, 20);
  EXPECT_EQ(p.Direction, hdDownRight);
  EXPECT_EQ(p.Rect, Rect(484, 430, 584, 470));
  EXPECT_EQ(p.Window, Rect(484, 414, 584, 470));
  EXPECT_EQ(p.P2, (TPoint{500, 414}));  // the tip right under the point
  p = Hint->PlaceHint(100, 40, TPoint{500, 780}, true, 20);
  EXPECT_EQ(p.Direction, hdUpRight);
  EXPECT_EQ(p.Rect, Rect(475, 714, 575, 754));
  EXPECT_EQ(p.Window, Rect(475, 714, 575, 770));
  EXPECT_EQ(p.P2, (TPoint{491, 770}));
  p = Hint->PlaceHint(100, 40, TPoint{500, 400}, false, 20);
  EXPECT_EQ(p.Rect, Rect(500, 420, 600, 460));
  EXPECT_EQ(p.Window, p.Rect);
}

TEST_F(BalloonHint, TheComponentOfTheMainFormStylesTheHint) {
  TForm main(nullptr);
  TCustomForm* oldMain = Application->GetMainForm();
  Application->SetMainForm(&main);
  auto* kh = new TKelHint(&main);
  kh->SetHintStyle(hsAuto);
  kh->SetTitle(u"标题");
  kh->SetDirection(hdUpLeft);
  EXPECT_EQ(Hint->FindKelHint(), kh);
  // hsAuto looks at the hint text alone, not at the title line.
  Hint->ActivateHintPos(u"一行", TPoint{500, 400}, 0);
  EXPECT_EQ(Hint->GetCaption(), u"标题\r\n一行");
  TRect one = WindowRect();
  EXPECT_LT(one.Right, 500);  // the component's hdUpLeft
  EXPECT_LT(one.Bottom, 400);
  TRect measured =
      TLumiHint::MeasureHintText(Hint->GetImage()->GetCanvas(), Hint->GetCaption(), 0, 0, /*Balloon=*/false);
  EXPECT_EQ(one.Height(), measured.Height());  // a rectangle: no pointer
  Hint->ActivateHintPos(u"两\r\n行", TPoint{500, 400}, 0);
  measured = TLumiHint::MeasureHintText(Hint->GetImage()->GetCanvas(), Hint->GetCaption(), 0, 0, true);
  EXPECT_EQ(WindowRect().Height(), measured.Height() + 16);  // a balloon with its pointer
  // After SetDirection the component's direction no longer counts.
  Hint->SetDirection(hdDownRight);
  Hint->ActivateHintPos(u"一行", TPoint{500, 400}, 0);
  EXPECT_GE(WindowRect().Left, 500);
  EXPECT_GT(WindowRect().Top, 400);
  // OnMeasureRect may widen the hint; the placement follows.
  kh->SetOnMeasureRect([](TKelHint*, TRect& R, const String&) { R.Right = R.Left + 300; });
  Hint->ActivateHintPos(u"一行", TPoint{500, 400}, 0);
  EXPECT_EQ(WindowRect().Width(), 300);
  Application->SetMainForm(oldMain);
}

TEST_F(BalloonHint, BalloonShapeColoursAndKey) {
  Hint->SetHintStyle(hsLumiHint);
  TForm main(nullptr);
  TCustomForm* oldMain = Application->GetMainForm();
  Application->SetMainForm(&main);
  auto* kh = new TKelHint(&main);
  kh->SetHintStyle(hsLumiHint);
  kh->SetBackColor(static_cast<TColor>(RGB(200, 230, 255)));
  kh->SetBorderColor(static_cast<TColor>(RGB(255, 10, 254)));
  Hint->SetDirection(hdDownRight);
  Hint->ActivateHintPos(u"气球提示\r\n第二行", TPoint{300, 300}, 0);
  const QImage img = Hint->GetImage()->GetImage();
  const TRect wr = WindowRect();
  EXPECT_EQ(img.width(), wr.Width());
  EXPECT_EQ(img.height(), wr.Height() + 1);
  // The key: the border colour plus 1, 2, 3 per channel, wrapping.
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, qRgb(0, 12, 1) & 0xFFFFFFu);
  // The region: the corners and the last row are out, the middle and the
  // pointer's tip (16 pixels right of the left edge, on the top row) in.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(Hint->GetHandle(), rgn), 0);
  QRegion q;
  ASSERT_TRUE(GetQRegion(rgn, &q));
  DeleteObject(rgn);
  const int w = img.width(), h = img.height() - 1;
  EXPECT_FALSE(q.contains(QPoint(0, 16)));
  EXPECT_FALSE(q.contains(QPoint(w - 1, h - 1)));
  EXPECT_FALSE(q.contains(QPoint(w / 2, h)));
  EXPECT_TRUE(q.contains(QPoint(w / 2, 16 + (h - 16) / 2)));
  EXPECT_TRUE(q.contains(QPoint(16, 1)));
  EXPECT_FALSE(q.contains(QPoint(40, 2)));  // beside the pointer: outside
  // Inside the balloon: the back colour; its edge: the border colour, open
  // where the pointer joins it.
  EXPECT_EQ(img.pixel(w / 2, h - 8) & 0xFFFFFF, qRgb(200, 230, 255) & 0xFFFFFFu);
  EXPECT_EQ(img.pixel(w / 2, h - 1) & 0xFFFFFF, qRgb(255, 10, 254) & 0xFFFFFFu);
  EXPECT_EQ(img.pixel(24, 16) & 0xFFFFFF, qRgb(200, 230, 255) & 0xFFFFFFu);
  // The window shows the picture.
  ProcessMessages();
  const QImage* shown = GetWindowImage(Hint->GetHandle());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pixel(w / 2, h - 8) & 0xFFFFFF, qRgb(200, 230, 255) & 0xFFFFFFu);
  Application->SetMainForm(oldMain);
}

TEST_F(BalloonHint, RectangleHasALightTopLeftEdgeAndIsKeptInTheWorkArea) {
  Hint->SetHintStyle(hsNormal);
  Hint->SetDirection(hdDownRight);
  Hint->ActivateHintPos(u"edge", TPoint{995, 795}, 0);
  const QImage img = Hint->GetImage()->GetImage();
  EXPECT_EQ(img.pixel(0, 5) & 0xFFFFFF, qRgb(212, 208, 200) & 0xFFFFFFu);
  EXPECT_EQ(img.pixel(img.width() - 1, 5) & 0xFFFFFF, 0u);  // the black border
  TRect wr = WindowRect();
  EXPECT_LE(wr.Right, 1000);
  EXPECT_LE(wr.Bottom, 800);
  // The whole rectangle is visible.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(Hint->GetHandle(), rgn);
  TRect box;
  GetRgnBox(rgn, &box);
  DeleteObject(rgn);
  EXPECT_EQ(box, Rect(0, 0, wr.Width(), wr.Height()));
}

TEST_F(BalloonHint, PictureBesideTheFirstLinesAndOwnerDrawing) {
  TForm main(nullptr);
  TCustomForm* oldMain = Application->GetMainForm();
  Application->SetMainForm(&main);
  auto* kh = new TKelHint(&main);
  kh->SetHintStyle(hsNormal);
  // A 20 x 18 picture: its corner colour (white) becomes transparent, the
  // blue block inside is drawn.
  TBitmap pic;
  pic.SetSize(20, 18);
  pic.GetCanvas()->GetBrush()->SetColor(clWhite);
  pic.GetCanvas()->FillRect(Rect(0, 0, 20, 18));
  pic.GetCanvas()->GetBrush()->SetColor(clBlue);
  pic.GetCanvas()->FillRect(Rect(4, 4, 16, 14));
  kh->SetGraphic(&pic);
  EXPECT_TRUE(kh->GetGraphic()->GetTransparent());
  Hint->SetDirection(hdDownRight);
  Hint->ActivateHintPos(u"一\r\n二\r\n三\r\n四", TPoint{300, 300}, 0);
  QImage img = Hint->GetImage()->GetImage();
  // The picture at 6, 6 inside the rectangle: blue from 10, 10.
  EXPECT_EQ(img.pixel(12, 12) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFFu);
  EXPECT_NE(img.pixel(7, 7) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFFu);  // transparent: the back colour
  // The first line starts right of the picture; a line below it starts at
  // the left margin.
  auto firstInk = [&](int top, int bottom) {
    for (int x = 1; x < img.width() - 1; ++x)
      for (int y = top; y < bottom; ++y)
        if (QColor(img.pixel(x, y)).value() < 80) return x;  // text ink, not the blue picture
    return -1;
  };
  EXPECT_GE(firstInk(6, 18), 6 + 20 + 6);
  EXPECT_LT(firstInk(img.height() - 16, img.height() - 4), 6 + 20);

  // Owner drawing replaces the text; OnBeforeHint sees the same rectangle.
  TRect before, drawn;
  String caption;
  kh->SetOnBeforeHint([&](TKelHint*, TRect R, const String&) { before = R; });
  kh->SetOnOwnerDraw([&](TKelHint* K, TCanvas*, TRect R, const String& T) {
    EXPECT_EQ(K, kh);
    drawn = R;
    caption = T;
  });
  kh->SetTitle(u"T");
  Hint->ActivateHintPos(u"x", TPoint{300, 300}, 0);
  EXPECT_EQ(caption, u"T\r\nx");
  EXPECT_EQ(before, drawn);
  EXPECT_EQ(drawn.Left, 0);
  Application->SetMainForm(oldMain);
}

// ---------------------------------------------------------------- the wait

struct WaitFixture : BalloonHint {
  TForm* Form = new TForm(nullptr);
  KeyTarget* Left = new KeyTarget(Form);
  KeyTarget* Right = new KeyTarget(Form);
  int Cancels = 0;
  void SetUp() override {
    Form->SetBounds(100, 100, 400, 200);
    Left->SetParent(Form);
    Left->SetBounds(0, 0, 200, 200);
    Right->SetParent(Form);
    Right->SetBounds(200, 0, 200, 200);
    Form->Show();
    ProcessMessages();
    Hint->SetOnCancelHint([this](TObject* S) {
      EXPECT_EQ(S, Hint);
      ++Cancels;
    });
  }
  ~WaitFixture() override {
    delete Form;
    ProcessMessages();
  }
  TPoint ScreenOf(TControl* C, Integer X, Integer Y) { return C->ClientToScreen(TPoint{X, Y}); }
  void MoveTo(TWinControl* C, Integer X, Integer Y) {
    QWidget* w = GetWindowWidget(C->GetHandle());
    QPoint p(X, Y);
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  void Show(Integer Pause) {
    Hint->ActivateHintPos(u"提示", ScreenOf(Left, 50, 50), Pause);
    ProcessMessages();
  }
  bool Visible() { return IsWindowVisible(Hint->GetHandle()) != 0; }
};

TEST_F(WaitFixture, AKeyEndsTheWaitAndStillReachesItsTarget) {
  Left->SetFocus();
  Show(10000);
  ASSERT_TRUE(Hint->IsWaiting());
  ASSERT_TRUE(Visible());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(GetWindowWidget(Left->GetHandle()), &key);
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Cancels, 1);
  EXPECT_EQ(Left->Keys, std::vector<Word>{'A'});
}

TEST_F(WaitFixture, TheMouseWithinTheControlKeepsTheHintOntoAnotherEndsIt) {
  Show(10000);
  MoveTo(Left, 60, 70);
  EXPECT_TRUE(Hint->IsWaiting());
  MoveTo(Right, 10, 10);
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Cancels, 1);
}

TEST_F(WaitFixture, TheTimeOutHidesAndAnUntimedHintWaitsForNothing) {
  Show(30);
  QElapsedTimer t;
  t.start();
  while (Hint->IsWaiting() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Cancels, 1);
  Show(0);
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_TRUE(Visible());
  MoveTo(Right, 10, 10);
  EXPECT_TRUE(Visible());
  Hint->CancelHint();
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Cancels, 1);  // no wait was running
}

TEST_F(WaitFixture, CancelHintEndsTheWaitAndWaitsNeverStack) {
  Show(10000);
  Show(10000);  // replaces the first wait
  EXPECT_TRUE(Hint->IsWaiting());
  EXPECT_EQ(Cancels, 0);
  Hint->CancelHint();
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_EQ(Cancels, 1);
  // Nothing of the wait is left: a key now changes nothing.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QCoreApplication::sendEvent(GetWindowWidget(Left->GetHandle()), &key);
  EXPECT_EQ(Cancels, 1);
  // An untimed hint shown over a waiting one ends that wait quietly.
  Show(10000);
  Show(0);
  EXPECT_FALSE(Hint->IsWaiting());
  EXPECT_TRUE(Visible());
}

TEST_F(WaitFixture, AQuitDuringTheWaitKeepsTheApplicationsExitCode) {
  QTimer::singleShot(0, [this] { Show(10000); });
  QTimer::singleShot(5, [this] {
    EXPECT_TRUE(Hint->IsWaiting());
    QCoreApplication::exit(7);
  });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_TRUE(Hint->IsWaiting());
  Hint->CancelHint();
  EXPECT_EQ(Cancels, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

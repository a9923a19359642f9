// Controls on their windows: bounds and visibility reach the host widget,
// painting runs on WM_PAINT with a clipped canvas, input reaches the
// handlers in order.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlHost.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "tests/common/StoreShown.h"
#include "tests/common/TabKey.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A custom control that records what reaches it.
struct Recording : TCustomControl {
  std::vector<std::string> Log;
  std::vector<TRect> PaintClips;
  TColor Fill = clRed;
  explicit Recording(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  TControlCanvas* ControlCanvas() { return FCanvas.get(); }
  void Paint() override {
    PaintClips.push_back(GetCanvas()->GetClipRect());
    GetCanvas()->GetBrush()->SetColor(Fill);
    GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
  }
  void MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                  ((s & ssDouble) ? " dbl" : ""));
    TCustomControl::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState, Integer x, Integer y) override {
    Log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void Click() override { Log.push_back("click"); }
  void KeyDown(Word& k, TShiftState s) override {
    Log.push_back("keydown " + std::to_string(k) + ((s & ssShift) ? " shift" : ""));
    TCustomControl::KeyDown(k, s);
  }
  void KeyPress(Char& k) override {
    Log.push_back(std::string("keypress ") + static_cast<char>(k));
    TCustomControl::KeyPress(k);
  }
  void KeyUp(Word& k, TShiftState) override { Log.push_back("keyup " + std::to_string(k)); }
};

QRgb Px(TWinControl* c, int x, int y) { return GetWindowImage(c->GetHandle())->pixel(x, y) & 0xFFFFFF; }

void SendMouse(TWinControl* c, QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
  QWidget* w = GetWindowWidget(c->GetHandle());
  QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, bs, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void SendKey(TWinControl* c, QEvent::Type t, int key, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent e(t, key, m, text);
  QCoreApplication::sendEvent(GetWindowWidget(c->GetHandle()), &e);
}

struct FormFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  Recording* Ctl = new Recording(Form);
  void SetUp() override {
    Form->SetBounds(50, 50, 300, 200);
    Ctl->SetParent(Form);
    Ctl->SetBounds(10, 20, 120, 80);
  }
  void TearDown() override {
    delete Form;  // frees the control it parents
    ProcessMessages();
  }
};

TEST_F(FormFixture, BoundsAndVisibilityReachTheHostWidget) {
  Form->Show();
  QWidget* host = Ctl->GetHostWidget();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->geometry(), QRect(10, 20, 120, 80));
  EXPECT_TRUE(host->isVisible());
  Ctl->SetBounds(5, 6, 70, 40);
  EXPECT_EQ(host->geometry(), QRect(5, 6, 70, 40));
  EXPECT_EQ(Ctl->GetClientRect(), Rect(0, 0, 70, 40));
  Ctl->SetVisible(false);
  EXPECT_FALSE(host->isVisible());
  EXPECT_FALSE(IsWindowVisible(Ctl->GetHandle()));
  Ctl->SetVisible(true);
  EXPECT_TRUE(host->isVisible());
  // A window moved from outside brings the control's bounds along.
  MoveWindow(Ctl->GetHandle(), 1, 2, 30, 30, 1);
  EXPECT_EQ(Ctl->GetBoundsRect(), Bounds(1, 2, 30, 30));
  // A control made before its parent has a window gets one with the parent.
  auto* late = new Recording(Form);
  late->SetBounds(200, 10, 20, 20);
  late->SetParent(Form);
  ASSERT_TRUE(late->HandleAllocated());
  EXPECT_EQ(GetParent(late->GetHandle()), Form->GetHandle());
}

TEST_F(FormFixture, PaintRunsOnWmPaintWithTheCanvasClippedToTheUpdateRegion) {
  Form->Show();
  ProcessMessages();
  ASSERT_FALSE(Ctl->PaintClips.empty());
  EXPECT_EQ(Ctl->PaintClips.back(), Rect(0, 0, 120, 80));
  EXPECT_EQ(Px(Ctl, 60, 40), 0xFF0000u);  // clRed as QRgb
  Ctl->PaintClips.clear();
  Ctl->Fill = clBlue;
  TRect part = Rect(10, 10, 30, 25);
  InvalidateRect(Ctl->GetHandle(), &part, 0);
  ProcessMessages();
  ASSERT_EQ(Ctl->PaintClips.size(), 1u);
  EXPECT_EQ(Ctl->PaintClips[0], part);
  EXPECT_EQ(Px(Ctl, 15, 15), 0x0000FFu);
  EXPECT_EQ(Px(Ctl, 50, 50), 0xFF0000u);  // outside the region: untouched
  // Canvas drawing outside painting lands in the window straight away.
  Ctl->GetCanvas()->GetBrush()->SetColor(clLime);
  Ctl->GetCanvas()->FillRect(Rect(100, 60, 110, 70));
  EXPECT_EQ(Px(Ctl, 105, 65), 0x00FF00u);
}

// Drawing while the canvas's presenting is held asks the window for
// nothing; the last release asks for the part drawn at once, so one delivery
// of the posted events puts it on the screen. A DC given back while held is
// shown by its release. (Taking a new DC queues a showing of its own, as any
// DC taken outside painting does: the canvas takes its DC before the hold.)
TEST_F(FormFixture, HeldCanvasDrawingIsShownOnceAtTheLastRelease) {
  Form->Show();
  for (int i = 0; i < 4; ++i) ProcessMessages();
  QWidget* client = GetWindowWidget(Ctl->GetHandle());
  ASSERT_NE(client, nullptr);
  TControlCanvas* canvas = Ctl->ControlCanvas();
  canvas->GetBrush()->SetColor(clLime);
  canvas->FillRect(Rect(0, 0, 1, 1));
  for (int i = 0; i < 4; ++i) ProcessMessages();
  {
    TStoreShown shown(client);
    ASSERT_TRUE(shown.Watching());
    {
      TPresentOnce outer(canvas);
      canvas->FillRect(Rect(10, 10, 20, 20));
      {
        TPresentOnce inner(canvas);
        canvas->FillRect(Rect(40, 30, 50, 35));
      }
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents();
      EXPECT_TRUE(shown.Take().isEmpty());
      shown.Mark();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown.Take(), QRegion(10, 10, 40, 25));
  }
  EXPECT_EQ(Px(Ctl, 45, 32), 0x00FF00u);

  canvas->FillRect(Rect(0, 0, 1, 1));
  for (int i = 0; i < 4; ++i) ProcessMessages();
  TStoreShown shown(client);
  {
    TPresentOnce held(canvas);
    canvas->FillRect(Rect(60, 50, 70, 60));
    canvas->FreeHandle();
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(shown.Take(), QRegion(60, 50, 10, 10));
}

// The pixel of the window's backing store under a point of the control's
// client area: what the platform puts on the screen, not the control's image.
QRgb StorePx(TWinControl* c, int x, int y) {
  QWidget* client = GetWindowWidget(c->GetHandle());
  QBackingStore* store = client ? client->backingStore() : nullptr;
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return 0xDEADBEEF;
  const QPoint p = client->mapTo(client->window(), QPoint(x, y));
  return static_cast<QImage*>(device)->pixel(p) & 0xFFFFFF;
}

// Counts the messages Qt writes as warnings while it lives.
struct TQtWarnings {
  static inline int Count = 0;
  QtMessageHandler Previous;
  TQtWarnings() : Previous(qInstallMessageHandler(&Handle)) { Count = 0; }
  ~TQtWarnings() { qInstallMessageHandler(Previous); }
  static void Handle(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtDebugMsg && type != QtInfoMsg) ++Count;
  }
};

// The last release puts what was drawn into the window's backing store
// before it returns, with no event delivered. Inside the painting of another
// widget of the same window (its painter on the backing store) it waits for
// the next delivery instead, and Qt has nothing to warn about.
TEST_F(FormFixture, HeldCanvasDrawingReachesTheBackingStoreAtTheReleaseUnlessTheWindowPaints) {
  Form->Show();
  for (int i = 0; i < 4; ++i) ProcessMessages();
  QWidget* client = GetWindowWidget(Ctl->GetHandle());
  ASSERT_NE(client, nullptr);
  TControlCanvas* canvas = Ctl->ControlCanvas();
  canvas->GetBrush()->SetColor(clLime);
  canvas->FillRect(Rect(0, 0, 1, 1));
  for (int i = 0; i < 4; ++i) ProcessMessages();
  ASSERT_EQ(StorePx(Ctl, 30, 30), 0xFF0000u);

  TQtWarnings warnings;
  {
    TPresentOnce held(canvas);
    canvas->FillRect(Rect(25, 25, 35, 35));
    EXPECT_EQ(StorePx(Ctl, 30, 30), 0xFF0000u);
  }
  EXPECT_EQ(StorePx(Ctl, 30, 30), 0x00FF00u);
  EXPECT_EQ(StorePx(Ctl, 40, 30), 0xFF0000u);  // only the drawn part

  // A widget of the form's window draws through the held canvas while it
  // paints with a painter of its own.
  struct TSibling : QWidget {
    TControlCanvas* Canvas = nullptr;
    bool Drew = false;
    using QWidget::QWidget;
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), Qt::gray);
      if (Drew) return;
      Drew = true;
      TPresentOnce held(Canvas);
      Canvas->GetBrush()->SetColor(clBlue);
      Canvas->FillRect(Rect(60, 40, 70, 50));
    }
  } sibling(client->window());
  sibling.Canvas = canvas;
  sibling.setGeometry(250, 150, 20, 20);
  sibling.show();
  sibling.repaint();
  EXPECT_TRUE(sibling.Drew);
  EXPECT_EQ(StorePx(Ctl, 65, 45), 0xFF0000u);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(StorePx(Ctl, 65, 45), 0x0000FFu);
  EXPECT_EQ(Px(Ctl, 65, 45), 0x0000FFu);
  EXPECT_EQ(TQtWarnings::Count, 0);
}

TEST_F(FormFixture, MouseAndKeysReachTheHandlersInOrder) {
  Form->Show();
  ProcessMessages();
  SendMouse(Ctl, QEvent::MouseButtonPress, QPoint(7, 9), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(GetCapture(), Ctl->GetHandle());  // the control holds the mouse while a button is down
  SendMouse(Ctl, QEvent::MouseButtonRelease, QPoint(8, 9), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(GetCapture(), nullptr);
  SendMouse(Ctl, QEvent::MouseButtonPress, QPoint(3, 4), Qt::RightButton, Qt::RightButton);
  Ctl->SetFocus();
  EXPECT_TRUE(Ctl->Focused());
  EXPECT_EQ(Form->GetActiveControl(), Ctl);
  SendKey(Ctl, QEvent::KeyPress, Qt::Key_A, "a");
  SendKey(Ctl, QEvent::KeyRelease, Qt::Key_A, "a");
  SendKey(Ctl, QEvent::KeyPress, Qt::Key_Left, "", Qt::ShiftModifier);
  // Click comes before the release's MouseUp, as the framework has it.
  std::vector<std::string> want = {"down 0 7,9", "click", "up 0 8,9", "down 1 3,4", "keydown 65", "keypress a",
                                   "keyup 65", "keydown 37 shift"};
  EXPECT_EQ(Ctl->Log, want);
}

TEST_F(FormFixture, KeyPreviewLetsTheFormTakeKeysFirst) {
  Form->Show();
  Ctl->SetFocus();
  std::vector<std::string> seen;
  Form->SetKeyPreview(true);
  Form->SetOnKeyDown([&](TObject*, Word& k, TShiftState) {
    seen.push_back("form " + std::to_string(k));
    if (k == 'X') k = 0;  // eaten
  });
  SendKey(Ctl, QEvent::KeyPress, Qt::Key_X, "x");
  SendKey(Ctl, QEvent::KeyPress, Qt::Key_Y, "y");
  EXPECT_EQ(seen, (std::vector<std::string>{"form 88", "form 89"}));
  std::vector<std::string> want = {"keypress x", "keydown 89", "keypress y"};
  EXPECT_EQ(Ctl->Log, want);
}

TEST_F(FormFixture, EnterAndExitFollowTheFocusBetweenControls) {
  auto* other = new Recording(Form);
  other->SetParent(Form);
  other->SetBounds(150, 20, 50, 50);
  std::vector<std::string> log;
  Ctl->SetOnEnter([&](TObject*) { log.push_back("enter 1"); });
  Ctl->SetOnExit([&](TObject*) { log.push_back("exit 1"); });
  other->SetOnEnter([&](TObject*) { log.push_back("enter 2"); });
  Form->Show();
  Ctl->SetFocus();
  other->SetFocus();
  EXPECT_EQ(log, (std::vector<std::string>{"enter 1", "exit 1", "enter 2"}));
  other->SetEnabled(false);
  EXPECT_FALSE(other->CanFocus());
  EXPECT_THROW(other->SetFocus(), EInvalidOperation);
}

// (The access key itself is pressed in the mask editor's test.)
TEST_F(FormFixture, ALabelForgetsAFocusControlThatGoes) {
  auto* label = new TLabel(Form);
  label->SetParent(Form);
  label->SetCaption(u"Save && &Close");
  label->SetFocusControl(Ctl);
  Form->Show();
  ProcessMessages();
  EXPECT_EQ(label->GetFocusControl(), Ctl);
  delete Ctl;
  Ctl = nullptr;
  EXPECT_EQ(label->GetFocusControl(), nullptr);
  label->SetCaption(u"&Again");  // redrawn without a control to reach
}

// A control that keeps Tab for itself, as a grid or an editor does.
struct WantsTab : Recording {
  using Recording::Recording;
  void WMGetDlgCode(TWMGetDlgCode& Message) override { Message.SetResult(DLGC_WANTTAB | DLGC_WANTARROWS); }
};

TEST_F(FormFixture, TabAndShiftTabMoveTheFocusThroughTheTabStopsInTabOrder) {
  auto place = [&](auto* c, TWinControl* parent, Integer x) {
    c->SetParent(parent);
    c->SetBounds(x, 110, 30, 24);
    return c;
  };
  // Made in this order; the button is then moved before the edit.
  TEdit* edit = place(new TEdit(Form), Form, 10);
  TCheckBox* noStop = place(new TCheckBox(Form), Form, 50);
  noStop->SetTabStop(false);
  TButton* button = place(new TButton(Form), Form, 90);
  Recording* hidden = place(new Recording(Form), Form, 130);
  hidden->SetVisible(false);
  TEdit* disabled = place(new TEdit(Form), Form, 170);
  disabled->SetEnabled(false);
  // A container's controls come right after it.
  Recording* box = place(new Recording(Form), Form, 200);
  box->SetBounds(200, 100, 90, 90);
  TMemo* memo = place(new TMemo(Form), box, 0);
  WantsTab* keeper = place(new WantsTab(Form), box, 40);
  button->SetTabOrder(1);
  EXPECT_EQ(button->GetTabOrder(), 1);
  EXPECT_EQ(edit->GetTabOrder(), 2);
  Form->Show();
  ProcessMessages();

  auto focused = [] { return static_cast<TControl*>(FindControl(GetFocus())); };
  Ctl->SetFocus();
  const std::vector<TControl*> forward = {button, edit, box, memo, keeper};
  for (TControl* want : forward) {
    PressTab(false);
    EXPECT_EQ(focused(), want) << StringToUtf8(want->ClassName());
  }
  // The control that asks for Tab keeps it and sees it as a key.
  PressTab(false);
  EXPECT_EQ(focused(), keeper);
  EXPECT_NE(std::find(keeper->Log.begin(), keeper->Log.end(), "keydown 9"), keeper->Log.end());
  // Backwards, and round past the first.
  keeper->SetTabStop(false);
  memo->SetFocus();
  PressTab(true);
  EXPECT_EQ(focused(), box);
  for (TControl* want : std::vector<TControl*>{edit, button, Ctl, memo}) {
    PressTab(true);
    EXPECT_EQ(focused(), want);
  }
  // A memo that takes tabs types one; the controls that moved the focus on
  // never saw the key.
  memo->SetWantTabs(true);
  PressTab(false);
  EXPECT_EQ(focused(), memo);
  EXPECT_EQ(memo->GetText(), u"\t");
  EXPECT_EQ(std::find(Ctl->Log.begin(), Ctl->Log.end(), "keydown 9"), Ctl->Log.end());
  EXPECT_EQ(std::find(box->Log.begin(), box->Log.end(), "keydown 9"), box->Log.end());
}

// A control without window is painted by its parent at its place and gets
// the parent's mouse messages there.
TEST_F(FormFixture, GraphicControlPaintsOnItsParentAndTakesItsMouse) {
  struct Box : TGraphicControl {
    int Downs = 0;
    using TGraphicControl::TGraphicControl;
    void Paint() override {
      GetCanvas()->GetBrush()->SetColor(clBlack);
      GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
    }
    void MouseDown(TMouseButton, TShiftState, Integer x, Integer y) override {
      ++Downs;
      EXPECT_EQ(x, 2);
      EXPECT_EQ(y, 3);
    }
  };
  auto* box = new Box(Form);
  box->SetBounds(40, 30, 10, 10);
  box->SetParent(Ctl);
  Form->Show();
  ProcessMessages();
  EXPECT_EQ(Px(Ctl, 45, 35), 0x000000u);
  EXPECT_EQ(Px(Ctl, 39, 35), 0xFF0000u);
  SendMouse(Ctl, QEvent::MouseButtonPress, QPoint(42, 33), Qt::LeftButton, Qt::LeftButton);
  SendMouse(Ctl, QEvent::MouseButtonRelease, QPoint(42, 33), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(box->Downs, 1);
  EXPECT_TRUE(Ctl->Log.empty());
}

// Drawing on a control's canvas outside painting shows the control's part
// of its parent window, not the whole window.
TEST_F(FormFixture, CanvasDrawingOutsidePaintingShowsOnlyWhatItDrew) {
  struct Box : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    void Paint() override {}
  };
  auto* box = new Box(Form);
  box->SetBounds(40, 30, 10, 10);
  box->SetParent(Ctl);
  Form->Show();
  ProcessMessages();
  struct Shown : QObject {
    QRegion Region;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) Region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } shown;
  QWidget* widget = GetWindowWidget(Ctl->GetHandle());
  widget->installEventFilter(&shown);
  box->GetCanvas()->GetBrush()->SetColor(clBlack);
  box->GetCanvas()->FillRect(Rect(-100, -100, 100, 100));  // the canvas clips to the control
  ProcessMessages();
  widget->removeEventFilter(&shown);
  EXPECT_EQ(Px(Ctl, 45, 35), 0x000000u);
  EXPECT_EQ(Px(Ctl, 39, 35), 0xFF0000u);
  EXPECT_EQ(shown.Region, QRegion(40, 30, 10, 10));
}

TEST(ControlHost, AQtLayoutSizesAHostedControl) {
  Recording ctl(nullptr);
  ctl.SetBounds(0, 0, 80, 60);
  {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control lives on the stack: the test keeps it.
    auto* host = new TControlHost(&ctl);
    EXPECT_EQ(host->ReleaseControl(), &ctl);
    layout->addWidget(host);
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    ProcessMessages();
    EXPECT_EQ(ctl.GetWidth(), 200);
    EXPECT_EQ(ctl.GetHeight(), 100);
    EXPECT_TRUE(ctl.GetHostWidget()->isVisible());
    EXPECT_EQ(Px(&ctl, 190, 90), 0xFF0000u);
  }
  // The host took the window with it; the control makes a new one.
  EXPECT_FALSE(ctl.HandleAllocated());
}

// A control handed to a host belongs to it: it goes with the host, unless
// it went first (the host is then empty). A hidden control stays hidden.
TEST(ControlHost, TheHostOwnsItsControl) {
  struct Counted : Recording {
    explicit Counted(int* G) : Recording(nullptr), Gone(G) {}
    ~Counted() override { ++*Gone; }
    int* Gone;
  };
  int gone = 0;
  {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* shown = new Counted(&gone);
    auto* hidden = new Counted(&gone);
    hidden->SetVisible(false);
    auto* early = new Counted(&gone);
    auto* first = new TControlHost(shown);
    auto* second = new TControlHost(hidden);
    auto* third = new TControlHost(early);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(third);
    window.resize(300, 100);
    window.show();
    QCoreApplication::processEvents();
    ProcessMessages();
    EXPECT_TRUE(first->GetOwnsControl());
    EXPECT_TRUE(shown->GetHostWidget()->isVisible());
    EXPECT_FALSE(hidden->GetHostWidget()->isVisible());
    delete early;
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(third->Control(), nullptr);
    EXPECT_FALSE(third->GetOwnsControl());
  }
  EXPECT_EQ(gone, 3);
}

TEST_F(FormFixture, AChildReadsAsItsParentUntilItIsGivenAnOrderOfItsOwn) {
  Form->HandleNeeded();
  Ctl->HandleNeeded();
  const auto ex = [](TWinControl* c) { return static_cast<DWORD>(GetWindowLongPtr(c->GetHandle(), GWL_EXSTYLE)); };
  const DWORD all = DWORD{WS_EX_RTLREADING} | DWORD{WS_EX_LEFTSCROLLBAR} | DWORD{WS_EX_RIGHT};
  Form->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Ctl->GetBiDiMode(), bdRightToLeft);
  EXPECT_TRUE(Ctl->GetParentBiDiMode());
  EXPECT_EQ(ex(Ctl) & all, all) << "reading, scroll bar and alignment all mirrored";
  const struct {
    TBiDiMode Mode;
    DWORD Bits;
  } cases[] = {{bdRightToLeftNoAlign, DWORD{WS_EX_RTLREADING} | DWORD{WS_EX_LEFTSCROLLBAR}},
               {bdRightToLeftReadingOnly, WS_EX_RTLREADING},
               {bdLeftToRight, 0}};
  for (const auto& c : cases) {
    Form->SetBiDiMode(c.Mode);
    EXPECT_EQ(ex(Ctl) & all, c.Bits) << int(c.Mode);
  }
  // An order of its own: the parent's changes no longer reach it.
  Ctl->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_FALSE(Ctl->GetParentBiDiMode());
  Form->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Ctl->GetBiDiMode(), bdRightToLeftReadingOnly);
  Ctl->SetParentBiDiMode(true);
  EXPECT_EQ(Ctl->GetBiDiMode(), bdRightToLeft);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// The flat edit driven with Qt's input: the frame it paints idle, hovered
// and focused (read back from the window's pixels), and the text typed.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/controls/FlatEdit.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {
namespace {

QRgb Sys(int Index) {
  const COLORREF c = GetSysColor(Index);
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

QRgb PixelOf(TWinControl* C, int X, int Y) {
  const QImage* img = GetWindowImage(C->GetHandle());
  return img ? img->pixel(X, Y) & 0xFFFFFF : 0xDEAD;
}

// The pointer coming over the window and leaving it, as Qt tells it.
void Enter(TWinControl* C) {
  QWidget* w = GetWindowWidget(C->GetHandle());
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(w, &e);
}

void Leave(TWinControl* C) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(GetWindowWidget(C->GetHandle()), &e);
}

struct FormFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TEdit* Other = new TEdit(Form);
  void SetUp() override {
    Form->SetBounds(40, 40, 320, 220);
    Other->SetParent(Form);
    Other->SetBounds(10, 150, 100, 21);
  }
  void Show() {
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
};

// ---- the flat edit

struct FlatEditTest : FormFixture {
  TKelFlatEdit* Edit = new TKelFlatEdit(Form);
  void SetUp() override {
    FormFixture::SetUp();
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 120, 21);
    Show();
  }
  // The left edge of the border: the face colour while flat, the sunken
  // edge's shadow while active.
  bool Sunken() { return PixelOf(Edit, 0, 10) == Sys(COLOR_BTNSHADOW); }
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Edit->GetEditWidget()); }
};

TEST_F(FlatEditTest, BorderIsFlatIdleAndSunkenWhileHoveredOrFocused) {
  // Idle: two face-coloured frames and one of the window colour.
  EXPECT_EQ(PixelOf(Edit, 0, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(PixelOf(Edit, 1, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(PixelOf(Edit, 2, 10), Sys(COLOR_WINDOW));
  EXPECT_FALSE(Sunken());
  Enter(Edit);
  EXPECT_TRUE(Edit->GetMouseInControl());
  EXPECT_TRUE(Sunken()) << "hovered";
  // Sunken: shadow top and left outside, highlight right and bottom.
  EXPECT_EQ(PixelOf(Edit, 10, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(Edit, 119, 10), Sys(COLOR_BTNHIGHLIGHT));
  Leave(Edit);
  EXPECT_FALSE(Edit->GetMouseInControl());
  EXPECT_FALSE(Sunken()) << "left again";
  Edit->SetFocus();
  ProcessMessages();
  EXPECT_TRUE(Sunken()) << "focused";
  Enter(Edit);
  Leave(Edit);
  EXPECT_TRUE(Sunken()) << "the focus keeps it sunken when the pointer leaves";
  Other->SetFocus();
  ProcessMessages();
  EXPECT_FALSE(Sunken()) << "focus gone";
  // The text widget lies inside the border.
  EXPECT_EQ(Line()->geometry(), QRect(3, 3, 114, 15));
}

TEST_F(FlatEditTest, NotFlatIsAlwaysSunkenAndLeavingClearsTheHover) {
  Edit->SetFlat(false);
  EXPECT_TRUE(Sunken());
  Enter(Edit);
  Leave(Edit);
  EXPECT_TRUE(Sunken());
  EXPECT_FALSE(Edit->GetMouseInControl()) << "the pointer left, flat or not";
  Edit->SetFlat(true);
  EXPECT_FALSE(Sunken()) << "made flat after the pointer left: no hover look left behind";
}

TEST_F(FlatEditTest, TypingEditsAndNotifies) {
  Integer changes = 0;
  Edit->SetOnChange([&](TObject*) { ++changes; });
  Edit->SetFocus();
  ProcessMessages();
  QTest::keyClicks(Line(), "12.5");
  ProcessMessages();
  EXPECT_EQ(Edit->GetText(), u"12.5");
  EXPECT_EQ(changes, 4);
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Edit->GetText(), u"12.");
  EXPECT_EQ(changes, 5);
}

TEST_F(FlatEditTest, EnablingSetsTheColourAndAFontSetsTheHeight) {
  Edit->SetEnabled(false);
  EXPECT_EQ(Edit->GetColor(), clBtnFace);
  Edit->SetEnabled(true);
  EXPECT_EQ(Edit->GetColor(), clWindow);
  for (Integer size : {8, 14, 24}) {
    TFont f;
    f.Assign(*Edit->GetFont());
    f.SetSize(size);
    Edit->SetFont(f);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, Edit->GetFont()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    EXPECT_EQ(Edit->GetHeight(), tm.tmHeight + 6) << size;
  }
}

TEST_F(FlatEditTest, PrintPaintsTheBorderUnlessHiddenAndAskedToCheck) {
  TBitmap bmp;
  bmp.SetSize(120, 21);
  TCanvas* c = bmp.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, 120, 21});
  const WPARAM dc = reinterpret_cast<WPARAM>(c->GetHandle());
  const QRgb red = qRgb(255, 0, 0) & 0xFFFFFF;
  auto at = [&](int X, int Y) {
    const COLORREF p = GetPixel(reinterpret_cast<HDC>(dc), X, Y);
    return qRgb(GetRValue(p), GetGValue(p), GetBValue(p)) & 0xFFFFFF;
  };
  Edit->Hide();
  ProcessMessages();
  EXPECT_EQ(SendMessage(Edit->GetHandle(), WM_PRINT, dc, PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT), 1);
  EXPECT_EQ(at(0, 10), red) << "a hidden edit asked to check paints nothing";
  EXPECT_EQ(at(60, 10), red);
  EXPECT_EQ(SendMessage(Edit->GetHandle(), WM_PRINT, dc, PRF_NONCLIENT | PRF_CLIENT), 1);
  EXPECT_EQ(at(0, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(at(2, 10), Sys(COLOR_WINDOW));
  EXPECT_NE(at(60, 10), red) << "the client is printed too";
}

}  // namespace
}  // namespace kelbox::test

// Captions as a person sees them: the font's colour and lines drawn as
// set, a long caption wrapped when asked to, and the pointer's cursor over
// labels and buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

template <class T>
T* Put(TForm& F, Integer Left, Integer Top, Integer Width, Integer Height, const String& Caption) {
  auto* c = new T(&F);
  c->SetParent(&F);
  c->SetBounds(Left, Top, Width, Height);
  c->SetCaption(Caption);
  return c;
}

bool IsBlue(QRgb P) { return qBlue(P) > 160 && qRed(P) < 100 && qGreen(P) < 100; }
// Dark enough to be ink on the form's grey face.
bool IsInk(QRgb P) { return qGray(P) < 110; }

// The rows of the control's picture holding ink, and the longest run of
// ink in one row.
struct Ink {
  int Top = -1, Bottom = -1, LongestRun = 0, Blue = 0, Other = 0;
};

Ink InkOf(TWidgetControl* C) {
  const QImage img = C->GetWidget()->grab().toImage();
  Ink k;
  for (int y = 0; y < img.height(); ++y) {
    int run = 0;
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (!IsInk(p) && !IsBlue(p)) {
        run = 0;
        continue;
      }
      (IsBlue(p) ? k.Blue : k.Other)++;
      k.LongestRun = std::max(k.LongestRun, ++run);
      if (k.Top < 0) k.Top = y;
      k.Bottom = y;
    }
  }
  return k;
}

TEST(Label, TheFontsColourAndLinesAreDrawnAsSet) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 300, 160);
  auto* plain = Put<TLabel>(f, 8, 8, 200, 20, u"www.example.org");
  auto* link = Put<TLabel>(f, 8, 40, 200, 20, u"www.example.org");
  auto* button = Put<TButton>(f, 8, 80, 200, 26, u"www.example.org");
  link->GetFont()->SetColor(clBlue);
  link->GetFont()->SetStyle(TFontStyles{fsUnderline});
  f.Show();
  ProcessMessages();
  const Ink p = InkOf(plain), l = InkOf(link);
  EXPECT_EQ(p.Blue, 0);
  EXPECT_GT(p.Other, 20);
  EXPECT_GT(l.Blue, 20);
  EXPECT_LT(l.Other, l.Blue / 4) << "the caption is blue, not black";
  // The underline is one stroke under the whole caption; no letter is that
  // wide.
  EXPECT_GT(l.LongestRun, 3 * p.LongestRun);
  // Set while shown, on a button too; strike-out draws a line as well.
  button->GetFont()->SetColor(clRed);
  button->GetFont()->SetStyle(TFontStyles{fsStrikeOut});
  ProcessMessages();
  const QImage b = button->GetWidget()->grab().toImage();
  int red = 0, longest = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0, run = 0; x < b.width(); ++x) {
      const bool isRed = qRed(b.pixel(x, y)) > 160 && qGreen(b.pixel(x, y)) < 100 && qBlue(b.pixel(x, y)) < 100;
      red += isRed;
      run = isRed ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(longest, 3 * p.LongestRun);
  // Disabled, the caption is the style's grey again: it shows it cannot
  // be used.
  link->SetEnabled(false);
  ProcessMessages();
  EXPECT_EQ(InkOf(link).Blue, 0);
}

TEST(Label, ALongCaptionWrapsOnlyWhenAskedTo) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 300, 200);
  const String text = u"one two three four five six seven eight nine ten";
  auto* cut = Put<TLabel>(f, 8, 8, 80, 70, text);
  auto* wrapped = Put<TLabel>(f, 100, 8, 80, 70, text);
  wrapped->SetWordWrap(true);
  f.Show();
  ProcessMessages();
  const Ink c = InkOf(cut), w = InkOf(wrapped);
  ASSERT_GT(c.Top, 0);
  const int line = c.Bottom - c.Top + 1;
  EXPECT_GT(w.Bottom - w.Top + 1, 3 * line) << "several lines";
  EXPECT_LT(w.Top, c.Top) << "from the label's top";
  // Chinese text breaks between characters.
  wrapped->SetCaption(u"输入页号或页范围, 逗号分隔.例如:1,3,5-12");
  ProcessMessages();
  const Ink z = InkOf(wrapped);
  EXPECT_GT(z.Bottom - z.Top + 1, 2 * line);
  wrapped->SetWordWrap(false);
  ProcessMessages();
  const Ink one = InkOf(wrapped);
  EXPECT_LT(one.Bottom - one.Top + 1, 2 * line);
}

TCursor Shown() {
  const HCURSOR h = GetCursor();
  for (TCursor c : {crDefault, crHandPoint, crCross})
    if (Screen->GetCursors(c) == h) return c;
  return crNone;
}

// A pointer already at P would bring no move: come from one pixel aside.
TCursor Over(TWidgetControl* C) {
  const QPoint p(C->GetWidth() / 2, C->GetHeight() / 2);
  QTest::mouseMove(C->GetWidget(), p + QPoint(1, 0));
  QTest::mouseMove(C->GetWidget(), p);
  ProcessMessages();
  return Shown();
}

TEST(Label, ThePointerShowsTheCursorOfTheLabelOrButtonUnderIt) {
  TForm f(nullptr);
  f.SetBounds(40, 40, 300, 160);
  auto* link = Put<TLabel>(f, 8, 8, 120, 20, u"link");
  auto* text = Put<TLabel>(f, 8, 40, 120, 20, u"text");
  auto* button = Put<TButton>(f, 8, 80, 120, 26, u"go");
  link->SetCursor(crHandPoint);
  button->SetCursor(crCross);
  f.Show();
  ProcessMessages();
  EXPECT_EQ(Over(link), crHandPoint);
  EXPECT_EQ(link->GetWidget()->cursor().shape(), Qt::PointingHandCursor) << "what the person sees";
  EXPECT_EQ(Over(text), crDefault);
  EXPECT_EQ(text->GetWidget()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Over(button), crCross);
  EXPECT_EQ(Over(link), crHandPoint);
  // The moves reach the control's own handlers too.
  Integer moves = 0;
  text->SetOnMouseMove([&](TObject*, TShiftState, Integer, Integer) { ++moves; });
  Over(text);
  EXPECT_GT(moves, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

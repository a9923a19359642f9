// The edit-mask dialog: the nine samples and what each sets, the sample
// inputs as the test box shows them, and how the mask text, the save flag
// and the blank character follow each other.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialogs/MaskEditForm.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/common/TabKey.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(MaskEditForm, EachSampleSetsItsMaskFlagAndBlankAndFormatsItsInput) {
  struct Sample {
    const char16_t* Name;
    const char16_t* Mask;
    bool Save;
    const char16_t* Shown;  // the sample input typed into the test box
  };
  const Sample samples[] = {
      {u"Phone", u"!\\(9999\\)000-00000;1;_", true, u"(0755)123-45678"},
      {u"Mobile Phone", u"00000000000;1;_", true, u"13512345678"},
      {u"Extension", u"!99999;1;_", true, u"15450"},
      {u"Social Security", u"000\\-00\\-0000;1;_", true, u"555-55-5555"},
      {u"Short Zip Code", u"00000;1;_", true, u"90504"},
      {u"Long Zip Code", u"00000\\-9999;1;_", true, u"90504-0000"},
      {u"Date", u"!9999/99/00;1;_", true, u"2005/05/26"},
      {u"Long Time", u"!90:00:00>LL;1;_", true, u"09:05:15PM"},
      {u"Number", u"9999;0;_", false, u"1345"},
  };
  TfrmMasks f(nullptr);
  TListBox* list = f.GetLsbSample();
  ASSERT_EQ(list->GetCount(), 9);
  f.Show();
  ProcessMessages();
  for (Integer i = 0; i < 9; ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(list->GetItems()->Get(i).substr(0, String(s.Name).size()), s.Name);
    // Start from the other flag, so that the sample has to set it.
    f.GetChkSave()->SetChecked(!s.Save);
    const TRect r = list->ItemRect(i);
    QTest::mouseClick(list->GetHostWidget(), Qt::LeftButton, {}, QPoint(r.Left + 20, r.Top + 8));
    ProcessMessages();
    EXPECT_EQ(list->GetItemIndex(), i);
    EXPECT_EQ(f.GetEdtInput()->GetText(), s.Mask);
    EXPECT_EQ(f.GetChkSave()->GetChecked(), s.Save);
    EXPECT_EQ(f.GetEdtChrBlank()->GetText(), u"_");
    EXPECT_EQ(f.GetEdtTest()->GetEditMask(), s.Mask);
    String item = list->GetItems()->Get(i);
    const String sample = Trim(item.substr(item.find(u'|') + 1, item.rfind(u'|') - item.find(u'|') - 1));
    f.GetEdtTest()->SetText(String());
    f.GetEdtTest()->SetSelStart(0);
    QTest::keyClicks(f.GetEdtTest()->GetEditWidget(), QString::fromStdU16String(sample));
    EXPECT_EQ(f.GetEdtTest()->GetEditText(), s.Shown);
  }
  f.Close();
}

// Going down the samples with the keyboard fills the mask box as clicks do.
TEST(MaskEditForm, ASampleChosenWithTheKeysFillsTheMask) {
  TfrmMasks f(nullptr);
  f.Show();
  QApplication::setActiveWindow(f.GetHostWidget()->window());
  ProcessMessages();
  f.GetLsbSample()->SetFocus();
  ProcessMessages();
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down}) QTest::keyClick(f.GetHostWidget()->window()->windowHandle(), k);
  ProcessMessages();
  EXPECT_EQ(f.GetLsbSample()->GetItemIndex(), 1);
  EXPECT_EQ(f.GetEdtInput()->GetText(), u"00000000000;1;_");
  EXPECT_EQ(f.GetEdtTest()->GetEditMask(), u"00000000000;1;_");
  f.Close();
}

TEST(MaskEditForm, TheFlagAndTheBlankRewriteTheMasksFields) {
  struct Case {
    const char16_t* Mask;
    bool Tick;              // the check box set to this
    const char16_t* Blank;  // then this typed as the blank character (nullptr: none)
    const char16_t* Result;
  };
  const Case cases[] = {
      {u"00000;1;_", false, nullptr, u"00000;0;_"},
      {u"00000", false, nullptr, u"00000;0;_"},
      {u"00000", true, nullptr, u"00000;1;_"},
      {u"00000;1;_", true, u"*", u"00000;1;*"},
      {u"00000;1", false, nullptr, u"00000;0;_"},
      // A protected separator near the end is part of the picture.
      {u"000\\;0", false, nullptr, u"000\\;0;0;_"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << String(k.Mask).size() << " " << k.Tick);
    TfrmMasks f(nullptr);
    f.Show();
    f.GetEdtInput()->SetText(k.Mask);
    // Typing a mask sets the flag and the blank from it; make sure the box
    // changes so that its click runs.
    f.GetChkSave()->SetChecked(!k.Tick);
    f.GetChkSave()->SetChecked(k.Tick);
    if (k.Blank) f.GetEdtChrBlank()->SetText(k.Blank);
    EXPECT_EQ(f.GetEdtInput()->GetText(), k.Result);
    EXPECT_EQ(f.GetEdtTest()->GetEditMask(), k.Result);
  }
  // Clearing the blank box on a mask without a blank field puts "_" back.
  TfrmMasks f(nullptr);
  f.Show();
  f.GetEdtInput()->SetText(u"00000");
  f.GetEdtChrBlank()->SetText(String());
  EXPECT_EQ(f.GetEdtChrBlank()->GetText(), u"_");
  // With a blank field, an empty box is left so (the user is typing).
  f.GetEdtInput()->SetText(u"00000;1;*");
  f.GetEdtChrBlank()->SetText(String());
  EXPECT_EQ(f.GetEdtChrBlank()->GetText(), u"");
  EXPECT_EQ(f.GetEdtInput()->GetText(), u"00000;1;*");
}

TEST(MaskEditForm, EachLabelsAccessKeyMovesTheFocusToItsBox) {
  TfrmMasks f(nullptr);
  f.Show();
  f.GetHostWidget()->activateWindow();
  ProcessMessages();
  f.GetBtnOK()->SetFocus();
  struct Key {
    Qt::Key Letter;
    TWinControl* Box;
  };
  // From box to box, as the user goes on typing: the press to the widget
  // with the keyboard, the release to wherever the focus went.
  for (const Key& k : {Key{Qt::Key_I, f.GetEdtInput()}, Key{Qt::Key_B, f.GetEdtChrBlank()},
                       Key{Qt::Key_T, f.GetEdtTest()}, Key{Qt::Key_S, f.GetLsbSample()}}) {
    QTest::keyPress(KeyboardWidget(), k.Letter, Qt::AltModifier);
    QTest::keyRelease(KeyboardWidget(), k.Letter, Qt::AltModifier);
    EXPECT_EQ(FindControl(GetFocus()), k.Box) << static_cast<char>(k.Letter);
  }
}

TEST(MaskEditForm, SeparatorsAreFoundOnlyInTheLastFourUnprotectedPositions) {
  using namespace maskfields;
  struct Case {
    const char16_t* Mask;
    Integer First, Blank;
  };
  const Case cases[] = {
      {u"00000;1;_", 6, 8},  {u"00000;1", 6, -1},  {u"00000", -1, -1}, {u"0;1", -1, -1},   {u"000\\;0", -1, -1},
      {u"000\\\\;0", 6, -1}, {u"0;00000", -1, -1}, {u"00;;_", 3, 4},   {u"000;0;_", 4, 6},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(FirstSeparator(k.Mask), k.First) << String(k.Mask).size();
    EXPECT_EQ(BlankSeparator(k.Mask), k.Blank) << String(k.Mask).size();
  }
  EXPECT_FALSE(IsSeparator(u"00000;1;_", 10));
  EXPECT_FALSE(IsSeparator(u"00000;1;_", 0));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

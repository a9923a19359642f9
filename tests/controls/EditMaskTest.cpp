// The edit-mask language: parsing of the picture and its fields, what each
// position admits, and the conversions between Text and EditText.
#include <gtest/gtest.h>

#include "platform/controls/EditMask.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(EditMask, FieldsAndPositions) {
  TEditMask m(u"!\\(999\\) 000-0000;1;_");
  EXPECT_TRUE(m.IsMasked());
  EXPECT_TRUE(m.GetSaveLiterals());
  EXPECT_TRUE(m.GetLeadingBlanks());
  EXPECT_EQ(m.GetBlank(), u'_');
  EXPECT_EQ(m.EmptyEditText(), u"(___) ___-____");
  EXPECT_TRUE(m.IsLiteral(0));
  EXPECT_EQ(m.NextInput(0), 1);
  EXPECT_EQ(m.NextInput(4), 6);
  EXPECT_EQ(m.PrevInput(6), 3);
  EXPECT_EQ(m.PrevInput(1), -1);

  TEditMask noSave(u"00/00;0;*");
  EXPECT_FALSE(noSave.GetSaveLiterals());
  EXPECT_EQ(noSave.GetBlank(), u'*');
  EXPECT_EQ(noSave.EmptyEditText(), u"**/**");

  // An escaped ';' is part of the picture; '_' is a literal space.
  TEditMask esc(u"0\\;0_0");
  EXPECT_EQ(esc.EmptyEditText(), u"_;_ _");
  EXPECT_FALSE(TEditMask(u"").IsMasked());
}

TEST(EditMask, WhatEachPositionAdmits) {
  struct Case {
    const char16_t* Mask;
    Char In;
    Char Out;  // 0: refused
  } cases[] = {
      {u"L", u'a', u'a'},
      {u"L", u'5', 0},
      {u"l", u'Z', u'Z'},
      {u"A", u'7', u'7'},
      {u"A", u'-', 0},
      {u"a", u'x', u'x'},
      {u"C", u'-', u'-'},
      {u"c", u' ', u' '},
      {u"0", u'9', u'9'},
      {u"0", u'x', 0},
      {u"9", u'+', 0},
      {u"#", u'+', u'+'},
      {u"#", u'-', u'-'},
      {u"#", u'a', 0},
      {u">L", u'q', u'Q'},
      {u"<L", u'Q', u'q'},
      {u"><L", u'Q', u'q'},
      {u"><>L", u'q', u'q'},
      {u">L", u'\u00e9', u'\u00c9'},
      {u"L", u'\u4e2d', u'\u4e2d'},
  };
  for (const Case& c : cases) {
    TEditMask m(c.Mask);
    EXPECT_EQ(m.Accept(0, c.In), c.Out) << "case " << (&c - cases);
  }
  TEditMask lit(u"\\L0");
  EXPECT_EQ(lit.Accept(0, u'L'), 0);  // a literal takes nothing
  EXPECT_EQ(lit.Accept(5, u'1'), 0);  // beyond the end
}

TEST(EditMask, TextAndEditTextRoundTrip) {
  TEditMask save(u"000-0000;1;_");
  EXPECT_EQ(save.EditFromText(u"555-1234"), u"555-1234");
  EXPECT_EQ(save.TextFromEdit(u"55_-1___"), u"55 -1   ");

  TEditMask drop(u"000-0000;0;_");
  EXPECT_EQ(drop.EditFromText(u"5551234"), u"555-1234");
  EXPECT_EQ(drop.TextFromEdit(u"555-1234"), u"5551234");
  EXPECT_EQ(drop.TextFromEdit(drop.EmptyEditText()), u"");
  // A character its position refuses stays blank.
  EXPECT_EQ(drop.EditFromText(u"5x51234"), u"5_5-1234");

  // With '!' the characters fill the last input positions.
  TEditMask lead(u"!9999;0;_");
  EXPECT_EQ(lead.EditFromText(u"42"), u"__42");
  EXPECT_EQ(lead.TextFromEdit(u"__42"), u"42");
}

TEST(EditMask, RequiredPositionsMakeItComplete) {
  TEditMask m(u"00-99;1;_");
  Integer bad = 99;
  EXPECT_FALSE(m.IsComplete(u"1_-__", &bad));
  EXPECT_EQ(bad, 1);
  EXPECT_TRUE(m.IsComplete(u"12-__", &bad));
  EXPECT_EQ(bad, -1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// The property list's rows: display text from values and values from text
// by kind, the choices a row accepts, finding rows by key, and the commit
// with its refusals (the row keeps its previous text), inserting and
// removing rows around the current one, and nested updates.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "designer/inspector/Inspector.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

std::unique_ptr<TStringList> Choices(std::initializer_list<const char16_t*> Texts) {
  auto l = std::make_unique<TStringList>();
  for (const char16_t* t : Texts) l->Add(t);
  return l;
}

TProp Row(const Variant& Value, TDataTypes Type, TStringList* Enum = nullptr, TEnumValues Values = {}) {
  return TProp(Value, Type, Enum, std::move(Values), nullptr, Variant(), ssOpen);
}

TEST(InspectorProp, DisplayTextFromAValueByKind) {
  auto bd = Choices({u"bdDown", u"bdUp"});
  struct Case {
    const char* What;
    Variant Value;
    TDataTypes Type;
    String Shown;
  };
  const Case cases[] = {
      {"colour in the table", Variant(255), dtColor, u"clRed"},
      {"colour not in the table", Variant(18), dtColor, u"$000012"},
      {"clNone by value", Variant(static_cast<Integer>(clNone)), dtColor, u"clNone"},
      {"system colour", Variant(static_cast<Integer>(clBtnFace)), dtColor, u"clBtnFace"},
      {"boolean from a number", Variant(1), dtBoolean, u"True"},
      {"boolean from zero", Variant(0), dtBoolean, u"False"},
      {"boolean text any case", Variant(String(u"false")), dtBoolean, u"False"},
      {"whole float", Variant(3), dtFloat, u"3.00"},
      {"float rounds to two decimals", Variant(12.345), dtFloat, u"12.35"},
      {"large float stays fixed", Variant(12345.5), dtFloat, u"12345.50"},
      {"float from text", Variant(String(u"2.5")), dtFloat, u"2.50"},
      {"string unchanged", Variant(String(u" a b ")), dtString, u" a b "},
      {"integer unchanged", Variant(42), dtInteger, u"42"},
      {"null is empty", Null(), dtInteger, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Row(c.Value, c.Type).GetText(), c.Shown);
  }
  // An enumeration with values shows the choice of the value; a value
  // that is none of them shows as it is.
  EXPECT_EQ(Row(Variant(1), dtEnum, bd.get(), {Variant(0), Variant(1)}).GetText(), u"bdUp");
  EXPECT_EQ(Row(Variant(5), dtEnum, bd.get(), {Variant(0), Variant(1)}).GetText(), u"5");
  // Values that do not convert for the kind raise; for an enumeration with
  // values that is any text that is no number, a choice text too.
  EXPECT_THROW(Row(Variant(String(u"bdDown")), dtEnum, bd.get(), {Variant(0), Variant(1)}), EConvertError);
  EXPECT_THROW(Row(Variant(String(u"abc")), dtFloat), EConvertError);
  EXPECT_THROW(Row(Variant(String(u"red")), dtColor), EConvertError);
  EXPECT_THROW(Row(Variant(String(u"yes")), dtBoolean), EConvertError);
}

TEST(InspectorProp, ValueFromTheDisplayTextByKind) {
  auto bd = Choices({u"bdDown", u"bdUp"});
  auto set = [](TProp& P, const char16_t* Text) -> TProp& {
    P.SetText(Text);
    return P;
  };
  TProp color = Row(Variant(0), dtColor);
  EXPECT_EQ(set(color, u"clred").GetValue(), Variant(255));
  EXPECT_EQ(set(color, u"$00FF00").GetValue(), Variant(0xFF00));
  EXPECT_THROW(set(color, u"reddish").GetValue(), EConvertError);

  TProp b = Row(Variant(true), dtBoolean);
  EXPECT_EQ(set(b, u"yes").GetValue(), Variant(true));
  EXPECT_EQ(set(b, u"").GetValue(), Variant(false));
  EXPECT_EQ(set(b, u"0").GetValue(), Variant(false));
  EXPECT_EQ(set(b, u"fAlSe").GetValue(), Variant(false));

  TProp f = Row(Variant(3), dtFloat);
  EXPECT_EQ(set(f, u"abc").GetValue(), Variant(0.0));
  EXPECT_EQ(set(f, u"1.25").GetValue(), Variant(1.25));

  TProp i = Row(Variant(1), dtInteger);
  EXPECT_EQ(set(i, u" 17 ").GetValue(), Variant(17));
  EXPECT_THROW(set(i, u"").GetValue(), EConvertError);
  EXPECT_THROW(set(i, u"1.5").GetValue(), EConvertError);

  TProp s = Row(Variant(String(u"x")), dtString);
  EXPECT_EQ(set(s, u"").GetValue(), Variant(String()));

  TProp none = Row(Variant(String(u"(Frame)")), dtSets);
  EXPECT_TRUE(none.GetValue().IsNull());
}

TEST(InspectorProp, EnumerationRowsShowAValueWithoutAChoiceAsItsNumber) {
  auto bd = Choices({u"bdDown", u"bdUp"});
  TProp mapped = Row(Variant(1), dtEnum, bd.get(), {Variant(0), Variant(1)});
  EXPECT_EQ(mapped.GetText(), u"bdUp");
  EXPECT_EQ(mapped.GetValue(), Variant(1));
  mapped.SetText(u"bdDown");
  EXPECT_EQ(mapped.GetValue(), Variant(0));
  // A value no choice has is shown as it is and reads back the same.
  mapped.SetValue(Variant(5));
  EXPECT_EQ(mapped.GetText(), u"5");
  EXPECT_EQ(mapped.GetValue(), Variant(5));
  // A text that is neither a choice nor a number is no value.
  mapped.SetText(u"bdSideways");
  EXPECT_THROW(mapped.GetValue(), EConvertError);

  // Without values, a row reads as the text it shows.
  TProp plain = Row(Variant(String(u"bdUp")), dtEnum, bd.get());
  for (const char16_t* text : {u"BDDOWN", u"bdSideways", u""}) {
    plain.SetText(text);
    EXPECT_EQ(plain.GetValue(), Variant(String(text)));
  }
}

TEST(InspectorProp, ARangedWholeNumberRefusesValuesOutsideInsteadOfWrapping) {
  TProp byte = Row(Variant(10), dtInteger);
  byte.SetRange(0, 255);
  for (const char16_t* bad : {u"256", u"-1", u"65546"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    byte.SetText(bad);
    EXPECT_THROW(byte.GetValue(), EConvertError);
  }
  byte.SetText(u"255");
  EXPECT_EQ(byte.GetValue(), Variant(255));
  byte.SetText(u"0");
  EXPECT_EQ(byte.GetValue(), Variant(0));
}

TEST(InspectorColors, FortyTwoNamesInTableOrder) {
  const auto& t = InspectorColors();
  ASSERT_EQ(t.size(), 42u);
  EXPECT_EQ(String(t[0].Name), u"clWhite");
  EXPECT_EQ(String(t[15].Name), u"clAqua");
  EXPECT_EQ(String(t[16].Name), u"clNone");
  EXPECT_EQ(String(t[17].Name), u"clScrollBar");
  EXPECT_EQ(String(t[41].Name), u"clInfoBk");
  EXPECT_EQ(t[10].Value, clRed);
  EXPECT_EQ(InspectorColorName(static_cast<TColor>(0x123456)), u"");
  EXPECT_EQ(InspectorColorValue(u"CLBLUE"), clBlue);
}

// An inspector on a shown form, with rows of several kinds.
// A float row's text is what a commit reads back: in fixed notation a large
// value comes back whole, where four significant digits (1.235E4) would
// bring 12345.5 back as 12350.
TEST(InspectorProp, ALargeFloatReadsBackFromItsOwnTextUnchanged) {
  for (double v : {12345.5, 98765432.25, -4321.75}) {
    SCOPED_TRACE(v);
    const TProp shown = Row(Variant(v), dtFloat);
    EXPECT_EQ(Row(Variant(shown.GetText()), dtFloat).GetValue().AsDouble(), v);
  }
}

struct InspectorModel : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TInspector* Insp = new TInspector(Form);
  std::unique_ptr<TStringList> Bd = Choices({u"bdDown", u"bdUp"});
  std::vector<Integer> Modified;
  void SetUp() override {
    Form->SetBounds(100, 100, 260, 340);
    Insp->SetParent(Form);
    Insp->SetBounds(0, 0, 240, 300);
    Insp->BeginUpdate();
    Insp->ClearProperties();
    Insp->SetOnModify([this](Integer Item) {
      Modified.push_back(Item);
      (void)Insp->GetPropValue(Item);
    });
    Insp->AddProperty(u"Caption", Variant(String(u"abc")), dtString, nullptr, {}, nullptr, Variant(String()), ssOpen);
    Insp->AddProperty(u"Direction", Variant(0), dtEnum, Bd.get(), {Variant(0), Variant(1)}, nullptr, Variant(0),
                      ssOpen);
    Insp->AddProperty(u"Frame", Variant(String(u"(Frame)")), dtSets, nullptr, {}, nullptr, Variant(), ssClose);
    Insp->AddProperty(u"Height", Variant(20), dtInteger, nullptr, {}, nullptr, Variant(20), ssOpen);
    Insp->AddProperty(u"Visible", Variant(true), dtBoolean, nullptr, {}, nullptr, Variant(true), ssOpen);
    Insp->SetItemIndex(0);
    Insp->EndUpdate();
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // Types into the current row's editor, as a person would.
  void Type(const String& Text) {
    Insp->GetEditor()->SetText(Text);
    Insp->GetEditor()->SetModified(true);
  }
  std::vector<String> Keys() {
    std::vector<String> k;
    for (Integer i = 0; i < Insp->GetCount(); ++i) k.push_back(Insp->GetItems()->GetStrings(i));
    return k;
  }
};

TEST_F(InspectorModel, RowsAreFoundByTrimmedKeyWithoutRegardToCase) {
  Insp->InsertProperty(3, u"    Frame", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Insp->IndexOfName(u"frame"), 2);
  EXPECT_EQ(Insp->IndexOfName(u" HEIGHT "), 4);
  // The first of two equal keys is the one set.
  Insp->RemoveItem(2);
  ASSERT_EQ(Insp->IndexOfName(u"FRAME"), 2);
  Insp->InsertProperty(3, u"Frame", Variant(7), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  Insp->SetPropValueByName(u"frame", Variant(9));
  EXPECT_EQ(Insp->GetPropValue(2), Variant(9));
  EXPECT_EQ(Insp->GetPropValue(3), Variant(7));
  EXPECT_TRUE(Insp->GetPropValueByName(u"Missing").IsNull());
  Insp->SetPropValueByName(u"Missing", Variant(1));  // nothing happens
  EXPECT_EQ(Insp->GetPropValueByName(u"height"), Variant(20));
  EXPECT_THROW(Insp->GetPropValue(99), EListError);
}

TEST_F(InspectorModel, SettingTheCurrentRowByNameRefreshesTheEditorWithoutAnEvent) {
  Insp->SetItemIndex(3);
  Insp->SetPropValueByName(u"Height", Variant(31));
  EXPECT_EQ(Insp->GetEditor()->GetText(), u"31");
  EXPECT_FALSE(Insp->GetEditor()->GetModified());
  EXPECT_TRUE(Modified.empty());
}

TEST_F(InspectorModel, ACommitRaisesOnModifyAndARefusalPutsThePreviousTextBack) {
  Insp->SetItemIndex(3);
  Type(u"25");
  Insp->SetItemIndex(4);  // leaving the row commits
  EXPECT_EQ(Modified, (std::vector<Integer>{3}));
  EXPECT_EQ(Insp->GetItemValue(3), u"25");
  EXPECT_EQ(Insp->GetItemIndex(), 4);

  // A handler that raises: no error passes, the row shows its previous
  // text and stays current, and the next commit is heard again.
  Insp->SetOnModify([this](Integer Item) {
    Modified.push_back(Item);
    throw std::runtime_error("refused");
  });
  Insp->SetItemIndex(3);
  Type(u"26");
  Insp->SetItemValue(u"26");
  EXPECT_EQ(Insp->GetItemValue(3), u"25");
  EXPECT_EQ(Insp->GetItemIndex(), 3);
  EXPECT_EQ(Insp->GetEditor()->GetText(), u"25");
  Insp->SetItemValue(u"27");
  EXPECT_EQ(Modified, (std::vector<Integer>{3, 3, 3}));
}

TEST_F(InspectorModel, ValuesTheRowDoesNotAcceptAreRefusedWhenTheHandlerReadsThem) {
  struct Case {
    Integer Row;
    const char16_t* Typed;
    const char16_t* Kept;
  };
  Insp->GetProp(3)->SetRange(0, 255);
  const Case cases[] = {
      {1, u"bdSideways", u"bdDown"},  // neither a choice nor a number
      {3, u"256", u"20"},             // beyond the range: no wrap to 0
      {3, u"-1", u"20"},
      {3, u"abc", u"20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Typed));
    Insp->SetItemIndex(c.Row);
    Type(c.Typed);
    Insp->Deactivate();
    EXPECT_EQ(Insp->GetItemValue(c.Row), c.Kept);
    EXPECT_EQ(Insp->GetItemIndex(), c.Row);
  }
  // An accepted choice is kept, whatever its letter case.
  Insp->SetItemIndex(1);
  Type(u"bdUp");
  Insp->Deactivate();
  EXPECT_EQ(Insp->GetPropValue(1), Variant(1));
}

TEST_F(InspectorModel, AnEmptiedRowTakesItsOldTextBackUnlessItIsText) {
  Insp->SetItemIndex(3);
  Type(u"");
  Insp->SetItemIndex(0);
  EXPECT_EQ(Insp->GetItemValue(3), u"20");
  EXPECT_EQ(Modified, (std::vector<Integer>{3}));
  Type(u"");
  Insp->SetItemIndex(1);
  EXPECT_EQ(Insp->GetItemValue(0), u"");
  EXPECT_EQ(Modified, (std::vector<Integer>{3, 0}));
}

TEST_F(InspectorModel, ACommitOnTheLastRowWhoseHandlerRemovesRowsMakesRowZeroCurrent) {
  Insp->SetOnModify([this](Integer) {
    Insp->RemoveItem(4);
    Insp->RemoveItem(3);
  });
  Insp->SetItemIndex(4);
  Insp->SetItemValue(u"False");
  EXPECT_EQ(Insp->GetCount(), 3);
  EXPECT_EQ(Insp->GetItemIndex(), 0);
}

TEST_F(InspectorModel, InsertingAndRemovingKeepTheCurrentRow) {
  Insp->SetItemIndex(3);
  Insp->InsertProperty(3, u"Above", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Insp->GetItemIndex(), 4);
  EXPECT_EQ(Insp->GetItems()->GetStrings(4), u"Height");
  Insp->InsertProperty(6, u"Below", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Insp->GetItemIndex(), 4);
  Insp->InsertProperty(-1, u"Nowhere", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Insp->GetCount(), 7);
  // Removing the current row makes the following one current; removing
  // one above moves the current one up with it.
  Insp->RemoveItem(4);
  EXPECT_EQ(Insp->GetItems()->GetStrings(Insp->GetItemIndex()), u"Visible");
  Insp->RemoveItem(0);
  EXPECT_EQ(Insp->GetItems()->GetStrings(Insp->GetItemIndex()), u"Visible");
  Insp->SetItemIndex(Insp->GetCount() - 1);
  Insp->RemoveItem(Insp->GetCount() - 1);
  EXPECT_EQ(Insp->GetItemIndex(), Insp->GetCount() - 1);
  Insp->RemoveItem(99);
  EXPECT_EQ(Keys(), (std::vector<String>{u"Direction", u"Frame", u"Above", u"Visible"}));
  EXPECT_EQ(Insp->GetDisplayItems()->Count(), Insp->GetCount());
}

TEST_F(InspectorModel, InsertingAtTheCurrentRowCommitsItsPendingEdit) {
  Insp->SetItemIndex(3);
  Type(u"44");
  Insp->InsertProperty(2, u"Above", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Modified, (std::vector<Integer>{3}));
  EXPECT_EQ(Insp->GetPropValueByName(u"Height"), Variant(44));
}

TEST_F(InspectorModel, UpdatesNestAndExtraEndUpdatesStayAtZero) {
  Insp->BeginUpdate();
  Insp->BeginUpdate();
  EXPECT_EQ(Insp->GetUpdateCount(), 2);
  // A pending edit is not committed while an update is open.
  Insp->SetItemIndex(3);
  Type(u"21");
  Insp->Deactivate();
  EXPECT_TRUE(Modified.empty());
  Insp->EndUpdate();
  EXPECT_TRUE(Modified.empty());
  // The outermost EndUpdate re-applies the current row, which commits.
  Insp->EndUpdate();
  EXPECT_EQ(Modified, (std::vector<Integer>{3}));
  Insp->EndUpdate();
  EXPECT_EQ(Insp->GetUpdateCount(), 0);
  Modified.clear();
  Type(u"22");
  Insp->ClearProperties();
  EXPECT_EQ(Insp->GetCount(), 0);
  EXPECT_EQ(Insp->GetItemIndex(), -1);
  EXPECT_EQ(Insp->CurItem(), nullptr);
  EXPECT_FALSE(Insp->GetEditor()->GetVisible());
  // ClearProperties drops the pending edit without committing it.
  EXPECT_TRUE(Modified.empty());
}

TEST_F(InspectorModel, ItemsChangedFindsTheLastRowAgainAndGrowRestoresTheHeight) {
  Insp->SetItemIndex(3);
  Insp->RemoveItem(0);
  Insp->ItemsChanged();
  EXPECT_EQ(Insp->GetItems()->GetStrings(Insp->GetItemIndex()), u"Height");
  Integer heightChanged = 0;
  Insp->SetOnHeightChanged([&](TObject*) { ++heightChanged; });
  Insp->Grow();
  EXPECT_EQ(heightChanged, 0);
  Insp->SetHeight(10);
  Insp->Grow();
  EXPECT_EQ(Insp->GetHeight(), 300);
  EXPECT_EQ(heightChanged, 1);
}

TEST_F(InspectorModel, HiddenPropertiesCommitNothing) {
  Insp->SetHideProperties(true);
  Insp->SetItemIndex(3);
  Insp->SetItemValue(u"99");
  EXPECT_TRUE(Modified.empty());
  EXPECT_EQ(Insp->GetItemValue(3), u"20");
}

TEST_F(InspectorModel, SetItemsCopiesTheRowsAndLeavesTheNameColumnAsItWas) {
  TStringList other;
  TProp p(Variant(5), dtInteger, nullptr, {}, nullptr, Variant(5), ssOpen);
  other.AddObject(u"Width", &p);
  other.AddObject(u"Plain", nullptr);
  Insp->SetItems(&other);
  EXPECT_EQ(Insp->GetCount(), 2);
  EXPECT_EQ(Insp->GetPropValue(0), Variant(5));
  EXPECT_NE(Insp->GetProp(0), &p);
  EXPECT_EQ(Insp->GetItemIndex(), 0);
  // The keys change; the texts shown in the name column do not.
  ASSERT_EQ(Insp->GetDisplayItems()->Count(), 5);
  EXPECT_EQ(Insp->GetDisplayItems()->GetStrings(0), u"Caption");
  EXPECT_EQ(Insp->GetDisplayItems()->GetStrings(4), u"Visible");
  EXPECT_EQ(Insp->IndexOfName(u"Width"), 0);

  // More rows than name texts: the rows past them paint without a name,
  // and removing and inserting such rows works.
  for (int i = 0; i < 5; ++i) other.AddObject(u"Extra" + IntToStr(i), nullptr);
  Insp->SetItems(&other);
  ASSERT_EQ(Insp->GetCount(), 7);
  Insp->Repaint();
  ProcessMessages();
  Insp->SetItemIndex(6);
  Insp->RemoveItem(6);
  Insp->InsertProperty(6, u"Late", Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
  EXPECT_EQ(Insp->GetCount(), 7);
  EXPECT_EQ(Insp->GetDisplayItems()->GetStrings(5), u"Late");
  Insp->Repaint();
  ProcessMessages();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// Which texts of a text cell are values (shown whole or as '#', never cut):
// plain and grouped numbers and the grid's time forms, not words, lists or
// texts a number would show otherwise.
#include <gtest/gtest.h>

#include "grid/cellmodel/ValueText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(ValueText, NumbersAndTimesAreValuesOtherTextsAreNot) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"123456789", true},
      {u"-0.3333333", true},
      {u"1,234,567,890", true},
      {u"-1,234.50", true},
      {u"18:00:00", true},
      {u"36:00:00", true},
      {u"2024-03-01 10:30:00", true},
      {u"1,2,3", false},
      {u"12,34", false},
      {u"1,234.", false},
      {u",123", false},
      {u"1,2345", false},
      {u"007", false},
      {u"+1", false},
      {u"1e5", false},
      {u"1E5", false},
      {u"6.02E23", true},
      {u"-1.5E-9", true},
      {u"1E-10", true},
      {u"6.02E+23", false},
      {u" 42", false},
      {u"Room 12", false},
      {u"8:00", false},
      {u"", false},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextIsValue(text), value) << StringToUtf8(text);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

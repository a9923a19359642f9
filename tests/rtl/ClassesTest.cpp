/*
 * Pins down how the list and string-list classes behave: indexes and bounds messages, text parsing
 * and quoting, sorting, change events, object ownership, and loading and saving. Each test builds
 * its own lists, drives them through their public methods and compares the result with literal
 * values, so the exact wording of error messages counts as behaviour here. Small helpers copy a
 * list into a vector, turn a raised list error into its message, and count events and
 * destructions. Within a test the steps build on one another, so an edit in the middle shifts the
 * indexes and counts expected after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// The class name is part of the expected message in the Assign test, so renaming the class breaks
// that test.
class TFoo : public TPersistent {};

std::vector<String> Lines(const TStrings& s) {
  std::vector<String> v;
  for (int32_t i = 0; i < s.Count(); ++i) v.push_back(s.Get(i));
  return v;
}

// Only EListError is turned into text; another exception passes through and fails the test. The
// marker returned when nothing was raised matches no expected message.
String ListErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EListError& e) {
    return e.Message();
  }
  return u"<no error>";
}

// Counts the change events of a list.
struct EventCounter {
  int changing = 0;
  int changed = 0;
  // The handlers hold this counter's address, so a copy of it would count nothing.
  explicit EventCounter(TStringList& l) {
    l.SetOnChanging([this](TObject*) { ++changing; });
    l.SetOnChange([this](TObject*) { ++changed; });
  }
};

// Counts destructions of owned objects.
struct Tracked : TObject {
  explicit Tracked(int& d) : deaths(d) {}
  ~Tracked() override { ++deaths; }
  // A reference, so the count can still be read after the object is gone; the int must outlive the
  // object.
  int& deaths;
};

TEST(Persistent, AssignOfUnrelatedClassesNamesBoth) {
  TFoo foo;
  TStringList list;
  try {
    list.Assign(&foo);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TFoo to a TStringList");
  }
  try {
    foo.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    // The source is named first and the receiver second; a null source is reported as nil instead
    // of being dereferenced.
    EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TFoo");
  }
}

TEST(List, EditingOperations) {
  // The ints stay unset because the list deals only in their addresses.
  int a, b, c, d;
  TList l;
  EXPECT_EQ(l.Add(&a), 0);
  l.Add(&b);
  l.Add(&c);
  l.Insert(1, &d);  // a d b c
  EXPECT_EQ(l.IndexOf(&b), 2);
  l.Exchange(0, 3);  // c d b a
  // The target index counts in the finished order: c leaves index 0 and ends at index 2.
  l.Move(0, 2);      // d b c a
  EXPECT_EQ(l.First(), &d);
  EXPECT_EQ(l.Last(), &a);
  EXPECT_EQ(l.Get(2), &c);
  // Remove answers the index the item had, or -1 when it is absent; Extract answers the pointer
  // itself, or null.
  EXPECT_EQ(l.Remove(&b), 1);
  EXPECT_EQ(l.Remove(&b), -1);
  EXPECT_EQ(l.Extract(&c), &c);
  EXPECT_EQ(l.Extract(&c), nullptr);
  EXPECT_EQ(l.Count(), 2);
  l.SetCount(4);  // d a nil nil
  EXPECT_EQ(l.Get(3), nullptr);
  l.Put(2, &b);
  // Pack drops the null entries and closes the gap: d a b nil becomes d a b.
  l.Pack();
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Get(2), &b);
  EXPECT_GE(l.GetCapacity(), l.Count());
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.GetCapacity(), 0);
}

TEST(List, BoundsErrors) {
  int a;
  TList l;
  l.Add(&a);
  EXPECT_EQ(ListErrorOf([&] { l.Get(1); }), u"List index out of bounds (1)");
  EXPECT_EQ(ListErrorOf([&] { l.Delete(-1); }), u"List index out of bounds (-1)");
  EXPECT_EQ(ListErrorOf([&] { l.Insert(2, &a); }), u"List index out of bounds (2)");
  EXPECT_EQ(ListErrorOf([&] { l.Move(0, 1); }), u"List index out of bounds (1)");
  // The list with one item answers First normally; the error comes from the empty temporary, as
  // index 0.
  EXPECT_EQ(ListErrorOf([&] { l.First(); (void)TList().First(); }), u"List index out of bounds (0)");
  EXPECT_EQ(ListErrorOf([&] { l.SetCount(-1); }), u"List count out of bounds (-1)");
  // A capacity below the current count is refused, since it would cut off items.
  EXPECT_EQ(ListErrorOf([&] { l.SetCapacity(0); }), u"List capacity out of bounds (0)");
}

TEST(List, SortWithCompareFunction) {
  std::vector<int> values = {5, 3, 9, 1, 3, 7, 2, 8, 0, 6};
  TList l;
  for (int& v : values) l.Add(&v);
  // Subtraction gives the right sign and cannot overflow with values from 0 to 9. The value 3
  // occurs twice, so equal neighbours must pass the check below.
  l.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  for (int i = 1; i < l.Count(); ++i) EXPECT_LE(*static_cast<int*>(l.Get(i - 1)), *static_cast<int*>(l.Get(i)));
  // a compare function that is no ordering must not run outside the list
  l.Sort([](void*, void*) { return -1; });
  l.Sort([](void*, void*) { return 1; });
  EXPECT_EQ(l.Count(), 10);
}

TEST(StringList, TextSplitsOnEveryLineBreakAndJoinsWithCrLf) {
  TStringList l;
  // CR LF is one break, and a lone CR or LF is one each; the doubled CR LF gives the empty item. A
  // break at the end closes the last line and adds no further item.
  l.SetText(u"a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(Lines(l), (std::vector<String>{u"a", u"b", u"c", u"d", u"", u"e"}));
  l.SetText(u"x\r\n");
  EXPECT_EQ(Lines(l), std::vector<String>{u"x"});
  EXPECT_EQ(l.GetText(), u"x\r\n");
  l.SetText(u"");
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.GetText(), u"");
  l.SetText(u"\n\n");
  EXPECT_EQ(Lines(l), (std::vector<String>{u"", u""}));
}

TEST(StringList, CommaTextQuotesAndParses) {
  TStringList l;
  l.Add(u"plain");
  l.Add(u"a b");
  l.Add(u"say \"hi\"");
  l.Add(u"x,y");
  l.Add(u"");
  // Quotes inside an item are doubled, and the empty last item shows only as the trailing comma.
  // Parsing must turn that comma back into a fifth item.
  EXPECT_EQ(l.GetCommaText(), u"plain,\"a b\",\"say \"\"hi\"\"\",\"x,y\",");

  TStringList back;
  back.SetCommaText(l.GetCommaText());
  EXPECT_EQ(Lines(back), Lines(l));

  struct Case {
    const char16_t* text;
    std::vector<String> items;
  };
  const Case cases[] = {
      {u"a b,c", {u"a", u"b", u"c"}},  // a blank separates too
      {u"  a ,  b  ", {u"a", u"b"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u"\"\"", {u""}},
      {u"\"un closed", {u"un closed"}},
      {u"\"q\"x", {u"q", u"x"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    back.SetCommaText(c.text);
    EXPECT_EQ(Lines(back), c.items);
  }
  // A lone empty item has to be written as a quoted pair, because empty text parses to no items at
  // all.
  back.Clear();
  back.Add(u"");
  EXPECT_EQ(back.GetCommaText(), u"\"\"");
}

TEST(StringList, DelimitedTextWithStrictDelimiter) {
  TStringList l;
  l.SetDelimiter(u';');
  l.SetQuoteChar(u'\'');
  l.SetStrictDelimiter(true);
  l.SetDelimitedText(u"a b; c ;'d;e'");
  EXPECT_EQ(Lines(l), (std::vector<String>{u"a b", u" c ", u"d;e"}));
  EXPECT_EQ(l.GetDelimitedText(), u"a b; c ;'d;e'");
  // Without the strict delimiter a blank separates items too, so items holding blanks now need
  // quotes to survive parsing.
  l.SetStrictDelimiter(false);
  EXPECT_EQ(l.GetDelimitedText(), u"'a b';' c ';'d;e'");
}

TEST(StringList, NamesAndValues) {
  TStringList l;
  l.Add(u"Width=10");
  l.Add(u"noseparator");
  l.Add(u"Color=red=dark");
  EXPECT_EQ(l.GetNames(0), u"Width");
  EXPECT_EQ(l.GetNames(1), u"");
  EXPECT_EQ(l.GetValues(u"width"), u"10");
  EXPECT_EQ(l.GetValues(u"COLOR"), u"red=dark");
  EXPECT_EQ(l.GetValues(u"missing"), u"");
  EXPECT_EQ(l.GetValueFromIndex(1), u"");
  EXPECT_EQ(l.GetValueFromIndex(2), u"red=dark");
  EXPECT_EQ(l.IndexOfName(u"color"), 2);
  l.SetValues(u"Height", u"5");
  EXPECT_EQ(l.Get(3), u"Height=5");
  // Setting an existing name rewrites the entire string, so the caller's spelling of the name
  // replaces the stored one.
  l.SetValues(u"width", u"12");
  EXPECT_EQ(l.Get(0), u"width=12");
  // An empty value deletes the entry. The string without a separator moves up to index 0, and
  // since it has no name, setting its value leaves just the separator and the value.
  l.SetValues(u"WIDTH", u"");
  EXPECT_EQ(l.IndexOfName(u"width"), -1);
  l.SetValueFromIndex(0, u"x");
  EXPECT_EQ(l.Get(0), u"=x");
  l.SetNameValueSeparator(u':');
  l.Add(u"k:v");
  EXPECT_EQ(l.GetValues(u"K"), u"v");
}

TEST(StringList, SortedWithEachDuplicatesMode) {
  TStringList l;
  l.SetSorted(true);
  for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple", u"banana"}) l.Add(s);
  // dupIgnore and case-insensitive: "apple" is the same as "Apple" and answers its index
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Apple", u"banana", u"fig", u"pear"}));
  EXPECT_EQ(l.Add(u"FIG"), 2);
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.IndexOf(u"PEAR"), 3);
  int32_t at = -1;
  // On a miss, Find still gives the place where the string would go: cherry falls between banana
  // at 1 and fig at 2.
  EXPECT_FALSE(l.Find(u"cherry", at));
  EXPECT_EQ(at, 2);

  l.SetDuplicates(dupError);
  EXPECT_EQ(ListErrorOf([&] { l.Add(u"BANANA"); }), u"String list does not allow duplicates");
  EXPECT_EQ(l.Count(), 4);

  l.SetDuplicates(dupAccept);
  l.Add(u"fig");
  l.Add(u"Fig");
  EXPECT_EQ(l.Count(), 6);
  EXPECT_EQ(l.IndexOf(u"fig"), 2);
  EXPECT_TRUE(l.Find(u"FIG", at));
  EXPECT_EQ(at, 2);  // the first of the equal ones

  EXPECT_EQ(ListErrorOf([&] { l.Insert(0, u"z"); }), u"Operation not allowed on sorted list");
  EXPECT_EQ(ListErrorOf([&] { l.Put(0, u"z"); }), u"Operation not allowed on sorted list");
}

TEST(StringList, CaseSensitiveChangeReordersASortedList) {
  TStringList l;
  l.SetSorted(true);
  l.SetDuplicates(dupAccept);
  for (const char16_t* s : {u"b", u"B", u"a", u"A"}) l.Add(s);
  // Until now b and B counted as equal. Case sensitivity gives them an order, so the items must be
  // rearranged or Find would search by an order the list does not have.
  l.SetCaseSensitive(true);
  for (const char16_t* s : {u"a", u"A", u"b", u"B"}) {
    int32_t at = -1;
    EXPECT_TRUE(l.Find(s, at)) << StringToUtf8(s);
    EXPECT_EQ(l.Get(at), s);
  }
}

TEST(StringList, SortAndCustomSort) {
  TStringList l;
  l.SetCommaText(u"d,B,a,C");
  l.Sort();
  EXPECT_EQ(l.GetCommaText(), u"a,B,C,d");
  // Swapped arguments give descending order, and CompareStr tells case apart, so both lower-case
  // letters come before the capitals.
  l.CustomSort([](TStringList* list, int32_t i, int32_t j) { return CompareStr(list->Get(j), list->Get(i)); });
  EXPECT_EQ(l.GetCommaText(), u"d,a,C,B");
}

TEST(StringList, ChangeEventsAroundUpdateBatches) {
  TStringList l;
  EventCounter ev(l);
  l.Add(u"a");
  l.Add(u"b");
  EXPECT_EQ(ev.changing, 2);
  EXPECT_EQ(ev.changed, 2);

  // Nested batches act as one: the three edits raise a single pair of events, taking each count
  // from 2 to 3.
  l.BeginUpdate();
  l.BeginUpdate();
  l.Add(u"c");
  l.Delete(0);
  l.Exchange(0, 1);
  EXPECT_EQ(l.UpdateCount(), 2);
  l.EndUpdate();
  EXPECT_EQ(ev.changed, 2);  // still inside the outer batch
  l.EndUpdate();
  EXPECT_EQ(ev.changing, 3);
  EXPECT_EQ(ev.changed, 3);

  l.SetText(u"x\ny\nz");  // one batch
  EXPECT_EQ(ev.changed, 4);
  l.EndUpdate();  // unmatched: ignored
  EXPECT_EQ(l.UpdateCount(), 0);
  l.Add(u"w");
  EXPECT_EQ(ev.changed, 5);
  l.Clear();
  l.Clear();  // nothing to clear: no event
  EXPECT_EQ(ev.changed, 6);
}

TEST(StringList, ObjectsAndOwnership) {
  int deaths = 0;
  {
    // The argument makes the list own its objects: Delete destroys b, and the end of the scope
    // destroys a.
    TStringList l(true);
    auto* a = new Tracked(deaths);
    auto* b = new Tracked(deaths);
    l.AddObject(u"a", a);
    l.AddObject(u"b", b);
    l.AddObject(u"c", nullptr);
    EXPECT_EQ(l.GetObjects(1), b);
    EXPECT_EQ(l.IndexOfObject(b), 1);
    l.Move(0, 2);  // must not destroy the moved object
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(l.GetObjects(2), a);
    l.Delete(0);  // b
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);

  TStringList notOwning;
  Tracked t(deaths);
  notOwning.AddObject(u"t", &t);
  // The object lives on the stack, so a list that does not own it must leave it alone.
  notOwning.Clear();
  EXPECT_EQ(deaths, 2);
}

TEST(StringList, AssignAddStringsEqualsAndMove) {
  TStringList a;
  a.SetCommaText(u"one,two,three");
  a.SetDelimiter(u'|');
  TStringList b;
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_EQ(b.GetDelimiter(), u'|');
  b.Move(0, 2);
  EXPECT_EQ(b.GetCommaText(), u"two,three,one");
  EXPECT_FALSE(b.Equals(&a));
  // Adding a list to itself must stop at the original three items, though the list grows
  // meanwhile.
  b.AddStrings(&b);
  EXPECT_EQ(b.Count(), 6);
  b.Put(0, u"TWO");
  EXPECT_EQ(b.IndexOf(u"two"), 0);  // case-insensitive by default
  b.SetCaseSensitive(true);
  EXPECT_EQ(b.IndexOf(u"two"), 3);
  EXPECT_EQ(ListErrorOf([&] { b.Get(6); }), u"List index out of bounds (6)");
}

TEST(StringList, StreamEncodingsRoundTrip) {
  // Code page 936 has no emoji, so the teAnsi round trip holds only if the save picks another
  // encoding that loading can recognise.
  const String text = u"a\u00e9\u4e2d\r\n\U0001F600 line";
  for (TTextEncoding enc : {teAnsi, teUTF8, teUTF16LE}) {
    SCOPED_TRACE(int(enc));
    TStringList l;
    l.SetText(text);
    TMemoryStream m;
    l.SaveToStream(&m, enc);
    // Saving leaves the position at the end, so loading needs it back at the start.
    m.SetPosition(0);
    TStringList back;
    back.LoadFromStream(&m);
    EXPECT_TRUE(back.Equals(&l));
  }
}

TEST(StringList, LoadDetectsEncodings) {
  struct Case {
    std::string bytes;
    std::vector<String> lines;
  };
  // The explicit length 10 keeps the zero bytes of the UTF-16 case, where 2D 4E is U+4E2D, low
  // byte first. In the last case D6 opens a two-byte UTF-8 sequence that D0 cannot continue.
  const Case cases[] = {
      {"\xEF\xBB\xBF" "caf\xC3\xA9\r\nx", {u"caf\u00e9", u"x"}},
      {"caf\xC3\xA9\nx", {u"caf\u00e9", u"x"}},
      {std::string("\xFF\xFE" "a\0\r\0\n\0\x2D\x4E", 10), {u"a", u"\u4e2d"}},
      {"\xD6\xD0\xCE\xC4", {u"\u4e2d\u6587"}},  // not UTF-8: the ANSI code page (936)
  };
  for (const Case& c : cases) {
    TStringStream s(c.bytes);
    TStringList l;
    l.LoadFromStream(&s);
    EXPECT_EQ(Lines(l), c.lines);
  }
}

TEST(StringList, AnsiSaveIsPlainAnsiWhenItCanBe) {
  TStringList l;
  l.Add(u"\u4e2d\u6587");
  TStringStream s;
  l.SaveToStream(&s);
  EXPECT_EQ(s.DataString(), "\xD6\xD0\xCE\xC4\r\n");
}

TEST(StringList, FilesRoundTripAndMissingFileRaises) {
  // The process id keeps test runs going on at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("kelbox-sl-" + std::to_string(::getpid()) + ".txt");
  String name = Utf8ToString(path.string());
  TStringList l;
  l.SetCommaText(u"x,y,\u00e9");
  l.SaveToFile(name, teUTF8);
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(&l));
  std::filesystem::remove(path);
  EXPECT_THROW(back.LoadFromFile(name), EFOpenError);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

std::string Bytes(TMemoryStream& M) {
  std::string s(static_cast<size_t>(M.GetSize()), '\0');
  M.SetPosition(0);
  if (!s.empty()) M.ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
  return s;
}

void Put(TMemoryStream& M, const std::string& S) {
  M.Clear();
  if (!S.empty()) M.WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
  M.SetPosition(0);
}

// Hands the bytes over a few at a time, as a converter of a slow source.
struct TTrickle : TConversion {
  static inline int Reads = 0;
  Integer ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize) override {
    ++Reads;
    return TConversion::ConvertReadStream(Stream, Buffer, std::min<Integer>(BufSize, 3));
  }
};

// Upper-cases what it writes and lower-cases what it reads: a file format
// of its own.
// Counts the converters made.
struct TCounted : TConversion {
  static inline int Made = 0;
  TCounted() { ++Made; }
};

struct TCaseConversion : TConversion {
  Integer ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize) override {
    const Integer n = TConversion::ConvertReadStream(Stream, Buffer, BufSize);
    for (Integer i = 0; i < n; ++i) Buffer[i] = static_cast<Byte>(std::tolower(Buffer[i]));
    return n;
  }
  Integer ConvertWriteStream(TStream* Stream, const Byte* Buffer, Integer BufSize) override {
    std::string up(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(BufSize));
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return TConversion::ConvertWriteStream(Stream, reinterpret_cast<const Byte*>(up.data()), BufSize);
  }
};

struct TBrokenStream : TMemoryStream {
  int32_t Read(void*, int32_t) override { throw EReadError(u"the disk is gone"); }
};

// Setting the text tells no change; adding a list of lines tells no
// selection change; an update shows its lines when it ends.
TEST(RichEditLines, TextListsAndUpdatesTellWhatTheyShould) {
  TKelRichEdit r(nullptr);
  int changes = 0, selections = 0;
  r.SetOnChange([&](TObject*) { ++changes; });
  r.SetOnSelectionChange([&](TObject*) { ++selections; });
  r.GetLines()->SetText(u"one\r\ntwo");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(r.GetLines()->GetCount(), 2);
  TStringList more;
  more.Add(u"three");
  more.Add(u"four");
  selections = 0;
  r.GetLines()->BeginUpdate();
  r.GetLines()->BeginUpdate();
  r.GetLines()->AddStrings(&more);
  r.GetLines()->EndUpdate();
  r.GetLines()->EndUpdate();
  r.GetLines()->EndUpdate();  // one too many does nothing
  EXPECT_EQ(selections, 0);
  EXPECT_GT(changes, 0);
  ASSERT_EQ(r.GetLines()->GetCount(), 4);
  EXPECT_EQ(r.GetLines()->Get(3), u"four");
  r.SetSelection(1, 2);
  EXPECT_GT(selections, 0);  // the event is back
  // emptying the list empties the control, which is then unchanged
  r.SetModified(true);
  r.GetLines()->Clear();
  EXPECT_EQ(r.GetText(), u"");
  EXPECT_FALSE(r.GetModified());
}

TEST(RichEditLinesStream, ChunksOfAnySizeGiveTheSameContent) {
  TKelRichEdit r(nullptr);
  r.SetDefaultConverter([] { return std::make_unique<TTrickle>(); });
  TMemoryStream m;
  TTrickle::Reads = 0;
  Put(m, "a\r\nb\rc\nd\r");  // breaks split between 3-byte chunks
  r.GetLines()->SetStreamFormat(sfPlainText);
  r.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"a\r\nb\r\nc\r\nd\r\n");
  EXPECT_GE(TTrickle::Reads, 4);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b bold} and {\\bin3 \r\n\r}tail\\par}";
  Put(m, rtf);
  r.GetLines()->SetStreamFormat(sfRichText);
  r.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"bold and tail");
  r.SetSelection(0, 1);
  EXPECT_TRUE(r.GetSelAttributes()->GetStyle().Contains(fsBold));
}

TEST(RichEditLinesStream, AFailedReadIsRetriedFromTheSamePlaceThenRaises) {
  TKelRichEdit r(nullptr);
  TMemoryStream m;
  Put(m, "xx{\\rtf1 not closed but rtf");
  m.SetPosition(2);
  r.GetLines()->SetStreamFormat(sfRichText);
  r.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"not closed but rtf");
  Put(m, "xxplain words");
  m.SetPosition(2);  // not RTF: read again from position 2 as text
  r.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"plain words");

  TBrokenStream broken;
  Put(broken, "whatever");
  EXPECT_THROW(r.GetLines()->LoadFromStream(&broken), EOutOfResources);
  EXPECT_EQ(r.GetText(), u"plain words");
}

TEST(RichEditLinesStream, ModesSelectionUnicodeAndNoObjects) {
  TKelRichEdit r(nullptr);
  TRichEditStrings* l = r.GetLines();
  TMemoryStream m;
  Put(m, "{\\rtf1 {\\i new}\\par}");
  r.SetText(u"keep old keep");
  r.SetSelection(5, 8);
  r.SetStreamMode(SmBit(smSelection));  // the control's mode is its lines'
  EXPECT_EQ(l->GetStreamMode(), SmBit(smSelection));
  l->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"keep new keep");
  r.SetSelection(6, 7);
  EXPECT_TRUE(r.GetSelAttributes()->GetStyle().Contains(fsItalic));
  r.SetSelection(5, 8);
  m.Clear();
  l->SaveToStream(&m);
  TKelRichEdit part(nullptr);
  Put(m, Bytes(m));
  part.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(part.GetText(), u"new");

  l->SetStreamMode(SmBit(smUnicode));
  l->SetStreamFormat(sfPlainText);
  r.SetText(u"中\u0d0a文");
  m.Clear();
  l->SaveToStream(&m);
  EXPECT_EQ(Bytes(m), EncodeUtf16LE(u"中\u0d0a文"));
  r.SetText(u"");
  m.SetPosition(0);
  l->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"中\u0d0a文");

  const std::string obj = "{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\pngblip 00}}}";
  Put(m, "{\\rtf1 a" + obj + "b\\par}");
  l->SetStreamMode(0);
  l->SetStreamFormat(sfDefault);  // rich: the control is not plain
  l->LoadFromStream(&m);
  m.Clear();
  l->SetStreamMode(SmBit(smNoObjects));
  l->SaveToStream(&m);
  const std::string without = Bytes(m);
  EXPECT_EQ(without.find("\\object"), std::string::npos);
  m.SetPosition(0);
  part.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(part.GetText(), u"a b");
  m.Clear();
  l->SetStreamMode(0);
  l->SaveToStream(&m);
  EXPECT_NE(Bytes(m).find(obj), std::string::npos);
}

TEST(RichEditLinesStream, ARegisteredConverterCarriesItsFiles) {
  TKelCustomRichEdit::RegisterConversionFormat(u"KBX", true, [] { return std::make_unique<TCaseConversion>(); });
  const String file = u"/tmp/kelbox_richlines_conv_test.kbx";
  TKelRichEdit r(nullptr);
  r.SetText(u"Mixed Case");
  r.GetLines()->SaveToFile(file);
  TFileStream f(file, fmOpenRead);
  std::string raw(static_cast<size_t>(f.GetSize()), '\0');
  f.ReadBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  EXPECT_EQ(raw, "MIXED CASE");
  TKelRichEdit b(nullptr);
  b.GetLines()->LoadFromFile(file);
  EXPECT_EQ(b.GetText(), u"mixed case");
  EXPECT_EQ(b.GetLines()->GetStreamFormat(), sfRichText);
  std::remove("/tmp/kelbox_richlines_conv_test.kbx");
  // the OEM converter moves the bytes unchanged
  TKelCustomRichEdit::RegisterConversionFormat(u"oem", true, [] { return std::make_unique<TOEMConversion>(); });
  const String oem = u"/tmp/kelbox_richlines_conv_test.oem";
  TKelRichEdit o(nullptr);
  o.SetText(u"Mixed Case");
  o.GetLines()->SaveToFile(oem);
  TKelRichEdit c(nullptr);
  c.GetLines()->LoadFromFile(oem);
  EXPECT_EQ(c.GetText(), u"Mixed Case");
  std::remove("/tmp/kelbox_richlines_conv_test.oem");
}

// A file whose extension names a format gives the list that format's
// converter, which stays for later files and streams; only files of no
// format are read through a fresh converter of the control's default each
// time.
TEST(RichEditLinesStream, AMatchedFormatsConverterStaysAndTheDefaultServesTheRest) {
  const String txt = u"/tmp/kelbox_richlines_keep_test.txt", dat = u"/tmp/kelbox_richlines_keep_test.dat";
  for (const String& name : {txt, dat}) {
    TFileStream f(name, fmCreate);
    f.WriteBuffer("hello", 5);
  }
  TMemoryStream m;
  TKelRichEdit r(nullptr);
  r.SetDefaultConverter([] { return std::make_unique<TCounted>(); });
  TCounted::Made = 0;
  r.GetLines()->LoadFromFile(dat);
  r.GetLines()->LoadFromFile(dat);
  EXPECT_EQ(TCounted::Made, 2);  // a temporary one each time
  EXPECT_EQ(r.GetText(), u"hello");
  r.GetLines()->LoadFromFile(txt);
  EXPECT_EQ(r.GetText(), u"hello");
  Put(m, "bye");
  r.GetLines()->SetStreamFormat(sfPlainText);
  r.GetLines()->LoadFromStream(&m);
  r.GetLines()->LoadFromFile(dat);
  EXPECT_EQ(TCounted::Made, 2);  // the text format's own converter serves from then on
  EXPECT_EQ(r.GetText(), u"hello");
  std::remove("/tmp/kelbox_richlines_keep_test.txt");
  std::remove("/tmp/kelbox_richlines_keep_test.dat");
}

// A line longer than a 4096-character line buffer reads back whole: cut
// to the buffer, a Get / Put round trip would lose its end.
TEST(RichEditLinesStream, ALongLineReadsBackWhole) {
  TKelRichEdit r(nullptr);
  const String line(5000, u'x');
  r.GetLines()->Add(u"short");
  r.GetLines()->Add(line + u"end");
  EXPECT_EQ(r.GetLines()->Get(1).size(), 5003u);
  r.GetLines()->Put(1, r.GetLines()->Get(1));
  EXPECT_EQ(r.GetLines()->Get(1), line + u"end");
}

// Part of a paragraph streams out with the paragraph's format.
TEST(RichEditLinesStream, ASelectionKeepsItsParagraphsFormat) {
  TKelRichEdit r(nullptr);
  r.SetText(u"First\rSecond");
  r.SetSelection(0, 0);
  r.GetParagraph()->SetAlignment(paCenter);
  r.SetSelection(6, 6);
  r.GetParagraph()->SetAlignment(paRightJustify);
  TRichEditStrings* l = r.GetLines();
  l->SetStreamMode(SmBit(smSelection));
  const struct {
    Integer Start, End;
    const char16_t* Text;
    TParaAlignment First;
  } cases[] = {{2, 5, u"rst", paCenter}, {2, 9, u"rst\r\nSec", paCenter}, {7, 9, u"ec", paRightJustify}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    r.SetSelection(c.Start, c.End);
    TMemoryStream m;
    l->SaveToStream(&m);
    m.SetPosition(0);
    TKelRichEdit b(nullptr);
    b.GetLines()->LoadFromStream(&m);
    EXPECT_EQ(b.GetText().substr(0, std::char_traits<char16_t>::length(c.Text)), c.Text);
    b.SetSelection(0, 0);
    EXPECT_EQ(b.GetParagraph()->GetAlignment(), c.First);
    if (c.End == 9) {
      b.SetSelection(5, 5);
      EXPECT_EQ(b.GetParagraph()->GetAlignment(), paRightJustify);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

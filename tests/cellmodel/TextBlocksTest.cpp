/*
 * Checks the byte layout in which texts and fonts are stored in streams, and the form of temporary
 * file names. A text block is a 4-byte length, low byte first, followed by that many bytes of
 * text; a font block starts with a face name stored the same way in ANSI and goes on with a tail
 * of fixed size. Fill lays down hand-written bytes and rewinds for the loaders, while Contents
 * returns what the savers wrote. A block that is cut short raises EReadError, but a negative
 * length counts as an empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/cellmodel/FontBlock.h"
#include "grid/cellmodel/TextBlocks.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Copies everything in the stream from its start, whatever the current position is.
Bytes Contents(TMemoryStream& m) { return Bytes(m.Memory(), m.Memory() + m.GetSize()); }

// An empty vector may have no data pointer, so nothing is written for it. The rewind matters
// because a loader reads from the current position, which writing leaves at the end.
void Fill(TMemoryStream& m, const Bytes& b) {
  m.Clear();
  if (!b.empty()) m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m.SetPosition(0);
}

// The length counts bytes and not characters: two UTF-16 units give 4. Each unit is stored low
// byte first, so U+4E2D becomes 2D 4E.
TEST(TextBlock, WrittenBytes) {
  struct Case { String text; Bytes bytes; };
  std::vector<Case> cases{
      {u"", {0, 0, 0, 0}},
      {u"A", {2, 0, 0, 0, 0x41, 0}},
      {u"中a", {4, 0, 0, 0, 0x2D, 0x4E, 0x61, 0}},
  };
  for (const Case& c : cases) {
    TMemoryStream m;
    SaveTextToStream(&m, c.text);
    EXPECT_EQ(Contents(m), c.bytes);
    m.SetPosition(0);
    EXPECT_EQ(LoadTextFromStream(&m), c.text);
    // The loader must stop exactly behind its block, since in a longer stream the next item begins
    // there.
    EXPECT_EQ(m.GetPosition(), m.GetSize());
  }
}

TEST(TextBlock, OldStreamsHoldAnsiText) {
  TMemoryStream m;
  Fill(m, {3, 0, 0, 0, 0x41, 0x42, 0x43});
  // Up to this version number the length counts ANSI bytes: 4 for the length and 3 for the text
  // end at position 7.
  EXPECT_EQ(LoadTextFromStream2(&m, 8), u"ABC");
  EXPECT_EQ(m.GetPosition(), 7);
  // Version 9 reads the same bytes as one UTF-16 unit and leaves one byte.
  m.SetPosition(0);
  // A length of 3 holds only one whole unit, 41 42 read as 0x4241, so the position stops at 4 + 2
  // = 6.
  EXPECT_EQ(LoadTextFromStream2(&m, 9), String(1, static_cast<Char>(0x4241)));
  EXPECT_EQ(m.GetPosition(), 6);
  // Code page 936 bytes of "中文".
  Fill(m, {4, 0, 0, 0, 0xD6, 0xD0, 0xCE, 0xC4});
  EXPECT_EQ(LoadTextFromStream2(&m, 8), u"中文");
  m.SetPosition(0);
  // The new block is also 8 bytes long, 4 for the length and 4 for two units, so it covers the old
  // one completely.
  SaveTextToStream(&m, u"ok");
  m.SetPosition(0);
  EXPECT_EQ(LoadTextFromStream2(&m, 15), u"ok");
}

TEST(TextBlock, DamagedBlocks) {
  struct Case {
    const char* what;
    Bytes bytes;
    int version;
    bool raises;
    String text;
    int64_t endPosition;
  };
  // An odd length is rounded down to whole units: 3 reads one unit and ends at 6. A negative
  // length uses up only its own 4 bytes. The end position is compared only where nothing is
  // raised, so the 0 in the other cases is a filler.
  std::vector<Case> cases{
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0}, 15, false, u"", 4},
      {"negative length, old", {0xF0, 0xFF, 0xFF, 0xFF, 0x41}, 8, false, u"", 4},
      {"odd length", {3, 0, 0, 0, 0x41, 0, 0x42}, 15, false, u"A", 6},
      {"longer than the stream", {100, 0, 0, 0, 0x41, 0}, 15, true, u"", 0},
      {"largest length", {0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0}, 15, true, u"", 0},
      {"largest length, old", {0xFF, 0xFF, 0xFF, 0x7F, 0x41}, 8, true, u"", 0},
      {"one byte short", {4, 0, 0, 0, 0x41, 0, 0x42}, 15, true, u"", 0},
      {"length cut short", {2, 0}, 15, true, u"", 0},
      {"nothing left", {}, 15, true, u"", 0},
  };
  for (const Case& c : cases) {
    TMemoryStream m;
    Fill(m, c.bytes);
    if (c.raises) {
      EXPECT_THROW(LoadTextFromStream2(&m, c.version), EReadError) << c.what;
    } else {
      EXPECT_EQ(LoadTextFromStream2(&m, c.version), c.text) << c.what;
      EXPECT_EQ(m.GetPosition(), c.endPosition) << c.what;
    }
  }
}

TEST(FontBlock, WrittenBytesAndRoundTrip) {
  TFont f;
  f.SetName(u"Arial");
  f.SetSize(9);
  f.SetCharset(134);
  f.SetColor(0x000000FF);
  f.SetStyle({fsBold, fsUnderline});
  TMemoryStream m;
  SaveFontToStream(&f, &m);
  // 22 bytes in all: 4 of name length, 5 of name, 4 of size, 1 of charset (0x86 is 134), 4 of
  // colour, and one byte per style flag, beginning with bold, italic and underline.
  Bytes expected{5, 0, 0, 0, 'A', 'r', 'i', 'a', 'l', 9, 0, 0, 0, 0x86, 0xFF, 0, 0, 0, 1, 0, 1, 0};
  EXPECT_EQ(Contents(m), expected);

  TFont g;
  int changes = 0;
  g.SetOnChange([&](TObject*) { ++changes; });
  m.SetPosition(0);
  LoadFontFromStream(&g, &m);
  EXPECT_EQ(m.GetPosition(), 22);
  EXPECT_EQ(g.GetName(), u"Arial");
  EXPECT_EQ(g.GetSize(), 9);
  EXPECT_EQ(g.GetCharset(), 134);
  EXPECT_EQ(g.GetColor(), 0x000000FF);
  EXPECT_EQ(g.GetStyle(), (TFontStyles{fsBold, fsUnderline}));
  // The number of notifications is left open; loading has to report at least one change.
  EXPECT_GT(changes, 0);
}

// The name length counts the bytes of code page 936, so two characters give 4.
TEST(FontBlock, FaceNameIsAnsi) {
  TFont f;
  f.SetName(u"宋体");
  TMemoryStream m;
  SaveFontToStream(&f, &m);
  Bytes head(m.Memory(), m.Memory() + 8);
  EXPECT_EQ(head, (Bytes{4, 0, 0, 0, 0xCB, 0xCE, 0xCC, 0xE5}));
  TFont g;
  m.SetPosition(0);
  LoadFontFromStream(&g, &m);
  EXPECT_EQ(g.GetName(), u"宋体");
}

TEST(FontBlock, EmptyNameKeepsTheFaceAndZeroStylesClearTheStyle) {
  TFont f;
  f.SetName(u"Courier New");
  f.SetStyle({fsItalic, fsStrikeOut});
  TMemoryStream m;
  // A name length of 0 is followed directly by the tail: size 12, charset 1, and colour bytes 00
  // FF 00 00, which read low byte first as 0x0000FF00. The four zero style bytes must remove the
  // italic and strikeout set above.
  Fill(m, {0, 0, 0, 0, 12, 0, 0, 0, 1, 0x00, 0xFF, 0, 0, 0, 0, 0, 0});
  LoadFontFromStream(&f, &m);
  EXPECT_EQ(f.GetName(), u"Courier New");
  EXPECT_EQ(f.GetSize(), 12);
  EXPECT_EQ(f.GetCharset(), 1);
  EXPECT_EQ(f.GetColor(), 0x0000FF00);
  EXPECT_TRUE(f.GetStyle().Empty());
  // A negative name length also keeps the face.
  Fill(m, {0xFF, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0});
  LoadFontFromStream(&f, &m);
  EXPECT_EQ(f.GetName(), u"Courier New");
  EXPECT_EQ(f.GetStyle(), (TFontStyles{fsItalic, fsUnderline}));
}

// The underline byte tells one line (1) from two (2); a byte of 0 or any
// other value reads as older readers take it, so a double underline
// degrades to a single one there and nothing else moves.
TEST(FontBlock, TheUnderlineByteCarriesDoubleUnderlines) {
  struct Case {
    uint8_t Byte;
    TFontStyles Style;
  };
  const Case cases[] = {
      {0, {}}, {1, {fsUnderline}}, {2, {fsUnderline, fsDoubleUnderline}}, {3, {fsUnderline}}, {0xFF, {fsUnderline}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Byte));
    TFont f;
    TMemoryStream m;
    Fill(m, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, c.Byte, 0});
    LoadFontFromStream(&f, &m);
    // The bold byte is 1 in every block, so this also shows that no value of the underline byte
    // disturbs its neighbour.
    EXPECT_EQ(f.GetStyle(), c.Style + TFontStyles{fsBold});
    // Other values do not survive a round trip: 3 loads as a plain underline, the same style that
    // 1 gives.
    if (c.Byte > 2) continue;
    TMemoryStream again;
    SaveFontToStream(&f, &again);
    // The underline byte is the third of the four style bytes at the end, hence size minus 2.
    EXPECT_EQ(Contents(again).at(again.GetSize() - 2), c.Byte);
  }
  // Two lines without an underline are no underline.
  TFont f;
  f.SetStyle({fsItalic, fsDoubleUnderline});
  EXPECT_EQ(f.GetStyle(), TFontStyles{fsItalic});
}

// The whole block has to be read before the font is touched. In the third block the name "Ab" and
// the size 9 are intact and only the tail is short, so a loader that assigned values as it went
// would lose Tahoma and 11.
TEST(FontBlock, DamagedBlockRaisesAndLeavesTheFontAlone) {
  std::vector<Bytes> damaged{
      {5, 0},                                        // length cut short
      {0xFF, 0xFF, 0xFF, 0x7F, 'A', 'r'},             // name longer than the stream
      {2, 0, 0, 0, 'A', 'b', 9, 0, 0, 0, 0x86, 0xFF},  // tail cut short
  };
  for (const Bytes& b : damaged) {
    TFont f;
    f.SetName(u"Tahoma");
    f.SetSize(11);
    TMemoryStream m;
    Fill(m, b);
    EXPECT_THROW(LoadFontFromStream(&f, &m), EReadError);
    EXPECT_EQ(f.GetName(), u"Tahoma");
    EXPECT_EQ(f.GetSize(), 11);
  }
}

// The message says which block broke and how, so that a damaged file can
// be told from a wrong one.
TEST(TextBlock, DamagedBlocksSayWhatIsWrong) {
  struct Case {
    Bytes bytes;
    bool font;
    const char* message;
  };
  // The first block promises 2 bytes and holds one; the second ends inside the length itself. The
  // flag chooses the loader, so the third is reported as a font although its name is complete.
  const Case cases[] = {
      {{2, 0, 0, 0, 0xE9}, false, "Text block: longer than the data that follows"},
      {{2, 0}, false, "Text block: the length is cut short"},
      {{2, 0, 0, 0, 'A', 'b', 9, 0, 0, 0, 0x86, 0xFF}, true, "Font block: cut short"},
  };
  for (const Case& c : cases) {
    TMemoryStream m;
    Fill(m, c.bytes);
    TFont f;
    try {
      if (c.font) LoadFontFromStream(&f, &m);
      else LoadTextFromStream(&m);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EReadError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.message);
    }
  }
}

TEST(TempFiles, NamesAreFreshGuidsInTheTempDirectory) {
  String dir = GetTempDirectory();
  String a = GetTempFile(u"ignored", u".bmp");
  String b = GetTempFile(u"ignored", u".bmp");
  String c = GetUniqueTempFileName();
  EXPECT_NE(a, b);
  // 38 is the length of a GUID text with its braces and 4 that of ".bmp", so the first argument
  // adds nothing to the name.
  ASSERT_EQ(a.size(), dir.size() + 38 + 4);
  EXPECT_EQ(a.substr(0, dir.size()), dir);
  EXPECT_EQ(a[dir.size()], u'{');
  // The closing brace is the last of the 38 characters, at offset 37.
  EXPECT_EQ(a.substr(dir.size() + 37), u"}.bmp");
  EXPECT_EQ(c.substr(c.size() - 5), u"}.tmp");
  // Only a name is made; creating the file is left to the caller.
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(c));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

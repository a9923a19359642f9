/*
 * Checks a rich edit control through the messages and calls a program would send it: streaming
 * text in and out, character and paragraph formats, word breaks and character positions. The
 * streaming tests plug a reader or writer into an EDITSTREAM whose cookie is the address of that
 * object, so the object must outlive the call; afterwards they compare the returned count, the
 * error in the record and the number of callback calls. The format tests fill a record, send it,
 * then move the selection and read a fresh record back. Positions count a line break as one, while
 * GetText gives it as CR LF.
 */
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/RichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A reader that hands out its bytes in chunks of the given sizes (the last
// size repeats), then fails with Error after FailAfter bytes when set.
struct TSource {
  std::string Bytes;
  // Must never be empty: the callback indexes it with size() - 1.
  std::vector<LONG> Sizes{1 << 20};
  size_t At = 0, Calls = 0;
  DWORD Error = 0;
  // Compared with At before a read, so the failure comes on the call after the limit is reached.
  // With chunks of 2 and a limit of 4, two calls deliver and the third fails.
  size_t FailAfter = std::string::npos;
  LONG Claim = -1;  // a count to report in place of the true one

  // Copies the smallest of the wanted chunk, the offered buffer and the bytes left. Once the bytes
  // run out it reports 0 with success, which is how the stream ends.
  static DWORD Callback(uintptr_t Cookie, BYTE* Buffer, LONG Size, LONG* Count) {
    auto* s = reinterpret_cast<TSource*>(Cookie);
    const LONG want = s->Sizes[std::min(s->Calls, s->Sizes.size() - 1)];
    ++s->Calls;
    // Returns without touching Count, so the control has to look at the result before it uses the
    // count.
    if (s->At >= s->FailAfter) return s->Error;
    const LONG n = static_cast<LONG>(std::min<size_t>({size_t(std::min(want, Size)), s->Bytes.size() - s->At}));
    std::memcpy(Buffer, s->Bytes.data() + s->At, static_cast<size_t>(n));
    s->At += static_cast<size_t>(n);
    *Count = s->Claim >= 0 && n > 0 ? s->Claim : n;
    return 0;
  }
  // The record holds a bare pointer to this object, and progress lives in At and Calls, so a
  // second stream from the same source goes on where the first stopped.
  EDITSTREAM Stream() {
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<uintptr_t>(this);
    es.pfnCallback = Callback;
    return es;
  }
};

// A writer that takes at most Take bytes a call and fails on call FailAt.
struct TSink {
  std::string Bytes;
  LONG Take = 1 << 20;
  // FailAt counts from zero and the default is out of reach. The failing call is counted too:
  // FailAt 1 leaves Calls at 2.
  size_t Calls = 0, FailAt = size_t(-1);
  static DWORD Callback(uintptr_t Cookie, BYTE* Buffer, LONG Size, LONG* Count) {
    auto* s = reinterpret_cast<TSink*>(Cookie);
    if (s->Calls++ == s->FailAt) return 7;
    const LONG n = std::min(Size, s->Take);
    // The max keeps a negative count from turning into a huge size in the cast.
    s->Bytes.append(reinterpret_cast<const char*>(Buffer), static_cast<size_t>(std::max(0, n)));
    *Count = n;
    return 0;
  }
  EDITSTREAM Stream() {
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<uintptr_t>(this);
    es.pfnCallback = Callback;
    return es;
  }
};

TEST(RichEditStreamMessages, TextStreamsInWhateverTheChunks) {
  const struct {
    std::string Bytes;
    std::vector<LONG> Sizes;
    WPARAM Format;
    String Text;
  } cases[] = {
      // a CR LF pair split between chunks stays one break; a CR alone at a
      // chunk's end is still a break
      {"ab\r\ncd\rx", {3, 1, 100}, SF_TEXT, u"ab\r\ncd\r\nx"},
      {"a\r", {2}, SF_TEXT, u"a\r\n"},
      {"one\rtwo", {4, 100}, SF_TEXT, u"one\r\ntwo"},
      // UTF-16 units whose bytes look like CR and LF are characters
      {EncodeUtf16LE(u"\u0d0a\u0a0d"), {1}, SF_TEXT | SF_UNICODE, u"\u0d0a\u0a0d"},
      {std::string("\xFF\xFE", 2) + EncodeUtf16LE(u"x\r\ny"), {3}, SF_TEXT | SF_UNICODE, u"x\r\ny"},
      {StringToAnsi(u"中文行", 936), {1}, SF_TEXT, u"中文行"},
      {"", {10}, SF_TEXT, u""},
      {std::string(10000, 'q'), {4096}, SF_TEXT, String(10000, u'q')},
  };
  // Traced: "ab\r\ncd\rx" arrives as "ab\r", "\n", "cd\rx", so a CR at a chunk's end must wait for
  // the next byte. U+0D0A is the bytes 0A 0D in little endian, and one-byte chunks split both the
  // units and the two-byte characters of code page 936. With chunks of 3 the byte order mark
  // shares its chunk with half of the "x", and it must not reach the text.
  for (const auto& c : cases) {
    TCustomRichEditCtl r(nullptr);
    // Old text shows that a stream without SFF_SELECTION replaces everything; the empty source
    // must leave an empty text.
    r.SetText(u"old");
    TSource src{c.Bytes, c.Sizes};
    EDITSTREAM es = src.Stream();
    const LRESULT n = r.Perform(EM_STREAMIN, c.Format, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, 0u);
    EXPECT_EQ(r.GetText(), c.Text) << c.Bytes;
    // The result counts positions, not bytes: "ab\r\ncd\rx" gives 2 + 1 + 2 + 1 + 1 = 7.
    EXPECT_EQ(n, r.GetTextLength());
  }
}

TEST(RichEditStreamMessages, ErrorsStopTheStreamAndKeepTheContent) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"kept");
  {
    TSource src{"abcdef", {2}};
    src.Error = 42;
    // "abcd" has already been read when the error comes, and it must be dropped rather than put in
    // the text.
    src.FailAfter = 4;
    EDITSTREAM es = src.Stream();
    EXPECT_EQ(r.StreamIn(SF_TEXT, es), 0);
    EXPECT_EQ(es.dwError, 42u);
    EXPECT_EQ(src.Calls, 3u);  // no call after the error
    EXPECT_EQ(r.GetText(), u"kept");
  }
  {
    // without a reader of rich text this layer refuses RTF
    TSource src{"{\\rtf1 x}", {100}};
    EDITSTREAM es = src.Stream();
    EXPECT_EQ(r.StreamIn(SF_RTF, es), 0);
    EXPECT_NE(es.dwError, 0u);
    EXPECT_EQ(r.GetText(), u"kept");
  }
  {
    // a callback that claims more than the buffer held: no more than the
    // buffer is read (the sanitizers watch)
    TSource src{std::string(5000, 'z'), {100}};
    src.Claim = 1 << 30;
    EDITSTREAM es = src.Stream();
    // This stream succeeds and replaces "kept", so the checks of the old text have to come before
    // it.
    r.StreamIn(SF_TEXT, es);
    EXPECT_EQ(es.dwError, 0u);
    EXPECT_LE(r.GetTextLength(), 50 * 4096);  // 50 calls, each at most one buffer
  }
  // A record without a callback gets an error set in it; a null record has nowhere to put one and
  // just answers 0.
  EDITSTREAM none;
  EXPECT_EQ(r.Perform(EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&none)), 0);
  EXPECT_NE(none.dwError, 0u);
  EXPECT_EQ(r.Perform(EM_STREAMIN, SF_TEXT, 0), 0);
}

TEST(RichEditStreamMessages, SelectionStreamsReplaceAndGiveOnlyTheSelection) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"head tail");
  r.SetSelection(5, 9);
  TSource src{"new\r\nline", {3}};
  EDITSTREAM es = src.Stream();
  // The answer is 3 + 1 + 4 = 8 positions for the inserted text, not the length of the whole
  // document.
  EXPECT_EQ(r.StreamIn(SF_TEXT | SFF_SELECTION, es), 8);
  EXPECT_EQ(r.GetText(), u"head new\r\nline");
  // The new text runs from 5 to 5 + 8 = 13. Streaming it out gives 9, because the break is written
  // as two bytes.
  r.SetSelection(5, 13);
  TSink sink;
  es = sink.Stream();
  EXPECT_EQ(r.StreamOut(SF_TEXT | SFF_SELECTION, es), 9);
  EXPECT_EQ(sink.Bytes, "new\r\nline");
  TSink wide;
  es = wide.Stream();
  // The selection is still 5 to 13, but without SFF_SELECTION the whole text goes out.
  r.StreamOut(SF_TEXT | SF_UNICODE, es);
  EXPECT_EQ(wide.Bytes, EncodeUtf16LE(u"head new\r\nline"));
}

TEST(RichEditStreamMessages, StreamOutOffersWhatTheWriterDidNotTake) {
  TCustomRichEditCtl r(nullptr);
  const String text = String(9000, u'a') + u"\r\n" + String(100, u'b');
  r.SetText(text);
  TSink sink;
  sink.Take = 1000;  // fewer than offered: the rest comes again
  EDITSTREAM es = sink.Stream();
  // 9000 + 2 + 100 bytes. A remainder that was lost or sent twice would show in the sink's bytes.
  EXPECT_EQ(r.Perform(EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 9102);
  EXPECT_EQ(es.dwError, 0u);
  EXPECT_EQ(sink.Bytes, StringToAnsi(text));

  TSink failing;
  failing.FailAt = 1;
  es = failing.Stream();
  // The first call takes a full buffer of 4096 bytes and the second fails; the answer counts what
  // was accepted before the failure.
  EXPECT_EQ(r.StreamOut(SF_TEXT, es), 4096);
  EXPECT_EQ(es.dwError, 7u);
  EXPECT_EQ(failing.Calls, 2u);

  TSink stalled;
  stalled.Take = 0;  // takes nothing: stopped, not offered for ever
  es = stalled.Stream();
  EXPECT_EQ(r.StreamOut(SF_TEXT, es), 0);
  EXPECT_NE(es.dwError, 0u);
  EXPECT_EQ(stalled.Calls, 1u);
}

// Reads into a fresh record, whose cbSize from construction tells the control which layout it was
// given.
CHARFORMAT2W Ask(TCustomRichEditCtl& R, WPARAM Which = SCF_SELECTION) {
  CHARFORMAT2W cf;
  R.Perform(EM_GETCHARFORMAT, Which, reinterpret_cast<LPARAM>(&cf));
  return cf;
}

// More runs last, to fill in the values that the mask bits announce. It is a plain function
// pointer, so a lambda passed here cannot capture.
void Apply(TCustomRichEditCtl& R, WPARAM Which, DWORD Mask, DWORD Effects, void (*More)(CHARFORMAT2W&) = nullptr) {
  CHARFORMAT2W cf;
  cf.dwMask = Mask;
  cf.dwEffects = Effects;
  if (More) More(cf);
  EXPECT_EQ(R.Perform(EM_SETCHARFORMAT, Which, reinterpret_cast<LPARAM>(&cf)), 1);
}

TEST(RichEditCharFormat, MaskedMembersChangeAndTheRestStays) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"alpha beta gamma");
  r.SetSelection(0, 5);
  Apply(r, SCF_SELECTION, CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE, CFE_BOLD, [](CHARFORMAT2W& cf) {
    // Heights are in twips, 20 to a point, so 360 is 18 points.
    cf.yHeight = 360;
    cf.crTextColor = RGB(0, 0, 255);
    std::u16string face = u"DejaVu Serif";
    // Copies no terminator, so the rest of the array must already be zero.
    std::copy(face.begin(), face.end(), cf.szFaceName);
  });
  Apply(r, SCF_SELECTION, CFM_ITALIC, CFE_ITALIC);  // only italic: bold and size stay
  CHARFORMAT2W cf = Ask(r);
  EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_AUTOCOLOR), DWORD(CFE_BOLD | CFE_ITALIC));
  EXPECT_EQ(cf.yHeight, 360);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));
  EXPECT_EQ(String(cf.szFaceName), u"DejaVu Serif");
  EXPECT_EQ(cf.dwMask & CFM_BOLD, DWORD(CFM_BOLD));  // the same over the selection

  // over "alpha b" the bold, size, colour and face differ; underline does not
  r.SetSelection(0, 7);
  cf = Ask(r);
  // In an answer a set mask bit means the member is the same over the whole selection, and a
  // cleared one means it varies.
  EXPECT_EQ(cf.dwMask & (CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_UNDERLINE), DWORD(CFM_UNDERLINE));
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);  // the first character's

  // automatic colours, back colour, offset, sub/superscript, the flags
  r.SetSelection(6, 10);
  // The mask names the back colour without CFE_AUTOBACKCOLOR in the effects, which makes it an
  // explicit colour. CFM_UNDERLINETYPE alone is enough to turn underlining on.
  Apply(r, SCF_SELECTION, CFM_BACKCOLOR | CFM_OFFSET | CFM_PROTECTED | CFM_HIDDEN | CFM_UNDERLINETYPE | CFM_CHARSET,
        CFE_PROTECTED | CFE_HIDDEN, [](CHARFORMAT2W& cf) {
          cf.crBackColor = RGB(255, 255, 0);
          cf.yOffset = -60;
          cf.bUnderlineType = CFU_UNDERLINEDOUBLE;
          cf.bCharSet = 134;
        });
  cf = Ask(r);
  EXPECT_FALSE(cf.dwEffects & CFE_AUTOBACKCOLOR);
  EXPECT_EQ(cf.crBackColor, RGB(255, 255, 0));
  EXPECT_EQ(cf.yOffset, -60);
  EXPECT_TRUE(cf.dwEffects & CFE_PROTECTED);
  EXPECT_TRUE(cf.dwEffects & CFE_HIDDEN);
  EXPECT_TRUE(cf.dwEffects & CFE_UNDERLINE);
  EXPECT_EQ(cf.bUnderlineType, CFU_UNDERLINEDOUBLE);
  EXPECT_EQ(cf.bCharSet, 134);
  // "beta" was never given a text colour; the blue went to "alpha" only.
  EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
  // CFM_UNDERLINE in the mask without its effect bit turns underlining off, and CFE_AUTOBACKCOLOR
  // takes the yellow away again.
  Apply(r, SCF_SELECTION, CFM_SUPERSCRIPT | CFM_BACKCOLOR | CFM_UNDERLINE, CFE_SUPERSCRIPT | CFE_AUTOBACKCOLOR);
  cf = Ask(r);
  EXPECT_EQ(cf.dwEffects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT | CFE_AUTOBACKCOLOR | CFE_UNDERLINE),
            DWORD(CFE_SUPERSCRIPT | CFE_AUTOBACKCOLOR));
}

TEST(RichEditCharFormat, DefaultWordAndAllTargets) {
  TCustomRichEditCtl r(nullptr);
  // The default is set before there is any text, so the text put in afterwards has to pick it up.
  Apply(r, SCF_DEFAULT, CFM_SIZE, 0, [](CHARFORMAT2W& cf) { cf.yHeight = 280; });
  EXPECT_EQ(Ask(r, SCF_DEFAULT).yHeight, 280);
  r.SetText(u"one two three");
  r.SetSelection(0, 0);
  EXPECT_EQ(Ask(r).yHeight, 280);  // typed text takes the default

  r.SetSelection(5, 6);  // inside "two": the whole word changes, the selection stays
  Apply(r, SCF_SELECTION | SCF_WORD, CFM_BOLD, CFE_BOLD);
  int32_t s, e;
  r.GetSelection(s, e);
  EXPECT_EQ(s, 5);
  EXPECT_EQ(e, 6);
  // "two" covers 4 to 7; the space at 3 is tested next to show that the change ended at the word's
  // edge.
  r.SetSelection(4, 7);
  EXPECT_TRUE(Ask(r).dwMask & CFM_BOLD);
  EXPECT_TRUE(Ask(r).dwEffects & CFE_BOLD);
  r.SetSelection(3, 4);
  EXPECT_FALSE(Ask(r).dwEffects & CFE_BOLD);

  // The selection is just that space now, and SCF_ALL must reach past it.
  Apply(r, SCF_ALL, CFM_ITALIC, CFE_ITALIC);
  r.SetSelection(0, -1);
  EXPECT_TRUE(Ask(r).dwMask & CFM_ITALIC);
  EXPECT_TRUE(Ask(r).dwEffects & CFE_ITALIC);
}

// The narrow and wide records come through the same message, so cbSize is what tells the four
// layouts apart.
TEST(RichEditCharFormat, NarrowAndFirstVersionRecords) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"text");
  r.SetSelection(0, 4);
  CHARFORMAT2A a;
  a.dwMask = CFM_FACE | CFM_BOLD | CFM_BACKCOLOR;
  a.dwEffects = CFE_BOLD;
  a.crBackColor = RGB(1, 2, 3);
  const std::string face = StringToAnsi(u"宋体", 936);
  std::memcpy(a.szFaceName, face.data(), face.size());
  EXPECT_EQ(r.Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&a)), 1);
  CHARFORMAT2W w = Ask(r);
  EXPECT_EQ(String(w.szFaceName), u"宋体");
  EXPECT_EQ(w.crBackColor, RGB(1, 2, 3));
  CHARFORMAT2A back;
  r.Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&back));
  // The name comes back as bytes of code page 936, the encoding it was sent in.
  EXPECT_EQ(std::string(back.szFaceName), face);
  EXPECT_TRUE(back.dwEffects & CFE_BOLD);

  // a first-version record neither sets nor reports the later members,
  // and nothing is written past its end
  struct {
    CHARFORMAT2W Cf;
    uint8_t Guard[24];
  } small;
  // The fill overwrites cbSize as well, so the size has to be set after it.
  std::memset(static_cast<void*>(&small), 0xAB, sizeof(small));
  small.Cf.cbSize = kCharFormatWSize;
  // CFM_BACKCOLOR is asked for, but that member lies past the size given. Were it read, the colour
  // would come from the 0xAB bytes instead of staying RGB(1, 2, 3).
  small.Cf.dwMask = CFM_BACKCOLOR | CFM_ITALIC;
  small.Cf.dwEffects = CFE_ITALIC;
  r.Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small.Cf));
  EXPECT_EQ(Ask(r).crBackColor, RGB(1, 2, 3));
  EXPECT_TRUE(Ask(r).dwEffects & CFE_ITALIC);
  std::memset(static_cast<void*>(&small), 0xAB, sizeof(small));
  small.Cf.cbSize = kCharFormatWSize;
  r.Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small.Cf));
  EXPECT_EQ(small.Cf.dwMask & CFM_BACKCOLOR, 0u);
  const auto* raw = reinterpret_cast<const uint8_t*>(&small.Cf);
  // Covers the later members of the record and then the guard bytes behind it.
  for (size_t i = kCharFormatWSize; i < sizeof(small); ++i) EXPECT_EQ(raw[i], 0xAB) << i;
  // an unknown size is refused
  CHARFORMAT2W odd;
  odd.cbSize = 12;
  odd.dwMask = CFM_BOLD;
  EXPECT_EQ(r.Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&odd)), 0);
  EXPECT_EQ(r.Perform(EM_GETCHARFORMAT, SCF_SELECTION, 0), 0);
}

PARAFORMAT2 AskPara(TCustomRichEditCtl& R) {
  PARAFORMAT2 pf;
  R.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  return pf;
}

TEST(RichEditParaFormat, FirstLineOffsetTabsAndNumberingPerParagraph) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"one\r\ntwo\r\nthree");
  // A caret is enough: paragraph formats apply to the whole paragraph it stands in. The paragraphs
  // begin at 0, 4 and 8.
  r.SetSelection(4, 4);  // "two": its lines 200 twips in from a first line at 400
  PARAFORMAT2 pf;
  pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS | PFM_NUMBERING;
  pf.dxStartIndent = 400;
  // Relative to the first line, so the following lines stand at 400 + 200 = 600 twips, and at 300
  // once the start goes to 100.
  pf.dxOffset = 200;
  pf.cTabCount = 2;
  pf.rgxTabs[0] = 720;
  pf.rgxTabs[1] = 1440;
  pf.wNumbering = 5;  // lower roman
  EXPECT_EQ(r.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), 1);
  PARAFORMAT2 got = AskPara(r);
  EXPECT_EQ(got.dxStartIndent, 400);
  EXPECT_EQ(got.dxOffset, 200);
  EXPECT_EQ(got.cTabCount, 2);
  EXPECT_EQ(got.rgxTabs[1], 1440);
  EXPECT_EQ(got.wNumbering, 5);
  // the first lines go to 100 over all three; each keeps its own offset
  r.SetSelection(0, -1);
  PARAFORMAT2 start;
  // With PFM_OFFSET left out, the offset in this record must not be copied over the 200 of "two".
  start.dwMask = PFM_STARTINDENT;
  start.dxStartIndent = 100;
  r.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&start));
  for (const auto& [at, offset] : {std::pair{0, 0}, std::pair{5, 200}, std::pair{10, 0}}) {
    r.SetSelection(at, at);
    EXPECT_EQ(AskPara(r).dxStartIndent, 100) << at;
    EXPECT_EQ(AskPara(r).dxOffset, offset) << at;
  }
  // The tabs and numbering given to "two" must not have spread to its neighbour.
  r.SetSelection(0, 0);
  EXPECT_EQ(AskPara(r).wNumbering, 0);
  EXPECT_EQ(AskPara(r).cTabCount, 0);
}

TEST(RichEditWords, WordBreaks) {
  TCustomRichEditCtl r(nullptr);
  // The words are 0 to 5, 8 to 15 and 16 to 19, as the underscore and the digit belong to
  // "world_2".
  r.SetText(u"hello,  world_2 end");
  //          0    5 6 8     14 16
  const struct {
    WPARAM Code;
    int32_t Pos;
    // A position, except for WB_ISDELIMITER, which answers 1 or 0.
    LRESULT Want;
  } cases[] = {
      {WB_ISDELIMITER, 0, 0},  {WB_ISDELIMITER, 5, 1},   {WB_ISDELIMITER, 13, 0},
      {WB_ISDELIMITER, 99, 1}, {WB_LEFT, 3, 0},          {WB_LEFT, 5, 0},
      {WB_LEFT, 10, 8},        {WB_LEFT, 8, 8},          {WB_RIGHTBREAK, 3, 5},
      {WB_RIGHTBREAK, 6, 6},   {WB_RIGHTBREAK, 9, 15},   {WB_MOVEWORDLEFT, 7, 0},
      {WB_MOVEWORDLEFT, 8, 0}, {WB_MOVEWORDLEFT, 16, 8}, {WB_MOVEWORDRIGHT, 0, 8},
      {WB_RIGHT, 9, 16},       {WB_LEFTBREAK, 10, 5},    {WB_MOVEWORDRIGHT, 16, 19},
      {WB_LEFT, -4, 0},
  };
  // From 9, WB_RIGHTBREAK stops at the word's end, 15, while WB_RIGHT also skips the space to 16.
  // From 8, a word start, WB_LEFT stays but WB_MOVEWORDLEFT goes on to 0. Positions outside the
  // text are accepted: -4 acts as the start, and 99 counts as a delimiter.
  for (const auto& c : cases)
    EXPECT_EQ(r.Perform(EM_FINDWORDBREAK, c.Code, c.Pos), c.Want) << c.Code << " at " << c.Pos;
}

TEST(RichEditWords, PositionOfACharacter) {
  TCustomRichEditCtl r(nullptr);
  r.SetBounds(0, 0, 300, 100);
  r.SetText(u"first\r\nsecond line");
  TPoint a, b, c, end;
  // The point to fill goes in wParam and the position in lParam. No window exists yet, so the
  // answer comes from the document's own layout.
  r.Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&a), 0);
  r.Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&b), 3);
  // "first" takes 0 to 4 and the break 5, so 6 is the first character of the second line.
  r.Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&c), 6);
  // Past the end, the answer is the point after the last character.
  r.Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&end), 1000);
  EXPECT_EQ(a, (TPoint{0, 0}));
  EXPECT_GT(b.X, a.X);
  EXPECT_EQ(b.Y, a.Y);
  EXPECT_EQ(c.X, 0);
  EXPECT_GT(c.Y, a.Y);
  EXPECT_EQ(end.Y, c.Y);
  EXPECT_GT(end.X, c.X);
  // the shown editor answers the same line structure
  r.HandleNeeded();
  TPoint shown;
  r.Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&shown), 6);
  EXPECT_GT(shown.Y, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

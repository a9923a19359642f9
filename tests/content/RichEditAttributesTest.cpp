/*
 * Exercises the rich-edit control through its selection, default, word and paragraph attribute
 * objects, and checks the values by reading them back, through the format message, through saved
 * RTF, in drawn pixels and in the Qt document underneath. An attribute object holds no text range
 * of its own: it acts on what is selected at the moment of the call. The tests therefore fetch it
 * once and move the selection around it, and a SetSelection has to come before the read or write
 * meant for that range. Many of the controls have no parent and never get a window, so they also
 * show that the document works without one. In positions a paragraph break counts as one
 * character.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/GDI.h"
#include "content/rtf/KelRichEdit.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A face name is cut to the 32 characters its field holds; a name of 32
// fills the field without a terminating NUL and still reads back whole,
// through the wide and the single-byte form of the format.
TEST(RichEditTextAttributes, FaceNameIsCutTo32Characters) {
  TKelRichEdit r(nullptr);
  r.SetText(u"some text");
  r.SetSelection(0, 4);
  TKelTextAttributes* a = r.GetSelAttributes();
  // The name is 26 letters, 10 digits and "abcd", 40 characters in all. The first 32 end at the
  // digit 5, which is where the expected single-byte name below ends too.
  const String name40 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  a->SetName(name40);
  EXPECT_EQ(a->GetName(), name40.substr(0, 32));
  a->SetName(name40.substr(0, 32));
  EXPECT_EQ(a->GetName(), name40.substr(0, 32));
  CHARFORMAT2A cf;
  // The size goes in before the message is sent, since it tells the receiver which of the
  // character format structures it was handed.
  cf.cbSize = sizeof cf;
  r.Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  // The length is given because a 32-character name leaves no NUL in the field; building the
  // string from the pointer alone would read on past it.
  EXPECT_EQ(std::string(cf.szFaceName, LF_FACESIZE), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // A short name after a full one shows that nothing of the 32 earlier characters stays behind it.
  a->SetName(u"Short");
  EXPECT_EQ(a->GetName(), u"Short");
}

// All properties are written first and read afterwards, so a setter that disturbs one written
// before it is caught. Positions 5 to 14 are the word "formatted"; the words on both sides keep
// the defaults, which the end of the test relies on.
TEST(RichEditTextAttributes, EachPropertyChangesOnlyItself) {
  TKelRichEdit r(nullptr);
  r.SetText(u"some formatted text");
  r.SetSelection(5, 14);
  TKelTextAttributes* a = r.GetSelAttributes();
  a->SetStyle(TFontStyles{fsBold, fsUnderline});
  a->SetSize(18);
  a->SetName(u"DejaVu Serif");
  a->SetColor(0x00FF00);
  a->SetBackColor(0x0000FF);
  a->SetCharset(134);
  a->SetOffset(3);
  a->SetProtected(true);
  a->SetHidden(true);
  a->SetDisabled(true);
  a->SetLink(true);
  a->SetRevAuthorIndex(4);
  a->SetUnderlineType(utDouble);
  a->SetPitch(fpFixed);
  // The double underline was set after the style and still counts as fsUnderline, so the style set
  // is the same as written.
  EXPECT_EQ(a->GetStyle(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(a->GetSize(), 18);
  EXPECT_EQ(a->GetHeight(), 24);  // 18 points at 96 pixels per inch
  EXPECT_EQ(a->GetName(), u"DejaVu Serif");
  EXPECT_EQ(a->GetColor(), 0x00FF00);
  EXPECT_EQ(a->GetBackColor(), 0x0000FF);
  EXPECT_EQ(a->GetCharset(), 134);
  EXPECT_EQ(a->GetOffset(), 3);
  EXPECT_TRUE(a->GetProtected());
  EXPECT_TRUE(a->GetHidden());
  EXPECT_TRUE(a->GetDisabled());
  EXPECT_TRUE(a->GetLink());
  EXPECT_EQ(a->GetRevAuthorIndex(), 4);
  EXPECT_EQ(a->GetUnderlineType(), utDouble);
  EXPECT_EQ(a->GetPitch(), fpFixed);
  // An offset of 3 raises the text but does not make it a superscript; the two are kept apart.
  EXPECT_EQ(a->GetSubscriptStyle(), ssNormal);
  a->SetSubscriptStyle(ssSuperscript);
  EXPECT_EQ(a->GetSubscriptStyle(), ssSuperscript);
  // Taking away the underline type also takes fsUnderline out of the style, while bold has to
  // stay.
  a->SetUnderlineType(utNone);
  EXPECT_FALSE(a->GetStyle().Contains(fsUnderline));
  EXPECT_TRUE(a->GetStyle().Contains(fsBold));
  // The automatic colours read back differently: the text colour gives the clWindowText it was set
  // to, while a background set to clDefault reads back as clWindow.
  a->SetColor(clWindowText);  // automatic
  a->SetBackColor(clDefault);
  EXPECT_EQ(a->GetColor(), clWindowText);
  EXPECT_EQ(a->GetBackColor(), clWindow);
  // Height is in pixels and size in points: 32 * 72 / 96 = 24. The change in height has to show in
  // the size because both describe the same value.
  a->SetHeight(32);
  EXPECT_EQ(a->GetSize(), 24);
  // the text around is untouched
  r.SetSelection(0, 4);
  // The pointer fetched for "formatted" now answers for "some", since it follows the selection.
  EXPECT_EQ(a->GetStyle(), TFontStyles{});
  EXPECT_FALSE(a->GetProtected());
  EXPECT_EQ(a->GetOffset(), 0);
  EXPECT_EQ(a->GetCharset(), 1);  // the default character set
}

// The control keeps its document without a window: what is written before
// the window exists reads back then and after the window is made.
TEST(RichEditTextAttributes, WrittenBeforeTheWindowExistsAndKeptWhenItIsMade) {
  TKelRichEdit r(nullptr);
  r.SetText(u"early text");
  r.SetSelection(0, 5);
  TKelTextAttributes* a = r.GetSelAttributes();
  a->SetSize(20);
  a->SetStyle(TFontStyles{fsItalic});
  // Neither writing the text nor setting attributes may create the window; otherwise the reads
  // that follow would not test the windowless state.
  ASSERT_FALSE(r.HandleAllocated());
  EXPECT_EQ(a->GetSize(), 20);
  EXPECT_EQ(a->GetStyle(), TFontStyles{fsItalic});
  r.SetBounds(0, 0, 300, 100);
  r.HandleNeeded();
  ASSERT_TRUE(r.HandleAllocated());
  // The selection is set again after the window is made, so the reads are certain to be about
  // "early" and do not depend on the selection surviving.
  r.SetSelection(0, 5);
  EXPECT_EQ(a->GetSize(), 20);
  EXPECT_EQ(a->GetStyle(), TFontStyles{fsItalic});
  // Positions 6 to 10 are "text", which was outside the range given size 20.
  r.SetSelection(6, 10);
  EXPECT_NE(a->GetSize(), 20);  // the rest of the text kept its own size
}

// The first row with ink right of From, drawn into a 200 x 60 page.
int TopInk(TKelRichEdit& R, int From) {
  QImage page(200, 60, QImage::Format_RGB32);
  page.fill(Qt::white);
  HDC dc = CreateDCOnImage(&page);
  // FORMATRANGE measures in twips, 1440 to the inch. At 96 pixels per inch a pixel is 15 twips, so
  // the 200 x 60 page becomes 3000 x 900.
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  fr.rc = TRect{0, 0, 200 * 15, 60 * 15};
  fr.rcPage = fr.rc;
  // A range from 0 to -1 stands for the whole text.
  fr.chrg = {0, -1};
  R.FormatRange(fr, true);
  // The DC draws on the local image, so it is released before the pixels are read and before the
  // image goes out of scope.
  DeleteDC(dc);
  // Rows are scanned from the top, so the first hit is the highest inked row. A pixel counts as
  // ink when its grey value is below 128, which leaves out the white page and faint smoothed
  // edges.
  for (int y = 0; y < page.height(); ++y)
    for (int x = From; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) return y;
  // No ink was found. The caller asserts that its first measurement is not negative before
  // comparing the others with it.
  return -1;
}

// Measures the top of the second word three times: level, raised by 6 and lowered by 6. Rows are
// numbered downwards, so raised text has to give a smaller row than level text and lowered text a
// larger one.
TEST(RichEditTextAttributes, RaisedAndLoweredTextIsDrawnSo) {
  TKelRichEdit r(nullptr);
  r.SetBounds(0, 0, 200, 60);  // laid out as it is drawn
  r.SetText(u"MMMM MMMM");
  r.SelectAll();
  r.GetSelAttributes()->SetSize(20);
  r.SetSelection(5, 9);  // the second word
  // The scan starts one pixel inside the second word. If the first word were scanned too, its ink
  // would stay at the level row and hide the lowering of the second.
  const int from = r.PosFromChar(5).X + 1;
  const int level = TopInk(r, from);
  ASSERT_GE(level, 0);
  r.GetSelAttributes()->SetOffset(6);
  const int raised = TopInk(r, from);
  // The offset replaces the earlier 6 and is not added to it; a sum would be 0 and give the level
  // row again.
  r.GetSelAttributes()->SetOffset(-6);
  const int lowered = TopInk(r, from);
  EXPECT_LT(raised, level);
  EXPECT_GT(lowered, level);
}

// A bit is set when the attribute has one value over the whole selection. "plain bold" is bold
// from 6 to 10 only, so over 0 to 10 the bold and weight bits are clear while italic, size and
// face, which do not vary, are set.
TEST(RichEditTextAttributes, ConsistentAttributesOverTheSelection) {
  TKelRichEdit r(nullptr);
  r.SetText(u"plain bold");
  r.SetSelection(6, 10);
  r.GetSelAttributes()->SetStyle(TFontStyles{fsBold});
  r.SetSelection(0, 10);
  const TKelConsistentAttributes c = r.GetSelAttributes()->GetConsistentAttributes();
  EXPECT_FALSE(c & CaBit(caBold));
  EXPECT_FALSE(c & CaBit(caWeight));
  EXPECT_TRUE(c & CaBit(caItalic));
  EXPECT_TRUE(c & CaBit(caSize));
  EXPECT_TRUE(c & CaBit(caFace));
  // The default attributes cover no selected text and report no consistent bits.
  EXPECT_EQ(r.GetDefAttributes()->GetConsistentAttributes(), 0u);
  // Two characters inside the bold word agree again, so the bit comes back.
  r.SetSelection(6, 8);
  EXPECT_TRUE(r.GetSelAttributes()->GetConsistentAttributes() & CaBit(caBold));
}

TEST(RichEditTextAttributes, WordDefaultAndAssign) {
  TKelRichEdit r(nullptr);
  TFont font;
  font.SetName(u"DejaVu Sans Mono");
  font.SetSize(11);
  font.SetStyle(TFontStyles{fsBold});
  font.SetColor(clWindowText);
  // The default font is assigned before the text is set, so that the new text takes it; the later
  // checks on name, colour and bold depend on this order.
  r.GetDefAttributes()->Assign(font);
  r.SetText(u"one two three");
  // An empty selection is enough for the word attributes: they reach out from the caret at 5 to
  // the whole of "two", positions 4 to 7.
  r.SetSelection(5, 5);  // the caret inside "two"
  r.GetWordAttributes()->SetStyle(TFontStyles{fsItalic});
  r.SetSelection(4, 7);
  // Setting a style replaces the whole set. The word had bold from the default font and now has
  // italic alone, while "one" below still has its bold.
  EXPECT_EQ(r.GetSelAttributes()->GetStyle(), TFontStyles{fsItalic});
  EXPECT_EQ(r.GetSelAttributes()->GetName(), u"DejaVu Sans Mono");
  EXPECT_EQ(r.GetSelAttributes()->GetColor(), clWindowText);  // automatic, not black
  r.SetSelection(0, 3);
  EXPECT_TRUE(r.GetSelAttributes()->GetStyle().Contains(fsBold));
  // one attribute object copies another whole
  r.SetSelection(4, 7);
  TKelRichEdit other(nullptr);
  other.SetText(u"x");
  other.SelectAll();
  // Assign works across controls: the source values are those of "two" in the first control, the
  // target is the selected "x" in the other.
  other.GetSelAttributes()->Assign(*r.GetSelAttributes());
  EXPECT_EQ(other.GetSelAttributes()->GetName(), u"DejaVu Sans Mono");
  EXPECT_EQ(other.GetSelAttributes()->GetStyle(), TFontStyles{fsItalic});
  TFont out;
  other.GetSelAttributes()->AssignTo(out);
  EXPECT_EQ(out.GetName(), u"DejaVu Sans Mono");
  // The size of 11 was set only in the default font, so it has come through the text, the other
  // control and AssignTo.
  EXPECT_EQ(out.GetSize(), 11);
  EXPECT_EQ(out.GetStyle(), TFontStyles{fsItalic});
}

// What the control holds of a run comes back from its RTF.
TEST(RichEditTextAttributes, AttributesSurviveRtf) {
  // Each case sets one attribute and has a check for the loaded copy. The lambdas capture nothing,
  // which lets them convert to plain function pointers. The case for a lowered offset also asks
  // for ssNormal, so lowered text must not come back as a subscript.
  const struct {
    const char* Name;
    void (*Set)(TKelTextAttributes*);
    bool (*Check)(TKelTextAttributes*);
  } cases[] = {
      {"offset up", [](TKelTextAttributes* a) { a->SetOffset(3); },
       [](TKelTextAttributes* a) { return a->GetOffset() == 3; }},
      {"offset down", [](TKelTextAttributes* a) { a->SetOffset(-2); },
       [](TKelTextAttributes* a) { return a->GetOffset() == -2 && a->GetSubscriptStyle() == ssNormal; }},
      {"hidden", [](TKelTextAttributes* a) { a->SetHidden(true); },
       [](TKelTextAttributes* a) { return a->GetHidden(); }},
      {"protected", [](TKelTextAttributes* a) { a->SetProtected(true); },
       [](TKelTextAttributes* a) { return a->GetProtected(); }},
      {"double", [](TKelTextAttributes* a) { a->SetUnderlineType(utDouble); },
       [](TKelTextAttributes* a) { return a->GetUnderlineType() == utDouble; }},
      {"word", [](TKelTextAttributes* a) { a->SetUnderlineType(utWord); },
       [](TKelTextAttributes* a) { return a->GetUnderlineType() == utWord; }},
      {"dotted", [](TKelTextAttributes* a) { a->SetUnderlineType(utDotted); },
       [](TKelTextAttributes* a) { return a->GetUnderlineType() == utDotted; }},
      {"wave", [](TKelTextAttributes* a) { a->SetUnderlineType(utWave); },
       [](TKelTextAttributes* a) { return a->GetUnderlineType() == utWave; }},
      {"solid", [](TKelTextAttributes* a) { a->SetUnderlineType(utSolid); },
       [](TKelTextAttributes* a) { return a->GetUnderlineType() == utSolid; }},
      {"back colour", [](TKelTextAttributes* a) { a->SetBackColor(0x00FFFF); },
       [](TKelTextAttributes* a) { return a->GetBackColor() == 0x00FFFF; }},
      {"subscript", [](TKelTextAttributes* a) { a->SetSubscriptStyle(ssSubscript); },
       [](TKelTextAttributes* a) { return a->GetSubscriptStyle() == ssSubscript; }},
  };
  for (const auto& c : cases) {
    TKelRichEdit a(nullptr), b(nullptr);
    a.SetText(u"one two");
    a.SetSelection(4, 7);
    c.Set(a.GetSelAttributes());
    TMemoryStream m;
    a.GetLines()->SaveToStream(&m);
    // Saving has moved the stream position to the end, so it goes back to the start before the
    // second control loads from it.
    m.SetPosition(0);
    b.GetLines()->LoadFromStream(&m);
    b.SetSelection(4, 7);
    EXPECT_TRUE(c.Check(b.GetSelAttributes())) << c.Name;
    // The same check has to fail on "one". This shows that the attribute stayed on its own run and
    // that the check does not simply match a default.
    b.SetSelection(0, 3);
    EXPECT_FALSE(c.Check(b.GetSelAttributes())) << c.Name;
  }
}

// In the text "hello" is 0 to 5, the comma is at 5, "world_2" is 8 to 15 and "end" is 16 to 19. A
// caret at either end of a word still finds it, and the underscore and digit belong to the word.
// At 5 the comma is left out, but just behind it, at 6, the result is "hello,".
TEST(RichEditWords, WordAtCursorAndCharPos) {
  TKelRichEdit r(nullptr);
  r.SetText(u"hello,  world_2 end");
  EXPECT_EQ(r.WordAtCursor(), u"");  // no window
  // Without a window there is no layout to ask, so every position would be the origin; 3 is just
  // an example inside the text.
  EXPECT_EQ(r.GetCharPos(3), (TPoint{0, 0}));
  // The control is made wide enough for the text to stay on one line, which the equal Y at the end
  // needs.
  r.SetBounds(0, 0, 400, 100);
  r.HandleNeeded();
  const struct {
    Integer Caret;
    String Word;
  } cases[] = {{0, u"hello"},   {3, u"hello"},    {5, u"hello"},    {6, u"hello,"},
               {8, u"world_2"}, {12, u"world_2"}, {15, u"world_2"}, {19, u"end"}};
  for (const auto& c : cases) {
    r.SetSelection(c.Caret, c.Caret);
    EXPECT_EQ(r.WordAtCursor(), c.Word) << c.Caret;
  }
  EXPECT_GT(r.GetCharPos(8).X, r.GetCharPos(0).X);
  EXPECT_EQ(r.GetCharPos(8).Y, r.GetCharPos(0).Y);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(RichEditParaAttributes, NumberingKindsIndentsAndTabs) {
  for (TNumberingStyle kind :
       {nsBullet, nsArabicNumbers, nsLoCaseLetter, nsUpCaseLetter, nsLoCaseRoman, nsUpCaseRoman}) {
    TKelRichEdit r(nullptr);
    r.SetText(u"one\r\ntwo");
    r.SelectAll();
    // An indent of 4 is less than numbering needs, so numbering makes it 10. Taking the numbering
    // off again gives 0, not the earlier 4.
    r.GetParagraph()->SetLeftIndent(4);
    int changes = 0;
    r.SetOnChange([&](TObject*) { ++changes; });
    r.GetParagraph()->SetNumbering(kind);
    // Only the fact of a change notice is checked, not how many there are.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(r.GetParagraph()->GetNumbering(), kind);
    EXPECT_EQ(r.GetParagraph()->GetLeftIndent(), 10);  // room for the number
    // and the kind survives RTF
    TMemoryStream m;
    r.GetLines()->SaveToStream(&m);
    m.SetPosition(0);
    TKelRichEdit b(nullptr);
    b.GetLines()->LoadFromStream(&m);
    // Position 5 is inside "two", so the second paragraph shows that the numbering was saved for
    // more than the first.
    b.SetSelection(5, 5);
    EXPECT_EQ(b.GetParagraph()->GetNumbering(), kind) << int(kind);
    r.GetParagraph()->SetNumbering(nsNone);
    EXPECT_EQ(r.GetParagraph()->GetNumbering(), nsNone);
    EXPECT_EQ(r.GetParagraph()->GetLeftIndent(), 0);
  }
  TKelRichEdit r(nullptr);
  r.SetText(u"x");
  TKelParaAttributes* p = r.GetParagraph();
  p->SetTab(0, 30);  // no tabs: the count stays 0
  EXPECT_EQ(p->GetTabCount(), 0);
  p->SetTab(3, 30);  // the count grows to 3, not 4
  EXPECT_EQ(p->GetTabCount(), 3);
  // Index 1 is below the count of 3, so the stop is replaced where it stands and the count does
  // not move.
  p->SetTab(1, 72);
  EXPECT_EQ(p->GetTab(1), 72);
  EXPECT_EQ(p->GetTabCount(), 3);
  p->SetTabCount(1);
  EXPECT_EQ(p->GetTabCount(), 1);
  p->SetTab(40, 1);  // beyond the 32 tabs: nothing
  EXPECT_EQ(p->GetTabCount(), 1);
}

// The number each style shows, whether the style comes before or after the
// numbering.
TEST(RichEditParaAttributes, NumberingStylesShowInTheNumbers) {
  // Four styles in two orders, each in a fresh control. A style set on text without numbering has
  // to be remembered until the numbering arrives.
  const struct {
    TKelNumberingStyle Style;
    const char* First;
  } cases[] = {{nsParenthesis, "1)"}, {nsPeriod, "1."}, {nsEnclosed, "(1)"}, {nsSimple, "1"}};
  for (const auto& c : cases) {
    for (bool styleFirst : {false, true}) {
      TKelRichEdit r(nullptr);
      r.SetText(u"one\r\ntwo");
      r.SelectAll();
      if (styleFirst) r.GetParagraph()->SetNumberingStyle(c.Style);
      r.GetParagraph()->SetNumbering(nsArabicNumbers);
      if (!styleFirst) r.GetParagraph()->SetNumberingStyle(c.Style);
      // The number is read from the Qt list that holds the paragraph, which tells what is shown
      // and not just what the attribute object remembers.
      const QTextBlock first = r.GetDocument()->firstBlock();
      ASSERT_NE(first.textList(), nullptr);
      EXPECT_EQ(first.textList()->itemText(first), QString::fromLatin1(c.First)) << c.First << styleFirst;
      // The style is read from the second paragraph, since it was set over both.
      r.SetSelection(5, 5);
      EXPECT_EQ(r.GetParagraph()->GetNumberingStyle(), c.Style) << c.First;
    }
  }
}

// With the breaks counted as one, "title" starts at 0, "body" at 6 and "cell" at 11. A caret
// anywhere in a paragraph is enough to set its attributes, and the reads at 2, 8 and 13 use other
// positions of the three paragraphs to show that each kept its own values.
TEST(RichEditParaAttributes, HeadingTableAndNumberingTabPerParagraph) {
  TKelRichEdit r(nullptr);
  r.SetText(u"title\r\nbody\r\ncell");
  TKelParaAttributes* p = r.GetParagraph();
  r.SetSelection(0, 0);
  p->SetHeadingStyle(2);
  p->SetNumberingTab(18);
  r.SetSelection(12, 12);
  p->SetTableStyle(tsTableCellEnd);
  const struct {
    Integer At;
    THeadingStyle Heading;
    Integer Tab;
    TParaTableStyle Table;
  } expect[] = {{2, 2, 18, tsNone}, {8, 0, 0, tsNone}, {13, 0, 0, tsTableCellEnd}};
  for (const auto& e : expect) {
    r.SetSelection(e.At, e.At);
    EXPECT_EQ(p->GetHeadingStyle(), e.Heading) << e.At;
    EXPECT_EQ(p->GetNumberingTab(), e.Tab) << e.At;
    EXPECT_EQ(p->GetTableStyle(), e.Table) << e.At;
  }
  // The caret is still at 13, in "cell". The last style, tsNone, takes the table style off again.
  for (TParaTableStyle t : {tsTableRow, tsTableCell, tsNone}) {
    p->SetTableStyle(t);
    EXPECT_EQ(p->GetTableStyle(), t);
  }
  // The heading reached the Qt block format, and the changes to "cell" have left it alone.
  EXPECT_EQ(r.GetDocument()->firstBlock().blockFormat().headingLevel(), 2);
}

TEST(RichEditParaAttributes, LineSpacingRuleKeepsTheSpacingAndShows) {
  TKelRichEdit r(nullptr);
  r.SetText(u"one\r\ntwo\r\nthree\r\nfour");
  r.SelectAll();
  TKelParaAttributes* p = r.GetParagraph();
  EXPECT_EQ(p->GetLineSpacingRule(), lsSingle);
  // The laid-out height at a fixed width of 300 is the measure for the rest of the test: four
  // short paragraphs, so a change in line spacing shows four times over.
  const int single = r.GetHeightAtWidth(300);
  p->SetLineSpacingRule(lsOneAndHalf);
  EXPECT_EQ(p->GetLineSpacingRule(), lsOneAndHalf);  // not read back as a multiple
  const int oneAndHalf = r.GetHeightAtWidth(300);
  p->SetLineSpacingRule(lsDouble);
  EXPECT_EQ(p->GetLineSpacingRule(), lsDouble);
  const int twice = r.GetHeightAtWidth(300);
  EXPECT_GT(oneAndHalf, single);
  EXPECT_GT(twice, oneAndHalf);
  // at least 40 points a line; then exactly, keeping the 40
  p->SetLineSpacingRule(lsSpecifiedOrMore);
  p->SetLineSpacing(40);
  EXPECT_EQ(p->GetLineSpacingRule(), lsSpecifiedOrMore);
  const int atLeast = r.GetHeightAtWidth(300);
  // The spacing is not given again. If the new rule lost the 40, the height would differ from the
  // one just measured.
  p->SetLineSpacingRule(lsSpecified);
  EXPECT_EQ(p->GetLineSpacingRule(), lsSpecified);
  EXPECT_EQ(r.GetHeightAtWidth(300), atLeast);  // each line exactly 40 points
  // Going back to single has to drop the effect of the 40 entirely and give the first height.
  p->SetLineSpacingRule(lsSingle);
  EXPECT_EQ(r.GetHeightAtWidth(300), single);
}

TEST(RichEditParaAttributes, AssignCopiesTheWholeParagraph) {
  TKelRichEdit a(nullptr), b(nullptr);
  a.SetText(u"source");
  b.SetText(u"target\r\nother");
  TKelParaAttributes* pa = a.GetParagraph();
  pa->SetAlignment(paCenter);
  pa->SetFirstIndent(12);
  pa->SetRightIndent(7);
  // The source sets no left indent itself; numbering makes it 10, and that is the value the copy
  // is expected to have.
  pa->SetNumbering(nsUpCaseRoman);
  pa->SetNumberingStyle(nsEnclosed);
  pa->SetHeadingStyle(3);
  pa->SetLineSpacingRule(lsDouble);
  pa->SetTabs({36, 72});
  // The caret is put in "target", so Assign must fill that paragraph and leave "other" as it was.
  b.SetSelection(0, 0);
  b.GetParagraph()->Assign(*pa);
  TKelParaAttributes* pb = b.GetParagraph();
  EXPECT_EQ(pb->GetAlignment(), paCenter);
  EXPECT_EQ(pb->GetFirstIndent(), 12);
  EXPECT_EQ(pb->GetLeftIndent(), 10);
  EXPECT_EQ(pb->GetRightIndent(), 7);
  EXPECT_EQ(pb->GetNumbering(), nsUpCaseRoman);
  EXPECT_EQ(pb->GetNumberingStyle(), nsEnclosed);
  EXPECT_EQ(pb->GetHeadingStyle(), 3);
  EXPECT_EQ(pb->GetLineSpacingRule(), lsDouble);
  EXPECT_EQ(pb->GetTabCount(), 2);
  EXPECT_EQ(pb->GetTab(1), 72);
  b.SetSelection(8, 8);  // the other paragraph is untouched
  EXPECT_EQ(pb->GetAlignment(), paLeftJustify);
  EXPECT_EQ(pb->GetNumbering(), nsNone);
  TKelRichEdit c(nullptr);
  c.SetText(u"copy");
  // The same copy asked for from the source side, into a third control.
  pa->AssignTo(*c.GetParagraph());
  EXPECT_EQ(c.GetParagraph()->GetHeadingStyle(), 3);
}

// Spacing is given in points and stored in twips, as the RTF keeps it; a
// new spacing keeps the rule and a new rule the spacing.
TEST(RichEditParaAttributes, SpacingInPointsKeepsTheRule) {
  TKelRichEdit r(nullptr);
  r.SetText(u"one\r\ntwo");
  r.SelectAll();
  TKelParaAttributes* p = r.GetParagraph();
  // A point is 20 twips, so the RTF below has 6 * 20 = 120 before, 12 * 20 = 240 after and 18 * 20
  // = 360 for the lines.
  p->SetSpaceBefore(6);
  p->SetSpaceAfter(12);
  p->SetLineSpacingRule(lsSpecified);
  p->SetLineSpacing(18);
  EXPECT_EQ(p->GetLineSpacingRule(), lsSpecified);
  // The rule is changed after the spacing, so the 18 read next has survived the change. In RTF a
  // positive \sl with \slmult0 is a least height, which is why the loaded copy reads as
  // lsSpecifiedOrMore.
  p->SetLineSpacingRule(lsSpecifiedOrMore);
  EXPECT_EQ(p->GetLineSpacing(), 18);
  EXPECT_EQ(p->GetSpaceBefore(), 6);
  EXPECT_EQ(p->GetSpaceAfter(), 12);
  TStringStream out;
  r.GetLines()->SaveToStream(&out);
  const std::string rtf = out.DataString();
  for (const char* word : {"\\sb120", "\\sa240", "\\sl360\\slmult0"})
    EXPECT_NE(rtf.find(word), std::string::npos) << word << " in " << rtf;
  // and RTF in twips reads back as the same points
  TKelRichEdit b(nullptr);
  TStringStream in(rtf);
  b.GetLines()->LoadFromStream(&in);
  b.SetSelection(1, 1);
  EXPECT_EQ(b.GetParagraph()->GetSpaceAfter(), 12);
  EXPECT_EQ(b.GetParagraph()->GetLineSpacing(), 18);
  EXPECT_EQ(b.GetParagraph()->GetLineSpacingRule(), lsSpecifiedOrMore);
}

// Every alignment is set and read back, justified included, and \\qj
// reads as justified; a right-to-left control exchanges left and right.
TEST(RichEditParaAttributes, AlignmentIncludesJustifiedAndFollowsTheReadingOrder) {
  TKelRichEdit r(nullptr);
  // The first alignment comes from RTF and not from the setter, so reading \qj is tested on its
  // own.
  TStringStream in("{\\rtf1\\ansi\\qj justified\\par}");
  r.GetLines()->LoadFromStream(&in);
  r.SetSelection(1, 1);
  TKelParaAttributes* p = r.GetParagraph();
  EXPECT_EQ(p->GetAlignment(), paJustify);
  for (TParaAlignment a : {paLeftJustify, paRightJustify, paCenter, paJustify}) {
    p->SetAlignment(a);
    EXPECT_EQ(p->GetAlignment(), a);
  }
  // In a right-to-left control left and right are exchanged between setting and reading, while
  // centre and justified have no side and stay.
  const struct {
    TParaAlignment Set, Read;
  } rtl[] = {
      {paLeftJustify, paRightJustify}, {paRightJustify, paLeftJustify}, {paCenter, paCenter}, {paJustify, paJustify}};
  r.SetBiDiMode(bdRightToLeft);
  EXPECT_TRUE(r.UseRightToLeftAlignment());
  for (const auto& c : rtl) {
    p->SetAlignment(c.Set);
    EXPECT_EQ(p->GetAlignment(), c.Read) << int(c.Set);
  }
  // a change of reading order sets the paragraph again from the control's
  // alignment: left, which now stands on the right
  r.SetBiDiMode(bdLeftToRight);
  // Centre is set first because an exchange would leave it as it is. Reading right afterwards
  // shows that the paragraph's own alignment was replaced.
  p->SetAlignment(paCenter);
  r.SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(p->GetAlignment(), paRightJustify);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

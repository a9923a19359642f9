/*
 * Drives the rich-edit control through its Lines, searches, attributes, embedded objects, drawing
 * and popup menu, on controls built without an owner or a form. Two helpers carry bytes in and out
 * through a memory stream, so many tests start from a short RTF literal and compare the text, the
 * attributes or the saved bytes. Controls loaded with equal bytes can hold the same document, so a
 * test that changes one also checks that the other is untouched. Modal dialogs are answered by a
 * scoped hook. The file name formats are registered for the class, not per control, so the test
 * that changes one registers it again at its end.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "content/rtf/KelRichEdit.h"
#include "content/rtf/KelRichEditMenu.h"
#include "platform/controls/MessageBoxHook.h"
#include <QImage>

#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Loading reads from the stream's current position, so the stream is rewound after the write. An
// empty string writes nothing but is still loaded, which empties a control that had content.
void Load(TKelRichEdit& r, const std::string& bytes) {
  TMemoryStream m;
  if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  r.GetLines()->LoadFromStream(&m);
}

// The string is sized from what the control wrote, then filled after a rewind, because writing
// leaves the position at the end. With nothing written the read is skipped and the result is
// empty.
std::string Save(TKelRichEdit& r) {
  TMemoryStream m;
  r.GetLines()->SaveToStream(&m);
  std::string s(static_cast<size_t>(m.GetSize()), '\0');
  m.SetPosition(0);
  if (!s.empty()) m.ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
  return s;
}

TEST(RichEditStream, RtfRoundTripThroughLines) {
  TKelRichEdit a(nullptr), b(nullptr);
  a.SetText(u"first\r\nsecond");
  // Positions count a paragraph break as one character: "first" is 0 to 5, the break is at 5 and
  // "second" starts at 6. The later selection 8 to 9 is therefore the "c" of the line that was not
  // made bold.
  a.SetSelection(0, 5);
  a.GetSelAttributes()->SetStyle(TFontStyles{fsBold});
  a.GetSelAttributes()->SetSize(16);
  a.GetSelAttributes()->SetColor(0x0000FF);  // red as $00BBGGRR
  Load(b, Save(a));
  EXPECT_EQ(b.GetText(), u"first\r\nsecond");
  b.SetSelection(1, 2);
  EXPECT_TRUE(b.GetSelAttributes()->GetStyle().Contains(fsBold));
  EXPECT_EQ(b.GetSelAttributes()->GetSize(), 16);
  EXPECT_EQ(b.GetSelAttributes()->GetColor(), 0x0000FF);
  b.SetSelection(8, 9);
  EXPECT_FALSE(b.GetSelAttributes()->GetStyle().Contains(fsBold));
}

// U+0A0D and U+0D0A are stored in UTF-16LE as the bytes 0D 0A and 0A 0D, so splitting the raw
// bytes at line ends would tear these characters apart. Once decoded, a lone CR and a lone LF each
// end a line just as CR LF does, and all read back as CR LF.
TEST(RichEditStream, PlainTextIsDecodedBeforeLineEndsAreSplit) {
  TKelRichEdit r(nullptr);
  const struct {
    std::string Bytes;
    String Text;
  } cases[] = {
      {"a\r\nb\rc\nd", u"a\r\nb\r\nc\r\nd"},
      {std::string("\xFF\xFE", 2) + EncodeUtf16LE(u"\u0a0d\u0d0a x\r\ny"), u"\u0a0d\u0d0a x\r\ny"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       u"caf\u00e9"},
      {StringToAnsi(u"中文\r\n第二行", 936), u"中文\r\n第二行"},
      {"", u""},
  };
  // One control takes all the cases in turn, so each load must also replace what the case before
  // left; the empty last case has to clear the Chinese text.
  for (const auto& c : cases) {
    Load(r, c.Bytes);
    EXPECT_EQ(r.GetText(), c.Text);
  }
  // A line far longer than 4,096 characters comes back whole.
  Load(r, std::string(10000, 'q') + "\r\nshort");
  EXPECT_EQ(r.GetLines()->GetCount(), 2);
  EXPECT_EQ(r.GetLines()->Get(0).size(), 10000u);
  EXPECT_EQ(r.GetLines()->Get(1), u"short");
  // An index past the last line gives an empty string rather than an error.
  EXPECT_EQ(r.GetLines()->Get(2), u"");
}

TEST(RichEditStream, LoadStartsAtTheStreamPosition) {
  TKelRichEdit r(nullptr);
  TMemoryStream m;
  const std::string s = "skip{\\rtf1 kept\\par}";
  m.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
  // Position 4 is just after "skip", so the reader meets the RTF header first. Read from 0, the
  // content would begin with "skip".
  m.SetPosition(4);
  r.GetLines()->LoadFromStream(&m);
  EXPECT_EQ(r.GetText(), u"kept");
}

TEST(RichEditStream, PlainTextModeTakesTheTextAndKeepsTheStreamFormat) {
  TKelRichEdit r(nullptr);
  Load(r, "{\\rtf1 {\\b bold} text\\par}");
  // These two values are set before the switch so that a conversion which went through the stream
  // settings and did not restore them would show up below.
  r.SetStreamFormat(sfDefault);
  r.SetStreamMode(SmBit(smPlainRtf));
  r.SetPlainText(true);
  // the content became text; the Lines' format and mode are as they were
  EXPECT_EQ(r.GetStreamFormat(), sfDefault);
  EXPECT_EQ(r.GetStreamMode(), SmBit(smPlainRtf));
  r.SetSelection(0, 4);
  EXPECT_FALSE(r.GetSelAttributes()->GetStyle().Contains(fsBold));
  // The mode is cleared first, so that the saved bytes depend only on the default format and on
  // the control being plain.
  r.SetStreamMode(0);
  EXPECT_EQ(Save(r), "bold text");  // the default format of a plain control
  Load(r, "{\\rtf1 x}");            // read as text while plain
  EXPECT_EQ(r.GetText(), u"{\\rtf1 x}");
  // Going back to rich text does not parse the content again: the braces and the control word stay
  // as typed characters, even with the rich format chosen.
  r.SetStreamFormat(sfRichText);
  r.SetPlainText(false);
  EXPECT_EQ(r.GetText(), u"{\\rtf1 x}");
  EXPECT_EQ(r.GetStreamFormat(), sfRichText);
}

// The second number is a length counted from the start, and -1 means up to the end. The words
// start at 0, 4, 11 and 15, and "concat" holds a "cat" at 7. From 8 with length 5 the range ends
// at 13, while the match at 11 would end at 14, so the answer is -1.
TEST(RichEditFind, FindTextWithOptions) {
  TKelRichEdit r(nullptr);
  r.SetText(u"Cat concat cat CAT");
  EXPECT_EQ(r.FindText(u"cat", 0, -1, 0), 0);
  EXPECT_EQ(r.FindText(u"cat", 0, -1, stMatchCase), 7);
  EXPECT_EQ(r.FindText(u"cat", 1, -1, stWholeWord), 11);
  EXPECT_EQ(r.FindText(u"cat", 8, 5, stMatchCase), -1);  // the match would end past the range
  EXPECT_EQ(r.FindText(u"", 0, -1, 0), -1);
  EXPECT_EQ(r.FindText(u"dog", 0, -1, 0), -1);
  EXPECT_EQ(r.FindText(u"cat", 500, -1, 0), -1);
  // backward: the last match ending within the range
  EXPECT_EQ(r.FindText(u"cat", 0, 15, stBackward), 11);
  // The "cat" at 11 ends at 14, past 13, so the search falls back to the one inside "concat",
  // which ends at 10.
  EXPECT_EQ(r.FindText(u"cat", 0, 13, stBackward | stMatchCase), 7);
  EXPECT_EQ(r.FindText(u"cat", 0, 2, stBackward), -1);
  EXPECT_EQ(r.FindText(u"CAT", 0, -1, stMatchCase | stSetSelection), 15);
  EXPECT_EQ(r.GetSelText(), u"CAT");
}

TEST(RichEditFind, ReplaceAllEnds) {
  TKelRichEdit r(nullptr);
  String notFound;
  r.SetOnTextNotFound([&](TObject*, const String& s) { notFound = s; });
  r.SetText(u"a-a-a");
  int changes = 0, selections = 0;
  // The handlers are attached after the text is set, so the counts cover the replacing alone:
  // three replacements report one change and one selection change.
  r.SetOnChange([&](TObject*) { ++changes; });
  r.SetOnSelectionChange([&](TObject*) { ++selections; });
  // The search must go on after the inserted text. If it looked at the replacement again, each
  // "aa" would offer a new "a" and the loop would not end.
  EXPECT_EQ(r.ReplaceAll(u"a", u"aa", stMatchCase), 3);  // a replacement holding the text
  EXPECT_EQ(r.GetText(), u"aa-aa-aa");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(r.ReplaceAll(u"zz", u"x", 0), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(r.ReplaceAll(u"", u"x", 0), 0);
  EXPECT_EQ(r.GetText(), u"aa-aa-aa");
  EXPECT_EQ(r.ReplaceAll(u"zz", u"x", 0), 0);
  EXPECT_EQ(notFound, u"zz");
  // Of "aa-aa-aa" the first pair lies before position 3 and stays; the pairs at 3 and 6 are
  // removed, which leaves "aa" and the two dashes.
  r.SetSelection(3, 3);  // from the selection on
  EXPECT_EQ(r.ReplaceAll(u"aa", u"", 0), 2);
  EXPECT_EQ(r.GetText(), u"aa--");
  EXPECT_NE(r.FindDialog(u"x"), nullptr);  // the common find dialog, shown
}

TEST(RichEditAttributes, ParagraphAndDefaultAttributes) {
  TKelRichEdit r(nullptr);
  TFont font;
  font.SetName(u"DejaVu Serif");
  font.SetSize(14);
  font.SetStyle(TFontStyles{fsItalic});
  // The default attributes are set before the text, and the text set afterwards takes them without
  // any formatting of its own.
  r.GetDefAttributes()->Assign(font);
  r.SetText(u"text");
  r.SetSelection(1, 2);
  EXPECT_EQ(r.GetSelAttributes()->GetName(), u"DejaVu Serif");
  EXPECT_EQ(r.GetSelAttributes()->GetSize(), 14);
  EXPECT_TRUE(r.GetSelAttributes()->GetStyle().Contains(fsItalic));
  TKelParaAttributes* p = r.GetParagraph();
  p->SetAlignment(paCenter);
  p->SetFirstIndent(20);
  p->SetLeftIndent(10);
  p->SetRightIndent(5);
  p->SetLineSpacingRule(lsSpecifiedOrMore);
  p->SetLineSpacing(20);
  p->SetTabs({36, 72});
  p->SetNumbering(nsBullet);
  EXPECT_EQ(p->GetAlignment(), paCenter);
  EXPECT_EQ(p->GetFirstIndent(), 20);
  EXPECT_EQ(p->GetLeftIndent(), 10);
  EXPECT_EQ(p->GetRightIndent(), 5);
  EXPECT_EQ(p->GetLineSpacing(), 20);
  EXPECT_EQ(p->GetTabCount(), 2);
  // Tabs are counted from 0, so index 1 is the second stop, 72.
  EXPECT_EQ(p->GetTab(1), 72);
  EXPECT_EQ(p->GetNumbering(), nsBullet);
  // and all of it survives RTF
  TKelRichEdit b(nullptr);
  Load(b, Save(r));
  // A bare caret is enough to read paragraph attributes; the font is read further down from a
  // selected character.
  b.SetSelection(1, 1);
  EXPECT_EQ(b.GetParagraph()->GetAlignment(), paCenter);
  EXPECT_EQ(b.GetParagraph()->GetFirstIndent(), 20);
  EXPECT_EQ(b.GetParagraph()->GetLeftIndent(), 10);
  EXPECT_EQ(b.GetParagraph()->GetLineSpacing(), 20);
  EXPECT_EQ(b.GetParagraph()->GetLineSpacingRule(), lsSpecifiedOrMore);
  EXPECT_EQ(b.GetParagraph()->GetTab(1), 72);
  EXPECT_EQ(b.GetParagraph()->GetNumbering(), nsBullet);
  b.SetSelection(1, 2);
  EXPECT_EQ(b.GetSelAttributes()->GetName(), u"DejaVu Serif");
}

TEST(RichEditObjects, ObjectsAreKeptAndAnswerNoServer) {
  TKelRichEdit r(nullptr);
  // The whole object group is kept in one string because the saved RTF must contain it unchanged,
  // picture and data included, not merely some equivalent object.
  const std::string obj = "{\\object\\objemb{\\*\\objdata 01020304}{\\result{\\pict\\wmetafile8 0100}}}";
  Load(r, "{\\rtf1 a" + obj + "b\\par}");
  EXPECT_EQ(r.GetObjectCount(), 1);
  EXPECT_TRUE(r.CloseActiveObjects());
  {
    // The hook would answer any dialog with OK, so a false result cannot come from someone
    // cancelling, and the test cannot stop to wait for an answer.
    const TModalHookScope hook([](TModalRequest&) { return IDOK; });
    EXPECT_FALSE(r.InsertObjectDialog());
  }
  EXPECT_NE(Save(r).find(obj), std::string::npos);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Controls loaded with the same bytes share one document until one of
// them changes it; what either draws is its own content.
TEST(RichEditShare, SharedContentIsCopiedOnChange) {
  TKelRichEdit a(nullptr), b(nullptr);
  const std::string rtf = "{\\rtf1 {\\b shared} text\\par}";
  Load(a, rtf);
  Load(b, rtf);
  EXPECT_EQ(a.GetDocument(), b.GetDocument());
  // Formatting comes before replacing here, so the copy has to be made for an attribute change as
  // well as for a text change; the other control must show neither.
  b.SetSelection(0, 6);
  b.GetSelAttributes()->SetStyle(TFontStyles{fsItalic});
  b.ReplaceSel(u"mine");
  EXPECT_NE(a.GetDocument(), b.GetDocument());
  EXPECT_EQ(a.GetText(), u"shared text");
  EXPECT_EQ(b.GetText(), u"mine text");
  a.SetSelection(1, 2);
  EXPECT_FALSE(a.GetSelAttributes()->GetStyle().Contains(fsItalic));
  // Lines and paragraph changes copy too.
  TKelRichEdit c(nullptr);
  Load(c, rtf);
  c.GetLines()->Add(u"more");
  c.GetParagraph()->SetNumbering(nsBullet);
  EXPECT_EQ(a.GetText(), u"shared text");
  EXPECT_EQ(a.GetLines()->GetCount(), 1);
  // A window's editor never shows a shared document.
  TKelRichEdit d(nullptr);
  Load(d, rtf);
  // Creating the window is enough to part the two documents, although the content has not been
  // changed.
  d.HandleNeeded();
  EXPECT_NE(d.GetDocument(), a.GetDocument());
}

TEST(RichEditShare, DrawnPicturesFollowTheContent) {
  TKelRichEdit r(nullptr);
  QImage img(200, 40, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  // Draws the whole content on a freshly whitened image and returns a copy, because the next call
  // paints over the same pixels. The rectangle is in twips: at 96 dots per inch a pixel is 1440 /
  // 96 = 15, so 200 by 40 pixels become 3000 by 600.
  const auto draw = [&] {
    img.fill(Qt::white);
    FORMATRANGE fr;
    fr.hdc = fr.hdcTarget = dc;
    fr.rc = TRect{0, 0, 200 * 15, 40 * 15};
    fr.rcPage = fr.rc;
    fr.chrg = {0, -1};
    r.FormatRange(fr, true);
    return img.copy();
  };
  Load(r, "{\\rtf1 {\\fs32 IIII}\\par}");
  const QImage first = draw();
  EXPECT_EQ(draw(), first);  // drawn again from what was kept
  r.SetSelection(0, -1);
  r.ReplaceSel(u"WWWWWWWW");
  const QImage changed = draw();
  // A picture kept from the earlier drawing must not be used once the text has changed, and
  // loading the first content again must give the first pixels again.
  EXPECT_NE(changed, first);
  Load(r, "{\\rtf1 {\\fs32 IIII}\\par}");
  EXPECT_EQ(draw(), first);
  DeleteDC(dc);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(RichEditMenu, ItemsFollowTheControlAndRunTheirCommands) {
  TKelRichEdit r(nullptr);
  EXPECT_EQ(r.GetPopupRichMenu()->GetRichEdit(), &r);
  TPopupRichMenu menu(nullptr);
  menu.SetRichEdit(&r);
  ASSERT_EQ(menu.GetItems()->GetCount(), 15);
  // Looks an item up by its tag, not its place in the menu, and gives null when no item has that
  // tag.
  const auto item = [&](int tag) -> TMenuItem* {
    for (Integer i = 0; i < menu.GetItems()->GetCount(); ++i)
      if (menu.GetItems()->GetItems(i)->GetTag() == tag) return menu.GetItems()->GetItems(i);
    return nullptr;
  };
  EXPECT_EQ(item(2)->GetCaption(), u"复制(&C)");
  menu.Init();
  EXPECT_FALSE(item(2)->GetEnabled());  // nothing selected
  EXPECT_FALSE(item(5)->GetEnabled());  // no text
  EXPECT_TRUE(item(8)->GetEnabled());

  Load(r, "{\\rtf1 {\\b bold} tail\\par}");
  r.SetSelection(0, 4);
  // Init sets the enabled states from the control as it is at that moment, so it is called again
  // after the selection or the clipboard changes.
  menu.Init();
  EXPECT_TRUE(item(2)->GetEnabled());
  EXPECT_TRUE(item(5)->GetEnabled());
  item(1)->Click();  // cut: the formatted text goes to the clipboard
  EXPECT_EQ(r.GetText(), u" tail");
  menu.Init();
  EXPECT_TRUE(item(3)->GetEnabled());
  // After the cut " tail" has five characters, so 5 is its end. The pasted word fills 5 to 9, and
  // 6 to 7 is its "o".
  r.SetSelection(5, 5);
  item(3)->Click();  // paste it back at the end, bold
  EXPECT_EQ(r.GetText(), u" tailbold");
  r.SetSelection(6, 7);
  EXPECT_TRUE(r.GetSelAttributes()->GetStyle().Contains(fsBold));
  r.SetSelection(0, 1);
  menu.Init();
  item(7)->Click();  // subscript
  EXPECT_EQ(r.GetSelAttributes()->GetSubscriptStyle(), ssSubscript);
  item(4)->Click();  // delete
  EXPECT_EQ(r.GetText(), u"tailbold");
  item(5)->Click();
  EXPECT_EQ(r.GetSelLength(), 8);

  // Load and save ask for the file with the open and save dialogs, as a
  // person answers them; a cancelled dialog changes nothing.
  const String file = u"/tmp/kelbox_richmenu_test.rtf";
  std::vector<TModalKind> asked;
  bool confirm = true;
  // The file name is filled in even when the answer is cancel, so the text that stays "kept" shows
  // that the answer is obeyed, not that a name was lacking.
  TModalHookScope hook([&](TModalRequest& q) -> Integer {
    asked.push_back(q.Kind);
    q.FileNames = {file};
    return confirm ? IDOK : IDCANCEL;
  });
  // Saving comes first because the second control loads the very file written here.
  item(9)->Click();
  TKelRichEdit other(nullptr);
  TPopupRichMenu menu2(nullptr);
  menu2.SetRichEdit(&other);
  TMenuItem* load = nullptr;
  for (Integer i = 0; i < menu2.GetItems()->GetCount(); ++i)
    if (menu2.GetItems()->GetItems(i)->GetTag() == 8) load = menu2.GetItems()->GetItems(i);
  load->Click();
  EXPECT_EQ(other.GetText(), u"tailbold");
  other.SetText(u"kept");
  confirm = false;
  load->Click();
  EXPECT_EQ(other.GetText(), u"kept");
  EXPECT_EQ(asked, (std::vector<TModalKind>{mkSaveDialog, mkOpenDialog, mkOpenDialog}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A trailing line break leaves an empty last line that is not counted: "one" plus a break is one
// line. Indexes outside the lines are ignored by Put, Insert and Delete alike.
TEST(RichEditLines, PutInsertDeleteAdd) {
  TKelRichEdit r(nullptr);
  TRichEditStrings* l = r.GetLines();
  EXPECT_EQ(l->GetCount(), 0);
  l->Add(u"one");  // on an empty control: the text with a line break
  EXPECT_EQ(r.GetText(), u"one\r\n");
  EXPECT_EQ(l->GetCount(), 1);
  l->Add(u"two");  // fills the empty last line
  EXPECT_EQ(r.GetText(), u"one\r\ntwo\r\n");
  EXPECT_EQ(l->GetCount(), 2);
  l->Insert(1, u"mid");
  EXPECT_EQ(r.GetText(), u"one\r\nmid\r\ntwo\r\n");
  l->Put(0, u"ONE");
  l->Put(7, u"nowhere");
  EXPECT_EQ(l->Get(0), u"ONE");
  l->Delete(1);
  l->Delete(-1);
  l->Delete(9);
  EXPECT_EQ(r.GetText(), u"ONE\r\ntwo\r\n");
  r.SetText(u"last");  // no empty last line: Add appends after it
  l->Add(u"next");
  EXPECT_EQ(r.GetText(), u"last\r\nnext");
  l->Insert(5, u"far");  // beyond the lines: nothing
  l->Insert(-1, u"neg");
  EXPECT_EQ(l->GetCount(), 2);
  // Deleting the last line leaves the break before it, so the text ends in an empty line that Add
  // could fill.
  l->Delete(1);  // the last line
  EXPECT_EQ(r.GetText(), u"last\r\n");
}

TEST(RichEditMenu, AShownEditorUndoes) {
  TKelRichEdit r(nullptr);
  Load(r, "{\\rtf1 {\\b shared} text\\par}");
  EXPECT_FALSE(r.GetCanUndo());  // a hidden control keeps no undo steps
  // The window is made after the load, so the replacement is the step to undo, and one Undo brings
  // back the six characters it removed.
  r.HandleNeeded();
  r.SetSelection(0, 6);
  r.ReplaceSel(u"mine");
  EXPECT_EQ(r.GetText(), u"mine text");
  ASSERT_TRUE(r.GetCanUndo());
  r.Undo();
  EXPECT_EQ(r.GetText(), u"shared text");
}

TEST(RichEditLines, FileExtensionPicksTheFormat) {
  TKelRichEdit r(nullptr);
  Load(r, "{\\rtf1 {\\b bold}\\par}");
  // The upper-case extension is matched without regard to case. Files pick their own format by
  // name, and the format set on the Lines reads the same afterwards.
  const String txt = u"/tmp/kelbox_richlines_test.TXT", rtf = u"/tmp/kelbox_richlines_test.rtf";
  r.GetLines()->SaveToFile(txt);
  r.GetLines()->SaveToFile(rtf);
  EXPECT_EQ(r.GetLines()->GetStreamFormat(), sfRichText);
  TKelRichEdit b(nullptr);
  b.GetLines()->LoadFromFile(rtf);
  b.SetSelection(1, 2);
  EXPECT_TRUE(b.GetSelAttributes()->GetStyle().Contains(fsBold));
  // a text file reads as text even when its bytes look like RTF
  TFileStream f(txt, fmCreate);
  const std::string raw = "{\\rtf1 x}";
  f.WriteBuffer(raw.data(), static_cast<int64_t>(raw.size()));
  b.GetLines()->LoadFromFile(txt);
  EXPECT_EQ(b.GetText(), u"{\\rtf1 x}");
  EXPECT_EQ(b.GetLines()->GetStreamFormat(), sfRichText);
  // a later registration wins
  TKelCustomRichEdit::RegisterConversionFormat(u"TXT", false);
  // With the extension now registered as not plain, the same bytes are parsed as RTF and only the
  // "x" is left.
  b.GetLines()->LoadFromFile(txt);
  EXPECT_EQ(b.GetText(), u"x");
  // Puts the plain-text registration back, since it is shared by every control in the process and
  // would otherwise reach later tests.
  TKelCustomRichEdit::RegisterConversionFormat(u"txt", true);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

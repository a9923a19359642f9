// The rich-edit control's events as a user meets them: typing into
// protected text asks OnProtectChangeEx or OnProtectChange, a click on a
// typed URL fires OnURLClick, a growing text asks for more room, and the
// undo, selection and language options answer in the control's terms.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

#include "content/rtf/KelRichEdit.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Gives each test a shown form with a focused rich-edit control, so that simulated keys and clicks
// take the same way as a user's. The form owns the control, so deleting the form is enough;
// messages are processed after showing and after deleting so that nothing queued is left for the
// next step.
struct RichEvents : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  // Form has to be declared before this member: members are initialised in the order of
  // declaration, and the control takes the form as its owner.
  TKelRichEdit* R = new TKelRichEdit(Form);
  void SetUp() override {
    Form->SetBounds(40, 40, 420, 260);
    R->SetParent(Form);
    R->SetBounds(10, 10, 360, 200);
    Form->Show();
    R->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QTextEdit* Ed() { return R->GetEditorWidget(); }
  void Type(const char* Text) { QTest::keyClicks(Ed(), QString::fromLatin1(Text)); }
  // Leaves the protected range selected, so tests move the caret before they type.
  void Lock(Integer S, Integer E) {
    R->SetSelection(S, E);
    R->GetSelAttributes()->SetProtected(true);
  }
};

// "LOCKED" is 5 to 11. The test goes from no handler, where typing is refused, to the plain
// handler and then to the extended one; the text carries over from step to step, so the order
// counts.
TEST_F(RichEvents, ProtectedTextAsksTheHandlers) {
  R->SetText(u"free LOCKED free");
  Lock(5, 11);
  R->SetSelection(7, 7);
  Type("x");
  EXPECT_EQ(R->GetText(), u"free LOCKED free") << "no handler: refused";

  std::vector<std::pair<Integer, Integer>> plain;
  bool allow = true;
  R->SetOnProtectChange([&](TObject*, Integer S, Integer E, bool& Allow) {
    plain.emplace_back(S, E);
    Allow = allow;
  });
  // The caret at 7 stands between "LO" and "CKED". The handler gets it as the empty range 7 to 7,
  // and the x lands there once allowed.
  R->SetSelection(7, 7);
  Type("x");
  EXPECT_EQ(R->GetText(), u"free LOxCKED free");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], std::make_pair(7, 7));

  // the extended handler comes first and sees the message
  std::vector<TMessage> seen;
  R->SetOnProtectChangeEx([&](TObject*, const TMessage& M, Integer, Integer, bool& Allow) {
    seen.push_back(M);
    Allow = false;
  });
  // A typed letter arrives as WM_CHAR with the character, the Delete key as WM_KEYDOWN. Both are
  // refused, and the count of plain calls stays at 1 because the extended handler answers in its
  // place.
  R->SetSelection(6, 6);
  Type("y");
  QTest::keyClick(Ed(), Qt::Key_Delete);
  EXPECT_EQ(R->GetText(), u"free LOxCKED free");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Msg, UINT(WM_CHAR));
  EXPECT_EQ(seen[0].WParam, WPARAM(u'y'));
  EXPECT_EQ(seen[1].Msg, UINT(WM_KEYDOWN));
  EXPECT_EQ(plain.size(), 1u);

  // a cut from code is asked once as well
  const struct {
    bool Allow;
    const char16_t* Text;
  } cuts[] = {{false, u"free LOxCKED free"}, {true, u"free CKED free"}};
  // Positions 5 to 8 are now "LOx", with the x typed above. The refusing case runs first, since
  // the allowed cut changes the text.
  for (const auto& c : cuts) {
    seen.clear();
    R->SetOnProtectChangeEx([&](TObject*, const TMessage& M, Integer, Integer, bool& Allow) {
      seen.push_back(M);
      Allow = c.Allow;
    });
    R->SetSelection(5, 8);
    R->CutToClipboard();
    EXPECT_EQ(R->GetText(), c.Text);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Msg, UINT(WM_CUT));
  }
}

// No handler is set, so protected matches are refused. In "a-a-a" the middle a stays and the two
// others go, giving a count of 2; removing the first a shifts the protected one from 2 to 1, and
// the search still has to find the last.
TEST_F(RichEvents, ReplaceAllStepsOverProtectedMatches) {
  R->SetText(u"a-a-a");
  Lock(2, 3);
  R->SetSelection(0, 0);
  EXPECT_EQ(R->ReplaceAll(u"a", u"", 0), 2);
  EXPECT_EQ(R->GetText(), u"-a-");
  R->SetText(u"ab ab");
  Lock(0, 5);
  R->SetSelection(0, 0);
  // The replacement contains the searched text and the whole text is protected. The search must
  // move past a refused match to come to an end, and refused matches are not counted.
  EXPECT_EQ(R->ReplaceAll(u"ab", u"abab", 0), 0);
  EXPECT_EQ(R->GetText(), u"ab ab");
}

TEST_F(RichEvents, ClickOnATypedUrl) {
  std::vector<std::pair<String, TMouseButton>> clicks;
  R->SetOnURLClick([&](TObject*, const String& Url, TMouseButton B) { clicks.emplace_back(Url, B); });
  EXPECT_TRUE(R->GetAutoURLDetect()) << "detection is on at first";
  // Detection is off while the address is typed, so it stays plain text; switching it on later has
  // to find links in text already there. Positions 8 to 9 lie inside the address, which starts at
  // 6.
  R->SetAutoURLDetect(false);
  Type("go to https://example.com/x?y=1 now");
  R->SetSelection(8, 9);
  EXPECT_FALSE(R->GetSelAttributes()->GetLink());
  R->SetAutoURLDetect(true);
  EXPECT_TRUE(R->GetSelAttributes()->GetLink());
  ProcessMessages();
  QTextCursor c(R->GetDocument());
  c.setPosition(10);
  // The cursor rectangle is a thin bar between two characters, in viewport coordinates. Two pixels
  // to the right puts the click on the character after it.
  const QPoint at = Ed()->cursorRect(c).center() + QPoint(2, 0);
  QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, u"https://example.com/x?y=1");
  EXPECT_EQ(clicks[0].second, mbLeft);
}

std::string SavedRtf(TKelRichEdit* R) {
  TMemoryStream out;
  R->GetLines()->SaveToStream(&out);
  std::string rtf(static_cast<size_t>(out.GetSize()), '\0');
  // Writing has moved the position on, so the stream is rewound before it is read into a string of
  // the stream's size.
  out.SetPosition(0);
  out.ReadBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  return rtf;
}

// Pixels of the link blue in a picture.
int BluePixels(const QImage& Image) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QRgb c = Image.pixel(x, y);
      // The comparison adds 1 or 0. Pure blue (0, 0, 255) counts; white and the red of a link fail
      // on their red part, and pale smoothed edges fall out too.
      n += qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
    }
  return n;
}

// Drawn through EM_FORMATRANGE, as the grid and printing draw rich text.
QImage Page(TKelRichEdit* R) {
  QImage page(360, 120, QImage::Format_RGB32);
  page.fill(Qt::white);
  HDC dc = CreateDCOnImage(&page);
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  // The page in twips, 15 to a pixel at 96 pixels per inch: 360 pixels are 5400.
  fr.rc = TRect{0, 0, 360 * 15, 120 * 15};
  fr.rcPage = fr.rc;
  fr.chrg = {0, -1};
  R->FormatRange(fr, true);
  DeleteDC(dc);
  return page;
}

// A found link is shown blue and underlined, in the window and where the
// control draws, but the content keeps its own look: the rich text saved
// is the same with detection on or off, a red link stays red.
TEST_F(RichEvents, AFoundLinkIsShownButNeverSaved) {
  // The first address is coloured red by the document, the second has no colour of its own. The
  // empty first entry of the colour table is the automatic colour, so \cf1 is red.
  const std::string rtf = R"({\rtf1{\colortbl;\red255\green0\blue0;}see {\cf1 http://example.com/r} and )"
                          R"(www.example.org now\par})";
  TMemoryStream m;
  m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  m.SetPosition(0);
  R->GetLines()->LoadFromStream(&m);
  R->SetSelection(R->GetTextLength(), R->GetTextLength());
  // A third address is typed at the end, so both loaded and typed links are covered.
  Type(" and ftp://typed.example.net");
  ProcessMessages();
  R->SetSelection(6, 7);
  EXPECT_TRUE(R->GetSelAttributes()->GetLink());
  // The link is painted blue, but its attribute still reports the document's red.
  EXPECT_EQ(R->GetSelAttributes()->GetColor(), clRed);
  EXPECT_GT(BluePixels(Ed()->viewport()->grab().toImage()), 20);
  EXPECT_GT(BluePixels(Page(R)), 20);
  const std::string on = SavedRtf(R);
  // No underline in the saved RTF: neither the loaded text nor the typing had one, so it could
  // only come from the display of links.
  EXPECT_EQ(on.find("\\ul"), std::string::npos) << on;

  R->SetAutoURLDetect(false);
  ProcessMessages();
  EXPECT_EQ(SavedRtf(R), on);
  R->SetSelection(6, 7);
  EXPECT_FALSE(R->GetSelAttributes()->GetLink());
  EXPECT_EQ(R->GetSelAttributes()->GetColor(), clRed);
  // With detection off no blue is left at all, which also shows that the link counted above was
  // the source of it.
  EXPECT_EQ(BluePixels(Ed()->viewport()->grab().toImage()), 0);
  EXPECT_EQ(BluePixels(Page(R)), 0);

  // a control without a window writes the same
  TKelRichEdit hidden(nullptr);
  // The first load has read the stream to its end, so it is rewound. The text is then added with
  // ReplaceSel, as there is no window to type into.
  m.SetPosition(0);
  hidden.GetLines()->LoadFromStream(&m);
  hidden.SetSelection(hidden.GetTextLength(), hidden.GetTextLength());
  hidden.ReplaceSel(u" and ftp://typed.example.net");
  EXPECT_TRUE(hidden.GetAutoURLDetect());
  EXPECT_EQ(SavedRtf(&hidden), on);
}

// A hyperlink field read from RTF: a click gives its address, not its
// text, also where the text looks like another address and detection is
// on; the field is written back with its instruction.
TEST_F(RichEvents, ClickOnAHyperlinkField) {
  std::vector<String> clicks;
  R->SetOnURLClick([&](TObject*, const String& Url, TMouseButton) { clicks.push_back(Url); });
  R->SetAutoURLDetect(true);
  const std::string rtf =
      R"({\rtf1 See {\field{\*\fldinst HYPERLINK "https://example.org/a" \\l "part" }{\fldrslt {\ul www.other.com}}} )"
      R"(and {\field{\*\fldinst HYPERLINK "https://example.org/b"}{\fldrslt the b site}} now\par})";
  TMemoryStream m;
  m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  m.SetPosition(0);
  R->GetLines()->LoadFromStream(&m);
  ProcessMessages();
  const auto click = [&](int Pos) {
    QTextCursor c(R->GetDocument());
    c.setPosition(Pos);
    QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, Ed()->cursorRect(c).center() + QPoint(2, 0));
  };
  click(6);
  click(27);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], u"https://example.org/a#part");
  EXPECT_EQ(clicks[1], u"https://example.org/b");

  TMemoryStream out;
  R->GetLines()->SaveToStream(&out);
  std::string back(static_cast<size_t>(out.GetSize()), '\0');
  out.SetPosition(0);
  out.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  // The comparison stops at \fldrslt, so it holds the instruction to its exact form but leaves
  // open how the shown text is formatted.
  EXPECT_NE(back.find(R"({\field{\*\fldinst HYPERLINK "https://example.org/a" \\l "part"}{\fldrslt )"),
            std::string::npos)
      << back;
  EXPECT_NE(back.find(R"({\field{\*\fldinst HYPERLINK "https://example.org/b"}{\fldrslt )"), std::string::npos);
}

TEST_F(RichEvents, AGrowingTextAsksForRoom) {
  std::vector<TRect> asked;
  R->SetOnResizeRequest([&](TObject*, const TRect& Rect) { asked.push_back(Rect); });
  Type("one line");
  ASSERT_EQ(asked.size(), 1u) << "the first change tells the height once";
  const int one = asked.back().Height();
  EXPECT_GT(one, 0);
  EXPECT_EQ(asked.back().Width(), R->GetClientWidth());
  Type(" goes on");
  EXPECT_EQ(asked.size(), 1u) << "the same height asks nothing";
  QTest::keyClick(Ed(), Qt::Key_Return);
  Type("two");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_GT(asked.back().Height(), one);
  // Shrinking back to one line is a change of height too and makes the third request.
  // RequestResize then asks although nothing changed, which makes the fourth.
  R->SetText(u"x");
  EXPECT_EQ(asked.back().Height(), one);
  R->RequestResize();
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(RichEvents, UndoNamesAndLimit) {
  EXPECT_EQ(R->GetUndoLimit(), 100);
  EXPECT_FALSE(R->GetCanUndo());
  Type("word");
  EXPECT_EQ(R->GetUndoName(), unTyping);
  QTest::keyClick(Ed(), Qt::Key_Backspace);
  EXPECT_EQ(R->GetUndoName(), unDelete);
  R->SelectAll();
  R->CutToClipboard();
  EXPECT_EQ(R->GetUndoName(), unCut);
  R->PasteFromClipboard();
  EXPECT_EQ(R->GetUndoName(), unPaste);
  // The first undo takes back the paste and the second the cut, leaving the "wor" that Backspace
  // had made of "word". The next step to redo is therefore the cut, and redoing it empties the
  // text.
  R->Undo();
  R->Undo();
  EXPECT_EQ(R->GetText(), u"wor");
  EXPECT_TRUE(R->GetCanRedo());
  EXPECT_EQ(R->GetRedoName(), unCut);
  R->Redo();
  EXPECT_EQ(R->GetText(), u"");
  // Lowering the limit drops older steps at once: a single undo uses up what is left.
  R->SetUndoLimit(1);
  EXPECT_EQ(R->GetUndoLimit(), 1);
  R->Undo();
  EXPECT_FALSE(R->GetCanUndo());
  R->ClearUndo();
  EXPECT_FALSE(R->GetCanRedo());
}

TEST_F(RichEvents, SelectionBarWordSelectionTypeAndLanguage) {
  EXPECT_TRUE(R->GetSelectionBar());
  EXPECT_TRUE(R->GetWordSelection());
  R->SetText(u"kept");
  // Text and the modified flag are set before the options change, to show that switching the
  // options loses neither.
  R->SetModified(true);
  R->SetSelectionBar(false);
  R->SetWordSelection(false);
  EXPECT_FALSE(R->GetSelectionBar());
  EXPECT_FALSE(R->GetWordSelection());
  EXPECT_EQ(R->GetText(), u"kept");
  EXPECT_TRUE(R->GetModified());
  // Without the selection bar no margin is kept at the left, so the viewport starts at 0.
  EXPECT_EQ(Ed()->viewport()->geometry().left(), 0);

  R->SetSelection(1, 1);
  // A bare caret gives 0; the two characters from 1 to 3 give text and more than one character.
  EXPECT_EQ(R->GetSelectionType(), 0);
  R->SetSelection(1, 3);
  EXPECT_EQ(R->GetSelectionType(), SelBit(stText) | SelBit(stMultiChar));

  EXPECT_EQ(R->GetLangOptions(), LangBit(rlAutoFont));
  for (TRichLangOption o : {rlAutoKeyboard, rlImeCancelComplete, rlImeAlwaysSendNotify})
    EXPECT_THROW(R->SetLangOptions(LangBit(rlAutoFont) | LangBit(o)), EInvalidOperation) << int(o);
  // A refused call changes nothing, not even for the option in it that is supported.
  EXPECT_EQ(R->GetLangOptions(), LangBit(rlAutoFont));
  R->SetLangOptions(0);
  EXPECT_EQ(R->GetLangOptions(), 0);
  // Without rlAutoFont the font may not borrow glyphs from others. The flag is masked out because
  // the strategy can hold further flags.
  EXPECT_EQ(R->GetDocument()->defaultFont().styleStrategy() & QFont::NoFontMerging, QFont::NoFontMerging);
  EXPECT_EQ(R->GetText(), u"kept");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

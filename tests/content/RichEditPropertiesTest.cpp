// The rich-edit control's read-only state, text limit, hidden selection
// and scroll bars, driven with Qt's key, paste and focus events; its
// paste-special dialog, answered through the modal hook, and what its
// objects need a server for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "content/ole/OleContainer.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"
#include "platform/controls/DialogsPasteSpecial.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

struct RichProps : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelRichEdit* R = new TKelRichEdit(Form);
  TKelRichEdit* Other = new TKelRichEdit(Form);  // somewhere else to put the focus, and to copy from
  void SetUp() override {
    Form->SetBounds(40, 40, 420, 320);
    R->SetParent(Form);
    R->SetBounds(10, 10, 300, 120);
    Other->SetParent(Form);
    Other->SetBounds(10, 150, 300, 60);
    Form->Show();
    R->SetFocus();
    ProcessMessages();
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QTextEdit* Ed() { return R->GetEditorWidget(); }
  void Type(const char* Text) { QTest::keyClicks(Ed(), QString::fromLatin1(Text)); }
  void Key(QKeySequence::StandardKey K) {
    const QKeySequence seq(K);
    QTest::keyClick(Ed(), seq[0].key(), seq[0].keyboardModifiers());
  }
  // Copies "bold" in bold from the other control.
  void CopyBold() {
    Other->SetText(u"bold");
    Other->SelectAll();
    Other->GetSelAttributes()->SetStyle(TFontStyles{fsBold});
    Other->CopyToClipboard();
  }
  void LoadRtf(const std::string& Rtf) {
    TMemoryStream m;
    m.WriteBuffer(Rtf.data(), static_cast<int64_t>(Rtf.size()));
    m.SetPosition(0);
    R->GetLines()->LoadFromStream(&m);
  }
};

TEST_F(RichProps, ReadOnlyRefusesEveryEditButCopy) {
  R->SetText(u"fixed text");
  R->SetModified(false);
  R->SetReadOnly(true);
  EXPECT_TRUE(R->GetReadOnly());
  EXPECT_TRUE(Ed()->isReadOnly());
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  R->SetSelection(0, 5);
  Type("x");
  QTest::keyClick(Ed(), Qt::Key_Backspace);
  QTest::keyClick(Ed(), Qt::Key_Delete);
  QTest::keyClick(Ed(), Qt::Key_Return);
  Key(QKeySequence::Paste);
  Key(QKeySequence::Cut);
  R->PasteFromClipboard();
  R->CutToClipboard();
  EXPECT_EQ(R->GetText(), u"fixed text");
  EXPECT_FALSE(R->GetModified());
  // selecting and copying still work
  Key(QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("fixed"));
  // and the program still changes the text, which undo keys leave alone
  R->SetSelection(10, 10);
  R->ReplaceSel(u"!");
  Key(QKeySequence::Undo);
  EXPECT_EQ(R->GetText(), u"fixed text!");

  R->Perform(EM_SETREADONLY, 0, 0);
  EXPECT_FALSE(R->GetReadOnly());
  R->SetSelection(0, 0);
  Type("a ");
  EXPECT_EQ(R->GetText(), u"a fixed text!");
}

TEST_F(RichProps, MaxLengthStopsTypingAndCutsPastes) {
  EXPECT_EQ(R->Perform(EM_GETLIMITTEXT, 0, 0), 0xFFFFFF) << "0 is the largest limit";
  R->SetMaxLength(6);
  EXPECT_EQ(R->GetMaxLength(), 6);
  EXPECT_EQ(R->Perform(EM_GETLIMITTEXT, 0, 0), 6);
  Type("abcdefgh");
  EXPECT_EQ(R->GetText(), u"abcdef");
  QTest::keyClick(Ed(), Qt::Key_Return);
  EXPECT_EQ(R->GetText(), u"abcdef") << "a paragraph break counts";
  // a selection gives its room to what replaces it
  R->SetSelection(1, 3);
  Type("XYZ");
  EXPECT_EQ(R->GetText(), u"aXYdef");
  // a paste keeps what fits, keys and the control's own paste alike
  R->SetSelection(0, 2);
  QApplication::clipboard()->setText(QStringLiteral("12345"));
  Key(QKeySequence::Paste);
  EXPECT_EQ(R->GetText(), u"12Ydef");
  EXPECT_EQ(R->GetSelStart(), 2);
  R->SetSelection(2, 4);
  R->PasteFromClipboard();
  EXPECT_EQ(R->GetText(), u"1212ef");
  // the program is not held to it
  R->SetText(u"longer than six");
  EXPECT_EQ(R->GetText(), u"longer than six");
  R->SetSelection(15, 15);
  Type("!");
  EXPECT_EQ(R->GetText(), u"longer than six");
  QTest::keyClick(Ed(), Qt::Key_Backspace);
  EXPECT_EQ(R->GetText(), u"longer than si") << "deleting is always allowed";
}

// The share of the selection's rectangle drawn in Color (the highlight's
// when none is given).
double Drawn(QTextEdit* Ed, int From, int To, QColor Color = QColor()) {
  QTextCursor a(Ed->document()), b(Ed->document());
  a.setPosition(From);
  b.setPosition(To);
  const QRect r = Ed->cursorRect(a).united(Ed->cursorRect(b)).adjusted(2, 2, -2, -2);
  const QImage img = Ed->viewport()->grab().toImage();
  if (!Color.isValid()) Color = Ed->palette().color(QPalette::Active, QPalette::Highlight);
  int hits = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x, ++all) {
      // anti-aliased text: near enough
      const QColor c(img.pixel(x, y));
      hits +=
          std::abs(c.red() - Color.red()) + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue()) <
          90;
    }
  return all ? double(hits) / all : 0;
}

TEST_F(RichProps, HideSelectionHidesItWithoutFocus) {
  R->SetText(u"select this part");
  R->SetSelection(7, 11);
  R->GetSelAttributes()->SetColor(clRed);
  ProcessMessages();
  EXPECT_GT(Drawn(Ed(), 7, 11), 0.3) << "focused: shown";
  Other->SetFocus();
  ProcessMessages();
  EXPECT_TRUE(R->GetHideSelection());
  EXPECT_LT(Drawn(Ed(), 7, 11), 0.01) << "another control has the focus: hidden";
  EXPECT_GT(Drawn(Ed(), 7, 11, Qt::red), 0.02) << "the text keeps its own colour";
  R->SetHideSelection(false);
  ProcessMessages();
  EXPECT_GT(Drawn(Ed(), 7, 11), 0.3) << "kept in view";
  EXPECT_EQ(R->GetSelText(), u"this") << "hiding is only the look";
}

TEST_F(RichProps, ScrollBarsFollowTheStyleAndKeepTheContent) {
  EXPECT_EQ(R->GetScrollBars(), ssBoth);
  EXPECT_TRUE(R->GetHideScrollBars());
  const auto bars = [&] {
    ProcessMessages();
    QScrollBar* v = Ed()->verticalScrollBar();
    QScrollBar* h = Ed()->horizontalScrollBar();
    return std::string(v->isVisible() ? (v->isEnabled() ? "V" : "v") : "-") +
           (h->isVisible() ? (h->isEnabled() ? "H" : "h") : "-");
  };
  R->SetText(u"short");
  EXPECT_EQ(bars(), "--") << "nothing to scroll";
  R->SetHideScrollBars(false);
  EXPECT_EQ(bars(), "v-") << "shown disabled; none across while words wrap";
  R->SetWordWrap(false);
  EXPECT_EQ(bars(), "vh");

  std::u16string longText;
  for (int i = 0; i < 40; ++i) longText += u"a line long enough to pass the right edge of the control\r\n";
  R->SetText(longText);
  R->SetModified(true);
  R->SetSelection(7, 11);
  EXPECT_EQ(bars(), "VH");
  R->SetScrollBars(ssVertical);
  EXPECT_EQ(bars(), "V-");
  R->SetScrollBars(ssHorizontal);
  EXPECT_EQ(bars(), "-H");
  R->SetScrollBars(ssNone);
  EXPECT_EQ(bars(), "--");
  // a new window each time, the content and its state kept
  EXPECT_EQ(R->GetText(), longText);
  EXPECT_TRUE(R->GetModified());
  EXPECT_EQ(R->GetSelText(), u"long");
}

// Answers the dialog with the entry of this name ("" cancels) and keeps
// what it offered: each entry's name, "-" marking those not available.
struct TChooser {
  std::string Pick;
  std::vector<std::string> Offered;
  int Asked = 0;
  Integer operator()(TModalRequest& Req) {
    if (Req.Kind != mkPasteSpecialDialog) return IDCANCEL;
    ++Asked;
    auto* d = static_cast<TPasteSpecialDialog*>(Req.Dialog);
    Offered.clear();
    int chosen = -1;
    for (size_t i = 0; i < d->GetEntries().size(); ++i) {
      const TPasteSpecialEntry& e = d->GetEntries()[i];
      const std::string name = QString::fromStdU16String(e.Name).toStdString();
      Offered.push_back(e.Available ? name : "-" + name);
      if (name == Pick || "-" + name == Pick) chosen = static_cast<int>(i);
    }
    d->SetSelected(chosen);
    return chosen >= 0 ? IDOK : IDCANCEL;
  }
};

TEST_F(RichProps, PasteSpecialPastesTheChosenForm) {
  CopyBold();
  R->SetText(u"[]");
  const struct {
    const char* Pick;
    bool Pasted;
    const char16_t* Text;
    bool Bold;
  } cases[] = {
      {"Unformatted text", true, u"[bold]", false},
      {"Rich Text Format", true, u"[bold]", true},
      {"", false, u"[]", false},                  // cancelled
      {"-Embedded Object", false, u"[]", false},  // listed, not to be chosen
  };
  for (const auto& c : cases) {
    R->SetText(u"[]");
    R->SetSelection(1, 1);
    TChooser chooser{c.Pick, {}, 0};
    TModalHookScope hook(std::ref(chooser));
    EXPECT_EQ(R->PasteSpecialDialog(), c.Pasted) << c.Pick;
    EXPECT_EQ(chooser.Offered,
              (std::vector<std::string>{"-Embedded Object", "-Link Source", "Rich Text Format", "Unformatted text"}));
    EXPECT_EQ(R->GetText(), c.Text) << c.Pick;
    R->SetSelection(2, 3);
    EXPECT_EQ(R->GetSelAttributes()->GetStyle().Contains(fsBold), c.Bold) << c.Pick;
  }
}

TEST_F(RichProps, PasteSpecialPastesABitmapAsAPicture) {
  QImage red(8, 6, QImage::Format_RGB32);
  red.fill(Qt::red);
  QApplication::clipboard()->setImage(red);
  R->SetText(u"ab");
  R->SetSelection(1, 1);
  TChooser chooser{"Windows Bitmap", {}, 0};
  TModalHookScope hook(std::ref(chooser));
  ASSERT_TRUE(R->PasteSpecialDialog());
  EXPECT_EQ(chooser.Offered, (std::vector<std::string>{"-Embedded Object", "-Link Source", "Windows Bitmap"}));
  R->SetSelection(1, 2);
  EXPECT_EQ(R->GetSelectionType(), SelBit(stObject));
  // the picture is written as the PNG it was pasted as, and reads back so
  TMemoryStream m;
  R->GetLines()->SaveToStream(&m);
  m.SetPosition(0);
  TKelRichEdit again(nullptr);
  again.GetLines()->LoadFromStream(&m);
  QTextCursor c(again.GetDocument());
  c.setPosition(2);
  const QImage back = again.GetDocument()
                          ->resource(QTextDocument::ImageResource, QUrl(c.charFormat().toImageFormat().name()))
                          .value<QImage>();
  EXPECT_EQ(back.size(), QSize(8, 6));
  EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(again.GetText(), R->GetText());
}

TEST_F(RichProps, PasteSpecialAnswersFalseWhereNothingCanBePasted) {
  TChooser chooser{"Unformatted text", {}, 0};
  TModalHookScope hook(std::ref(chooser));
  EXPECT_FALSE(R->PasteSpecialDialog()) << "an empty clipboard";
  CopyBold();
  R->SetReadOnly(true);
  EXPECT_FALSE(R->PasteSpecialDialog());
  R->SetReadOnly(false);
  R->SetAllowObjects(false);
  EXPECT_FALSE(R->PasteSpecialDialog());
  EXPECT_EQ(chooser.Asked, 0);
  EXPECT_EQ(R->GetText(), u"");
  R->SetAllowObjects(true);
  EXPECT_TRUE(R->PasteSpecialDialog());
  EXPECT_EQ(R->GetText(), u"bold");
}

TEST_F(RichProps, ObjectPropertiesNeedTheObjectsServer) {
  LoadRtf(R"({\rtf1 a{\object\objemb{\*\objclass Paint.Picture}{\*\objdata 0102}{\result{\pict\pngblip 00}}}b\par})");
  R->SetModified(true);
  R->SetSelection(0, 1);
  EXPECT_FALSE(R->ObjectPropertiesDialog()) << "text is no object";
  R->SetSelection(1, 2);
  try {
    R->ObjectPropertiesDialog();
    ADD_FAILURE() << "no error";
  } catch (const EOleNotSupported& e) {
    EXPECT_NE(e.Message().find(u"not supported on this platform"), String::npos);
  }
  // without objects allowed there is nothing to ask; the content and its
  // state stay over the new window
  QTextEdit* before = R->GetEditorWidget();
  R->SetAllowObjects(false);
  EXPECT_NE(R->GetEditorWidget(), before);
  EXPECT_FALSE(R->ObjectPropertiesDialog());
  EXPECT_EQ(R->GetObjectCount(), 1);
  EXPECT_TRUE(R->GetModified());
}

// The control's font is its default text's and its colour its background,
// on the window it has and on one made again.
TEST_F(RichProps, FontAndColourAreTheTextsAndTheBackgrounds) {
  R->GetFont()->SetName(u"DejaVu Serif");
  R->GetFont()->SetSize(15);
  R->SetColor(clYellow);
  EXPECT_EQ(R->GetDefAttributes()->GetName(), u"DejaVu Serif");
  EXPECT_EQ(R->GetDefAttributes()->GetSize(), 15);
  R->SetText(u"typed");
  R->SetSelection(1, 2);
  EXPECT_EQ(R->GetSelAttributes()->GetName(), u"DejaVu Serif");
  EXPECT_EQ(Ed()->palette().color(QPalette::Base), QColor(Qt::yellow));
  R->SetHideScrollBars(false);  // a new window
  EXPECT_EQ(Ed()->palette().color(QPalette::Base), QColor(Qt::yellow));
}

// The caret's line and place in it, a line's start and length, and the
// selected text copied into a buffer of a given size.
TEST_F(RichProps, CaretLinesAndSelectionBuffer) {
  R->SetText(u"first\r\nsecond line");
  R->SetSelection(9, 13);
  EXPECT_EQ(R->GetCaretPos(), (TPoint{7, 1}));
  EXPECT_EQ(R->GetLineIndex(1), 6);
  EXPECT_EQ(R->GetLineLength(8), 11);
  Char buf[8] = {};
  EXPECT_EQ(R->GetSelTextBuf(buf, 3), 3);
  EXPECT_EQ(String(buf, 3), u"ond");
  EXPECT_EQ(R->GetSelTextBuf(buf, 8), 4);
}

// Tab moves between the form's tab stops unless the control wants tabs;
// Enter breaks the paragraph unless it does not want returns.
TEST_F(RichProps, TabAndEnterGoToTheFormUnlessWanted) {
  EXPECT_TRUE(R->GetTabStop());
  EXPECT_FALSE(R->GetWantTabs());
  EXPECT_TRUE(R->GetWantReturns());
  R->SetText(u"ab");
  QTest::keyClick(Ed(), Qt::Key_Tab);
  ProcessMessages();
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(R->GetText(), u"ab");
  QTest::keyClick(Other->GetEditorWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ProcessMessages();
  EXPECT_TRUE(R->Focused());

  R->SetWantTabs(true);
  R->SetSelection(1, 1);
  QTest::keyClick(Ed(), Qt::Key_Tab);
  EXPECT_EQ(R->GetText(), u"a\tb");
  EXPECT_TRUE(R->Focused());

  R->SetWantReturns(false);
  QTest::keyClick(Ed(), Qt::Key_Return);
  EXPECT_EQ(R->GetText(), u"a\tb");
  R->SetWantReturns(true);
  QTest::keyClick(Ed(), Qt::Key_Return);
  EXPECT_EQ(R->GetText(), u"a\t\r\nb");
}

// A new selection start leaves the view where it is; a new length, the
// scroll-caret choice and a replaced selection bring the caret into view.
TEST_F(RichProps, TheCaretIsScrolledIntoViewWhereAsked) {
  String text;
  for (int i = 0; i < 80; ++i) text += u"line\r\n";
  R->SetText(text);
  R->SetSelection(0, 0);
  ProcessMessages();
  QScrollBar* bar = Ed()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);
  const Integer far = 70 * 5;  // a paragraph break counts one
  R->SetSelStart(far);
  EXPECT_EQ(R->GetSelStart(), far);
  EXPECT_EQ(bar->value(), 0);
  R->SetSelLength(2);
  EXPECT_GT(bar->value(), 0);
  bar->setValue(0);
  R->SetSelection(far, far, true);
  EXPECT_GT(bar->value(), 0);
  bar->setValue(0);
  R->SetSelection(far, far + 2, false);
  EXPECT_EQ(bar->value(), 0);
  // the inserted text is selected and shown
  const String inserted = u"new";
  R->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(inserted.c_str()));
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(R->GetSelStart(), far);
  EXPECT_EQ(R->GetSelText(), u"new");
  // a line break inserted is one character of the selection
  R->SetSelection(far, far);
  const String lines = u"a\r\nb";
  R->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(lines.c_str()));
  EXPECT_EQ(R->GetSelStart(), far);
  EXPECT_EQ(R->GetSelLength(), 3);
  EXPECT_EQ(R->GetTextRange(far + 3, far + 6), u"new");
}

// A control that goes while the clipboard holds what it copied asks
// whether to leave it there; "no" empties the clipboard.
TEST(RichEditClipboard, AControlThatGoesAsksWhetherItsCopyStays) {
  for (bool keep : {true, false}) {
    QApplication::clipboard()->clear();
    std::vector<std::pair<Integer, Integer>> asked;
    {
      TKelRichEdit r(nullptr);
      r.SetText(u"copied words");
      r.SetSelection(0, 6);
      r.CopyToClipboard();
      r.SetOnSaveClipboard([&](TObject*, Integer Objects, Integer Chars, bool& Save) {
        asked.emplace_back(Objects, Chars);
        Save = keep;
      });
    }
    EXPECT_EQ(asked, (std::vector<std::pair<Integer, Integer>>{{0, 6}}));
    EXPECT_EQ(QApplication::clipboard()->text(), keep ? QStringLiteral("copied") : QString());
  }
  // the clipboard holding something else since: nothing to ask
  bool askedAgain = false;
  {
    TKelRichEdit r(nullptr);
    r.SetText(u"mine");
    r.SelectAll();
    r.CopyToClipboard();
    QApplication::clipboard()->setText(QStringLiteral("theirs"));
    r.SetOnSaveClipboard([&](TObject*, Integer, Integer, bool&) { askedAgain = true; });
  }
  EXPECT_FALSE(askedAgain);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

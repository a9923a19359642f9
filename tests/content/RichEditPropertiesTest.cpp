// The rich-edit control's read-only state, text limit, hidden selection
// and scroll bars, driven with Qt's key, paste and focus events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "content/rtf/KelRichEdit.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

struct RichProps : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelRichEdit* R = new TKelRichEdit(Form);
  TKelRichEdit* Other = new TKelRichEdit(Form);  // somewhere else to put the focus
  void SetUp() override {
    Form->SetBounds(40, 40, 420, 320);
    R->SetParent(Form);
    R->SetBounds(10, 10, 300, 120);
    Other->SetParent(Form);
    Other->SetBounds(10, 150, 300, 60);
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
  void Key(QKeySequence::StandardKey K) {
    const QKeySequence seq(K);
    QTest::keyClick(Ed(), seq[0].key(), seq[0].keyboardModifiers());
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

// The share of the selection's rectangle drawn in the highlight colour.
double Highlighted(QTextEdit* Ed, int From, int To) {
  QTextCursor a(Ed->document()), b(Ed->document());
  a.setPosition(From);
  b.setPosition(To);
  const QRect r = Ed->cursorRect(a).united(Ed->cursorRect(b)).adjusted(2, 2, -2, -2);
  const QImage img = Ed->viewport()->grab().toImage();
  const QColor hl = Ed->palette().color(QPalette::Active, QPalette::Highlight);
  int hits = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x, ++all) hits += QColor(img.pixel(x, y)) == hl;
  return all ? double(hits) / all : 0;
}

TEST_F(RichProps, HideSelectionHidesItWithoutFocus) {
  R->SetText(u"select this part");
  R->SetSelection(7, 11);
  ProcessMessages();
  EXPECT_GT(Highlighted(Ed(), 7, 11), 0.3) << "focused: shown";
  Other->SetFocus();
  ProcessMessages();
  EXPECT_TRUE(R->GetHideSelection());
  EXPECT_LT(Highlighted(Ed(), 7, 11), 0.01) << "another control has the focus: hidden";
  R->SetHideSelection(false);
  ProcessMessages();
  EXPECT_GT(Highlighted(Ed(), 7, 11), 0.3) << "kept in view";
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

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

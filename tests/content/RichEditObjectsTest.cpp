// The rich-edit control's paste-special dialog, answered through the modal
// hook, and what its objects need a server for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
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

// The form owns both edits, so deleting it frees them. Form must stay declared first, because the
// initialisers of the other two members pass it on as their owner.
struct RichObjects : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelRichEdit* R = new TKelRichEdit(Form);
  TKelRichEdit* Source = new TKelRichEdit(Form);  // copies rich text to the clipboard
  void SetUp() override {
    Form->SetBounds(40, 40, 420, 320);
    R->SetParent(Form);
    R->SetBounds(10, 10, 300, 120);
    Source->SetParent(Form);
    Source->SetBounds(10, 150, 300, 60);
    Form->Show();
    ProcessMessages();
    // The clipboard outlives a test, so text copied by an earlier one would otherwise be offered
    // here; the empty clipboard case relies on this.
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // Copies "bold" in bold from the other control.
  void CopyBold() {
    Source->SetText(u"bold");
    // Both the style and the copy apply to the selection, so the whole text is selected first.
    Source->SelectAll();
    Source->GetSelAttributes()->SetStyle(TFontStyles{fsBold});
    Source->CopyToClipboard();
  }
  void LoadRtf(const std::string& Rtf) {
    TMemoryStream m;
    m.WriteBuffer(Rtf.data(), static_cast<int64_t>(Rtf.size()));
    // Writing leaves the position at the end, and loading reads from the current position.
    m.SetPosition(0);
    R->GetLines()->LoadFromStream(&m);
  }
};

// Answers the dialog with the entry of this name ("" cancels) and keeps
// what it offered: each entry's name, "-" marking those not available.
struct TChooser {
  // Matched with or without the "-" mark, so a test can also try to choose an entry that is not
  // available.
  std::string Pick;
  std::vector<std::string> Offered;
  int Asked = 0;
  Integer operator()(TModalRequest& Req) {
    // Any other modal request is cancelled and not counted in Asked.
    if (Req.Kind != mkPasteSpecialDialog) return IDCANCEL;
    ++Asked;
    auto* d = static_cast<TPasteSpecialDialog*>(Req.Dialog);
    Offered.clear();
    // Stays -1 when no name matches, as with an empty Pick, and the dialog is then cancelled.
    int chosen = -1;
    for (size_t i = 0; i < d->GetEntries().size(); ++i) {
      const TPasteSpecialEntry& e = d->GetEntries()[i];
      const std::string name = QString::fromStdU16String(e.Name).toStdString();
      Offered.push_back(e.Available ? name : "-" + name);
      if (name == Pick || "-" + name == Pick) chosen = static_cast<int>(i);
    }
    // The choice travels in the dialog itself; the return value only tells OK from Cancel.
    d->SetSelected(chosen);
    return chosen >= 0 ? IDOK : IDCANCEL;
  }
};

TEST_F(RichObjects, PasteSpecialPastesTheChosenForm) {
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
    // Passed by reference so that Offered and Asked can be read from this chooser afterwards; a
    // copy in the hook would keep them to itself.
    TModalHookScope hook(std::ref(chooser));
    EXPECT_EQ(R->PasteSpecialDialog(), c.Pasted) << c.Pick;
    EXPECT_EQ(chooser.Offered,
              (std::vector<std::string>{"-Embedded Object", "-Link Source", "Rich Text Format", "Unformatted text"}));
    EXPECT_EQ(R->GetText(), c.Text) << c.Pick;
    // In "[bold]" this selects the "o". In "[]" there is no such character, and the style must not
    // be bold there either.
    R->SetSelection(2, 3);
    EXPECT_EQ(R->GetSelAttributes()->GetStyle().Contains(fsBold), c.Bold) << c.Pick;
  }
}

TEST_F(RichObjects, PasteSpecialPastesABitmapAsAPicture) {
  QImage red(8, 6, QImage::Format_RGB32);
  red.fill(Qt::red);
  QApplication::clipboard()->setImage(red);
  R->SetText(u"ab");
  R->SetSelection(1, 1);
  TChooser chooser{"Windows Bitmap", {}, 0};
  TModalHookScope hook(std::ref(chooser));
  ASSERT_TRUE(R->PasteSpecialDialog());
  EXPECT_EQ(chooser.Offered, (std::vector<std::string>{"-Embedded Object", "-Link Source", "Windows Bitmap"}));
  // The picture takes one character position, between "a" at 0 and "b" at 2.
  R->SetSelection(1, 2);
  EXPECT_EQ(R->GetSelectionType(), SelBit(stObject));
  // the picture is written as the PNG it was pasted as, and reads back so
  TMemoryStream m;
  R->GetLines()->SaveToStream(&m);
  m.SetPosition(0);
  TKelRichEdit again(nullptr);
  again.GetLines()->LoadFromStream(&m);
  QTextCursor c(again.GetDocument());
  // A cursor without a selection reports the format of the character before it, so position 2
  // gives the picture at 1.
  c.setPosition(2);
  // The image format holds only a name; the pixels are a resource the document keeps under that
  // name.
  const QImage back = again.GetDocument()
                          ->resource(QTextDocument::ImageResource, QUrl(c.charFormat().toImageFormat().name()))
                          .value<QImage>();
  EXPECT_EQ(back.size(), QSize(8, 6));
  EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(again.GetText(), R->GetText());
}

TEST_F(RichObjects, PasteSpecialAnswersFalseWhereNothingCanBePasted) {
  TChooser chooser{"Unformatted text", {}, 0};
  TModalHookScope hook(std::ref(chooser));
  EXPECT_FALSE(R->PasteSpecialDialog()) << "an empty clipboard";
  CopyBold();
  R->SetReadOnly(true);
  EXPECT_FALSE(R->PasteSpecialDialog());
  R->SetReadOnly(false);
  R->SetAllowObjects(false);
  EXPECT_FALSE(R->PasteSpecialDialog());
  // All three refusals came before the dialog was shown, so the hook never ran.
  EXPECT_EQ(chooser.Asked, 0);
  EXPECT_EQ(R->GetText(), u"");
  R->SetAllowObjects(true);
  // The same clipboard now pastes, which shows that the refusals came from the two settings and
  // not from missing content.
  EXPECT_TRUE(R->PasteSpecialDialog());
  EXPECT_EQ(R->GetText(), u"bold");
}

TEST_F(RichObjects, ObjectPropertiesNeedTheObjectsServer) {
  LoadRtf(R"({\rtf1 a{\object\objemb{\*\objclass Paint.Picture}{\*\objdata 0102}{\result{\pict\pngblip 00}}}b\par})");
  // Set before the window is replaced below, so that the last check can tell whether the flag
  // survived.
  R->SetModified(true);
  R->SetSelection(0, 1);
  EXPECT_FALSE(R->ObjectPropertiesDialog()) << "text is no object";
  // The object counts as one character, so it is 1 to 2, between "a" and "b".
  R->SetSelection(1, 2);
  // Caught by hand rather than with EXPECT_THROW because the message is checked too; ADD_FAILURE
  // covers the call that returns without raising.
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

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

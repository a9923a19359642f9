// The picture editor: the preview's placement rules, and the dialog driven
// through the hook with load, clear, OK and Cancel.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "dialogs/PictureEditor.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Covers the preview's geometry as plain arithmetic, then runs the editor's modal dialog from
// inside a hook that answers each request in place of a user. Execute blocks until the dialog
// ends, so what happens in the dialog is checked within the hook and what the editor keeps is
// checked afterwards. The dialog edits a working copy, which reaches the editor's picture only
// through OK.
TEST(PictureEditor, ThePreviewShrinksLargePicturesAndCentresSmallOnes) {
  const TRect r{0, 0, 221, 221};
  struct Case {
    Integer W, H;
    TRect Drawn;
  };
  // Centring drops the half pixel: 100 by 50 leaves 121 and 171 spare, so it starts at 60 and 85.
  // At 222 by 10 the width is one too large, and the scaled height of 9.95 rounds back to 10. A
  // zero width gives an empty rectangle.
  const Case cases[] = {
      {1000, 500, {0, 0, 221, 111}},  // landscape keeps the width; 110.5 rounds up
      {500, 1000, {0, 0, 111, 221}},  // portrait keeps the height
      {300, 300, {0, 0, 221, 221}},   // square counts as portrait
      {100, 50, {60, 85, 160, 135}},  // fits: natural size, centred
      {221, 221, {0, 0, 221, 221}},  {222, 10, {0, 0, 221, 10}}, {0, 10, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(PicturePreviewRect(r, k.W, k.H), k.Drawn) << k.W << "x" << k.H;
  // The same picture in a shifted frame moves by the frame's origin: 60 + 27 = 87 and 85 + 30 =
  // 115.
  EXPECT_EQ(PicturePreviewRect(TRect{27, 30, 248, 251}, 100, 50), (TRect{87, 115, 187, 165}));
}

struct EditorFixture : ::testing::Test {
  QTemporaryDir Dir;
  // Built from Dir, so it must stay declared after it; members are initialised in order of
  // declaration.
  String File = QDir(Dir.path()).filePath("p.bmp").toStdU16String();
  TPictureEditor Editor{nullptr};
  void SetUp() override {
    TBitmap b;
    b.SetSize(30, 20);
    b.GetCanvas()->GetBrush()->SetColor(clRed);
    b.GetCanvas()->FillRect(TRect{0, 0, 30, 20});
    b.SaveToFile(File);
  }
  TPictureEditorDlg* Dlg() { return Editor.GetDialog(); }
};

TEST_F(EditorFixture, OKTakesTheLoadedPictureAndCancelKeepsTheOld) {
  EXPECT_EQ(Dlg()->GetCaption(), u"图像编辑器");
  EXPECT_EQ(Dlg()->GetLoad()->GetCaption(), u"打开...");
  EXPECT_EQ(Dlg()->GetClear()->GetCaption(), u"清除");
  EXPECT_EQ(Dlg()->GetFont()->GetCharset(), GB2312_CHARSET);
  String title;
  auto drive = [&](Integer Answer) {
    // Answer is captured by value because the hook runs after drive has returned, when the
    // parameter is gone.
    return [&, Answer](TModalRequest& R) -> Integer {
      // This request arrives nested: the Load click below, made while the modal form's request is
      // still being handled, calls the hook again.
      if (R.Kind == mkOpenDialog) {
        title = R.Caption;
        R.FileNames = {File};
        return IDOK;
      }
      if (R.Kind != mkModalForm) return 0;
      // On the second run this also shows that the picture loaded before Cancel did not stay in
      // the dialog.
      EXPECT_FALSE(Dlg()->GetSave()->GetEnabled());
      EXPECT_FALSE(Dlg()->GetClear()->GetEnabled());
      Dlg()->GetLoad()->Click();
      EXPECT_TRUE(Dlg()->GetSave()->GetEnabled());
      EXPECT_TRUE(Dlg()->GetClear()->GetEnabled());
      (Answer == mrOk ? Dlg()->GetOKButton() : Dlg()->GetCancelButton())->Click();
      // The clicked button decides the result; Execute returns true after OK although the hook
      // returns 0.
      return 0;
    };
  };
  {
    TModalHookScope hook(drive(mrCancel));
    EXPECT_FALSE(Editor.Execute());
  }
  EXPECT_EQ(title, u"打开图像");
  EXPECT_EQ(Editor.GetPicture()->GetGraphic(), nullptr);
  {
    TModalHookScope hook(drive(mrOk));
    EXPECT_TRUE(Editor.Execute());
  }
  EXPECT_EQ(Editor.GetPicture()->GetWidth(), 30);
  EXPECT_EQ(Editor.GetPicture()->GetHeight(), 20);
}

TEST_F(EditorFixture, ClearAndOKEmptyThePictureAndSaveWritesItsOwnFormat) {
  Editor.GetPicture()->LoadFromFile(File);
  const String out = QDir(Dir.path()).filePath("copy.bmp").toStdU16String();
  String filter;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkSaveDialog) {
      filter = Dlg()->GetSaveDialog()->GetFilter();
      R.FileNames = {out};
      return IDOK;
    }
    if (R.Kind != mkModalForm) return 0;
    EXPECT_TRUE(Dlg()->GetSave()->GetEnabled());
    // Save has to come before Clear, which empties the working copy and disables Save.
    Dlg()->GetSave()->Click();
    Dlg()->GetClear()->Click();
    EXPECT_FALSE(Dlg()->GetSave()->GetEnabled());
    EXPECT_FALSE(Dlg()->GetClear()->GetEnabled());
    Dlg()->GetOKButton()->Click();
    return 0;
  });
  EXPECT_TRUE(Editor.Execute());
  EXPECT_EQ(Editor.GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(filter, u"Bitmaps (*.bmp)|*.bmp");
  TPicture back;
  back.LoadFromFile(out);
  EXPECT_EQ(back.GetWidth(), 30);
}

TEST_F(EditorFixture, AFileThatDoesNotLoadKeepsTheWorkingCopy) {
  const String bad = QDir(Dir.path()).filePath("bad.bmp").toStdU16String();
  {
    TStringList l;
    l.Add(u"not a picture");
    l.SaveToFile(bad);
  }
  Editor.GetPicture()->LoadFromFile(File);
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkOpenDialog) {
      R.FileNames = {bad};
      return IDOK;
    }
    if (R.Kind != mkModalForm) return 0;
    // Calling the handler directly lets the exception surface here, inside the open dialog, where
    // the working copy can still be checked.
    EXPECT_ANY_THROW(Dlg()->LoadClick());
    EXPECT_EQ(Dlg()->GetPic()->GetWidth(), 30);
    // No button was clicked this time, so the returned value is what cancels the dialog.
    return mrCancel;
  });
  EXPECT_FALSE(Editor.Execute());
  EXPECT_EQ(Editor.GetPicture()->GetWidth(), 30);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

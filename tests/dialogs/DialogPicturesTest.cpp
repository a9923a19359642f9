// Each dialog shown once on the offscreen platform and grabbed to a
// picture: every control lies inside the client area (nothing is cut off)
// and shows something at its place (the picture is not one flat colour
// there), and the grab is kept beside the test's output for a person to see.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialogs/AboutForm.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/PictureEditor.h"
#include "dialogs/SmallEditorForms.h"
#include "platform/controls/ColorPalette.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Distinct colours in R of the picture.
int ColoursIn(const QImage& I, const TRect& R) {
  QSet<QRgb> seen;
  for (int y = std::max(R.Top, 0); y < std::min<int>(R.Bottom, I.height()); ++y)
    for (int x = std::max(R.Left, 0); x < std::min<int>(R.Right, I.width()); ++x) seen.insert(I.pixel(x, y));
  return static_cast<int>(seen.size());
}

void CheckShown(TForm* Form, const char* Name) {
  SCOPED_TRACE(Name);
  Form->Show();
  ProcessMessages();
  QWidget* w = GetWindowWidget(Form->GetHandle());
  ASSERT_NE(w, nullptr);
  const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shot.save(QDir::temp().filePath(QString("kelbox-%1.png").arg(Name)));
  const TRect client = Form->GetClientRect();
  EXPECT_GE(shot.width(), client.Width());
  EXPECT_GE(shot.height(), client.Height());
  ASSERT_GT(Form->GetControlCount(), 0);
  for (Integer i = 0; i < Form->GetControlCount(); ++i) {
    TControl* c = Form->GetControls(i);
    if (!c->GetVisible()) continue;
    const TRect b = c->GetBoundsRect();
    SCOPED_TRACE(testing::Message() << c->ClassName().size() << " at " << b.Left << "," << b.Top);
    EXPECT_TRUE(b.Left >= 0 && b.Top >= 0 && b.Right <= client.Right && b.Bottom <= client.Bottom)
        << "cut off by the client area";
    // A caption fits its control.
    if (dynamic_cast<TLabel*>(c) || dynamic_cast<TCheckBox*>(c)) {
      QWidget* cw = static_cast<TWidgetControl*>(c)->GetWidget();
      ASSERT_NE(cw, nullptr);
      EXPECT_LE(cw->sizeHint().width(), b.Width()) << "caption cut off";
    }
    // Something drawn: more than one colour there, or one that is not the
    // form's own (a strip of colour).
    const QRgb middle = shot.pixel(std::min(b.Left + b.Width() / 2, shot.width() - 1),
                                   std::min(b.Top + b.Height() / 2, shot.height() - 1));
    EXPECT_TRUE(ColoursIn(shot, b) >= 2 || (middle & 0xFFFFFF) != (shot.pixel(0, 0) & 0xFFFFFF)) << "nothing drawn";
  }
  Form->Close();
  ProcessMessages();
}

TEST(DialogPictures, EveryDialogShowsAllItsControlsUncut) {
  struct Case {
    const char* Name;
    std::function<TForm*()> Make;
  };
  const Case cases[] = {
      {"masks", [] { return new TfrmMasks(nullptr); }},
      {"items", [] { return new TItemEditForm(nullptr); }},
      {"count", [] { return new TdlgInsertCount(nullptr); }},
      {"fields",
       [] {
         auto* f = new TfrmFieldNames(nullptr);
         f->GetListBox1()->GetItems()->Add(u"ID");
         return f;
       }},
      {"table", [] { return new TfrmTableRC(nullptr); }},
      {"about", [] { return new TfrmAbout(nullptr); }},
      {"palette",
       [] {
         static TForm owner(nullptr);
         return new TfrmColor(&owner);
       }},
  };
  for (const Case& k : cases) {
    std::unique_ptr<TForm> f(k.Make());
    CheckShown(f.get(), k.Name);
  }
  TPictureEditor editor(nullptr);
  CheckShown(editor.GetDialog(), "picture");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

// The common dialogs: the modal ones answered through the modal hook, the
// modeless find and replace dialogs driven with Qt input events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "platform/controls/Dialogs.h"
#include "platform/controls/DialogsFind.h"
#include "platform/controls/FontDialogBox.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// ---------------------------------------------------------------- open and save

// Qt's own buttons read in the language of the resource tables, as the
// texts of the boxes they stand under do.
TEST(Dialogs, QtsStandardButtonsReadInTheResourceTablesLanguage) {
  QMessageBox box;
  const QMessageBox::StandardButton kinds[] = {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No,
                                               QMessageBox::Retry};
  for (QMessageBox::StandardButton k : kinds) box.addButton(k);
  for (QMessageBox::StandardButton k : kinds) {
    const QString text = box.button(k)->text();
    SCOPED_TRACE(text.toStdString());
    // One character between U+4E00 and U+9FFF, the block of CJK unified ideographs, is enough. An
    // access letter in Latin script beside it does no harm, while a plain "OK" would fail.
    EXPECT_TRUE(
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }));
  }
}

TEST(Dialogs, OpenDialogTakesTheHooksChoiceAndFiresShowAndClose) {
  TKelOpenDialog dlg(nullptr);
  // Descriptions and patterns alternate between the bars, and filters count from 1: index 1 is the
  // text filter, index 2 the one for all files.
  dlg.SetFilter(u"文本|*.txt;*.log|全部|*");
  dlg.SetFileName(u"/tmp/前.txt");
  std::vector<String> seen;
  dlg.SetOnShow([&](TObject*) { seen.push_back(u"show"); });
  dlg.SetOnClose([&](TObject*) { seen.push_back(u"close"); });
  dlg.SetOnTypeChange([&](TObject*) { seen.push_back(u"type"); });
  std::vector<TModalRequest> asked;
  // The hook answers in place of a window for as long as the scope object lives, so it also serves
  // the second Execute further down.
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    // Copied before the answer is written in, so that the checks below see what the dialog asked
    // and not what the hook replied.
    asked.push_back(r);
    seen.push_back(u"hook");
    // A hook answers without a dialog window, so there is no area for
    // extra controls.
    EXPECT_EQ(dlg.GetStaticRect(), (TRect{0, 0, 0, 0}));
    r.FileNames = {u"/data/甲.txt", u"/data/乙.txt"};
    r.FilterIndex = 2;
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, mkOpenDialog);
  EXPECT_EQ(asked[0].Dialog, &dlg);
  EXPECT_EQ(asked[0].FileNames, std::vector<String>{u"/tmp/前.txt"});
  EXPECT_EQ(asked[0].FilterIndex, 1);
  // The type event comes last because the dialog learns of the new filter, 2 instead of 1, from
  // the hook's answer, and reports it after the close event.
  EXPECT_EQ(seen, (std::vector<String>{u"show", u"hook", u"close", u"type"}));
  // Without multi-selection only the first name is taken.
  ASSERT_EQ(dlg.GetFiles()->GetCount(), 1);
  EXPECT_EQ(dlg.GetFileName(), u"/data/甲.txt");
  EXPECT_EQ(dlg.GetFilterIndex(), 2);

  // The hook still offers the same two names; with this option added both are kept instead of the
  // first alone.
  dlg.SetOptions(dlg.GetOptions() | OpenOpt(ofAllowMultiSelect));
  ASSERT_TRUE(dlg.Execute());
  ASSERT_EQ(dlg.GetFiles()->GetCount(), 2);
  EXPECT_EQ(dlg.GetFiles()->Get(1), u"/data/乙.txt");
}

TEST(Dialogs, CancelClearsFilesAndKeepsTheRest) {
  TKelSaveDialog dlg(nullptr);
  dlg.SetFileName(u"a.kel");
  dlg.SetFilterIndex(3);
  TModalRequest asked;
  {
    TModalHookScope scope([&](TModalRequest& r) -> Integer {
      // Only the name is answered, so the filter index goes back as it was offered and remains 3.
      r.FileNames = {u"/x/b.kel"};
      asked.Kind = r.Kind;
      return IDOK;
    });
    ASSERT_TRUE(dlg.Execute());
  }
  EXPECT_EQ(asked.Kind, mkSaveDialog);
  {
    TModalHookScope scope([&](TModalRequest& r) -> Integer {
      // The hook fills in a name and a filter and then cancels. Neither may reach the dialog,
      // which is why the checks below still expect b.kel and index 3.
      r.FileNames = {u"/x/c.kel"};
      r.FilterIndex = 1;
      return IDCANCEL;
    });
    EXPECT_FALSE(dlg.Execute());
  }
  // Cancelling empties the list of chosen files, although the file name of the last accepted run
  // is kept. The two therefore disagree after a cancel.
  EXPECT_EQ(dlg.GetFiles()->GetCount(), 0);
  EXPECT_EQ(dlg.GetFileName(), u"/x/b.kel");
  EXPECT_EQ(dlg.GetFilterIndex(), 3);
  // No hook and no display: nobody can answer, so the dialog is cancelled.
  EXPECT_FALSE(dlg.Execute());
}

// "Open read-only" is the user's to tick only where the dialog shows it: an
// open dialog without ofHideReadOnly; its answer becomes ofReadOnly.
TEST(Dialogs, TheReadOnlyBoxIsAnsweredOnlyWhereItIsShown) {
  struct TCase {
    bool Save;
    bool Hidden;
    bool ExpectReadOnly;
  };
  // In order: an open dialog that shows the box takes the tick, an open dialog that hides it
  // ignores the tick, and a save dialog ignores it even though its options do not hide the box.
  for (const TCase& c : {TCase{false, false, true}, TCase{false, true, false}, TCase{true, false, false}}) {
    std::unique_ptr<TKelOpenDialog> dlg =
        c.Save ? std::make_unique<TKelSaveDialog>(nullptr) : std::make_unique<TKelOpenDialog>(nullptr);
    // The options are replaced as a whole, so a case that does not hide the box is free of
    // ofHideReadOnly whatever the default options are.
    dlg->SetOptions(c.Hidden ? OpenOpt(ofHideReadOnly) : OpenOpt(ofEnableSizing));
    // Starts as true so that the false expected below can only have come from the request.
    bool offered = true;
    TModalHookScope scope([&](TModalRequest& r) -> Integer {
      offered = r.ReadOnly;
      r.ReadOnly = true;
      r.FileNames = {u"/x/a.kel"};
      return IDOK;
    });
    ASSERT_TRUE(dlg->Execute());
    EXPECT_FALSE(offered) << "the box starts from ofReadOnly";
    EXPECT_EQ(dlg->HasOption(ofReadOnly), c.ExpectReadOnly) << c.Save << c.Hidden;
  }
  // Ticked before, cleared by the user.
  TKelOpenDialog dlg(nullptr);
  dlg.SetOptions(OpenOpt(ofReadOnly));
  // The answer works in both directions: an option set beforehand is offered as ticked, and
  // clearing it in the request takes ofReadOnly away again.
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    EXPECT_TRUE(r.ReadOnly);
    r.ReadOnly = false;
    r.FileNames = {u"/x/a.kel"};
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_FALSE(dlg.HasOption(ofReadOnly));

  // Qt's dialog shows the box where the user can tick it, and hides its
  // places bar when asked to.
  QFileDialog shown;
  dlg.SetOptions(OpenOpt(ofReadOnly));
  dlg.SetOptionsEx(1u << ofExNoPlacesBar);
  // Fills in a Qt dialog without running it, so the test can show it and look up its widgets by
  // object name.
  dlg.PrepareFileDialog(shown, false);
  shown.show();
  auto* box = shown.findChild<QCheckBox*>(QStringLiteral("ReadOnly"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isChecked());
  auto* places = shown.findChild<QWidget*>(QStringLiteral("sidebar"));
  ASSERT_NE(places, nullptr);
  EXPECT_FALSE(places->isVisible());
  QFileDialog hidden;
  dlg.SetOptions(OpenOpt(ofHideReadOnly));
  dlg.SetOptionsEx(0);
  dlg.PrepareFileDialog(hidden, false);
  // A native dialog has no Qt widgets to search. This makes Qt build its own, among them the side
  // bar that is dereferenced below.
  hidden.setOption(QFileDialog::DontUseNativeDialog);
  hidden.show();
  EXPECT_EQ(hidden.findChild<QCheckBox*>(QStringLiteral("ReadOnly")), nullptr);
  EXPECT_TRUE(hidden.findChild<QWidget*>(QStringLiteral("sidebar"))->isVisible());
}

TEST(Dialogs, RefusedNameKeepsTheDialogOpen) {
  TKelOpenDialog dlg(nullptr);
  std::vector<String> offered;
  // When this handler runs, the name on offer is already in both the file list and the file name.
  // Refusing it makes Execute ask the hook again.
  dlg.SetOnCanClose([&](TObject* Sender, bool& CanClose) {
    auto* d = static_cast<TKelOpenDialog*>(Sender);
    offered.push_back(d->GetFiles()->Get(0));
    CanClose = d->GetFileName() != u"/bad";
  });
  int calls = 0;
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    // The first call offers the refused name and the second a good one, so a single Execute calls
    // the hook twice.
    r.FileNames = {++calls == 1 ? u"/bad" : u"/good"};
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(offered, (std::vector<String>{u"/bad", u"/good"}));
  EXPECT_EQ(dlg.GetFileName(), u"/good");
  // A hook that offers the refused name again cancels rather than loops.
  TModalHookScope stubborn([&](TModalRequest& r) -> Integer {
    ++calls;
    r.FileNames = {u"/bad"};
    return IDOK;
  });
  calls = 0;
  EXPECT_FALSE(dlg.Execute());
  // The first call is refused and the second brings the same name, which ends the run as a cancel.
  // The file name is then back at "/good", the last one accepted.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dlg.GetFileName(), u"/good");
}

TEST(Dialogs, InitialDirAndFilters) {
  // A trailing separator is dropped unless the path is a root: "/home/a/" loses it, while "/" and
  // "C:\" would mean something else without it.
  const std::pair<String, String> dirs[] = {{u"/home/a/", u"/home/a"},    {u"/", u"/"}, {u"C:\\", u"C:\\"},
                                            {u"C:\\data\\", u"C:\\data"}, {u"", u""},   {u"rel", u"rel"}};
  TKelOpenDialog dlg(nullptr);
  for (const auto& [in, out] : dirs) {
    dlg.SetInitialDir(in);
    EXPECT_EQ(dlg.GetInitialDir(), out) << StringToUtf8(in);
  }
  dlg.SetFilter(u"Grid (*.kel)|*.kel|Text|*.txt; *.csv|Odd");
  // The patterns are appended to the description even if it already names them, hence "*.kel"
  // twice. Semicolons, with or without a space after them, become single spaces, and a description
  // without patterns gets empty brackets.
  EXPECT_EQ(dlg.NameFilters(), (std::vector<String>{u"Grid (*.kel) (*.kel)", u"Text (*.txt *.csv)", u"Odd ()"}));
}

// ---------------------------------------------------------------- colour

TEST(Dialogs, ColorDialogFillsSixteenCustomSlots) {
  TKelColorDialog dlg(nullptr);
  dlg.SetColor(RGB(1, 2, 3));
  // The letter picks the slot, so ColorB lands at index 1 and leaves index 0 empty. An empty slot
  // is offered as -1.
  dlg.GetCustomColors()->Add(u"ColorB=00FF80");
  std::vector<TColor> offered;
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    EXPECT_EQ(r.Kind, mkColorDialog);
    EXPECT_EQ(r.Color, static_cast<TColor>(RGB(1, 2, 3)));
    offered = r.CustomColors;
    r.Color = RGB(255, 0, 0);
    // RGB puts red in the lowest byte, so this colour is the number 0x563412, and that is the text
    // stored for ColorA below.
    r.CustomColors[0] = RGB(0x12, 0x34, 0x56);
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  ASSERT_EQ(offered.size(), 16u);
  EXPECT_EQ(offered[0], -1);
  EXPECT_EQ(offered[1], 0x00FF80);
  EXPECT_EQ(offered[15], -1);
  EXPECT_EQ(dlg.GetColor(), static_cast<TColor>(RGB(255, 0, 0)));
  TStrings* cc = dlg.GetCustomColors();
  // Accepting writes all sixteen slots back, the empty ones too: -1 is stored as FFFFFFFF. Before
  // the run the list had one entry.
  EXPECT_EQ(cc->GetCount(), 16);
  EXPECT_EQ(cc->GetValues(u"ColorA"), u"563412");  // blue in the high byte
  EXPECT_EQ(cc->GetValues(u"ColorB"), u"00FF80");
  EXPECT_EQ(cc->GetValues(u"ColorP"), u"FFFFFFFF");
}

TEST(Dialogs, ColorDialogKeepsEverythingOnCancelAndRejectsBadSlots) {
  TKelColorDialog dlg(nullptr);
  dlg.SetColor(clRed);
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    r.Color = clBlue;
    return IDCANCEL;
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.GetColor(), clRed);
  // The sixteen slots are written only when the dialog is accepted, so a cancelled run leaves the
  // list empty.
  EXPECT_EQ(dlg.GetCustomColors()->GetCount(), 0);
  dlg.GetCustomColors()->Add(u"ColorC=xyz");
  // The stored slots are read for the request itself, so text that is not hexadecimal throws even
  // though this hook would have cancelled.
  EXPECT_THROW(dlg.Execute(), EConvertError);
}

// ---------------------------------------------------------------- font

TEST(Dialogs, FontDialogTakesTheCharsetOnlyWithANewFace) {
  // The hook sets the face and leaves the working copy's charset 134
  // unless the case picks another script.
  struct Case {
    String Start, Chosen;
    int Script;  // -1: the script list untouched
    TFontCharset Expected;
  };
  // The first two rows keep the face, as a difference in case is no new face, and so keep charset
  // 134. In the third the face is also the same, but the script was picked, so its 0 is taken.
  const Case cases[] = {{u"宋体", u"宋体", -1, 134}, {u"Arial", u"ARIAL", -1, 134}, {u"Arial", u"arial", 0, 0}};
  for (const Case& c : cases) {
    TKelFontDialog dlg(nullptr);
    dlg.GetFont()->SetName(c.Start);
    dlg.GetFont()->SetCharset(134);
    TModalHookScope scope([&](TModalRequest& r) -> Integer {
      EXPECT_EQ(r.Kind, mkFontDialog);
      r.Font->SetName(c.Chosen);
      // With -1 the request's font keeps the charset it came with, as when the user never touches
      // the script list.
      if (c.Script >= 0) r.Font->SetCharset(static_cast<TFontCharset>(c.Script));
      r.Font->SetStyle({fsBold});
      r.Font->SetHeight(-20);
      return IDOK;
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.GetFont()->GetName(), c.Chosen);
    EXPECT_EQ(dlg.GetFont()->GetCharset(), c.Expected) << StringToUtf8(c.Chosen);
    EXPECT_EQ(dlg.GetFont()->GetHeight(), -20);
    EXPECT_TRUE(dlg.GetFont()->GetStyle().Contains(fsBold));
  }
  // A new face takes the charset the dialog found for it.
  TKelFontDialog dlg(nullptr);
  dlg.GetFont()->SetName(u"宋体");
  dlg.GetFont()->SetCharset(134);
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    r.Font->SetName(u"Arial");
    r.Font->SetCharset(0);
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.GetFont()->GetCharset(), 0);
}

TEST(Dialogs, FontDialogSizeLimitAndApply) {
  TKelFontDialog dlg(nullptr);
  // Font options are numbered by bit, so each is shifted into place before it joins the set.
  dlg.SetOptions(dlg.GetOptions() | (1u << fdLimitSize));
  dlg.SetMinFontSize(8);
  dlg.SetMaxFontSize(12);
  EXPECT_TRUE(dlg.SizeLimited());
  int applied = 0;
  dlg.SetOnApply([&](TObject* Sender, HWND) {
    ++applied;
    EXPECT_EQ(static_cast<TKelFontDialog*>(Sender)->GetFont()->GetColor(), clRed);
  });
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    r.Font->SetSize(30);
    r.Font->SetColor(clRed);
    // Apply first hands the working font to the dialog and then fires OnApply, which is why the
    // handler above already reads clRed while Execute is still running.
    static_cast<TKelFontDialog*>(r.Dialog)->DoApply(*r.Font, nullptr);
    return IDOK;
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(applied, 1);
  // The hook answered 30, which the limits of 8 to 12 cut down to 12.
  EXPECT_EQ(dlg.GetFont()->GetSize(), 12);
  // A minimum above the maximum switches the limit off.
  dlg.SetMinFontSize(20);
  EXPECT_FALSE(dlg.SizeLimited());
  ASSERT_TRUE(dlg.Execute());
  // With a minimum of 20 over a maximum of 12 no size could satisfy both, so the 30 passes
  // unchanged.
  EXPECT_EQ(dlg.GetFont()->GetSize(), 30);
}

// ---------------------------------------------------------------- find and replace

template <class T>
T* Child(QDialog* D, const char* Name) {
  T* w = D->findChild<T*>(QString::fromLatin1(Name));
  // EXPECT is used because gtest's ASSERT macros need a function that returns void. A missing
  // widget is reported by name and null is returned.
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

// Presses and releases at the middle of the widget, since a Qt button fires on the release.
// sendEvent delivers at once, so the handlers have run when this returns.
void Click(QWidget* W) {
  QPointF p(W->width() / 2.0, W->height() / 2.0);
  QPointF g = W->mapToGlobal(p);
  QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(W, &press);
  QApplication::sendEvent(W, &release);
}

void Type(QWidget* W, const QString& Text) {
  for (QChar c : Text) {
    // A line edit inserts the text an event carries, so the key code can be 0. That lets
    // characters be typed that have no key of their own.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(W, &press);
  }
}

void Press(QWidget* W, Qt::Key Key) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(W, &press);
}

// The font dialog on a display: a colour button asks the colour dialog,
// Apply hands the font shown so far to OnApply, and each button is there
// only when asked for.
TEST(Dialogs, FontDialogOffersAColourAndApply) {
  TKelFontDialog owner(nullptr);
  owner.GetFont()->SetName(u"DejaVu Sans");
  owner.GetFont()->SetSize(10);
  std::vector<std::pair<TColor, Integer>> applied;
  owner.SetOnApply([&](TObject* Sender, HWND) {
    const TFont* f = static_cast<TKelFontDialog*>(Sender)->GetFont();
    applied.emplace_back(f->GetColor(), f->GetSize());
  });
  // The box is built directly on the dialog instead of through Execute, so it is a real window
  // with buttons to click and no modal hook stands in for it.
  TKelFontDialogBox box(&owner);
  box.show();
  ASSERT_NE(box.GetColorButton(), nullptr) << "effects are on by default";
  ASSERT_NE(box.GetApplyButton(), nullptr) << "an OnApply handler asks for Apply";
  {
    TModalHookScope hook([](TModalRequest& r) -> Integer {
      // The colour button opens the colour dialog as a modal request of its own. Cancelling other
      // kinds means that only that request can turn the colour red.
      if (r.Kind != mkColorDialog) return IDCANCEL;
      r.Color = clRed;
      return IDOK;
    });
    Click(box.GetColorButton());
  }
  EXPECT_EQ(box.GetColor(), clRed);
  QFont bigger = box.currentFont();
  bigger.setPointSize(14);
  box.setCurrentFont(bigger);
  Click(box.GetApplyButton());
  // Apply sees the state of the box at the click: the red from the colour dialog and the 14 points
  // set after it, not the 10 the owner started with.
  EXPECT_EQ(applied, (std::vector<std::pair<TColor, Integer>>{{clRed, 14}}));
  // The applied font has reached the owner while the box is still open; the reject comes after
  // this check.
  EXPECT_EQ(owner.GetFont()->GetColor(), clRed);
  box.reject();

  owner.SetOnApply(nullptr);
  // Clearing the options takes away the effects and with them the colour button. Apply goes
  // because neither its option nor a handler asks for it now.
  owner.SetOptions(0);
  owner.GetFont()->SetStyle({fsUnderline});
  TKelFontDialogBox plain(&owner);
  plain.show();
  EXPECT_EQ(plain.GetColorButton(), nullptr);
  EXPECT_EQ(plain.GetApplyButton(), nullptr);
  // Without effects neither underline nor strike-out is offered, and the
  // font keeps the underline it came with.
  const QList<QCheckBox*> effects = plain.findChildren<QCheckBox*>();
  ASSERT_FALSE(effects.isEmpty()) << "Qt's font dialog has underline and strike-out boxes";
  for (QCheckBox* effect : effects) EXPECT_FALSE(effect->isVisible());
  TFont kept;
  plain.CurrentFont(kept);
  EXPECT_TRUE(kept.GetStyle().Contains(fsUnderline));
  plain.reject();
  // The option brings the Apply button by itself; the handler was removed above.
  owner.SetOptions(1u << fdApplyButton);
  TKelFontDialogBox asked(&owner);
  EXPECT_NE(asked.GetApplyButton(), nullptr);
}

TEST(Dialogs, ADialogShowsAcrossTheMiddleOfTheScreenAtAThirdOfItsHeight) {
  TKelFontDialog owner(nullptr);
  TKelFontDialogBox box(&owner);
  TCustomDialog::CenterDialog(&box);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect placed = box.frameGeometry();
  // The gaps left and right may differ by one pixel, since an odd remainder cannot be halved: 7
  // free pixels split into 3 and 4.
  EXPECT_LE(std::abs(placed.left() - screen.left() - (screen.right() - placed.right())), 1);
  // The gap below is twice the gap above: of 300 free pixels 100 lie above and 200 below. Rounding
  // 302 down to 100 above leaves 202 below, hence the tolerance of 2.
  EXPECT_LE(std::abs(2 * (placed.top() - screen.top()) - (screen.bottom() - placed.bottom())), 2);
}

TEST(Dialogs, FindDialogIsModelessAndFiresFind) {
  TKelFindDialog dlg(nullptr);
  std::vector<std::pair<String, TFindOptions>> finds;
  dlg.SetOnFind([&](TObject* S) {
    auto* d = static_cast<TKelFindDialog*>(S);
    // The options are copied at each event, because the dialog changes them from one search to the
    // next.
    finds.emplace_back(d->GetFindText(), d->GetOptions());
  });
  int shows = 0;
  dlg.SetOnShow([&](TObject*) { ++shows; });
  ASSERT_TRUE(dlg.Execute());
  QDialog* w = dlg.GetDialogWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // Execute returns with the window still open, and the rest of the test works on it from outside.
  EXPECT_FALSE(w->isModal());
  // A label's access letter shows underlined, not as "&N", and leads to
  // its box.
  for (QLabel* l : w->findChildren<QLabel*>()) EXPECT_EQ(l->buddy(), Child<QLineEdit>(w, "FindEdit"));
  auto* next = Child<QPushButton>(w, "FindNext");
  EXPECT_FALSE(next->isEnabled());  // nothing to look for yet
  EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("Replace")), nullptr);
  Type(Child<QLineEdit>(w, "FindEdit"), QStringLiteral("合计 x"));
  EXPECT_TRUE(next->isEnabled());
  Click(next);
  Click(Child<QCheckBox>(w, "MatchCase"));
  Click(Child<QWidget>(w, "Up"));
  Click(next);
  ASSERT_EQ(finds.size(), 2u);
  EXPECT_EQ(finds[0].first, u"合计 x");
  EXPECT_EQ(finds[0].second, FindOpt(frDown) | FindOpt(frFindNext));
  // Choosing Up is expressed by the missing frDown; there is no flag of its own for it. frFindNext
  // marks the button that fired the event.
  EXPECT_EQ(finds[1].second, FindOpt(frMatchCase) | FindOpt(frFindNext));
  // A second Execute brings the same window forward.
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.GetDialogWindow(), w);
  // The second Execute finds the window open, so OnShow is not fired again.
  EXPECT_EQ(shows, 1);
}

TEST(Dialogs, FindDialogRemembersWhereItWasClosed) {
  TKelFindDialog dlg(nullptr);
  int closes = 0;
  dlg.SetOnClose([&](TObject*) { ++closes; });
  // Both coordinates at -1 mean that no position has been set or remembered yet.
  EXPECT_EQ(dlg.GetPosition(), (TPoint{-1, -1}));
  dlg.SetFindText(String(300, u'字'));
  // The search text is cut to 255 characters, here from 300, and the edit box below receives the
  // shortened text.
  EXPECT_EQ(dlg.GetFindText().size(), 255u);
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(Child<QLineEdit>(dlg.GetDialogWindow(), "FindEdit")->text().size(), 255);
  dlg.SetPosition(TPoint{40, 50});
  EXPECT_EQ(dlg.GetLeft(), 40);
  Press(dlg.GetDialogWindow(), Qt::Key_Escape);
  EXPECT_FALSE(dlg.IsOpen());
  EXPECT_EQ(closes, 1);
  // The position outlives the window: it is read here after Escape closed it, and the next Execute
  // opens at the same place.
  EXPECT_EQ(dlg.GetPosition(), (TPoint{40, 50}));
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.GetDialogWindow()->pos(), QPoint(40, 50));
  // CloseDialog closes once the queued messages are handled.
  dlg.CloseDialog();
  // The request is only queued, so the dialog still counts as open until events are processed.
  // Code that calls CloseDialog cannot rely on it being closed on return.
  EXPECT_TRUE(dlg.IsOpen());
  QApplication::processEvents();
  EXPECT_FALSE(dlg.IsOpen());
  EXPECT_EQ(closes, 2);
  QApplication::processEvents();  // the closed window deletes itself
}

TEST(Dialogs, ReplaceDialogFiresReplaceWithBothTexts) {
  TKelReplaceDialog dlg(nullptr);
  dlg.SetOptions(FindOpt(frDown) | FindOpt(frHideWholeWord) | FindOpt(frDisableMatchCase));
  std::vector<std::tuple<String, String, TFindOptions>> got;
  // One recorder serves both events, since the replace dialog is also a find dialog. The options
  // tell which button was pressed.
  auto record = [&](TObject* S) {
    auto* d = static_cast<TKelFindDialog*>(S);
    got.emplace_back(d->GetFindText(), d->GetReplaceText(), d->GetOptions());
  };
  dlg.SetOnReplace(record);
  dlg.SetOnFind(record);
  ASSERT_TRUE(dlg.Execute());
  QDialog* w = dlg.GetDialogWindow();
  for (QLabel* l : w->findChildren<QLabel*>()) EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
  // isHidden asks whether the box itself was hidden. The two options act differently: one removes
  // its box from view, the other leaves it visible but disabled.
  EXPECT_TRUE(Child<QCheckBox>(w, "WholeWord")->isHidden());
  EXPECT_FALSE(Child<QCheckBox>(w, "MatchCase")->isEnabled());
  Type(Child<QLineEdit>(w, "FindEdit"), QStringLiteral("旧"));
  Type(Child<QLineEdit>(w, "ReplaceEdit"), QStringLiteral("新"));
  Click(Child<QPushButton>(w, "Replace"));
  Click(Child<QPushButton>(w, "ReplaceAll"));
  Click(Child<QPushButton>(w, "FindNext"));
  // The options set at the start come back with every event, and the action flag of one click does
  // not linger into the next: the second entry has frReplaceAll without frReplace.
  TFindOptions base = FindOpt(frDown) | FindOpt(frHideWholeWord) | FindOpt(frDisableMatchCase);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_tuple(String(u"旧"), String(u"新"), base | FindOpt(frReplace)));
  EXPECT_EQ(std::get<2>(got[1]), base | FindOpt(frReplaceAll));
  EXPECT_EQ(std::get<2>(got[2]), base | FindOpt(frFindNext));
  Click(Child<QPushButton>(w, "Cancel"));
  EXPECT_FALSE(dlg.IsOpen());
  QApplication::processEvents();
}

TEST(Dialogs, DestroyingAnOpenFindDialogClosesItQuietly) {
  // Declared outside the block, because the handler refers to it and the count is read after the
  // dialog is gone.
  int closes = 0;
  {
    TKelFindDialog dlg(nullptr);
    dlg.SetOnClose([&](TObject*) { ++closes; });
    dlg.Execute();
  }
  // Gives anything still queued for the closed window its chance to run, so a late OnClose would
  // be counted as well.
  QApplication::processEvents();
  EXPECT_EQ(closes, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

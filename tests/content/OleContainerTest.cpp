/*
 * Checks the object container, and the rich edit's command for inserting objects, with compound
 * files built in memory. Valid streams are loaded, painted on bitmaps whose pixels are probed, and
 * saved again for a comparison of bytes; damaged ones come from changing a field or cutting the
 * stream short. Where an operation would need the object's own program, the tests expect an error
 * or a message. A hook answers those message boxes and keeps their text, so no test waits for a
 * user; it has to be in place before the action that shows one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/ole/CompoundFile.h"
#include "content/ole/OleContainer.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/KelRichEditMenu.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/common/CompoundFileWriter.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::Bytes;

// Returns a stream holding the bytes, rewound so that a load starts at the first one. An empty
// vector writes nothing, as its data pointer may be null.
std::unique_ptr<TMemoryStream> StreamOf(const Bytes& b) {
  auto m = std::make_unique<TMemoryStream>();
  if (!b.empty()) m->WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m->SetPosition(0);
  return m;
}

// Takes the whole content whatever the current position, and leaves the stream at its end.
Bytes BytesOf(TMemoryStream& m) {
  Bytes b(static_cast<size_t>(m.GetSize()));
  m.SetPosition(0);
  if (!b.empty()) m.ReadBuffer(b.data(), static_cast<int64_t>(b.size()));
  return b;
}

TEST(OleContainer, StorageFromAnIndependentWriterShowsItsCachedPictureAndSavesUnchanged) {
  // The colour has red in its lowest byte, so 0x0000FF is red here and 0xFF0000 is blue in the
  // tests further down.
  const Bytes stream = test::ObjectStream(test::PictureStorage(0x0000FF));  // red
  TCustomOleContainer c(nullptr);
  auto in = StreamOf(stream);
  c.LoadFromStream(in.get());
  EXPECT_EQ(c.GetState(), osLoaded);
  EXPECT_EQ(c.GetUserTypeName(), u"Kelbox Test Picture");
  EXPECT_EQ(c.GetOleClassName(), u"Kelbox.TestPicture.1");
  // The size is in hundredths of a millimetre: 2540 of them make one inch each way.
  EXPECT_EQ(c.GetViewSize(), (TPoint{2540, 2540}));
  ASSERT_NE(c.GetPicture(), nullptr);

  // Stretched over a 60 x 40 control: red inside the border, the border
  // itself is not red.
  c.SetSizeMode(smStretch);
  TBitmap bmp;
  bmp.SetSize(60, 40);
  bmp.GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
  bmp.GetCanvas()->FillRect(TRect{0, 0, 60, 40});
  c.PaintOn(bmp.GetCanvas(), TRect{0, 0, 60, 40});
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(30, 20), RGB(255, 0, 0));
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(5, 5), RGB(255, 0, 0));
  EXPECT_NE(bmp.GetCanvas()->GetPixel(0, 0), RGB(255, 0, 0));

  // Nothing was changed since loading, apart from how the picture is shown, so saving must give
  // back the very bytes that were read.
  TMemoryStream out;
  c.SaveToStream(&out);
  EXPECT_EQ(BytesOf(out), stream);
}

TEST(OleContainer, SizeModesPlaceThePicture) {
  // The picture is one inch square; a 200 x 100 control with a 2-pixel
  // border: scaled keeps it square and centred, clipped keeps it at the
  // corner at its own size.
  const int inch = HimetricToPixels(TPoint{2540, 2540}).X;
  TCustomOleContainer c(nullptr);
  auto in = StreamOf(test::ObjectStream(test::PictureStorage(0xFF0000)));  // blue
  c.LoadFromStream(in.get());
  // Each call paints on a fresh white bitmap, so nothing from an earlier mode can be mistaken for
  // the present one.
  auto paint = [&c](TSizeMode m) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(200, 100);
    bmp->GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
    bmp->GetCanvas()->FillRect(TRect{0, 0, 200, 100});
    c.SetSizeMode(m);
    c.PaintOn(bmp->GetCanvas(), TRect{0, 0, 200, 100});
    return bmp;
  };
  const TColor blue = RGB(0, 0, 255);
  // Inside the border there are 196 x 96 pixels, so the scaled square is 96 wide and runs from
  // about x = 52 to 148. The points 20 and 180 lie well outside it.
  auto scaled = paint(smScale);
  EXPECT_EQ(scaled->GetCanvas()->GetPixel(100, 50), blue);
  EXPECT_NE(scaled->GetCanvas()->GetPixel(20, 50), blue);   // left of the centred square
  EXPECT_NE(scaled->GetCanvas()->GetPixel(180, 50), blue);  // right of it
  auto clipped = paint(smClip);
  EXPECT_EQ(clipped->GetCanvas()->GetPixel(4, 4), blue);
  // On a screen with many pixels to the inch the clipped picture may fill the control, and then
  // there is no point to its right to look at.
  if (inch + 10 < 200) {
    EXPECT_NE(clipped->GetCanvas()->GetPixel(inch + 10, 4), blue);
  }
  c.SetSizeMode(smAutoSize);
  // The control takes the picture's size plus 2 pixels of border on either side, which is 96 + 4 =
  // 100 at 96 pixels an inch.
  EXPECT_EQ(c.GetWidth(), inch + 4);
  EXPECT_EQ(c.GetHeight(), inch + 4);
}

// Every size mode places the picture inside the 2-pixel border: centred
// and scaled pictures are centred in the inside, clipped and stretched
// ones start at its corner and reach its far side. (Rectangles counted from
// the control's corner instead would paint over the top border and leave
// the inside's last rows bare.)
TEST(OleContainer, ThePictureStaysInsideTheBorder) {
  const int inch = HimetricToPixels(TPoint{2540, 2540}).X;
  // With 96 pixels an inch the control is 200 x 100 and its inside 196 x 96, covering rows 2 to
  // 97. The points probed in rows 3 and h - 4 = 96 are therefore one pixel in from its edges.
  const int w = inch + 104, h = inch + 4;  // the inside is inch high, wider than the picture
  TCustomOleContainer c(nullptr);
  auto in = StreamOf(test::ObjectStream(test::PictureStorage(0xFF0000)));  // blue
  c.LoadFromStream(in.get());
  const TColor blue = RGB(0, 0, 255);
  const struct {
    TSizeMode Mode;
    std::vector<TPoint> Blue;
  } cases[] = {
      // one pixel in from the inside's edges: the picture's own outline
      // lies on them
      {smScale, {{w / 2, 3}, {w / 2, h - 4}}},
      {smCenter, {{w / 2, 3}, {w / 2, h - 4}}},
      {smClip, {{3, 3}, {inch, h - 4}}},
      {smStretch, {{3, 3}, {w - 4, h - 4}}},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(int(c2.Mode));
    TBitmap bmp;
    bmp.SetSize(w, h);
    bmp.GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
    bmp.GetCanvas()->FillRect(TRect{0, 0, w, h});
    c.SetSizeMode(c2.Mode);
    c.PaintOn(bmp.GetCanvas(), TRect{0, 0, w, h});
    for (const TPoint& p : c2.Blue) EXPECT_EQ(bmp.GetCanvas()->GetPixel(p.X, p.Y), blue) << p.X << "," << p.Y;
    // Every pixel of the two top and two bottom border rows is looked at. The assertion ends the
    // test at the first blue one instead of reporting hundreds.
    for (int x = 0; x < w; ++x)
      for (int y : {0, 1, h - 2, h - 1}) ASSERT_NE(bmp.GetCanvas()->GetPixel(x, y), blue) << x << "," << y;
  }
}

// Two readers look at the same bytes: the project's own and, where it is installed, the olefile
// module. Agreement between them shows that the fixture is a proper compound file and not merely
// one that suits our reader.
TEST(OleContainer, AnIndependentReaderReadsTheFixture) {
  // The format puts streams of less than 4096 bytes in the mini stream, so the 5000 bytes here are
  // sure to use ordinary sectors.
  const Bytes storage =
      test::WriteCompoundFile({{u"\1CompObj", test::CompObjStream("Kelbox Test Picture", "Kelbox.TestPicture.1")},
                               {u"\2OlePres000", test::PresentationStream(test::SquareMetafile(0xFF), 1, 2540, 2540)},
                               {u"CONTENTS", Bytes(5000, 0x5A)}});
  // Our reader: the large stream comes from ordinary sectors, the small
  // ones from the mini stream.
  const TCompoundFile file(storage);
  // The name is asked for in small letters although it was written in capitals, so the search must
  // ignore case.
  const int64_t big = file.Find(0, u"contents");
  ASSERT_GE(big, 0);
  EXPECT_EQ(file.ReadStream(static_cast<uint32_t>(big)), Bytes(5000, 0x5A));

  QString python;
  // Takes the first interpreter that can import the module; a missing interpreter and a missing
  // module both give a result other than 0.
  for (const QString& py : {u"/usr/bin/python3"_qs, u"python3"_qs})
    if (python.isEmpty() && QProcess::execute(py, {u"-c"_qs, u"import olefile"_qs}) == 0) python = py;
  // The skip stands after the checks of our own reader, so those have run even where the module is
  // missing.
  if (python.isEmpty()) GTEST_SKIP() << "python3 with olefile (python3-olefile) is not installed";
  QTemporaryDir dir;
  const QString path = dir.filePath(u"object.cfb"_qs);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(storage.data()), static_cast<qint64>(storage.size()));
  // Closing writes out what is still buffered, which must happen before another process opens the
  // file.
  f.close();
  QProcess p;
  p.start(python, {u"-c"_qs,
                   u"import olefile,sys\n"
                   "o=olefile.OleFileIO(sys.argv[1])\n"
                   "for n in sorted('/'.join(e) for e in o.listdir()): print(repr(n), o.get_size(n))\n"_qs,
                   path});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const size_t compObj = test::CompObjStream("Kelbox Test Picture", "Kelbox.TestPicture.1").size();
  const size_t pres = test::PresentationStream(test::SquareMetafile(0xFF), 1, 2540, 2540).size();
  // The script sorts the names, so the order is fixed: the characters 1 and 2 come before the
  // letter C. Its repr shows them as visible escapes.
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "'\\x01CompObj' " + std::to_string(compObj) +
                                                         "\n'\\x02OlePres000' " + std::to_string(pres) +
                                                         "\n'CONTENTS' 5000\n");
}

TEST(OleContainer, DamagedStreamsRaiseAndLeaveTheContainerEmpty) {
  const Bytes good = test::PictureStorage();
  // Changes one entry of the sector table, which begins right after the 512-byte header with 4
  // bytes an entry. withFat(3, 3) writes 3 at byte 524, so sector 3 names itself as its successor
  // and the chain never ends.
  auto withFat = [&good](size_t entry, uint32_t value) {
    Bytes b = good;
    test::Put32(b, 512 + 4 * entry, value);
    return test::ObjectStream(b);
  };
  Bytes wrongSig = test::ObjectStream(good);
  wrongSig[0] = 'X';
  Bytes tooLong = test::ObjectStream(good);
  // The size at offset 8 promises one byte more than the stream has, the smallest excess there can
  // be.
  test::Put32(tooLong, 8, static_cast<uint32_t>(good.size() + 1));
  // The outer head is correct here, signature and size included, so the refusal must come from the
  // content.
  Bytes notCfb = test::ObjectStream(Bytes(600, 0x11));
  Bytes dirOutside = good;
  // Offset 48 names the directory's first sector, and offset 44, changed below, counts the sectors
  // of the table. Both must be checked against the file's real length before they are used.
  test::Put32(dirOutside, 48, 4000);
  Bytes fatCount = good;
  test::Put32(fatCount, 44, 0x7FFFFFFF);
  Bytes presSize = test::WriteCompoundFile({{u"\2OlePres000", [] {
                                               Bytes p =
                                                   test::PresentationStream(test::SquareMetafile(0xFF), 1, 2540, 2540);
                                               test::Put32(p, 36, 100000);  // data size beyond the stream
                                               return p;
                                             }()}});
  Bytes cutShort = test::ObjectStream(good);
  // Seven bytes end inside the 12-byte head, before its size field is reached.
  cutShort.resize(7);
  struct Case {
    const char* Name;
    Bytes Stream;
  };
  const Case cases[] = {
      {"signature", wrongSig},
      {"size beyond the bytes that remain", tooLong},
      {"header cut short", cutShort},
      {"no compound file inside", notCfb},
      {"directory sector past the end", test::ObjectStream(dirOutside)},
      {"forged table count", test::ObjectStream(fatCount)},
      {"mini stream chain in a circle", withFat(3, 3)},
      {"directory chain leaving the table", withFat(1, 0x00FFFFFF)},
      {"presentation size beyond its stream", test::ObjectStream(presSize)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TCustomOleContainer c(nullptr);
    // A good object is loaded first, so that finding the container empty afterwards proves the
    // failed load removed it and did not leave the old one in place.
    auto first = StreamOf(test::ObjectStream(good));
    c.LoadFromStream(first.get());
    auto in = StreamOf(k.Stream);
    EXPECT_THROW(c.LoadFromStream(in.get()), Exception);
    EXPECT_EQ(c.GetState(), osEmpty);
    TMemoryStream out;
    // The empty container has nothing to write, and saving it is an error rather than an empty
    // stream.
    EXPECT_THROW(c.SaveToStream(&out), EOleError);
  }
}

TEST(OleContainer, OldStreamFormatTakesAnyFirstDwordAndAnUnknownAspectAsContent) {
  Bytes old = test::ObjectStream(test::PictureStorage(), 7);
  test::Put32(old, 0, 0x00140010);  // bounds words in place of the signature
  {
    // The same bytes are refused in the normal format, so it is the setting made below that lets
    // them in. It has to be made before the load.
    TCustomOleContainer c(nullptr);
    auto in = StreamOf(old);
    EXPECT_THROW(c.LoadFromStream(in.get()), EOleError);
  }
  TCustomOleContainer c(nullptr);
  c.SetOldStreamFormat(true);
  auto in = StreamOf(old);
  c.LoadFromStream(in.get());
  EXPECT_FALSE(c.GetIconic());
  EXPECT_NE(c.GetPicture(), nullptr);
  // Written again in the old format, the head holds the bounds.
  c.SetBounds(3, 4, 50, 60);
  TMemoryStream out;
  c.SaveToStream(&out);
  const Bytes b = BytesOf(out);
  ASSERT_GE(b.size(), 12u);
  // The head holds left, top, right and bottom as 16-bit numbers, low byte first: 3, 4, 3 + 50 =
  // 53 and 4 + 60 = 64. From byte 8 on, the size and the storage are as they were read.
  EXPECT_EQ((Bytes{b.begin(), b.begin() + 8}), (Bytes{3, 0, 4, 0, 53, 0, 64, 0}));
  EXPECT_EQ((Bytes{b.begin() + 8, b.end()}), (Bytes{old.begin() + 8, old.end()}));
}

TEST(OleContainer, WhatNeedsAnObjectServerIsRefusedClearly) {
  TCustomOleContainer c(nullptr);
  std::vector<String> shown;
  // Each message box is answered with OK at once and its text kept. The two dialogs asked for next
  // must add exactly one text each.
  const TModalHookScope hook([&shown](TModalRequest& R) {
    if (R.Kind == mkMessageBox) shown.push_back(R.Text);
    return IDOK;
  });
  EXPECT_FALSE(c.InsertObjectDialog());
  EXPECT_FALSE(c.PasteSpecialDialog());
  ASSERT_EQ(shown.size(), 2u);
  for (const String& text : shown) EXPECT_NE(text.find(u"not supported on this platform"), String::npos);
  EXPECT_FALSE(c.GetCanPaste());
  EXPECT_THROW(c.CreateObject(u"Paint.Picture", false), EOleNotSupported);
  EXPECT_THROW(c.CreateObjectFromFile(u"/tmp/x.bmp", false), EOleNotSupported);
  EXPECT_THROW(c.CreateLinkToFile(u"/tmp/x.bmp", false), EOleNotSupported);
  EXPECT_THROW(c.DoVerb(0), EOleError);  // empty
  auto in = StreamOf(test::ObjectStream(test::PictureStorage()));
  c.LoadFromStream(in.get());
  // Written out instead of using EXPECT_THROW because the message of the exception is checked as
  // well.
  try {
    c.DoVerb(0);
    ADD_FAILURE() << "DoVerb ran";
  } catch (const EOleNotSupported& e) {
    EXPECT_NE(e.Message().find(u"not supported on this platform"), String::npos);
  }
  // The unsupported case is caught ahead of the general error so that the two can be told apart.
  // Verb 1 must give the general one, as the container lists no verbs.
  try {
    c.DoVerb(1);
    ADD_FAILURE() << "a verb past the list ran";
  } catch (const EOleNotSupported&) {
    ADD_FAILURE() << "a verb past the list is invalid, not unsupported";
  } catch (const EOleError&) {}
  c.UpdateVerbs();
  EXPECT_EQ(c.GetObjectVerbs()->GetCount(), 0);
  EXPECT_THROW(c.Run(), EOleNotSupported);
  EXPECT_THROW(c.Copy(), EOleNotSupported);
  EXPECT_THROW(c.SetIconic(true), EOleNotSupported);
  EXPECT_FALSE(c.ObjectPropertiesDialog());
  EXPECT_FALSE(c.GetLinked());
  EXPECT_EQ(c.GetState(), osLoaded);  // a refusal leaves the object as it was
}

// The user opens an object by double-clicking it, by Enter, or by giving
// it the focus, as its activation setting says; each is told that opening
// needs the object's program. An empty container and manual activation ask
// nothing.
TEST(OleContainer, TheUsersWayToOpenAnObjectSaysItIsNotSupported) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* c = new TCustomOleContainer(&form);
  c->SetParent(&form);
  c->SetBounds(10, 10, 121, 121);
  // The second container is there to take the focus away from the first. Both belong to the form,
  // which destroys them.
  auto* other = new TCustomOleContainer(&form);
  other->SetParent(&form);
  other->SetBounds(150, 10, 121, 121);
  form.Show();
  // The form has to be shown and its messages handled before the simulated mouse and keyboard
  // input can reach the controls. Messages are handled after later input too, before the texts are
  // counted.
  ProcessMessages();
  std::vector<String> shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    if (R.Kind == mkMessageBox) shown.push_back(R.Text);
    return IDOK;
  });
  QWidget* w = GetWindowWidget(c->GetHandle());
  const QPoint mid(60, 60);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, mid);
  ProcessMessages();
  EXPECT_TRUE(shown.empty()) << "an empty container has nothing to open";

  auto in = StreamOf(test::ObjectStream(test::PictureStorage()));
  c->LoadFromStream(in.get());
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, mid);
  ProcessMessages();
  EXPECT_TRUE(c->Focused()) << "a click focuses the container";
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(u"not supported on this platform"), String::npos);
  // Enter and Ctrl+Enter each open the object, which brings the count from 1 to 3.
  QTest::keyClick(w, Qt::Key_Return);
  QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
  ProcessMessages();
  EXPECT_EQ(shown.size(), 3u);

  c->SetAutoActivate(aaManual);
  // Neither the double-click nor Enter may add to the three messages under manual activation.
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, mid);
  QTest::keyClick(w, Qt::Key_Return);
  ProcessMessages();
  EXPECT_EQ(shown.size(), 3u);

  c->SetAutoActivate(aaGetFocus);
  // The focus must first go elsewhere, since the container still has it and could not gain it
  // again. A single click then brings it back, so the fourth message comes from the focus and not
  // from a double-click.
  other->SetFocus();
  ProcessMessages();
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, mid);
  ProcessMessages();
  EXPECT_EQ(shown.size(), 4u) << "taking the focus opens it";
  EXPECT_EQ(c->GetState(), osLoaded);
}

TEST(RichEditMenu, InsertObjectSaysItIsNotSupportedInsteadOfDoingNothing) {
  TKelRichEdit r(nullptr);
  TPopupRichMenu menu(nullptr);
  menu.SetRichEdit(&r);
  std::vector<String> shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    if (R.Kind == mkMessageBox) shown.push_back(R.Text);
    return 1;
  });
  // The command is found by its tag, 10, so the test does not depend on where it stands in the
  // menu.
  for (Integer i = 0; i < menu.GetItems()->GetCount(); ++i)
    if (menu.GetItems()->GetItems(i)->GetTag() == 10) menu.GetItems()->GetItems(i)->Click();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(u"not supported on this platform"), String::npos);
  EXPECT_EQ(r.GetObjectCount(), 0);
  // called from code it says so too; without objects allowed there is
  // nothing to ask
  EXPECT_FALSE(r.InsertObjectDialog());
  EXPECT_EQ(shown.size(), 2u);
  // With objects switched off the dialog call still returns false, but the count stays at 2: no
  // message is shown for something the editor does not offer.
  r.SetAllowObjects(false);
  EXPECT_FALSE(r.InsertObjectDialog());
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

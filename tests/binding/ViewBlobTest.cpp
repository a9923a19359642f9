// The BLOB viewer's save command: pictures converted by the file's
// extension, anything else written as it is stored; the extension of the
// chosen filter added to a bare name; loading refused for a graphic field
// unless the file is a bitmap.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "content/gif/GIFImage.h"
#include "dialogs/ViewBlobForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/data/DBControls.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/ScrollBars.h"
#include "platform/windows/Window.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

std::vector<uint8_t> BytesOf(TGraphic& G) {
  TMemoryStream s;
  G.SaveToStream(&s);
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.GetSize());
}

std::vector<uint8_t> Picture(const char* Kind) {
  TBitmap b;
  b.SetSize(6, 4);
  b.GetCanvas()->GetBrush()->SetColor(clBlue);
  b.GetCanvas()->FillRect(TRect{0, 0, 6, 4});
  if (std::string(Kind) == "bmp") return BytesOf(b);
  if (std::string(Kind) == "jpg") {
    TJPEGImage j;
    j.Assign(&b);
    return BytesOf(j);
  }
  TGIFImage g;
  g.Assign(&b);
  return BytesOf(g);
}

QByteArray FileBytes(const QString& Name) {
  QFile f(Name);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return f.readAll();
}

// One record with a BLOB field "pic".
struct BlobRecord {
  std::unique_ptr<TMemDataSet> Data =
      std::make_unique<TMemDataSet>(std::vector<TFieldDef>{{u"id", ftInteger, 0, false, false, true}, {u"pic", ftBlob}},
                                    std::vector<std::vector<QVariant>>{{1, QByteArray()}});
  BlobRecord() { Data->Open(); }
  TBlobField* Pic() { return static_cast<TBlobField*>(Data->FieldByName(u"pic")); }
  void Store(const std::vector<uint8_t>& Bytes) {
    Data->Edit();
    Pic()->SetAsBytes(Bytes);
    Data->Post();
  }
};

TEST(ViewBlob, SaveFieldConvertsPicturesByTheExtensionAndWritesTheRestAsStored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto path = [&](const char* Name) { return dir.filePath(QString::fromUtf8(Name)); };
  auto save = [&](BlobRecord& R, const char* Name) {
    TfrmViewBlob::SaveField(R.Pic(), Utf8ToString(path(Name).toStdString()));
    return FileBytes(path(Name));
  };
  BlobRecord r;
  struct Case {
    const char* Content;
    const char* Name;
    const char* Starts;  // nullptr: the stored bytes unchanged (an EMF starts with record type 1)
  };
  const Case cases[] = {
      {"jpg", "a.bmp", "BM"},       {"jpg", "a.jpeg", "\xFF\xD8"},
      {"jpg", "a.gif", "GIF"},      {"jpg", "a.txt", nullptr},
      {"gif", "b.GIF", "GIF"},      {"gif", "b.bmp", "BM"},
      {"gif", "b.jpg", "\xFF\xD8"}, {"bmp", "c.jpg", "\xFF\xD8"},
      {"bmp", "c.bmp", "BM"},       {"bmp", "c.emf", "\x01\x00\x00\x00"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> stored = Picture(c.Content);
    r.Store(stored);
    const QByteArray out = save(r, c.Name);
    if (c.Starts) {
      EXPECT_TRUE(out.startsWith(QByteArray(c.Starts))) << c.Content << " -> " << c.Name;
    } else {
      EXPECT_EQ(out, QByteArray(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())))
          << c.Content << " -> " << c.Name;
    }
  }
  // Converted pictures keep their size.
  r.Store(Picture("jpg"));
  save(r, "size.bmp");
  TBitmap back;
  back.LoadFromFile(Utf8ToString(path("size.bmp").toStdString()));
  EXPECT_EQ(back.GetWidth(), 6);
  EXPECT_EQ(back.GetHeight(), 4);
  // Content of no known kind is written as it is, whatever the extension;
  // an empty BLOB gives an empty file.
  r.Store({'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(save(r, "d.jpg"), QByteArray("hello"));
  r.Store({});
  EXPECT_EQ(save(r, "e.bmp"), QByteArray());
}

TEST(ViewBlob, TheSaveCommandAddsTheFiltersExtensionToANameWithoutAKnownOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  BlobRecord r;
  r.Store(Picture("jpg"));
  TfrmViewBlob v(Application);
  v.ShowField(TBlobView::Picture, nullptr, r.Pic(), nullptr, String());
  struct Case {
    const char* Chosen;
    Integer Filter;
    const char* Written;
  };
  // A name that has one of the six picture extensions keeps it.
  const Case cases[] = {{"x", 2, "x.jpeg"}, {"y.JPG", 2, "y.JPG"}, {"z", 3, "z.bmp"},
                        {"w", 7, "w"},      {"v.emf", 5, "v.emf"}, {"u.wmf", 6, "u.wmf"}};
  for (const Case& c : cases) {
    const String chosen = Utf8ToString((dir.filePath(QString::fromUtf8(c.Chosen))).toStdString());
    TModalHookScope hook([&](TModalRequest& q) {
      if (q.Kind != mkSaveDialog) return IDCANCEL;
      q.FileNames = {chosen};
      q.FilterIndex = c.Filter;
      return IDOK;
    });
    v.menSImgClick(nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(c.Written)))) << c.Chosen;
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("v.emf.emf")));
  EXPECT_FALSE(QFile::exists(dir.filePath("u.wmf.wmf")));
  // A save that fails says why, naming the file.
  std::vector<String> boxes;
  {
    TModalHookScope hook([&](TModalRequest& q) {
      if (q.Kind == mkMessageBox) {
        boxes.push_back(q.Text);
        return IDOK;
      }
      q.FileNames = {Utf8ToString(dir.filePath("missing/deeper/x.jpg").toStdString())};
      q.FilterIndex = 1;
      return IDOK;
    });
    v.menSImgClick(nullptr);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(u"Cannot save pic to \"", 0), 0u) << StringToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"x.jpg\": "), String::npos) << StringToUtf8(boxes[0]);
  v.Empty();
}

TEST(ViewBlob, BothLoadCommandsTakeOnlyABitmapIntoAGraphicFieldAndAFailedLoadSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto file = [&](const char* Name, const std::vector<uint8_t>& Bytes) {
    QFile f(dir.filePath(QString::fromUtf8(Name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
    return Utf8ToString(f.fileName().toStdString());
  };
  const String jpg = file("p.jpg", Picture("jpg")), bmp = file("p.bmp", Picture("bmp"));
  TMemDataSet data({{u"id", ftInteger, 0, false, false, true}, {u"pic", ftGraphic}}, {{1, QByteArray()}});
  data.Open();
  TField* pic = data.FieldByName(u"pic");
  ASSERT_TRUE(TfrmViewBlob::IsGraphicField(pic));
  TfrmViewBlob v(Application);
  v.ShowField(TBlobView::Text, nullptr, pic, nullptr, u"( Empty )");
  v.SetCaption(u"pic");
  std::vector<String> boxes;
  auto load = [&](void (TfrmViewBlob::*Command)(TObject*), const String& Name) {
    TModalHookScope hook([&](TModalRequest& q) {
      if (q.Kind == mkMessageBox) {
        boxes.push_back(q.Text);
        return IDOK;
      }
      q.FileNames = {Name};
      return IDOK;
    });
    (v.*Command)(nullptr);
  };
  for (auto command : {&TfrmViewBlob::menLoadImageClick, &TfrmViewBlob::menLImgClick}) {
    boxes.clear();
    load(command, jpg);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"Invalid format type for pic");
    EXPECT_TRUE(static_cast<TBlobField*>(pic)->GetAsBytes().empty());
  }
  load(&TfrmViewBlob::menLImgClick, bmp);
  EXPECT_EQ(static_cast<TBlobField*>(pic)->GetAsBytes(), Picture("bmp"));
  // A post the store refuses: the box gives the reason and the field its
  // bytes back; a record being edited keeps the rest of its edit.
  data.Edit();
  data.FieldByName(u"id")->SetAsInteger(7);
  data.FailNextPost = true;
  boxes.clear();
  load(&TfrmViewBlob::menLImgClick, file("q.bmp", Picture("bmp")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(u"Cannot load \"", 0), 0u) << StringToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"write refused"), String::npos) << StringToUtf8(boxes[0]);
  EXPECT_EQ(data.GetState(), dsEdit);
  EXPECT_EQ(data.FieldByName(u"id")->GetAsInteger(), 7);
  EXPECT_EQ(static_cast<TBlobField*>(pic)->GetAsBytes(), Picture("bmp"));
  data.Cancel();
  v.Empty();
}

// Only a graphic field is held to bitmaps: a plain BLOB shown in the graphic
// view because it holds a Paradox graphic takes any picture file.
TEST(ViewBlob, APlainBlobHoldingAParadoxGraphicTakesAnyFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  BlobRecord r;
  // A Paradox graphic: the words 1 and $100, the length, then a bitmap.
  std::vector<uint8_t> paradox = {1, 0, 0, 1, 0, 0, 0, 0};
  const std::vector<uint8_t> bmp = Picture("bmp");
  paradox.insert(paradox.end(), bmp.begin(), bmp.end());
  const uint32_t n = static_cast<uint32_t>(bmp.size());
  for (int i = 0; i < 4; ++i) paradox[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(n >> (8 * i));
  r.Store(paradox);
  ASSERT_TRUE(TfrmViewBlob::IsParadoxGraphic(r.Pic()));
  TfrmViewBlob v(Application);
  TDataSource source;
  source.SetDataSet(r.Data.get());
  v.ShowField(TBlobView::Image, &source, r.Pic(), nullptr, String());
  v.SetCaption(u"pic");
  ASSERT_NE(v.GetDBImage()->GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(v.GetDBImage()->GetPicture()->GetWidth(), 6);
  const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
  {
    QFile f(jpg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> j = Picture("jpg");
    f.write(reinterpret_cast<const char*>(j.data()), static_cast<qint64>(j.size()));
  }
  std::vector<String> boxes;
  {
    TModalHookScope hook([&](TModalRequest& q) {
      if (q.Kind == mkMessageBox) {
        boxes.push_back(q.Text);
        return IDOK;
      }
      q.FileNames = {Utf8ToString((jpg).toStdString())};
      return IDOK;
    });
    v.menLoadImageClick(nullptr);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(r.Pic()->GetAsBytes(), Picture("jpg"));
  v.Empty();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(ViewBlob, TheProcessViewerIsMadeAgainAfterItWasDestroyed) {
  InstallBlobViewer();
  const TBlobViewerProvider provide = GetBlobViewerProvider();
  ASSERT_NE(provide, nullptr);
  TBlobViewerIntf* first = provide(nullptr, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(provide(nullptr, false), first);
  // The application owns it; whoever destroys it leaves no dangling viewer.
  delete GetViewBlobForm();
  EXPECT_EQ(GetViewBlobForm(), nullptr);
  EXPECT_EQ(provide(nullptr, false), nullptr);
  TBlobViewerIntf* second = provide(nullptr, true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetViewBlobForm(), dynamic_cast<TfrmViewBlob*>(second));
}

TEST(ViewBlob, ItsBoxesReadRightToLeftWhenTheApplicationDoes) {
  TfrmViewBlob v(Application);
  UINT flags = 0;
  TModalHookScope hook([&](TModalRequest& q) {
    flags = q.Flags;
    return IDOK;
  });
  v.MessageBox(u"text", u"caption", MB_ICONINFORMATION);
  EXPECT_EQ(flags, UINT{MB_ICONINFORMATION});
  Application->SetBiDiMode(bdRightToLeft);
  v.MessageBox(u"text", u"caption", MB_ICONINFORMATION);
  Application->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(flags, UINT{MB_ICONINFORMATION} | UINT{MB_RTLREADING});
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(ViewBlob, AGridMakesPicturesFromEveryPictureKindOfABlob) {
  TKelGrid grid(nullptr);
  BlobRecord r;
  std::vector<uint8_t> paradox = {1, 0, 0, 1, 0, 0, 0, 0};
  const std::vector<uint8_t> bmp = Picture("bmp");
  paradox.insert(paradox.end(), bmp.begin(), bmp.end());
  for (int i = 0; i < 4; ++i) paradox[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(bmp.size() >> (8 * i));
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Picture;
  };
  const Case cases[] = {
      {"jpg", Picture("jpg"), true},
      {"gif", Picture("gif"), true},
      {"bmp", bmp, true},
      {"paradox", paradox, true},
      {"text", {'h', 'e', 'l', 'l', 'o'}, false},
      {"empty", {}, false},
      // A JPEG start on bytes that are no JPEG is not a picture.
      {"broken jpg", {0xFF, 0xD8, 0xFF, 0, 1, 2, 3, 4, 5, 6}, false},
  };
  for (const Case& c : cases) {
    r.Store(c.Bytes);
    std::unique_ptr<TGraphic> g;
    EXPECT_EQ(grid.IsGraphiField(r.Pic(), g), c.Picture) << c.Name;
    if (c.Picture && g) {
      EXPECT_EQ(g->GetWidth(), 6) << c.Name;
      EXPECT_EQ(g->GetHeight(), 4) << c.Name;
    }
  }
  // Only BLOB fields hold pictures.
  std::unique_ptr<TGraphic> g;
  EXPECT_FALSE(grid.IsGraphiField(r.Data->FieldByName(u"id"), g));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A memo longer than the viewer is read by scrolling, and a typed Tab is
// part of its text instead of moving the focus on.
TEST(ViewBlob, TheMemoScrollsAndTakesATab) {
  String text;
  for (int i = 1; i <= 60; ++i) text += Utf8ToString("line " + std::to_string(i) + "\r\n");
  TMemDataSet data({{u"id", ftInteger, 0, false, false, true}, {u"note", ftMemo}},
                   {{1, QString::fromStdU16String(text)}});
  data.Open();
  TDataSource source;
  source.SetDataSet(&data);
  TfrmViewBlob v(Application);
  v.SetBounds(100, 100, 277, 173);
  v.ShowField(TBlobView::Memo, &source, data.FieldByName(u"note"), nullptr, String());
  ProcessMessages();
  TDBMemo* memo = v.GetDBMemo();
  ASSERT_TRUE(memo->GetVisible());
  EXPECT_NE(GetWindowLong(memo->GetHandle(), GWL_STYLE) & WS_VSCROLL, 0);
  int low = -1, high = -1;
  GetScrollRange(memo->GetHandle(), SB_VERT, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 60);  // 61 lines: the text ends with a line break
  // The wheel and the bar scroll to the end and stop there.
  QWidget* w = GetWindowWidget(memo->GetHandle());
  for (int i = 0; i < 40; ++i) {
    QWheelEvent wheel(QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
  }
  ProcessMessages();
  const Integer last = memo->GetTopLine();
  EXPECT_GT(last, 40);
  EXPECT_EQ(GetScrollPos(memo->GetHandle(), SB_VERT), last);
  SendMessage(memo->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(memo->GetTopLine(), last);
  SendMessage(memo->GetHandle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(memo->GetTopLine(), last - 1);
  // Tab types a tab; the focus stays.
  memo->SetFocus();
  ProcessMessages();
  QTest::keyClick(w, Qt::Key_Tab);
  ProcessMessages();
  EXPECT_TRUE(memo->Focused());
  ASSERT_FALSE(memo->GetLines().empty());
  EXPECT_EQ(memo->GetLines().back(), u'\t');
  memo->UpdateRecord();
  EXPECT_EQ(data.FieldByName(u"note")->GetAsString(), text + u"\t");
  data.Cancel();
  v.Empty();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

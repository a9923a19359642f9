// The sheet as picture files: the same pixels as the window, the kinds by
// extension, and what other readers make of the GIF and the metafiles.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "tests/export/ExportOracles.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

String Path(const QTemporaryDir& Dir, const char* Name) { return Dir.filePath(Name).toStdU16String(); }

// The formatted sheet shown on a form, so that its window painting can be
// compared with its pictures.
struct ShownSheet {
  TForm Form{nullptr};
  TKelGrid* G;
  ShownSheet() {
    Form.SetBounds(0, 0, 800, 600);
    G = new TKelGrid(&Form);
    G->SetParent(&Form);
    FormattedSheet(*G);
    G->SetBounds(0, 0, 640, 400);
    Form.Show();
    ProcessMessages();
    G->UpdateScrollRange();
    G->CalViewRegion();
    G->Invalidate();
    ProcessMessages();
    UpdateWindow(G->GetHandle());
  }
  QImage Window() { return GetWindowImage(G->GetHandle())->copy().convertToFormat(QImage::Format_RGB32); }
  // Where the sheet's first cell starts in the window.
  QPoint Origin() const { return QPoint(G->GetLeftMargin() + G->GetLeftOff(), G->GetTopMargin() + G->GetTopOff()); }
};

// The part of I that is not white.
QImage Inked(const QImage& I) {
  QRect box;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QRgb p = I.pixel(x, y);
      if (qRed(p) < 240 || qGreen(p) < 240 || qBlue(p) < 240) box |= QRect(x, y, 1, 1);
    }
  return I.copy(box);
}

// The share of pixels that differ by more than Tolerance in any channel.
double Differing(const QImage& A, const QImage& B, int Tolerance) {
  if (A.size() != B.size()) return 1.0;
  int64_t off = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb p = A.pixel(x, y), q = B.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > Tolerance || std::abs(qGreen(p) - qGreen(q)) > Tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > Tolerance)
        ++off;
    }
  return static_cast<double>(off) / (A.width() * A.height());
}

TEST(PictureExport, APngHasTheWindowsPixelsOfEveryCell) {
  ShownSheet s;
  // A hint's corner mark is the window's only.
  s.G->Cells(3, 2)->SetHint(u"");
  s.G->Invalidate();
  ProcessMessages();
  UpdateWindow(s.G->GetHandle());
  QTemporaryDir dir;
  s.G->SaveToImageFile(Path(dir, "sheet.png"));
  EXPECT_TRUE(FileBytes(dir.filePath("sheet.png")).startsWith("\x89PNG\r\n\x1A\n"));
  QImage png(dir.filePath("sheet.png"));
  ASSERT_FALSE(png.isNull());
  const Integer w = s.G->GetInnerWidth(), h = s.G->GetInnerHeight();
  // One pixel wider and taller than the content, for its closing lines.
  EXPECT_EQ(png.size(), QSize(w + 1, h + 1));
  png = png.convertToFormat(QImage::Format_RGB32);
  const QImage window = s.Window().copy(QRect(s.Origin(), QSize(w + 1, h + 1)));
  // The focus cell's outline belongs to the window only.
  const TRect focus = s.G->CellRect(s.G->GetCurrentRow(), s.G->GetCurrentCol());
  const QRect skip = s.G->GetCurrentRow() < 0 ? QRect()
                                              : QRect(focus.Left - 2, focus.Top - 2, focus.Right - focus.Left + 4,
                                                      focus.Bottom - focus.Top + 4)
                                                    .translated(-s.Origin());
  int64_t differing = 0;
  for (int y = 0; y < h + 1; ++y)
    for (int x = 0; x < w + 1; ++x)
      if (!skip.contains(x, y) && png.pixel(x, y) != window.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST(PictureExport, TheExtensionChoosesTheKindWhateverItsCase) {
  ShownSheet s;
  QTemporaryDir dir;
  s.G->SaveToImageFile(Path(dir, "sheet.BMP"));
  EXPECT_TRUE(FileBytes(dir.filePath("sheet.BMP")).startsWith("BM"));
  s.G->SaveToImageFile(Path(dir, "sheet.jpeg"));
  EXPECT_TRUE(FileBytes(dir.filePath("sheet.jpeg")).startsWith("\xFF\xD8"));
  s.G->SaveToImageFile(Path(dir, "sheet.emf"));
  EXPECT_EQ(FileBytes(dir.filePath("sheet.emf")).mid(40, 4), QByteArray(" EMF"));
  s.G->SaveToImageFile(Path(dir, "sheet.wmf"));
  EXPECT_TRUE(FileBytes(dir.filePath("sheet.wmf")).startsWith("\xD7\xCD\xC6\x9A"));
  s.G->SaveToImageFile(Path(dir, "sheet.tiff"));
  s.G->SaveToImageFile(Path(dir, "sheet"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"sheet.BMP", "sheet.emf", "sheet.jpeg", "sheet.wmf"}));
}

TEST(PictureExport, AFailedWriteRaisesAndKeepsTheFile) {
  ShownSheet s;
  QTemporaryDir dir;
  {
    QFile f(dir.filePath("sheet.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old picture");
  }
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  EXPECT_THROW(s.G->SaveToImageFile(Path(dir, "sheet.png")), EWriteError);
  SetAtomicSaveFault(TSaveStep::Write, 0);
  EXPECT_EQ(FileBytes(dir.filePath("sheet.png")), QByteArray("old picture"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sheet.png"});
}

TEST(PictureExport, TheViewRegionIsTheBlockThatMeetsTheArea) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  g.SetRows(10);
  g.SetCols(5);
  for (Integer c = 0; c < 5; ++c) g.SetColWidth(c, 40);
  for (Integer r = 0; r < 10; ++r) g.SetRowHeight(r, 20);
  const Integer x0 = g.GetLeftMargin() + g.GetLeftOff(), y0 = g.GetTopMargin() + g.GetTopOff();
  struct Case {
    Integer W, H, X, Y;
    TCellArea Area;
  };
  for (const Case& c : {
           Case{200, 200, 0, 0, {0, 0, 9, 4}},      // the whole sheet fits
           Case{50, 30, 0, 0, {0, 0, 1, 1}},        // ends inside row 1 and column 1
           Case{40, 20, 40, 20, {1, 1, 1, 1}},      // an edge on a boundary belongs to the next cell
           Case{10, 10, 45, 25, {1, 1, 1, 1}},      // inside one cell
           Case{10, 10, 1000, 1000, {0, 0, 9, 4}},  // past the sheet: the search finds nothing
       }) {
    EXPECT_EQ(g.CalPrintViewRegion(c.W, c.H, x0 + c.X, y0 + c.Y), c.Area)
        << c.W << "x" << c.H << "+" << c.X << "," << c.Y;
  }
}

TEST(PictureExport, OtherReadersOpenTheGifAndTheMetafiles) {
  ShownSheet s;
  QTemporaryDir dir;
  s.G->SaveToImageFile(Path(dir, "sheet.png"));
  s.G->SaveToImageFile(Path(dir, "sheet.gif"));
  s.G->SaveToImageFile(Path(dir, "emf.emf"));
  s.G->SaveToImageFile(Path(dir, "wmf.wmf"));
  const QImage png = QImage(dir.filePath("sheet.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(png.isNull());
  if (HavePython("PIL")) {
    bool ok = false;
    const QByteArray size = RunTool(Python(),
                                    {"-c",
                                     "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
                                     "print(im.format, im.size[0], im.size[1])",
                                     dir.filePath("sheet.gif")},
                                    ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size.trimmed().toStdString(), "GIF " + std::to_string(png.width()) + " " + std::to_string(png.height()));
  } else {
    ADD_FAILURE() << "Pillow (python3-pil) is not installed: the GIF was not decoded";
  }
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the metafiles were not opened";
  ASSERT_TRUE(QDir(dir.path()).mkdir("lo"));
  ASSERT_TRUE(SofficeConvert({dir.filePath("emf.emf"), dir.filePath("wmf.wmf")}, "png", dir.filePath("lo")));
  for (const char* kind : {"emf", "wmf"}) {
    QImage got(dir.filePath(QString("lo/%1.png").arg(kind)));
    ASSERT_FALSE(got.isNull()) << kind;
    // LibreOffice places the picture on a page at its own resolution: what
    // it drew, brought to the size of what the raster shows, mostly agrees.
    const QImage want = Inked(png);
    got = Inked(got.convertToFormat(QImage::Format_RGB32))
              .scaled(want.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(Differing(got, want, 96), 0.08) << kind;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

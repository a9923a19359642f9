/*
 * Prints small documents to a PDF in a temporary folder and checks both the printer's own state
 * and the bytes left on disk. A document runs from BeginDoc, through NewPage and drawing on the
 * canvas, to EndDoc or Abort; the tests look at page number, printing flag and file at each stage,
 * then at calls made out of that order. The fixture's printer is separate from the
 * application-wide one, which only the last test touches.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include "platform/printing/Printers.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"
#include "tests/printing/PdfPages.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using testing::CountPdfPages;
using testing::PdfHasTitle;
using testing::ReadFileBytes;

struct PrinterFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse: Path's initializer needs Dir, and P
  // is gone before the folder is removed.
  QTemporaryDir Dir;
  TPrinter P;
  std::string Path = QDir(Dir.path()).filePath("out.pdf").toStdString();
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    P.SetOutputFileName(QString::fromStdString(Path).toStdU16String());
  }
};

TEST_F(PrinterFixture, APdfPrintsOnTheWholePaper) {
  // No margin of the engine's own: device pixel (0, 0) is the paper's corner
  // before the document begins (when pages are laid out) and while it prints.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(P.GetPhysicalOffset(), (TPoint{0, 0}));
    EXPECT_EQ(P.GetPageWidth(), P.GetPhysicalSize().cx);
    EXPECT_EQ(P.GetPageHeight(), P.GetPhysicalSize().cy);
    if (round == 0) P.BeginDoc();
  }
  P.EndDoc();
}

TEST_F(PrinterFixture, PagesAreCountedAndWrittenWithTheTitle) {
  P.SetTitle(u"Quarterly sheet");
  EXPECT_FALSE(P.GetPrinting());
  EXPECT_EQ(P.GetPageNumber(), 0);
  P.BeginDoc();
  EXPECT_TRUE(P.GetPrinting());
  EXPECT_EQ(P.GetPageNumber(), 1);
  TCanvas* c = P.GetCanvas();
  ASSERT_EQ(c->GetHandle(), P.GetHandle());
  c->TextOut(100, 100, u"one");
  P.NewPage();
  c->TextOut(100, 100, u"two");
  P.NewPage();
  // BeginDoc opened page 1 and two NewPage calls followed: 1 + 2 = 3.
  EXPECT_EQ(P.GetPageNumber(), 3);
  P.EndDoc();
  EXPECT_FALSE(P.GetPrinting());
  EXPECT_EQ(P.GetPageNumber(), 0);
  EXPECT_FALSE(c->HandleAllocated());
  const std::string pdf = ReadFileBytes(Path);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_EQ(CountPdfPages(pdf), 3);
  EXPECT_TRUE(PdfHasTitle(pdf, u"Quarterly sheet"));
}

TEST_F(PrinterFixture, TheDeviceContextDescribesThePage) {
  P.BeginDoc();
  HDC dc = P.GetHandle();
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  EXPECT_GE(dpiX, 300);
  EXPECT_EQ(dpiX, dpiY);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), P.GetPageWidth());
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), P.GetPageHeight());
  EXPECT_GE(GetDeviceCaps(dc, PHYSICALWIDTH), P.GetPageWidth());
  EXPECT_GE(GetDeviceCaps(dc, PHYSICALHEIGHT), P.GetPageHeight());
  // A paper page: between 3 and 20 inches each way.
  EXPECT_GT(P.GetPageWidth(), 3 * dpiX);
  // At 300 dpi this bound is 6000 pixels.
  EXPECT_LT(P.GetPageHeight(), 20 * dpiY);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  P.EndDoc();
}

TEST_F(PrinterFixture, MisuseRaisesAndLeavesThePrinterUsable) {
  EXPECT_THROW(P.EndDoc(), EPrinter);
  EXPECT_THROW(P.NewPage(), EPrinter);
  EXPECT_THROW(P.Abort(), EPrinter);
  EXPECT_THROW(P.GetHandle(), EPrinter);
  P.BeginDoc();
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_THROW(P.SetOutputFileName(u"elsewhere.pdf"), EPrinter);
  // The refused calls above must not have ended the open document.
  EXPECT_TRUE(P.GetPrinting());
  P.EndDoc();
  EXPECT_THROW(P.EndDoc(), EPrinter);
  P.BeginDoc();  // a second document on the same printer
  P.EndDoc();
  // The second document replaces the first in the same file, so the count is 1 and not 2.
  EXPECT_EQ(CountPdfPages(ReadFileBytes(Path)), 1);
  try {
    P.EndDoc();
    ADD_FAILURE() << "EndDoc outside a document did not raise";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"Printer is not currently printing");
  }
}

TEST_F(PrinterFixture, ADeviceThatCannotOpenRaisesAndStaysIdle) {
  P.SetOutputFileName(QDir(Dir.path()).filePath("no-such-folder/out.pdf").toStdU16String());
  // The missing folder is reported when the document begins; setting the name does not raise.
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_FALSE(P.GetPrinting());
  EXPECT_EQ(P.GetPageNumber(), 0);
  EXPECT_THROW(P.EndDoc(), EPrinter);
}

TEST_F(PrinterFixture, AbortLeavesNoDocument) {
  P.BeginDoc();
  P.GetCanvas()->TextOut(10, 10, u"dropped");
  P.Abort();
  EXPECT_FALSE(P.GetPrinting());
  // The aborted flag outlives the document and is cleared by the next BeginDoc.
  EXPECT_TRUE(P.GetAborted());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path)));
  P.BeginDoc();
  EXPECT_FALSE(P.GetAborted());
  P.EndDoc();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path)));
}

// A PDF printed over a file replaces it only once it is whole and flushed:
// until then, and for good when the document is dropped or cannot be
// written, the old file stays as it was and nothing is left beside it.
TEST_F(PrinterFixture, APdfReplacesTheOldFileOnlyWhenWhole) {
  const QString dir = Dir.path();
  // A failed ASSERT_TRUE in here returns from the lambda only, not from the test.
  auto put = [&] {
    QFile f(QString::fromStdString(Path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("old document");
  };
  // Hidden files are listed too, so a dot-named temporary left beside the PDF would show.
  auto files = [&] { return QDir(dir).entryList(QDir::Files | QDir::Hidden); };
  put();
  P.BeginDoc();
  P.GetCanvas()->TextOut(100, 100, u"new");
  EXPECT_EQ(ReadFileBytes(Path), "old document");
  P.Abort();
  EXPECT_EQ(ReadFileBytes(Path), "old document");
  EXPECT_EQ(files(), QStringList{"out.pdf"});

  // The fault is not part of P: it stays armed until it is set back to 0 below, which the last
  // document here needs in order to save.
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  P.BeginDoc();
  P.GetCanvas()->TextOut(100, 100, u"new");
  try {
    P.EndDoc();
    ADD_FAILURE() << "a PDF that could not be written was reported done";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"Cannot save \"" + QString::fromStdString(Path).toStdU16String() + u"\": " +
                               Utf8ToString(std::strerror(ENOSPC)));
  }
  SetAtomicSaveFault(TSaveStep::Write, 0);
  // A failed EndDoc still closes the document, so BeginDoc can follow.
  EXPECT_FALSE(P.GetPrinting());
  EXPECT_EQ(ReadFileBytes(Path), "old document");
  EXPECT_EQ(files(), QStringList{"out.pdf"});

  // Without a title of its own, a PDF is titled by its file's name.
  P.BeginDoc();
  P.EndDoc();
  const std::string pdf = ReadFileBytes(Path);
  EXPECT_EQ(CountPdfPages(pdf), 1);
  EXPECT_TRUE(PdfHasTitle(pdf, u"out.pdf"));
  EXPECT_EQ(files(), QStringList{"out.pdf"});
}

TEST(Printer, TheApplicationPrinterIsOneAndReplaceable) {
  TPrinter* first = Printer();
  EXPECT_EQ(Printer(), first);
  auto* mine = new TPrinter;
  TPrinter* old = SetPrinter(mine);
  EXPECT_EQ(old, first);
  EXPECT_EQ(Printer(), mine);
  // SetPrinter returns the printer it displaces and the caller owns it: this puts the old one back
  // and deletes mine.
  delete SetPrinter(old);
  EXPECT_EQ(Printer(), first);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

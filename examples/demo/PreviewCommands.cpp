/*
 * Prints or previews a report from a File menu, and writes the preview's pages as pictures without
 * a window on screen. The menu commands work on the TKelPrint they were given, while PreviewPng
 * hands it to a preview form of its own and asks that form for its pages one by one.
 */
#include "PreviewCommands.h"

#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <cstdio>

#include "platform/graphics/Bitmap.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"

using namespace kelbox;

namespace demo {

QMenuBar* MakePrintMenu(QWidget* Window, TKelPrint* Print) {
  auto* bar = new QMenuBar(Window);
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  QAction* print = file->addAction(QStringLiteral("&Print…"));
  print->setShortcut(QKeySequence::Print);
  // A cancelled file dialog ends the command before anything is printed. The job's error text is
  // read after PrintReport, and an empty one means success.
  QObject::connect(print, &QAction::triggered, Window, [Window, Print] {
    // Without a printer the sheet goes to a PDF file the user names.
    if (!PrinterExists()) {
      const QString out = QFileDialog::getSaveFileName(Window, QStringLiteral("Print to PDF"),
                                                       QStringLiteral("sheet.pdf"), QStringLiteral("PDF (*.pdf)"));
      if (out.isEmpty()) return;
      Printer()->SetOutputFileName(out.toStdU16String());
    }
    Print->PrintReport();
    if (!Print->GetJobError().empty())
      QMessageBox::warning(Window, QStringLiteral("Print"), QString::fromStdU16String(Print->GetJobError()));
  });
  QAction* preview = file->addAction(QStringLiteral("Print Pre&view…"));
  QObject::connect(preview, &QAction::triggered, Window, [Print] {
    // Set before each ShowReport, so that the preview opens without blocking the sheet's window.
    Print->SetModalPreview(false);
    Print->ShowReport();
  });
  return bar;
}

int PreviewPng(TKelPrint* Print, const char* Dir) {
  const QString dir = QString::fromLocal8Bit(Dir);
  // mkpath makes missing parent folders too and succeeds when the folder is already there.
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "cannot make the folder %s\n", Dir);
    return 1;
  }
  // The window is never shown: it draws its pages as it would on screen.
  TfrmKelPreview preview(nullptr);
  // The report must be set before the pages are counted.
  preview.SetReport(Print);
  const Integer pages = preview.GetPageCount();
  if (pages < 1) {
    std::fprintf(stderr, "the sheet has no page to preview\n");
    return 1;
  }
  for (Integer p = 1; p <= pages; ++p) {
    TBitmap* picture = preview.PagePicture(p);
    // Pages count from 1 and are padded to three digits: 7 gives page-007.png and 1000 gives
    // page-1000.png.
    const QString out = dir + QStringLiteral("/page-%1.png").arg(p, 3, 10, QChar('0'));
    // The first page that fails ends the run; pages written before it stay in the folder.
    if (!picture || !picture->GetImage().save(out, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", out.toLocal8Bit().constData());
      return 1;
    }
  }
  std::printf("wrote %d pages to %s\n", static_cast<int>(pages), Dir);
  return 0;
}

}  // namespace demo

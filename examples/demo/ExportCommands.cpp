/*
 * Saves a sheet as a workbook or a picture, from the command line or from two File menu commands.
 * Both ways share WriteWorkbook and WritePicture, which turn their different failures, a false
 * result or an exception, into one text that is empty on success. The command line hands that text
 * to Report, which prints it and makes the exit code; the menu shows it in a message box.
 */
#include "ExportCommands.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <exception>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

namespace {

// The suffix is what follows the last dot, in any letter case: Sheet.PNG passes, while a name
// without a dot is refused.
bool PictureKind(const QString& File) {
  const QString ext = QFileInfo(File).suffix().toLower();
  return ext == "png" || ext == "bmp" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "emf" || ext == "wmf";
}

// Empty on success, else why the file was not written.
QString WriteWorkbook(TKelGrid* Grid, const QString& Out) {
  if (Grid->ExportToExcel(Out.toStdU16String())) return QString();
  return QString::fromStdU16String(Grid->GetExportError());
}

QString WritePicture(TKelGrid* Grid, const QString& Out) {
  if (!PictureKind(Out)) return QStringLiteral("the extension names no picture kind (png, bmp, jpg, gif, emf, wmf)");
  try {
    Grid->SaveToImageFile(Out.toStdU16String());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

int Report(const char* Out, const QString& Error) {
  if (!Error.isEmpty()) {
    std::fprintf(stderr, "cannot write %s: %s\n", Out, Error.toUtf8().constData());
    return 1;
  }
  std::printf("wrote %s\n", Out);
  return 0;
}

}  // namespace

int ExportWorkbook(TKelGrid* Grid, const char* Out) {
  return Report(Out, WriteWorkbook(Grid, QString::fromLocal8Bit(Out)));
}

int ExportPicture(TKelGrid* Grid, const char* Out) {
  return Report(Out, WritePicture(Grid, QString::fromLocal8Bit(Out)));
}

int AddExportCommands(QWidget* Window, TKelGrid* Grid) {
  QMenuBar* bar = Window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) bar = new QMenuBar(Window);
  QMenu* file = nullptr;
  // Comparing without the ampersand finds a File menu that is already there; text() answers a
  // copy, so the menu's own label keeps its mnemonic.
  for (QAction* a : bar->actions())
    if (a->menu() && a->text().remove('&') == "File") file = a->menu();
  if (!file) file = bar->addMenu(QStringLiteral("&File"));
  // The actions below keep copies of this lambda and of the plain Window and Grid pointers, so
  // Grid must live as long as the menu.
  auto run = [Window](const QString& Title, const QString& Filter, auto Write) {
    const QString out = QFileDialog::getSaveFileName(Window, Title, QString(), Filter);
    if (out.isEmpty()) return;
    const QString error = Write(out);
    if (!error.isEmpty()) QMessageBox::warning(Window, Title, QStringLiteral("Cannot write %1: %2").arg(out, error));
  };
  file->addAction(QStringLiteral("&Export..."), [=] {
    run(QStringLiteral("Export"), QStringLiteral("Workbooks (*.xlsx)"),
        [Grid](const QString& Out) { return WriteWorkbook(Grid, Out); });
  });
  file->addAction(QStringLiteral("Save as &picture..."), [=] {
    run(QStringLiteral("Save as picture"), QStringLiteral("Pictures (*.png *.bmp *.jpg *.jpeg *.gif *.emf *.wmf)"),
        [Grid](const QString& Out) { return WritePicture(Grid, Out); });
  });
  // The bar is sized by hand, once its menus are in, so that it has room for them.
  bar->adjustSize();
  bar->show();
  return bar->sizeHint().height();
}

}  // namespace demo

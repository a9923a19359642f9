// The example's spreadsheet import commands.
#include "ImportCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ProgressBar.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

// Notes do not make the import a failure: they are printed and the answer is still true. A failure
// arrives as an exception, whose text is the reason printed.
bool ImportInto(TKelGrid* Grid, const char* File) {
  try {
    const TImportReport report = ImportWorkbook(*Grid, Utf8ToString(File));
    for (const String& note : report.Notes) std::fprintf(stderr, "%s: %s\n", File, StringToUtf8(note).c_str());
    Grid->CalViewRegion();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot import %s: %s\n", File, e.what());
    return false;
  }
}

int AddImportCommand(TForm* Form, TKelGrid* Grid) {
  QWidget* host = Form->GetHostWidget();
  QMenuBar* bar = host->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) {
    bar = new QMenuBar(host);
    // Keeps a bar made here inside the window. A native one, as on macOS, would sit at the top of
    // the screen and take no room above the form's controls.
    bar->setNativeMenuBar(false);
  }
  QMenu* file = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() && a->text().remove('&') == QStringLiteral("File")) file = a->menu();
  if (!file) file = bar->addMenu(QStringLiteral("&File"));
  QAction* import = file->addAction(QStringLiteral("&Import..."));
  QObject::connect(import, &QAction::triggered, host, [Form, Grid]() {
    TKelOpenDialog dialog(Form);
    dialog.SetTitle(u"Import a workbook");
    dialog.SetFilter(u"Workbooks (*.xlsx;*.ods;*.csv)|*.xlsx;*.ods;*.csv|All files (*)|*");
    if (!dialog.Execute()) return;
    try {
      // A bar along the window's foot follows the import, hidden again at
      // its end.
      TProgressBar bar(Form);
      bar.SetParent(Form);
      const TRect area = Form->GetClientRect();
      // The bar is 18 high at the foot and a third of the width, but at least 100: a client area
      // of 900 by 600 gives top 582 and width 300, one 240 wide gives 100 rather than 80.
      bar.SetBounds(0, std::max<Integer>(0, area.Height() - 18), std::max<Integer>(100, area.Width() / 3), 18);
      bar.Hide();
      const TImportReport report = ImportWorkbook(*Grid, dialog.GetFileName(), {}, {}, &bar);
      Grid->CalViewRegion();
      String notes;
      for (const String& note : report.Notes) notes += note + u"\n";
      // The notes are gathered into one message, and an import without notes ends silently.
      if (!notes.empty()) Application->MessageBox(notes, u"Import", MB_ICONINFORMATION);
    } catch (const Exception& e) {
      Application->MessageBox(e.Message(), u"Import", MB_ICONERROR);
    }
  });
  // Done after the File menu is in place, since the height hint depends on what the bar holds.
  bar->resize(host->width(), bar->sizeHint().height());
  bar->show();
  return bar->sizeHint().height();
}

}  // namespace demo

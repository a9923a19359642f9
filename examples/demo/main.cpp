// The example application: on a display, without options, the Kelbox
// spreadsheet designer on an untitled sheet or the grid file given, with
// its menus, tool bars, inspector window, preview and print. `--report`
// opens it on the demo's sales report (ReportSheet.h). `--form` shows the
// demo's form instead: an order sheet (live formula totals, a frozen merged
// title row, header strips with filter buttons, drop-down, date and
// check-box columns; see DemoSheet.h) and beside it a plain Qt window that
// holds another grid in a Qt layout; there the sheet is editable: click a
// cell and type, F2 or a double click edits its text, Enter keeps the edit,
// Esc drops it. `kelbox_demo --help` lists the options (the table kOptions
// below); headless they run the checks and conversions. With no display at
// all and no option it behaves as with --screenshot kelbox-demo.png.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "DatabaseWindow.h"
#include "DemoSheet.h"
#include "ExportCommands.h"
#include "ImportCommands.h"
#include "PreviewCommands.h"
#include "FormatMenu.h"
#include "DesignerCommands.h"
#include "ReportSheet.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Forms.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"

using namespace kelbox;

namespace {

// The program's options; --help prints them from here, so the list and
// the parser never differ.
struct Option {
  const char* Name;
  const char* Arg;  // nullptr: the option takes no value
  const char* Help;
  // A self-check drives the program for the tests and exits with a verdict;
  // --help lists these apart so that a user's options are not lost among them.
  bool SelfCheck = false;
};
const Option kOptions[] = {
    {"--save-as", "OUT.kld", "writes the form's sheet (FILE's, or the demo's own) to OUT and exits"},
    {"--print-pdf", "OUT.pdf",
     "prints the form's sheet (FILE's, with the print settings stored in it, or the demo's own) to OUT as a PDF "
     "and exits"},
    {"--export", "OUT.xlsx", "writes the form's sheet (FILE's, or the demo's own) to OUT as a workbook and exits"},
    {"--picture", "OUT",
     "writes a picture of the form's sheet to OUT (.png, .bmp, .jpg, .gif, .emf or .wmf) and exits"},
    {"--import", "IN.xlsx",
     "reads the first sheet of the workbook IN (.xlsx, .ods or .csv) into the form's grid; with --save-as writes "
     "it as a grid file and exits"},
    {"--preview-png", "DIR",
     "writes every page of the print preview of the form's sheet (FILE's or the demo's own) to DIR as "
     "page-001.png, page-002.png, ... and exits"},
    {"--screenshot", "PNG", "runs offscreen, writes a picture of both windows to PNG and exits"},
    {"--check-screenshot", "PNG", "exits 0 when PNG is a picture of the two windows (not blank)", true},
    {"--edit-check", nullptr,
     "runs offscreen, edits two quantities with mouse and key events as a person would (type, Enter; type, Esc) "
     "and exits 0 when the cells and the formula totals show it",
     true},
    {"--database", nullptr, "a small SQLite database, made in a temporary directory, editable in a grid"},
    {"--database-check", nullptr,
     "runs offscreen, edits and appends a record from the keyboard and exits 0 when the database holds them", true},
    {"--format-check", nullptr,
     "runs offscreen, formats a cell through the Format menu's dialog (bold, red background) and exits 0 when the "
     "cell shows it",
     true},
    {"--designer", nullptr,
     "opens the grid designer on the form's sheet (on FILE, saving the work there, when one is given); after OK "
     "the form shows the designed sheet"},
    {"--designer-check", nullptr,
     "runs offscreen, changes a cell's font and a column's width in the designer, confirms, then changes the width "
     "and leaves answering No, and exits 0 when the sheet has the first change only",
     true},
    {"--designer-png", "PNG",
     "runs offscreen, writes a picture of the designer and its inspector window to PNG and "
     "exits",
     true},
    {"--designer-open-check", nullptr,
     "runs offscreen, opens the designer as the program does on the sales report and exits 0 when the report, its "
     "menus, tool bars and inspector window are all there",
     true},
    {"--report", nullptr, "opens the designer on the demo's sales report (about 300 rows), untitled"},
    {"--form", nullptr,
     "shows the demo's form with the order sheet, and another grid in a plain Qt window, instead of the designer"},
    {"--help", nullptr, "prints this list and exits (also -h)"},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: kelbox_demo [FILE.kld] [OPTION]\n"
               "  without an option, on a display: the grid designer on FILE.kld or on an untitled sheet\n"
               "  FILE.kld  the grid file to design, or for the options below instead of the demo's sheet\n");
  for (const bool selfCheck : {false, true}) {
    if (selfCheck) std::fprintf(out, "\nself-checks (run by the tests; each exits 0 when what it checks holds):\n");
    for (const Option& o : kOptions)
      if (o.SelfCheck == selfCheck)
        std::fprintf(out, "  %s%s%s\n      %s\n", o.Name, o.Arg ? " " : "", o.Arg ? o.Arg : "", o.Help);
  }
}

// A picture is taken as showing the windows when it has some size, several
// colours and a fair share of pixels that are not the background.
int CheckScreenshot(const char* file) {
  QImage img(QString::fromLocal8Bit(file));
  if (img.isNull() || img.width() < 100 || img.height() < 100) {
    std::fprintf(stderr, "%s: no picture\n", file);
    return 1;
  }
  img = img.convertToFormat(QImage::Format_RGB32);
  QRgb background = img.pixel(0, 0);
  std::set<QRgb> colours;
  long other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y) & 0xFFFFFF;
      if (colours.size() < 64) colours.insert(p);
      if (p != (background & 0xFFFFFF)) ++other;
    }
  double share = static_cast<double>(other) / (static_cast<double>(img.width()) * img.height());
  std::printf("%s: %dx%d, %zu+ colours, %.0f%% drawn\n", file, img.width(), img.height(), colours.size(), share * 100);
  if (colours.size() < 4 || share < 0.05) {
    std::fprintf(stderr, "%s: blank picture\n", file);
    return 1;
  }
  return 0;
}

// Clicks a cell of the grid, types Text and ends with Key, all through
// the grid's widget as the window system would deliver them.
void EditCell(TKelGrid* grid, Integer Row, Integer Col, const QString& Text, Qt::Key Key) {
  QWidget* w = GetWindowWidget(grid->GetHandle());
  const TRect r = grid->CellRect(Row, Col);
  const QPointF at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  const QPointF global(w->mapToGlobal(at.toPoint()));
  QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  ProcessMessages();
  for (QChar c : Text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &key);
    ProcessMessages();
  }
  QKeyEvent end(QEvent::KeyPress, Key, Qt::NoModifier, Key == Qt::Key_Return ? QStringLiteral("\r") : QString());
  QCoreApplication::sendEvent(w, &end);
  ProcessMessages();
}

// Types 42 into the first quantity (Enter keeps it) and 99 into the
// second (Esc drops it); the row's total and the footer's sums are
// formulas and must follow the kept edit.
int EditCheck(TKelGrid* grid) {
  using namespace demo;
  const String before = grid->Cells(FirstItemRow + 1, ColQty)->GetText();
  EditCell(grid, FirstItemRow, ColQty, QStringLiteral("42"), Qt::Key_Return);
  EditCell(grid, FirstItemRow + 1, ColQty, QStringLiteral("99"), Qt::Key_Escape);
  const String kept = grid->Cells(FirstItemRow, ColQty)->GetText();
  const String dropped = grid->Cells(FirstItemRow + 1, ColQty)->GetText();
  auto value = [grid](Integer Row, Integer Col) { return VarToStr(grid->Cells(Row, Col)->GetFormulaValue()); };
  const String rowTotal = value(FirstItemRow, ColTotal), qtySum = value(TotalRow, ColQty);
  std::printf("typed 42 + Enter: \"%s\"; typed 99 + Esc: \"%s\"; row total %s; quantities %s\n",
              StringToUtf8(kept).c_str(), StringToUtf8(dropped).c_str(), StringToUtf8(rowTotal).c_str(),
              StringToUtf8(qtySum).c_str());
  return kept == u"42" && dropped == before && rowTotal == u"50.4" && qtySum == u"105" && !grid->GetEditorMode() ? 0
                                                                                                                 : 1;
}

// Prints the sheet with the print component's settings to a PDF file.
int PrintPdf(TKelPrint* Print, const char* Out) {
  const String target = Utf8ToString(Out);
  try {
    Printer()->SetOutputFileName(target);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot print to %s: %s\n", Out, e.what());
    return 1;
  }
  Print->PrintReport();
  // The job's error names the file and the cause itself.
  if (!Print->GetJobError().empty()) {
    std::fprintf(stderr, "%s\n", StringToUtf8(Print->GetJobError()).c_str());
    return 1;
  }
  if (Printer()->GetAborted() || !QFile::exists(QString::fromStdU16String(target))) {
    std::fprintf(stderr, "cannot print to %s: the job was cancelled\n", Out);
    return 1;
  }
  std::printf("wrote %s\n", Out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* shot = nullptr;
  const char* fileName = nullptr;
  const char* saveAs = nullptr;
  const char* printPdf = nullptr;
  const char* exportTo = nullptr;
  const char* pictureTo = nullptr;
  const char* importFile = nullptr;
  const char* previewPng = nullptr;
  bool editCheck = false;
  bool formatCheck = false;
  int database = 0;  // 1: the database window, 2: its check
  int designer = 0;  // 1: the designer, 2: its check, 3: its picture, 4: the open check
  const char* designerPng = nullptr;
  bool report = false, showForm = false, anyOption = false;
  for (int i = 1; i < argc; ++i) {
    const Option* option = nullptr;
    const char* arg = std::strcmp(argv[i], "-h") == 0 ? "--help" : argv[i];
    for (const Option& o : kOptions)
      if (std::strcmp(arg, o.Name) == 0) option = &o;
    const char* value = option && option->Arg && i + 1 < argc ? argv[i + 1] : nullptr;
    if (option && option->Arg && !value) option = nullptr;  // its value is missing
    if (option) {
      i += value ? 1 : 0;
      const std::string name = option->Name;
      anyOption = true;
      if (name == "--help") {
        PrintUsage(stdout);
        return 0;
      }
      if (name == "--check-screenshot") return CheckScreenshot(value);
      if (name == "--screenshot") shot = value;
      else if (name == "--save-as") saveAs = value;
      else if (name == "--print-pdf") printPdf = value;
      else if (name == "--export") exportTo = value;
      else if (name == "--picture") pictureTo = value;
      else if (name == "--import") importFile = value;
      else if (name == "--preview-png") previewPng = value;
      else if (name == "--edit-check") editCheck = true;
      else if (name == "--format-check") formatCheck = true;
      else if (name == "--database") database = 1;
      else if (name == "--database-check") database = 2;
      else if (name == "--designer") designer = 1;
      else if (name == "--designer-check") designer = 2;
      else if (name == "--designer-open-check") designer = 4;
      else if (name == "--report") report = true;
      else if (name == "--form") showForm = true;
      else if (name == "--designer-png") {
        designer = 3;
        designerPng = value;
      }
    } else if (argv[i][0] != '-' && !fileName) {
      fileName = argv[i];
    } else {
      std::fprintf(stderr, "kelbox_demo: unknown option or missing value: %s\n", argv[i]);
      PrintUsage(stderr);
      return 2;
    }
  }
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // On a display the program is the designer unless an option asks for
  // something else.
  const bool designerApp = display && (report || !anyOption) && !showForm;
  if (designer == 1 && !display) {
    designer = 3;
    designerPng = "kelbox-designer.png";
  }
  const bool exporting = exportTo || pictureTo;
  if (!display && !shot && !saveAs && !printPdf && !previewPng && !exporting && database != 1 && designer < 2)
    shot = "kelbox-demo.png";
  // Saving and printing show no window, so they need no display either.
  if (shot || saveAs || printPdf || previewPng || exporting || editCheck || formatCheck || database == 2 ||
      (database == 1 && !display) || designer >= 2) {
    // An offscreen platform given with options of its own (a screen size
    // from a configuration file) is kept.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strncmp(platform, "offscreen", 9) != 0) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  if (database) {
    Application->SetTitle(u"Kelbox demo");
    return RunDatabaseWindow(database == 2);
  }

  Application->SetTitle(u"Kelbox demo");
  auto* form = Application->CreateForm<TForm>();
  form->SetCaption(u"Kelbox demo: a form");
  form->SetBounds(80, 80, 760, 300);
  auto* sheet = new TKelGrid(form);
  sheet->SetParent(form);
  sheet->SetBounds(10, 10, 740, 280);
  // Linked before the file loads, so that the print settings stored in the
  // file come to it.
  auto* print = new TKelPrint(form);
  print->SetKelGrid(sheet);
  if (importFile) {
    if (!demo::ImportInto(sheet, importFile)) {
      delete form;
      return 1;
    }
  } else if (fileName) {
    try {
      sheet->LoadFromFile(Utf8ToString(fileName));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot open %s: %s\n", fileName, e.what());
      delete form;
      return 1;
    }
    sheet->CalViewRegion();
  } else if (report || designer == 3) {
    demo::BuildReport(sheet);
  } else if (designerApp || designer == 4) {
    // An untitled sheet, or the report the check builds itself.
    sheet->SetRows(100);
    sheet->SetCols(26);
  } else {
    demo::BuildSheet(sheet, u"Orders, March");
  }
  if (designer >= 2) {
    const int rc = designer == 2   ? demo::DesignerCheck(sheet)
                   : designer == 3 ? demo::DesignerPng(sheet, designerPng)
                                   : demo::DesignerOpenCheck(sheet);
    delete form;
    return rc;
  }
  if (designerApp) {
    Application->SetTitle(u"Kelbox designer");
    const int rc = demo::RunDesignerApp(sheet, fileName);
    delete form;
    return rc;
  }
  if (designer == 1 && display && !demo::RunDesigner(sheet, fileName)) {
    delete form;
    return 0;
  }
  if (saveAs) {
    try {
      sheet->SaveToFile(Utf8ToString(saveAs));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot save %s: %s\n", saveAs, e.what());
      delete form;
      return 1;
    }
    std::printf("wrote %s\n", saveAs);
    delete form;
    return 0;
  }
  if (printPdf) {
    const int rc = PrintPdf(print, printPdf);
    delete form;
    return rc;
  }
  if (previewPng) {
    const int rc = demo::PreviewPng(print, previewPng);
    delete form;
    return rc;
  }
  if (exporting) {
    const int rc = exportTo ? demo::ExportWorkbook(sheet, exportTo) : demo::ExportPicture(sheet, pictureTo);
    delete form;
    return rc;
  }
  // The File menu's bar takes the top of the form: the sheet starts below it.
  int menu = 0;
  if (display)
    menu = std::max(demo::AddExportCommands(form->GetHostWidget(), sheet), demo::AddImportCommand(form, sheet));
  sheet->SetBounds(10, 10 + menu, 740, 280 - menu);
  form->SetOnResize([sheet, menu](TObject* s) {
    auto* f = static_cast<TForm*>(s);
    sheet->SetBounds(10, 10 + menu, f->GetClientWidth() - 20, f->GetClientHeight() - 20 - menu);
    sheet->CalViewRegion();
  });

  // The same control in a plain Qt window.
  // The host shows the grid with the window and frees it with itself.
  auto* hosted = new TKelGrid(nullptr);
  hosted->SetBounds(0, 0, 740, 260);
  demo::BuildSheet(hosted, u"In a Qt window");
  QWidget qtWindow;
  qtWindow.setWindowTitle(QStringLiteral("Kelbox demo: a Qt window"));
  auto* layout = new QVBoxLayout(&qtWindow);
  // The printing and format commands work on the form's sheet.
  QMenuBar* menuBar = demo::MakePrintMenu(&qtWindow, print);
  demo::AddFormatMenu(menuBar, hosted);
  layout->setMenuBar(menuBar);
  demo::AddFormatShortcut(form->GetHostWidget(), sheet);
  layout->addWidget(new QLabel(QStringLiteral("A Kelbox control in a Qt layout:")));
  layout->addWidget(new TControlHost(hosted));
  qtWindow.resize(760, 300);
  qtWindow.move(860, 80);

  form->Show();
  qtWindow.show();
  sheet->SetFocus();

  if (editCheck) {
    ProcessMessages();
    const int rc = EditCheck(sheet);
    delete form;
    return rc;
  }
  if (formatCheck) {
    ProcessMessages();
    const int rc = demo::FormatCheck(sheet);
    delete form;
    return rc;
  }
  if (!shot) {
    Application->Run();
    return 0;
  }

  // Offscreen: let both windows paint, then take the picture.
  ProcessMessages();
  sheet->CalViewRegion();
  hosted->CalViewRegion();
  sheet->Invalidate();
  hosted->Invalidate();
  ProcessMessages();

  QImage left = form->GetHostWidget()->grab().toImage();
  QImage right = qtWindow.grab().toImage();
  QImage out(left.width() + right.width() + 30, std::max(left.height(), right.height()) + 20, QImage::Format_RGB32);
  out.fill(QColor(64, 72, 88));
  {
    QPainter p(&out);
    p.drawImage(10, 10, left);
    p.drawImage(left.width() + 20, 10, right);
  }
  if (!out.save(QString::fromLocal8Bit(shot), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", shot);
    return 1;
  }
  std::printf("wrote %s\n", shot);
  delete form;
  return 0;
}

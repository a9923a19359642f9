// The example application: a form with a Kelbox grid showing a small
// formatted sheet, and beside it a plain Qt window that holds another grid
// in a Qt layout.
//
//   kelbox_demo [FILE.kld]           runs on the display; with FILE, the
//                                    form's grid shows that grid file
//   kelbox_demo [FILE.kld] --save-as OUT.kld
//                                    writes the form's sheet (FILE's, or
//                                    the demo's own) to OUT and exits
//   kelbox_demo --screenshot FILE    runs offscreen, writes a PNG, exits
//   kelbox_demo --check-screenshot FILE
//                                    exits 0 when FILE is a picture of the
//                                    two windows (not blank)
//   kelbox_demo --edit-check         runs offscreen, edits the sheet with
//                                    mouse and key events as a person would
//                                    (click, type, Enter; click, type, Esc)
//                                    and exits 0 when the cells show it
//   kelbox_demo --database           a small SQLite database, made in a
//                                    temporary directory, editable in a grid
//   kelbox_demo --database-check     runs offscreen, edits and appends a
//                                    record from the keyboard and exits 0
//                                    when the database holds them
// On the display the sheet is editable: click a cell and type, F2 or a
// double click edits its text, Enter keeps the edit, Esc drops it.
// With no display at all it behaves as with --screenshot kelbox-demo.png.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "DatabaseWindow.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"

using namespace kelbox;

namespace {

// A small price list: a bold, shaded heading row, right-aligned numbers
// and a totals row.
void Fill(TKelGrid* grid, const char16_t* title) {
  grid->SetRows(8);
  grid->SetCols(4);
  grid->SetColWidth(0, 110);
  for (Integer c = 1; c < 4; ++c) grid->SetColWidth(c, 70);
  const char16_t* heads[] = {u"Item", u"Qty", u"Price", u"Total"};
  const char16_t* items[] = {u"Apples", u"Pears", u"Plums", u"Cherries", u"Quinces"};
  TCellInfo* caption = grid->Cells(0, 0);
  caption->SetText(title);
  caption->GetFont()->SetStyle(TFontStyles{fsBold});
  for (Integer c = 0; c < 4; ++c) {
    TCellInfo* cell = grid->Cells(1, c);
    cell->SetText(heads[c]);
    cell->SetBackColor(0xE8D8C0);
    cell->GetFont()->SetStyle(TFontStyles{fsBold});
    cell->SetAlignment(c == 0 ? taLeftJustify : taRightJustify);
  }
  double sum = 0;
  for (Integer i = 0; i < 5; ++i) {
    const int qty = 3 + i * 4, cents = 120 + i * 35;
    const Integer row = i + 2;
    sum += qty * cents / 100.0;
    grid->Cells(row, 0)->SetText(items[i]);
    grid->Cells(row, 1)->SetText(IntToStr(qty));
    grid->Cells(row, 2)->SetText(FormatFloat(u"0.00", cents / 100.0));
    grid->Cells(row, 3)->SetText(FormatFloat(u"0.00", qty * cents / 100.0));
    for (Integer c = 1; c < 4; ++c) grid->Cells(row, c)->SetAlignment(taRightJustify);
    if (i % 2 == 1)
      for (Integer c = 0; c < 4; ++c) grid->Cells(row, c)->SetBackColor(0xF6F0EA);
  }
  TCellInfo* label = grid->Cells(7, 0);
  label->SetText(u"Total");
  label->GetFont()->SetStyle(TFontStyles{fsBold});
  TCellInfo* total = grid->Cells(7, 3);
  total->SetText(FormatFloat(u"0.00", sum));
  total->SetAlignment(taRightJustify);
  total->GetFont()->SetStyle(TFontStyles{fsBold});
  total->GetFont()->SetColor(0x0000B0);
  total->SetBackColor(0xC8F0FF);
  grid->CalViewRegion();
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

int EditCheck(TKelGrid* grid) {
  EditCell(grid, 2, 1, QStringLiteral("42"), Qt::Key_Return);
  EditCell(grid, 3, 1, QStringLiteral("99"), Qt::Key_Escape);
  const String kept = grid->Cells(2, 1)->GetText(), dropped = grid->Cells(3, 1)->GetText();
  std::printf("typed 42 + Enter: \"%s\"; typed 99 + Esc: \"%s\"\n", StringToUtf8(kept).c_str(),
              StringToUtf8(dropped).c_str());
  return kept == u"42" && dropped == u"7" && !grid->GetEditorMode() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* shot = nullptr;
  const char* fileName = nullptr;
  const char* saveAs = nullptr;
  bool editCheck = false;
  int database = 0;  // 1: the database window, 2: its check
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-screenshot") == 0 && i + 1 < argc) return CheckScreenshot(argv[i + 1]);
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
    else if (std::strcmp(argv[i], "--save-as") == 0 && i + 1 < argc) saveAs = argv[++i];
    else if (std::strcmp(argv[i], "--edit-check") == 0) editCheck = true;
    else if (std::strcmp(argv[i], "--database") == 0) database = 1;
    else if (std::strcmp(argv[i], "--database-check") == 0) database = 2;
    else if (argv[i][0] != '-' && !fileName) fileName = argv[i];
    else {
      std::fprintf(stderr,
                   "usage: kelbox_demo [FILE.kld] [--save-as OUT.kld | --screenshot PNG]\n"
                   "       kelbox_demo --check-screenshot PNG\n"
                   "       kelbox_demo --database | --database-check\n");
      return 2;
    }
  }
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!display && !shot && !saveAs && database != 1) shot = "kelbox-demo.png";
  // Saving shows no window, so it needs no display either.
  if (shot || saveAs || editCheck || database == 2 || (database == 1 && !display))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (database) {
    Application->SetTitle(u"Kelbox demo");
    return RunDatabaseWindow(database == 2);
  }

  Application->SetTitle(u"Kelbox demo");
  auto* form = Application->CreateForm<TForm>();
  form->SetCaption(u"Kelbox demo: a form");
  form->SetBounds(80, 80, 460, 320);
  auto* sheet = new TKelGrid(form);
  sheet->SetParent(form);
  sheet->SetBounds(10, 10, 440, 300);
  if (fileName) {
    try {
      sheet->LoadFromFile(Utf8ToString(fileName));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot open %s: %s\n", fileName, e.what());
      delete form;
      return 1;
    }
    sheet->CalViewRegion();
  } else {
    Fill(sheet, u"Fruit, week 12");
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
  form->SetOnResize([sheet](TObject* s) {
    auto* f = static_cast<TForm*>(s);
    sheet->SetBounds(10, 10, f->GetClientWidth() - 20, f->GetClientHeight() - 20);
    sheet->CalViewRegion();
  });

  // The same control in a plain Qt window.
  // The host shows the grid with the window and frees it with itself.
  auto* hosted = new TKelGrid(nullptr);
  hosted->SetBounds(0, 0, 360, 260);
  Fill(hosted, u"In a Qt window");
  QWidget qtWindow;
  qtWindow.setWindowTitle(QStringLiteral("Kelbox demo: a Qt window"));
  auto* layout = new QVBoxLayout(&qtWindow);
  layout->addWidget(new QLabel(QStringLiteral("A Kelbox control in a Qt layout:")));
  layout->addWidget(new TControlHost(hosted));
  qtWindow.resize(470, 300);
  qtWindow.move(560, 80);

  form->Show();
  qtWindow.show();
  sheet->SetFocus();

  if (editCheck) {
    ProcessMessages();
    const int rc = EditCheck(sheet);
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

// The example application: a form with a custom control that paints a
// small sheet through its canvas, follows the mouse and the keys and
// scrolls with its scroll bars, and beside it a plain Qt window that holds
// the same kind of control in a Qt layout.
//
//   kelbox_demo                      runs on the display
//   kelbox_demo --screenshot FILE    runs offscreen, writes a PNG, exits
//   kelbox_demo --check-screenshot FILE
//                                    exits 0 when FILE is a picture of the
//                                    two windows (not blank)
// With no display at all it behaves as with --screenshot kelbox-demo.png.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "SheetView.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

using namespace kelbox;
using kelbox::demo::TSheetView;

namespace {

void Fill(TSheetView* sheet) {
  const char16_t* items[] = {u"Apples", u"Pears", u"Plums", u"Cherries", u"Quinces"};
  sheet->SetCell(0, 0, u"Item");
  sheet->SetCell(0, 1, u"Qty");
  sheet->SetCell(0, 2, u"Price");
  sheet->SetCell(0, 3, u"Total");
  for (int i = 0; i < 5; ++i) {
    int qty = 3 + i * 4, cents = 120 + i * 35;
    sheet->SetCell(i + 1, 0, items[i]);
    sheet->SetCell(i + 1, 1, IntToStr(qty));
    sheet->SetCell(i + 1, 2, FormatFloat(u"0.00", cents / 100.0));
    sheet->SetCell(i + 1, 3, FormatFloat(u"0.00", qty * cents / 100.0));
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

}  // namespace

int main(int argc, char** argv) {
  const char* shot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-screenshot") == 0 && i + 1 < argc) return CheckScreenshot(argv[i + 1]);
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
  }
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!display && !shot) shot = "kelbox-demo.png";
  if (shot) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  Application->SetTitle(u"Kelbox demo");
  auto* form = Application->CreateForm<TForm>();
  form->SetCaption(u"Kelbox demo: a form");
  form->SetBounds(80, 80, 460, 320);
  auto* sheet = new TSheetView(form);
  sheet->SetParent(form);
  sheet->SetBounds(10, 10, 440, 300);
  Fill(sheet);
  form->SetOnResize([sheet](TObject* s) {
    auto* f = static_cast<TForm*>(s);
    sheet->SetBounds(10, 10, f->GetClientWidth() - 20, f->GetClientHeight() - 20);
  });

  // The same control in a plain Qt window.
  TSheetView hosted(nullptr);
  Fill(&hosted);
  hosted.SetCell(2, 1, u"Qt");
  QWidget qtWindow;
  qtWindow.setWindowTitle(QStringLiteral("Kelbox demo: a Qt window"));
  auto* layout = new QVBoxLayout(&qtWindow);
  layout->addWidget(new QLabel(QStringLiteral("A Kelbox control in a Qt layout:")));
  layout->addWidget(new TControlHost(&hosted));
  qtWindow.resize(380, 300);
  qtWindow.move(560, 80);

  form->Show();
  qtWindow.show();
  sheet->SetFocus();

  if (!shot) {
    Application->Run();
    return 0;
  }

  // Offscreen: a few keys and a click, so the picture shows them followed.
  ProcessMessages();
  SendMessage(sheet->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(sheet->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(sheet->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessage(hosted.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(200, 110));
  SendMessage(hosted.GetHandle(), WM_LBUTTONUP, 0, PointToLParam(200, 110));
  SendMessage(hosted.GetHandle(), WM_MOUSEMOVE, 0, PointToLParam(90, 150));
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

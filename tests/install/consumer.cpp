// Puts a grid into a Qt layout through the installed package, floats a
// chart over its cells and fills it, and reads back what both were given;
// then uses the calls a program makes beside the grid: values compared and
// added, texts compared as the designer does, a GIF saved and loaded, a
// check box and tiles drawn, the paste-special dialog answered through the
// modal hook, a block through the clipboard, cell references named and a
// buffer compressed and inflated.
#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "content/chart/KelChart.h"
#include "engines/curve/CurveUtils.h"
#include "content/gif/GIFImage.h"
#include "designer/DesignGrid.h"
#include "engines/zlib/ZlibStreams.h"
#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellBarcode.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/ClipboardRoutines.h"
#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/cellmodel/WindowText.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridGraphics.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Filer.h"
#include "platform/controls/DialogsPasteSpecial.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Variant.h"
#include "platform/windows/SizingHitTest.h"

namespace {

bool Fails(bool Failed, const char* What) {
  if (Failed) std::puts(What);
  return Failed;
}

int BesideTheGrid() {
  const kelbox::Variant two(2), three(3);
  if (Fails(!(two + three == kelbox::Variant(5)) || !(two < three) || two * three != kelbox::Variant(6) ||
                (three - two) / two != kelbox::Variant(0.5),
            "variants compare or add wrongly"))
    return 1;
  if (Fails(!kelbox::TextEqual(u"Sheet.XLS", u"sheet.xls") || kelbox::TextEqual(u"a", u""),
            "the designer's text comparison is wrong"))
    return 1;

  kelbox::TBitmap frame;
  frame.SetSize(4, 3);
  frame.GetCanvas()->GetBrush()->SetColor(kelbox::clRed);
  frame.GetCanvas()->FillRect(kelbox::Rect(0, 0, 4, 3));
  const kelbox::String gif = (QDir::tempPath() + "/kelbox-consumer.gif").toStdU16String();
  {
    kelbox::TGIFImage image;
    image.Add(&frame);
    image.SaveToFile(gif);
  }
  kelbox::TGIFImage back;
  back.LoadFromFile(gif);
  QFile::remove(QString::fromStdU16String(gif));
  if (Fails(back.GetWidth() != 4 || back.GetHeight() != 3 || back.GetImages()->Count() != 1,
            "the GIF did not come back"))
    return 1;

  kelbox::TModalHookScope answer([](kelbox::TModalRequest& R) -> kelbox::Integer {
    if (R.Kind != kelbox::mkPasteSpecialDialog) return kelbox::IDCANCEL;
    static_cast<kelbox::TPasteSpecialDialog*>(R.Dialog)->SetSelected(1);
    return kelbox::IDOK;
  });
  kelbox::TPasteSpecialDialog paste(nullptr);
  paste.AddEntry({u"Rich text", u"formatted", true, u""});
  paste.AddEntry({u"Unicode text", u"plain", true, u""});
  if (Fails(!paste.Execute() || paste.GetSelected() != 1, "the paste-special answer was lost")) return 1;

  // A raw block of a format of the program's own through the clipboard.
  {
    const kelbox::UINT format = kelbox::RegisterClipboardFormat(u"Kelbox consumer block");
    if (kelbox::OpenClipboard(nullptr)) {
      kelbox::EmptyClipboard();
      kelbox::CloseClipboard();
    }
    kelbox::TMemoryStream out, in;
    out.WriteBuffer("block", 5);
    kelbox::CopyToClipbrd(&out, format);
    kelbox::LoadFromClipBoard(&in, format);
    // The block may come back longer than it went: its first bytes count.
    char back[5] = {};
    if (in.GetSize() >= 5) {
      in.SetPosition(0);
      in.ReadBuffer(back, 5);
    }
    if (Fails(std::memcmp(back, "block", 5) != 0, "the clipboard block did not come back")) return 1;
  }
  if (Fails(kelbox::ColTextToCol(u"AB") != 27 || kelbox::CellLabelText(0, 2) != u"C1",
            "cell references are named wrongly"))
    return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new kelbox::TKelGrid(nullptr);
  layout->addWidget(new kelbox::TControlHost(grid, &window));
  grid->SetRows(5);
  grid->SetCols(3);
  grid->Cells(2, 1)->SetText(u"installed");
  kelbox::TKelChart* chart = grid->InsertChart(u"Totals", 1, 1, false);
  if (chart == nullptr) {
    std::puts("the grid made no chart");
    return 1;
  }
  kelbox::TKelSeries* series = chart->AddSeries(kelbox::stVertBar);
  series->Add(3.0, u"north");
  series->Add(5.0, u"south");
  window.resize(400, 300);
  window.show();
  app.processEvents();
  if (grid->Cells(2, 1)->GetText() != u"installed") {
    std::puts("the grid lost its text");
    return 1;
  }
  if (grid->GetChart(u"Totals") != chart || chart->Series(0)->Count() != 2) {
    std::puts("the chart lost its series");
    return 1;
  }
  // The cell model's unit routines come with their headers, exported.
  kelbox::TBitmap scratch;
  if (kelbox::ColToColText(27) != u"AB" || kelbox::SetBit(0, 3) != 8 ||
      kelbox::CanvasTextWidth(scratch.GetCanvas(), u"installed") <= 0) {
    std::puts("the cell model's routines answer wrongly");
    return 1;
  }
  // A barcode drawn from its settings, as a program prints one of its own.
  kelbox::TBarCodeInfo code;
  code.Text = u"4006381333931";
  code.Height = 40;
  kelbox::TBitmap bars;
  kelbox::DrawBarCode(&bars, nullptr, code);
  int dark = 0;
  for (int x = 0; x < bars.GetWidth(); ++x) dark += bars.GetCanvas()->GetPixel(x, 10) == 0 ? 1 : 0;
  if (bars.GetHeight() != 40 || dark == 0) {
    std::puts("the barcode was not drawn");
    return 1;
  }
  // The grid unit's check box and tiles, drawn as a program draws its own.
  {
    kelbox::TBitmap box;
    box.SetSize(20, 20);
    box.GetCanvas()->GetBrush()->SetColor(kelbox::clWhite);
    box.GetCanvas()->FillRect(kelbox::Rect(0, 0, 20, 20));
    kelbox::DrawCheckGlyph(box.GetCanvas()->GetHandle(), kelbox::Rect(2, 2, 15, 15), kelbox::cbChecked, true, true,
                           false, false);
    kelbox::TBitmap tile;
    tile.SetSize(4, 4);
    tile.GetCanvas()->GetBrush()->SetColor(kelbox::clRed);
    tile.GetCanvas()->FillRect(kelbox::Rect(0, 0, 4, 4));
    kelbox::DrawGraphicTiles(box.GetCanvas(), &tile, kelbox::Rect(16, 0, 20, 20), 4, 4);
    if (box.GetCanvas()->GetPixel(2, 2) == kelbox::clWhite || box.GetCanvas()->GetPixel(17, 18) != kelbox::clRed) {
      std::puts("the check box or the tiles were not drawn");
      return 1;
    }
  }
  // Named cells and columns, cell labels and the view position.
  grid->Cells(2, 1)->SetName(u"Total");
  grid->Columns(0)->SetName(u"Item");
  grid->SetTopRow(1);
  grid->SetLeftCol(0);
  if (grid->CellByName(u"total") != grid->Cells(2, 1) || grid->ColumnByName(u"ITEM") != grid->Columns(0) ||
      grid->GetCellLabel(2, 1) != u"B3" || grid->TextToCol(grid->ColToText(27)) != 27 || grid->GetLeftCol() != 0) {
    std::puts("the grid's names, labels or view position are wrong");
    return 1;
  }
  // A window's text in the single-byte form, and the sizing hit test of a
  // control's inside.
  {
    const kelbox::HWND handle = grid->GetHandle();
    kelbox::Win32PlatformIsUnicode = false;
    kelbox::PlatformSetWindowText(handle, u"Sheet \u00e9\u4e00");
    kelbox::Win32PlatformIsUnicode = true;
    kelbox::TRect box;
    kelbox::GetWindowRect(handle, &box);
    const kelbox::TPoint middle{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    if (kelbox::GetWindowText(handle).substr(0, 6) != u"Sheet " ||
        kelbox::GetSizingHitTest(handle, middle.X, middle.Y, 4) != kelbox::HTCLIENT) {
      std::puts("the window text or the sizing hit test is wrong");
      return 1;
    }
  }
  // The grid stored with its form and read back into another form's grid;
  // a trend through the column's numbers; a picture's type from its bytes.
  {
    kelbox::TComponent saved(nullptr), loaded(nullptr);
    auto* from = new kelbox::TKelGrid(&saved);
    auto* to = new kelbox::TKelGrid(&loaded);
    from->SetName(u"Sheet");
    to->SetName(u"Sheet");
    from->SetRows(4);
    from->SetCols(2);
    from->Cells(3, 1)->SetText(u"stored");
    kelbox::TMemoryStream form;
    kelbox::WriteComponentProperties(&saved, &form);
    form.SetPosition(0);
    kelbox::ReadComponentProperties(&loaded, &form);
    double slope = 0, intercept = 0;
    const double xs[] = {1, 2, 3}, ys[] = {2, 4, 6};
    kelbox::GetLineFun(slope, intercept, xs, ys);
    kelbox::TBitmap bitmap;
    bitmap.SetSize(2, 2);
    kelbox::TMemoryStream bytes;
    bitmap.SaveToStream(&bytes);
    if (to->Cells(3, 1)->GetText() != u"stored" || slope != 2 || !kelbox::TKelGrid::IsBitmap(&bytes)) {
      std::puts("the stored grid, the trend or the picture test is wrong");
      return 1;
    }
  }
  // A buffer compressed whole and inflated back, into a buffer of the
  // routine's own and into the caller's.
  {
    const char text[] = "a buffer, a buffer, a buffer compressed whole";
    std::vector<uint8_t> packed, unpacked;
    std::int32_t packedBytes = 0, unpackedBytes = 0;
    kelbox::CompressBuf(text, sizeof text, packed, packedBytes);
    kelbox::DecompressBuf(packed.data(), packedBytes, 0, unpacked, unpackedBytes);
    char into[sizeof text] = {};
    const std::int32_t intoBytes = kelbox::DecompressToUserBuf(packed.data(), packedBytes, into, sizeof into);
    if (unpackedBytes != sizeof text || std::memcmp(unpacked.data(), text, sizeof text) != 0 ||
        intoBytes != sizeof text || std::memcmp(into, text, sizeof text) != 0) {
      std::puts("a compressed buffer did not come back");
      return 1;
    }
  }
  if (BesideTheGrid() != 0) return 1;
  std::puts("ok");
  return 0;
}

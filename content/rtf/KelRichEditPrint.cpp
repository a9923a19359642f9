#include "content/rtf/KelRichEdit.h"
#include "platform/printing/Printers.h"

namespace kelbox {

void TKelCustomRichEdit::Print(const String& Caption) {
  TPrinter* printer = Printer();
  printer->SetTitle(Caption);
  printer->BeginDoc();
  try {
    HDC dc = printer->GetHandle();
    const int64_t dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    // The control lays out in twips of the device.
    const auto twips = [](int64_t px, int64_t dpi) { return static_cast<Integer>(px * 1440 / dpi); };
    TRect area;
    if (FPageRect.IsEmpty())
      area = TRect{0, 0, twips(printer->GetPageWidth(), dpiX), twips(printer->GetPageHeight(), dpiY)};
    else
      area = TRect{twips(FPageRect.Left, dpiX), twips(FPageRect.Top, dpiY), twips(FPageRect.Right, dpiX),
                   twips(FPageRect.Bottom, dpiY)};
    FORMATRANGE range;
    range.hdc = dc;
    range.hdcTarget = dc;
    GETTEXTLENGTHEX lengthOf;
    const auto length = static_cast<Integer>(Perform(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthOf), 0));
    const int oldMapMode = SetMapMode(dc, MM_TEXT);
    Perform(EM_FORMATRANGE, 0, 0);
    Integer last = 0;
    for (;;) {
      range.rc = area;
      range.rcPage = area;
      range.chrg.cpMin = last;
      range.chrg.cpMax = -1;
      const auto next = static_cast<Integer>(Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range)));
      // A page that took nothing would be printed again for ever.
      if (next >= length || next == -1 || next <= last) break;
      printer->NewPage();
      last = next;
    }
    Perform(EM_FORMATRANGE, 0, 0);
    SetMapMode(dc, oldMapMode);
  } catch (...) {
    // The printer must not stay busy with a document nobody will end.
    if (printer->GetPrinting()) printer->Abort();
    throw;
  }
  printer->EndDoc();
}

}  // namespace kelbox

// What a preview shows: its sheets, numbered from 1 over the whole
// document, and the report each belongs to. A document of several reports
// answers these; a single report is shown through the same face.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TKelPrint;

class KELBOX_API IPreviewDocument {
 public:
  virtual ~IPreviewDocument() = default;
  // Sheets of the whole document.
  virtual Integer GetPageCount() = 0;
  // The report holding sheet Page, or null.
  virtual TKelPrint* GetKelPrints(Integer Page) = 0;
  // The same, with the sheet's number within that report in LocalPage.
  virtual TKelPrint* MapPage(Integer Page, Integer& LocalPage) = 0;
  virtual Integer GetReportCount() const = 0;
  // Report Index (0-based), or null for an index out of range.
  virtual TKelPrint* GetPrint(Integer Index) const = 0;
  // Sheet Page into Rect (the printable area) of Canvas at Scale canvas
  // pixels per screen pixel.
  virtual void DrawPage(Integer Page, TCanvas* Canvas, const TRect& Rect, double Scale) = 0;
  virtual void SetTerminated(Boolean Value) = 0;
  virtual void PrintReport() = 0;
};

}  // namespace kelbox

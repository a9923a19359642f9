// Stand-in printers: a printer object made to list the names given in place
// of the system's printers, so that what chooses among printers can be
// tested on a machine without a print server. Selecting one loads default
// settings (A4, portrait, one copy, collated). A stand-in has a device to
// ask for paper and settings, as a printer has, but prints only to the
// printer's output file.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/printing/Printers.h"

namespace kelbox {

// Printer lists Names (the first selected); an empty list gives it back
// the system's printers.
KELBOX_API void SetStandInPrinters(TPrinter* Printer, std::vector<String> Names);

}  // namespace kelbox

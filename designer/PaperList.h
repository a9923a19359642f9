// The papers of the current printer as the designer offers them: each
// paper's id (the stored paper index: 1 Letter, 9 A4, ...) and its name in
// the order the printer gives them, then "[Custom]" with id 256. No printer
// gives an empty list.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

struct KELBOX_API TPaperEntry {
  uint16_t Id = 0;
  String Name;
};

// At most this many papers of a printer are listed; "[Custom]" comes
// after them.
constexpr int kMaxPrinterPapers = 255;
constexpr uint16_t kCustomPaperId = 256;

// The printer's own papers, without "[Custom]": what the printer driver
// reports, or nullopt when there is no printer. Replaceable for hosts and
// tests (an empty function restores the system's printer); returns the one
// it replaces.
using TPrinterPaperSource = std::function<std::optional<std::vector<TPaperEntry>>()>;
KELBOX_API TPrinterPaperSource SetPrinterPaperSource(TPrinterPaperSource Source);

// The list as offered: the source's papers (at most kMaxPrinterPapers)
// and "[Custom]"; empty when there is no printer.
KELBOX_API std::vector<TPaperEntry> CurrentPrinterPapers();

}  // namespace kelbox

/*
 * Builds the paper list that the designer offers. CurrentPrinterPapers asks the installed source,
 * or Qt's printer data when none is installed, then caps the answer and appends the custom entry.
 * The source lives in one function-local static that SetPrinterPaperSource swaps.
 */
#include "designer/PaperList.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <optional>

#include "platform/printing/Printers.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

TPrinterPaperSource& PaperSource() {
  static TPrinterPaperSource source;
  return source;
}

// The system printer's papers; nullopt when there is no printer at all.
std::optional<std::vector<TPaperEntry>> SystemPapers() {
  TPrinter* printer = Printer();
  const std::vector<String> names = printer->GetPrinters();
  const Integer index = printer->GetPrinterIndex();
  if (names.empty() || index < 0 || index >= static_cast<Integer>(names.size())) return std::nullopt;
  std::vector<TPaperEntry> papers;
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdU16String(names[static_cast<size_t>(index)]));
  // A listed printer that Qt cannot describe gives an empty list, not nullopt, so "[Custom]" is
  // still offered for it.
  if (info.isNull()) return papers;
  for (const QPageSize& size : info.supportedPageSizes()) {
    const int id = size.windowsId();
    // A paper the stored settings cannot name is reached through "[Custom]".
    if (id <= 0 || id >= kCustomPaperId) continue;
    papers.push_back({static_cast<uint16_t>(id), size.name().toStdU16String()});
  }
  return papers;
}

}  // namespace

TPrinterPaperSource SetPrinterPaperSource(TPrinterPaperSource Source) {
  TPrinterPaperSource old = std::move(PaperSource());
  PaperSource() = std::move(Source);
  return old;
}

std::vector<TPaperEntry> CurrentPrinterPapers() {
  std::optional<std::vector<TPaperEntry>> found = PaperSource() ? PaperSource()() : SystemPapers();
  if (!found) return {};
  std::vector<TPaperEntry> papers = std::move(*found);
  // Cut before the custom entry goes in, so 300 papers become 255 plus "[Custom]", 256 in all.
  if (papers.size() > static_cast<size_t>(kMaxPrinterPapers)) papers.resize(kMaxPrinterPapers);
  papers.push_back({kCustomPaperId, SCustomPaper});
  return papers;
}

}  // namespace kelbox

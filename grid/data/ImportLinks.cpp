#include "grid/data/ImportLinks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/ValueText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

// A web page or a mail address. Anything else a file may name (a file, a
// program's scheme) a click would open without asking: it stays text.
bool OpenedSafely(std::string_view Target) {
  const size_t colon = Target.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(Target.substr(0, colon));
  for (char& ch : scheme)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp";
}

}  // namespace

void ApplyLinks(TCustomKelGrid& Grid, const std::vector<TImportLink>& Links, int32_t FirstRow, int32_t FirstCol,
                int32_t Rows, int32_t Cols, const std::vector<bool>& Covered, TLookLosses& Losses) {
  // A link over a range reaches each of its cells; all together visit no
  // more cells than the grid has, however large the ranges a file names.
  int64_t budget = int64_t{Rows} * Cols;
  for (const TImportLink& link : Links) {
    const int32_t r1 = std::max(link.Row1, FirstRow), r2 = std::min(link.Row2, FirstRow + Rows - 1);
    const int32_t c1 = std::max(link.Col1, FirstCol), c2 = std::min(link.Col2, FirstCol + Cols - 1);
    if (r1 > r2 || c1 > c2) continue;
    const String target = link.Target.empty()
                              ? String()
                              : Utf8ToString(link.Location.empty() ? link.Target : link.Target + "#" + link.Location);
    for (int32_t row = r1; row <= r2 && budget > 0; ++row) {
      for (int32_t col = c1; col <= c2 && budget > 0; ++col, --budget) {
        const int32_t r = row - FirstRow, c = col - FirstCol;
        if (Covered[static_cast<size_t>(r) * Cols + c]) continue;
        TCellInfo* cell = Grid.Cells(r, c);
        if (cell == nullptr) continue;
        // The grid opens what a hyperlink cell shows with the desktop's
        // opener, which knows no place in the workbook.
        if (target.empty()) {
          Losses.Add(llLinkInWorkbook, row, col);
          continue;
        }
        if (!OpenedSafely(link.Target)) {
          Losses.Add(llLinkOtherScheme, row, col);
          continue;
        }
        const String shown = cell->GetText();
        // A number, a formula or a check box keeps its value.
        if (cell->GetCellType() != ctEdit || IsFormulaText(shown) || TextGoesOutAsValue(shown)) {
          Losses.Add(llLinkOnValue, row, col);
          continue;
        }
        if (shown != target) Losses.Add(llLinkAddressShown, row, col);
        cell->SetCellType(ctHyperLink);
        cell->SetText(target);
        if (!link.Tip.empty() && cell->GetHint().empty()) cell->SetHint(Utf8ToString(link.Tip));
      }
    }
  }
}

}  // namespace kelbox::gridimport

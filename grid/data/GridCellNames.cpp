// Cell labels and the lookups of named cells and columns: the names are
// kept unique (without regard to letter case) by the cells' and columns'
// own setters, in the sheet's two name tables; these read them.
#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

void* Named(const TNameList* Names, const WideString& Name) {
  void* data = nullptr;
  if (Names == nullptr || Name.empty() || !Names->Find(AnsiUpperCase(Name), data)) return nullptr;
  return NameDataObject(data);
}

}  // namespace

WideString TCustomKelGrid::GetCellLabel(Integer ARow, Integer ACol) const { return CellLabelText(ARow, ACol); }

WideString TCustomKelGrid::ColToText(Integer ACol) { return ColToColText(ACol); }

Integer TCustomKelGrid::TextToCol(const WideString& Text) { return ColTextToCol(Text); }

TCellInfo* TCustomKelGrid::CellByName(const WideString& Name) const {
  return static_cast<TCellInfo*>(Named(FSheet.NameList(), Name));
}

TKelColumn* TCustomKelGrid::ColumnByName(const WideString& Name) const {
  return static_cast<TKelColumn*>(Named(FSheet.ColumnNameList(), Name));
}

}  // namespace kelbox

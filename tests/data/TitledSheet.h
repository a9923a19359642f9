// A grid of one title row and one footer row around four body rows, its
// columns named for the "id" and "name" fields of test::Numbers, ready to
// be bound.
#pragma once

#include "grid/core/KelGrid.h"

namespace kelbox::test {

inline void TitleAndFooterOverIdAndName(TKelGrid& G) {
  G.SetRows(6);
  G.SetCols(2);
  G.SetTitleRows(1);
  G.SetFooterRows(1);
  G.Cells(0, 0)->SetText(u"Head");
  G.Cells(5, 1)->SetText(u"Foot");
  G.Columns(0)->SetFieldName(u"id");
  G.Columns(1)->SetFieldName(u"name");
}

}  // namespace kelbox::test

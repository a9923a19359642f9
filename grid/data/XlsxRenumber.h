// A worksheet written by the workbook library, copied into a workbook the
// user has: its cells' format numbers and shared-string numbers become the
// ones the workbook gives the same formats and strings. The XML is copied
// as it is written, tag by tag, and only the numbers change, so a large
// sheet costs about what copying its bytes does.
#pragma once

#include <vector>

class QIODevice;

namespace kelbox::xlsxexport {

// Copies the worksheet XML of In to Out, each format number N of a cell,
// row or column as XfMap[N] and each shared-string number N of a cell as
// StringMap[N] (numbers a map has no entry for stay); a cell without a
// format takes XfMap[0]. Without Selected the sheet's view is not marked
// as the one shown. Raises EReadError for XML that ends inside a tag and
// EWriteError for a write that fails.
void RenumberSheet(QIODevice& In, QIODevice& Out, const std::vector<int>& XfMap, const std::vector<int>& StringMap,
                   bool Selected);

}  // namespace kelbox::xlsxexport

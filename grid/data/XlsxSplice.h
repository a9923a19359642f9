// Sheets written by the workbook library into a workbook of their own, put
// into a workbook the user already has: in place of one of its sheets or
// after its last one. Only what the new sheets need changes (the sheet
// list, the relationships, the content types, the styles and the shared
// strings, with the new sheets' style and string numbers renumbered to
// match); every other part of the package is copied as it is stored.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {
class TXlsxPackage;
class TXlsxPackageWriter;
}  // namespace kelbox

namespace kelbox::xlsxexport {

// The names of the sheets of a workbook, in order; raises EReadError
// saying why when the package is no workbook this can change.
std::vector<String> WorkbookSheetNames(const TXlsxPackage& Book);

// Writes Book with the sheets of Made (a workbook that holds only them) to
// Out: the first of them takes the place of Book's sheet Index when Index
// is below Book's sheet count (the old sheet and what only it used are
// dropped), and all of them go after Book's last sheet otherwise. Made's
// sheets carry their final names. Large parts are staged in Scratch (a
// directory). Raises EReadError or EWriteError saying why it could not.
void SpliceSheets(const TXlsxPackage& Book, const TXlsxPackage& Made, size_t Index, const std::string& Scratch,
                  TXlsxPackageWriter& Out);

}  // namespace kelbox::xlsxexport

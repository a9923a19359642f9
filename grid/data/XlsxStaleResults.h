// The results a workbook stores for its formulas, where a sheet they read
// was replaced: readers that show stored results without computing would
// show the old sheet's, so those results are dropped and the readers
// compute the formulas when they open the workbook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace kelbox::xlsxexport {

// Whether the formulas of the worksheet XML read from In name any of
// Sheets (sheet names, as a formula writes them: Sheet1!A1, 'My sheet'!A1)
// or of Names (defined names, as a word); both compared without regard to
// case. The sheet is read a piece at a time; one that cannot be read
// counts as reading them.
bool FormulasRead(QIODevice& In, const std::vector<std::string>& Sheets, const std::vector<std::string>& Names);

// Whether the text of a defined name (XML, entities kept) names any of
// Sheets.
bool DefinitionReads(std::string_view Xml, const std::vector<std::string>& Sheets);

// Xml without the stored results of its formula cells (their value and
// its type); false, with Out untouched, when no formula cell has one.
bool DropFormulaResults(std::string_view Xml, std::string& Out);

}  // namespace kelbox::xlsxexport

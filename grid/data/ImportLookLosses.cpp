/*
 * Tallies, for each kind of loss, how many cells had it and which came first, then turns the
 * tallies into sentences. Add runs while cells are being made and keeps a short list beside a full
 * count; Notes reads both afterwards and changes neither.
 */
#include "grid/data/ImportLookLosses.h"

#include "grid/cellmodel/CellRefText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

void TLookLosses::Add(TLookLoss Kind, int32_t Row, int32_t Col) {
  // A merged area's cells, or a cell seen twice, are named once.
  auto& cells = FCells[Kind];
  if (!cells.empty() && cells.back() == std::pair{Row, Col}) return;
  ++FCount[Kind];
  // The count above goes on once the list is full, as Notes works out the unnamed rest from the
  // two.
  if (cells.size() < Named) cells.emplace_back(Row, Col);
}

void TLookLosses::Notes(std::vector<String>& Out) const {
  // Indexed by TLookLoss, so the order must match the enumerators; a new kind without its sentence
  // here would leave a null pointer.
  static const char16_t* const what[LookLossCount] = {
      u"Double borders show as one thick line, as the grid draws no double lines",
      u"Heavy pattern fills show with the grid's thin hatching of the same kind",
      u"Dotted grey pattern fills show as a plain fill of their shade, as the grid has no dotted fills",
      u"Superscript and subscript text shows on the line in its full size, as a cell's font cannot be raised "
      u"or lowered",
      u"Links show their address in place of their text, as a hyperlink cell opens the text it shows",
      u"Links on numbers and formulas were left out, as a hyperlink cell holds a text",
      u"Links to places in the workbook are plain text, as a hyperlink cell opens only addresses",
      u"Links to files and to addresses other than web pages and mail are plain text, as a click on a hyperlink "
      u"cell opens them without asking"};
  for (size_t k = 0; k < LookLossCount; ++k) {
    if (FCount[k] == 0) continue;
    String cells;
    // Rows are held from 0 and named from 1: row 4 reads as 5.
    for (size_t i = 0; i < FCells[k].size(); ++i)
      cells += (i ? u", " : u"") + ColToColText(FCells[k][i].second) + IntToStr(FCells[k][i].first + 1);
    // With 23 counted and 20 listed, this adds "and 3 more".
    if (FCount[k] > static_cast<int64_t>(FCells[k].size()))
      cells += u" and " + IntToStr(static_cast<Integer>(FCount[k] - static_cast<int64_t>(FCells[k].size()))) + u" more";
    Out.push_back(String(what[k]) + u": " + cells + u".");
  }
}

}  // namespace kelbox::gridimport

// The printed form of a cell's text: the screen's display form (grouping,
// decimals, zero trimming, percent, Chinese money and date forms) and its
// password mask, so that a page shows what the grid shows. The attributes
// are those printing resolves: the cell-data handler's record of the cell
// being printed wins over the cell or its column. The handler is asked
// here afresh, so the text comes out the same whoever calls.
#include "grid/cellmodel/NumericText.h"
#include "grid/cellmodel/TextDraw.h"
#include "print/KelPrint.h"

namespace kelbox {

Currency TextToCurrencyDef(const AnsiString& Text, Currency Default) {
  Currency value;
  return TryStrToCurr(AnsiToString(Text), value) ? value : Default;
}

void TKelPrint::AddThousandSept(TCellInfo* Cell, String& Text) {
  if (!FKelGrid || !Cell) return;
  // A negative integer prints as stored, without the grouping the screen
  // gives it; a spreadsheet's format code still shows it through the code.
  if (Cell->GetValueType() == vtNegInt && Cell->GetNumberFormat().empty()) return;
  FKelGrid->AddThousandSept(Cell, Text, nullptr);
}

void TKelPrint::AddEmptyCellThousandSept(Integer Row, Integer Col, TKelColumn* Column, String& Text) {
  if (!FKelGrid || !Column) return;
  // A position without a cell object reads its Chinese money strictly: a
  // text that is no number raises the conversion error, which the print
  // job turns into an aborted job rather than a page of zero amounts.
  const TValueType type = Column->GetValueType();
  if (type == vtNegInt) return;
  if (!Text.empty() && (type == vtChineseLongCurr || type == vtChineseShortCurr)) {
    const Currency value = StrToCurr(Text);
    Text = type == vtChineseLongCurr ? ChineseFullMoney(value) : ChineseMoney(value);
    return;
  }
  FKelGrid->AddEmptyCellThousandSept(Row, Col, Column, Text, nullptr);
}

void TKelPrint::AddPassWord(TCellInfo* Cell, String& Text) {
  if (Cell && Cell->GetPasswordChar() != 0) TCustomKelGrid::AddPassWord(Cell->GetPasswordChar(), Text);
}

void TKelPrint::AddEmptyCellPassWord(TKelColumn* Column, String& Text) {
  if (Column && Column->GetPasswordChar() != 0) TCustomKelGrid::AddPassWord(Column->GetPasswordChar(), Text);
}

String TKelPrint::PrintedNumberText(TCanvas* Canvas, TValueType ValueType, TCellType CellType, const String& Text,
                                    const TNumberBox& Source, const TNumberBox& Device, Boolean Coded,
                                    Boolean General) {
  if (!IsNumberText(ValueType, Text, CellType, Coded)) return Text;
  // Print pixels hold the grid's print zoom; the screen's measure is taken
  // at the font's own size and scaled by it.
  const Integer zoom = FKelGrid ? FKelGrid->GetPrintZoom() : FPrintZoom;
  const auto fits = [&](const String& S) { return NumberFits(FShownFont, S, Source, zoom / 100.0); };
  if (fits(Text)) return Text;
  // A sheet's General number shows the digits that fit, as on the screen.
  double value = 0;
  if (General && TryStrToFloat(Text, value))
    if (const String fitted = GeneralNumberToFit(value, fits); !fitted.empty()) return fitted;
  return NumberMarks(Canvas, Device);
}

}  // namespace kelbox

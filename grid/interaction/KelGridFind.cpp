// Find in the focus column through the grid's find dialog.
#include "grid/core/KelGrid.h"
#include "platform/controls/DialogsFind.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TKelFindDialog* TCustomKelGrid::GetFindDialog() {
  if (FFindDialog == nullptr) {
    // Owned by the grid: it goes with it, closed without its events.
    FFindDialog = new TKelFindDialog(this);
    FFindDialog->SetOnFind([this](TObject* Sender) { DoFind(Sender); });
  }
  return FFindDialog;
}

void TCustomKelGrid::ShowFindDialog() { GetFindDialog()->Execute(); }

void TCustomKelGrid::DoFind(TObject*) {
  if (ErrorRowCol(FView.Row(), FView.Col())) return;
  TKelFindDialog* dialog = GetFindDialog();
  const Boolean matchCase = dialog->HasOption(frMatchCase);
  const Boolean wholeWord = dialog->HasOption(frWholeWord);
  const Boolean down = dialog->HasOption(frDown);
  String wanted = dialog->GetFindText();
  if (!matchCase) wanted = WideLowerCase(wanted);
  const Integer col = FView.Col(), step = down ? 1 : -1;
  // The focus row itself is not tested and the search does not wrap.
  for (Integer row = FView.Row() + step; row >= 0 && row < GetRows(); row += step) {
    WideString text = GetCellText(row, col);
    if (OnGetText) OnGetText(this, row, col, text);
    if (!matchCase) text = WideLowerCase(text);
    const Boolean match = wholeWord ? text == wanted : text.find(wanted) != String::npos;
    if (!match) continue;
    SetRow(row);
    ShowCell(FView.Row(), FView.Col());
    return;
  }
}

}  // namespace kelbox

// The designer's file commands: a new table, opening and saving grid
// files, and importing and exporting workbooks. No work is lost on their
// way: changed work is offered for saving before it is replaced, a file
// that cannot be read or written is reported, and the file name and the
// modified flag change only once a load or a save has worked.
#include <algorithm>
#include <exception>

#include "designer/DesignGrid.h"
#include "designer/DesignUpdateBatch.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Yes, No and Cancel with the information icon; Yes and No with the
// exclamation icon.
constexpr Integer kCmdAskSave = 0x43, kCmdAskOverwrite = 0x34;
constexpr Integer kCmdMostCols = 100;

String CmdReason(const std::exception& E) {
  // The box names the file already; what is wrong with it in plain words.
  if (dynamic_cast<const ENotGridFile*>(&E) != nullptr) return SNotAGridFile;
  if (const auto* k = dynamic_cast<const Exception*>(&E)) return k->Message();
  return Utf8ToString(E.what());
}

bool CmdEndsWithNoCase(const String& Text, const String& Tail) {
  return Text.size() >= Tail.size() && LowerCase(Text.substr(Text.size() - Tail.size())) == LowerCase(Tail);
}

// The bar follows the import or export while it runs and is hidden again
// however the command ends; the grid's own progress handler comes back.
class TCmdProgress {
 public:
  TCmdProgress(TKelGrid* Grid, TDesignProgressBar* Bar, TWinControl* Form)
      : FGrid(Grid), FBar(Bar), FOld(Grid->GetOnImportExportProgress()) {
    FBar->SetPosition(0);
    const TRect r = Form->GetClientRect();
    FBar->SetBounds(0, std::max<Integer>(0, r.Height() - 18), std::max<Integer>(100, r.Width() / 3), 18);
    FBar->Show();
    FBar->BringToFront();
    FGrid->SetOnImportExportProgress([this](TObject* Sender, Integer Count, Integer Pos) {
      FBar->SetProgress(Count, Pos);
      if (FOld) FOld(Sender, Count, Pos);
    });
  }
  ~TCmdProgress() {
    FGrid->SetOnImportExportProgress(FOld);
    FBar->Hide();
  }
  TCmdProgress(const TCmdProgress&) = delete;
  TCmdProgress& operator=(const TCmdProgress&) = delete;

 private:
  TKelGrid* FGrid;
  TDesignProgressBar* FBar;
  TCustomKelGrid::TSaveProgressEvent FOld;
};

}  // namespace

bool TfrmDesign::AskToSaveFirst() {
  if (!FModified) return true;
  const Integer answer = MessageBox(SSaveWarning, SErrorCaption, kCmdAskSave);
  if (answer == IDYES) return btnSaveClick();
  return answer == IDNO;
}

void TfrmDesign::menFileNewClick() {
  if (!AskToSaveFirst()) return;
  TfrmTableRC dlg(nullptr);
  // Enter takes the size typed, from whichever box it was typed in.
  dlg.GetBtnOK()->SetDefault(true);
  dlg.SetKeyPreview(true);
  dlg.SetOnKeyDown([&dlg](TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    dlg.GetBtnOK()->Click();
  });
  if (dlg.ShowModal() != mrOk) {
    FocusGrid();
    return;
  }
  // The grid takes any count of rows from 0 and 0 to its most columns. A
  // count it would pass over (no number, below 0, too many columns) is
  // refused here, rather than leaving the old table's size as if it were
  // the new one's.
  Integer rows = 0, cols = 0;
  const bool counts =
      TryStrToInt(Trim(dlg.GetEdtRows()->GetText()), rows) && TryStrToInt(Trim(dlg.GetEdtCols()->GetText()), cols);
  if (!counts || rows < 0 || cols < 0 || cols > kCmdMostCols) {
    ReportFailure(Format(SBadTableSize, {kCmdMostCols}));
    return;
  }
  {
    const TDesignUpdateBatch batch(*KelGrid1);
    // A new table is empty even when it has the old table's size: the
    // counts are set through 0, which drops every cell.
    KelGrid1->SetRows(0);
    KelGrid1->SetCols(0);
    KelGrid1->SetRows(rows);
    KelGrid1->SetCols(cols);
  }
  SetModified(FInternalDesign);
  SetFileName({});
  KelGrid1->SetRow(0);
  KelGrid1->SetCol(0);
  GridRefresh();
  FocusGrid();
}

bool TfrmDesign::btnOpenClick() {
  if (!AskToSaveFirst()) return false;
  if (!OpenGrid->Execute()) {
    FocusGrid();
    return false;
  }
  return OpenGridFile(OpenGrid->GetFileName());
}

bool TfrmDesign::OpenGridFile(const WideString& Path) {
  try {
    KelGrid1->LoadFromFile(Path);
  } catch (const std::exception& e) {
    // The grid keeps what it had, and so do the name and the flag.
    ReportFailure(Format(SCannotOpenFile, {Path, CmdReason(e)}));
    return false;
  }
  SetFileName(Path);
  // A live grid counts as changed after a load; a designed file does not.
  SetModified(FInternalDesign);
  GridRefresh();
  if (KelGrid1->GetRows() > 0 && KelGrid1->GetCols() > 0) {
    KelGrid1->SetRow(0);
    KelGrid1->SetCol(0);
  }
  FocusGrid();
  return true;
}

bool TfrmDesign::btnSaveClick() {
  if (FFileName.empty()) return menSaveASClick();
  return SaveGridTo(FFileName);
}

bool TfrmDesign::SaveGridTo(const WideString& Path) {
  try {
    // The grid writes a temporary file beside the target and renames it
    // over it, so a failed save keeps the old file.
    KelGrid1->SaveToFile(Path, true);
  } catch (const std::exception& e) {
    ReportFailure(Format(SCannotSaveFile, {Path, CmdReason(e)}));
    return false;
  }
  SetFileName(Path);
  if (!FInternalDesign) SetModified(false);
  return true;
}

bool TfrmDesign::menSaveASClick() {
  SaveGrid->SetFileName(FFileName);
  if (!SaveGrid->Execute()) {
    FocusGrid();
    return false;
  }
  String path = SaveGrid->GetFileName();
  if (path.empty()) {
    FocusGrid();
    return false;
  }
  // The extension goes on a path without any dot or ending in one (then
  // behind that dot). The whole path is looked at: a dot in a folder's name
  // counts, so a name typed under such a folder is saved as typed.
  if (path.find(u'.') == String::npos || path.back() == u'.') path += u".kld";
  if (FileExists(path) && MessageBox(Format(SFileAlreadyExist, {path}), SErrorCaption, kCmdAskOverwrite) != IDYES)
    return false;
  const bool saved = SaveGridTo(path);
  FocusGrid();
  return saved;
}

void TfrmDesign::btnImportClick() {
  // The imported sheet replaces the work, so changed work is offered for
  // saving first, as New and Open do.
  if (!AskToSaveFirst()) return;
  if (!ImportDialog->Execute()) {
    FocusGrid();
    return;
  }
  const String path = ImportDialog->GetFileName();
  if (KelGrid1->GetEditorMode()) KelGrid1->HideEditor();
  try {
    const TCmdProgress progress(KelGrid1, ProgressBar, this);
    ImportWorkbook(*KelGrid1, path, TImportArea{});
  } catch (const std::exception& e) {
    // The grid is as it was: nothing to mark.
    ReportFailure(Format(SCannotImportFile, {path, CmdReason(e)}));
    return;
  }
  // The imported sheet is the work of the same file: the file name stays,
  // and the work is changed.
  SetModified(true);
  GridRefresh();
  FocusGrid();
}

void TfrmDesign::btnExportClick() {
  if (!ExportDialog->Execute()) {
    FocusGrid();
    return;
  }
  String path = ExportDialog->GetFileName();
  if (path.empty()) {
    FocusGrid();
    return;
  }
  if (!CmdEndsWithNoCase(path, u".xlsx")) path += u".xlsx";
  if (FileExists(path) && MessageBox(Format(SFileAlreadyExist, {path}), SErrorCaption, kCmdAskOverwrite) != IDYES)
    return;
  bool written = false;
  {
    const TCmdProgress progress(KelGrid1, ProgressBar, this);
    written = KelGrid1->ExportToExcel(path);
  }
  if (!written) ReportFailure(Format(SCannotCreateFile, {path}));
  FocusGrid();
}

}  // namespace kelbox

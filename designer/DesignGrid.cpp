// The designer form's frame: creation, showing, the modal loop, the change
// prompts of OK, Exit and closing, and the inspector window's commands.
#include "designer/DesignGrid.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/AboutForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Messages.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Builds the designer form, shows it and settles what becomes of the work when it closes.
// FormCreate makes the grid first, then the printing object, dialogs, bars and inspector that
// serve it, and wires the commands near the end. DoShow queues CMLogin, which opens the inspector
// and fills its pages once the window is up. SetModified and SetFileName keep the title in step
// with the state. OK and Exit settle changed work themselves and raise FmanualClose, so that
// DoClose does not ask again. In internal design the work is handed over through FOnApply;
// otherwise it is saved to a file.
constexpr Integer kMenuBarHeight = 24, kPanel4Height = 58, kToolBarHeight = 29;
// Yes, No and Cancel with the information icon.
constexpr Integer kAskYesNoCancel = 0x43;

// Puts a form's window in front of the others and makes it the active one,
// where the form's own BringToFront only orders controls within a parent.
void BringToForeground(TWinControl* Form) {
  // A form without a window yet has nothing to raise, so the call then does nothing.
  QWidget* w = Form->HandleAllocated() ? GetWindowWidget(Form->GetHandle()) : nullptr;
  if (!w) return;
  w->window()->raise();
  w->window()->activateWindow();
}

}  // namespace

TfrmDesign::TfrmDesign(TComponent* AOwner) : TForm(AOwner) { FormCreate(); }

TfrmDesign::~TfrmDesign() {
  // The inspector window goes first: it keeps its place as it goes, and its
  // window must not outlive the designer's.
  delete frmInspForm;
  // Code that runs during the rest of the teardown tests this pointer, so it must not keep
  // pointing at the deleted window.
  frmInspForm = nullptr;
  // The queued CMLogin is tied to this object, so deleting it also drops a call that has not run
  // yet.
  delete FLoginContext;
}

void TfrmDesign::FormCreate() {
  FFileName.clear();
  FModified = false;
  FmanualClose = false;
  SetKeyPreview(true);
  TFont* f = GetFont();
  f->SetName(SDesignFormFontName);
  f->SetSize(StrToIntDef(SDesignFormFontSize, 8));
  f->SetCharset(String(SDesignFormFontName) == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
  if (Screen) SetBounds(0, 0, Screen->GetWidth(), Screen->GetHeight());

  GridPopupMenu = new TPopupMenu(this);
  // The grid comes before the printing object, the bars and the inspector because they work on it.
  KelGrid1 = new TKelGrid(this);
  KelGrid1->SetParent(this);
  KelGrid1->SetPopupMenu(GridPopupMenu);
  // Each move to another cell comes back through this event, which is how the inspector pages
  // follow the grid.
  KelGrid1->SetOnAfterEnterCell(
      [this](TObject* Sender, Integer Row, Integer Col) { KelGrid1AfterSelectCell(Sender, Row, Col); });
  KelGrid1->SetOnFiltered([this](TObject* Sender) { OnFilteredEvent(Sender); });

  FKelPrint = new TKelPrint(this);
  FKelPrint->SetKelGrid(KelGrid1);

  FontDialog = new TKelFontDialog(this);
  ExportDialog = new TKelSaveDialog(this);
  ImportDialog = new TKelOpenDialog(this);
  SaveGrid = new TKelSaveDialog(this);
  OpenGrid = new TKelOpenDialog(this);

  BuildMenus();
  BuildToolBars();
  BuildFormatStrip();

  ShowWorkInTitle();
  SaveGrid->SetTitle(SSaveHint);
  OpenGrid->SetTitle(SOpenHint);
  ImportDialog->SetTitle(SImportHint);
  ExportDialog->SetTitle(SExportHint);
  SaveGrid->SetFilter(SGridFileFilter);
  // The open dialog also offers all files; the bar joins the two filters into one list.
  OpenGrid->SetFilter(String(SGridFileFilter) + u"|" + SAllFilesFilter);
  ImportDialog->SetFilter(SWorkbookFilter);
  ExportDialog->SetFilter(SWorkbookFilter);

  {
    const TFlagGuard quiet(TextChanging, false);
    BuildChoiceLists();
  }
  BuildInspector();
  // Wiring finds actions by name, so it has to follow the building of the menus and bars.
  WireCommands();
  InitPopupMenu();
  // Everything to be placed exists only now; LayoutControls returns early while the grid or Panel4
  // is still missing.
  LayoutControls();
}

void TfrmDesign::BuildInspector() {
  frmInspForm = new TfrmInspForm(this, GetHandle());
  frmInspForm->SetOnTabChange([this](TObject*) { OnTabChange(); });
  frmInspForm->SetOnFormHide([this](TObject*) { InspectorFormHide(); });
  frmInspForm->SetOnShow([this](TObject*) { ShareShortcuts(); });
  // The inspector starts near the right edge, below the bars. With a client width of 1280 its left
  // is 1280 - 235 - 50 = 995 and its top is 29 * 2 + 50 = 108.
  frmInspForm->SetBounds(GetClientWidth() - 235 - 50, kToolBarHeight * 2 + 50, 235, 370);
  frmInspForm->SetCaption(SInspectorCaption);
  // Updating stays raised until all four pages are set up and filled, so these writes are not
  // taken for the user's edits.
  const TFlagGuard writing(Updating);
  for (TInspector* page : {frmInspForm->GetCellInspector(), frmInspForm->GetColumnInspector(),
                           frmInspForm->GetGridInspector(), frmInspForm->GetReportInspector()}) {
    // Each page is emptied and set up between BeginUpdate and EndUpdate; the Build calls below
    // fill it afterwards.
    page->BeginUpdate();
    page->SetHideProperties(false);
    page->ClearProperties();
    page->SetOnGetObjects([this](TStrings* Strings) { OnGetObj(Strings); });
    page->SetSplitterPos(110);
    page->SetItemIndex(0);
    page->EndUpdate();
    page->Grow();
  }
  BuildCellPage();
  BuildColumnPage();
  BuildGridPage();
  BuildReportPage();
}

void TfrmDesign::SetInternalDesign(Boolean Value) {
  // The OK items are shown only in internal design, where there is something to apply the work to.
  // SyncBars then carries the new visibility to the bars.
  FInternalDesign = Value;
  for (const char16_t* name : {u"menOK", u"menLineOK", u"btnOK", u"btnLineOK"})
    if (TDesignAction* a = FindAction(name)) a->SetVisible(Value);
  SyncBars();
}

void TfrmDesign::SyncBars() {
  // A bar that has not been built is skipped.
  for (TDesignToolBar* bar : {ToolBar1, ToolBar2, FFormatBar})
    if (bar) bar->Sync();
  if (FMenuBar) FMenuBar->Sync();
}

void TfrmDesign::Resize() {
  TForm::Resize();
  LayoutControls();
}

void TfrmDesign::LayoutControls() {
  // A resize can arrive while FormCreate is still building the form, before these controls exist.
  if (!KelGrid1 || !Panel4) return;
  const TRect r = GetClientRect();
  const Integer w = r.Width();
  FMenuBar->SetBounds(0, 0, w, kMenuBarHeight);
  Panel4->SetBounds(0, kMenuBarHeight, w, kPanel4Height);
  // ToolBar2 fills the upper of two rows of 29, which together make the panel's 58. In the lower
  // row ToolBar1, Panel3 and Panel2 stand side by side, starting at 0, 210 and 642.
  ToolBar2->SetBounds(0, 0, w, kToolBarHeight);
  ToolBar1->SetBounds(0, kToolBarHeight, 210, kToolBarHeight);
  Panel3->SetBounds(ToolBar1->GetWidth(), kToolBarHeight, 432, kToolBarHeight);
  Panel2->SetBounds(Panel3->GetLeft() + Panel3->GetWidth(), kToolBarHeight, Panel2->GetWidth(), kToolBarHeight);
  const Integer top = kMenuBarHeight + kPanel4Height;
  // The grid takes what is left below 24 + 58 = 82. A client height of 600 gives it 518, and one
  // under 82 gives 0 instead of a negative height.
  KelGrid1->SetBounds(0, top, w, std::max(0, r.Height() - top));
}

// ---- showing and the modal loop

Integer TfrmDesign::ShowModal() {
  if (GetVisible() || !GetEnabled() || (GetFormState() & fsModal))
    throw EInvalidOperation(u"Cannot make a visible window modal");
  // A window holding the mouse lets go before the designer takes over.
  if (HWND captured = GetCapture()) SendMessage(captured, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  if (Screen) SetBounds(0, 0, Screen->GetWidth(), Screen->GetHeight());
  // The active form is noted before the modal loop so that it can come back to the front
  // afterwards.
  TCustomForm* const active = Screen ? Screen->GetActiveForm() : nullptr;
  Integer result = mrCancel;
  try {
    result = TForm::ShowModal();
  } catch (...) {
    // The inspector is a window of its own and would stay on the screen, so it is hidden on the
    // failing path too before the exception goes on.
    if (frmInspForm && frmInspForm->GetVisible()) frmInspForm->Hide();
    throw;
  }
  if (frmInspForm && frmInspForm->GetVisible()) frmInspForm->Hide();
  // The noted form may have been destroyed during the loop. Its pointer is looked up in Screen's
  // list before anything is called on it.
  if (active && active != this && Screen && Screen->IndexOfForm(active) >= 0 && active->GetVisible())
    active->BringToFront();
  return result;
}

void TfrmDesign::DoShow() {
  TForm::DoShow();
  // Only the maximized bit is added; the other window states stay as they were.
  if (QWidget* client = HandleAllocated() ? GetWindowWidget(GetHandle()) : nullptr)
    client->window()->setWindowState(client->window()->windowState() | Qt::WindowMaximized);
  FocusGrid();
  UpdateGridProperty();
  // Whatever filled the grid before the showing does not count as a change by the user.
  SetModified(false);
  Invalidate();
  // The rest waits until the window is up: queued once per showing, and
  // dropped with the form if it goes first.
  delete FLoginContext;
  FLoginContext = new QObject();
  QTimer::singleShot(0, FLoginContext, [this] { CMLogin(); });
}

void TfrmDesign::CMLogin() {
  // Pending events are handled first, so that the window gets painted. They may also close the
  // form, which is why visibility is tested after them.
  QCoreApplication::processEvents();
  if (!GetVisible()) return;
  frmInspForm->Show();
  // Showing the inspector can take the activation, so the designer is brought back to the front.
  BringToForeground(this);
  menInspector->SetChecked(true);
  SyncBars();
  frmInspForm->Refresh();
  QCoreApplication::processEvents();
  FKelPrint->SettingPrinter();
  UpdateReportProperty();
  // An empty grid has no cell (0, 0) to move to.
  if (KelGrid1->GetRows() > 0 && KelGrid1->GetCols() > 0) {
    KelGrid1->SetRow(0);
    KelGrid1->SetCol(0);
  }
  // The pages are filled even when (0, 0) was current already and no move
  // announced itself.
  KelGrid1AfterSelectCell(KelGrid1, KelGrid1->GetRealRow(), KelGrid1->GetRealCol());
}

void TfrmDesign::FocusGrid() {
  // A hidden or disabled grid cannot take the focus, so it is asked first.
  if (KelGrid1->CanFocus()) KelGrid1->SetFocus();
  KelGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

// ---- the shared helpers

Integer TfrmDesign::MessageBox(const String& Text, const String& Caption, Integer Flags) {
  UINT flags = static_cast<UINT>(Flags);
  if (Application->UseRightToLeftReading()) flags |= MB_RTLREADING;
  const Integer answer = Application->MessageBox(Text, Caption, flags);
  // Every box shown through this method ends with the focus back in the grid, whatever the answer.
  FocusGrid();
  return answer;
}

void TfrmDesign::SetModifiedTrue() {
  // Without a current cell the call does nothing; commands that work without one call SetModified
  // directly.
  if (KelGrid1->GetRealRow() >= 0 && KelGrid1->GetRealCol() >= 0) SetModified(true);
}

void TfrmDesign::OnFilteredEvent(TObject*) { SetModified(true); }

void TfrmDesign::SetModified(Boolean Value) {
  // An unchanged flag leaves the title alone, so repeated edits do not rewrite it.
  if (FModified == Value) return;
  FModified = Value;
  ShowWorkInTitle();
}

void TfrmDesign::SetFileName(const WideString& Value) {
  FFileName = Value;
  ShowWorkInTitle();
}

void TfrmDesign::ShowWorkInTitle() {
  String title = SDesignFormCaption;
  // Unnamed, unchanged work shows the bare caption. Changed work with a name shows a star, the
  // caption, a dash and the file name.
  if (!FFileName.empty()) title += u" - " + FFileName;
  SetCaption(FModified ? u"*" + title : title);
}

// ---- OK, Exit and closing

bool TfrmDesign::ApplyWork() {
  // Outside internal design, or with no handler set, there is nothing to apply and that counts as
  // success.
  if (!FInternalDesign || !FOnApply) return true;
  String reason;
  // The handler returns false to refuse and puts its reason in the string, which is then shown to
  // the user.
  if (FOnApply(reason)) return true;
  MessageBox(Format(SCannotApplyWork, {reason}), SErrorCaption, MB_ICONINFORMATION);
  return false;
}

bool TfrmDesign::AskToKeepWork(TModalResult& Result) {
  // Result is set only when the method returns true. Cancel returns false and leaves it as the
  // caller had it.
  const Integer answer = MessageBox(FInternalDesign ? SApplyWarning : SSaveWarning, SErrorCaption, kAskYesNoCancel);
  if (answer == IDYES) {
    // Work the user asked to keep is kept: a save or an apply that did not
    // happen keeps the designer open instead of ending as if it had.
    if (FInternalDesign ? !ApplyWork() : !btnSaveClick()) return false;
    Result = mrOk;
    return true;
  }
  if (answer == IDNO) {
    Result = mrCancel;
    return true;
  }
  return false;
}

void TfrmDesign::btnOKClick() {
  if (KelGrid1->GetEditorMode()) KelGrid1->HideEditor();
  // A refused apply returns before FmanualClose is raised, so the designer stays open and a later
  // close still asks.
  if (!ApplyWork()) return;
  FmanualClose = true;
  SetModalResult(mrOk);
}

void TfrmDesign::btnCancelClick() {
  if (KelGrid1->GetEditorMode()) KelGrid1->HideEditor();
  FmanualClose = true;
  if (!FModified) {
    SetModalResult(mrCancel);
    return;
  }
  TModalResult result = mrNone;
  if (AskToKeepWork(result)) {
    SetModalResult(result);
  } else {
    // The user stays in the designer, so the flag is taken back; otherwise the next close would
    // skip the question.
    FmanualClose = false;
  }
}

void TfrmDesign::DoClose(TCloseAction& Action) {
  if (KelGrid1->GetEditorMode()) KelGrid1->HideEditor();
  // This covers a close that came neither from OK nor from Exit, such as the window's own close
  // button.
  if (!FmanualClose && FModified) {
    const Integer answer = MessageBox(FInternalDesign ? SApplyWarning : SSaveWarning, SErrorCaption, kAskYesNoCancel);
    if (answer == IDYES) {
      if (FInternalDesign ? ApplyWork() : btnSaveClick()) {
        SetModalResult(mrOk);
      } else {
        // caNone keeps the form open after a failed save or apply, just as it does below for
        // Cancel. No falls through and closes without keeping the work.
        Action = caNone;
        return;
      }
    } else if (answer != IDNO) {
      Action = caNone;
      return;
    }
  }
  TForm::DoClose(Action);
  // The base class may still turn the close down through Action, so the inspector is closed only
  // after that is known.
  if (Action != caNone && frmInspForm) frmInspForm->Close();
}

// ---- picture

QImage TfrmDesign::Snapshot() {
  QWidget* host = HandleAllocated() ? GetHostWidget() : nullptr;
  if (!host) return {};
  QWidget* frame = host->window();
  QImage out = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (frmInspForm && frmInspForm->GetVisible() && frmInspForm->HandleAllocated()) {
    QWidget* tool = frmInspForm->GetHostWidget()->window();
    QPainter p(&out);
    // Grabbing the frame does not take in the separate inspector window, so it is drawn on top at
    // its place on the screen. An inspector at (1000, 150) over a frame at (0, 30) lands at (1000,
    // 120).
    p.drawImage(frame->mapFromGlobal(tool->mapToGlobal(QPoint(0, 0))), tool->grab().toImage());
  }
  return out;
}

// ---- about

void TfrmDesign::menAboutClick() {
  const std::unique_ptr<TfrmAbout> about = std::make_unique<TfrmAbout>(nullptr);
  about->ShowModal();
}

// ---- the inspector window

void TfrmDesign::btnShowProClick() {
  if (!frmInspForm->GetVisible()) frmInspForm->Show();
  BringToForeground(frmInspForm);
}

void TfrmDesign::menInspectorClick() {
  // The new check mark decides what happens to the window. Hiding it also runs InspectorFormHide,
  // which clears the same mark again.
  menInspector->SetChecked(!menInspector->GetChecked());
  if (menInspector->GetChecked()) {
    frmInspForm->Show();
    BringToForeground(frmInspForm);
  } else {
    frmInspForm->Hide();
  }
  SyncBars();
}

void TfrmDesign::ShareShortcuts() {
  // A shortcut belongs to the window of its menu; the inspector window
  // takes the menu's entries as its own too (it shows none of them), so
  // Ctrl+S or F11 act whichever of the designer's two windows is active.
  QWidget* host = frmInspForm->HandleAllocated() ? frmInspForm->GetHostWidget() : nullptr;
  // This runs at every showing of the inspector; Qt does not list the same action twice on a
  // widget.
  if (host && FMenuBar) host->window()->addActions(FMenuBar->ShortcutActions());
}

void TfrmDesign::InspectorFormHide() {
  // The window can be hidden by other means than the menu, as ShowModal does, and the check mark
  // has to follow.
  menInspector->SetChecked(false);
  SyncBars();
}

void TfrmDesign::OnTabChange() { UpdateObject(); }

void TfrmDesign::OnGetObj(TStrings* Strings) {
  Strings->Clear();
  Strings->Add(u"Cell");
}

void TfrmDesign::UpdateObject() {
  if (!frmInspForm) return;
  TComboBox* box = frmInspForm->GetObjectBox();
  const Integer row = KelGrid1->GetRealRow(), col = KelGrid1->GetRealCol();
  box->GetItems()->Clear();
  // Without a current cell the box is left empty with no entry chosen.
  if (row < 0 || col < 0) {
    box->SetItemIndex(-1);
    return;
  }
  // For row 2 and column 3 the cell page shows Cells(2,3) and the column page Columns(3). Other
  // pages add no entry, so the index below becomes -1.
  switch (frmInspForm->GetActivePage()) {
    case TfrmInspForm::pgCell: box->GetItems()->Add(u"Cells(" + IntToStr(row) + u"," + IntToStr(col) + u")"); break;
    case TfrmInspForm::pgColumn: box->GetItems()->Add(u"Columns(" + IntToStr(col) + u")"); break;
    default: break;
  }
  box->SetItemIndex(box->GetItems()->GetCount() > 0 ? 0 : -1);
}

}  // namespace kelbox

// The in-place editing lifecycle: which cells may be edited, opening the
// text editor over the current cell and loading it from the cell, the
// live update on each change of its text, the commit when it closes
// (OnSetText, formulas, OnUpdateData, OnAfterEdit) and Cancel.
#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NameList.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/RowKinds.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// Types that open an editor (check boxes and radio buttons toggle instead).
bool EditableType(TCellType T) { return CellKind(T).OpensEditor; }

bool Toggled(TCellType T) { return CellKind(T).Toggles; }

bool IsBlobType(TFieldType T) {
  switch (T) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
  }
}

// A text a one-line box holds; longer ones are edited in the multi-line
// editor.
constexpr size_t kMostOneLineText = 32767;

// A plain text cell (no button, mask or password) whose text is longer
// than a one-line box holds.
bool IsLongPlainText(TCellInfo* Cell) {
  return CellKind(Cell->GetCellType()).Button == TCellButton::None && Cell->GetPasswordChar() == 0 &&
         Cell->GetMask().empty() && Cell->GetText().size() > kMostOneLineText;
}

}  // namespace

// May a position without a cell object be opened? Decided before the
// object is made, so a refusal creates nothing.
static Boolean MayEditEmpty(TCustomKelGrid& G, Integer Row, Integer Col, const TGetReadOnlyEvent& OnGetReadOnly,
                            Boolean Editing) {
  Boolean readOnly = G.DataCellReadOnly(Row, Col) || G.CellIsReadOnly(Row, Col);
  if (OnGetReadOnly) {
    TGetReadOnlyEvent handler = OnGetReadOnly;
    handler(&G, Row, Col, readOnly);
  }
  return !readOnly && Editing && EditableType(G.GetDefaultCellType(Row, Col));
}

// The field a cell edits: the master dataset's, else its column's for a
// body cell of the bound dataset.
TField* TCustomKelGrid::BoundField(Integer Row, Integer Col) const {
  if (TField* f = MasterDBField(Row, Col)) return f;
  if (IsBodyDBCell(Row, Col))
    if (TKelColumn* c = Columns(Col)) return c->GetField();
  return nullptr;
}

void TCustomKelGrid::Edit() {
  if (FEditors.EditorMode() || ErrorRowCol(FView.Row(), FView.Col())) return;
  TCellInfo* cell = PeekCellAt(*this, FView.Row(), FView.Col());
  if (!cell) {
    if (!MayEditEmpty(*this, FView.Row(), FView.Col(), FOnGetReadOnly, FOptions.Contains(kgoEditing))) return;
    cell = EnsureCellAt(*this, FView.Row(), FView.Col());
  }
  if (cell->GetFixCell() && !FPhase.Designing()) return;
  if (!cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
    cell = EnsureCellAt(*this, cell->GetMergeRow(), cell->GetMergeCol());
  if (CellReadOnly(cell) || Toggled(cell->GetCellType())) return;
  RestoreFocus();
  if (CanFocus() && HandleAllocated() && IsWindowEnabled(GetHandle()) && IsWindowVisible(GetHandle())) SetFocus();
  ShowEditor();
}

void TCustomKelGrid::ShowEditor() {
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  if (FKeyFired) {
    // Opened once the key being handled has returned.
    if (HandleAllocated()) PostMessage(GetHandle(), WM_SHOWEDITOR, 0, 0);
    return;
  }
  InternalShowEditor();
}

void TCustomKelGrid::InternalShowEditor(Boolean ToType) {
  if (ErrorRowCol(FView.Row(), FView.Col())) return;
  HideCustomCopyPanel();
  Integer row = GetRealRow(), col = GetRealCol();
  GetRealRowCol(row, col);
  if (ErrorRowCol(row, col)) return;
  TCellInfo* cell = PeekCellAt(*this, row, col);
  if (!cell) {
    if (!MayEditEmpty(*this, row, col, FOnGetReadOnly, FOptions.Contains(kgoEditing))) return;
    cell = EnsureCellAt(*this, row, col);
  }
  // A sheet being designed edits its fixed cells too (its titles).
  if (CellReadOnly(cell) || (cell->GetFixCell() && !FPhase.Designing()) || Toggled(cell->GetCellType())) return;
  // A deferred opening that arrives when typing has opened the editor on
  // this cell already: the text from before the edit must stay the one
  // Esc puts back.
  if (FEditors.EditorMode() && EditorOnCell(ectEdit, row, col, false)) {
    UpdateEdit();
    return;
  }
  FEditors.EnterEditorMode();
  FEditors.RememberBefore(cell->GetText());
  // A bound cell remembers its field's text and puts the field's dataset
  // into edit state (BLOB fields only when they hold text).
  TField* field = BoundField(row, col);
  FEditors.KeepEditText(field ? GetFieldText(field) : WideString());
  if (field) {
    const TFieldType t = field->GetDataType();
    const bool memo = t == ftMemo || t == ftFmtMemo;
    if ((field->GetCanModify() && !IsBlobType(t)) || memo) {
      if (TDataSet* ds = field->GetDataSet()) {
        const auto editing = FPhase.Enter(TLifePhase::psEditChanging);
        ds->Edit();
      }
    }
  }
  // Memo and rich-text cells have multi-line editors; the others the text
  // editor, but for a plain text longer than a one-line box holds: that
  // box's widget lays its whole line out again at every paint (each blink
  // of the caret), while the multi-line editor's keeps its layout. Enter
  // still commits it as it commits the text editor.
  FEditors.UseEditor(CellKind(cell->GetCellType()).Editor);
  if (FEditors.EditType() == ectEdit && !ToType && IsLongPlainText(cell)) FEditors.UseEditor(ectMemo);
  // The rich content from before the edit: the commit compares with it.
  if (FEditors.EditType() == ectRichEdit)
    FEditors.RememberRichBefore([cell](TMemoryStream* Before) { cell->SaveRichTextToStream(Before); });
  {
    const auto showing = FEditors.Showing();
    UpdateEdit();
  }
  FEditors.ClearDirectInput();
  if (OnShowEditor) {
    TGridEvent handler = OnShowEditor;
    handler(this, row, col);
  }
}

void TCustomKelGrid::ShowEditorChar(Char Ch) {
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  // Not deferred even inside a key handler: the character must reach the
  // editor before anything typed after it.
  if (!FEditors.EditorMode()) InternalShowEditor(true);
  if (!FEditors.EditorMode() || (FEditors.EditType() == ectEdit && !FEditors.Edit())) return;
  FEditors.MarkDirectInput();
  Integer row = GetRealRow(), col = GetRealCol();
  GetRealRowCol(row, col);
  TCellInfo* cell = PeekCellAt(*this, row, col);
  if (cell && !cell->GetDirectInput() && CellKind(cell->GetCellType()).Choice == TCellChoice::Text) return;
  // The character replaces the text of the line editor and is added at the
  // end of a memo's or a rich text's.
  TWinControl* ed = nullptr;
  if (FEditors.EditType() == ectMemo) {
    TInplaceMemo* memo = TInplaceMemo::Of(*this);
    memo->Deselect();
    ed = memo;
  } else if (FEditors.EditType() == ectRichEdit) {
    TInplaceRichEdit* rich = TInplaceRichEdit::Of(*this);
    rich->Deselect();
    ed = rich;
  } else {
    FEditors.Edit()->SetText(WideString());
    ed = FEditors.Edit();
  }
  // Sent rather than posted, so that input already queued behind this
  // character (the rest of an input method's phrase, a fast typist's next
  // key) cannot overtake it.
  if (ed->HandleAllocated()) SendMessage(ed->GetHandle(), WM_CHAR, Ch, 1);
  FireCellEvent(FOnChange, WM_GRIDCELLCHANGE, row, col);
}

TObject* TCustomKelGrid::GetInplaceEditor() const { return FEditors.Edit(); }

Boolean TCustomKelGrid::CanEditShow() {
  // The designer's working grid takes typed values and formulas like any
  // sheet; only a form designer's stand-in control never edits.
  if (!FEditors.EditorMode() || HasState(csDesigning) || !HandleAllocated()) return false;
  if (FOptions.Contains(kgoAlwaysShowEditor)) return true;
  // The grid is the active control: it or a window inside it (the editor)
  // has the focus, or its form names it.
  for (HWND h = GetFocus(); h; h = ::kelbox::GetParent(h))
    if (h == GetHandle()) return true;
  return IsActiveControl();
}

void TCustomKelGrid::UpdateEdit() {
  Integer row = FView.Row(), col = FView.Col();
  GetRealRowCol(row, col);
  if (!CanEditShow() || ErrorRowCol(row, col)) return;
  if (FEditors.EditType() == ectMemo) {
    const auto loading = FPhase.Enter(TLifePhase::psLoadText);
    TInplaceMemo::Of(*this)->Open(row, col);
    return;
  }
  if (FEditors.EditType() == ectRichEdit) {
    const auto loading = FPhase.Enter(TLifePhase::psLoadText);
    TInplaceRichEdit::Of(*this)->Open(row, col);
    return;
  }
  // Spin cells have an editor of their own kind: the editor object is
  // swapped when the kind of cell changes.
  {
    const TCellInfo* target = PeekCellAt(*this, row, col);
    const bool spin =
        CellKind(target ? target->GetCellType() : GetDefaultCellType(row, col)).Button == TCellButton::Spin;
    if (FEditors.Edit() && (FEditors.SpinEdit() != nullptr) != spin) {
      HideEdit();
      FEditors.DiscardEdit();
      if (!CanEditShow()) return;
    }
    if (!FEditors.Edit()) {
      TInplaceSpinEditor* spinner = spin ? new TInplaceSpinEditor(this) : nullptr;
      TInplaceEditorList* made = spinner ? spinner : new TInplaceEditorList(this);
      made->SetGrid(this);
      InsertOwnControl(made);
      if (spinner) FEditors.AdoptEdit(spinner);
      else FEditors.AdoptEdit(made);
    }
  }
  TInplaceEditorList* ed = FEditors.Edit();
  bool caretUnderMouse = false;
  if (ed->FRow != row || ed->FCol != col) {
    HideEdit();
    if (!CanEditShow()) return;
    // Everything loaded here (and the window made anew for a new wrap or
    // alignment) is the grid's writing, not the user's.
    const auto loading = FPhase.Enter(TLifePhase::psLoadText);
    TCellInfo* cell = EnsureCellAt(*this, row, col);
    ed->FCol = col;
    ed->FRow = row;
    const TCellType type = cell->GetCellType();
    {
      // A kind that opens this editor takes the style of its button; the
      // spin editor and the kinds that open it only by Ctrl keep theirs.
      const TCellKindTraits& kind = CellKind(type);
      if (kind.OpensEditor && kind.Editor == ectEdit && kind.Button != TCellButton::Spin)
        ed->FEditStyle = EditStyleOf(kind.Button);
    }
    TColor color = EditorBackColor(cell, row, col);
    if (FOnGetCellData && FRenderCaches.TempCellData()) {
      TCellData* cd = FRenderCaches.TempCellData();
      cd->Init();
      TGetCellDataEvent handler = FOnGetCellData;
      handler(this, row, col, cd);
      if (cd->TestSet(cdBackColor)) color = cd->GetBackColor();
    }
    ed->SetColor(color);
    ed->SetMaxLength(cell->GetMaxLength());
    ed->SetText(WideString());
    ed->SetEditMask(cell->GetMask());
    ed->SetPasswordChar(static_cast<Char>(static_cast<uint8_t>(cell->GetPasswordChar())));
    ed->SetCharCase(cell->GetCharCase());
    ed->SetWordWrap(cell->GetWordWrap());
    ed->SetAlignment(cell->GetAlignment());
    ed->FDirectInput = cell->GetDirectInput();
    const Boolean readOnly = CellReadOnly(cell);
    ed->SetReadOnly(readOnly);
    ed->SetEnabled(!readOnly);
    ed->SetFont(cell->PeekFont() ? *cell->GetFont() : *GetFont());
    ed->UpdateContents();
    if (FOptions.Contains(kgoSelAllOnEdit)) {
      ed->SelectAll();
    } else if (ed->IsMasked()) {
      ed->SetSelStart(0);
    } else if (!cell->GetWordWrap() && !cell->GetVerticalText() && !cell->GetAutoHeight()) {
      caretUnderMouse = true;
    } else {
      ed->SetSelStart(static_cast<Integer>(ed->GetText().size()));
    }
    const Integer left = cell->GetTextLMargin(), right = cell->GetTextRMargin();
    ed->FLeftMargin = left - 3;
    ed->FRightMargin = right - 4;
    SendMessage(ed->GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
  }
  if (!CanEditShow()) return;
  {
    const auto loading = FPhase.Enter(TLifePhase::psLoadText);
    ed->Move(CellEditRect(col, row));
  }
  if (caretUnderMouse) {
    TPoint p;
    GetCursorPos(&p);
    ::kelbox::ScreenToClient(ed->GetHandle(), &p);
    LRESULT r =
        SendMessage(ed->GetHandle(), EM_CHARFROMPOS, 0,
                    MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.X)), static_cast<WORD>(static_cast<SHORT>(p.Y))));
    ed->SetSelStart(LOWORD(r));
  }
}

void TCustomKelGrid::HideEdit() {
  if (FEditors.EditType() == ectRichEdit && FEditors.RichEdit()) {
    TInplaceRichEdit* rich = TInplaceRichEdit::Of(*this);
    if (!rich->GetCancelled()) UpdateText();
    rich->Close();
    return;
  }
  if (FEditors.EditType() == ectMemo && FEditors.MemoEdit()) {
    UpdateText();
    TInplaceMemo::Of(*this)->Close();
    return;
  }
  if (!FEditors.Edit()) return;
  TInplaceEditor* ed = FEditors.Edit();
  UpdateText();
  ed->FRow = ed->FCol = -1;
  if (!ed->HandleAllocated()) return;
  const bool hadFocus = GetFocus() == ed->GetHandle();
  ShowWindow(ed->GetHandle(), SW_HIDE);
  // A hidden window keeps no focus: the keys go back to the grid.
  if (hadFocus && HandleAllocated() && IsWindowVisible(GetHandle())) ::kelbox::SetFocus(GetHandle());
}

void TCustomKelGrid::HideEditor() {
  if (!FEditors.EditorMode()) return;
  FEditors.LeaveEditorMode();
  {
    const auto hiding = FEditors.Hiding();
    HideEdit();
    UpdateControlPos();
    FEditors.ForgetTexts();
  }
  if (FOptions.Contains(kgoRowSelect)) SelectRow();
  else DrawFocusRect();
  DrawSelectionFocusRect();
  if (HandleAllocated()) DrawPagesLine(GetCanvas());
  // What floats over the cell the editor covered shows again at once.
  UpdateOle();
  UpdateUserControl();
  UpdateChart();
}

void TCustomKelGrid::UpdateText() {
  if (FEditors.EditType() == ectRichEdit && FEditors.RichEdit()) {
    // The rich text goes into the cell only here, at the commit.
    TInplaceRichEdit* rich = TInplaceRichEdit::Of(*this);
    const Integer row = rich->GetRow(), col = rich->GetCol();
    if (row == -1 || col == -1 || rich->GetCancelled()) return;
    ClearRowCaled(row);
    SetRichEditText(col, row);
    return;
  }
  if (FEditors.EditType() == ectMemo && FEditors.MemoEdit()) {
    TInplaceMemo* memo = TInplaceMemo::Of(*this);
    if (memo->FRow == -1 || memo->FCol == -1) return;
    ClearRowCaled(memo->FRow);
    SetEditText(memo->FCol, memo->FRow, memo->GetText(), false);
    return;
  }
  if (!FEditors.Edit()) return;
  TInplaceEditor* ed = FEditors.Edit();
  if (ed->FRow == -1 || ed->FCol == -1) return;
  ClearRowCaled(ed->FRow);
  SetEditText(ed->FCol, ed->FRow, ed->GetText(), false);
}

TColor TCustomKelGrid::EditorBackColor(TCellInfo* Cell, Integer ARow, Integer ACol) {
  TColor color = Cell->GetBackColor();
  if (FOnDrawCellColor &&
      (ARow >= static_cast<Integer>(FSheet.RowRecords().size()) || RowKindTraits(FSheet.RowRecords()[ARow]).Data)) {
    TDrawCellColorEvent handler = FOnDrawCellColor;
    handler(this, ARow, ACol, color);
  }
  return color;
}

void TCustomKelGrid::SetRichEditText(Integer ACol, Integer ARow) {
  if (ErrorRowCol(ARow, ACol) || FEditors.ShowingEdit() || !FEditors.RichEdit()) return;
  TInplaceRichEdit* rich = FEditors.RichEdit();
  TCellInfo* cell = EnsureCellAt(*this, ARow, ACol);
  const Boolean changing = FPhase.Changing();
  // The rich content goes into the cell (and a bound BLOB field) only at
  // the commit; rich text is no formula and no text for OnSetText.
  if (!changing && !CellReadOnly(cell)) rich->StoreInCell();
  if (changing) {
    FireCellEvent(FOnChange, WM_GRIDCELLCHANGE, ARow, ACol);
    return;
  }
  if (HandleAllocated()) UpdateRoundCell(GetCanvas(), ARow, ACol);
  TMemoryStream* now = cell->GetRichStream();
  TMemoryStream* before = FEditors.RichBefore();
  if ((now == nullptr || now->GetSize() == 0) && (before == nullptr || before->GetSize() == 0)) return;
  // The texts decide: the bytes of the same content differ from one
  // writing to the next (the font table follows the editor's own font).
  auto plain = [this](TMemoryStream* Stream) {
    if (Stream == nullptr || Stream->GetSize() == 0) return String();
    TRichLease rich(GetRichEdt(FRenderCaches.TempRichList().get(), TRenderCaches::MeasurePoolSize));
    Stream->SetPosition(0);
    rich->GetLines()->LoadFromStream(Stream);
    Stream->SetPosition(0);
    return rich->GetText();
  };
  if (plain(now) == plain(before)) return;
  FireCellEvent(FOnUpdateData, WM_GRIDUPDATEDATA, ARow, ACol);
  FireCellEvent(OnAfterEdit, WM_GRIDAFTEREDIT, ARow, ACol);
}

void TCustomKelGrid::Cancel() {
  if (!FEditors.EditorMode()) return;
  if (FEditors.EditType() == ectRichEdit && FEditors.RichEdit()) TInplaceRichEdit::Of(*this)->Cancel();
  else if (FEditors.EditType() == ectMemo && FEditors.MemoEdit())
    TInplaceMemo::Of(*this)->SetText(FEditors.BeforeText());
  else if (FEditors.Edit()) FEditors.Edit()->SetText(FEditors.BeforeText());
  HideEditor();
}

WideString TCustomKelGrid::GetEditText(TCellInfo* ACell, const WideString& AText) {
  WideString result = AText;
  const Integer row = ACell ? ACell->GetRow() : FView.Row(), col = ACell ? ACell->GetCol() : FView.Col();
  if (OnGetText) {
    TTextEvent handler = OnGetText;
    handler(this, row, col, result);
  }
  if (ACell) DeleteThousandSept(ACell, result);
  if (OnEditText) {
    TTextEvent handler = OnEditText;
    handler(this, row, col, result);
  }
  return result;
}

void TCustomKelGrid::SetEditText(Integer ACol, Integer ARow, const WideString& Value, Boolean WriteField) {
  if (ErrorRowCol(ARow, ACol)) return;
  TCellInfo* cell = EnsureCellAt(*this, ARow, ACol);
  WideString value = Value;
  const Boolean readOnly = CellReadOnly(cell);
  // A rich cell bound to a BLOB field has had its rich content written
  // there by the commit: the plain text is neither the field's value nor
  // offered to OnSetText as one.
  const Boolean richBlob = RichBlobBinding(this, ARow, ACol).Field != nullptr;
  if (!readOnly) {
    if (!FPhase.Changing() && OnSetText && !richBlob) {
      TTextEvent handler = OnSetText;
      handler(this, ARow, ACol, value);
    }
    cell->CheckNil();
    cell->FText = value;
    if (ACol == FRanges.SortCol() && value != FEditors.BeforeText()) {
      FRanges.SortCol() = -1;
      InvalidateTopPanel();
    }
  }
  if (!FPhase.Changing() && HandleAllocated()) UpdateRoundCell(GetCanvas(), ARow, ACol);
  // A read-only cell took nothing: no field, formula or edit event follows.
  if (readOnly) return;
  if (FPhase.Changing()) FireCellEvent(FOnChange, WM_GRIDCELLCHANGE, ARow, ACol);
  FEditors.KeepEditText(value);
  // The bound field takes the text when its dataset is being edited.
  if (TField* field = richBlob ? nullptr : BoundField(ARow, ACol);
      field && GetFieldText(field) != value && (!FPhase.Changing() || WriteField)) {
    if (TDataSet* ds = field->GetDataSet(); ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert))
      SetFieldText(field, value);
  }
  if (FPhase.Changing()) return;
  if (value == FEditors.BeforeText() && !IsFormulaText(value)) return;
  if (IsFormulaText(FEditors.BeforeText())) {
    DeleteFormulaCell(cell);
    DeleteFormulaCellList(ARow, ACol, FEditors.BeforeText(), false);
  }
  if (IsFormulaText(value)) {
    AddFormulaCell(cell);
    AddFormulaCellList(ARow, ACol, value);
    cell->EvaluateFormula();
  }
  UpdateFormulaFromCell(ARow, ACol);
  FireCellEvent(FOnUpdateData, WM_GRIDUPDATEDATA, ARow, ACol);
  FireCellEvent(OnAfterEdit, WM_GRIDAFTEREDIT, ARow, ACol);
}

void TCustomKelGrid::WMCommand(TWMCommand& Message) {
  TCustomControl::WMCommand(Message);
  if (FPhase.Destroying() || HasState(csDestroying) || FPhase.LoadText()) return;
  if (TInplaceRichEdit* rich = FEditors.RichEdit();
      rich && Message.NotifyCode() == EN_CHANGE && FEditors.EditType() == ectRichEdit) {
    if (rich->HandleAllocated() && Message.Ctl() == rich->GetHandle() && rich->Visible()) {
      const auto changing = FPhase.Enter(TLifePhase::psChanging);
      UpdateText();
      return;
    }
  }
  if (FEditors.MemoEdit() && Message.NotifyCode() == EN_CHANGE) {
    TInplaceMemo* memo = TInplaceMemo::Of(*this);
    if (memo->HandleAllocated() && Message.Ctl() == memo->GetHandle() && memo->Visible()) {
      const auto changing = FPhase.Enter(TLifePhase::psChanging);
      UpdateText();
      return;
    }
  }
  if (!FEditors.Edit()) return;
  TInplaceEditor* ed = FEditors.Edit();
  if (Message.NotifyCode() != EN_CHANGE || !ed->HandleAllocated() || Message.Ctl() != ed->GetHandle() ||
      !IsWindowVisible(ed->GetHandle()))
    return;
  const auto changing = FPhase.Enter(TLifePhase::psChanging);
  UpdateText();
}

// ---- keeping an open editor in step with its cell

Boolean TCustomKelGrid::EditorOnCell(TEditControlType Kind, Integer Row, Integer Col, Boolean MustBeVisible) const {
  if (Kind == ectRichEdit) {
    TInplaceRichEdit* rich = FEditors.RichEdit();
    return rich && rich->GetRow() == Row && rich->GetCol() == Col && (!MustBeVisible || rich->Visible());
  }
  if (TInplaceMemo* memo = FEditors.MemoEdit(); Kind == ectMemo && memo) {
    return memo->GetEditRow() == Row && memo->GetEditCol() == Col && (!MustBeVisible || memo->Visible());
  }
  if (Kind != ectEdit || !FEditors.Edit()) return false;
  TInplaceEditor* ed = FEditors.Edit();
  return ed->FRow == Row && ed->FCol == Col && (!MustBeVisible || ed->Visible());
}

String TCustomKelGrid::GetEditorText(TEditControlType Kind) const {
  if (Kind == ectMemo) return FEditors.MemoEdit() ? FEditors.MemoEdit()->GetText() : String();
  if (Kind == ectRichEdit) {
    TInplaceRichEdit* rich = FEditors.RichEdit();
    return rich ? rich->GetText() : String();
  }
  return Kind == ectEdit && FEditors.Edit() ? FEditors.Edit()->GetText() : String();
}

void TCustomKelGrid::SetEditorText(TEditControlType Kind, const String& Text) {
  if (Kind == ectRichEdit) {
    if (TInplaceRichEdit* rich = FEditors.RichEdit()) rich->SetText(Text);
    return;
  }
  if (Kind == ectMemo && FEditors.MemoEdit()) {
    const auto loading = FPhase.Enter(TLifePhase::psLoadText);
    FEditors.MemoEdit()->SetText(Text);
    return;
  }
  if (Kind != ectEdit || !FEditors.Edit()) return;
  const auto loading = FPhase.Enter(TLifePhase::psLoadText);
  FEditors.Edit()->SetText(Text);
}

void TCustomKelGrid::SetEditorColor(TEditControlType Kind, TColor Value) {
  if (Kind == ectEdit && FEditors.Edit()) FEditors.Edit()->SetColor(Value);
  if (Kind == ectMemo && FEditors.MemoEdit()) TInplaceMemo::Of(*this)->SetColor(Value);
  if (Kind == ectRichEdit && FEditors.RichEdit()) TInplaceRichEdit::Of(*this)->SetColor(Value);
}

void TCustomKelGrid::SetEditorWordWrap(TEditControlType Kind, Boolean Value) {
  if (Kind == ectMemo && FEditors.MemoEdit()) TInplaceMemo::Of(*this)->SetWordWrap(Value);
  if (Kind == ectRichEdit && FEditors.RichEdit()) TInplaceRichEdit::Of(*this)->SetWordWrap(Value);
  if (Kind != ectEdit || !FEditors.Edit()) return;
  const auto loading = FPhase.Enter(TLifePhase::psLoadText);
  FEditors.Edit()->SetWordWrap(Value);
}

void TCustomKelGrid::SetEditorMaxLength(TEditControlType Kind, Integer Value) {
  if (Kind == ectEdit && FEditors.Edit()) FEditors.Edit()->SetMaxLength(Value);
  if (Kind == ectMemo && FEditors.MemoEdit()) TInplaceMemo::Of(*this)->SetMaxLength(Value);
}

void TCustomKelGrid::SetEditorPasswordChar(AnsiChar Value) {
  if (!FEditors.Edit()) return;
  const auto loading = FPhase.Enter(TLifePhase::psLoadText);
  FEditors.Edit()->SetPasswordChar(static_cast<Char>(static_cast<uint8_t>(Value)));
}

void TCustomKelGrid::SetEditorEditMask(const String& Value) {
  if (!FEditors.Edit()) return;
  const auto loading = FPhase.Enter(TLifePhase::psLoadText);
  FEditors.Edit()->SetEditMask(Value);
}

void TCustomKelGrid::UpdateEditorPos(const TRect& R) {
  if (FEditors.Edit() && FEditors.Edit()->Visible()) FEditors.Edit()->UpdatePos(R);
  // The multi-line editors follow their cell as the line editor does.
  TWinControl* multi = FEditors.EditType() == ectMemo       ? static_cast<TWinControl*>(FEditors.MemoEdit())
                       : FEditors.EditType() == ectRichEdit ? static_cast<TWinControl*>(FEditors.RichEdit())
                                                            : nullptr;
  if (multi == nullptr || !multi->HandleAllocated() || !IsWindowVisible(multi->GetHandle())) return;
  if (InplaceEditorAt(multi, this, R)) return;
  SetWindowPos(multi->GetHandle(), HWND_TOP(), R.Left, R.Top, R.Width(), R.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

TRect TCustomKelGrid::CellEditRect(Integer ACol, Integer ARow) {
  if (ErrorRowCol(ARow, ACol)) return TRect{};
  TRect r = CellRect(ARow, ACol);
  r.Left = std::max(r.Left, 0) + 1;
  r.Top = std::max(r.Top, 0) + 1;
  return r;
}

}  // namespace kelbox

namespace kelbox {

Boolean TCustomKelGrid::EditorClipboardAction(TEditorClipAction Action) {
  if (!FEditors.EditorMode()) return false;
  // The editor that is open: the memo or the rich-text editor of a cell of
  // that kind, else the line editor.
  TWinControl* editor = FEditors.Edit();
  if (FEditors.EditType() == ectMemo) editor = TInplaceMemo::Of(*this);
  else if (FEditors.EditType() == ectRichEdit) editor = TInplaceRichEdit::Of(*this);
  if (editor == nullptr || !editor->HandleAllocated()) return false;
  // The editor's own messages: its paste keeps the value-type filter.
  const UINT msg = Action == ecaCopy ? WM_COPY : Action == ecaCut ? WM_CUT : WM_PASTE;
  SendMessage(editor->GetHandle(), msg, 0, 0);
  return true;
}

}  // namespace kelbox

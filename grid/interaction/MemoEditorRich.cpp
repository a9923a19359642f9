// The rich-text cell editor: loaded from the bound BLOB field, the cell's
// rich text or its plain text, shown at the grid's line spacing, committed into the cell's rich text when it closes,
// keys for the grid and for character formats taken before the text widget sees them.
#include <QEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QTextEdit>

#include "grid/cellmodel/CellBinding.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridRich.h"
#include "platform/data/FieldKinds.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

class TRichKeyFilter : public QObject {
 public:
  explicit TRichKeyFilter(TInplaceRichEdit* Owner) : FOwner(Owner) {}
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() != QEvent::KeyPress && E->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(E);
    if (E->type() == QEvent::ShortcutOverride) {
      // The text widget would take these as its own shortcuts.
      if ((k->modifiers() & Qt::ControlModifier) &&
          (k->key() == Qt::Key_B || k->key() == Qt::Key_I || k->key() == Qt::Key_U))
        E->accept();
      return false;
    }
    return FOwner->HandleKey(k->key(), static_cast<int>(k->modifiers()));
  }

 private:
  TInplaceRichEdit* FOwner;
};

TInplaceRichEdit::TInplaceRichEdit(TComponent* AOwner) : TBaseRichEdit(AOwner) {}

TInplaceRichEdit::~TInplaceRichEdit() {
  if (FFilter)
    if (QTextEdit* w = GetEditorWidget()) w->removeEventFilter(FFilter.get());
}

TInplaceRichEdit* TInplaceRichEdit::Of(TCustomKelGrid& Grid) {
  if (!Grid.FRichEdit) {
    auto* rich = new TInplaceRichEdit(&Grid);
    rich->SetGrid(&Grid);
    rich->FTabStop = false;
    Grid.InsertOwnControl(rich);
    rich->SetVisible(false);
    Grid.FRichEdit = rich;
  }
  return static_cast<TInplaceRichEdit*>(Grid.FRichEdit);
}

Boolean TInplaceRichEdit::Visible() { return HandleAllocated() && IsWindowVisible(GetHandle()); }

void TInplaceRichEdit::Open(Integer Row, Integer Col) {
  TCustomKelGrid* grid = GetGrid();
  if (!grid || grid->ErrorRowCol(Row, Col)) return;
  if (FRow != Row || FCol != Col) {
    TCellInfo* cell = EnsureCellAt(*grid, Row, Col);
    FRow = FCol = -1;
    FCancelled = false;
    SetColor(cell->GetBackColor());
    SetFont(cell->PeekFont() ? *cell->GetFont() : *grid->GetFont());
    HandleNeeded();
    // A cell bound to a BLOB field opens on the field's rich text; a cell
    // without rich text opens on its plain text. The cell itself changes
    // only when the editor commits.
    TMemoryStream* stream = cell->GetRichStream();
    if (!LoadBoundBlob(*grid, Row, Col)) {
      if (stream && stream->GetSize() > 0) cell->InternalSaveRichTextToRich(this);
      else SetText(cell->GetText());
    }
    SetSelection(GetTextLength(), GetTextLength());
    FRow = Row;
    FCol = Col;
  }
  const TRect r = grid->CellEditRect(Row, Col);
  if (r.IsEmpty()) return;
  // The grid's line spacing holds for every paragraph of the text being
  // edited, as it does for the cells it paints.
  {
    const Integer start = GetSelStart(), length = GetSelLength();
    SelectAll();
    SetRichEditLineSpacing(this, grid->GetLineSpace());
    SetSelStart(start);
    SetSelLength(length);
  }
  HWND h = GetHandle();
  SetWindowPos(h, HWND_TOP(), r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW);
  FVisible = true;
  // The text widget may have been made before this editor was complete
  // (or made again since): the key filter goes on the present one.
  if (!FFilter) FFilter = std::make_unique<TRichKeyFilter>(this);
  if (QTextEdit* w = GetEditorWidget()) {
    w->installEventFilter(FFilter.get());
    w->setFocus(Qt::OtherFocusReason);
  }
  ::kelbox::SetFocus(h);
}

Boolean TInplaceRichEdit::LoadBoundBlob(TCustomKelGrid& Grid, Integer Row, Integer Col) {
  const TCellBinding binding = CellBinding(&Grid, Row, Col);
  auto* blob = dynamic_cast<TBlobField*>(binding.Field);
  if (blob == nullptr) return false;
  // A body cell reads its own row's record; the dataset's current record
  // stays where it is.
  TMemoryStream bytes;
  {
    TRecordMove move(&Grid, binding.DBNo);
    blob->SaveToStream(&bytes);
  }
  bytes.SetPosition(0);
  if (bytes.GetSize() == 0) ClearText();
  else GetLines()->LoadFromStream(&bytes);
  return true;
}

void TInplaceRichEdit::StoreInCell() {
  TCustomKelGrid* grid = GetGrid();
  if (!grid || grid->ErrorRowCol(FRow, FCol) || FCancelled) return;
  EnsureCellAt(*grid, FRow, FCol)->AssignRich(this);
}

void TInplaceRichEdit::Close() {
  FRow = FCol = -1;
  FCancelled = false;
  if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
  const bool hadFocus = GetFocus() == GetHandle() || (GetEditorWidget() && GetEditorWidget()->hasFocus());
  ShowWindow(GetHandle(), SW_HIDE);
  FVisible = false;
  TCustomKelGrid* grid = GetGrid();
  if (hadFocus && grid && grid->HandleAllocated() && IsWindowVisible(grid->GetHandle()))
    ::kelbox::SetFocus(grid->GetHandle());
}

bool TInplaceRichEdit::HandleKey(int QtKey, int Mods) {
  TCustomKelGrid* grid = GetGrid();
  if (!grid || FRow < 0) return false;
  const bool ctrl = (Mods & Qt::ControlModifier) != 0;
  if (ctrl && (QtKey == Qt::Key_B || QtKey == Qt::Key_I || QtKey == Qt::Key_U)) {
    QTextCharFormat now = GetSelCharFormat(), change;
    if (QtKey == Qt::Key_B) change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    if (QtKey == Qt::Key_I) change.setFontItalic(!now.fontItalic());
    if (QtKey == Qt::Key_U) change.setFontUnderline(!now.fontUnderline());
    MergeSelCharFormat(change);
    return true;
  }
  TShiftState shift = 0;
  if (Mods & Qt::ShiftModifier) shift |= ssShift;
  if (ctrl) shift |= ssCtrl;
  if (Mods & Qt::AltModifier) shift |= ssAlt;
  Word key = 0;
  if (QtKey == Qt::Key_Escape) key = VK_ESCAPE;
  else if ((QtKey == Qt::Key_Tab || QtKey == Qt::Key_Backtab) && !(Mods & Qt::AltModifier)) key = VK_TAB;
  if (key == 0) return false;
  if (QtKey == Qt::Key_Backtab) shift |= ssShift;
  grid->KeyDown(key, shift);
  return true;
}

}  // namespace kelbox

// The rich-text renderers of the grid: the two pools, loading a cell's
// content into a renderer, measuring and drawing it, and the grid-wide line
// spacing of rich text.
#include "grid/core/KelGridRich.h"

#include "grid/cellmodel/CellBinding.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TRichLease::~TRichLease() {
  if (FRich == nullptr) return;
  if (FRich->GetNew()) delete FRich;
  else FRich->SetInUsing(false);
}

void SetRichEditLineSpacing(TCustomRichEditCtl* RichEdit, Integer Spacing) {
  if (RichEdit == nullptr) return;
  PARAFORMAT2 pf;
  pf.dwMask = PFM_LINESPACING;
  pf.bLineSpacingRule = Spacing == 0 ? 0 : 3;
  pf.dyLineSpacing = Spacing;
  RichEdit->Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

TBaseRichEdit* TCustomKelGrid::GetRichEdt(TObjList* List, Integer MaxCount) {
  if (List == nullptr) return nullptr;
  for (int32_t i = 0; i < List->GetCount(); ++i) {
    auto* rich = static_cast<TBaseRichEdit*>(List->Get(i));
    if (rich != nullptr && !rich->GetInUsing()) {
      rich->SetInUsing(true);
      rich->SetWordWrap(false);
      return rich;
    }
  }
  // The measuring pool lends plain renderers, the painting pool the
  // in-place class. Each is the grid's component and child control, placed
  // far above the client area; being self-made it is not taken for a
  // control the application put on the grid. It is never shown and so gets
  // no window of its own.
  std::unique_ptr<TBaseRichEdit> rich;
  if (List == FRenderCaches.TempRichList().get()) rich = std::make_unique<TBaseRichEdit>(this);
  else rich = std::make_unique<TInplaceRichEdit>(this);
  rich->SetSelfCreate(true);
  rich->SetGrid(this);
  rich->SetVisible(false);
  rich->SetParent(this);
  rich->SetInUsing(true);
  rich->SetBounds(rich->GetLeft(), -1000, rich->GetWidth(), rich->GetHeight());
  rich->SetWordWrap(false);
  if (List->GetCount() < MaxCount) List->Add(rich.get());
  else rich->SetNew(true);
  return rich.release();
}

void TCustomKelGrid::ClearRichList(TObjList* List) {
  if (List == nullptr) return;
  for (int32_t i = 0; i < List->GetCount(); ++i) delete static_cast<TBaseRichEdit*>(List->Get(i));
  List->Clear();
}

void TCustomKelGrid::AssignToRich(Integer Row, Integer Col, TObject* RichEdit) {
  auto* rich = dynamic_cast<TKelCustomRichEdit*>(RichEdit);
  if (rich == nullptr) return;
  // Painting a cell being edited shows the editor's text.
  if (EditorOnCell(ectRichEdit, Row, Col, true)) {
    if (TKelCustomRichEdit* editor = FEditors.RichEdit()) {
      rich->GetLines()->Assign(*editor->GetLines());
      return;
    }
  }
  // A position bound to a BLOB field shows the field's content, read in
  // its own record, at the grid's line spacing (which is the view's and is
  // never written into the field). Loading replaces the content, so the
  // renderer is emptied only where nothing is loaded.
  if (const TCellBinding b = RichBlobBinding(this, Row, Col); b.Field != nullptr) {
    TMemoryStream bytes;
    ReadBoundBlob(this, b, &bytes);
    if (bytes.GetSize() == 0) {
      rich->ClearText();
      return;
    }
    bytes.SetPosition(0);
    rich->GetLines()->LoadFromStream(&bytes);
    if (FLineSpace != 0) {
      rich->SelectAll();
      SetRichEditLineSpacing(rich, FLineSpace);
      rich->SetSelLength(0);
    }
    return;
  }
  if (TCellInfo* cell = PeekCellAt(*this, Row, Col); cell != nullptr && CellKind(cell->GetCellType()).RichText)
    cell->InternalSaveRichTextToRich(rich);
  else rich->ClearText();
}

Integer TCustomKelGrid::GetRTFHeight(TObject* RichEdit) {
  auto* rich = dynamic_cast<TKelCustomRichEdit*>(RichEdit);
  if (rich == nullptr) return FDefaultRowHeight;
  rich->SetWordWrap(true);
  const Integer height = rich->GetContentHeight();
  if (height <= 0) return FDefaultRowHeight;
  return height + rich->GetFont()->GetSize();
}

void TCustomKelGrid::GetRichString(TStream* Stream, WideString& S) {
  S.clear();
  if (Stream == nullptr) return;
  Stream->SetPosition(0);
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, Stream->GetSize())), '\0');
  if (!bytes.empty()) bytes.resize(static_cast<size_t>(Stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()))));
  S = AnsiToString(bytes);
  Stream->SetPosition(0);
}

void TCustomKelGrid::SetRTFLineSpace(double Value) {
  FRTFLineSpace = Value;
  FLineSpace = static_cast<Integer>(Round(Value * 1440 / 25.4));  // millimetres to twips
  if (TKelCustomRichEdit* editor = FEditors.RichEdit(); editor != nullptr && FEditors.EditorMode()) {
    const Integer start = editor->GetSelStart();
    editor->SelectAll();
    SetRichEditLineSpacing(editor, FLineSpace);
    editor->SetSelLength(0);
    editor->SetSelStart(start);
  }
  TUpdateBatch batch(*this);
  TRichLease rich(GetRichEdt(FRenderCaches.DrawRichList().get(), TRenderCaches::DrawPoolSize));
  const Integer count = GetRows() * GetCols();
  for (Integer i = 0; i < count; ++i) {
    TCellInfo* cell = FSheet.CellList()->Get(i);
    if (cell == nullptr || !CellKind(cell->GetCellType()).RichText) continue;
    // A bound cell's content is its field's, which a view setting does
    // not change: it is drawn at the spacing instead.
    if (RichBlobBinding(this, cell->GetRow(), cell->GetCol()).Field != nullptr) continue;
    cell->InternalSaveRichTextToRich(rich.Get());
    rich->SelectAll();
    SetRichEditLineSpacing(rich.Get(), FLineSpace);
    cell->InternalLoadRichTextFromRich(rich.Get());
  }
}

TKelCustomRichEdit* TCustomKelGrid::GetRichEdit() {
  if (!FEditors.EditorMode() || FEditors.EditType() != ectRichEdit) return nullptr;
  TKelCustomRichEdit* editor = FEditors.RichEdit();
  return editor != nullptr && editor->GetVisible() ? editor : nullptr;
}

void TCustomKelGrid::RichEditSelectionChange(TObject*) {
  if (GetRichEdit() != nullptr && FOnRichEditSelectionChange) FOnRichEditSelectionChange(this);
}

void TCustomKelGrid::DrawRichText(TCanvas* Canvas, Integer Row, Integer Col, const TRect& Rect, Boolean WordWrap) {
  if (Canvas == nullptr || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  TRichLease rich(GetRichEdt(FRenderCaches.DrawRichList().get(), TRenderCaches::DrawPoolSize));
  rich->SetBounds(rich->GetLeft(), -1000, Rect.Right - Rect.Left, rich->GetHeight());
  rich->SetWordWrap(WordWrap);
  AssignToRich(Row, Col, rich.Get());
  HDC dc = Canvas->GetHandle();
  Integer dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  TCellClip clip(Canvas, Rect);
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  fr.rc = TRect{Rect.Left * 1440 / dpiX, Rect.Top * 1440 / dpiY, Rect.Right * 1440 / dpiX, Rect.Bottom * 1440 / dpiY};
  fr.rcPage = fr.rc;
  fr.chrg.cpMin = 0;
  fr.chrg.cpMax = -1;
  rich->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr));
  Canvas->GetFont()->SetColor(clBlack);
}

// ---- the cell model's road to the renderers

namespace {
// The text of rich bytes, read by a scratch renderer of the grid's.
String PlainOf(TCustomKelGrid& Grid, TMemoryStream* Stream, TObjList* Pool) {
  TRichLease rich(Grid.GetRichEdt(Pool, TRenderCaches::MeasurePoolSize));
  const int64_t at = Stream->GetPosition();
  Stream->SetPosition(0);
  rich->GetLines()->LoadFromStream(Stream);
  Stream->SetPosition(at);
  return rich->GetText();
}
}  // namespace

String TCustomKelGrid::BoundRichPlainText(Integer Row, Integer Col) {
  const TCellBinding b = RichBlobBinding(this, Row, Col);
  if (b.Field == nullptr) return String();
  TMemoryStream bytes;
  ReadBoundBlob(this, b, &bytes);
  return bytes.GetSize() == 0 ? String() : PlainOf(*this, &bytes, FRenderCaches.TempRichList().get());
}

String TCustomKelGrid::RichPlainText(const TCellInfo* Cell) {
  if (RichBlobBinding(this, Cell->GetRow(), Cell->GetCol()).Field != nullptr)
    return BoundRichPlainText(Cell->GetRow(), Cell->GetCol());
  TMemoryStream* stream = Cell->GetRichStream();
  if (stream == nullptr || stream->GetSize() == 0) return Cell->FText.Get();
  return PlainOf(*this, stream, FRenderCaches.TempRichList().get());
}

void TCustomKelGrid::SaveRichEditorLines(TStream* Stream) {
  if (TKelCustomRichEdit* editor = FEditors.RichEdit(); editor != nullptr && Stream != nullptr)
    editor->GetLines()->SaveToStream(Stream);
}

}  // namespace kelbox

// The rich content of a cell: a byte stream the cell never interprets,
// moved between the cell, rich-edit controls, streams and files, with the
// open in-place rich editor, the repaint, the events and the row's
// automatic height kept in step. A rich cell bound to a BLOB field keeps
// its content in the field: every read takes it from there (the cell's
// stream is then only a copy) and every store writes it there.
#include <functional>

#include "content/rtf/KelRichEdit.h"
#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/ClipboardRoutines.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

enum : Byte { skAll = 0, skQuiet = 1, skInternal = 2 };

void CopyWhole(TStream* From, TStream* To) {
  From->SetPosition(0);
  int64_t left = From->GetSize();
  char buf[65536];
  while (left > 0) {
    const int32_t n = From->Read(buf, static_cast<int32_t>(std::min<int64_t>(left, sizeof buf)));
    if (n <= 0) break;
    To->WriteBuffer(buf, n);
    left -= n;
  }
}

}  // namespace

void TCellInfo::StoreRich(Byte Kind, const std::function<void(TMemoryStream*)>& Fill) {
  TCustomKelGrid* g = FOwner;
  if (Kind != skInternal && !g->GetCustomCopying()) g->HideCustomCopyPanel();
  TMemoryStream* rich = EnsureRichStream();
  rich->SetSize(0);
  rich->SetPosition(0);
  Fill(rich);  // leaves the position after the content: readers rewind
  const Integer row = FRow, col = FCol;
  if (!g->GetAssigning())
    if (const TCellBinding b = RichBlobBinding(g, row, col); b.Field != nullptr) WriteBoundBlob(g, b, rich);
  if (Kind != skQuiet && CellKind(GetCellType()).RichText) {
    if (g->EditorOnCell(ectRichEdit, row, col, false)) {
      if (TKelCustomRichEdit* editor = g->FEditors.RichEdit()) {
        g->FEditors.RememberRichBefore([&](TMemoryStream* before) {
          SaveRichTextToStream(before);
          before->SetPosition(0);
          editor->GetLines()->LoadFromStream(before);
        });
      }
    }
    DrawSelf();
    // Nothing of the cell is used after the events: a handler may free it.
    if (!g->GetAssigning()) g->FireCellEvents(row, col);
  }
  g->ClearRowCaled(row);
}

void TCellInfo::LoadRichTextFromStream(TStream* Stream) {
  if (Stream == nullptr) return;
  StoreRich(skAll, [Stream](TMemoryStream* rich) { CopyWhole(Stream, rich); });
}

void TCellInfo::LoadRichTextFromFile(const WideString& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream f(FileName, fmOpenRead | fmShareDenyNone);
  LoadRichTextFromStream(&f);
}

void TCellInfo::AssignRich(TKelCustomRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  StoreRich(skQuiet, [RichEdit](TMemoryStream* rich) { RichEdit->GetLines()->SaveToStream(rich); });
}

void TCellInfo::LoadRichTextFromRichEdit(TKelCustomRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  StoreRich(skAll, [RichEdit](TMemoryStream* rich) { RichEdit->GetLines()->SaveToStream(rich); });
}

void TCellInfo::InternalLoadRichTextFromRich(TKelCustomRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  StoreRich(skInternal, [RichEdit](TMemoryStream* rich) { RichEdit->GetLines()->SaveToStream(rich); });
}

void TCellInfo::SetRichText(const String& Value) {
  TCustomKelGrid* g = FOwner;
  TRichLease editor(g->GetRichEdt(g->FRenderCaches.TempRichList().get(), TRenderCaches::MeasurePoolSize));
  TFont* font = GetFont();
  editor->GetDefAttributes()->Assign(*font);
  editor->SetText(Value);
  AssignRich(editor.Get());
}

void TCellInfo::SaveRichTextToStream(TStream* Stream) {
  if (const TCellBinding b = RichBlobBinding(FOwner, FRow, FCol); b.Field != nullptr) {
    ReadBoundBlob(FOwner, b, Stream);
    return;
  }
  TMemoryStream* rich = GetRichStream();
  if (Stream == nullptr || rich == nullptr || rich->GetSize() == 0) return;
  const int64_t at = rich->GetPosition();
  const int64_t size = rich->GetSize();
  Stream->WriteBuffer(rich->Memory(), size);
  rich->SetPosition(at);
}

void TCellInfo::SaveRichTextToFile(const WideString& FileName) {
  if (GetRichStream() == nullptr && RichBlobBinding(FOwner, FRow, FCol).Field == nullptr) return;
  AtomicSaveToFile(FileName, [this](TStream& f) { SaveRichTextToStream(&f); });
}

void TCellInfo::InternalSaveRichTextToRich(TKelCustomRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  // The cell's stream follows the field it is bound to.
  if (const TCellBinding b = RichBlobBinding(FOwner, FRow, FCol); b.Field != nullptr) {
    TMemoryStream* cache = EnsureRichStream();
    cache->SetSize(0);
    ReadBoundBlob(FOwner, b, cache);
  }
  TMemoryStream* rich = GetRichStream();
  if (rich == nullptr || rich->GetSize() == 0) {
    RichEdit->ClearText();
    return;
  }
  // Reading leaves the stream as it was: a writer may be appending to it.
  const int64_t at = rich->GetPosition();
  rich->SetPosition(0);
  RichEdit->GetLines()->LoadFromStream(rich);
  rich->SetPosition(at);
}

void TCellInfo::PasteFromClipboard() {
  TCustomKelGrid* g = FOwner;
  if (!g->GetCustomCopying()) g->HideCustomCopyPanel();
  if (CellKind(GetCellType()).RichText) {
    TRichLease editor(g->GetRichEdt(g->FRenderCaches.TempRichList().get(), TRenderCaches::MeasurePoolSize));
    editor->ClearText();
    editor->PasteFromClipboard();
    AssignRich(editor.Get());
    DrawSelf();
    return;
  }
  if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)) SetText(GetClipboardText());
}

void TCellInfo::AssignToRich(TKelCustomRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  // An editor open on the cell holds newer text than the stream or the
  // bound field.
  if (FOwner->EditorOnCell(ectRichEdit, FRow, FCol, true)) {
    TMemoryStream* rich = EnsureRichStream();
    rich->SetSize(0);
    FOwner->SaveRichEditorLines(rich);
    rich->SetPosition(0);
    RichEdit->GetLines()->LoadFromStream(rich);
    return;
  }
  InternalSaveRichTextToRich(RichEdit);
}

}  // namespace kelbox

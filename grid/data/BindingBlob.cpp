// Pictures from BLOB fields: in the cells of a bound grid and in the BLOB
// viewer that follows the current cell.
#include "grid/data/BindingBlob.h"

#include "content/gif/GIFImage.h"
#include "content/metafile/MetafileEn.h"
#include "engines/picture/PictureDetect.h"
#include "grid/cellmodel/CellBinding.h"
#include "grid/data/BindingLink.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"

namespace kelbox {

namespace {

TBlobViewerProvider& Provider() {
  static TBlobViewerProvider provider = nullptr;
  return provider;
}

// Loads a graphic of kind G from the stream's start; nullptr when the
// bytes do not load (a damaged picture is not shown as that kind).
template <class G>
std::unique_ptr<TGraphic> TryLoad(TMemoryStream& Bytes) {
  try {
    auto g = std::make_unique<G>();
    Bytes.SetPosition(0);
    g->LoadFromStream(&Bytes);
    if (g->GetEmpty()) return nullptr;
    return g;
  } catch (const Exception&) {
  } catch (const std::exception&) {}
  return nullptr;
}

// The bitmap of a Paradox graphic: the bytes behind its 8-byte header.
std::unique_ptr<TGraphic> ParadoxBitmap(TMemoryStream& Bytes) {
  TMemoryStream inner;
  if (Bytes.GetSize() > 8) inner.WriteBuffer(static_cast<const uint8_t*>(Bytes.Memory()) + 8, Bytes.GetSize() - 8);
  return TryLoad<TBitmap>(inner);
}

// The field a cell of the grid shows, with the record it must be read in
// (-1: the current one).
TBlobField* BlobOf(TField* Field) { return dynamic_cast<TBlobField*>(Field); }

}  // namespace

void SetBlobViewerProvider(TBlobViewerProvider P) { Provider() = P; }
TBlobViewerProvider GetBlobViewerProvider() { return Provider(); }

Boolean TCustomKelGrid::IsGraphiField(TField* Field, std::unique_ptr<TGraphic>& Graphic) {
  TBlobField* blob = BlobOf(Field);
  if (!blob || blob->GetBlobSize() < 1) return false;
  TMemoryStream bytes;
  blob->SaveToStream(&bytes);
  bytes.SetPosition(0);
  std::unique_ptr<TGraphic> made;
  // A JPEG that fails to load is tried as the other kinds.
  if (IsJpegImage(&bytes)) made = TryLoad<TJPEGImage>(bytes);
  bytes.SetPosition(0);
  if (!made && IsGifImage(&bytes)) made = TryLoad<TGIFImage>(bytes);
  bytes.SetPosition(0);
  if (!made && (IsEmfImage(&bytes) || IsWmfImage(&bytes))) made = TryLoad<TMetafileEn>(bytes);
  bytes.SetPosition(0);
  if (!made && IsBitmap(&bytes)) made = TryLoad<TBitmap>(bytes);
  bytes.SetPosition(0);
  if (!made && IsParadoxGraphic(&bytes)) made = ParadoxBitmap(bytes);
  if (!made) return false;
  Graphic = std::move(made);
  return true;
}

std::unique_ptr<TGraphic> TCustomKelGrid::GetDBCellGraphic(Integer ARow, Integer ACol) {
  if (!FAutoShowBlobField || ErrorRowCol(ARow, ACol)) return nullptr;
  const TCellBinding b = CellBinding(this, ARow, ACol);
  if (!BlobOf(b.Field)) return nullptr;
  std::unique_ptr<TGraphic> g;
  TRecordMove move(this, b.DBNo);
  IsGraphiField(b.Field, g);
  return g;
}

void TCustomKelGrid::ShowBlob() {
  const TBlobViewerProvider provider = Provider();
  if (!provider) return;
  if (TBlobViewerIntf* v = provider(this, false)) v->Empty();
  if (!FAutoShowBlobField || FPhase.Designing() || ErrorRowCol(FView.Row(), FView.Col())) return;
  TDataSource* source = nullptr;
  TField* field = MasterDBField(FView.Row(), FView.Col());
  if (field) {
    source = FMasterDataSource;
  } else if (IsBodyDBCell(FView.Row(), FView.Col())) {
    field = Columns(FView.Col())->GetField();
    source = FDataSource;
  }
  TBlobField* blob = BlobOf(field);
  if (!blob) return;
  TBlobViewerIntf* v = provider(this, true);
  if (!v) return;
  // The viewer shows the current record: the focus row's record is the
  // dataset's current one.
  TMemoryStream bytes;
  blob->SaveToStream(&bytes);
  if (IsParadoxGraphic(&bytes)) {
    v->ShowField(TBlobView::Image, source, field, nullptr, String());
    return;
  }
  if (dynamic_cast<TMemoField*>(field)) {
    v->ShowField(TBlobView::Memo, source, field, nullptr, String());
    return;
  }
  std::unique_ptr<TGraphic> picture;
  if (IsGraphiField(field, picture)) {
    v->ShowField(TBlobView::Picture, source, field, picture.get(), String());
    return;
  }
  v->ShowField(TBlobView::Text, source, field, nullptr, blob->GetBlobSize() < 1 ? u"( Empty )" : u"( Unknow )");
}

void TCustomKelGrid::SetAutoShowBlobField(Boolean Value) {
  if (Value == FAutoShowBlobField) return;
  FAutoShowBlobField = Value;
  if (Value) {
    if (FPhase.Designing()) return;
    ShowBlob();
  } else if (const TBlobViewerProvider provider = Provider()) {
    if (TBlobViewerIntf* v = provider(this, false)) v->HideViewer();
  }
  if (FCounters.UpdateCount() == 0 && GetVisible()) Invalidate();
}

}  // namespace kelbox

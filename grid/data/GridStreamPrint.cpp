// The print settings record ("PrnD") of the grid file: read and written by
// the print component linked to the grid, kept as bytes without one.
#include <utility>

#include "grid/data/GridStreamIO.h"
#include "grid/cellmodel/RecordIO.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

namespace {
TPrintSettingsUpgrade& Upgrade() {
  static TPrintSettingsUpgrade upgrade;
  return upgrade;
}
}  // namespace

void SetPrintSettingsUpgrade(TPrintSettingsUpgrade Value) { Upgrade() = std::move(Value); }

void TGridStreamIO::TakePrintSettings(std::vector<TCustomKelGrid::TKeptChunk>& kept, int32_t Version,
                                      IGridPrintControl* Control) {
  if (Control) {
    for (const TCustomKelGrid::TKeptChunk& k : kept) {
      TBytesView view(k.Bytes.data(), static_cast<int64_t>(k.Bytes.size()));
      Control->SetVersion(Version);
      Control->LoadFromStream(&view);
    }
    kept.clear();
    return;
  }
  if (Version >= gridstream::CurrentVersion) return;
  std::vector<TCustomKelGrid::TKeptChunk> current;
  for (TCustomKelGrid::TKeptChunk& k : kept) {
    if (!Upgrade()) continue;
    try {
      current.push_back({k.Index, Upgrade()(k.Bytes.data(), k.Bytes.size(), Version)});
    } catch (const Exception&) {
      // A damaged record cannot be rewritten: it is not carried on.
    }
  }
  kept = std::move(current);
}

}  // namespace kelbox

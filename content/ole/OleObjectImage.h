// The stored form of an embedded object: a 12-byte header ("BDOC", the draw
// aspect, the image size) and the compound file of the object's storage,
// and what can be shown of it without the program that made it: the
// picture it cached of itself, its extent and its type name.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/ole/CompoundFile.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

KELBOX_EXCEPTION(EOleError, Exception);

constexpr Integer DVASPECT_CONTENT_ = 1;
constexpr Integer DVASPECT_ICON_ = 4;

// One object stream as read: its header words kept so that an object saved
// again without change gives the same bytes.
struct KELBOX_API TOleObjectImage {
  std::array<uint8_t, 8> Head{};  // "BDOC" and the aspect, or the four bounds words of the old format
  Integer Aspect = DVASPECT_CONTENT_;
  std::vector<uint8_t> Storage;  // the compound file
};

// Reads one object stream at the stream's position. Raises EOleError for a
// wrong signature (unless OldFormat, whose first dword is the bounds) and
// for an image size beyond the bytes that remain, and EReadError for a
// header cut short. An aspect other than content (1) or icon (4) reads as
// content: nothing else can be drawn.
KELBOX_API TOleObjectImage ReadOleObjectImage(TStream* Stream, bool OldFormat);
// Writes the header (Head as given) and the storage.
KELBOX_API void WriteOleObjectImage(TStream* Stream, const TOleObjectImage& Image);

// What the storage shows: parsed once, kept with the container.
class KELBOX_API TOleStorageView {
 public:
  // Parses the compound file and its presentation for Aspect (falling back
  // to any cached picture). Raises ECompoundFileError or EOleError on a
  // damaged storage or presentation; a storage without a picture is fine.
  TOleStorageView(const std::vector<uint8_t>& Storage, Integer Aspect);
  TOleStorageView(const TOleStorageView&) = delete;
  TOleStorageView& operator=(const TOleStorageView&) = delete;
  ~TOleStorageView();

  // The cached picture, nil when the object cached none that can be read.
  TGraphic* GetPicture() const { return FPicture.get(); }
  // The picture's extent in 0.01 mm (0, 0 without one).
  TPoint GetViewSize() const { return FViewSize; }
  // The object's type as its program names it ("Bitmap Image"), and its
  // programmatic identifier; empty when the storage does not say.
  const String& GetUserType() const { return FUserType; }
  const String& GetProgID() const { return FProgID; }

 private:
  void ReadCompObj(const TCompoundFile& File);
  bool ReadPresentation(const std::vector<uint8_t>& Bytes, Integer Aspect, bool AnyAspect);

  std::unique_ptr<TGraphic> FPicture;
  TPoint FViewSize{0, 0};
  String FUserType, FProgID;
};

}  // namespace kelbox

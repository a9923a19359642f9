// TPicture: holds one graphic of any registered kind. Files are loaded by
// their extension through the registry of file formats; asking for Bitmap
// (or Icon) turns a picture holding another kind into an empty one of that
// kind. Every change of the graphic fires OnChange.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/graphics/Graphic.h"

namespace kelbox {

class TBitmap;
class TIcon;

class KELBOX_API TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  // nullptr, a TPicture or a TGraphic (copied into a new graphic of its kind).
  void Assign(TPersistent* Source) override;

  TGraphic* GetGraphic() const { return FGraphic.get(); }
  // A copy of Value (nullptr empties the picture).
  void SetGraphic(TGraphic* Value);
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* Value);
  TIcon* GetIcon();
  Integer GetWidth() const;
  Integer GetHeight() const;

  // The kind comes from the extension (case-blind); an unknown one raises
  // EInvalidGraphic "Unknown picture file extension (.xyz)". When loading
  // fails the picture keeps what it had.
  void LoadFromFile(const String& FileName);
  // Saves the graphic in its own format (nothing for an empty picture).
  void SaveToFile(const String& FileName);

  // Adds a file format; a later registration of an extension wins.
  static void RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass GraphicClass);
  // The kind registered for an extension (with or without the dot), or nullptr.
  static TGraphicClass FileFormatClass(const String& Extension);
  // "Description (*.ext)|*.ext" entries of every registered format for GraphicClass (all when nullptr).
  static String GraphicFilter(TGraphicClass GraphicClass);
  // The registered kind of a graphic, nullptr when its kind has no file format.
  static TGraphicClass ClassOfGraphic(const TGraphic* Graphic);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  void SetOnProgress(TProgressEvent Value);

 protected:
  void AssignTo(TPersistent* Dest) override;
  virtual void Changed(TObject* Sender);

 private:
  void SetGraphicOwned(std::unique_ptr<TGraphic> G);
  template <class T>
  T* ForceType();
  std::unique_ptr<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
  TProgressEvent FOnProgress;
};

}  // namespace kelbox

// The extension blocks that precede a frame in a GIF stream: graphic
// control (transparency, delay, disposal), plain text, comment, application
// blocks (the loop block among them), and blocks of unknown labels, which
// are kept as they are and written back. Two registries pick the class for
// a block: one by label byte, one by the application identification.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <functional>
#include <memory>

#include "content/gif/GIFItems.h"

namespace kelbox {

class TGIFExtension;
using TGIFExtensionClass = std::function<TGIFExtension*(TGIFSubImage* SubImage)>;

enum TDisposalMethod : uint8_t { dmNone, dmNoDisposal, dmBackground, dmPrevious };

class KELBOX_API TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFSubImage* SubImage);
  ~TGIFExtension() override;
  TGIFVersion GetVersion() const override { return gv89a; }
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream) override;
  virtual Byte GetExtensionType() const = 0;
  TGIFSubImage* GetSubImage() const { return FSubImage; }
  // The frame lets go of its extensions before it frees them.
  void Detach() { FSubImage = nullptr; }

  // A later registration of a label wins.
  static void RegisterExtension(Byte Label, TGIFExtensionClass Class);
  // The class for the block whose label byte is at the stream's position
  // (right after its "!"); the position is kept. End of stream: empty. An
  // application block is refined by FindSubExtension; a label nobody
  // registered gets a class that keeps the block as it is.
  static TGIFExtensionClass FindExtension(TStream* Stream);

 protected:
  virtual void SaveBody(TStream* Stream) = 0;
  virtual void LoadBody(TStream* Stream) = 0;

 private:
  TGIFSubImage* FSubImage;  // not owned
};

#pragma pack(push, 1)
struct TGIFGCERec {
  Byte BlockSize = 4;
  Byte PackedFields = 0;  // 4-2: disposal, 1: user input, 0: transparent
  uint16_t DelayTime = 0;
  Byte TransparentColorIndex = 0;
  Byte Terminator = 0;
};
struct TGIFPlainTextExtensionRec {
  Byte BlockSize = 12;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  Byte CellWidth = 0, CellHeight = 0, TextFGColorIndex = 0, TextBGColorIndex = 0;
};
#pragma pack(pop)
static_assert(sizeof(TGIFGCERec) == 6 && sizeof(TGIFPlainTextExtensionRec) == 13);

class KELBOX_API TGIFGraphicControlExtension : public TGIFExtension {
 public:
  explicit TGIFGraphicControlExtension(TGIFSubImage* SubImage);
  ~TGIFGraphicControlExtension() override;
  Byte GetExtensionType() const override { return 0xF9; }
  bool GetTransparent() const { return FGCExtension.PackedFields & 1; }
  void SetTransparent(bool Value);
  Byte GetTransparentColorIndex() const { return FGCExtension.TransparentColorIndex; }
  void SetTransparentColorIndex(Byte Value);
  TColor GetTransparentColor();
  void SetTransparentColor(TColor Color);
  uint16_t GetDelay() const { return FGCExtension.DelayTime; }
  void SetDelay(uint16_t Value) { FGCExtension.DelayTime = Value; }
  bool GetUserInput() const { return FGCExtension.PackedFields & 2; }
  void SetUserInput(bool Value);
  TDisposalMethod GetDisposal() const { return TDisposalMethod((FGCExtension.PackedFields >> 2) & 7); }
  void SetDisposal(TDisposalMethod Value);

 protected:
  void SaveBody(TStream* Stream) override;
  void LoadBody(TStream* Stream) override;

 private:
  TGIFGCERec FGCExtension;
};

class KELBOX_API TGIFTextExtension : public TGIFExtension {
 public:
  using TGIFExtension::TGIFExtension;
  Byte GetExtensionType() const override { return 0x01; }
  TGIFStrings& Text() { return FText; }
  TGIFPlainTextExtensionRec& Record() { return FPlainTextExtension; }
  TColor GetForegroundColor();
  void SetForegroundColor(TColor Color);
  TColor GetBackgroundColor();
  void SetBackgroundColor(TColor Color);

 protected:
  void SaveBody(TStream* Stream) override;
  void LoadBody(TStream* Stream) override;

 private:
  TGIFStrings FText;
  TGIFPlainTextExtensionRec FPlainTextExtension;
};

class KELBOX_API TGIFCommentExtension : public TGIFExtension {
 public:
  using TGIFExtension::TGIFExtension;
  Byte GetExtensionType() const override { return 0xFE; }
  TGIFStrings& Text() { return FText; }

 protected:
  void SaveBody(TStream* Stream) override { WriteStrings(Stream, FText); }
  void LoadBody(TStream* Stream) override { ReadStrings(Stream, FText); }

 private:
  TGIFStrings FText;
};

// One data sub-block as read.
struct TGIFBlock {
  std::vector<Byte> FData;
};

using TGIFApplicationRec = std::array<Byte, 11>;  // 8 identifier bytes, 3 authentication bytes

class KELBOX_API TGIFApplicationExtension : public TGIFExtension {
 public:
  explicit TGIFApplicationExtension(TGIFSubImage* SubImage) : TGIFExtension(SubImage) { FIdent.fill(0); }
  Byte GetExtensionType() const override { return 0xFF; }
  AnsiString GetIdentifier() const;
  void SetIdentifier(const AnsiString& Value);
  AnsiString GetAuthentication() const;
  void SetAuthentication(const AnsiString& Value);
  const TGIFApplicationRec& GetIdent() const { return FIdent; }

  static void RegisterExtension(const TGIFApplicationRec& Ident, TGIFExtensionClass Class);
  // The class of the application block whose size byte is next in the
  // stream. Size 11 with its identification: the class registered for it,
  // else TGIFUnknownAppExtension (stream after the identification). Size
  // 10 with ten bytes: TGIFUnknownAppExtension; fewer: empty (an unknown
  // extension type). Any other size, or too few bytes: the stream is put
  // back before the size byte and the answer is this class itself.
  static TGIFExtensionClass FindSubExtension(TStream* Stream);
  // This class itself, as FindSubExtension answers it.
  static TGIFExtensionClass Class();
  const std::vector<TGIFBlock>& GetBlocks() const { return FBlocks; }

 protected:
  void SaveBody(TStream* Stream) override;
  // A size below 10 raises "Unsupported Application Extension block size".
  void LoadBody(TStream* Stream) override;
  // The data sub-blocks after the identification. Read as a block of no
  // known kind, they are kept as they are and written back.
  virtual void SaveData(TStream* Stream);
  virtual void LoadData(TStream* Stream);
  TGIFApplicationRec FIdent;

 private:
  std::vector<TGIFBlock> FBlocks;
};

// An application block the codec does not interpret, kept for writing back.
class KELBOX_API TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  using TGIFApplicationExtension::TGIFApplicationExtension;
};

// The animation loop block ("NETSCAPE2.0" or "ANIMEXTS1.0").
class KELBOX_API TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  explicit TGIFAppExtNSLoop(TGIFSubImage* SubImage);
  uint16_t GetLoops() const { return FLoops; }
  void SetLoops(uint16_t Value) { FLoops = Value; }  // 0 = forever
  uint32_t GetBufferSize() const { return FBufferSize; }
  void SetBufferSize(uint32_t Value) { FBufferSize = Value; }

 protected:
  void SaveData(TStream* Stream) override;
  void LoadData(TStream* Stream) override;

 private:
  uint16_t FLoops = 0;
  uint32_t FBufferSize = 0;
};

class KELBOX_API TGIFExtensionList : public TGIFList<TGIFExtension> {
 public:
  using TGIFList<TGIFExtension>::TGIFList;
  TGIFExtension* Extensions(int32_t Index) const { return Items(Index); }
  void LoadFromStream(TStream* Stream, TGIFSubImage* Parent);
};

}  // namespace kelbox

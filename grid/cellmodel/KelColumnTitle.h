// The heading of one column: caption, font, colour and alignment shown in the
// grid's top header strip.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Font.h"

namespace kelbox {

class TKelColumn;
class TKelColumnTitle;

// Optional callback object of a title; only attached and detached here.
class KELBOX_API IColumnTitleAdapter {
 public:
  virtual ~IColumnTitleAdapter() = default;
  virtual void Attach(TKelColumnTitle* Title) = 0;
  virtual void Detach() = 0;
};

class KELBOX_API TKelColumnTitle : public TObject {
 public:
  explicit TKelColumnTitle(TKelColumn* Column);
  ~TKelColumnTitle() override;

  TKelColumn* GetColumn() const { return FColumn; }
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  const WideString& GetCaption() const { return FCaption; }
  virtual void SetCaption(const WideString& Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFont* GetFont() const { return FFont.get(); }
  // Always copies, even an equal font.
  void SetFont(const TFont& Value);
  void SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter);
  const std::shared_ptr<IColumnTitleAdapter>& GetColumnTitleAdapter() const { return FColumnTitleAdapter; }

  void Assign(const TKelColumnTitle& Source);
  // Repaints the top header strip unless the grid is assigning or batching.
  void Invalidate();

 private:
  void FontChanged(TObject* Sender);

  TKelColumn* FColumn;
  WideString FCaption;
  std::unique_ptr<TFont> FFont;
  TColor FColor;
  TAlignment FAlignment = taCenter;
  std::shared_ptr<IColumnTitleAdapter> FColumnTitleAdapter;
};

}  // namespace kelbox

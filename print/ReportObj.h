// The persistent settings of a printed report: the page margins and the
// five report bands (title, page header, page footer, footer, summary).
// A print component owns one of each; setting one through the component
// copies it, so the caller keeps its own object.
//
// Each band writes and reads its own record (no tag, no length: the print
// settings record places them in a fixed order). Texts are UTF-16 from
// stream version 9 and single-byte before; the version is given with each
// read, so two streams of different versions can be read side by side.
#pragma once

#include <memory>

#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class TPageMargins;
class TSectionParams;

// Observers of the margins and of a band. Attach is called with the object
// when an adapter is set, Detach on the adapter it replaces.
class IMarginsAdapter {
 public:
  virtual ~IMarginsAdapter() = default;
  virtual void Attach(TPageMargins* Margins) = 0;
  virtual void Detach() = 0;
};

class ISectionParams {
 public:
  virtual ~ISectionParams() = default;
  virtual void Attach(TSectionParams* Params) = 0;
  virtual void Detach() = 0;
};

// Page margins in whole millimetres, 15 each by default, each 0 to
// kMaxPageMargin: a setter refuses another value (EInvalidOperation) and
// keeps the margin it had, so a margin never leaves no page to print on.
class KELBOX_API TPageMargins : public TPersistent {
 public:
  TPageMargins() = default;
  void Assign(TPersistent* Source) override;
  Integer GetLeft() const { return FLeft; }
  Integer GetTop() const { return FTop; }
  Integer GetRight() const { return FRight; }
  Integer GetBottom() const { return FBottom; }
  static constexpr Integer kMaxPageMargin = 1000;
  void SetLeft(Integer Value) { FLeft = Checked(Value); }
  void SetTop(Integer Value) { FTop = Checked(Value); }
  void SetRight(Integer Value) { FRight = Checked(Value); }
  void SetBottom(Integer Value) { FBottom = Checked(Value); }
  void SetMarginsAdapter(std::shared_ptr<IMarginsAdapter> Adapter);

 private:
  static Integer Checked(Integer Value);
  Integer FLeft = 15, FTop = 15, FRight = 15, FBottom = 15;
  std::shared_ptr<IMarginsAdapter> FMarginsAdapter;
};

// A band's font ("Arial" 8 by default) and colour (white).
class KELBOX_API TSectionParams : public TPersistent {
 public:
  TSectionParams();
  ~TSectionParams() override;
  TSectionParams(const TSectionParams&) = delete;
  TSectionParams& operator=(const TSectionParams&) = delete;
  void Assign(TPersistent* Source) override;
  TFont* GetFont() const { return FFont.get(); }
  // Copies Value; the caller keeps it.
  void SetFont(TFont* Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  void SetParamsAdapter(std::shared_ptr<ISectionParams> Adapter);
  virtual void SaveToStream(TStream* Stream) const;
  // Raises EReadError when the record is cut short or holds a value no
  // field can take; what was read up to then stays in this object, so
  // callers that must not change on failure read into a copy.
  virtual void LoadFromStream(TStream* Stream, Integer Version);

 protected:
  // A font stored as "MS Sans Serif" (that exact spelling) becomes Arial.
  static void LoadBandFont(TFont* Font, TStream* Stream);

 private:
  std::unique_ptr<TFont> FFont;
  TColor FColor = static_cast<TColor>(0xFFFFFF);
  std::shared_ptr<ISectionParams> FParamsAdapter;
};

// The left, middle and right texts the page header and the footers share,
// written and read in that order.
class KELBOX_API TBandTexts {
 public:
  const String& GetLeftText() const { return FLeftText; }
  const String& GetMiddleText() const { return FMiddleText; }
  const String& GetRightText() const { return FRightText; }
  void SetLeftText(const String& Value) { FLeftText = Value; }
  void SetMiddleText(const String& Value) { FMiddleText = Value; }
  void SetRightText(const String& Value) { FRightText = Value; }

 protected:
  void AssignTexts(const TBandTexts& Source);
  void SaveTexts(TStream* Stream) const;
  void LoadTexts(TStream* Stream, Integer Version);

 private:
  String FRightText, FLeftText, FMiddleText;
};

// The report title: centred by default.
class KELBOX_API TTitleParams : public TSectionParams {
 public:
  TTitleParams() = default;
  void Assign(TPersistent* Source) override;
  TAlignment GetAlign() const { return FAlign; }
  void SetAlign(TAlignment Value) { FAlign = Value; }
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  void SaveToStream(TStream* Stream) const override;
  void LoadFromStream(TStream* Stream, Integer Version) override;

 private:
  TAlignment FAlign = taCenter;
  String FText;
};

// The page header: a title line and three detail texts in their own font.
class KELBOX_API TPageHeaderParams : public TTitleParams, public TBandTexts {
 public:
  TPageHeaderParams();
  ~TPageHeaderParams() override;
  void Assign(TPersistent* Source) override;
  TFont* GetDetailFont() const { return FDetailFont.get(); }
  void SetDetailFont(TFont* Value);
  void SaveToStream(TStream* Stream) const override;
  void LoadFromStream(TStream* Stream, Integer Version) override;

 private:
  std::unique_ptr<TFont> FDetailFont;
};

// The page footer, the footer and the summary: three texts.
class KELBOX_API TFooterParams : public TSectionParams, public TBandTexts {
 public:
  TFooterParams() = default;
  void Assign(TPersistent* Source) override;
  void SaveToStream(TStream* Stream) const override;
  void LoadFromStream(TStream* Stream, Integer Version) override;
};

}  // namespace kelbox

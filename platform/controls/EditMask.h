// TEditMask: the framework's edit-mask language, which differs from Qt's
// input masks. A mask is "picture;save;blank":
//   picture  L letter, l optional letter, A letter or digit, a optional
//            one, C any character, c optional one, 0 digit, 9 optional
//            digit, # optional digit or sign; > upper case and < lower case
//            for what follows (<> ends both), ! optional positions show as
//            leading blanks, \ takes the next character literally, _ is a
//            literal space; every other character is a literal.
//   save     "0": the literals are not part of the text; anything else (or
//            no field): they are.
//   blank    the character an empty input position shows ('_' by default).
// The edit text has one character per position: literals as they are,
// input positions as typed or blank.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TEditMask {
 public:
  TEditMask() = default;
  explicit TEditMask(const String& Mask) { SetMask(Mask); }
  void SetMask(const String& Mask);
  const String& GetMask() const { return FMask; }
  bool IsMasked() const { return !FSlots.empty(); }
  Char GetBlank() const { return FBlank; }
  bool GetSaveLiterals() const { return FSaveLiterals; }
  bool GetLeadingBlanks() const { return FLeadingBlanks; }

  // Number of positions of the edit text.
  Integer Length() const { return static_cast<Integer>(FSlots.size()); }
  bool IsLiteral(Integer Pos) const;
  bool IsRequired(Integer Pos) const;
  // The first input position at or after Pos (Length() when none), and the
  // last one before Pos (-1 when none).
  Integer NextInput(Integer Pos) const;
  Integer PrevInput(Integer Pos) const;
  // The character to store when C is typed at input position Pos (case
  // applied), or 0 when the position refuses it.
  Char Accept(Integer Pos, Char C) const;

  // The edit text of an empty field.
  String EmptyEditText() const;
  // Text as the control's Text gives it, from the edit text: blanks become
  // spaces; without saved literals only the input positions remain (with
  // trailing spaces dropped, so an empty field is an empty text).
  String TextFromEdit(const String& EditText) const;
  // The edit text for a Text: with saved literals character by character
  // against the positions; otherwise the characters fill the input
  // positions in order (right-aligned with leading blanks). Characters a
  // position refuses become blanks.
  String EditFromText(const String& Text) const;
  // True when every required position holds a character; FirstBad then
  // is -1, else the first empty required position.
  bool IsComplete(const String& EditText, Integer* FirstBad = nullptr) const;

 private:
  enum TCase : uint8_t { caNone, caUpper, caLower };
  struct TSlot {
    Char Ch;  // the literal, or the picture character
    bool Literal;
    TCase Case;
  };
  String FMask;
  std::vector<TSlot> FSlots;
  Char FBlank = u'_';
  bool FSaveLiterals = true;
  bool FLeadingBlanks = false;
};

}  // namespace kelbox

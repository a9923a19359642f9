/*
 * Compiles a mask string into one slot per position of the edit text and answers every later
 * question from those slots. SetMask replaces the slots, the save flag and the blank character
 * together; while there are no slots, both conversions return their text unchanged. Accept decides
 * whether a typed character fits a position, and EditFromText puts stored text through that same
 * check. TextFromEdit goes the other way, from positions back to the stored text.
 */
#include "platform/controls/EditMask.h"

#include <QChar>

namespace kelbox {

namespace {

bool IsPicture(Char C) {
  switch (C) {
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c':
    case u'0':
    case u'9':
    case u'#': return true;
    default: return false;
  }
}

}  // namespace

// Starts from the defaults, so nothing of an earlier mask survives. "LL-00;0;*" gives five slots,
// FSaveLiterals false and '*' as the blank.
void TEditMask::SetMask(const String& Mask) {
  FMask = Mask;
  FSlots.clear();
  FBlank = u'_';
  FSaveLiterals = true;
  FLeadingBlanks = false;
  // The picture ends at the first ';' that no '\' protects; the fields
  // after it are the save flag and the blank character.
  size_t end = 0;
  while (end < Mask.size() && Mask[end] != u';') end += (Mask[end] == u'\\' && end + 1 < Mask.size()) ? 2 : 1;
  if (end < Mask.size()) {
    size_t second = Mask.find(u';', end + 1);
    String save = Mask.substr(end + 1, second == String::npos ? String::npos : second - end - 1);
    // Only a field of exactly "0" turns saving off; an empty or longer field leaves it on.
    FSaveLiterals = !(save.size() == 1 && save[0] == u'0');
    if (second != String::npos && second + 1 < Mask.size()) FBlank = Mask[second + 1];
  }
  TCase mode = caNone;
  for (size_t i = 0; i < end; ++i) {
    Char c = Mask[i];
    if (c == u'\\') {
      // An escaped character takes no case mode, and a backslash that ends the picture adds no
      // slot.
      if (i + 1 < end) FSlots.push_back({Mask[++i], true, caNone});
    } else if (c == u'>') {
      mode = caUpper;
    } else if (c == u'<') {
      // "<>" switches case conversion off.
      if (i + 1 < end && Mask[i + 1] == u'>') {
        mode = caNone;
        ++i;
      } else {
        mode = caLower;
      }
    } else if (c == u'!') {
      FLeadingBlanks = true;
    } else if (c == u'_') {
      FSlots.push_back({u' ', true, caNone});
    } else {
      // Literals get the current mode too, but it has no effect on them: Accept refuses literal
      // positions before it looks at Case.
      FSlots.push_back({c, !IsPicture(c), mode});
    }
  }
}

bool TEditMask::IsLiteral(Integer Pos) const {
  return Pos >= 0 && Pos < Length() && FSlots[static_cast<size_t>(Pos)].Literal;
}

bool TEditMask::IsRequired(Integer Pos) const {
  // The range test comes first because the slot is indexed right after it.
  if (Pos < 0 || Pos >= Length() || IsLiteral(Pos)) return false;
  Char c = FSlots[static_cast<size_t>(Pos)].Ch;
  return c == u'L' || c == u'A' || c == u'C' || c == u'0';
}

Integer TEditMask::NextInput(Integer Pos) const {
  if (Pos < 0) Pos = 0;
  while (Pos < Length() && IsLiteral(Pos)) ++Pos;
  return Pos;
}

Integer TEditMask::PrevInput(Integer Pos) const {
  if (Pos > Length()) Pos = Length();
  // Steps back before testing, so Pos itself is never the answer. In "00-00", PrevInput(3) passes
  // the literal at 2 and returns 1; PrevInput(0) returns -1.
  for (--Pos; Pos >= 0 && IsLiteral(Pos); --Pos) {}
  return Pos;
}

Char TEditMask::Accept(Integer Pos, Char C) const {
  // Zero means refusal, so control characters are turned away here, before a 'C' position could
  // take them.
  if (Pos < 0 || Pos >= Length() || IsLiteral(Pos) || C < u' ') return 0;
  const TSlot& s = FSlots[static_cast<size_t>(Pos)];
  QChar q(C);
  bool ok = false;
  switch (s.Ch) {
    case u'L':
    case u'l': ok = q.isLetter(); break;
    case u'A':
    case u'a': ok = q.isLetterOrNumber(); break;
    case u'C':
    case u'c': ok = true; break;
    case u'0':
    case u'9': ok = C >= u'0' && C <= u'9'; break;
    case u'#': ok = (C >= u'0' && C <= u'9') || C == u'+' || C == u'-'; break;
    default: break;
  }
  if (!ok) return 0;
  if (s.Case == caUpper) return q.toUpper().unicode();
  if (s.Case == caLower) return q.toLower().unicode();
  return C;
}

String TEditMask::EmptyEditText() const {
  String r;
  r.reserve(FSlots.size());
  for (const TSlot& s : FSlots) r.push_back(s.Literal ? s.Ch : FBlank);
  return r;
}

String TEditMask::TextFromEdit(const String& EditText) const {
  if (!IsMasked()) return EditText;
  String r;
  for (Integer i = 0; i < Length(); ++i) {
    // An edit text shorter than the mask reads as blank in the missing positions.
    Char c = i < static_cast<Integer>(EditText.size()) ? EditText[static_cast<size_t>(i)] : FBlank;
    if (IsLiteral(i)) {
      if (FSaveLiterals) r.push_back(FSlots[static_cast<size_t>(i)].Ch);
      continue;
    }
    r.push_back(c == FBlank ? u' ' : c);
  }
  // Saved literals keep one character per position, which EditFromText relies on to match by
  // index. Without them the ends can be trimmed, but inner blanks must stay as spaces: under
  // "00-00;0", "1_-2_" becomes "1 2" and converts back to the same edit text.
  if (!FSaveLiterals) {
    while (!r.empty() && r.back() == u' ') r.pop_back();
    if (FLeadingBlanks) r.erase(0, r.find_first_not_of(u' ') == String::npos ? r.size() : r.find_first_not_of(u' '));
  }
  return r;
}

String TEditMask::EditFromText(const String& Text) const {
  if (!IsMasked()) return Text;
  String r = EmptyEditText();
  // The result already holds blanks, so a space or a refused character simply leaves its position
  // alone.
  auto put = [&](Integer pos, Char c) {
    if (c == u' ' || c == FBlank) return;
    if (Char a = Accept(pos, c)) r[static_cast<size_t>(pos)] = a;
  };
  if (FSaveLiterals) {
    for (Integer i = 0; i < Length() && i < static_cast<Integer>(Text.size()); ++i)
      if (!IsLiteral(i)) put(i, Text[static_cast<size_t>(i)]);
    return r;
  }
  std::vector<Integer> inputs;
  for (Integer i = 0; i < Length(); ++i)
    if (!IsLiteral(i)) inputs.push_back(i);
  size_t n = std::min(inputs.size(), Text.size());
  // With '!' the characters fill the last positions, so optional ones in
  // front stay blank.
  size_t first = FLeadingBlanks ? inputs.size() - n : 0;
  // Under "!9999;0" the text "42" has n = 2 and first = 2, which gives "__42"; without '!' it
  // gives "42__". Characters beyond the last input position are dropped.
  for (size_t k = 0; k < n; ++k) put(inputs[first + k], Text[k]);
  return r;
}

// Looks only for empty required positions and does not check again whether a character suits its
// place. A space counts as empty even at a required 'C'.
bool TEditMask::IsComplete(const String& EditText, Integer* FirstBad) const {
  for (Integer i = 0; i < Length(); ++i) {
    Char c = i < static_cast<Integer>(EditText.size()) ? EditText[static_cast<size_t>(i)] : FBlank;
    if (IsRequired(i) && (c == FBlank || c == u' ')) {
      if (FirstBad) *FirstBad = i;
      return false;
    }
  }
  if (FirstBad) *FirstBad = -1;
  return true;
}

}  // namespace kelbox

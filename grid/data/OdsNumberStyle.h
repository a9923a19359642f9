// An OpenDocument number style (number:number-style, date-style, ...) as
// the number format code a workbook of the other kind would hold for it,
// so that a cell of an .ods file keeps and shows the same code: sections
// from the style's maps, digits, grouping, scaling, exponents, fractions,
// dates and times, texts, currency symbols and colours.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/data/GridImportXml.h"

namespace kelbox::gridimport {

// One element inside a number style: its local name ("number", "text",
// "day", ...), its attributes by local name, and its text.
struct TOdsNumberPart {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attrs;
  std::string Text;
  std::string_view Attr(std::string_view Name) const;
  bool Has(std::string_view Name) const;
};

// A style:map: the condition ("value()>=0") and the style it applies.
struct TOdsNumberMap {
  std::string Condition, Style;
};

struct TOdsNumberStyle {
  std::string Kind;      // the element's local name: number-style, date-style, ...
  bool Elapsed = false;  // a time whose largest unit passes its range (number:truncate-on-overflow="false")
  std::string Color;     // the text colour its text-properties give ("#ff0000"), if any
  std::vector<TOdsNumberPart> Parts;
  std::vector<TOdsNumberMap> Maps;
};

// What a reader keeps of one style at most: a style a file could make
// longer holds nothing a cell could show.
inline constexpr size_t OdsMaxNumberParts = 64;
inline constexpr size_t OdsMaxNumberMaps = 3;
inline constexpr size_t OdsMaxNumberText = 256;

// The format code of Style, its other sections taken from the styles its
// maps name (Find answers nullptr for a name it does not know).
std::string OdsNumberCode(const TOdsNumberStyle& Style,
                          const std::function<const TOdsNumberStyle*(const std::string&)>& Find);

// The number styles of a document as its XML is walked: a reader hands
// every start, end and text it meets outside its tables, and asks for the
// code of a style once all of them have been read.
class TOdsNumberStyles {
 public:
  // Whether the tag belongs to a number style (and was taken).
  bool Start(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A);
  bool End(std::string_view P, std::string_view N);
  bool Text(std::string_view T);
  // The code of style Name, worked out once; nullptr for a style the
  // document does not have.
  const std::string* Code(const std::string& Name);

 private:
  TOdsNumberStyle FStyle;  // the style being read: its Kind is empty outside one
  std::string FName;
  int FPartText = -1;  // the part of FStyle whose text is being read
  std::unordered_map<std::string, TOdsNumberStyle> FStyles;
  std::unordered_map<std::string, std::string> FCodes;
};

}  // namespace kelbox::gridimport

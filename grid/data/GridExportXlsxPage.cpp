#include "grid/data/GridExportXlsxPage.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kelbox::xlsxexport {

namespace {

// One section of a header or footer as the pieces it is made of, so that
// shortening it never splits a field code or a character.
using THeaderPieces = std::vector<std::string>;

bool HeaderTextAt(const String& Text, size_t At, std::u16string_view Word) {
  return Text.compare(At, Word.size(), Word) == 0;
}

THeaderPieces HeaderPieces(const String& Text) {
  static constexpr std::array<std::pair<std::u16string_view, const char*>, 4> fields{{
      {u"[PAGE#]", "&P"},
      {u"[TOTALPAGES]", "&N"},
      // A workbook has no records: the owner's pages are its pages.
      {u"[OWNERPAGE#]", "&P"},
      {u"[OWNERTOTALPAGES]", "&N"},
  }};
  THeaderPieces out;
  size_t i = 0;
  while (i < Text.size()) {
    const char16_t c = Text[i];
    if (c == u'[') {
      bool matched = false;
      for (const auto& [word, code] : fields) {
        if (HeaderTextAt(Text, i, word)) {
          out.emplace_back(code);
          i += word.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    if (c == u'&') {
      // The workbook library counts "&G" and "&[Picture]" as picture fields
      // even after an escaping "&", and refuses a header whose count does
      // not match its pictures: a zero-width non-joiner keeps them apart.
      const bool field = i + 1 < Text.size() && (Text[i + 1] == u'G' || Text[i + 1] == u'[');
      out.emplace_back(field ? "&&\xE2\x80\x8C" : "&&");
      ++i;
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      // A line break of any kind is one new line.
      out.emplace_back("\n");
      i += c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n' ? 2 : 1;
      continue;
    }
    size_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) n = 2;
    // Other control characters cannot stand in the workbook's XML.
    if (c >= 0x20) out.push_back(StringToUtf8(Text.substr(i, n)));
    i += n;
  }
  return out;
}

size_t HeaderPiecesBytes(const THeaderPieces& P) {
  size_t n = 0;
  for (const std::string& s : P) n += s.size();
  return n;
}

}  // namespace

std::string HeaderFooterCode(const String& Left, const String& Center, const String& Right) {
  static constexpr std::array<const char*, 3> prefix{"&L", "&C", "&R"};
  std::array<THeaderPieces, 3> sections{HeaderPieces(Left), HeaderPieces(Center), HeaderPieces(Right)};
  const auto total = [&] {
    size_t n = 0;
    for (const THeaderPieces& s : sections)
      if (!s.empty()) n += 2 + HeaderPiecesBytes(s);
    return n;
  };
  while (total() > MaxHeaderFooterBytes) {
    THeaderPieces& longest = *std::max_element(
        sections.begin(), sections.end(),
        [](const THeaderPieces& A, const THeaderPieces& B) { return HeaderPiecesBytes(A) < HeaderPiecesBytes(B); });
    longest.pop_back();
  }
  std::string code;
  for (size_t k = 0; k < sections.size(); ++k) {
    if (sections[k].empty()) continue;
    code += prefix[k];
    for (const std::string& s : sections[k]) code += s;
  }
  return code;
}

uint8_t WorkbookPaper(const TGridPageSetup& Setup) {
  // The highest paper code a workbook knows.
  constexpr Integer LastCode = 118;
  constexpr Integer CustomCode = 256;
  if (Setup.PaperCode >= 1 && Setup.PaperCode <= LastCode) return static_cast<uint8_t>(Setup.PaperCode);
  if (Setup.PaperCode != CustomCode) return 0;
  struct TPaper {
    uint8_t Code;
    Integer Width, Height;
  };
  static constexpr std::array<TPaper, 8> papers{{
      {1, 216, 279},   // Letter
      {5, 216, 356},   // Legal
      {7, 184, 267},   // Executive
      {8, 297, 420},   // A3
      {9, 210, 297},   // A4
      {11, 148, 210},  // A5
      {12, 257, 364},  // B4
      {13, 182, 257},  // B5
  }};
  const Integer w = std::min(Setup.PaperWidthMm, Setup.PaperHeightMm);
  const Integer h = std::max(Setup.PaperWidthMm, Setup.PaperHeightMm);
  for (const TPaper& p : papers)
    if (std::abs(p.Width - w) <= 1 && std::abs(p.Height - h) <= 1) return p.Code;
  return 0;
}

void WritePageSetup(lxw_worksheet* Sheet, const TGridPageSetup& Setup, const TPrintTitles& Titles) {
  const auto check = [](lxw_error Error, const char* What) {
    if (Error != LXW_NO_ERROR)
      throw EWriteError(Utf8ToString(std::string("Cannot write the workbook (") + What + "): " + lxw_strerror(Error)));
  };
  if (const uint8_t paper = WorkbookPaper(Setup)) worksheet_set_paper(Sheet, paper);
  if (Setup.Landscape) worksheet_set_landscape(Sheet);
  else worksheet_set_portrait(Sheet);
  const auto inches = [](Integer Mm) { return std::max<Integer>(Mm, 0) / 25.4; };
  worksheet_set_margins(Sheet, inches(Setup.LeftMm), inches(Setup.RightMm), inches(Setup.TopMm),
                        inches(Setup.BottomMm));
  const std::string header = HeaderFooterCode(Setup.HeaderLeft, Setup.HeaderCenter, Setup.HeaderRight);
  if (!header.empty()) check(worksheet_set_header(Sheet, header.c_str()), "page header");
  const std::string footer = HeaderFooterCode(Setup.FooterLeft, Setup.FooterCenter, Setup.FooterRight);
  if (!footer.empty()) check(worksheet_set_footer(Sheet, footer.c_str()), "page footer");
  if (Titles.FirstRow >= 0 && Titles.LastRow >= Titles.FirstRow)
    check(worksheet_repeat_rows(Sheet, static_cast<lxw_row_t>(Titles.FirstRow), static_cast<lxw_row_t>(Titles.LastRow)),
          "print titles");
  if (Titles.FirstCol >= 0 && Titles.LastCol >= Titles.FirstCol)
    check(worksheet_repeat_columns(Sheet, static_cast<lxw_col_t>(Titles.FirstCol),
                                   static_cast<lxw_col_t>(Titles.LastCol)),
          "print titles");
  // A workbook prints at 10 to 400 percent.
  worksheet_set_print_scale(Sheet, static_cast<uint16_t>(std::clamp<Integer>(Setup.Scale, 10, 400)));
  if (Setup.CenterHorizontally) worksheet_center_horizontally(Sheet);
  if (Setup.CenterVertically) worksheet_center_vertically(Sheet);
  if (Setup.PrintGridLines) worksheet_gridlines(Sheet, LXW_SHOW_ALL_GRIDLINES);
}

}  // namespace kelbox::xlsxexport

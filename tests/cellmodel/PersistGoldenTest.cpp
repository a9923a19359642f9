// The stored bytes of the cell and column records against golden files in
// tests/data/cellrecords: what the writers write for a cell with a record,
// a cell without one and a column, each with a distinctive value in every
// attribute; what the readers make of those bytes (every attribute, as a
// dump); and what they make of every shorter record, as older versions
// wrote them (one line per stored prefix that reads differently from the
// one before). Run with KELBOX_REGENERATE_GOLDEN=1 to write the files anew
// from the code as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/cellmodel/PersistFixture.h"
#include "tests/common/GoldenFiles.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace test;

// The names passed to ReadFile and WriteFile are appended directly, so the directory has to end in
// a slash.
const std::string GoldenDir = std::string(KELBOX_TEST_DATA) + "/cellrecords/";

bool Regenerating() { return RegeneratingGolden(); }
std::string ReadFile(const std::string& Name) { return ReadGolden(GoldenDir + Name); }
void WriteFile(const std::string& Name, const std::string& Data) { WriteGolden(GoldenDir + Name, Data); }

// Compares with the golden file (or writes it when regenerating). Text
// files are compared line by line so that a difference names its line.
void CheckGolden(const std::string& Name, const std::string& Actual) {
  // Regenerating skips the comparison altogether: the actual data becomes the golden file, so such
  // a run proves nothing about the bytes until the new files are inspected.
  if (Regenerating()) {
    WriteFile(Name, Actual);
    return;
  }
  const std::string expected = ReadFile(Name);
  // An empty golden file counts as a missing one. The assertion returns from CheckGolden only; the
  // calling test goes on, so its remaining files are still compared.
  ASSERT_FALSE(expected.empty()) << "missing golden file " << GoldenDir << Name;
  if (expected == Actual) return;
  std::istringstream e(expected), a(Actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool me = static_cast<bool>(std::getline(e, le)), ma = static_cast<bool>(std::getline(a, la));
    if (!me && !ma) break;
    // Both tests are needed at the end of a text. With "a\n" expected and "a\n\n" actual, the
    // second read gives an empty string on both sides, and only the differing end flags tell that
    // one text has a line more.
    if (le != la || me != ma) {
      ADD_FAILURE() << Name << " line " << line << "\n  expected: " << (me ? le : "<end>")
                    << "\n  actual:   " << (ma ? la : "<end>");
      return;
    }
  }
  // Reached when the bytes differ although the lines all agree, as "a" and "a\n" do: getline drops
  // the terminator, so a missing last newline can't be seen line by line.
  ADD_FAILURE() << Name << " differs";
}

// Built from iterators rather than from a character pointer, so zero bytes inside a record neither
// end the string nor get lost. The same holds for the way back in AsBytes.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---- values as text

std::string Show(const String& s) {
  std::string out = "\"";
  for (char16_t ch : s) {
    if (ch >= 0x20 && ch < 0x7F && ch != u'"' && ch != u'\\') {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(ch));
      out += buf;
    }
  }
  return out + "\"";
}
std::string Show(bool v) { return v ? "1" : "0"; }
std::string Show(double v) {
  char buf[40];
  // Seventeen significant digits are enough to tell any two different doubles apart, while simple
  // values stay short: 0.25 prints as 0.25.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
// Integers, characters and enums appear as their numbers, so renumbering an enum shows up as a
// changed golden file. A bool would fit here too, but the plain overload above wins on an equal
// match and gives 1 or 0.
template <class T>
std::string Show(T v) requires std::is_integral_v<T> || std::is_enum_v<T> {
  return std::to_string(static_cast<long long>(v));
}

// Gives two digits per byte without separators, so the three bytes of "rtf" come out as 727466.
std::string Hex(const uint8_t* p, int64_t n) {
  std::string out;
  char buf[4];
  for (int64_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    out += buf;
  }
  return out;
}

using Dump = std::map<std::string, std::string>;

// The map hands out its keys in sorted order, so the order of the entries in CellDump and
// ColumnDump can change without touching the golden files. Renaming a key does change them, and
// with the D macro the key is the getter's name.
std::string DumpText(const Dump& d) {
  std::string out;
  for (const auto& [k, v] : d) out += k + "=" + v + "\n";
  return out;
}

void DumpFont(Dump& d, const std::string& Prefix, TFont* f) {
  d[Prefix + "Name"] = Show(f->GetName());
  d[Prefix + "Size"] = Show(f->GetSize());
  d[Prefix + "Charset"] = Show(f->GetCharset());
  d[Prefix + "Color"] = Show(f->GetColor());
  const TFontStyles s = f->GetStyle();
  // Four digits for bold, italic, underline and strikeout in this order; the italic and underlined
  // font of FillCell gives 0110.
  d[Prefix + "Style"] = Show(s.Contains(fsBold)) + Show(s.Contains(fsItalic)) + Show(s.Contains(fsUnderline)) +
                        Show(s.Contains(fsStrikeOut));
}

void DumpPicture(Dump& d, const std::string& Key, TPicture* p) {
  TGraphic* g = p ? p->GetGraphic() : nullptr;
  // Only the size of the graphic is recorded, 5x3 for the bitmap of FillCell; differing pixels
  // leave the dump unchanged. A missing picture and a picture without a graphic both read "none".
  d[Key] = g ? Show(g->GetWidth()) + "x" + Show(g->GetHeight()) : "none";
}

// Everything a cell shows, and the sizes of its row and column.
Dump CellDump(TCellInfo* c) {
  Dump d;
  // clang-format off
#define D(Getter) d[#Getter] = Show(c->Getter())
  D(GetText); D(GetLeftText); D(GetRightText); D(GetName); D(GetTag); D(GetMask); D(GetHint);
  D(GetValueChecked); D(GetValueUnChecked); D(GetFieldName);
  D(GetAlignment); D(GetVerAlignment); D(GetGraphicHorAlignment); D(GetGraphicVerAlignment);
  D(GetValueType); D(GetCellType); D(GetBiasStyle); D(GetBiasDirection); D(GetBrushStyle); D(GetCharCase);
  D(GetReadOnly); D(GetFixCell); D(GetWordWrap); D(GetAutoHeight); D(GetThousandSeparators);
  D(GetDirectInput); D(GetTileGraphic); D(GetStretch); D(GetStretchFine); D(GetVerticalText);
  D(GetTransparent); D(GetTrimZero); D(GetShrinkToFit); D(GetPrintable); D(GetPrintCurrencyLine);
  D(GetShowCurrencyLine);
  D(GetPasswordChar); D(GetDigits); D(GetBiasWidth); D(GetMaxLength); D(GetBackColor); D(GetBiasColor);
  D(GetTransparentColor); D(GetComboItemHeight); D(GetImageIndex); D(GetCursor); D(GetFontAngle);
  D(GetVerticalTextSpace); D(GetDropDownCount);
  D(GetBarCode_Modul); D(GetBarCode_Ratio); D(GetBarCode_Typ); D(GetBarCode_Checksum);
  D(GetBarCode_CheckSumMethod); D(GetBarCode_Angle); D(GetBarCode_Color); D(GetBarCode_ColorBar);
  D(GetBarCode_ShowText);
  D(GetTextLMargin); D(GetTextTMargin); D(GetTextRMargin); D(GetTextBMargin);
  D(GetGraphicLMargin); D(GetGraphicTMargin); D(GetGraphicRMargin); D(GetGraphicBMargin);
  D(GetLeftLine); D(GetRightLine); D(InternalTopLine); D(InternalBottomLine); D(GetNeedDraw);
  D(GetTopFrame); D(GetBottomFrame); D(GetLeftFrame); D(GetRightFrame); D(GetCtl3D); D(GetAdded);
  D(GetSetParentFont); D(GetIsNumber); D(GetChecked);
  D(GetLeftFrameWidth); D(GetRightFrameWidth); D(GetTopFrameWidth); D(GetBottomFrameWidth);
  D(GetLeftFrameColor); D(GetRightFrameColor); D(GetTopFrameColor); D(GetBottomFrameColor);
  D(GetLeftFrameStyle); D(GetRightFrameStyle); D(GetTopFrameStyle); D(GetBottomFrameStyle);
  D(GetRows); D(GetCols); D(GetMergeRow); D(GetMergeCol); D(GetTabNextRow); D(GetTabNextCol);
  D(GetLeftLineR); D(GetTopLineR); D(GetRightLineR); D(GetBottomLineR);
  D(GetItemIndex); D(GetIncrement); D(GetLoading);
#undef D
  // clang-format on
  d["HasRecord"] = Show(c->FData() != nullptr);
  // FData() is null for a cell without a record, so it is tested before the formula value is
  // fetched. HasRecord above keeps that state visible, because the getters in the list can be
  // called in either case.
  d["FormulaValue"] = c->FData() ? Show(VarToStr(c->FData()->GetFormulaValue())) : "none";
  // A cell with a font of its own has the "Font." keys and no "Font" key; one without has just
  // "Font=none". Changes looks at the later dump only, so a font that appears is reported through
  // its new keys, not through the vanished one.
  if (TFont* f = c->FontIfAny()) DumpFont(d, "Font.", f);
  else d["Font"] = "none";
  d["Items"] = c->ItemsIfAny() ? Show(c->ItemsIfAny()->GetText()) : "none";
  DumpPicture(d, "Picture", c->GraphicIfAny());
  TMemoryStream* rich = c->GetRichStream();
  d["Rich"] = rich ? Hex(rich->Memory(), rich->GetSize()) : "none";
  TCustomKelGrid* g = c->GetOwner();
  d["Grid.ColWidth"] = Show(g->GetColWidth(c->GetCol()));
  d["Grid.RowHeight"] = Show(g->GetRowHeight(c->GetRow()));
  d["Grid.PhyColWidth"] = Show(g->GetPhyColWidth(c->GetCol()));
  d["Grid.PhyRowHeight"] = Show(g->GetPhyRowHeight(c->GetRow()));
  // Recorded so that a reader returning with a different update count than it found is noticed,
  // also when it raised and CutLines compares the whole dump with the untouched one.
  d["Grid.UpdateCount"] = Show(g->GetUpdateCount());
  return d;
}

// Every setting of a column.
Dump ColumnDump(TKelColumn* c) {
  Dump d;
  // clang-format off
#define D(Getter) d[#Getter] = Show(c->Getter())
  D(GetReadOnly); D(GetHorAlignment); D(GetVerAlignment); D(GetBackColor); D(GetFixCell); D(GetWordWrap);
  D(GetMask); D(GetAutoHeight); D(GetCellType); D(GetBiasColor); D(GetValueType); D(GetDigits);
  D(GetThousandSeparators); D(GetPasswordChar); D(GetMaxLength); D(GetDirectInput); D(GetTileGraphic);
  D(GetStretch); D(GetStretchFine); D(GetVerticalText); D(GetBiasDirection); D(GetBiasWidth); D(GetBiasStyle);
  D(GetTransparentColor); D(GetTransparent); D(GetComboItemHeight); D(GetGraphicHorAlign);
  D(GetGraphicVerAlign); D(GetTextLMargin); D(GetTextTMargin); D(GetTextRMargin); D(GetTextBMargin);
  D(GetGraphicLMargin); D(GetGraphicTMargin); D(GetGraphicRMargin); D(GetGraphicBMargin); D(GetImageIndex);
  D(GetCursor); D(GetHint); D(GetIncrement); D(GetBrushStyle); D(GetWidth); D(GetVisible); D(GetFieldName);
  D(GetTag); D(GetFormulaType); D(GetValueChecked); D(GetValueUnChecked); D(GetTrimZero); D(GetName);
  D(GetFontAngle); D(GetShrinkToFit); D(GetPrintable); D(GetPrintCurrencyLine); D(GetVerticalTextSpace);
  D(GetPhyWidth); D(GetShowCurrencyLine); D(GetDropDownCount); D(GetCharCase);
  D(GetBarCode_Modul); D(GetBarCode_Ratio); D(GetBarCode_Typ); D(GetBarCode_Checksum);
  D(GetBarCode_CheckSumMethod); D(GetBarCode_Angle); D(GetBarCode_Color); D(GetBarCode_ColorBar);
  D(GetBarCode_ShowText);
#undef D
  // clang-format on
  TKelColumnTitle* t = c->GetTitle();
  d["Title.Alignment"] = Show(t->GetAlignment());
  d["Title.Caption"] = Show(t->GetCaption());
  d["Title.Color"] = Show(t->GetColor());
  DumpFont(d, "Title.Font.", t->GetFont());
  d["Items"] = Show(c->GetItems()->GetText());
  DumpPicture(d, "Picture", c->GetGraphic());
  d["TotalWidth"] = Show(c->GetTotalWidth());
  d["CloneWidth"] = Show(c->GetCloneWidth());
  d["FilterType"] = Show(c->GetFilterType());
  // Text values are quoted by Show, so the parts joined with spaces remain distinguishable even
  // when a filter value contains a space itself.
  d["CustomFilter"] = Show(c->GetCustomFilter().Condition1) + " " + Show(c->GetCustomFilter().Value1) + " " +
                      Show(c->GetCustomFilter().And2) + " " + Show(c->GetCustomFilter().Condition2) + " " +
                      Show(c->GetCustomFilter().Value2) + " " + Show(c->GetCustomFilter().IsNumber);
  d["Top10Filter"] =
      Show(c->GetTop10Filter().MaxTop) + " " + Show(c->GetTop10Filter().Value) + " " + Show(c->GetTop10Filter().Item);
  d["ColGrouped"] = Show(c->GetColGrouped());
  d["GroupedASC"] = Show(c->GetGroupedASC());
  return d;
}

// The keys whose values differ from Before, as "key=value" pairs.
std::string Changes(const Dump& Before, const Dump& After) {
  std::string out;
  // Walks the later dump only. A key new in After counts as a change, while one that exists only
  // in Before is passed over silently.
  for (const auto& [k, v] : After) {
    auto it = Before.find(k);
    if (it != Before.end() && it->second == v) continue;
    out += (out.empty() ? "" : " ") + k + "=" + v;
  }
  return out;
}

// ---- the golden sources

constexpr Integer GridSize = 8, SrcRow = 2, SrcCol = 2;

void SizeGrid(TKelGrid& g) {
  g.SetRows(GridSize);
  g.SetCols(GridSize);
}

// A cell with a distinctive value in every attribute the record stores.
void FillCell(TCellInfo* c) {
  c->SetCtl3D(true);  // first: it sets frames, colours and the back colour of its own
  c->SetCellType(ctSpinEdit);
  c->SetValueType(vtFloat);
  c->SetText(u"12.5");
  c->SetDigits(3);
  c->SetName(u"Golden");
  c->SetTag(u"tag\u4E00");
  c->SetMask(u"999.999");
  c->GetItems()->SetText(u"one\r\ntwo\r\nthree\r\n");
  TBitmap bmp;
  bmp.SetSize(5, 3);
  c->GetGraphic()->SetGraphic(&bmp);
  TFont* f = c->GetFont();
  f->SetName(u"DejaVu Sans");
  f->SetSize(13);
  f->SetCharset(134);
  f->SetColor(0x00102030);
  TFontStyles st;
  st.Include(fsItalic);
  st.Include(fsUnderline);
  f->SetStyle(st);
  c->SetReadOnly(true);
  c->SetAlignment(taRightJustify);
  c->SetVerAlignment(vtaBottom);
  c->SetBackColor(0x00C0FFEE);
  // The block starts at the source cell (2, 2) and takes two rows and three columns, so it reaches
  // row 3 and column 4. It stays inside the grid of eight by eight and clear of column 5, which
  // WriteRecords uses for the bare cell and the column.
  c->SetRows(2);
  c->SetCols(3);
  c->SetFixCell(true);
  c->SetWordWrap(true);
  c->SetAutoHeight(true);
  c->SetGraphicHorAlignment(taLeftJustify);
  c->SetBiasColor(0x00123456);
  c->SetChecked(true);
  c->SetTopLine(false);
  c->SetLeftLine(false);
  c->SetRightLine(false);
  c->SetBottomLine(false);
  c->SetThousandSeparators(false);
  c->SetPasswordChar('*');
  c->SetMaxLength(21);
  c->SetDirectInput(false);
  c->SetLeftFrame(true);
  c->SetTopFrame(false);
  c->SetRightFrame(true);
  c->SetBottomFrame(true);
  c->SetTileGraphic(true);
  c->SetStretch(true);
  c->SetStretchFine(true);
  c->SetVerticalText(true);
  c->SetLeftFrameWidth(2);
  c->SetTopFrameWidth(3);
  c->SetRightFrameWidth(2);
  c->SetBottomFrameWidth(3);
  // The four frame colours differ from one another, as do the four styles below, so a reader that
  // mixes up two sides gives a different dump. The margins 5 to 12 further down work the same way.
  c->SetLeftFrameColor(0x000000F1);
  c->SetRightFrameColor(0x0000F200);
  c->SetTopFrameColor(0x00F30000);
  c->SetBottomFrameColor(0x00F4F4F4);
  c->SetLeftFrameStyle(psDash);
  c->SetTopFrameStyle(psDot);
  c->SetRightFrameStyle(psDashDot);
  c->SetBottomFrameStyle(psDashDotDot);
  c->SetBiasDirection(bdUp);
  c->SetBiasWidth(2);
  c->SetBiasStyle(psDot);
  c->SetTransparentColor(0x00010203);
  c->SetTransparent(true);
  c->SetComboItemHeight(17);
  c->SetGraphicVerAlignment(vtaTop);
  c->SetGraphicLMargin(5);
  c->SetGraphicTMargin(6);
  c->SetGraphicRMargin(7);
  c->SetGraphicBMargin(8);
  c->SetTextLMargin(9);
  c->SetTextTMargin(10);
  c->SetTextRMargin(11);
  c->SetTextBMargin(12);
  c->SetImageIndex(3);
  c->SetCursor(-3);
  c->SetHint(u"a hint");
  c->SetItemIndex(2);
  c->SetIncrement(0.25);
  // The count of 14 covers the characters alone, without the terminating zero of the literal; the
  // Rich entry of the dump therefore has 28 hex digits.
  c->EnsureRichStream()->WriteBuffer("{\\rtf1 golden}", 14);
  // The cell must have its record by now, since FData() is null without one and is dereferenced
  // here. Keep this line behind the setters that bring the record about.
  c->FData()->SetFormulaValue(Variant(42.5));
  c->SetBrushStyle(bsCross);
  c->SetNumber(true);
  c->SetValueChecked(u"Y");
  c->SetValueUnChecked(u"N");
  c->SetFieldName(u"FLD");
  c->SetTrimZero(true);
  c->SetFontAngle(90);
  c->SetShrinkToFit(true);
  c->SetPrintable(false);
  c->SetPrintCurrencyLine(false);
  c->SetVerticalTextSpace(5);
  c->SetTabNextRow(4);
  c->SetTabNextCol(5);
  c->SetShowCurrencyLine(false);
  c->SetDropDownCount(9);
  c->SetCharCase(ecUpperCase);
  c->SetBarCode_Modul(2);
  c->SetBarCode_Ratio(2.5);
  c->SetBarCode_Typ(bcCode128B);
  c->SetBarCode_Checksum(true);
  c->SetBarCode_CheckSumMethod(csmNone);
  c->SetBarCode_Angle(45.0);
  c->SetBarCode_Color(0x000000FE);
  c->SetBarCode_ColorBar(0x0000FE00);
  c->SetBarCode_ShowText(false);
}

// A column with a distinctive value in every setting its record stores.
void FillColumn(TKelColumn* c) {
  TKelColumnTitle* t = c->GetTitle();
  // The caption must not contain the field name "AMOUNT" in the same letter case. OldColumnRecord
  // finds the field by the first place where its bytes occur, and an earlier match in the caption
  // would make it cut the record at the wrong offset.
  t->SetCaption(u"Amount\u4E8C");
  t->SetAlignment(taRightJustify);
  t->SetColor(0x00EEDDCC);
  t->GetFont()->SetName(u"DejaVu Serif");
  t->GetFont()->SetSize(12);
  c->SetReadOnly(true);
  c->SetAlignment(taCenter);
  c->SetVerAlignment(vtaTop);
  c->SetBackColor(0x00ABCDEF);
  c->SetFixCell(true);
  c->SetWordWrap(true);
  c->SetMask(u"##");
  c->SetAutoHeight(true);
  c->SetCellType(ctCheckBox);
  c->GetItems()->SetText(u"a\r\nb\r\n");
  TBitmap bmp;
  bmp.SetSize(3, 2);
  c->GetGraphic()->SetGraphic(&bmp);
  c->SetBiasColor(0x00654321);
  c->SetValueType(vtCurrency);
  c->SetDigits(4);
  c->SetThousandSeparators(false);
  c->SetPasswordChar('#');
  c->SetMaxLength(33);
  c->SetDirectInput(false);
  c->SetTileGraphic(true);
  c->SetStretch(true);
  c->SetStretchFine(true);
  c->SetVerticalText(true);
  c->SetBiasDirection(bdUp);
  c->SetBiasWidth(3);
  c->SetBiasStyle(psDashDot);
  c->SetTransparentColor(0x00030201);
  c->SetTransparent(true);
  c->SetComboItemHeight(19);
  c->SetGraphicHorAlignment(taRightJustify);
  c->SetGraphicVerAlignment(vtaBottom);
  // The margins run from 13 to 20 where FillCell has 5 to 12, so they differ among themselves and
  // from those of the golden cell.
  c->SetTextLMargin(13);
  c->SetTextTMargin(14);
  c->SetTextRMargin(15);
  c->SetTextBMargin(16);
  c->SetGraphicLMargin(17);
  c->SetGraphicTMargin(18);
  c->SetGraphicRMargin(19);
  c->SetGraphicBMargin(20);
  c->SetImageIndex(6);
  c->SetCursor(-12);
  c->SetHint(u"column hint");
  c->SetIncrement(0.5);
  c->SetBrushStyle(bsFDiagonal);
  c->SetWidth(77);
  c->SetCustomFilter(fcContains, u"v1", true, fcEndsWith, u"v2", true);
  GridAccess::SetFilterType(c, ftCustom);
  c->SetTop10Filter(true, 5, true);
  // WriteRecords passes this name and the tag "T" set below to OldColumnRecord as literals.
  // Changing either here means changing it there too, or the conversion searches for the wrong
  // bytes or removes the wrong number of them.
  c->SetFieldName(u"AMOUNT");
  GridAccess::SetColGrouped(c, true);
  GridAccess::SetGroupedASC(c, true);
  c->SetTag(u"T");
  c->SetFormulaType(ftSum);
  c->SetValueChecked(u"yes");
  c->SetValueUnChecked(u"no");
  c->SetTrimZero(true);
  c->SetName(u"ColA");
  c->SetFontAngle(30);
  c->SetShrinkToFit(true);
  c->SetPrintable(false);
  c->SetPrintCurrencyLine(false);
  c->SetVerticalTextSpace(6);
  c->SetShowCurrencyLine(false);
  c->SetDropDownCount(11);
  c->SetCharCase(ecLowerCase);
  c->SetBarCode_Modul(4);
  c->SetBarCode_Ratio(3.0);
  c->SetBarCode_Typ(bcCode39);
  c->SetBarCode_Checksum(true);
  c->SetBarCode_CheckSumMethod(csmNone);
  c->SetBarCode_Angle(180.0);
  c->SetBarCode_Color(0x00112233);
  c->SetBarCode_ColorBar(0x00445566);
  c->SetBarCode_ShowText(false);
}

Bytes ColumnRecord(TKelColumn* c) {
  TMemoryStream m;
  c->SaveToStream(&m);
  return Contents(m);
}

// The "ACol" form of a column record: its Tag (field 66, after FieldName,
// ColGrouped and GroupedASC) is a number, here 42.
Bytes OldColumnRecord(const Bytes& Record, const String& FieldName, const String& Tag) {
  Bytes r = Record;
  // The first four bytes hold the length of what follows, so the signature starts at offset 4.
  std::memcpy(&r[4], "ACol", 4);
  const auto* name = reinterpret_cast<const uint8_t*>(FieldName.data());
  auto at = std::search(r.begin(), r.end(), name, name + FieldName.size() * 2);
  // From the start of the name, its characters take two bytes each, and the two flags after it one
  // byte each. For "AMOUNT" the tag therefore begins 12 + 2 = 14 bytes behind the match. The name
  // has to occur in the record, as a failed search would put the offset past its end.
  const size_t tag = static_cast<size_t>(at - r.begin()) + FieldName.size() * 2 + 2;
  Bytes number(4);
  PutI32(number, 0, 42);
  // A text is stored as four bytes of length and two bytes per character, so the tag "T" takes 4 +
  // 2 = 6 bytes. The number put in its place takes 4, which makes the old form two bytes shorter.
  r.erase(r.begin() + static_cast<std::ptrdiff_t>(tag),
          r.begin() + static_cast<std::ptrdiff_t>(tag + 4 + Tag.size() * 2));
  r.insert(r.begin() + static_cast<std::ptrdiff_t>(tag), number.begin(), number.end());
  // Needed because the body has changed its size; the length field doesn't count its own four
  // bytes.
  PutI32(r, 0, static_cast<int32_t>(r.size() - 4));
  return r;
}

struct TGoldenRecords {
  Bytes CellWithRecord, CellWithoutRecord, Column, OldColumn;
};

// Builds all records in one grid and returns them as bytes. The filled cell is recorded before
// column 5 gets its settings, and the column is written last, so the order of the steps is part of
// what the golden files hold.
TGoldenRecords WriteRecords() {
  TGoldenRecords out;
  TKelGrid g;
  SizeGrid(g);
  // Inside an update batch nothing is painted, so no row is measured for
  // its automatic height: the sizes stay those set here, on every machine.
  g.BeginUpdate();
  // Column 2 lies before column 5, so its width enters the running total stored with that column.
  // ReadColumn has to set the same 91 to get the same total.
  g.SetColWidth(SrcCol, 91);
  g.SetRowHeight(SrcRow, 33);
  TCellInfo* c = CellAt(g, SrcRow, SrcCol);
  FillCell(c);
  out.CellWithRecord = Record(c);

  FillColumn(g.Columns(5));
  TCellInfo* bare = CellAt(g, 1, 5);
  TFont* f = bare->GetFont();
  f->SetName(u"DejaVu Sans Mono");
  f->SetSize(7);
  TFontStyles st;
  st.Include(fsBold);
  f->SetStyle(st);
  TBitmap bmp;
  bmp.SetSize(2, 6);
  bare->GetGraphic()->SetGraphic(&bmp);
  bare->EnsureRichStream()->WriteBuffer("rtf", 3);
  // Font, picture and rich text are expected to leave the cell without a record. Adding a setter
  // above that creates one would turn the signature from "Cel_" into "Cell", and the second kind
  // of cell record would no longer be covered.
  EXPECT_EQ(bare->FData(), nullptr);
  out.CellWithoutRecord = Record(bare);

  out.Column = ColumnRecord(g.Columns(5));
  out.OldColumn = OldColumnRecord(out.Column, u"AMOUNT", u"T");
  // FillCell turned automatic height on for a cell in this row; the unchanged 33 confirms that the
  // update batch kept the row from being measured.
  EXPECT_EQ(g.GetRowHeight(SrcRow), 33);
  return out;
}

TEST(PersistGolden, WritersGiveTheGoldenBytes) {
  const TGoldenRecords r = WriteRecords();
  // Cell records begin with their signature at once, unlike column records, where the length comes
  // first.
  EXPECT_EQ(std::string(r.CellWithRecord.begin(), r.CellWithRecord.begin() + 4), "Cell");
  EXPECT_EQ(std::string(r.CellWithoutRecord.begin(), r.CellWithoutRecord.begin() + 4), "Cel_");
  CheckGolden("cell_record.bin", AsString(r.CellWithRecord));
  CheckGolden("cell_norecord.bin", AsString(r.CellWithoutRecord));
  CheckGolden("column_record.bin", AsString(r.Column));
  CheckGolden("column_record_acol.bin", AsString(r.OldColumn));
}

// ---- reading

struct TTarget {
  TKelGrid Grid;
  explicit TTarget(TUnitType Unit) {
    SizeGrid(Grid);
    Grid.SetUnitType(Unit);
    // No painting, so no measuring of automatic row heights (see above).
    Grid.BeginUpdate();
  }
  // A new cell object at the source position, in a grid without any other
  // cell, at the grid's first sizes.
  TCellInfo* FreshSourceCell() {
    // The same grid serves for every prefix in CutLines, so whatever an earlier read left behind
    // has to go first; otherwise a line in the golden file would depend on the reads before it.
    for (Integer r = 0; r < GridSize; ++r)
      for (Integer c = 0; c < GridSize; ++c) Grid.DeleteItem2(r * Grid.GetCols() + c);
    // The blocks went with their cells.
    Grid.GetMergeCells()->Clear();
    // Both sizes differ from the 91 and 33 of WriteRecords, so a reader that changes the size of
    // the column or row shows in the Grid entries of the dump.
    Grid.SetColWidth(SrcCol, 50);
    Grid.SetRowHeight(SrcRow, 20);
    return CellAt(Grid, SrcRow, SrcCol);
  }
};

enum class TCellReader { Load, Internal, CopyText };

// These names go into the headings of cell_cuts.txt, so changing one changes that golden file.
const char* ReaderName(TCellReader R) {
  switch (R) {
    case TCellReader::Load: return "LoadFromStream";
    case TCellReader::Internal: return "InternalLoadFromStream2";
    default: return "CopyTextFromStream";
  }
}

// Reads Data into a fresh cell; false when the reader raised EReadError.
bool ReadCell(TTarget& t, TCellReader R, const Bytes& Data, Dump& Out) {
  TCellInfo* c = t.FreshSourceCell();
  TMemoryStream m;
  Fill(m, Data);
  bool ok = true;
  try {
    switch (R) {
      case TCellReader::Load: c->LoadFromStream(&m, true); break;
      case TCellReader::Internal: c->InternalLoadFromStream2(&m, true); break;
      case TCellReader::CopyText: c->CopyTextFromStream(&m); break;
    }
  } catch (const EReadError&) {
    ok = false;
  }
  Out = CellDump(c);
  return ok;
}

// One line per prefix length whose reading differs from the one before: the
// attributes it changes, or "raises".
std::string CutLines(const Bytes& Data, const std::function<bool(const Bytes&, Dump&)>& Read) {
  std::string out;
  Dump untouched;
  // The empty input gives the state to compare with. Its result is ignored here, since the loop
  // reads length 0 once more and reports it if it raises.
  Read(Bytes(), untouched);
  Dump last = untouched;
  bool lastOk = true;
  // The upper bound is included, so the last read gets the complete record.
  for (size_t n = 0; n <= Data.size(); ++n) {
    Dump d;
    const bool ok = Read(Bytes(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(n)), d);
    if (!ok) {
      EXPECT_EQ(DumpText(d), DumpText(untouched)) << "a raising reader changed the target at " << n;
      // A run of raising lengths gives one line, for its first length. The last good dump is kept,
      // so the next successful read is compared with the last successful one and not with the
      // raising ones.
      if (lastOk) out += std::to_string(n) + ": raises\n";
      lastOk = false;
      continue;
    }
    const std::string changes = Changes(last, d);
    // The first good read after a raising run gets a line even without a change, marked "-". If
    // lengths 0 to 3 raised, 4 and 5 changed nothing and 6 set the digits, the lines would be "0:
    // raises", "4: -" and "6: GetDigits=3".
    if (!lastOk || !changes.empty()) out += std::to_string(n) + ": " + (changes.empty() ? "-" : changes) + "\n";
    last = std::move(d);
    lastOk = true;
  }
  return out;
}

TEST(PersistGolden, GoldenCellRecordsReadBack) {
  const Bytes withRec = AsBytes(ReadFile("cell_record.bin"));
  const Bytes without = AsBytes(ReadFile("cell_norecord.bin"));
  if (!Regenerating()) {
    ASSERT_FALSE(withRec.empty());
    ASSERT_FALSE(without.empty());
  }
  const TGoldenRecords written = WriteRecords();
  // The readers normally get the stored bytes, so they are tested independently of what the
  // writers do today. When regenerating, the files on disk may be old or absent, and the records
  // just written take their place.
  const Bytes& a = Regenerating() ? written.CellWithRecord : withRec;
  const Bytes& b = Regenerating() ? written.CellWithoutRecord : without;
  struct Case {
    const char* File;
    const Bytes* Data;
    TCellReader Reader;
    TUnitType Unit;
    Integer Version;
  };
  const Case cases[] = {
      {"cell_record.load.txt", &a, TCellReader::Load, utMillimeter, 15},
      {"cell_record.internal.txt", &a, TCellReader::Internal, utPixel, 15},
      {"cell_record.load_v8.txt", &a, TCellReader::Load, utPixel, 8},
      {"cell_norecord.load.txt", &b, TCellReader::Load, utPixel, 15},
      {"cell_norecord.internal.txt", &b, TCellReader::Internal, utInch, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.File);
    // Must be alive before the read and lasts to the end of this pass; its destructor puts the old
    // version back even if the assertion below leaves the test.
    StreamVersion v(k.Version);
    TTarget t(k.Unit);
    Dump d;
    ASSERT_TRUE(ReadCell(t, k.Reader, *k.Data, d));
    CheckGolden(k.File, DumpText(d));
    // Only the first case meets all three conditions. The record is written while version 15 is
    // still set.
    if (k.Data == &a && k.Reader == TCellReader::Load && k.Version == 15) {
      // Written again, the record has the same length (its Ctl3D, read
      // after the frames, has set frames and back colour of its own).
      EXPECT_EQ(Record(CellAt(t.Grid, SrcRow, SrcCol)).size(), k.Data->size());
    }
  }
}

TEST(PersistGolden, ShorterCellRecordsReadAsOlderVersionsDid) {
  const TGoldenRecords written = WriteRecords();
  const Bytes a = Regenerating() ? written.CellWithRecord : AsBytes(ReadFile("cell_record.bin"));
  const Bytes b = Regenerating() ? written.CellWithoutRecord : AsBytes(ReadFile("cell_norecord.bin"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  std::string out;
  struct Case {
    const char* Name;
    const Bytes* Data;
    TCellReader Reader;
    TUnitType Unit;
  };
  const Case cases[] = {
      {"Cell", &a, TCellReader::Load, utMillimeter},     {"Cell", &a, TCellReader::Internal, utPixel},
      {"Cell", &a, TCellReader::CopyText, utPixel},      {"Cel_", &b, TCellReader::Load, utPixel},
      {"Cel_", &b, TCellReader::Internal, utMillimeter},
  };
  for (const Case& k : cases) {
    // One grid serves all prefixes of a case, as ReadCell asks it for a fresh cell each time. No
    // StreamVersion is alive here, so the texts are read with GridStreamVersion as it stands.
    TTarget t(k.Unit);
    out += std::string("## ") + ReaderName(k.Reader) + " " + k.Name + "\n";
    out += CutLines(*k.Data, [&](const Bytes& d, Dump& o) { return ReadCell(t, k.Reader, d, o); });
  }
  CheckGolden("cell_cuts.txt", out);
}

// Reads Data into the column the records were written from, in a grid laid
// out as the writer's (the running total read back is this grid's, and so
// the one stored); the column was first reset by reading Blank.
bool ReadColumn(TKelGrid& g, const Bytes& Blank, const Bytes& Data, Dump& Out) {
  // Sizes the grid on the first call only; CutLines calls this with the same grid for every
  // prefix.
  if (g.GetCols() != GridSize) SizeGrid(g);
  g.SetColWidth(SrcCol, 91);
  TKelColumn* c = g.Columns(5);
  TMemoryStream m;
  Fill(m, Blank);
  // Stands outside the try block, so a failure to read the blank record ends the test instead of
  // passing for a raise caused by Data.
  c->LoadFromStream(&m);
  Fill(m, Data);
  bool ok = true;
  try {
    c->LoadFromStream(&m);
    // A successful read must have used up the whole record, neither leaving bytes nor stopping
    // early. This is checked for each cut as well, where the length field matches the shortened
    // body.
    EXPECT_EQ(m.GetPosition(), m.GetSize());
  } catch (const EReadError&) {
    ok = false;
  }
  Out = ColumnDump(c);
  return ok;
}

TEST(PersistGolden, GoldenColumnRecordsReadBack) {
  const TGoldenRecords written = WriteRecords();
  const Bytes col = Regenerating() ? written.Column : AsBytes(ReadFile("column_record.bin"));
  const Bytes old = Regenerating() ? written.OldColumn : AsBytes(ReadFile("column_record_acol.bin"));
  ASSERT_FALSE(col.empty());
  ASSERT_FALSE(old.empty());
  TKelGrid blankGrid;
  // An untouched column of a new grid supplies the record that ReadColumn resets with.
  const Bytes blank = ColumnRecord(blankGrid.Columns(1));
  struct Case {
    const char* File;
    const Bytes* Data;
    Integer Version;
  };
  const Case cases[] = {
      {"column_record.txt", &col, 15},
      {"column_record_v8.txt", &col, 8},
      {"column_record_acol.txt", &old, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.File);
    StreamVersion v(k.Version);
    TKelGrid g;
    Dump d;
    ASSERT_TRUE(ReadColumn(g, blank, *k.Data, d));
    CheckGolden(k.File, DumpText(d));
    if (k.Data == &col && k.Version == 15) {
      // The column has to come back byte for byte, which is stricter than the check of the cell
      // record, where only the length is compared.
      EXPECT_EQ(ColumnRecord(g.Columns(5)), col);
    }
  }

  std::string out;
  // Just the two signatures are cut, each in a grid of its own; the version 8 case reads the same
  // bytes as the first and is left out.
  for (const Case& k : {cases[0], cases[2]}) {
    TKelGrid g;
    out += std::string("## ") + (k.Data == &old ? "ACol" : "_Col") + "\n";
    out += CutLines(*k.Data, [&](const Bytes& d, Dump& o) {
      // The record length always tells the truth about the cut body.
      Bytes r = d;
      // A cut of 10 bytes gets the length 6. Cuts below four bytes have no complete length field
      // to correct and are passed on as they are, since PutI32 would throw on them.
      if (r.size() >= 4) PutI32(r, 0, static_cast<int32_t>(r.size() - 4));
      return ReadColumn(g, blank, r, o);
    });
  }
  CheckGolden("column_cuts.txt", out);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

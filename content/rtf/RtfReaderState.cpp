/*
 * Turns RTF control words into character and paragraph state, either at once through FormatWord or
 * later through styles. A style sheet entry is only recorded, word by word, between BeginEntry and
 * EndEntry. The first use of a style makes Resolve replay its words through FormatWord on top of
 * its base style and keep the result. ApplyPara, ApplyChar, Plain and Pard then lay that result
 * over the caller's state with the two merge functions.
 */
#include "content/rtf/RtfReaderState.h"

#include <algorithm>

#include "platform/controls/RichEditTypes.h"

namespace kelbox::rtfread {

bool FormatWord(const std::string& w, bool HasParam, int p, TCharState& c, TParaState& para) {
  // A switch without a number counts as 1: \b and \b1 turn bold on, \b0 turns it off.
  const int v = HasParam ? p : 1;
  // character formatting
  if (w == "b") c.Bold = v != 0;
  else if (w == "i") c.Italic = v != 0;
  else if (w == "ul") {
    c.Underline = v != 0;
    c.UlType = 0;
  } else if (w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
    c.Underline = v != 0;
    c.UlType = w == "uld"      ? CFU_UNDERLINEDOTTED
               : w == "uldb"   ? CFU_UNDERLINEDOUBLE
               : w == "ulw"    ? CFU_UNDERLINEWORD
               : w == "ulwave" ? CFU_UNDERLINEWAVE
                               : 0;
  } else if (w == "ulnone") {
    c.Underline = false;
    c.UlType = 0;
  } else if (w == "v") c.Hidden = v != 0;
  else if (w == "protect") c.Protect = v != 0;
  else if (w == "strike" || w == "striked") c.Strike = v != 0;
  else if (w == "super") c.Vert = 1;
  else if (w == "sub") c.Vert = -1;
  else if (w == "nosupersub") c.Vert = 0;
  else if (w == "up" || w == "dn") {
    // Raised or lowered by N half-points (6 without a number) at the
    // text's own size, as word processors show it; a smaller size comes
    // with its own \fs or \updnprop.
    const int halfPoints = std::clamp(HasParam ? p : 6, -3276, 3276);
    c.Offset = (w == "up" ? halfPoints : -halfPoints) * 10;
  } else if (w == "f") c.Font = p;
  else if (w == "fs") c.HalfPoints = HasParam ? std::clamp(p, 0, 3276) : 24;
  else if (w == "cf") c.Fore = std::max(p, 0);
  else if (w == "cb" || w == "highlight" || w == "chcbpat") c.Back = std::max(p, 0);
  // paragraph formatting
  else if (w == "ql") para.Align = Qt::AlignLeft;
  else if (w == "qc") para.Align = Qt::AlignHCenter;
  else if (w == "qr") para.Align = Qt::AlignRight;
  else if (w == "qj" || w == "qd") para.Align = Qt::AlignJustify;
  else if (w == "li" || w == "lin") para.Li = p;
  else if (w == "ri" || w == "rin") para.Ri = p;
  else if (w == "fi") para.Fi = p;
  else if (w == "sb") para.Sb = p;
  else if (w == "sa") para.Sa = p;
  else if (w == "sl") para.Sl = p;
  else if (w == "slmult") para.SlMult = v != 0;
  else if (w == "tx" || w == "tb") {
    // A 65th tab is dropped, yet the word still counts as handled.
    if (para.Tabs.size() < 64) para.Tabs.push_back(std::max(p, 0));
  } else if (w == "ls") para.Ls = std::max(p, 0);
  else if (w == "ilvl") para.Ilvl = std::clamp(p, 0, 8);
  else return false;
  return true;
}

void TRtfStyleSheet::BeginEntry() {
  FKind = skPara;  // an entry without \s, \cs, \ds or \ts is paragraph style 0
  FNumber = 0;
  FEntry = TStyle{};
}

void TRtfStyleSheet::EntryWord(const std::string& w, bool HasParam, int p) {
  if (w == "s") {
    FKind = skPara;
    FNumber = p;
  } else if (w == "cs") {
    FKind = skChar;
    FNumber = p;
  } else if (w == "ds" || w == "ts" || w == "tsrowd") {
    FKind = skOther;  // section and table styles are not kept
  } else if (w == "sbasedon") {
    // Only the number is kept, since the base style may come later in the sheet.
    FEntry.BasedOn = p;
  } else if (FEntry.Words.size() < kMaxWords) {
    FEntry.Words.push_back(TWord{w, HasParam, p});
  }
}

// A full map still lets a known number be replaced, and the later entry wins. An entry that is
// turned away stays in FEntry until BeginEntry clears it.
void TRtfStyleSheet::EndEntry() {
  TStyles* styles = FKind == skPara ? &FPara : FKind == skChar ? &FChar : nullptr;
  if (styles == nullptr || (styles->size() >= kMaxStyles && !styles->count(FNumber))) return;
  (*styles)[FNumber] = std::move(FEntry);
  FEntry = TStyle{};
}

// With 1 based on 2 and 2 on 1, resolving 1 first finishes 2 from its own words alone, then builds
// 1 on top of it. Both results are kept that way.
const TRtfStyleSheet::TStyle* TRtfStyleSheet::Resolve(TStyles& Styles, int Number, int Depth) {
  auto it = Styles.find(Number);
  if (it == Styles.end()) return nullptr;
  TStyle& s = it->second;
  if (s.Resolving == 2) return &s;
  if (s.Resolving == 1 || Depth > kMaxChain) return nullptr;  // a loop, or too long a chain
  s.Resolving = 1;
  TCharState c;
  TParaState para;
  if (s.BasedOn >= 0 && s.BasedOn != Number)
    if (const TStyle* base = Resolve(Styles, s.BasedOn, Depth + 1)) {
      // The base goes in before the style's own words, so that a \b0 here can cancel the base's
      // \b.
      c = base->C;
      para = base->P;
    }
  for (const TWord& word : s.Words) FormatWord(word.W, word.HasParam, word.P, c, para);
  s.C = c;
  s.P = para;
  s.Resolving = 2;
  s.Words.clear();
  s.Words.shrink_to_fit();
  return &s;
}

// A value equal to the default counts as not set: a style with 24 half-points and no bold changes
// the size and leaves bold text bold. Uc and Field are never taken from a style.
void TRtfStyleSheet::MergeChar(const TCharState& From, TCharState& To) {
  const TCharState d;
  if (From.Font != d.Font) To.Font = From.Font;
  if (From.HalfPoints != d.HalfPoints) To.HalfPoints = From.HalfPoints;
  if (From.Bold != d.Bold) To.Bold = From.Bold;
  if (From.Italic != d.Italic) To.Italic = From.Italic;
  if (From.Underline != d.Underline) {
    To.Underline = From.Underline;
    To.UlType = From.UlType;
  }
  if (From.Strike != d.Strike) To.Strike = From.Strike;
  if (From.Vert != d.Vert) To.Vert = From.Vert;
  if (From.Fore != d.Fore) To.Fore = From.Fore;
  if (From.Back != d.Back) To.Back = From.Back;
  if (From.Offset != d.Offset) To.Offset = From.Offset;
  if (From.OffsetSize != d.OffsetSize) To.OffsetSize = From.OffsetSize;
  if (From.Hidden != d.Hidden) To.Hidden = From.Hidden;
  if (From.Protect != d.Protect) To.Protect = From.Protect;
}

void TRtfStyleSheet::MergePara(const TParaState& From, TParaState& To) {
  const TParaState d;
  if (From.Align != d.Align) To.Align = From.Align;
  if (From.Li != d.Li) To.Li = From.Li;
  if (From.Ri != d.Ri) To.Ri = From.Ri;
  if (From.Fi != d.Fi) To.Fi = From.Fi;
  if (From.Sb != d.Sb) To.Sb = From.Sb;
  if (From.Sa != d.Sa) To.Sa = From.Sa;
  // SlMult travels with Sl, so a style with \slmult but no \sl changes neither.
  if (From.Sl != d.Sl) {
    To.Sl = From.Sl;
    To.SlMult = From.SlMult;
  }
  // A style's tabs replace the whole list instead of adding to it.
  if (!From.Tabs.empty()) To.Tabs = From.Tabs;
  if (From.List != d.List) To.List = From.List;
  if (From.Ls != d.Ls) To.Ls = From.Ls;
  if (From.Ilvl != d.Ilvl) To.Ilvl = From.Ilvl;
}

void TRtfStyleSheet::ApplyPara(int Style, TCharState& C, TParaState& Para) {
  // The number is recorded even when the sheet has no such style.
  Para.Style = Style;
  if (const TStyle* s = Resolve(FPara, Style, 0)) {
    MergePara(s->P, Para);
    MergeChar(s->C, C);
  }
}

void TRtfStyleSheet::ApplyChar(int Style, TCharState& C) {
  if (const TStyle* s = Resolve(FChar, Style, 0)) MergeChar(s->C, C);
}

void TRtfStyleSheet::Plain(TCharState& C, int ParaStyle, int DefFont) {
  const int uc = C.Uc;
  C = TCharState{};
  C.Uc = uc;
  C.Font = DefFont;
  // Merged after DefFont is set, so the style's own font wins.
  if (const TStyle* s = Resolve(FPara, ParaStyle, 0)) MergeChar(s->C, C);
}

void TRtfStyleSheet::Pard(TParaState& Para) {
  // This also clears the table membership, nesting level, list and style number.
  Para = TParaState{};
  if (const TStyle* s = Resolve(FPara, 0, 0)) MergePara(s->P, Para);
}

}  // namespace kelbox::rtfread

// The formatting state the RTF reader keeps per group, the control words
// that change it, and the style sheet whose styles (\s paragraph styles,
// \cs character styles, each on top of its \sbasedon style) set it too.
// Internal to the reader.
#pragma once

#include <Qt>

#include <map>
#include <string>
#include <vector>

namespace kelbox::rtfread {

struct TCharState {
  int Font = -1;
  int HalfPoints = 0;  // 0: the document's default size
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  int Vert = 0;            // 1 superscript, -1 subscript
  int Fore = 0, Back = 0;  // colour table indexes, 0: automatic
  int UlType = 0;          // the underline's kind (the rich-edit numbers), 0: plain
  int Offset = 0;          // twips raised (> 0) or lowered
  int OffsetSize = 0;      // raised or lowered text's size in 1/100 % of the text's own (\updnprop), 0: unchanged
  bool Hidden = false, Protect = false;
  int Uc = 1;
  int Field = -1;  // the field whose result the text is (the reader's field number), -1 none
  bool operator==(const TCharState&) const = default;
};

struct TParaState {
  Qt::Alignment Align = Qt::AlignLeft;
  int Li = 0, Ri = 0, Fi = 0, Sb = 0, Sa = 0, Sl = 0;
  bool SlMult = false;
  std::vector<int> Tabs;  // twips
  int List = 0;           // 0 none, 1 bullet, 2 numbers, 3/4 lower/upper letters, 5/6 lower/upper roman
  int Ls = 0;             // \ls: the list (through the override table) whose level the paragraph is, 0 none
  int Ilvl = 0;           // \ilvl: that level, 0 to 8
  // An old-style \pn numbering's first number and the text around it.
  int PnStart = 1;
  std::u16string PnBefore, PnAfter;
  int Style = 0;          // the paragraph style (\s)
  bool InTable = false;   // \intbl: the paragraph is a table cell's
  int Level = 1;          // \itap: the depth of the table it is in (1 the outer table)
};

// Applies a character or paragraph formatting word to the states; false
// for a word that is neither (text, destinations, \plain, \pard, styles).
bool FormatWord(const std::string& W, bool HasParam, int P, TCharState& C, TParaState& Para);

// The style sheet as read: each style's own formatting words and the style
// it is based on. A style's formatting is resolved once, through its base
// styles (a loop or a chain deeper than kMaxChain stops there), as the
// attributes it sets apart from the defaults; applying it sets those and
// keeps the rest.
class TRtfStyleSheet {
 public:
  enum TKind { skPara, skChar, skOther };

  // One entry of the {\stylesheet ...} group.
  void BeginEntry();
  void EntryWord(const std::string& W, bool HasParam, int P);
  void EndEntry();

  // \s N: the paragraph style's paragraph and character formatting.
  void ApplyPara(int Style, TCharState& C, TParaState& Para);
  // \cs N: the character style's character formatting.
  void ApplyChar(int Style, TCharState& C);
  // \plain: the defaults, then the character formatting of the paragraph's
  // style; \pard: the defaults, then the paragraph style 0's formatting.
  void Plain(TCharState& C, int ParaStyle, int DefFont);
  void Pard(TParaState& Para);

 private:
  struct TWord {
    std::string W;
    bool HasParam;
    int P;
  };
  struct TStyle {
    std::vector<TWord> Words;
    int BasedOn = -1;
    // resolved on first use
    int Resolving = 0;  // 0 not yet, 1 under way, 2 done
    TCharState C;
    TParaState P;
  };
  using TStyles = std::map<int, TStyle>;

  const TStyle* Resolve(TStyles& Styles, int Number, int Depth);
  static void MergeChar(const TCharState& From, TCharState& To);
  static void MergePara(const TParaState& From, TParaState& To);

  static constexpr int kMaxChain = 16;
  static constexpr size_t kMaxStyles = 4096;
  static constexpr size_t kMaxWords = 512;

  // All styles keep at most kMaxWords words; at most kMaxStyles of each kind.
  TStyles FPara, FChar;
  // the entry being read
  TKind FKind = skPara;
  int FNumber = 0;
  TStyle FEntry;
};

}  // namespace kelbox::rtfread

// The RTF reader: one pass over the bytes with a stack of group states.
// Character formatting lives in the group state and is restored at "}";
// paragraph formatting too (as the writers we meet keep it), and the
// paragraph takes the formatting current at its \par.
#include "content/rtf/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfPicture.h"
#include "content/rtf/RtfReaderState.h"
#include "platform/controls/RichEditTypes.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

int CharsetCodePage(int Charset) {
  switch (Charset) {
    case 0:
    case 2: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

QString HyperlinkTarget(const QString& Instruction) {
  // HYPERLINK "url" \l "bookmark" \o "tip": the arguments are quoted or
  // end at a blank; switches take the next one.
  QStringList args;
  const QString s = Instruction.trimmed();
  for (qsizetype i = 0; i < s.size();) {
    if (s[i].isSpace()) {
      ++i;
      continue;
    }
    QString arg;
    if (s[i] == QLatin1Char('"')) {
      for (++i; i < s.size() && s[i] != QLatin1Char('"'); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size() &&
            (s[i + 1] == QLatin1Char('"') || s[i + 1] == QLatin1Char('\\')))
          ++i;
        arg += s[i];
      }
      ++i;
    } else {
      while (i < s.size() && !s[i].isSpace()) arg += s[i++];
    }
    args.append(arg);
  }
  if (args.isEmpty() || args[0].compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0) return QString();
  QString url, bookmark;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i].startsWith(QLatin1Char('\\'))) {
      if (args[i] == QLatin1String("\\l") && i + 1 < args.size()) bookmark = args[i + 1];
      if (args[i].size() == 2 && QStringLiteral("lot").contains(args[i][1])) ++i;  // switches with an argument
    } else if (url.isEmpty()) {
      url = args[i];
    }
  }
  if (!bookmark.isEmpty()) url += QLatin1Char('#') + bookmark;
  return url;
}

bool LooksLikeRtf(const std::string& Bytes) {
  size_t i = 0;
  while (i < Bytes.size() && (Bytes[i] == ' ' || Bytes[i] == '\t' || Bytes[i] == '\r' || Bytes[i] == '\n')) ++i;
  return Bytes.compare(i, 5, "{\\rtf") == 0;
}

namespace {

using rtfread::TCharState;
using rtfread::TParaState;

enum TDest {
  dText,
  dSkip,
  dFontTbl,
  dColorTbl,
  dPict,
  dObject,
  dObjResult,
  dPn,
  dPnText,  // {\pntxta ...} / {\pntxtb ...}
  dStyleSheet,
  dStyleEntry,
  dListTable,
  dList,
  dListLevel,
  dLevelText,
  dOverrideTable,
  dOverride,
  dFldInst,
  dFootnote  // a {\footnote ...} group, kept whole on its mark
};

struct TGroup {
  TCharState C;
  TParaState P;
  TDest Dest = dText;
  size_t ObjStart = 0;  // dObject: where its "{" is
  size_t Start = 0;     // where the group's "{" is
  int Field = -1;       // the field this group (or the one it sits in) defines
  bool PnAfter = false;  // dPnText: the text after the number
};

// One level of a list of the list table: how its number is written.
struct TListLevel {
  int Kind = 2;  // as TParaState::List
  int Start = 1;
  std::u16string Text;  // \leveltext: its length, then characters and level placeholders (0 to 8)
};

// A field as read: its instruction, gathered from \fldinst.
struct TField {
  QString Inst;
  std::string Bytes;  // instruction bytes not converted yet
};

struct TFontEntry {
  QString Name;
  int Charset = -1;
  int CodePage = 0;
};

struct TPict {
  QByteArray Payload;
  QByteArray Kind;
  int W = 0, H = 0, GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
  int Nibble = -1;
};

class TRtfReader {
 public:
  TRtfReader(const std::string& In, QTextDocument& Doc) : FIn(In), FDoc(Doc), FCursor(&Doc) {}

  void Run() {
    FDoc.clear();
    FCursor = QTextCursor(&FDoc);
    FStack.reserve(64);
    FStack.push_back(TGroup{});
    FStack.back().Dest = dSkip;  // until the "{" of the document
    size_t& i = FPos;
    const size_t n = FIn.size();
    while (i < n) {
      const char ch = FIn[i];
      if (ch == '{') {
        ++i;
        OpenGroup(i - 1);
      } else if (ch == '}') {
        ++i;
        if (!CloseGroup()) break;
      } else if (ch == '\\') {
        ++i;
        ControlWord();
      } else if (ch == '\r' || ch == '\n') {
        ++i;
      } else {
        ++i;
        if (FSkipChars > 0) {
          --FSkipChars;
          continue;
        }
        TextByte(static_cast<unsigned char>(ch));
      }
    }
    FinishDocument();
    SetPage();
  }

  void SetPage() {
    static constexpr int kProperties[] = {rpPaperW, rpPaperH, rpMarginL, rpMarginR, rpMarginT, rpMarginB};
    QTextFrameFormat f = FDoc.rootFrame()->frameFormat();
    bool any = false;
    for (size_t i = 0; i < std::size(kProperties); ++i)
      if (FPage[i] >= 0) {
        f.setProperty(kProperties[i], FPage[i]);
        any = true;
      }
    if (any) FDoc.rootFrame()->setFrameFormat(f);
  }

 private:
  TGroup& Top() { return FStack.back(); }

  void OpenGroup(size_t At) {
    FSkipChars = 0;
    FlushBytes();
    if (FOverflow > 0 || FStack.size() >= kMaxDepth) {
      ++FOverflow;  // too deep to keep: read as part of the enclosing group
      return;
    }
    TGroup g = Top();
    if (FStack.size() == 1 && g.Dest == dSkip && !FStarted) {
      FStarted = true;
      g.Dest = dText;
    }
    if (g.Dest == dStyleSheet) {
      g.Dest = dStyleEntry;
      FStyles.BeginEntry();
    }
    g.Start = At;
    // An object group is kept whole; its \result gives the picture shown.
    size_t j = FPos;
    while (j < FIn.size() && (FIn[j] == '\r' || FIn[j] == '\n' || FIn[j] == ' ')) ++j;
    if (g.Dest == dText && FIn.compare(j, 7, "\\object") == 0 &&
        (j + 7 >= FIn.size() || !std::isalpha(static_cast<unsigned char>(FIn[j + 7])))) {
      g.Dest = dObject;
      g.ObjStart = At;
      FObjImage = QImage();
      FObjPict = TPict{};
    }
    FStack.push_back(std::move(g));
  }

  bool CloseGroup() {
    FSkipChars = 0;
    FlushBytes();
    if (FOverflow > 0) {
      --FOverflow;
      return true;
    }
    if (FStack.size() <= 1) return false;
    if (Top().Dest == dFldInst) FlushFieldBytes();
    TGroup closed = std::move(FStack.back());
    FStack.pop_back();
    if (closed.Dest == dPict && Top().Dest != dPict) FinishPict();
    if (closed.Dest == dObject && Top().Dest != dObject && Top().Dest != dObjResult) FinishObject(closed.ObjStart);
    if (closed.Dest == dFootnote && Top().Dest != dFootnote) FinishFootnote(closed.Start);
    if (closed.Dest == dFontTbl && Top().Dest == dFontTbl) FFontOpen = false;
    if (closed.Dest == dStyleEntry && Top().Dest == dStyleSheet) FStyles.EndEntry();
    if (FStack.size() == 1) return false;  // the document's group ended
    return true;
  }

  // ---- control words

  void ControlWord() {
    const size_t n = FIn.size();
    if (FPos >= n) return;
    const char c = FIn[FPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++FPos;
      ControlSymbol(c);
      return;
    }
    size_t s = FPos;
    FWordStart = s - 1;
    while (FPos < n && FPos - s < 32 && std::isalpha(static_cast<unsigned char>(FIn[FPos]))) ++FPos;
    std::string word = FIn.substr(s, FPos - s);
    while (FPos < n && std::isalpha(static_cast<unsigned char>(FIn[FPos]))) ++FPos;  // over-long words
    bool hasParam = false, neg = false;
    long long param = 0;
    if (FPos < n && FIn[FPos] == '-' && FPos + 1 < n && std::isdigit(static_cast<unsigned char>(FIn[FPos + 1]))) {
      neg = true;
      ++FPos;
    }
    size_t digits = 0;
    while (FPos < n && std::isdigit(static_cast<unsigned char>(FIn[FPos]))) {
      if (digits < 10) param = param * 10 + (FIn[FPos] - '0');
      ++digits;
      ++FPos;
    }
    hasParam = digits > 0;
    if (FPos < n && FIn[FPos] == ' ') ++FPos;
    const int p = static_cast<int>(std::clamp<long long>(neg ? -param : param, -2000000000LL, 2000000000LL));
    if (word == "bin") {
      Binary(hasParam ? std::max(p, 0) : 0);
      return;
    }
    // A control word ends a \u's fallback: only characters stand for it.
    FSkipChars = 0;
    Word(word, hasParam, p);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        int v = 0, got = 0;
        while (got < 2 && FPos < FIn.size() && std::isxdigit(static_cast<unsigned char>(FIn[FPos]))) {
          v = v * 16 + HexValue(FIn[FPos]);
          ++FPos;
          ++got;
        }
        if (FSkipChars > 0) {
          --FSkipChars;
          return;
        }
        if (got == 2) TextByte(static_cast<unsigned char>(v));
        return;
      }
      case '*': FStarIgnorable = true; return;
      case '\\':
      case '{':
      case '}':
        if (FSkipChars > 0) {
          --FSkipChars;
          return;
        }
        TextByte(static_cast<unsigned char>(c));
        return;
      case '~': Unicode(0x00A0); return;
      case '_': Unicode(0x2011); return;
      case '-': Unicode(0x00AD); return;
      case '\r':
      case '\n': Word("par", false, 0); return;
      case '\t': Word("tab", false, 0); return;
      default: return;
    }
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  }

  void Binary(int Count) {
    const size_t take = std::min<size_t>(static_cast<size_t>(Count), FIn.size() - FPos);
    if (Top().Dest == dPict) FPict.Payload.append(FIn.data() + FPos, static_cast<qsizetype>(take));
    FPos += take;
  }

  // Whether the control word just read is the first thing of its group
  // (after blanks and \*), and the group is not the document's own.
  bool AtGroupStart() const {
    if (FStack.size() <= 2) return false;
    size_t i = FStack.back().Start + 1;
    while (i < FWordStart) {
      if (FIn[i] == ' ' || FIn[i] == '\r' || FIn[i] == '\n') ++i;
      else if (FIn.compare(i, 2, "\\*") == 0) i += 2;
      else return false;
    }
    return i == FWordStart;
  }

  // Destinations: the ones read, the ones skipped on purpose, and after \*
  // any other one.
  bool Destination(const std::string& w) {
    TGroup& g = Top();
    static const char* const kSkipped[] = {
        "nonesttables", "info",      "header",       "footer",       "headerl",
        "headerr",      "headerf",   "footerl",      "footerr",      "footerf",
        "pntext",       "listtext",  "levelnumbers", "revtbl",       "rsidtbl",
        "generator",    "xmlnstbl",  "mmathPr",      "themedata",    "colorschememapping",
        "latentstyles", "datastore", "annotation",   "nonshppict",   "pgdsctbl",
        "listname",     "bkmkstart", "bkmkend",      "template",     "filetbl",
        "userprops",    "docvar",    "shpinst",      "sp",           "pnseclvl",
        "objdata",      "objclass",  "objname",      "wgrffmtfilter"};
    for (const char* s : kSkipped)
      if (w == s) {
        g.Dest = dSkip;
        return true;
      }
    if (w == "stylesheet") {
      g.Dest = g.Dest == dText ? dStyleSheet : dSkip;
      return true;
    }
    if (w == "footnote") {
      // A note is a group of its own: the word in the middle of one,
      // where text came before it, makes no note of that text.
      if (!AtGroupStart()) return true;
      g.Dest = g.Dest == dText ? dFootnote : dSkip;
      return true;
    }
    // a nested table row's definition: its words are read as the row's
    if (w == "nesttableprops") return true;
    if (w == "fonttbl") {
      g.Dest = dFontTbl;
      return true;
    }
    if (w == "colortbl") {
      g.Dest = dColorTbl;
      FColorOpen = true;
      return true;
    }
    if (w == "pict") {
      if (g.Dest == dText || g.Dest == dObjResult) {
        g.Dest = dPict;
        FPict = TPict{};
      } else {
        g.Dest = dSkip;
      }
      return true;
    }
    if (w == "result") {
      if (g.Dest == dObject) g.Dest = dObjResult;
      return true;
    }
    if (w == "pn") {
      g.Dest = dPn;
      g.P.List = 1;
      g.P.PnStart = 1;
      g.P.PnBefore.clear();
      g.P.PnAfter.clear();
      return true;
    }
    if (w == "pntxta" || w == "pntxtb") {
      g.Dest = g.Dest == dPn ? dPnText : dSkip;
      g.PnAfter = w == "pntxta";
      return true;
    }
    // the list table: lists, their levels and the overrides that number them
    if (w == "listtable" || w == "listoverridetable") {
      g.Dest = g.Dest != dText ? dSkip : w == "listtable" ? dListTable : dOverrideTable;
      return true;
    }
    if (w == "list" && g.Dest == dListTable) {
      g.Dest = FLists.size() < kMaxLists ? dList : dSkip;
      if (g.Dest == dList) FLists.emplace_back();
      return true;
    }
    if (w == "listlevel" && g.Dest == dList) {
      g.Dest = dListLevel;
      if (!FLists.empty() && FLists.back().second.size() < 9) FLists.back().second.emplace_back();
      else g.Dest = dSkip;
      return true;
    }
    if (w == "leveltext" && g.Dest == dListLevel) {
      g.Dest = dLevelText;
      return true;
    }
    if (w == "listoverride" && g.Dest == dOverrideTable) {
      g.Dest = dOverride;
      FOverrideId = FOverrideLs = 0;
      return true;
    }
    // fields: the instruction is kept on the result's text
    if (w == "field") {
      if (g.Dest == dText && FFields.size() < kMaxFields) {
        g.Field = static_cast<int>(FFields.size());
        FFields.emplace_back();
      }
      return true;
    }
    if (w == "fldinst") {
      g.Dest = g.Dest == dText && g.Field >= 0 ? dFldInst : dSkip;
      return true;
    }
    if (w == "fldrslt") {
      if (g.Field >= 0) g.C.Field = g.Field;
      return true;  // read as content
    }
    if (w == "shppict") return true;  // read as content
    return false;
  }

  void Word(const std::string& w, bool HasParam, int p) {
    const bool star = FStarIgnorable;
    FStarIgnorable = false;
    TGroup& g = Top();
    if (g.Dest == dStyleEntry) {
      // {\*\cs N ...}: the star belongs to the entry, the words to the style
      FStyles.EntryWord(w, HasParam, p);
      return;
    }
    if (w == "updnprop") {
      // {\*\updnprop N}: the size of raised or lowered text, in hundredths
      // of a per cent of its own, for the group the destination sits in.
      if (FStack.size() >= 2 && FStack[FStack.size() - 2].Dest == dText)
        FStack[FStack.size() - 2].C.OffsetSize = std::clamp(p, 0, 10000);
      g.Dest = dSkip;
      return;
    }
    if (Destination(w)) return;
    if (w == "uc") {
      g.C.Uc = std::clamp(p, 0, 10);
      return;
    }
    if (w == "u" && HasParam) {
      Unicode(static_cast<char16_t>(p < 0 ? p + 65536 : p));
      FSkipChars = g.C.Uc;
      return;
    }
    if (star) {
      g.Dest = dSkip;  // an ignorable destination we do not know
      return;
    }
    switch (g.Dest) {
      case dSkip:
      case dFootnote:
      case dObject:
      case dStyleSheet:
      case dStyleEntry: return;
      case dFontTbl: FontWord(w, HasParam, p); return;
      case dColorTbl: ColorWord(w, p); return;
      case dPict: PictWord(w, HasParam, p); return;
      case dPn:
        if (w == "pndec") g.P.List = 2;
        if (w == "pnlcltr") g.P.List = 3;
        if (w == "pnucltr") g.P.List = 4;
        if (w == "pnlcrm") g.P.List = 5;
        if (w == "pnucrm") g.P.List = 6;
        if (w == "pnlvlblt") g.P.List = 1;
        if (w == "pnstart") g.P.PnStart = std::clamp(p, 0, kMaxStart);
        // A \pn group sets the list of the paragraph it belongs to.
        if (FStack.size() >= 2) {
          TParaState& para = FStack[FStack.size() - 2].P;
          para.List = g.P.List;
          para.PnStart = g.P.PnStart;
        }
        return;
      case dList:
        if (w == "listid" && !FLists.empty()) FLists.back().first = p;
        return;
      case dListLevel:
        if (!FLists.empty() && !FLists.back().second.empty()) {
          TListLevel& level = FLists.back().second.back();
          if (w == "levelnfc" || w == "levelnfcn") level.Kind = KindOfNfc(p);
          else if (w == "levelstartat") level.Start = std::clamp(p, 0, kMaxStart);
        }
        return;
      case dOverride:
        if (w == "listid") FOverrideId = p;
        if (w == "ls") {
          FOverrideLs = p;
          if (FOverrides.size() < kMaxLists) FOverrides[FOverrideLs] = FOverrideId;
        }
        return;
      case dListTable:
      case dOverrideTable:
      case dLevelText:
      case dPnText:
      case dFldInst:
      case dObjResult: return;
      case dText: break;
    }
    TCharState& c = g.C;
    TParaState& para = g.P;
    if (FormatWord(w, HasParam, p, c, para)) return;
    if (w == "plain") {
      FStyles.Plain(c, para.Style, FDefFont);
      return;
    }
    if (w == "pard") {
      FStyles.Pard(para);
      return;
    }
    if (w == "s") {
      FStyles.ApplyPara(p, c, para);
      return;
    }
    if (w == "cs") {
      FStyles.ApplyChar(p, c);
      return;
    }
    if (PageWord(w, p)) return;
    if (TableWord(w, HasParam, p)) return;
    // text and breaks
    if (w == "par" || w == "sect") {
      Paragraph();
      return;
    }
    if (w == "line") {
      Unicode(QChar::LineSeparator);
      return;
    }
    if (w == "chftn") {
      FootnoteMark();
      return;
    }
    if (w == "tab") {
      Unicode('\t');
      return;
    }
    if (w == "emdash") {
      Unicode(0x2014);
      return;
    }
    if (w == "endash") {
      Unicode(0x2013);
      return;
    }
    if (w == "bullet") {
      Unicode(0x2022);
      return;
    }
    if (w == "lquote") {
      Unicode(0x2018);
      return;
    }
    if (w == "rquote") {
      Unicode(0x2019);
      return;
    }
    if (w == "ldblquote") {
      Unicode(0x201C);
      return;
    }
    if (w == "rdblquote") {
      Unicode(0x201D);
      return;
    }
    if (w == "emspace") {
      Unicode(0x2003);
      return;
    }
    if (w == "enspace") {
      Unicode(0x2002);
      return;
    }
    // document
    if (w == "ansicpg") {
      FDocCodePage = p > 0 ? p : FDocCodePage;
      return;
    }
    if (w == "deff") {
      FDefFont = p;
      c.Font = p;
      return;
    }
    // anything else: skipped
  }

  // The numbering of a list level's \levelnfc as TParaState::List.
  static int KindOfNfc(int Nfc) {
    switch (Nfc) {
      case 1: return 6;    // upper roman
      case 2: return 5;    // lower roman
      case 3: return 4;    // upper letters
      case 4: return 3;    // lower letters
      case 23: return 1;   // bullet
      case 255: return 0;  // no number
      default: return 2;   // decimal, and the numberings drawn as decimals here
    }
  }

  // The page's size and margins, kept for writing them back.
  bool PageWord(const std::string& w, int p) {
    static const char* const kWords[] = {"paperw", "paperh", "margl", "margr", "margt", "margb"};
    for (size_t i = 0; i < std::size(kWords); ++i)
      if (w == kWords[i]) {
        FPage[i] = std::clamp(p, 0, kMaxTwips);
        return true;
      }
    return false;
  }

  void FontWord(const std::string& w, bool, int p) {
    if (w == "f") {
      FCurFont = p;
      FFontOpen = true;
      FFonts[p];
      return;
    }
    if (!FFontOpen) return;
    if (w == "fcharset") FFonts[FCurFont].Charset = p;
    else if (w == "cpg") FFonts[FCurFont].CodePage = p;
  }

  void ColorWord(const std::string& w, int p) {
    const int v = std::clamp(p, 0, 255);
    if (w == "red" || w == "green" || w == "blue") FColorSet = true;
    if (w == "red") FColor.setRed(v);
    else if (w == "green") FColor.setGreen(v);
    else if (w == "blue") FColor.setBlue(v);
  }

  void PictWord(const std::string& w, bool, int p) {
    if (w == "pngblip" || w == "jpegblip" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap" ||
        w == "wmetafile" || w == "pmmetafile") {
      FPict.Kind = QByteArray::fromStdString(w);
      if (w == "wmetafile" || w == "dibitmap" || w == "wbitmap") FPict.Kind += QByteArray::number(p);
    } else if (w == "picw") FPict.W = p;
    else if (w == "pich") FPict.H = p;
    else if (w == "picwgoal") FPict.GoalW = p;
    else if (w == "pichgoal") FPict.GoalH = p;
    else if (w == "picscalex") FPict.ScaleX = p;
    else if (w == "picscaley") FPict.ScaleY = p;
  }

  // ---- text

  int CodePage() const {
    const int f = FStack.back().C.Font;
    auto it = FFonts.find(f);
    if (it != FFonts.end()) {
      if (it->second.CodePage > 0) return it->second.CodePage;
      if (int cp = CharsetCodePage(it->second.Charset)) return cp;
    }
    return FDocCodePage;
  }

  void TextByte(unsigned char b) {
    TGroup& g = Top();
    switch (g.Dest) {
      case dText:
        if (!FBytes.empty() && FBytesCodePage != CodePage()) FlushBytes();
        FBytesCodePage = CodePage();
        FBytes.push_back(static_cast<char>(b));
        return;
      case dFontTbl:
        if (!FFontOpen) return;
        if (b == ';') {
          FlushFontBytes();
          FFonts[FCurFont].Name = FFontName.trimmed();
          FFontName.clear();
          FFontOpen = false;
        } else if (FFontBytes.size() < 256) {
          FFontBytes.push_back(static_cast<char>(b));
        }
        return;
      case dColorTbl:
        if (b == ';') {
          FColors.push_back(FColorSet ? FColor : QColor());
          FColor = QColor(0, 0, 0);
          FColorSet = false;
        } else if (b != ' ') {
          FColorSet = true;
        }
        return;
      case dFldInst:
        if (FFields[static_cast<size_t>(g.Field)].Bytes.size() < kMaxInstruction)
          FFields[static_cast<size_t>(g.Field)].Bytes.push_back(static_cast<char>(b));
        return;
      case dLevelText:
        // the length and the placeholders are bytes below 0x20; ";" ends the text
        if (b == ';') {
          g.Dest = dSkip;
          return;
        }
        if (b < 0x80) {
          TextChar(b);
        } else {
          const String u = AnsiToString(std::string(1, static_cast<char>(b)), FDocCodePage);
          TextChar(u.empty() ? u'?' : u[0]);
        }
        return;
      case dPnText: TextChar(b < 0x80 ? char16_t(b) : u'?'); return;
      case dPict: {
        const int h = std::isxdigit(b) ? HexValue(static_cast<char>(b)) : -1;
        if (h < 0) return;
        if (FPict.Nibble < 0) {
          FPict.Nibble = h;
        } else {
          FPict.Payload.append(static_cast<char>(FPict.Nibble * 16 + h));
          FPict.Nibble = -1;
        }
        return;
      }
      default: return;
    }
  }

  void Unicode(char16_t u) {
    TGroup& g = Top();
    switch (g.Dest) {
      case dText:
        FlushBytes();
        AppendText(QString(QChar(u)));
        return;
      case dFldInst:
        FlushFieldBytes();
        if (FFields[static_cast<size_t>(g.Field)].Inst.size() < kMaxInstruction)
          FFields[static_cast<size_t>(g.Field)].Inst += QChar(u);
        return;
      case dLevelText:
      case dPnText: TextChar(u); return;
      case dFontTbl:
        if (!FFontOpen || FFontName.size() >= 256) return;
        FlushFontBytes();
        FFontName += QChar(u);
        return;
      default: return;
    }
  }

  // The bytes of the font name read so far, in the font's code page.
  void FlushFontBytes() {
    if (FFontBytes.empty()) return;
    const TFontEntry& f = FFonts[FCurFont];
    const int cp = f.CodePage > 0 ? f.CodePage : CharsetCodePage(f.Charset);
    FFontName += QString::fromStdU16String(AnsiToString(FFontBytes, cp ? cp : FDocCodePage));
    FFontBytes.clear();
  }

  // A character of a list level's text or a \pn number's text around it.
  void TextChar(char16_t u) {
    TGroup& g = Top();
    std::u16string* text = nullptr;
    if (g.Dest == dLevelText && !FLists.empty() && !FLists.back().second.empty())
      text = &FLists.back().second.back().Text;
    if (g.Dest == dPnText && FStack.size() >= 3) {
      // the paragraph the \pn group belongs to
      TParaState& para = FStack[FStack.size() - 3].P;
      text = g.PnAfter ? &para.PnAfter : &para.PnBefore;
    }
    if (text != nullptr && text->size() < 64) *text += u;
  }

  void FlushFieldBytes() {
    const int f = Top().Field;
    if (f < 0 || FFields[static_cast<size_t>(f)].Bytes.empty()) return;
    TField& field = FFields[static_cast<size_t>(f)];
    field.Inst += QString::fromStdU16String(AnsiToString(field.Bytes, FDocCodePage));
    field.Bytes.clear();
    if (field.Inst.size() > kMaxInstruction) field.Inst.truncate(kMaxInstruction);
  }

  void FlushBytes() {
    if (FBytes.empty()) return;
    std::string bytes;
    bytes.swap(FBytes);
    AppendText(QString::fromStdU16String(AnsiToString(bytes, FBytesCodePage)));
  }

  QTextCharFormat CurrentCharFormat() const {
    const TCharState& c = FStack.back().C;
    QTextCharFormat f;
    auto it = FFonts.find(c.Font);
    if (it != FFonts.end() && !it->second.Name.isEmpty()) {
      f.setFontFamilies({it->second.Name});
      if (it->second.Charset >= 0) f.setProperty(rpCharset, it->second.Charset);
    }
    // Raised or lowered text with a size of its own (\updnprop) is that
    // share of the text's size, to the half point as RTF sizes go.
    double points = c.HalfPoints / 2.0;
    if (c.Offset != 0 && c.OffsetSize > 0 && c.OffsetSize < 10000) {
      const double base = points > 0 ? points : FDoc.defaultFont().pointSizeF();
      if (base > 0) points = std::max(1.0, std::round(base * c.OffsetSize / 5000.0) / 2.0);
    }
    if (points > 0) f.setFontPointSize(points);
    if (c.Bold) f.setFontWeight(QFont::Bold);
    if (c.Italic) f.setFontItalic(true);
    if (c.Underline) {
      f.setUnderlineStyle(c.UlType == CFU_UNDERLINEWAVE     ? QTextCharFormat::WaveUnderline
                          : c.UlType == CFU_UNDERLINEDOTTED ? QTextCharFormat::DotLine
                                                            : QTextCharFormat::SingleUnderline);
      if (c.UlType != 0) f.setProperty(rcpUnderlineType, c.UlType);
    }
    if (c.Hidden) f.setProperty(rcpHidden, true);
    if (c.Protect) f.setProperty(rcpProtected, true);
    if (c.Offset != 0) {
      f.setProperty(rcpOffset, c.Offset);
      const double shown = points > 0 ? points : FDoc.defaultFont().pointSizeF();
      if (shown > 0) f.setBaselineOffset(c.Offset / (shown * 20) * 100);
    }
    if (c.Strike) f.setFontStrikeOut(true);
    if (c.Vert > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.Vert < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.Fore > 0 && c.Fore < static_cast<int>(FColors.size()) && FColors[c.Fore].isValid())
      f.setForeground(FColors[c.Fore]);
    if (c.Back > 0 && c.Back < static_cast<int>(FColors.size()) && FColors[c.Back].isValid())
      f.setBackground(FColors[c.Back]);
    if (c.Field >= 0) {
      const QString& inst = FFields[static_cast<size_t>(c.Field)].Inst;
      f.setProperty(rpFieldInst, inst.trimmed());
      f.setProperty(rpFieldId, c.Field + 1);
      const QString target = HyperlinkTarget(inst);
      if (!target.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(target);
      }
    }
    return f;
  }

  // Control characters other than tab, and the document's own frame marks,
  // are not text.
  static QString CleanText(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
      const char16_t u = c.unicode();
      if ((u < 0x20 && u != '\t') || u == 0xFDD0 || u == 0xFDD1) continue;
      out += c;
    }
    return out;
  }

  void AppendText(const QString& raw) {
    const QString s = CleanText(raw);
    if (s.isEmpty()) return;
    const TCharState& c = FStack.back().C;
    if (!FHaveRun || !(c == FRunState)) {
      FlushRun();
      FRunState = c;
      FRunFormat = CurrentCharFormat();
      FHaveRun = true;
    }
    FRun += s;
    FAfterPar = false;
  }

  void FlushRun() {
    if (FRun.isEmpty()) return;
    Sync();
    FCursor.insertText(FRun, FRunFormat);
    FParOpened = false;
    FRun.clear();
  }

  QTextBlockFormat BlockFormat(const TParaState& p) const {
    QTextBlockFormat b;
    b.setAlignment(p.Align);
    if (p.Li) b.setLeftMargin(TwipsToPx(p.Li));
    if (p.Ri) b.setRightMargin(TwipsToPx(p.Ri));
    if (p.Fi) b.setTextIndent(TwipsToPx(p.Fi));
    if (p.Sb) b.setTopMargin(TwipsToPx(p.Sb));
    if (p.Sa) b.setBottomMargin(TwipsToPx(p.Sa));
    if (p.Sl != 0) {
      if (p.SlMult) b.setLineHeight(std::abs(p.Sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
      else if (p.Sl > 0) b.setLineHeight(TwipsToPx(p.Sl), QTextBlockFormat::MinimumHeight);
      else b.setLineHeight(TwipsToPx(-p.Sl), QTextBlockFormat::FixedHeight);
    }
    if (!p.Tabs.empty()) {
      QList<QTextOption::Tab> tabs;
      for (int t : p.Tabs) tabs.append(QTextOption::Tab(TwipsToPx(t), QTextOption::LeftTab));
      b.setTabPositions(tabs);
    }
    return b;
  }

  // Ends the current paragraph with the formatting now in force.
  void EndParagraph() {
    FlushBytes();
    FlushRun();
    Sync();
    const TParaState& p = Top().P;
    FCursor.setBlockFormat(BlockFormat(p));
    FCursor.setBlockCharFormat(CurrentCharFormat());
    const QTextListFormat lf = ListFormat(p);
    if (lf.style() != QTextListFormat::ListStyleUndefined) {
      // Paragraphs of one list level go on numbering it, also after other
      // paragraphs between them.
      const auto key = std::make_pair(p.Ls, p.Ilvl);
      const auto made = FListsMade.find(key);
      QTextList* list = p.Ls <= 0 ? FList.data() : made != FListsMade.end() ? made->second.data() : nullptr;
      if (list != nullptr && list->format() == lf) {
        list->add(FCursor.block());
      } else {
        list = FCursor.createList(lf);
        if (p.Ls > 0 && FListsMade.size() < kMaxLists) FListsMade[key] = list;
      }
      FList = list;
    } else {
      if (QTextList* l = FCursor.block().textList()) l->remove(FCursor.block());
      FList = nullptr;
    }
  }

  // The list a paragraph is an item of: its level of the list table's
  // list, else its \pn numbering; a list the table does not have is a
  // bullet list. No list: an undefined style.
  QTextListFormat ListFormat(const TParaState& p) const {
    int kind = p.List, start = p.PnStart, level = 0;
    std::u16string before = p.PnBefore, after = p.PnAfter;
    bool numbered = kind > 1 && (p.Ls == 0);  // a \pn numbering says its text itself
    if (p.Ls > 0) {
      kind = 1;
      level = p.Ilvl;
      auto o = FOverrides.find(p.Ls);
      const int id = o != FOverrides.end() ? o->second : -1;
      for (const auto& [listId, levels] : FLists) {
        if (listId != id || levels.empty()) continue;
        const TListLevel& l = levels[static_cast<size_t>(std::min<int>(p.Ilvl, static_cast<int>(levels.size()) - 1))];
        kind = l.Kind;
        start = l.Start;
        // the text: its length, then text around the placeholder of the
        // level's own number
        const std::u16string text = l.Text.empty() ? std::u16string() : l.Text.substr(1, l.Text[0]);
        const size_t first = text.find_first_of(u"\x00\x01\x02\x03\x04\x05\x06\x07\x08", 0, 9);
        const size_t last = text.find_last_of(u"\x00\x01\x02\x03\x04\x05\x06\x07\x08", std::u16string::npos, 9);
        before = first == std::u16string::npos ? std::u16string() : text.substr(0, first);
        after = last == std::u16string::npos ? std::u16string() : text.substr(last + 1);
        numbered = kind > 1;
        break;
      }
    }
    QTextListFormat lf;
    if (kind <= 0) return lf;
    static constexpr QTextListFormat::Style kStyles[] = {
        QTextListFormat::ListDisc,       QTextListFormat::ListDisc,       QTextListFormat::ListDecimal,
        QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
        QTextListFormat::ListUpperRoman};
    lf.setStyle(kStyles[std::clamp(kind, 0, 6)]);
    lf.setIndent(level + 1);
    if (numbered) {
      // a \pn numbering without its texts keeps the usual "1."
      if (p.Ls > 0 || !before.empty()) lf.setNumberPrefix(QString::fromStdU16String(before));
      if (p.Ls > 0 || !after.empty()) lf.setNumberSuffix(QString::fromStdU16String(after));
      if (start != 1) lf.setProperty(rpListStart, start);
    }
    return lf;
  }

  void Paragraph() {
    EndParagraph();
    FCursor.insertBlock();
    FAfterPar = true;
    FParOpened = true;
  }

  void FinishDocument() {
    FlushBytes();
    FlushRun();
    if (FTable != nullptr) {
      // The paragraph after a table, which the document always has, is
      // its last.
      if (FCellOpen && Top().P.InTable) EndParagraph();
      while (Depth() > 0) CloseLevel();
      return;
    }
    if (FAfterPar && FDoc.blockCount() > 1) {
      // The writers end the last paragraph with \par too: that mark
      // closes the paragraph, it does not open an empty one.
      FCursor.deletePreviousChar();
    } else {
      EndParagraph();
    }
  }

  // ---- tables
  //
  // A table is built as it is read: the first paragraph marked \intbl
  // opens it at the cursor, each \cell moves on to the next cell, each
  // \row ends a row, and the first paragraph without \intbl closes it.
  // The table's columns lie between the cell edges (\cellx) of all its
  // rows: a cell spans the columns from its left neighbour's edge to its
  // own, so a cell as wide as two of another row's is merged across two
  // columns. \clvmrg cells join the cell above, \clmrg cells the one
  // before. A nested table (\itap 2 and more) is a table of its own in
  // the cell it sits in.

  struct TRowDef {
    std::vector<int> CellX;    // each cell's right edge, twips
    std::vector<char> VMerge;  // per cell: 1 first of a vertical merge, 2 merged with the cell above
    std::vector<char> HMerge;  // per cell: 1 first of a horizontal merge (\clmgf), 2 merged with the cell before
    std::vector<int> Shade;    // per cell: the colour table index of its shading, 0 none
    int Gap = 0, Left = 0;     // half the space between cells, the row's left edge (twips)
    bool Borders = false;
  };

  bool TableWord(const std::string& w, bool HasParam, int p) {
    if (w == "trowd") {
      FRowDef = TRowDef{};
      FBorderPending = false;
      FCellPending = TCellPending{};
    } else if (w == "cellx") {
      if (FRowDef.CellX.size() < kMaxColumns) {
        FRowDef.CellX.push_back(std::clamp(p, -kMaxTwips, kMaxTwips));
        FRowDef.VMerge.push_back(FCellPending.VMerge);
        FRowDef.HMerge.push_back(FCellPending.HMerge);
        FRowDef.Shade.push_back(FCellPending.Shade);
      }
      FCellPending = TCellPending{};
    } else if (w == "clvmgf" || w == "clvmrg") {
      FCellPending.VMerge = w == "clvmgf" ? 1 : 2;
    } else if (w == "clmgf" || w == "clmrg") {
      FCellPending.HMerge = w == "clmgf" ? 1 : 2;
    } else if (w == "clcbpat") {
      FCellPending.Shade = std::max(p, 0);
    } else if (w == "trgaph") {
      FRowDef.Gap = std::clamp(p, 0, 1440);
    } else if (w == "trleft") {
      FRowDef.Left = std::clamp(p, -kMaxTwips, kMaxTwips);
    } else if (w.starts_with("clbrdr") || w.starts_with("trbrdr")) {
      FBorderPending = true;
    } else if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") {
      FBorderPending = false;
    } else if (w.starts_with("brdr") && w != "brdrw" && w != "brdrcf") {
      if (FBorderPending) FRowDef.Borders = true;
      FBorderPending = false;
    } else if (w == "intbl") {
      Top().P.InTable = true;
    } else if (w == "itap") {
      Top().P.InTable = HasParam && p > 0;
      Top().P.Level = std::clamp(p, 1, kRtfMaxTableNesting);
    } else if (w == "cell") {
      Cell();
    } else if (w == "row") {
      // a row mark is the outer table's: nested tables still open end
      FlushBytes();
      FlushRun();
      while (Depth() > 1) CloseLevel();
      Row();
    } else if (w == "nestcell") {
      Top().P.Level = std::max(Top().P.Level, 2);
      Cell();
    } else if (w == "nestrow") {
      if (Depth() >= 2) Row();
    } else {
      return false;
    }
    return true;
  }

  // Puts the cursor where the paragraph being read goes: into the table's
  // current cell, or after a table that the paragraph is no longer part of.
  // A paragraph of a nested table (\itap 2 and more) goes into a table
  // made in the current cell of the table around it.
  void Sync() {
    const int want = Top().P.InTable ? Top().P.Level : 0;
    while (Depth() > want) CloseLevel();
    if (want == 0) return;
    if (FTable == nullptr) OpenTable();
    else if (!FRowOpen) StartRow();
    while (FTable != nullptr) {
      if (!FCellOpen) EnterCell();
      const int depth = Depth();
      if (depth >= want) return;
      NestTable();
      // A table that could not be made leaves the paragraph one level out.
      if (Depth() <= depth) return;
    }
  }

  int Depth() const { return (FTable != nullptr ? 1 : 0) + static_cast<int>(FOuter.size()); }

  // Keeps the table being read and opens a new one in its current cell.
  void NestTable() {
    FOuter.push_back(TTableState{FTable, FRow, FCol, FRowsMade, FMerges, FRowOpen, FCellOpen, FRowDef, FBorderPending,
                                 FCellPending, FEdges, FLeft, FCellCols});
    // a nested row's definition follows its cells
    FRowDef = TRowDef{};
    FBorderPending = false;
    FCellPending = TCellPending{};
    // the paragraph before the table in the cell stays, empty or not
    const QTextTableCell cell = FTable->cellAt(FCursor);
    if (cell.isValid() && FCursor.position() == cell.firstPosition()) FParOpened = false;
    FTable = nullptr;
    OpenTable();
    if (FTable == nullptr) RestoreTable();
  }

  // Ends the innermost table; the one around it, if any, goes on.
  void CloseLevel() {
    if (FTable != nullptr) CloseTable();
    if (!FOuter.empty()) RestoreTable();
  }

  void RestoreTable() {
    TTableState& t = FOuter.back();
    FTable = t.Table;
    FRow = t.Row;
    FCol = t.Col;
    FRowsMade = t.RowsMade;
    FMerges = t.Merges;
    FRowOpen = t.RowOpen;
    FCellOpen = t.CellOpen;
    FRowDef = std::move(t.RowDef);
    FBorderPending = t.BorderPending;
    FCellPending = t.CellPending;
    FEdges = std::move(t.Edges);
    FLeft = t.Left;
    FCellCols = std::move(t.CellCols);
    FOuter.pop_back();
  }

  void OpenTable() {
    // The empty paragraph the last \par opened is where the table goes.
    if (FParOpened && FDoc.blockCount() > 1 && FCursor.block().length() == 1) FCursor.deletePreviousChar();
    QTextTableFormat f;
    f.setCellSpacing(0);
    f.setCellPadding(TwipsToPx(FRowDef.Gap));
    f.setBorderCollapse(true);
    f.setBorder(FRowDef.Borders ? 1 : 0);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(QColor(Qt::black));
    FEdges.clear();
    for (int x : FRowDef.CellX)
      if (EdgeIndex(x) < 0) FEdges.insert(std::upper_bound(FEdges.begin(), FEdges.end(), x), x);
    FTable = FCursor.insertTable(1, std::max<int>(1, static_cast<int>(FEdges.size())), f);
    FLeft = FRowDef.Left;
    FRow = 0;
    FRowsMade = 1;
    FMerges = kMaxMerges;
    FCol = 0;
    FRowOpen = true;
    FCellOpen = false;
    FList = nullptr;
    FAfterPar = false;
    FParOpened = false;
    if (FTable == nullptr) {
      Top().P.InTable = false;  // no table could be made: read on as paragraphs
      return;
    }
    MapRow();
  }

  // Rows are made ahead, more at a time as the table grows, and those
  // not used go when it closes: each change of the table's rows or cells
  // costs a pass over all its cells.
  void StartRow() {
    if (FRow + 1 >= FRowsMade) {
      if (FRowsMade >= kMaxRows) {
        CloseTable();
        OpenTable();
        return;
      }
      const int more = std::min({FRowsMade, 1024, kMaxRows - FRowsMade});
      FTable->appendRows(more);
      FRowsMade += more;
    }
    ++FRow;
    FCol = 0;
    FRowOpen = true;
    FCellOpen = false;
    MapRow();
  }

  // The column that ends at edge x, -1 when none does. Rows of one table
  // give their shared edges alike, to the twip.
  int EdgeIndex(int x) const {
    const auto it = std::lower_bound(FEdges.begin(), FEdges.end(), x);
    return it != FEdges.end() && *it == x ? static_cast<int>(it - FEdges.begin()) : -1;
  }

  // A new column edge x, the At-th of the table. The column it cuts in
  // two keeps the left part and a new one after it takes the right, so
  // that the cells of the earlier rows that end with the cut column (or,
  // at the right, the last ones) keep their content first and take the
  // new column in.
  void InsertColumn(int At, int x) {
    const int cols = FTable->columns();
    const int q = std::min(At + 1, cols);
    if (FEdges.size() == static_cast<size_t>(cols)) FEdges.insert(FEdges.begin() + std::min(At, cols), x);
    FTable->insertColumns(q, 1);
    for (int r = 0; r < FRow; ++r) {
      const QTextTableCell cell = FTable->cellAt(r, q - 1);
      if (cell.row() == r && cell.column() + cell.columnSpan() == q)
        Merge(r, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
  }

  // Which columns each cell of the row's definition covers: from the
  // column after the previous cell's edge to the one its own edge ends.
  // Edges the table lacks become columns of their own.
  void MapRow() {
    FCellCols.clear();
    // a table whose first row had no edges has its cells one a column
    if (FRowDef.CellX.empty() || FEdges.size() != static_cast<size_t>(FTable->columns())) return;
    for (int x : FRowDef.CellX) {
      if (EdgeIndex(x) >= 0 || FTable->columns() >= static_cast<int>(kMaxColumns)) continue;
      const int at = static_cast<int>(std::upper_bound(FEdges.begin(), FEdges.end(), x) - FEdges.begin());
      InsertColumn(at, x);
    }
    int next = 0;
    for (int x : FRowDef.CellX) {
      int end = EdgeIndex(x);
      if (end < 0) end = FTable->columns() - 1;  // past the column limit
      end = std::max(end, next);
      FCellCols.emplace_back(next, end);
      next = end + 1;
    }
  }

  void EnterCell() {
    const int cols = FTable->columns();
    int col = FCol < static_cast<int>(FCellCols.size()) ? FCellCols[static_cast<size_t>(FCol)].first
              : FCellCols.empty()                       ? FCol
                                  : FCellCols.back().second + 1 + FCol - static_cast<int>(FCellCols.size());
    if (col >= cols && cols < static_cast<int>(kMaxColumns)) {
      // More cells than the row defines: a new column at the right.
      InsertColumn(cols, FEdges.empty() ? 0 : FEdges.back() + 1);
      col = cols;
    }
    if (col < FTable->columns()) {
      FCursor = FTable->cellAt(FRow, col).firstCursorPosition();
    } else {
      // cells past the limit go on in the row's last cell
      FCursor = FTable->cellAt(FRow, FTable->columns() - 1).lastCursorPosition();
      FCursor.insertBlock();
    }
    FCellOpen = true;
    FList = nullptr;
  }

  void Cell() {
    FlushBytes();
    Top().P.InTable = true;  // a cell mark is a table's, \intbl or not
    EndParagraph();
    if (FTable == nullptr) return;
    ++FCol;
    FCellOpen = false;
    FAfterPar = false;
  }

  void Row() {
    FlushBytes();
    FlushRun();
    if (FTable == nullptr) {
      Paragraph();  // a row mark outside a table ends a paragraph
      return;
    }
    if (!FRowOpen) return;
    if (FCellOpen) Cell();
    // A nested row's definition comes after its cells: the first one
    // gives the table the edges of its columns.
    if (FEdges.empty() && FRowDef.CellX.size() == static_cast<size_t>(FTable->columns()) &&
        std::is_sorted(FRowDef.CellX.begin(), FRowDef.CellX.end()) &&
        std::adjacent_find(FRowDef.CellX.begin(), FRowDef.CellX.end()) == FRowDef.CellX.end()) {
      FEdges = FRowDef.CellX;
      FLeft = FRowDef.Left;
    }
    EndRow();
  }

  // The row's cells take the columns their edges give them, joined as the
  // definition says (\clmrg with the cell before it, \clvmrg with the cell
  // above), and their shading.
  void EndRow() {
    if (!FRowOpen) return;
    const int cols = FTable->columns();
    const int used = std::clamp(FCol, 1, cols);
    std::vector<std::pair<int, int>> spans = FCellCols;
    if (spans.empty()) {
      // no definition: one column a cell, the last one spanning the rest
      for (int i = 0; i < used; ++i) spans.emplace_back(i, i == used - 1 ? cols - 1 : i);
    }
    std::vector<size_t> owner(spans.size());  // the cell each defined cell's columns join
    for (size_t i = 0; i < spans.size(); ++i) {
      owner[i] = i;
      if (i > 0 && i < FRowDef.HMerge.size() && FRowDef.HMerge[i] == 2) owner[i] = owner[i - 1];
      spans[owner[i]].second = std::max(spans[owner[i]].second, spans[i].second);
    }
    for (size_t i = 0; i < spans.size(); ++i) {
      const auto [from, to] = spans[i];
      if (owner[i] != i || from >= cols) continue;
      const int last = std::min(to, cols - 1);
      if (last > from && FTable->cellAt(FRow, from).columnSpan() < last - from + 1)
        Merge(FRow, from, 1, last - from + 1);
      const char vmerge = i < FRowDef.VMerge.size() ? FRowDef.VMerge[i] : 0;
      if (vmerge == 2 && FRow > 0) {
        const QTextTableCell here = FTable->cellAt(FRow, from);
        const QTextTableCell above = FTable->cellAt(FRow - 1, from);
        if (here.column() == above.column() && here.columnSpan() == above.columnSpan() && here.rowSpan() == 1)
          Merge(above.row(), above.column(), FRow - above.row() + 1, above.columnSpan());
      }
      const int shade = i < FRowDef.Shade.size() ? FRowDef.Shade[i] : 0;
      if (shade > 0 && shade < static_cast<int>(FColors.size()) && FColors[static_cast<size_t>(shade)].isValid()) {
        QTextTableCell cell = FTable->cellAt(FRow, from);
        if (cell.row() == FRow) {
          QTextCharFormat f = cell.format();
          f.setBackground(FColors[static_cast<size_t>(shade)]);
          cell.setFormat(f);
        }
      }
    }
    FRowOpen = false;
    FCellOpen = false;
    FCol = 0;
    FAfterPar = false;
  }

  // Cells are merged while the table's budget lasts; past it they stay
  // apart, empty, so that a table of many short rows costs no more than
  // a few passes over it.
  void Merge(int Row, int Col, int Rows, int Cols) {
    if (FMerges <= 0) return;
    --FMerges;
    FTable->mergeCells(Row, Col, Rows, Cols);
  }

  void CloseTable() {
    EndRow();
    if (FRowsMade > FRow + 1) FTable->removeRows(FRow + 1, FRowsMade - FRow - 1);
    const int cols = FTable->columns();
    QList<QTextLength> widths;
    int left = FLeft;
    for (int c = 0; c < cols; ++c) {
      if (static_cast<size_t>(c) < FEdges.size()) {
        const int x = FEdges[static_cast<size_t>(c)];
        widths.append(QTextLength(QTextLength::FixedLength, TwipsToPx(std::clamp(x - left, 15, kMaxTwips))));
        left = std::max(left, x);
      } else {
        widths.append(QTextLength());
      }
    }
    QTextTableFormat f = FTable->format();
    f.setColumnWidthConstraints(widths);
    FTable->setFormat(f);
    FCursor.setPosition(FTable->lastPosition() + 1);
    FParOpened = false;
    FTable = nullptr;
    FRowOpen = false;
    FCellOpen = false;
    FList = nullptr;
  }

  // ---- pictures and objects

  static QImage Placeholder(int W, int H) {
    QImage img(std::clamp(W, 1, 4000), std::clamp(H, 1, 4000), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    return img;
  }

  // A packed device-independent bitmap (header, colours, bits) as a BMP
  // file, so that the image reader takes it.
  static QByteArray DibAsBmp(const QByteArray& Dib) {
    if (Dib.size() < 40) return QByteArray();
    const auto u32 = [&](int at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(Dib[at])) |
             static_cast<uint32_t>(static_cast<uint8_t>(Dib[at + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(Dib[at + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(Dib[at + 3])) << 24;
    };
    const uint32_t headerSize = u32(0);
    if (headerSize < 40 || headerSize > static_cast<uint32_t>(Dib.size())) return QByteArray();
    const uint32_t bitCount = static_cast<uint8_t>(Dib[14]) | static_cast<uint8_t>(Dib[15]) << 8;
    const uint32_t compression = u32(16), used = u32(32);
    uint64_t colours = used != 0 ? used : bitCount <= 8 ? (1u << bitCount) : 0;
    uint64_t offset = 14 + uint64_t(headerSize) + colours * 4 + (compression == 3 && headerSize == 40 ? 12 : 0);
    if (offset > uint64_t(Dib.size()) + 14) return QByteArray();
    QByteArray bmp("BM", 2);
    const uint32_t fileSize = static_cast<uint32_t>(Dib.size() + 14);
    for (uint32_t v : {fileSize, 0u, static_cast<uint32_t>(offset)})
      for (int i = 0; i < 4; ++i) bmp.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return bmp + Dib;
  }

  // A raster picture whose header claims no more than the image ceiling;
  // a larger claim is refused (a null image) before its pixels are made.
  static QImage ReadRaster(const QByteArray& Bytes, const char* Format) {
    QBuffer buffer;
    buffer.setData(Bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buffer, Format);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxGraphicSide || size.height() > MaxGraphicSide ||
        int64_t(size.width()) * size.height() > MaxGraphicPixels)
      return QImage();
    return reader.read();
  }

  QImage DecodePict(QSize& SizePx) const {
    QImage img;
    if (FPict.Kind == "pngblip" || FPict.Kind == "jpegblip") img = ReadRaster(FPict.Payload, nullptr);
    else if (FPict.Kind.startsWith("dibitmap")) img = ReadRaster(DibAsBmp(FPict.Payload), "BMP");
    // A metafile is played at the size it is shown at; its own size (the
    // extents, else its frame) stands where no goal size is given.
    TRtfMetafile meta;
    const bool isMeta = img.isNull() && meta.Load(FPict.Kind, FPict.Payload, FPict.W, FPict.H);
    const QSize own = isMeta ? meta.SizeTwips() : QSize(FPict.W, FPict.H);
    const int gw = FPict.GoalW > 0 ? FPict.GoalW : (img.isNull() ? own.width() : img.width() * 15);
    const int gh = FPict.GoalH > 0 ? FPict.GoalH : (img.isNull() ? own.height() : img.height() * 15);
    const double sx = std::clamp(FPict.ScaleX, 1, 1000) / 100.0, sy = std::clamp(FPict.ScaleY, 1, 1000) / 100.0;
    SizePx = QSize(std::clamp(static_cast<int>(TwipsToPx(gw) * sx + 0.5), 1, 4000),
                   std::clamp(static_cast<int>(TwipsToPx(gh) * sy + 0.5), 1, 4000));
    if (isMeta) img = meta.Draw(SizePx);
    if (img.isNull()) img = Placeholder(SizePx.width(), SizePx.height());
    return img;
  }

  void FinishPict() {
    if (Top().Dest == dObjResult || Top().Dest == dObject) {
      QSize size;
      FObjImage = DecodePict(size);
      FObjSize = size;
      FObjPict = FPict;
      return;
    }
    if (Top().Dest != dText) return;
    QSize size;
    QImage img = DecodePict(size);
    QTextImageFormat f;
    const QString name = QStringLiteral("rtfpict:%1").arg(++FPictCount);
    FDoc.addResource(QTextDocument::ImageResource, QUrl(name), img);
    f.setName(name);
    f.setWidth(size.width());
    f.setHeight(size.height());
    f.setProperty(rpPictPayload, FPict.Payload);
    f.setProperty(rpPictKind, FPict.Kind);
    f.setProperty(rpPictGoal, QSize(FPict.GoalW, FPict.GoalH));
    FlushRun();
    Sync();
    FCursor.insertImage(f);
    FParOpened = false;
    FHaveRun = false;
    FAfterPar = false;
  }

  void FinishObject(size_t Start) {
    const size_t end = std::min(FPos, FIn.size());
    QByteArray raw(FIn.data() + Start, static_cast<qsizetype>(end - Start));
    QSize size = FObjSize;
    QImage img = FObjImage;
    if (img.isNull()) {
      size = QSize(32, 32);
      img = Placeholder(32, 32);
    }
    QTextImageFormat f;
    const QString name = QStringLiteral("rtfobject:%1").arg(++FPictCount);
    FDoc.addResource(QTextDocument::ImageResource, QUrl(name), img);
    f.setName(name);
    f.setWidth(size.width());
    f.setHeight(size.height());
    f.setProperty(rpObjectGroup, raw);
    FlushRun();
    Sync();
    FCursor.insertImage(f);
    FParOpened = false;
    FHaveRun = false;
    FAfterPar = false;
    FObjImage = QImage();
  }

  // ---- footnotes: the document has none of its own, so a note is kept
  // whole on the characters of its mark and only the mark is shown.

  // \chftn: the note's number, which its group (coming next) is kept on.
  void FootnoteMark() {
    FlushBytes();
    FlushRun();
    Sync();
    const QString mark = QString::number(FNotes + 1);
    FMarkStart = FCursor.position();
    QTextCharFormat f = CurrentCharFormat();
    f.setProperty(rpFootnoteAuto, true);
    f.setProperty(rpFootnoteMark, mark);
    FCursor.insertText(mark, f);
    FMarkEnd = FCursor.position();
    FParOpened = false;
    FAfterPar = false;
    FHaveRun = false;
  }

  // The note's group goes on its automatic mark just read, else on the
  // character before it, else on a zero-width space of its own.
  void FinishFootnote(size_t Start) {
    const QByteArray raw(FIn.data() + Start, static_cast<qsizetype>(FPos - Start));
    FlushBytes();
    FlushRun();
    Sync();
    ++FNotes;
    const int at = FCursor.position();
    QTextCharFormat f;
    f.setProperty(rpFootnoteGroup, raw);
    QTextCursor c(FCursor);
    if (FMarkEnd == at && FMarkStart >= 0 && FMarkStart < at) {
      c.setPosition(FMarkStart);
      c.setPosition(at, QTextCursor::KeepAnchor);
    } else if (at > FCursor.block().position()) {
      c.setPosition(at - 1);
      c.setPosition(at, QTextCursor::KeepAnchor);
      f.setProperty(rpFootnoteMark, c.selectedText());
      f.setProperty(rpFootnoteAuto, false);
    } else {
      QTextCharFormat carrier = CurrentCharFormat();
      carrier.merge(f);
      carrier.setProperty(rpFootnoteMark, QString(QChar(0x200B)));
      carrier.setProperty(rpFootnoteAuto, false);
      FCursor.insertText(QString(QChar(0x200B)), carrier);
      FParOpened = false;
      FAfterPar = false;
      FHaveRun = false;
      FMarkStart = FMarkEnd = -1;
      return;
    }
    c.mergeCharFormat(f);
    FMarkStart = FMarkEnd = -1;
  }

  static constexpr size_t kMaxDepth = 512;
  // Word processors allow 63 cells in a row; rows have no such limit, but
  // a table this long is split.
  static constexpr size_t kMaxColumns = 63;
  static constexpr int kMaxRows = 32767;
  static constexpr int kMaxTwips = 31680;  // 22 inches
  static constexpr int kMaxMerges = 256;
  static constexpr size_t kMaxLists = 1024;
  static constexpr size_t kMaxFields = 65536;
  static constexpr qsizetype kMaxInstruction = 2048;
  static constexpr int kMaxStart = 32767;

  const std::string& FIn;
  QTextDocument& FDoc;
  QTextCursor FCursor;
  size_t FPos = 0;
  std::vector<TGroup> FStack;
  size_t FWordStart = 0;  // where the control word being read starts (its backslash)
  size_t FOverflow = 0;
  bool FStarted = false;
  bool FStarIgnorable = false;
  int FSkipChars = 0;
  int FDocCodePage = 1252;
  int FDefFont = -1;
  // font table
  std::map<int, TFontEntry> FFonts;
  int FCurFont = 0;
  bool FFontOpen = false;
  std::string FFontBytes;
  QString FFontName;
  // colour table; entry 0 is usually "automatic" (invalid colour)
  std::vector<QColor> FColors;
  QColor FColor{0, 0, 0};
  bool FColorSet = false, FColorOpen = false;
  // text being gathered
  std::string FBytes;
  int FBytesCodePage = 1252;
  QString FRun;
  QTextCharFormat FRunFormat;
  TCharState FRunState;
  bool FHaveRun = false;
  bool FAfterPar = false;
  bool FParOpened = false;  // the cursor's paragraph is the empty one the last \par opened
  QPointer<QTextList> FList;
  // the list table: each list's id and levels; the overrides' \ls
  // numbers and the lists they number; the lists made for each \ls level
  std::vector<std::pair<int, std::vector<TListLevel>>> FLists;
  std::map<int, int> FOverrides;
  int FOverrideId = 0, FOverrideLs = 0;
  std::map<std::pair<int, int>, QPointer<QTextList>> FListsMade;
  // fields, in the order they start
  std::vector<TField> FFields;
  // \paperw, \paperh, \margl, \margr, \margt, \margb; -1 not given
  int FPage[6] = {-1, -1, -1, -1, -1, -1};
  // the style sheet
  rtfread::TRtfStyleSheet FStyles;
  // the table being read (FTable null: none); the cursor is in cell
  // (FRow, FCol) while FCellOpen
  QTextTable* FTable = nullptr;
  int FRow = 0, FCol = 0;
  int FRowsMade = 0;  // rows in FTable, FRow + 1 of them in use
  int FMerges = 0;    // merges the table may still make
  bool FRowOpen = false, FCellOpen = false;
  TRowDef FRowDef;
  bool FBorderPending = false;
  // what the words before a \cellx say of its cell
  struct TCellPending {
    char VMerge = 0, HMerge = 0;
    int Shade = 0;
  } FCellPending;
  std::vector<int> FEdges;                     // twips, the right edges of the table's columns, ascending
  int FLeft = 0;                               // twips, the table's left edge
  std::vector<std::pair<int, int>> FCellCols;  // the first and last column of each defined cell of the row
  // the tables around the one being read, outermost first, as they stand
  // while a table nested in their current cells is read
  struct TTableState {
    QTextTable* Table;
    int Row, Col, RowsMade, Merges;
    bool RowOpen, CellOpen;
    TRowDef RowDef;
    bool BorderPending;
    TCellPending CellPending;
    std::vector<int> Edges;
    int Left;
    std::vector<std::pair<int, int>> CellCols;
  };
  std::vector<TTableState> FOuter;
  // footnotes read, and the automatic mark just read ([start, end) in the
  // document; -1 none)
  int FNotes = 0;
  int FMarkStart = -1, FMarkEnd = -1;
  // pictures
  TPict FPict, FObjPict;
  QImage FObjImage;
  QSize FObjSize;
  int FPictCount = 0;
};

}  // namespace

void RtfToDocument(const std::string& Rtf, QTextDocument& Doc) {
  if (!LooksLikeRtf(Rtf)) {
    // Text: its line ends are paragraph breaks; other control characters
    // are no text, as in RTF.
    QString text = QString::fromStdU16String(AnsiToString(Rtf));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
      const char16_t u = c.unicode();
      if ((u < 0x20 && u != '\t' && u != '\n') || u == 0xFDD0 || u == 0xFDD1) continue;
      clean += c;
    }
    Doc.setPlainText(clean);
    return;
  }
  TRtfReader(Rtf, Doc).Run();
}

}  // namespace kelbox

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

bool LooksLikeRtf(const std::string& Bytes) {
  size_t i = 0;
  while (i < Bytes.size() && (Bytes[i] == ' ' || Bytes[i] == '\t' || Bytes[i] == '\r' || Bytes[i] == '\n')) ++i;
  return Bytes.compare(i, 5, "{\\rtf") == 0;
}

namespace {

using rtfread::TCharState;
using rtfread::TParaState;

enum TDest { dText, dSkip, dFontTbl, dColorTbl, dPict, dObject, dObjResult, dPn, dStyleSheet, dStyleEntry };

struct TGroup {
  TCharState C;
  TParaState P;
  TDest Dest = dText;
  size_t ObjStart = 0;  // dObject: where its "{" is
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
    TGroup closed = std::move(FStack.back());
    FStack.pop_back();
    if (closed.Dest == dPict && Top().Dest != dPict) FinishPict();
    if (closed.Dest == dObject && Top().Dest != dObject && Top().Dest != dObjResult) FinishObject(closed.ObjStart);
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
    if (FSkipChars > 0) {
      --FSkipChars;  // a control word stands for one fallback character
      return;
    }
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

  // Destinations: the ones read, the ones skipped on purpose, and after \*
  // any other one.
  bool Destination(const std::string& w) {
    TGroup& g = Top();
    static const char* const kSkipped[] = {
        "nonesttables", "info",      "header",    "footer",   "headerl",    "headerr",      "headerf",
        "footerl",      "footerr",   "footerf",   "pntext",   "listtext",   "listtable",    "listoverridetable",
        "revtbl",       "rsidtbl",   "generator", "xmlnstbl", "mmathPr",    "themedata",    "colorschememapping",
        "latentstyles", "datastore", "fldinst",   "footnote", "annotation", "nonshppict",   "pgdsctbl",
        "bkmkstart",    "bkmkend",   "template",  "filetbl",  "userprops",  "docvar",       "shpinst",
        "sp",           "pnseclvl",  "objdata",   "objclass", "objname",    "wgrffmtfilter"};
    for (const char* s : kSkipped)
      if (w == s) {
        g.Dest = dSkip;
        return true;
      }
    if (w == "stylesheet") {
      g.Dest = g.Dest == dText ? dStyleSheet : dSkip;
      return true;
    }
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
      return true;
    }
    if (w == "shppict" || w == "fldrslt") return true;  // read as content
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
    if (star) {
      g.Dest = dSkip;  // an ignorable destination we do not know
      return;
    }
    switch (g.Dest) {
      case dSkip:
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
        // A \pn group sets the list of the paragraph it belongs to.
        if (FStack.size() >= 2) FStack[FStack.size() - 2].P.List = g.P.List;
        return;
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
    if (w == "uc") {
      c.Uc = std::clamp(p, 0, 10);
      return;
    }
    if (w == "u" && HasParam) {
      Unicode(static_cast<char16_t>(p < 0 ? p + 65536 : p));
      FSkipChars = c.Uc;
      return;
    }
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
          TFontEntry& f = FFonts[FCurFont];
          int cp = f.CodePage > 0 ? f.CodePage : CharsetCodePage(f.Charset);
          f.Name = QString::fromStdU16String(AnsiToString(FFontBytes, cp ? cp : FDocCodePage)).trimmed();
          FFontBytes.clear();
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
    if (Top().Dest != dText) return;
    FlushBytes();
    AppendText(QString(QChar(u)));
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
    if (p.List > 0) {
      static constexpr QTextListFormat::Style kStyles[] = {
          QTextListFormat::ListDisc,       QTextListFormat::ListDisc,       QTextListFormat::ListDecimal,
          QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
          QTextListFormat::ListUpperRoman};
      const QTextListFormat::Style style = kStyles[std::clamp(p.List, 0, 6)];
      if (FList != nullptr && FList->format().style() == style) {
        FList->add(FCursor.block());
      } else {
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(1);
        FList = FCursor.createList(lf);
      }
    } else {
      if (QTextList* l = FCursor.block().textList()) l->remove(FCursor.block());
      FList = nullptr;
    }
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
      if (FTable != nullptr) CloseTable();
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
  // opens it at the cursor, each \cell moves on to the next cell (a row
  // with more cells than the table has columns widens it), each \row ends
  // a row, and the first paragraph without \intbl closes it. A row with
  // fewer cells than the table's columns has its last cell span the rest;
  // \clvmrg cells join the cell above. Nested tables (\itap 2 and more)
  // are read as paragraphs of the cell they sit in.

  struct TRowDef {
    std::vector<int> CellX;    // each cell's right edge, twips
    std::vector<char> VMerge;  // per cell: 1 first of a vertical merge, 2 merged with the cell above
    int Gap = 0, Left = 0;     // half the space between cells, the row's left edge (twips)
    bool Borders = false;
  };

  bool TableWord(const std::string& w, bool HasParam, int p) {
    if (w == "trowd") {
      FRowDef = TRowDef{};
      FBorderPending = false;
      FVMergePending = 0;
    } else if (w == "cellx") {
      if (FRowDef.CellX.size() < kMaxColumns) {
        FRowDef.CellX.push_back(std::clamp(p, -kMaxTwips, kMaxTwips));
        FRowDef.VMerge.push_back(FVMergePending);
      }
      FVMergePending = 0;
    } else if (w == "clvmgf" || w == "clvmrg") {
      FVMergePending = w == "clvmgf" ? 1 : 2;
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
    } else if (w == "cell") {
      Cell();
    } else if (w == "row") {
      Row();
    } else if (w == "nestcell") {
      Paragraph();  // a nested table's cell: a paragraph of the outer cell
    } else {
      return w == "nestrow";
    }
    return true;
  }

  // Puts the cursor where the paragraph being read goes: into the table's
  // current cell, or after a table that the paragraph is no longer part of.
  void Sync() {
    if (!Top().P.InTable) {
      if (FTable != nullptr) CloseTable();
      return;
    }
    if (FTable == nullptr) OpenTable();
    else if (!FRowOpen) StartRow();
    if (FTable != nullptr && !FCellOpen) EnterCell();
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
    FTable = FCursor.insertTable(1, std::max<int>(1, static_cast<int>(FRowDef.CellX.size())), f);
    FWidths.clear();
    FRow = 0;
    FRowsMade = 1;
    FMerges = kMaxMerges;
    FCol = 0;
    FRowOpen = true;
    FCellOpen = false;
    FList = nullptr;
    FAfterPar = false;
    FParOpened = false;
    if (FTable == nullptr) Top().P.InTable = false;  // no table could be made: read on as paragraphs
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
  }

  void EnterCell() {
    const int cols = FTable->columns();
    if (FCol >= cols && cols < static_cast<int>(kMaxColumns)) {
      // A new column: the earlier rows' last cells span it.
      FTable->appendColumns(1);
      for (int r = 0; r < FRow; ++r) {
        const QTextTableCell last = FTable->cellAt(r, cols - 1);
        if (last.row() == r) Merge(r, last.column(), last.rowSpan(), cols + 1 - last.column());
      }
    }
    if (FCol < FTable->columns()) {
      FCursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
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
    EndRow();
  }

  void EndRow() {
    if (!FRowOpen) return;
    const int cols = FTable->columns();
    const int used = std::clamp(FCol, 1, cols);
    if (used < cols) Merge(FRow, used - 1, 1, cols - used + 1);
    // cells merged with the one above, as the row's definition says
    for (int i = 0; i < used && i < static_cast<int>(FRowDef.VMerge.size()); ++i) {
      if (FRowDef.VMerge[static_cast<size_t>(i)] != 2 || FRow == 0) continue;
      const QTextTableCell here = FTable->cellAt(FRow, i);
      const QTextTableCell above = FTable->cellAt(FRow - 1, i);
      if (here.column() == above.column() && here.columnSpan() == above.columnSpan() && here.rowSpan() == 1)
        Merge(above.row(), above.column(), FRow - above.row() + 1, above.columnSpan());
    }
    // The widths of the row with the most cells.
    if (FRowDef.CellX.size() > FWidths.size()) {
      FWidths.clear();
      int left = FRowDef.Left;
      for (int x : FRowDef.CellX) {
        FWidths.push_back(std::clamp(x - left, 15, kMaxTwips));
        left = std::max(left, x);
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
    for (int c = 0; c < cols; ++c)
      widths.append(static_cast<size_t>(c) < FWidths.size()
                        ? QTextLength(QTextLength::FixedLength, TwipsToPx(FWidths[static_cast<size_t>(c)]))
                        : QTextLength());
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

  static constexpr size_t kMaxDepth = 512;
  // Word processors allow 63 cells in a row; rows have no such limit, but
  // a table this long is split.
  static constexpr size_t kMaxColumns = 63;
  static constexpr int kMaxRows = 32767;
  static constexpr int kMaxTwips = 31680;  // 22 inches
  static constexpr int kMaxMerges = 256;

  const std::string& FIn;
  QTextDocument& FDoc;
  QTextCursor FCursor;
  size_t FPos = 0;
  std::vector<TGroup> FStack;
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
  QTextList* FList = nullptr;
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
  char FVMergePending = 0;
  std::vector<int> FWidths;  // twips, the columns' widths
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

// The RTF writer: a header with the font and colour tables gathered from
// the document, then one \pard per paragraph and one group per run, so
// that no run's formatting leaks into the next.
#include "content/rtf/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <vector>

#include "content/rtf/RtfFormat.h"
#include "platform/controls/RichEdit.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

bool HasWide(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 0x7F) return true;
  return false;
}

class TRtfWriter {
 public:
  explicit TRtfWriter(const QTextDocument& Doc) : FDoc(Doc) {}

  std::string Run() {
    const QFont def = FDoc.defaultFont();
    FontIndex(def.family(), -1);
    Gather();
    std::string body;
    body.reserve(4096);
    // Every paragraph ends with \par; in a table the last paragraph of a
    // cell ends with \cell, and each row with \row.
    for (auto it = FDoc.rootFrame()->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* frame = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
          Table(body, *table, 1);
        } else {
          ForEachBlock(frame, [&](const QTextBlock& b) {
            Block(body, b, 0);
            body += "\\par\n";
          });
        }
      } else {
        Block(body, it.currentBlock(), 0);
        body += "\\par\n";
      }
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1";
    out += "{\\fonttbl";
    for (size_t i = 0; i < FFonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(FFonts[i].Charset) + " ";
      AppendText(out, FFonts[i].Name, CharsetCodePage(FFonts[i].Charset), true);
      out += ";}";
    }
    out += "}\n{\\colortbl;";
    for (const QColor& c : FColors)
      out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
             std::to_string(c.blue()) + ";";
    out += "}\n";
    Lists(out);
    Page(out);
    // Runs without a size of their own keep the reader's default size.
    out += "\\viewkind4\\pard\\plain\\f0\n";
    out += body;
    out += "}";
    return out;
  }

 private:
  struct TFont {
    QString Name;
    int Charset;
  };

  // The list table: a list of nine alike levels for each list of the
  // document, numbered by the override of the same number.
  void Lists(std::string& out) {
    if (FLists.empty()) return;
    out += "{\\*\\listtable";
    for (size_t i = 0; i < FLists.size(); ++i) {
      const QTextListFormat f = FLists[i]->format();
      int nfc = 0;
      switch (f.style()) {
        case QTextListFormat::ListDecimal: nfc = 0; break;
        case QTextListFormat::ListUpperRoman: nfc = 1; break;
        case QTextListFormat::ListLowerRoman: nfc = 2; break;
        case QTextListFormat::ListUpperAlpha: nfc = 3; break;
        case QTextListFormat::ListLowerAlpha: nfc = 4; break;
        default: nfc = 23; break;
      }
      const int start = f.hasProperty(rpListStart) ? f.intProperty(rpListStart) : 1;
      // Qt's numbers stand after no text and before ".", unless told
      const QString before = f.numberPrefix();
      const QString after = f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
      const std::string id = std::to_string(i + 1);
      out += "{\\list\\listtemplateid" + id + "\\listsimple0";
      for (int level = 0; level < 9; ++level) {
        out += "{\\listlevel\\levelnfc" + std::to_string(nfc) + "\\leveljc0\\levelstartat" + std::to_string(start) +
               "\\levelfollow0{\\leveltext ";
        if (nfc == 23) {
          out += "\\'01\\u8226 ?;}{\\levelnumbers;}";
        } else {
          out += "\\'" + Hex2(static_cast<int>(before.size() + 1 + after.size()));
          AppendText(out, before, 1252, true);
          out += "\\'" + Hex2(level);
          AppendText(out, after, 1252, true);
          out += ";}{\\levelnumbers\\'" + Hex2(static_cast<int>(before.size()) + 1) + ";}";
        }
        out += "\\fi-300\\li" + std::to_string(600 * (level + 1)) + "}";
      }
      out += "\\listid" + id + "}";
    }
    out += "}\n{\\*\\listoverridetable";
    for (size_t i = 0; i < FLists.size(); ++i)
      out +=
          "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" + std::to_string(i + 1) + "}";
    out += "}\n";
  }

  static std::string Hex2(int v) {
    static const char* hex = "0123456789abcdef";
    v = std::clamp(v, 0, 255);
    return {hex[v >> 4], hex[v & 15]};
  }

  // The page's size and margins as they were read.
  void Page(std::string& out) const {
    static constexpr std::pair<int, const char*> kWords[] = {{rpPaperW, "paperw"}, {rpPaperH, "paperh"},
                                                             {rpMarginL, "margl"}, {rpMarginR, "margr"},
                                                             {rpMarginT, "margt"}, {rpMarginB, "margb"}};
    const QTextFrameFormat f = FDoc.rootFrame()->frameFormat();
    bool any = false;
    for (const auto& [property, word] : kWords)
      if (f.hasProperty(property)) {
        out += std::string("\\") + word + std::to_string(f.intProperty(property));
        any = true;
      }
    if (any) out += '\n';
  }

  static int HalfPoints(double pt) { return pt > 0 ? static_cast<int>(std::lround(pt * 2)) : 0; }

  int FontIndex(const QString& Name, int Charset) {
    if (Charset < 0) Charset = HasWide(Name) ? 134 : 0;
    for (size_t i = 0; i < FFonts.size(); ++i)
      if (FFonts[i].Name == Name) {
        if (Charset == 134) FFonts[i].Charset = 134;
        return static_cast<int>(i);
      }
    FFonts.push_back(TFont{Name, Charset});
    return static_cast<int>(FFonts.size() - 1);
  }

  int ColorIndex(const QColor& c) {
    const QRgb rgb = c.rgb();
    for (size_t i = 0; i < FColors.size(); ++i)
      if (FColors[i].rgb() == rgb) return static_cast<int>(i + 1);
    FColors.push_back(c);
    return static_cast<int>(FColors.size());
  }

  static QString Family(const QTextCharFormat& f) {
    const QStringList fams = f.fontFamilies().toStringList();
    return fams.isEmpty() ? QString() : fams.front();
  }

  // The tables first, so that a font's character set can follow the text
  // written in it (CJK text makes it GB2312/GBK).
  void Gather() {
    for (QTextBlock b = FDoc.begin(); b.isValid(); b = b.next()) {
      if (QTextList* l = b.textList(); l != nullptr && std::find(FLists.begin(), FLists.end(), l) == FLists.end())
        FLists.push_back(l);
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const QTextCharFormat f = fr.charFormat();
        const QString fam = Family(f);
        if (!fam.isEmpty()) {
          int cs = f.hasProperty(rpCharset) ? f.intProperty(rpCharset) : -1;
          if (cs < 0 && HasWide(fr.text())) cs = 134;
          FontIndex(fam, cs);
        } else if (HasWide(fr.text()) && FFonts[0].Charset == 0) {
          FFonts[0].Charset = 134;
        }
      }
    }
  }

  // Text as RTF: ASCII as it is, the rest as \u with the character's bytes
  // in the font's code page as the fallback (one \'hh per byte, \uc set to
  // their count).
  void AppendText(std::string& out, const QString& s, int CodePage, bool InTable = false) {
    const std::u16string u = s.toStdU16String();
    int uc = 1;
    for (size_t i = 0; i < u.size(); ++i) {
      const char16_t c = u[i];
      if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\t' && !InTable) {
        out += "\\tab ";
      } else if ((c == QChar::LineSeparator || c == '\n' || c == '\r') && !InTable) {
        out += "\\line ";
      } else if (c == 0xA0) {
        out += "\\~";
      } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        // control characters have no place in RTF text
      } else {
        std::u16string one(1, c);
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size();
        if (pair) one += u[++i];
        // A pair's halves each get "?": no code page has the character.
        std::string fb = pair ? std::string("?") : CodePage ? StringToAnsi(one, CodePage) : std::string("?");
        if (fb.empty()) fb = "?";
        const int want = static_cast<int>(fb.size());
        if (want != uc) {
          out += "\\uc" + std::to_string(want);
          uc = want;
        }
        for (char16_t unit : one) {
          out += "\\u" + std::to_string(static_cast<int16_t>(unit));
          for (unsigned char b : fb) {
            static const char* hex = "0123456789abcdef";
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
          }
        }
      }
    }
    if (uc != 1) out += "\\uc1 ";
  }

  static void Twips(std::string& out, const char* word, double px) {
    const int t = PxToTwips(px);
    if (t != 0) out += std::string("\\") + word + std::to_string(t);
  }

  // The paragraphs of a frame and of the frames in it, in order.
  template <typename F>
  static void ForEachBlock(QTextFrame* Frame, F&& Each) {
    for (auto it = Frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) ForEachBlock(child, Each);
      else Each(it.currentBlock());
    }
  }

  // The right edges of the columns in twips, from the left edge of the
  // row: fixed widths as they are, shares of the page for the others.
  std::vector<int> ColumnEdges(const QTextTableFormat& f, int Cols) const {
    constexpr double kPageTwips = 9000;  // 6.25 inches of text
    const QList<QTextLength> constraints = f.columnWidthConstraints();
    std::vector<double> widths(static_cast<size_t>(Cols), 0);
    double fixed = 0;
    int open = 0;
    for (int c = 0; c < Cols; ++c) {
      const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
      double& w = widths[static_cast<size_t>(c)];
      if (l.type() == QTextLength::FixedLength) w = PxToTwips(l.rawValue());
      else if (l.type() == QTextLength::PercentageLength) w = kPageTwips * l.rawValue() / 100.0;
      else ++open;
      fixed += w;
    }
    const double share = open > 0 ? std::max(360.0, (kPageTwips - fixed) / open) : 0;
    // Readers take no edge past 22 inches (ours neither): the last edges
    // stop short of it, 15 twips apart, so that no two of them fall
    // together and cells keep their columns.
    constexpr double kMaxEdge = 31680;
    std::vector<int> edges;
    double x = 0;
    for (int c = 0; c < Cols; ++c) {
      x += std::clamp(widths[static_cast<size_t>(c)] > 0 ? widths[static_cast<size_t>(c)] : share, 15.0, kMaxEdge);
      const double cap = std::max(kMaxEdge - 15.0 * (Cols - 1 - c), 15.0 * (c + 1));
      edges.push_back(static_cast<int>(std::lround(std::min(x, cap))));
    }
    return edges;
  }

  // The last column of the cell written at column c of row r: a cell
  // spanning columns is one cell reaching to its last column's edge, or,
  // where the row's definition follows its cells, a cell a column joined
  // by \clmgf and \clmrg. A reader places a row's cells before it reads
  // a definition that comes after them, by the edges of the row before,
  // so such rows keep every edge.
  static int LastColumn(const QTextTableCell& Cell, int c, int Cols, bool PerColumn) {
    return PerColumn ? c : std::clamp(Cell.column() + Cell.columnSpan() - 1, c, Cols - 1);
  }

  // A row's definition: cell edges, borders, cells merged with the one
  // above or, a cell a column, with the one before.
  void RowDefinition(std::string& out, const QTextTable& t, int r, const std::vector<int>& edges, int gap, bool borders,
                     bool PerColumn) {
    const int cols = t.columns();
    out += "\\trowd\\trgaph" + std::to_string(gap) + "\\trleft" + std::to_string(-gap);
    for (int c = 0; c < cols;) {
      const QTextTableCell cell = t.cellAt(r, c);
      const int last = LastColumn(cell, c, cols, PerColumn);
      if (PerColumn && c > cell.column()) out += "\\clmrg";
      else if (PerColumn && cell.columnSpan() > 1) out += "\\clmgf";
      if (cell.row() != r) out += "\\clvmrg";
      else if (cell.rowSpan() > 1) out += "\\clvmgf";
      if (borders)
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      if (const QTextCharFormat cf = cell.format();
          cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
        out += "\\clcbpat" + std::to_string(ColorIndex(cf.background().color()));
      out += "\\cellx" + std::to_string(edges[static_cast<size_t>(last)] - gap);
      c = last + 1;
    }
  }

  // A table at depth Level (1 the outermost): each row's cells with their
  // paragraphs, a table in a cell written nested in it. The outer table's
  // row definition comes before its cells and each row ends with \row; a
  // nested row's cells end with \nestcell and its definition follows
  // them, closed by \nestrow, with an empty paragraph for readers that
  // know no nesting.
  void Table(std::string& out, const QTextTable& t, int Level) {
    const QTextTableFormat tf = t.format();
    const int rows = t.rows(), cols = t.columns();
    const std::vector<int> edges = ColumnEdges(tf, cols);
    const int gap = std::max(0, PxToTwips(tf.cellPadding()));
    const bool borders = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const char* cellMark = Level > 1 ? "\\nestcell\n" : "\\cell\n";
    for (int r = 0; r < rows; ++r) {
      if (Level == 1) {
        RowDefinition(out, t, r, edges, gap, borders, false);
        out += '\n';
      }
      for (int c = 0; c < cols;) {
        const QTextTableCell cell = t.cellAt(r, c);
        const int last = LastColumn(cell, c, cols, Level > 1);
        bool open = false;  // a paragraph written and not ended yet
        if (cell.row() == r && cell.column() == c) {
          for (auto it = cell.begin(); !it.atEnd(); ++it) {
            const auto each = [&](const QTextBlock& b) {
              if (open) out += "\\par\n";
              Block(out, b, Level);
              open = true;
            };
            QTextFrame* inner = it.currentFrame();
            // A table at a cell's start stands after an empty paragraph
            // that only the document needs: it is no paragraph of the cell.
            if (!inner && it == cell.begin() && it.currentBlock().length() == 1) {
              auto next = it;
              ++next;
              if (!next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame())) continue;
            }
            if (auto* nested = qobject_cast<QTextTable*>(inner); nested && Level < kRtfMaxTableNesting) {
              if (open) out += "\\par\n";
              open = false;
              Table(out, *nested, Level + 1);
            } else if (inner) {
              ForEachBlock(inner, each);
            } else {
              each(it.currentBlock());
            }
          }
        }
        if (!open) out += ParagraphStart(Level) + ' ';
        out += cellMark;
        c = last + 1;
      }
      if (Level == 1) {
        out += "\\row\n";
      } else {
        out += "{\\*\\nesttableprops";
        RowDefinition(out, t, r, edges, gap, borders, true);
        out += "\\nestrow}{\\nonesttables\\par}\n";
      }
    }
  }

  // A paragraph's start at table depth Level (0 outside tables).
  static std::string ParagraphStart(int Level) {
    if (Level <= 0) return "\\pard";
    if (Level == 1) return "\\pard\\intbl";
    return "\\pard\\intbl\\itap" + std::to_string(Level);
  }

  void Block(std::string& out, const QTextBlock& b, int Level) {
    const QTextBlockFormat bf = b.blockFormat();
    out += ParagraphStart(Level);
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) out += "\\qc";
    else if (a & Qt::AlignRight) out += "\\qr";
    else if (a & Qt::AlignJustify) out += "\\qj";
    Twips(out, "li", bf.leftMargin());
    Twips(out, "ri", bf.rightMargin());
    Twips(out, "fi", bf.textIndent());
    Twips(out, "sb", bf.topMargin());
    Twips(out, "sa", bf.bottomMargin());
    switch (bf.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        out += "\\sl" + std::to_string(std::lround(bf.lineHeight() * 240.0 / 100.0)) + "\\slmult1";
        break;
      case QTextBlockFormat::MinimumHeight:
        out += "\\sl" + std::to_string(PxToTwips(bf.lineHeight())) + "\\slmult0";
        break;
      case QTextBlockFormat::FixedHeight:
        out += "\\sl-" + std::to_string(PxToTwips(bf.lineHeight())) + "\\slmult0";
        break;
      default: break;
    }
    for (const QTextOption::Tab& t : bf.tabPositions()) out += "\\tx" + std::to_string(PxToTwips(t.position));
    if (QTextList* list = b.textList()) {
      const auto at = std::find(FLists.begin(), FLists.end(), list);
      out += "\\ls" + std::to_string(at - FLists.begin() + 1) + "\\ilvl" +
             std::to_string(std::clamp(list->format().indent() - 1, 0, 8));
    }
    out += ' ';
    // The runs of a field are its result: the field is written around them.
    QString field;
    int fieldId = 0;
    // Text the control marked as a found link is written as the text
    // around it is: the mark is the control's, not the content's, so the
    // same text writes the same runs whether links were found or not.
    QTextCharFormat runFormat;
    QString runText;
    const auto flush = [&] {
      if (!runText.isEmpty()) Run(out, runFormat, runText);
      runText.clear();
    };
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      QString inst = f.stringProperty(rpFieldInst);
      if (inst.isEmpty() && f.isAnchor() && !f.anchorHref().isEmpty() && !f.boolProperty(rcpAutoLink))
        inst = QStringLiteral("HYPERLINK \"%1\"").arg(f.anchorHref());
      const int id = f.intProperty(rpFieldId);
      if (inst != field || id != fieldId) {
        flush();
        if (!field.isEmpty()) out += "}}";
        if (!inst.isEmpty()) {
          out += "{\\field{\\*\\fldinst ";
          AppendText(out, inst, 1252, true);
          out += "}{\\fldrslt ";
        }
        field = inst;
        fieldId = id;
      }
      if (f.isImageFormat() || f.hasProperty(rpFootnoteGroup)) {
        flush();
        Fragment(out, it.fragment());
        continue;
      }
      const QTextCharFormat own = f.boolProperty(rcpAutoLink) ? WithoutFoundLink(f) : f;
      if (!runText.isEmpty() && own != runFormat) flush();
      if (runText.isEmpty()) runFormat = own;
      runText += it.fragment().text();
    }
    flush();
    if (!field.isEmpty()) out += "}}";
  }

  // A run of text in one format.
  void Run(std::string& out, const QTextCharFormat& f, const QString& Text) {
    int cp = 0;
    out += '{';
    CharProps(out, f, cp);
    out += ' ';
    AppendText(out, Text, cp);
    out += '}';
  }

  void CharProps(std::string& out, const QTextCharFormat& f, int& CodePage) {
    const QString fam = Family(f);
    const int fi = fam.isEmpty() ? 0 : FontIndex(fam, f.hasProperty(rpCharset) ? f.intProperty(rpCharset) : -1);
    out += "\\f" + std::to_string(fi);
    CodePage = CharsetCodePage(FFonts[static_cast<size_t>(fi)].Charset);
    if (f.hasProperty(QTextFormat::FontPointSize)) out += "\\fs" + std::to_string(HalfPoints(f.fontPointSize()));
    if (f.fontWeight() >= QFont::DemiBold) out += "\\b";
    if (f.fontItalic()) out += "\\i";
    // any line style: fontUnderline() answers for the single line only
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) ? f.underlineStyle() != QTextCharFormat::NoUnderline
                                                       : f.fontUnderline()) {
      switch (f.intProperty(rcpUnderlineType)) {
        case CFU_UNDERLINEWORD: out += "\\ulw"; break;
        case CFU_UNDERLINEDOUBLE: out += "\\uldb"; break;
        case CFU_UNDERLINEDOTTED: out += "\\uld"; break;
        case CFU_UNDERLINEWAVE: out += "\\ulwave"; break;
        default: out += "\\ul"; break;
      }
    }
    if (f.boolProperty(rcpHidden)) out += "\\v";
    if (f.boolProperty(rcpProtected)) out += "\\protect";
    if (const int offset = f.intProperty(rcpOffset); offset != 0)
      out += (offset > 0 ? "\\up" : "\\dn") + std::to_string((std::abs(offset) + 5) / 10);
    if (f.fontStrikeOut()) out += "\\strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) out += "\\super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) out += "\\sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
      out += "\\cf" + std::to_string(ColorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
      out += "\\highlight" + std::to_string(ColorIndex(f.background().color()));
  }

  void Fragment(std::string& out, const QTextFragment& fr) {
    const QTextCharFormat f = fr.charFormat();
    if (f.isImageFormat()) {
      const QTextImageFormat img = f.toImageFormat();
      for (int i = 0; i < fr.length(); ++i) Image(out, img);
      return;
    }
    int cp = 0;
    out += '{';
    CharProps(out, f, cp);
    out += ' ';
    if (f.hasProperty(rpFootnoteGroup)) {
      Footnote(out, fr.text(), f, cp);
    } else {
      AppendText(out, fr.text(), cp);
    }
    out += '}';
  }

  // A run holding a note's mark: the mark (\chftn for an automatic one),
  // the note's group as read, and the text typed around the mark in the
  // mark's format.
  void Footnote(std::string& out, const QString& Text, const QTextCharFormat& f, int CodePage) {
    const QByteArray raw = f.property(rpFootnoteGroup).toByteArray();
    const QString mark = f.stringProperty(rpFootnoteMark);
    const qsizetype at = mark.isEmpty() ? -1 : Text.indexOf(mark);
    if (at < 0) {
      AppendText(out, Text, CodePage);
      out.append(raw.constData(), static_cast<size_t>(raw.size()));
      return;
    }
    AppendText(out, Text.left(at), CodePage);
    if (f.boolProperty(rpFootnoteAuto)) out += "\\chftn";
    else if (mark != QString(QChar(0x200B))) AppendText(out, mark, CodePage);
    out.append(raw.constData(), static_cast<size_t>(raw.size()));
    AppendText(out, Text.mid(at + mark.size()), CodePage);
  }

  static void Hex(std::string& out, const QByteArray& data) {
    static const char* hex = "0123456789abcdef";
    out.reserve(out.size() + static_cast<size_t>(data.size()) * 2 + data.size() / 64 + 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
      if (i % 64 == 0) out += '\n';
      const auto b = static_cast<unsigned char>(data[i]);
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }

  void Image(std::string& out, const QTextImageFormat& img) {
    if (img.hasProperty(rpObjectGroup)) {
      const QByteArray raw = img.property(rpObjectGroup).toByteArray();
      out.append(raw.constData(), static_cast<size_t>(raw.size()));
      return;
    }
    QByteArray payload = img.property(rpPictPayload).toByteArray();
    QByteArray kind = img.property(rpPictKind).toByteArray();
    QSize goal = img.property(rpPictGoal).toSize();
    const QVariant res = FDoc.resource(QTextDocument::ImageResource, QUrl(img.name()));
    const QImage image = res.value<QImage>();
    if (payload.isEmpty() || kind.isEmpty()) {
      QBuffer buf(&payload);
      buf.open(QIODevice::WriteOnly);
      image.save(&buf, "PNG");
      kind = "pngblip";
      goal = QSize();
    }
    const int wPx = img.width() > 0 ? static_cast<int>(img.width()) : image.width();
    const int hPx = img.height() > 0 ? static_cast<int>(img.height()) : image.height();
    if (!goal.isValid() || goal.width() <= 0 || goal.height() <= 0) goal = QSize(PxToTwips(wPx), PxToTwips(hPx));
    out += "{\\pict\\" + kind.toStdString();
    out += "\\picw" + std::to_string(image.isNull() ? wPx : image.width());
    out += "\\pich" + std::to_string(image.isNull() ? hPx : image.height());
    out += "\\picwgoal" + std::to_string(goal.width()) + "\\pichgoal" + std::to_string(goal.height());
    const int sx = goal.width() > 0 ? static_cast<int>(std::lround(PxToTwips(wPx) * 100.0 / goal.width())) : 100;
    const int sy = goal.height() > 0 ? static_cast<int>(std::lround(PxToTwips(hPx) * 100.0 / goal.height())) : 100;
    if (sx != 100) out += "\\picscalex" + std::to_string(sx);
    if (sy != 100) out += "\\picscaley" + std::to_string(sy);
    Hex(out, payload);
    out += "}";
  }

  const QTextDocument& FDoc;
  std::vector<TFont> FFonts;
  std::vector<QColor> FColors;
  std::vector<QTextList*> FLists;  // in the order of their first paragraphs
};

}  // namespace

std::string DocumentToRtf(const QTextDocument& Doc) { return TRtfWriter(Doc).Run(); }

}  // namespace kelbox

// Logical fonts: LOGFONT to QFont, face substitutions, text metrics.
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>

#include "platform/graphics/GdiInternal.h"

namespace kelbox {
using namespace gdi;

void SetLogFontFaceName(LOGFONT& lf, const String& face) {
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  // Clearing the whole array first leaves a terminator behind any name: of 40 characters 31 are
  // kept and the last element stays 0.
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), Char(0));
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
}

String GetLogFontFaceName(const LOGFONT& lf) {
  // The bound ends the scan at 32 characters when the array holds no terminator.
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  return String(lf.lfFaceName, n);
}

void RegisterFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  // Qt tries substitutes in list order, so the lists that start with a DejaVu face use a WenQuanYi
  // face for Chinese characters the first one lacks.
  const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei")};
  const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei")};
  const QStringList mono = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("WenQuanYi Zen Hei Mono")};
  const QStringList serif = {QStringLiteral("DejaVu Serif"), QStringLiteral("WenQuanYi Micro Hei")};
  for (const char16_t* f : {u"宋体", u"SimSun", u"新宋体", u"NSimSun", u"黑体", u"SimHei", u"楷体", u"楷体_GB2312",
                            u"KaiTi", u"仿宋", u"仿宋_GB2312", u"FangSong", u"微软雅黑", u"Microsoft YaHei",
                            u"宋体-方正超大字符集"})
    QFont::insertSubstitutions(QString::fromUtf16(f), cjk);
  for (const char16_t* f : {u"MS Sans Serif", u"Microsoft Sans Serif", u"MS Shell Dlg", u"MS Shell Dlg 2",
                            u"Tahoma", u"Arial", u"Verdana", u"System", u"Default", u"Segoe UI", u"Small Fonts"})
    QFont::insertSubstitutions(QString::fromUtf16(f), sans);
  for (const char16_t* f : {u"Courier New", u"Courier", u"Fixedsys", u"Terminal", u"Lucida Console"})
    QFont::insertSubstitutions(QString::fromUtf16(f), mono);
  for (const char16_t* f : {u"Times New Roman", u"MS Serif", u"Times"})
    QFont::insertSubstitutions(QString::fromUtf16(f), serif);
}

namespace gdi {

QFont MakeQFont(const LOGFONT& lf) {
  RegisterFontSubstitutions();
  String face = GetLogFontFaceName(lf);
  if (face.empty()) face = u"MS Sans Serif";
  QFont f(QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size())));
  f.setKerning(false);
  // Zero (FW_DONTCARE) and negative weights become normal; 1000 is the highest weight QFont
  // accepts.
  const LONG w = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  f.setWeight(static_cast<QFont::Weight>(w));
  f.setItalic(lf.lfItalic != 0);
  // QFont knows only underlined or not, so 2 (two lines) sets the same flag as 1; the byte itself
  // survives in the LOGFONT that CreateFontIndirect stores.
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) {
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
  }
  if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
  // A negative height is the character (em) height; a positive one the cell
  // height, ascent plus descent, which is converted through the face's ratio.
  int px = 12;
  // INT32_MIN has no positive counterpart, so negating it would overflow.
  const LONG h = lf.lfHeight == INT32_MIN ? INT32_MAX : (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
  if (lf.lfHeight < 0) {
    px = static_cast<int>(std::min<LONG>(h, 16384));
  } else if (lf.lfHeight > 0) {
    // The face is measured at 100 pixels to get its ratio of cell to em height: if the cell is 125
    // there, a cell height of 20 becomes 20 * 100 / 125 = 16 pixels.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    px = cell > 0 ? static_cast<int>(std::lround(std::min<LONG>(h, 16384) * 100.0 / cell)) : static_cast<int>(h);
  }
  // A pixel size must be above zero, but a cell height of 1 can round down to 0. Height 0 arrives
  // here as the preset 12.
  f.setPixelSize(std::max(px, 1));
  // This must follow setPixelSize, as the stretch is a percentage of the natural width at the
  // final size: width 9 over an average of 6 gives 150.
  if (lf.lfWidth > 0) {
    QFontMetricsF m(f);
    const double avg = m.averageCharWidth();
    if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * 100.0 / avg)), 1, 4000));
  }
  return f;
}

}  // namespace gdi

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<gdi::Font>();
  f->type = OBJ_FONT;
  f->lf = *lf;
  // The copy is terminated before the font is made from it, whatever the caller's array held.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  f->qfont = MakeQFont(f->lf);
  return static_cast<HFONT>(Add(std::move(f)));
}

}  // namespace kelbox

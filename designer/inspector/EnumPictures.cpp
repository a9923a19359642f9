/*
 * Draws the small pictures for the choices of line style, brush style, bias direction and cursor
 * rows, all painted in code rather than loaded. A table ties a property name to its choice list,
 * item size and background pixel. EnumItemHeightWidth reads the size from it; DrawEnumItem takes
 * the choice at an index, has EnumPicture paint it and copies the result onto the canvas with the
 * background colour keyed out. Property names outside the table and unknown choices draw nothing
 * and leave the output arguments as they were.
 */
#include "designer/inspector/EnumPictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "designer/inspector/CompositeRows.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

std::unique_ptr<TStringList> PictureList(std::initializer_list<const char16_t*> Texts) {
  auto l = std::make_unique<TStringList>();
  for (const char16_t* t : Texts) l->Add(t);
  return l;
}

// How a row's list is drawn: its choices, item size, and the picture pixel
// whose colour is the background.
struct TPictureRow {
  const char16_t* Name;
  // A function rather than a list, so the table can be set up without building any of the lists.
  TStringList* (*List)();
  Integer ItemHeight, ItemWidth;
  QPoint Transparent;
};

// Ignores case; nullptr means the property has no pictures. The background pixels lie outside the
// drawn ink: brush squares start at 2, so {1, 0} is paper, and the direction lines stay clear of
// {3, 2}.
const TPictureRow* FindPictureRow(const String& PropName) {
  static const TPictureRow rows[] = {
      {u"BiasDirection", &BiasDirectionList, 26, 22, {3, 2}}, {u"BiasStyle", &LineStyleList, 22, 50, {0, 0}},
      {u"BrushStyle", &BrushStyleList, 30, 30, {1, 0}},       {u"TopFrameStyle", &LineStyleList, 22, 50, {0, 0}},
      {u"LeftFrameStyle", &LineStyleList, 22, 50, {0, 0}},    {u"RightFrameStyle", &LineStyleList, 22, 50, {0, 0}},
      {u"BottomFrameStyle", &LineStyleList, 22, 50, {0, 0}},  {u"Cursor", &CursorList, 32, 30, {0, 0}},
  };
  for (const TPictureRow& r : rows)
    if (SameText(PropName, r.Name)) return &r;
  return nullptr;
}

constexpr QRgb kPaper = 0xFFFFFFFF;       // background of line, brush and direction pictures
constexpr QRgb kCursorBack = 0xFFC0C0C0;  // cursor pictures keep white inside the shapes
constexpr QRgb kInk = 0xFF000000;

QImage Blank(int W, int H, QRgb Back) {
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Back);
  return img;
}

// Runs of ink along the line: on, off, on, off ... pixels.
QImage PenStyle(std::initializer_list<int> Pattern, int Thickness) {
  QImage img = Blank(43, 20, kPaper);
  // psClear passes no runs and keeps the blank picture; p[0] below needs at least one.
  if (Pattern.size() == 0) return img;
  std::vector<int> p(Pattern);
  size_t at = 0;
  int left = p[0];
  bool on = true;
  // The line covers x 2 to 40, which is 39 pixels, so a single run of 39 draws it solid.
  for (int x = 2; x <= 40; ++x) {
    // Centred on row 10: thickness 1 inks row 10, thickness 3 inks rows 9 to 11.
    if (on)
      for (int t = 0; t < Thickness; ++t) img.setPixel(x, 10 - Thickness / 2 + t, kInk);
    // With {6, 2}, x 2 to 7 are inked, 8 and 9 stay blank and ink starts again at 10. Ink flips
    // after each run, so a pattern that repeats needs an even number of runs to keep its meaning.
    if (--left == 0) {
      at = (at + 1) % p.size();
      left = p[at];
      on = !on;
    }
  }
  return img;
}

QImage Hatch(const std::function<bool(int, int)>& Ink) {
  QImage img = Blank(20, 20, kPaper);
  for (int y = 2; y <= 17; ++y)
    for (int x = 2; x <= 17; ++x) {
      // The border of the 16 by 16 square is inked whatever the pattern; Ink decides only for the
      // pixels inside it.
      const bool edge = x == 2 || x == 17 || y == 2 || y == 17;
      if (edge || Ink(x, y)) img.setPixel(x, y, kInk);
    }
  return img;
}

// X, Y is the tip. The shape reaches 9 pixels to the right and 15 down, so callers must leave that
// much room.
void Arrow(QPainter& P, int X, int Y) {
  const QPoint shape[] = {{X, Y},          {X, Y + 13},    {X + 3, Y + 10}, {X + 5, Y + 15},
                          {X + 7, Y + 14}, {X + 5, Y + 9}, {X + 9, Y + 9}};
  P.setBrush(QColor(Qt::white));
  P.setPen(QColor(Qt::black));
  P.drawPolygon(shape, 7);
}

void DoubleArrow(QPainter& P, QPoint A, QPoint B) {
  P.setPen(QPen(QColor(Qt::black), 1));
  P.drawLine(A, B);
  const QPoint d = B - A;
  // One step from A towards B, with each axis cut to -1, 0 or 1. This follows the line only when
  // it is horizontal, vertical or at 45 degrees, as the lines drawn here are.
  const QPoint n(d.x() == 0 ? 0 : (d.x() > 0 ? 1 : -1), d.y() == 0 ? 0 : (d.y() > 0 ? 1 : -1));
  const QPoint side(-n.y(), n.x());
  // Bars across the line widen away from each end and form the heads. From {4, 11} to {22, 11}, k
  // = 1 draws x 5 from y 10 to 12 and k = 3 draws x 7 from y 8 to 14, mirrored at x 21 and 19.
  for (int k = 1; k <= 3; ++k) {
    P.drawLine(A + n * k + side * k, A + n * k - side * k);
    P.drawLine(B - n * k + side * k, B - n * k - side * k);
  }
}

QImage CursorPicture(const String& Name) {
  // Pictures with something below the pointer need more height: the second box of crMultiDrag
  // reaches down to y 28.
  int h = 22;
  if (SameText(Name, u"crDrag")) h = 27;
  else if (SameText(Name, u"crHandPoint")) h = 23;
  else if (SameText(Name, u"crMultiDrag") || SameText(Name, u"crSQLWait")) h = 30;
  QImage img = Blank(26, h, kCursorBack);
  QPainter p(&img);
  // Without smoothing the shapes' edges hold no blended shades, which would not match the
  // background colour.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(Qt::black));
  const String n = LowerCase(Name);
  if (n == u"crdefault" || n == u"crarrow") {
    Arrow(p, 8, 3);
  } else if (n == u"crnone") {
    // An empty cursor shows nothing.
  } else if (n == u"crcross") {
    p.drawLine(13, 3, 13, 19);
    p.drawLine(5, 11, 21, 11);
  } else if (n == u"cribeam") {
    p.drawLine(13, 3, 13, 19);
    p.drawLine(10, 3, 16, 3);
    p.drawLine(10, 19, 16, 19);
  } else if (n == u"crsize" || n == u"crsizeall") {
    DoubleArrow(p, {13, 2}, {13, 20});
    DoubleArrow(p, {4, 11}, {22, 11});
  } else if (n == u"crsizenesw") {
    DoubleArrow(p, {5, 19}, {21, 3});
  } else if (n == u"crsizens") {
    DoubleArrow(p, {13, 2}, {13, 20});
  } else if (n == u"crsizenwse") {
    DoubleArrow(p, {5, 3}, {21, 19});
  } else if (n == u"crsizewe") {
    DoubleArrow(p, {4, 11}, {22, 11});
  } else if (n == u"cruparrow") {
    p.drawLine(13, 3, 13, 19);
    p.drawLine(13, 3, 9, 8);
    p.drawLine(13, 3, 17, 8);
  } else if (n == u"crhourglass" || n == u"crappstart" || n == u"crsqlwait") {
    if (n != u"crhourglass") Arrow(p, 3, 2);
    // Beside the arrow the glass moves right to clear it, since the arrow reaches x 12.
    const int x = n == u"crhourglass" ? 8 : 14;
    // The corners are ordered so that the outline crosses itself, giving two triangles that meet
    // in the middle.
    const QPoint glass[] = {{x, 6}, {x + 9, 6}, {x, 18}, {x + 9, 18}};
    p.setBrush(QColor(Qt::white));
    p.drawPolygon(glass, 4);
    if (n == u"crsqlwait") {
      p.drawEllipse(QRect(6, 21, 12, 4));
      p.drawLine(6, 23, 6, 27);
      p.drawLine(18, 23, 18, 27);
      // Qt counts arc angles in sixteenths of a degree, so this is the lower half of the ellipse,
      // closing the drum at the bottom.
      p.drawArc(QRect(6, 25, 12, 4), 180 * 16, 180 * 16);
    }
  } else if (n == u"crdrag" || n == u"crmultidrag") {
    Arrow(p, 8, 2);
    p.setBrush(QColor(Qt::white));
    p.drawRect(9, 19, 9, 6);
    if (n == u"crmultidrag") p.drawRect(12, 22, 9, 6);
  } else if (n == u"crnodrop" || n == u"crno") {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(Qt::black), 2));
    p.drawEllipse(QRect(5, 3, 16, 16));
    p.drawLine(8, 6, 18, 16);
  } else if (n == u"crhsplit") {
    p.drawLine(11, 3, 11, 19);
    p.drawLine(14, 3, 14, 19);
    DoubleArrow(p, {3, 11}, {22, 11});
  } else if (n == u"crvsplit") {
    p.drawLine(4, 9, 22, 9);
    p.drawLine(4, 12, 22, 12);
    DoubleArrow(p, {13, 2}, {13, 20});
  } else if (n == u"crhelp") {
    Arrow(p, 3, 3);
    QFont f;
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(13, 4, 12, 14), Qt::AlignCenter, QStringLiteral("?"));
  } else if (n == u"crhandpoint") {
    p.setBrush(QColor(Qt::white));
    p.drawRect(10, 2, 3, 10);
    p.drawRect(7, 10, 12, 10);
  } else {
    // An unknown name gives a null image, which EnumPicture turns into nullptr.
    p.end();
    return QImage();
  }
  p.end();
  return img;
}

// TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, and alpha is
// dropped: 0xFFFF0000 becomes 0x0000FF.
TColor ToColor(QRgb Rgb) { return static_cast<TColor>(qRed(Rgb) | (qGreen(Rgb) << 8) | (qBlue(Rgb) << 16)); }

}  // namespace

TStringList* BiasDirectionList() {
  static const std::unique_ptr<TStringList> l = PictureList({u"bdDown", u"bdUp"});
  return l.get();
}

TStringList* BrushStyleList() {
  static const std::unique_ptr<TStringList> l =
      PictureList({u"bsSolid", u"bsClear", u"bsHorizontal", u"bsVertical", u"bsFDiagonal", u"bsBDiagonal", u"bsCross",
                   u"bsDiagCross"});
  return l.get();
}

// Each name here has a branch in CursorPicture; a name added without one would have no picture.
TStringList* CursorList() {
  static const std::unique_ptr<TStringList> l =
      PictureList({u"crDefault",  u"crNone",     u"crArrow",    u"crCross",     u"crIBeam",     u"crSize",
                   u"crSizeNESW", u"crSizeNS",   u"crSizeNWSE", u"crSizeWE",    u"crUpArrow",   u"crHourGlass",
                   u"crDrag",     u"crNoDrop",   u"crHSplit",   u"crVSplit",    u"crMultiDrag", u"crSQLWait",
                   u"crNo",       u"crAppStart", u"crHelp",     u"crHandPoint", u"crSizeAll"});
  return l.get();
}

// The caller owns the bitmap. The choice's name alone selects the picture, whichever property it
// belongs to, so the frame and bias styles share the line pictures.
std::unique_ptr<TBitmap> EnumPicture(const String& Choice) {
  const String c = LowerCase(Choice);
  QImage img;
  if (c == u"bddown" || c == u"bdup") {
    img = Blank(20, 20, kPaper);
    QPainter p(&img);
    p.setPen(QPen(QColor(Qt::black), 2));
    if (c == u"bddown") p.drawLine(5, 5, 15, 15);
    else p.drawLine(5, 15, 15, 5);
  } else if (c == u"pssolid") {
    img = PenStyle({39}, 1);
  } else if (c == u"psdash") {
    img = PenStyle({6, 2}, 1);
  } else if (c == u"psdot") {
    img = PenStyle({1, 1}, 1);
  } else if (c == u"psdashdot") {
    img = PenStyle({6, 2, 1, 2}, 1);
  } else if (c == u"psdashdotdot") {
    img = PenStyle({6, 2, 1, 2, 1, 2}, 1);
  } else if (c == u"psclear") {
    img = PenStyle({}, 1);
  } else if (c == u"psinsideframe") {
    img = PenStyle({39}, 3);
  } else if (c == u"bssolid") {
    img = Hatch([](int, int) { return true; });
  } else if (c == u"bsclear") {
    img = Hatch([](int, int) { return false; });
  } else if (c == u"bshorizontal") {
    // Inks rows 5, 9 and 13 inside the square; row 17 is already part of the border.
    img = Hatch([](int, int y) { return y % 4 == 1; });
  } else if (c == u"bsvertical") {
    img = Hatch([](int x, int) { return x % 4 == 1; });
  } else if (c == u"bsfdiagonal") {
    // x - y stays the same along lines that fall to the right. Adding 40, a multiple of 4, keeps
    // the operand positive without shifting the lines: x 2, y 6 gives 36, a hit.
    img = Hatch([](int x, int y) { return (x - y + 40) % 4 == 0; });
  } else if (c == u"bsbdiagonal") {
    // x + y stays the same along lines that rise to the right.
    img = Hatch([](int x, int y) { return (x + y) % 4 == 0; });
  } else if (c == u"bscross") {
    img = Hatch([](int x, int y) { return x % 4 == 1 || y % 4 == 1; });
  } else if (c == u"bsdiagcross") {
    img = Hatch([](int x, int y) { return (x - y + 40) % 4 == 0 || (x + y) % 4 == 0; });
  } else if (c.starts_with(u"cr")) {
    img = CursorPicture(Choice);
  }
  if (img.isNull()) return nullptr;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetImage(img);
  return bmp;
}

void EnumItemHeightWidth(const String& PropName, Integer& ItemHeight, Integer& ItemWidth) {
  if (const TPictureRow* r = FindPictureRow(PropName)) {
    ItemHeight = r->ItemHeight;
    ItemWidth = r->ItemWidth;
  }
}

void DrawEnumItem(TCanvas* Canvas, const String& PropName, Integer Index, bool Focused, const TRect& Rect,
                  Integer& DrawWidth) {
  const TPictureRow* row = FindPictureRow(PropName);
  if (!row || !Canvas) return;
  TStringList* list = row->List();
  if (Index < 0 || Index >= list->Count()) return;
  std::unique_ptr<TBitmap> pic = EnumPicture(list->GetStrings(Index));
  if (!pic) return;
  QImage img = pic->GetImage().convertToFormat(QImage::Format_RGB32);
  // The selected item's picture is inverted, and its background colour
  // is read after that, so the selection colour still shows through.
  if (Focused) img.invertPixels();
  pic->SetImage(img);
  const Integer w = img.width(), h = img.height();
  // Centres the picture: one 20 high in an item of 22 starts 1 pixel below the top.
  const Integer top = Rect.Top + (Rect.Bottom - Rect.Top - h) / 2;
  // On a focused brush item the paper has turned from white to black, so black is what gets keyed
  // out.
  const TColor back = ToColor(img.pixel(row->Transparent));
  Canvas->BrushCopy(Bounds(Rect.Left + 1, top, w, h), pic.get(), Bounds(0, 0, w, h), back);
  // Counts one free pixel on each side: a line picture 43 wide reports 45, within its item width
  // of 50.
  DrawWidth = w + 2;
}

}  // namespace kelbox

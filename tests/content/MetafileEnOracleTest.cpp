// Metafiles written here open elsewhere, and metafiles written elsewhere
// open here: LibreOffice Draw turns ours into pictures that match what we
// draw, libemf2svg and libwmf read ours, and LibreOffice's own EMF and WMF
// play here. Each check is skipped with a message when its converter is
// not installed.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Streams.h"
#include "tests/content/PlaceableWmf.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr int W = 200, H = 100;

// Four coloured blocks, a thick black bar and a dashed frame.
void Scene(TCanvas* c) {
  const struct {
    TRect r;
    TColor color;
  } blocks[] = {{{0, 0, 100, 50}, RGB(255, 0, 0)},
                {{100, 0, 200, 50}, RGB(0, 0, 255)},
                {{0, 50, 100, 100}, RGB(0, 160, 0)},
                {{100, 50, 200, 100}, RGB(255, 200, 0)}};
  for (const auto& b : blocks) {
    c->GetBrush()->SetColor(b.color);
    c->FillRect(b.r);
  }
  c->GetPen()->SetColor(clBlack);
  c->GetPen()->SetWidth(6);
  c->MoveTo(20, 75);
  c->LineTo(180, 75);
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetStyle(psDash);
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(TRect{10, 10, 190, 90});
}

std::unique_ptr<TMetafileEn> Recorded() {
  auto mf = std::make_unique<TMetafileEn>();
  mf->SetSize(W, H);
  {
    TMetafileCanvasEn canvas(mf.get(), nullptr);
    Scene(&canvas);
  }
  return mf;
}

QImage Ours() {
  TBitmap bmp;
  bmp.SetSize(W, H);
  Scene(bmp.GetCanvas());
  return GetDCImage(bmp.GetCanvas()->GetHandle())->copy();
}

// Points well inside the blocks and on the bar, away from every edge.
const QPoint kProbes[] = {{40, 30}, {70, 20},  {140, 30}, {170, 20}, {40, 60},
                          {60, 88}, {140, 60}, {160, 88}, {60, 75},  {140, 75}};

bool Near(QRgb a, QRgb b, int tolerance = 48) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Compares another program's picture of the scene with ours at the probes,
// after cutting it to what is not white (a converter may place the picture
// on a page) and scaling that to our size.
void ExpectMatches(const QImage& theirs, const QImage& ours, const char* what, bool crop = true) {
  ASSERT_FALSE(theirs.isNull()) << what;
  const QImage rgb = theirs.convertToFormat(QImage::Format_RGB32);
  QRect box = crop ? QRect() : rgb.rect();
  for (int y = 0; crop && y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if ((rgb.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
  ASSERT_FALSE(box.isEmpty()) << what << ": a blank picture";
  const QImage scaled = rgb.copy(box).scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  for (const QPoint& p : kProbes)
    EXPECT_TRUE(Near(scaled.pixel(p), ours.pixel(p)))
        << what << " at " << p.x() << "," << p.y() << ": " << std::hex << scaled.pixel(p) << " vs " << ours.pixel(p);
}

QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Converts files in dir with LibreOffice (its own profile, so parallel runs
// do not meet).
bool Convert(const QString& to, const QStringList& files, const QTemporaryDir& dir) {
  QProcess p;
  QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                   QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"),
                   to,
                   QStringLiteral("--outdir"),
                   dir.path()};
  args += files;
  p.start(Soffice(), args);
  return p.waitForFinished(180000) && p.exitCode() == 0;
}

String Path(const QTemporaryDir& dir, const char* name) {
  return dir.filePath(QString::fromLatin1(name)).toStdU16String();
}

TEST(MetafileOracle, LibreOfficeDrawsOurEnhancedAndWindowsMetafilesAsWeDo) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  auto mf = Recorded();
  mf->SaveToFile(Path(dir, "ours.emf"));
  mf->SaveToFile(Path(dir, "ours.wmf"));
  ASSERT_TRUE(Convert(QStringLiteral("png"), {dir.filePath("ours.emf")}, dir));
  ExpectMatches(QImage(dir.filePath("ours.png")), Ours(), "EMF");
  QFile::remove(dir.filePath("ours.png"));
  ASSERT_TRUE(Convert(QStringLiteral("png"), {dir.filePath("ours.wmf")}, dir));
  ExpectMatches(QImage(dir.filePath("ours.png")), Ours(), "WMF");
}

TEST(MetafileOracle, LibreOfficeMetafilesPlayHere) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  QFile svg(dir.filePath("theirs.svg"));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
<rect x="0" y="0" width="100" height="50" fill="#ff0000"/><rect x="100" y="0" width="100" height="50" fill="#0000ff"/>
<rect x="0" y="50" width="100" height="50" fill="#00a000"/><rect x="100" y="50" width="100" height="50" fill="#ffc800"/>
<rect x="20" y="72" width="160" height="6" fill="#000000"/></svg>)");
  svg.close();
  QImage want(W, H, QImage::Format_RGB32);
  want.fill(Qt::white);
  {
    QPainter p(&want);
    p.fillRect(0, 0, 100, 50, QColor(255, 0, 0));
    p.fillRect(100, 0, 100, 50, QColor(0, 0, 255));
    p.fillRect(0, 50, 100, 50, QColor(0, 160, 0));
    p.fillRect(100, 50, 100, 50, QColor(255, 200, 0));
    p.fillRect(20, 72, 160, 6, Qt::black);
  }
  for (const char* kind : {"emf", "wmf"}) {
    ASSERT_TRUE(Convert(QString::fromLatin1(kind), {dir.filePath("theirs.svg")}, dir)) << kind;
    TMetafileEn mf;
    mf.LoadFromFile(Path(dir, (std::string("theirs.") + kind).c_str()));
    ASSERT_TRUE(mf.HandleAllocated()) << kind;
    TBitmap bmp;
    bmp.SetSize(W, H);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect{0, 0, W, H});
    bmp.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &mf);
    ExpectMatches(GetDCImage(bmp.GetCanvas()->GetHandle())->copy(), want, kind, false);
  }
}

// Curves, rounded corners and spaced text in LibreOffice's metafiles: it
// writes ellipses, rounded rectangles, arcs, chords and pies as Bezier
// paths and places every character by its advance in logical units. Each
// shape has a colour of its own; our playback must cover the pixels the
// same shape covers when Qt draws it, and the text must stretch as far as
// the font's advances take it.
TEST(MetafileOracle, LibreOfficeCurvesAndSpacedTextPlayHere) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  QFile svg(dir.filePath("curves.svg"));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
<rect x="0" y="0" width="200" height="100" fill="#ffffff"/>
<ellipse cx="35" cy="25" rx="30" ry="20" fill="#ff0000"/>
<rect x="75" y="5" width="55" height="40" rx="15" ry="15" fill="#0000ff"/>
<path d="M 140 45 C 140 0, 195 0, 195 45 Z" fill="#00a000"/>
<path d="M 25 75 L 45 75 A 20 20 0 1 1 25 55 Z" fill="#ff00ff"/>
<path d="M 50 65 A 20 20 0 0 0 90 65 Z" fill="#00c0c0"/>
<path d="M 100 70 A 15 15 0 0 1 130 70" fill="none" stroke="#ff8000" stroke-width="3"/>
<text x="100" y="95" font-family="DejaVu Sans" font-size="14" fill="#000000">Hello EMF</text></svg>)");
  svg.close();
  ASSERT_TRUE(Convert(QStringLiteral("emf"), {dir.filePath("curves.svg")}, dir));
  TMetafileEn mf;
  mf.LoadFromFile(Path(dir, "curves.emf"));
  ASSERT_TRUE(mf.HandleAllocated());
  TBitmap bmp;
  bmp.SetSize(W, H);
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect{0, 0, W, H});
  bmp.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &mf);
  const QImage ours = GetDCImage(bmp.GetCanvas()->GetHandle())->copy();

  // LibreOffice's frame is its page less an equal margin on each side: the
  // picture's pixels are the drawing's, moved by the margin and stretched
  // from the frame to our image.
  QFile emf(dir.filePath("curves.emf"));
  ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
  const QByteArray head = emf.read(40);
  ASSERT_EQ(head.size(), 40);
  auto at = [&](int off) {
    int32_t v;
    std::memcpy(&v, head.constData() + off, 4);
    return v;
  };
  const double frameW = (at(32) - at(24)) * 96 / 2540.0, frameH = (at(36) - at(28)) * 96 / 2540.0;
  ASSERT_GT(frameW, W / 2);
  ASSERT_GT(frameH, H / 2);
  QTransform place;
  place.scale(W / frameW, H / frameH);
  place.translate(-(W - frameW) / 2, -(H - frameH) / 2);
  QImage want(W, H, QImage::Format_RGB32);
  want.fill(Qt::white);
  QPainter p(&want);
  p.setTransform(place);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff0000));
  p.drawEllipse(QPointF(35, 25), 30, 20);
  p.setBrush(QColor(0x0000ff));
  p.drawRoundedRect(QRectF(75, 5, 55, 40), 15, 15);
  QPainterPath bezier(QPointF(140, 45));
  bezier.cubicTo(140, 0, 195, 0, 195, 45);
  bezier.closeSubpath();
  p.fillPath(bezier, QColor(0x00a000));
  p.setBrush(QColor(0xff00ff));
  p.drawPie(QRectF(5, 55, 40, 40), 0, -270 * 16);
  p.setBrush(QColor(0x00c0c0));
  p.drawChord(QRectF(50, 45, 40, 40), 180 * 16, 180 * 16);
  p.setPen(QPen(QColor(0xff8000), 3, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(100, 55, 30, 30), 0, 180 * 16);
  p.end();

  const struct {
    QRgb colour;
    const char* what;
    QPoint inside;  // a pixel only the true curve covers
  } shapes[] = {{0xff0000, "ellipse", {35, 8}},        {0x0000ff, "rounded rectangle", {125, 40}},
                {0x00a000, "Bezier shape", {167, 13}}, {0xff00ff, "pie", {12, 82}},
                {0x00c0c0, "chord", {70, 83}},         {0xff8000, "arc", {115, 55}}};
  for (const auto& s : shapes) {
    int wanted = 0, differing = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool w = Near(want.pixel(x, y), s.colour, 60), o = Near(ours.pixel(x, y), s.colour, 60);
        wanted += w;
        differing += w != o;
      }
    EXPECT_LE(differing, wanted / 5) << s.what << ": " << differing << " of " << wanted << " pixels differ";
    const QPoint inside = place.map(QPointF(s.inside)).toPoint();
    EXPECT_TRUE(Near(ours.pixel(inside), s.colour, 60)) << s.what << " at " << inside.x() << "," << inside.y();
  }
  // The text's ink spans about as far as its nine characters reach.
  QRect ink;
  const QPoint textArea = place.map(QPointF(95, 78)).toPoint();
  for (int y = textArea.y(); y < H; ++y)
    for (int x = textArea.x(); x < W; ++x)
      if (qGray(ours.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  EXPECT_GE(ink.width(), 60) << "text ink " << ink.width() << " pixels wide";
  EXPECT_LE(ink.width(), 95) << "text ink " << ink.width() << " pixels wide";
}

// The box of the pixels of img inside area that pass is.
template <class Is>
QRect InkBox(const QImage& img, const QRect& area, Is is) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (is(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// The boxes of the lines of dark ink in area (rows parted by blank rows).
std::vector<QRect> TextLines(const QImage& img, const QRect& area) {
  auto dark = [](QRgb c) { return qGray(c) < 128 && qBlue(c) < 128; };
  std::vector<QRect> lines;
  bool inLine = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRect row = InkBox(img, QRect(area.left(), y, area.width(), 1), dark);
    if (row.isEmpty()) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.emplace_back();
    lines.back() |= row;
    inLine = true;
  }
  return lines;
}

// How much of one column across a line is covered by its colour, in pixels
// (anti-aliased edges count by their share).
double Thickness(const QImage& img, int x, int y0, int y1, int (*channel)(QRgb)) {
  double covered = 0;
  for (int y = y0; y <= y1; ++y) covered += (255 - channel(img.pixel(x, y))) / 255.0;
  return covered;
}

// Our playing of dir's metafile stem.wmf at its own size, and LibreOffice's
// picture stem.png of it.
std::pair<QImage, QImage> OursAndTheirs(const QTemporaryDir& dir, const QString& stem) {
  TMetafileEn mf;
  mf.LoadFromFile(dir.filePath(stem + QStringLiteral(".wmf")).toStdU16String());
  TBitmap bmp;
  bmp.SetSize(mf.GetWidth(), mf.GetHeight());
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect{0, 0, mf.GetWidth(), mf.GetHeight()});
  bmp.GetCanvas()->StretchDraw(TRect{0, 0, mf.GetWidth(), mf.GetHeight()}, &mf);
  return {GetDCImage(bmp.GetCanvas()->GetHandle())->convertToFormat(QImage::Format_RGB32),
          QImage(dir.filePath(stem + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32)};
}

// A placeable Windows metafile of 200 x 100 pixels (500 x 250 units at 240
// an inch) drawing a red line from (50, 125) to (450, 125) with a pen 5
// units wide in a mapping of 500 x 250 units onto the picture: 2 pixels.
QByteArray ScaledPenMetafile() {
  return PlaceableWmf()
      .Rec(0x0103, {MM_ANISOTROPIC})
      .Rec(0x020B, {0, 0})                     // window origin (y, x)
      .Rec(0x020C, {250, 500})                 // window extent (y, x)
      .Rec(0x02FA, {PS_SOLID, 5, 0, 0xFF, 0})  // pen: style, width (x, y), colour
      .Rec(0x012D, {0})
      .Rec(0x0214, {125, 50})  // move to (y, x)
      .Rec(0x0213, {125, 450})
      .Bytes(500, 250, 240);
}

// Text and lines in Windows metafiles, against LibreOffice's own drawing of
// the same files. The text comes from LibreOffice Draw (a page of 8 x 4 cm:
// two lines of DejaVu Sans 14 pt, whose characters it places by advances in
// logical units, and a line 1 mm wide, which it writes as a polygon): each
// text line must start and end where LibreOffice draws it. LibreOffice
// writes no wide pens, so a line drawn with a pen 5 units wide under a
// mapping that makes a unit 0.4 pixels is built here: it must be 2 pixels
// thick, as LibreOffice draws it.
TEST(MetafileOracle, WindowsMetafileTextAndScaledPenPlayAsLibreOfficeDrawsThem) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELBOX_TEST_DATA "/metafile/libreoffice-text.wmf"), dir.filePath("text.wmf")));
  QFile pen(dir.filePath("pen.wmf"));
  ASSERT_TRUE(pen.open(QIODevice::WriteOnly));
  pen.write(ScaledPenMetafile());
  pen.close();
  ASSERT_TRUE(Convert(QStringLiteral("png"), {dir.filePath("text.wmf"), dir.filePath("pen.wmf")}, dir));

  // LibreOffice puts the picture at its own size on a page: the blue line,
  // drawn alike by both, places ours on theirs.
  const auto [ours, theirs] = OursAndTheirs(dir, QStringLiteral("text"));
  auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; };
  const QRect ourLine = InkBox(ours, ours.rect(), blue), theirLine = InkBox(theirs, theirs.rect(), blue);
  ASSERT_FALSE(ourLine.isEmpty());
  ASSERT_FALSE(theirLine.isEmpty());
  EXPECT_NEAR(ourLine.width(), theirLine.width(), 2);
  EXPECT_NEAR(ourLine.height(), theirLine.height(), 1);
  const QPoint shift = theirLine.topLeft() - ourLine.topLeft();
  const std::vector<QRect> ourText = TextLines(ours, QRect(0, 0, ours.width(), ourLine.top()));
  const std::vector<QRect> theirText =
      TextLines(theirs, QRect(ourLine.translated(shift).left() - 20, shift.y(), ourLine.width() + 40, ourLine.top()));
  ASSERT_EQ(theirText.size(), 2u);
  ASSERT_EQ(ourText.size(), theirText.size());
  for (size_t i = 0; i < ourText.size(); ++i) {
    const QRect o = ourText[i].translated(shift), t = theirText[i];
    EXPECT_NEAR(o.left(), t.left(), 2) << "text line " << i;
    EXPECT_NEAR(o.right(), t.right(), 4) << "text line " << i;
    EXPECT_NEAR(o.top(), t.top(), 2) << "text line " << i;
    EXPECT_NEAR(o.bottom(), t.bottom(), 2) << "text line " << i;
  }

  const auto [ourPen, theirPen] = OursAndTheirs(dir, QStringLiteral("pen"));
  auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 200; };
  const QRect ourRed = InkBox(ourPen, ourPen.rect(), red), theirRed = InkBox(theirPen, theirPen.rect(), red);
  ASSERT_FALSE(ourRed.isEmpty());
  ASSERT_FALSE(theirRed.isEmpty());
  EXPECT_NEAR(ourRed.width(), theirRed.width(), 2);
  const QPoint ourMiddle = ourRed.center(), theirMiddle = theirRed.center();
  const double ourThickness = Thickness(ourPen, ourMiddle.x(), ourMiddle.y() - 6, ourMiddle.y() + 6, qGreen);
  const double theirThickness = Thickness(theirPen, theirMiddle.x(), theirMiddle.y() - 6, theirMiddle.y() + 6, qGreen);
  EXPECT_NEAR(theirThickness, 2, 0.5);
  EXPECT_NEAR(ourThickness, theirThickness, 0.75);
}

// An enhanced metafile of 100 x 100 pixels in a mapping that makes a unit
// 0.4 pixels, with a pen 20 units wide: a red path stroked across at
// y = 60 units, then a red line across at y = 190 units.
QByteArray ScaledPathMetafile() {
  std::vector<uint32_t> records;
  int count = 0;
  const auto rec = [&](uint32_t type, std::initializer_list<uint32_t> params) {
    records.push_back(type);
    records.push_back(static_cast<uint32_t>(8 + 4 * params.size()));
    records.insert(records.end(), params);
    ++count;
  };
  rec(17, {MM_ANISOTROPIC});
  rec(9, {250, 250});                   // window extent
  rec(11, {100, 100});                  // viewport extent
  rec(38, {1, PS_SOLID, 20, 0, 0xFF});  // pen 1: 20 units, red
  rec(37, {1});
  rec(59, {});  // begin path
  rec(27, {25, 60});
  rec(54, {225, 60});
  rec(60, {});            // end path
  rec(64, {0, 0, 0, 0});  // stroke path
  rec(27, {25, 190});
  rec(54, {225, 190});
  rec(14, {0, 16, 20});  // end of file
  std::vector<uint32_t> all{1, 108, 0, 0, 99,   99,   0,   0,   2646, 2646, 0x464D4520, 0x10000, 0,     0,
                            2, 0,   0, 0, 1920, 1440, 508, 381, 0,    0,    0,          508000,  381000};
  all.insert(all.end(), records.begin(), records.end());
  all[12] = static_cast<uint32_t>(all.size() * 4);
  all[13] = static_cast<uint32_t>(count + 1);
  return QByteArray(reinterpret_cast<const char*>(all.data()), static_cast<qsizetype>(all.size() * 4));
}

// The red bands crossing column x, top to bottom: each band's covered
// thickness in pixels.
std::vector<double> RedBands(const QImage& img, int x) {
  std::vector<double> bands;
  bool in = false;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb c = img.pixel(x, y);
    const bool red = qRed(c) > 200 && qGreen(c) < 250;
    if (red && !in) bands.push_back(0);
    if (red) bands.back() += (255 - qGreen(c)) / 255.0;
    in = red;
  }
  return bands;
}

// A path is stroked with its pen scaled by the mapping, as LibreOffice
// strokes it and as a line of the same pen is.
TEST(MetafileOracle, ScaledPathStrokesAreAsWideAsLibreOfficeDrawsThem) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  QFile file(dir.filePath("path.emf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ScaledPathMetafile());
  file.close();
  ASSERT_TRUE(Convert(QStringLiteral("png"), {dir.filePath("path.emf")}, dir));
  const QImage theirs = QImage(dir.filePath("path.png")).convertToFormat(QImage::Format_RGB32);
  auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 100; };
  const QRect theirBox = InkBox(theirs, theirs.rect(), red);
  ASSERT_FALSE(theirBox.isEmpty());
  const std::vector<double> theirBands = RedBands(theirs, theirBox.center().x());
  ASSERT_EQ(theirBands.size(), 2u);

  TMetafileEn mf;
  TMemoryStream ms;
  const QByteArray bytes = ScaledPathMetafile();
  ms.WriteBuffer(bytes.constData(), static_cast<int32_t>(bytes.size()));
  ms.SetPosition(0);
  mf.LoadFromStream(&ms);
  TBitmap bmp;
  bmp.SetSize(mf.GetWidth(), mf.GetHeight());
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect{0, 0, mf.GetWidth(), mf.GetHeight()});
  bmp.GetCanvas()->StretchDraw(TRect{0, 0, mf.GetWidth(), mf.GetHeight()}, &mf);
  const QImage ours = GetDCImage(bmp.GetCanvas()->GetHandle())->convertToFormat(QImage::Format_RGB32);
  const std::vector<double> ourBands = RedBands(ours, ours.width() / 2);
  ASSERT_EQ(ourBands.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(theirBands[i], 8, 1) << (i == 0 ? "their path" : "their line");
    EXPECT_NEAR(ourBands[i], theirBands[i], 1) << (i == 0 ? "path" : "line");
  }
}

// The colours of the scene as an SVG writes them: #rrggbb, or the nearest
// colour name.
void ExpectColours(QString svg, const char* what) {
  svg = svg.toLower();
  const char* spellings[][2] = {{"#ff0000", ":red"}, {"#0000ff", ":blue"}, {"#00a000", ":green"}, {"#ffc800", ":gold"}};
  for (const auto& c : spellings)
    EXPECT_TRUE(svg.contains(QString::fromLatin1(c[0])) || svg.contains(QString::fromLatin1(c[1])))
        << what << " lacks " << c[0];
}

TEST(MetafileOracle, LibEmf2SvgReadsOurEnhancedMetafile) {
  using Convert = int (*)(char*, size_t, char**, size_t*, void*);
  void* lib = dlopen("libemf2svg.so", RTLD_NOW);
  if (!lib) lib = dlopen("libemf2svg.so.1", RTLD_NOW);
  if (!lib) GTEST_SKIP() << "libemf2svg is not installed";
  auto convert = reinterpret_cast<Convert>(dlsym(lib, "emf2svg"));
  ASSERT_NE(convert, nullptr);
  auto mf = Recorded();
  TMemoryStream s;
  mf->SaveToStream(&s);
  // The library's options: namespace, verbose, EMF+, delimiter, height, width.
  struct {
    char* nameSpace;
    bool verbose, emfplus, svgDelimiter;
    double imgHeight, imgWidth;
  } options{const_cast<char*>(""), false, true, true, H, W};
  char* out = nullptr;
  size_t length = 0;
  ASSERT_NE(convert(reinterpret_cast<char*>(s.Memory()), static_cast<size_t>(s.GetSize()), &out, &length, &options), 0);
  ExpectColours(QString::fromUtf8(out, static_cast<qsizetype>(length)), "libemf2svg");
  free(out);
  dlclose(lib);
}

TEST(MetafileOracle, LibWmfReadsOurWindowsMetafile) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
  if (tool.isEmpty()) GTEST_SKIP() << "libwmf (wmf2svg) is not installed";
  QTemporaryDir dir;
  Recorded()->SaveToFile(Path(dir, "ours.wmf"));
  QProcess p;
  p.start(tool, {QStringLiteral("-o"), dir.filePath("ours.svg"), dir.filePath("ours.wmf")});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QFile svg(dir.filePath("ours.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  ExpectColours(QString::fromUtf8(svg.readAll()), "libwmf");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

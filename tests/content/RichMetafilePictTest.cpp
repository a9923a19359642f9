/*
 * Draws a small two-coloured metafile, puts its bytes as hex into RTF picture groups and follows
 * them through the reader, the writer and the rich edit control. Reading must leave an image in
 * the document's resources and the raw payload in the character format, and writing must give that
 * payload back. A payload that cannot be drawn must still give an image of the declared size. The
 * last test paints the picture into a device context and probes single pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <string>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "platform/graphics/GDI.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A 40 x 20 pixel metafile: red on the left half, blue on the right.
std::string Metafile(bool Enhanced) {
  TMetafileEn mf;
  mf.SetWidth(40);
  mf.SetHeight(20);
  {
    // The inner scope ends the canvas before the metafile is switched and saved, so nothing is
    // still drawing into it by then.
    TMetafileCanvasEn c(&mf, nullptr);
    c.GetBrush()->SetColor(RGB(255, 0, 0));
    c.FillRect(TRect{0, 0, 20, 20});
    c.GetBrush()->SetColor(RGB(0, 0, 255));
    c.FillRect(TRect{20, 0, 40, 20});
  }
  mf.SetEnhanced(Enhanced);
  TMemoryStream m;
  mf.SaveToStream(&m);
  std::string bytes(static_cast<size_t>(m.GetSize()), '\0');
  // Saving left the position at the end, so the stream is rewound before it is read.
  m.SetPosition(0);
  m.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // RTF carries a Windows metafile without its placeable header
  return Enhanced ? bytes : bytes.substr(22);
}

std::string Hex(const std::string& Bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned: a negative char would index before the digits. 0xd7 gives 13
  // and 7, so "d7".
  for (unsigned char c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Gives the first image in document order, or a null image, with Size untouched, when there is
// none. Size takes the display size from the format, which need not be the image's own pixel size.
QImage Shown(const QTextDocument& D, QSize* Size = nullptr) {
  for (QTextBlock b = D.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
        if (Size) *Size = QSize(int(f.width()), int(f.height()));
        return D.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
      }
  return QImage();
}

TEST(RichMetafilePict, MetafilePicturesAreDrawnAndKept) {
  // Goal sizes are twips, 15 to a pixel at 96 dpi: 600 / 15 = 40 and 300 / 15 = 20.
  const struct {
    const char* Kind;
    bool Enhanced;
    const char* Size;  // extents and goal sizes
  } cases[] = {
      {"\\emfblip", true, "\\picwgoal600\\pichgoal300"},  // 40 x 20 pixels
      {"\\wmetafile8", false, "\\picw1058\\pich529\\picwgoal600\\pichgoal300"},
      {"\\wmetafile8", false, "\\picw1058\\pich529"},  // 10.58 mm: 40 pixels
      {"\\emfblip", true, ""},                         // its own frame
  };
  for (const auto& c : cases) {
    const std::string payload = Metafile(c.Enhanced);
    // The space ends the last control word; without it the first hex digits would be read as part
    // of its number.
    const std::string pict = std::string("{\\pict") + c.Kind + c.Size + " " + Hex(payload) + "}";
    QTextDocument d;
    RtfToDocument("{\\rtf1 a" + pict + "b\\par}", d);
    QSize size;
    const QImage img = Shown(d, &size);
    ASSERT_FALSE(img.isNull()) << c.Kind << c.Size;
    EXPECT_NEAR(size.width(), 40, 1) << c.Kind << c.Size;
    EXPECT_NEAR(size.height(), 20, 1) << c.Kind << c.Size;
    // Samples the middle of each half, wherever the image's own pixel size puts it: x 10 and 30
    // for 40 pixels.
    const QColor left = img.pixelColor(img.width() / 4, img.height() / 2);
    const QColor right = img.pixelColor(img.width() * 3 / 4, img.height() / 2);
    EXPECT_EQ(left, QColor(255, 0, 0)) << c.Kind << c.Size;
    EXPECT_EQ(right, QColor(0, 0, 255)) << c.Kind << c.Size;
    // written back byte for byte
    const std::string again = DocumentToRtf(d);
    EXPECT_NE(again.find(c.Kind), std::string::npos);
    QTextDocument d2;
    RtfToDocument(again, d2);
    QTextCursor cur(&d2);
    // A cursor reports the format of the character before it: "a" is at 0 and the picture at 1, so
    // position 2 asks for the picture.
    cur.setPosition(2);
    EXPECT_EQ(cur.charFormat().property(rpPictPayload).toByteArray().toStdString(), payload);
  }
}

TEST(RichMetafilePict, DamagedMetafilesShowTheFrame) {
  for (const char* kind : {"\\emfblip", "\\wmetafile8"}) {
    QTextDocument d;
    RtfToDocument(std::string("{\\rtf1 {\\pict") + kind + "\\picwgoal300\\pichgoal150 0100ffff0000}\\par}", d);
    const QImage img = Shown(d);
    ASSERT_FALSE(img.isNull());
    // 300 and 150 twips at 15 to a pixel.
    EXPECT_EQ(img.size(), QSize(20, 10));
    EXPECT_EQ(img.pixelColor(10, 5), QColor(Qt::white));  // the framed placeholder
  }
}

TEST(RichMetafilePict, DrawnInACellRenderer) {
  TKelRichEdit r(nullptr);
  TMemoryStream m;
  const std::string rtf = "{\\rtf1 {\\pict\\wmetafile8\\picw1058\\pich529 " + Hex(Metafile(false)) + "}\\par}";
  m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  m.SetPosition(0);
  r.GetLines()->LoadFromStream(&m);
  QImage page(100, 40, QImage::Format_RGB32);
  page.fill(Qt::white);
  HDC dc = CreateDCOnImage(&page);
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  // The rectangle is in twips, so the 100 x 40 pixel page is 1500 x 600.
  fr.rc = TRect{0, 0, 100 * 15, 40 * 15};
  fr.rcPage = fr.rc;
  // In a rich edit range, 0 to -1 stands for the whole text.
  fr.chrg = {0, -1};
  r.FormatRange(fr, true);
  DeleteDC(dc);
  EXPECT_EQ(page.pixelColor(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(page.pixelColor(30, 10), QColor(0, 0, 255));
  // x = 80 lies beyond the 40 pixel picture, so it must not be stretched over the page.
  EXPECT_EQ(page.pixelColor(80, 10), QColor(Qt::white));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

// Any bytes as RTF, or as the metafile picture of an RTF document: the
// reader gives a document, never a crash, a hang or undefined behaviour;
// what it read writes back as RTF that reads again with the same text, and
// the document lays out and draws into a page.
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string>

#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "fuzz/FuzzGrid.h"

using namespace kelbox;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 0x0E) == 0x0E) {
    // The rest as the bytes of a metafile picture, which the reader plays.
    static const char* hex = "0123456789abcdef";
    input = (data[0] & 0x10) ? "{\\rtf1 {\\pict\\emfblip " : "{\\rtf1 {\\pict\\wmetafile8\\picw2000\\pich1000 ";
    for (size_t i = 1; i < size; ++i) {
      input += hex[data[i] >> 4];
      input += hex[data[i] & 15];
    }
    input += "}}";
  } else if (size > 0 && (data[0] & 1) && !LooksLikeRtf(input)) {
    // Most inputs should be RTF: put the header in front of those that lack it.
    input = "{\\rtf1 " + input;
  }
  QTextDocument doc;
  RtfToDocument(input, doc);
  const std::string written = DocumentToRtf(doc);
  QTextDocument again;
  RtfToDocument(written, again);
  if (again.toPlainText() != doc.toPlainText()) __builtin_trap();
  doc.setTextWidth(200);
  QImage page(200, 100, QImage::Format_RGB32);
  QPainter p(&page);
  doc.drawContents(&p, QRectF(0, 0, 200, 100));
  return 0;
}

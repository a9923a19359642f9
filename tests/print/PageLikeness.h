// A printed PDF page as poppler's pdftoppm renders it, and how closely two
// pictures of a page agree: the preview against paper.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <functional>

namespace kelbox::test {

// Page Page of Pdf at 96 dots per inch (written into Dir); a null image
// when it cannot be rendered.
inline QImage RenderedPdfPage(const QString& Pdf, const QString& Dir, int Page = 1) {
  QProcess p;
  const QString n = QString::number(Page);
  p.start(QStandardPaths::findExecutable("pdftoppm"),
          {"-r", "96", "-f", n, "-l", n, "-png", "-singlefile", Pdf, Dir + "/page"});
  if (!p.waitForFinished(60000)) return QImage();
  return QImage(Dir + "/page.png").convertToFormat(QImage::Format_RGB32);
}

// Each picture's pixels of a kind (Is) lie within two pixels of one of the
// same kind in the other, for at least 95 in 100 of them: text is smoothed
// and shaped a little differently on the two, but lies in the same place.
inline void ExpectAlike(const QImage& A, const QImage& B, const std::function<bool(QRgb)>& Is) {
  ASSERT_NEAR(A.width(), B.width(), 1);
  ASSERT_NEAR(A.height(), B.height(), 1);
  auto near = [&](const QImage& I, int X, int Y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (I.valid(X + dx, Y + dy) && Is(I.pixel(X + dx, Y + dy))) return true;
    return false;
  };
  const int w = std::min(A.width(), B.width()), h = std::min(A.height(), B.height());
  for (const auto& [a, b] : {std::pair{&A, &B}, std::pair{&B, &A}}) {
    long count = 0, matched = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!Is(a->pixel(x, y))) continue;
        ++count;
        matched += near(*b, x, y) ? 1 : 0;
      }
    ASSERT_GT(count, 20);
    EXPECT_GE(matched, count * 95 / 100) << matched << " of " << count;
  }
}

}  // namespace kelbox::test

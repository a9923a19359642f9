/*
 * Checks the drawing layer at its limits: stale, invented and null handles, malformed counts and
 * sizes, descriptions read back through GetObject, colour and font arithmetic, and a PDF page. The
 * Robustness cases draw on the fixture's dc and compare pictures taken with Snapshot; the
 * remaining cases build what they need themselves. A refused call is recognised by its return
 * value, so the distinction between 0, nullptr, CLR_INVALID and a success value matters
 * throughout. Objects have to be deselected, or their memory DC deleted, before DeleteObject
 * accepts them, which fixes the order of many steps.
 */
#include <QPdfWriter>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/graphics/Font.h"
#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

using Robustness = GdiImage;

// Handles looked up a moment ago are remembered; a deleted one among them
// stays unknown, the others keep their objects.
TEST_F(Robustness, DeletedHandlesAmongRecentOnesAreUnknown) {
  std::vector<HBRUSH> brushes;
  // The index is stored in the red channel, so a lookup that returned another brush's object would
  // show up later as a wrong lbColor.
  for (int i = 0; i < 40; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
  // Every handle is looked up once before the first deletion, so the final loop meets deleted
  // handles that had been seen as valid.
  for (HBRUSH b : brushes) EXPECT_EQ(GetObjectType(b), uint32_t{OBJ_BRUSH});
  // Removes indices 0, 3, 6 up to 39, which is 14 of the 40 brushes. No object is created
  // afterwards, so a freed handle value cannot come back as a new brush and hide a stale lookup.
  for (size_t i = 0; i < brushes.size(); i += 3) ASSERT_TRUE(DeleteObject(brushes[i]));
  for (size_t i = 0; i < brushes.size(); ++i) {
    EXPECT_EQ(GetObjectType(brushes[i]), i % 3 == 0 ? 0u : uint32_t{OBJ_BRUSH}) << i;
    if (i % 3 != 0) {
      LOGBRUSH lb{};
      ASSERT_EQ(GetObject(brushes[i], sizeof lb, &lb), int{sizeof lb});
      EXPECT_EQ(lb.lbColor, RGB(static_cast<int>(i), 0, 0));
      DeleteObject(brushes[i]);
    }
  }
}

TEST_F(Robustness, BadHandlesAndInputAreRefused) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  // Asserted rather than expected, because the checks that follow mean nothing unless the pen is
  // really gone.
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));                  // deleted handle
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(uintptr_t(12345))), nullptr);  // made-up handle
  TRect r{0, 0, 10, 10};
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(pen)), 0);
  // null DC everywhere
  EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(LineTo(nullptr, 1, 1));
  EXPECT_FALSE(Rectangle(nullptr, 0, 0, 5, 5));
  EXPECT_EQ(DrawText(nullptr, u"x", &r, 0), 0);
  EXPECT_FALSE(TextOut(nullptr, 0, 0, u"x"));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_EQ(SaveDC(nullptr), 0);
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(nullptr));
  // a DC just used and then deleted
  HDC other = CreateCompatibleDC(dc);
  // The successful call comes first on purpose: the same call on the same handle must fail once
  // the DC is deleted, even though it was resolved just before.
  EXPECT_TRUE(MoveToEx(other, 1, 1, nullptr));
  ASSERT_TRUE(DeleteDC(other));
  EXPECT_FALSE(MoveToEx(other, 2, 2, nullptr));
  EXPECT_FALSE(DeleteDC(other));
  // an HDC handle is no object handle and the other way round
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), 0u);
  // negative counts and null arrays
  TPoint pts[2] = {{0, 0}, {5, 5}};
  EXPECT_FALSE(Polyline(dc, pts, -1));
  EXPECT_FALSE(Polygon(dc, nullptr, 3));
  EXPECT_FALSE(ExtTextOut(dc, 0, 0, 0, nullptr, u"abc", -2, nullptr));
  // In Win32 a count of -1 asks for the length of a terminated string; -5 has no such meaning and
  // is refused with 0.
  EXPECT_EQ(DrawText(dc, u"abc", -5, &r, 0), 0);
  EXPECT_EQ(DrawText(dc, nullptr, 3, &r, 0), 0);
  EXPECT_EQ(DrawText(dc, u"abc", 3, nullptr, 0), 0);
  EXPECT_EQ(CreatePolygonRgn(pts, -1, ALTERNATE), nullptr);
  // empty and inverted rectangles draw nothing
  const QImage before = Snapshot();
  // The first has zero width (left and right are both 10), the second has right 10 below left 20.
  // Both count as success with nothing to paint, so FillRect returns 1 here but 0 for a null DC.
  TRect empty{10, 10, 10, 20}, inverted{20, 20, 10, 10};
  EXPECT_EQ(FillRect(dc, &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(FillRect(dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(FrameRect(dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_TRUE(InvertRect(dc, &inverted));
  EXPECT_TRUE(Rectangle(dc, 5, 5, 5, 5));
  EXPECT_EQ(Snapshot(), before);
  // zero-size, negative and absurd bitmaps
  EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 10), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, -5, 10), nullptr);
  // At 4 bytes per pixel this would need 40,000,000,000 bytes, more than a 32-bit size can
  // express.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);
  EXPECT_EQ(CreateDCOnImage(nullptr), nullptr);
  // A default-constructed QImage has no pixels, so a valid pointer alone is not enough to get a
  // DC.
  QImage none;
  EXPECT_EQ(CreateDCOnImage(&none), nullptr);
  EXPECT_EQ(CreateDCOnPaintDevice(nullptr, 96, 96), nullptr);
  // stock objects and selected objects stay
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  HBRUSH b = CreateSolidBrush(0);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_FALSE(DeleteObject(b));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(b));
  // a bitmap lives in one memory DC at a time, and only in memory DCs
  HDC m1 = CreateCompatibleDC(dc), m2 = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  EXPECT_EQ(SelectObject(dc, bm), nullptr);
  EXPECT_NE(SelectObject(m1, bm), nullptr);
  EXPECT_EQ(SelectObject(m2, bm), nullptr);
  DeleteDC(m1);
  // m2 is still alive at this point, so success also shows that its refused selection left no hold
  // on the bitmap.
  EXPECT_TRUE(DeleteObject(bm));  // freed by its DC's end
  DeleteDC(m2);
}

TEST_F(Robustness, ObjectDescriptions) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp;
  EXPECT_EQ(GetObject(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle & PS_STYLE_MASK, PS_DASH);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  LOGFONT lf;
  lf.lfHeight = -20;
  lf.lfItalic = 1;
  SetLogFontFaceName(lf, u"Tahoma");
  HFONT f = CreateFontIndirect(&lf);
  LOGFONT back;
  GetObject(f, sizeof(back), &back);
  EXPECT_EQ(back.lfHeight, -20);
  EXPECT_EQ(GetLogFontFaceName(back), u"Tahoma");
  HBITMAP bm = CreateBitmap(10, 3, 1, 1, nullptr);
  BITMAP info;
  GetObject(bm, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 10);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // With a null buffer GetObject reports the number of bytes the description needs.
  EXPECT_EQ(GetObject(bm, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(f), HGDIOBJ(bm)}) EXPECT_TRUE(DeleteObject(o));
}

TEST(Colors, SystemColoursAndConversions) {
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
  // PALETTERGB puts 2 in the high byte; the conversion has to drop it and keep the three colour
  // bytes.
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(PALETTERGB(1, 2, 3))), RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(1000), 0u);
  // The high byte 0xFF marks a system colour and the low byte is its index: 0x0F is 15,
  // COLOR_BTNFACE.
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
  // 8 * 96 / 72 is 10.67, so the result must be rounded, not truncated to 10. A zero divisor
  // yields -1.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(FontClass, SizeHeightStylesAndChangeEvents) {
  TFont f;
  EXPECT_EQ(f.GetName(), u"MS Sans Serif");
  EXPECT_EQ(f.GetSize(), 8);
  // The height is the negated, rounded pixel size at 96 dpi: 8 points give -11, and 9 points give
  // -12 below.
  EXPECT_EQ(f.GetHeight(), -11);
  EXPECT_EQ(f.GetCharset(), DEFAULT_CHARSET);
  EXPECT_EQ(f.GetColor(), clWindowText);
  int changes = 0;
  f.SetOnChange([&](TObject*) { ++changes; });
  f.SetSize(9);
  EXPECT_EQ(f.GetHeight(), -12);
  f.SetSize(9);  // same value: no event
  TFontStyles s{fsBold, fsUnderline};
  f.SetStyle(s);
  EXPECT_TRUE(f.GetStyle().Contains(fsBold));
  EXPECT_FALSE(f.GetStyle().Contains(fsItalic));
  f.SetName(u"宋体");
  f.SetColor(clRed);
  // One event each for size, style, name and colour; the repeated SetSize(9) adds none.
  EXPECT_EQ(changes, 4);
  HFONT h = f.GetHandle();
  LOGFONT lf;
  GetObject(h, sizeof(lf), &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
}

TEST(FontClass, AssignKeepsADrawingFontThatStaysTheSame) {
  TFont grid, cell;
  grid.SetColor(clBlue);
  int changes = 0;
  cell.SetOnChange([&](TObject*) { ++changes; });
  cell.Assign(grid);
  const HFONT plain = cell.GetHandle();
  // The same attributes again, and a new colour: the same drawing font, and
  // the change is still told.
  cell.Assign(grid);
  EXPECT_EQ(cell.GetHandle(), plain);
  grid.SetColor(clRed);
  cell.Assign(grid);
  // LOGFONT has no colour field, so a colour change alone gives no reason to replace the font
  // handle.
  EXPECT_EQ(cell.GetHandle(), plain);
  EXPECT_EQ(cell.GetColor(), clRed);
  // Unlike the setters, Assign reports each of its three calls, including the one that changed
  // nothing.
  EXPECT_EQ(changes, 3);
  // A different face, size or style makes a new font, and the old one goes.
  TFont bold;
  bold.SetStyle(TFontStyles{fsBold});
  cell.Assign(bold);
  const HFONT heavy = cell.GetHandle();
  EXPECT_NE(heavy, plain);
  // A handle from GetHandle is only borrowed: assigning different attributes deletes it, so it
  // must be fetched again.
  EXPECT_EQ(GetObjectType(plain), 0u);
  LOGFONT lf;
  ASSERT_EQ(GetObject(heavy, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // A handle taken from outside with more than the attributes say (a
  // semi-bold weight) is not kept for a font that only looks the same.
  LOGFONT semi;
  // Height -11 and the face match a default TFont, leaving the weight as the only difference.
  semi.lfHeight = -11;
  semi.lfWeight = 600;
  SetLogFontFaceName(semi, u"MS Sans Serif");
  cell.SetHandle(CreateFontIndirect(&semi));
  TFont plainAgain;
  // Copying the style makes the visible attributes agree, so only the hidden weight can force a
  // new font. FW_NORMAL at the end also requires that 600 was not read as fsBold.
  plainAgain.SetStyle(cell.GetStyle());
  cell.Assign(plainAgain);
  ASSERT_EQ(GetObject(cell.GetHandle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

TEST(PrinterDC, PdfPageOfTheRightSize) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page.pdf"));
  {
    // The inner scope ends the writer's life before pdfinfo opens the file, so the document is
    // complete by then. The DC paints on this writer and is therefore deleted first.
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the drawable area is the whole sheet, so HORZSIZE and VERTSIZE can be
    // compared with A4's 210 x 297 mm.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    HDC dc = CreateDCOnPaintDevice(&pdf, 300, 300);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 210, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE), 297, 1);
    EXPECT_TRUE(IsPrinterDC(dc));
    TRect r{100, 100, 1000, 300};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    Rectangle(dc, 100, 400, 1200, 800);
    DrawText(dc, u"打印 Print", &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // no pixels to read on a printer
    EXPECT_TRUE(DeleteDC(dc));
  }
  const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  // The skip comes after the DC checks, so those still count on machines without the tool.
  if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo not installed";
  QProcess p;
  p.start(pdfinfo, {file});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << out.toStdString();
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
  ASSERT_TRUE(size.hasMatch()) << out.toStdString();
  // 210 mm / 25.4 * 72 is 595.3, and 297 mm gives 841.9 in the same way.
  EXPECT_NEAR(size.captured(1).toDouble(), 595.3, 1.0);  // A4 in points
  EXPECT_NEAR(size.captured(2).toDouble(), 841.9, 1.0);
}

}  // namespace kelbox::test

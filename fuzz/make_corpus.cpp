// Writes the seed corpora of the fuzz targets: small valid inputs made by
// the library's own writers (grid files, cell blocks and records, clipboard
// blocks, check tree data, RTF, GIF, metafiles, pictures, column layouts),
// each framed the way its target reads its input. Grid files of the older
// versions are the current writer's output reframed to the older layouts
// (row records, option set and header), as such files stood.
//
//   make_corpus [DIR]   (default: fuzz/corpus of the source tree)
//
// Every file is named seed-*, so that inputs added by hand (named after the
// fault they show) live beside them; the generator replaces only its own.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/chart/KelChart.h"
#include "content/gif/GIFExtensions.h"
#include "content/gif/GIFFrame.h"
#include "content/gif/GIFImage.h"
#include "content/metafile/MetafileEn.h"
#include "content/rtf/RtfWriter.h"
#include "engines/zlib/ZlibStreams.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/controls/CheckTreeView.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "tests/common/CompoundFileWriter.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;

// The system font library keeps process-wide caches that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path Root;
int Written = 0;

void Put(const char* Target, const std::string& Name, const Bytes& Data) {
  const std::filesystem::path dir = Root / Target;
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / ("seed-" + Name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  ++Written;
}

Bytes Of(TMemoryStream& S) { return Bytes(S.Memory(), S.Memory() + S.GetSize()); }
Bytes Of(const std::string& S) { return Bytes(S.begin(), S.end()); }
Bytes Of(const String& S) {
  Bytes b(S.size() * 2);
  std::memcpy(b.data(), S.data(), b.size());
  return b;
}
Bytes Join(Bytes Front, const Bytes& Back) {
  Front.insert(Front.end(), Back.begin(), Back.end());
  return Front;
}
void I32(Bytes& B, int32_t V) { B.insert(B.end(), reinterpret_cast<uint8_t*>(&V), reinterpret_cast<uint8_t*>(&V) + 4); }
void U16(Bytes& B, uint16_t V) {
  B.insert(B.end(), reinterpret_cast<uint8_t*>(&V), reinterpret_cast<uint8_t*>(&V) + 2);
}
int32_t GetI32(const Bytes& B, size_t At) {
  int32_t v;
  std::memcpy(&v, B.data() + At, 4);
  return v;
}

TBitmap* Swatch(int W, int H, TPixelFormat Format) {
  auto* b = new TBitmap;
  b->SetPixelFormat(Format);
  b->SetSize(W, H);
  b->GetCanvas()->GetBrush()->SetColor(0xFFFFFF);
  b->GetCanvas()->FillRect(TRect{0, 0, W, H});
  b->GetCanvas()->GetBrush()->SetColor(0x0000C0);
  b->GetCanvas()->FillRect(TRect{0, 0, W / 2 + 1, H / 2 + 1});
  b->GetCanvas()->GetPen()->SetColor(0x00A000);
  b->GetCanvas()->MoveTo(0, H - 1);
  b->GetCanvas()->LineTo(W - 1, 0);
  return b;
}

// ---- grids

void SmallSheet(TKelGrid& g) {
  g.SetRows(3);
  g.SetCols(3);
  g.Cells(0, 0)->SetText(u"name");
  g.Cells(1, 1)->SetText(u"12.5");
  g.Cells(2, 2)->SetText(u"=B2*2");
  g.SetRowHeight(1, 30);
}

// A sheet that uses much of what a grid file carries.
void RichSheet(TKelGrid& g) {
  g.SetRows(8);
  g.SetCols(5);
  g.SetTitleRows(1);
  g.SetFooterRows(1);
  g.SetFixRowCount(1);
  g.SetFixColCount(1);
  g.Cells(0, 0)->SetText(u"标题");
  g.Cells(1, 1)->SetText(u"12.5");
  g.Cells(1, 1)->SetBackColor(0x00FF00);
  g.Cells(1, 2)->SetText(u"=B2+1");
  g.Cells(2, 2)->GetFont()->SetName(u"DejaVu Sans");
  g.Cells(2, 2)->GetFont()->SetSize(14);
  g.Cells(2, 2)->GetFont()->SetStyle(TFontStyles{fsBold, fsUnderline});
  g.Cells(3, 3)->SetName(u"Total");
  g.Cells(3, 1)->GetItems()->SetText(u"one\r\ntwo\r\n");
  g.Cells(4, 0)->SetReadOnly(true);
  g.Cells(4, 1)->SetLeftFrame(true);
  g.Cells(4, 4)->SetText(u"two\r\nlines");
  g.MergeCells(5, 1, 6, 3);
  g.SetRowVisible(2, false);
  g.SetColVisible(4, false);
  g.SetColWidth(1, 120);
  g.SetLeftMargin(11);
  g.SetBackColor(0x123456);
  g.SetCurrencySymbol(u"¥");
  g.GetColumnTitles()->SetText(u"A\r\nB\r\nC\r\n");
  g.Columns(2)->GetTitle()->SetCaption(u"Third");
  TBitmap* bmp = Swatch(3, 2, pf24bit);
  g.GetBackGround()->SetGraphic(bmp);
  g.Cells(6, 4)->GetGraphic()->SetGraphic(bmp);
  delete bmp;
  g.Cells(7, 0)->EnsureRichStream()->WriteBuffer("{\\rtf1 {\\b x}}", 14);
}

Bytes Image(TKelGrid& g, bool Compress, bool SaveData = true) {
  TMemoryStream s;
  g.SaveToStream(&s, Compress, SaveData);
  return Of(s);
}

// The payload sizes of a row record by version.
size_t RowPayload(int32_t V) { return V <= 5 ? 16 : V <= 11 ? 36 : V <= 14 ? 56 : 64; }

// Fixed fields of the grid block between the columns and the option set.
constexpr size_t FieldsBeforeOptions = 67;

// A current plain image reframed as version V (4 or later): shorter row
// payloads, two option bytes before version 7, the old row and column
// records in version 4; the "Decrypt" trailer kept when asked.
Bytes Reframe(TKelGrid& g, int32_t V, bool Trailer) {
  const Bytes plain = Image(g, false);
  const int32_t n = GetI32(plain, 8);
  const Bytes block(plain.begin() + 12, plain.begin() + 12 + n);
  const Bytes chunks(plain.begin() + 12 + n, plain.end() - 7);
  const int32_t rows = GetI32(block, 0), cols = GetI32(block, 4);
  size_t at = 8;
  Bytes out;
  I32(out, rows);
  I32(out, cols);
  if (V == 4) {
    for (Integer r = 0; r < rows; ++r) {
      I32(out, g.GetRowHeight(r));
      I32(out, 0);
      I32(out, g.GetRowHeight(r));
      out.insert(out.end(), {uint8_t(g.GetRowVisible(r) ? 1 : 0), 0, 0, 0});
    }
  }
  while (at + 8 <= block.size() && std::memcmp(block.data() + at + 4, "RowD", 4) == 0) {
    if (V > 4) out.insert(out.end(), block.begin() + at, block.begin() + at + 8 + RowPayload(V));
    at += 8 + 64;
  }
  for (Integer c = 0; c < cols; ++c) {
    const size_t len = 4 + static_cast<size_t>(GetI32(block, at));
    if (V == 4) {
      I32(out, g.GetColWidth(c));
      I32(out, 0);
      I32(out, g.GetColWidth(c));
      out.insert(out.end(), {uint8_t(g.GetColVisible(c) ? 1 : 0), 0, 0, 0});
    } else {
      out.insert(out.end(), block.begin() + at, block.begin() + at + len);
    }
    at += len;
  }
  out.insert(out.end(), block.begin() + at, block.begin() + at + FieldsBeforeOptions);
  at += FieldsBeforeOptions;
  if (V < 7) {
    U16(out, static_cast<uint16_t>(GetI32(block, at + 4)));
    at += 8;
  }
  out.insert(out.end(), block.begin() + at, block.end());

  Bytes file;
  I32(file, V);
  file.insert(file.end(), {'K', 'G', 'R', 'D'});
  I32(file, static_cast<int32_t>(out.size()));
  file = Join(Join(file, out), chunks);
  if (Trailer) file = Join(file, Of(std::string("Decrypt")));
  return file;
}

// Version 1 to 3: no grid block, the sizes and a 16-byte record per row and
// column, then the chunks.
Bytes Headerless(TKelGrid& g, int32_t V) {
  const Bytes plain = Image(g, false);
  const int32_t n = GetI32(plain, 8);
  Bytes file;
  I32(file, V);
  file.insert(file.end(), {'K', 'G', 'R', 'D'});
  I32(file, g.GetRows());
  I32(file, g.GetCols());
  for (Integer r = 0; r < g.GetRows(); ++r) {
    I32(file, g.GetRowHeight(r));
    I32(file, 0);
    I32(file, g.GetRowHeight(r));
    file.insert(file.end(), {1, 0, 0, 0});
  }
  for (Integer c = 0; c < g.GetCols(); ++c) {
    I32(file, g.GetColWidth(c));
    I32(file, 0);
    I32(file, g.GetColWidth(c));
    file.insert(file.end(), {1, 0, 0, 0});
  }
  return Join(file, Bytes(plain.begin() + 12 + n, plain.end() - 7));
}

// An older plain image in the compressed container.
Bytes Packed(const Bytes& Plain, bool Trailer) {
  TMemoryStream s;
  s.WriteValue<int32_t>(static_cast<int32_t>(Plain.size()));
  {
    TCompressionStream z(TCompressionLevel::clMax, &s);
    z.WriteBuffer(Plain.data(), static_cast<int64_t>(Plain.size()));
  }
  if (Trailer) s.WriteBuffer("Encrypt", 7);
  return Of(s);
}

// A small sheet with a frozen row and column and a title merged over the
// frozen row: loaded twice into one grid, the second load starts from the
// frozen lines the first one left.
void FrozenSheet(TKelGrid& g) {
  SmallSheet(g);
  g.MergeCells(0, 0, 0, 2);
  g.SetFixRowCount(1);
  g.SetFixColCount(1);
}

// A small sheet with two charts (one fixed, one moved into its cell) and
// an embedded object, so that the chart and object records are read.
void PlacedSheet(TKelGrid& g) {
  SmallSheet(g);
  TKelChart* bars = g.InsertChart(u"Bars", 1, 1, true);
  TKelSeries* s = bars->AddSeries(stVertBar);
  s->Add(3, u"a");
  s->Add(5, u"b");
  bars->SetWidth(60);
  bars->SetHeight(40);
  TKelChart* pie = g.InsertChart(u"", 2, 0, false);
  pie->AddSeries(stPie)->FillSampleValues(3);
  pie->SetWidth(40);
  pie->SetHeight(40);
  const TRect cell = g.GetCellRect(2, 0);
  g.SetChartPos(pie, cell.Left + 3, cell.Top + 2);
  TKelOleContainer* o = g.InsertOleObject(0, 2, u"Picture1", false);
  TMemoryStream object;
  const Bytes b = test::ObjectStream(test::PictureStorage());
  object.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  object.SetPosition(0);
  o->LoadFromStream(&object);
}

void GridFiles() {
  TKelGrid small, rich, mm, empty, placed, frozen;
  SmallSheet(small);
  FrozenSheet(frozen);
  RichSheet(rich);
  PlacedSheet(placed);
  SmallSheet(mm);
  mm.SetUnitType(utMillimeter);
  mm.SetPhyColWidth(1, 31.5);
  empty.SetRows(0);
  std::vector<std::pair<std::string, Bytes>> files = {
      {"v15-small.kld", Image(small, false)},
      {"v15-small-packed.kld", Image(small, true)},
      {"v15-rich.kld", Image(rich, false)},
      {"v15-rich-packed.kld", Image(rich, true)},
      {"v15-rich-titles-only.kld", Image(rich, false, false)},
      {"v15-millimetres.kld", Image(mm, false)},
      {"v15-no-rows.kld", Image(empty, false)},
      {"v15-frozen.kld", Image(frozen, false)},
      {"v15-charts.kld", Image(placed, false)},
      {"v15-charts-packed.kld", Image(placed, true)},
      {"v1-small.kld", Headerless(small, 1)},
      {"v3-small-packed.kld", Packed(Headerless(small, 3), false)},
      {"v4-small.kld", Reframe(small, 4, false)},
      {"v5-small.kld", Reframe(small, 5, true)},
      {"v6-rich.kld", Reframe(rich, 6, false)},
      {"v8-rich.kld", Reframe(rich, 8, true)},
      {"v8-small-packed.kld", Packed(Reframe(small, 8, false), true)},
      {"v11-rich.kld", Reframe(rich, 11, false)},
      {"v12-small.kld", Reframe(small, 12, true)},
      {"v14-rich-packed.kld", Packed(Reframe(rich, 14, false), false)},
  };
  for (const auto& [name, bytes] : files) {
    Put("fuzz_gridstream", name, bytes);
    Put("fuzz_gridpaint", name, bytes);
  }
}

// ---- cells

Bytes CellBlock(TKelGrid& g, Integer Row, Integer Col, Integer Rows, Integer Cols) {
  TMemoryStream s;
  g.SaveCellsToStream(Row, Col, Rows, Cols, &s);
  return Of(s);
}

void CellBlocks() {
  TKelGrid rich, small;
  RichSheet(rich);
  SmallSheet(small);
  // Byte 0: bit 0 text only, bits 1-2 the row, 3-4 the column, 5 sizes,
  // 6 skip hidden.
  Put("fuzz_cellblock", "rich-corner", Join({0x00}, CellBlock(rich, 0, 0, 4, 4)));
  Put("fuzz_cellblock", "rich-merged-sizes", Join({0x62}, CellBlock(rich, 4, 1, 3, 4)));
  Put("fuzz_cellblock", "small-text-only", Join({0x0B}, CellBlock(small, 0, 0, 3, 3)));
  Put("fuzz_cellblock", "one-cell", Join({0x12}, CellBlock(small, 1, 1, 1, 1)));
}

void Clipboards() {
  TKelGrid g;
  RichSheet(g);
  Clipboard()->Clear();
  TKelGridTestAccess::MultiSelBegin(g) = TRowCol{0, 0};
  TKelGridTestAccess::MultiSelEnd(g) = TRowCol{3, 2};
  g.CopyToClipBoard();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  if (md) {
    const QByteArray cells = md->data("application/x-kelbox-KelGridFormat");
    const Bytes block(cells.begin(), cells.end());
    // Byte 0: bits 0-1 the focus row, 2-3 the column, 4 the grid's own
    // block, 5 the paste's flag.
    Put("fuzz_clipboard", "block", Join({0x10}, block));
    Put("fuzz_clipboard", "block-at-1-1", Join({0x35}, block));
    // The copy's block, whose entries share the rest of records, read as a
    // block of its own.
    if (!block.empty()) Put("fuzz_cellblock", "copied", Join({0x00}, Bytes(block.begin(), block.end() - 1)));
    const QString text = md->text();
    Put("fuzz_clipboard", "copied-text", Join({0x00}, Of(text.toStdU16String())));
  }
  Put("fuzz_clipboard", "quoted-text",
      Join({0x05}, Of(String(u"a\t\"b\tc\"\r\n\"say \"\"hi\"\"\"\t2\r\n\t\r\n1.5\t=A1\n"))));
}

void CellRecords() {
  TKelGrid g;
  RichSheet(g);
  TCellInfo* c = g.Cells(2, 2);
  c->SetText(u"1.5");
  c->SetRows(2);
  c->GetItems()->SetText(u"a\r\nb\r\n");
  TBitmap* bmp = Swatch(3, 2, pf8bit);
  c->GetGraphic()->SetGraphic(bmp);
  delete bmp;
  TMemoryStream cell;
  c->SaveToStream(&cell);
  TMemoryStream plain;
  g.Cells(1, 1)->SaveToStream(&plain);
  TMemoryStream column;
  g.Columns(2)->SaveToStream(&column);
  // Byte 0: bits 0-2 the reader (0 load, 1 internal, 2 text, 3 column,
  // 4 load and store again), 3 sizes, 4 version 8, 5 millimetres, 6 after
  // the first bytes of the target's own record; bytes 1-2 how many.
  auto with = [&](uint8_t Mode, const Bytes& Record) { return Join({Mode, 0x00, 0x00}, Record); };
  Put("fuzz_cellrecord", "cell-load", with(0x00, Of(cell)));
  // The same record ending in a number format code, loaded and stored again.
  c->SetNumberFormat(u"d-mmm-yy;[Red]\\(0.00\\);\"zero\";@");
  TMemoryStream coded;
  c->SaveToStream(&coded);
  Put("fuzz_cellrecord", "cell-number-format", with(0x04, Of(coded)));
  Put("fuzz_cellrecord", "cell-internal-sizes", with(0x09, Of(cell)));
  Put("fuzz_cellrecord", "cell-text", with(0x02, Of(plain)));
  Put("fuzz_cellrecord", "cell-again-v8", with(0x14, Of(cell)));
  Put("fuzz_cellrecord", "cell-millimetres", with(0x28, Of(plain)));
  Put("fuzz_cellrecord", "column", with(0x03, Of(column)));
  Put("fuzz_cellrecord", "template-cell", {0x40, 0xFF, 0xFF});
  Put("fuzz_cellrecord", "template-column-cut", {0x43, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00});
}

// ---- check tree

void ReadText(TMemoryStream& S, String& T) {
  const int32_t n = S.ReadValue<int32_t>();
  T.assign(static_cast<size_t>(n / 2), u' ');
  S.ReadBuffer(T.data(), n);
}

void CheckTrees() {
  TComponent root(nullptr);
  auto* view = new TCheckTreeView(&root);
  view->SetName(u"Tree");
  auto add = [&](TTreeNode* Parent, const String& Text, TCheckKind Kind) {
    auto* n = static_cast<TCheckTreeNode*>(view->GetItems()->AddChild(Parent, Text));
    n->SetCheckKind(Kind);
    return n;
  };
  TCheckTreeNode* all = add(nullptr, u"全部", ckCheck);
  TCheckTreeNode* group = add(all, u"group", ckGroup);
  add(group, u"a", ckCheck)->SetChecked(true);
  add(group, u"b", ckCheck);
  TCheckTreeNode* radios = add(all, u"radios", ckNone);
  add(radios, u"r1", ckRadio);
  add(radios, u"r2", ckRadio)->SetChecked(true);
  add(all, u"off", ckCheck)->SetEnabled(false);
  add(nullptr, u"second root", ckNone);
  TMemoryStream m;
  WriteComponentProperties(&root, &m);
  m.SetPosition(0);
  Bytes data, kinds;
  const int32_t count = m.ReadValue<int32_t>();
  for (int32_t i = 0; i < count; ++i) {
    String component, property;
    ReadText(m, component);
    ReadText(m, property);
    Bytes value(static_cast<size_t>(m.ReadValue<int32_t>()));
    if (!value.empty()) m.ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
    if (property == u"Data") data = value;
    if (property == u"CheckNodesData") kinds = value;
  }
  // Bytes 0-1: where the tree's data ends and its kinds begin.
  const uint16_t split = static_cast<uint16_t>(data.size());
  Put("fuzz_checknodes", "tree", Join(Join({uint8_t(split), uint8_t(split >> 8)}, data), kinds));
  Put("fuzz_checknodes", "tree-without-kinds", Join({uint8_t(split), uint8_t(split >> 8)}, data));
}

// ---- content

Bytes Saved(TGraphic& G) {
  TMemoryStream s;
  G.SaveToStream(&s);
  return Of(s);
}

void Scene(TCanvas* C) {
  C->GetPen()->SetColor(0x0000FF);
  C->GetPen()->SetWidth(2);
  C->GetBrush()->SetStyle(bsClear);
  C->Rectangle(TRect{4, 4, 60, 40});
  C->GetBrush()->SetStyle(bsDiagCross);
  C->GetBrush()->SetColor(0x008000);
  C->Ellipse(TRect{50, 10, 90, 50});
  C->MoveTo(0, 59);
  C->LineTo(99, 30);
  const TPoint tri[] = {{10, 50}, {30, 58}, {5, 58}};
  C->Polygon(tri, 3);
  C->GetFont()->SetSize(9);
  C->TextOut(20, 20, u"Ab 北");
  TBitmap* bmp = Swatch(4, 3, pf24bit);
  C->StretchDraw(TRect{70, 40, 90, 55}, bmp);
  delete bmp;
}

void Metafiles(Bytes& Emf, Bytes& Wmf) {
  TMetafileEn mf;
  mf.SetWidth(100);
  mf.SetHeight(60);
  {
    TMetafileCanvasEn canvas(&mf, nullptr, u"Kelbox", u"Scene");
    Scene(&canvas);
  }
  Emf = Saved(mf);
  TMemoryStream data;
  mf.WriteData(&data);
  mf.SetEnhanced(false);
  Wmf = Saved(mf);
  TMetafileEn lines;
  lines.SetWidth(20);
  lines.SetHeight(20);
  {
    TMetafileCanvasEn canvas(&lines, nullptr);
    canvas.MoveTo(0, 0);
    canvas.LineTo(19, 19);
  }
  Put("fuzz_metafile", "scene.emf", Emf);
  Put("fuzz_metafile", "scene.wmf", Wmf);
  Put("fuzz_metafile", "scene-data-form", Of(data));
  Put("fuzz_metafile", "line.emf", Saved(lines));
  Put("fuzz_picture", "scene.emf", Emf);
  Put("fuzz_picture", "scene.wmf", Wmf);
}

void Rtf(const Bytes& Emf, const Bytes& Wmf) {
  const char* pages[] = {
      ("<p>plain <b>bold</b> <i>italic</i> <u>under</u> <s>struck</s></p>"
       "<p align=center style='color:#c00000;background:#ffff00'>centred 北京 \u00e9</p>"),
      "<ul><li>one</li><li>two<ol><li>inner</li></ol></li></ul><p style='margin-left:40px'>indented</p>",
      "<table border=1><tr><td>a</td><td>b</td></tr><tr><td colspan=2>wide</td></tr></table>",
      "<p><span style='font-family:DejaVu Serif;font-size:18pt'>big</span><sup>up</sup><sub>down</sub></p>",
  };
  int i = 0;
  for (const char* html : pages) {
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    Put("fuzz_rtf", "page" + std::to_string(i++) + ".rtf", Of(DocumentToRtf(doc)));
  }
  QTextDocument pic;
  QImage img(6, 4, QImage::Format_RGB32);
  img.fill(0x3366CC);
  pic.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("seed.png")), img);
  QTextCursor cursor(&pic);
  cursor.insertText(QStringLiteral("picture: "));
  cursor.insertImage(QStringLiteral("seed.png"));
  Put("fuzz_rtf", "picture.rtf", Of(DocumentToRtf(pic)));
  // A style sheet (paragraph and character styles on base styles) and
  // tables as word processors write them: bordered cells, a cell of two
  // paragraphs, a short row, row properties repeated at the row's end, a
  // nested table, and raised text at a share of its size.
  Put("fuzz_rtf", "styles-table.rtf",
      Of(std::string(
          R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss DejaVu Sans;}})"
          R"({\colortbl;\red255\green0\blue0;})"
          R"({\stylesheet{\ql\sa120\fs20 Normal;}{\s1\sbasedon0\snext0\f1\fs32\b Heading 1;})"
          R"({\s2\sbasedon1\qc\i Heading 2;}{\*\cs10\additive\cf1\ul Emphasis;}{\s3\sbasedon0\fs28 Cell;}})"
          "\n\\pard\\plain\\s1 Title\\par\\pard\\plain\\s2 Sub {\\cs10 red} {\\plain plain}\\par\n"
          R"(\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10)"
          R"(\clbrdrr\brdrs\brdrw10\cellx2000\clvmgf\cellx4000\cellx6000)"
          "\n\\pard\\plain\\s3\\intbl a1\\cell a2\\par two\\cell a3\\cell\\row\n"
          R"(\trowd\trgaph108\trleft-108\cellx2000\clvmrg\cellx4000\cellx6000)"
          "\n\\pard\\plain\\s3\\intbl b1\\cell\\cell b3\\cell"
          R"(\pard\intbl{\trowd\trgaph108\trleft-108\cellx2000\clvmrg\cellx4000\cellx6000\row})"
          "\n\\trowd\\cellx6000\\pard\\intbl wide\\cell\\row\n"
          R"(\trowd\cellx3000\cellx6000\pard\intbl outer\par\itap2 n1\nestcell n2\nestcell)"
          R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables n1\tab n2\par}\itap1\cell B\cell\row)"
          "\n\\pard\\plain H{\\fs24{\\*\\updnprop5800}\\up6 2}O {\\dn4 low}\\par}")));
  // Lists of a list table (numbered, bullets, a start and texts around
  // the number), old-style numbering, hyperlink and other fields, cells
  // merged across and down and shaded, cell edges that differ from row to
  // row, the page's margins, and Unicode escapes whose fallbacks end at a
  // control word.
  Put("fuzz_rtf", "lists-fields-merges.rtf",
      Of(std::string(
          R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fnil\fcharset134 \u23435\'cb\'ce;}})"
          R"({\colortbl;\red255\green204\blue0;})"
          R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc2\levelstartat3{\leveltext \'02\'00);})"
          R"({\levelnumbers\'01;}}{\listlevel\levelnfc23{\leveltext \'01\u8226 ?;}{\levelnumbers;}}\listid7}})"
          R"({\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})"
          "\n\\paperw11906\\paperh16838\\margl1701\\margr1134\\margt850\\margb1417\n"
          R"(\pard\ls1\ilvl0 one\par\pard\ls1\ilvl1 dot\par\pard between\par\pard\ls1 two\par)"
          R"(\pard{\*\pn\pnlvlbody\pnucltr\pnstart4{\pntxtb (}{\pntxta )}}old\par)"
          "\n\\pard See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\" \\\\l \"x\" }{\\fldrslt {\\ul "
          "site}}} "
          R"(page {\field{\*\fldinst PAGE}{\fldrslt 1}}\par)"
          "\n\\trowd\\cellx6000\\clvmgf\\cellx9000\\pard\\intbl wide\\cell tall\\cell\\row\n"
          R"(\trowd\cellx3000\clcbpat1\cellx6000\clvmrg\cellx9000\pard\intbl a\cell shaded\cell\cell\row)"
          "\n\\trowd\\clmgf\\cellx3000\\clmrg\\cellx6000\\cellx9000\\pard\\intbl old\\cell\\cell c\\cell\\row\n"
          R"(\pard\f1 \u20013\u25991?\uc2\u20013\'d6\'d0\par})")));
  // Byte 0 of 0x0E or 0x1E: the rest is a metafile the RTF holds (as
  // \wmetafile8 without the placeable header, or as \emfblip).
  constexpr size_t Placeable = 22;
  if (Wmf.size() > Placeable) Put("fuzz_rtf", "wmetafile", Join({0x0E}, Bytes(Wmf.begin() + Placeable, Wmf.end())));
  Put("fuzz_rtf", "emfblip", Join({0x1E}, Emf));
}

void Gifs() {
  TBitmap* bmp = Swatch(7, 5, pf8bit);
  TGIFImage one;
  one.Assign(bmp);
  Put("fuzz_gif", "one-frame.gif", Saved(one));
  Put("fuzz_picture", "one-frame.gif", Saved(one));

  TGIFImage anim;
  anim.SetCompression(gcRLE);
  anim.Add(bmp);
  TBitmap* other = Swatch(5, 3, pf24bit);
  anim.Add(other);
  TGIFSubImage* first = anim.GetImages()->Images(0);
  auto* loop = new TGIFAppExtNSLoop(first);
  first->GetExtensions()->Add(loop);
  auto* gce = new TGIFGraphicControlExtension(anim.GetImages()->Images(1));
  anim.GetImages()->Images(1)->GetExtensions()->Add(gce);
  gce->SetDelay(10);
  gce->SetTransparent(true);
  gce->SetTransparentColorIndex(0);
  auto* note = new TGIFCommentExtension(first);
  first->GetExtensions()->Add(note);
  note->Text().push_back(AnsiString("seed"));
  anim.GetImages()->Images(1)->SetInterlaced(true);
  Put("fuzz_gif", "animated-rle.gif", Saved(anim));
  delete other;
  delete bmp;
}

void Pictures() {
  const std::pair<TPixelFormat, const char*> formats[] = {{pf1bit, "1bit"},   {pf4bit, "4bit"},   {pf8bit, "8bit"},
                                                          {pf16bit, "16bit"}, {pf24bit, "24bit"}, {pf32bit, "32bit"}};
  for (const auto& [f, bits] : formats) {
    TBitmap* b = Swatch(5, 3, f);
    const Bytes bmp = Saved(*b);
    Put("fuzz_picture", std::string(bits) + ".bmp", bmp);
    if (f == pf24bit) {
      TJPEGImage jpg;
      jpg.Assign(b);
      Put("fuzz_picture", "small.jpg", Saved(jpg));
      // A Paradox graphic: the words 1 and $100, the length, the bitmap.
      Bytes paradox = {1, 0, 0, 1};
      I32(paradox, static_cast<int32_t>(bmp.size()));
      Put("fuzz_picture", "paradox-bitmap", Join(paradox, bmp));
    }
    if (f == pf32bit) {
      // An icon of one 32-bit image: the directory, its entry, the bitmap's
      // info header with the doubled height, the rows and the AND mask.
      Bytes ico = {0, 0, 1, 0, 1, 0, 5, 3, 0, 0, 1, 0, 32, 0};
      const Bytes dib(bmp.begin() + 14, bmp.end());
      const Bytes mask(3 * 4, 0);
      I32(ico, static_cast<int32_t>(dib.size() + mask.size()));
      I32(ico, 22);
      Bytes body = dib;
      const int32_t doubled = GetI32(body, 8) * 2;
      std::memcpy(body.data() + 8, &doubled, 4);
      Put("fuzz_picture", "icon.ico", Join(Join(ico, body), mask));
    }
    delete b;
  }
}

// ---- the rest

void Layouts() {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(8);
  for (Integer c = 0; c < 8; ++c) g.SetColWidth(c, 20 + 13 * c);
  const QString path = dir.filePath(QStringLiteral("layout.ini"));
  g.SaveLayout(path.toStdU16String(), u"Grid", TCustomKelGrid::slIniFile);
  std::ifstream f(path.toStdString(), std::ios::binary);
  const Bytes ini((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Byte 0: bits 0-2 the columns less one, 3 a hidden column, 4 another
  // section, 7 millimetres.
  Put("fuzz_layout", "eight-columns.ini", Join({0x07}, ini));
  Put("fuzz_layout", "hidden-millimetres.ini", Join({0x8B}, ini));
  Put("fuzz_layout", "hex-and-extra.ini",
      Join({0x05}, Of(std::string("\xEF\xBB\xBF; note\r\n[other]\r\nCol0=5\r\n[GRID]\r\ncol0=$40\r\nCOL1=0x7fffffff\r\n"
                                  "Col2=-3\r\nCol3= 17 \r\nCol4=\r\nCol0=1\r\n"))));
}

void Expressions() {
  const char* texts[] = {
      "1+2*3-4/5^2",
      "SUM(1,2,3)/AVG(4,5)+MAX(1,MIN(2,3))",
      "LEFT([abcdef],2)+MID([xyz],2,1)+UPPER([q])",
      "5!^2-50%+ROUND(PI(),3)",
      "AREA(2,3)+RATE\nAREA(W,H)=W*H\nRATE=7",
      "a(1,[t])+b*2",
      "IF(1,2)+FACT(10)+GCD(12,18)+LCM(4,6)+COMBIN(5,2)",
      "-(-(1.5E3))+.5e-2",
      "TEXT(12.5)+FLOATTOSTR(1/3)+INTTOSTR(7)+STRTOFLOAT([2.5])",
  };
  int i = 0;
  for (const char* t : texts) Put("fuzz_kelexp", "expr" + std::to_string(i++), Of(std::string(t)));
}

void Compressed() {
  TMemoryStream s;
  {
    TCompressionStream z(TCompressionLevel::clMax, &s);
    const std::string text = "a grid of cells, a grid of cells, a grid of cells and more";
    z.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  // Bytes 0-1 times 17: how many bytes to ask for.
  Put("fuzz_decompress", "text", Join({4, 0}, Of(s)));
  Put("fuzz_decompress", "ask-more", Join({40, 0}, Of(s)));
}

void ByteDriven() {
  // The formula sheet, the GIF encoder and the metafile recording take
  // their choices from the bytes.
  for (int k = 0; k < 4; ++k) {
    Bytes b;
    for (int i = 0; i < 96; ++i) b.push_back(static_cast<uint8_t>((i * (7 + 2 * k) + k * 31) & 0xFF));
    Put("fuzz_formulas", "sheet" + std::to_string(k), b);
  }
  for (int format = 0; format < 7; ++format) {
    // Width, height, format and reduction, options, colours, palette, pixels.
    const uint8_t reduction = format < 3 ? 0 : static_cast<uint8_t>((format * 3) % 10);
    Bytes b = {static_cast<uint8_t>(6 + format * 5), static_cast<uint8_t>(4 + format),
               static_cast<uint8_t>(format | (reduction << 4)), static_cast<uint8_t>(format * 9), 5};
    for (int i = 0; i < 18; ++i) b.push_back(static_cast<uint8_t>(i * 40));
    for (int i = 0; i < 64; ++i) b.push_back(static_cast<uint8_t>(i % 7));
    Put("fuzz_gifencode", "format" + std::to_string(format), b);
  }
  // Width, height, then calls: each an opcode (0 move, 1 line, 2
  // rectangle, 3 round rectangle, 4 ellipse, 5 polygon, 6 polyline, 7 fill,
  // 8 frame, 9 text, 10 text in a box, 11 bitmap, 12 stretched bitmap,
  // 13 pen, 14 brush, 15 font, 16 pen mode, 17 focus rectangle) and its
  // arguments.
  Put("fuzz_metarecord", "shapes", {80, 60, 13, 5,  3,  0, 14, 9,  1,  2,  20, 20, 60, 40, 4, 30, 30, 70, 70, 0,
                                    20, 20, 1,  90, 50, 5, 3,  20, 20, 40, 60, 30, 60, 6,  2, 16, 16, 64, 16});
  Put("fuzz_metarecord", "text-and-pictures",
      {120, 40, 15, 24, 3,   3, 9,   20, 30, 4,  'a', 0,  'b', 0,  0x17, 0x53, ' ', 0,  10, 16, 16, 80,
       40,  18, 20, 2,  'x', 0, 'y', 0,  11, 60, 20,  12, 70,  20, 100,  36,   17,  16, 16, 40, 40});
  Put("fuzz_metarecord", "far-coordinates",
      {10,   10,   1,    0xF1, 0xFF, 0x7F, 0xF0, 0x00, 0x80, 2,  0xF0, 0x00, 0x80, 0xF0,
       0x00, 0x80, 0xF1, 0xFF, 0x7F, 0xF1, 0xFF, 0x7F, 16,   14, 13,   0,    39,   2});
}

// Print settings records: the first byte picks the version the target reads
// them at (index 4: version 15, index 0: version 8).
void PrintSettings() {
  delete SetPrinter(new TPrinter(tpkNone));
  TKelPrint p(nullptr);
  auto put = [&](const std::string& Name, uint8_t Version) {
    TMemoryStream s;
    p.SaveToStream(&s);
    Bytes b{Version};
    b.insert(b.end(), s.Memory(), s.Memory() + s.GetSize());
    Put("fuzz_printsettings", Name, b);
  };
  put("defaults", 4);
  p.GetReportTitle()->SetText(u"Report");
  p.GetPageHeader()->SetMiddleText(u"\u7B2C&P\u9875");
  p.GetPageFooter()->SetRightText(u"&P / &N");
  p.SetDocumentName(u"doc");
  p.SetDirectToPrinter(true);
  p.SetPrintZoom(80);
  p.SetOrientation(poLandscape);
  put("bands", 4);
  put("bands-at-13", 2);
  // At version 8 the same record's texts read as single-byte text.
  put("bands-at-8", 0);
}

// Embedded-object streams: a storage with a cached metafile and type
// record, one with a stream in ordinary sectors, the old header form, and
// the bare compound file the target also reads.
void OleObjects() {
  const Bytes storage = test::PictureStorage();
  Put("fuzz_oleobject", "picture", test::ObjectStream(storage));
  Put("fuzz_oleobject", "icon-aspect", test::ObjectStream(storage, 4));
  Bytes old = test::ObjectStream(storage);
  test::Put32(old, 0, 0x00140010);
  Put("fuzz_oleobject", "old-header", old);
  Put("fuzz_oleobject", "large-stream",
      test::ObjectStream(test::WriteCompoundFile(
          {{u"\1CompObj", test::CompObjStream("Kelbox Test Picture", "Kelbox.TestPicture.1")},
           {u"\2OlePres000", test::PresentationStream(test::SquareMetafile(0xFF00), 1, 1270, 2540)},
           {u"CONTENTS", Bytes(4600, 0x33)}})));
  Put("fuzz_oleobject", "compound-file", storage);
}

// Chart streams: a chart with a series of every kind, its settings moved
// off their defaults, and an old chart without series.
void Charts() {
  auto put = [](const std::string& Name, TKelChart& k) {
    TMemoryStream s;
    k.SaveToStream(&s);
    Put("fuzz_chart", Name, Of(s));
  };
  TKelChart every;
  for (int kind = stLine; kind <= stBubble; ++kind) {
    TKelSeries* s = every.AddSeries(static_cast<TSeriesType>(kind));
    s->FillSampleValues(4);
    s->SetTitle(u"s" + IntToStr(kind));
  }
  every.Series(0)->AddXY(9.5, 3, u"far", clBlue);
  every.Series(3)->SetMarkVisible(true);
  every.GetTitle()->SetText(u"Title\r\nsecond line");
  every.SetGradientVisible(true);
  put("every-kind", every);
  TKelChart pie;
  pie.AddSeries(stPie)->FillSampleValues(5);
  pie.SetView3D(false);
  put("pie", pie);
  TChart old(nullptr);
  TMemoryStream s;
  SaveTeeChartToStream(&old, &s);
  Put("fuzz_chart", "old-chart", Of(s));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  Root = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(KELBOX_FUZZ_CORPUS_DIR);
  GridFiles();
  CellBlocks();
  Clipboards();
  CellRecords();
  CheckTrees();
  Bytes emf, wmf;
  Metafiles(emf, wmf);
  Rtf(emf, wmf);
  Gifs();
  Pictures();
  Layouts();
  Expressions();
  Compressed();
  ByteDriven();
  PrintSettings();
  OleObjects();
  Charts();
  std::printf("%d seed files written under %s\n", Written, Root.string().c_str());
  return 0;
}

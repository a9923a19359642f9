/*
 * Turns a bitmap into an 8-bit one whose pixels index a palette chosen by the reduction mode. The
 * palette is either fixed, copied from the caller's, or built from the bitmap's own colours by an
 * octree that merges its deepest branches whenever it holds too many leaves. A colour lookup wraps
 * the palette, and a dither engine uses that lookup to pick an index for each pixel. Pixels are
 * read as 24-bit rows in blue, green, red order, so the code swaps them wherever red comes first.
 */
#include "content/gif/GIFReduce.h"

#include <algorithm>

namespace kelbox {

namespace {

// Deletes the palette on every way out of a scope, including an exception; a null handle is
// allowed.
struct TPaletteHolder {
  HPALETTE Handle = nullptr;
  ~TPaletteHolder() {
    if (Handle) DeleteObject(Handle);
  }
};

// The caller owns the returned handle and must delete it.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& Entries) {
  // LOGPALETTE already contains one entry, so this allocates one more than needed; the max keeps
  // the size sensible for an empty list.
  std::vector<Byte> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::max<size_t>(Entries.size(), 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<uint16_t>(Entries.size());
  std::copy(Entries.begin(), Entries.end(), lp->palPalEntry);
  return GDICheck(CreatePalette(lp));
}

// A fixed 256-colour halftone palette: the 20 system colours, the web cube
// and a ramp of greys between.
HPALETTE HalftonePalette() {
  // The system colours are split, ten at the front and ten at the back, giving 10 + 216 + 20 + 10
  // = 256 entries.
  const auto& sys = SystemColors20();
  std::vector<PALETTEENTRY> e(sys.begin(), sys.begin() + 10);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) e.push_back({Byte(r * 51), Byte(g * 51), Byte(b * 51), 0});
  for (int i = 1; i <= 20; ++i) {
    // The ramp runs from 12 (255 / 21) to 242 (5100 / 21); black and white are left out because
    // the cube already has them.
    const Byte v = static_cast<Byte>(i * 255 / 21);
    e.push_back({v, v, v, 0});
  }
  e.insert(e.end(), sys.begin() + 10, sys.end());
  return MakePalette(e);
}

}  // namespace

const std::array<PALETTEENTRY, 20>& SystemColors20() {
  static const std::array<PALETTEENTRY, 20> colors = {{
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  }};
  return colors;
}

HPALETTE WebPalette() {
  std::vector<PALETTEENTRY> e;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) e.push_back({Byte(r * 51), Byte(g * 51), Byte(b * 51), 0});
  return MakePalette(e);
}

// ---- octree -------------------------------------------------------------------

TColorQuantizer::TColorQuantizer(int32_t MaxColors, int32_t ColorBits) : FMaxColors(MaxColors), FColorBits(ColorBits) {
  // AddColor takes one bit of each channel per level with a shift of 7 - level, which would go
  // negative beyond eight levels.
  if (ColorBits > 8) throw Exception("ColorBits must be 8 or less");
}

TColorQuantizer::~TColorQuantizer() = default;

// Walks from the root to a leaf, creating missing nodes on the way, and adds the colour to that
// leaf's sums. A branch folded earlier is itself a leaf, so the walk can end above the full depth.
void TColorQuantizer::AddColor(Byte Red, Byte Green, Byte Blue) {
  std::unique_ptr<TOctreeNode>* slot = &FTree;
  for (int32_t level = 0;; ++level) {
    if (!*slot) {
      *slot = std::make_unique<TOctreeNode>();
      TOctreeNode* n = slot->get();
      n->IsLeaf = level == FColorBits;
      if (n->IsLeaf) {
        ++FLeafCount;
      } else {
        // Inner nodes are chained per level, newest first, so ReduceTree can find one to fold
        // without searching the tree. The links are plain pointers; the parent's Child slot owns
        // the node.
        n->Next = FReducibleNodes[level];
        FReducibleNodes[level] = n;
      }
    }
    TOctreeNode* node = slot->get();
    if (node->IsLeaf) {
      ++node->PixelCount;
      node->RedSum += Red;
      node->GreenSum += Green;
      node->BlueSum += Blue;
      break;
    }
    const int shift = 7 - level;
    // One bit of each channel selects the child, red highest. For 200, 100, 50 the path starts 4
    // (bits 1,0,0), then 6 (1,1,0), then 3 (0,1,1).
    const int index = (((Red >> shift) & 1) << 2) | (((Green >> shift) & 1) << 1) | ((Blue >> shift) & 1);
    slot = &node->Child[index];
  }
  while (FLeafCount > FMaxColors) ReduceTree();
}

// Folds one inner node into a leaf that carries the sums of its children. Folding a node with a
// single child leaves the leaf count unchanged, which is why AddColor calls this in a loop.
void TColorQuantizer::ReduceTree() {
  // The deepest level that still has inner nodes comes first: everything below it is already a
  // leaf, so the children hold complete sums and can be dropped.
  int32_t level = FColorBits - 1;
  while (level > 0 && !FReducibleNodes[level]) --level;
  TOctreeNode* node = FReducibleNodes[level];
  if (!node) {
    // Nothing left to fold: the root is the only leaf.
    FLeafCount = std::min(FLeafCount, 1);
    return;
  }
  // The node must leave the list before it becomes a leaf, or a later call would fold it again.
  FReducibleNodes[level] = node->Next;
  int32_t children = 0;
  for (auto& c : node->Child) {
    if (!c) continue;
    node->RedSum += c->RedSum;
    node->GreenSum += c->GreenSum;
    node->BlueSum += c->BlueSum;
    node->PixelCount += c->PixelCount;
    // Leaves are never on the reducible lists, so freeing them leaves no dangling link.
    c.reset();
    ++children;
  }
  node->IsLeaf = true;
  // The children vanish and the node itself becomes a leaf: folding three children lowers the
  // count by two.
  FLeafCount -= children - 1;
}

bool TColorQuantizer::ProcessImage(TDIBReader* Reader, int32_t Width, int32_t Height) {
  for (int32_t y = 0; y < Height; ++y) {
    const Byte* p = Reader->GetScanline(y);
    for (int32_t x = 0; x < Width; ++x, p += 3) AddColor(p[2], p[1], p[0]);
  }
  return true;
}

// Lists the leaves depth first, each as the truncated average of its colours in blue, green, red,
// zero order. The table is empty when no pixel was added.
std::vector<std::array<Byte, 4>> TColorQuantizer::GetColorTable() const {
  std::vector<std::array<Byte, 4>> table;
  std::function<void(const TOctreeNode*)> walk = [&](const TOctreeNode* n) {
    if (!n) return;
    if (n->IsLeaf) {
      if (n->PixelCount > 0)
        table.push_back(
            {Byte(n->BlueSum / n->PixelCount), Byte(n->GreenSum / n->PixelCount), Byte(n->RedSum / n->PixelCount), 0});
      else table.push_back({0, 0, 0, 0});
      return;
    }
    for (const auto& c : n->Child) walk(c.get());
  };
  walk(FTree.get());
  return table;
}

namespace {
HPALETTE OptimizedPalette(const std::vector<TBitmap*>& Bitmaps, int32_t Colors, int32_t ColorBits, bool Windows) {
  // Entries the quantizer does not fill stay black. PC_NOCOLLAPSE asks the system not to merge
  // such an entry with a matching one when the palette is realized.
  std::vector<PALETTEENTRY> entries(static_cast<size_t>(Windows ? 256 : Colors), {0, 0, 0, PC_NOCOLLAPSE});
  int32_t start = 0;
  if (Windows) {
    const auto& sys = SystemColors20();
    for (int i = 0; i < 10; ++i) entries[i] = sys[i];
    for (int i = 0; i < 10; ++i) entries[246 + i] = sys[10 + i];
    // With the system colours kept at 0 to 9 and 246 to 255, the 236 places from 10 to 245 remain
    // for the quantizer, whatever count the caller passed.
    Colors = 236;
    start = 10;
  }
  // One quantizer takes in all the bitmaps, so the palette is shared and larger images weigh more
  // in the averages.
  TColorQuantizer q(Colors, ColorBits);
  for (TBitmap* b : Bitmaps) {
    // Null and empty bitmaps are skipped; if no other is left, the palette holds only its preset
    // entries.
    if (!b || b->GetEmpty()) continue;
    // The reader converts the bitmap itself to 24 bits a pixel.
    TDIBReader reader(b, pf24bit);
    q.ProcessImage(&reader, b->GetWidth(), b->GetHeight());
  }
  const auto table = q.GetColorTable();
  for (int32_t i = 0; i < Colors && i < static_cast<int32_t>(table.size()); ++i)
    entries[size_t(start + i)] = {table[i][2], table[i][1], table[i][0], table[i][3]};
  return MakePalette(entries);
}
}  // namespace

HPALETTE CreateOptimizedPaletteFromSingleBitmap(TBitmap* Bitmap, int32_t Colors, int32_t ColorBits, bool Windows) {
  return OptimizedPalette({Bitmap}, Colors, ColorBits, Windows);
}

HPALETTE CreateOptimizedPaletteFromManyBitmaps(const std::vector<TBitmap*>& Bitmaps, int32_t Colors, int32_t ColorBits,
                                               bool Windows) {
  if (Bitmaps.empty()) GIFError("Invalid bitmap list");
  return OptimizedPalette(Bitmaps, Colors, ColorBits, Windows);
}

// ---- reduction ------------------------------------------------------------------

std::unique_ptr<TBitmap> ReduceColors(TBitmap* Bitmap, TColorReduction ColorReduction, TDitherMode DitherMode,
                                      int32_t ReductionBits, HPALETTE CustomPalette) {
  auto result = std::make_unique<TBitmap>();
  // Without a reduction the result is a 24-bit copy, and the dither mode has no effect.
  if (ColorReduction == rmNone) {
    result->Assign(Bitmap);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight();
  if (width <= 0 || height <= 0) return result;
  CheckGraphicSize(width, height, u"Bitmap");
  TDIBReader reader(Bitmap, pf24bit);

  // Declared before the lookup and the engine so that it is destroyed after them, as both are
  // built on this palette.
  TPaletteHolder palette;
  std::unique_ptr<TColorLookup> lookup;
  // Builds a ramp of n greys in which the index equals the grey value, followed by the listed
  // levels; callers use one or the other.
  auto grey = [](int n, std::initializer_list<Byte> levels) {
    std::vector<PALETTEENTRY> e;
    if (n > 0)
      for (int i = 0; i < n; ++i) e.push_back({Byte(i), Byte(i), Byte(i), PC_NOCOLLAPSE});
    for (Byte v : levels) e.push_back({v, v, v, PC_NOCOLLAPSE});
    return MakePalette(e);
  };
  switch (ColorReduction) {
    case rmWindows20:
      palette.Handle = MakePalette(std::vector<PALETTEENTRY>(SystemColors20().begin(), SystemColors20().end()));
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    case rmWindows256:
      palette.Handle = HalftonePalette();
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    case rmWindowsGray:
      palette.Handle = grey(0, {0, 128, 192, 255});
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    case rmMonochrome:
      palette.Handle = grey(0, {0, 255});
      lookup = std::make_unique<TMonochromeLookup>(palette.Handle);
      break;
    case rmGrayScale:
      palette.Handle = grey(256, {});
      lookup = std::make_unique<TGrayScaleLookup>(palette.Handle);
      break;
    case rmNetscape:
      palette.Handle = WebPalette();
      lookup = std::make_unique<TNetscapeColorLookup>(palette.Handle);
      break;
    case rmQuantize:
      // The bits are clamped to 1 to 8, giving 2 to 256 colours: 4 gives 16, and 0 is treated as
      // 1.
      palette.Handle = CreateOptimizedPaletteFromSingleBitmap(Bitmap, 1 << std::clamp(ReductionBits, 1, 8), 8, false);
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    case rmQuantizeWindows:
      palette.Handle = CreateOptimizedPaletteFromSingleBitmap(Bitmap, 256, 8, true);
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    case rmPalette: {
      std::vector<PALETTEENTRY> e(256);
      // The entries are copied into a new palette, so the holder never deletes the caller's own
      // handle.
      const UINT n = CustomPalette ? GetPaletteEntries(CustomPalette, 0, 256, e.data()) : 0;
      e.resize(n);
      palette.Handle = n ? MakePalette(e) : nullptr;
      lookup = std::make_unique<TSlowColorLookup>(palette.Handle);
      break;
    }
    default: break;
  }
  // An unhandled mode, or a lookup that reports no colours, returns the bitmap still empty.
  if (!lookup || lookup->GetColors() == 0) return result;

  std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(DitherMode, width, lookup.get());
  {
    // The inner scope ends the writer before the result is returned, while the palette still
    // exists.
    TDIBWriter writer(result.get(), pf8bit, width, height, palette.Handle);
    int32_t r, g, b;
    for (int32_t y = 0; y < height; ++y) {
      const Byte* src = reader.GetScanline(y);
      Byte* dst = writer.GetScanline(y);
      // The engine decides the column order, and the two bounds let a row run in either direction.
      // The column is asked for again after each pixel, so the loop relies on Dither to advance
      // it.
      for (int32_t x = engine->GetColumn(); x >= 0 && x < width; x = engine->GetColumn())
        dst[x] = engine->Dither(src[3 * x + 2], src[3 * x + 1], src[3 * x], r, g, b);
      engine->NextLine();
    }
  }
  return result;
}

}  // namespace kelbox

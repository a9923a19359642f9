// Metafile recording driven by the input: a short list of drawing calls
// with any coordinates, pens, brushes, fonts and texts goes onto a metafile
// canvas. The recording is written as an enhanced metafile that reads back
// and writes the same bytes again, is written as a placeable Windows
// metafile that reads back, and both play onto a small bitmap, never with a
// crash, a read outside a buffer or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "content/metafile/MetafileEn.h"
#include "fuzz/FuzzGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Streams.h"

#include "fuzz/FuzzBytes.h"

using namespace kelbox;

namespace {

class TBytes : public fuzz::TFuzzBytes {
 public:
  using TFuzzBytes::TFuzzBytes;
  // Mostly small coordinates, now and then one far outside any page.
  Integer Coord() {
    const uint8_t b = Next();
    if (b < 0xF0) return static_cast<Integer>(b) - 16;
    const uint8_t lo = Next(), hi = Next();
    const int16_t wide = static_cast<int16_t>(lo | (hi << 8));
    return (b & 1) ? Integer{wide} * 65536 : Integer{wide};
  }
  TRect Rect() {
    const Integer l = Coord(), t = Coord();
    return TRect{l, t, Coord(), Coord()};
  }
  // Texts from a few letters whose fonts the start-up has loaded: what is
  // tried here is the recording, and a random code point would instead
  // charge one input with loading a fallback font from the system.
  String Text() {
    static constexpr char16_t kLetters[] = u"Ab 1,5\u5317Wi.-\tg";
    String s(Next() % 12, u' ');
    for (char16_t& c : s) c = kLetters[Next() % (std::size(kLetters) - 1)];
    return s;
  }
};

TBitmap* Stamp() {
  static TBitmap* bmp = [] {
    auto* b = new TBitmap;
    b->SetSize(3, 2);
    b->GetCanvas()->GetBrush()->SetColor(0x0080FF);
    b->GetCanvas()->FillRect(TRect{0, 0, 2, 2});
    return b;
  }();
  return bmp;
}

void Record(TBytes& In, TCanvas* C) {
  for (int step = 0; step < 24 && !In.Empty(); ++step) {
    const uint8_t op = In.Next();
    switch (op % 18) {
      case 0: C->MoveTo(In.Coord(), In.Coord()); break;
      case 1: C->LineTo(In.Coord(), In.Coord()); break;
      case 2: C->Rectangle(In.Rect()); break;
      case 3: {
        const TRect r = In.Rect();
        C->RoundRect(r.Left, r.Top, r.Right, r.Bottom, In.Coord(), In.Coord());
        break;
      }
      case 4: C->Ellipse(In.Rect()); break;
      case 5:
      case 6: {
        std::vector<TPoint> pts(1 + In.Next() % 9);
        for (TPoint& p : pts) p = TPoint{In.Coord(), In.Coord()};
        if (op % 18 == 5) C->Polygon(pts.data(), static_cast<Integer>(pts.size()));
        else C->Polyline(pts.data(), static_cast<Integer>(pts.size()));
        break;
      }
      case 7: C->FillRect(In.Rect()); break;
      case 8: C->FrameRect(In.Rect()); break;
      case 9: C->TextOut(In.Coord(), In.Coord(), In.Text()); break;
      case 10: {
        const TRect r = In.Rect();
        C->TextRect(r, In.Coord(), In.Coord(), In.Text());
        break;
      }
      case 11: C->Draw(In.Coord(), In.Coord(), Stamp()); break;
      case 12: C->StretchDraw(In.Rect(), Stamp()); break;
      case 13:
        C->GetPen()->SetColor(static_cast<TColor>(In.Next() * 0x010203));
        C->GetPen()->SetWidth(In.Next() % 40);
        C->GetPen()->SetStyle(static_cast<TPenStyle>(In.Next() % 7));
        break;
      case 14:
        C->GetBrush()->SetColor(static_cast<TColor>(In.Next() * 0x030201));
        C->GetBrush()->SetStyle(static_cast<TBrushStyle>(In.Next() % 8));
        break;
      case 15: {
        C->GetFont()->SetSize(static_cast<Integer>(In.Next()) - 8);
        C->GetFont()->SetStyle(TFontStyles::FromBits(In.Next()));
        C->GetFont()->SetOrientation((static_cast<Integer>(In.Next()) - 128) * 30);
        break;
      }
      case 16: C->GetPen()->SetMode(static_cast<TPenMode>(In.Next() % 16)); break;
      default: C->DrawFocusRect(In.Rect()); break;
    }
  }
}

std::vector<uint8_t> Saved(TMetafileEn& M) {
  TMemoryStream s;
  M.SaveToStream(&s);
  return {s.Memory(), s.Memory() + s.GetSize()};
}

void Load(TMetafileEn& M, const std::vector<uint8_t>& Bytes) {
  TMemoryStream s;
  s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  s.SetPosition(0);
  M.LoadFromStream(&s);
}

void Play(TMetafileEn& M) {
  TBitmap bmp;
  bmp.SetSize(40, 30);
  bmp.GetCanvas()->StretchDraw(TRect{0, 0, 40, 30}, &M);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  TBytes in(data, size);
  TMetafileEn mf;
  mf.SetWidth(1 + in.Next() % 200);
  mf.SetHeight(1 + in.Next() % 200);
  {
    TMetafileCanvasEn canvas(&mf, nullptr, u"fuzz", u"calls");
    Record(in, &canvas);
  }
  if (mf.GetEmpty()) std::abort();
  mf.SetEnhanced(true);
  const std::vector<uint8_t> emf = Saved(mf);
  TMetafileEn again;
  Load(again, emf);
  if (Saved(again) != emf) std::abort();
  Play(again);

  mf.SetEnhanced(false);
  const std::vector<uint8_t> wmf = Saved(mf);
  TMetafileEn old;
  Load(old, wmf);
  if (old.GetEmpty()) std::abort();
  Play(old);
  return 0;
}

// GIF decoding and encoding beside giflib on the same pictures in the same
// run: a 1024 x 768 picture of 256 colours and an animation of 100 frames.
// Counters: ours_ms and giflib_ms per pass, and ours_vs_giflib (our time
// over giflib's: 1.0 is as fast; the goal for decoding is 1.5 or less).
// The growth line saves animations of n, 2n and 4n small frames: the time
// of each, and the ratios 2n / n and 4n / 2n (about 2 when saving is linear
// in the frames), beside giflib's at 4n.
#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "content/gif/GIFImage.h"

using namespace kelbox;

namespace {

using Clock = std::chrono::steady_clock;
double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Photograph-like indexes: smooth areas, edges and some noise.
std::vector<Byte> Pixels(int w, int h, unsigned seed) {
  // The fixed seed makes the picture the same in every run, so results can be compared.
  std::mt19937 rng(seed);
  std::vector<Byte> v(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A slow ramp with a step at the borders of 64 x 48 blocks: in row 0, x = 63 gives 21 and x
      // = 64 gives 21 + 17 = 38. The mask wraps the sum into the 256 palette indexes.
      int c = (x / 3 + y / 2 + ((x / 64) ^ (y / 48)) * 17) & 0xFF;
      // About one pixel in 16 becomes a random index, which breaks up the runs LZW would otherwise
      // compress well.
      if (rng() % 16 == 0) c = static_cast<int>(rng() & 0xFF);
      v[size_t(y) * w + x] = static_cast<Byte>(c);
    }
  return v;
}

// Red equals the index, so no two entries are the same even though blue wraps (37 * 7 = 259
// becomes 3).
std::vector<TGIFColor> Colours() {
  std::vector<TGIFColor> p(256);
  for (int i = 0; i < 256; ++i) p[size_t(i)] = {Byte(i), Byte(255 - i), Byte(i * 7)};
  return p;
}

// Px holds one palette index per pixel, row by row without padding. Its size must be Width *
// Height: both encoders rely on that.
struct Frame {
  int Left, Top, Width, Height;
  std::vector<Byte> Px;
};

std::vector<Frame> Still() { return {{0, 0, 1024, 768, Pixels(1024, 768, 1)}}; }

// 100 frames of 320 x 240: a full first frame, then changing regions.
std::vector<Frame> Animation() {
  std::vector<Frame> f;
  f.push_back({0, 0, 320, 240, Pixels(320, 240, 2)});
  for (int i = 1; i < 100; ++i) {
    // Widths run from 60 to 259 and heights from 40 to 189, so both divisors in the next line stay
    // positive and each region lies inside the 320 x 240 screen. For i = 1: 67 x 51 at 13, 17.
    const int w = 60 + (i * 7) % 200, h = 40 + (i * 11) % 150;
    f.push_back({(i * 13) % (320 - w), (i * 17) % (240 - h), w, h, Pixels(w, h, unsigned(i + 3))});
  }
  return f;
}

std::unique_ptr<TGIFImage> Ours(const std::vector<Frame>& frames) {
  auto img = std::make_unique<TGIFImage>();
  const auto pal = Colours();
  // The one global palette serves all frames, as it does in GiflibEncode.
  img->GetColorMap()->ImportColorMap(pal.data(), 256);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& fr = frames[i];
    auto* f = new TGIFSubImage(img.get());
    img->GetImages()->Add(f);
    // The bounds come before the copy, which writes Width * Height bytes into the frame's data.
    f->DoSetBounds(fr.Left, fr.Top, fr.Width, fr.Height);
    std::memcpy(f->GetData(), fr.Px.data(), fr.Px.size());
    // Delay and disposal match the control block GiflibEncode writes, so both encoders save the
    // same animation. A still picture gets no block on either side.
    if (frames.size() > 1) {
      auto* g = new TGIFGraphicControlExtension(f);
      f->GetExtensions()->Add(g);
      g->SetDelay(5);
      g->SetDisposal(dmNoDisposal);
    }
  }
  return img;
}

std::vector<Byte> Save(TGIFImage& img) {
  TMemoryStream ms;
  img.SaveToStream(&ms);
  return std::vector<Byte>(ms.Memory(), ms.Memory() + ms.GetSize());
}

// What giflib's callbacks find in UserData: reading uses In and Pos, writing uses Out. In is
// borrowed and must outlive the decoding.
struct Mem {
  const std::vector<Byte>* In = nullptr;
  size_t Pos = 0;
  std::vector<Byte> Out;
};
// Near the end it hands over what is left: asked for 256 bytes with 10 remaining, it returns 10,
// and after that 0. Pos never passes the size, so the subtraction cannot wrap.
int ReadMem(GifFileType* g, GifByteType* b, int n) {
  auto* m = static_cast<Mem*>(g->UserData);
  const size_t k = std::min<size_t>(size_t(n), m->In->size() - m->Pos);
  std::memcpy(b, m->In->data() + m->Pos, k);
  m->Pos += k;
  return int(k);
}
// Returning n tells giflib that everything was written; a different count is taken as a write
// error.
int WriteMem(GifFileType* g, const GifByteType* b, int n) {
  static_cast<Mem*>(g->UserData)->Out.insert(static_cast<Mem*>(g->UserData)->Out.end(), b, b + n);
  return n;
}

void GiflibDecode(const std::vector<Byte>& data) {
  Mem m;
  m.In = &data;
  int err;
  GifFileType* g = DGifOpen(&m, ReadMem, &err);
  // Slurp decompresses all the frames into SavedImages. Closing frees them, so the result is used
  // before that.
  DGifSlurp(g);
  benchmark::DoNotOptimize(g->SavedImages);
  DGifCloseFile(g, &err);
}

size_t GiflibEncode(const std::vector<Frame>& frames) {
  Mem m;
  int err;
  GifFileType* g = EGifOpen(&m, WriteMem, &err);
  GifColorType c[256];
  const auto pal = Colours();
  for (int i = 0; i < 256; ++i) c[i] = {pal[size_t(i)].Red, pal[size_t(i)].Green, pal[size_t(i)].Blue};
  ColorMapObject* map = GifMakeMapObject(256, c);
  // Control blocks belong to GIF89a. The version has to be chosen before the screen descriptor,
  // because the header is written with it.
  EGifSetGifVersion(g, frames.size() > 1);
  EGifPutScreenDesc(g, frames[0].Width, frames[0].Height, 8, 0, map);
  for (const Frame& f : frames) {
    if (frames.size() > 1) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSE_DO_NOT;
      gcb.DelayTime = 5;
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      // The block applies to the image that follows it, so it is written before that image's
      // descriptor.
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, ext)), ext);
    }
    // No interlacing, so lines go out from top to bottom; the null map selects the global palette.
    EGifPutImageDesc(g, f.Left, f.Top, f.Width, f.Height, false, nullptr);
    // EGifPutLine takes a non-const pointer because it masks the indexes in place. With 256
    // colours the mask is 0xFF and the shared frames stay unchanged.
    for (int y = 0; y < f.Height; ++y)
      EGifPutLine(g, const_cast<GifPixelType*>(f.Px.data()) + size_t(y) * f.Width, f.Width);
  }
  // Closing writes the trailer through WriteMem, so the size of Out is final only afterwards.
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return m.Out.size();
}

// Takes sums over all passes. The ratio is that of the sums, so long passes weigh more: 30 ms
// against 20 ms over 3 passes gives 10, 6.67 and 1.5.
void Report(benchmark::State& state, double ours, double giflib) {
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["giflib_ms"] = giflib / n;
  state.counters["ours_vs_giflib"] = ours / giflib;
}

void Decode(benchmark::State& state, const std::vector<Frame>& frames) {
  // The file comes from our own encoder, and both decoders read these same bytes.
  auto img = Ours(frames);
  const auto data = Save(*img);
  double ours = 0, giflib = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    TMemoryStream ms;
    ms.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Writing left the position at the end; loading starts from the current one.
    ms.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(&ms);
    benchmark::DoNotOptimize(back.GetImages()->Images(0)->GetData());
    // The image is released at the end of the pass, outside both intervals, while giflib's
    // interval includes its close.
    auto t1 = Clock::now();
    GiflibDecode(data);
    auto t2 = Clock::now();
    ours += Millis(t0, t1);
    giflib += Millis(t1, t2);
  }
  Report(state, ours, giflib);
  state.counters["file_KB"] = double(data.size()) / 1024.0;
}

void Encode(benchmark::State& state, const std::vector<Frame>& frames) {
  auto img = Ours(frames);
  double ours = 0, giflib = 0;
  size_t ourSize = 0, theirSize = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ourSize = Save(*img).size();
    auto t1 = Clock::now();
    theirSize = GiflibEncode(frames);
    auto t2 = Clock::now();
    ours += Millis(t0, t1);
    giflib += Millis(t1, t2);
  }
  Report(state, ours, giflib);
  // The sizes stand beside the times to show whether speed was bought with weaker compression.
  state.counters["ours_KB"] = double(ourSize) / 1024.0;
  state.counters["giflib_KB"] = double(theirSize) / 1024.0;
}

// Count frames of 4 x 4, each with its control block.
std::vector<Frame> SmallFrames(int count) {
  std::vector<Frame> f;
  // The furthest frame ends at 59 + 4 = 63 across and 39 + 4 = 43 down, inside the 64 x 44 screen
  // set by the growth benchmark.
  for (int i = 0; i < count; ++i) f.push_back({i % 60, i % 40, 4, 4, Pixels(4, 4, unsigned(i))});
  return f;
}

void BM_EncodeFramesGrowth(benchmark::State& state) {
  constexpr int n = 10000;
  std::vector<std::vector<Frame>> sizes{SmallFrames(n), SmallFrames(2 * n), SmallFrames(4 * n)};
  std::vector<std::unique_ptr<TGIFImage>> images;
  for (auto& frames : sizes) {
    frames[0].Width = 64;  // the first frame sets the screen
    frames[0].Height = 44;
    // The pixels must be replaced together with the size: 64 * 44 = 2,816 indexes instead of 16.
    frames[0].Px = Pixels(64, 44, 0);
    images.push_back(Ours(frames));
  }
  double ours[3] = {}, giflib = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < images.size(); ++i) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(Save(*images[i]).size());
      ours[i] += Millis(t0, Clock::now());
    }
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(GiflibEncode(sizes[2]));
    giflib += Millis(t0, Clock::now());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms_n"] = ours[0] / runs;
  state.counters["ours_ms_2n"] = ours[1] / runs;
  state.counters["ours_ms_4n"] = ours[2] / runs;
  // Linear saving gives about 2 here, quadratic saving about 4.
  state.counters["ours_2n_vs_n"] = ours[1] / ours[0];
  state.counters["ours_4n_vs_2n"] = ours[2] / ours[1];
  state.counters["giflib_ms_4n"] = giflib / runs;
  state.counters["ours_vs_giflib_4n"] = ours[2] / giflib;
}

void BM_DecodeStill1024x768(benchmark::State& state) { Decode(state, Still()); }
void BM_EncodeStill1024x768(benchmark::State& state) { Encode(state, Still()); }
void BM_DecodeAnimation100(benchmark::State& state) { Decode(state, Animation()); }
void BM_EncodeAnimation100(benchmark::State& state) { Encode(state, Animation()); }

// The time the library prints covers both codecs together; the counters separate them.
BENCHMARK(BM_DecodeStill1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeStill1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAnimation100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAnimation100)->Unit(benchmark::kMillisecond);
// One pass is already 70,000 frames saved by us and 40,000 by giflib.
BENCHMARK(BM_EncodeFramesGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

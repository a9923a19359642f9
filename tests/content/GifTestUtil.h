// Helpers of the GIF tests: images built from index grids, streams as byte
// vectors, giflib as an independent reader and writer, and Pillow run
// through a Python interpreter that has it (the tests that need Pillow skip
// without one).
#pragma once

#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "content/gif/GIFImage.h"

namespace kelbox::giftest {

// Copies from the first byte to GetSize() whatever the stream's position, so a stream that was
// just written needs no rewind.
inline std::vector<Byte> Bytes(TMemoryStream& ms) { return std::vector<Byte>(ms.Memory(), ms.Memory() + ms.GetSize()); }

inline void LoadBytes(TGIFImage& img, const std::vector<Byte>& data) {
  TMemoryStream ms;
  if (!data.empty()) ms.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  // Writing leaves the position behind the last byte, and the load has to start at the first one.
  // With empty data the image is given an empty stream.
  ms.SetPosition(0);
  img.LoadFromStream(&ms);
}

// An exception from SaveToStream passes through to the caller; the stray index tests rely on that
// to check its message.
inline std::vector<Byte> SaveBytes(TGIFImage& img) {
  TMemoryStream ms;
  img.SaveToStream(&ms);
  return Bytes(ms);
}

// The same seed gives the same pixels on every run, as the sequence of mt19937 is fixed by the
// standard. colors must be 1 to 256: zero would divide by zero, and more would not fit a Byte.
inline std::vector<Byte> RandomPixels(size_t n, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Byte> v(n);
  for (auto& b : v) b = static_cast<Byte>(rng() % static_cast<unsigned>(colors));
  return v;
}

// Smooth content with runs and repeats, as real pictures have.
inline std::vector<Byte> PicturePixels(int w, int h, int colors) {
  std::vector<Byte> v(size_t(w) * h);
  // Blocks 7 wide and 5 high share one index. With 16 colours, x = 14 and y = 5 give (2 ^ 1) * 37
  // % 16 = 111 % 16 = 15.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[size_t(y) * w + x] = static_cast<Byte>(((x / 7) ^ (y / 5)) * 37 % colors);
  return v;
}

inline std::vector<TGIFColor> Palette(int n) {
  std::vector<TGIFColor> p(static_cast<size_t>(n));
  // The casts wrap at 256: entry 7 is {270 - 256, 164, 644 - 512} = {14, 164, 132}. As 37 is odd,
  // the reds of up to 256 entries all differ, so a colour stands for one index only.
  for (int i = 0; i < n; ++i) p[size_t(i)] = {Byte(i * 37 + 11), Byte(255 - i * 13), Byte(i * 91 + 7)};
  return p;
}

// A frame of the image with the pixels given (and a local map when asked).
inline TGIFSubImage* AddFrame(TGIFImage& img, int left, int top, int w, int h, const std::vector<Byte>& pixels,
                              const std::vector<TGIFColor>* localMap = nullptr) {
  auto* f = new TGIFSubImage(&img);
  img.GetImages()->Add(f);
  // The bounds are set before the copy, which needs room for w * h indexes; pixels must not hold
  // more than that.
  f->DoSetBounds(left, top, w, h);
  std::memcpy(f->GetData(), pixels.data(), pixels.size());
  if (localMap) f->GetColorMap()->ImportColorMap(localMap->data(), static_cast<int32_t>(localMap->size()));
  return f;
}

inline TGIFGraphicControlExtension* AddGCE(TGIFSubImage* f, uint16_t delay, TDisposalMethod d, int transparent = -1) {
  auto* g = new TGIFGraphicControlExtension(f);
  f->GetExtensions()->Add(g);
  g->SetDelay(delay);
  g->SetDisposal(d);
  // A negative index means no transparency and leaves both the index and the flag as constructed.
  if (transparent >= 0) {
    g->SetTransparentColorIndex(static_cast<Byte>(transparent));
    g->SetTransparent(true);
  }
  return g;
}

// ---- giflib ------------------------------------------------------------------------

struct MemReader {
  // Borrowed, so the vector must outlive the reader and the giflib handle that uses it.
  const std::vector<Byte>* Data;
  size_t Pos = 0;
};

inline int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<MemReader*>(gif->UserData);
  // Reads no further than the end: with 10 bytes, Pos 8 and n 5 it copies 2 and returns 2. giflib
  // takes the short count as a failed read. Pos grows only by k, so the subtraction cannot go
  // below zero.
  const size_t k = std::min<size_t>(size_t(n), r->Data->size() - r->Pos);
  std::memcpy(buf, r->Data->data() + r->Pos, k);
  r->Pos += k;
  return static_cast<int>(k);
}

// What a reader saw of one frame.
struct OracleFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<Byte> Pixels;
  std::vector<TGIFColor> Map;  // the frame's active map
  // -1 for all three means the frame has no graphic control block, which keeps that apart from a
  // stored delay of 0.
  int Delay = -1, Disposal = -1, Transparent = -1;
};
struct OracleImage {
  // Loops stays -1 without a NETSCAPE2.0 block; 0 is a value read from the file.
  int Width = 0, Height = 0, Loops = -1;
  std::vector<OracleFrame> Frames;
  std::vector<std::string> Comments;
};

inline OracleImage GiflibDecode(const std::vector<Byte>& data) {
  OracleImage out;
  MemReader r{&data};
  int err = 0;
  GifFileType* gif = DGifOpen(&r, ReadMem, &err);
  if (!gif) throw std::runtime_error("DGifOpen failed");
  if (DGifSlurp(gif) != GIF_OK) {
    // The handle is closed before the throw, since nothing else would free it.
    DGifCloseFile(gif, &err);
    throw std::runtime_error("DGifSlurp failed");
  }
  out.Width = gif->SWidth;
  out.Height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    SavedImage& s = gif->SavedImages[i];
    OracleFrame f;
    f.Left = s.ImageDesc.Left;
    f.Top = s.ImageDesc.Top;
    f.Width = s.ImageDesc.Width;
    f.Height = s.ImageDesc.Height;
    f.Pixels.assign(s.RasterBits, s.RasterBits + size_t(f.Width) * f.Height);
    // A frame's own map goes before the global one. With neither, cm is null and Map stays empty.
    ColorMapObject* cm = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    for (int k = 0; cm && k < cm->ColorCount; ++k)
      f.Map.push_back({cm->Colors[k].Red, cm->Colors[k].Green, cm->Colors[k].Blue});
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      bool has = false;
      for (int e = 0; e < s.ExtensionBlockCount; ++e) has |= s.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
      if (has) {
        f.Delay = gcb.DelayTime;
        f.Disposal = gcb.DisposalMode;
        f.Transparent = gcb.TransparentColor;
      }
    }
    // The name and the loop count are in neighbouring blocks, so the search stops one short of the
    // end. The count is stored low byte first: 1, 5, 1 gives 5 | 1 << 8 = 261.
    for (int e = 0; e + 1 < s.ExtensionBlockCount; ++e) {
      ExtensionBlock& b = s.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        ExtensionBlock& d = s.ExtensionBlocks[e + 1];
        if (d.ByteCount >= 3 && d.Bytes[0] == 1) out.Loops = d.Bytes[1] | (d.Bytes[2] << 8);
      }
    }
    // A comment is one chain of sub-blocks: giflib hands on the later ones
    // as continuation blocks.
    for (int e = 0; e < s.ExtensionBlockCount; ++e) {
      ExtensionBlock& b = s.ExtensionBlocks[e];
      if (b.Function != COMMENT_EXT_FUNC_CODE) continue;
      // Block bytes have no closing zero, so the length is passed along.
      std::string text(reinterpret_cast<char*>(b.Bytes), size_t(b.ByteCount));
      for (int k = e + 1; k < s.ExtensionBlockCount && s.ExtensionBlocks[k].Function == CONTINUE_EXT_FUNC_CODE; ++k)
        text.append(reinterpret_cast<char*>(s.ExtensionBlocks[k].Bytes), size_t(s.ExtensionBlocks[k].ByteCount));
      out.Comments.push_back(text);
    }
    out.Frames.push_back(std::move(f));
  }
  // This frees the saved images, so everything in out had to be copied before.
  DGifCloseFile(gif, &err);
  return out;
}

// ---- Pillow ------------------------------------------------------------------------

// A Python interpreter that can import PIL, or empty.
inline std::string PillowPython() {
  // The search starts a shell and an interpreter, so it runs once per process and its result is
  // kept.
  static const std::string found = [] {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
      const std::string cmd = std::string(py) + " -c \"import PIL\" >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) return std::string(py);
    }
    return std::string();
  }();
  return found;
}

// A folder of this test run, removed when the run ends.
inline std::filesystem::path TempDir() {
  struct Dir {
    std::filesystem::path Path;
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    Dir() : Path(std::filesystem::temp_directory_path() / ("kelbox_gif_" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(Path);
    }
    ~Dir() {
      // With an error code remove_all reports a failure instead of throwing, which in a destructor
      // would end the program.
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const Dir dir;
  return dir.Path;
}

// Runs a Python script (with PIL) whose output lines are returned.
inline std::vector<std::string> RunPython(const std::string& script) {
  const auto path = TempDir() / "script.py";
  // The temporary stream closes at the end of this statement, so the script is wholly on disk
  // before Python starts. Each call overwrites the same script.py. Callers must first check that
  // PillowPython() is not empty.
  std::ofstream(path) << script;
  const std::string cmd = PillowPython() + " " + path.string();
  std::vector<std::string> lines;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[65536];
  std::string cur;
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) cur.append(buf, n);
  ::pclose(p);
  // Each newline ends a line and blank lines are kept: "a\n\nb\n" gives "a", "" and "b". Text
  // after the last newline is not returned.
  size_t start = 0;
  for (size_t i = 0; i < cur.size(); ++i)
    if (cur[i] == '\n') {
      lines.push_back(cur.substr(start, i - start));
      start = i + 1;
    }
  return lines;
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<Byte>& data) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<Byte> ReadFile(const std::filesystem::path& p) {
  // The buffer iterators take raw bytes and skip no whitespace. A file that cannot be opened gives
  // an empty vector.
  std::ifstream f(p, std::ios::binary);
  return std::vector<Byte>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace kelbox::giftest

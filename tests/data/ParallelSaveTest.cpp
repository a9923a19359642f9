// Saving on several threads and opening while the image inflates: the
// bytes saved do not depend on the threads, any zlib reads them, every
// block boundary reads back, and damage or an image past the length field's
// range is refused without harm.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/GridImage.h"

using namespace kelbox;
using gridstream::PackBlockSize;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Sets the save threads for a scope.
struct TSaveThreadsFor {
  explicit TSaveThreadsFor(int n) { gridstream::SetSaveThreads(n); }
  ~TSaveThreadsFor() { gridstream::SetSaveThreads(0); }
  TSaveThreadsFor(const TSaveThreadsFor&) = delete;
  TSaveThreadsFor& operator=(const TSaveThreadsFor&) = delete;
};

struct TLoadThreadsFor {
  explicit TLoadThreadsFor(int n) { gridstream::SetLoadThreads(n); }
  ~TLoadThreadsFor() { gridstream::SetLoadThreads(0); }
  TLoadThreadsFor(const TLoadThreadsFor&) = delete;
  TLoadThreadsFor& operator=(const TLoadThreadsFor&) = delete;
};

// A sheet whose image spans about Blocks blocks of texts that deflate
// neither to nothing nor not at all, with a few formatted cells.
void FillBlocks(TKelGrid& g, int Blocks) {
  const Integer rows = Blocks * 1100;
  g.SetCols(5);
  g.SetRows(rows);
  for (Integer r = 0; r < rows; ++r)
    for (Integer c = 0; c < 5; ++c)
      g.Cells(r, c)->SetText(u"n" + IntToStr(r * 7919 % 100003) + u"/" + IntToStr(c) + String(150, u'.'));
  g.Cells(rows / 3, 2)->SetBackColor(clYellow);
  g.Cells(rows - 1, 4)->SetText(String(70000, u'q'));  // longer than the reader's gap
}

Bytes Load(TKelGrid& g, const Bytes& Image) {
  TMemoryStream s;
  s.WriteBuffer(Image.data(), static_cast<int64_t>(Image.size()));
  s.SetPosition(0);
  g.LoadFromStream(&s);
  return test::Image(g, false);
}

Bytes Inflate(const Bytes& Z, size_t Size) {
  Bytes out(Size + 1);
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, Z.data(), static_cast<uLong>(Z.size())), Z_OK);
  out.resize(n);
  return out;
}

// One sheet saved on 1, 2 and 8 threads: the same bytes, zlib's own inflate
// gives the plain image back, and the file loads to the same sheet.
TEST(ParallelSave, TheBytesAreTheSameWhateverTheThreads) {
  TKelGrid g;
  FillBlocks(g, 9);
  Bytes plain = test::Image(g, false);
  plain.resize(plain.size() - 7);
  ASSERT_GT(plain.size(), 8 * PackBlockSize);
  Bytes first;
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    TSaveThreadsFor on(threads);
    const Bytes packed = test::Image(g, true);
    if (first.empty()) first = packed;
    EXPECT_EQ(packed, first);
  }
  int32_t announced = 0;
  std::memcpy(&announced, first.data(), 4);
  EXPECT_EQ(announced, static_cast<int32_t>(plain.size()));
  EXPECT_EQ(Inflate(Bytes(first.begin() + 4, first.end() - 7), plain.size()), plain);
  TKelGrid back;
  Bytes again = Load(back, first);
  again.resize(again.size() - 7);
  EXPECT_EQ(again, plain);
}

// The stream a save must write for a plain image, made the long way: each
// block by a compressor of its own, primed with the 32 KiB before it, and
// the plain image's checksum behind them.
Bytes PackedTheLongWay(const Bytes& Plain) {
  Bytes out{0x78, 0xDA};
  for (size_t at = 0; at < Plain.size(); at += PackBlockSize) {
    const size_t n = std::min(PackBlockSize, Plain.size() - at);
    const bool last = at + n == Plain.size();
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (at > 0) {
      const size_t dict = std::min<size_t>(at, 32 << 10);
      EXPECT_EQ(deflateSetDictionary(&z, Plain.data() + at - dict, static_cast<uInt>(dict)), Z_OK);
    }
    Bytes block(deflateBound(&z, static_cast<uLong>(n)) + 64);
    z.next_in = const_cast<uint8_t*>(Plain.data() + at);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = block.data();
    z.avail_out = static_cast<uInt>(block.size());
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), last ? Z_STREAM_END : Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    out.insert(out.end(), block.data(), block.data() + (block.size() - z.avail_out));
    deflateEnd(&z);
  }
  const uLong sum = adler32(1, Plain.data(), static_cast<uInt>(Plain.size()));
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

// Long texts of random characters: blocks that hardly shrink.
void FillNoise(TKelGrid& g) {
  g.SetCols(3);
  g.SetRows(300);
  uint32_t seed = 12345;
  for (Integer r = 0; r < 300; ++r)
    for (Integer c = 0; c < 3; ++c) {
      String text(3000, u' ');
      for (Char& ch : text) {
        seed = seed * 1103515245u + 12345u;
        ch = static_cast<Char>(0x20 + (seed >> 8) % 0xD000);
      }
      g.Cells(r, c)->SetText(text);
    }
}

// A save writes, on one thread or several and save after save (the
// threads' compressors are used again), what a fresh compressor per block
// writes; also for blocks that hardly shrink, whose deflated bytes outgrow
// the room first set aside for them.
TEST(ParallelSave, EveryBlockIsWhatAFreshCompressorMakesOfIt) {
  for (const bool noise : {false, true}) {
    SCOPED_TRACE(noise ? "noise" : "sheet");
    TKelGrid g;
    if (noise) FillNoise(g);
    else FillBlocks(g, 4);
    Bytes plain = test::Image(g, false);
    plain.resize(plain.size() - 7);
    ASSERT_GT(plain.size(), 3 * PackBlockSize);
    const Bytes expected = PackedTheLongWay(plain);
    for (int threads : {1, 3}) {
      TSaveThreadsFor on(threads);
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(std::to_string(threads) + " threads, save " + std::to_string(round + 1));
        const Bytes packed = test::Image(g, true);
        ASSERT_GT(packed.size(), 11u);
        EXPECT_EQ(Bytes(packed.begin() + 4, packed.end() - 7), expected);
      }
    }
  }
}

Bytes SaveOf(TKelGrid& g, bool Compress, bool SaveData) {
  TMemoryStream s;
  g.SaveToStream(&s, Compress, SaveData);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

// A sheet of many runs of positions with what the threads leave to the
// saving thread in between: pictures (one an empty holder), rich text, a
// cell with a font of its own, cells that exist but differ from nothing,
// rows without cells, and title and footer rows that a save without the
// body numbers anew.
void FillMixed(TKelGrid& g) {
  g.SetCols(4);
  g.SetRows(3000);
  g.SetTitleRows(2);
  g.SetFooterRows(3);
  TBitmap bmp;
  bmp.SetSize(3, 2);
  for (Integer r = 0; r < 3000; ++r) {
    if (r % 7 == 5) continue;  // no cells at all
    for (Integer c = 0; c < 4; ++c) {
      TCellInfo* cell = g.Cells(r, c);
      if ((r + c) % 11 == 0) continue;  // there, unchanged
      cell->SetText(u"r" + IntToStr(r * 31 % 977) + u"c" + IntToStr(c));
    }
  }
  for (Integer r : {0, 1, 700, 2047, 2048, 2999}) g.Cells(r, 1)->GetGraphic()->SetGraphic(&bmp);
  g.Cells(1500, 2)->GetGraphic();
  for (Integer r : {2, 1024, 2997}) {
    g.Cells(r, 3)->SetCellType(ctRichEdit);
    g.Cells(r, 3)->SetRichText(u"rich " + IntToStr(r));
  }
  g.Cells(900, 0)->GetFont()->SetStyle(TFontStyles{fsItalic});
}

// The cells the save's threads write give the bytes the saving thread alone
// writes, compressed or plain, with the body or without it.
TEST(ParallelSave, CellsWrittenOnTheThreadsAreTheSavingThreadsBytes) {
  TKelGrid g;
  FillMixed(g);
  for (const bool compress : {false, true})
    for (const bool data : {true, false}) {
      SCOPED_TRACE(std::to_string(compress) + "/" + std::to_string(data));
      Bytes alone;
      {
        TSaveThreadsFor on(1);
        alone = SaveOf(g, compress, data);
      }
      TSaveThreadsFor on(3);
      EXPECT_EQ(SaveOf(g, compress, data), alone);
    }
  TSaveThreadsFor on(3);
  TKelGrid back;
  EXPECT_EQ(Load(back, SaveOf(g, true, true)), test::Image(g, false));
  EXPECT_EQ(back.Cells(2048, 1)->GetGraphic()->GetGraphic()->GetWidth(), 3);
  EXPECT_EQ(back.Cells(1024, 3)->GetText(), u"rich 1024");
}

// Formulas keep their values in the grid's formula book, which the save's
// threads read beside the cells: the bytes do not depend on the threads, a
// formula is written as a cell with a record (its value among its fields),
// and the values come back.
TEST(ParallelSave, FormulasKeepTheirValuesWhateverTheThreads) {
  TKelGrid g;
  FillMixed(g);
  for (Integer r = 3; r < 3000; r += 13)
    g.Cells(r, 2)->SetText(r % 2 ? u"=" + IntToStr(r) + u"*2" : u"=\"t\"&\"" + IntToStr(r) + u"\"");
  Bytes alone;
  {
    TSaveThreadsFor on(1);
    alone = SaveOf(g, true, true);
  }
  TSaveThreadsFor on(3);
  const Bytes many = SaveOf(g, true, true);
  EXPECT_EQ(many, alone);
  std::vector<uint8_t> one;
  g.Cells(3, 2)->SaveToBytes(one);
  ASSERT_GE(one.size(), 4u);
  EXPECT_EQ(std::memcmp(one.data(), "Cell", 4), 0) << "a formula's value is written with it";
  TKelGrid back;
  Load(back, many);
  EXPECT_EQ(back.Cells(3, 2)->GetText(), u"=3*2");
  EXPECT_EQ(VarToStr(back.Cells(3, 2)->GetFormulaValue()), u"6");
  EXPECT_EQ(VarToStr(back.Cells(16, 2)->GetFormulaValue()), u"t16");
  EXPECT_EQ(VarToStr(back.Cells(2993, 2)->GetFormulaValue()), u"5986");
}

// A text handler and a progress handler are called on the saving thread
// alone, as often and with the same positions as on one thread, and the
// bytes are the same.
TEST(ParallelSave, HandlersRunOnTheSavingThreadOnly) {
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text);
    TKelGrid g;
    FillMixed(g);
    std::vector<std::thread::id> threads;
    std::vector<Integer> reported;
    if (text)
      g.SetOnGetText([&](TObject*, Integer r, Integer c, WideString& t) {
        threads.push_back(std::this_thread::get_id());
        if (r % 100 == 0) t = u"given " + IntToStr(c);
      });
    else
      g.SetOnSaveProgress([&](TObject*, Integer, Integer Pos) {
        threads.push_back(std::this_thread::get_id());
        reported.push_back(Pos);
      });
    Bytes alone;
    std::vector<Integer> reportedAlone;
    size_t calls = 0;
    {
      TSaveThreadsFor on(1);
      alone = SaveOf(g, true, true);
      reportedAlone = reported;
      calls = threads.size();
    }
    ASSERT_GT(calls, 0u);
    threads.clear();
    reported.clear();
    TSaveThreadsFor on(4);
    EXPECT_EQ(SaveOf(g, true, true), alone);
    EXPECT_EQ(threads.size(), calls);
    EXPECT_EQ(reported, reportedAlone);
    for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

struct TSaveCountTask final : gridstream::TSaveTask {
  std::atomic<int> Runs{0};
  bool Fails = false;
  void Run() override {
    ++Runs;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (Fails) throw EWriteError("the task failed");
  }
};

// Work handed to the save's threads runs once each; what one raises is
// raised where the saving thread waits for it; a save given up drops what
// no thread has taken and waits for what one has, so the work may go.
TEST(ParallelSave, TasksRunOnceAndAGivenUpSaveWaitsForTheRunningOnes) {
  TSaveThreadsFor on(3);
  {
    gridstream::TImageWriter w(true);
    ASSERT_TRUE(w.Threaded());
    std::vector<TSaveCountTask> tasks(24);
    tasks[7].Fails = true;
    for (TSaveCountTask& t : tasks) w.Submit(t);
    for (size_t i = 0; i < tasks.size(); ++i) {
      if (i == 7) EXPECT_THROW(w.Wait(tasks[i]), EWriteError);
      else EXPECT_NO_THROW(w.Wait(tasks[i]));
      EXPECT_EQ(tasks[i].Runs.load(), 1) << i;
    }
  }
  {
    // Every thread busy: the failing task runs where it is waited for, and
    // withdrawing it afterwards (as a save given up does) returns at once.
    gridstream::TImageWriter w(true);
    std::atomic<bool> release{false};
    struct TBlocker final : gridstream::TSaveTask {
      std::atomic<bool>* Release = nullptr;
      std::atomic<bool> Started{false};
      void Run() override {
        Started = true;
        while (!*Release) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    };
    std::vector<TBlocker> blockers(3);
    for (TBlocker& b : blockers) {
      b.Release = &release;
      w.Submit(b);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (TBlocker& b : blockers)
      while (!b.Started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    bool started = true;
    for (TBlocker& b : blockers) started = started && b.Started;
    if (!started) {
      release = true;
      for (TBlocker& b : blockers) w.Wait(b);
      GTEST_FAIL() << "the save's threads did not start";
    }
    TSaveCountTask failing;
    failing.Fails = true;
    w.Submit(failing);
    EXPECT_THROW(w.Wait(failing), EWriteError);
    w.Withdraw(failing);
    EXPECT_EQ(failing.Runs.load(), 1);
    release = true;
    for (TBlocker& b : blockers) w.Wait(b);
  }
  for (int round = 0; round < 5; ++round) {
    gridstream::TImageWriter w(true);
    auto tasks = std::make_unique<std::vector<TSaveCountTask>>(40);
    for (TSaveCountTask& t : *tasks) w.Submit(t);
    for (auto it = tasks->rbegin(); it != tasks->rend(); ++it) w.Withdraw(*it);
    for (const TSaveCountTask& t : *tasks) EXPECT_LE(t.Runs.load(), 1);
    tasks.reset();  // nothing runs them any more
  }
}

// The threads end as soon as the last block is handed over; work handed
// to them before then, and after, still runs once each, and the image the
// end of the save deflated while they ended reads back whole.
TEST(ParallelSave, WorkAroundTheEndOfASaveStillRuns) {
  TSaveThreadsFor on(3);
  Bytes plain(3 * PackBlockSize + 5);
  uint32_t x = 12345;
  for (uint8_t& b : plain) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>('a' + (x >> 16) % 7);
  }
  std::vector<TSaveCountTask> before(12), after(4);
  TMemoryStream out;
  {
    gridstream::TImageWriter w(true);
    ASSERT_TRUE(w.Threaded());
    for (TSaveCountTask& t : before) w.Submit(t);
    w.WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    w.Commit(&out);
    for (TSaveCountTask& t : after) w.Submit(t);
    for (TSaveCountTask& t : before) EXPECT_NO_THROW(w.Wait(t));
    for (TSaveCountTask& t : after) EXPECT_NO_THROW(w.Wait(t));
  }
  for (const TSaveCountTask& t : before) EXPECT_EQ(t.Runs.load(), 1);
  for (const TSaveCountTask& t : after) EXPECT_EQ(t.Runs.load(), 1);
  const Bytes file(out.Memory(), out.Memory() + out.GetSize());
  ASSERT_GT(file.size(), 11u);
  EXPECT_EQ(Inflate(Bytes(file.begin() + 4, file.end() - 7), plain.size()), plain);
}

// A save that ends without waiting for its work (given up, or its caller
// done) drops what no thread has taken and waits for what runs, so none of
// it runs once the save is gone, and the next save, with the same thread
// count or another, writes what one thread writes.
TEST(ParallelSave, AnEndedSaveLeavesNoWorkForTheNext) {
  TKelGrid g;
  FillBlocks(g, 5);
  Bytes alone;
  {
    TSaveThreadsFor on(1);
    alone = SaveOf(g, true, true);
  }
  for (const int threads : {3, 3, 2}) {
    TSaveThreadsFor on(threads);
    auto tasks = std::make_unique<std::vector<TSaveCountTask>>(300);
    {
      gridstream::TImageWriter w(true);
      ASSERT_TRUE(w.Threaded());
      for (TSaveCountTask& t : *tasks) w.Submit(t);
    }
    int ran = 0;
    for (const TSaveCountTask& t : *tasks) {
      EXPECT_LE(t.Runs.load(), 1);
      ran += t.Runs.load();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int later = 0;
    for (const TSaveCountTask& t : *tasks) later += t.Runs.load();
    EXPECT_EQ(later, ran) << "work ran after its save had ended";
    tasks.reset();
    EXPECT_EQ(SaveOf(g, true, true), alone) << threads;
  }
}

// A save through a file, on four threads, is read by Python's zlib: the
// length in front, one zlib stream of exactly that many bytes (the plain
// image), and the trailer right behind it.
TEST(ParallelSave, PythonsZlibReadsTheSavedFile) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TKelGrid g;
  FillBlocks(g, 5);
  const String dir = GetTempDirectory();
  const String file = dir + u"kelbox-parallel-save-" + IntToStr(static_cast<Integer>(getpid())) + u".kld";
  const String plainFile = file + u".plain";
  {
    TSaveThreadsFor on(4);
    g.SaveToFile(file, true);
  }
  {
    TFileStream plain(plainFile, fmCreate);
    g.SaveToStream(&plain, false, true);
  }
  const std::string script =
      "import sys, zlib\n"
      "d = open(sys.argv[1], 'rb').read(); p = open(sys.argv[2], 'rb').read()[:-7]\n"
      "z = zlib.decompressobj(); out = z.decompress(d[4:]) + z.flush()\n"
      "ok = z.eof and out == p and int.from_bytes(d[:4], 'little') == len(p) and z.unused_data == b'Encrypt'\n"
      "sys.exit(0 if ok else 1)\n";
  const std::string command =
      "python3 -c \"" + script + "\" '" + StringToUtf8(file) + "' '" + StringToUtf8(plainFile) + "'";
  const int rc = std::system(command.c_str());
  std::remove(StringToUtf8(file).c_str());
  std::remove(StringToUtf8(plainFile).c_str());
  EXPECT_EQ(rc, 0) << command;
}

// An image handed over in pieces of any size, copied or shared where they
// lie (pieces that straddle blocks, a shared buffer larger than a block,
// one buffer shared at several offsets), packs to the same bytes as when
// each block comes whole, on one thread or on three.
TEST(ParallelSave, PiecesPackAsTheWholeBlockDoes) {
  const size_t B = PackBlockSize;
  Bytes plain(3 * B + 12345);
  uint32_t seed = 7;
  for (size_t i = 0; i < plain.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Words that repeat at all distances, so matches cross every cut.
    plain[i] = (seed >> 24) < 8 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>('a' + (i * 7 / 3) % 23);
  }
  const Bytes expected = test::Packed(plain);
  // How each cut is handed over: bytes up to the next cut, copied or shared.
  struct TCuts {
    const char* Name;
    std::vector<size_t> Sizes;  // taken in turn until the image is done
    bool Shared[2];             // of every second piece: shared or copied
  };
  const TCuts cases[] = {
      {"tiny copies", {1, 2, 3, 5, 8, 13, 258, 259}, {false, false}},
      {"tiny shared", {1, 2, 3, 5, 8, 13, 258, 259}, {true, true}},
      {"mixed", {4096, 1, 70000, 31, B - 5, 9}, {true, false}},
      {"larger than a block", {B + B / 2, 3, 2 * B}, {true, false}},
  };
  for (const TCuts& c : cases)
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(threads) + " threads");
      TSaveThreadsFor on(threads);
      auto whole = std::make_shared<const Bytes>(plain);
      TMemoryStream s;
      {
        gridstream::TImageWriter w(true, &s);
        size_t at = 0;
        for (size_t k = 0; at < plain.size(); ++k) {
          const size_t n = std::min(c.Sizes[k % c.Sizes.size()], plain.size() - at);
          if (c.Shared[k % 2]) w.WriteShared(whole, at, n);
          else w.WriteBuffer(plain.data() + at, static_cast<int64_t>(n));
          at += n;
        }
        w.Commit(&s);
      }
      EXPECT_EQ(Bytes(s.Memory(), s.Memory() + s.GetSize()), expected);
      EXPECT_EQ(whole.use_count(), 1) << "the writer let its shares go";
    }
  gridstream::TImageWriter w(true);
  auto some = std::make_shared<const Bytes>(10);
  EXPECT_THROW(w.WriteShared(some, 4, 7), EWriteError);
  EXPECT_THROW(w.WriteShared(nullptr, 0, 1), EWriteError);
}

// Images ending just before, on and just after block ends (and the empty
// one), saved on one and on three threads, are the same bytes, inflate in
// zlib to what was written, and read back in pieces that straddle the
// blocks.
TEST(StreamedOpen, EveryBlockBoundaryReadsBack) {
  const size_t B = PackBlockSize;
  for (size_t size : {size_t{0}, B - 1, B, B + 1, 3 * B, 3 * B + 1}) {
    SCOPED_TRACE(size);
    Bytes plain(size);
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>('a' + (i * 31 / 7 + i / 5000) % 26);
    Bytes saved[2];
    for (int k = 0; k < 2; ++k) {
      TSaveThreadsFor on(k == 0 ? 1 : 3);
      TMemoryStream s;
      {
        gridstream::TImageWriter w(true, &s);
        w.WriteBuffer(plain.data(), static_cast<int64_t>(size));
        w.Commit(&s);
      }
      saved[k].assign(s.Memory(), s.Memory() + s.GetSize());
    }
    EXPECT_EQ(saved[0], saved[1]);
    const Bytes& z = saved[0];
    ASSERT_GT(z.size(), 4u + 7u);
    EXPECT_EQ(Inflate(Bytes(z.begin() + 4, z.end() - 7), size), plain);
    if (size < 8) continue;  // a reader wants at least a header's bytes

    TMemoryStream in;
    in.WriteBuffer(z.data(), static_cast<int64_t>(z.size()));
    in.SetPosition(0);
    gridstream::TImageReader r(&in);
    ASSERT_EQ(r.Size(), static_cast<int64_t>(size));
    Bytes back;
    for (int64_t piece = 1; r.Left() > 0; piece = piece * 5 % 300007 + 1) {
      int64_t got = 0;
      const uint8_t* p = r.Peek(piece, got);
      ASSERT_GE(got, std::min(piece, r.Left()));
      const int64_t n = std::min(piece, got);
      back.insert(back.end(), p, p + n);
      r.Skip(n);
    }
    EXPECT_EQ(back, plain);
  }
}

// Sheets from a few bytes to many blocks come back whole, read on helper
// threads or on the reading thread alone.
TEST(StreamedOpen, SheetsOfSeveralSizesRoundTrip) {
  TSaveThreadsFor on(3);
  for (int blocks : {0, 1, 2, 6}) {
    SCOPED_TRACE(blocks);
    TKelGrid g;
    if (blocks > 0) FillBlocks(g, blocks);
    else g.Cells(1, 1)->SetText(u"one");
    const Bytes plain = test::Image(g, false);
    const Bytes packed = test::Image(g, true);
    for (int threads : {0, 1}) {
      SCOPED_TRACE(threads);
      TLoadThreadsFor reading(threads);
      TKelGrid back;
      EXPECT_EQ(Load(back, packed), plain);
    }
  }
}

// Damage in the middle of a many-block image (a flipped byte, a block's
// bytes swapped for another's) refuses the load and leaves the grid as it
// was, read on helper threads or not.
TEST(StreamedOpen, DamageInTheMiddleIsRefusedAndTheGridKept) {
  TKelGrid g;
  FillBlocks(g, 6);
  Bytes good;
  {
    TSaveThreadsFor on(4);
    good = test::Image(g, true);
  }
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x08;
  Bytes swapped = good;
  std::memcpy(swapped.data() + good.size() / 2, good.data() + good.size() / 3, 4096);
  for (const Bytes* bad : {&flipped, &swapped})
    for (int threads : {0, 1}) {
      TLoadThreadsFor reading(threads);
      TKelGrid target;
      target.SetRows(4);
      target.SetCols(3);
      target.Cells(2, 1)->SetText(u"kept");
      const Bytes before = test::Image(target, false);
      EXPECT_THROW(Load(target, *bad), Exception);
      EXPECT_EQ(test::Image(target, false), before);
    }
}

// The length field holds 2 GiB less one byte: that image is accepted, one
// byte more raises the clear error naming the limit; a writer that passes
// its limit raises before taking the bytes and, once gone, leaves the
// target as it found it.
TEST(ParallelSave, AnImageBeyondTheLengthFieldIsRefused) {
  EXPECT_EQ(gridstream::MaxPlainImage, int64_t{2147483647});
  EXPECT_NO_THROW(gridstream::CheckImageSize(gridstream::MaxPlainImage));
  try {
    gridstream::CheckImageSize(gridstream::MaxPlainImage + 1);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    const std::string m = StringToUtf8(e.Message());
    EXPECT_NE(m.find("2147483648"), std::string::npos) << m;
    EXPECT_NE(m.find("2147483647 bytes a grid stream can hold"), std::string::npos) << m;
  }

  TSaveThreadsFor on(2);
  const int64_t limit = 3 * static_cast<int64_t>(PackBlockSize) + 5;
  Bytes piece(PackBlockSize);
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>(i * 13 / 11);
  TMemoryStream s;
  s.WriteBuffer("kept", 4);
  {
    gridstream::TImageWriter w(true, &s, limit);
    for (int i = 0; i < 3; ++i) w.WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
    EXPECT_THROW(w.WriteBuffer(piece.data(), 6), EWriteError);
    EXPECT_EQ(w.GetSize(), limit - 5);
  }
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.GetPosition(), 4);
  EXPECT_EQ(std::memcmp(s.Memory(), "kept", 4), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

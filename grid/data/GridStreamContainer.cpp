// The container of the grid stream. A plain stream is the image itself and
// the trailer "Decrypt"; a compressed one is the image's length, its zlib
// image and "Encrypt"; streams older than the trailer end with the image.
// The variant is told from the front (a plain image has the tag at offset
// 4, where a zlib image has its header), so the stream may go on after the
// grid's bytes.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engines/zlib/ZlibStreams.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/Cores.h"

namespace kelbox::gridstream {

namespace {

[[noreturn]] void Fail(const std::string& What) { throw EGridStreamError("Grid stream: " + What); }

// The usual window: large enough that refilling it costs nothing beside
// inflating, small beside any sheet worth measuring.
constexpr int64_t WindowSize = 1 << 20;

// A compressed image of more than this many plain bytes is inflated on a
// thread of its own, in blocks of WindowSize, at most AheadBlocks ahead of
// the reader. Each block has Gap free bytes in front of its data, where
// the reader puts the unread end of its window (a chunk's head) so that
// the chunk is whole in the block and the block becomes the window as it
// is.
constexpr int64_t AheadThreshold = 2 * WindowSize;
constexpr size_t AheadBlocks = 4;
constexpr size_t Gap = 64 << 10;

std::atomic<bool> gLoadAlone{false};

}  // namespace

void SetLoadThreads(int Count) { gLoadAlone = Count == 1; }
// A helper on a processor the reader shares only takes turns with it.
int LoadThreads() { return gLoadAlone || UsableCores() < 2 ? 1 : 2; }

// A bounded hand-over of byte blocks, in order, from one thread that fills
// them to one that empties them. Emptied blocks go back for reuse, so a
// long image moves through a few allocations. Either side may fail; the
// other hears of it at its next call.
class TBlockPipe {
 public:
  struct TBlock {
    std::vector<uint8_t> Bytes;
    int64_t Count = 0;
    size_t At = 0;  // where the data starts in Bytes
  };
  explicit TBlockPipe(size_t Depth) : FDepth(Depth) {}

  // Filler: waits for room, then hands the block on. False when the pipe
  // was shut; the block is dropped.
  bool Put(TBlock&& Block) {
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FChanged.wait(lock, [this] { return FShut || FFull.size() < FDepth; });
      if (FShut) return false;
      FFull.push_back(std::move(Block));
    }
    FChanged.notify_all();
    return true;
  }
  // Filler: no more blocks come. Error, if any, is what stopped the filler;
  // the emptier hears of it after the blocks put before.
  void Close(std::exception_ptr Error = nullptr) { End(FClosed, Error); }
  // Emptier: the next block; false once the pipe is closed and drained, or
  // shut.
  bool Get(TBlock& Block) {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FShut || !FFull.empty() || FClosed; });
    if (FShut || FFull.empty()) return false;
    Block = std::move(FFull.front());
    FFull.pop_front();
    lock.unlock();
    FChanged.notify_all();
    return true;
  }
  // Either side: stops the pipe; waiting and later calls return at once.
  // Error, if any, is kept for the other side.
  void Shut(std::exception_ptr Error = nullptr) { End(FShut, Error); }
  bool IsShut() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FShut;
  }
  std::exception_ptr Error() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FError;
  }
  // A block's storage to reuse, and one handed back (empty: none).
  void Recycle(std::vector<uint8_t>&& Bytes) {
    if (Bytes.empty()) return;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FFree.push_back(std::move(Bytes));
    }
    Bytes = std::vector<uint8_t>();
  }
  std::vector<uint8_t> Spare() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFree.empty()) return {};
    std::vector<uint8_t> b = std::move(FFree.back());
    FFree.pop_back();
    return b;
  }

 private:
  void End(bool& Flag, std::exception_ptr Error) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      Flag = true;
      if (Error && !FError) FError = Error;
    }
    FChanged.notify_all();
  }

  const size_t FDepth;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TBlock> FFull;
  std::vector<std::vector<uint8_t>> FFree;
  std::exception_ptr FError;
  bool FClosed = false, FShut = false;
};

// Inflates the image on a thread of its own, a few blocks ahead of the
// reader, summing each block for the checksum that Finish checks.
class TInflater {
 public:
  TInflater(TDecompressionStream* Inflate, int64_t Size) : FInflate(Inflate), FSize(Size), FThread([this] { Run(); }) {}
  ~TInflater() {
    FPipe.Shut();
    Join();
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // The next block, its data at Gap; Count bytes of it. Raises what the
  // inflating raised once the blocks before the failure have been taken.
  void Take(std::vector<uint8_t>& Block, int64_t& Count) {
    TBlockPipe::TBlock next;
    if (!FPipe.Get(next)) {
      if (std::exception_ptr e = FPipe.Error()) std::rethrow_exception(e);
      Fail("the compressed image ends before its announced length");
    }
    Block = std::move(next.Bytes);
    Count = next.Count;
  }
  // Hands a block the reader is done with back for the next data.
  void Give(std::vector<uint8_t>&& Block) { FPipe.Recycle(std::move(Block)); }
  // Waits for the thread to end, which it does once the image is inflated
  // whole (or has failed).
  void Join() {
    if (FThread.joinable()) FThread.join();
  }
  // After Join, once every block has been taken: checks the end of the
  // zlib image and its stored checksum against the sum of the blocks.
  void Finish() { FInflate->Finish(FAdler); }

 private:
  void Run() {
    try {
      int64_t made = 0;
      while (made < FSize) {
        TBlockPipe::TBlock block{FPipe.Spare(), std::min(FSize - made, WindowSize), Gap};
        if (FPipe.IsShut()) break;
        if (static_cast<int64_t>(block.Bytes.size()) < static_cast<int64_t>(Gap) + block.Count)
          block.Bytes.resize(Gap + static_cast<size_t>(block.Count));
        FInflate->ReadBuffer(block.Bytes.data() + Gap, block.Count);
        FAdler = Adler32(FAdler, block.Bytes.data() + Gap, static_cast<size_t>(block.Count));
        made += block.Count;
        if (!FPipe.Put(std::move(block))) break;
      }
      FPipe.Close();
    } catch (...) {
      FPipe.Close(std::current_exception());
    }
  }
  TDecompressionStream* FInflate;
  int64_t FSize;
  uint32_t FAdler = 1;                // the thread's until Join
  TBlockPipe FPipe{AheadBlocks - 1};  // and one being inflated
  std::thread FThread;                // last: it starts once everything it uses is there
};

TGridImage::TGridImage() = default;
TGridImage::~TGridImage() = default;

TImageReader::TImageReader(TStream* Stream) : FStream(Stream), FStart(Stream->GetPosition()) {
  const int64_t remaining = Stream->GetSize() - FStart;
  if (remaining < 8) Fail("only " + std::to_string(std::max<int64_t>(remaining, 0)) + " bytes, too short for a header");
  uint8_t head[8];
  Stream->ReadBuffer(head, 8);
  int32_t first;
  std::memcpy(&first, head, 4);
  const bool plain = std::memcmp(head + 4, GridTag, 4) == 0 || first <= 10;
  if (plain) {
    // The image is read to the stream's end at most; the parser finds where
    // it stops.
    if (remaining > MaxPlainImage) Fail("the stream is larger than a grid stream may be");
    FSize = remaining;
    FWindow.assign(head, head + 8);
    FEnd = FFetched = 8;
    return;
  }
  // Compressed: first is the plain length and a zlib header follows it
  // (deflate, a window of at most 32 KiB, no preset dictionary, the check
  // bits right). Without one the bytes are no grid stream of either kind,
  // which is what a file of some other sort or a grid image with a broken
  // tag looks like; inflating them would only report damaged data.
  const uint8_t cmf = head[4], flg = head[5];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || ((cmf << 8) | flg) % 31 != 0)
    throw ENotGridFile(u"Not a grid file.");
  // Check the length against what the compressed bytes can hold before
  // allocating anything for it.
  const int64_t body = remaining - 4;
  if (first < 8) Fail("a compressed image of " + std::to_string(first) + " bytes");
  if (first > MaxPlainImage || first > body * MaxInflateRatio + 64)
    Fail("a compressed image announces " + std::to_string(first) + " bytes, more than its " + std::to_string(body) +
         " compressed bytes can hold");
  Stream->SetPosition(FStart + 4);
  FPacked = true;
  FSize = first;
  // The checksum is summed here, with the vector units, rather than by zlib.
  FInflate = std::make_unique<TDecompressionStream>(Stream, TAdlerCheck::ByCaller);
  if (FSize > AheadThreshold && LoadThreads() > 1) FAhead = std::make_unique<TInflater>(FInflate.get(), FSize);
}

TImageReader::~TImageReader() = default;

void TImageReader::Fill(int64_t Wanted) {
  const int64_t have = static_cast<int64_t>(FEnd - FAt);
  const int64_t need = std::min(Wanted, Left());
  if (have >= need) return;
  if (FAhead) {
    FillAhead(need);
    return;
  }
  if (FAt > 0) {
    std::memmove(FWindow.data(), FWindow.data() + FAt, static_cast<size_t>(have));
    FAt = 0;
    FEnd = static_cast<size_t>(have);
  }
  // need is bounded by what the image holds, which was checked against the
  // stream, so a chunk larger than the window may have the room it asks.
  const int64_t rest = FSize - FFetched;
  const int64_t size = std::min(std::max(need, WindowSize), have + rest);
  if (static_cast<int64_t>(FWindow.size()) < size) FWindow.resize(static_cast<size_t>(size));
  const int64_t n = std::min(static_cast<int64_t>(FWindow.size()) - have, rest);
  if (n <= 0) return;
  if (FPacked) {
    FInflate->ReadBuffer(FWindow.data() + FEnd, n);
    FAdler = Adler32(FAdler, FWindow.data() + FEnd, static_cast<size_t>(n));
  } else {
    FStream->ReadBuffer(FWindow.data() + FEnd, n);
  }
  FFetched += n;
  FEnd += static_cast<size_t>(n);
}

void TImageReader::FillAhead(int64_t Need) {
  int64_t have = static_cast<int64_t>(FEnd - FAt);
  while (have < Need) {
    std::vector<uint8_t> next;
    int64_t n = 0;
    FAhead->Take(next, n);
    if (have <= static_cast<int64_t>(Gap)) {
      // The unread end goes in front of the block's data: the block is the
      // new window.
      const size_t at = Gap - static_cast<size_t>(have);
      if (have > 0) std::memcpy(next.data() + at, FWindow.data() + FAt, static_cast<size_t>(have));
      FAhead->Give(std::move(FWindow));
      FWindow = std::move(next);
      FAt = at;
      FEnd = Gap + static_cast<size_t>(n);
    } else {
      // A chunk longer than the gap grows in the window. Its length was
      // checked against the image, so the room it asks is bounded.
      if (FAt > 0) {
        std::memmove(FWindow.data(), FWindow.data() + FAt, static_cast<size_t>(have));
        FAt = 0;
        FEnd = static_cast<size_t>(have);
      }
      if (static_cast<int64_t>(FWindow.size()) < have + n) FWindow.resize(static_cast<size_t>(have + n));
      std::memcpy(FWindow.data() + FEnd, next.data() + Gap, static_cast<size_t>(n));
      FEnd += static_cast<size_t>(n);
      FAhead->Give(std::move(next));
    }
    FFetched += n;
    have = static_cast<int64_t>(FEnd - FAt);
  }
}

void TImageReader::Finish(int64_t Used) {
  if (!FPacked) {
    FStream->SetPosition(FStart + Used);
    return;
  }
  if (FAhead) {
    FAhead->Join();
    FAhead->Finish();
    FAhead.reset();
  } else {
    FInflate->Finish(FAdler);
  }
  // Gives back the input zlib read past its end.
  FInflate.reset();
  FWindow = std::vector<uint8_t>();
  // After the zlib image: the trailer, or (older streams) nothing of ours.
  const int64_t after = FStream->GetSize() - FStream->GetPosition();
  char tail[7] = {};
  const int64_t n = std::min<int64_t>(after, 7);
  FStream->ReadBuffer(tail, n);
  if (n == 7 && std::memcmp(tail, PackedTrailer, 7) == 0) return;
  FStream->Seek(-n, soCurrent);
  if (n > 0 && std::memcmp(tail, PackedTrailer, static_cast<size_t>(n)) == 0)
    Fail("the trailer is cut short after the compressed image");
  // Without its trailer the image is still whole (its length and checksum
  // were checked): it loads as the streams older than the trailer do.
}

void TImageReader::CheckBody() {
  if (!FPacked || !FInflate) return;
  if (FAhead) {
    std::vector<uint8_t> block;
    while (FFetched < FSize) {
      int64_t n = 0;
      FAhead->Take(block, n);
      FFetched += n;
      FAhead->Give(std::move(block));
    }
    FAhead->Join();
    FAhead->Finish();
    FAhead.reset();
    return;
  }
  uint8_t scratch[65536];
  while (FFetched < FSize) {
    const int64_t n = std::min<int64_t>(FSize - FFetched, sizeof scratch);
    FInflate->ReadBuffer(scratch, n);
    FAdler = Adler32(FAdler, scratch, static_cast<size_t>(n));
    FFetched += n;
  }
  FInflate->Finish(FAdler);
}

}  // namespace kelbox::gridstream

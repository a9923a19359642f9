// Writing the grid stream's container. A compressed image is cut into
// blocks of PackBlockSize plain bytes; each block is deflated on its own
// (raw deflate, primed with the 32 KiB before it as its dictionary, ended
// with a sync flush on a byte boundary, the last one finished), so blocks
// deflate side by side on a few threads. In order, behind the zlib header,
// they make one ordinary zlib stream whose Adler-32 is the blocks' own
// checksums combined: any zlib reader takes it as it is.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engines/zlib/ZlibStreams.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/Cores.h"

namespace kelbox::gridstream {

namespace {

std::atomic<int> gSaveThreads{0};
constexpr int MaxSaveThreads = 64;
constexpr int AutoSaveThreads = 8;
// Deflate looks back at most this far, so this much of the block before is
// all a block's compressor needs to find the same matches as one running
// over the whole image.
constexpr size_t DictSize = 32 << 10;
// Deflate with a 32 KiB window, level 9, no preset dictionary: what zlib
// writes for the grid's level, checked against (CMF * 256 + FLG) % 31.
constexpr uint8_t ZlibHeader[2] = {0x78, 0xDA};

}  // namespace

// Room the image's bytes are copied into when they come as a buffer the
// caller keeps: filled once from the front, never moved, so the pieces of
// blocks may point into it.
struct TCopyRoom {
  std::unique_ptr<uint8_t[]> Data;
  size_t Size = 0, Used = 0;
};

// One block on its way through the compressor.
struct TPackJob final : TSaveTask {
  std::vector<TPlainPiece> Pieces;  // the block's Count bytes, in order
  size_t Count = 0;
  std::vector<uint8_t> Dict;  // the plain bytes just before the block
  bool Last = false;
  // OutCount bytes of raw deflate in OutSize bytes of room. Not a vector:
  // resizing one clears the whole room, touching every page of it, while a
  // block mostly needs a few of them.
  std::unique_ptr<uint8_t[]> Out;
  size_t OutSize = 0;
  size_t OutCount = 0;
  uLong Adler = 1;  // of the block's plain bytes
  // Seen deflated by the saving thread, Pieces let go; the saving thread's
  // own mark, never touched by the thread that deflates.
  bool Released = false;
  void Run() override;
};

namespace {

[[noreturn]] void PackFailed(const char* What) { throw ECompressionError(std::string("Grid stream: ") + What); }

// A thread's compressor, kept from block to block: reset, it is what a new
// one would be (zlib's promise for deflateReset), without allocating and
// clearing its window and tables for every block.
class TBlockDeflater {
 public:
  TBlockDeflater() = default;
  ~TBlockDeflater() {
    if (FReady) deflateEnd(&FZ);
  }
  TBlockDeflater(const TBlockDeflater&) = delete;
  TBlockDeflater& operator=(const TBlockDeflater&) = delete;
  // The compressor, as new; raises when it cannot be had.
  z_stream& Fresh() {
    if (FReady && deflateReset(&FZ) == Z_OK) return FZ;
    if (FReady) deflateEnd(&FZ);
    FReady = false;
    FZ = z_stream{};
    // Method 8, no header (raw: the stream's header and checksum are
    // written once around all blocks), memory level 8, default strategy:
    // the settings of the grid's compression stream at its maximum level.
    if (deflateInit2(&FZ, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      PackFailed("the compressor could not start");
    FReady = true;
    return FZ;
  }

 private:
  z_stream FZ{};
  bool FReady = false;
};

// Deflates one block. Its bytes depend on the dictionary, the block and
// whether it is the last, nothing else: not on how the block's bytes are
// cut into pieces, since deflate waits for more input, without flushing,
// until the last piece comes with the block's flush.
void Pack(TPackJob& Job) {
  thread_local TBlockDeflater deflater;
  z_stream& z = deflater.Fresh();
  if (!Job.Dict.empty() && deflateSetDictionary(&z, Job.Dict.data(), static_cast<uInt>(Job.Dict.size())) != Z_OK)
    PackFailed("the compressor did not take the block's dictionary");
  // Room for a block that shrinks to a quarter at most; one that shrinks
  // less gets more below. Not the whole bound up front: a sheet's image
  // packs to a few percent, and every page set aside for it is a page
  // touched once per block.
  const size_t room = Job.Count / 4 + 4096;
  if (Job.OutSize < room) {
    Job.Out = std::make_unique_for_overwrite<uint8_t[]>(room);
    Job.OutSize = room;
  }
  z.next_out = Job.Out.get();
  z.avail_out = static_cast<uInt>(Job.OutSize);
  uint32_t adler = 1;
  const size_t pieces = Job.Pieces.size();
  // One round at least: an empty last block still ends the stream.
  for (size_t i = 0; i == 0 || i < pieces; ++i) {
    const bool final = i + 1 >= pieces;
    const TPlainPiece* piece = i < pieces ? &Job.Pieces[i] : nullptr;
    z.next_in = piece ? const_cast<Bytef*>(piece->Data) : nullptr;
    z.avail_in = piece ? static_cast<uInt>(piece->Count) : 0;
    const int flush = !final ? Z_NO_FLUSH : Job.Last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      const int code = deflate(&z, flush);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) PackFailed("compressing failed");
      if (!final ? z.avail_in == 0 : Job.Last ? code == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
      if (z.avail_out > 0) PackFailed("compressing stalled");
      // Out of room: more, keeping what is there.
      const size_t used = Job.OutSize - z.avail_out;
      auto more = std::make_unique_for_overwrite<uint8_t[]>(Job.OutSize * 2);
      std::memcpy(more.get(), Job.Out.get(), used);
      Job.Out = std::move(more);
      Job.OutSize *= 2;
      z.next_out = Job.Out.get() + used;
      z.avail_out = static_cast<uInt>(Job.OutSize - used);
    }
    if (piece) adler = Adler32(adler, piece->Data, piece->Count);
  }
  Job.OutCount = Job.OutSize - z.avail_out;
  Job.Adler = adler;
}

}  // namespace

void TPackJob::Run() { Pack(*this); }

// A few threads that run the tasks handed to them (blocks to deflate, runs
// of cells to write), in the order given but side by side; the saving
// thread takes the results back in order.
class TPackPool {
 public:
  explicit TPackPool(int Threads) {
    FThreads.reserve(static_cast<size_t>(Threads));
    try {
      for (int i = 0; i < Threads; ++i) FThreads.emplace_back([this] { Run(); });
    } catch (...) {
      // Fewer threads than asked (the system had none to give): those
      // that started work; with none, Wait deflates on the caller's thread.
    }
  }
  ~TPackPool() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWork.notify_all();
    for (std::thread& t : FThreads) t.join();
  }
  TPackPool(const TPackPool&) = delete;
  TPackPool& operator=(const TPackPool&) = delete;

  void Submit(TSaveTask* Task) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      Task->FDone = false;
      Task->FAwaited = false;
      Task->FError = nullptr;
      FTodo.push_back(Task);
    }
    FWork.notify_one();
  }
  // Waits for Task to have run; a task no thread has taken yet runs here.
  // Raises what the task raised.
  void Wait(TSaveTask* Task) {
    std::unique_lock<std::mutex> lock(FMutex);
    if (auto it = std::find(FTodo.begin(), FTodo.end(), Task); it != FTodo.end()) {
      FTodo.erase(it);
      lock.unlock();
      // Done also when it raises: a save given up after it withdraws it.
      struct TMarkDone {
        TPackPool& Pool;
        TSaveTask* Task;
        ~TMarkDone() {
          std::lock_guard<std::mutex> guard(Pool.FMutex);
          Task->FDone = true;
        }
      } done{*this, Task};
      Task->Run();
      return;
    }
    Task->FAwaited = true;
    FDone.wait(lock, [Task] { return Task->FDone; });
    if (Task->FError) std::rethrow_exception(Task->FError);
  }
  // Like Wait, but a task no thread has taken yet is dropped unrun: the
  // save is given up.
  void Withdraw(TSaveTask* Task) noexcept {
    std::unique_lock<std::mutex> lock(FMutex);
    if (auto it = std::find(FTodo.begin(), FTodo.end(), Task); it != FTodo.end()) {
      FTodo.erase(it);
      Task->FDone = true;
      return;
    }
    Task->FAwaited = true;
    FDone.wait(lock, [Task] { return Task->FDone; });
  }
  bool HasThreads() const { return !FThreads.empty(); }
  // No more tasks will come: a thread that finds none left ends now, so
  // the threads end while the last ones still run instead of after them.
  // A task handed over later still runs, on the thread that waits for it.
  void Close() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FClosing = true;
    }
    FWork.notify_all();
  }
  // Whether Task has run (raising or not).
  bool Done(const TSaveTask* Task) {
    std::lock_guard<std::mutex> lock(FMutex);
    return Task->FDone;
  }
  // Waits until one of Tasks (none of them withdrawn) has run, whichever
  // thread finishes first, so a task held up on its thread does not hold
  // up the caller. Without threads (or once closed) it waits for the
  // first of them, running it here if no thread has taken it. Raises
  // what that one raised only then: a thread's failure comes out of Wait.
  void WaitAny(const std::vector<TSaveTask*>& Tasks) {
    if (Tasks.empty()) return;
    std::unique_lock<std::mutex> lock(FMutex);
    if (!HasThreads() || FClosing) {
      lock.unlock();
      Wait(Tasks.front());
      return;
    }
    auto anyDone = [&Tasks] { return std::any_of(Tasks.begin(), Tasks.end(), [](TSaveTask* t) { return t->FDone; }); };
    if (anyDone()) return;
    for (TSaveTask* t : Tasks) t->FAwaited = true;
    FDone.wait(lock, anyDone);
  }

 private:
  static void Do(TSaveTask& Task) {
    try {
      Task.Run();
    } catch (...) {
      Task.FError = std::current_exception();
    }
  }
  void Run() {
    for (;;) {
      TSaveTask* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWork.wait(lock, [this] { return FStop || FClosing || !FTodo.empty(); });
        if (FStop || FTodo.empty()) return;
        job = FTodo.front();
        FTodo.pop_front();
      }
      Do(*job);
      bool awaited = false;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        job->FDone = true;
        awaited = job->FAwaited;
      }
      // Only a task someone waits for wakes anyone: the saving thread
      // waits for one task at a time, and waking it for every other task
      // would take a core from the threads that deflate, hundreds of times
      // a save.
      if (awaited) FDone.notify_all();
    }
  }
  std::mutex FMutex;
  std::condition_variable FWork, FDone;
  std::deque<TSaveTask*> FTodo;
  bool FStop = false;
  bool FClosing = false;
  std::vector<std::thread> FThreads;  // last: they start once the rest is there
};

void CheckImageSize(int64_t Size, int64_t Limit) {
  if (Size <= Limit) return;
  throw EWriteError("Grid stream: the sheet's image reaches " + std::to_string(Size) + " bytes, more than the " +
                    std::to_string(Limit) + " bytes a grid stream can hold; save fewer cells or shorter texts");
}

void CheckSheetSize(int64_t Rows, int64_t Cols) {
  if (Rows > MaxRows)
    throw EWriteError("Grid stream: the sheet has " + std::to_string(Rows) + " rows, more than the " +
                      std::to_string(MaxRows) + " a grid stream can hold; save fewer rows");
  if (Rows * Cols > MaxPositions)
    throw EWriteError("Grid stream: the sheet has " + std::to_string(Rows * Cols) + " cells, more than the " +
                      std::to_string(MaxPositions) + " a grid stream can hold; save fewer rows or columns");
}

void SetSaveThreads(int Count) { gSaveThreads = std::clamp(Count, 0, MaxSaveThreads); }

int SaveThreads() {
  if (const int n = gSaveThreads.load(); n > 0) return n;
  return std::min(UsableCores(), AutoSaveThreads);
}

// Deflates the blocks it is given and hands their bytes on in order, the
// zlib header first and the combined checksum last. At most a few blocks
// per thread are in flight, so memory does not grow with the image.
class TImagePacker {
 public:
  using TEmit = std::function<void(const uint8_t*, size_t)>;
  using TPoolOf = std::function<TPackPool&()>;
  // PoolOf: the save's threads, started on first need; they end before
  // the packer goes.
  TImagePacker(int Threads, TEmit Emit, TPoolOf PoolOf)
      : FThreads(Threads), FEmit(std::move(Emit)), FPoolOf(std::move(PoolOf)) {}
  TImagePacker(const TImagePacker&) = delete;
  TImagePacker& operator=(const TImagePacker&) = delete;

  // Takes the next block (its Count bytes in Pieces, which it leaves
  // empty); Last: nothing follows it.
  void Add(std::vector<TPlainPiece>& Pieces, size_t Count, bool Last) {
    std::unique_ptr<TPackJob> job;
    if (FFree.empty()) {
      job = std::make_unique<TPackJob>();
    } else {
      job = std::move(FFree.back());
      FFree.pop_back();
    }
    job->Pieces.swap(Pieces);
    Pieces.clear();
    job->Count = Count;
    job->Dict = FTail;
    job->Last = Last;
    KeepTail(job->Pieces, Count);
    TPackJob* raw = job.get();
    FJobs.push_back(std::move(job));
    // A single-block image, or one saved on one thread, never starts a
    // thread.
    if (!FPool && (FThreads <= 1 || Last)) {
      Pack(*raw);
      FInline = raw;
      Drain(0);
      return;
    }
    if (!FPool) FPool = &FPoolOf();
    FPool->Submit(raw);
    Settle(2 * static_cast<size_t>(FThreads), 4 * static_cast<size_t>(FThreads));
  }
  // Once the last block was added: hands on what is left and the checksum.
  void Finish() {
    Drain(0);
    const uint8_t sum[4] = {static_cast<uint8_t>(FAdler >> 24), static_cast<uint8_t>(FAdler >> 16),
                            static_cast<uint8_t>(FAdler >> 8), static_cast<uint8_t>(FAdler)};
    FEmit(sum, 4);
  }

 private:
  void KeepTail(const std::vector<TPlainPiece>& Pieces, size_t Count) {
    if (Count >= DictSize) {
      FTail.resize(DictSize);
      size_t need = DictSize;
      for (auto it = Pieces.rbegin(); need > 0; ++it) {
        const size_t n = std::min(need, it->Count);
        need -= n;
        std::memcpy(FTail.data() + need, it->Data + it->Count - n, n);
      }
      return;
    }
    for (const TPlainPiece& p : Pieces) FTail.insert(FTail.end(), p.Data, p.Data + p.Count);
    if (FTail.size() > DictSize) FTail.erase(FTail.begin(), FTail.end() - DictSize);
  }
  // Hands on the deflated blocks at the front, then waits until at most
  // Busy blocks are still to deflate and at most Held are not handed on.
  // Only blocks still to deflate count against Busy: while the oldest one
  // is held up on its thread, the threads go on with later ones instead of
  // running dry. Held bounds the memory: a block waiting its turn keeps
  // only its deflated bytes (its plain pieces go as soon as it is done).
  void Settle(size_t Busy, size_t Held) {
    std::vector<TSaveTask*> busy;
    for (;;) {
      while (!FJobs.empty() && Deflated(*FJobs.front())) Drain(FJobs.size() - 1);
      if (FJobs.size() > Held) {
        Drain(Held);
        continue;
      }
      busy.clear();
      for (const std::unique_ptr<TPackJob>& job : FJobs)
        if (!Deflated(*job)) busy.push_back(job.get());
      if (busy.size() <= Busy) return;
      FPool->WaitAny(busy);
    }
  }
  // Whether Job is deflated; once it is, the bytes it pointed at may be
  // used again. Asked on the saving thread only, which alone changes
  // Job's Pieces and Released while it is in flight.
  bool Deflated(TPackJob& Job) {
    if (Job.Released) return true;
    if (&Job != FInline && !FPool->Done(&Job)) return false;
    Job.Released = true;
    Job.Pieces.clear();
    return true;
  }
  // Hands on the oldest blocks until at most Keep are in flight.
  void Drain(size_t Keep) {
    while (FJobs.size() > Keep) {
      TPackJob& job = *FJobs.front();
      if (&job == FInline) FInline = nullptr;
      else FPool->Wait(&job);
      if (!FStarted) {
        FEmit(ZlibHeader, 2);
        FStarted = true;
      }
      FEmit(job.Out.get(), job.OutCount);
      FAdler = adler32_combine(FAdler, job.Adler, static_cast<z_off_t>(job.Count));
      // Deflated: the bytes it pointed at may be used again.
      job.Pieces.clear();
      job.Released = false;
      FFree.push_back(std::move(FJobs.front()));
      FJobs.pop_front();
    }
  }
  const int FThreads;
  TEmit FEmit;
  TPoolOf FPoolOf;
  TPackPool* FPool = nullptr;   // once a block went to the threads
  TPackJob* FInline = nullptr;  // a job deflated on the saving thread, not yet handed on
  std::vector<uint8_t> FTail;   // the last DictSize plain bytes so far
  uLong FAdler = 1;
  bool FStarted = false;
  std::deque<std::unique_ptr<TPackJob>> FJobs;  // in flight, in order
  std::vector<std::unique_ptr<TPackJob>> FFree;
};

namespace {

// Whether the compressed bytes may go straight into Target: it must seek
// back to patch the length and cut off an unfinished save, so a memory
// stream or a regular file, standing at its end.
bool Direct(TStream* Target) {
  if (Target == nullptr) return false;
  if (dynamic_cast<TMemoryStream*>(Target) == nullptr) {
    auto* file = dynamic_cast<TFileStream*>(Target);
    struct stat st {};
    if (file == nullptr || fstat(file->Handle(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  return Target->GetPosition() == Target->GetSize();
}

}  // namespace

TImageWriter::TImageWriter(bool Compress, TStream* Target, int64_t Limit)
    : FThreads(SaveThreads()),
      FCompress(Compress),
      FTarget(Compress && Direct(Target) ? Target : nullptr),
      FLimit(Limit) {
  if (FTarget) FStart = FTarget->GetPosition();
}

TImageWriter::~TImageWriter() {
  // The threads end (dropping what they have not taken) before the blocks
  // they deflate go.
  FPool.reset();
  FPacker.reset();
  if (!FTouched || FCommitted) return;
  try {
    FTarget->SetSize(FStart);
    FTarget->SetPosition(FStart);
  } catch (...) {
    // The save's own failure is what the caller hears of.
  }
}

TPackPool& TImageWriter::Pool() {
  if (!FPool) FPool = std::make_unique<TPackPool>(FThreads);
  return *FPool;
}

void TImageWriter::Submit(TSaveTask& Task) {
  if (!Threaded()) {
    Task.Run();
    return;
  }
  Pool().Submit(&Task);
}

void TImageWriter::Wait(TSaveTask& Task) {
  if (Threaded()) Pool().Wait(&Task);
}

void TImageWriter::Withdraw(TSaveTask& Task) noexcept {
  if (FPool) FPool->Withdraw(&Task);
}

int32_t TImageWriter::Read(void*, int32_t) { throw EReadError("Grid stream: the image being written cannot be read"); }

void TImageWriter::Emit(const uint8_t* Data, size_t Count) {
  if (FTarget == nullptr) {
    FHeld.WriteBuffer(Data, static_cast<int64_t>(Count));
    return;
  }
  if (!FTouched) {
    // The length is not known yet; Commit puts it here.
    FTouched = true;
    FTarget->WriteValue<int32_t>(0);
  }
  FTarget->WriteBuffer(Data, static_cast<int64_t>(Count));
}

int32_t TImageWriter::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  CheckImageSize(FSize + Count, FLimit);
  if (!FCompress) {
    FPlain.WriteBuffer(Buffer, Count);
    FSize += Count;
    return Count;
  }
  const auto* p = static_cast<const uint8_t*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    if (FFill == PackBlockSize) Pack();
    if (!FCopy || FCopy->Used == FCopy->Size) NewCopyRoom();
    const size_t n = std::min({left, PackBlockSize - FFill, FCopy->Size - FCopy->Used});
    uint8_t* at = FCopy->Data.get() + FCopy->Used;
    std::memcpy(at, p, n);
    FCopy->Used += n;
    // Bytes written one after the other stay one piece.
    if (!FBlock.empty() && FBlock.back().Holder.get() == FCopy.get() && FBlock.back().Data + FBlock.back().Count == at)
      FBlock.back().Count += n;
    else FBlock.push_back({FCopy, at, n});
    p += n;
    left -= n;
    FFill += n;
    FSize += static_cast<int64_t>(n);
  }
  return Count;
}

void TImageWriter::WriteShared(const std::shared_ptr<const std::vector<uint8_t>>& Bytes, size_t Offset, size_t Count) {
  if (Count == 0) return;
  if (!Bytes || Offset > Bytes->size() || Count > Bytes->size() - Offset)
    throw EWriteError("Grid stream: the bytes to write lie outside their buffer");
  CheckImageSize(FSize + static_cast<int64_t>(Count), FLimit);
  const uint8_t* p = Bytes->data() + Offset;
  if (!FCompress) {
    FPlain.WriteBuffer(p, static_cast<int64_t>(Count));
    FSize += static_cast<int64_t>(Count);
    return;
  }
  size_t left = Count;
  while (left > 0) {
    if (FFill == PackBlockSize) Pack();
    const size_t n = std::min(left, PackBlockSize - FFill);
    if (!FBlock.empty() && FBlock.back().Holder.get() == Bytes.get() && FBlock.back().Data + FBlock.back().Count == p)
      FBlock.back().Count += n;
    else FBlock.push_back({Bytes, p, n});
    p += n;
    left -= n;
    FFill += n;
    FSize += static_cast<int64_t>(n);
  }
}

void TImageWriter::Pack() {
  // A full block goes on only once more bytes come, so the last block is
  // never an empty one.
  if (!FPacker)
    FPacker = std::make_unique<TImagePacker>(
        FThreads, [this](const uint8_t* d, size_t n) { Emit(d, n); }, [this]() -> TPackPool& { return Pool(); });
  FPacker->Add(FBlock, FFill, false);
  FFill = 0;
}

void TImageWriter::NewCopyRoom() {
  // A room no block points into any more (only the list holds it) is used
  // again: its pages are there already. The full one let go first may be
  // it, so that a save on one thread copies into one room only.
  FCopy.reset();
  for (const std::shared_ptr<TCopyRoom>& room : FCopies)
    if (room.use_count() == 1) {
      room->Used = 0;
      FCopy = room;
      return;
    }
  auto room = std::make_shared<TCopyRoom>();
  room->Data = std::make_unique_for_overwrite<uint8_t[]>(PackBlockSize);
  room->Size = PackBlockSize;
  FCopies.push_back(room);
  FCopy = std::move(room);
}

int64_t TImageWriter::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Origin == soBeginning ? Offset - FSize : Offset) == 0) return FSize;
  throw EWriteError("Grid stream: the image is written in order");
}

void TImageWriter::Commit(TStream* Stream) {
  if (!FCompress) {
    Stream->WriteBuffer(FPlain.Memory(), FPlain.GetSize());
    Stream->WriteBuffer(PlainTrailer, 7);
    return;
  }
  if (!FPacker)
    FPacker = std::make_unique<TImagePacker>(
        1, [this](const uint8_t* d, size_t n) { Emit(d, n); }, [this]() -> TPackPool& { return Pool(); });
  FPacker->Add(FBlock, FFill, true);
  FFill = 0;
  if (FPool) FPool->Close();
  FPacker->Finish();
  FPacker.reset();
  if (FTarget) {
    const int64_t end = FTarget->GetPosition();
    FTarget->SetPosition(FStart);
    FTarget->WriteValue<int32_t>(static_cast<int32_t>(FSize));
    FTarget->SetPosition(end);
  } else {
    Stream->WriteValue<int32_t>(static_cast<int32_t>(FSize));
    Stream->WriteBuffer(FHeld.Memory(), FHeld.GetSize());
  }
  (FTarget ? FTarget : Stream)->WriteBuffer(PackedTrailer, 7);
  FCommitted = true;
}

}  // namespace kelbox::gridstream

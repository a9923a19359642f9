// Saving a whole file so that a reader, a crash or a power cut finds either
// the old file or the complete new one, never a torn one (a file that must
// be written in place has its old content in a copy beside it meanwhile),
// and so that the saved file keeps what the old one had: its permissions,
// its owner and the links that lead to it.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Writes the file's whole content into the stream it is given (positioned at
// 0 on an empty file; it may seek and read back what it wrote).
using TSaveWriter = std::function<void(TStream& Stream)>;

// Saves FileName as Writer writes it.
//
// Symbolic links are followed to the file they finally name (a dangling one
// to the file it would name), and that file is replaced: the content goes to
// a fresh temporary file in the same directory (".NAME.kelbox-tmp-XXXXXX"),
// which takes the old file's mode, owner and group; it is flushed to the
// device and renamed over the file, and the directory is flushed so the
// rename lasts. A new file gets the mode an ordinary create gives.
//
// A file the process may write but cannot give its owner and group to a new
// file (another user's file open to all, in a shared or a sticky directory)
// is written in place instead, so that it stays that user's: its old content
// is first copied beside it (".NAME.kelbox-bak-XXXXXX") and flushed, a
// failure puts the old content back from the copy, and the copy goes once
// the new content is flushed. A file the process may not write keeps being
// replaced, with the owner the process can give. A file with more than one
// hard link is written in place the same way, so that every name of it
// holds the new content.
//
// Temporary files and copies that killed saves of the same file left
// behind (ours, older than this save and no longer in use) are removed on
// the way: the temporary files first, the copies once this save is done.
//
// An existing target that is no regular file (a device, a pipe) cannot be
// replaced, so it is written in place, as a plain file stream would.
//
// On failure the target is as it was and no temporary file remains. An
// exception of the writer passes through unchanged; a failure of the system
// raises EFCreateError (the file cannot be made there) or EWriteError (it
// cannot be written, flushed or put in place) with a message naming the file
// and the system's cause, e.g.
//   Cannot save "/home/a/sheet.kld": No space left on device
KELBOX_API void AtomicSaveToFile(const String& FileName, const TSaveWriter& Writer);

// A save whose content comes in over many calls (a printed document, page
// by page), made as AtomicSaveToFile makes one. Making it prepares the file
// (EFCreateError as above); Stream takes the content; Commit puts it in
// place (EWriteError as above, also for any write that failed before). A
// save dropped without Commit, or whose Commit failed, leaves the target as
// it was.
class KELBOX_API TAtomicSave {
 public:
  explicit TAtomicSave(const String& FileName);
  ~TAtomicSave();
  TAtomicSave(const TAtomicSave&) = delete;
  TAtomicSave& operator=(const TAtomicSave&) = delete;
  // The content's stream, until Commit.
  TStream& Stream();
  void Commit();

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The steps of a save that tests can make fail as the system would, since
// most failures (a full disk, a refused directory when running as root, a
// failing flush) cannot be brought about on demand.
enum class TSaveStep { Create, Write, Sync, Rename, SyncDirectory };

// Makes Step fail with Errno in every later save until it is set to 0.
KELBOX_API void SetAtomicSaveFault(TSaveStep Step, int Errno);

// Calls Probe in every later save once its first bytes are written, until
// it is set empty, so that a test can stop or kill a save midway. Set it
// while no save runs.
KELBOX_API void SetAtomicSaveProbe(std::function<void()> Probe);

}  // namespace kelbox

// A private working directory for a job that writes several files on its
// way to one result (a workbook assembled from parts): made in the system's
// temporary directory ($TMPDIR, else /tmp) as "PREFIX-XXXXXX", readable by its owner only, held
// locked while the job runs and removed with everything in it when the job
// ends. A process that is killed cannot remove its directory, but its lock
// goes with it: making the next directory with the same prefix removes the
// ones of ours that nobody holds and that are older than it.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TScratchDir {
 public:
  // Raises EFCreateError with the system's cause when it cannot be made.
  explicit TScratchDir(const std::string& Prefix);
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // The directory, and a file in it (in the file system's encoding).
  const std::string& Path() const { return FPath; }
  std::string FilePath(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
  int FHandle = -1;  // the directory, open and locked while it is ours
};

}  // namespace kelbox

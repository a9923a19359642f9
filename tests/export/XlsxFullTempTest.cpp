// An export whose temporary folder is full says so, and the workbook it
// was to write stays as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/ChildProcess.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

namespace fs = std::filesystem;

// The export's temporary folder is a tiny file system filled to the brim, while the target lies in
// a sibling folder outside it, so only the temporary files run out of room.
TEST(XlsxFullTemp, AFullTemporaryFolderIsNamedInTheExportsMessage) {
  char tmpl[] = "/tmp/kelbox-fulltemp-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  fs::create_directory(dir / "temp");
  fs::create_directory(dir / "out");
  const std::string target = (dir / "out" / "sheet.xlsx").string();
  TKelGrid g;
  FormattedSheet(g);
  // The lambda returns an empty string for a pass and otherwise the reason for the failure.
  EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
    const std::string temp = (dir / "temp").string();
    // A failed mount must end the child here: the filler loop stops only when a write fails, and
    // would otherwise fill the disk that holds /tmp.
    if (std::string why = MountSmallTmpfs(temp, 64 << 10); !why.empty()) return why;
    ::setenv("TMPDIR", temp.c_str(), 1);
    {
      std::ofstream filler(dir / "temp" / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      // Flushing each block hands it to the file system at once, so a full one ends the loop.
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    if (g.ExportToExcel(Utf8ToString(target))) return "the export said it worked";
    const std::string said = StringToUtf8(g.GetExportError());
    std::string fault;
    // The message must hold the wording, the folder's path and the system's text for ENOSPC;
    // lacking one is a fault.
    if (said.find("temporary folder") == std::string::npos || said.find(temp) == std::string::npos ||
        said.find(std::strerror(ENOSPC)) == std::string::npos)
      fault += "said \"" + said + "\"; ";
    if (fs::exists(target)) fault += "a workbook was written; ";
    return fault;
  }));
  fs::remove_all(dir);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

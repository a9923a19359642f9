// Every file a user makes of a sheet (the grid file, the workbook, the PDF
// and the pictures) is saved alike: a full disk is reported and keeps the old
// file, another user's file open to all stays theirs, a file with a second
// hard link keeps it, and what a save killed midway leaves beside the file
// the next save removes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "grid/core/KelGrid.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "tests/common/ChildProcess.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

namespace fs = std::filesystem;

std::string Bytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& Path, const std::string& Content) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Content;
}

std::set<std::string> Entries(const fs::path& Dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir)) names.insert(e.path().filename().string());
  return names;
}

template <class F>
std::string Reported(F Make) {
  try {
    Make();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "";
}

// One kind of output: how the user makes it of a grid ("" when it worked,
// else the failure reported), whether a file holds a whole one, and the
// room a full disk still has for it (so that the disk fills while its
// body is written rather than at its first byte).
struct TOutput {
  const char* Name;
  const char* File;
  std::function<std::string(TKelGrid&, const String&)> Make;
  std::function<bool(TKelGrid&, const std::string&)> Whole;
  size_t Room = 0;
};

bool Framed(const std::string& Bytes, const std::string& Start, const std::string& End) {
  return Bytes.size() >= Start.size() + End.size() && Bytes.compare(0, Start.size(), Start) == 0 &&
         Bytes.find(End, Bytes.size() - End.size() - 2) != std::string::npos;
}

const TOutput kOutputs[] = {
    {"grid file", "sheet.kld", [](TKelGrid& G, const String& Path) { return Reported([&] { G.SaveToFile(Path); }); },
     // A save gives the same bytes each time.
     [](TKelGrid& G, const std::string& Path) {
       TMemoryStream whole;
       G.SaveToStream(&whole);
       return Bytes(Path) ==
              std::string(reinterpret_cast<const char*>(whole.Memory()), static_cast<size_t>(whole.GetSize()));
     }},
    {"workbook", "sheet.xlsx",
     [](TKelGrid& G, const String& Path) { return G.ExportToExcel(Path) ? "" : StringToUtf8(G.GetExportError()); },
     // A zip ends with its central directory's end record, 22 bytes and no
     // comment.
     [](TKelGrid&, const std::string& Path) {
       const std::string b = Bytes(Path);
       return b.rfind("PK\x03\x04", 0) == 0 && b.size() > 22 && b.compare(b.size() - 22, 4, "PK\x05\x06") == 0;
     }},
    {"PDF", "sheet.pdf",
     [](TKelGrid& G, const String& Path) {
       TKelPrint print(nullptr);
       print.SetKelGrid(&G);
       print.SetShowProgress(false);
       Printer()->SetOutputFileName(Path);
       print.PrintReport();
       print.SetKelGrid(nullptr);
       return StringToUtf8(print.GetJobError());
     },
     [](TKelGrid&, const std::string& Path) { return Framed(Bytes(Path), "%PDF-", "%%EOF"); }},
    {"picture", "sheet.png", [](TKelGrid& G, const String& Path) { return Reported([&] { G.SaveToImageFile(Path); }); },
     [](TKelGrid&, const std::string& Path) {
       return Framed(Bytes(Path), "\x89PNG\r\n\x1a\n", "IEND\xAE\x42\x60\x82");
     }},
    {"GIF picture", "sheet.gif",
     // A taller sheet, whose picture's pixels need more than the page the
     // disk has left after the picture's header.
     [](TKelGrid&, const String& Path) {
       TKelGrid tall;
       FormattedSheet(tall);
       tall.SetRows(60);
       return Reported([&] { tall.SaveToImageFile(Path); });
     },
     // A GIF ends with its trailer byte.
     [](TKelGrid&, const std::string& Path) { return Framed(Bytes(Path), "GIF8", ";"); }, 4096},
};

class OutputSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbox-outputs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    // No system printer: a PDF whatever the machine has.
    delete SetPrinter(new TPrinter(tpkNone));
    FormattedSheet(Grid);
  }
  void TearDown() override {
    delete SetPrinter(nullptr);
    fs::remove_all(Dir);
  }
  std::string At(const TOutput& Output) const { return (Dir / Output.File).string(); }
  // What stands at the target before the save: a workbook is exported into
  // when it exists, so the one there must be a workbook; any bytes do for
  // the others.
  std::string Old(const TOutput& Output, std::string Plain) {
    if (std::string(Output.File).ends_with(".xlsx")) {
      if (BlankWorkbook.empty()) {
        const fs::path blank = Dir / "blank.xlsx";
        TKelGrid empty;
        EXPECT_TRUE(empty.ExportToExcel(Utf8ToString(blank.string()))) << StringToUtf8(empty.GetExportError());
        BlankWorkbook = Bytes(blank.string());
        fs::remove(blank);
      }
      return BlankWorkbook;
    }
    return Plain;
  }
  fs::path Dir;
  std::string BlankWorkbook;
  TKelGrid Grid;
};

TEST_F(OutputSafety, AFullDiskIsReportedAndKeepsTheOldFile) {
  for (const TOutput& out : kOutputs) {
    SCOPED_TRACE(out.Name);
    const std::string path = At(out);
    const std::string old = Old(out, std::string(3000, 'o'));
    EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
      if (std::string why = MountSmallTmpfs(Dir, 256 << 10); !why.empty()) return why;
      Put(path, old);
      // Every block of the file system taken, but the output's room.
      Put((Dir / "room").string(), std::string(out.Room, 'r'));
      {
        std::ofstream filler(Dir / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
      }
      fs::remove(Dir / "room");
      const std::string reported = out.Make(Grid, Utf8ToString(path));
      std::string fault;
      if (reported.find(path) == std::string::npos || reported.find(std::strerror(ENOSPC)) == std::string::npos)
        fault += "reported \"" + reported + "\"; ";
      if (Bytes(path) != old) fault += "the old file was changed; ";
      if (Entries(Dir) != std::set<std::string>{out.File, "filler"}) fault += "files were left beside it; ";
      return fault;
    }));
  }
}

TEST_F(OutputSafety, AnotherUsersFileOpenToAllStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(::chmod(Dir.c_str(), 01777), 0);
  for (const TOutput& out : kOutputs) {
    SCOPED_TRACE(out.Name);
    const std::string path = At(out);
    Put(path, Old(out, "old"));
    ASSERT_EQ(::chown(path.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
      if (std::string why = BecomeNobody(); !why.empty()) return why;
      return out.Make(Grid, Utf8ToString(path));
    }));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1234u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_TRUE(out.Whole(Grid, path));
    EXPECT_EQ(Entries(Dir), std::set<std::string>{out.File});
    fs::remove(path);
  }
}

TEST_F(OutputSafety, WhatASaveKilledMidwayLeavesTheNextSaveRemoves) {
  for (const TOutput& out : kOutputs) {
    SCOPED_TRACE(out.Name);
    const std::string path = At(out);
    const std::string old = Old(out, "old");
    Put(path, old);
    ASSERT_EQ(KilledMidSave([&] { return out.Make(Grid, Utf8ToString(path)); }), "");
    EXPECT_EQ(Bytes(path), old);
    EXPECT_EQ(Entries(Dir).size(), 2u) << "the killed save left nothing beside the file";
    EXPECT_EQ(out.Make(Grid, Utf8ToString(path)), "");
    EXPECT_TRUE(out.Whole(Grid, path));
    EXPECT_EQ(Entries(Dir), std::set<std::string>{out.File});
    fs::remove(path);
  }
}

TEST_F(OutputSafety, AFileWithASecondHardLinkIsSavedUnderBothNames) {
  for (const TOutput& out : kOutputs) {
    SCOPED_TRACE(out.Name);
    const std::string path = At(out), other = (Dir / ("other-name-of-" + std::string(out.File))).string();
    Put(path, Old(out, "old"));
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(out.Make(Grid, Utf8ToString(path)), "");
    EXPECT_TRUE(out.Whole(Grid, path));
    EXPECT_EQ(Bytes(other), Bytes(path));
    EXPECT_EQ(Entries(Dir), (std::set<std::string>{out.File, fs::path(other).filename().string()}));
    fs::remove(path);
    fs::remove(other);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

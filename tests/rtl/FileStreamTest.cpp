/*
 * Exercises TFileStream on real files: creating, reading, patching in place, and the exceptions
 * and error codes of failed calls. Each test works in a scratch directory that the fixture makes
 * before it and deletes after it. Streams that write sit in inner blocks, so they are closed
 * before the file is opened again or its bytes are compared.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Streams.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("kelbox-fs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  String Name(const char* leaf) const { return Utf8ToString((dir / leaf).string()); }
  std::string Contents(const char* leaf) const {
    // Reads with the standard library, so a fault in TFileStream cannot hide itself in the
    // comparison.
    std::ifstream in(dir / leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir;
};

TEST_F(FileStreamTest, CreateWriteThenReadBack) {
  {
    TFileStream f(Name("a.bin"), fmCreate);
    f.WriteValue<int32_t>(0x11223344);
    f.WriteBuffer("xyz", 3);
    EXPECT_EQ(f.GetSize(), 7);
  }
  // The integer is stored low byte first. The explicit length makes the comparison cover exactly 7
  // bytes.
  EXPECT_EQ(Contents("a.bin"), std::string("\x44\x33\x22\x11xyz", 7));
  TFileStream r(Name("a.bin"), fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(r.ReadValue<int32_t>(), 0x11223344);
  char buf[8] = {};
  EXPECT_EQ(r.Read(buf, 8), 3);  // only what is there
  EXPECT_EQ(std::string(buf), "xyz");
  // Write reports failure by its count, whereas WriteBuffer raises.
  EXPECT_EQ(r.Write("q", 1), 0);  // opened for reading only
}

TEST_F(FileStreamTest, ReadWriteModeKeepsContentsAndPatchesInPlace) {
  { TFileStream f(Name("b.bin"), fmCreate); f.WriteBuffer("hello", 5); }
  {
    TFileStream f(Name("b.bin"), fmOpenReadWrite);
    EXPECT_EQ(f.GetSize(), 5);
    f.Seek(1, soBeginning);
    f.WriteBuffer("EL", 2);
    // "EL" left the position at 3, so without this seek the "!" would overwrite the second l.
    f.Seek(0, soEnd);
    f.WriteBuffer("!", 1);
    f.SetPosition(0);
    char buf[6] = {};
    f.ReadBuffer(buf, 6);
    EXPECT_EQ(std::string(buf, 6), "hELlo!");
  }
  EXPECT_EQ(Contents("b.bin"), "hELlo!");
}

TEST_F(FileStreamTest, OpeningAMissingFileRaisesEFOpenError) {
  try {
    TFileStream f(Name("missing.bin"), fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(u"missing.bin"), String::npos);
  }
  // The parent directory does not exist, and creating a file does not create it.
  EXPECT_THROW(TFileStream(Name("no/such/dir.bin"), fmCreate), EFCreateError);
}

TEST_F(FileStreamTest, ReadingPastTheEndOfATruncatedFileRaisesEReadError) {
  { TFileStream f(Name("c.bin"), fmCreate); f.WriteValue<uint16_t>(7); }
  TFileStream f(Name("c.bin"), fmOpenRead);
  // Four bytes are asked for and two are there; a partial value is an error.
  EXPECT_THROW(f.ReadValue<uint32_t>(), EReadError);
  // Rewinds explicitly, so the next read does not depend on where the failed one stopped.
  f.SetPosition(0);
  EXPECT_EQ(f.ReadValue<uint16_t>(), 7);
  EXPECT_THROW(f.ReadValue<uint8_t>(), EReadError);
}

TEST_F(FileStreamTest, AFailedWriteNamesTheFileAndTheSystemsCause) {
  // On Linux this device opens normally and fails each write with ENOSPC.
  TFileStream full(u"/dev/full", fmOpenWrite);
  try {
    full.WriteBuffer("abc", 3);
    FAIL() << "a write to a full device succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Cannot write file \"/dev/full\". No space left on device");
  }
  EXPECT_EQ(full.WriteError(), ENOSPC);
  // A write to a file opened for reading says why it failed, too.
  { TFileStream f(Name("r.bin"), fmCreate); }
  TFileStream r(Name("r.bin"), fmOpenRead);
  // Opening alone records no error; the code appears with the failed write.
  EXPECT_EQ(r.WriteError(), 0);
  EXPECT_THROW(r.WriteBuffer("q", 1), EWriteError);
  EXPECT_EQ(r.WriteError(), EBADF);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

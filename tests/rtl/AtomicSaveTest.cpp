// Whole-file saves: what they keep of the old file, where links lead them,
// and that every way of failing leaves the old file and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/ChildProcess.h"

using namespace kelbox;
using namespace kelbox::test;
namespace fs = std::filesystem;

namespace {
namespace KELBOX_UNITY_ID {

class AtomicSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbox-save-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (int s = 0; s <= static_cast<int>(TSaveStep::SyncDirectory); ++s) SetAtomicSaveFault(TSaveStep(s), 0);
    // Directories a test made read-only must be writable to be removed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.symlink_status().type() == fs::file_type::directory)
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  std::string At(const std::string& leaf) const { return (dir / leaf).string(); }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }
  // Every name in the directory, hidden ones too.
  std::set<std::string> Entries(const fs::path& d) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.insert(e.path().filename().string());
    return names;
  }
  static void Save(const std::string& path, const std::string& bytes) {
    AtomicSaveToFile(Utf8ToString(path),
                     [&](TStream& s) { s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); });
  }
  fs::path dir;
};

// What a save raised, as its class and message.
struct Raised {
  std::string kind;
  std::string message;
};

Raised SaveRaising(const std::string& path, const TSaveWriter& writer) {
  try {
    AtomicSaveToFile(Utf8ToString(path), writer);
  } catch (const EFCreateError& e) {
    return {"EFCreateError", StringToUtf8(e.Message())};
  } catch (const EWriteError& e) {
    return {"EWriteError", StringToUtf8(e.Message())};
  } catch (const Exception& e) {
    return {"Exception", StringToUtf8(e.Message())};
  }
  return {"nothing", ""};
}

TSaveWriter Bytes(const std::string& bytes) {
  return [bytes](TStream& s) { s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); };
}

TEST_F(AtomicSaveTest, ReplacingAFileKeepsItsModeAndOwner) {
  const bool root = ::geteuid() == 0;
  for (mode_t mode : {0600, 0640, 0751, 02770}) {
    SCOPED_TRACE(mode);
    const std::string path = At("sheet.kld");
    Put(path, "old content that is longer");
    // Root may give the file away; a save by root must give it back.
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const ino_t before = Stat(path).st_ino;
    Save(path, "new");
    EXPECT_EQ(Get(path), "new");
    const struct stat st = Stat(path);
    EXPECT_EQ(st.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(st.st_uid, 1234u);
      EXPECT_EQ(st.st_gid, 5678u);
    }
    EXPECT_NE(st.st_ino, before);  // a new file, renamed in whole
    EXPECT_EQ(Entries(dir), std::set<std::string>{"sheet.kld"});
  }
}

TEST_F(AtomicSaveTest, ANewFileGetsTheModeAnOrdinaryCreateGives) {
  const mode_t old = ::umask(027);
  Save(At("new.txt"), "text");
  ::umask(old);
  EXPECT_EQ(Get(At("new.txt")), "text");
  EXPECT_EQ(Stat(At("new.txt")).st_mode & 07777, 0640u);
  // A relative name saves into the working directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  Save("plain.txt", "here");
  fs::current_path(cwd);
  EXPECT_EQ(Get(At("plain.txt")), "here");
  // A name as long as the system allows leaves room for no suffix.
  const std::string longest(NAME_MAX, 'n');
  Save(At(longest), "long");
  Save(At(longest), "longer");
  EXPECT_EQ(Get(At(longest)), "longer");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"new.txt", "plain.txt", longest}));
}

TEST_F(AtomicSaveTest, SavingThroughLinksWritesTheFileTheyNameAndKeepsTheLinks) {
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "links");
  const std::string target = At("real/data.ini");
  Put(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // A chain: links/second -> links/first -> ../real/data.ini (relative to the link).
  fs::create_symlink("../real/data.ini", dir / "links/first");
  fs::create_symlink(dir / "links/first", dir / "links/second");
  Save(At("links/second"), "through the chain");
  EXPECT_EQ(Get(target), "through the chain");
  EXPECT_EQ(Stat(target).st_mode & 07777, 0600u);
  EXPECT_TRUE(fs::is_symlink(dir / "links/first"));
  EXPECT_TRUE(fs::is_symlink(dir / "links/second"));
  EXPECT_EQ(fs::read_symlink(dir / "links/first"), "../real/data.ini");
  // The temporary file was made beside the target, and is gone.
  EXPECT_EQ(Entries(dir / "real"), std::set<std::string>{"data.ini"});
  EXPECT_EQ(Entries(dir / "links"), (std::set<std::string>{"first", "second"}));

  // A dangling link saves to the file it names.
  fs::create_symlink("../real/later.ini", dir / "links/dangling");
  Save(At("links/dangling"), "made");
  EXPECT_EQ(Get(At("real/later.ini")), "made");
  EXPECT_TRUE(fs::is_symlink(dir / "links/dangling"));

  // A loop of links is refused, naming the file.
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  const Raised r = SaveRaising(At("loop-a"), Bytes("x"));
  EXPECT_EQ(r.kind, "EFCreateError");
  EXPECT_NE(r.message.find("loop-a"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find(std::strerror(ELOOP)), std::string::npos) << r.message;
}

TEST_F(AtomicSaveTest, AFileWithASecondHardLinkIsSavedUnderBothNames) {
  const std::string path = At("book.kld"), other = At("copy-of-book.kld");
  Put(path, "old content");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  const ino_t inode = Stat(path).st_ino;
  Save(path, "new content");
  EXPECT_EQ(Get(path), "new content");
  EXPECT_EQ(Get(other), "new content");
  EXPECT_EQ(Stat(path).st_ino, inode);
  EXPECT_EQ(Stat(path).st_nlink, 2u);
  EXPECT_EQ(Stat(path).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"book.kld", "copy-of-book.kld"}));

  // A failed save gives both names their old content back.
  EXPECT_THROW(AtomicSaveToFile(Utf8ToString(other),
                                [](TStream& s) {
                                  s.WriteBuffer("half", 4);
                                  throw std::runtime_error("writer gave up");
                                }),
               std::runtime_error);
  EXPECT_EQ(Get(path), "new content");
  EXPECT_EQ(Get(other), "new content");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"book.kld", "copy-of-book.kld"}));
}

TEST_F(AtomicSaveTest, AWriterThatFailsHalfwayLeavesTheOldFileAndNoTemporary) {
  const std::string path = At("keep.bin");
  Put(path, "precious");
  struct Halfway : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  auto halfway = [](TStream& s) {
    s.WriteBuffer("partial", 7);
    throw Halfway("stopped");
  };
  EXPECT_THROW(AtomicSaveToFile(Utf8ToString(path), halfway), Halfway);
  EXPECT_EQ(Get(path), "precious");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"keep.bin"});
  // No file is made where there was none.
  EXPECT_THROW(AtomicSaveToFile(Utf8ToString(At("none.bin")), halfway), Halfway);
  EXPECT_EQ(Entries(dir), std::set<std::string>{"keep.bin"});
}

TEST_F(AtomicSaveTest, FailuresOfTheSystemLeaveTheOldFileAndNameFileAndCause) {
  struct Case {
    TSaveStep step;
    int error;
    const char* kind;
    bool replaced;  // the failure comes after the rename
  };
  const Case cases[] = {
      {TSaveStep::Create, EACCES, "EFCreateError", false}, {TSaveStep::Create, ENOSPC, "EFCreateError", false},
      {TSaveStep::Write, ENOSPC, "EWriteError", false},    {TSaveStep::Sync, EIO, "EWriteError", false},
      {TSaveStep::Rename, EXDEV, "EWriteError", false},    {TSaveStep::SyncDirectory, EIO, "EWriteError", true},
  };
  const std::string path = At("book.kld");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::strerror(c.error));
    Put(path, "old");
    SetAtomicSaveFault(c.step, c.error);
    const Raised r = SaveRaising(path, Bytes("new"));
    SetAtomicSaveFault(c.step, 0);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.message, "Cannot save \"" + path + "\": " + std::strerror(c.error));
    EXPECT_EQ(Get(path), c.replaced ? "new" : "old");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"book.kld"});
  }

  // A writer that drops a failed write does not hide it.
  Put(path, "old");
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  const Raised r = SaveRaising(path, [](TStream& s) {
    try {
      s.WriteBuffer("abc", 3);
    } catch (const EWriteError&) {}
    EXPECT_EQ(s.Write("def", 3), 0);
  });
  EXPECT_EQ(r.kind, "EWriteError");
  EXPECT_NE(r.message.find(std::strerror(ENOSPC)), std::string::npos) << r.message;
  EXPECT_EQ(Get(path), "old");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"book.kld"});
}

TEST_F(AtomicSaveTest, TargetsThatAreNoFiles) {
  // A directory is refused and stays as it was.
  fs::create_directories(dir / "folder/inner");
  Raised r = SaveRaising(At("folder"), Bytes("x"));
  EXPECT_EQ(r.kind, "EFCreateError");
  EXPECT_NE(r.message.find(std::strerror(EISDIR)), std::string::npos) << r.message;
  EXPECT_TRUE(fs::is_directory(dir / "folder/inner"));
  r = SaveRaising(At("missing/dir/file"), Bytes("x"));
  EXPECT_EQ(r.kind, "EFCreateError");
  EXPECT_NE(r.message.find(std::strerror(ENOENT)), std::string::npos) << r.message;

  // A pipe gets the bytes and stays a pipe.
  const std::string fifo = At("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Save(fifo, "piped");
  char buf[16] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  ::close(reader);
  EXPECT_EQ(std::string(buf), "piped");
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));

  // A device that is full: written in place, never replaced. Root makes its
  // own node of it here, so that a fault could not replace the system's.
  std::string full = "/dev/full";
  if (::geteuid() == 0 && ::mknod(At("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) full = At("full");
  r = SaveRaising(full, Bytes("no room"));
  EXPECT_EQ(r.kind, "EWriteError");
  EXPECT_EQ(r.message, "Cannot save \"" + full + "\": " + std::strerror(ENOSPC));
  EXPECT_TRUE(S_ISCHR(Stat(full).st_mode));
}

TEST_F(AtomicSaveTest, TemporaryFilesOfKilledSavesOfThatFileAreRemoved) {
  const std::string path = At("sheet.kld");
  Put(path, "old");
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  auto leave = [&](const std::string& name) {
    Put(At(name), "left over");
    EXPECT_EQ(::utimensat(AT_FDCWD, At(name).c_str(), hourAgo, 0), 0);
  };
  leave(".sheet.kld.kelbox-tmp-Ab12Yz");  // a killed save: removed
  leave(".sheet.kld.kelbox-tmp-Zz99aa");  // another one: removed
  leave(".sheet.kld.kelbox-tmp-Ab12Y");   // not the pattern
  leave(".sheet.kld.kelbox-tmp-Ab1-Yz");  // not the pattern
  leave(".other.kld.kelbox-tmp-Ab12Yz");  // another file's
  leave(".sheet.kld.kelbox-tmp-Busy00");  // a save still running holds it
  const int busy = ::open(At(".sheet.kld.kelbox-tmp-Busy00").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  Put(At(".sheet.kld.kelbox-tmp-Fresh0"), "");  // newer than the save: kept
  std::set<std::string> kept = {"sheet.kld", ".sheet.kld.kelbox-tmp-Ab12Y", ".sheet.kld.kelbox-tmp-Ab1-Yz",
                                ".other.kld.kelbox-tmp-Ab12Yz", ".sheet.kld.kelbox-tmp-Busy00"};
  if (::geteuid() == 0) {
    leave(".sheet.kld.kelbox-tmp-Theirs");  // another user's
    ASSERT_EQ(::chown(At(".sheet.kld.kelbox-tmp-Theirs").c_str(), 1234, 1234), 0);
    kept.insert(".sheet.kld.kelbox-tmp-Theirs");
  }
  // Written into the future, so it is younger than the save.
  const timespec later[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, At(".sheet.kld.kelbox-tmp-Fresh0").c_str(), later, 0), 0);
  kept.insert(".sheet.kld.kelbox-tmp-Fresh0");
  Save(path, "new");
  ::close(busy);
  EXPECT_EQ(Get(path), "new");
  EXPECT_EQ(Entries(dir), kept);
}

TEST_F(AtomicSaveTest, AFullFileSystemReportsNoSpaceAndKeepsTheOldFile) {
  const std::string path = At("big.kld");
  EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
    // A small file system of our own, seen only by this process.
    if (std::string why = MountSmallTmpfs(dir, 64 << 10); !why.empty()) return why;
    Put(path, std::string(1000, 'o'));
    const Raised r = SaveRaising(path, Bytes(std::string(1 << 20, 'n')));
    std::string fault;
    if (r.kind != "EWriteError" || r.message != "Cannot save \"" + path + "\": " + std::strerror(ENOSPC))
      fault += "raised " + r.kind + ": " + r.message + "; ";
    if (Get(path) != std::string(1000, 'o')) fault += "old content lost; ";
    if (Entries(dir) != std::set<std::string>{"big.kld"}) fault += "temporary file left; ";
    return fault;
  }));
}

TEST_F(AtomicSaveTest, ADirectoryThatIsNotWritableReportsPermissionDenied) {
  const std::string path = At("ro/sheet.kld");
  fs::create_directories(dir / "ro");
  Put(path, "old");
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
    if (std::string why = BecomeNobody(); !why.empty()) return why;
    const Raised r = SaveRaising(path, Bytes("new"));
    std::string fault;
    if (r.kind != "EFCreateError" || r.message != "Cannot save \"" + path + "\": " + std::strerror(EACCES))
      fault += "raised " + r.kind + ": " + r.message + "; ";
    if (Get(path) != "old") fault += "old content lost; ";
    return fault;
  }));
}

// A user who may write another user's file (mode 0666) saves it in place,
// so that it stays that user's with its mode and its links, in a sticky
// directory (where it could not be replaced) and a plain one alike; a
// failure gives it its old content back, and a file the user may not write
// is refused.
TEST_F(AtomicSaveTest, AnotherUsersFileOpenToAllIsWrittenInPlaceAndStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  for (const mode_t dirMode : {01777, 0777}) {
    SCOPED_TRACE(dirMode == 01777 ? "sticky directory" : "plain directory");
    const fs::path d = dir / (dirMode == 01777 ? "sticky" : "plain");
    fs::create_directory(d);
    ASSERT_EQ(::chmod(d.c_str(), dirMode), 0);
    const std::string path = (d / "sheet.kld").string(), link = (d / "link.kld").string();
    Put(path, "old content");
    ASSERT_EQ(::chown(path.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    const std::string closed = (d / "closed.kld").string();
    Put(closed, "not yours");
    ASSERT_EQ(::chown(closed.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0644), 0);
    const ino_t inode = Stat(path).st_ino;
    const std::set<std::string> names = {"sheet.kld", "link.kld", "closed.kld"};
    EXPECT_CHILD_PASSES(InChild([&]() -> std::string {
      if (std::string why = BecomeNobody(); !why.empty()) return why;
      std::string fault;
      Save(path, "new content, longer than the old");
      const struct stat st = Stat(path);
      if (Get(link) != "new content, longer than the old") fault += "not saved through the link; ";
      if (st.st_uid != 1234 || st.st_gid != 1234) fault += "owner changed; ";
      if ((st.st_mode & 07777) != 0666) fault += "mode changed; ";
      if (st.st_ino != inode) fault += "replaced, not written in place; ";
      if (Entries(d) != names) fault += "files left beside it; ";

      SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
      Raised r = SaveRaising(path, Bytes("a third content"));
      SetAtomicSaveFault(TSaveStep::Write, 0);
      if (r.kind != "EWriteError" || r.message != "Cannot save \"" + path + "\": " + std::strerror(ENOSPC))
        fault += "a full disk raised " + r.kind + ": " + r.message + "; ";
      r = SaveRaising(path, [](TStream& s) {
        s.WriteBuffer("partial", 7);
        throw EAbort(u"stopped halfway");
      });
      if (r.message != "stopped halfway") fault += "the writer's exception was lost; ";
      if (Get(path) != "new content, longer than the old") fault += "old content not given back; ";
      if (Entries(d) != names) fault += "files left after a failure; ";

      r = SaveRaising(closed, Bytes("mine"));
      const std::string refused = dirMode == 01777 ? std::strerror(EPERM) : "";
      if (dirMode == 01777 && (r.kind != "EWriteError" || r.message.find(refused) == std::string::npos))
        fault += "a file nobody may write raised " + r.kind + ": " + r.message + "; ";
      if (dirMode == 01777 && Get(closed) != "not yours") fault += "a file nobody may write was changed; ";
      return fault;
    }));
  }
}

// kill -9 in the middle of a save leaves its temporary file (or, for a file
// written in place, the copy of the old content) beside the target; the
// next save of that file removes it, whoever the file belongs to.
TEST_F(AtomicSaveTest, WhatASaveKilledMidwayLeavesTheNextSaveRemoves) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    bool root;    // needs root to set up
    uid_t owner;  // the file's owner; 0: the test's user
    bool nobody;  // saved by nobody
  } cases[] = {
      {"one's own file", false, 0, false},
      {"another user's file, saved by root", true, 1234, false},
      {"another user's file, written in place", true, 1234, true},
  };
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  const std::string path = At("sheet.kld");
  const std::string content(1 << 20, 'n');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root && !root) continue;
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    if (c.owner != 0) {
      ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    }
    auto save = [&]() -> std::string {
      if (c.nobody) {
        if (std::string why = BecomeNobody(); !why.empty()) return why;
      }
      Save(path, content);
      return "";
    };
    ASSERT_EQ(KilledMidSave(save), "");
    const std::set<std::string> left = Entries(dir);
    ASSERT_EQ(left.size(), 2u) << "the killed save left nothing to remove";
    if (c.nobody) {
      // The old content is in the copy until the new content is whole.
      const std::string copy = *left.begin() == "sheet.kld" ? *left.rbegin() : *left.begin();
      EXPECT_EQ(Get(At(copy)), "old");
    } else {
      EXPECT_EQ(Get(path), "old");
    }
    EXPECT_CHILD_PASSES(InChild(save));
    EXPECT_EQ(Entries(dir), std::set<std::string>{"sheet.kld"});
    EXPECT_EQ(Get(path), content);
    EXPECT_EQ(Stat(path).st_uid, c.owner == 0 ? ::geteuid() : c.owner);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

// Working directories: private while held, gone when done, and the ones a
// killed job left behind removed by the next job of the same kind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScratchDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Points the system's temporary directory at a fresh one for one test.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Old = qgetenv("TMPDIR");
    qputenv("TMPDIR", Dir.path().toLocal8Bit());
  }
  void TearDown() override {
    if (Old.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", Old);
  }
  QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  std::string At(const char* Name) const { return Dir.filePath(Name).toStdString(); }
  QTemporaryDir Dir;
  QByteArray Old;
};

TEST_F(ScratchDirTest, IsPrivateWhileHeldAndGoneWithItsFilesWhenDone) {
  std::string path;
  {
    const TScratchDir scratch("kelbox-job");
    path = scratch.Path();
    EXPECT_EQ(path.substr(0, path.size() - 6), At("kelbox-job-"));
    EXPECT_EQ(Entries().size(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ofstream(scratch.FilePath("part.xml")) << "data";
    ASSERT_EQ(::mkdir(scratch.FilePath("sub").c_str(), 0700), 0);
    std::ofstream(scratch.FilePath("sub/more")) << "data";
  }
  EXPECT_TRUE(Entries().isEmpty()) << Entries().join(",").toStdString();
}

TEST_F(ScratchDirTest, TheDirectoryOfAKilledJobIsRemovedByTheNextOne) {
  // A job that is killed while it holds its directory.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const TScratchDir scratch("kelbox-job");
    std::ofstream(scratch.FilePath("book.xlsx")) << "half a workbook";
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Entries().size(), 1);
  const QString killed = Entries().front();
  // Older than the next job.
  const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, At(killed.toLocal8Bit().constData()).c_str(), past, 0), 0);

  // Left alone: another kind of job's, one that does not match the
  // pattern, and one a running job holds.
  for (const char* name : {"kelbox-other-Ab12Cd", "kelbox-job-Ab12C", "kelbox-job-Busy00"}) {
    ASSERT_EQ(::mkdir(At(name).c_str(), 0700), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, At(name).c_str(), past, 0), 0);
  }
  const int busy = ::open(At("kelbox-job-Busy00").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  {
    const TScratchDir next("kelbox-job");
    EXPECT_FALSE(Entries().contains(killed));
    EXPECT_TRUE(Entries().contains("kelbox-job-Busy00"));
  }
  ::close(busy);
  QStringList expected{"kelbox-job-Ab12C", "kelbox-job-Busy00", "kelbox-other-Ab12Cd"};
  EXPECT_EQ(Entries(), expected);
}

TEST_F(ScratchDirTest, ATemporaryDirectoryThatCannotTakeOneSaysSo) {
  qputenv("TMPDIR", QByteArray("/nonexistent/kelbox"));
  try {
    const TScratchDir scratch("kelbox-job");
    FAIL() << "made " << scratch.Path();
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(u"No such file or directory"), String::npos);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

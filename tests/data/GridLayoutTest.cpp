// Column layouts in an ini file and in the user's configuration directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "grid/core/KelGrid.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// The counts are set before the widths, which go to the columns by index: {40, 50, 60} gives
// columns 0 to 2. Called again on the same grid it resizes it, as the failed save below does from
// two columns to three.
void Widths(TKelGrid& g, std::initializer_list<Integer> w) {
  g.SetRows(2);
  g.SetCols(static_cast<Integer>(w.size()));
  Integer i = 0;
  for (Integer x : w) g.SetColWidth(i++, x);
}

TEST(GridLayout, SaveLeavesExactlyTheKeysOfThePresentColumns) {
  QTemporaryDir dir;
  const String ini = dir.filePath("layout.ini").toStdU16String();
  {
    TIniFile f(ini);
    // Ten keys against the three columns saved below: Col3 to Col9 are left over and the save has
    // to drop them, while the section Other must come through untouched.
    for (int i = 0; i < 10; ++i) f.WriteInteger(u"Grid", u"Col" + Utf8ToString(std::to_string(i)), 5);
    f.WriteInteger(u"Other", u"Keep", 7);
  }
  TKelGrid g;
  Widths(g, {40, 50, 60});
  g.SaveLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
  TIniFile f(ini);
  TStringList keys;
  f.ReadSection(u"Grid", &keys);
  ASSERT_EQ(keys.GetCount(), 3);
  EXPECT_EQ(keys.Get(0), u"Col0");
  EXPECT_EQ(keys.Get(2), u"Col2");
  EXPECT_EQ(f.ReadInteger(u"Grid", u"Col1", 0), 50);
  EXPECT_EQ(f.ReadInteger(u"Other", u"Keep", 0), 7);
}

TEST(GridLayout, SaveKeepsTheFilesModeAndAFailedSaveKeepsTheFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("layout.ini").toStdString();
  const String ini = Utf8ToString(path);
  // Reads the file afresh on each call, and in binary, so that the CR LF line ends are compared as
  // stored.
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  TIniFile(ini).WriteInteger(u"Other", u"Keep", 7);
  // With the common umask of 022 a newly created file would get 0644, so 0600 shows whether a save
  // carries the mode over.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  TKelGrid g;
  Widths(g, {40, 50});
  g.SaveLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
  EXPECT_EQ(bytes(), "[Other]\r\nKeep=7\r\n\r\n[Grid]\r\nCol0=40\r\nCol1=50\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const std::string before = bytes();
  // These widths differ from the stored 40 and 50, so a save that got through in spite of the
  // fault would change the bytes.
  Widths(g, {60, 70, 80});
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  try {
    g.SaveLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
    // Records the failure and goes on, so that the fault is still cleared below; a fatal assertion
    // would leave the test with it set.
    ADD_FAILURE() << "a save to a full disk succeeded";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), u"Unable to write to " + ini + u": No space left on device");
  }
  SetAtomicSaveFault(TSaveStep::Write, 0);
  EXPECT_EQ(bytes(), before);
  // Hidden files are listed too, so a temporary file left behind by the failed save would show
  // even under a dotted name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"layout.ini"});
}

TEST(GridLayout, LoadAppliesOnlyThePresentColumnsAndKeepsTheRest) {
  QTemporaryDir dir;
  const String ini = dir.filePath("layout.ini").toStdU16String();
  TKelGrid wide;
  Widths(wide, {11, 22, 33, 44});
  wide.SaveLayout(ini, u"S", TCustomKelGrid::slIniFile);
  TKelGrid narrow;
  Widths(narrow, {70, 70});
  narrow.LoadLayout(ini, u"S", TCustomKelGrid::slIniFile);
  EXPECT_EQ(narrow.GetColWidth(0), 11);
  EXPECT_EQ(narrow.GetColWidth(1), 22);

  TKelGrid more;
  Widths(more, {70, 70, 70, 70, 70, 70});
  // This save cuts the section to narrow's two columns, Col0=11 and Col1=22. For the six columns
  // of more, only Col0 then holds a usable number: column 0 becomes 11 and the others stay at 70.
  narrow.SaveLayout(ini, u"S", TCustomKelGrid::slIniFile);
  {
    TIniFile f(ini);
    f.WriteString(u"S", u"Col1", u"wide");  // not a number: the width stays
  }
  more.LoadLayout(ini, u"S", TCustomKelGrid::slIniFile);
  EXPECT_EQ(more.GetColWidth(0), 11);
  EXPECT_EQ(more.GetColWidth(1), 70);
  EXPECT_EQ(more.GetColWidth(5), 70);
  // A missing file or section changes nothing.
  more.LoadLayout(dir.filePath("none.ini").toStdU16String(), u"S", TCustomKelGrid::slIniFile);
  more.LoadLayout(ini, u"Nothing", TCustomKelGrid::slIniFile);
  EXPECT_EQ(more.GetColWidth(0), 11);
}

// A layout holds widths only: a hidden column stays hidden, a save writes
// the width showing it brings back, and that width is what a load sets, so
// a load after a save changes nothing.
TEST(GridLayout, AHiddenColumnStaysHiddenAndKeepsTheWidthToShowItWith) {
  QTemporaryDir dir;
  const String ini = dir.filePath("layout.ini").toStdU16String();
  for (const TUnitType unit : {utPixel, utMillimeter}) {
    SCOPED_TRACE(unit == utPixel ? "pixels" : "millimetres");
    TKelGrid g;
    g.SetUnitType(unit);
    Widths(g, {40, 64, 60});
    g.SetColVisible(1, false);
    // Read back rather than taken as 64, so the checks below hold for whatever width the grid
    // reports in either unit.
    const Integer kept = g.GetColWidth(1);
    g.SaveLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
    EXPECT_EQ(TIniFile(ini).ReadInteger(u"Grid", u"Col1", -1), kept);
    g.LoadLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
    EXPECT_FALSE(g.GetColVisible(1));
    EXPECT_EQ(g.GetColWidth(1), kept);
    // 40 + 0 + 60: the hidden column adds nothing, where a shown one of 64 would make it 164.
    EXPECT_EQ(g.GetColsW(2), 100);

    // Stored widths of any size: the column stays hidden, and a save and a
    // load into a like grid give back the same width.
    for (const Integer stored : {90, 0, -3}) {
      SCOPED_TRACE(stored);
      TIniFile(ini).WriteInteger(u"Grid", u"Col1", stored);
      g.LoadLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
      EXPECT_FALSE(g.GetColVisible(1));
      // A negative width counts as none: 90 stays 90, 0 stays 0 and -3 becomes 0.
      EXPECT_EQ(g.GetColWidth(1), std::max(stored, 0));
      EXPECT_EQ(g.GetColsW(2), 100);
      g.SaveLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
      TKelGrid like;
      like.SetUnitType(unit);
      // The hidden column starts from 64 here, so a match with g can only come from the file.
      Widths(like, {40, 64, 60});
      like.SetColVisible(1, false);
      like.LoadLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
      EXPECT_FALSE(like.GetColVisible(1));
      EXPECT_EQ(like.GetColWidth(1), g.GetColWidth(1));
    }
    // Showing it brings the loaded width back.
    TIniFile(ini).WriteInteger(u"Grid", u"Col1", 90);
    // The last pass above left the hidden width at 0, so a load that did not take the 90 would
    // show up once the column is visible.
    g.LoadLayout(ini, u"Grid", TCustomKelGrid::slIniFile);
    g.SetColVisible(1, true);
    EXPECT_NEAR(g.GetColWidth(1), 90, 1);
  }
}

TEST(GridLayout, RegistryLocationIsAFileInTheConfigurationDirectory) {
  // Test mode moves the standard locations away from the user's own configuration. It holds for
  // the whole process, so it is set before the path is asked for and turned off at the end.
  QStandardPaths::setTestModeEnabled(true);
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  TKelGrid a;
  Widths(a, {31, 32});
  a.SaveLayout(u"Software\\Kelbox\\..\\Demo", u"Grid", TCustomKelGrid::slRegistry);
  // The key cannot lead out of the directory.
  const QStringList files = QDir(config).entryList({"*.ini"}, QDir::Files);
  // The listing does not descend into subdirectories, so the one file must lie directly in the
  // directory despite the separators and the dots in the key. The count needs a directory without
  // earlier layouts, which is why the files are removed below.
  EXPECT_EQ(files.size(), 1);
  TKelGrid b;
  Widths(b, {5, 5});
  // The same key has to lead to the same file; b starts at 5 and 5, so 31 and 32 can only have
  // been loaded.
  b.LoadLayout(u"Software\\Kelbox\\..\\Demo", u"Grid", TCustomKelGrid::slRegistry);
  EXPECT_EQ(b.GetColWidth(0), 31);
  EXPECT_EQ(b.GetColWidth(1), 32);
  for (const QString& f : files) QFile::remove(config + "/" + f);
  QStandardPaths::setTestModeEnabled(false);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

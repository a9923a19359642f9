// Grid files: what a save leaves on disk, a save that fails, loads of
// missing and damaged files, and the designer hand-over without a designer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

String Path(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdU16String(); }

Bytes FileBytes(const String& name) {
  QFile f(QString::fromStdU16String(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray a = f.readAll();
  return Bytes(a.begin(), a.end());
}

Bytes Image(TCustomKelGrid& g) {
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

void Small(TKelGrid& g, const String& text) {
  g.SetRows(4);
  g.SetCols(3);
  g.Cells(1, 2)->SetText(text);
  g.SetColWidth(0, 90);
}

TEST(GridFiles, SaveIsCompressedReplacesTheOldFileAndLoadsBack) {
  QTemporaryDir dir;
  const String name = Path(dir, "sheet.kld");
  TKelGrid a;
  Small(a, u"first");
  a.SaveToFile(name);
  Small(a, u"second");
  a.SaveToFile(name);  // over the first file
  const Bytes bytes = FileBytes(name);
  ASSERT_GT(bytes.size(), 7u);
  EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 7, "Encrypt", 7), 0);
  // Nothing but the file itself is left in the directory.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sheet.kld"});
  TKelGrid b;
  b.LoadFromFile(name);
  EXPECT_EQ(b.Cells(1, 2)->GetText(), u"second");
  EXPECT_EQ(b.GetColWidth(0), 90);
  EXPECT_EQ(Image(b), Image(a));
}

TEST(GridFiles, AFailedSaveRaisesAndKeepsWhatWasThere) {
  QTemporaryDir dir;
  TKelGrid g;
  Small(g, u"x");
  // The target is a directory with content: the rename cannot replace it.
  const String busy = Path(dir, "busy.kld");
  ASSERT_TRUE(QDir(dir.path()).mkpath("busy.kld/inner"));
  EXPECT_THROW(g.SaveToFile(busy), EStreamError);
  EXPECT_TRUE(QDir(QString::fromStdU16String(busy) + "/inner").exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  // A directory that does not exist: nothing can be created.
  EXPECT_THROW(g.SaveToFile(Path(dir, "no/such/dir.kld")), EStreamError);
}

TEST(GridFiles, SavingThroughALinkKeepsTheLinkAndTheFilesModeAndAFailedSaveKeepsTheFile) {
  QTemporaryDir dir;
  const String real = Path(dir, "real.kld"), link = Path(dir, "link.kld");
  TKelGrid a;
  Small(a, u"first");
  a.SaveToFile(real);
  ASSERT_EQ(::chmod(StringToUtf8(real).c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.kld", StringToUtf8(link).c_str()), 0);
  Small(a, u"second");
  a.SaveToFile(link);
  EXPECT_TRUE(QFileInfo(QString::fromStdU16String(link)).isSymLink());
  struct stat st {};
  ASSERT_EQ(::stat(StringToUtf8(real).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  TKelGrid b;
  b.LoadFromFile(real);
  EXPECT_EQ(b.Cells(1, 2)->GetText(), u"second");

  const Bytes before = FileBytes(real);
  Small(a, u"third");
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  try {
    a.SaveToFile(link);
    ADD_FAILURE() << "a save to a full disk succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Cannot save \"" + link + u"\": No space left on device");
  }
  SetAtomicSaveFault(TSaveStep::Write, 0);
  EXPECT_EQ(FileBytes(real), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            (QStringList{"link.kld", "real.kld"}));
}

TEST(GridFiles, MissingAndDamagedFilesLeaveTheGridAsItWas) {
  QTemporaryDir dir;
  TKelGrid g;
  Small(g, u"keep");
  const Bytes before = Image(g);
  // Missing, or a folder: the error names the file.
  for (const char* bad : {"missing.kld", ""}) {
    const String name = Path(dir, bad);
    try {
      g.LoadFromFile(name);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EFOpenError& e) {
      EXPECT_NE(e.Message().find(name), String::npos) << StringToUtf8(e.Message());
    }
    EXPECT_EQ(Image(g), before);
  }

  TKelGrid other;
  Small(other, u"other");
  const String name = Path(dir, "cut.kld");
  other.SaveToFile(name);
  Bytes bytes = FileBytes(name);
  bytes.resize(bytes.size() / 2);
  {
    QFile f(QString::fromStdU16String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  EXPECT_THROW(g.LoadFromFile(name), Exception);
  EXPECT_EQ(Image(g), before);
}

void WriteFile(const String& name, const Bytes& bytes) {
  QFile f(QString::fromStdU16String(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A file that is no grid stream says so: an uncompressed image whose tag
// is broken and a file of another sort are not reported as damaged
// compressed data.
TEST(GridFiles, AFileWithoutTheGridTagSaysSo) {
  QTemporaryDir dir;
  TKelGrid g;
  Small(g, u"keep");
  const Bytes before = Image(g);
  Bytes badTag = before;
  badTag[4] = 'k';
  const std::string text = "Item;Qty\nApples;3\nPears;7\n";
  const Bytes notAGrid(text.begin(), text.end());
  for (const Bytes& bytes : {badTag, notAGrid}) {
    const String name = Path(dir, "other.kld");
    WriteFile(name, bytes);
    try {
      g.LoadFromFile(name);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      const std::string why = StringToUtf8(e.Message());
      EXPECT_EQ(why, "\"" + StringToUtf8(name) + "\" is not a grid file.");
    }
    EXPECT_EQ(Image(g), before);
  }
}

TEST(GridFiles, DesignCellsWithoutADesignerReportsFailure) {
  TKelGrid g;
  Small(g, u"as is");
  const Bytes before = Image(g);
  EXPECT_FALSE(g.DesignCells(true, u""));
  EXPECT_FALSE(g.DesignCells(false, u"whatever.kld"));
  EXPECT_EQ(Image(g), before);
}

// The grid takes more rows than a grid file's reader does: a save of such a
// sheet raises before it writes, keeping the file that was there, and a
// sheet at the reader's limit saves and opens again.
TEST(GridFiles, ASheetTooTallForTheReaderIsRefusedByTheSave) {
  constexpr Integer readerRows = 1 << 22;
  QTemporaryDir dir;
  const String name = Path(dir, "tall.kld");
  TKelGrid small;
  Small(small, u"kept");
  small.SaveToFile(name);
  const Bytes before = FileBytes(name);

  TKelGrid tall;
  tall.SetCols(1);
  tall.SetRows(readerRows + 1);
  ASSERT_EQ(tall.GetRows(), readerRows + 1);
  try {
    tall.SaveToFile(name);
    ADD_FAILURE() << "the save went through";
  } catch (const EWriteError& e) {
    const std::string m = StringToUtf8(e.Message());
    EXPECT_NE(m.find("4194305 rows, more than the 4194304"), std::string::npos) << m;
  }
  EXPECT_EQ(FileBytes(name), before);

#ifdef NDEBUG  // an unoptimised build spends minutes on four million rows
  tall.SetRows(readerRows);
  tall.Cells(readerRows - 1, 0)->SetText(u"last");
  tall.SaveToFile(name);
  TKelGrid back;
  back.LoadFromFile(name);
  EXPECT_EQ(back.GetRows(), readerRows);
  EXPECT_EQ(back.Cells(readerRows - 1, 0)->GetText(), u"last");
#endif
}

// A column takes any width through its setter, but a grid file holds up to
// 32767 pixels: a save of a wider column, shown or hidden, raises before it
// writes and names the column, keeping the file that was there; the widest
// column a file holds saves and opens again.
TEST(GridFiles, AColumnTooWideForTheReaderIsRefusedByTheSave) {
  QTemporaryDir dir;
  const String name = Path(dir, "wide.kld");
  TKelGrid small;
  Small(small, u"kept");
  small.SaveToFile(name);
  const Bytes before = FileBytes(name);

  const struct {
    const char* What;
    bool Hide;
  } cases[] = {{"shown", false}, {"hidden", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TKelGrid wide;
    wide.SetCols(3);
    wide.SetRows(2);
    wide.Cells(0, 0)->SetText(u"work");
    wide.Columns(1)->SetWidth(100000);
    ASSERT_EQ(wide.Columns(1)->GetWidth(), 100000);
    if (c.Hide) wide.Columns(1)->SetVisible(false);
    try {
      wide.SaveToFile(name);
      ADD_FAILURE() << "the save went through";
    } catch (const EWriteError& e) {
      const std::string m = StringToUtf8(e.Message());
      EXPECT_NE(m.find("column 1 has a width of 100000 pixels, beyond the 0 to 32767"), std::string::npos) << m;
    }
    EXPECT_EQ(FileBytes(name), before);
    TMemoryStream s;
    EXPECT_THROW(wide.SaveToStream(&s), EWriteError);
    EXPECT_EQ(s.GetSize(), 0);

    wide.Columns(1)->SetWidth(32767);
    if (c.Hide) wide.Columns(1)->SetVisible(false);
    wide.SaveToFile(name);
    TKelGrid back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.Cells(0, 0)->GetText(), u"work");
    EXPECT_EQ(back.Columns(1)->GetVisible(), !c.Hide);
    EXPECT_EQ(back.Columns(1)->GetCloneWidth(), 32767);
    small.SaveToFile(name);  // the old file again, for the next case
  }
}

// A number cast to an enumeration that has no such value is not taken by
// the setters of the grid, its columns, their titles and its cells, whose
// file's reader would refuse it: the sheet keeps what it had, saves and
// opens again.
TEST(GridFiles, ValuesAFileCannotHoldAreNotTakenBySetters) {
  using TSet = std::function<void(TKelGrid&)>;
  const auto none = [](auto Type, int Count) { return static_cast<decltype(Type)>(Count); };
  const std::pair<const char*, TSet> cases[] = {
      {"cell alignment", [&](TKelGrid& g) { g.Cells(1, 2)->SetAlignment(none(TAlignment{}, 3)); }},
      {"cell vertical alignment", [&](TKelGrid& g) { g.Cells(1, 2)->SetVerAlignment(none(TVerAlignment{}, 3)); }},
      {"cell picture alignment", [&](TKelGrid& g) { g.Cells(1, 2)->SetGraphicHorAlignment(none(TAlignment{}, 3)); }},
      {"cell picture vertical alignment",
       [&](TKelGrid& g) { g.Cells(1, 2)->SetGraphicVerAlignment(none(TVerAlignment{}, 3)); }},
      {"cell type", [&](TKelGrid& g) { g.Cells(1, 2)->SetCellType(none(TCellType{}, 10)); }},
      {"cell frame style", [&](TKelGrid& g) { g.Cells(1, 2)->SetLeftFrameStyle(none(TPenStyle{}, 9)); }},
      {"cell bias style", [&](TKelGrid& g) { g.Cells(1, 2)->SetBiasStyle(none(TPenStyle{}, 12)); }},
      {"column alignment", [&](TKelGrid& g) { g.Columns(1)->SetAlignment(none(TAlignment{}, 3)); }},
      {"column cell type", [&](TKelGrid& g) { g.Columns(1)->SetCellType(none(TCellType{}, 10)); }},
      {"column value type", [&](TKelGrid& g) { g.Columns(1)->SetValueType(none(TValueType{}, 14)); }},
      {"column brush", [&](TKelGrid& g) { g.Columns(1)->SetBrushStyle(none(TBrushStyle{}, 8)); }},
      {"column formula", [&](TKelGrid& g) { g.Columns(1)->SetFormulaType(none(TFormulaType{}, 6)); }},
      {"column title alignment", [&](TKelGrid& g) { g.Columns(1)->GetTitle()->SetAlignment(none(TAlignment{}, 3)); }},
      {"grid type", [&](TKelGrid& g) { g.SetGridType(none(TGridType{}, 3)); }},
      {"grid border", [&](TKelGrid& g) { g.SetBorderStyle(none(TBorderStyle{}, 6)); }},
      {"grid title alignment", [&](TKelGrid& g) { g.SetColumnTitleAlign(none(TAlignment{}, 3)); }},
      {"grid direction of Enter", [&](TKelGrid& g) { g.SetMoveDirEnter(none(TMoveDirectory{}, 5)); }},
      {"grid unit", [&](TKelGrid& g) { g.SetUnitType(none(TUnitType{}, 3)); }},
  };
  for (const auto& [what, set] : cases) {
    SCOPED_TRACE(what);
    TKelGrid g;
    Small(g, u"kept");
    const Bytes before = Image(g);
    set(g);
    const Bytes after = Image(g);
    EXPECT_EQ(after, before);
    TMemoryStream s;
    s.WriteBuffer(after.data(), static_cast<int64_t>(after.size()));
    s.SetPosition(0);
    TKelGrid back;
    EXPECT_NO_THROW(back.LoadFromStream(&s));
  }
}

// A column's physical width that would make it wider in pixels than a grid
// file holds (a record whose two widths disagree) keeps the pixel width its
// record gave, so that the sheet saves again.
TEST(GridFiles, APhysicalWidthBeyondWhatAFileHoldsKeepsThePixelWidth) {
  TKelGrid g;
  Small(g, u"kept");
  g.SetUnitType(utMillimeter);
  const double odd = 23.4567;
  g.Columns(1)->SetPhyWidth(odd);
  const Integer pixels = g.Columns(1)->GetWidth();
  Bytes file = Image(g);
  const double wide = 9000;  // millimetres: some 34,000 pixels
  int replaced = 0;
  for (size_t at = 0; at + sizeof odd <= file.size(); ++at)
    if (std::memcmp(file.data() + at, &odd, sizeof odd) == 0) {
      std::memcpy(file.data() + at, &wide, sizeof wide);
      ++replaced;
    }
  ASSERT_GT(replaced, 0);
  TMemoryStream s;
  s.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
  s.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&s);
  EXPECT_EQ(back.Columns(1)->GetWidth(), pixels);
  EXPECT_EQ(back.Cells(1, 2)->GetText(), u"kept");
  EXPECT_NO_THROW(Image(back));
}

// A merged block's right and bottom frames, held by its first cell, come
// back from the grid file though the covered cells beside it are read after
// it with edges of their own inside the block.
TEST(GridFiles, AMergedBlockKeepsItsFramesThroughTheGridFile) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  g.Cells(1, 2)->SetText(u"covered");
  g.Cells(2, 1)->SetText(u"covered");
  g.Cells(1, 1)->SetText(u"block");
  g.MergeCells(1, 1, 2, 2);
  TCellInfo* origin = g.Cells(1, 1);
  origin->SetRightFrame(true);
  origin->SetRightFrameColor(clRed);
  origin->SetBottomFrame(true);
  origin->SetBottomFrameWidth(2);
  TMemoryStream s;
  g.SaveToStream(&s);
  s.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&s);
  TCellInfo* loaded = back.Cells(1, 1);
  ASSERT_EQ(loaded->GetCols(), 2);
  EXPECT_TRUE(loaded->GetRightFrame());
  EXPECT_EQ(loaded->GetRightFrameColor(), clRed);
  EXPECT_TRUE(loaded->GetBottomFrame());
  EXPECT_EQ(loaded->GetBottomFrameWidth(), 2);
  EXPECT_EQ(Image(back), Image(g));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

/*
 * Runs TIniFile and TMemIniFile against a real file in a temporary directory and compares the
 * file's exact bytes, line ends included. The fixture supplies the path but no file; a test either
 * seeds it with Put or lets the classes create it, then looks at it through Contents or a newly
 * built reader. TIniFile is expected to write through on every change, TMemIniFile only on
 * UpdateFile. Names match without regard to case or surrounding blanks.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// The directory's name depends only on the process, so tests run in one process reuse it. Removing
// it after each test is what lets the next start without a file.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("kelbox-ini-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = dir / "layout.ini";
    name = Utf8ToString(path.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Binary mode keeps the line ends as given, and the stream closes on return, so a reader opened
  // next sees all the bytes.
  void Put(const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // A file that does not exist reads as an empty string, so an empty result alone does not prove
  // that the file is there.
  std::string Contents() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::vector<String> Lines(const TStrings& s) {
    std::vector<String> v;
    for (int32_t i = 0; i < s.Count(); ++i) v.push_back(s.Get(i));
    return v;
  }
  std::filesystem::path dir, path;
  String name;
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndWritesReachTheFileAtOnce) {
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u"def"), u"def");
  EXPECT_FALSE(ini.SectionExists(u"S"));
  ini.WriteString(u"Grid", u"Width", u"10");
  ini.WriteInteger(u"Grid", u"Height", -3);
  ini.WriteString(u"Other", u"Name", u"\u4e2d\u6587");
  // New sections are set off by a blank line, lines end in CRLF and text is stored as UTF-8.
  EXPECT_EQ(Contents(), "[Grid]\r\nWidth=10\r\nHeight=-3\r\n\r\n[Other]\r\nName=\xE4\xB8\xAD\xE6\x96\x87\r\n");

  TIniFile again(name);  // a second reader sees the values with any case
  EXPECT_EQ(again.ReadString(u"GRID", u"width", u""), u"10");
  EXPECT_EQ(again.ReadInteger(u"grid", u"HEIGHT", 0), -3);
  EXPECT_EQ(again.ReadString(u"other", u"name", u""), u"\u4e2d\u6587");
  EXPECT_TRUE(again.ValueExists(u"Grid", u"HEIGHT"));
  EXPECT_FALSE(again.ValueExists(u"Grid", u"Depth"));

  again.WriteInteger(u"grid", u"WIDTH", 20);  // updates the existing key in place
  EXPECT_EQ(ini.ReadInteger(u"Grid", u"Width", 0), 20);  // the first object sees the change
  // The key keeps the spelling it was first written with; only its value is replaced.
  EXPECT_EQ(Contents().find("WIDTH"), std::string::npos);
}

TEST_F(IniFileTest, TypedReadsAndTheirDefaults) {
  // The leading byte order mark must not hide the first header, and bare LF line ends are
  // accepted. Blanks around "spaced" and its value are dropped.
  Put("\xEF\xBB\xBF[T]\nhex=$1F\nchex=0x10\nbad=12abc\nzero=0\nyes=yes\nempty=\nf=2.5\nspaced =  7  \n");
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadInteger(u"T", u"hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger(u"T", u"chex", 0), 16);
  // A value that is only partly a number gives the default, not the 12 it begins with.
  EXPECT_EQ(ini.ReadInteger(u"T", u"bad", 99), 99);
  EXPECT_EQ(ini.ReadInteger(u"T", u"spaced", 0), 7);
  EXPECT_FALSE(ini.ReadBool(u"T", u"zero", true));
  EXPECT_TRUE(ini.ReadBool(u"T", u"yes", false));
  // An empty value counts as missing, so the default decides.
  EXPECT_TRUE(ini.ReadBool(u"T", u"empty", true));
  EXPECT_FALSE(ini.ReadBool(u"T", u"missing", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"f", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"bad", 1.25), 1.25);
  ini.WriteBool(u"T", u"b", true);
  ini.WriteFloat(u"T", u"g", 0.125);
  EXPECT_EQ(ini.ReadString(u"T", u"b", u""), u"1");
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"T", u"g", 0), 0.125);
  TDateTime d = EncodeDate(2024, 2, 29);
  ini.WriteDate(u"T", u"d", d);
  EXPECT_DOUBLE_EQ(ini.ReadDate(u"T", u"d", 0), d);
  EXPECT_DOUBLE_EQ(ini.ReadDate(u"T", u"bad", 1.0), 1.0);
}

TEST_F(IniFileTest, SectionListsKeepFileOrderAndEraseAndDeleteKeyRewrite) {
  // The second header differs from the first only in case. Reads use the first of the two, so
  // "dup" must never be listed, and ReadSections names the section once.
  Put("; layout\r\n[B]\r\nz=1\r\ny=2\r\n; note\r\nx=3\r\n\r\n[A]\r\nk=v\r\n[b]\r\ndup=ignored\r\n");
  TIniFile ini(name);
  TStringList list;
  ini.ReadSection(u"b", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"z", u"y", u"x"}));
  // The list still holds the three keys from before; reading replaces its contents rather than
  // adding to them.
  ini.ReadSections(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"B", u"A"}));
  ini.ReadSectionValues(u"B", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"z=1", u"y=2", u"x=3"}));

  ini.DeleteKey(u"B", u"Y");
  // Only the key's own line goes; the comment and the blank line stay where they were.
  EXPECT_EQ(Contents(), "; layout\r\n[B]\r\nz=1\r\n; note\r\nx=3\r\n\r\n[A]\r\nk=v\r\n[b]\r\ndup=ignored\r\n");
  ini.WriteString(u"B", u"w", u"4");  // after the last key, ahead of the blank line
  EXPECT_EQ(Contents(),
            "; layout\r\n[B]\r\nz=1\r\n; note\r\nx=3\r\nw=4\r\n\r\n[A]\r\nk=v\r\n[b]\r\ndup=ignored\r\n");
  ini.EraseSection(u"b");  // every section of that name
  EXPECT_FALSE(ini.SectionExists(u"B"));
  // The comment inside the section goes with it, while the one ahead of the first header belongs
  // to no section and stays.
  EXPECT_EQ(Contents(), "; layout\r\n[A]\r\nk=v\r\n");
  ini.DeleteKey(u"A", u"missing");
  ini.EraseSection(u"missing");
  EXPECT_EQ(Contents(), "; layout\r\n[A]\r\nk=v\r\n");
}

TEST_F(IniFileTest, UnwritableFileRaises) {
  // The parent directory is never made, so the file cannot be created. Construction must still
  // succeed, since a missing file is no error until something is written.
  TIniFile ini(Utf8ToString((dir / "no" / "such.ini").string()));
  EXPECT_THROW(ini.WriteString(u"S", u"k", u"v"), EIniFileException);
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile) {
  TMemIniFile mem(name);
  mem.WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(mem.ReadString(u"s", u"K", u""), u"v");
  mem.UpdateFile();
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
}

// A section name runs from the first "[" to the last "]" of its header, so
// names holding brackets read back whole and later writes find their section.
TEST_F(IniFileTest, SectionNamesWithBracketsRoundTripUnderOneHeader) {
  const String names[] = {u"a]b", u"a]", u"[x", u"x]]y", u"[]"};
  {
    // Written by an object that is gone before the checks, so what follows depends on the file
    // alone.
    TIniFile ini(name);
    for (const String& n : names) ini.WriteString(n, u"k1", u"1");
  }
  // The first round adds k2 and the second writes the same value again. A header read back wrongly
  // would show as a second section or a repeated key in the final contents.
  for (int round = 0; round < 2; ++round) {
    TIniFile ini(name);  // read afresh from the file each time
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), std::vector<String>(std::begin(names), std::end(names)));
    for (const String& n : names) {
      EXPECT_EQ(ini.ReadString(n, u"k1", u""), u"1") << StringToUtf8(n);
      ini.WriteString(n, u"k2", u"2");
    }
  }
  EXPECT_EQ(Contents(),
            "[a]b]\r\nk1=1\r\nk2=2\r\n\r\n[a]]\r\nk1=1\r\nk2=2\r\n\r\n[[x]\r\nk1=1\r\nk2=2\r\n\r\n"
            "[x]]y]\r\nk1=1\r\nk2=2\r\n\r\n[[]]\r\nk1=1\r\nk2=2\r\n");

  TMemIniFile mem(name);
  mem.WriteString(u"a]b", u"k3", u"3");
  mem.UpdateFile();
  TMemIniFile again(name);
  EXPECT_EQ(again.ReadString(u"A]B", u"k3", u""), u"3");
  TStringList keys;
  again.ReadSection(u"a]b", &keys);
  EXPECT_EQ(Lines(keys), (std::vector<String>{u"k1", u"k2", u"k3"}));
}

// Names are stored trimmed; asking with spaces around them reaches the same
// section and key rather than adding a header or a line on every write.
TEST_F(IniFileTest, NamesWithSurroundingSpacesFindTheirSectionAndKey) {
  TIniFile ini(name);
  ini.WriteString(u" Grid ", u" Width ", u"1");
  // Must replace the value just written: untrimmed lookup would miss the stored "Grid" and add
  // another header.
  ini.WriteString(u" Grid ", u" Width ", u"2");
  ini.WriteString(u"Grid", u"Height", u"3");
  EXPECT_EQ(Contents(), "[Grid]\r\nWidth=2\r\nHeight=3\r\n");
  EXPECT_EQ(ini.ReadString(u" grid ", u" width ", u""), u"2");
  ini.DeleteKey(u" Grid", u"Height ");
  EXPECT_EQ(Contents(), "[Grid]\r\nWidth=2\r\n");
  ini.EraseSection(u"  Grid");
  EXPECT_EQ(Contents(), "");

  TMemIniFile mem(name);
  // A tab is trimmed like a space, so both writes reach one key and "w" replaces "v".
  mem.WriteString(u"\tS ", u"k", u"v");
  mem.WriteString(u"S", u" k", u"w");
  TStringList list;
  mem.ReadSections(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"S"}));
  EXPECT_EQ(mem.ReadString(u" S", u"k ", u""), u"w");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

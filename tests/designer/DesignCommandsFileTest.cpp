// The designer's file commands run from their menu items and buttons: a
// new table, open, save and save as, export read back with openpyxl and
// import — and that no work is lost on their way: changed work is offered
// for saving first, a cancelled or failed save stops the command (and Exit
// or closing), a file that cannot be read or written is reported, and the
// file name and the modified flag change only after a load or save worked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <iostream>

#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "platform/controls/StdEdits.h"
#include "resources/DesignFormStrings.h"
#include "platform/windows/MessageQueue.h"
#include "tests/common/TabKey.h"
#include "tests/designer/DesignCommandsFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using FileCommands = DesignCommandsFixture;

// A grid file of a 3 x 2 sheet whose cell (1, 1) reads Text.
void FileSheet(const String& Path, const String& Text) {
  TKelGrid g(nullptr);
  g.SetRows(3);
  g.SetCols(2);
  g.Cells(1, 1)->SetText(Text);
  g.SaveToFile(Path);
}

// A path no file can be written to: its folder does not exist.
String FileUnwritable(const QTemporaryDir& Dir) { return Dir.filePath("missing/folder/sheet.kld").toStdU16String(); }

TEST_F(FileCommands, NewAsksAboutChangedWorkAndStopsWhenTheSaveDoesNotHappen) {
  struct Case {
    const char* Name;
    std::deque<Integer> Answers;
    std::deque<String> SaveAs;  // the save dialog's answers
    bool SizeAsked;             // the table-size dialog was shown
  };
  const Case cases[] = {
      {"Cancel", {IDCANCEL}, {}, false},
      {"Yes, the save dialog cancelled", {IDYES}, {}, false},
      {"Yes, the save fails", {IDYES}, {u""}, false},
      {"Yes, saved", {IDYES}, {u"saved"}, true},
      {"No", {IDNO}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Fill(3, 3);
    Change();
    Answers = c.Answers;
    SaveNames.clear();
    for (const String& n : c.SaveAs) SaveNames.push_back(n.empty() ? FileUnwritable(Dir) : Path("saved.kld"));
    int sized = 0;
    OnForm = [&](TCustomForm* F) -> Integer {
      auto* dlg = dynamic_cast<TfrmTableRC*>(F);
      if (!dlg) return mrCancel;
      ++sized;
      dlg->GetEdtRows()->SetText(u"3");
      dlg->GetEdtCols()->SetText(u"3");
      return mrOk;
    };
    Click(u"menFileNew");
    EXPECT_EQ(Asked.front(), SSaveWarning);
    EXPECT_EQ(sized, c.SizeAsked ? 1 : 0);
    // The same size as before, and still an empty table when it was made.
    EXPECT_EQ(G->GetCellText(0, 0), c.SizeAsked ? u"" : u"changed");
    EXPECT_EQ(G->GetCellText(2, 2), c.SizeAsked ? u"" : u"2,2");
    if (c.SizeAsked) {
      EXPECT_TRUE(D->GetFileName().empty());
      EXPECT_EQ(D->GetModified(), D->GetInternalDesign());
    } else {
      EXPECT_TRUE(D->GetModified());
    }
  }
}

// A label as the user sees it: its text without markup, and which of its
// characters are underlined.
struct ShownLabel {
  QString Text, Underlined;
};
ShownLabel ShowLabel(TLabel* Label) {
  auto* l = qobject_cast<QLabel*>(Label->GetWidget());
  if (!l) return {};
  QTextDocument doc;
  if (l->textFormat() == Qt::RichText) doc.setHtml(l->text());
  else doc.setPlainText(l->text());
  ShownLabel shown{doc.toPlainText(), {}};
  for (int i = 0; i < shown.Text.size(); ++i) {
    QTextCursor c(&doc);
    c.setPosition(i + 1);
    if (c.charFormat().fontUnderline()) shown.Underlined += shown.Text[i];
  }
  return shown;
}

TEST_F(FileCommands, TheNewDialogsLabelsShowTheirMnemonicsAsTheStyleDrawsThem) {
  ShownLabel rows, cols;
  OnForm = [&](TCustomForm* F) -> Integer {
    if (auto* dlg = dynamic_cast<TfrmTableRC*>(F)) {
      rows = ShowLabel(dlg->GetLblRows());
      cols = ShowLabel(dlg->GetLblCols());
    }
    return mrCancel;
  };
  Click(u"menFileNew");
  EXPECT_EQ(rows.Text, QString::fromUtf8("行数(R)："));
  EXPECT_EQ(rows.Underlined, QStringLiteral("R"));
  EXPECT_EQ(cols.Text, QString::fromUtf8("列数(C)："));
  EXPECT_EQ(cols.Underlined, QStringLiteral("C"));
}

TEST_F(FileCommands, EnterInTheNewDialogPressesOK) {
  Fill(3, 3);
  OnForm = [&](TCustomForm* F) -> Integer {
    auto* dlg = dynamic_cast<TfrmTableRC*>(F);
    if (!dlg) return mrCancel;
    dlg->GetEdtRows()->SetText(u"4");
    dlg->GetEdtCols()->SetText(u"6");
    QTest::keyClick(dlg->GetEdtCols()->GetEditWidget(), Qt::Key_Return);
    // Enter has given the dialog its answer; the hook's is not asked.
    return dlg->GetModalResult() == mrOk ? mrOk : mrCancel;
  };
  Click(u"menFileNew");
  EXPECT_EQ(G->GetRows(), 4);
  EXPECT_EQ(G->GetCols(), 6);
}

// The dialog opens with the keyboard in the rows box, its count selected:
// a count typed at once replaces it, Tab goes on to the columns.
TEST_F(FileCommands, TheNewDialogTakesACountTypedAsSoonAsItOpens) {
  Fill(3, 3);
  OnForm = [&](TCustomForm* F) -> Integer {
    auto* dlg = dynamic_cast<TfrmTableRC*>(F);
    if (!dlg) return mrCancel;
    ProcessMessages();
    QTest::keyClicks(KeyboardWidget(), "12");
    PressTab();
    QTest::keyClicks(KeyboardWidget(), "7");
    QTest::keyClick(KeyboardWidget(), Qt::Key_Return);
    return dlg->GetModalResult() == mrOk ? mrOk : mrCancel;
  };
  Click(u"menFileNew");
  EXPECT_EQ(G->GetRows(), 12);
  EXPECT_EQ(G->GetCols(), 7);
}

TEST_F(FileCommands, NewTakesEmptyCountsAndRefusesThoseTheGridWouldPassOver) {
  struct Case {
    const char16_t *Rows, *Cols;
    int Refused, NewRows, NewCols;
  };
  for (const Case c : {Case{u"0", u"0", 0, 0, 0}, Case{u"0", u"5", 0, 0, 5}, Case{u"-1", u"3", 1, 3, 3},
                       Case{u"3", u"101", 1, 3, 3}}) {
    Fresh();
    Fill(3, 3);
    OnForm = [&](TCustomForm* F) -> Integer {
      auto* dlg = dynamic_cast<TfrmTableRC*>(F);
      if (!dlg) return mrCancel;
      dlg->GetEdtRows()->SetText(c.Rows);
      dlg->GetEdtCols()->SetText(c.Cols);
      return mrOk;
    };
    Click(u"btnFileNew");
    EXPECT_EQ(static_cast<int>(Asked.size()), c.Refused) << StringToUtf8(c.Rows) << " x " << StringToUtf8(c.Cols);
    EXPECT_EQ(G->GetRows(), c.NewRows) << StringToUtf8(c.Rows) << " x " << StringToUtf8(c.Cols);
    EXPECT_EQ(G->GetCols(), c.NewCols) << StringToUtf8(c.Rows) << " x " << StringToUtf8(c.Cols);
  }
}

TEST_F(FileCommands, NewWithACountThatIsNoNumberSaysSoAndKeepsTheTable) {
  Fill(3, 3);
  OnForm = [&](TCustomForm* F) -> Integer {
    auto* dlg = dynamic_cast<TfrmTableRC*>(F);
    if (!dlg) return mrCancel;
    dlg->GetEdtRows()->SetText(u"x");
    return mrOk;
  };
  Click(u"btnFileNew");
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_EQ(G->GetCellText(2, 2), u"2,2");
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(FileCommands, OpenAsksFirstAndLoadsOnlyWhatCanBeRead) {
  const String good = Path("good.kld"), other = Path("other.kld");
  FileSheet(good, u"from good");
  FileSheet(other, u"from other");

  // Changed work, Cancel at the question: no dialog, nothing loaded.
  Fill(2, 2);
  Change();
  Answers = {IDCANCEL};
  OpenNames = {good};
  Click(u"menOpen");
  EXPECT_EQ(FileDialogs, 0);
  EXPECT_EQ(G->GetCellText(0, 0), u"changed");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], SSaveWarning);

  // No: opened; a live grid's design counts as changed after it.
  Answers = {IDNO};
  Click(u"btnOpen");
  EXPECT_EQ(G->GetCellText(1, 1), u"from good");
  EXPECT_EQ(D->GetFileName(), good);
  EXPECT_TRUE(D->GetModified());

  // A file that is not there: reported, and the grid, the name and the
  // flag stay as they were.
  Fresh();
  D->SetInternalDesign(false);
  OpenNames = {other};
  Click(u"btnOpen");
  EXPECT_EQ(D->GetFileName(), other);
  EXPECT_FALSE(D->GetModified()) << "a designed file is not changed by opening it";
  const String missing = Path("nowhere.kld");
  OpenNames = {missing};
  Click(u"btnOpen");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_NE(Asked[0].find(missing), String::npos);
  EXPECT_EQ(G->GetCellText(1, 1), u"from other");
  EXPECT_EQ(D->GetFileName(), other);
  EXPECT_FALSE(D->GetModified());

  // A file of another sort is named and said to be no grid file.
  const String notes = Path("notes.kld");
  {
    TStringList l;
    l.Add(u"Item;Qty");
    l.SaveToFile(notes);
  }
  OpenNames = {notes};
  Click(u"btnOpen");
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[1], Format(SCannotOpenFile, {notes, SNotAGridFile}));
  EXPECT_EQ(G->GetCellText(1, 1), u"from other");

  // A file whose first number reads as an old grid stream's version but
  // whose tag is no grid's (a metafile starts so): the open fails, so the
  // designer keeps the name of the grid it holds, and a save goes there
  // instead of over the picture.
  const String picture = Path("picture.emf");
  QByteArray emf("\x01\x00\x00\x00\x6c\x00\x00\x00", 8);
  emf += QByteArray(100, '\x07');
  {
    QFile f(QString::fromStdU16String(picture));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(emf);
  }
  OpenNames = {picture};
  Click(u"btnOpen");
  ASSERT_EQ(Asked.size(), 3u);
  EXPECT_EQ(Asked[2], Format(SCannotOpenFile, {picture, SNotAGridFile}));
  EXPECT_EQ(D->GetFileName(), other);
  Click(u"btnSave");
  QFile f(QString::fromStdU16String(picture));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), emf);
}

TEST_F(FileCommands, OpenAfterAFailedSaveLeavesTheWorkInPlace) {
  const String good = Path("good.kld");
  FileSheet(good, u"from good");
  Fill(2, 2);
  Change();
  Answers = {IDYES};
  SaveNames = {FileUnwritable(Dir)};
  OpenNames = {good};
  Click(u"menOpen");
  // The question, then the failed save's report.
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(G->GetCellText(0, 0), u"changed");
  EXPECT_TRUE(D->GetFileName().empty());
  EXPECT_TRUE(D->GetModified());
}

TEST_F(FileCommands, SaveAsAddsTheExtensionToAFileNameWithoutOne) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("my.data"));
  struct Case {
    const char* Typed;
    const char* Saved;
  };
  for (const Case& c : {Case{"plain", "plain.kld"}, Case{"dotted.", "dotted..kld"},
                        Case{"my.data/table", "my.data/table"}, Case{"sheet.bak", "sheet.bak"}}) {
    SCOPED_TRACE(c.Typed);
    Fresh();
    D->SetInternalDesign(false);
    Fill(2, 2);
    Change();
    SaveNames = {Path(c.Typed)};
    Click(u"menSaveAS");
    EXPECT_TRUE(FileExists(Path(c.Saved)));
    EXPECT_EQ(D->GetFileName(), Path(c.Saved));
    if (std::string(c.Typed) == c.Saved) {
      EXPECT_FALSE(FileExists(Path(c.Typed) + u".kld"));
    }
    EXPECT_FALSE(D->GetModified());
  }
}

TEST_F(FileCommands, SaveAsOntoAFileAnsweredNoWritesNothing) {
  const String file = Path("kept.kld");
  FileSheet(file, u"kept");
  Fill(2, 2);
  Change();
  Answers = {IDNO};
  SaveNames = {file};
  Click(u"menSaveAS");
  TKelGrid back(nullptr);
  back.LoadFromFile(file);
  EXPECT_EQ(back.GetCellText(1, 1), u"kept");
  EXPECT_TRUE(D->GetFileName().empty());
  EXPECT_TRUE(D->GetModified());
}

// Exit and closing after a save that fails keep the designer open and the
// work marked: the user is told, and nothing ends as if it had been saved.
TEST_F(FileCommands, ExitOrCloseAfterAFailedSaveStaysOpen) {
  for (const bool byFrame : {false, true}) {
    SCOPED_TRACE(byFrame ? "closed from the frame" : "Exit");
    Fresh();
    D->SetInternalDesign(false);
    D->SetFileName(FileUnwritable(Dir));
    Fill(2, 2);
    Change();
    Answers = {IDYES};
    if (byFrame) {
      D->Close();
    } else {
      Click(u"menCancel");
    }
    EXPECT_EQ(D->GetModalResult(), mrNone);
    EXPECT_TRUE(D->GetVisible());
    EXPECT_TRUE(D->GetModified());
    // The question, then the report naming the file.
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_NE(Asked[1].find(FileUnwritable(Dir)), String::npos);
  }
}

// Import replaces the work as Open does: changed work is offered for saving
// first. The imported sheet stays bound to the work's file, which the next
// save writes.
TEST_F(FileCommands, ImportAsksFirstAndKeepsTheWorksFile) {
  const String mine = Path("mine.kld"), book = Path("book.xlsx");
  FileSheet(mine, u"mine");
  {
    TKelGrid g(nullptr);
    g.SetRows(3);
    g.SetCols(2);
    g.Cells(1, 1)->SetText(u"from the book");
    ASSERT_TRUE(g.ExportToExcel(book)) << StringToUtf8(g.GetExportError());
  }
  D->SetInternalDesign(false);
  OpenNames = {mine};
  Click(u"menOpen");
  ASSERT_EQ(D->GetFileName(), mine);
  Change();

  // Cancel at the question: no dialog, nothing imported.
  Answers = {IDCANCEL};
  OpenNames = {book};
  Click(u"menImport");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], SSaveWarning);
  EXPECT_EQ(FileDialogs, 1) << "only Open's dialog";
  EXPECT_EQ(G->GetCellText(0, 0), u"changed");
  EXPECT_EQ(D->GetFileName(), mine);

  // No: imported, still bound to the file, and changed.
  Answers = {IDNO};
  Click(u"btnImport");
  EXPECT_EQ(G->GetCellText(1, 1), u"from the book");
  EXPECT_EQ(D->GetFileName(), mine);
  EXPECT_TRUE(D->GetModified());

  // Save writes the imported sheet to that file without asking for a name.
  Click(u"menSave");
  EXPECT_EQ(FileDialogs, 2);
  EXPECT_FALSE(D->GetModified());
  TKelGrid back(nullptr);
  back.LoadFromFile(mine);
  EXPECT_EQ(back.GetCellText(1, 1), u"from the book");

  // Yes at the question saves the changed work before the import.
  Fresh();
  D->SetInternalDesign(false);
  OpenNames = {mine};
  Click(u"menOpen");
  Change();
  Answers = {IDYES};
  OpenNames = {book};
  Click(u"menImport");
  back.LoadFromFile(mine);
  EXPECT_EQ(back.GetCellText(0, 0), u"changed");
  EXPECT_EQ(G->GetCellText(1, 1), u"from the book");
  EXPECT_EQ(D->GetFileName(), mine);
}

// The title the window shows names the file the work is bound to and marks
// changed work.
TEST_F(FileCommands, TheTitleShowsTheFileAndWhetherTheWorkIsChanged) {
  const String file = Path("titled.kld");
  FileSheet(file, u"kept");
  const auto shown = [&] { return String(D->GetHostWidget()->window()->windowTitle().toStdU16String()); };
  const String plain = SDesignFormCaption;
  EXPECT_EQ(shown(), plain);
  D->SetInternalDesign(false);
  OpenNames = {file};
  Click(u"menOpen");
  EXPECT_EQ(shown(), plain + u" - " + file);
  Change();
  EXPECT_EQ(shown(), u"*" + plain + u" - " + file);
  Click(u"btnSave");
  EXPECT_EQ(shown(), plain + u" - " + file);
  OnForm = [&](TCustomForm* F) -> Integer {
    auto* dlg = dynamic_cast<TfrmTableRC*>(F);
    if (!dlg) return mrCancel;
    dlg->GetEdtRows()->SetText(u"2");
    dlg->GetEdtCols()->SetText(u"2");
    return mrOk;
  };
  Click(u"menFileNew");
  EXPECT_EQ(shown(), plain) << "a new table is untitled, and unchanged in file design";
}

// The system's Python, where Debian's python3 packages are installed.
QString FilePython() {
  if (QFile::exists("/usr/bin/python3")) return "/usr/bin/python3";
  return QStandardPaths::findExecutable("python3");
}

// What Python prints running Script on Arg; empty when it failed.
QString FileRunPython(const QString& Script, const QString& Arg) {
  if (FilePython().isEmpty()) return {};
  QProcess p;
  p.start(FilePython(), {"-c", Script, Arg});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(FileCommands, ExportWritesAWorkbookThatImportReadsBack) {
  Fill(3, 2);
  G->Cells(2, 1)->SetText(u"Exported total");
  const String typed = Path("book");
  SaveNames = {typed};
  bool barShown = false;
  G->SetOnImportExportProgress([&](TObject*, Integer, Integer) { barShown = D->GetProgressBar()->GetVisible(); });
  Click(u"btnExport");
  EXPECT_TRUE(barShown) << "the bar is shown while the export runs";
  const String book = typed + u".xlsx";
  ASSERT_TRUE(FileExists(book)) << (Asked.empty() ? "" : StringToUtf8(Asked[0]));
  EXPECT_FALSE(D->GetModified()) << "an export changes nothing in the design";
  EXPECT_FALSE(D->GetProgressBar()->GetVisible());
  if (FileRunPython("import openpyxl; print('ok')", {}) == "ok") {
    EXPECT_EQ(FileRunPython("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                            "print(ws['A1'].value, '|', ws['B3'].value)",
                            QString::fromStdU16String(book)),
              "0,0 | Exported total");
  } else {
    std::cout << "python3 with openpyxl (python3-openpyxl) is not installed: the workbook is not read back\n";
  }

  // Onto the same file, answered No: nothing written, nothing reported.
  const auto before = QFileInfo(QString::fromStdU16String(book)).lastModified();
  G->Cells(0, 0)->SetText(u"later");
  Answers = {IDNO};
  SaveNames = {book};
  Click(u"menExport");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], u"文件 “" + book + u"”已经存在，是否要覆盖它？");
  EXPECT_EQ(QFileInfo(QString::fromStdU16String(book)).lastModified(), before);

  // Import into a fresh designer: the sheet comes back, marked changed.
  Fresh();
  OpenNames = {book};
  Click(u"btnImport");
  EXPECT_EQ(G->GetCellText(2, 1), u"Exported total");
  EXPECT_EQ(G->GetCellText(0, 0), u"0,0");
  EXPECT_TRUE(D->GetModified());
  EXPECT_FALSE(D->GetProgressBar()->GetVisible());
}

// The export writes an Office Open XML workbook (a zip), so its name ends
// in .xlsx: a name ending in .xls, the old binary format's, gets .xlsx
// behind it rather than naming the zip as a binary workbook.
TEST_F(FileCommands, TheExportNamesItsWorkbookXlsxAfterWhatItHolds) {
  Fill(2, 2);
  SaveNames = {Path("old.xls")};
  Click(u"btnExport");
  EXPECT_FALSE(FileExists(Path("old.xls")));
  ASSERT_TRUE(FileExists(Path("old.xls.xlsx")));
  QFile f(QString::fromStdU16String(Path("old.xls.xlsx")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(2), QByteArray("PK")) << "a zip, as .xlsx says";
  SaveNames = {Path("Upper.XLSX")};
  Click(u"btnExport");
  EXPECT_TRUE(FileExists(Path("Upper.XLSX")));
}

TEST_F(FileCommands, AnExportOrImportThatFailsIsReported) {
  Fill(2, 2);
  Current(0, 0);
  // The filled sheet is the work as it was saved: the events of its
  // changes have run (an export lets them run too).
  QCoreApplication::processEvents();
  D->SetModified(false);
  const String nowhere = Dir.filePath("missing/book.xlsx").toStdU16String();
  SaveNames = {nowhere};
  Click(u"btnExport");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], u"Cannot create file " + nowhere);

  OpenNames = {Path("absent.xlsx")};
  Click(u"menImport");
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_NE(Asked[1].find(Path("absent.xlsx")), String::npos);
  EXPECT_EQ(G->GetCellText(1, 1), u"1,1");
  EXPECT_FALSE(D->GetModified());
  EXPECT_FALSE(D->GetProgressBar()->GetVisible());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

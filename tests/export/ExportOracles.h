// The independent readers that check exported files: Python's openpyxl
// (through data/xlsx_probe.py), Pillow and LibreOffice run headless. A test
// that needs one that is missing skips, naming it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

namespace kelbox::test {

// Runs Program with Args; its standard output, or nothing with Ok false.
inline QByteArray RunTool(const QString& Program, const QStringList& Args, bool& Ok, int TimeoutMs = 120000) {
  QProcess p;
  p.start(Program, Args);
  Ok = p.waitForFinished(TimeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  return p.readAllStandardOutput();
}

// The system's Python, where Debian's python3 packages are installed; one
// of a user's own installation may lack them.
inline QString Python() {
  if (QFile::exists("/usr/bin/python3")) return "/usr/bin/python3";
  return QStandardPaths::findExecutable("python3");
}

inline bool HavePython(const char* Module) {
  if (Python().isEmpty()) return false;
  bool ok = false;
  RunTool(Python(), {"-c", QString("import ") + Module}, ok);
  return ok;
}

inline bool HaveSoffice() { return !QStandardPaths::findExecutable("soffice").isEmpty(); }

// Runs the probe with Args; its "key<TAB>value" lines as a map.
inline std::map<std::string, std::string> RunProbe(const QStringList& Args) {
  bool ok = false;
  const QByteArray out = RunTool(Python(), QStringList{QString(KELBOX_EXPORT_TOOLS) + "/xlsx_probe.py"} + Args, ok);
  std::map<std::string, std::string> map;
  if (!ok) return map;
  for (const QByteArray& line : out.split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab > 0) map[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
  }
  return map;
}

// openpyxl's view of sheet Sheet (-1: the last) of File; with Computed,
// formula cells show the values the file holds for them.
inline std::map<std::string, std::string> Probe(const QString& File, int Sheet = -1, bool Computed = false) {
  QStringList args{File, QString::number(Sheet)};
  if (Computed) args << "--computed";
  return RunProbe(args);
}

// openpyxl's view of every sheet of File, each key after "<index>:".
inline std::map<std::string, std::string> ProbeAll(const QString& File, bool Computed = false) {
  QStringList args{File, "all"};
  if (Computed) args << "--computed";
  return RunProbe(args);
}

// The keys of sheet Sheet in a ProbeAll map, without their "<index>:".
inline std::map<std::string, std::string> SheetOf(const std::map<std::string, std::string>& All, int Sheet) {
  const std::string prefix = std::to_string(Sheet) + ":";
  std::map<std::string, std::string> sheet;
  for (const auto& [key, value] : All)
    if (key.compare(0, prefix.size(), prefix) == 0) sheet[key.substr(prefix.size())] = value;
  return sheet;
}

// Converts every file of Files into Format beside them in OutDir with one
// LibreOffice run (each run costs seconds), in a profile of its own. With
// Recalculate, LibreOffice computes every formula as it loads the files
// (as a user's spreadsheet does on its first change) instead of showing
// the values the files hold.
inline bool SofficeConvert(const QStringList& Files, const QString& Format, const QString& OutDir,
                           bool Recalculate = false) {
  const QString profile = QDir(OutDir).filePath(Recalculate ? "lo-profile-recalc" : "lo-profile");
  if (Recalculate) {
    QDir().mkpath(profile + "/user");
    QFile settings(profile + "/user/registrymodifications.xcu");
    if (!settings.open(QIODevice::WriteOnly)) return false;
    settings.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"ODFRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n"
        "</oor:items>\n");
  }
  QStringList args{"-env:UserInstallation=file://" + profile, "--headless", "--convert-to", Format, "--outdir", OutDir};
  args += Files;
  bool ok = false;
  RunTool("soffice", args, ok, 180000);
  return ok;
}

// The records of a CSV text: fields split at commas outside quotes, records
// at line breaks outside quotes, quotes taken off.
inline std::vector<QStringList> ParseCsv(const QString& Text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (int i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (quoted) {
      if (c == '"' && i + 1 < Text.size() && Text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row << field;
      field.clear();
    } else if (c == '\n') {
      row << field;
      field.clear();
      rows.push_back(row);
      row.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.isEmpty() || !row.isEmpty()) rows.push_back(row << field);
  return rows;
}

}  // namespace kelbox::test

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

// openpyxl's view of sheet Sheet (-1: the last) of File.
inline std::map<std::string, std::string> Probe(const QString& File, int Sheet = -1) {
  QStringList args{QString(KELBOX_EXPORT_TOOLS) + "/xlsx_probe.py", File};
  if (Sheet >= 0) args << QString::number(Sheet);
  bool ok = false;
  const QByteArray out = RunTool(Python(), args, ok);
  std::map<std::string, std::string> map;
  if (!ok) return map;
  for (const QByteArray& line : out.split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab > 0) map[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
  }
  return map;
}

// Converts every file of Files into Format beside them in OutDir with one
// LibreOffice run (each run costs seconds), in a profile of its own.
inline bool SofficeConvert(const QStringList& Files, const QString& Format, const QString& OutDir) {
  const QString profile = QDir(OutDir).filePath("lo-profile");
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

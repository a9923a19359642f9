// Workbooks for the import tests made by other programs than ours:
// LibreOffice run headless on the flat documents of tests/data/import, and
// the bare packages tests/data/import/workbooks.py writes around a sheet's
// XML. A test whose program is missing skips, naming it.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"

namespace kelbox::test {

inline const QString ImportData = QStringLiteral(KELBOX_TEST_DATA "/import");

// Runs Program to its end: "" when it succeeded, else what went wrong.
inline std::string RunImportTool(const QString& Program, const QStringList& Args, int Seconds = 180) {
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForStarted(10000)) return "cannot start " + Program.toStdString();
  if (!p.waitForFinished(Seconds * 1000)) {
    p.kill();
    p.waitForFinished();
    return Program.toStdString() + " did not finish";
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return Program.toStdString() + " failed: " + p.readAllStandardError().toStdString();
  return {};
}

inline bool HaveSofficeForImport() { return QFileInfo::exists("/usr/bin/soffice"); }
inline bool HaveOpenpyxlForImport() { return RunImportTool("/usr/bin/python3", {"-c", "import openpyxl"}).empty(); }

// workbooks.py Kind Out Args...: a bare workbook (or what Kind makes).
inline std::string HandMade(const QString& Kind, const QString& Out, const QStringList& Args = {}) {
  return RunImportTool("/usr/bin/python3", QStringList{ImportData + "/workbooks.py", Kind, Out} + Args);
}

// The flat documents Names (in tests/data/import, without ".fods") made by
// LibreOffice into each of Kinds ("xlsx", "ods", "csv") in Dir, one run
// per kind: "" when every file was made, else what went wrong.
inline std::string LibreOfficeMade(const QTemporaryDir& Dir, const QStringList& Names, const QStringList& Kinds) {
  if (!HaveSofficeForImport()) return "skip: LibreOffice (soffice) is missing";
  QStringList sources;
  for (const QString& name : Names) {
    const QString at = Dir.filePath(name + ".fods");
    QFile::remove(at);
    if (!QFile::copy(ImportData + "/" + name + ".fods", at)) return "cannot copy " + name.toStdString();
    sources << at;
  }
  const QString profile = "-env:UserInstallation=file://" + Dir.filePath("lo-profile");
  for (const QString& kind : Kinds) {
    const std::string err = RunImportTool(
        "/usr/bin/soffice",
        QStringList{"--headless", "--norestore", profile, "--convert-to", kind, "--outdir", Dir.path()} + sources);
    if (!err.empty()) return err;
    for (const QString& name : Names)
      if (!QFileInfo::exists(Dir.filePath(name + "." + kind)))
        return "LibreOffice made no " + (name + "." + kind).toStdString();
  }
  return {};
}

// The grid as its own file holds it, to tell whether anything changed.
inline std::string GridImage(TCustomKelGrid& G) {
  TMemoryStream s;
  G.SaveToStream(&s, false, true);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
}

}  // namespace kelbox::test

// Column layouts: the width of every column as "Col<index>" in one section.
// The registry has no counterpart here, so the registry location is an ini
// file of that key's name in the user's configuration directory.
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The key path as one file name: separators and anything unusual become
// '_', so no key can point outside the configuration directory.
String RegistryIniPath(const WideString& Key) {
  String name;
  for (char16_t ch : Key) {
    const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                       ch == u'-' || ch == u'.' || ch == u' ';
    name += plain ? ch : u'_';
  }
  if (name.empty()) name = u"_";
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(dir);
  return (dir + u'/' + QString::fromStdU16String(name) + QStringLiteral(".ini")).toStdU16String();
}

String StorePath(const WideString& FileName, TCustomKelGrid::TLocation Location) {
  return Location == TCustomKelGrid::slRegistry ? RegistryIniPath(FileName) : FileName;
}

std::unique_ptr<TIniFile> OpenStore(const WideString& FileName, TCustomKelGrid::TLocation Location) {
  return std::make_unique<TIniFile>(StorePath(FileName, Location));
}

String Key(Integer Col) { return u"Col" + Utf8ToString(std::to_string(Col)); }

}  // namespace

void TCustomKelGrid::SaveLayout(const WideString& FileName, const WideString& Section, TLocation Location) {
  // The layout goes to the file in one save, not one per column.
  TMemIniFile store(StorePath(FileName, Location));
  TStringList sections;
  store.ReadSections(&sections);
  const bool had = sections.IndexOf(Trim(Section)) >= 0;
  // Keys of columns that are gone must not stay behind.
  store.EraseSection(Section);
  for (Integer i = 0; i < GetCols(); ++i) store.WriteInteger(Section, Key(i), GetColWidth(i));
  if (had || GetCols() > 0) store.UpdateFile();
}

void TCustomKelGrid::LoadLayout(const WideString& FileName, const WideString& Section, TLocation Location) {
  HideCustomCopyPanel();
  HideEditor();
  auto store = OpenStore(FileName, Location);
  TUpdateBatch batch(*this);
  for (Integer i = 0; i < GetCols(); ++i) {
    const Integer w = store->ReadInteger(Section, Key(i), GetColWidth(i));
    TKelColumn* c = Columns(i);
    if (c == nullptr || c->FVisible) {
      SetColWidth(i, w);
      continue;
    }
    // A layout holds widths only: a hidden column stays hidden and takes
    // the width as the one showing it brings back, which is what a save
    // wrote for it, so a load after a save changes nothing.
    if (w == c->CloneWidth) continue;
    const TStructureOp op(*this);
    c->CloneWidth = std::max(w, 0);
    c->FPhyCloneWidth = PixelToPhyX(c->CloneWidth);
  }
}

}  // namespace kelbox

// Ini files: [Section] headers followed by Key=Value lines. Section and key
// names are matched without regard to case; the first of duplicates wins.
// Files are UTF-8 (a BOM is accepted); a missing file reads as empty.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class IniData;

class KELBOX_API TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
  ~TCustomIniFile() override = default;

  const String& GetFileName() const { return FFileName; }

  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Decimal, $hex or 0x hex; anything else gives Default.
  int32_t ReadInteger(const String& Section, const String& Ident, int32_t Default);
  void WriteInteger(const String& Section, const String& Ident, int32_t Value);
  // Missing or empty: Default; "0": false; any other text: true.
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  // Written as "1" / "0".
  void WriteBool(const String& Section, const String& Ident, bool Value);
  // Under the process format settings; a text that is no number gives Default.
  double ReadFloat(const String& Section, const String& Ident, double Default);
  void WriteFloat(const String& Section, const String& Ident, double Value);
  TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
  TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
  TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
  void WriteDate(const String& Section, const String& Ident, TDateTime Value);
  void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
  void WriteTime(const String& Section, const String& Ident, TDateTime Value);

  // The keys of a section, in file order.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  // The section's lines as Key=Value.
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  // A section exists when it has at least one key.
  bool SectionExists(const String& Section);
  bool ValueExists(const String& Section, const String& Ident);
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual void UpdateFile() = 0;

 private:
  String FFileName;
};

// Every write reaches the file at once; reads see changes made to the file
// by others since the last access.
class KELBOX_API TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const String& FileName);
  ~TIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  // Raises EIniFileException "Unable to write to <file>: <cause>" when the
  // file cannot be written; the file is then as it was.
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override;

 private:
  IniData& Fresh();
  void Flush();
  std::unique_ptr<IniData> FData;
};

// Reads the file once and keeps changes in memory until UpdateFile.
class KELBOX_API TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const String& FileName);
  ~TMemIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes the file whole; raises EIniFileException when it cannot, leaving
  // the file as it was.
  void UpdateFile() override;

 private:
  std::unique_ptr<IniData> FData;
};

}  // namespace kelbox

/*
 * Holds an INI file as a list of sections made of lines, and offers typed reads and writes on top
 * of it. Loading splits the decoded text into lines, edits change that list in memory, and saving
 * turns the whole list back into text. TIniFile reloads the list when the file may have changed
 * before it reads or edits, and saves after each change; TMemIniFile works on the list loaded at
 * construction until UpdateFile is called. The typed methods convert to and from text and go
 * through ReadString and WriteString, so both classes share the same conversion rules.
 */
#include "platform/rtl/IniFiles.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {

// The parsed file. Lines that are not Key=Value (comments, blanks, text
// before the first section) are kept as they were, so rewriting the file
// after a change leaves the rest of it alone.
class IniData {
 public:
  // Saving writes raw as it stands, except for a pair whose raw is empty, which is rebuilt as
  // key=value. A default Line is therefore a blank line.
  struct Line {
    bool pair = false;
    String key;
    String value;
    String raw;  // the line as read; empty once a pair is changed
  };
  // The first entry has no header and holds the text ahead of the first "[name]". rawHeader is
  // empty for a section added by Write, and saving then builds the header from the name.
  struct Section {
    String name;
    bool header = false;
    String rawHeader;
    std::vector<Line> lines;
  };

  explicit IniData(const String& fileName) : FPath(StringToUtf8(fileName)) { Load(); }

  void Load() {
    // The one headerless section must be there before parsing, since ParseLine appends to the last
    // section. A file that cannot be opened leaves just this empty section.
    FSections.assign(1, Section());
    // Taken before reading: if the file changes during the read, the older stamp no longer matches
    // and Stale reports it.
    FStamp = Stamp();
    std::ifstream in(FPath, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(DecodeText(bytes));
  }

  // Writes UTF-8 with CR LF after every line, so a file that had bare LF breaks changes its line
  // ends on the first save.
  void Save() {
    std::string bytes;
    for (const Section& s : FSections) {
      if (s.header) bytes += StringToUtf8(s.rawHeader.empty() ? u"[" + s.name + u"]" : s.rawHeader) + "\r\n";
      for (const Line& l : s.lines)
        bytes += StringToUtf8(l.pair && l.raw.empty() ? l.key + u"=" + l.value : l.raw) + "\r\n";
    }
    try {
      AtomicSaveToFile(Utf8ToString(FPath.string()),
                       [&bytes](TStream& out) { out.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); });
    } catch (const EStreamError& e) {
      // The save names the file and the cause as "...": cause.
      const String& text = e.Message();
      // The last match is used, and the three characters of the marker are skipped, leaving only
      // the cause. Without the marker the whole message is kept.
      const size_t cause = text.rfind(u"\": ");
      throw EIniFileException(u"Unable to write to " + Utf8ToString(FPath.string()) + u": " +
                              (cause == String::npos ? text : text.substr(cause + 3)));
    }
    // Restamped so that our own write is not taken for a change from outside. A failed save throws
    // above and keeps the old stamp.
    FStamp = Stamp();
  }

  // True when the file may have changed since it was last read or written
  // here. A file touched within the last two seconds is always read again:
  // a change inside the timestamp's granularity keeps size and time alike.
  bool Stale() const {
    // Compares existence, size and time together, so a file that was missing and still is does not
    // count as stale.
    FileStamp now = Stamp();
    if (now != FStamp) return true;
    return now.exists && std::filesystem::file_time_type::clock::now() - now.time < std::chrono::seconds(2);
  }

  // Names are stored trimmed, so they are looked up trimmed: a name asked
  // for with spaces around it finds its section or key instead of adding
  // another one on every write.
  Section* FindSection(const String& name) {
    const String want = Trim(name);
    // The first of several sections with the same name wins, and the headerless one is never
    // found. The pointer is good only until FSections changes.
    for (Section& s : FSections)
      if (s.header && AnsiSameText(s.name, want)) return &s;
    return nullptr;
  }

  // Gives the first matching pair or null. The pointer goes bad once lines are added to or removed
  // from the section.
  static Line* FindKey(Section& s, const String& key) {
    const String want = Trim(key);
    for (Line& l : s.lines)
      if (l.pair && AnsiSameText(l.key, want)) return &l;
    return nullptr;
  }

  // Changes memory only; the caller decides when to save. A missing section is added at the end, a
  // missing key within its section.
  void Write(const String& section, const String& key, const String& value) {
    Section* s = FindSection(section);
    if (s == nullptr) {
      // a blank line between sections, as people lay them out
      Section& last = FSections.back();
      bool endsBlank = !last.lines.empty() && !last.lines.back().pair && Trim(last.lines.back().raw).empty();
      // Nothing is put ahead of the first section of an empty file, and a blank line already there
      // is not doubled.
      if ((last.header || !last.lines.empty()) && !endsBlank) last.lines.push_back(Line());
      Section fresh;
      fresh.name = Trim(section);
      fresh.header = true;
      // Adding a section may move the others in memory, so `last` must not be used after this, and
      // s is taken anew.
      FSections.push_back(std::move(fresh));
      s = &FSections.back();
    }
    if (Line* l = FindKey(*s, key)) {
      l->value = value;
      // Makes Save rebuild the line: "Width = 10" set to 20 is written as "Width=20". The key
      // keeps the spelling it has in the file.
      l->raw.clear();
      return;
    }
    Line line;
    line.pair = true;
    line.key = Trim(key);
    line.value = value;
    // after the section's last key, ahead of the blank lines that part it from the next
    size_t at = s->lines.size();
    while (at > 0 && !s->lines[at - 1].pair && Trim(s->lines[at - 1].raw).empty()) --at;
    // With the lines "a=1" and a blank, the new key goes in at index 1, between them. A comment at
    // the end of the section stops the search, so the key lands after it.
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }

  // Removes every section of that name, not just the first. Going from the back keeps the indexes
  // still to be visited valid.
  bool Erase(const String& section) {
    const String want = Trim(section);
    bool any = false;
    for (size_t i = FSections.size(); i-- > 0;)
      if (FSections[i].header && AnsiSameText(FSections[i].name, want)) {
        FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(i));
        any = true;
      }
    return any;
  }

  // Removes the first matching pair, the one FindKey would return, and answers whether there was
  // one so the caller can skip a needless save.
  bool DeleteKey(const String& section, const String& key) {
    Section* s = FindSection(section);
    if (s == nullptr) return false;
    const String want = Trim(key);
    for (size_t i = 0; i < s->lines.size(); ++i)
      if (s->lines[i].pair && AnsiSameText(s->lines[i].key, want)) {
        s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }

  void SectionNames(TStrings* out) {
    for (const Section& s : FSections) {
      if (!s.header) continue;
      bool seen = false;
      // Checked against all that out already holds, ignoring case, so sections repeated in the
      // file are listed once.
      for (int32_t i = 0; i < out->GetCount() && !seen; ++i) seen = AnsiSameText(out->Get(i), s.name);
      if (!seen) out->Add(s.name);
    }
  }

 private:
  struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
  };

  // Uses the error_code overloads, so a missing or unreadable file gives an empty stamp and no
  // exception.
  FileStamp Stamp() const {
    FileStamp st;
    std::error_code ec;
    st.size = std::filesystem::file_size(FPath, ec);
    if (ec) return FileStamp();
    st.time = std::filesystem::last_write_time(FPath, ec);
    if (ec) return FileStamp();
    st.exists = true;
    return st;
  }

  // Accepts CR LF, a lone CR and a lone LF as line ends. A break at the very end of the text adds
  // no extra empty line.
  void Parse(const String& text) {
    size_t start = 0, n = text.size();
    while (start < n) {
      size_t end = start;
      while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
      ParseLine(text.substr(start, end - start));
      if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
      start = end + 1;
    }
  }

  void ParseLine(const String& raw) {
    String t = Trim(raw);
    if (!t.empty() && t[0] == u'[') {
      // The name runs to the last "]", so a name holding "]" reads back whole.
      size_t close = t.rfind(u']');
      Section s;
      s.header = true;
      // Text after the last "]" is not part of the name: "[Main] ; note" is named Main, and
      // rawHeader keeps the note. Without a "]" the rest of the line is the name.
      s.name = Trim(t.substr(1, close == String::npos ? String::npos : close - 1));
      s.rawHeader = raw;
      FSections.push_back(std::move(s));
      return;
    }
    Line line;
    line.raw = raw;
    size_t eq = t.find(u'=');
    // Splits at the first "=", so "a=b=c" is key a with value "b=c". A line starting with ";" is a
    // comment even when it holds "=".
    if (!t.empty() && t[0] != u';' && eq != String::npos) {
      line.pair = true;
      line.key = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
    }
    FSections.back().lines.push_back(std::move(line));
  }

  std::filesystem::path FPath;
  std::vector<Section> FSections;
  // What the file looked like at the last load or successful save; Stale compares against it.
  FileStamp FStamp;
};

// ---- TCustomIniFile ----

namespace {
// The trimmed value of Ident parsed by Try; Default where the value is
// missing, empty or does not parse.
template <class T>
T ReadParsed(TCustomIniFile& Ini, const String& Section, const String& Ident, T Default,
             bool (*Try)(const String&, T&)) {
  const String s = Trim(Ini.ReadString(Section, Ident, String()));
  T v = 0;
  return !s.empty() && Try(s, v) ? v : Default;
}
}  // namespace

int32_t TCustomIniFile::ReadInteger(const String& Section, const String& Ident, int32_t Default) {
  String s = Trim(ReadString(Section, Ident, String()));
  // Turns "0x1F" into "$1F", the Pascal way of writing hex. The size test leaves a bare "0x" as it
  // is.
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s.replace(0, 2, u"$");
  return StrToIntDef(s, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  String s = Trim(ReadString(Section, Ident, String()));
  if (s.empty()) return Default;
  // Only a lone "0" is false; any other text counts as true.
  return s != u"0";
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  // The type of the Try parameter picks the overload without settings, so the process-wide decimal
  // separator applies: with a comma set, "1.5" does not parse and gives Default.
  return ReadParsed(*this, Section, Ident, Default, TryStrToFloat);
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  return ReadParsed(*this, Section, Ident, Default, TryStrToDate);
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  return ReadParsed(*this, Section, Ident, Default, TryStrToDateTime);
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  return ReadParsed(*this, Section, Ident, Default, TryStrToTime);
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

// A section counts as existing only if it holds at least one key; a bare header, or one with only
// comments, does not.
bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.GetCount() > 0;
}

// Looks for the name among the section's keys, so a key with an empty value still exists.
bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

// ---- shared readers ----

namespace {

// def stands in for a missing section or key only; a key that is there with an empty value gives
// the empty value.
String ReadFrom(IniData& d, const String& section, const String& ident, const String& def) {
  IniData::Section* s = d.FindSection(section);
  if (s == nullptr) return def;
  IniData::Line* l = IniData::FindKey(*s, ident);
  return l != nullptr ? l->value : def;
}

// Clears out even when the section is missing. The catch block keeps BeginUpdate and EndUpdate
// paired if adding a string throws.
void SectionKeys(IniData& d, const String& section, TStrings* out, bool values) {
  out->BeginUpdate();
  try {
    out->Clear();
    if (IniData::Section* s = d.FindSection(section))
      for (const IniData::Line& l : s->lines)
        if (l.pair) out->Add(values ? l.key + u"=" + l.value : l.key);
  } catch (...) {
    out->EndUpdate();
    throw;
  }
  out->EndUpdate();
}

void AllSections(IniData& d, TStrings* out) {
  out->BeginUpdate();
  try {
    // Needed before SectionNames, which leaves out any name the list already holds.
    out->Clear();
    d.SectionNames(out);
  } catch (...) {
    out->EndUpdate();
    throw;
  }
  out->EndUpdate();
}

}  // namespace

// ---- TIniFile ----

TIniFile::TIniFile(const String& FileName) : TCustomIniFile(FileName), FData(std::make_unique<IniData>(FileName)) {}

// Defined here because the unique_ptr can delete IniData only where that class is complete.
TIniFile::~TIniFile() = default;

// Each use of the file goes through here. A reload replaces all sections, so pointers got from
// FindSection or FindKey before it must not be kept.
IniData& TIniFile::Fresh() {
  if (FData->Stale()) FData->Load();
  return *FData;
}

void TIniFile::Flush() { FData->Save(); }

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  return ReadFrom(Fresh(), Section, Ident, Default);
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  // Outside changes are picked up first, because Flush rewrites the whole file from memory and
  // would otherwise drop them.
  Fresh().Write(Section, Ident, Value);
  Flush();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) { SectionKeys(Fresh(), Section, Strings, false); }

void TIniFile::ReadSections(TStrings* Strings) { AllSections(Fresh(), Strings); }

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  SectionKeys(Fresh(), Section, Strings, true);
}

void TIniFile::EraseSection(const String& Section) {
  // The file is rewritten only if something was removed.
  if (Fresh().Erase(Section)) Flush();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  if (Fresh().DeleteKey(Section, Ident)) Flush();
}

// Writes are already on disk.
void TIniFile::UpdateFile() {}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const String& FileName)
    : TCustomIniFile(FileName), FData(std::make_unique<IniData>(FileName)) {}

// Saves nothing: changes not written by UpdateFile are lost with the object.
TMemIniFile::~TMemIniFile() = default;

// Reads the copy loaded by the constructor; later changes to the file on disk are not seen.
String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  return ReadFrom(*FData, Section, Ident, Default);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  FData->Write(Section, Ident, Value);
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) { SectionKeys(*FData, Section, Strings, false); }

void TMemIniFile::ReadSections(TStrings* Strings) { AllSections(*FData, Strings); }

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  SectionKeys(*FData, Section, Strings, true);
}

void TMemIniFile::EraseSection(const String& Section) { FData->Erase(Section); }

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) { FData->DeleteKey(Section, Ident); }

// Writes the whole list without looking at the file first, so it replaces whatever others wrote
// there since the load.
void TMemIniFile::UpdateFile() { FData->Save(); }

}  // namespace kelbox

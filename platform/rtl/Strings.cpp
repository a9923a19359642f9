// TStrings: the behaviour every string list shares.
#include <algorithm>

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {

namespace {

// RAII pairing of BeginUpdate/EndUpdate.
class UpdateBatch {
 public:
  explicit UpdateBatch(TStrings* s) : FStrings(s) { FStrings->BeginUpdate(); }
  ~UpdateBatch() { FStrings->EndUpdate(); }
  // A copy would call EndUpdate a second time for one BeginUpdate and so end an enclosing batch
  // early.
  UpdateBatch(const UpdateBatch&) = delete;
  UpdateBatch& operator=(const UpdateBatch&) = delete;

 private:
  TStrings* FStrings;
};

// Covers code units 1 to 32. NUL is left out, so DelimitedText tests for it on its own.
bool IsBlank(Char c) { return c >= 1 && c <= u' '; }

}  // namespace

void TStrings::ListError(const String& Message) { throw EListError(Message); }

void TStrings::IndexError(int32_t Index) { ListError(u"List index out of bounds (" + IntToStr(Index) + u")"); }

// The base list keeps no objects: this answers null and PutObject drops what it is given. A list
// that stores them has to replace both, or AddObject and InsertObject keep only the text.
TObject* TStrings::GetObject(int32_t) const { return nullptr; }

void TStrings::PutObject(int32_t, TObject*) {}

// Replaces by Delete and InsertObject at the same index. The object is read first, while the old
// line still exists, and goes back in with the new text.
void TStrings::Put(int32_t Index, const String& S) {
  TObject* obj = GetObject(Index);
  UpdateBatch batch(this);
  Delete(Index);
  InsertObject(Index, S, obj);
}

void TStrings::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  UpdateBatch batch(this);
  Insert(Index, S);
  PutObject(Index, AObject);
}

int32_t TStrings::Add(const String& S) {
  int32_t index = GetCount();
  Insert(index, S);
  return index;
}

int32_t TStrings::AddObject(const String& S, TObject* AObject) {
  UpdateBatch batch(this);
  int32_t index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(TStrings* Strings) {
  if (Strings == nullptr) return;
  UpdateBatch batch(this);
  // a list added to itself adds its lines once
  int32_t n = Strings->GetCount();
  for (int32_t i = 0; i < n; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TStrings*>(Source)) {
    // Clear below would empty the source as well and leave AddStrings nothing to copy.
    if (src == this) return;
    UpdateBatch batch(this);
    Clear();
    FDelimiter = src->FDelimiter;
    FQuoteChar = src->FQuoteChar;
    FNameValueSeparator = src->FNameValueSeparator;
    FStrictDelimiter = src->FStrictDelimiter;
    AddStrings(src);
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::Exchange(int32_t Index1, int32_t Index2) {
  UpdateBatch batch(this);
  // Both texts and both objects are read before the first write, since Put(Index1) overwrites what
  // Index2 must receive. The base Put keeps the old object at its index, hence the PutObject after
  // each Put.
  String s1 = Get(Index1), s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  Put(Index1, s2);
  PutObject(Index1, o2);
  Put(Index2, s1);
  PutObject(Index2, o1);
}

// NewIndex counts positions after the removal, so the line ends up exactly there: Move(0, 2) on a,
// b, c, d deletes a, inserts it at 2 of b, c, d and gives b, c, a, d.
void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  UpdateBatch batch(this);
  String s = Get(CurIndex);
  TObject* obj = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, obj);
}

int32_t TStrings::IndexOf(const String& S) const {
  int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int32_t TStrings::IndexOfName(const String& Name) const {
  int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i) {
    String s = Get(i);
    size_t p = s.find(FNameValueSeparator);
    // A line without the separator has no name and is passed over: with '=' as separator, "a=1"
    // answers to "a" while a plain "a" does not.
    if (p != String::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int32_t TStrings::IndexOfObject(TObject* AObject) const {
  int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

// Compares texts exactly and in order, not through CompareStrings as IndexOf does, and leaves
// objects out of account.
bool TStrings::Equals(TStrings* Strings) const {
  if (Strings == nullptr) return false;
  int32_t n = GetCount();
  if (n != Strings->GetCount()) return false;
  for (int32_t i = 0; i < n; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

// Calls nest, and SetUpdateState runs only when the count leaves 0 and when it returns there.
// Within Exchange the count is 1, the base Put raises it to 2 and InsertObject to 3, yet the state
// goes on once and off once.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // an unmatched EndUpdate must not leave the list muted for good
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// IndexOf and IndexOfName both match through this, so a change here alters text lookup and name
// lookup together.
int32_t TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

String TStrings::ExtractName(const String& S) const {
  size_t p = S.find(FNameValueSeparator);
  return p == String::npos ? String() : S.substr(0, p);
}

// ---- text ----

String TStrings::GetText() const {
  // The last line gets its CR LF too. An empty list therefore gives an empty string, while one
  // empty line gives a lone CR LF, which SetText turns back into one empty line.
  String result;
  int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i) {
    result += Get(i);
    result += u"\r\n";
  }
  return result;
}

// CR, LF and CR LF each end one line. A break at the very end opens no further line: "a", CR LF,
// CR LF gives "a" and one empty line, not three lines.
void TStrings::SetText(const String& Value) {
  UpdateBatch batch(this);
  Clear();
  size_t start = 0, n = Value.size();
  while (start < n) {
    size_t end = start;
    while (end < n && Value[end] != u'\r' && Value[end] != u'\n') ++end;
    Add(Value.substr(start, end - start));
    if (end < n && Value[end] == u'\r') {
      ++end;
      if (end < n && Value[end] == u'\n') ++end;
    } else if (end < n) {
      ++end;  // LF
    }
    start = end;
  }
}

// ---- delimited text ----

String TStrings::DelimitedText(Char Delimiter, Char Quote, bool Strict) const {
  int32_t n = GetCount();
  // Without this a single empty item would come out as an empty string, just like an empty list,
  // and ParseDelimited would read no item back.
  if (n == 1 && Get(0).empty()) return String(2, Quote);
  String result;
  for (int32_t i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (Char c : s) {
      // An item is quoted only when it needs it. With ',' and '"', the items "a b" and "c" become
      // "a b",c when not strict, because a blank also separates items on reading; strict output is
      // a b,c.
      if (c == 0 || c == Quote || c == Delimiter || (!Strict && IsBlank(c))) {
        quote = true;
        break;
      }
    }
    if (i > 0) result += Delimiter;
    result += quote ? AnsiQuotedStr(s, Quote) : s;
  }
  return result;
}

// When not strict, blanks around items are dropped and a blank alone separates two items. With ','
// and '"', the value a "b c",,d gives four items: a, b c, an empty one between the two commas, and
// d.
void TStrings::ParseDelimited(const String& Value, Char Delimiter, Char Quote, bool Strict) {
  UpdateBatch batch(this);
  Clear();
  size_t n = Value.size(), p = 0;
  auto skipBlanks = [&] {
    if (!Strict)
      while (p < n && IsBlank(Value[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    String item;
    if (Value[p] == Quote) {
      // a doubled quote stands for one; an unclosed quote runs to the end
      ++p;
      while (p < n) {
        if (Value[p] == Quote) {
          if (p + 1 < n && Value[p + 1] == Quote) {
            item += Quote;
            p += 2;
            continue;
          }
          // The item ends at the closing quote. Text directly behind it starts the next item, so
          // "a"b gives a and b.
          ++p;
          break;
        }
        item += Value[p++];
      }
    } else {
      size_t start = p;
      while (p < n && Value[p] != Delimiter && (Strict || !(IsBlank(Value[p]) || Value[p] == 0))) ++p;
      item = Value.substr(start, p - start);
    }
    Add(item);
    skipBlanks();
    if (p < n && Value[p] == Delimiter) {
      ++p;
      if (p == n) Add(String());  // a trailing delimiter ends with an empty item
      skipBlanks();
    }
  }
}

String TStrings::GetCommaText() const { return DelimitedText(u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { ParseDelimited(Value, u',', u'"', false); }

String TStrings::GetDelimitedText() const { return DelimitedText(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
  ParseDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// ---- names and values ----

String TStrings::GetNames(int32_t Index) const { return ExtractName(Get(Index)); }

String TStrings::GetValues(const String& Name) const {
  int32_t i = IndexOfName(Name);
  if (i < 0) return String();
  String s = Get(i);
  // IndexOfName returns only lines that hold the separator, so find succeeds here. The first one
  // splits the line: "a=b=c" gives "b=c".
  return s.substr(s.find(FNameValueSeparator) + 1);
}

// An empty Value deletes the line instead of storing "Name=". GetValues answers an empty string
// for a missing name, so the value reads back the same.
void TStrings::SetValues(const String& Name, const String& Value) {
  int32_t i = IndexOfName(Name);
  if (!Value.empty()) {
    String line = Name + FNameValueSeparator + Value;
    if (i < 0)
      Add(line);
    else
      Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::GetValueFromIndex(int32_t Index) const {
  String s = Get(Index);
  size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int32_t Index, const String& Value) {
  if (!Value.empty()) {
    // The added line has no name yet, so index -1 with "x" and '=' as separator ends as the line
    // "=x".
    if (Index < 0) Index = Add(String());
    Put(Index, GetNames(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// ---- streams and files ----

void TStrings::LoadFromStream(TStream* Stream) {
  // All bytes are gathered before decoding, so a character split between two chunks stays whole,
  // and a read that raises leaves the list as it was, since SetText has not run.
  int64_t size = Stream->Remaining();
  if (size < 0) size = 0;
  std::string bytes;
  // the stream's own size bounds the buffer; read in chunks so a stream
  // that ends early raises instead of leaving garbage
  constexpr int64_t kChunk = 1 << 20;
  while (size > 0) {
    size_t old = bytes.size();
    int64_t part = std::min(size, kChunk);
    bytes.resize(old + static_cast<size_t>(part));
    Stream->ReadBuffer(bytes.data() + old, part);
    size -= part;
  }
  SetText(DecodeText(bytes));
}

void TStrings::SaveToStream(TStream* Stream, TTextEncoding Encoding) const {
  String text = GetText();
  std::string bytes;
  if (Encoding == teAnsi) {
    bytes = StringToAnsi(text);
    bool nonAscii = false;
    for (char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) nonAscii = true;
    // ANSI bytes that lose characters, or that would be read back as
    // UTF-8, go out as UTF-8 with BOM instead
    if (nonAscii && (AnsiToString(bytes) != text || IsValidUtf8(bytes))) Encoding = teUTF8;
  }
  // Tested after the ANSI branch because that branch may have switched Encoding to teUTF8. The BOM
  // is what DecodeText looks for first when the bytes are read again.
  if (Encoding == teUTF8) bytes = "\xEF\xBB\xBF" + StringToUtf8(text);
  else if (Encoding == teUTF16LE) bytes = "\xFF\xFE" + EncodeUtf16LE(text);
  Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::SaveToFile(const String& FileName, TTextEncoding Encoding) const {
  AtomicSaveToFile(FileName, [this, Encoding](TStream& stream) { SaveToStream(&stream, Encoding); });
}

}  // namespace kelbox

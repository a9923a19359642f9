// The base classes of the component framework that need no window system:
// TPersistent, the pointer list TList and the string lists TStrings and
// TStringList.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TStream;

// An object that can copy its state from another through Assign.
class KELBOX_API TPersistent : public TObject {
 public:
  // Copies Source into this object. The base asks Source to AssignTo this
  // object; a pair that neither side knows raises EConvertError
  // "Cannot assign a TSource to a TDest" ("nil" for a null Source).
  virtual void Assign(TPersistent* Source);
  // The class name without namespace, as the messages show it.
  virtual String ClassName() const;

 protected:
  virtual void AssignTo(TPersistent* Dest);

 private:
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// ---- TList ----

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

// Largest Count and Capacity a list accepts.
constexpr int32_t MaxListSize = 0x7FFFFFF;

// A growable array of untyped pointers; it never owns what they point to.
// Index errors raise EListError "List index out of bounds (n)".
class KELBOX_API TList : public TObject {
 public:
  TList() = default;
  ~TList() override;

  int32_t Add(void* Item);
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  // Index the item had, -1 when absent.
  int32_t Remove(void* Item);
  // Takes the item out without the lnDeleted notification; nullptr when absent.
  void* Extract(void* Item);
  int32_t IndexOf(void* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  virtual void Clear();
  // Removes every nullptr entry.
  void Pack();
  void Sort(const TListSortCompare& Compare);
  void* First() const;
  void* Last() const;
  // Grows the capacity when the list is full.
  TList* Expand();

  int32_t GetCount() const { return static_cast<int32_t>(FList.size()); }
  int32_t Count() const { return GetCount(); }
  // Growing appends nullptr entries; shrinking deletes from the end.
  void SetCount(int32_t NewCount);
  int32_t GetCapacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  void* Get(int32_t Index) const;
  void Put(int32_t Index, void* Item);
  void* GetItems(int32_t Index) const { return Get(Index); }
  void SetItems(int32_t Index, void* Item) { Put(Index, Item); }
  void* operator[](int32_t Index) const { return Get(Index); }
  void* const* List() const { return FList.data(); }

 protected:
  virtual void Notify(void* Ptr, TListNotification Action);
  virtual void Grow();

 private:
  void CheckIndex(int32_t Index) const;
  std::vector<void*> FList;
  int32_t FCapacity = 0;
};

// ---- TStrings ----

// How a string list is stored in a file or stream.
enum TTextEncoding {
  teAnsi,     // the process ANSI code page, no BOM
  teUTF8,     // with BOM
  teUTF16LE,  // with BOM
};

// An ordered list of strings, each with a non-owning object pointer.
// Descendants supply the storage; everything else is built on Get, Put,
// Insert, Delete and GetCount.
class KELBOX_API TStrings : public TPersistent {
 public:
  TStrings() = default;

  // storage, supplied by descendants
  virtual String Get(int32_t Index) const = 0;
  virtual int32_t GetCount() const = 0;
  virtual TObject* GetObject(int32_t Index) const;
  virtual void Put(int32_t Index, const String& S);
  virtual void PutObject(int32_t Index, TObject* AObject);
  virtual void Clear() = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Insert(int32_t Index, const String& S) = 0;
  virtual void InsertObject(int32_t Index, const String& S, TObject* AObject);

  virtual int32_t Add(const String& S);
  virtual int32_t AddObject(const String& S, TObject* AObject);
  virtual void AddStrings(TStrings* Strings);
  void Assign(TPersistent* Source) override;
  virtual void Exchange(int32_t Index1, int32_t Index2);
  virtual void Move(int32_t CurIndex, int32_t NewIndex);
  virtual int32_t IndexOf(const String& S) const;
  int32_t IndexOfName(const String& Name) const;
  int32_t IndexOfObject(TObject* AObject) const;
  // Same count and the same strings, case-sensitively; objects are not compared.
  bool Equals(TStrings* Strings) const;

  // Changes inside a batch notify once, when the last EndUpdate closes it.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

  int32_t Count() const { return GetCount(); }
  String GetStrings(int32_t Index) const { return Get(Index); }
  void SetStrings(int32_t Index, const String& S) { Put(Index, S); }
  TObject* GetObjects(int32_t Index) const { return GetObject(Index); }
  void SetObjects(int32_t Index, TObject* AObject) { PutObject(Index, AObject); }

  // Every line followed by CR LF. Setting splits on CR LF, LF or CR; a
  // final line break adds no empty line.
  virtual String GetText() const;
  virtual void SetText(const String& Value);
  // Delimited text with "," and '"', blanks separating too.
  String GetCommaText() const;
  void SetCommaText(const String& Value);
  // Items joined by Delimiter; an item holding the delimiter, the quote or
  // (unless StrictDelimiter) a blank or control character is quoted.
  String GetDelimitedText() const;
  void SetDelimitedText(const String& Value);
  Char GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(Char C) { FDelimiter = C; }
  Char GetQuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char C) { FQuoteChar = C; }
  bool GetStrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool V) { FStrictDelimiter = V; }

  // name=value lines
  Char GetNameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char C) { FNameValueSeparator = C; }
  // The part before the separator; "" when the line has none.
  String GetNames(int32_t Index) const;
  // The value of the first line whose name matches Name; "" when none.
  String GetValues(const String& Name) const;
  // Replaces or appends the line; an empty value deletes it.
  void SetValues(const String& Name, const String& Value);
  // The part after the separator; "" when the line has none.
  String GetValueFromIndex(int32_t Index) const;
  void SetValueFromIndex(int32_t Index, const String& Value);

  // Reading detects a UTF-8 BOM, a UTF-16LE BOM, BOM-less UTF-8, and
  // otherwise takes the bytes as the ANSI code page. Saving as teAnsi falls
  // back to UTF-8 with BOM when the ANSI bytes would not read back as the
  // same text.
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream, TTextEncoding Encoding = teAnsi) const;
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName, TTextEncoding Encoding = teAnsi) const;

 protected:
  // Called when the first batch opens (true) and the last closes (false).
  virtual void SetUpdateState(bool Updating);
  // Comparison used by IndexOf and the name look-ups; case-insensitive here.
  virtual int32_t CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] static void ListError(const String& Message);
  [[noreturn]] static void IndexError(int32_t Index);
  String ExtractName(const String& S) const;

 private:
  String DelimitedText(Char Delimiter, Char Quote, bool Strict) const;
  void ParseDelimited(const String& Value, Char Delimiter, Char Quote, bool Strict);

  int32_t FUpdateCount = 0;
  Char FDelimiter = u',';
  Char FQuoteChar = u'"';
  Char FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
};

// ---- TStringList ----

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int32_t Index1, int32_t Index2)>;

// The string list with its own storage: optional sorting with binary
// search, duplicate control, change events and optional ownership of the
// objects.
class KELBOX_API TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;

  String Get(int32_t Index) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(FList.size()); }
  TObject* GetObject(int32_t Index) const override;
  // Raise EListError "Operation not allowed on sorted list" when Sorted.
  void Put(int32_t Index, const String& S) override;
  void PutObject(int32_t Index, TObject* AObject) override;
  void Clear() override;
  void Delete(int32_t Index) override;
  void Insert(int32_t Index, const String& S) override;
  void InsertObject(int32_t Index, const String& S, TObject* AObject) override;
  // In a sorted list the string goes to its place; a duplicate is dropped
  // (its index answered), accepted, or refused with EListError
  // "String list does not allow duplicates", as Duplicates says.
  int32_t Add(const String& S) override;
  int32_t AddObject(const String& S, TObject* AObject) override;
  void Exchange(int32_t Index1, int32_t Index2) override;
  void Move(int32_t CurIndex, int32_t NewIndex) override;
  int32_t IndexOf(const String& S) const override;

  // Binary search of a sorted list: true when found; Index is the match
  // (the first one unless duplicates are accepted) or the insertion point.
  virtual bool Find(const String& S, int32_t& Index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // Owned objects are destroyed when their line is deleted or the list cleared.
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent E) { FOnChanging = std::move(E); }

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  // AnsiCompareStr when CaseSensitive, else AnsiCompareText.
  int32_t CompareStrings(const String& S1, const String& S2) const override;
  virtual void InsertItem(int32_t Index, const String& S, TObject* AObject);

 private:
  struct Item {
    String FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(int32_t Index) const;
  void SortItems(const TStringListSortCompare& Compare);

  std::vector<Item> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

}  // namespace kelbox

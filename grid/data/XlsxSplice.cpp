#include "grid/data/XlsxSplice.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QHash>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "grid/data/XlsxRenumber.h"
#include "grid/data/XlsxStaleResults.h"
#include "grid/data/XlsxXml.h"
#include "grid/data/ZipPackage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

namespace {

// The largest part of the workbook that is read whole to be changed.
constexpr uint64_t MaxPartBytes = uint64_t{256} << 20;

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelations = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWorksheetType = kRelations + QStringLiteral("/worksheet");
const QString kWorksheetContent =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

[[noreturn]] void Refuse(const String& Source, const String& Why) {
  throw EReadError(u"\"" + Source + u"\" cannot take the sheet: " + Why + u".");
}

std::string Folder(const std::string& Part) {
  const size_t slash = Part.rfind('/');
  return slash == std::string::npos ? std::string() : Part.substr(0, slash);
}

std::string RelsPartOf(const std::string& Part) {
  const std::string folder = Folder(Part);
  const std::string name = folder.empty() ? Part : Part.substr(folder.size() + 1);
  return (folder.empty() ? std::string() : folder + "/") + "_rels/" + name + ".rels";
}

std::vector<std::string> Segments(const std::string& Path) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= Path.size()) {
    const size_t slash = std::min(Path.find('/', at), Path.size());
    if (slash > at) out.push_back(Path.substr(at, slash - at));
    at = slash + 1;
  }
  return out;
}

// The part a relationship of Source names: an absolute target from the
// package's root, a relative one from Source's folder; empty when it
// climbs out of the package.
std::string Resolve(const std::string& Source, const QString& Target) {
  std::string target = QUrl::fromPercentEncoding(Target.toUtf8()).toStdString();
  std::vector<std::string> path;
  if (target.starts_with('/')) target.erase(0, 1);
  else path = Segments(Folder(Source));
  for (const std::string& s : Segments(target)) {
    if (s == ".") continue;
    if (s == "..") {
      if (path.empty()) return {};
      path.pop_back();
      continue;
    }
    path.push_back(s);
  }
  std::string out;
  for (const std::string& s : path) out += (out.empty() ? "" : "/") + s;
  return out;
}

// Part as Source's relationships name it: relative to Source's folder.
QString RelativeTarget(const std::string& Source, const std::string& Part) {
  const std::vector<std::string> from = Segments(Folder(Source)), to = Segments(Part);
  size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string out;
  for (size_t i = common; i < from.size(); ++i) out += "../";
  for (size_t i = common; i < to.size(); ++i) out += to[i] + (i + 1 < to.size() ? "/" : "");
  return QString::fromStdString(out);
}

// The prefix an element is written with ("x:" or empty), for a sibling.
QString PrefixOf(const TXmlElement& E) {
  const qsizetype colon = E.Name.indexOf(u':');
  return colon < 0 ? QString() : E.Name.left(colon + 1);
}

struct TRel {
  int Element = -1;
  QString Id, Type;
  bool External = false;
  std::string Part;  // the part it names, resolved
};

// A part of a package read and parsed, with its relationships.
class TPackageParts {
 public:
  explicit TPackageParts(const TZipPackage& Package) : P(Package) {}

  bool Has(const std::string& Part) const { return P.Find(Part) >= 0; }
  std::string Read(const std::string& Part) const {
    const int64_t at = P.Find(Part);
    if (at < 0) Refuse(P.Source(), u"it has no part \"" + Utf8ToString(Part) + u"\"");
    return P.Read(static_cast<size_t>(at), MaxPartBytes);
  }
  std::unique_ptr<TXmlPart> Xml(const std::string& Part, int MaxDepth = INT_MAX) const {
    return std::make_unique<TXmlPart>(Read(Part), P.Source(), Part, MaxDepth);
  }
  // The relationships of Source (none when it has no relationships part),
  // parsed into Xml.
  std::vector<TRel> Rels(const std::string& Source, std::unique_ptr<TXmlPart>& Xml) const {
    std::vector<TRel> rels;
    const std::string relsPart = RelsPartOf(Source);
    if (!Has(relsPart)) return rels;
    Xml = this->Xml(relsPart);
    for (size_t i = 0; i < Xml->Elements().size(); ++i) {
      const TXmlElement& e = Xml->At(static_cast<int>(i));
      if (e.LocalName != u"Relationship") continue;
      TRel r;
      r.Element = static_cast<int>(i);
      r.Id = e.Attribute(QStringLiteral("Id"));
      r.Type = e.Attribute(QStringLiteral("Type"));
      r.External = e.Attribute(QStringLiteral("TargetMode")) == u"External";
      if (!r.External) r.Part = Resolve(Source, e.Attribute(QStringLiteral("Target")));
      rels.push_back(std::move(r));
    }
    return rels;
  }

  const TZipPackage& P;
};

bool OfType(const TRel& R, QStringView Kind) { return R.Type.endsWith(u'/' + Kind.toString()); }

// The workbook's own parts: the main part, its relationships and its list
// of sheets, and the content types.
class TWorkbook : public TPackageParts {
 public:
  explicit TWorkbook(const TZipPackage& Package) : TPackageParts(Package) {
    std::unique_ptr<TXmlPart> root;
    for (const TRel& r : Rels(std::string(), root))
      if (OfType(r, u"officeDocument") && !r.External) Part = r.Part;
    if (Part.empty() || !Has(Part)) Refuse(P.Source(), u"it has no workbook part");
    Types = Xml("[Content_Types].xml");
    Main = Xml(Part);
    if (Main->At(0).Namespace != kMain)
      Refuse(P.Source(), u"its workbook part is not in the transitional form this writes");
    RelList = Rels(Part, RelsXml);
    if (!RelsXml) Refuse(P.Source(), u"its workbook part has no relationships");
    SheetsElement = Main->Child(0, u"sheets");
    if (SheetsElement < 0) Refuse(P.Source(), u"its workbook part lists no sheets");
    for (const int e : Main->Children(SheetsElement, u"sheet")) {
      TSheet s;
      s.Element = e;
      s.Name = Main->At(e).Attribute(QStringLiteral("name"));
      QString id;
      for (const QXmlStreamAttribute& a : Main->At(e).Attributes)
        if (a.namespaceUri() == kRelations && a.name() == u"id") id = a.value().toString();
      const TRel* rel = RelById(id);
      if (!rel || rel->External || !Has(rel->Part))
        Refuse(P.Source(), u"its sheet \"" + s.Name.toStdU16String() + u"\" has no part");
      s.Part = rel->Part;
      Sheets.push_back(std::move(s));
    }
  }

  const TRel* RelById(const QString& Id) const {
    for (const TRel& r : RelList)
      if (r.Id == Id) return &r;
    return nullptr;
  }
  const TRel* RelOfType(QStringView Kind) const {
    for (const TRel& r : RelList)
      if (OfType(r, Kind) && !r.External && Has(r.Part)) return &r;
    return nullptr;
  }

  struct TSheet {
    QString Name;
    int Element = -1;
    std::string Part;
  };
  std::string Part;
  std::unique_ptr<TXmlPart> Types, Main, RelsXml;
  std::vector<TRel> RelList;
  int SheetsElement = -1;
  std::vector<TSheet> Sheets;
};

// A number of the made workbook's styles or strings as the workbook
// numbers it: through Map, or unchanged where Map has none for it.
QString Renumbered(QStringView Number, const std::vector<int>& Map) {
  const long long n = Number.toLongLong();
  return QString::number(n >= 0 && n < static_cast<long long>(Map.size()) ? Map[static_cast<size_t>(n)] : n);
}

// The sheet with its cells' style and shared-string numbers as the
// workbook numbers them (XfMap, StringMap); a cell without a style takes
// the new sheet's default one. Without Selected, the sheet is not marked
// as the shown one.
void RewriteSheet(const TZipPackage& Made, size_t Index, const std::string& Path, const std::vector<int>& XfMap,
                  const std::vector<int>& StringMap, bool Selected) {
  const std::unique_ptr<QIODevice> stream = Made.Stream(Index);
  QFile out(QFile::decodeName(Path.c_str()));
  if (!out.open(QIODevice::WriteOnly))
    throw EFCreateError(u"Cannot stage the sheet: " + out.errorString().toStdU16String());
  RenumberSheet(*stream, out, XfMap, StringMap, Selected);
  if (!out.flush() || out.error() != QFileDevice::NoError)
    throw EWriteError(u"Cannot stage the sheet: " + out.errorString().toStdU16String());
}

// Adds Items (their text) as the last children of E with the attributes
// Set given new values (added when missing).
void AppendItems(TXmlPart& Xml, int E, const QString& Items, const std::vector<std::pair<QString, QString>>& Set) {
  const TXmlElement& e = Xml.At(E);
  if (e.EndBegin != e.EndEnd) {
    if (!Set.empty()) Xml.SetAttributes(E, Set);
    Xml.Insert(e.EndBegin, Items);
    return;
  }
  // <x .../> becomes <x ...>Items</x>.
  QXmlStreamAttributes attributes;
  for (const QXmlStreamAttribute& a : e.Attributes)
    if (std::none_of(Set.begin(), Set.end(), [&](const auto& S) { return S.first == a.qualifiedName(); }))
      attributes.append(a);
  for (const auto& [name, value] : Set) attributes.append(name, value);
  Xml.Remove(E);
  Xml.Insert(e.StartBegin, Xml.StartTag(E, attributes, false) + Items + "</" + e.Name + ">");
}

void AppendChildren(TXmlPart& Xml, int Section, const QString& Items, qsizetype Count) {
  AppendItems(Xml, Section, Items, {{QStringLiteral("count"), QString::number(Count)}});
}

// An element copied from the workbook the library wrote into one whose
// main namespace may carry a prefix: it says its namespace itself then.
QString Adopted(const QString& Outer, const QString& Prefix) {
  if (Prefix.isEmpty()) return Outer;
  qsizetype at = 1;
  while (at < Outer.size() && Outer[at] != u' ' && Outer[at] != u'>' && Outer[at] != u'/') ++at;
  return Outer.left(at) + " xmlns=\"" + kMain + "\"" + Outer.mid(at);
}

// An element's text in the form two writers of the same element share: its
// local name, its attributes (but namespace declarations) sorted, and its
// children in order, without the blanks between them.
QString Canonical(const QString& Outer) {
  QXmlStreamReader r(Outer);
  r.setNamespaceProcessing(false);
  const auto local = [](QStringView Name) { return Name.mid(Name.indexOf(u':') + 1).toString(); };
  QString out;
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartElement: {
        QStringList attributes;
        for (const QXmlStreamAttribute& a : r.attributes())
          if (!a.qualifiedName().startsWith(u"xmlns"))
            attributes << local(a.qualifiedName()) + "=" + a.value().toString();
        attributes.sort();
        out += "<" + local(r.qualifiedName()) + " " + attributes.join(u' ') + ">";
        break;
      }
      case QXmlStreamReader::EndElement: out += "</>"; break;
      case QXmlStreamReader::Characters:
        if (!r.isWhitespace()) out += r.text();
        break;
      default: break;
    }
  }
  return out;
}

// The styles of the new sheets in the workbook's: a font, fill, border or
// cell format the workbook has already is taken as it is, and only the
// others are added, so exporting into the same workbook again adds
// nothing; number formats are matched by their code. XfMap gives the
// workbook's number of each of the new sheets' cell formats.
struct TStyleMerge {
  std::vector<int> XfMap;
};

// The items of Section (Item elements) of the made styles in the book's
// Section BookSection: the number each takes there, the new ones added.
std::vector<int> MergeItems(TXmlPart& Book, int BookSection, const TXmlPart& Made, const char16_t* Section,
                            const char16_t* Item, const QString& Prefix,
                            const std::function<QString(int)>& MadeText = nullptr) {
  std::vector<int> map;
  const int from = Made.Child(0, Section);
  if (from < 0) return map;
  QHash<QString, int> known;
  const std::vector<int> have = Book.Children(BookSection, Item);
  for (size_t i = 0; i < have.size(); ++i) known.insert(Canonical(Book.Outer(have[i])), static_cast<int>(i));
  int count = static_cast<int>(have.size());
  QString items;
  for (const int e : Made.Children(from, Item)) {
    const QString text = MadeText ? MadeText(e) : Made.Outer(e);
    const QString key = Canonical(text);
    auto it = known.find(key);
    if (it == known.end()) {
      it = known.insert(key, count++);
      items += Adopted(text, Prefix);
    }
    map.push_back(it.value());
  }
  if (!items.isEmpty()) AppendChildren(Book, BookSection, items, count);
  return map;
}

TStyleMerge MergeStyles(TWorkbook& Book, const TWorkbook& Made, std::unique_ptr<TXmlPart>& Styles) {
  TStyleMerge merge;
  const TRel* madeRel = Made.RelOfType(u"styles");
  const TRel* bookRel = Book.RelOfType(u"styles");
  if (!madeRel || !bookRel) return merge;
  const std::unique_ptr<TXmlPart> made = Made.Xml(madeRel->Part);
  Styles = Book.Xml(bookRel->Part);
  TXmlPart& book = *Styles;
  const QString prefix = PrefixOf(book.At(0));
  const auto section = [&](const char16_t* Name) {
    const int s = book.Child(0, Name);
    if (s < 0) Refuse(Book.P.Source(), u"its styles have no " + String(Name));
    return s;
  };
  const int fonts = section(u"fonts"), fills = section(u"fills"), borders = section(u"borders"),
            xfs = section(u"cellXfs");

  // Number formats: the same code keeps the workbook's number; a new one
  // takes the first number of the workbook's own formats (164 on) that is
  // free.
  std::map<QString, QString> codes;
  std::set<QString> used;
  const int bookFormats = book.Child(0, u"numFmts");
  std::vector<int> existing = bookFormats < 0 ? std::vector<int>() : book.Children(bookFormats, u"numFmt");
  for (const int f : existing) {
    codes.emplace(book.At(f).Attribute(QStringLiteral("formatCode")), book.At(f).Attribute(QStringLiteral("numFmtId")));
    used.insert(book.At(f).Attribute(QStringLiteral("numFmtId")));
  }
  long long last = 163;
  const auto freeId = [&] {
    while (used.count(QString::number(++last))) {}
    return QString::number(last);
  };
  std::map<QString, QString> formatIds;
  QString newFormats;
  qsizetype formatCount = static_cast<qsizetype>(existing.size());
  if (const int madeFormats = made->Child(0, u"numFmts"); madeFormats >= 0) {
    for (const int f : made->Children(madeFormats, u"numFmt")) {
      const QString id = made->At(f).Attribute(QStringLiteral("numFmtId"));
      const QString code = made->At(f).Attribute(QStringLiteral("formatCode"));
      auto it = codes.find(code);
      if (it == codes.end()) {
        it = codes.emplace(code, freeId()).first;
        newFormats +=
            Adopted("<numFmt numFmtId=\"" + it->second + "\" formatCode=\"" + XmlEscape(code) + "\"/>", prefix);
        ++formatCount;
      }
      formatIds[id] = it->second;
    }
  }
  if (!newFormats.isEmpty()) {
    if (bookFormats >= 0) AppendChildren(book, bookFormats, newFormats, formatCount);
    else
      book.Insert(book.At(fonts).StartBegin, "<" + prefix + "numFmts count=\"" + QString::number(formatCount) + "\">" +
                                                 newFormats + "</" + prefix + "numFmts>");
  }

  const std::vector<int> fontMap = MergeItems(book, fonts, *made, u"fonts", u"font", prefix);
  const std::vector<int> fillMap = MergeItems(book, fills, *made, u"fills", u"fill", prefix);
  const std::vector<int> borderMap = MergeItems(book, borders, *made, u"borders", u"border", prefix);
  // A cell format names the fonts, fills, borders and number formats as
  // the workbook numbers them.
  merge.XfMap = MergeItems(book, xfs, *made, u"cellXfs", u"xf", prefix, [&](int E) {
    QXmlStreamAttributes attributes;
    for (const QXmlStreamAttribute& a : made->At(E).Attributes) {
      const QString name = a.qualifiedName().toString();
      const QString value = a.value().toString();
      if (name == u"fontId") attributes.append(name, Renumbered(value, fontMap));
      else if (name == u"fillId") attributes.append(name, Renumbered(value, fillMap));
      else if (name == u"borderId") attributes.append(name, Renumbered(value, borderMap));
      else if (name == u"xfId") attributes.append(name, QStringLiteral("0"));
      else if (name == u"numFmtId" && formatIds.count(value)) attributes.append(name, formatIds[value]);
      else attributes.append(a);
    }
    const TXmlElement& x = made->At(E);
    const bool empty = x.EndBegin == x.EndEnd;
    return made->StartTag(E, attributes, empty) + (empty ? QString() : made->Inner(E) + "</" + x.Name + ">");
  });
  return merge;
}

// The names parts of the workbook take: taken ones are never given again.
class TNames {
 public:
  explicit TNames(const TZipPackage& Book) {
    for (size_t i = 0; i < Book.Count(); ++i) FTaken.insert(Lower(Book.Name(i)));
  }
  // Like itself when it is free, else a new name in its folder and of its
  // kind ("xl/media/image3.png" gives "xl/media/imageN.png").
  std::string Like(const std::string& Like) {
    if (FTaken.insert(Lower(Like)).second) return Like;
    const std::string folder = Folder(Like);
    std::string name = folder.empty() ? Like : Like.substr(folder.size() + 1);
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string stem = name.substr(0, name.size() - ext.size());
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    for (int n = 1;; ++n) {
      std::string candidate = (folder.empty() ? "" : folder + "/") + stem + std::to_string(n) + ext;
      if (FTaken.insert(Lower(candidate)).second) return candidate;
    }
  }

 private:
  static std::string Lower(std::string S) {
    for (char& c : S) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return S;
  }
  std::set<std::string> FTaken;
};

// The content types of the package.
class TTypes {
 public:
  explicit TTypes(TXmlPart& Types) : X(Types) {}
  QString Override(const std::string& Part) const {
    if (FDropped.count(Part)) return {};
    const int e = Find(u"Override", QStringLiteral("PartName"), "/" + QString::fromStdString(Part));
    return e < 0 ? QString() : X.At(e).Attribute(QStringLiteral("ContentType"));
  }
  QString Default(const std::string& Part) const {
    const size_t dot = Part.rfind('.');
    if (dot == std::string::npos) return {};
    const int e = Find(u"Default", QStringLiteral("Extension"), QString::fromStdString(Part.substr(dot + 1)));
    return e < 0 ? QString() : X.At(e).Attribute(QStringLiteral("ContentType"));
  }
  // Part gets the type it has in From.
  void Adopt(const std::string& Part, const TTypes& From, const std::string& FromPart) {
    if (const QString type = From.Override(FromPart); !type.isEmpty()) {
      AddOverride(Part, type);
      return;
    }
    const QString type = From.Default(FromPart);
    const size_t dot = Part.rfind('.');
    if (type.isEmpty() || dot == std::string::npos || !Default(Part).isEmpty()) return;
    const QString extension = QString::fromStdString(Part.substr(dot + 1)).toLower();
    if (!FExtensions.insert(extension).second) return;
    FAdded += "<" + PrefixOf(X.At(0)) + "Default Extension=\"" + XmlEscape(extension) + "\" ContentType=\"" +
              XmlEscape(type) + "\"/>";
  }
  void AddOverride(const std::string& Part, const QString& Type) {
    if (!Override(Part).isEmpty() || !FOverrides.insert(Part).second) return;
    FAdded += "<" + PrefixOf(X.At(0)) + "Override PartName=\"/" + XmlEscape(QString::fromStdString(Part)) +
              "\" ContentType=\"" + XmlEscape(Type) + "\"/>";
  }
  void Drop(const std::string& Part) {
    if (const int e = Find(u"Override", QStringLiteral("PartName"), "/" + QString::fromStdString(Part));
        e >= 0 && FDropped.insert(Part).second)
      X.Remove(e);
  }
  void Finish() {
    if (!FAdded.isEmpty()) X.Append(0, FAdded);
  }

 private:
  int Find(QStringView Kind, const QString& Attribute, const QString& Value) const {
    for (const int e : X.Children(0, Kind))
      if (X.At(e).Attribute(Attribute).compare(Value, Qt::CaseInsensitive) == 0) return e;
    return -1;
  }
  TXmlPart& X;
  QString FAdded;
  std::set<QString> FExtensions;
  std::set<std::string> FOverrides, FDropped;
};

// The first shape-number block of the comment drawings no drawing of Book
// uses yet (blocks past MaxDrawingBlock are taken for the last).
constexpr int MaxDrawingBlock = 1 << 20;
int FreeDrawingBlock(const TZipPackage& Book) {
  static const QRegularExpression idmap(QStringLiteral("idmap\\b[^>]*\\bdata=\"([^\"]*)\""));
  int last = 0;
  for (size_t i = 0; i < Book.Count(); ++i) {
    if (!Book.Name(i).ends_with(".vml") || Book.Size(i) > MaxPartBytes) continue;
    const std::string bytes = Book.Read(i, MaxPartBytes);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (auto m = idmap.globalMatch(text); m.hasNext();)
      for (const QString& n : m.next().captured(1).split(u','))
        last = std::max(last, std::clamp(n.trimmed().toInt(), 0, MaxDrawingBlock - 1));
  }
  return last + 1;
}

// The comment drawing moved to shape-number block Block, so that its
// shapes are numbered apart from those of the workbook's other sheets.
std::string MovedDrawing(const std::string& Bytes, int Block) {
  QString text = QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  static const QRegularExpression idmap(QStringLiteral("(idmap\\b[^>]*\\bdata=\")([0-9]+)\""));
  const QRegularExpressionMatch m = idmap.match(text);
  if (!m.hasMatch()) return Bytes;
  const long long from = m.captured(2).toLongLong() * 1024;
  text.replace(m.capturedStart(2), m.capturedLength(2), QString::number(Block));
  static const QRegularExpression shape(QStringLiteral("_x0000_s([0-9]+)"));
  QString out;
  qsizetype at = 0;
  for (auto it = shape.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch s = it.next();
    const long long n = s.captured(1).toLongLong();
    out += QStringView(text).mid(at, s.capturedStart(1) - at);
    out += QString::number(n >= from && n < from + 1024 ? n - from + 1024LL * Block : n);
    at = s.capturedEnd(1);
  }
  out += QStringView(text).mid(at);
  const QByteArray utf8 = out.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

class TSplice {
 public:
  TSplice(const TZipPackage& Book, const TZipPackage& Made, const std::string& Scratch)
      : B(Book), M(Made), FScratch(Scratch), FNames(Book) {}

  void Run(size_t Index, TZipWriter& Out) {
    const bool replace = Index < B.Sheets.size();
    if (replace && M.Sheets.size() != 1) throw EWriteError(u"Only one sheet can take another's place.");
    TTypes types(*B.Types), madeTypes(*M.Types);
    FTypes = &types;
    FMadeTypes = &madeTypes;

    std::unique_ptr<TXmlPart> styles;
    const TStyleMerge style = MergeStyles(B, M, styles);
    if (styles && styles->Changed()) FBytes[B.RelOfType(u"styles")->Part] = styles->Result();
    if (!B.RelOfType(u"styles")) AdoptWorkbookPart(u"styles");
    const std::vector<int> strings = MergeStrings(replace ? static_cast<int>(Index) : -1);

    if (replace) DropSheetParts(B.Sheets[Index].Part);

    // Which sheet is shown: the workbook's own choice stays.
    int active = 0;
    if (const int views = B.Main->Child(0, u"bookViews"); views >= 0)
      if (const int view = B.Main->Child(views, u"workbookView"); view >= 0)
        active = B.Main->At(view).Attribute(QStringLiteral("activeTab")).toInt();

    // New sheets number on from the highest number (a 32-bit one) in use.
    long long sheetId = 0;
    for (const auto& s : B.Sheets)
      sheetId = std::max(sheetId, std::clamp(B.Main->At(s.Element).Attribute(QStringLiteral("sheetId")).toLongLong(),
                                             0LL, 4294967295LL - static_cast<long long>(M.Sheets.size())));
    const QString prefix = PrefixOf(B.Main->At(B.SheetsElement));
    QString newSheets, newRels;
    for (size_t k = 0; k < M.Sheets.size(); ++k) {
      const auto& made = M.Sheets[k];
      const bool inPlace = replace && k == 0;
      const size_t position = inPlace ? Index : B.Sheets.size() + k;
      const std::string part = inPlace ? B.Sheets[Index].Part : FNames.Like(made.Part);
      const std::string staged = FScratch + "/sheet" + std::to_string(k) + ".xml";
      RewriteSheet(M.P, static_cast<size_t>(M.P.Find(made.Part)), staged, style.XfMap, strings,
                   inPlace && static_cast<int>(Index) == active);
      FFiles[part] = staged;
      CopyRelated(made.Part, part);
      FPositions.push_back(position);
      if (inPlace) {
        if (B.Sheets[Index].Name != made.Name)
          B.Main->SetAttributes(B.Sheets[Index].Element, {{QStringLiteral("name"), made.Name}});
        continue;
      }
      types.AddOverride(part, kWorksheetContent);
      const QString id = NewRelId();
      newRels += "<" + PrefixOf(B.RelsXml->At(0)) + "Relationship Id=\"" + id + "\" Type=\"" + kWorksheetType +
                 "\" Target=\"" + XmlEscape(RelativeTarget(B.Part, part)) + "\"/>";
      newSheets += "<" + prefix + "sheet xmlns:r=\"" + kRelations + "\" name=\"" + XmlEscape(made.Name) +
                   "\" sheetId=\"" + QString::number(++sheetId) + "\" r:id=\"" + id + "\"/>";
    }
    if (!newSheets.isEmpty()) B.Main->Append(B.SheetsElement, newSheets);
    if (!newRels.isEmpty()) B.RelsXml->Append(0, newRels);
    if (replace) DropStaleResults(Index, M.Sheets.front().Name);
    DefinedNames(replace ? static_cast<int>(Index) : -1);
    RecalculateOnLoad();
    types.Finish();

    FBytes["[Content_Types].xml"] = B.Types->Result();
    FBytes[B.Part] = B.Main->Result();
    FBytes[RelsPartOf(B.Part)] = B.RelsXml->Result();
    for (size_t i = 0; i < B.P.Count(); ++i) {
      const std::string& name = B.P.Name(i);
      if (FDropped.count(name)) continue;
      if (auto f = FFiles.find(name); f != FFiles.end()) {
        Out.AddFile(name, f->second, true);
        FFiles.erase(f);
      } else if (auto b = FBytes.find(name); b != FBytes.end()) {
        Out.Add(name, std::move(b->second));
        FBytes.erase(b);
      } else {
        Out.Copy(B.P, i);
      }
    }
    // The new sheets are large parts written anew: packed at the quickest
    // level, they cost about what the library's packing of them did.
    for (auto& [name, path] : FFiles) Out.AddFile(name, path, true);
    for (auto& [name, bytes] : FBytes) Out.Add(name, std::move(bytes));
  }

 private:
  // The workbook takes Made's part of Kind (styles, shared strings) as
  // its own when it has none.
  void AdoptWorkbookPart(QStringView Kind) {
    const TRel* rel = M.RelOfType(Kind);
    if (!rel) return;
    const std::string part = FNames.Like(rel->Part);
    FBytes[part] = M.P.Read(static_cast<size_t>(M.P.Find(rel->Part)), MaxPartBytes);
    FTypes->Adopt(part, *FMadeTypes, rel->Part);
    B.RelsXml->Append(0, "<" + PrefixOf(B.RelsXml->At(0)) + "Relationship Id=\"" + NewRelId() + "\" Type=\"" +
                             XmlEscape(rel->Type) + "\" Target=\"" + XmlEscape(RelativeTarget(B.Part, part)) + "\"/>");
  }

  // Made's shared strings in the workbook's list: the number each takes
  // there. A string the workbook's other sheets (all but sheet Replaced,
  // -1 for none) use already is taken as it is; the others take the
  // places of strings no sheet uses any more (those of a replaced sheet),
  // then go after the last. Places no string takes are emptied, and those
  // at the end dropped, so exporting into the same workbook again leaves
  // no strings behind.
  std::vector<int> MergeStrings(int Replaced) {
    const TRel* madeRel = M.RelOfType(u"sharedStrings");
    const TRel* bookRel = B.RelOfType(u"sharedStrings");
    if (!bookRel) {
      if (madeRel) AdoptWorkbookPart(u"sharedStrings");
      return {};
    }
    // New sheets without shared strings (the library writes its texts in
    // the cells) still leave the replaced sheet's strings behind.
    if (!madeRel && Replaced < 0) return {};
    const std::unique_ptr<TXmlPart> made = madeRel ? M.Xml(madeRel->Part, 1) : nullptr;
    const std::string bookBytes = B.Read(bookRel->Part);
    const QString text = QString::fromUtf8(bookBytes.data(), static_cast<qsizetype>(bookBytes.size()));
    const auto root = std::make_unique<TXmlPart>(bookBytes, B.P.Source(), bookRel->Part, 0);
    const QString prefix = PrefixOf(root->At(0));

    // The book's items where they lie in its text; one that is no string
    // (an extension list) stays where it is.
    struct TItem {
      qsizetype Begin, End;
      bool String;
    };
    std::vector<TItem> items;
    {
      QXmlStreamReader r(text);
      r.setNamespaceProcessing(false);
      int depth = 0;
      qsizetype begin = 0;
      while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        const auto end = static_cast<qsizetype>(r.characterOffset());
        if (token == QXmlStreamReader::StartElement && ++depth == 2) begin = text.lastIndexOf(u'<', end - 1);
        if (token == QXmlStreamReader::EndElement && depth-- == 2) {
          const QStringView name = r.qualifiedName();
          items.push_back({begin, end, name.mid(name.indexOf(u':') + 1) == u"si"});
        }
      }
    }
    std::vector<qsizetype> strings;  // the items that are strings, by number
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].String) strings.push_back(static_cast<qsizetype>(i));

    // The strings the other sheets use, and how often.
    std::vector<bool> used(strings.size());
    long long uses = 0;
    for (size_t k = 0; k < B.Sheets.size(); ++k)
      if (static_cast<int>(k) != Replaced) uses += MarkUsedStrings(B.Sheets[k].Part, used);

    QHash<QString, int> kept;  // the text of a string in use, and its number
    for (size_t n = 0; n < strings.size(); ++n)
      if (used[n]) {
        const TItem& it = items[static_cast<size_t>(strings[n])];
        kept.insert(text.mid(it.Begin, it.End - it.Begin), static_cast<int>(n));
      }
    std::vector<int> map;
    std::vector<QString> placed(strings.size());
    QString added;
    size_t free = 0;
    int count = static_cast<int>(strings.size());
    for (const int e : made ? made->Children(0, u"si") : std::vector<int>()) {
      const QString item = Adopted(made->Outer(e), prefix);
      if (const auto it = kept.find(item); it != kept.end()) {
        map.push_back(it.value());
        continue;
      }
      while (free < strings.size() && (used[free] || !placed[free].isNull())) ++free;
      int number = 0;
      if (free < strings.size()) {
        placed[free] = item;
        number = static_cast<int>(free);
      } else {
        added += item;
        number = count++;
      }
      kept.insert(item, number);
      map.push_back(number);
    }

    // The list again: each place kept, taken or emptied, the emptied ones
    // at the end left out.
    size_t last = strings.size();
    while (last > 0 && !used[last - 1] && placed[last - 1].isNull()) --last;
    if (added.isEmpty() && last < strings.size()) count = static_cast<int>(last);
    QString body;
    size_t n = 0;
    for (const TItem& it : items) {
      if (!it.String) {
        body += text.mid(it.Begin, it.End - it.Begin);
        continue;
      }
      const size_t at = n++;
      if (used[at]) body += text.mid(it.Begin, it.End - it.Begin);
      else if (!placed[at].isNull()) body += placed[at];
      else if (at < last || !added.isEmpty()) body += "<" + prefix + "si><" + prefix + "t/></" + prefix + "si>";
    }
    body += added;
    QXmlStreamAttributes attributes;
    for (const QXmlStreamAttribute& a : root->At(0).Attributes)
      if (a.qualifiedName() != u"count" && a.qualifiedName() != u"uniqueCount") attributes.append(a);
    attributes.append(QStringLiteral("count"),
                      QString::number(uses + (made ? made->At(0).Attribute("count").toLongLong() : 0)));
    attributes.append(QStringLiteral("uniqueCount"), QString::number(count));
    const TXmlElement& sst = root->At(0);
    const QString whole = root->Outer(0);
    const QString result = text.left(sst.StartBegin) + root->StartTag(0, attributes, false) + body + "</" + sst.Name +
                           ">" + text.mid(sst.StartBegin + whole.size());
    const QByteArray utf8 = result.toUtf8();
    FBytes[bookRel->Part] = std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
    return map;
  }

  // Marks in Used the shared strings the cells of sheet Part name; the
  // number of cells that name one.
  long long MarkUsedStrings(const std::string& Part, std::vector<bool>& Used) const {
    const int64_t at = B.P.Find(Part);
    if (at < 0) return 0;
    const std::unique_ptr<QIODevice> stream = B.P.Stream(static_cast<size_t>(at));
    QXmlStreamReader r(stream.get());
    r.setNamespaceProcessing(false);
    bool shared = false, value = false;
    QString number;
    long long uses = 0;
    const auto local = [](QStringView Name) { return Name.mid(Name.indexOf(u':') + 1); };
    while (!r.atEnd()) {
      switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
          if (local(r.qualifiedName()) == u"c") shared = r.attributes().value(QStringLiteral("t")) == u"s";
          else if (shared && local(r.qualifiedName()) == u"v") {
            value = true;
            number.clear();
          }
          break;
        case QXmlStreamReader::Characters:
          if (value) number += r.text();
          break;
        case QXmlStreamReader::EndElement:
          if (value && local(r.qualifiedName()) == u"v") {
            value = false;
            const long long n = QStringView(number).trimmed().toLongLong();
            if (n >= 0 && n < static_cast<long long>(Used.size())) Used[static_cast<size_t>(n)] = true;
            ++uses;
          } else if (local(r.qualifiedName()) == u"c") {
            shared = false;
          }
          break;
        default: break;
      }
    }
    if (r.hasError()) Refuse(B.P.Source(), u"its sheet part \"" + Utf8ToString(Part) + u"\" is no well-formed XML");
    return uses;
  }

  // The parts the sheet Part used that nothing else uses go with it, with
  // their relationships; the calculation chain, which names its cells,
  // goes too (the spreadsheet makes it anew).
  void DropSheetParts(const std::string& Part) {
    std::set<std::string> tree;
    std::vector<std::string> todo{Part};
    while (!todo.empty()) {
      const std::string p = todo.back();
      todo.pop_back();
      std::unique_ptr<TXmlPart> xml;
      for (const TRel& r : B.Rels(p, xml))
        if (!r.External && !r.Part.empty() && B.Has(r.Part) && r.Part != Part && tree.insert(r.Part).second)
          todo.push_back(r.Part);
    }
    // What the other parts' relationships name stays.
    std::set<std::string> kept;
    for (size_t i = 0; i < B.P.Count(); ++i) {
      const std::string& name = B.P.Name(i);
      const std::string folder = Folder(name);
      if (!name.ends_with(".rels") || !(folder == "_rels" || folder.ends_with("/_rels"))) continue;
      const std::string owner = Folder(folder), file = name.substr(folder.size() + 1, name.size() - folder.size() - 6);
      const std::string source = (owner.empty() ? "" : owner + "/") + file;
      if (source == Part || tree.count(source)) continue;
      std::unique_ptr<TXmlPart> xml;
      for (const TRel& r : B.Rels(source, xml)) kept.insert(r.Part);
    }
    Drop(RelsPartOf(Part));
    for (const std::string& p : tree)
      if (!kept.count(p)) {
        Drop(p);
        Drop(RelsPartOf(p));
      }
    if (const TRel* chain = B.RelOfType(u"calcChain")) {
      Drop(chain->Part);
      B.RelsXml->Remove(chain->Element);
    }
  }

  void Drop(const std::string& Part) {
    if (B.Has(Part) && FDropped.insert(Part).second) FTypes->Drop(Part);
  }

  // Made's parts that Source uses, copied under new names beside the
  // workbook's, with Target's relationships naming them.
  void CopyRelated(const std::string& Source, const std::string& Target) {
    std::unique_ptr<TXmlPart> rels;
    const std::vector<TRel> list = M.Rels(Source, rels);
    if (!rels) return;
    for (const TRel& r : list) {
      if (r.External || r.Part.empty()) continue;
      auto it = FCopied.find(r.Part);
      if (it == FCopied.end()) {
        const int64_t at = M.P.Find(r.Part);
        if (at < 0) continue;
        const std::string part = FNames.Like(r.Part);
        it = FCopied.emplace(r.Part, part).first;
        std::string bytes = M.P.Read(static_cast<size_t>(at), MaxPartBytes);
        if (part.ends_with(".vml")) {
          if (FBlock == 0) FBlock = FreeDrawingBlock(B.P);
          bytes = MovedDrawing(bytes, FBlock++);
        }
        FBytes[part] = std::move(bytes);
        FTypes->Adopt(part, *FMadeTypes, r.Part);
        CopyRelated(r.Part, part);
      }
      rels->SetAttributes(r.Element, {{QStringLiteral("Target"), RelativeTarget(Target, it->second)}});
    }
    const std::string relsPart = RelsPartOf(Target);
    FBytes[relsPart] = rels->Result();
    FDropped.erase(relsPart);
    FTypes->Adopt(relsPart, *FMadeTypes, RelsPartOf(Source));
  }

  // The stored results of the workbook's other formulas may read what the
  // new sheets replace: the workbook is marked to be computed anew when
  // it is opened.
  void RecalculateOnLoad() {
    if (const int calc = B.Main->Child(0, u"calcPr"); calc >= 0) {
      B.Main->SetAttributes(calc, {{QStringLiteral("fullCalcOnLoad"), QStringLiteral("1")}});
      return;
    }
    const QString tag = "<" + PrefixOf(B.Main->At(0)) + "calcPr fullCalcOnLoad=\"1\"/>";
    // Before what the schema puts after it, else last.
    for (const char16_t* kind : {u"oleSize", u"customWorkbookViews", u"pivotCaches", u"smartTagPr", u"smartTagTypes",
                                 u"webPublishing", u"fileRecoveryPr", u"webPublishObjects", u"extLst"})
      if (const int e = B.Main->Child(0, kind); e >= 0) {
        B.Main->Insert(B.Main->At(e).StartBegin, tag);
        return;
      }
    B.Main->Append(0, tag);
  }

  // The formulas of the other sheets that read sheet Replaced (by its old
  // name or its new one NewName), or read a sheet that does, lose the
  // results they stored: those were computed from the old sheet, and a
  // reader that shows stored results as they are (LibreOffice does by
  // default, whatever the workbook asks) would show them. Without one, a
  // reader computes the formula. Every formula of such a sheet loses its
  // result, as it may read one of the others.
  void DropStaleResults(size_t Replaced, const QString& NewName) {
    std::vector<std::string> sheets{B.Sheets[Replaced].Name.toStdString()};
    if (NewName != B.Sheets[Replaced].Name) sheets.push_back(NewName.toStdString());
    std::vector<bool> reads(B.Sheets.size());
    reads[Replaced] = true;
    const int definitions = B.Main->Child(0, u"definedNames");
    for (bool more = true; more;) {
      more = false;
      // The defined names that stand for a part of such a sheet.
      std::vector<std::string> names;
      if (definitions >= 0)
        for (const int e : B.Main->Children(definitions, u"definedName")) {
          const QByteArray inner = B.Main->Inner(e).toUtf8();
          if (DefinitionReads(std::string_view(inner.constData(), static_cast<size_t>(inner.size())), sheets))
            names.push_back(B.Main->At(e).Attribute(QStringLiteral("name")).toStdString());
        }
      for (size_t k = 0; k < B.Sheets.size(); ++k) {
        if (reads[k]) continue;
        const std::unique_ptr<QIODevice> stream = B.P.Stream(static_cast<size_t>(B.P.Find(B.Sheets[k].Part)));
        if (!FormulasRead(*stream, sheets, names)) continue;
        reads[k] = more = true;
        sheets.push_back(B.Sheets[k].Name.toStdString());
        std::string dropped;
        if (DropFormulaResults(B.Read(B.Sheets[k].Part), dropped)) FBytes[B.Sheets[k].Part] = std::move(dropped);
      }
    }
  }

  // The names scoped to the sheet replaced (Replaced, -1 for none) go, and
  // those of the new sheets (print titles) come with their positions.
  void DefinedNames(int Replaced) {
    const QString prefix = PrefixOf(B.Main->At(0));
    int names = B.Main->Child(0, u"definedNames");
    if (names >= 0 && Replaced >= 0)
      for (const int e : B.Main->Children(names, u"definedName"))
        if (B.Main->At(e).HasAttribute(QStringLiteral("localSheetId")) &&
            B.Main->At(e).Attribute(QStringLiteral("localSheetId")).toInt() == Replaced)
          B.Main->Remove(e);
    QString added;
    if (const int from = M.Main->Child(0, u"definedNames"); from >= 0)
      for (const int e : M.Main->Children(from, u"definedName")) {
        QXmlStreamAttributes attributes;
        for (const QXmlStreamAttribute& a : M.Main->At(e).Attributes) {
          if (a.qualifiedName() != u"localSheetId") {
            attributes.append(a);
            continue;
          }
          const size_t local = static_cast<size_t>(a.value().toLongLong());
          if (local >= FPositions.size()) continue;
          attributes.append(QStringLiteral("localSheetId"), QString::number(FPositions[local]));
        }
        QString tag = M.Main->StartTag(e, attributes, false);
        tag.insert(1, prefix);
        added += tag + M.Main->Inner(e) + "</" + prefix + "definedName>";
      }
    if (added.isEmpty()) return;
    if (names >= 0) {
      B.Main->Append(names, added);
      return;
    }
    // After the sheets and what the schema puts between them and the names.
    int after = B.SheetsElement;
    for (const char16_t* kind : {u"functionGroups", u"externalReferences"})
      if (const int e = B.Main->Child(0, kind); e >= 0) after = e;
    B.Main->Insert(B.Main->At(after).EndEnd, "<" + prefix + "definedNames>" + added + "</" + prefix + "definedNames>");
  }

  QString NewRelId() {
    for (;;) {
      const QString id = "rId" + QString::number(++FRelId);
      if (!B.RelById(id)) return id;
    }
  }

  TWorkbook B;
  TWorkbook M;
  std::string FScratch;
  TNames FNames;
  TTypes* FTypes = nullptr;
  TTypes* FMadeTypes = nullptr;
  std::map<std::string, std::string> FBytes;  // parts with new bytes
  std::map<std::string, std::string> FFiles;  // parts staged in files
  std::set<std::string> FDropped;
  std::map<std::string, std::string> FCopied;  // Made's part → its name here
  std::vector<size_t> FPositions;              // the position of each of Made's sheets
  int FBlock = 0;
  int FRelId = 0;
};

}  // namespace

std::vector<String> WorkbookSheetNames(const TZipPackage& Book) {
  const TWorkbook book(Book);
  std::vector<String> names;
  for (const auto& s : book.Sheets) names.push_back(s.Name.toStdU16String());
  return names;
}

void SpliceSheets(const TZipPackage& Book, const TZipPackage& Made, size_t Index, const std::string& Scratch,
                  TZipWriter& Out) {
  TSplice splice(Book, Made, Scratch);
  splice.Run(Index, Out);
}

}  // namespace kelbox::xlsxexport

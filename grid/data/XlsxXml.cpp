/*
 * Parses an XML text into a flat list of elements that know where their tags lie, then rewrites it
 * by replacing spans of that text. The constructor fills the list in document order, and an
 * element's index in it is its handle in the other methods. Remove, Append and SetAttributes only
 * queue edits, placed by positions in the text as parsed, so one edit does not shift another and
 * lookups go on showing the old state. Result sorts the edits and builds the changed text.
 * CountRootChildren stands apart and reads its bytes without such a list.
 */
#include "grid/data/XlsxXml.h"

#include <QXmlStreamReader>
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

TXmlPart::TXmlPart(const std::string& Bytes, const String& Source, const std::string& Part, int MaxDepth) {
  std::string_view bytes(Bytes);
  // The byte order mark is dropped before parsing, so Result gives the part without it.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  FText = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Reads the QString and not the bytes, because the offsets it reports are used as positions in
  // FText.
  QXmlStreamReader reader(FText);
  std::vector<int> open;  // the elements open, -1 for those not listed
  // The reader's offset after a tag is where the tag ends; after text it
  // may have looked ahead. A tag begins at the last "<" before its end, as
  // neither a tag's name nor its attribute values may hold one.
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    const qsizetype end = static_cast<qsizetype>(reader.characterOffset());
    // The number of open elements is the depth of the one starting: with MaxDepth 1 the root and
    // its children are listed and grandchildren are not. Those still push -1, so that each end tag
    // pops its own entry.
    if (token == QXmlStreamReader::StartElement && static_cast<int>(open.size()) > MaxDepth) {
      open.push_back(-1);
    } else if (token == QXmlStreamReader::StartElement) {
      TXmlElement e;
      e.Name = reader.qualifiedName().toString();
      e.LocalName = reader.name().toString();
      e.Namespace = reader.namespaceUri().toString();
      e.Attributes = reader.attributes();
      e.Declarations = reader.namespaceDeclarations();
      e.StartBegin = FText.lastIndexOf(u'<', end - 1);
      e.StartEnd = end;
      e.Parent = open.empty() ? -1 : open.back();  // listed: so is every element around it
      open.push_back(static_cast<int>(FElements.size()));
      FElements.push_back(std::move(e));
    } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
      if (open.back() >= 0) {
        TXmlElement& e = FElements[static_cast<size_t>(open.back())];
        // An element written as <a/> is reported as a start and an end at one offset, which gives
        // an empty end range. For <a></a> the start tag ends at 3 and the end tag at 7, so
        // EndBegin is 3 and EndEnd 7.
        e.EndBegin = end == e.StartEnd ? end : FText.lastIndexOf(u'<', end - 1);
        e.EndEnd = end;
      }
      open.pop_back();
    }
  }
  // The loop also ends at an error, so only here is it known whether the whole text was read.
  if (reader.hasError() || FElements.empty())
    throw EReadError(u"\"" + Source + u"\" cannot be read: its part \"" + Utf8ToString(Part) +
                     u"\" is no well-formed XML (" + reader.errorString().toStdU16String() + u").");
}

// Goes through the whole list on each call and compares names without their prefix. Parent -1
// finds the root.
std::vector<int> TXmlPart::Children(int Parent, QStringView LocalName) const {
  std::vector<int> found;
  for (size_t i = 0; i < FElements.size(); ++i)
    if (FElements[i].Parent == Parent && FElements[i].LocalName == LocalName) found.push_back(static_cast<int>(i));
  return found;
}

int TXmlPart::Child(int Parent, QStringView LocalName) const {
  for (size_t i = 0; i < FElements.size(); ++i)
    if (FElements[i].Parent == Parent && FElements[i].LocalName == LocalName) return static_cast<int>(i);
  return -1;
}

QString TXmlPart::Outer(int Index) const {
  const TXmlElement& e = At(Index);
  return FText.mid(e.StartBegin, e.EndEnd - e.StartBegin);
}

QString TXmlPart::Inner(int Index) const {
  const TXmlElement& e = At(Index);
  return FText.mid(e.StartEnd, e.EndBegin - e.StartEnd);
}

// The span takes in the element's content, so an edit inside it, or SetAttributes on the same
// element, makes Result raise an error.
void TXmlPart::Remove(int Index) {
  const TXmlElement& e = At(Index);
  FEdits.push_back({e.StartBegin, e.EndEnd, QString()});
}

// An element with an end tag gets a plain insert, so repeated calls add up in order. One written
// as a single tag is replaced whole, so it takes one Append and no SetAttributes besides: a second
// replacement would overlap the first.
void TXmlPart::Append(int Index, const QString& Text) {
  const TXmlElement& e = At(Index);
  if (e.EndBegin < e.EndEnd) {
    Insert(e.EndBegin, Text);
    return;
  }
  // <x .../> becomes <x ...>Text</x>.
  FEdits.push_back({e.StartBegin, e.EndEnd, StartTag(Index, e.Attributes, false) + Text + "</" + e.Name + ">"});
}

QString TXmlPart::StartTag(int Index, const QXmlStreamAttributes& Attributes, bool Empty) const {
  const TXmlElement& e = At(Index);
  QString tag = "<" + e.Name;
  // The reader keeps namespace declarations apart from the attributes, so they are written from
  // their own list; without them the prefixes they declare would be unbound. Values were decoded
  // in parsing and are escaped again.
  for (const QXmlStreamNamespaceDeclaration& d : e.Declarations) {
    tag += d.prefix().isEmpty() ? QStringLiteral(" xmlns=\"") : " xmlns:" + d.prefix().toString() + "=\"";
    tag += XmlEscape(d.namespaceUri()) + "\"";
  }
  for (const QXmlStreamAttribute& a : Attributes)
    tag += " " + a.qualifiedName().toString() + "=\"" + XmlEscape(a.value()) + "\"";
  return tag + (Empty ? "/>" : ">");
}

// Attributes already there keep their places, and missing ones follow in the order of Set. A name
// in both Set and Drop loses its old place and comes back at the end with the new value. Each call
// starts from the attributes as parsed, so two calls for one element do not add up but overlap in
// Result.
void TXmlPart::SetAttributes(int Index, const std::vector<std::pair<QString, QString>>& Set,
                             const std::vector<QString>& Drop) {
  const TXmlElement& e = At(Index);
  QXmlStreamAttributes attributes;
  std::vector<bool> used(Set.size());
  for (const QXmlStreamAttribute& a : e.Attributes) {
    const QString name = a.qualifiedName().toString();
    if (std::find(Drop.begin(), Drop.end(), name) != Drop.end()) continue;
    const auto it = std::find_if(Set.begin(), Set.end(), [&](const auto& S) { return S.first == name; });
    if (it == Set.end()) {
      attributes.append(a);
      continue;
    }
    used[static_cast<size_t>(it - Set.begin())] = true;
    attributes.append(name, it->second);
  }
  for (size_t i = 0; i < Set.size(); ++i)
    if (!used[i]) attributes.append(Set[i].first, Set[i].second);
  // Equal end positions mean a single tag, which must keep its closing slash because no end tag
  // follows.
  FEdits.push_back({e.StartBegin, e.StartEnd, StartTag(Index, attributes, e.EndBegin == e.EndEnd)});
}

std::string TXmlPart::Result() const {
  // Sorting a copy leaves the queue as it was, so more edits can follow and Result can be called
  // again.
  std::vector<TEdit> edits = FEdits;
  // Text inserted where a change begins goes before it; inserts at one
  // place keep the order they were made in.
  std::stable_sort(edits.begin(), edits.end(), [](const TEdit& A, const TEdit& B) {
    return A.Begin < B.Begin || (A.Begin == B.Begin && A.End < B.End);
  });
  QString out;
  out.reserve(FText.size());
  qsizetype at = 0;
  for (const TEdit& e : edits) {
    // With [10, 20) removed, inserts at 10 and at 20 pass, but one at 15 fails because at has
    // already reached 20.
    if (e.Begin < at) throw EWriteError(u"Two changes of one workbook part overlap.");
    out += QStringView(FText).mid(at, e.Begin - at);
    out += e.Text;
    at = e.End;
  }
  out += QStringView(FText).mid(at);
  const QByteArray utf8 = out.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

qsizetype CountRootChildren(const std::string& Bytes, QStringView LocalName) {
  QXmlStreamReader reader(QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
  qsizetype depth = 0, count = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // The depth must go up for every start tag, so it is counted before the name is compared. At 2
    // the element is a child of the root.
    if (token == QXmlStreamReader::StartElement && ++depth == 2 && reader.name() == LocalName) ++count;
    if (token == QXmlStreamReader::EndElement) --depth;
  }
  return count;
}

QString XmlEscape(QStringView Text) {
  QString out;
  out.reserve(Text.size());
  for (const QChar c : Text) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      // Tabs and line breaks become references because a parser turns raw ones in an attribute
      // value into spaces.
      case '\t': out += QStringLiteral("&#9;"); break;
      case '\n': out += QStringLiteral("&#10;"); break;
      case '\r': out += QStringLiteral("&#13;"); break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace kelbox::xlsxexport

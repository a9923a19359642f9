// The few XML parts of a workbook package that a new sheet changes, parsed
// with Qt's stream reader to find where each element's tags lie, and
// changed by splicing text into exactly those places: everything else in
// the part stays as it was, character for character.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox::xlsxexport {

struct TXmlElement {
  QString Name;  // as written, with its prefix
  QString LocalName;
  QString Namespace;
  QXmlStreamAttributes Attributes;
  QXmlStreamNamespaceDeclarations Declarations;
  // The start tag is [StartBegin, StartEnd); the end tag [EndBegin,
  // EndEnd), empty for an element written as one tag.
  qsizetype StartBegin = 0, StartEnd = 0, EndBegin = 0, EndEnd = 0;
  int Parent = -1;
  QString Attribute(const QString& QualifiedName) const { return Attributes.value(QualifiedName).toString(); }
  bool HasAttribute(const QString& QualifiedName) const { return Attributes.hasAttribute(QualifiedName); }
};

class TXmlPart {
 public:
  // Raises EReadError naming Part in Source when Bytes are no well-formed
  // XML in UTF-8. Elements deeper than MaxDepth (the root is at 0) are
  // checked but not listed, so that a part of many items costs no list.
  TXmlPart(const std::string& Bytes, const String& Source, const std::string& Part, int MaxDepth = INT_MAX);

  const std::vector<TXmlElement>& Elements() const { return FElements; }
  const TXmlElement& At(int Index) const { return FElements[static_cast<size_t>(Index)]; }
  // The children of Parent with the given local name, in order.
  std::vector<int> Children(int Parent, QStringView LocalName) const;
  // The first such child, or -1.
  int Child(int Parent, QStringView LocalName) const;
  // An element with its tags, and the text between its tags.
  QString Outer(int Index) const;
  QString Inner(int Index) const;

  // Edits, which may not overlap; they apply to the text as parsed.
  void Insert(qsizetype At, const QString& Text) { FEdits.push_back({At, At, Text}); }
  void Remove(int Index);
  // Inserts Text as the last content of Index (which may be written as one
  // tag).
  void Append(int Index, const QString& Text);
  // The start tag of Index with the attributes given set (added when
  // missing) and those named in Drop left out.
  void SetAttributes(int Index, const std::vector<std::pair<QString, QString>>& Set,
                     const std::vector<QString>& Drop = {});
  // The start tag Index would have with Attributes (for copying it).
  QString StartTag(int Index, const QXmlStreamAttributes& Attributes, bool Empty) const;

  // The part as UTF-8 with the edits.
  std::string Result() const;
  bool Changed() const { return !FEdits.empty(); }

 private:
  struct TEdit {
    qsizetype Begin, End;
    QString Text;
  };
  QString FText;
  std::vector<TXmlElement> FElements;
  std::vector<TEdit> FEdits;
};

// The children of the root of the XML Bytes named LocalName, counted
// without keeping them.
qsizetype CountRootChildren(const std::string& Bytes, QStringView LocalName);

// Text for an attribute value or element content.
QString XmlEscape(QStringView Text);

}  // namespace kelbox::xlsxexport

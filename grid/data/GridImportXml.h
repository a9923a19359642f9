// A walk through the XML of a workbook part for the readers that take
// from it what the spreadsheet library leaves out: start and end tags by
// prefix and local name, their attributes, and the text between them, with
// entities already replaced. A part that is no XML, or that ends before its
// root element does, raises EImportError.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelbox::gridimport {

struct TXmlAttr {
  std::string_view Prefix, Name, Value;
};

class TXmlWalker {
 public:
  virtual ~TXmlWalker() = default;
  // Walks Xml; Part names it in a message.
  void Walk(std::string_view Xml, std::string_view Part);

  virtual void Start(std::string_view Prefix, std::string_view Name, const std::vector<TXmlAttr>& Attrs) = 0;
  virtual void End(std::string_view Prefix, std::string_view Name) = 0;
  virtual void Text(std::string_view Text) = 0;

  // The value of the attribute Prefix:Name, or Default.
  static std::string_view Attr(const std::vector<TXmlAttr>& Attrs, std::string_view Prefix, std::string_view Name,
                               std::string_view Default = {});
};

// Raises EImportError unless the XML in Text ends with the end tag of the
// element it starts with: a part cut short ends anywhere else. Part names
// the part in the message.
void CheckXmlComplete(std::string_view Text, std::string_view Part);

}  // namespace kelbox::gridimport

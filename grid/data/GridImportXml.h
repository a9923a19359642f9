// A walk through the XML of a workbook part for the readers that take
// from it what the spreadsheet library leaves out: start and end tags by
// prefix and local name, their attributes, and the text between them, with
// entities already replaced. A part that is no well-formed XML raises
// EImportError.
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

// Raises EImportError unless Text is well-formed XML in UTF-8: a part cut
// short, a tag closed by another's end tag, a character XML does not allow,
// a reference to nothing. Part names the part in the message.
void CheckWellFormed(std::string_view Text, std::string_view Part);

}  // namespace kelbox::gridimport

#include "grid/data/GridImportXml.h"

#include <orcus/sax_parser.hpp>

#include <deque>
#include <exception>

#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

class TSaxHandler {
 public:
  explicit TSaxHandler(TXmlWalker& W) : FWalker(W) {}
  void doctype(const orcus::sax::doctype_declaration&) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void start_element(const orcus::sax::parser_element& E) {
    FWalker.Start(E.ns, E.name, FAttrs);
    FAttrs.clear();
    FKept.clear();
    ++FDepth;
  }
  void end_element(const orcus::sax::parser_element& E) {
    FWalker.End(E.ns, E.name);
    if (--FDepth == 0) FClosed = true;
  }
  void characters(std::string_view V, bool) { FWalker.Text(V); }
  void attribute(const orcus::sax::parser_attribute& A) {
    // A value with entities in it lives in the parser's buffer only until
    // the next one: it is kept here until the element has been seen.
    std::string_view value = A.value;
    if (A.transient) value = FKept.emplace_back(A.value);
    FAttrs.push_back({A.ns, A.name, value});
  }
  bool Closed() const { return FClosed; }

 private:
  TXmlWalker& FWalker;
  std::vector<TXmlAttr> FAttrs;
  std::deque<std::string> FKept;
  int64_t FDepth = 0;
  bool FClosed = false;
};

}  // namespace

void TXmlWalker::Walk(std::string_view Xml, std::string_view Part) {
  TSaxHandler handler(*this);
  try {
    orcus::sax_parser<TSaxHandler> parser(Xml.data(), Xml.size(), handler);
    parser.parse();
  } catch (const EImportError&) {
    throw;
  } catch (const std::exception& e) {
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(Part) + u"\" is no readable XML (" +
                       Utf8ToString(e.what()) + u").");
  }
  if (!handler.Closed())
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(Part) +
                       u"\" ends before its XML does (the file may be cut short).");
}

std::string_view TXmlWalker::Attr(const std::vector<TXmlAttr>& Attrs, std::string_view Prefix, std::string_view Name,
                                  std::string_view Default) {
  for (const TXmlAttr& a : Attrs)
    if (a.Name == Name && a.Prefix == Prefix) return a.Value;
  return Default;
}

void CheckXmlComplete(std::string_view Text, std::string_view Part) {
  // The root element's name: the first start tag that is no declaration,
  // comment or document type.
  size_t at = 0;
  std::string_view root;
  while ((at = Text.find('<', at)) != std::string_view::npos) {
    if (at + 1 < Text.size() && Text[at + 1] != '?' && Text[at + 1] != '!') {
      size_t end = at + 1;
      while (end < Text.size() && Text[end] != '>' && Text[end] != '/' && Text[end] > ' ') ++end;
      root = Text.substr(at + 1, end - at - 1);
      break;
    }
    ++at;
  }
  size_t last = Text.size();
  while (last > 0 && static_cast<unsigned char>(Text[last - 1]) <= ' ') --last;
  const std::string_view tail = Text.substr(0, last);
  const bool selfClosed = !root.empty() && tail.ends_with("/>") && tail.find('<', at + 1) == std::string_view::npos;
  const bool closed = !root.empty() && tail.ends_with(">") && tail.size() >= root.size() + 3 &&
                      tail.substr(tail.size() - root.size() - 1, root.size()) == root &&
                      tail.substr(0, tail.size() - root.size() - 1).ends_with("</");
  if (!closed && !selfClosed)
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(std::string(Part)) +
                       u"\" ends before its XML does (the file may be cut short).");
}

}  // namespace kelbox::gridimport

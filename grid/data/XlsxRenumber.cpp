#include "grid/data/XlsxRenumber.h"

#include <QIODevice>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace kelbox::xlsxexport {

namespace {

constexpr qint64 Chunk = qint64{1} << 20;

bool Blank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

// N through Map, unchanged where it has no entry.
std::string Mapped(std::string_view Number, const std::vector<int>& Map) {
  while (!Number.empty() && Blank(Number.front())) Number.remove_prefix(1);
  while (!Number.empty() && Blank(Number.back())) Number.remove_suffix(1);
  long long n = 0;
  const auto [end, ec] = std::from_chars(Number.data(), Number.data() + Number.size(), n);
  if (ec != std::errc() || end != Number.data() + Number.size()) return std::string(Number);
  return std::to_string(n >= 0 && n < static_cast<long long>(Map.size()) ? Map[static_cast<size_t>(n)] : n);
}

// Where attribute Name's value lies in the start tag Tag ("<c r=..."),
// without its quotes; npos when the tag has none. Value's start is after
// Name=" and End is at the closing quote.
size_t AttributeAt(std::string_view Tag, std::string_view Name, size_t& End) {
  for (size_t at = Tag.find(Name); at != std::string_view::npos; at = Tag.find(Name, at + 1)) {
    const size_t eq = at + Name.size();
    if (!Blank(Tag[at - 1]) || eq + 1 >= Tag.size() || Tag[eq] != '=' || (Tag[eq + 1] != '"' && Tag[eq + 1] != '\''))
      continue;
    End = Tag.find(Tag[eq + 1], eq + 2);
    if (End == std::string_view::npos) return std::string_view::npos;
    return eq + 2;
  }
  return std::string_view::npos;
}

class TRenumber {
 public:
  TRenumber(QIODevice& In, QIODevice& Out, const std::vector<int>& XfMap, const std::vector<int>& StringMap,
            bool Selected)
      : FIn(In), FOut(Out), FXf(XfMap), FStrings(StringMap), FSelected(Selected) {}

  void Run() {
    size_t at = 0;
    for (;;) {
      size_t lt = FBuf.find('<', at);
      if (lt == std::string::npos) {
        // Text to the end of what is read: a shared string's number waits
        // for its end tag, other text goes out.
        if (FInValue) FValue.append(FBuf, at);
        else Write(std::string_view(FBuf).substr(at));
        FBuf.clear();
        at = 0;
        if (!More()) break;
        continue;
      }
      if (FInValue) FValue.append(FBuf, at, lt - at);
      else Write(std::string_view(FBuf).substr(at, lt - at));
      size_t end = TagEnd(lt);
      while (end == std::string::npos) {
        // The tag goes on past what is read.
        FBuf.erase(0, lt);
        lt = 0;
        if (!More()) throw EReadError(u"Cannot read the sheet just written: it ends inside a tag.");
        end = TagEnd(0);
      }
      Tag(std::string_view(FBuf).substr(lt, end + 1 - lt));
      at = end + 1;
      if (at >= Chunk) {
        FBuf.erase(0, at);
        at = 0;
      }
    }
    Flush();
  }

 private:
  bool More() {
    const size_t had = FBuf.size();
    FBuf.resize(had + static_cast<size_t>(Chunk));
    const qint64 n = FIn.read(FBuf.data() + had, Chunk);
    if (n < 0) throw EReadError(u"Cannot read the sheet just written: " + FIn.errorString().toStdU16String());
    FBuf.resize(had + static_cast<size_t>(n));
    return n > 0;
  }

  // The '>' that ends the markup starting at Lt in the buffer (quotes,
  // comments and character data stepped over); npos when it is not read
  // yet.
  size_t TagEnd(size_t Lt) const {
    const std::string_view b(FBuf), rest = b.substr(Lt);
    for (const auto& [open, close] :
         {std::pair<std::string_view, std::string_view>{"<!--", "-->"}, {"<![CDATA[", "]]>"}}) {
      if (rest.size() < open.size() && open.starts_with(rest)) return std::string_view::npos;
      if (rest.starts_with(open)) {
        const size_t e = b.find(close, Lt + open.size());
        return e == std::string_view::npos ? e : e + close.size() - 1;
      }
    }
    char quote = 0;
    for (size_t i = Lt + 1; i < b.size(); ++i) {
      const char c = b[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // A tag's name without its prefix, and whether it ends an element.
  static std::string_view LocalName(std::string_view T, bool& Closing) {
    size_t from = 1;
    Closing = T.size() > 1 && T[1] == '/';
    if (Closing) ++from;
    size_t to = from;
    while (to < T.size() && !Blank(T[to]) && T[to] != '>' && T[to] != '/') ++to;
    std::string_view name = T.substr(from, to - from);
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name;
  }

  void Tag(std::string_view T) {
    if (T.starts_with("<!") || T.starts_with("<?")) {
      Write(T);
      return;
    }
    bool closing = false;
    const std::string_view name = LocalName(T, closing);
    const bool empty = T.size() >= 2 && T[T.size() - 2] == '/';
    if (closing) {
      if (name == "v" && FInValue) {
        Write(Mapped(FValue, FStrings));
        FValue.clear();
        FInValue = false;
      } else if (name == "c") {
        FShared = false;
      }
      Write(T);
      return;
    }
    if (name == "c") {
      size_t end = 0;
      const size_t type = AttributeAt(T, "t", end);
      FShared = !empty && type != std::string_view::npos && T.substr(type, end - type) == "s";
      const size_t s = AttributeAt(T, "s", end);
      if (s == std::string_view::npos) {
        // A cell without a format has the new sheet's first one.
        const size_t close = T.size() - (empty ? 2 : 1);
        Write(T.substr(0, close));
        Write(" s=\"" + Mapped("0", FXf) + "\"");
        Write(T.substr(close));
      } else {
        Replace(T, s, end, FXf);
      }
    } else if (name == "row" || name == "col") {
      size_t end = 0;
      const size_t s = AttributeAt(T, name == "row" ? "s" : "style", end);
      if (s == std::string_view::npos) Write(T);
      else Replace(T, s, end, FXf);
    } else if (name == "v" && FShared && !empty) {
      FInValue = true;
      FValue.clear();
      Write(T);
    } else if (name == "sheetView" && !FSelected) {
      size_t end = 0;
      const size_t s = AttributeAt(T, "tabSelected", end);
      if (s == std::string_view::npos) {
        Write(T);
      } else {
        // The attribute and the blank before it go.
        const size_t from = T.rfind("tabSelected", s);
        Write(T.substr(0, from - 1));
        Write(T.substr(end + 1));
      }
    } else {
      Write(T);
    }
  }

  void Replace(std::string_view T, size_t From, size_t To, const std::vector<int>& Map) {
    Write(T.substr(0, From));
    Write(Mapped(T.substr(From, To - From), Map));
    Write(T.substr(To));
  }

  void Write(std::string_view S) {
    FPending.append(S);
    if (FPending.size() >= static_cast<size_t>(Chunk)) Flush();
  }
  void Flush() {
    if (FPending.empty()) return;
    if (FOut.write(FPending.data(), static_cast<qint64>(FPending.size())) != static_cast<qint64>(FPending.size()))
      throw EWriteError(u"Cannot stage the sheet: " + FOut.errorString().toStdU16String());
    FPending.clear();
  }

  QIODevice& FIn;
  QIODevice& FOut;
  const std::vector<int>& FXf;
  const std::vector<int>& FStrings;
  const bool FSelected;
  std::string FBuf, FPending;
  // Inside a cell naming a shared string, and inside its number.
  bool FShared = false, FInValue = false;
  std::string FValue;
};

}  // namespace

void RenumberSheet(QIODevice& In, QIODevice& Out, const std::vector<int>& XfMap, const std::vector<int>& StringMap,
                   bool Selected) {
  TRenumber(In, Out, XfMap, StringMap, Selected).Run();
}

}  // namespace kelbox::xlsxexport

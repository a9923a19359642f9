// An OpenDocument number style written as a format code: each element in
// order, texts quoted where a code would read them as placeholders, and
// the style's maps as the code's sections.
#include "grid/data/OdsNumberStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/data/GridImportBook.h"

namespace kelbox::gridimport {

std::string_view TOdsNumberPart::Attr(std::string_view N) const {
  for (const auto& [name, value] : Attrs)
    if (name == N) return value;
  return {};
}

bool TOdsNumberPart::Has(std::string_view N) const {
  return std::any_of(Attrs.begin(), Attrs.end(), [&](const auto& a) { return a.first == N; });
}

namespace {

// Digits a code asks for at most: more show nothing a cell could hold.
constexpr int MaxDigits = 30;

int Count(std::string_view V, int Default) {
  int n = 0;
  const auto r = std::from_chars(V.data(), V.data() + V.size(), n);
  // A count too large for a number is as many as a code asks for at most.
  if (!V.empty() && r.ec == std::errc::result_out_of_range && V[0] != '-') return MaxDigits;
  if (V.empty() || r.ec != std::errc() || r.ptr != V.data() + V.size() || n < 0) return Default;
  return std::min(n, MaxDigits);
}

std::string Repeat(char C, int N) { return std::string(static_cast<size_t>(std::max(N, 0)), C); }

bool IsLong(const TOdsNumberPart& P) { return P.Attr("style") == "long"; }

// Where a literal goes: a number's section, a date's (whose separators a
// code takes as they are) or a date's right after its seconds (where a
// point starts the seconds' decimals).
enum TContext { cxNumber, cxDate, cxAfterSeconds };

bool Safe(char C, TContext Where) {
  if (C == ' ' || C == '-' || C == '(' || C == ')' || C == ':' || C == '$' || C == '+') return true;
  if (Where == cxNumber) return false;
  return C == '/' || C == ',' || (C == '.' && Where == cxDate);
}

// One run of a text: as it is when every character of it is a separator a
// code shows as itself, else quoted (or escaped one by one when it holds a
// quote).
void AddRun(std::string& Out, std::string_view Run, TContext Where) {
  if (Run.empty()) return;
  if (std::all_of(Run.begin(), Run.end(), [&](char c) { return Safe(c, Where); })) {
    Out.append(Run);
  } else if (Run.find('"') == std::string_view::npos) {
    Out += '"';
    Out.append(Run);
    Out += '"';
  } else {
    for (const char c : Run) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) Out += '\\';
      Out += c;
    }
  }
}

// A text of the style. In a per-cent style its per-cent signs scale the
// number as the style's own sign does; elsewhere a per-cent sign is only
// shown.
void AddText(std::string& Out, std::string_view Text, TContext Where, bool Percent) {
  if (!Percent) return AddRun(Out, Text, Where);
  size_t at = 0;
  for (size_t sign = Text.find('%'); sign != std::string_view::npos; sign = Text.find('%', at)) {
    AddRun(Out, Text.substr(at, sign - at), Where);
    Out += '%';
    at = sign + 1;
  }
  AddRun(Out, Text.substr(at), Where);
}

// Thousands a display factor divides by, as the commas after a number:
// 1000 is one, a million two; any other factor none.
std::string Scaling(std::string_view V) {
  double f = 0;
  const auto r = std::from_chars(V.data(), V.data() + V.size(), f);
  if (V.empty() || r.ec != std::errc() || !std::isfinite(f)) return {};
  int k = 0;
  while (f >= 999.5 && k < 5) {
    f /= 1000;
    ++k;
  }
  return std::fabs(f - 1) < 1e-9 ? Repeat(',', k) : std::string();
}

std::string Decimals(const TOdsNumberPart& P) {
  const int places = Count(P.Attr("decimal-places"), 0);
  const int fixed = std::min(Count(P.Attr("min-decimal-places"), places), places);
  if (places == 0) return {};
  return "." + Repeat('0', fixed) + Repeat('#', places - fixed);
}

// The whole digits: Least shown at least, as many as Width placeholders,
// grouping between the first two, and each embedded text where its
// position puts it (that many digits to its right).
std::string Whole(int Least, int Width, bool Grouping,
                  const std::vector<std::pair<int, const std::string*>>& Embedded) {
  int n = std::max({Least, Width, Grouping ? 4 : 1});
  for (const auto& e : Embedded) n = std::max(n, e.first);
  std::string out;
  const auto embed = [&](int Right) {
    for (const auto& [position, text] : Embedded)
      if (std::min(position, n) == Right) AddRun(out, *text, cxNumber);
  };
  embed(n);
  for (int i = n - 1; i >= 0; --i) {
    out += i < Least ? '0' : '#';
    if (Grouping && i == n - 1) out += ',';
    embed(i);
  }
  return out;
}

// A number:number and the embedded texts that follow it in Parts.
std::string NumberShape(const std::vector<TOdsNumberPart>& Parts, size_t At, bool GeneralAllowed) {
  const TOdsNumberPart& p = Parts[At];
  std::vector<std::pair<int, const std::string*>> embedded;
  for (size_t i = At + 1; i < Parts.size() && Parts[i].Name == "embedded-text"; ++i)
    embedded.emplace_back(Count(Parts[i].Attr("position"), 0), &Parts[i].Text);
  const std::string scaling = Scaling(p.Attr("display-factor"));
  // A number without its decimals is the sheet's general form.
  if (GeneralAllowed && !p.Has("decimal-places") && !p.Has("min-decimal-places") && embedded.empty()) return "General";
  return Whole(Count(p.Attr("min-integer-digits"), 1), 1, p.Attr("grouping") == "true", embedded) + Decimals(p) +
         scaling;
}

std::string Scientific(const TOdsNumberPart& P) {
  const int least = Count(P.Attr("min-integer-digits"), 1);
  // Engineering forms keep the exponent a multiple of the interval, with
  // that many whole placeholders.
  const int interval = std::max(Count(P.Attr("exponent-interval"), 1), 1);
  const bool sign = P.Attr("forced-exponent-sign") != "false";
  return Whole(least, interval, false, {}) + Decimals(P) + (sign ? "E+" : "E-") +
         Repeat('0', std::max(Count(P.Attr("min-exponent-digits"), 1), 1));
}

int Digits(std::string_view V) {
  int n = 0;
  for (const char c : V) {
    if (c < '0' || c > '9') return 0;
    ++n;
  }
  return std::min(n, MaxDigits);
}

std::string Fraction(const TOdsNumberPart& P) {
  std::string out;
  // Without its whole digits the fraction holds the whole number.
  if (P.Has("min-integer-digits"))
    out = Whole(Count(P.Attr("min-integer-digits"), 0), 1, P.Attr("grouping") == "true", {}) + " ";
  out += Repeat('?', std::max({Count(P.Attr("min-numerator-digits"), 1), Count(P.Attr("max-numerator-digits"), 1), 1}));
  out += '/';
  const std::string_view fixed = P.Attr("denominator-value");
  if (Digits(fixed) > 0) out.append(fixed.substr(0, static_cast<size_t>(Digits(fixed))));
  else
    out +=
        Repeat('?', std::max({Count(P.Attr("min-denominator-digits"), 1), Digits(P.Attr("max-denominator-value")), 1}));
  return out;
}

// The colours a code names; another colour is left out.
std::string ColorCode(std::string_view Color) {
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"#000000", "[Black]"},   {"#0000ff", "[Blue]"}, {"#00ffff", "[Cyan]"},  {"#00ff00", "[Green]"},
      {"#ff00ff", "[Magenta]"}, {"#ff0000", "[Red]"},  {"#ffffff", "[White]"}, {"#ffff00", "[Yellow]"}};
  std::string lower(Color);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [rgb, name] : names)
    if (rgb == lower) return std::string(name);
  return {};
}

// The code of one style alone: the section it makes.
std::string Section(const TOdsNumberStyle& S) {
  const bool date = S.Kind == "date-style" || S.Kind == "time-style";
  const bool percent = S.Kind == "percentage-style";
  std::string out = ColorCode(S.Color);
  bool elapsedDone = !(S.Elapsed && S.Kind == "time-style");
  TContext where = date ? cxDate : cxNumber;
  // The largest unit of an elapsed time counts past its range.
  const auto unit = [&](std::string Letters) {
    if (elapsedDone) return Letters;
    elapsedDone = true;
    return "[" + Letters + "]";
  };
  for (size_t i = 0; i < S.Parts.size(); ++i) {
    const TOdsNumberPart& p = S.Parts[i];
    const std::string& n = p.Name;
    TContext next = date ? cxDate : cxNumber;
    if (n == "number") out += NumberShape(S.Parts, i, S.Kind == "number-style");
    else if (n == "scientific-number") out += Scientific(p);
    else if (n == "fraction") out += Fraction(p);
    else if (n == "text") AddText(out, p.Text, where, percent);
    else if (n == "text-content") out += '@';
    else if (n == "currency-symbol") {
      // The symbol of the style's locale when it names none: the cell's
      // own text shows it.
      if (!p.Text.empty() && p.Text.find_first_of("[]\"") == std::string::npos) out += "[$" + p.Text + "]";
    } else if (n == "fill-character") {
      if (!p.Text.empty()) {
        size_t len = 1;
        while (len < p.Text.size() && (static_cast<unsigned char>(p.Text[len]) & 0xC0) == 0x80) ++len;
        out += '*' + p.Text.substr(0, len);
      }
    } else if (n == "day") out += IsLong(p) ? "dd" : "d";
    else if (n == "month") {
      const bool named = p.Attr("textual") == "true";
      out += named ? (IsLong(p) ? "mmmm" : "mmm") : (IsLong(p) ? "mm" : "m");
    } else if (n == "year") out += IsLong(p) ? "yyyy" : "yy";
    else if (n == "day-of-week") out += IsLong(p) ? "dddd" : "ddd";
    else if (n == "hours") out += unit(IsLong(p) ? "hh" : "h");
    else if (n == "minutes") out += unit(IsLong(p) ? "mm" : "m");
    else if (n == "seconds") {
      out += unit(IsLong(p) ? "ss" : "s");
      if (const int places = Count(p.Attr("decimal-places"), 0); places > 0) out += "." + Repeat('0', places);
      next = cxAfterSeconds;
    } else if (n == "am-pm") out += "AM/PM";
    // An era, a quarter and a week of the year have no letters in a
    // format code: they show nothing.
    where = next;
  }
  return out;
}

enum TOp { opNone, opLess, opLessEqual, opGreater, opGreaterEqual, opEqual, opNotEqual };

struct TCondition {
  TOp Op = opNone;
  double Limit = 0;
};

// "value()>=10" and the like; opNone for anything else.
TCondition ReadCondition(std::string_view V) {
  std::string s;
  for (const char c : V)
    if (c != ' ') s += c;
  std::string_view r = s;
  TCondition c;
  if (!r.starts_with("value()")) return c;
  r.remove_prefix(7);
  static constexpr std::pair<std::string_view, TOp> ops[] = {
      {">=", opGreaterEqual}, {"<=", opLessEqual}, {"!=", opNotEqual}, {"<>", opNotEqual},
      {"==", opEqual},        {"=", opEqual},      {"<", opLess},      {">", opGreater}};
  for (const auto& [text, op] : ops)
    if (r.starts_with(text)) {
      r.remove_prefix(text.size());
      double limit = 0;
      const auto res = std::from_chars(r.data(), r.data() + r.size(), limit);
      if (r.empty() || res.ec != std::errc() || res.ptr != r.data() + r.size() || !std::isfinite(limit)) return c;
      c.Op = op;
      c.Limit = limit;
      return c;
    }
  return c;
}

std::string ConditionCode(const TCondition& C) {
  static constexpr std::string_view ops[] = {"", "<", "<=", ">", ">=", "=", "<>"};
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, C.Limit);
  return "[" + std::string(ops[C.Op]) + std::string(buf, r.ptr) + "]";
}

struct TMapped {
  TCondition When;
  std::string Code;
};

bool Is(const TMapped& M, TOp Op) { return M.When.Op == Op && M.When.Limit == 0; }

}  // namespace

std::string OdsNumberCode(const TOdsNumberStyle& Style,
                          const std::function<const TOdsNumberStyle*(const std::string&)>& Find) {
  if (Style.Kind == "boolean-style") return std::string(TruthFormat);
  std::vector<TMapped> mapped;
  for (const TOdsNumberMap& m : Style.Maps) {
    if (mapped.size() == OdsMaxNumberMaps) break;
    const TCondition when = ReadCondition(m.Condition);
    const TOdsNumberStyle* target = Find ? Find(m.Style) : nullptr;
    // A mapped style's own maps are not followed: a section is one style.
    if (when.Op != opNone && target && target != &Style) mapped.push_back({when, Section(*target)});
  }
  const std::string own = Section(Style);
  std::string code;
  if (mapped.empty()) {
    code = own;
  } else if (Style.Kind == "text-style") {
    // Sections for positive, negative and zero numbers, then the text's.
    if (mapped.size() == 3 && Is(mapped[0], opGreater) && Is(mapped[1], opLess) && Is(mapped[2], opEqual))
      code = mapped[0].Code + ";" + mapped[1].Code + ";" + mapped[2].Code + ";" + own;
    else {
      for (size_t i = 0; i < mapped.size() && i < 2; ++i) code += ConditionCode(mapped[i].When) + mapped[i].Code + ";";
      code += mapped.size() > 2 ? mapped[2].Code : std::string("General");
    }
  } else if (mapped.size() == 1 && Is(mapped[0], opGreaterEqual)) {
    // The style's own section is the one of negative numbers, which shows
    // its minus sign only where it writes one.
    code = mapped[0].Code + ";" + own;
  } else if (mapped.size() == 2 && Is(mapped[0], opGreater) && Is(mapped[1], opLess)) {
    code = mapped[0].Code + ";" + mapped[1].Code + ";" + own;
  } else {
    // Conditions of their own: the first two, the style's section for the
    // other numbers.
    for (size_t i = 0; i < mapped.size() && i < 2; ++i) code += ConditionCode(mapped[i].When) + mapped[i].Code + ";";
    code += own;
  }
  if (code.empty()) return "General";
  // A code longer than a cell keeps would lose its end: the style is shown
  // as the sheet's general form instead.
  if (code.size() > MaxNumberFormatCodeLength) return "General";
  return code;
}

bool TOdsNumberStyles::Start(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A) {
  if (FStyle.Kind.empty()) {
    if (P != "number" || !N.ends_with("-style")) return false;
    FStyle.Kind = std::string(N);
    FStyle.Elapsed = N == "time-style" && TXmlWalker::Attr(A, "number", "truncate-on-overflow") == "false";
    FName = std::string(TXmlWalker::Attr(A, "style", "name"));
    return true;
  }
  FPartText = -1;
  if (P == "style" && N == "map") {
    if (FStyle.Maps.size() < OdsMaxNumberMaps)
      FStyle.Maps.push_back({std::string(TXmlWalker::Attr(A, "style", "condition")),
                             std::string(TXmlWalker::Attr(A, "style", "apply-style-name"))});
  } else if (P == "style" && N == "text-properties") {
    FStyle.Color = std::string(TXmlWalker::Attr(A, "fo", "color"));
  } else if (P == "number" && FStyle.Parts.size() < OdsMaxNumberParts) {
    // An element of the style, kept with its attributes while the style
    // has room; its text is read up to a bound.
    TOdsNumberPart& part = FStyle.Parts.emplace_back();
    part.Name = std::string(N);
    for (const TXmlAttr& a : A)
      if ((a.Prefix == "number" || a.Prefix == "loext") && part.Attrs.size() < OdsMaxNumberParts)
        part.Attrs.emplace_back(std::string(a.Name), std::string(a.Value.substr(0, OdsMaxNumberText)));
    if (N == "text" || N == "currency-symbol" || N == "fill-character" || N == "embedded-text")
      FPartText = static_cast<int>(FStyle.Parts.size() - 1);
  }
  return true;
}

bool TOdsNumberStyles::End(std::string_view P, std::string_view N) {
  if (FStyle.Kind.empty()) return false;
  FPartText = -1;
  if (P == "number" && N == FStyle.Kind) {
    FStyles[FName] = std::move(FStyle);
    FStyle = {};
  }
  return true;
}

bool TOdsNumberStyles::Text(std::string_view T) {
  if (FStyle.Kind.empty()) return false;
  if (FPartText >= 0) {
    std::string& text = FStyle.Parts[static_cast<size_t>(FPartText)].Text;
    text.append(T.substr(0, OdsMaxNumberText - std::min(text.size(), OdsMaxNumberText)));
  }
  return true;
}

const std::string* TOdsNumberStyles::Code(const std::string& Name) {
  if (const auto it = FCodes.find(Name); it != FCodes.end()) return &it->second;
  const auto style = FStyles.find(Name);
  if (style == FStyles.end()) return nullptr;
  const auto find = [this](const std::string& Other) -> const TOdsNumberStyle* {
    const auto it = FStyles.find(Other);
    return it == FStyles.end() ? nullptr : &it->second;
  };
  return &(FCodes[Name] = OdsNumberCode(style->second, find));
}

}  // namespace kelbox::gridimport

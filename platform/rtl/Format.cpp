// Format: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next argument), and "%%" is
// a percent sign.
#include <algorithm>

#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Expands one format string in a single pass. The format, arguments and settings are held by
// reference and must outlive the object, and the argument cursor is never reset, so an object
// serves one Run.
class TFormatter {
 public:
  TFormatter(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& fs)
      : FFormat(format), FArgs(args), FFs(fs) {}

  String Run() {
    String out;
    size_t i = 0, n = FFormat.size();
    while (i < n) {
      Char c = FFormat[i];
      if (c != u'%') {
        out.push_back(c);
        ++i;
        continue;
      }
      ++i;
      if (i < n && FFormat[i] == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
      // Directive moves i past everything it has read, so the loop goes on with the text after the
      // type letter.
      out += Directive(i);
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError(u"Format '" + FFormat + u"' invalid or incompatible with argument");
  }

  // A number written in the directive, or "*" for the next argument.
  bool Number(size_t& i, int64_t& value) {
    size_t n = FFormat.size();
    if (i < n && FFormat[i] == u'*') {
      ++i;
      const TVarRec& a = Next();
      // "*" takes only an integer argument. Its value may be negative, which the callers deal
      // with.
      if (a.GetKind() != TVarRec::vkInteger && a.GetKind() != TVarRec::vkInt64) Invalid();
      value = a.AsInt();
      return true;
    }
    // Without a digit or "*" neither i nor value changes, so a caller's -1 keeps meaning "not
    // given".
    if (i >= n || FFormat[i] < u'0' || FFormat[i] > u'9') return false;
    value = 0;
    while (i < n && FFormat[i] >= u'0' && FFormat[i] <= u'9') {
      value = value * 10 + (FFormat[i] - u'0');
      // Tested after each digit, so value cannot overflow however many digits the directive holds.
      if (value > 1 << 20) Invalid();
      ++i;
    }
    return true;
  }

  // Hands out the argument at the cursor and steps on; running out of arguments raises the same
  // error as a malformed directive.
  const TVarRec& Next() {
    if (FNext >= FArgs.size()) Invalid();
    return FArgs[FNext++];
  }

  // Starts just after the "%". Arguments for "*" are used up in reading order, ahead of the value
  // itself: "%*d" with 5 and 42 takes 5 as the width and gives 42 with three blanks before it.
  String Directive(size_t& i) {
    size_t n = FFormat.size();
    int64_t width = -1, precision = -1;
    bool left = false;
    // an index is a number followed by ":"
    size_t save = i;
    int64_t index = 0;
    if (i < n && FFormat[i] >= u'0' && FFormat[i] <= u'9') {
      Number(i, index);
      if (i < n && FFormat[i] == u':') {
        // The index moves the shared cursor, so later directives carry on from there: "%1:s %s"
        // prints arguments 1 and 2, counted from zero.
        FNext = static_cast<size_t>(index);
        ++i;
      } else {
        // No ":" followed, so the digits were a width, as in "%8d"; go back and let them be read
        // again below.
        i = save;
      }
    } else if (i + 1 < n && FFormat[i] == u'*' && FFormat[i + 1] == u':') {
      Number(i, index);
      if (index < 0) Invalid();
      FNext = static_cast<size_t>(index);
      ++i;
    }
    if (i < n && FFormat[i] == u'-') {
      left = true;
      ++i;
    }
    if (Number(i, width) && width < 0) {
      // a negative width from "*" justifies to the left
      left = true;
      width = -width;
    }
    if (i < n && FFormat[i] == u'.') {
      ++i;
      // A "." without a number means precision 0, which differs from -1 for no precision at all.
      if (!Number(i, precision)) precision = 0;
    }
    if (i >= n) Invalid();
    Char type = FFormat[i++];
    if (type >= u'A' && type <= u'Z') type = static_cast<Char>(type + 32);
    String text = Convert(type, precision);
    // The width is a minimum; longer text is never cut.
    if (width > static_cast<int64_t>(text.size())) {
      size_t pad = static_cast<size_t>(width) - text.size();
      if (left) text.append(pad, u' ');
      else text.insert(0, pad, u' ');
    }
    return text;
  }

  // For integers the precision is the least number of digits: "42" with 5 becomes "00042". A
  // precision of -1 changes nothing.
  static String PadDigits(String digits, int64_t precision) {
    if (precision > static_cast<int64_t>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), u'0');
    return digits;
  }

  // Takes the value's argument and checks its kind against the type letter. Nothing is converted
  // between kinds, so an integer given to "%f" is an error.
  String Convert(Char type, int64_t precision) {
    const TVarRec& a = Next();
    bool isInt = a.GetKind() == TVarRec::vkInteger || a.GetKind() == TVarRec::vkInt64;
    bool isFloat = a.GetKind() == TVarRec::vkExtended || a.GetKind() == TVarRec::vkCurrency;
    switch (type) {
      case u'd': {
        if (!isInt) Invalid();
        int64_t v = a.AsInt();
        String digits = IntToStr(v);
        // The minus is taken off before padding so that the zeros go behind it: -42 under "%.5d"
        // gives "-00042".
        if (v < 0) return PadDigits(digits.substr(1), precision).insert(0, 1, u'-');
        return PadDigits(digits, precision);
      }
      case u'u': {
        if (!isInt) Invalid();
        // A negative number is reinterpreted at its own width: -1 prints as 4294967295 from a
        // 32-bit argument and as 18446744073709551615 from a 64-bit one.
        uint64_t v = a.GetKind() == TVarRec::vkInteger ? static_cast<uint32_t>(a.AsInt()) : static_cast<uint64_t>(a.AsInt());
        String digits;
        // The body runs at least once, so zero gives "0" and not an empty text.
        do {
          digits.insert(digits.begin(), static_cast<Char>(u'0' + v % 10));
          v /= 10;
        } while (v != 0);
        return PadDigits(digits, precision);
      }
      case u'x': {
        if (!isInt) Invalid();
        String digits = a.GetKind() == TVarRec::vkInteger ? IntToHex(static_cast<int32_t>(a.AsInt()), 0)
                                                          : IntToHex(a.AsInt(), 0);
        return PadDigits(digits, precision);
      }
      case u'p': {
        if (a.GetKind() != TVarRec::vkPointer) Invalid();
        return IntToHex(a.AsInt(), 16);
      }
      case u's': {
        if (a.GetKind() != TVarRec::vkString) Invalid();
        const String& s = a.AsString();
        // For a string the precision is a maximum: "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && precision < static_cast<int64_t>(s.size())) return s.substr(0, static_cast<size_t>(precision));
        return s;
      }
      case u'f':
      case u'n':
      case u'm':
      case u'e':
      case u'g': {
        if (!isFloat) Invalid();
        // A Currency keeps all its 19 digits; a double is exact to 15.
        const bool currency = a.GetKind() == TVarRec::vkCurrency;
        detail::TDecimal d = currency ? detail::CurrencyDecimal(a.AsCurrency()) : detail::DoubleDecimal(a.AsFloat());
        const int32_t fixedPrecision = currency ? 19 : 18;
        // Only the upper end is capped, so -1 stays negative and the cases below can still put in
        // their defaults.
        int32_t p = static_cast<int32_t>(std::min<int64_t>(precision, 18));
        switch (type) {
          case u'f': return detail::FormatDecimal(d, ffFixed, fixedPrecision, p < 0 ? 2 : p, FFs);
          case u'n': return detail::FormatDecimal(d, ffNumber, fixedPrecision, p < 0 ? 2 : p, FFs);
          case u'm': return detail::FormatDecimal(d, ffCurrency, fixedPrecision, p < 0 ? FFs.CurrencyDecimals : p, FFs);
          // Precision counts digits here, so 0 is raised to 1, while "g" below treats 0 as not
          // given and uses 15.
          case u'e': return detail::FormatDecimal(d, ffExponent, p < 0 ? 15 : std::max(p, 1), 3, FFs);
          default: return detail::FormatDecimal(d, ffGeneral, p <= 0 ? 15 : p, 0, FFs);
        }
      }
      default:
        Invalid();
    }
  }

  const String& FFormat;
  const std::vector<TVarRec>& FArgs;
  const TFormatSettings& FFs;
  // Index of the next argument, moved by Next and by an index prefix. It may point past the end;
  // Next checks it before use.
  size_t FNext = 0;
};

}  // namespace

String Format(const String& format, std::initializer_list<TVarRec> args) {
  // The temporary vector lives until the whole call has returned, so the formatter's references
  // stay valid.
  return Format(format, std::vector<TVarRec>(args), FormatSettings());
}

String Format(const String& format, const std::vector<TVarRec>& args) { return Format(format, args, FormatSettings()); }

String Format(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
  return TFormatter(format, args, fs).Run();
}

}  // namespace kelbox

/*
 * Converts between UTF-16 and UTF-8 through QString, scales doubles into Currency, and supplies
 * exception text, which what() converts on first use and keeps in FUtf8.
 */
#include "platform/rtl/Types.h"

#include <cmath>

#include <QString>

#include "platform/rtl/Exceptions.h"

namespace kelbox {

Currency Currency::FromDouble(double v) {
  double scaled = v * 10000.0;
  // The negated test also catches NaN, and the limit stays below the int64 maximum, so the cast is
  // defined.
  if (!(std::fabs(scaled) < 9.2e18)) throw EConvertError("Currency value out of range");
  // nearbyint follows the default rounding mode: halves to even.
  return FromRaw(static_cast<int64_t>(std::nearbyint(scaled)));
}

String Utf8ToString(std::string_view utf8) {
  QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return String(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

std::string StringToUtf8(const String& s) {
  QByteArray b = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toUtf8();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

const char* Exception::what() const noexcept {
  // The conversion can allocate and throw, which must not leave a noexcept function.
  try {
    if (FUtf8.empty()) FUtf8 = StringToUtf8(FMessage);
    return FUtf8.c_str();
  } catch (...) {
    return "Exception";
  }
}

void Abort() { throw EAbort("Operation aborted"); }

}  // namespace kelbox

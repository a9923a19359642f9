// The exception hierarchy: every error of the system is an Exception with a
// UTF-16 message.
#pragma once

#include "platform/rtl/Export.h"

#include <exception>
#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API Exception : public std::exception {
 public:
  explicit Exception(String message) : FMessage(std::move(message)) {}
  explicit Exception(std::string_view utf8) : FMessage(Utf8ToString(utf8)) {}
  explicit Exception(const char* utf8) : FMessage(Utf8ToString(utf8)) {}
  ~Exception() override = default;
  const String& Message() const { return FMessage; }
  void SetMessage(String m) { FMessage = std::move(m); FUtf8.clear(); }
  const char* what() const noexcept override;

 private:
  String FMessage;
  mutable std::string FUtf8;
};

#define KELBOX_EXCEPTION(Name, Base)    \
  class KELBOX_API Name : public Base { \
   public:                              \
    using Base::Base;                   \
  }

KELBOX_EXCEPTION(EListError, Exception);
KELBOX_EXCEPTION(EConvertError, Exception);
KELBOX_EXCEPTION(EStreamError, Exception);
KELBOX_EXCEPTION(EReadError, EStreamError);
KELBOX_EXCEPTION(EWriteError, EStreamError);
KELBOX_EXCEPTION(EFOpenError, EStreamError);
KELBOX_EXCEPTION(EFCreateError, EStreamError);
KELBOX_EXCEPTION(EAbort, Exception);
KELBOX_EXCEPTION(EVariantError, Exception);
KELBOX_EXCEPTION(EOutOfMemory, Exception);
KELBOX_EXCEPTION(EIntOverflow, Exception);
KELBOX_EXCEPTION(EZeroDivide, Exception);
KELBOX_EXCEPTION(EInvalidOperation, Exception);
KELBOX_EXCEPTION(EInvalidArgument, Exception);
KELBOX_EXCEPTION(EIniFileException, Exception);
KELBOX_EXCEPTION(EResNotFound, Exception);
// A stored setting that is missing or of the wrong kind.
KELBOX_EXCEPTION(ERegistryException, Exception);
// An object taken as a class it is not.
KELBOX_EXCEPTION(EInvalidCast, Exception);

// Silent exception: unwinds without a message, as Abort does.
[[noreturn]] KELBOX_API void Abort();

}  // namespace kelbox

// The text a failed print job reports: the message of what it threw.
#pragma once

#include <exception>

#include "platform/rtl/Types.h"

namespace kelbox {

String JobErrorText(const std::exception_ptr& Error);

}  // namespace kelbox

/*
 * Rethrows the stored exception to let its type choose the text; the caller must pass a non-null
 * Error.
 */
#include "print/JobError.h"

#include "platform/rtl/SysUtils.h"

namespace kelbox {

String JobErrorText(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Utf8ToString(e.what());
  } catch (...) {
    return u"The print job failed";
  }
}

}  // namespace kelbox

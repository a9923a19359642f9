// Any expression text and any user-function lines: evaluation ends with a
// value or an Exception, never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engines/kelexp/KelExp.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Long enough for the parser's cost on long texts to show as a timeout.
  if (size > 256 * 1024) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  // lines after the first are user functions
  std::string text = input.substr(0, input.find('\n'));
  TKelExpression e;
  TStringList lines;
  size_t at = input.find('\n');
  while (at != std::string::npos) {
    size_t next = input.find('\n', at + 1);
    lines.Add(AnsiToString(input.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1)));
    at = next;
  }
  e.SetFunctions(&lines);
  e.SetEvaluateOrder(size % 2 ? eoEventFirst : eoInternalFirst);
  e.SetOnEvaluate([](TObject*, const String& name, const std::vector<Variant>& args, int32_t, Variant& value,
                     bool& done) {
    done = name.size() == 1;
    if (done) value = args.empty() ? Variant(1.5) : args.back();
  });
  try {
    e.SetText(text);
    Variant v = e.GetValue();
    (void)v.AsString();
  } catch (const Exception&) {
  }
  return 0;
}

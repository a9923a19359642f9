// Golden files of the tests: read from a folder of tests/data, or written
// anew from the code as it stands when KELBOX_REGENERATE_GOLDEN is set.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace kelbox::test {

inline bool RegeneratingGolden() {
  const char* v = std::getenv("KELBOX_REGENERATE_GOLDEN");
  return v != nullptr && *v != 0 && std::strcmp(v, "0") != 0;
}

inline std::string ReadGolden(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteGolden(const std::string& Path, const std::string& Data) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f << Data;
}

}  // namespace kelbox::test

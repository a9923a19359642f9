// Reading back what a PDF printed to a file holds, without a PDF library:
// the page objects and the document's title.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace kelbox::testing {

inline std::string ReadFileBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// "/Type /Page" objects; the page tree ("/Type /Pages") does not count.
inline int CountPdfPages(const std::string& Pdf) {
  const std::string key = "/Type /Page";
  int n = 0;
  for (size_t at = Pdf.find(key); at != std::string::npos; at = Pdf.find(key, at + 1))
    if (at + key.size() >= Pdf.size() || Pdf[at + key.size()] != 's') ++n;
  return n;
}

// Whether the PDF names Title as its title, written plain or as UTF-16BE.
inline bool PdfHasTitle(const std::string& Pdf, const std::u16string& Title) {
  std::string utf16 = "\xFE\xFF", plain;
  for (char16_t c : Title) {
    utf16 += static_cast<char>(c >> 8);
    utf16 += static_cast<char>(c & 0xFF);
    plain += static_cast<char>(c);
  }
  const size_t at = Pdf.find("/Title");
  if (at == std::string::npos) return false;
  const std::string rest = Pdf.substr(at, 16 + 2 * utf16.size());
  return rest.find(utf16) != std::string::npos || rest.find(plain) != std::string::npos;
}

}  // namespace kelbox::testing

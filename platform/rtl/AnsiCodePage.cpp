// Conversions between UTF-16 and the process ANSI code page through iconv.
// A character the target cannot hold becomes "?", so a conversion never fails.
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

std::atomic<int> gCodePage{936};

std::string CharsetName(int codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    default: return "CP" + std::to_string(codePage);
  }
}

// One open descriptor per direction and code page, per thread: iconv_t keeps
// shift state and must not be shared between threads.
class TConverter {
 public:
  TConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
  ~TConverter() {
    if (Valid()) iconv_close(FHandle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return FHandle; }
  void Reset() { iconv(FHandle, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t FHandle;
};

struct TCodePageCache {
  int CodePage = -1;
  TConverter* ToAnsi = nullptr;
  TConverter* FromAnsi = nullptr;
  ~TCodePageCache() { Clear(); }
  void Clear() {
    delete ToAnsi;
    delete FromAnsi;
    ToAnsi = FromAnsi = nullptr;
  }
  void Select(int codePage) {
    if (codePage == CodePage) return;
    Clear();
    CodePage = codePage;
    std::string name = CharsetName(codePage);
    ToAnsi = new TConverter(name.c_str(), "UTF-16LE");
    FromAnsi = new TConverter("UTF-16LE", name.c_str());
  }
};

TCodePageCache& Cache(int codePage) {
  thread_local TCodePageCache cache;
  cache.Select(codePage);
  return cache;
}

bool IsAscii(const String& s) {
  for (Char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool IsAscii(const AnsiString& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// UTF-16LE bytes of s, independent of the host byte order.
std::string Utf16LeBytes(const String& s) {
  std::string b;
  b.reserve(s.size() * 2);
  for (Char c : s) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

}  // namespace

int GetACP() { return gCodePage.load(); }

void SetACP(int codePage) { gCodePage.store(codePage); }

AnsiString StringToAnsi(const String& s) { return StringToAnsi(s, GetACP()); }

String AnsiToString(const AnsiString& s) { return AnsiToString(s, GetACP()); }

AnsiString StringToAnsi(const String& s, int codePage) {
  if (IsAscii(s)) return AnsiString(s.begin(), s.end());
  TCodePageCache& cache = Cache(codePage);
  std::string in = Utf16LeBytes(s);
  AnsiString out;
  if (!cache.ToAnsi->Valid()) {
    // Unknown code page: keep what ASCII can say.
    for (Char c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  cache.ToAnsi->Reset();
  out.resize(s.size() * 4 + 16);
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cache.ToAnsi->Handle(), &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ (no form in the target) or EINVAL (a lone surrogate at the end):
    // write "?" for the one character and go on after it.
    size_t skip = 2;
    if (srcLeft >= 4) {
      unsigned hi = static_cast<unsigned char>(src[0]) | (static_cast<unsigned char>(src[1]) << 8);
      unsigned lo = static_cast<unsigned char>(src[2]) | (static_cast<unsigned char>(src[3]) << 8);
      if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000) skip = 4;
    }
    if (srcLeft < skip) skip = srcLeft;
    src += skip;
    srcLeft -= skip;
    if (dstLeft < 1) {
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    *dst++ = '?';
    --dstLeft;
    cache.ToAnsi->Reset();
  }
  // flush any shift state
  iconv(cache.ToAnsi->Handle(), nullptr, nullptr, &dst, &dstLeft);
  out.resize(out.size() - dstLeft);
  return out;
}

String AnsiToString(const AnsiString& s, int codePage) {
  if (IsAscii(s)) return String(s.begin(), s.end());
  TCodePageCache& cache = Cache(codePage);
  String out;
  if (!cache.FromAnsi->Valid()) {
    for (char c : s) out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<Char>(c) : u'?');
    return out;
  }
  cache.FromAnsi->Reset();
  std::string in = s;
  std::string buf(s.size() * 2 + 16, '\0');
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  while (srcLeft > 0) {
    size_t r = iconv(cache.FromAnsi->Handle(), &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    int err = errno;
    if (err == E2BIG || dstLeft < 2) {
      size_t used = buf.size() - dstLeft;
      buf.resize(buf.size() * 2);
      dst = buf.data() + used;
      dstLeft = buf.size() - used;
      if (err == E2BIG) continue;
    }
    // A byte that starts no character of the code page (or a lead byte cut
    // off at the end) becomes "?".
    ++src;
    --srcLeft;
    *dst++ = '?';
    *dst++ = '\0';
    dstLeft -= 2;
    cache.FromAnsi->Reset();
  }
  size_t bytes = buf.size() - dstLeft;
  out.reserve(bytes / 2);
  for (size_t i = 0; i + 1 < bytes; i += 2)
    out.push_back(static_cast<Char>(static_cast<unsigned char>(buf[i]) | (static_cast<unsigned char>(buf[i + 1]) << 8)));
  return out;
}

}  // namespace kelbox

// File names, file operations, the temporary directory and GUIDs.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Names that came from stored files may use either delimiter.
bool IsDelimiter(Char c) { return c == u'/' || c == u'\\'; }

size_t LastDelimiter(const String& s) {
  // The index runs one ahead of the character looked at, so the unsigned counter can stop at 0
  // without wrapping.
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelimiter(s[i - 1])) return i - 1;
  return String::npos;
}

// Index of the extension's dot, or npos.
size_t ExtensionDot(const String& s) {
  for (size_t i = s.size(); i > 0; --i) {
    Char c = s[i - 1];
    if (c == u'.') return i - 1;
    // A dot in a directory name is not an extension: "dir.x/name" has none.
    if (IsDelimiter(c)) break;
  }
  return String::npos;
}

// Asks the kernel first and then /dev/urandom. Both loops advance p and n, so the second one fills
// just the bytes still missing. On false the buffer may be partly filled.
bool FillRandom(void* buf, size_t n) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
  if (n == 0) return true;
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (n > 0) {
    ssize_t got = read(fd, p, n);
    // Here a read of zero bytes also ends the loop, as it would otherwise repeat forever.
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
  close(fd);
  return n == 0;
}

}  // namespace

String GetTempDirectory() {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  String dir = env != nullptr && *env != 0 ? Utf8ToString(env) : String(u"/tmp");
  return IncludeTrailingPathDelimiter(dir);
}

int32_t CreateGUID(TGUID& guid) {
  uint8_t b[16];
  // Nothing has been written to guid when this fails.
  if (!FillRandom(b, sizeof b)) return -1;
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The first byte goes to the top of the field, so GUIDToString prints the bytes in the order
  // they were drawn, and the third group starts with the version digit 4.
  guid.D1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
  guid.D2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  guid.D3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  for (int i = 0; i < 8; ++i) guid.D4[i] = b[8 + i];
  return 0;
}

String GUIDToString(const TGUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0],
                g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  // The text is 38 characters: 32 hex digits, 4 hyphens and 2 braces. The terminator is left out.
  return String(buf, buf + 38);
}

String CreateGUIDString() {
  TGUID g;
  if (CreateGUID(g) != 0) throw Exception("Cannot create a GUID: no random source");
  return GUIDToString(g);
}

bool DeleteFile(const String& fileName) {
  std::string name = StringToUtf8(fileName);
  struct stat st {};
  // stat follows symbolic links, so a link to a directory is refused too, while unlink below
  // removes a link itself and not its target.
  if (stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(name.c_str()) == 0;
}

bool FileExists(const String& fileName) {
  if (fileName.empty()) return false;
  struct stat st {};
  return stat(StringToUtf8(fileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Renaming never replaces an existing file: callers that want to replace one
// delete it first and can tell a failed rename from a lost file.
bool RenameFile(const String& oldName, const String& newName) {
  std::string from = StringToUtf8(oldName), to = StringToUtf8(newName);
  // The kernel checks for the target and renames in one step, so no file can appear in between.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean the flag or the call is unsupported. Others, such as an existing
  // target, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // the file system cannot refuse to replace by itself
  struct stat st {};
  // lstat looks at the name itself, so even a link that points nowhere counts as existing.
  if (lstat(to.c_str(), &st) == 0) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

String ExtractFileExt(const String& fileName) {
  size_t dot = ExtensionDot(fileName);
  // The dot is part of the result, which lets ChangeFileExt take it back unchanged.
  return dot == String::npos ? String() : fileName.substr(dot);
}

String ExtractFileName(const String& fileName) {
  size_t d = LastDelimiter(fileName);
  return d == String::npos ? fileName : fileName.substr(d + 1);
}

String ExtractFilePath(const String& fileName) {
  size_t d = LastDelimiter(fileName);
  // The delimiter stays with the path, so path and ExtractFileName's result join to the original
  // name: "a/b.txt" gives "a/" and "b.txt".
  return d == String::npos ? String() : fileName.substr(0, d + 1);
}

String ChangeFileExt(const String& fileName, const String& ext) {
  size_t dot = ExtensionDot(fileName);
  // ext is appended as given and must bring its own dot; an empty ext removes the extension.
  return (dot == String::npos ? fileName : fileName.substr(0, dot)) + ext;
}

String IncludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && s.back() == u'/') return s;
  return s + u"/";
}

}  // namespace kelbox

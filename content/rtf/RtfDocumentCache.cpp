#include "content/rtf/RtfDocumentCache.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <unordered_map>

#include "content/rtf/RtfReader.h"

namespace kelbox {

namespace {

// A screen holds a few thousand cells at most; beyond that the cache
// starts again rather than grow without bound. Bytes above the size limit
// are not kept (a large document is rarely drawn many times at once).
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxBytes = 256 * 1024;

std::unordered_map<std::string, std::shared_ptr<QTextDocument>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<QTextDocument>> cache;
  // Documents use the application's fonts: they go before it does.
  static const bool registered = [] {
    if (QCoreApplication::instance() != nullptr) qAddPostRoutine(ClearRtfDocumentCache);
    return true;
  }();
  (void)registered;
  return cache;
}

}  // namespace

std::shared_ptr<QTextDocument> CachedRtfDocument(const std::string& Rtf) {
  auto& cache = Cache();
  if (auto it = cache.find(Rtf); it != cache.end()) return it->second;
  auto doc = std::make_shared<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  RtfToDocument(Rtf, *doc);
  doc->setDocumentMargin(0);
  if (Rtf.size() <= kMaxBytes) {
    if (cache.size() >= kMaxEntries) cache.clear();
    cache.emplace(Rtf, doc);
  }
  return doc;
}

void ClearRtfDocumentCache() { Cache().clear(); }

}  // namespace kelbox

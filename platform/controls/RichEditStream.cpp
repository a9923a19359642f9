// Streaming the content of the rich-edit control in and out through the
// caller's callback (EM_STREAMIN / EM_STREAMOUT), and the word breaks and
// character positions the caller measures the text with.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/RichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {

namespace {

// The chunk the callback is asked for or handed at a time.
constexpr LONG kChunk = 4096;
// More than this is no content a control holds: a callback that never ends
// the stream stops here.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;

bool IsRich(WPARAM Format) {
  const WPARAM kind = Format & 0x0F;
  return kind == SF_RTF || kind == SF_RTFNOOBJS;
}

}  // namespace

int32_t TCustomRichEditCtl::StreamIn(WPARAM Format, EDITSTREAM& Stream) {
  Stream.dwError = 0;
  if (Stream.pfnCallback == nullptr) {
    Stream.dwError = kStreamErrorFormat;
    return 0;
  }
  // All of it first: text is decoded as a whole (a character, a CR LF
  // pair or a UTF-16 unit may be split between chunks), and a failed
  // stream leaves the content untouched.
  std::string bytes;
  std::vector<BYTE> chunk(static_cast<size_t>(kChunk));
  for (;;) {
    LONG got = 0;
    const DWORD error = Stream.pfnCallback(Stream.dwCookie, chunk.data(), kChunk, &got);
    if (error != 0) {
      Stream.dwError = error;
      return 0;
    }
    if (got <= 0) break;
    got = std::min(got, kChunk);  // never more than the buffer held
    bytes.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
    if (bytes.size() > kMaxStreamBytes) {
      Stream.dwError = kStreamErrorFormat;
      return 0;
    }
  }
  const bool selection = (Format & SFF_SELECTION) != 0;
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  const int32_t kept = GetTextLength() - (selection ? e - s : GetTextLength());
  if (IsRich(Format)) {
    if (!ReadRichText(bytes, selection)) {
      Stream.dwError = kStreamErrorFormat;
      return 0;
    }
  } else {
    String text;
    if (Format & SF_UNICODE) {
      text = DecodeUtf16LE(bytes.data(), bytes.size());
      if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
    } else {
      text = DecodeText(bytes);
    }
    if (selection) ReplaceSel(text);
    else SetTextValue(text);
  }
  return std::max(0, GetTextLength() - kept);
}

int32_t TCustomRichEditCtl::StreamOut(WPARAM Format, EDITSTREAM& Stream) {
  Stream.dwError = 0;
  if (Stream.pfnCallback == nullptr) {
    Stream.dwError = kStreamErrorFormat;
    return 0;
  }
  const bool selection = (Format & SFF_SELECTION) != 0;
  std::string bytes;
  if (IsRich(Format)) {
    bytes = WriteRichText(selection, (Format & 0x0F) == SF_RTFNOOBJS);
  } else {
    String text;
    if (selection) {
      int32_t s = 0, e = 0;
      GetSelection(s, e);
      for (Char c : GetTextRange(s, e)) {
        text += c;
        if (c == u'\r') text += u'\n';
      }
    } else {
      text = GetText();
    }
    bytes = (Format & SF_UNICODE) ? EncodeUtf16LE(text) : StringToAnsi(text);
  }
  size_t at = 0;
  std::vector<BYTE> chunk(static_cast<size_t>(kChunk));
  while (at < bytes.size()) {
    const LONG n = static_cast<LONG>(std::min<size_t>(kChunk, bytes.size() - at));
    std::memcpy(chunk.data(), bytes.data() + at, static_cast<size_t>(n));
    LONG took = 0;
    const DWORD error = Stream.pfnCallback(Stream.dwCookie, chunk.data(), n, &took);
    if (error != 0) {
      Stream.dwError = error;
      break;
    }
    if (took <= 0) {  // a writer that takes nothing would be offered the same bytes for ever
      Stream.dwError = kStreamErrorStalled;
      break;
    }
    at += static_cast<size_t>(std::min(took, n));
  }
  return static_cast<int32_t>(at);
}

// ---- words and positions

namespace {
// Letters, digits, marks and the underscore make words; everything else
// (spaces, punctuation, paragraph breaks, objects) lies between them.
bool WordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == QChar('_'); }
}  // namespace

int32_t TCustomRichEditCtl::FindWordBreak(WPARAM Code, int32_t Pos) const {
  const int32_t len = GetTextLength();
  Pos = std::clamp(Pos, 0, len);
  const QTextDocument* d = FDoc.get();
  const auto word = [&](int32_t i) { return i >= 0 && i < len && WordChar(d->characterAt(i)); };
  int32_t p = Pos;
  switch (Code) {
    case WB_ISDELIMITER: return word(Pos) ? 0 : 1;
    case WB_LEFT:  // the start of the word holding Pos (or ending at it)
      while (word(p - 1)) --p;
      return p;
    case WB_RIGHTBREAK:  // the end of the word holding Pos
      while (word(p)) ++p;
      return p;
    case WB_MOVEWORDLEFT:  // the start of the word before Pos
      while (p > 0 && !word(p - 1)) --p;
      while (word(p - 1)) --p;
      return p;
    case WB_LEFTBREAK:  // the end of the word before the one holding Pos
      while (word(p - 1)) --p;
      while (p > 0 && !word(p - 1)) --p;
      return p;
    case WB_RIGHT:
    case WB_MOVEWORDRIGHT:  // the start of the next word
      while (word(p)) ++p;
      while (p < len && !word(p)) ++p;
      return p;
    default: return Pos;
  }
}

TPoint TCustomRichEditCtl::PosFromChar(int32_t CharIndex) {
  const int32_t len = GetTextLength();
  CharIndex = std::clamp(CharIndex, 0, len);
  if (FEditor) {
    QTextCursor c(FDoc.get());
    c.setPosition(CharIndex);
    const QRect r = FEditor->cursorRect(c);
    const QPoint at = FEditor->viewport()->mapTo(FEditor.data(), r.topLeft());
    return TPoint{at.x(), at.y()};
  }
  Layout(FWordWrap ? std::max(1, GetWidth()) : -1);
  const QTextBlock b = FDoc->findBlock(CharIndex);
  if (!b.isValid()) return TPoint{0, 0};
  const QRectF br = FDoc->documentLayout()->blockBoundingRect(b);
  const QTextLine line = b.layout()->lineForTextPosition(CharIndex - b.position());
  if (!line.isValid()) return TPoint{static_cast<int>(br.left()), static_cast<int>(br.top())};
  const double x = br.left() + line.cursorToX(CharIndex - b.position());
  return TPoint{static_cast<int>(x), static_cast<int>(br.top() + line.y())};
}

}  // namespace kelbox

// The Lines list of the rich-edit control: paragraph access, and loading
// and saving the content through the control's stream messages with a
// pair of callbacks that move the bytes in chunks.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <utility>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TRichEditStrings::TRichEditStrings(TKelCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
TRichEditStrings::~TRichEditStrings() = default;

// Lines are paragraphs; an empty last paragraph is no line (the control
// always ends with one after a line break).
Integer TRichEditStrings::GetCount() const {
  QTextDocument* d = FRichEdit->GetDocument();
  const Integer n = d->blockCount();
  return d->lastBlock().length() <= 1 ? n - 1 : n;
}

String TRichEditStrings::Get(Integer Index) const {
  QTextDocument* d = FRichEdit->GetDocument();
  if (Index < 0 || Index >= GetCount()) return String();
  QString s = d->findBlockByNumber(Index).text();
  s.replace(QChar::LineSeparator, QChar('\v'));
  return s.toStdU16String();
}

void TRichEditStrings::Put(Integer Index, const String& S) {
  if (Index < 0 || Index >= GetCount()) return;
  QTextDocument* d = FRichEdit->EditDocument();
  const QTextBlock b = d->findBlockByNumber(Index);
  QTextCursor c(d);
  c.setPosition(b.position());
  c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  c.insertText(QString::fromStdU16String(S));
  FRichEdit->DocumentChanged();
}

void TRichEditStrings::Insert(Integer Index, const String& S) {
  if (Index < 0) return;
  QTextDocument* d = FRichEdit->EditDocument();
  const QString text = QString::fromStdU16String(S);
  QTextCursor c(d);
  if (Index < d->blockCount()) {
    // before line Index
    c.setPosition(d->findBlockByNumber(Index).position());
    c.insertText(text);
    c.insertBlock();
  } else if (Index >= 1 && Index - 1 < d->blockCount() && d->findBlockByNumber(Index - 1).length() > 1) {
    // after a last line that is not empty
    const QTextBlock b = d->findBlockByNumber(Index - 1);
    c.setPosition(b.position() + b.length() - 1);
    c.insertBlock();
    c.insertText(text);
  } else {
    return;
  }
  FRichEdit->DocumentChanged();
}

void TRichEditStrings::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) return;
  QTextDocument* d = FRichEdit->EditDocument();
  const QTextBlock b = d->findBlockByNumber(Index);
  QTextCursor c(d);
  c.setPosition(b.position());
  const QTextBlock next = b.next();
  c.setPosition(next.isValid() ? next.position() : b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  FRichEdit->DocumentChanged();
}

void TRichEditStrings::Add(const String& S) { Insert(GetCount(), S); }

// The control's own Clear: emptied content is unchanged content.
void TRichEditStrings::Clear() { FRichEdit->Clear(); }

String TRichEditStrings::GetText() const { return FRichEdit->GetText(); }

void TRichEditStrings::SetText(const String& Value) {
  const bool quiet = std::exchange(FRichEdit->FQuiet, true);
  try {
    FRichEdit->SetTextValue(Value);
  } catch (...) {
    FRichEdit->FQuiet = quiet;
    throw;
  }
  FRichEdit->FQuiet = quiet;
}

void TRichEditStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  TNotifyEvent held = std::move(FRichEdit->FOnSelectionChange);
  FRichEdit->FOnSelectionChange = nullptr;
  try {
    for (int32_t i = 0; i < Strings->GetCount(); ++i) Add(Strings->Get(i));
  } catch (...) {
    FRichEdit->FOnSelectionChange = std::move(held);
    throw;
  }
  FRichEdit->FOnSelectionChange = std::move(held);
}

void TRichEditStrings::BeginUpdate() {
  if (FUpdateCount++ > 0) return;
  if (QTextEdit* edit = FRichEdit->GetEditorWidget()) edit->setUpdatesEnabled(false);
}

void TRichEditStrings::EndUpdate() {
  if (FUpdateCount <= 0 || --FUpdateCount > 0) return;
  if (QTextEdit* edit = FRichEdit->GetEditorWidget()) edit->setUpdatesEnabled(true);
  FRichEdit->Invalidate();
  FRichEdit->Perform(CM_TEXTCHANGED, 0, 0);
}

void TRichEditStrings::Assign(const TRichEditStrings& Source) {
  if (&Source == this) return;
  TMemoryStream m;
  auto& source = const_cast<TRichEditStrings&>(Source);
  const TStreamFormat keepFormat = source.FFormat;
  const TRichStreamModes keepMode = source.FMode;
  source.FFormat = sfRichText;
  source.FMode = 0;
  try {
    Source.SaveToStream(&m);
  } catch (...) {
    source.FFormat = keepFormat;
    source.FMode = keepMode;
    throw;
  }
  source.FFormat = keepFormat;
  source.FMode = keepMode;
  m.SetPosition(0);
  const TStreamFormat mine = FFormat;
  const TRichStreamModes mode = FMode;
  FFormat = sfRichText;
  FMode = 0;
  try {
    LoadFromStream(&m);
  } catch (...) {
    FFormat = mine;
    FMode = mode;
    throw;
  }
  FFormat = mine;
  FMode = mode;
}

// ---- streaming

Integer TConversion::ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize) {
  return Stream->Read(Buffer, BufSize);
}

Integer TConversion::ConvertWriteStream(TStream* Stream, const Byte* Buffer, Integer BufSize) {
  return Stream->Write(Buffer, BufSize);
}

namespace {

struct TStreamCookie {
  TConversion* Converter;
  TStream* Stream;
};

// The callbacks pass the bytes through as they are: the control decodes
// the text as a whole and makes its line ends paragraph breaks, so a CR at
// the end of one chunk meets its LF in the next, and \bin data and UTF-16
// text are never taken for line ends. An exception is an error code.
DWORD LoadCallback(uintptr_t Cookie, BYTE* Buffer, LONG Size, LONG* Count) {
  *Count = 0;
  try {
    const auto* c = reinterpret_cast<const TStreamCookie*>(Cookie);
    *Count = std::clamp<LONG>(c->Converter->ConvertReadStream(c->Stream, Buffer, Size), 0, Size);
    return 0;
  } catch (...) {
    return 1;
  }
}

DWORD SaveCallback(uintptr_t Cookie, BYTE* Buffer, LONG Size, LONG* Count) {
  *Count = 0;
  try {
    const auto* c = reinterpret_cast<const TStreamCookie*>(Cookie);
    *Count = std::clamp<LONG>(c->Converter->ConvertWriteStream(c->Stream, Buffer, Size), 0, Size);
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace

WPARAM TRichEditStrings::StreamFlags(bool Load) const {
  const bool rich = FFormat == sfRichText || (FFormat == sfDefault && !FRichEdit->GetPlainText());
  WPARAM flags = rich ? SF_RTF : SF_TEXT;
  if (rich) {
    if (!Load && (FMode & SmBit(smNoObjects))) flags = SF_RTFNOOBJS;
    if (FMode & SmBit(smPlainRtf)) flags |= SFF_PLAINRTF;
  } else if (FMode & SmBit(smUnicode)) {
    flags |= SF_UNICODE;
  }
  if (FMode & SmBit(smSelection)) flags |= SFF_SELECTION;
  return flags;
}

TConversion* TRichEditStrings::StreamConverter(std::unique_ptr<TConversion>& Temporary) const {
  if (FConverter) return FConverter.get();
  Temporary = FRichEdit->FDefaultConverter ? FRichEdit->FDefaultConverter() : std::make_unique<TConversion>();
  return Temporary.get();
}

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  std::unique_ptr<TConversion> temporary;
  TConversion* converter = StreamConverter(temporary);
  TStreamCookie cookie{converter, Stream};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<uintptr_t>(&cookie);
  es.pfnCallback = LoadCallback;
  const WPARAM flags = StreamFlags(true);
  const int64_t at = Stream->GetPosition();
  FRichEdit->Perform(EM_STREAMIN, flags, reinterpret_cast<LPARAM>(&es));
  if (es.dwError != 0) {
    // Once more from the same place as the other kind of content, without
    // the extra flags.
    Stream->SetPosition(at);
    es.dwError = 0;
    FRichEdit->Perform(EM_STREAMIN, (flags & SF_RTF) ? SF_TEXT : SF_RTF, reinterpret_cast<LPARAM>(&es));
    if (es.dwError != 0) throw EOutOfResources(u"Failed to load stream");
  }
  FRichEdit->SetSelection(0, 0);
}

void TRichEditStrings::SaveToStream(TStream* Stream) const {
  if (!Stream) return;
  std::unique_ptr<TConversion> temporary;
  TConversion* converter = StreamConverter(temporary);
  TStreamCookie cookie{converter, Stream};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<uintptr_t>(&cookie);
  es.pfnCallback = SaveCallback;
  FRichEdit->Perform(EM_STREAMOUT, StreamFlags(false), reinterpret_cast<LPARAM>(&es));
  if (es.dwError != 0) throw EOutOfResources(u"Failed to save stream");
}

namespace {

struct TConversionFormat {
  String Extension;  // lower case, no dot
  bool PlainText;
  TConversionClass Class;
};

TConversionClass PlainConversion() {
  return [] { return std::make_unique<TConversion>(); };
}

// Head first: a later registration of an extension wins.
std::vector<TConversionFormat>& ConversionFormats() {
  static std::vector<TConversionFormat> formats{{u"txt", true, PlainConversion()}, {u"rtf", false, PlainConversion()}};
  return formats;
}

const TConversionFormat* FormatForFile(const String& FileName) {
  String ext = ExtractFileExt(FileName);
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  ext = LowerCase(ext);
  for (const TConversionFormat& f : ConversionFormats())
    if (f.Extension == ext) return &f;
  return nullptr;
}

// Holds a format for the time of one call.
struct TFormatFor {
  TStreamFormat& Format;
  TStreamFormat Kept;
  TFormatFor(TStreamFormat& F, const TConversionFormat* Match) : Format(F), Kept(F) {
    if (Match) Format = Match->PlainText ? sfPlainText : sfRichText;
  }
  ~TFormatFor() { Format = Kept; }
};

}  // namespace

void TKelCustomRichEdit::RegisterConversionFormat(const String& AExtension, bool APlainText, TConversionClass AClass) {
  auto& formats = ConversionFormats();
  formats.insert(formats.begin(),
                 TConversionFormat{LowerCase(AExtension), APlainText, AClass ? std::move(AClass) : PlainConversion()});
}

void TRichEditStrings::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  // A matched format's converter becomes the list's own and stays, for
  // streams as well; only without a match does the default one serve.
  const TConversionFormat* match = FormatForFile(FileName);
  if (!FConverter && match) FConverter = match->Class();
  TFormatFor hold(FFormat, match);
  LoadFromStream(&f);
}

void TRichEditStrings::SaveToFile(const String& FileName) const {
  auto* self = const_cast<TRichEditStrings*>(this);
  const TConversionFormat* match = FormatForFile(FileName);
  if (!FConverter && match) self->FConverter = match->Class();
  TFormatFor hold(self->FFormat, match);
  AtomicSaveToFile(FileName, [this](TStream& f) { SaveToStream(&f); });
}

}  // namespace kelbox

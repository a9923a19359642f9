#include "content/rtf/KelRichEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextDocumentFragment>
#include <QTextList>

#include <cmath>
#include <cstring>

#include "content/rtf/KelRichEditMenu.h"
#include "content/rtf/RtfDocumentCache.h"
#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace kelbox {

// ---- TKelCustomRichEdit

TKelCustomRichEdit::TKelCustomRichEdit(TComponent* AOwner)
    : TCustomRichEditCtl(AOwner),
      FLines(std::make_unique<TRichEditStrings>(this)),
      FSelAttributes(std::make_unique<TKelTextAttributes>(this, atSelected)),
      FDefAttributes(std::make_unique<TKelTextAttributes>(this, atDefaultText)),
      FWordAttributes(std::make_unique<TKelTextAttributes>(this, atWord)),
      FParagraph(std::make_unique<TKelParaAttributes>(this)) {
  SetBounds(GetLeft(), GetTop(), 185, 89);
}

TPopupRichMenu* TKelCustomRichEdit::GetPopupRichMenu() {
  if (!FPopupMenu) {
    FPopupMenu = std::make_unique<TPopupRichMenu>(nullptr);
    FPopupMenu->SetRichEdit(this);
  }
  return FPopupMenu.get();
}

TKelCustomRichEdit::~TKelCustomRichEdit() = default;

void TKelCustomRichEdit::DocumentChanged() {
  FModified = true;
  if (!FQuiet && FOnChange) FOnChange(this);
}

void TKelCustomRichEdit::ContextPopup(const TPoint& ScreenPos) {
  TPopupRichMenu* menu = GetPopupRichMenu();
  menu->Init();
  menu->Popup(ScreenPos.X, ScreenPos.Y);
}

void TKelCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomRichEditCtl::MouseUp(Button, Shift, X, Y);
  if (Button == mbRight) ContextPopup(ClientToScreen(TPoint{X, Y}));
}

void TKelCustomRichEdit::SelectionChange() {
  if (!FQuiet && FOnSelectionChange) FOnSelectionChange(this);
}

void TKelCustomRichEdit::SetPlainText(bool Value) {
  if (FPlainText == Value) return;
  if (Value) {
    // the content keeps its text and loses its formatting
    const String text = GetText();
    FPlainText = Value;
    SetTextValue(text);
  }
  FPlainText = Value;
  FLines->SetStreamFormat(Value ? sfPlainText : sfRichText);
}

Integer TKelCustomRichEdit::GetSelStart() const {
  int32_t s, e;
  GetSelection(s, e);
  return s;
}

void TKelCustomRichEdit::SetSelStart(Integer Value) { SetSelection(Value, Value); }

Integer TKelCustomRichEdit::GetSelLength() const {
  int32_t s, e;
  GetSelection(s, e);
  return e - s;
}

void TKelCustomRichEdit::SetSelLength(Integer Value) {
  const Integer s = GetSelStart();
  SetSelection(s, s + std::max(0, Value));
}

String TKelCustomRichEdit::GetSelText() const {
  int32_t s, e;
  GetSelection(s, e);
  return GetTextRange(s, e);
}

void TKelCustomRichEdit::Clear() {
  CloseActiveObjects();
  ClearText();
  FModified = false;
}

Integer TKelCustomRichEdit::GetObjectCount() const {
  Integer n = 0;
  for (QTextBlock b = GetDocument()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().hasProperty(rpObjectGroup)) n += it.fragment().length();
  return n;
}

Integer TKelCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) {
  if (SearchStr.empty()) return -1;
  const int64_t len = GetTextLength();
  const int64_t start = std::clamp<int64_t>(StartPos, 0, len);
  const int64_t span = Length < 0 && !(Options & stBackward) ? len : std::abs(int64_t(Length));
  const int64_t end = std::min<int64_t>(len, start + span);
  QTextDocument::FindFlags flags;
  if (Options & stMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (Options & stWholeWord) flags |= QTextDocument::FindWholeWords;
  const QString what = QString::fromStdU16String(SearchStr);
  QTextCursor c;
  if (Options & stBackward) {
    // the last match lying wholly before the end of the range
    for (QTextCursor m = GetDocument()->find(what, static_cast<int>(start), flags);
         !m.isNull() && m.selectionEnd() <= end; m = GetDocument()->find(what, m.selectionStart() + 1, flags))
      c = m;
  } else {
    c = GetDocument()->find(what, static_cast<int>(start), flags);
    if (!c.isNull() && c.selectionEnd() > end) c = QTextCursor();
  }
  if (c.isNull()) return -1;
  if (Options & stSetSelection) SetSelection(c.selectionStart(), c.selectionEnd());
  return c.selectionStart();
}

Integer TKelCustomRichEdit::ReplaceAll(const String& SearchStr, const String& ReplaceStr, TSearchTypes Options) {
  if (SearchStr.empty()) return 0;
  Options &= static_cast<TSearchTypes>(~(stBackward | stSetSelection));
  Integer count = 0;
  Integer pos = GetSelStart();
  const Integer replaced = static_cast<Integer>(ReplaceStr.size());
  {
    FQuiet = true;
    struct TLoud {
      bool& Quiet;
      ~TLoud() { Quiet = false; }
    } loud{FQuiet};
    for (;;) {
      const Integer at = FindText(SearchStr, pos, -1, Options);
      if (at < 0) break;
      SetSelection(at, at + static_cast<Integer>(SearchStr.size()));
      ReplaceSel(ReplaceStr);
      ++count;
      pos = at + replaced;  // after the inserted text
    }
  }
  if (count == 0) {
    TextNotFound(SearchStr);
  } else {
    if (FOnChange) FOnChange(this);
    if (FOnSelectionChange) FOnSelectionChange(this);
  }
  return count;
}

bool TKelCustomRichEdit::FindDialog(const String&) { return false; }

// ---- editing commands

namespace {
UINT RtfFormat() {
  static const UINT format = RegisterClipboardFormat(u"Rich Text Format");
  return format;
}
}  // namespace

bool TKelCustomRichEdit::GetCanUndo() const { return GetDocument()->isUndoAvailable(); }

void TKelCustomRichEdit::Undo() {
  if (GetCanUndo()) EditDocument()->undo();
}

bool TKelCustomRichEdit::GetCanPaste() const {
  return Clipboard()->HasFormat(RtfFormat()) || Clipboard()->HasFormat(CF_UNICODETEXT) ||
         Clipboard()->HasFormat(CF_TEXT);
}

void TKelCustomRichEdit::CopyToClipboard() {
  int32_t s, e;
  GetSelection(s, e);
  if (e <= s) return;
  QTextCursor c(GetDocument());
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  QTextDocument part;
  QTextCursor(&part).insertFragment(c.selection());
  const std::string rtf = DocumentToRtf(part);
  TClipboard* clip = Clipboard();
  clip->Open();
  clip->SetAsText(GetTextRange(s, e));
  if (HGLOBAL mem = GlobalAlloc(GHND, rtf.size() + 1)) {
    std::memcpy(GlobalLock(mem), rtf.data(), rtf.size());
    GlobalUnlock(mem);
    clip->SetAsHandle(RtfFormat(), mem);
  }
  clip->Close();
}

void TKelCustomRichEdit::CutToClipboard() {
  if (GetSelLength() == 0) return;
  CopyToClipboard();
  ReplaceSel(String());
}

void TKelCustomRichEdit::PasteFromClipboard() {
  TClipboard* clip = Clipboard();
  clip->Open();
  std::string rtf;
  if (!FPlainText && clip->HasFormat(RtfFormat())) {
    if (HANDLE mem = clip->GetAsHandle(RtfFormat())) {
      const char* data = static_cast<const char*>(GlobalLock(mem));
      rtf.assign(data, strnlen(data, GlobalSize(mem)));
      GlobalUnlock(mem);
    }
  }
  const String text = rtf.empty() ? clip->GetAsText() : String();
  clip->Close();
  if (rtf.empty()) {
    ReplaceSel(text);
    return;
  }
  QTextDocument part;
  RtfToDocument(rtf, part);
  EditDocument();
  int32_t s, e;
  GetSelection(s, e);
  QTextCursor c(GetDocument());
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  c.insertFragment(QTextDocumentFragment(&part));
  SetSelection(c.position(), c.position());
  DocumentChanged();
}

void TKelCustomRichEdit::TextNotFound(const String& FindText) {
  if (FOnTextNotFound) FOnTextNotFound(this, FindText);
}

// ---- Lines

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

void TRichEditStrings::Clear() { FRichEdit->ClearText(); }

String TRichEditStrings::GetText() const { return FRichEdit->GetText(); }

void TRichEditStrings::SetText(const String& Value) { FRichEdit->SetTextValue(Value); }

void TRichEditStrings::Assign(const TRichEditStrings& Source) {
  if (&Source == this) return;
  TMemoryStream m;
  TStreamFormat keep = Source.FFormat;
  const_cast<TRichEditStrings&>(Source).FFormat = sfRichText;
  Source.SaveToStream(&m);
  const_cast<TRichEditStrings&>(Source).FFormat = keep;
  m.SetPosition(0);
  const TStreamFormat mine = FFormat;
  FFormat = sfRichText;
  LoadFromStream(&m);
  FFormat = mine;
}

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  const int64_t size = std::max<int64_t>(0, Stream->Remaining());
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) bytes.resize(static_cast<size_t>(Stream->Read(bytes.data(), static_cast<int32_t>(size))));
  if (FFormat == sfRichText && !FRichEdit->GetPlainText() && LooksLikeRtf(bytes)) {
    FRichEdit->ShareDocument(CachedRtfDocument(bytes));
    FRichEdit->DocumentChanged();
    return;
  }
  // Text is decoded first and its line ends made paragraph breaks after:
  // bytes of a UTF-16 text must not be taken for CR or LF.
  FRichEdit->SetTextValue(DecodeText(bytes));
}

namespace {

struct TConversionFormat {
  String Extension;  // lower case, no dot
  bool PlainText;
};

// Head first: a later registration of an extension wins.
std::vector<TConversionFormat>& ConversionFormats() {
  static std::vector<TConversionFormat> formats{{u"rtf", false}, {u"txt", true}};
  return formats;
}

// The stream format a file's extension asks for; Current without a match.
TStreamFormat FormatForFile(const String& FileName, TStreamFormat Current) {
  String ext = ExtractFileExt(FileName);
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  ext = LowerCase(ext);
  for (const TConversionFormat& f : ConversionFormats())
    if (f.Extension == ext) return f.PlainText ? sfPlainText : sfRichText;
  return Current;
}

}  // namespace

void TKelCustomRichEdit::RegisterConversionFormat(const String& AExtension, bool APlainText) {
  auto& formats = ConversionFormats();
  formats.insert(formats.begin(), TConversionFormat{LowerCase(AExtension), APlainText});
}

void TRichEditStrings::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  const TStreamFormat keep = FFormat;
  FFormat = FormatForFile(FileName, FFormat);
  struct TRestore {
    TStreamFormat& Format;
    TStreamFormat Value;
    ~TRestore() { Format = Value; }
  } restore{FFormat, keep};
  LoadFromStream(&f);
}

void TRichEditStrings::SaveToFile(const String& FileName) const {
  TFileStream f(FileName, fmCreate);
  auto* self = const_cast<TRichEditStrings*>(this);
  const TStreamFormat keep = FFormat;
  self->FFormat = FormatForFile(FileName, FFormat);
  struct TRestore {
    TStreamFormat& Format;
    TStreamFormat Value;
    ~TRestore() { Format = Value; }
  } restore{self->FFormat, keep};
  SaveToStream(&f);
}

void TRichEditStrings::SaveToStream(TStream* Stream) const {
  if (!Stream) return;
  std::string bytes;
  if (FFormat == sfRichText && !FRichEdit->GetPlainText()) bytes = DocumentToRtf(*FRichEdit->GetDocument());
  else bytes = StringToAnsi(FRichEdit->GetText());
  if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- text attributes

QTextCharFormat TKelTextAttributes::Get() const {
  if (FType == atDefaultText) return FRichEdit->GetDefaultCharFormat();
  return FRichEdit->GetSelCharFormat();
}

void TKelTextAttributes::Merge(const QTextCharFormat& F) {
  if (FType == atDefaultText) {
    QTextCharFormat d = FRichEdit->GetDefaultCharFormat();
    d.merge(F);
    FRichEdit->SetDefaultCharFormat(d);
  } else {
    FRichEdit->MergeSelCharFormat(F);
  }
}

String TKelTextAttributes::GetName() const {
  const QTextCharFormat f = Get();
  const QStringList fams = f.fontFamilies().toStringList();
  return (fams.isEmpty() ? FRichEdit->GetDocument()->defaultFont().family() : fams.front()).toStdU16String();
}

void TKelTextAttributes::SetName(const String& Value) {
  QTextCharFormat f;
  f.setFontFamilies({QString::fromStdU16String(Value)});
  Merge(f);
}

double TKelTextAttributes::GetSizeF() const {
  const QTextCharFormat f = Get();
  return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                   : FRichEdit->GetDocument()->defaultFont().pointSizeF();
}

Integer TKelTextAttributes::GetSize() const { return static_cast<Integer>(std::lround(GetSizeF())); }

void TKelTextAttributes::SetSize(Integer Value) {
  if (Value <= 0) return;
  QTextCharFormat f;
  f.setFontPointSize(Value);
  Merge(f);
}

TFontStyles TKelTextAttributes::GetStyle() const {
  const QTextCharFormat f = Get();
  TFontStyles s;
  if (f.fontWeight() >= QFont::DemiBold) s.Include(fsBold);
  if (f.fontItalic()) s.Include(fsItalic);
  if (f.fontUnderline()) s.Include(fsUnderline);
  if (f.fontStrikeOut()) s.Include(fsStrikeOut);
  return s;
}

void TKelTextAttributes::SetStyle(TFontStyles Value) {
  QTextCharFormat f;
  f.setFontWeight(Value.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(Value.Contains(fsItalic));
  f.setFontUnderline(Value.Contains(fsUnderline));
  f.setFontStrikeOut(Value.Contains(fsStrikeOut));
  Merge(f);
}

TColor TKelTextAttributes::GetColor() const {
  const QTextCharFormat f = Get();
  if (!f.hasProperty(QTextFormat::ForegroundBrush)) return clWindowText;
  const QColor c = f.foreground().color();
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TKelTextAttributes::SetColor(TColor Value) {
  QTextCharFormat f;
  const COLORREF rgb = ColorToRGB(Value);
  f.setForeground(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  Merge(f);
}

TFontCharset TKelTextAttributes::GetCharset() const {
  const QTextCharFormat f = Get();
  return f.hasProperty(rpCharset) ? static_cast<TFontCharset>(f.intProperty(rpCharset)) : 1;  // DEFAULT_CHARSET
}

void TKelTextAttributes::SetCharset(TFontCharset Value) {
  QTextCharFormat f;
  f.setProperty(rpCharset, int(Value));
  Merge(f);
}

Integer TKelTextAttributes::GetOffset() const {
  const auto v = Get().verticalAlignment();
  return v == QTextCharFormat::AlignSuperScript ? 1 : v == QTextCharFormat::AlignSubScript ? -1 : 0;
}

void TKelTextAttributes::SetOffset(Integer Value) {
  QTextCharFormat f;
  f.setVerticalAlignment(Value > 0   ? QTextCharFormat::AlignSuperScript
                         : Value < 0 ? QTextCharFormat::AlignSubScript
                                     : QTextCharFormat::AlignNormal);
  Merge(f);
}

void TKelTextAttributes::Assign(const TFont& Font) {
  QTextCharFormat f;
  f.setFontFamilies({QString::fromStdU16String(Font.GetName())});
  if (Font.GetSize() > 0) f.setFontPointSize(Font.GetSize());
  const TFontStyles s = Font.GetStyle();
  f.setFontWeight(s.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s.Contains(fsItalic));
  f.setFontUnderline(s.Contains(fsUnderline));
  f.setFontStrikeOut(s.Contains(fsStrikeOut));
  f.setProperty(rpCharset, int(Font.GetCharset()));
  const COLORREF rgb = ColorToRGB(Font.GetColor());
  f.setForeground(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  Merge(f);
}

void TKelTextAttributes::AssignTo(TFont& Font) const {
  Font.SetName(GetName());
  Font.SetSize(GetSize());
  Font.SetStyle(GetStyle());
  Font.SetCharset(GetCharset());
  Font.SetColor(GetColor());
}

// ---- paragraph attributes (indents in points: 20 twips, 4/3 pixels)

namespace {
Integer PxToPt(double px) { return static_cast<Integer>(std::lround(px * 0.75)); }
double PtToPx(Integer pt) { return pt / 0.75; }
}  // namespace

TAlignment TKelParaAttributes::GetAlignment() const {
  const Qt::Alignment a = FRichEdit->GetParaFormat().alignment() & Qt::AlignHorizontal_Mask;
  return (a & Qt::AlignRight) ? taRightJustify : (a & Qt::AlignHCenter) ? taCenter : taLeftJustify;
}

void TKelParaAttributes::SetAlignment(TAlignment Value) {
  QTextBlockFormat f;
  f.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  FRichEdit->MergeParaFormat(f);
}

// The first line starts at leftMargin + textIndent.
Integer TKelParaAttributes::GetFirstIndent() const {
  const QTextBlockFormat f = FRichEdit->GetParaFormat();
  return PxToPt(f.leftMargin() + f.textIndent());
}

void TKelParaAttributes::SetFirstIndent(Integer Value) {
  const QTextBlockFormat cur = FRichEdit->GetParaFormat();
  const Integer left = GetLeftIndent();
  QTextBlockFormat f;
  f.setLeftMargin(PtToPx(Value + left));
  f.setTextIndent(-PtToPx(left));
  (void)cur;
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetLeftIndent() const { return -PxToPt(FRichEdit->GetParaFormat().textIndent()); }

void TKelParaAttributes::SetLeftIndent(Integer Value) {
  const Integer first = GetFirstIndent();
  QTextBlockFormat f;
  f.setLeftMargin(PtToPx(first + Value));
  f.setTextIndent(-PtToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetRightIndent() const { return PxToPt(FRichEdit->GetParaFormat().rightMargin()); }

void TKelParaAttributes::SetRightIndent(Integer Value) {
  QTextBlockFormat f;
  f.setRightMargin(PtToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

TNumberingStyle TKelParaAttributes::GetNumbering() const {
  QTextDocument* d = FRichEdit->GetDocument();
  int32_t s, e;
  FRichEdit->GetSelection(s, e);
  return d->findBlock(s).textList() ? nsBullet : nsNone;
}

void TKelParaAttributes::SetNumbering(TNumberingStyle Value) {
  QTextDocument* d = FRichEdit->EditDocument();
  int32_t s, e;
  FRichEdit->GetSelection(s, e);
  QTextCursor c(d);
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  if (Value == nsBullet) {
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    c.createList(lf);
  } else {
    for (QTextBlock b = d->findBlock(s); b.isValid() && b.position() <= e; b = b.next())
      if (QTextList* l = b.textList()) l->remove(b);
  }
}

Integer TKelParaAttributes::GetSpaceBefore() const { return PxToTwips(FRichEdit->GetParaFormat().topMargin()); }

void TKelParaAttributes::SetSpaceBefore(Integer Value) {
  QTextBlockFormat f;
  f.setTopMargin(TwipsToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetSpaceAfter() const { return PxToTwips(FRichEdit->GetParaFormat().bottomMargin()); }

void TKelParaAttributes::SetSpaceAfter(Integer Value) {
  QTextBlockFormat f;
  f.setBottomMargin(TwipsToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetLineSpacing() const {
  const QTextBlockFormat f = FRichEdit->GetParaFormat();
  return f.lineHeightType() == QTextBlockFormat::MinimumHeight ? PxToTwips(f.lineHeight()) : 0;
}

void TKelParaAttributes::SetLineSpacing(Integer Value) { FRichEdit->SetLineSpacing(Value); }

Integer TKelParaAttributes::GetTabCount() const {
  return static_cast<Integer>(FRichEdit->GetParaFormat().tabPositions().size());
}

Integer TKelParaAttributes::GetTab(Integer Index) const {
  const auto tabs = FRichEdit->GetParaFormat().tabPositions();
  return Index >= 0 && Index < tabs.size() ? PxToPt(tabs[Index].position) : 0;
}

void TKelParaAttributes::SetTabs(const std::vector<Integer>& Points) {
  QList<QTextOption::Tab> tabs;
  for (Integer p : Points) tabs.append(QTextOption::Tab(PtToPx(p), QTextOption::LeftTab));
  QTextBlockFormat f;
  f.setTabPositions(tabs);
  FRichEdit->MergeParaFormat(f);
}

}  // namespace kelbox

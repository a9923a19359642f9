#include "content/rtf/KelRichEdit.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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
  SetSelectionBar(true);
  SetWordSelection(true);
  // URLs show as links from the start; the look is drawn, not stored, so
  // the content saves as it would without it.
  SetAutoURLDetect(true);
  // A tab stop of its form, which Tab leaves as it leaves a memo.
  SetTabStop(true);
  SetWantTabs(false);
  DoSetMaxLength(FMaxLength);
}

void TKelCustomRichEdit::SetSelection(Integer StartPos, Integer EndPos, bool ScrollCaret) {
  CHARRANGE range{StartPos, EndPos};
  Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  if (ScrollCaret) Perform(EM_SCROLLCARET_RICH, 0, 0);
}

void TKelCustomRichEdit::SetMaxLength(Integer Value) {
  if (Value == FMaxLength) return;
  FMaxLength = Value;
  DoSetMaxLength(Value);
}

void TKelCustomRichEdit::DoSetMaxLength(Integer Value) { Perform(EM_EXLIMITTEXT, 0, Value > 0 ? Value : 0xFFFFFF); }

void TKelCustomRichEdit::SetHideSelection(bool Value) {
  if (Value == FHideSelection) return;
  FHideSelection = Value;
  Perform(EM_HIDESELECTION, Value ? 1 : 0, 1);
}

void TKelCustomRichEdit::SetHideScrollBars(bool Value) {
  if (Value == FHideScrollBars) return;
  FHideScrollBars = Value;
  UpdateScrollBars();
}

void TKelCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  UpdateScrollBars();
}

void TKelCustomRichEdit::UpdateScrollBars() {
  SetScrollBarStyle(FScrollBars == ssVertical || FScrollBars == ssBoth,
                    FScrollBars == ssHorizontal || FScrollBars == ssBoth, !FHideScrollBars);
  // the text, its format and the modified state stay with the control
  RecreateWnd();
}

TPopupRichMenu* TKelCustomRichEdit::GetPopupRichMenu() {
  if (!FPopupMenu) {
    FPopupMenu = std::make_unique<TPopupRichMenu>(nullptr);
    FPopupMenu->SetRichEdit(this);
  }
  return FPopupMenu.get();
}

TKelCustomRichEdit::~TKelCustomRichEdit() {
  FLastFind = nullptr;
  // What the control copied stays on the clipboard unless the handler
  // would rather not leave it there.
  if (FCopiedText.empty() || !QCoreApplication::instance()) return;
  try {
    TClipboard* clip = Clipboard();
    if (clip->GetAsText() != FCopiedText) return;
    if (!SaveClipboard(FCopiedObjects, static_cast<Integer>(FCopiedText.size()))) clip->Clear();
  } catch (...) {
    // a destructor does not throw: the clipboard keeps what it has
  }
}

bool TKelCustomRichEdit::SaveClipboard(Integer NumObjects, Integer NumChars) {
  bool keep = true;
  if (FOnSaveClipboard) FOnSaveClipboard(this, NumObjects, NumChars, keep);
  return keep;
}

void TKelCustomRichEdit::WndProc(TMessage& Message) {
  if (Message.Msg == EM_SETBKGNDCOLOR) {
    // wParam non-zero: the system's window colour
    const TColor color = Message.WParam ? clWindow : static_cast<TColor>(Message.LParam);
    Message.Result = static_cast<LRESULT>(ColorToRGB(FBackground));
    FBackground = color;
    if (QTextEdit* edit = GetEditorWidget()) {
      QPalette pal = edit->palette();
      const COLORREF rgb = ColorToRGB(color);
      pal.setColor(QPalette::Base, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
      edit->setPalette(pal);
    }
    return;
  }
  if (Message.Msg == EM_REPLACESEL) {
    // The inserted text ends up selected and in view (a refused change
    // selects as far from the old start as the text would have reached).
    int32_t start = 0, end = 0;
    GetSelection(start, end);
    const auto* text = reinterpret_cast<const Char*>(Message.LParam);
    TCustomRichEditCtl::WndProc(Message);
    if (Message.Result) GetSelection(end, end);  // the caret after the insertion
    else end = start + static_cast<int32_t>(text ? std::char_traits<Char>::length(text) : 0);
    SetSelection(start, end);
    ScrollCaret();
    return;
  }
  TCustomRichEditCtl::WndProc(Message);
}

void TKelCustomRichEdit::CreateWnd() {
  TCustomRichEditCtl::CreateWnd();
  Perform(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
}

void TKelCustomRichEdit::CMFontChanged(TMessage& Message) {
  TCustomRichEditCtl::CMFontChanged(Message);
  FDefAttributes->Assign(*GetFont());
}

void TKelCustomRichEdit::CMColorChanged(TMessage& Message) {
  TCustomRichEditCtl::CMColorChanged(Message);
  Perform(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
}

void TKelCustomRichEdit::DocumentChanged() {
  FModified = true;
  if (!FQuiet && FOnChange) FOnChange(this);
  // only a control with a listener lays its content out for the request
  if (FOnResizeRequest && GetContentHeight() != FRequestedHeight) RequestResize();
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
  // The content goes over through the Lines stream: as text into plain text
  // (it loses its formatting), else as rich text. The document lives without
  // a window here, so it goes over with or without one. The Lines' own
  // format and mode are the caller's and are put back.
  const TStreamFormat format = FLines->GetStreamFormat();
  const TRichStreamModes mode = FLines->GetStreamMode();
  const auto restore = [&] {
    FLines->SetStreamFormat(format);
    FLines->SetStreamMode(mode);
  };
  try {
    TMemoryStream content;
    FLines->SetStreamFormat(Value || HasState(csDesigning) ? sfPlainText : sfRichText);
    FLines->SetStreamMode(0);
    FLines->SaveToStream(&content);
    content.SetPosition(0);
    FLines->BeginUpdate();
    try {
      const bool quiet = std::exchange(FQuiet, true);
      ClearText();
      FQuiet = quiet;
      FPlainText = Value;
    } catch (...) {
      FLines->EndUpdate();
      throw;
    }
    FLines->EndUpdate();
    FLines->LoadFromStream(&content);
  } catch (...) {
    FPlainText = Value;
    restore();
    throw;
  }
  FPlainText = Value;
  restore();
}

void TKelCustomRichEdit::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  int32_t s, e;
  GetSelection(s, e);
  // the selection moves for the change only: no one is told of it
  const auto quietly = [this](int32_t Start, int32_t End) {
    const bool quiet = std::exchange(FQuiet, true);
    SetSelection(Start, End);
    FQuiet = quiet;
  };
  quietly(0, -1);
  FParagraph->SetAlignment(static_cast<TParaAlignment>(Value));
  quietly(s, e);
}

void TKelCustomRichEdit::CMBiDiModeChanged(TMessage& Message) {
  HandleNeeded();
  TCustomRichEditCtl::CMBiDiModeChanged(Message);
  FParagraph->SetAlignment(static_cast<TParaAlignment>(FAlignment));
}

Integer TKelCustomRichEdit::GetSelTextBuf(Char* Buffer, Integer BufSize) const {
  const String text = GetSelText();
  const Integer n = std::clamp<Integer>(static_cast<Integer>(text.size()), 0, std::max<Integer>(BufSize, 0));
  if (Buffer) std::copy_n(text.begin(), n, Buffer);
  return Buffer ? n : 0;
}

TPoint TKelCustomRichEdit::GetCaretPos() {
  int32_t s, e;
  GetSelection(s, e);
  const Integer line = LineFromChar(e);
  return TPoint{e - LineIndex(line), line};
}

Integer TKelCustomRichEdit::GetSelStart() const {
  int32_t s, e;
  GetSelection(s, e);
  return s;
}

void TKelCustomRichEdit::SetSelStart(Integer Value) { SetSelection(Value, Value, false); }

Integer TKelCustomRichEdit::GetSelLength() const {
  int32_t s, e;
  GetSelection(s, e);
  return e - s;
}

void TKelCustomRichEdit::SetSelLength(Integer Value) {
  const Integer s = GetSelStart();
  SetSelection(s, s + std::max(0, Value), true);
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

// ---- editing commands

bool TKelCustomRichEdit::GetCanUndo() const { return CanUndo(); }

void TKelCustomRichEdit::Undo() { UndoStep(); }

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
  FCopiedText = GetTextRange(s, e);
  FCopiedObjects = static_cast<Integer>(std::count(FCopiedText.begin(), FCopiedText.end(), Char(0xFFFC)));
  clip->SetAsText(FCopiedText);
  if (HGLOBAL mem = GlobalAlloc(GHND, rtf.size() + 1)) {
    std::memcpy(GlobalLock(mem), rtf.data(), rtf.size());
    GlobalUnlock(mem);
    clip->SetAsHandle(CFRtf(), mem);
  }
  clip->Close();
}

void TKelCustomRichEdit::CutToClipboard() {
  int32_t s, e;
  GetSelection(s, e);
  if (e <= s || GetReadOnly() || !AllowChange(WM_CUT, 0, 0, s, e)) return;
  CopyToClipboard();
  TUndoCause cause(this, UID_CUT);
  ReplaceAllowedSel(String());
}

bool TKelCustomRichEdit::InsertRtf(const std::string& Rtf) {
  int32_t s, e;
  GetSelection(s, e);
  if (!AllowChange(EM_REPLACESEL, 0, 0, s, e)) return false;
  QTextDocument part;
  RtfToDocument(Rtf, part);
  EditDocument();
  QTextCursor c(GetDocument());
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  c.insertFragment(QTextDocumentFragment(&part));
  SetSelection(c.position(), c.position());
  DocumentChanged();
  return true;
}

// ---- rich text through the stream messages

bool TKelCustomRichEdit::ReadRichText(const std::string& Bytes, bool Selection) {
  if (!LooksLikeRtf(Bytes)) return false;
  if (FPlainText) {
    // a plain-text control takes the text and leaves the formatting
    QTextDocument doc;
    RtfToDocument(Bytes, doc);
    QString text = doc.toPlainText();
    text.replace(QChar::ObjectReplacementCharacter, QString());
    if (Selection) ReplaceSel(text.toStdU16String());
    else SetTextValue(text.toStdU16String());
    return true;
  }
  if (Selection) {
    InsertRtf(Bytes);
  } else {
    // Content read before is shared, not read again.
    ShareDocument(CachedRtfDocument(Bytes));
    DocumentChanged();
  }
  return true;
}

std::string TKelCustomRichEdit::WriteRichText(bool Selection, bool NoObjects) {
  const QTextDocument* source = GetDocument();
  QTextDocument part;
  if (Selection || NoObjects) {
    int32_t s = 0, e = GetTextLength();
    if (Selection) GetSelection(s, e);
    QTextCursor c(const_cast<QTextDocument*>(source));
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    QTextCursor(&part).insertFragment(c.selection());
    part.setDefaultFont(source->defaultFont());
    // A selection that starts or ends inside a paragraph keeps that
    // paragraph's format (alignment, indents, spacing), as whole ones do.
    const QTextBlock first = source->findBlock(s), last = source->findBlock(e);
    if (first.isValid() && last.isValid() && part.blockCount() == last.blockNumber() - first.blockNumber() + 1) {
      QTextBlock from = first;
      for (QTextBlock to = part.begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next()) {
        // the list a block belongs to is the copy's own
        QTextBlockFormat f = from.blockFormat();
        f.setObjectIndex(to.blockFormat().objectIndex());
        QTextCursor(to).setBlockFormat(f);
      }
    }
    if (NoObjects) {
      // each embedded object becomes a space
      std::vector<int> objects;
      for (QTextBlock b = part.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
          if (it.fragment().charFormat().hasProperty(rpObjectGroup))
            for (int i = 0; i < it.fragment().length(); ++i) objects.push_back(it.fragment().position() + i);
      for (auto at = objects.rbegin(); at != objects.rend(); ++at) {
        QTextCursor c(&part);
        c.setPosition(*at);
        c.setPosition(*at + 1, QTextCursor::KeepAnchor);
        c.insertText(QStringLiteral(" "), QTextCharFormat());
      }
    }
    source = &part;
  }
  return DocumentToRtf(*source);
}

}  // namespace kelbox

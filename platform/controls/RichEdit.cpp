/*
 * Implements a rich edit control over a QTextDocument that other holders may share; it is cloned
 * or replaced before a change while they do. Messages enter at WndProc, which unpacks their
 * records and calls the typed methods. Edits call EditDocument first, then work on Cursor() and
 * hand the result to SetCursor. While a window exists, a QTextEdit shows the same document and its
 * cursor counts; otherwise FCursor does. The document's change signals feed the undo history and
 * link detection. FormatRange draws a page's worth of lines on a device and keeps raster pictures
 * in a cache.
 */
#include "platform/controls/RichEdit.h"

#include "platform/controls/RichEditInput.h"
#include "platform/controls/RichEditRecord.h"
#include "platform/controls/RichEditUndo.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <unordered_map>
#include <cmath>

#include <cstring>

#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// A document's change count: every change made through a control (which
// first makes the document its own) moves it on. Qt's revision does not
// move while undo is off.
const char* const kGeneration = "kelboxGeneration";
// A document without the property reads as 0, which Touch does not hand out, as it counts from 1.
int64_t Generation(const QTextDocument* Doc) { return Doc->property(kGeneration).toLongLong(); }
void Touch(QTextDocument* Doc) {
  // One counter serves all documents, so two changes do not get the same number even in different
  // documents.
  static int64_t next = 0;
  Doc->setProperty(kGeneration, QVariant::fromValue<qlonglong>(++next));
}

// Pictures of drawn documents. An entry holds its document weakly, so a
// freed document (or a new one at the same address) never matches; a
// changed document has a new revision.
class TRenderCache {
 public:
  // Returns the kept picture or has Render draw a new one. The reference holds until a later call
  // drops the entry or Clear runs, so use it at once.
  template <typename F>
  const QImage& Find(const std::shared_ptr<QTextDocument>& Doc, int32_t Start, const QSize& Size, double Width,
                     int DpiX, int DpiY, F Render) {
    const TKey key{Doc.get(), Start, Size.width(), Size.height(), Width, DpiX, DpiY};
    auto it = FEntries.find(key);
    // An entry whose document is gone locks to null and so differs from Doc, even if the new
    // document has the same address.
    if (it != FEntries.end() && it->second.Doc.lock() == Doc && it->second.Revision == Generation(Doc.get()))
      return it->second.Image;
    if (it != FEntries.end()) {
      // FBytes is the sum of the kept pictures' sizes, so the stale one is taken off before its
      // entry goes.
      FBytes -= static_cast<size_t>(it->second.Image.sizeInBytes());
      FEntries.erase(it);
    }
    // Checked before the new picture is added, so the total may pass 64 MiB by that one picture.
    // Over a limit, the whole cache is emptied rather than its oldest entries.
    if (FBytes > kMaxBytes || FEntries.size() >= kMaxEntries) {
      FEntries.clear();
      FBytes = 0;
    }
    // At least 1 by 1, because a QImage without pixels cannot be painted on. A new image's pixels
    // are uninitialised, hence the transparent fill, which also lets the background show through.
    TEntry e{Doc, Generation(Doc.get()), QImage(Size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied)};
    e.Image.fill(Qt::transparent);
    Render(e.Image);
    FBytes += static_cast<size_t>(e.Image.sizeInBytes());
    return FEntries.insert_or_assign(key, std::move(e)).first->second.Image;
  }

 private:
  struct TKey {
    // The address serves for lookup; the weak pointer in TEntry settles whether it is still the
    // same document.
    const void* Doc;
    int32_t Start;
    int W, H;
    double Width;
    int DpiX, DpiY;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      size_t h = std::hash<const void*>()(k.Doc);
      // The width is hashed in steps of 1/64 pixel, so 100.25 counts as 6416. Widths closer than
      // that may share a hash, but operator== still compares them exactly.
      for (long long v : {(long long)k.Start, (long long)k.W, (long long)k.H, (long long)(k.Width * 64),
                          (long long)k.DpiX, (long long)k.DpiY})
        h = h * 1000003u ^ std::hash<long long>()(v);
      return h;
    }
  };
  struct TEntry {
    std::weak_ptr<QTextDocument> Doc;
    int64_t Revision;
    QImage Image;
  };
  static constexpr size_t kMaxBytes = 64u << 20;
  static constexpr size_t kMaxEntries = 8192;

 public:
  void Clear() {
    FEntries.clear();
    FBytes = 0;
  }

 private:
  std::unordered_map<TKey, TEntry, THash> FEntries;
  size_t FBytes = 0;
};

TRenderCache& RenderCache() {
  static TRenderCache cache;
  // The kept pictures go with the application, before its fonts do.
  static const bool registered = [] {
    // A static's initialiser runs once, so the routine is added once. It captures nothing, because
    // qAddPostRoutine takes a plain function pointer.
    if (QCoreApplication::instance() != nullptr) qAddPostRoutine([] { RenderCache().Clear(); });
    return true;
  }();
  (void)registered;
  return cache;
}

}  // namespace

TCustomRichEditCtl::TCustomRichEditCtl(TComponent* AOwner)
    : TWinControl(AOwner), FDoc(std::make_shared<QTextDocument>()) {
  // The control's drawing area starts at its first pixel: no page margin.
  FDoc->setDocumentMargin(0);
  FDoc->setUndoRedoEnabled(false);
  FCursor = std::make_unique<QTextCursor>(FDoc.get());
  WatchDocument();
}

TCustomRichEditCtl::~TCustomRichEditCtl() {
  // The document may outlive the control in another holder's hands, and the handlers capture this,
  // so they are cut off first.
  QObject::disconnect(FChangeLink);
  QObject::disconnect(FChangedLink);
  FInput.reset();
  if (FEditor) {
    // Taking the document away makes the editor signal changes, and its handlers would call into a
    // control that is being destroyed.
    FEditor->blockSignals(true);
    FEditor->setDocument(nullptr);
  }
  delete FEditor.data();
}

// The control's own undo steps and link detection follow every change of
// its document. Qt's undo stays off: the control keeps its own.
void TCustomRichEditCtl::WatchDocument() {
  QObject::disconnect(FChangeLink);
  QObject::disconnect(FChangedLink);
  // The connection has no context object that would end it with the control, so the link is kept
  // and cut by hand.
  FChangeLink = QObject::connect(FDoc.get(), &QTextDocument::contentsChange,
                                 [this](int Pos, int Removed, int Added) { ContentsChange(Pos, Removed, Added); });
  FChangedLink = QObject::connect(FDoc.get(), &QTextDocument::contentsChanged, [this] { ContentsChanged(); });
}

void TCustomRichEditCtl::ContentsChange(int Pos, int Removed, int Added) {
  if (FUndo) {
    // Changes made by link detection, or by the history while it applies a step, are not recorded
    // as steps of the user.
    if (FDetecting || FUndo->Applying()) FUndo->Follow(Pos, Removed, Added);
    else FUndo->Record(Pos, Removed, Added, FUndoCause);
  }
  if (!FAutoURLDetect || FDetecting) return;
  const int end = Pos + Added;
  // A negative FDirtyFrom means that no range is pending. Otherwise the change is merged into it:
  // with 10 to 20 pending, 3 characters inserted at 5 give 5 to 23.
  if (FDirtyFrom < 0) {
    FDirtyFrom = Pos;
    FDirtyTo = end;
  } else {
    // the range found before moves with the text behind the change
    FDirtyTo = FDirtyTo > Pos ? std::max(end, FDirtyTo + Added - Removed) : std::max(FDirtyTo, end);
    FDirtyFrom = std::min(FDirtyFrom, Pos);
  }
}

// Runs after the contentsChange reports of an edit, so links are looked for once over the merged
// range, when the document can be changed again.
void TCustomRichEditCtl::ContentsChanged() {
  if (FDirtyFrom < 0 || FDetecting) return;
  const int32_t from = FDirtyFrom, to = FDirtyTo;
  // Cleared before DetectLinks, so that changes signalled from there on start with no pending
  // range.
  FDirtyFrom = FDirtyTo = -1;
  if (FAutoURLDetect) DetectLinks(from, to);
}

// Moves the control to another document and keeps the selection as far as the new text reaches.
// The order matters: the links, the editor, the history and FCursor all have to leave the old
// document before it is released.
void TCustomRichEditCtl::ReplaceDocument(std::shared_ptr<QTextDocument> Doc) {
  // Held as plain numbers, because a QTextCursor belongs to its document; SetSelection clamps them
  // to the new length.
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  std::shared_ptr<QTextDocument> old = std::move(FDoc);
  FDoc = std::move(Doc);
  FDoc->setDocumentMargin(0);
  FDoc->setUndoRedoEnabled(false);
  WatchDocument();
  FDirtyFrom = FDirtyTo = -1;
  if (FEditor) FEditor->setDocument(FDoc.get());
  ShowFoundLinks();
  // steps of another document mean nothing here
  if (FUndo) {
    // The new history starts with its own default, so the control's limit is handed over again.
    FUndo = std::make_unique<TRichUndoHistory>(FDoc.get());
    FUndo->SetLimit(FUndoLimit);
  }
  *FCursor = QTextCursor(FDoc.get());
  SetSelection(s, e);
  old.reset();  // after every cursor has left it
}

// Call this before any change and before taking a cursor: it may swap FDoc for a clone, and a
// cursor taken earlier would still edit the old document. It also moves the generation on, which
// makes kept pictures of the document stale.
QTextDocument* TCustomRichEditCtl::EditDocument() {
  if (FDoc.use_count() > 1) ReplaceDocument(std::shared_ptr<QTextDocument>(FDoc->clone()));
  Touch(FDoc.get());
  return FDoc.get();
}

void TCustomRichEditCtl::ShareDocument(std::shared_ptr<QTextDocument> Doc) {
  if (!Doc) return;
  // A shown editor changes its document as the user types.
  if (FEditor) Doc.reset(Doc->clone());
  ReplaceDocument(std::move(Doc));
  // ReplaceDocument carried the old selection over, which means nothing in a different text.
  SetSelection(0, 0);
  // The change signals report later edits only, so the text that came with the document is
  // searched here.
  if (FAutoURLDetect) DetectLinks(0, GetTextLength());
}

// Returns a copy: moving it or setting a format on it has no effect on the control's cursor until
// it goes through SetCursor.
QTextCursor TCustomRichEditCtl::Cursor() const { return FEditor ? FEditor->textCursor() : *FCursor; }

void TCustomRichEditCtl::SetCursor(const QTextCursor& C) {
  // Read before FCursor is overwritten; without an editor, Cursor() would otherwise return the new
  // one and no move would be seen.
  const QTextCursor before = Cursor();
  const bool moved = before.anchor() != C.anchor() || before.position() != C.position();
  *FCursor = C;
  if (FEditor) FEditor->setTextCursor(C);
  if (moved) SelectionChange();
}

// ---- text and selection

int32_t TCustomRichEditCtl::GetTextLength() const { return std::max(0, FDoc->characterCount() - 1); }

// Gives one character per document position, so offsets in the result match those of the
// selection. For the paragraphs "ab" and "cd", the range 1 to 4 is "b\rc". An End that is negative
// or too large means the end of the text.
String TCustomRichEditCtl::GetTextRange(int32_t Start, int32_t End) const {
  const int32_t len = GetTextLength();
  if (End < 0 || End > len) End = len;
  Start = std::clamp(Start, 0, len);
  if (End <= Start) return String();
  QString s;
  s.reserve(End - Start);
  for (int32_t i = Start; i < End; ++i) {
    const QChar c = FDoc->characterAt(i);
    if (c == QChar::ParagraphSeparator) s += QChar('\r');
    else if (c == QChar::LineSeparator) s += QChar('\v');
    else s += c;
  }
  return s.toStdU16String();
}

// Start is never above End, whichever way the selection was made; without a selection both are the
// caret.
void TCustomRichEditCtl::GetSelection(int32_t& Start, int32_t& End) const {
  const QTextCursor c = Cursor();
  Start = c.selectionStart();
  End = c.selectionEnd();
}

void TCustomRichEditCtl::SetSelection(int32_t Start, int32_t End) {
  const int32_t len = GetTextLength();
  // (0, -1) selects everything, a negative start removes the selection.
  if (Start < 0) {
    QTextCursor c = Cursor();
    c.clearSelection();
    SetCursor(c);
    return;
  }
  if (End < 0 || End > len) End = len;
  Start = std::min(Start, len);
  // The anchor goes to Start and the caret to End, so (5, 2) selects backwards with the caret at
  // 2, and GetSelection reports 2 and 5.
  QTextCursor c(FDoc.get());
  c.setPosition(Start);
  c.setPosition(End, QTextCursor::KeepAnchor);
  SetCursor(c);
}

// Moving the editor's cursor scrolls it to the caret, so the scroll positions are read before and
// put back after. ScrollCaret is the way to ask for that scrolling.
void TCustomRichEditCtl::SetSelectionInPlace(int32_t Start, int32_t End) {
  QTextEdit* edit = FEditor;
  const int h = edit ? edit->horizontalScrollBar()->value() : 0;
  const int v = edit ? edit->verticalScrollBar()->value() : 0;
  SetSelection(Start, End);
  if (!edit) return;
  edit->horizontalScrollBar()->setValue(h);
  edit->verticalScrollBar()->setValue(v);
}

void TCustomRichEditCtl::ScrollCaret() {
  if (FEditor) FEditor->ensureCursorVisible();
}

bool TCustomRichEditCtl::ReplaceSel(const String& Text) {
  int32_t from = 0, to = 0;
  GetSelection(from, to);
  // Asked before anything is touched, so a refusal leaves the text, the selection and the
  // document's sharing as they were.
  if (!AllowChange(EM_REPLACESEL, 0, 0, from, to)) return false;
  ReplaceAllowedSel(Text);
  return true;
}

void TCustomRichEditCtl::ReplaceAllowedSel(const String& Text) {
  EditDocument();
  // Taken after EditDocument, which may have moved the control to a clone.
  QTextCursor c = Cursor();
  QString s = QString::fromStdU16String(Text);
  // The pairs go first, or "\r\n" would become two breaks: "a\r\nb\rc" turns into "a\nb\nc".
  // insertText makes a new paragraph of each "\n".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  c.insertText(s);
  // the caret after the inserted text, shown
  SetCursor(c);
  ScrollCaret();
  DocumentChanged();
}

String TCustomRichEditCtl::GetText() {
  QString s = FDoc->toPlainText();
  s.replace(QChar::LineSeparator, QChar('\v'));
  // A paragraph break takes two characters here but one in GetTextLength and GetTextRange: "ab"
  // and "cd" give 6 here and 5 there. Offsets into this string therefore do not fit the selection.
  s.replace(QChar('\n'), QStringLiteral("\r\n"));
  return s.toStdU16String();
}

void TCustomRichEditCtl::SetTextValue(const String& Value) {
  // A shared document is left to its other holders.
  if (FDoc.use_count() > 1) {
    // The content is about to be dropped, so an empty document with the same default font does
    // instead of a clone.
    auto fresh = std::make_shared<QTextDocument>();
    fresh->setDefaultFont(FDoc->defaultFont());
    ReplaceDocument(std::move(fresh));
  }
  Touch(FDoc.get());
  FDoc->clear();
  QTextCursor c(FDoc.get());
  // An empty paragraph has no characters to carry a format, so the block itself holds the default
  // one; it stays in force when Value is empty.
  c.setBlockCharFormat(FDefaultFormat);
  QString s = QString::fromStdU16String(Value);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  c.insertText(s, FDefaultFormat);
  // A fresh cursor stands at position 0, so the caret goes to the start and no selection remains.
  SetCursor(QTextCursor(FDoc.get()));
  // new content: the steps of the old one go
  if (FUndo) FUndo->Clear();
  DocumentChanged();
}

void TCustomRichEditCtl::ClearText() { SetTextValue(String()); }

// ---- formats

QTextCharFormat TCustomRichEditCtl::GetSelCharFormat() const { return Cursor().charFormat(); }

void TCustomRichEditCtl::MergeSelCharFormat(const QTextCharFormat& Format) {
  EditDocument();
  QTextCursor c = Cursor();
  // Merging changes the properties set in Format and leaves the others of the selected text as
  // they are.
  c.mergeCharFormat(Format);
  // Without a selection the merged format lives in the cursor alone; handing it back lets the text
  // typed next take it.
  SetCursor(c);
  DocumentChanged();
}

void TCustomRichEditCtl::SetDefaultCharFormat(const QTextCharFormat& Format) {
  FDefaultFormat = Format;
  EditDocument();
  QFont f = FDoc->defaultFont();
  // The default font reaches text whose own format names no family or size; properties missing
  // from Format keep the font's present values.
  if (Format.hasProperty(QTextFormat::FontFamilies)) f.setFamilies(Format.fontFamilies().toStringList());
  if (Format.hasProperty(QTextFormat::FontPointSize)) f.setPointSizeF(Format.fontPointSize());
  FDoc->setDefaultFont(f);
  // With no text yet, the block and the cursor get the format too, so the first characters typed
  // have it. Existing text keeps its own formats.
  if (FDoc->isEmpty()) {
    QTextCursor c(FDoc.get());
    c.setBlockCharFormat(Format);
    c.setCharFormat(Format);
    SetCursor(c);
  }
}

QTextBlockFormat TCustomRichEditCtl::GetParaFormat() const { return Cursor().blockFormat(); }

void TCustomRichEditCtl::MergeParaFormat(const QTextBlockFormat& Format) {
  EditDocument();
  QTextCursor c = Cursor();
  c.mergeBlockFormat(Format);
  SetCursor(c);
  DocumentChanged();
}

void TCustomRichEditCtl::SetLineSpacing(int32_t Twips) {
  QTextBlockFormat f;
  // 1440 twips are 96 pixels, hence 15 twips to a pixel: 360 twips give 24 pixels. As a minimum
  // height it still lets taller lines grow. Zero and negative values mean single spacing.
  if (Twips > 0) f.setLineHeight(Twips / 15.0, QTextBlockFormat::MinimumHeight);
  else f.setLineHeight(100, QTextBlockFormat::SingleHeight);
  MergeParaFormat(f);
}

// ---- lines

void TCustomRichEditCtl::Layout(double WidthPx) {
  // the editor lays the shown document out at its own width
  if (FEditor) return;
  // An unchanged width keeps the layout (also one another holder of a
  // shared document made).
  if (FDoc->textWidth() != WidthPx) FDoc->setTextWidth(WidthPx);
  // Qt may lay a document out lazily; asking for its size forces it, and the line counts read by
  // the callers depend on that.
  FDoc->documentLayout()->documentSize();  // lays it out now
}

int32_t TCustomRichEditCtl::GetLineCount() {
  // A width of -1 lays the text out unwrapped, so that each paragraph is one line unless it holds
  // line breaks.
  Layout(FWordWrap ? std::max(1, GetWidth()) : -1);
  int32_t n = 0;
  // A block without laid-out lines still counts as one; LineFromChar and LineIndex count the same
  // way, so their numbers agree.
  for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) n += std::max(1, b.layout()->lineCount());
  return n;
}

int32_t TCustomRichEditCtl::LineFromChar(int32_t CharIndex) {
  Layout(FWordWrap ? std::max(1, GetWidth()) : -1);
  // A negative index stands for the start of the selection, or the caret if there is none.
  if (CharIndex < 0) CharIndex = Cursor().selectionStart();
  CharIndex = std::clamp(CharIndex, 0, GetTextLength());
  int32_t line = 0;
  for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
    const int32_t count = std::max(1, b.layout()->lineCount());
    if (CharIndex < b.position() + b.length() || !b.next().isValid()) {
      const QTextLine l = b.layout()->lineForTextPosition(CharIndex - b.position());
      return line + (l.isValid() ? l.lineNumber() : count - 1);
    }
    line += count;
  }
  return line;
}

int32_t TCustomRichEditCtl::LineIndex(int32_t Line) {
  Layout(FWordWrap ? std::max(1, GetWidth()) : -1);
  if (Line < 0) Line = LineFromChar(-1);
  int32_t line = 0;
  for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
    const int32_t count = std::max(1, b.layout()->lineCount());
    if (Line < line + count) {
      const QTextLine l = b.layout()->lineAt(Line - line);
      return b.position() + (l.isValid() ? l.textStart() : 0);
    }
    line += count;
  }
  return -1;
}

// Takes a character index, not a line number, and measures the line that holds it, without the
// paragraph break.
int32_t TCustomRichEditCtl::LineLength(int32_t CharIndex) {
  const int32_t line = LineFromChar(CharIndex);
  const int32_t start = LineIndex(line);
  QTextBlock b = FDoc->findBlock(start);
  const QTextLine l = b.layout()->lineForTextPosition(start - b.position());
  return l.isValid() ? l.textLength() : 0;
}

// ---- layout and drawing

void TCustomRichEditCtl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (FEditor) FEditor->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  // The horizontal scroll bar depends on the wrapping, so its policy is set again.
  ApplyLook();
}

int32_t TCustomRichEditCtl::GetHeightAtWidth(int32_t WidthPx) {
  // WidthPx counts while no editor is shown; otherwise Layout leaves the document alone, and the
  // height is that of the editor's layout.
  Layout(std::max(1, WidthPx));
  return static_cast<int32_t>(std::ceil(FDoc->documentLayout()->documentSize().height()));
}

int32_t TCustomRichEditCtl::GetContentHeight() {
  // Without wrapping, a width of 1048576 pixels keeps ordinary paragraphs on one line; -1 would
  // not do, as GetHeightAtWidth raises its width to at least 1.
  return GetHeightAtWidth(FWordWrap ? std::max(1, GetWidth()) : 1 << 20);
}

// Lays the text out at the rectangle's width, takes whole lines from cpMin while they fit its
// height, and draws them if Render is set. Returns the position after the last line taken, which
// the caller passes as the next cpMin to print page by page; the text's length means that nothing
// is left.
int32_t TCustomRichEditCtl::FormatRange(const FORMATRANGE& Range, bool Render) {
  const int32_t len = GetTextLength();
  const int32_t start = std::clamp(Range.chrg.cpMin, 0, len);
  const int32_t end = Range.chrg.cpMax < 0 ? len : std::clamp(Range.chrg.cpMax, start, len);
  // A used-up range ends the page loop here. An empty text goes on, as its single blank line still
  // has a height.
  if (start >= end && len > 0) return len;
  int dpiX = GetDeviceCaps(Range.hdc, LOGPIXELSX), dpiY = GetDeviceCaps(Range.hdc, LOGPIXELSY);
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  // 1440 twips make an inch, so 10800 twips are 720 pixels at 96 dpi and 4500 at 600 dpi. The
  // product is formed in 64 bits so that it cannot overflow an int.
  const auto toDev = [](int64_t twips, int dpi) { return static_cast<int>(twips * dpi / 1440); };
  const TRect r{toDev(Range.rc.Left, dpiX), toDev(Range.rc.Top, dpiY), toDev(Range.rc.Right, dpiX),
                toDev(Range.rc.Bottom, dpiY)};
  // The document is laid out at 96 pixels per inch and scaled up when drawn: at 600 dpi sx is
  // 6.25, and a rectangle 4500 device pixels wide gives a layout width of 720.
  const double sx = dpiX / 96.0, sy = dpiY / 96.0;
  const double width = std::max(1.0, (r.Right - r.Left) / sx);
  const double height = (r.Bottom - r.Top) / sy;

  // A shown editor keeps its own layout: format a copy.
  std::unique_ptr<QTextDocument> copy;
  QTextDocument* doc = FDoc.get();
  if (FEditor) {
    copy.reset(FDoc->clone());
    doc = copy.get();
    doc->setTextWidth(width);
  } else {
    Layout(width);
  }
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  layout->documentSize();

  // The lines from the one holding start, while they fit; at least one.
  QTextBlock b = doc->findBlock(start);
  // A top of -1 means that no line has been taken yet. From then on, top and bottom enclose the
  // taken lines in layout units.
  double top = -1, bottom = 0;
  int32_t next = start;
  bool done = false;
  for (; b.isValid() && !done; b = b.next()) {
    QTextLayout* tl = b.layout();
    const QRectF br = layout->blockBoundingRect(b);
    const int lines = tl->lineCount();
    for (int i = 0; i < lines; ++i) {
      const QTextLine line = tl->lineAt(i);
      const int32_t lineEnd = b.position() + line.textStart() + line.textLength();
      if (lineEnd < start || (lineEnd == start && line.textLength() > 0 && lineEnd < len)) continue;
      const double lt = br.top() + line.y(), lb = lt + line.height();
      if (top < 0) top = lt;
      // The 0.01 absorbs rounding, so a line that just fits is kept. While bottom is 0, no line
      // has been taken, and the first goes in even if it is taller than the page.
      if (lb - top > height + 0.01 && bottom > 0) {
        done = true;
        break;
      }
      bottom = std::max(bottom, lb);
      // A table's last line brings the table's bottom padding and border.
      if (const QTextTable* table = i == lines - 1 ? QTextCursor(b).currentTable() : nullptr;
          table != nullptr && b.position() + b.length() > table->lastPosition())
        bottom = std::max(bottom, layout->frameBoundingRect(const_cast<QTextTable*>(table)).bottom());
      // the paragraph break after the block's last line goes with it
      next = (i == lines - 1 && b.next().isValid()) ? b.position() + b.length() : lineEnd;
      // Lines are taken whole, so if cpMax falls inside one, the result may lie beyond it.
      if (next >= end) {
        done = true;
        break;
      }
    }
    if (lines == 0) next = b.position() + b.length();
  }
  if (top < 0) top = 0;
  // Moves on by at least one character while text is left, or a caller's page loop would not end.
  next = std::clamp(next, start + (len > start ? 1 : 0), len);

  if (Render && bottom > top && gdi::Rec(gdi::FindDC(Range.hdc))) {
    // A recording context keeps the text as text records, which a later
    // device draws as its own text, not as the pixels of this one.
    WriteLaidOutText(Range.hdc, *doc, *layout, top, bottom, TPoint{r.Left, r.Top}, sx, sy);
  } else if (Render && bottom > top) {
    gdi::DC* dc = gdi::FindDC(Range.hdc);
    TPoint org[1] = {TPoint{r.Left, r.Top}};
    // The rectangle is in logical units, while the painting below works in device pixels, so its
    // corner is converted.
    LPtoDP(Range.hdc, org, 1);
    // The height is that of the lines taken, not of the rectangle, rounded up so that the last
    // pixel row is not cut off.
    const QRect box(org[0].X, org[0].Y, r.Right - r.Left, static_cast<int>(std::ceil((bottom - top) * sy)));
    const auto paint = [&](QPainter* p, const QPoint& at) {
      p->translate(at.x(), at.y());
      p->scale(sx, sy);
      // Applied after the scaling, because top is in layout units: with top 300 and a scale of 2,
      // a line at 310 lands 20 pixels below the box's edge.
      p->translate(0, -top);
      QAbstractTextDocumentLayout::PaintContext ctx;
      // The layout also draws lines that only touch the clip: those of the
      // neighbouring pages. The box hides them, but a PDF would still hold
      // their text twice, so keep them out.
      ctx.clip = QRectF(0, top + 0.01, width, std::max(0.0, bottom - top - 0.02));
      ctx.palette.setColor(QPalette::Text, Qt::black);
      // Found links are painted as selections over the text, so their look needs no change to the
      // document's formats.
      for (const TFoundLinkLook& l : FoundLinkLooks(*doc)) ctx.selections.push_back({l.Cursor, l.Format});
      layout->draw(p, ctx);
    };
    // Without a painter nothing is drawn, but the position for the next page is still returned.
    if (QPainter* p = dc ? gdi::Painter(dc, &box) : nullptr) {
      p->save();
      p->setClipRect(box, Qt::IntersectClip);
      // A clone is a new document on each call, so its picture would not be found again; it is
      // painted directly.
      if (dc->Raster() && !copy) {
        // On raster devices the drawn text is kept: a repaint of the same
        // content, range and size only copies its pixels.
        const QImage& img = RenderCache().Find(FDoc, start, box.size(), width, dpiX, dpiY, [&](QImage& target) {
          QPainter ip(&target);
          paint(&ip, QPoint(0, 0));
        });
        // The picture was painted from its own origin, so it is placed at the box's corner here.
        p->drawImage(box.topLeft(), img);
      } else {
        paint(p, QPoint(org[0].X, org[0].Y));
      }
      p->restore();
    }
  }
  return next;
}

// ---- messages

void TCustomRichEditCtl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case EM_EXGETSEL:
      if (auto* cr = reinterpret_cast<CHARRANGE*>(Message.LParam)) GetSelection(cr->cpMin, cr->cpMax);
      return;
    case EM_EXSETSEL:
      if (auto* cr = reinterpret_cast<const CHARRANGE*>(Message.LParam)) SetSelectionInPlace(cr->cpMin, cr->cpMax);
      // The end after clamping, not the one asked for: (0, -1) in a text of 12 characters gives
      // 12.
      Message.Result = Cursor().selectionEnd();
      return;
    case EM_SCROLLCARET_RICH:
    case EM_SCROLLCARET:
      ScrollCaret();
      Message.Result = 0;
      return;
    case EM_GETTEXTRANGE: {
      auto* tr = reinterpret_cast<TEXTRANGEW*>(Message.LParam);
      Message.Result = 0;
      if (!tr || !tr->lpstrText) return;
      const String s = GetTextRange(tr->chrg.cpMin, tr->chrg.cpMax);
      // The message gives no buffer size: the caller's buffer has to hold the range's characters
      // and the closing NUL.
      std::copy(s.begin(), s.end(), tr->lpstrText);
      tr->lpstrText[s.size()] = 0;
      Message.Result = static_cast<LRESULT>(s.size());
      return;
    }
    case EM_GETTEXTLENGTHEX: Message.Result = GetTextLength(); return;
    case EM_FORMATRANGE:
      // A zero wParam measures: it returns the same position without drawing.
      Message.Result =
          Message.LParam ? FormatRange(*reinterpret_cast<const FORMATRANGE*>(Message.LParam), Message.WParam != 0) : 0;
      return;
    case EM_EXLINEFROMCHAR: Message.Result = LineFromChar(static_cast<int32_t>(Message.LParam)); return;
    case EM_LINEINDEX: Message.Result = LineIndex(static_cast<int32_t>(Message.WParam)); return;
    case EM_LINELENGTH: Message.Result = LineLength(static_cast<int32_t>(Message.WParam)); return;
    case EM_GETLINECOUNT: Message.Result = GetLineCount(); return;
    case EM_GETCHARFORMAT:
    case EM_SETCHARFORMAT: Message.Result = CharFormatMessage(Message); return;
    case EM_STREAMIN:
    case EM_STREAMOUT: {
      auto* es = reinterpret_cast<EDITSTREAM*>(Message.LParam);
      Message.Result = 0;
      if (es == nullptr) return;
      Message.Result = Message.Msg == EM_STREAMIN ? StreamIn(Message.WParam, *es) : StreamOut(Message.WParam, *es);
      return;
    }
    case EM_FINDWORDBREAK: Message.Result = FindWordBreak(Message.WParam, static_cast<int32_t>(Message.LParam)); return;
    case EM_POSFROMCHAR:
      // the point form: wParam the point to fill, lParam the character
      if (auto* pt = reinterpret_cast<TPoint*>(Message.WParam)) *pt = PosFromChar(static_cast<int32_t>(Message.LParam));
      Message.Result = 0;
      return;
    case EM_SETPARAFORMAT: {
      const auto* pf = reinterpret_cast<const PARAFORMAT2*>(Message.LParam);
      Message.Result = pf ? SetParaFormat2(*pf) : 0;
      return;
    }
    case EM_GETPARAFORMAT:
      Message.Result = 0;
      if (auto* pf = reinterpret_cast<PARAFORMAT2*>(Message.LParam)) Message.Result = GetParaFormat2(*pf);
      return;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const Char*>(Message.LParam);
      Message.Result = ReplaceSel(text ? String(text) : String()) ? 1 : 0;
      return;
    }
    case EM_CANUNDO: Message.Result = CanUndo(); return;
    case EM_UNDO:
    case WM_UNDO: Message.Result = UndoStep(); return;
    case EM_CANREDO: Message.Result = CanRedo(); return;
    case EM_REDO: Message.Result = RedoStep(); return;
    case EM_GETUNDONAME: Message.Result = GetUndoName(); return;
    case EM_GETREDONAME: Message.Result = GetRedoName(); return;
    case EM_EMPTYUNDOBUFFER: EmptyUndoBuffer(); return;
    case EM_SETUNDOLIMIT: Message.Result = SetUndoLimit(static_cast<int32_t>(Message.WParam)); return;
    case EM_STOPGROUPTYPING: StopGroupTyping(); return;
    case EM_AUTOURLDETECT:
      SetAutoURLDetect(Message.WParam != 0);
      Message.Result = 0;
      return;
    case EM_GETAUTOURLDETECT: Message.Result = FAutoURLDetect; return;
    case EM_SETOPTIONS:
      SetOptions(Message.WParam, Message.LParam);
      Message.Result = FOptions;
      return;
    case EM_GETOPTIONS: Message.Result = FOptions; return;
    case EM_SELECTIONTYPE: Message.Result = GetSelectionType(); return;
    case EM_SETLANGOPTIONS:
      SetLangOptions(Message.LParam);
      Message.Result = 1;
      return;
    case EM_GETLANGOPTIONS: Message.Result = FLangOptions; return;
    case EM_SETREADONLY:
      // OR with the bit sets it, and AND with its complement clears it; both leave the other
      // options as they are.
      SetOptions(Message.WParam ? ECOOP_OR : ECOOP_AND, Message.WParam ? ECO_READONLY : ~LPARAM(ECO_READONLY));
      Message.Result = 1;
      return;
    case EM_EXLIMITTEXT: SetTextLimit(static_cast<int32_t>(Message.LParam)); return;
    case EM_LIMITTEXT: SetTextLimit(static_cast<int32_t>(Message.WParam)); return;
    case EM_GETLIMITTEXT: Message.Result = FTextLimit; return;
    case EM_HIDESELECTION: SetHideSelection(Message.WParam != 0); return;
    default: break;
  }
  // Reached by the messages not handled above; the cases that return do not get to the base class.
  TWinControl::WndProc(Message);
}

// The four sizes of the character-format record: the wide and single-byte
// forms, each with and without the second version's members.
LRESULT TCustomRichEditCtl::CharFormatMessage(TMessage& Message) {
  if (Message.LParam == 0) return 0;
  // The record's size is its first member in all four forms, so it can be read before the form is
  // known. A size that fits none of them is refused with 0.
  const UINT size = *reinterpret_cast<const UINT*>(Message.LParam);
  const bool wide = size == sizeof(CHARFORMAT2W) || size == kCharFormatWSize;
  const bool narrow = size == sizeof(CHARFORMAT2A) || size == kCharFormatASize;
  if (!wide && !narrow) return 0;
  // The first-version records stop after the face name: their callers
  // neither give nor get the later members.
  const bool second = size == sizeof(CHARFORMAT2W) || size == sizeof(CHARFORMAT2A);
  constexpr DWORD kFirstVersion = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  CHARFORMAT2W cf;
  if (Message.Msg == EM_SETCHARFORMAT) {
    if (wide) {
      // The first-version record is the beginning of the second, so copying its size is enough,
      // and the later members of cf are left alone.
      std::memcpy(&cf, reinterpret_cast<const void*>(Message.LParam), size);
    } else {
      CHARFORMAT2A a;
      std::memcpy(&a, reinterpret_cast<const void*>(Message.LParam), size);
      // Copied member by member, because the face name is half as long in bytes here and what
      // follows it lies at other offsets.
      cf.dwMask = a.dwMask;
      cf.dwEffects = a.dwEffects;
      cf.yHeight = a.yHeight;
      cf.yOffset = a.yOffset;
      cf.crTextColor = a.crTextColor;
      cf.bCharSet = a.bCharSet;
      cf.bPitchAndFamily = a.bPitchAndFamily;
      const String face =
          AnsiToString(std::string(a.szFaceName, std::find(a.szFaceName, a.szFaceName + LF_FACESIZE, '\0')));
      std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE), cf.szFaceName);
      cf.wWeight = a.wWeight;
      cf.crBackColor = a.crBackColor;
      cf.bUnderlineType = a.bUnderlineType;
      cf.bRevAuthor = a.bRevAuthor;
    }
    cf.cbSize = sizeof(CHARFORMAT2W);
    // A first-version caller has not filled the later members, so their mask bits are dropped
    // before SetCharFormat can act on them.
    if (!second) cf.dwMask &= kFirstVersion;
    return SetCharFormat(Message.WParam, cf) ? 1 : 0;
  }
  // Any scope other than the default one is read as the selection.
  const DWORD mask = GetCharFormat(Message.WParam == SCF_DEFAULT ? SCF_DEFAULT : SCF_SELECTION, cf);
  cf.dwMask = second ? mask : mask & kFirstVersion;
  if (wide) {
    cf.cbSize = size;
    // Copies as many bytes as the caller declared; a whole second-version record would run past
    // the end of a first-version one.
    std::memcpy(reinterpret_cast<void*>(Message.LParam), &cf, size);
  } else {
    CHARFORMAT2A a;
    a.cbSize = size;
    a.dwMask = cf.dwMask;
    a.dwEffects = cf.dwEffects;
    a.yHeight = cf.yHeight;
    a.yOffset = cf.yOffset;
    a.crTextColor = cf.crTextColor;
    a.bCharSet = cf.bCharSet;
    a.bPitchAndFamily = cf.bPitchAndFamily;
    // A face of 32 characters fills the field and has no NUL.
    const std::string face =
        StringToAnsi(String(cf.szFaceName, std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0')));
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE), a.szFaceName);
    a.wWeight = cf.wWeight;
    a.crBackColor = cf.crBackColor;
    a.bUnderlineType = cf.bUnderlineType;
    a.bRevAuthor = cf.bRevAuthor;
    std::memcpy(reinterpret_cast<void*>(Message.LParam), &a, size);
  }
  return cf.dwMask;
}

// ---- the window: a QTextEdit over the same document

void TCustomRichEditCtl::CreateWnd() {
  TWinControl::CreateWnd();
  QWidget* host = GetWindowWidget(FHandle);
  if (!host) return;
  EditDocument();  // the editor changes it: no other holder may see that
  auto* edit = new TRichTextEdit(host);
  edit->SetLeftMargin((FOptions & ECO_SELECTIONBAR) ? kSelectionBarWidth : 0);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setDocument(FDoc.get());
  // Set after the document, which gives the editor a new cursor at its start; this brings back the
  // selection held while there was no window.
  edit->setTextCursor(*FCursor);
  edit->setLineWrapMode(FWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  // Set before the signals are connected, since their handlers go through FEditor.
  FEditor = edit;
  ShowFoundLinks();
  // The editor is the context object, so this connection ends when the editor is deleted.
  QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [this] {
    if (FEditor) *FCursor = FEditor->textCursor();
    SelectionChange();
  });
  QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { DocumentChanged(); });
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [this](const QPoint& at) {
    if (!FEditor) return;
    const QPoint screen = FEditor->viewport()->mapToGlobal(at);
    ContextPopup(TPoint{screen.x(), screen.y()});
  });
  // The history lives as long as the window: DestroyWnd drops it, and a new window starts with no
  // steps.
  FUndo = std::make_unique<TRichUndoHistory>(FDoc.get());
  FUndo->SetLimit(FUndoLimit);
  FInput = std::make_unique<TRichEditInput>(this);
  edit->installEventFilter(FInput.get());
  // A scroll area gets its mouse events at the viewport and its keys at the editor itself, so both
  // are filtered.
  edit->viewport()->installEventFilter(FInput.get());
  // a scroll bar shown with nothing to scroll is disabled
  for (QScrollBar* bar : {edit->verticalScrollBar(), edit->horizontalScrollBar()})
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int Min, int Max) { bar->setEnabled(Max > Min); });
  ApplyLook();
  PlaceEditor();
  // the window's focus is the editor's, as the user types into it
  host->setFocusProxy(edit);
  edit->show();
}

void TCustomRichEditCtl::DestroyWnd() {
  // The editor's cursor is copied back before the document is taken away, so the selection is
  // still there for the next window.
  if (FEditor) {
    *FCursor = FEditor->textCursor();
    // The editor's own empty document, which it takes now, is no news of
    // the control's selection.
    FEditor->blockSignals(true);
    FEditor->setDocument(nullptr);
    delete FEditor.data();
  }
  FInput.reset();
  FUndo.reset();
  TWinControl::DestroyWnd();
}

// ---- the text limit and the editor's look

void TCustomRichEditCtl::SetTextLimit(int32_t Value) { FTextLimit = Value > 0 ? Value : 65536; }

// How many characters may replace Start to End: with a limit of 100, a text of 95 and 10 of them
// selected, 15 fit. A text already over the limit gives 0 rather than a negative number.
int32_t TCustomRichEditCtl::Room(int32_t Start, int32_t End) const {
  return std::max(0, FTextLimit - (GetTextLength() - std::max(0, End - Start)));
}

// Takes the excess off the end of what was just inserted, not off the end of the text. With a
// limit of 10, 5 characters put at 2 into a text of 8 make 13, so positions 4 to 7 go and the old
// text behind them stays. Returns whether anything was cut.
bool TCustomRichEditCtl::CutToLimit(int32_t InsertedEnd) {
  const int32_t excess = GetTextLength() - FTextLimit;
  if (excess <= 0) return false;
  QTextCursor c(EditDocument());
  c.setPosition(std::max(0, InsertedEnd - excess));
  c.setPosition(std::min(InsertedEnd, GetTextLength()), QTextCursor::KeepAnchor);
  c.removeSelectedText();
  SetCursor(c);
  DocumentChanged();
  return true;
}

void TCustomRichEditCtl::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  ApplyLook();
}

void TCustomRichEditCtl::SetScrollBarStyle(bool Vertical, bool Horizontal, bool DisableNoScroll) {
  FVScroll = Vertical;
  FHScroll = Horizontal;
  FDisableNoScroll = DisableNoScroll;
  ApplyLook();
}

// Derives the editor's look from the control's fields. The setters store their value and call
// this; without an editor it does nothing, and CreateWnd calls it once there is one.
void TCustomRichEditCtl::ApplyLook() {
  QTextEdit* edit = FEditor;
  if (!edit) return;
  edit->setReadOnly(GetReadOnly());
  // A hidden selection: no highlight and the text's own colours while the
  // editor has no focus.
  QPalette pal = edit->palette();
  pal.setBrush(QPalette::Inactive, QPalette::Highlight,
               FHideSelection ? QBrush(Qt::transparent) : pal.brush(QPalette::Active, QPalette::Highlight));
  pal.setBrush(QPalette::Inactive, QPalette::HighlightedText,
               FHideSelection ? QBrush() : pal.brush(QPalette::Active, QPalette::HighlightedText));
  edit->setPalette(pal);
  const Qt::ScrollBarPolicy shown = FDisableNoScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
  edit->setVerticalScrollBarPolicy(FVScroll ? shown : Qt::ScrollBarAlwaysOff);
  // Wrapped text fits the width, so the horizontal bar is off then, even if one was asked for.
  edit->setHorizontalScrollBarPolicy(FHScroll && !FWordWrap ? shown : Qt::ScrollBarAlwaysOff);
  // The rangeChanged handler reports changes only, so the bars' present ranges are looked at here.
  for (QScrollBar* bar : {edit->verticalScrollBar(), edit->horizontalScrollBar()})
    bar->setEnabled(bar->maximum() > bar->minimum());
}

void TCustomRichEditCtl::PlaceEditor() {
  if (!FEditor || !FHandle) return;
  TRect r;
  ::kelbox::GetClientRect(FHandle, &r);
  FEditor->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TCustomRichEditCtl::WMGetDlgCode(TWMGetDlgCode& Message) {
  LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
  // Asks the dialog to leave keys such as Enter to the control instead of using them for its
  // default button; DLGC_WANTTAB does the same for Tab.
  if (FWantReturns) code |= DLGC_WANTALLKEYS;
  if (FWantTabs) code |= DLGC_WANTTAB;
  Message.SetResult(code);
}

void TCustomRichEditCtl::WMSize(TWMSize& Message) {
  TWinControl::WMSize(Message);
  PlaceEditor();
}

}  // namespace kelbox

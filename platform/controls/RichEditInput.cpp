/*
 * Stands between the user's input and the rich text editor, and also looks after the link marks,
 * protection tests and option bits that this work relies on. An event reaches the filter first,
 * which works out the range of text it would change, asks the control if that range is protected,
 * and then either swallows it, lets it pass, or sends it on itself under a named undo cause. Text
 * that can arrive in bulk is cut to the limit after the editor has taken it. Found links live in
 * the document as character properties only; their blue look is laid over the editor separately
 * and must be laid again after the marks change.
 */
#include "platform/controls/RichEditInput.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/RichEdit.h"
#include "platform/controls/RichEditUndo.h"
#include "platform/windows/Input.h"

namespace kelbox {

namespace {

// The format of character Pos; an empty format for a paragraph break or a
// position outside the text.
QTextCharFormat FormatOfChar(const QTextDocument* Doc, int Pos) {
  const QTextBlock b = Doc->findBlock(Pos);
  // A block's length counts its paragraph break, so the last position of the block is the break
  // itself. A paragraph "abc" at 10 has length 4: characters 10 to 12 have a format, 13 is the
  // break and gets the empty one.
  if (!b.isValid() || Pos < b.position() || Pos >= b.position() + b.length() - 1) return QTextCharFormat();
  for (auto it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (Pos >= f.position() && Pos < f.position() + f.length()) return f.charFormat();
  }
  return QTextCharFormat();
}

bool ProtectedChar(const QTextDocument* Doc, int Pos) { return FormatOfChar(Doc, Pos).boolProperty(rcpProtected); }

// A scheme the control knows, or www., up to the next blank or bracket.
const QRegularExpression& UrlPattern() {
  static const QRegularExpression re(
      QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp|file|gopher|news|nntp|telnet|wais|prospero|mailto):)"
                     R"([^\s<>"]+|www\.[^\s<>"]+))"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Punctuation that ends a sentence rather than the URL.
bool TrailingPunctuation(QChar C) { return QStringLiteral(".,;:!?)]}'\"").contains(C); }

struct TLinkMark {
  int Start, End;  // [Start, End)
  QString Url;     // empty: take the mark away
};

// Takes the marks off the text of each range, one range a fragment.
void UnmarkLinks(QTextDocument* Doc, const std::vector<TLinkMark>& Ranges) {
  for (const TLinkMark& m : Ranges) {
    QTextCursor c(Doc);
    c.setPosition(m.Start);
    c.setPosition(m.End, QTextCursor::KeepAnchor);
    // The whole format is replaced, because merging can add or change properties but not take them
    // away. It is read at the first character and given to the full range, so a range that spanned
    // two fragments would lose the second one's font and protection.
    c.setCharFormat(WithoutFoundLink(FormatOfChar(Doc, m.Start)));
  }
}

}  // namespace

// Only the anchor and the mark go; font, colour and protection stay in the returned copy.
QTextCharFormat WithoutFoundLink(QTextCharFormat F) {
  F.clearProperty(QTextFormat::IsAnchor);
  F.clearProperty(QTextFormat::AnchorHref);
  F.clearProperty(rcpAutoLink);
  return F;
}

QTextCharFormat WithFoundLinkLook(QTextCharFormat Format) {
  Format.setForeground(QBrush(QColor(0, 0, 255)));
  Format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  return Format;
}

std::vector<TFoundLinkLook> FoundLinkLooks(const QTextDocument& Doc) {
  std::vector<TFoundLinkLook> looks;
  // An otherwise empty format: as an overlay it brings the colour and underline and leaves the
  // text's own font showing.
  const QTextCharFormat look = WithFoundLinkLook(QTextCharFormat());
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().boolProperty(rcpAutoLink)) {
        // QTextCursor takes a non-const document, hence the cast; the cursors here only select and
        // change nothing.
        QTextCursor c(const_cast<QTextDocument*>(&Doc));
        c.setPosition(it.fragment().position());
        c.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
        looks.push_back({c, look});
      }
  return looks;
}

void TCustomRichEditCtl::ShowFoundLinks() {
  if (!FEditor) return;
  QList<QTextEdit::ExtraSelection> shown;
  for (const TFoundLinkLook& l : FoundLinkLooks(*FDoc)) shown.push_back({l.Cursor, l.Format});
  // This call replaces the editor's whole list of extra selections, so passing an empty list is
  // what removes the look after the last link has gone.
  FEditor->setExtraSelections(shown);
}

// ---- protection

bool TCustomRichEditCtl::IsProtected(int32_t Start, int32_t End) const {
  const int32_t len = GetTextLength();
  Start = std::clamp(Start, 0, len);
  End = std::clamp(End, Start, len);
  // An empty range is an insertion point, and it is protected only inside protected text, not at
  // its edge. With characters 5 to 7 protected, 6 and 7 are protected points while 5 and 8 are
  // not, so text can be typed directly before or after them.
  if (Start == End) return Start > 0 && ProtectedChar(FDoc.get(), Start - 1) && ProtectedChar(FDoc.get(), Start);
  // One protected fragment that overlaps the range is enough. Fragments hold no paragraph breaks,
  // so a break by itself never counts as protected.
  for (QTextBlock b = FDoc->findBlock(Start); b.isValid() && b.position() < End; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.position() < End && f.position() + f.length() > Start && f.charFormat().boolProperty(rcpProtected))
        return true;
    }
  return false;
}

bool TCustomRichEditCtl::AllowChange(UINT Msg, WPARAM WParam, LPARAM LParam, int32_t Start, int32_t End) {
  // The control is asked only when the range is protected; ProtectChange is not called for free
  // text.
  return !IsProtected(Start, End) || ProtectChange(Msg, WParam, LParam, Start, End);
}

// ---- links

void TCustomRichEditCtl::SetAutoURLDetect(bool Value) {
  if (FAutoURLDetect == Value) return;
  FAutoURLDetect = Value;
  if (Value) DetectLinks(0, GetTextLength());
  else ClearLinks();
}

// Brings the marks of the paragraphs touched by From to To into line with the URLs found in them.
// Whole paragraphs are read, since an edit in the middle of a URL changes the address from its
// first character on. The changes are gathered first and applied after the walk, because
// formatting text splits and joins the fragments being iterated.
void TCustomRichEditCtl::DetectLinks(int32_t From, int32_t To) {
  const int32_t len = GetTextLength();
  From = std::clamp(From, 0, len);
  To = std::clamp(To, From, len);
  std::vector<TLinkMark> work;
  const QTextBlock last = FDoc->findBlock(To);
  for (QTextBlock b = FDoc->findBlock(From); b.isValid(); b = b.next()) {
    const QString text = b.text();
    std::vector<TLinkMark> found;
    for (auto it = UrlPattern().globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      int s = static_cast<int>(m.capturedStart()), e = static_cast<int>(m.capturedEnd());
      while (e > s && TrailingPunctuation(text[e - 1])) --e;
      const QString url = text.mid(s, e - s);
      // a scheme or www. alone is no address yet
      if (url.endsWith(QLatin1Char(':')) || url.compare(QLatin1String("www."), Qt::CaseInsensitive) == 0) continue;
      found.push_back({b.position() + s, b.position() + e, url});
    }
    // text that is already a link of the content's own stays as it is
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isAnchor() || f.charFormat().boolProperty(rcpAutoLink)) continue;
      // Both ranges are half-open, so a URL that only touches the content's own link at an end
      // survives, while one that shares a single character with it is dropped whole.
      std::erase_if(found,
                    [&](const TLinkMark& m) { return m.Start < f.position() + f.length() && m.End > f.position(); });
    }
    // A URL that is partly bold consists of several fragments; each is good by itself if it lies
    // within the URL and carries that URL's address.
    const auto inside = [&](const QTextFragment& f) {
      for (const TLinkMark& m : found)
        if (f.position() >= m.Start && f.position() + f.length() <= m.End && f.charFormat().anchorHref() == m.Url)
          return true;
      return false;
    };
    // marks that no longer cover a URL of their own go
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().boolProperty(rcpAutoLink) && !inside(f))
        work.push_back({f.position(), f.position() + f.length(), QString()});
    }
    // URLs not wholly marked yet are marked
    for (const TLinkMark& m : found) {
      bool marked = true;
      for (auto it = b.begin(); !it.atEnd() && marked; ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() + f.length() <= m.Start || f.position() >= m.End) continue;
        // A fragment reaching beyond the URL also counts as not marked, so the URL is put on the
        // list again with its exact bounds.
        marked = f.charFormat().boolProperty(rcpAutoLink) && f.charFormat().anchorHref() == m.Url &&
                 f.position() >= m.Start && f.position() + f.length() <= m.End;
      }
      if (!marked) work.push_back(m);
    }
    if (b == last) break;
  }
  if (work.empty()) {
    // Even with no mark to change the overlay is rebuilt from the document as it now stands.
    ShowFoundLinks();
    return;
  }
  // The old value is put back at the end rather than false, so a call made while the flag is
  // already up leaves it up.
  const bool wasDetecting = FDetecting;
  FDetecting = true;
  QTextDocument* doc = EditDocument();
  // Marks that go first, then the new ones. A found link is marked, not
  // restyled: its look (blue, underlined) is drawn over the text and never
  // becomes part of the content.
  std::vector<TLinkMark> gone;
  // A stale mark can cover the same text as a new URL, as when the address has changed. Removed
  // last, it would take the new mark with it. Positions stay valid throughout, since formatting
  // moves no text.
  std::copy_if(work.begin(), work.end(), std::back_inserter(gone), [](const TLinkMark& m) { return m.Url.isEmpty(); });
  UnmarkLinks(doc, gone);
  for (const TLinkMark& m : work) {
    if (m.Url.isEmpty()) continue;
    QTextCursor c(doc);
    c.setPosition(m.Start);
    c.setPosition(m.End, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(m.Url);
    f.setProperty(rcpAutoLink, true);
    // Merged, not set: a URL may span fragments of different fonts or protection, and each keeps
    // its own.
    c.mergeCharFormat(f);
  }
  FDetecting = wasDetecting;
  ShowFoundLinks();
}

void TCustomRichEditCtl::ClearLinks() {
  // Gathered before anything is changed, as in DetectLinks. Anchors without the rcpAutoLink
  // property belong to the content and are not collected.
  std::vector<TLinkMark> work;
  for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().boolProperty(rcpAutoLink))
        work.push_back({it.fragment().position(), it.fragment().position() + it.fragment().length(), QString()});
  if (work.empty()) {
    ShowFoundLinks();
    return;
  }
  const bool wasDetecting = FDetecting;
  FDetecting = true;
  UnmarkLinks(EditDocument(), work);
  FDetecting = wasDetecting;
  ShowFoundLinks();
  DocumentChanged();
}

bool TCustomRichEditCtl::LinkAt(const QPoint& ViewportPos, CHARRANGE& Range, String& URL) const {
  if (!FEditor) return false;
  // The layout works in document coordinates, so the scrolled distance is added to the viewport
  // point.
  const QPoint at =
      ViewportPos + QPoint(FEditor->horizontalScrollBar()->value(), FEditor->verticalScrollBar()->value());
  const int hit = FDoc->documentLayout()->hitTest(at, Qt::ExactHit);
  if (hit < 0) return false;
  // the position is the caret's nearest the point: the character under
  // the point lies before it when the point is left of that caret
  QTextCursor c(FDoc.get());
  c.setPosition(hit);
  // With the caret position 5 as the hit, a point left of that caret lies on character 4, and a
  // point right of it on character 5.
  const int ch = ViewportPos.x() < FEditor->cursorRect(c).x() ? hit - 1 : hit;
  const QTextCharFormat f = FormatOfChar(FDoc.get(), ch);
  if (ch < 0 || !f.isAnchor()) return false;
  // Compares by address, not by fragment, so a link with a bold word in the middle is reported as
  // one range. The format of a paragraph break or of a position past the end is empty, which stops
  // the search in both directions.
  const auto same = [&](int Pos) {
    const QTextCharFormat g = FormatOfChar(FDoc.get(), Pos);
    return g.isAnchor() && g.anchorHref() == f.anchorHref();
  };
  int s = ch, e = ch + 1;
  while (s > 0 && same(s - 1)) --s;
  while (same(e)) ++e;
  Range = CHARRANGE{s, e};
  // a link of the content's own (a hyperlink field) goes to its address;
  // a detected one is its text
  URL = f.boolProperty(rcpAutoLink) || f.anchorHref().isEmpty() ? GetTextRange(s, e) : f.anchorHref().toStdU16String();
  return true;
}

// ---- selection and options

LRESULT TCustomRichEditCtl::GetSelectionType() const {
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  int objects = 0, chars = 0;
  // Counts one position at a time, paragraph breaks included as characters. Two letters and one
  // object give SEL_TEXT, SEL_MULTICHAR and SEL_OBJECT together; an empty selection skips the loop
  // and stays SEL_EMPTY.
  for (int32_t i = s; i < e; ++i) {
    if (FDoc->characterAt(i) == QChar::ObjectReplacementCharacter) ++objects;
    else ++chars;
  }
  LRESULT r = SEL_EMPTY;
  if (chars > 0) r |= SEL_TEXT;
  if (chars > 1) r |= SEL_MULTICHAR;
  if (objects > 0) r |= SEL_OBJECT;
  if (objects > 1) r |= SEL_MULTIOBJECT;
  return r;
}

void TCustomRichEditCtl::SetOptions(WPARAM Operation, LPARAM Options) {
  LPARAM v = FOptions;
  switch (Operation) {
    case ECOOP_SET: v = Options; break;
    case ECOOP_OR: v |= Options; break;
    case ECOOP_AND: v &= Options; break;
    case ECOOP_XOR: v ^= Options; break;
    // An unknown operation leaves the options and the editor untouched.
    default: return;
  }
  // Bits other than these three are dropped, so they are never seen when the options are combined
  // again.
  FOptions = v & (ECO_AUTOWORDSELECTION | ECO_READONLY | ECO_SELECTIONBAR);
  // Without an editor the options are only stored. The cast requires that the control's editor is
  // a TRichTextEdit.
  if (auto* edit = static_cast<TRichTextEdit*>(FEditor.data())) {
    edit->SetLeftMargin((FOptions & ECO_SELECTIONBAR) ? kSelectionBarWidth : 0);
    edit->setReadOnly(GetReadOnly());
  }
}

void TCustomRichEditCtl::SetLangOptions(LPARAM Value) {
  const LPARAM v = Value & IMF_AUTOFONT;
  // Leaves early when the one bit kept has not changed, which spares the document a new default
  // font and the layout that follows from it.
  if (v == FLangOptions) return;
  FLangOptions = v;
  // Without automatic fonts a character the font lacks is not taken from
  // another font.
  QTextDocument* doc = EditDocument();
  QFont f = doc->defaultFont();
  f.setStyleStrategy((v & IMF_AUTOFONT) ? QFont::PreferDefault : QFont::NoFontMerging);
  doc->setDefaultFont(f);
}

// ---- the editor's input

bool TRichEditInput::Forward(QObject* Watched, QEvent* Event, LRESULT Cause) {
  TCustomRichEditCtl::TUndoCause cause(FCtl, Cause);
  // sendEvent runs the event filters again, this one included. The flag makes eventFilter let the
  // event through on that second pass; without it the event would be filtered and sent without
  // end.
  FForwarding = true;
  QCoreApplication::sendEvent(Watched, Event);
  FForwarding = false;
  return true;
}

// Returns true when the key is used up and false when the editor should handle it untouched. Keys
// that would change text are turned into a message, a range and an undo cause, checked against
// limit and protection, and then sent on by Forward.
bool TRichEditInput::Key(QObject* Watched, QKeyEvent* K) {
  QTextEdit* edit = FCtl->FEditor;
  if (!edit) return false;
  // The key is swallowed even in a read-only editor, so the editor's own undo never runs beside
  // the control's history.
  if (K->matches(QKeySequence::Undo)) {
    if (!edit->isReadOnly()) FCtl->UndoStep();
    return true;
  }
  // Ctrl+Y redoes wherever the desktop's own binding is another
  if (K->matches(QKeySequence::Redo) || (K->key() == Qt::Key_Y && K->modifiers() == Qt::ControlModifier)) {
    if (!edit->isReadOnly()) FCtl->RedoStep();
    return true;
  }
  // Tab and Enter that the control does not want are the form's.
  const bool plain = !(K->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Shift+Tab arrives as Key_Backtab, so both codes are tested; only Key_Tab without Shift moves
  // the focus forward.
  if (plain && (K->key() == Qt::Key_Tab || K->key() == Qt::Key_Backtab) &&
      (FCtl->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) == 0) {
    if (TCustomForm* form = FCtl->GetParentForm())
      form->SelectNext(FCtl, K->key() == Qt::Key_Tab && !(K->modifiers() & Qt::ShiftModifier), true);
    return true;
  }
  if (plain && (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && !FCtl->FWantReturns) {
    if (TCustomForm* form = FCtl->GetParentForm()) form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    return true;
  }
  // Nothing below can change a read-only text, so the remaining keys, such as those for moving and
  // copying, go straight to the editor.
  if (edit->isReadOnly()) return false;
  const QTextCursor c = edit->textCursor();
  int s = c.selectionStart(), e = c.selectionEnd();
  // an empty selection: the range the key deletes
  const auto reach = [&](QTextCursor::MoveOperation Op) {
    // With a selection, the deleting keys remove just that. Otherwise the range is what the caret
    // would travel over: Backspace at 7 gives 6 to 7. At the start of the text the caret cannot
    // move and the range stays empty.
    if (s != e) return;
    QTextCursor t = c;
    t.movePosition(Op, QTextCursor::KeepAnchor);
    s = t.selectionStart();
    e = t.selectionEnd();
  };
  UINT msg = WM_CHAR;
  WPARAM wp = 0;
  LRESULT name = UID_TYPING;
  if (K->matches(QKeySequence::Cut)) {
    if (s == e) return false;
    msg = WM_CUT;
    name = UID_CUT;
  } else if (K->matches(QKeySequence::Paste)) {
    msg = WM_PASTE;
    name = UID_PASTE;
  } else if (K->matches(QKeySequence::DeleteStartOfWord)) {
    reach(QTextCursor::PreviousWord);
    msg = WM_KEYDOWN;
    wp = VK_BACK;
    name = UID_DELETE;
  } else if (K->matches(QKeySequence::DeleteEndOfWord)) {
    reach(QTextCursor::NextWord);
    msg = WM_KEYDOWN;
    wp = VK_DELETE;
    name = UID_DELETE;
  } else if (K->matches(QKeySequence::DeleteEndOfLine)) {
    reach(QTextCursor::EndOfLine);
    msg = WM_KEYDOWN;
    wp = VK_DELETE;
    name = UID_DELETE;
  } else if (K->key() == Qt::Key_Backspace) {
    // Must come after the word and line variants: Ctrl+Backspace has the same key code and would
    // be taken for a single character here. The message stays WM_CHAR because Windows delivers
    // Backspace as a character, but Delete only as a key press.
    reach(QTextCursor::PreviousCharacter);
    wp = VK_BACK;
    name = UID_DELETE;
  } else if (K->key() == Qt::Key_Delete) {
    reach(QTextCursor::NextCharacter);
    msg = WM_KEYDOWN;
    wp = VK_DELETE;
    name = UID_DELETE;
  } else {
    const QString text = K->text();
    const bool enter = K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter;
    const bool tab = K->key() == Qt::Key_Tab && !edit->tabChangesFocus();
    // Arrows, function keys and the like carry no printable text and are left to the editor; Enter
    // and Tab are let in although their text is a control character.
    if (text.isEmpty() || (!enter && !tab && !text[0].isPrint())) return false;
    if (!enter && (K->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    wp = enter ? WPARAM(VK_RETURN) : WPARAM(text[0].unicode());
    if (FCtl->Room(s, e) < 1) return true;  // past the text limit: the key does nothing
  }
  const bool guarded = FCtl->IsProtected(s, e);
  if (guarded && !FCtl->ProtectChange(msg, wp, 0, s, e)) return true;  // refused: the key does nothing
  // At the end of protected text the caret's format is that of the character before it, so typing
  // would carry the protection on. The deleting keys have a non-empty range by now and normally do
  // not come here.
  if (!guarded && s == e && c.charFormat().boolProperty(rcpProtected)) {
    // text typed beside protected text is not protected itself
    QTextCharFormat f;
    f.setProperty(rcpProtected, false);
    edit->mergeCurrentCharFormat(f);
  }
  Forward(Watched, K, name);
  // A typed character was held against the limit beforehand, but the size of a paste is known only
  // once it is in the text.
  if (msg == WM_PASTE) Limit(UID_PASTE);
  return true;
}

void TRichEditInput::Limit(LRESULT Cause) {
  if (!FCtl->FEditor) return;
  // The cut is made under the same cause as the insertion it trims.
  TCustomRichEditCtl::TUndoCause cause(FCtl, Cause);
  // After an insertion the caret stands at the end of the new text, which tells CutToLimit where
  // the surplus lies.
  FCtl->CutToLimit(FCtl->FEditor->textCursor().position());
}

void TRichEditInput::GrowToWords() {
  QTextEdit* edit = FCtl->FEditor;
  QTextCursor c = edit->textCursor();
  if (!c.hasSelection()) return;
  const QString sel = c.selectedText();
  // A selection within one word stays exact to the character; it grows only after it has taken in
  // something that is not part of a word.
  const bool pastAWord =
      std::any_of(sel.begin(), sel.end(), [](QChar ch) { return !ch.isLetterOrNumber() && ch != QLatin1Char('_'); });
  if (!pastAWord) return;
  QTextCursor from(edit->document()), to(edit->document());
  // Anchor and caret are moved separately so that the direction survives. In "hello world", 2 to 7
  // grows to 0 to 11; dragged backwards from 7 to 2 it becomes anchor 11 and caret 0.
  from.setPosition(c.anchor());
  to.setPosition(c.position());
  const bool forward = c.position() > c.anchor();
  from.movePosition(forward ? QTextCursor::StartOfWord : QTextCursor::EndOfWord);
  to.movePosition(forward ? QTextCursor::EndOfWord : QTextCursor::StartOfWord);
  QTextCursor n(edit->document());
  n.setPosition(from.position());
  n.setPosition(to.position(), QTextCursor::KeepAnchor);
  // Setting the cursor only on a real change avoids needless selection signals while the mouse
  // moves.
  if (n.anchor() != c.anchor() || n.position() != c.position()) edit->setTextCursor(n);
}

bool TRichEditInput::Mouse(QObject* Watched, QEvent* Event) {
  QTextEdit* edit = FCtl->FEditor;
  auto* m = static_cast<QMouseEvent*>(Event);
  const QPoint at = m->position().toPoint();
  // Events for the editor widget itself come from its frame and margins; those on the text go to
  // the viewport and are handled further down.
  if (Watched == edit) {
    // the selection strip: the editor's own area left of the text
    if (!(FCtl->FOptions & ECO_SELECTIONBAR) || at.x() >= edit->viewport()->geometry().left() ||
        m->button() != Qt::LeftButton)
      return false;
    if (Event->type() != QEvent::MouseButtonPress && Event->type() != QEvent::MouseButtonDblClick) return false;
    // Only the height matters in the strip; x is set to 0 to find the line beside the pointer.
    const QPoint inText(0, edit->viewport()->mapFrom(edit, at).y());
    QTextCursor c = edit->cursorForPosition(inText);
    const QTextBlock b = c.block();
    int s = b.position(), e = b.position() + b.length() - 1;
    // A press narrows the range to the visual line of a wrapped paragraph; a double click keeps
    // the whole paragraph.
    if (Event->type() == QEvent::MouseButtonPress && b.layout() != nullptr) {
      const QTextLine line = b.layout()->lineForTextPosition(c.positionInBlock());
      if (line.isValid()) {
        s = b.position() + line.textStart();
        e = s + line.textLength();
        if (line.lineNumber() < b.layout()->lineCount() - 1) e = std::min(e, b.position() + b.length() - 1);
      }
    }
    // a whole paragraph takes its break with it, where there is one
    if (e == b.position() + b.length() - 1 && b.next().isValid()) ++e;
    QTextCursor sel(edit->document());
    sel.setPosition(s);
    sel.setPosition(e, QTextCursor::KeepAnchor);
    edit->setTextCursor(sel);
    return true;
  }
  // the text area
  CHARRANGE range;
  String url;
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
      // The press is only remembered, and the editor still gets it to place the caret. Whether it
      // was a click on the link is decided at the release.
      if ((m->button() == Qt::LeftButton || m->button() == Qt::RightButton) && FCtl->LinkAt(at, range, url)) {
        FCtl->FClickRange = range;
        FCtl->FClickButton = m->button() == Qt::LeftButton ? mbLeft : mbRight;
      }
      return false;
    case QEvent::MouseButtonRelease: {
      const CHARRANGE pressed = FCtl->FClickRange;
      const TMouseButton button = m->button() == Qt::LeftButton ? mbLeft : mbRight;
      // Cleared before the checks, so one press can lead to one click at most, even if this
      // release fails them.
      FCtl->FClickRange = CHARRANGE{-1, -1};
      // A click needs the same button and the same link range at press and release; dragging off
      // the link or selecting from it does not count.
      if (pressed.cpMin < 0 || (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) ||
          button != FCtl->FClickButton || !FCtl->LinkAt(at, range, url) || range.cpMin != pressed.cpMin ||
          range.cpMax != pressed.cpMax)
        return false;
      // The editor finishes its own handling of the release before the control's link event runs.
      Forward(Watched, Event, UID_UNKNOWN);
      FCtl->URLClick(url, button);
      return true;
    }
    case QEvent::MouseMove: {
      edit->viewport()->setCursor(FCtl->LinkAt(at, range, url) ? Qt::PointingHandCursor : Qt::IBeamCursor);
      if (!(FCtl->FOptions & ECO_AUTOWORDSELECTION) || !(m->buttons() & Qt::LeftButton)) return false;
      // The editor must extend the selection first, since GrowToWords works on the result.
      Forward(Watched, Event, UID_UNKNOWN);
      if (FCtl->FEditor) GrowToWords();
      return true;
    }
    default: return false;
  }
}

bool TRichEditInput::eventFilter(QObject* Watched, QEvent* Event) {
  // The editor also sends events while it is being destroyed, when it is
  // no editor any more: only the input looked at here reads it.
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: break;
    default: return false;
  }
  if (FForwarding || !FCtl->FEditor) return false;
  QTextEdit* edit = FCtl->FEditor;
  switch (Event->type()) {
    case QEvent::KeyPress: return Key(Watched, static_cast<QKeyEvent*>(Event));
    case QEvent::InputMethod: {
      auto* im = static_cast<QInputMethodEvent*>(Event);
      // While a composition is still under way there is no commit string, and the event passes to
      // the editor.
      if (im->commitString().isEmpty() || edit->isReadOnly()) return false;
      const QTextCursor c = edit->textCursor();
      if (FCtl->IsProtected(c.selectionStart(), c.selectionEnd()) &&
          !FCtl->ProtectChange(WM_IME_CHAR, im->commitString()[0].unicode(), 0, c.selectionStart(), c.selectionEnd()))
        return true;
      Forward(Watched, Event, UID_TYPING);
      // A commit can bring several characters at once, so the limit is applied afterwards, as with
      // a paste.
      Limit(UID_TYPING);
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(Event);
      if (edit->isReadOnly()) return false;
      // The text lands under the pointer, not at the caret, so that is the point to be checked.
      const int at = edit->cursorForPosition(d->position().toPoint()).position();
      const QTextCursor c = edit->textCursor();
      // a move out of this editor takes the selection away too
      const bool move = d->source() == edit || d->source() == edit->viewport();
      bool allowed = FCtl->AllowChange(WM_PASTE, 1, 0, at, at);
      // The second question is put only if the first was allowed, and both must be before the
      // editor sees the drop.
      if (allowed && move && c.hasSelection())
        allowed = FCtl->AllowChange(WM_CUT, 1, 0, c.selectionStart(), c.selectionEnd());
      if (!allowed) {
        d->ignore();
        return true;
      }
      Forward(Watched, Event, UID_DRAGDROP);
      Limit(UID_DRAGDROP);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return Mouse(Watched, Event);
    default: return false;
  }
}

}  // namespace kelbox

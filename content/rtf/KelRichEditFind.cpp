// Searching in the rich-edit control, and the common find and replace
// dialogs bound to it.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "content/rtf/KelRichEdit.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// Returns the start of the match, or -1. The range runs forward from StartPos in both directions
// of search; stBackward picks the last match in it instead of the first. A match must lie wholly
// inside the range.
Integer TKelCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) {
  if (SearchStr.empty()) return -1;
  const int64_t len = GetTextLength();
  const int64_t start = std::clamp<int64_t>(StartPos, 0, len);
  // A negative Length means the whole rest of the text going forward, but its absolute value going
  // backward. The sums are done in 64 bits, so extreme arguments cannot overflow before the end is
  // cut to the text length.
  const int64_t span = Length < 0 && !(Options & stBackward) ? len : std::abs(int64_t(Length));
  const int64_t end = std::min<int64_t>(len, start + span);
  QTextDocument::FindFlags flags;
  if (Options & stMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (Options & stWholeWord) flags |= QTextDocument::FindWholeWords;
  const QString what = QString::fromStdU16String(SearchStr);
  QTextCursor c;
  // The backward search walks forward and keeps the latest hit. Each step restarts one character
  // after the last start, so overlapping matches count: "aa" in "aaa" gives position 1, not 0.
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

// Replaces from the start of the selection to the end of the text and returns the number of
// replacements made; text before the selection is left alone.
Integer TKelCustomRichEdit::ReplaceAll(const String& SearchStr, const String& ReplaceStr, TSearchTypes Options) {
  if (SearchStr.empty()) return 0;
  // The loop moves forward by its own position and sets the selection itself, so neither option
  // may reach FindText.
  Options &= static_cast<TSearchTypes>(~(stBackward | stSetSelection));
  Integer count = 0;
  Integer pos = GetSelStart();
  const Integer replaced = static_cast<Integer>(ReplaceStr.size());
  {
    FQuiet = true;
    // The guard clears FQuiet when the inner block ends, also through an exception, so it is off
    // again before the handlers below are called.
    struct TLoud {
      bool& Quiet;
      ~TLoud() { Quiet = false; }
    } loud{FQuiet};
    for (;;) {
      const Integer at = FindText(SearchStr, pos, -1, Options);
      if (at < 0) break;
      SetSelection(at, at + static_cast<Integer>(SearchStr.size()));
      if (!ReplaceSel(ReplaceStr)) {
        // protected: left as it is, and the search goes on behind it
        pos = at + static_cast<Integer>(SearchStr.size());
        continue;
      }
      ++count;
      // Going on behind the new text keeps a replacement that holds the search text from being
      // replaced again. With "a" to "aa" in "aba", the first hit at 0 moves the position to 2, the
      // next hit is at 3, and the count ends at 2.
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

void TKelCustomRichEdit::TextNotFound(const String& FindText) {
  if (FOnTextNotFound) FOnTextNotFound(this, FindText);
}

void TKelCustomRichEdit::CloseFindDialog(TKelFindDialog* Dialog) {
  if (FOnCloseFindDialog) FOnCloseFindDialog(this, Dialog);
}

// An empty string leaves the text the dialog already shows. The replace handler is tied to
// FReplaceDialog by pointer, so that member must be set before this call.
void TKelCustomRichEdit::SetupFindDialog(TKelFindDialog* Dialog, const String& SearchStr, const String& ReplaceStr) {
  if (!SearchStr.empty()) Dialog->SetFindText(SearchStr);
  Dialog->SetOnFind([this, Dialog](TObject*) { FindEditText(Dialog, true, true); });
  Dialog->SetOnClose([this, Dialog](TObject*) { CloseFindDialog(Dialog); });
  if (Dialog == FReplaceDialog.get()) {
    if (!ReplaceStr.empty()) Dialog->SetReplaceText(ReplaceStr);
    Dialog->SetOnReplace([this, Dialog](TObject*) { ReplaceDialogReplace(Dialog); });
  }
}

TKelFindDialog* TKelCustomRichEdit::FindDialog(const String& SearchStr) {
  // The dialog is made once and reused by later calls. A new one takes over the search text of the
  // other dialog, which a SearchStr that is not empty then overrides.
  if (!FFindDialog) {
    FFindDialog = std::make_unique<TKelFindDialog>(nullptr);
    if (FReplaceDialog) FFindDialog->SetFindText(FReplaceDialog->GetFindText());
  }
  SetupFindDialog(FFindDialog.get(), SearchStr, String());
  FFindDialog->Execute();
  return FFindDialog.get();
}

TKelReplaceDialog* TKelCustomRichEdit::ReplaceDialog(const String& SearchStr, const String& ReplaceStr) {
  if (!FReplaceDialog) {
    FReplaceDialog = std::make_unique<TKelReplaceDialog>(nullptr);
    if (FFindDialog) FReplaceDialog->SetFindText(FFindDialog->GetFindText());
  }
  SetupFindDialog(FReplaceDialog.get(), SearchStr, ReplaceStr);
  FReplaceDialog->Execute();
  return FReplaceDialog.get();
}

bool TKelCustomRichEdit::FindEditText(TKelFindDialog* Dialog, bool AdjustPos, bool Events) {
  if (!Dialog) return false;
  const String what = Dialog->GetFindText();
  // Remembered before the search, so FindNext can repeat it even when this one finds nothing.
  if (!what.empty()) FLastFind = Dialog;
  TSearchTypes options = stSetSelection;
  if (Dialog->HasOption(frMatchCase)) options |= stMatchCase;
  if (Dialog->HasOption(frWholeWord)) options |= stWholeWord;
  int32_t s = 0, e = 0;
  // With 4 to 7 selected in a text of 20, down searches 13 characters from 7, and up searches the
  // range 0 to 4.
  GetSelection(s, e);
  // Down from the selection's end, up from its start: the match that is
  // selected now is never found again.
  const Integer at = Dialog->HasOption(frDown) ? FindText(what, e, GetTextLength() - e, options)
                                               : FindText(what, 0, s, options | stBackward);
  const bool found = at >= 0;
  if (found && AdjustPos) AdjustFindDialogPosition(Dialog);
  if (!found && Events) TextNotFound(what);
  return found;
}

bool TKelCustomRichEdit::GetCanFindNext() const {
  return HandleAllocated() && FLastFind != nullptr && !FLastFind->GetFindText().empty();
}

// Without a usable last dialog this returns false before any search, so TextNotFound is not
// raised.
bool TKelCustomRichEdit::FindNext() { return GetCanFindNext() && FindEditText(FLastFind, false, true); }

void TKelCustomRichEdit::ReplaceDialogReplace(TKelFindDialog* Dialog) {
  const String with = Dialog->GetReplaceText();
  // A single replace first moves to the next match in the dialog's direction, then replaces that
  // one.
  if (!Dialog->HasOption(frReplaceAll)) {
    if (FindEditText(Dialog, true, true)) ReplaceSel(with);
    return;
  }
  // An empty search text finds nothing. Each replacement is selected, so
  // the next search starts beside it, never inside it: a replacement that
  // holds the search text cannot be found again, and the loop ends.
  Integer count = 0;
  {
    FQuiet = true;
    struct TLoud {
      bool& Quiet;
      ~TLoud() { Quiet = false; }
    } loud{FQuiet};
    while (FindEditText(Dialog, false, false)) {
      // Read before ReplaceSel changes the selection; it is the start of the inserted text
      // selected below. A match at 3 replaced by four characters leaves 3 to 7 selected, so down
      // goes on from 7 and up ends at 3.
      const Integer at = GetSelStart();
      // a protected match stays selected, so the search goes on behind it
      if (!ReplaceSel(with)) continue;
      SetSelection(at, at + static_cast<Integer>(with.size()));
      ++count;
    }
  }
  if (count == 0) {
    TextNotFound(Dialog->GetFindText());
    return;
  }
  AdjustFindDialogPosition(Dialog);
  if (FOnChange) FOnChange(this);
  if (FOnSelectionChange) FOnSelectionChange(this);
}

// Moves the dialog out of the way of the selection. It stays put when its frame covers neither the
// start of the selection nor the point 20 below its end.
void TKelCustomRichEdit::AdjustFindDialogPosition(TKelFindDialog* Dialog) {
  QDialog* w = Dialog ? Dialog->GetDialogWindow() : nullptr;
  if (!w) return;
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  const TPoint top = ClientToScreen(GetCharPos(s));
  TPoint bottom = ClientToScreen(GetCharPos(e));
  bottom.Y += 20;
  const QRect r = w->frameGeometry();
  const auto inside = [&](const TPoint& p) { return r.contains(p.X, p.Y); };
  if (!inside(top) && !inside(bottom)) return;
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  int y = r.top();
  // A dialog 200 high with the selection at 500 goes to 280, which leaves a gap of 20. With the
  // selection at 150 there is no room above, so it goes to 190 if the screen is at least 350 high.
  if (r.height() + 20 >= top.Y) {
    // no room above: below the selection, when that fits on the screen
    if (top.Y + r.height() <= screenHeight) y = top.Y + 40;
  } else {
    y = top.Y - 20 - r.height();
  }
  Dialog->SetPosition(TPoint{r.left(), y});
}

// ---- words and positions

String TKelCustomRichEdit::WordAtCursor() {
  if (!HandleAllocated()) return String();
  const Integer p = GetSelStart();
  Integer start = 0;
  if (p > 0) {
    // On a delimiter the search moves left to the previous word; inside a word it goes to that
    // word's start.
    const bool delimiter = Perform(EM_FINDWORDBREAK, WB_ISDELIMITER, p) != 0;
    start = static_cast<Integer>(Perform(EM_FINDWORDBREAK, delimiter ? WB_MOVEWORDLEFT : WB_LEFT, p));
  }
  const Integer end = static_cast<Integer>(Perform(EM_FINDWORDBREAK, WB_RIGHTBREAK, p));
  while (start < end && Perform(EM_FINDWORDBREAK, WB_ISDELIMITER, start) != 0) ++start;
  return Trim(GetTextRange(start, end));
}

TPoint TKelCustomRichEdit::GetCharPos(Integer CharIndex) {
  TPoint p{0, 0};
  // The rich-edit form of this message takes the point to fill in WPARAM and the character index
  // in LPARAM.
  if (HandleAllocated()) Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), CharIndex);
  return p;
}

}  // namespace kelbox

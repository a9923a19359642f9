/*
 * Keeps undo and redo steps for a text document with the help of a second document that mirrors
 * it. The mirror lags one change behind, so the text a change replaced can still be read from it
 * before it is brought up to date. A step holds a position, the length of the text now there and
 * the content to put in its place; undoing or redoing exchanges the two and moves the step to the
 * other stack. Changes have to reach Record or Follow in the order they happen, or the positions
 * no longer fit.
 */
#include "platform/controls/RichEditUndo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "platform/controls/RichEdit.h"

namespace kelbox {

namespace {

// Qt reports ranges that may reach over the document's closing paragraph
// break, which no cursor can select.
int UndoClamp(const QTextDocument* Doc, int Pos) { return std::clamp(Pos, 0, std::max(0, Doc->characterCount() - 1)); }

QTextDocumentFragment UndoRange(QTextDocument* Doc, int From, int To) {
  QTextCursor c(Doc);
  c.setPosition(UndoClamp(Doc, From));
  c.setPosition(UndoClamp(Doc, To), QTextCursor::KeepAnchor);
  return c.selection();
}

// Covers the paragraphs holding From and To and those between, so even an empty range yields one
// format.
std::vector<QTextBlockFormat> UndoBlocks(QTextDocument* Doc, int From, int To) {
  std::vector<QTextBlockFormat> r;
  const QTextBlock last = Doc->findBlock(UndoClamp(Doc, To));
  for (QTextBlock b = Doc->findBlock(UndoClamp(Doc, From)); b.isValid(); b = b.next()) {
    r.push_back(b.blockFormat());
    if (b == last) break;
  }
  return r;
}

void PutBlocks(QTextDocument* Doc, int From, int To, const std::vector<QTextBlockFormat>& Formats) {
  // only where the paragraphs are the ones the formats came from
  if (UndoBlocks(Doc, From, To).size() != Formats.size()) return;
  QTextBlock b = Doc->findBlock(UndoClamp(Doc, From));
  for (const QTextBlockFormat& f : Formats) {
    // Formats that already match are left alone, which avoids needless edits.
    if (b.blockFormat() != f) QTextCursor(b).setBlockFormat(f);
    b = b.next();
  }
}

// A after B, as one fragment.
QTextDocumentFragment JoinedFragments(const QTextDocumentFragment& A, const QTextDocumentFragment& B) {
  QTextDocument d;
  QTextCursor c(&d);
  // A goes in first and leaves the cursor behind it, so B follows: "ab" and "c" give "abc".
  if (!A.isEmpty()) c.insertFragment(A);
  if (!B.isEmpty()) c.insertFragment(B);
  return QTextDocumentFragment(&d);
}

}  // namespace

TRichUndoHistory::TRichUndoHistory(QTextDocument* Doc) : FDoc(Doc), FCopy(Doc->clone()) {}

TRichUndoHistory::~TRichUndoHistory() = default;

// Repeats one change on the copy and returns what it replaced. Pos + Removed measures the old text
// in the copy, Pos + Added the new text in the document. The old content and formats must be read
// before the copy is edited.
QTextDocumentFragment TRichUndoHistory::Advance(int Pos, int Removed, int Added,
                                                std::vector<QTextBlockFormat>* Blocks) {
  const QTextDocumentFragment before = UndoRange(FCopy.get(), Pos, Pos + Removed);
  if (Blocks) *Blocks = UndoBlocks(FCopy.get(), Pos, Pos + Removed);
  const QTextDocumentFragment after = UndoRange(FDoc, Pos, Pos + Added);
  QTextCursor c(FCopy.get());
  c.setPosition(UndoClamp(FCopy.get(), Pos));
  c.setPosition(UndoClamp(FCopy.get(), Pos + Removed), QTextCursor::KeepAnchor);
  c.beginEditBlock();
  if (c.hasSelection()) c.removeSelectedText();
  if (!after.isEmpty()) c.insertFragment(after);
  PutBlocks(FCopy.get(), Pos, Pos + Added, UndoBlocks(FDoc, Pos, Pos + Added));
  c.endEditBlock();
  return before;
}

void TRichUndoHistory::Follow(int Pos, int Removed, int Added) {
  Advance(Pos, Removed, Added);
  if (FCopy->characterCount() != FDoc->characterCount()) {
    // The copy went astray (a structure a fragment does not carry): the
    // steps no longer fit the document, so they go.
    Clear();
  }
}

void TRichUndoHistory::Record(int Pos, int Removed, int Added, LRESULT Name) {
  const int pos = UndoClamp(FDoc, Pos);
  // The removed length is measured in the copy, which still has the old text. If its character
  // count is 6, a reported removal of 6 from 0 is clamped to 5, leaving out the closing break.
  const int removed = UndoClamp(FCopy.get(), Pos + Removed) - UndoClamp(FCopy.get(), Pos);
  const int added = UndoClamp(FDoc, Pos + Added) - pos;
  // With no steps allowed the copy still has to follow, or a later limit above zero would start
  // from stale text.
  if (FLimit <= 0) {
    Follow(Pos, Removed, Added);
    return;
  }
  // Only the newest step can grow, and only with the same name, no stop in between and no redo
  // steps waiting.
  TStep* last = FUndo.empty() || FGroupStopped || !FRedo.empty() || FUndo.back().Name != Name ? nullptr : &FUndo.back();
  // Typing on where the typing before ended: that step grows.
  const bool typedOn = last != nullptr && Name == UID_TYPING && removed == 0 && pos == last->Pos + last->Length;
  // Deleting on beside the deletion before (backward or forward): that
  // step grows and holds the new characters before or after its own.
  const bool deletedBack = last != nullptr && Name == UID_DELETE && added == 0 && last->Length == 0 && removed > 0 &&
                           pos + removed == last->Pos;
  // After a deletion at 6, removing one character at 5 is deletedBack (5 + 1 = 6), while removing
  // one at 6 is deletedOn. As removed is above zero, both cannot hold.
  const bool deletedOn =
      last != nullptr && Name == UID_DELETE && added == 0 && last->Length == 0 && removed > 0 && pos == last->Pos;
  std::vector<QTextBlockFormat> blocks;
  const QTextDocumentFragment before = Advance(Pos, Removed, Added, &blocks);
  if (FCopy->characterCount() != FDoc->characterCount()) {
    Clear();
    return;
  }
  // Redo steps fit only the text as it was before this change.
  FRedo.clear();
  FGroupStopped = Name != UID_TYPING && Name != UID_DELETE;
  if (typedOn) {
    // The step's old content stays as it is; only the typed stretch gets longer. A step at 4 of
    // length 3 takes one more character at 7, then expects the next at 8.
    last->Length += added;
    return;
  }
  if (deletedBack || deletedOn) {
    last->Other = deletedBack ? JoinedFragments(before, last->Other) : JoinedFragments(last->Other, before);
    last->OtherBlocks.clear();  // the paragraphs joined are put back as the text has them
    last->Pos = pos;
    return;
  }
  FUndo.push_back(TStep{pos, added, before, std::move(blocks), Name});
  Trim();
}

// Exchanges the newest step's content with the document's and returns the position behind what was
// put in, or -1 without a step. Undoing "abc" typed at 4 removes 4 to 7, stores "abc" with length
// 0 and returns 4; redoing it returns 7.
int TRichUndoHistory::Swap(std::deque<TStep>& From, std::deque<TStep>& To) {
  if (From.empty()) return -1;
  TStep step = std::move(From.back());
  From.pop_back();
  const QTextDocumentFragment now = UndoRange(FDoc, step.Pos, step.Pos + step.Length);
  std::vector<QTextBlockFormat> nowBlocks = UndoBlocks(FDoc, step.Pos, step.Pos + step.Length);
  QTextCursor c(FDoc);
  c.setPosition(UndoClamp(FDoc, step.Pos));
  c.setPosition(UndoClamp(FDoc, step.Pos + step.Length), QTextCursor::KeepAnchor);
  // Qt reports a grouped change when its edit block ends, so the flag must stay up until after
  // endEditBlock.
  FApplying = true;
  c.beginEditBlock();
  if (c.hasSelection()) c.removeSelectedText();
  if (!step.Other.isEmpty()) c.insertFragment(step.Other);
  const int end = c.position();
  // Empty for joined deletions, whose paragraph formats come from the fragment alone.
  if (!step.OtherBlocks.empty()) PutBlocks(FDoc, step.Pos, end, step.OtherBlocks);
  c.endEditBlock();
  FApplying = false;
  step.Length = end - step.Pos;
  step.Other = now;
  step.OtherBlocks = std::move(nowBlocks);
  To.push_back(std::move(step));
  // Typing after an undo or redo starts a step of its own.
  FGroupStopped = true;
  return end;
}

int TRichUndoHistory::Undo() { return Swap(FUndo, FRedo); }
int TRichUndoHistory::Redo() { return Swap(FRedo, FUndo); }

void TRichUndoHistory::Clear() {
  FUndo.clear();
  FRedo.clear();
  FCopy.reset(FDoc->clone());
  FGroupStopped = true;
}

void TRichUndoHistory::SetLimit(int Value) {
  FLimit = std::max(0, Value);
  Trim();
}

// The oldest steps are at the front. Dropping them there is harmless to the rest, since steps are
// applied from the back.
void TRichUndoHistory::Trim() {
  while (static_cast<int>(FUndo.size()) > FLimit) FUndo.pop_front();
  while (static_cast<int>(FRedo.size()) > FLimit) FRedo.pop_front();
}

// ---- the control's undo

bool TCustomRichEditCtl::CanUndo() const { return FUndo && FUndo->CanUndo(); }
bool TCustomRichEditCtl::CanRedo() const { return FUndo && FUndo->CanRedo(); }
LRESULT TCustomRichEditCtl::GetUndoName() const { return FUndo ? FUndo->UndoName() : UID_UNKNOWN; }
LRESULT TCustomRichEditCtl::GetRedoName() const { return FUndo ? FUndo->RedoName() : UID_UNKNOWN; }

// Position 0 is a valid result, so only a negative one means there was nothing to undo. The
// selection collapses behind the restored content before the change is announced.
bool TCustomRichEditCtl::UndoStep() {
  const int at = FUndo ? FUndo->Undo() : -1;
  if (at < 0) return false;
  SetSelection(at, at);
  DocumentChanged();
  return true;
}

bool TCustomRichEditCtl::RedoStep() {
  const int at = FUndo ? FUndo->Redo() : -1;
  if (at < 0) return false;
  SetSelection(at, at);
  DocumentChanged();
  return true;
}

void TCustomRichEditCtl::EmptyUndoBuffer() {
  if (FUndo) FUndo->Clear();
}

// The limit is stored even without a history. Negative values become 0, and the value in force is
// returned.
int32_t TCustomRichEditCtl::SetUndoLimit(int32_t Value) {
  FUndoLimit = std::max(0, Value);
  if (FUndo) FUndo->SetLimit(FUndoLimit);
  return FUndoLimit;
}

void TCustomRichEditCtl::StopGroupTyping() {
  if (FUndo) FUndo->StopGrouping();
}

}  // namespace kelbox

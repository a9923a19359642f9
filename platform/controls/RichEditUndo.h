// The rich-edit control's undo history. Qt's own undo stack can neither be
// limited nor tell why a step was made, so the control keeps its own: each
// step is a range of the document and the content that range held on the
// other side of the step, and undoing or redoing swaps the two. To know
// what a change removed, the history keeps a copy of the document as it
// was before the change and moves it along with every change.
#pragma once

#include <QTextDocumentFragment>
#include <QTextFormat>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/controls/RichEditTypes.h"

class QTextDocument;

namespace kelbox {

class TRichUndoHistory {
 public:
  // Follows Doc from its present content on; Doc outlives the history.
  explicit TRichUndoHistory(QTextDocument* Doc);
  ~TRichUndoHistory();
  TRichUndoHistory(const TRichUndoHistory&) = delete;
  TRichUndoHistory& operator=(const TRichUndoHistory&) = delete;

  // Qt reports a change of the document (contentsChange): records it as
  // a step named Name (a UID_ value). A typing step that goes on where the
  // last typing step ended joins it unless grouping was stopped. A new
  // step drops the steps that could be redone.
  void Record(int Pos, int Removed, int Added, LRESULT Name);
  // The same change without a step of its own: the copy follows it.
  void Follow(int Pos, int Removed, int Added);
  // Whether a change now comes from Undo or Redo (the caller follows it).
  bool Applying() const { return FApplying; }

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  LRESULT UndoName() const { return FUndo.empty() ? UID_UNKNOWN : FUndo.back().Name; }
  LRESULT RedoName() const { return FRedo.empty() ? UID_UNKNOWN : FRedo.back().Name; }
  // Swap the last step back (forward); answer the position after the
  // restored content, -1 when there was nothing to do.
  int Undo();
  int Redo();
  // Forgets every step and takes a new copy of the document.
  void Clear();
  // At most Value steps, the oldest dropped first; 0 keeps none.
  void SetLimit(int Value);
  int GetLimit() const { return FLimit; }
  // The next typing starts a step of its own.
  void StopGrouping() { FGroupStopped = true; }

 private:
  struct TStep {
    int Pos = 0;
    int Length = 0;               // of the range as the document holds it now
    QTextDocumentFragment Other;  // what the range holds on the step's other side
    // The formats of the paragraphs the range touches on the other side:
    // a fragment puts text back, but not always the paragraph formats.
    std::vector<QTextBlockFormat> OtherBlocks;
    LRESULT Name = 0;
  };
  // Replaces [Pos, Pos + Removed) of the copy with Added characters of the
  // document from Pos; answers what the copy held there.
  QTextDocumentFragment Advance(int Pos, int Removed, int Added, std::vector<QTextBlockFormat>* Blocks = nullptr);
  int Swap(std::deque<TStep>& From, std::deque<TStep>& To);
  void Trim();
  QTextDocument* FDoc;
  std::unique_ptr<QTextDocument> FCopy;  // the document before the change being reported
  std::deque<TStep> FUndo, FRedo;
  int FLimit = 100;
  bool FApplying = false;
  bool FGroupStopped = true;
};

}  // namespace kelbox

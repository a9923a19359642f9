// The shown editor of the rich-edit control and the filter in front of its
// input: keys, input methods and drops that would change protected text
// ask the control first, undo and redo keys use the control's history,
// clicks on links become link events, the selection strip selects lines,
// and a mouse selection grows by words when the control asks for it.
#pragma once

#include <QObject>
#include <QTextEdit>

#include "platform/controls/RichEditTypes.h"

class QKeyEvent;

namespace kelbox {

class TCustomRichEditCtl;

// A QTextEdit whose text area can keep a strip free at its left.
class TRichTextEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;
  void SetLeftMargin(int Px) { setViewportMargins(Px, 0, 0, 0); }
};

class TRichEditInput : public QObject {
 public:
  explicit TRichEditInput(TCustomRichEditCtl* Ctl) : FCtl(Ctl) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool Key(QObject* Watched, QKeyEvent* Event);
  bool Mouse(QObject* Watched, QEvent* Event);
  // Delivers the event as if it had not been filtered, with the changes
  // it makes named Cause; answers true (the original is done with).
  bool Forward(QObject* Watched, QEvent* Event, LRESULT Cause);
  // Cuts what the last insertion put past the control's text limit.
  void Limit(LRESULT Cause);
  void GrowToWords();
  TCustomRichEditCtl* FCtl;
  bool FForwarding = false;
};

}  // namespace kelbox

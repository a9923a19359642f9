// The grid's rich-text renderers: hidden rich-edit controls that load,
// measure and draw the content of rich cells, kept in two pools (painting,
// measuring) and lent out one use at a time.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "content/rtf/KelRichEdit.h"
#include "grid/interaction/MultiLineCellEditor.h"

namespace kelbox {

class TCustomKelGrid;
class TObjList;

class KELBOX_API TBaseRichEdit : public TKelRichEdit {
 public:
  // Scratch and in-place editors are never tab stops of their form; a
  // cell's text scrolls up and down only.
  explicit TBaseRichEdit(TComponent* AOwner) : TKelRichEdit(AOwner) {
    SetTabStop(false);
    SetScrollBars(ssVertical);
  }
  TCustomKelGrid* GetGrid() const { return FGrid; }
  void SetGrid(TCustomKelGrid* Value) { FGrid = Value; }
  Boolean GetInUsing() const { return FInUsing; }
  void SetInUsing(Boolean Value) { FInUsing = Value; }
  // Made for one use and freed by its user instead of going back to a pool.
  Boolean GetNew() const { return FNew; }
  void SetNew(Boolean Value) { FNew = Value; }
  Boolean GetSelfCreate() const { return FSelfCreate; }
  void SetSelfCreate(Boolean Value) { FSelfCreate = Value; }
  String ClassName() const override { return u"TBaseRichEdit"; }

 protected:
  // A renderer the grid made is its hidden child and gets no window of its
  // own: a window would lay the text out at the window's width, not at
  // the width of the cell being drawn or measured.
  void CreateHandle() override {
    if (FSelfCreate && !GetVisible()) return;
    TKelRichEdit::CreateHandle();
  }

 private:
  TCustomKelGrid* FGrid = nullptr;  // not owned
  Boolean FInUsing = false;
  Boolean FNew = false;
  Boolean FSelfCreate = false;
};

class TRichKeyFilter;
class TInplaceRichEdit;

// Something an application ties to the grid's rich-text editor (a format
// bar, say): it is given the editor when it is set and told when it is let
// go, when another adapter or none is set or when the editor goes.
class KELBOX_API IRichEditAdapter {
 public:
  virtual ~IRichEditAdapter() = default;
  virtual void Attach(TInplaceRichEdit* Editor) = 0;
  virtual void Detach() = 0;
};

// The class of the painting pool's renderers and of the in-place rich
// editor; Row and Col name the cell being edited. As the editor
// (grid/interaction/MemoEditorRich*.cpp) it opens on the rich text of the
// BLOB field the cell is bound to, else on the cell's rich text, or on its
// plain text when the cell has none, at the grid's line spacing, and
// changes the cell only when it commits: Esc leaves the cell as it was.
// Its keys, typed characters, clipboard commands, key-ups, double clicks
// and wheel turns are the memo editor's (TMultiLineCellEditor): they reach
// the editor as the window's key messages, and what survives them goes on
// to the text widget. Ctrl+B, Ctrl+I and Ctrl+U switch the selection's
// bold, italic and underline. Over a read-only cell, or one that takes no
// direct input, the control is read-only.
class KELBOX_API TInplaceRichEdit : public TBaseRichEdit, protected TMultiLineCellEditor {
 public:
  explicit TInplaceRichEdit(TComponent* AOwner);
  ~TInplaceRichEdit() override;
  Integer GetRow() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
  Integer GetCol() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Boolean GetDirectInput() const { return FDirectInput; }
  String ClassName() const override { return u"TInplaceRichEdit"; }

  // The grid's rich-text editor, made on first use and owned by it.
  static TInplaceRichEdit* Of(TCustomKelGrid& Grid);
  Boolean Visible();
  void Open(Integer Row, Integer Col);
  // The commit: the text and its formats go into the cell.
  void StoreInCell();
  // Hides and detaches; a cancelled edit is forgotten.
  void Close();
  void Cancel() { FCancelled = true; }
  Boolean GetCancelled() const { return FCancelled; }
  // The text can be changed: the cell is not read-only and MaxLength is
  // not negative.
  Boolean EditCanModify();
  // Caret to the end, nothing selected.
  void Deselect();
  // The time of the grid press that opened the editor (the second press
  // of a double click comes to the text widget as a plain press).
  void StampClick(DWORD Time);
  // The adapter held before is detached; the new one, when there is one,
  // is attached to this editor. The grid itself never sets one.
  void SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Adapter);
  const std::shared_ptr<IRichEditAdapter>& GetRichEditAdapter() const { return FRichEditAdapter; }

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

 protected:
  friend class TRichKeyFilter;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  // What the grid leaves of a turn goes on where the grid sends it, not
  // back to the grid (the editor's parent) for a second time.
  void WMMouseWheel(TWMMouseWheel& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void DocumentChanged() override;
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMClear(TMessage& Message);

  TCustomKelGrid* CellGrid() const override { return GetGrid(); }
  void CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) override;
  Boolean CellCanModify() override { return EditCanModify(); }
  Boolean CellDirectInput() const override { return FDirectInput; }
  void CellDeselect() override { Deselect(); }

 private:
  // Loads the rich text of the BLOB field the cell (Row, Col) is bound to,
  // read in the record its row shows; false when it is bound to none.
  Boolean LoadBoundBlob(TCustomKelGrid& Grid, Integer Row, Integer Col);
  // Catches the input of the present text widget (made anew with the
  // window).
  void WatchInput();
  // What the text widget does with a key the editor let through, and with
  // a typed character (MemoEditorRichKeys.cpp).
  void DefaultKeyDown(Word Key, TShiftState Shift);
  void DefaultChar(Char Key);

  Integer FRow = -1, FCol = -1;
  Boolean FCancelled = false;
  Boolean FDirectInput = true;
  std::shared_ptr<IRichEditAdapter> FRichEditAdapter;
  std::unique_ptr<TRichKeyFilter> FFilter;
};

// Gives a lent renderer back when it goes out of scope: a one-off renderer
// is freed, a pooled one marked free.
class KELBOX_API TRichLease {
 public:
  explicit TRichLease(TBaseRichEdit* Rich) : FRich(Rich) {}
  ~TRichLease();
  TRichLease(const TRichLease&) = delete;
  TRichLease& operator=(const TRichLease&) = delete;
  TBaseRichEdit* operator->() const { return FRich; }
  TBaseRichEdit* Get() const { return FRich; }

 private:
  TBaseRichEdit* FRich;
};

// Line spacing of the control's selected paragraphs in twips (at least
// that much a line; 0 single spacing), as EM_SETPARAFORMAT sets it.
KELBOX_API void SetRichEditLineSpacing(TCustomRichEditCtl* RichEdit, Integer Spacing);

}  // namespace kelbox

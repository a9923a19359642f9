// Types of the component framework shared by the controls: cursors, text
// alignment, borders, shift states, mouse buttons, modal results, and the
// state and style sets of components and controls.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/windows/WinTypes.h"

namespace kelbox {

// Cursor indexes into Screen's cursor table; negative ones are built in.
using TCursor = int16_t;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSize = -22, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                  crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14,
                  crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19,
                  crHelp = -20, crHandPoint = -21, crSizeAll = -22;

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
// Window borders: controls use bsNone and bsSingle, forms all of them.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// The reading order of a control: bdRightToLeft also mirrors its alignment
// and puts its vertical scroll bar on the left; bdRightToLeftNoAlign keeps
// the alignment; bdRightToLeftReadingOnly changes only the reading order.
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Shift, mouse-button and double-click state of an input event.
enum TShiftStateFlag : uint8_t {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint8_t;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// Message box flags and answers.
enum : UINT {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
};
// The box reads right to left.
enum : UINT { MB_RTLREADING = 0x100000 };
enum : Integer { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Component state.
enum : uint32_t {
  csLoading = 1u << 0, csReading = 1u << 1, csWriting = 1u << 2, csDestroying = 1u << 3,
  csDesigning = 1u << 4, csAncestor = 1u << 5, csUpdating = 1u << 6, csFixups = 1u << 7,
};
using TComponentState = uint32_t;

// Control state.
enum : uint32_t {
  csLButtonDown = 1u << 0, csClicked = 1u << 1, csPalette = 1u << 2, csReadingState = 1u << 3,
  csAlignmentNeeded = 1u << 4, csFocusing = 1u << 5, csCreating = 1u << 6, csPaintCopy = 1u << 7,
  csCustomPaint = 1u << 8, csDestroyingHandle = 1u << 9, csDocking = 1u << 10,
};
using TControlState = uint32_t;

// Control style.
enum : uint32_t {
  csAcceptsControls = 1u << 0, csCaptureMouse = 1u << 1, csDesignInteractive = 1u << 2,
  csClickEvents = 1u << 3, csFramed = 1u << 4, csSetCaption = 1u << 5, csOpaque = 1u << 6,
  csDoubleClicks = 1u << 7, csFixedWidth = 1u << 8, csFixedHeight = 1u << 9, csNoDesignVisible = 1u << 10,
  csReplicatable = 1u << 11, csNoStdEvents = 1u << 12, csDisplayDragImage = 1u << 13,
  csReflector = 1u << 14, csActionClient = 1u << 15, csMenuEvents = 1u << 16,
};
using TControlStyle = uint32_t;

// The shift state of MK_ key flags (mouse messages) or of the key state
// table (keyboard messages).
KELBOX_API TShiftState KeysToShiftState(WORD Keys);
KELBOX_API TShiftState KeyDataToShiftState(LPARAM KeyData);

}  // namespace kelbox

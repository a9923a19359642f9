// Constants of the cell record shared by its writer and readers.
#pragma once

#include <cstdint>

namespace kelbox {

// "Cell": the cell had a format record; "Cel_": it had none.
inline constexpr char CellRecordSignature[4] = {'C', 'e', 'l', 'l'};
inline constexpr char CellRecordSignatureNoRec[4] = {'C', 'e', 'l', '_'};

// The fixed runs a text-only record passes over: the format fields from
// ReadOnly to Transparent, and those from ComboItemHeight to Cursor.
inline constexpr int CellFormatRunSize = 96;
inline constexpr int CellLayoutRunSize = 44;

// Row and column sizes a record may set. Larger ones (or negative ones)
// come only from damaged data and would overflow the grid's running totals.
inline constexpr int32_t MaxStoredPixelSize = 32767;
inline constexpr double MaxStoredPhysicalSize = 10000.0;  // 10 m, or 10000 inches
inline bool StoredPixelSizeOk(int32_t V) { return V >= 0 && V <= MaxStoredPixelSize; }
inline bool StoredPhysicalSizeOk(double V) { return V >= 0.0 && V <= MaxStoredPhysicalSize; }  // false for NaN

// Ordinal counts of the enumerations the records store.
inline constexpr int AlignmentCount = 3;
inline constexpr int VerAlignmentCount = 3;
inline constexpr int PenStyleCount = 9;
inline constexpr int BrushStyleCount = 8;
inline constexpr int BiasDirectionCount = 2;
inline constexpr int CharCaseCount = 3;
inline constexpr int BarcodeTypeCount = 23;
inline constexpr int CheckSumMethodCount = 2;

}  // namespace kelbox

// Barcode symbologies and check-sum methods: the barcode engine's own
// settings, which cells store as they are.
#pragma once

#include <cstdint>

namespace kelbox {

enum TKelBarcodeType : uint8_t {
  bcCode_2_5_interleaved, bcCode_2_5_industrial, bcCode_2_5_matrix, bcCode39, bcCode39Extended,
  bcCode128A, bcCode128B, bcCode128C, bcCode93, bcCode93Extended, bcCodeMSI, bcCodePostNet,
  bcCodeCodabar, bcCodeEAN8, bcCodeEAN13, bcCodeUPC_A, bcCodeUPC_E0, bcCodeUPC_E1, bcCodeUPC_Supp2,
  bcCodeUPC_Supp5, bcCodeEAN128A, bcCodeEAN128B, bcCodeEAN128C
};
enum TKelCheckSumMethod : uint8_t { csmNone, csmModulo10 };

}  // namespace kelbox

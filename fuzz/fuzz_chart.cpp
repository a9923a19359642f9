// Damaged or hostile chart streams: the reader refuses them with EReadError
// and leaves the chart as it was, or loads them; what loads writes back to a
// stream that reads to the same chart, and draws onto a small picture,
// without reading or writing outside any buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/chart/KelChart.h"
#include "fuzz/FuzzQt.h"

using namespace kelbox;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

namespace {
std::string Image(TKelChart& k) {
  TMemoryStream s;
  k.SaveToStream(&s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TKelChart k;
  k.AddSeries(stVertBar)->FillSampleValues(3);
  const std::string before = Image(k);
  TMemoryStream in;
  in.WriteBuffer(data, static_cast<int64_t>(size));
  in.SetPosition(0);
  try {
    k.LoadFromStream(&in);
  } catch (const EReadError&) {
    if (Image(k) != before) std::abort();
    return 0;
  }
  // What was read writes out whole and reads back to the same chart.
  const std::string once = Image(k);
  TKelChart again;
  TMemoryStream out;
  out.WriteBuffer(once.data(), static_cast<int64_t>(once.size()));
  out.SetPosition(0);
  again.LoadFromStream(&out);
  if (Image(again) != once) std::abort();
  for (int i = 0; i < k.SeriesCount(); ++i) k.Series(i)->YValueList()->Value(i);

  QImage img(120, 90, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  TCanvas canvas;
  canvas.SetHandle(dc);
  k.GetChart()->Draw(&canvas, TRect{0, 0, 120, 90});
  canvas.SetHandle(nullptr);
  DeleteDC(dc);
  return 0;
}

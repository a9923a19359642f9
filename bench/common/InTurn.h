// Two pieces of work timed alike, in turn within each benchmark iteration,
// taking turns at going first so that neither always finds the other's
// freed memory or warmed caches.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "bench/common/Median.h"
#include "bench/common/Memory.h"

namespace kelbox::bench {

// The wall and process CPU times of one side's runs, in milliseconds.
class TTimes {
 public:
  void Time(const std::function<void()>& Work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    Work();
    FCpu.push_back((ProcessCpuSeconds() - cpuStart) * 1e3);
    FWall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double WallMs() const { return Median(FWall); }
  double CpuMs() const { return Median(FCpu); }
  size_t Runs() const { return FWall.size(); }

 private:
  std::vector<double> FWall, FCpu;
};

// Runs A and B once each, A first on even rounds and B first on odd ones.
inline void TimeInTurn(int& Round, TTimes& ATimes, const std::function<void()>& A, TTimes& BTimes,
                       const std::function<void()>& B) {
  if (Round++ % 2 == 0) {
    ATimes.Time(A);
    BTimes.Time(B);
  } else {
    BTimes.Time(B);
    ATimes.Time(A);
  }
}

}  // namespace kelbox::bench

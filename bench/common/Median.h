// The middle of a benchmark's repeated figures: one run slowed by the
// machine moves it less than it moves a mean.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelbox::bench {

// The median of V (the upper middle of an even count); 0 when V is empty.
inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
  return V[V.size() / 2];
}

}  // namespace kelbox::bench

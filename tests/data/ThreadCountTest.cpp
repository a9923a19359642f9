// Saves and sorts take as many threads as there are processors the thread
// that starts them may run on, not as many as the machine has.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "grid/data/GridStreamFormat.h"
#include "grid/data/SortParts.h"
#include "platform/rtl/Cores.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// The processors this thread may run on, lowest first.
std::vector<int> Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

struct TCounts {
  int Cores = 0, SaveThreads = 0;
  size_t SortParts = 0;
  bool SaveThreaded = false;
  std::string Error;
};

// What a thread restricted to the first Count processors of ours counts.
TCounts CountedOn(size_t Count) {
  TCounts counts;
  std::thread t([&] {
    const std::vector<int> cpus = Allowed();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t i = 0; i < Count && i < cpus.size(); ++i) CPU_SET(cpus[i], &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) {
      counts.Error = "sched_setaffinity refused";
      return;
    }
    counts.Cores = UsableCores();
    counts.SaveThreads = gridstream::SaveThreads();
    counts.SortParts = SortPartCount(size_t{1} << 20, 1024);
    gridstream::TImageWriter writer(true);
    counts.SaveThreaded = writer.Threaded();
  });
  t.join();
  return counts;
}

TEST(ThreadCount, SavesAndSortsFitTheProcessorsTheThreadMayUse) {
  const size_t all = Allowed().size();
  ASSERT_GT(all, 0u);
  struct Case {
    size_t Cores;
    int SaveThreads;
    size_t SortParts;
  };
  std::vector<Case> cases = {{1, 1, 1}};
  if (all >= 3) cases.push_back({3, 3, 3});
  if (all >= 2) cases.push_back({all, std::min(static_cast<int>(all), 8), std::min<size_t>(all, 4)});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cores) + " of " + std::to_string(all) + " processors");
    const TCounts counted = CountedOn(c.Cores);
    ASSERT_EQ(counted.Error, "");
    EXPECT_EQ(counted.Cores, static_cast<int>(c.Cores));
    EXPECT_EQ(counted.SaveThreads, c.SaveThreads);
    EXPECT_EQ(counted.SortParts, c.SortParts);
    EXPECT_EQ(counted.SaveThreaded, c.SaveThreads > 1);
  }
  // The restriction was the other thread's alone.
  EXPECT_EQ(UsableCores(), static_cast<int>(all));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

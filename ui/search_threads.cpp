// The choices of the "Search Threads" submenu and their stored values.
#include "ui/search_threads.h"

#include <algorithm>
#include <array>
#include <thread>

#include "engine/search/parallel_search.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// The choices of items kSearchThreadsFirst.. in menu order.
constexpr std::array<int, 5> kItemChoices{{1, 2, 4, 8, kAllCoresChoice}};

int allCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 1, kMaxSearchThreads);
}

}  // namespace

int searchThreadsChoice(const Preferences& preferences) {
  // All cores up to eight: "All Cores" where that is all of them, else "8".
  const int fallback = allCores() <= 8 ? kAllCoresChoice : 8;
  return preferences.getInt(kSearchThreadsKey, fallback, kAllCoresChoice, kMaxSearchThreads);
}

int searchThreadsOfChoice(int choice) {
  return choice == kAllCoresChoice ? allCores() : std::clamp(choice, 1, kMaxSearchThreads);
}

int searchThreadsItem(int choice) {
  for (size_t i = 0; i < kItemChoices.size(); ++i) {
    if (kItemChoices[i] == choice) return ids::kSearchThreadsFirst + static_cast<int>(i);
  }
  return 0;
}

int searchThreadsChoiceOfItem(int id) {
  return kItemChoices[static_cast<size_t>(
      std::clamp(id - ids::kSearchThreadsFirst, 0, static_cast<int>(kItemChoices.size()) - 1))];
}

}  // namespace vantel

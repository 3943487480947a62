// The Brain menu's "Search Threads" choice: how many threads search each
// computer move (1, 2, 4, 8 or all cores), kept in the preferences file
// under "search_threads" (0 stands for all cores). Without a stored choice
// the program searches on all cores up to eight.
#pragma once

#include "records/preferences.h"

namespace vantel {

inline constexpr const char* kSearchThreadsKey = "search_threads";
// The stored value of "All Cores".
constexpr int kAllCoresChoice = 0;

// The stored choice: kAllCoresChoice or a thread count 1..64.
int searchThreadsChoice(const Preferences& preferences);
// The number of search threads of a choice.
int searchThreadsOfChoice(int choice);
// The menu item that shows a choice, or 0 when none does (a count written
// into the file by hand).
int searchThreadsItem(int choice);
// The choice of a menu item of the submenu.
int searchThreadsChoiceOfItem(int id);

}  // namespace vantel

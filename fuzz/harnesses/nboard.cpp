// Fuzzes vantel-cli's NBoard engine with command streams. One session serves
// every input (starting one costs far more than a command): each input
// starts from the initial position at depth 1 without a book, and inputs
// that set a depth above 4 are left out, so that every "go" and "hint" is
// quick.
#include "protocol_common.h"
// The command's own file, so that the session is the one the program runs.
#include "apps/vantel-cli/cmd_nboard.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantel::cli;
  const std::string_view input = vantel::fuzz::text(data, size);
  if (vantel::fuzz::asksForDeepSearch(input)) return -1;
  vantel::fuzz::quietOutput();
  static NboardSession* session = [] {
    EngineOptions options;
    options.level = vantel::kFirstLevelId;
    options.useBook = false;
    options.threads = 1;  // one search thread: the same input always takes the same path
    options.eval.model = vantel::kEvalModelClassic;  // the protocol is under test, not a model file
    auto* s = new NboardSession;
    s->start(options);
    return s;
  }();
  session->handle("set depth 1");
  session->handle(
      "set game (;GM[Othello]PC[fuzz]PB[a]PW[b]RE[?]TI[5:00]TY[8]"
      "BO[8 ---------------------------O*------*O--------------------------- *];)");
  vantel::fuzz::forEachLine(input, kLineLimit, [](const std::string& raw) {
    std::string line = raw;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    return session->handle(line);
  });
  return 0;
}

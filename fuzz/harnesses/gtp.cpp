// Fuzzes vantel-cli's GTP engine with command streams. One engine serves
// every input (starting one costs far more than a command): each input
// starts from a cleared board at the easiest level without a book, so that
// every genmove is quick.
#include "protocol_common.h"
// The command's own file, so that the engine and its command handler are
// the ones the program runs.
#include "apps/vantel-cli/cmd_gtp.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantel::cli;
  vantel::fuzz::quietOutput();
  static GtpEngine* engine = [] {
    auto* e = new GtpEngine;
    EngineOptions options;
    options.level = vantel::kFirstLevelId;
    options.useBook = false;
    options.threads = 1;  // one search thread: the same input always takes the same path
    options.eval.model = vantel::kEvalModelClassic;  // the protocol is under test, not a model file
    e->player.start(options);
    return e;
  }();
  static const vantel::Settings startSettings = engine->settings;
  engine->settings = startSettings;
  engine->mainTimeSeconds = -1;
  engine->clear();
  vantel::fuzz::forEachLine(vantel::fuzz::text(data, size), kMaxInputLine,
                            [](const std::string& line) { return handleGtpLine(*engine, line); });
  return 0;
}

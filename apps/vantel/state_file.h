// The program's state as text, written to the file named by --state-file
// after every event that changed it. The window tests read it to see what
// the program did with their clicks and keys, and where the window is.
#pragma once

#include <string>

namespace vantel {

class App;
class WxPlatform;

class StateFile {
 public:
  StateFile(std::string path, App& app, WxPlatform& platform)
      : path_(std::move(path)), app_(app), platform_(platform) {}
  // Rewrites the file (atomically) when the state differs from the last one written.
  void update();

 private:
  std::string describe() const;

  std::string path_;
  App& app_;
  WxPlatform& platform_;
  std::string last_;
};

}  // namespace vantel

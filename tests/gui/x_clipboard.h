// The X clipboard as another program sees it: read the text the window
// program has put there, or offer a text as the clipboard's owner, the way
// a browser or an editor would, for the program to paste.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace vantel::gui {

// The clipboard's text (UTF-8), or nullopt when no owner answered in time.
std::optional<std::string> readClipboardText(
    std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Owns the clipboard with `text` from construction until destruction (or
// until another client takes it), answering requests on its own thread.
class ClipboardOwner {
 public:
  explicit ClipboardOwner(std::string text);
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // The selection was taken over and is served.
  bool owning() const { return owning_.load(); }
  // Requests answered with the text so far.
  int served() const { return served_.load(); }

 private:
  void serve();

  std::string text_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> owning_{false};
  std::atomic<bool> ready_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace vantel::gui

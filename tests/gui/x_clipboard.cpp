// The X clipboard through Xlib: a conversion request for reading, and a
// small selection owner for offering text. Texts are short (transcripts,
// positions, numbers), so the incremental transfer of large selections is
// not needed.
#include "tests/gui/x_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <vector>

namespace vantel::gui {

namespace {

// Reads and offers clipboard text over short-lived X connections, one for each read and one for
// each owner. A read asks the current owner to convert the selection into a property on its own
// window, then polls for the notice that the property is filled. An owner runs the other side of
// that exchange on its own thread, where the connection is opened, used and closed. Its atomics
// carry the state between that thread and the object's user.
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A display connection with a small unmapped window of its own.
struct XClient {
  // Stays null when the connection fails, so users must test it before they call atom() or touch
  // the window.
  Display* display = nullptr;
  Window window = 0;
  XClient() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  }
  ~XClient() {
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  Atom atom(const char* name) const { return XInternAtom(display, name, False); }
};

}  // namespace

std::optional<std::string> readClipboardText(std::chrono::milliseconds timeout) {
  XClient x;
  if (x.display == nullptr) return std::nullopt;
  const Atom clipboard = x.atom("CLIPBOARD");
  const Atom utf8 = x.atom("UTF8_STRING");
  const Atom property = x.atom("VANTEL_TEST_CLIPBOARD");
  const Atom incr = x.atom("INCR");
  XConvertSelection(x.display, clipboard, utf8, property, x.window, CurrentTime);
  XFlush(x.display);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The steady clock keeps the wait unaffected by wall clock changes. A zero timeout gives nullopt
  // without looking at any event.
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(x.display) > 0) {
      XEvent event;
      XNextEvent(x.display, &event);
      if (event.type != SelectionNotify) continue;
      // None also comes back when an owner exists but refuses the target, as serve() does for
      // targets it doesn't know.
      if (event.xselection.property == None) return std::nullopt;  // nobody owns it
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      // The length counts 4-byte units, so LONG_MAX / 4 asks for everything without overflowing in
      // bytes. True deletes the property once it has been read to the end.
      XGetWindowProperty(x.display, x.window, property, 0, LONG_MAX / 4, True, AnyPropertyType,
                         &type, &format, &count, &after, &data);
      std::optional<std::string> text;
      // With format 8, count is a number of bytes: "hello" gives 5. An INCR reply holds no text
      // yet, so it ends as nullopt.
      if (data != nullptr && type != incr && format == 8)
        text = std::string(reinterpret_cast<const char*>(data), count);
      if (data != nullptr) XFree(data);
      return text;
    }
    pause(10);
  }
  return std::nullopt;
}

ClipboardOwner::ClipboardOwner(std::string text) : text_(std::move(text)) {
  thread_ = std::thread([this] { serve(); });
  // Waits at most 200 x 10 ms, about 2 seconds, then returns regardless; owning() tells whether
  // the takeover worked.
  for (int i = 0; i < 200 && !ready_.load(); ++i) pause(10);
}

ClipboardOwner::~ClipboardOwner() {
  stop_ = true;
  // The thread uses this object's members, so it must end before they are destroyed.
  if (thread_.joinable()) thread_.join();
}

void ClipboardOwner::serve() {
  XClient x;
  if (x.display == nullptr) {
    ready_ = true;
    return;
  }
  const Atom clipboard = x.atom("CLIPBOARD");
  const Atom targets = x.atom("TARGETS");
  const Atom utf8 = x.atom("UTF8_STRING");
  const Atom text = x.atom("TEXT");
  const Atom plain = x.atom("text/plain");
  const Atom plainUtf8 = x.atom("text/plain;charset=utf-8");
  XSetSelectionOwner(x.display, clipboard, x.window, CurrentTime);
  XFlush(x.display);
  // Asking the server confirms the takeover. This is stored before ready_, so a constructor that
  // sees ready_ leaves owning() already settled.
  owning_ = XGetSelectionOwner(x.display, clipboard) == x.window;
  ready_ = true;
  while (!stop_.load()) {
    while (XPending(x.display) > 0) {
      XEvent event;
      XNextEvent(x.display, &event);
      if (event.type == SelectionClear) {
        owning_ = false;
        continue;
      }
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = request.display;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // Older clients may name no property; by convention the target's atom then serves as the
      // property.
      const Atom property = request.property != None ? request.property : request.target;
      reply.xselection.property = property;
      if (request.target == targets) {
        std::vector<Atom> offered = {targets, utf8, XA_STRING, text, plain, plainUtf8};
        // Xlib takes format 32 data as an array of longs, which Atom matches even where long has
        // 64 bits.
        XChangeProperty(x.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
      } else if (request.target == utf8 || request.target == XA_STRING || request.target == text ||
                 request.target == plain || request.target == plainUtf8) {
        const Atom type = request.target == XA_STRING ? XA_STRING : utf8;
        XChangeProperty(x.display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()),
                        static_cast<int>(text_.size()));
        // Requests for TARGETS don't count, only those given the text.
        ++served_;
      } else {
        reply.xselection.property = None;
      }
      // Sent after the property is written, because the requestor reads it on receiving this
      // event.
      XSendEvent(x.display, request.requestor, False, NoEventMask, &reply);
      XFlush(x.display);
    }
    pause(5);
  }
  // Another client may have taken the clipboard meanwhile, and its selection must not be cleared.
  if (XGetSelectionOwner(x.display, clipboard) == x.window)
    XSetSelectionOwner(x.display, clipboard, None, CurrentTime);
}

}  // namespace vantel::gui

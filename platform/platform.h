// What the user interface needs from a window system, in the interface's own
// terms: one main window with its paint, timer, mouse and key events, a menu
// bar of numbered items with check marks, the side panel as a child dialog
// with numbered controls, modal dialogs built from our templates, bitmaps
// drawn unscaled, cursors, clipboard text, open and save dialogs and the
// person's documents folder, a folder dialog, a list to choose from, the
// opening explorer's modeless window, message boxes, the default beep, the
// Shift and Ctrl state, keyboard focus, the screen's work area, a
// millisecond clock and thread start.
//
// No window-system type appears here. platform/wx implements it with
// wxWidgets, platform/headless without any window system (it records what
// was asked for, for tests and the command line).
//
// Threads: everything here is called on the window thread, except nowMs,
// sleepMs and startThread, which any thread may call. The thinking thread
// never draws; it hands its redraw requests to the window thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vantel {

// Pixels, right and bottom exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
};

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

using Rgb = uint32_t;  // 0xRRGGBB

enum class CursorShape {
  Arrow,
  Wait,
  WhiteDisc,  // "wcursor"
  BlackDisc,  // "bcursor"
};

enum class MouseAction { LeftDown, LeftUp, RightDown, RightUp, MiddleDown, Move };

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

// Key codes are the virtual key codes the keyboard handling is written in:
// letters 'A'..'Z' and digits '0'..'9' stand for themselves.
namespace keys {
constexpr int kBackspace = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPageUp = 0x21;
constexpr int kPageDown = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kDelete = 0x2E;
constexpr int kF1 = 0x70;
}  // namespace keys

// A menu item's keyboard shortcut: the key (a code of `keys` or a letter),
// with or without Ctrl and Shift. Shown beside the item's text the desktop's
// way; the item's text itself stays as it is.
struct MenuAccelerator {
  int key = 0;  // 0: none
  bool ctrl = false;
  bool shift = false;
  bool operator==(const MenuAccelerator&) const = default;
};

// "Ctrl+N", "Ctrl+Shift+V", "F1": the shortcut as menus show it; empty when
// there is none.
inline std::string acceleratorLabel(const MenuAccelerator& a) {
  std::string label = a.ctrl ? "Ctrl+" : "";
  if (a.shift) label += "Shift+";
  if ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9')) {
    label.push_back(static_cast<char>(a.key));
  } else if (a.key >= keys::kF1 && a.key < keys::kF1 + 12) {
    label.push_back('F');
    label.append(std::to_string(a.key - keys::kF1 + 1));
  } else {
    return {};
  }
  return label;
}

// The menu bar as data: items with numbered commands, separators and
// submenus, texts with '&' marking the mnemonic.
struct MenuEntry {
  enum class Kind { Item, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string text;
  int id = 0;
  std::vector<MenuEntry> children;  // Submenu only
  bool enabled = true;              // a disabled item is shown greyed and sends nothing
  MenuAccelerator accelerator{};    // Item only
};

// Dialog templates, positions and sizes in dialog units.
enum class ControlKind {
  Static,
  StaticCentred,
  Edit,           // single line
  MultiLineEdit,  // multi-line, vertical auto-scroll, accepts Return
  PushButton,
  DefaultPushButton,
  OwnerDrawButton,
  CheckBox,  // automatic check box
  Icon,
};

struct DialogControl {
  int id = -1;  // -1 for controls that are never addressed
  ControlKind kind = ControlKind::Static;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string text;
  // Edit boxes: the most bytes of UTF-8 text the box takes (0: no limit).
  // Typing or pasting beyond it is refused, never cut inside a character.
  size_t maxBytes = 0;
};

struct DialogTemplate {
  std::string name;  // "CLIENT", "PLAYER", "TIMEBOX", "ABOUTBOX"
  std::string title;
  std::string fontName;
  int fontPoints = 8;
  int width = 0;
  int height = 0;
  std::vector<DialogControl> controls;
  // The board size in percent (platform/board_scale.h): the font's points and every
  // position and size grow by this factor, the dialog units being those of
  // the font at its own points.
  int scalePercent = 100;
  // What controls are, by id, for tooltips and assistive technologies
  // (screen readers).
  std::map<int, std::string> descriptions;
};

// A drawing surface in pixels: the main window's client area, or an
// owner-drawn control. Bitmaps are named resources ("whiteb", "flip1", ...)
// copied at their own size with their top-left corner at (x, y).
// How drawLabel places and sets a text.
enum class TextAlign { Left, Centre, Right };
struct LabelStyle {
  int pixelHeight = 12;  // the font's height in pixels (scaled with the board)
  bool bold = false;
  TextAlign align = TextAlign::Centre;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void drawBitmap(std::string_view name, int x, int y) = 0;
  virtual void fillRect(const PixelRect& rect, Rgb colour) = 0;
  // A one-pixel frame on the border of the rectangle.
  virtual void frameRect(const PixelRect& rect, Rgb colour) = 0;
  virtual void drawEdge(const PixelRect& rect, bool sunken) = 0;
  virtual void drawText(int x, int y, std::string_view text, Rgb textColour, Rgb background) = 0;
  // A text over what is drawn (no background of its own) in the sans-serif
  // face: centred vertically in `rect`, aligned in it as `style` says. A
  // canvas without fonts of its own draws it as plain text at the corner.
  virtual void drawLabel(const PixelRect& rect, std::string_view text, Rgb colour,
                         const LabelStyle& style) {
    (void)style;
    drawText(rect.left, rect.top, text, colour, 0x000000);
  }
  // A straight line `width` pixels wide from (x1, y1) to (x2, y2). A canvas
  // without lines of its own draws it as squares along the way.
  virtual void drawLine(int x1, int y1, int x2, int y2, int width, Rgb colour) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int w = std::max(1, width);
    for (int i = 0; i <= steps; ++i) {
      const int x = steps == 0 ? x1 : x1 + dx * i / steps;
      const int y = steps == 0 ? y1 : y1 + dy * i / steps;
      fillRect({x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w}, colour);
    }
  }
};

// The open modal dialog, as its handler sees it.
class DialogContext {
 public:
  virtual ~DialogContext() = default;
  virtual std::string itemText(int id) const = 0;
  virtual void setItemText(int id, std::string_view text) = 0;
  // The item's text read as an unsigned decimal number (leading blanks
  // allowed); nullopt when it is not one or exceeds 32 bits.
  std::optional<uint32_t> itemUnsigned(int id) const {
    const std::string t = itemText(id);
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
      v = v * 10 + static_cast<uint64_t>(t[i] - '0');
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (digits == 0 || i != t.size()) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  virtual bool isChecked(int id) const = 0;
  virtual void setChecked(int id, bool on) = 0;
  // Closes the dialog; runDialog returns the result.
  virtual void end(int result) = 0;
};

class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void onInit(DialogContext& dialog) = 0;
  // A button press, an edit box's notification or a check box's click.
  virtual void onCommand(DialogContext& dialog, int controlId) = 0;
};

struct FileDialogRequest {
  std::string title;
  std::string filterName;  // "Vantel Games (*.vt3)"
  std::string pattern;     // "*.vt3"
  std::string defaultExtension;
  std::string initialName;
  // The folder the dialog starts in; empty: the window system's choice.
  std::string folder = {};
  // Further choices of the dialog's file-type list, as (name, pattern).
  std::vector<std::pair<std::string, std::string>> moreFilters = {};
};

// A list to pick one entry from, with a filter box above it: as the person
// types, only the rows whose search text contains the filter are shown (see
// listChoiceMatches).
struct ListChoiceRequest {
  std::string title;
  std::string filterLabel;                     // shown before the filter box
  std::vector<std::string> columns;            // column headings
  std::vector<std::vector<std::string>> rows;  // one cell per column
  std::vector<std::string> searchTexts;        // per row; a row without one is always shown
};

// The rows of the request shown for a filter, in order: those whose search
// text contains the filter, ASCII letters compared in any case. Every
// platform filters with this, so they all show the same rows.
inline std::vector<size_t> listChoiceMatches(const ListChoiceRequest& request,
                                             std::string_view filter) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::vector<size_t> shown;
  for (size_t row = 0; row < request.rows.size(); ++row) {
    if (filter.empty() || row >= request.searchTexts.size()) {
      shown.push_back(row);
      continue;
    }
    const std::string& text = request.searchTexts[row];
    for (size_t i = 0; i + filter.size() <= text.size(); ++i) {
      size_t j = 0;
      while (j < filter.size() && lower(text[i + j]) == lower(filter[j])) ++j;
      if (j == filter.size()) {
        shown.push_back(row);
        break;
      }
    }
  }
  return shown;
}

// The opening explorer's window: modeless, beside the main window and open
// while the game goes on. Two tables in report view, the moves played from
// the position on the board and the games that reached it; their cells are
// asked for as rows are shown, so that a list of a hundred thousand games
// costs nothing until it is scrolled. Below them a status line, a progress
// gauge with Cancel (while the index is built) and a button that chooses
// the database folder.
struct ExplorerTable {
  std::vector<std::string> columns;
  std::vector<int> columnChars;  // each column's width in average characters
  size_t rows = 0;
  std::function<std::string(size_t row, size_t column)> cell;
};

struct ExplorerView {
  std::string title;
  ExplorerTable moves;
  ExplorerTable games;
  std::string status;
  int progressPercent = -1;  // 0..100 while the index is built (Cancel offered); -1: none
};

// What the person did in the explorer's window: activated (double click or
// Return) a row of the move table or of the game list, pressed Cancel or
// the folder button, or closed the window.
enum class ExplorerAction { PlayMove, OpenGame, CancelBuild, ChooseFolder, Closed };

// What the window system reports to the user interface. The platform calls
// these on the window thread only.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual void onPaint(Canvas& canvas) = 0;
  virtual void onTimer(int timerId) = 0;
  virtual void onMouse(MouseAction action, int x, int y) = 0;
  virtual void onSetCursor() = 0;
  virtual void onKeyDown(int key) = 0;
  // A menu command.
  virtual void onCommand(int id) = 0;
  // A panel button press or a notification of the panel's info box.
  virtual void onPanelCommand(int controlId) = 0;
  virtual void onPanelOwnerDraw(int controlId, Canvas& canvas, const PixelRect& rect) = 0;
  // The main window gained or lost the keyboard focus.
  virtual void onFocusChange(bool /*focused*/) {}
  // The main window moved or changed its size or frame (the window system
  // adding its title bar once the window shows, a move to another display).
  virtual void onWindowPlaced() {}
  // An action in the explorer's window; `row` for PlayMove and OpenGame.
  virtual void onExplorer(ExplorerAction /*action*/, size_t /*row*/) {}
  // The main window is being destroyed; the message loop ends after this.
  virtual void onDestroy() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Main window. outerWidth and outerHeight include the frame and menu bar.
  virtual bool createMainWindow(std::string_view title, int outerWidth, int outerHeight,
                                WindowHandler& handler) = 0;
  virtual void setMenuBar(const std::vector<MenuEntry>& menus) = 0;
  virtual void checkMenuItem(int id, bool on) = 0;
  // A disabled item is shown greyed and sends nothing.
  virtual void enableMenuItem(int id, bool on) = 0;
  virtual void setWindowTitle(std::string_view title) = 0;
  virtual void showMainWindow() = 0;
  // Asks the main window to close; the destroy event follows.
  virtual void closeMainWindow() = 0;
  virtual void focusMainWindow() = 0;
  // Draws straight into the main window outside a paint event.
  virtual Canvas& windowCanvas() = 0;
  // Puts what was drawn with windowCanvas on the screen before returning:
  // for the window thread's own pauses (Replay Last Move, the computer
  // playing on), when no paint would run until the pause is over.
  virtual void showDrawingNow() = 0;
  virtual void startTimer(int timerId, int periodMs) = 0;
  // Runs until the main window is destroyed; returns the exit code.
  virtual int runMessageLoop() = 0;
  virtual void setCursor(CursorShape shape) = 0;

  // Board size. The pictures drawn from now on (bitmaps and disc cursors)
  // are those rendered at `percent` of their classic size; 100 at start.
  virtual void setPictureScale(int percent) = 0;
  // Gives the main window a new outer size; the whole window is painted
  // again.
  virtual void resizeMainWindow(int outerWidth, int outerHeight) = 0;
  // Keeps the main window's client area (the window inside its frame and
  // below its menu bar) at least this large: wherever the frame and menu bar
  // take more of the outer size than that leaves, the window grows by the
  // difference, now and whenever the frame changes (a title bar that the
  // window system adds once the window shows).
  virtual void setMinimumClientSize(int width, int height) = 0;
  // What the frame adds to the client area's size: borders, title bar and
  // menu bar, as far as the window system knows them now.
  virtual PixelSize windowFrameSize() const = 0;
  // The part of the screen that windows may take (without the desktop's
  // panels and task bar), on the display that shows the main window (the
  // first display before there is one), in the pixels of window sizes; an
  // empty rectangle when it is not known.
  virtual PixelRect screenWorkArea() const = 0;
  // How many of the window system's pixels make one pixel of a 96-dpi
  // screen, on the display that shows the main window (the first display
  // before there is one). Where the window system enlarges everything
  // itself, its pixels already have that size and this is 1.
  virtual double displayScale() const = 0;

  // The side panel: a modeless child dialog of the main window at `where`
  // (pixels of the main window's client area).
  virtual void createPanel(const DialogTemplate& panel, const PixelRect& where) = 0;
  // Setting a control's text does not notify the panel.
  virtual void setPanelText(int controlId, std::string_view text) = 0;
  virtual std::string panelText(int controlId) const = 0;
  // Has an owner-drawn control drawn again (onPanelOwnerDraw follows).
  virtual void redrawPanelControl(int controlId) = 0;
  // Moves the panel to `where` and lays its controls out again from the
  // template it was created from, at the template's font and scale; the
  // controls keep their texts.
  virtual void layoutPanel(const DialogTemplate& panel, const PixelRect& where) = 0;

  // Modal dialogs; runDialog returns the value passed to DialogContext::end.
  virtual int runDialog(const DialogTemplate& dialog, DialogHandler& handler) = 0;
  virtual std::optional<std::string> openFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> saveFileDialog(const FileDialogRequest& request) = 0;
  // The person's documents folder as the desktop names it; empty when it is
  // not known.
  virtual std::string documentsFolder() const = 0;
  // Shows the list modally; the index (into request.rows) of the row chosen,
  // or nullopt when the dialog was cancelled.
  virtual std::optional<size_t> chooseFromList(const ListChoiceRequest& request) = 0;
  // A folder chosen by the person, starting in `folder` (empty: the window
  // system's choice); nullopt when cancelled.
  virtual std::optional<std::string> chooseFolder(std::string_view title,
                                                  const std::string& folder) = 0;
  // Opens the explorer's window with this content, or shows it in the open
  // one (the lists keep their scroll place when their rows stay the same).
  virtual void showExplorer(const ExplorerView& view) = 0;
  // Closes the explorer's window (no Closed action follows).
  virtual void closeExplorer() = 0;
  virtual MessageBoxAnswer messageBox(std::string_view text, std::string_view caption,
                                      MessageBoxButtons buttons) = 0;
  virtual void beep() = 0;

  // Clipboard text; nullopt when the clipboard holds no text.
  virtual std::optional<std::string> clipboardText() = 0;
  virtual bool setClipboardText(std::string_view text) = 0;

  virtual bool shiftHeld() const = 0;
  virtual bool ctrlHeld() const = 0;
  // The system's button-face colour (owner-drawn buttons).
  virtual Rgb buttonFaceColour() const = 0;

  // Any thread: a monotonic millisecond process clock, a sleep, and the
  // start of a thread.
  virtual int64_t nowMs() const = 0;
  virtual void sleepMs(int ms) = 0;
  virtual std::thread startThread(std::function<void()> body) {
    return std::thread(std::move(body));
  }
};

}  // namespace vantel

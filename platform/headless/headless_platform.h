// The platform without a window system. It keeps what the user interface
// asked for — the bitmaps drawn at each place, frames, panel texts and the
// history of the info box, menu check marks, the title, the cursor, message
// boxes, beeps, focus requests — and lets the caller play the window system:
// deliver ticks, clicks, keys, commands and panel buttons, set the clock,
// the clipboard, Shift and Ctrl, and answer dialogs, lists and message boxes.
//
// The clock is manual by default (it moves only when told to), and sleeps
// last at most one real millisecond while they are recorded; real-time mode
// (the command line) uses the steady clock and sleeps for real.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vantel {

// A canvas that remembers, per top-left corner, the last bitmap drawn there,
// and lists the other drawing calls.
class RecordingCanvas : public Canvas {
 public:
  void drawBitmap(std::string_view name, int x, int y) override;
  void fillRect(const PixelRect& rect, Rgb colour) override;
  void frameRect(const PixelRect& rect, Rgb colour) override;
  void drawEdge(const PixelRect& rect, bool sunken) override;
  void drawText(int x, int y, std::string_view text, Rgb textColour, Rgb background) override;
  void drawLabel(const PixelRect& rect, std::string_view text, Rgb colour,
                 const LabelStyle& style) override;

  // The last bitmap drawn with its top-left corner at (x, y); "" when none.
  std::string bitmapAt(int x, int y) const;
  int bitmapDraws() const { return bitmapDraws_; }
  struct Frame {
    PixelRect rect;
    Rgb colour;
    int afterBitmapDraws;  // bitmapDraws() when the frame was drawn
  };
  const std::vector<Frame>& frames() const { return frames_; }
  struct Fill {
    PixelRect rect;
    Rgb colour;
  };
  const std::vector<Fill>& fills() const { return fills_; }
  struct Edge {
    PixelRect rect;
    bool sunken;
  };
  const std::vector<Edge>& edges() const { return edges_; }
  struct Text {
    int x, y;
    std::string text;
    Rgb colour, background;
  };
  const std::vector<Text>& texts() const { return texts_; }
  struct Label {
    PixelRect rect;
    std::string text;
    Rgb colour;
    LabelStyle style;
  };
  const std::vector<Label>& labels() const { return labels_; }
  void drawLine(int x1, int y1, int x2, int y2, int width, Rgb colour) override;
  struct Line {
    int x1, y1, x2, y2, width;
    Rgb colour;
  };
  const std::vector<Line>& lines() const { return lines_; }
  void clear();

 private:
  std::map<std::pair<int, int>, std::string> bitmaps_;
  int bitmapDraws_ = 0;
  std::vector<Frame> frames_;
  std::vector<Fill> fills_;
  std::vector<Edge> edges_;
  std::vector<Text> texts_;
  std::vector<Label> labels_;
  std::vector<Line> lines_;
};

// A dialog kept in memory: item texts and check states by id.
class HeadlessDialog : public DialogContext {
 public:
  explicit HeadlessDialog(const DialogTemplate& dialog);
  std::string itemText(int id) const override;
  void setItemText(int id, std::string_view text) override;
  bool isChecked(int id) const override;
  void setChecked(int id, bool on) override;
  void end(int result) override;

  const DialogTemplate& dialogTemplate() const { return template_; }
  bool ended() const { return result_.has_value(); }
  int result() const { return result_.value_or(0); }

 private:
  DialogTemplate template_;
  std::map<int, std::string> texts_;
  std::map<int, bool> checks_;
  std::optional<int> result_;
};

class HeadlessPlatform : public Platform {
 public:
  // Plays a modal dialog: it may read and set items and press buttons
  // (handler.onCommand); when it returns without the dialog having ended,
  // the dialog ends with result 2 (Cancel).
  using DialogScript = std::function<void(HeadlessDialog& dialog, DialogHandler& handler)>;

  struct MessageBoxRecord {
    std::string text;
    std::string caption;
    MessageBoxButtons buttons;
  };
  struct SleepRecord {
    int ms;
    bool onWindowThread;
  };

  HeadlessPlatform();
  ~HeadlessPlatform() override;

  // --- Platform ---
  bool createMainWindow(std::string_view title, int outerWidth, int outerHeight,
                        WindowHandler& handler) override;
  void setMenuBar(const std::vector<MenuEntry>& menus) override;
  void checkMenuItem(int id, bool on) override;
  void enableMenuItem(int id, bool on) override;
  void setWindowTitle(std::string_view title) override;
  void showMainWindow() override;
  void closeMainWindow() override;
  void focusMainWindow() override;
  Canvas& windowCanvas() override { return canvas_; }
  void showDrawingNow() override {
    screen_ = canvas_;
    ++screenUpdates_;
  }
  void startTimer(int timerId, int periodMs) override;
  int runMessageLoop() override;
  void setCursor(CursorShape shape) override;
  void setPictureScale(int percent) override;
  void resizeMainWindow(int outerWidth, int outerHeight) override;
  void setMinimumClientSize(int width, int height) override;
  PixelSize windowFrameSize() const override { return frame_; }
  PixelRect screenWorkArea() const override { return workArea_; }
  double displayScale() const override { return displayScale_; }
  void createPanel(const DialogTemplate& panel, const PixelRect& where) override;
  void setPanelText(int controlId, std::string_view text) override;
  std::string panelText(int controlId) const override;
  void redrawPanelControl(int controlId) override;
  void layoutPanel(const DialogTemplate& panel, const PixelRect& where) override;
  int runDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  std::string documentsFolder() const override { return documentsFolder_; }
  std::optional<size_t> chooseFromList(const ListChoiceRequest& request) override;
  std::optional<std::string> chooseFolder(std::string_view title,
                                          const std::string& folder) override;
  void showExplorer(const ExplorerView& view) override;
  void closeExplorer() override;
  MessageBoxAnswer messageBox(std::string_view text, std::string_view caption,
                              MessageBoxButtons buttons) override;
  void beep() override;
  std::optional<std::string> clipboardText() override;
  bool setClipboardText(std::string_view text) override;
  bool shiftHeld() const override { return shift_; }
  bool ctrlHeld() const override { return ctrl_; }
  Rgb buttonFaceColour() const override { return 0xF0F0F0; }
  int64_t nowMs() const override;
  void sleepMs(int ms) override;
  std::thread startThread(std::function<void()> body) override;

  // --- Playing the window system ---
  void tick();  // one timer event for every started timer (timer 1 normally)
  void mouse(MouseAction action, int x, int y);
  // A key pressed: a menu shortcut runs its item; any other key reaches the
  // main window when it has the focus, and nothing otherwise.
  void key(int keyCode, bool shift = false, bool ctrl = false);
  // The keyboard focus moves to the side panel's controls (Tab); the main
  // window has it again after focusMainWindow.
  void focusPanel();
  void command(int id);
  // A click on a panel button: the button takes the keyboard focus, as
  // buttons do when clicked, then the panel is told.
  void panelButton(int controlId);
  // The person typed into the panel's edit control: its text changes and the
  // panel is notified.
  void typeIntoPanel(int controlId, std::string_view text);
  void paint();
  void destroy();
  // An action in the explorer's window (which must be open); Closed closes it
  // first, as the window's close button does.
  void explorerAction(ExplorerAction action, size_t row = 0);

  // --- What the caller supplies ---
  void setRealTime(bool on);  // steady clock and real sleeps
  void setNowMs(int64_t ms);
  void advanceMs(int64_t ms);
  void setDisplayScale(double factor) { displayScale_ = factor; }
  // What the main window's frame and menu bar add to its client area (none
  // by default). Changing it while the window is open keeps the outer size,
  // as a window system adding a title bar does, so the client area shrinks
  // unless a minimum holds it; the handler is told the window was placed.
  void setWindowFrame(PixelSize frame);
  // The screen's work area (unknown by default); changing it while the
  // window is open is told to the handler as a move to another display.
  void setScreenWorkArea(const PixelRect& area);
  void setDocumentsFolder(std::string folder) { documentsFolder_ = std::move(folder); }
  void setShift(bool on) { shift_ = on; }
  void setCtrl(bool on) { ctrl_ = on; }
  void setClipboard(std::optional<std::string> text) { clipboard_ = std::move(text); }
  void queueMessageBoxAnswer(MessageBoxAnswer answer) { boxAnswers_.push_back(answer); }
  void queueOpenFileAnswer(std::optional<std::string> path) { openAnswers_.push_back(path); }
  void queueSaveFileAnswer(std::optional<std::string> path) { saveAnswers_.push_back(path); }
  void queueDialogScript(DialogScript script) { dialogScripts_.push_back(std::move(script)); }
  // The next list choice: the person types `filter` and picks the row at
  // `shownIndex` among the rows then shown (nullopt, or an index past them:
  // Cancel). Without an answer queued the list is cancelled.
  struct ListChoiceAnswer {
    std::string filter;
    std::optional<size_t> shownIndex;
  };
  void queueListChoice(ListChoiceAnswer answer) { listAnswers_.push_back(std::move(answer)); }
  // The next folder dialog's answer (nullopt: Cancel); without one queued the
  // dialog is cancelled.
  void queueFolderAnswer(std::optional<std::string> folder) {
    folderAnswers_.push_back(std::move(folder));
  }

  // --- What was shown ---
  RecordingCanvas& canvas() { return canvas_; }
  // The main window's outer size as created or last resized.
  int outerWidth() const { return outerWidth_; }
  int outerHeight() const { return outerHeight_; }
  // The client area: the outer size less the frame.
  int clientWidth() const { return outerWidth_ - frame_.width; }
  int clientHeight() const { return outerHeight_ - frame_.height; }
  int pictureScale() const { return pictureScale_; }
  // The side panel's template and place as created or last laid out.
  const std::optional<DialogTemplate>& panelTemplate() const { return panel_; }
  const PixelRect& panelPlace() const { return panelPlace_; }
  // The menu bar as last set.
  const std::vector<MenuEntry>& menus() const { return menus_; }
  bool menuChecked(int id) const;
  // Whether the item is enabled in the menu bar as last set and changed
  // since; false for an id the menu bar does not hold.
  bool menuEnabled(int id) const;
  // Ids of all items whose check mark is on, ascending.
  std::vector<int> checkedMenuItems() const;
  const std::string& windowTitle() const { return title_; }
  const std::vector<std::string>& titleHistory() const { return titleHistory_; }
  CursorShape cursor() const { return cursor_; }
  const std::vector<CursorShape>& cursorHistory() const { return cursorHistory_; }
  // Every text set into a panel control, in order.
  const std::vector<std::pair<int, std::string>>& panelTextHistory() const { return panelHistory_; }
  // The texts set into one control, in order.
  std::vector<std::string> panelTextsOf(int controlId) const;
  int panelRedraws(int controlId) const;
  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  const std::vector<std::string>& dialogsRun() const { return dialogsRun_; }
  const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
  // Every list shown, and the rows shown after the filter was typed.
  struct ListChoiceRecord {
    ListChoiceRequest request;
    std::vector<size_t> shown;
  };
  const std::vector<ListChoiceRecord>& listChoices() const { return listChoices_; }
  // The titles and start folders of the folder dialogs shown.
  const std::vector<std::pair<std::string, std::string>>& folderDialogs() const {
    return folderDialogs_;
  }
  // The explorer's window as last shown; nullopt while it is closed.
  const std::optional<ExplorerView>& explorer() const { return explorer_; }
  int explorerShows() const { return explorerShows_; }
  // The cells of a table of the explorer's window, row by row.
  static std::vector<std::vector<std::string>> tableCells(const ExplorerTable& table);
  int beeps() const { return beeps_; }
  int focusRequests() const { return focusRequests_; }
  bool mainWindowFocused() const { return mainFocused_; }
  // The command of the enabled menu item whose shortcut this is.
  std::optional<int> acceleratorCommand(int keyCode, bool ctrl, bool shift = false) const;
  int threadsStarted() const { return threadsStarted_.load(); }
  std::vector<SleepRecord> sleeps() const;
  void clearSleeps();
  // The window's drawing as the latest showDrawingNow put it on the screen.
  const RecordingCanvas& screen() const { return screen_; }
  int screenUpdates() const { return screenUpdates_; }
  const std::optional<std::string>& clipboard() const { return clipboard_; }
  bool windowOpen() const { return handler_ != nullptr && !destroyed_; }
  std::vector<int> timers() const;
  // The owner-drawn control as last drawn.
  const RecordingCanvas& ownerDrawCanvas() const { return ownerDrawCanvas_; }

 private:
  void flushOwnerDraws();
  void setMainWindowFocus(bool on);
  // Grows the outer size so that the client area holds the minimum.
  void keepMinimumClientSize();

  WindowHandler* handler_ = nullptr;
  bool destroyed_ = false;
  bool closeRequested_ = false;
  std::thread::id windowThread_;
  RecordingCanvas canvas_;
  RecordingCanvas screen_;
  int screenUpdates_ = 0;
  RecordingCanvas ownerDrawCanvas_;
  std::map<int, bool> checks_;
  std::vector<MenuEntry> menus_;
  std::string title_;
  std::vector<std::string> titleHistory_;
  CursorShape cursor_ = CursorShape::Arrow;
  std::vector<CursorShape> cursorHistory_;
  std::optional<DialogTemplate> panel_;
  PixelRect panelPlace_;
  int outerWidth_ = 0;
  int outerHeight_ = 0;
  PixelSize frame_;
  PixelSize minimumClient_;
  PixelRect workArea_;
  std::string documentsFolder_;
  std::map<int, bool> enabledItems_;  // as set by enableMenuItem
  int pictureScale_ = 100;
  double displayScale_ = 1.0;
  std::map<int, std::string> panelTexts_;
  std::vector<std::pair<int, std::string>> panelHistory_;
  std::map<int, int> panelRedraws_;
  std::set<int> pendingOwnerDraws_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<std::string> dialogsRun_;
  std::vector<FileDialogRequest> fileDialogs_;
  std::deque<MessageBoxAnswer> boxAnswers_;
  std::deque<std::optional<std::string>> openAnswers_;
  std::deque<std::optional<std::string>> saveAnswers_;
  std::deque<DialogScript> dialogScripts_;
  std::deque<ListChoiceAnswer> listAnswers_;
  std::vector<ListChoiceRecord> listChoices_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::vector<std::pair<std::string, std::string>> folderDialogs_;
  std::optional<ExplorerView> explorer_;
  int explorerShows_ = 0;
  std::optional<std::string> clipboard_;
  bool shift_ = false;
  bool ctrl_ = false;
  int beeps_ = 0;
  int focusRequests_ = 0;
  bool mainFocused_ = false;
  std::map<int, int> timers_;
  std::atomic<bool> realTime_{false};
  std::atomic<int64_t> manualNow_{0};
  int64_t realOrigin_ = 0;
  std::atomic<int> threadsStarted_{0};
  mutable std::mutex sleepMutex_;
  std::vector<SleepRecord> sleeps_;
};

}  // namespace vantel

// The window-system stand-in: records the user interface's requests and
// delivers the events a caller scripts.
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>

#include "base/utf8_text.h"

namespace vantel {

namespace {

// Keeps the state of a window, its menus, panel, dialogs and clock in memory, so that a caller can
// drive a user interface without a screen and then look at what it did. Calls from the interface
// are stored or logged, and questions to the person are answered from queues filled beforehand,
// with a fallback when a queue is empty. Scripted events go to the handler given to
// createMainWindow, and flushOwnerDraws then draws the panel controls that the event asked to
// redraw. The clock is either set by hand or real, and the sleep log has a mutex because other
// threads may sleep too.
constexpr size_t kSleepLogLimit = 1 << 16;

// The steady clock has no meaningful zero, so only differences count: nowMs subtracts the value
// taken at construction.
int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---------------------------------------------------------------- canvas

void RecordingCanvas::drawBitmap(std::string_view name, int x, int y) {
  // Pictures are keyed by their corner, so a later one at the same place replaces the earlier,
  // while the draw counter still counts both.
  bitmaps_[{x, y}] = std::string(name);
  ++bitmapDraws_;
}

void RecordingCanvas::fillRect(const PixelRect& rect, Rgb colour) {
  fills_.push_back({rect, colour});
}

void RecordingCanvas::frameRect(const PixelRect& rect, Rgb colour) {
  // The number of pictures drawn so far is stored with the frame, which tells whether a picture
  // was drawn before or after it.
  frames_.push_back({rect, colour, bitmapDraws_});
}

void RecordingCanvas::drawEdge(const PixelRect& rect, bool sunken) {
  edges_.push_back({rect, sunken});
}

void RecordingCanvas::drawText(int x, int y, std::string_view text, Rgb textColour,
                               Rgb background) {
  texts_.push_back({x, y, std::string(text), textColour, background});
}

void RecordingCanvas::drawLabel(const PixelRect& rect, std::string_view text, Rgb colour,
                                const LabelStyle& style) {
  labels_.push_back({rect, std::string(text), colour, style});
}

void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2, int width, Rgb colour) {
  lines_.push_back({x1, y1, x2, y2, width, colour});
}

// Finds a picture only by the exact corner it was drawn at; any other point, even one inside the
// picture, gives an empty string.
std::string RecordingCanvas::bitmapAt(int x, int y) const {
  auto it = bitmaps_.find({x, y});
  return it == bitmaps_.end() ? std::string() : it->second;
}

void RecordingCanvas::clear() {
  bitmaps_.clear();
  // The counter restarts together with the frames that quote it, so their order numbers stay
  // comparable.
  bitmapDraws_ = 0;
  frames_.clear();
  fills_.clear();
  edges_.clear();
  texts_.clear();
  labels_.clear();
  lines_.clear();
}

// ---------------------------------------------------------------- dialog

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialog) : template_(dialog) {
  // Controls with a negative id get no entry, as nothing could address them singly; if two
  // controls share an id, the later text stays.
  for (const DialogControl& c : dialog.controls)
    if (c.id >= 0) texts_[c.id] = c.text;
}

std::string HeadlessDialog::itemText(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void HeadlessDialog::setItemText(int id, std::string_view text) {
  // Edit boxes with a limit refuse what goes beyond it, as the real boxes do.
  for (const DialogControl& c : template_.controls)
    if (c.id == id && c.maxBytes > 0 &&
        (c.kind == ControlKind::Edit || c.kind == ControlKind::MultiLineEdit))
      text = utf8Prefix(text, c.maxBytes);
  // An id that the template lacks is stored as well, uncut, and itemText will return it.
  texts_[id] = std::string(text);
}

bool HeadlessDialog::isChecked(int id) const {
  auto it = checks_.find(id);
  return it != checks_.end() && it->second;
}

void HeadlessDialog::setChecked(int id, bool on) { checks_[id] = on; }

// The first result stands: a second call changes nothing, so a handler may end the dialog from
// several places.
void HeadlessDialog::end(int result) {
  if (!result_) result_ = result;
}

// ---------------------------------------------------------------- platform

HeadlessPlatform::HeadlessPlatform()
    : windowThread_(std::this_thread::get_id()), realOrigin_(steadyMs()) {}

HeadlessPlatform::~HeadlessPlatform() = default;

// Only a pointer to the handler is kept, so the handler must outlive the window. Nothing is
// painted until showMainWindow. Clearing destroyed_ lets a window be created again after an
// earlier one was destroyed, and the calling thread becomes the one that sleepMs marks as the
// window's.
bool HeadlessPlatform::createMainWindow(std::string_view title, int outerWidth, int outerHeight,
                                        WindowHandler& handler) {
  handler_ = &handler;
  outerWidth_ = outerWidth;
  outerHeight_ = outerHeight;
  destroyed_ = false;
  windowThread_ = std::this_thread::get_id();
  setWindowTitle(title);
  return true;
}

namespace {

// The item with the id in a menu tree (const or not); nullptr when none.
template <typename Entries>
auto findMenuItem(Entries& entries, int id) {
  using Found = decltype(&entries.front());
  // Searches depth first in menu order, so with a repeated id the first item wins. Separators and
  // submenu titles are never returned, even if their id matches.
  for (auto& e : entries) {
    if (e.kind == MenuEntry::Kind::Item && e.id == id) return Found{&e};
    if (e.kind == MenuEntry::Kind::Submenu)
      if (Found found = findMenuItem(e.children, id)) return found;
  }
  return Found{nullptr};
}

}  // namespace

// The new menus arrive with their own enabled flags, so the states set earlier through
// enableMenuItem are applied again. Check marks need no such step, since they are kept by id
// outside the tree.
void HeadlessPlatform::setMenuBar(const std::vector<MenuEntry>& menus) {
  menus_ = menus;
  for (const auto& [id, on] : enabledItems_)
    if (MenuEntry* item = findMenuItem(menus_, id)) item->enabled = on;
}

void HeadlessPlatform::checkMenuItem(int id, bool on) { checks_[id] = on; }

void HeadlessPlatform::enableMenuItem(int id, bool on) {
  // Remembered even when no such item exists yet, so that a later setMenuBar can apply it.
  enabledItems_[id] = on;
  if (MenuEntry* item = findMenuItem(menus_, id)) item->enabled = on;
}

bool HeadlessPlatform::menuEnabled(int id) const {
  const MenuEntry* item = findMenuItem(menus_, id);
  return item != nullptr && item->enabled;
}

void HeadlessPlatform::setWindowTitle(std::string_view title) {
  title_ = std::string(title);
  titleHistory_.push_back(title_);
}

void HeadlessPlatform::showMainWindow() {
  paint();
  // A window shown gets the focus, told to its handler.
  mainFocused_ = false;
  // The focus flag was reset just above because setMainWindowFocus reports changes only; without
  // the reset, a window shown again while focused would not tell its handler.
  setMainWindowFocus(true);
}

void HeadlessPlatform::closeMainWindow() {
  closeRequested_ = true;
  destroy();
}

void HeadlessPlatform::focusMainWindow() {
  // Counts the request even when the window already has the focus and the handler hears nothing.
  ++focusRequests_;
  setMainWindowFocus(true);
}

// The flag changes before the handler is called, so a handler that asks for the same state again
// returns at once instead of recursing.
void HeadlessPlatform::setMainWindowFocus(bool on) {
  if (mainFocused_ == on) return;
  mainFocused_ = on;
  if (windowOpen()) handler_->onFocusChange(on);
}

void HeadlessPlatform::focusPanel() {
  if (!windowOpen()) return;
  setMainWindowFocus(false);
  flushOwnerDraws();
}

// Key, Ctrl and Shift must all match exactly, and the first enabled item in menu order wins. A key
// of 0 marks an item without a shortcut. The lambda receives itself as an argument because it
// cannot name itself in order to recurse into submenus.
std::optional<int> HeadlessPlatform::acceleratorCommand(int keyCode, bool ctrl, bool shift) const {
  const MenuAccelerator pressed{keyCode, ctrl, shift};
  std::optional<int> found;
  auto search = [&](const std::vector<MenuEntry>& entries, auto& self) -> void {
    for (const MenuEntry& e : entries) {
      if (found) return;
      if (e.kind == MenuEntry::Kind::Submenu) self(e.children, self);
      if (e.kind == MenuEntry::Kind::Item && e.enabled && e.accelerator.key != 0 &&
          e.accelerator == pressed)
        found = e.id;
    }
  };
  search(menus_, search);
  return found;
}

// Starting a timer under an id in use replaces its period.
void HeadlessPlatform::startTimer(int timerId, int periodMs) { timers_[timerId] = periodMs; }

int HeadlessPlatform::runMessageLoop() {
  // Only meaningful in real time: ticks at the timers' period until closed.
  while (windowOpen()) {
    // Each round delivers every timer once, whatever its own period. The first entry's period
    // alone sets the pause, or 40 ms when there are no timers. The pause bypasses sleepMs, so it
    // leaves no trace in the sleep log.
    tick();
    int period = timers_.empty() ? 40 : timers_.begin()->second;
    std::this_thread::sleep_for(std::chrono::milliseconds(period));
  }
  return 0;
}

void HeadlessPlatform::setCursor(CursorShape shape) {
  cursor_ = shape;
  cursorHistory_.push_back(shape);
}

void HeadlessPlatform::setPictureScale(int percent) { pictureScale_ = percent; }

void HeadlessPlatform::resizeMainWindow(int outerWidth, int outerHeight) {
  outerWidth_ = outerWidth;
  outerHeight_ = outerHeight;
  keepMinimumClientSize();
  if (windowOpen()) paint();
}

void HeadlessPlatform::setMinimumClientSize(int width, int height) {
  minimumClient_ = {width, height};
  keepMinimumClientSize();
}

// The minimum is for the client area, so the frame is added before comparing outer sizes. With a
// minimum of 680 x 580 and a frame of 16 x 39, an outer size of 600 x 700 becomes 696 x 700.
void HeadlessPlatform::keepMinimumClientSize() {
  outerWidth_ = std::max(outerWidth_, minimumClient_.width + frame_.width);
  outerHeight_ = std::max(outerHeight_, minimumClient_.height + frame_.height);
}

void HeadlessPlatform::setWindowFrame(PixelSize frame) {
  frame_ = frame;
  if (!windowOpen()) return;
  keepMinimumClientSize();
  // The size is corrected first, so the handler sees one that already allows for the new frame.
  handler_->onWindowPlaced();
  flushOwnerDraws();
}

void HeadlessPlatform::setScreenWorkArea(const PixelRect& area) {
  workArea_ = area;
  if (!windowOpen()) return;
  handler_->onWindowPlaced();
  flushOwnerDraws();
}

void HeadlessPlatform::createPanel(const DialogTemplate& panel, const PixelRect& where) {
  panel_ = panel;
  panelPlace_ = where;
  for (const DialogControl& c : panel.controls)
    if (c.id >= 0) panelTexts_[c.id] = c.text;
}

void HeadlessPlatform::setPanelText(int controlId, std::string_view text) {
  panelTexts_[controlId] = std::string(text);
  // The history holds only texts set by the program; typeIntoPanel changes the current text
  // without adding to it.
  panelHistory_.emplace_back(controlId, std::string(text));
}

std::string HeadlessPlatform::panelText(int controlId) const {
  auto it = panelTexts_.find(controlId);
  return it == panelTexts_.end() ? std::string() : it->second;
}

// Unlike createPanel, this leaves panelTexts_ alone, so a panel laid out at another size keeps its
// current texts. Before a panel exists it does nothing.
void HeadlessPlatform::layoutPanel(const DialogTemplate& panel, const PixelRect& where) {
  if (!panel_) return;
  panel_ = panel;
  panelPlace_ = where;
}

void HeadlessPlatform::redrawPanelControl(int controlId) {
  // Counts the request, not the drawing, which waits for flushOwnerDraws.
  ++panelRedraws_[controlId];
  pendingOwnerDraws_.insert(controlId);
}

void HeadlessPlatform::flushOwnerDraws() {
  // Like a window system, the control is drawn once the current event has
  // been handled.
  while (!pendingOwnerDraws_.empty() && windowOpen()) {
    int id = *pendingOwnerDraws_.begin();
    // Removed before the handler runs, so a redraw requested while drawing is queued again and
    // handled by this same loop. A handler that always asks again would keep the loop from ending.
    pendingOwnerDraws_.erase(pendingOwnerDraws_.begin());
    // The analysis button's size on a classic screen, at the panel's scale.
    const int percent = panel_ ? panel_->scalePercent : 100;
    // Whole-number division rounds down: at 150 percent the size is 48 x 31, from 31.5.
    PixelRect rect{0, 0, 32 * percent / 100, 21 * percent / 100};
    // The canvas is shared by all the controls, so afterwards it shows only the one drawn last.
    ownerDrawCanvas_.clear();
    handler_->onPanelOwnerDraw(id, ownerDrawCanvas_, rect);
  }
}

int HeadlessPlatform::runDialog(const DialogTemplate& dialog, DialogHandler& handler) {
  dialogsRun_.push_back(dialog.name);
  HeadlessDialog d(dialog);
  handler.onInit(d);
  if (!dialogScripts_.empty()) {
    // The script leaves the queue before it runs, so a dialog opened from inside it takes the next
    // script. It is used up even if onInit has already ended the dialog.
    DialogScript script = std::move(dialogScripts_.front());
    dialogScripts_.pop_front();
    if (!d.ended()) script(d, handler);
  }
  // A dialog that neither onInit nor a script ended would otherwise wait for ever; it finishes
  // with result 2.
  if (!d.ended()) d.end(2);
  return d.result();
}

std::optional<std::string> HeadlessPlatform::chooseFolder(std::string_view title,
                                                          const std::string& folder) {
  folderDialogs_.emplace_back(std::string(title), folder);
  // An empty queue answers like a cancelled dialog. A queued answer may itself be empty, to script
  // a cancel before later answers.
  if (folderAnswers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(folderAnswers_.front());
  folderAnswers_.pop_front();
  return answer;
}

void HeadlessPlatform::showExplorer(const ExplorerView& view) {
  explorer_ = view;
  ++explorerShows_;
}

void HeadlessPlatform::closeExplorer() { explorer_.reset(); }

void HeadlessPlatform::explorerAction(ExplorerAction action, size_t row) {
  if (!explorer_ || handler_ == nullptr || destroyed_) return;
  // The view is dropped before the handler hears of it, so a handler that shows the explorer again
  // does not have its new view erased.
  if (action == ExplorerAction::Closed) explorer_.reset();
  handler_->onExplorer(action, row);
  flushOwnerDraws();
}

// A table without a cell function still gives the full rows and columns, filled with empty
// strings.
std::vector<std::vector<std::string>> HeadlessPlatform::tableCells(const ExplorerTable& table) {
  std::vector<std::vector<std::string>> cells(table.rows);
  for (size_t row = 0; row < table.rows; ++row)
    for (size_t column = 0; column < table.columns.size(); ++column)
      cells[row].push_back(table.cell ? table.cell(row, column) : std::string());
  return cells;
}

std::optional<size_t> HeadlessPlatform::chooseFromList(const ListChoiceRequest& request) {
  ListChoiceAnswer answer;
  if (!listAnswers_.empty()) {
    answer = listAnswers_.front();
    listAnswers_.pop_front();
  }
  ListChoiceRecord record{request, listChoiceMatches(request, answer.filter)};
  std::optional<size_t> chosen;
  // The scripted index counts the rows left after filtering and is turned back into an index of
  // the whole list: if rows 2, 5 and 7 match, index 1 chooses row 5. An index past the end chooses
  // nothing.
  if (answer.shownIndex && *answer.shownIndex < record.shown.size())
    chosen = record.shown[*answer.shownIndex];
  listChoices_.push_back(std::move(record));
  return chosen;
}

std::optional<std::string> HeadlessPlatform::openFileDialog(const FileDialogRequest& request) {
  fileDialogs_.push_back(request);
  if (openAnswers_.empty()) return std::nullopt;
  auto answer = openAnswers_.front();
  openAnswers_.pop_front();
  return answer;
}

std::optional<std::string> HeadlessPlatform::saveFileDialog(const FileDialogRequest& request) {
  fileDialogs_.push_back(request);
  if (saveAnswers_.empty()) return std::nullopt;
  auto answer = saveAnswers_.front();
  saveAnswers_.pop_front();
  return answer;
}

MessageBoxAnswer HeadlessPlatform::messageBox(std::string_view text, std::string_view caption,
                                              MessageBoxButtons buttons) {
  messageBoxes_.push_back({std::string(text), std::string(caption), buttons});
  if (!boxAnswers_.empty()) {
    MessageBoxAnswer a = boxAnswers_.front();
    boxAnswers_.pop_front();
    return a;
  }
  // Without a scripted answer the box agrees, so unscripted runs take the Ok or Yes path.
  switch (buttons) {
    case MessageBoxButtons::Ok:
    case MessageBoxButtons::OkCancel:
      return MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::YesNoCancel:
      return MessageBoxAnswer::Yes;
  }
  return MessageBoxAnswer::Ok;
}

void HeadlessPlatform::beep() { ++beeps_; }

std::optional<std::string> HeadlessPlatform::clipboardText() { return clipboard_; }

bool HeadlessPlatform::setClipboardText(std::string_view text) {
  clipboard_ = std::string(text);
  return true;
}

int64_t HeadlessPlatform::nowMs() const {
  // Real time counts from the construction of the platform, not from the moment setRealTime was
  // called.
  if (realTime_.load()) return steadyMs() - realOrigin_;
  return manualNow_.load();
}

void HeadlessPlatform::sleepMs(int ms) {
  {
    // The lock ends with this block, before the sleep itself, so a sleeping thread does not hold
    // up others. A log of 65,536 entries loses its oldest 32,768 at once, rather than one at every
    // call.
    std::lock_guard<std::mutex> lock(sleepMutex_);
    // Polling loops sleep a millisecond at a time: keep the log bounded.
    if (sleeps_.size() >= kSleepLogLimit)
      sleeps_.erase(sleeps_.begin(), sleeps_.begin() + kSleepLogLimit / 2);
    sleeps_.push_back({ms, std::this_thread::get_id() == windowThread_});
  }
  if (ms <= 0) return;
  // On the manual clock each sleep lasts about 1 ms of real time, so polling threads still give
  // way to others. The manual clock itself does not move; only setNowMs and advanceMs change it.
  int real = realTime_.load() ? ms : 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(real));
}

std::thread HeadlessPlatform::startThread(std::function<void()> body) {
  threadsStarted_.fetch_add(1);
  // The caller owns the thread and must join or detach it before the object is destroyed, or the
  // program terminates.
  return std::thread(std::move(body));
}

void HeadlessPlatform::tick() {
  if (!windowOpen()) return;
  if (timers_.empty()) {
    // With no timer started, a tick still reaches the handler, as timer 1.
    handler_->onTimer(1);
    flushOwnerDraws();
    return;
  }
  // Copy: a handler may start or stop timers.
  auto timers = timers_;
  for (const auto& [id, period] : timers) {
    // Checked before each timer, since the one before may have closed the window. A timer started
    // during the round waits for the next tick.
    if (!windowOpen()) return;
    handler_->onTimer(id);
    flushOwnerDraws();
  }
}

void HeadlessPlatform::mouse(MouseAction action, int x, int y) {
  if (!windowOpen()) return;
  handler_->onMouse(action, x, y);
  flushOwnerDraws();
}

void HeadlessPlatform::key(int keyCode, bool shift, bool ctrl) {
  if (!windowOpen()) return;
  bool oldShift = shift_, oldCtrl = ctrl_;
  // The modifier state holds only during this event, including the redraws it causes. The old
  // values are put back afterwards, so a key sent from inside a handler does not disturb the outer
  // one.
  shift_ = shift;
  ctrl_ = ctrl;
  // A menu shortcut runs its item, as the window system does; the key does
  // not reach the window. Other keys reach the main window only while it has
  // the focus (a panel button that has it takes them itself).
  if (std::optional<int> id = acceleratorCommand(keyCode, ctrl, shift))
    handler_->onCommand(*id);
  else if (mainFocused_)
    handler_->onKeyDown(keyCode);
  flushOwnerDraws();
  shift_ = oldShift;
  ctrl_ = oldCtrl;
}

void HeadlessPlatform::command(int id) {
  if (!windowOpen()) return;
  // Runs the command whether or not the menu item is enabled or exists; callers that care must ask
  // menuEnabled first.
  handler_->onCommand(id);
  flushOwnerDraws();
}

void HeadlessPlatform::panelButton(int controlId) {
  if (!windowOpen()) return;
  // A click takes the focus from the main window before the command runs, so later plain keys do
  // not reach it until it is focused again.
  setMainWindowFocus(false);
  handler_->onPanelCommand(controlId);
  flushOwnerDraws();
}

void HeadlessPlatform::typeIntoPanel(int controlId, std::string_view text) {
  // Stored before the handler is told, so the handler reads the new text through panelText.
  panelTexts_[controlId] = std::string(text);
  if (!windowOpen()) return;
  handler_->onPanelCommand(controlId);
  flushOwnerDraws();
}

void HeadlessPlatform::paint() {
  if (!windowOpen()) return;
  // The canvas is not cleared here, so recordings of successive paints add up until someone clears
  // it.
  handler_->onPaint(canvas_);
  flushOwnerDraws();
}

void HeadlessPlatform::destroy() {
  if (!windowOpen()) return;
  WindowHandler* h = handler_;
  // Set before the handler is told, so an explorerAction made from within onDestroy already does
  // nothing.
  destroyed_ = true;
  h->onDestroy();
}

void HeadlessPlatform::setRealTime(bool on) { realTime_.store(on); }

void HeadlessPlatform::setNowMs(int64_t ms) { manualNow_.store(ms); }

// Moves the clock only; timers fire when tick is called. The addition is atomic, so other threads
// may read the time meanwhile.
void HeadlessPlatform::advanceMs(int64_t ms) { manualNow_.fetch_add(ms); }

bool HeadlessPlatform::menuChecked(int id) const {
  auto it = checks_.find(id);
  return it != checks_.end() && it->second;
}

std::vector<int> HeadlessPlatform::checkedMenuItems() const {
  std::vector<int> ids;
  for (const auto& [id, on] : checks_)
    if (on) ids.push_back(id);
  return ids;
}

std::vector<std::string> HeadlessPlatform::panelTextsOf(int controlId) const {
  std::vector<std::string> out;
  for (const auto& [id, text] : panelHistory_)
    if (id == controlId) out.push_back(text);
  return out;
}

int HeadlessPlatform::panelRedraws(int controlId) const {
  auto it = panelRedraws_.find(controlId);
  return it == panelRedraws_.end() ? 0 : it->second;
}

// Returns a copy made under the lock, so the caller can go through it while other threads add
// entries.
std::vector<HeadlessPlatform::SleepRecord> HeadlessPlatform::sleeps() const {
  std::lock_guard<std::mutex> lock(sleepMutex_);
  return sleeps_;
}

void HeadlessPlatform::clearSleeps() {
  std::lock_guard<std::mutex> lock(sleepMutex_);
  sleeps_.clear();
}

std::vector<int> HeadlessPlatform::timers() const {
  std::vector<int> ids;
  for (const auto& [id, period] : timers_) ids.push_back(id);
  return ids;
}

}  // namespace vantel

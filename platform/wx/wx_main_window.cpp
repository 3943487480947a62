// The main window's frame and client area: paint from the off-screen copy
// with background erasing suppressed, mouse and keys with the Shift and Ctrl
// state of each event, the timer and the menu commands, and closing.
#include "platform/wx/wx_main_window.h"

#include <wx/dcclient.h>
#include <wx/region.h>

#include <algorithm>

namespace vantel {

namespace {

// The off-screen copy is never smaller than the window's designed size.
constexpr int kMinCopyWidth = 680;
constexpr int kMinCopyHeight = 600;

}  // namespace

int virtualKeyCode(int code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return 0x60 + (code - WXK_NUMPAD0);
  switch (code) {
    case WXK_BACK:
      return keys::kBackspace;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return keys::kReturn;
    case WXK_ESCAPE:
      return keys::kEscape;
    case WXK_SPACE:
      return keys::kSpace;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      return keys::kLeft;
    case WXK_UP:
    case WXK_NUMPAD_UP:
      return keys::kUp;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      return keys::kRight;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      return keys::kDown;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      return keys::kDelete;
    case WXK_TAB:
      return keys::kTab;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return keys::kHome;
    case WXK_END:
    case WXK_NUMPAD_END:
      return keys::kEnd;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      return keys::kPageUp;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      return keys::kPageDown;
    default:
      if (code >= WXK_F1 && code <= WXK_F12) return keys::kF1 + (code - WXK_F1);
      return -1;
  }
}

// ---------------------------------------------------------------- client area

ClientArea::ClientArea(wxWindow* parent, WxPlatform::Impl& impl)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE),
      impl_(impl) {
  // The program paints every pixel itself: no background erasing.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  ensureCopy(wxSize(kMinCopyWidth, kMinCopyHeight));
  Bind(wxEVT_PAINT, &ClientArea::onPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  Bind(wxEVT_SIZE, &ClientArea::onSize, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                    wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK,
                    wxEVT_MOTION, wxEVT_ENTER_WINDOW})
    Bind(type, &ClientArea::onMouse, this);
  Bind(wxEVT_KEY_DOWN, &ClientArea::onKeyDown, this);
  Bind(wxEVT_SET_FOCUS, &ClientArea::onFocus, this);
  Bind(wxEVT_KILL_FOCUS, &ClientArea::onFocus, this);
}

void ClientArea::onFocus(wxFocusEvent& e) {
  const bool focused = e.GetEventType() == wxEVT_SET_FOCUS;
  impl_.dispatch(impl_.shiftNow(), impl_.ctrlNow(),
                 [focused](WindowHandler& h) { h.onFocusChange(focused); });
  e.Skip();
}

void ClientArea::focusPanel(bool forward) {
  // The panel's controls in their tab order; Tab goes to the first one,
  // Shift+Tab to the last.
  if (impl_.panel == nullptr) return;
  const wxWindowList& children = impl_.panel->GetChildren();
  wxWindow* target = nullptr;
  for (wxWindow* child : children) {
    if (!child->CanAcceptFocusFromKeyboard()) continue;
    target = child;
    if (forward) break;
  }
  if (target != nullptr) target->SetFocus();
}

ClientArea::~ClientArea() {
  canvas_.reset();
  copyDc_.SelectObject(wxNullBitmap);
}

void ClientArea::ensureCopy(const wxSize& wanted) {
  const int w = std::max(wanted.GetWidth(), kMinCopyWidth);
  const int h = std::max(wanted.GetHeight(), kMinCopyHeight);
  if (copy_.IsOk() && copy_.GetWidth() >= w && copy_.GetHeight() >= h) return;
  wxBitmap bigger(w, h, 24);
  wxMemoryDC dc(bigger);
  dc.SetBackground(wxBrush(wxColour(0x44, 0x44, 0x44)));
  dc.Clear();
  if (copy_.IsOk()) dc.Blit(0, 0, copy_.GetWidth(), copy_.GetHeight(), &copyDc_, 0, 0);
  dc.SelectObject(wxNullBitmap);
  canvas_.reset();
  copyDc_.SelectObject(wxNullBitmap);
  copy_ = bigger;
  copyDc_.SelectObject(copy_);
  canvas_ = std::make_unique<wxp::DcCanvas>(copyDc_, this,
                                            [this](const wxRect& r) { RefreshRect(r, false); });
}

void ClientArea::onPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (needsProgramPaint_) {
    needsProgramPaint_ = false;
    impl_.dispatch(false, false, [this](WindowHandler& h) { h.onPaint(*canvas_); });
  }
  for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
    wxRect r = it.GetRect();
    dc.Blit(r.x, r.y, r.width, r.height, &copyDc_, r.x, r.y);
  }
}

void ClientArea::onSize(wxSizeEvent& e) {
  // A size change repaints the whole window.
  ensureCopy(e.GetSize());
  needsProgramPaint_ = true;
  Refresh(false);
  e.Skip();
}

void ClientArea::repaintAll() {
  ensureCopy(GetClientSize());
  needsProgramPaint_ = true;
  Refresh(false);
}

void ClientArea::onMouse(wxMouseEvent& e) {
  const int x = e.GetX(), y = e.GetY();
  const wxEventType type = e.GetEventType();
  std::optional<MouseAction> action;
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    action = MouseAction::LeftDown;
  else if (type == wxEVT_LEFT_UP)
    action = MouseAction::LeftUp;
  else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
    action = MouseAction::RightDown;
  else if (type == wxEVT_RIGHT_UP)
    action = MouseAction::RightUp;
  else if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK)
    action = MouseAction::MiddleDown;
  else if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW)
    action = MouseAction::Move;  // entering the window is a move to where the pointer is
  if (action) {
    if (*action == MouseAction::Move) lastMove_ = wxPoint(x, y);
    impl_.dispatch(e.ShiftDown(), e.ControlDown(),
                   [&](WindowHandler& h) { h.onMouse(*action, x, y); });
  }
  e.Skip();
}

void ClientArea::pollPointer() {
  // Some toolkits hold back pointer motion while nothing else happens; a
  // pointer that moved over the client area without a report gets one here.
  if (!IsShownOnScreen() || !GetParent()->IsEnabled()) return;
  const wxPoint screen = wxGetMousePosition();
  if (wxFindWindowAtPoint(screen) != this) return;
  const wxPoint p = ScreenToClient(screen);
  if (p == lastMove_) return;
  lastMove_ = p;
  const wxMouseState state = wxGetMouseState();
  impl_.dispatch(state.ShiftDown(), state.ControlDown(),
                 [p](WindowHandler& h) { h.onMouse(MouseAction::Move, p.x, p.y); });
}

void ClientArea::onKeyDown(wxKeyEvent& e) {
  // Keys with Alt belong to the system (the menu bar's mnemonics), as do
  // keys the program does not know.
  const int key = e.AltDown() ? -1 : virtualKeyCode(e.GetKeyCode());
  if (key < 0) {
    e.Skip();
    return;
  }
  // The menu's shortcuts belong to the menu: the toolkit runs the item.
  const MenuAccelerator pressed{key, e.ControlDown(), e.ShiftDown()};
  for (const MenuAccelerator& a : impl_.accelerators) {
    if (a == pressed) {
      e.Skip();
      return;
    }
  }
  // Other function keys stay with the system (F10 opens the menu bar).
  if (key >= keys::kF1 && key < keys::kF1 + 12) {
    e.Skip();
    return;
  }
  // Tab leaves the board for the side panel's controls.
  if (key == keys::kTab && !e.ControlDown()) {
    focusPanel(!e.ShiftDown());
    return;
  }
  impl_.dispatch(e.ShiftDown(), e.ControlDown(), [key](WindowHandler& h) { h.onKeyDown(key); });
}

// ---------------------------------------------------------------- frame

MainFrame::MainFrame(WxPlatform::Impl& impl, const wxString& title, const wxSize& outerSize)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, outerSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX),
      impl_(impl) {
  SetIcon(wxp::programIcon());
  client_ = new ClientArea(this, impl);
  Bind(wxEVT_MENU, &MainFrame::onMenu, this);
  Bind(wxEVT_TIMER, &MainFrame::onTimer, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
  Bind(wxEVT_SIZE, &MainFrame::onSize, this);
  Bind(wxEVT_MOVE, &MainFrame::onMove, this);
}

void MainFrame::onSize(wxSizeEvent& e) {
  e.Skip();  // the frame lays its client area out
  windowPlaced();
}

void MainFrame::onMove(wxMoveEvent& e) {
  e.Skip();
  windowPlaced();
}

void MainFrame::windowPlaced() {
  // Once the event is over: the frame has its new size, and a resize from
  // inside a size event would not be seen by the toolkit.
  if (placePending_) return;
  placePending_ = true;
  CallAfter([this] {
    placePending_ = false;
    if (impl_.destroyed) return;
    keepMinimumClientSize();
    impl_.dispatch(impl_.shiftNow(), impl_.ctrlNow(), [](WindowHandler& h) { h.onWindowPlaced(); });
  });
}

void MainFrame::keepMinimumClientSize() {
  const wxSize have = GetClientSize();
  const wxSize want(std::max(have.x, impl_.minimumClient.width),
                    std::max(have.y, impl_.minimumClient.height));
  if (want == have || have == clientWhenAsked_) return;
  clientWhenAsked_ = have;
  SetClientSize(want);
}

void MainFrame::onMenu(wxCommandEvent& e) {
  const int id = e.GetId();
  // The menu toggles a check item by itself; the program sets the marks.
  if (wxMenuBar* bar = GetMenuBar()) {
    if (wxMenuItem* item = bar->FindItem(id); item != nullptr && item->IsCheckable()) {
      auto it = impl_.wantedChecks.find(id);
      item->Check(it != impl_.wantedChecks.end() && it->second);
    }
  }
  impl_.dispatch(impl_.shiftNow(), impl_.ctrlNow(), [id](WindowHandler& h) { h.onCommand(id); });
}

void MainFrame::onTimer(wxTimerEvent& e) {
  // Ticks count only once the message loop runs: a message box shown during
  // start-up must not let the tick start the computer early.
  if (!impl_.loopRunning) return;
  client_->pollPointer();
  const int id = e.GetId();
  impl_.dispatch(impl_.shiftNow(), impl_.ctrlNow(), [id](WindowHandler& h) { h.onTimer(id); });
}

void MainFrame::onClose(wxCloseEvent&) {
  impl_.windowDestroyed();
  Destroy();
}

}  // namespace vantel

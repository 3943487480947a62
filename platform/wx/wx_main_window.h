// The main window on wxWidgets: a frame without a sizing border holding one
// client area. The client area keeps an off-screen copy of everything drawn
// into it; painting copies from it, so drawing between paints (the board's
// redraws, the flip animation) and exposures show the same picture. The
// program's own paint runs when the copy is first needed and after a size
// change.
#pragma once

#include <wx/dcmemory.h>

#include <memory>

#include "platform/wx/wx_internal.h"

namespace vantel {

class ClientArea : public wxWindow {
 public:
  ClientArea(wxWindow* parent, WxPlatform::Impl& impl);
  ~ClientArea() override;

  // Draws into the off-screen copy; what is drawn is shown at the next paint.
  Canvas& canvas() { return *canvas_; }

  // Reports a pointer move the toolkit has not reported yet (called by the tick).
  void pollPointer();

  // Has the program paint the whole window again at the next paint.
  void repaintAll();

  bool AcceptsFocus() const override { return true; }
  bool AcceptsFocusFromKeyboard() const override { return true; }

 private:
  void ensureCopy(const wxSize& size);
  void onPaint(wxPaintEvent& e);
  void onSize(wxSizeEvent& e);
  void onMouse(wxMouseEvent& e);
  void onKeyDown(wxKeyEvent& e);
  void onFocus(wxFocusEvent& e);
  void focusPanel(bool forward);

  WxPlatform::Impl& impl_;
  wxBitmap copy_;
  wxMemoryDC copyDc_;
  std::unique_ptr<wxp::DcCanvas> canvas_;
  bool needsProgramPaint_ = true;
  wxPoint lastMove_{-1, -1};  // the latest pointer position reported as a move
};

class MainFrame : public wxFrame {
 public:
  MainFrame(WxPlatform::Impl& impl, const wxString& title, const wxSize& outerSize);

  ClientArea* clientArea() { return client_; }
  void onMenu(wxCommandEvent& e);
  void onTimer(wxTimerEvent& e);
  void onClose(wxCloseEvent& e);
  // Grows the window where its client area is smaller than the program's
  // minimum (the frame or menu bar took more of the outer size than
  // expected). A window manager that refuses the larger size is asked only
  // once at each client size.
  void keepMinimumClientSize();
  // The program asked for a new size or minimum: ask again.
  void sizeRequested() { clientWhenAsked_ = wxDefaultSize; }

 private:
  void onSize(wxSizeEvent& e);
  void onMove(wxMoveEvent& e);
  void windowPlaced();

  WxPlatform::Impl& impl_;
  ClientArea* client_ = nullptr;
  bool placePending_ = false;
  wxSize clientWhenAsked_ = wxDefaultSize;  // the client size the minimum was last asked at
};

// The virtual key code of a wx key event, or -1 for keys the program does
// not know.
int virtualKeyCode(int wxKeyCode);

}  // namespace vantel

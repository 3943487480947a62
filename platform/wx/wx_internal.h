// Shared pieces of the wxWidgets platform: text conversion, the canvas over
// a wx device context, the pictures as wx bitmaps and cursors, the windows
// built from dialog templates, and the platform's private state.
#pragma once

#include <wx/wx.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wx/wx_platform.h"

namespace vantel::wxp {

// The program's texts are UTF-8; a text that is not valid UTF-8 is taken as
// Latin-1 so that nothing is lost on the way to the screen.
wxString toWx(std::string_view text);
std::string fromWx(const wxString& text);

// Multi-line edit controls show "\n"; the program writes and reads "\r\n".
wxString toEditText(std::string_view text);
std::string fromEditText(const wxString& text);

wxColour toColour(Rgb rgb);
Rgb fromColour(const wxColour& colour);

// The pictures as bitmaps, made once on first use at the current board size.
const wxBitmap* pictureBitmap(std::string_view name);
// The board size the pictures are drawn at, in percent of the classic one;
// bitmaps and cursors taken before are no longer valid.
void setPictureScale(int percent);
// The cursor for a shape: the system arrow and wait cursors, the disc cursors.
const wxCursor& cursorFor(CursorShape shape);
// The program's icon.
wxIcon programIcon();
// Releases the bitmaps and cursors made so far (before wxWidgets shuts down).
void releasePictures();

// A Canvas over a wx device context. Every drawing call reports the pixels
// it touched to `touched`, when given.
class DcCanvas : public Canvas {
 public:
  // `window` is the window drawn on, for the native look of button edges.
  DcCanvas(wxDC& dc, wxWindow* window, std::function<void(const wxRect&)> touched = {});
  void drawBitmap(std::string_view name, int x, int y) override;
  void fillRect(const PixelRect& rect, Rgb colour) override;
  void frameRect(const PixelRect& rect, Rgb colour) override;
  void drawEdge(const PixelRect& rect, bool sunken) override;
  void drawText(int x, int y, std::string_view text, Rgb textColour, Rgb background) override;
  // In wx_lines_and_labels.cpp.
  void drawLabel(const PixelRect& rect, std::string_view text, Rgb colour,
                 const LabelStyle& style) override;
  void drawLine(int x1, int y1, int x2, int y2, int width, Rgb colour) override;

 private:
  void touch(const wxRect& r) {
    if (touched_) touched_(r);
  }
  wxDC& dc_;
  wxWindow* window_;
  std::function<void(const wxRect&)> touched_;
};

// The font of a dialog template: "Helv" and "MS Sans Serif" stand for the
// system's sans-serif face. Its points grow with the template's scale.
wxFont templateFont(const DialogTemplate& t);

// Dialog units of a font: a horizontal unit is a quarter of the font's
// average character width (over the 52 letters, rounded as the window system
// does), a vertical unit an eighth of its height. Those of a template are
// the units of its font at its own points, multiplied by its scale, so that
// every size grows by exactly the board size's factor.
struct DialogUnits {
  int baseX = 6;
  int baseY = 13;
  int percent = 100;
  explicit DialogUnits(const wxFont& font);
  explicit DialogUnits(const DialogTemplate& t);
  wxPoint toPixels(int x, int y) const;
  wxSize toPixels(const wxSize& size) const;
};

// Builds the controls of a template on `parent` (a panel or a dialog whose
// font is the template's), positions converted from dialog units by that
// font. Controls with an id are returned by id.
struct BuiltControls {
  std::map<int, wxWindow*> byId;
  std::vector<wxWindow*> inOrder;  // one per control of the template, in its order
};
using OwnerDraw = std::function<void(int id, Canvas& canvas, const PixelRect& rect)>;
using ControlCommand = std::function<void(int id)>;
BuiltControls buildControls(wxWindow* parent, const DialogTemplate& t, const OwnerDraw& ownerDraw,
                            const ControlCommand& command);
// Lays built controls out again from their template, at its font and scale.
void layoutControls(wxWindow* parent, const DialogTemplate& t, const BuiltControls& built);

// Item text of a built control, and setting it without a notification.
std::string controlText(const wxWindow* control);
void setControlText(wxWindow* control, std::string_view text);

// Runs a modal dialog from a template; returns the value given to end().
int runTemplateDialog(wxWindow* parent, const DialogTemplate& t, DialogHandler& handler);

// Runs the list-choice dialog; the row chosen, nullopt when cancelled.
std::optional<size_t> runListChoice(wxWindow* parent, const ListChoiceRequest& request);

// The opening explorer's modeless window (wx_explorer.cpp). The sink hears
// its actions; Closed comes after the window is gone.
using ExplorerActionSink = std::function<void(ExplorerAction action, size_t row)>;
class ExplorerFrame;
ExplorerFrame* openExplorerFrame(wxWindow* parent, ExplorerActionSink sink);
void showExplorerView(ExplorerFrame* frame, const ExplorerView& view);
// Destroys the window without a Closed action.
void closeExplorerFrame(ExplorerFrame* frame);

}  // namespace vantel::wxp

namespace vantel {

class MainFrame;
class ClientArea;

struct WxPlatform::Impl {
  WindowHandler* handler = nullptr;
  MainFrame* frame = nullptr;
  ClientArea* client = nullptr;
  wxPanel* panel = nullptr;
  wxp::BuiltControls panelControls;
  wxp::ExplorerFrame* explorer = nullptr;
  std::map<int, std::unique_ptr<wxTimer>> timers;
  std::map<int, bool> wantedChecks;   // the check marks as the program set them
  std::map<int, bool> wantedEnabled;  // the items the program enabled or disabled
  // The client area's least size (setMinimumClientSize).
  PixelSize minimumClient;
  // The menu's shortcuts: the main window leaves these keys to the menu.
  std::vector<MenuAccelerator> accelerators;
  CursorShape cursor = CursorShape::Arrow;
  std::function<void()> afterEvent;
  bool loopRunning = false;
  bool destroyed = false;
  // Shift and Ctrl as the event being handled reports them.
  int eventDepth = 0;
  bool eventShift = false;
  bool eventCtrl = false;

  // Runs one window event through the handler, with the modifier state of
  // the event, then the after-event hook.
  template <typename F>
  void dispatch(bool shift, bool ctrl, F&& f) {
    if (handler == nullptr || destroyed) return;
    bool savedShift = eventShift, savedCtrl = eventCtrl;
    eventShift = shift;
    eventCtrl = ctrl;
    ++eventDepth;
    f(*handler);
    --eventDepth;
    eventShift = savedShift;
    eventCtrl = savedCtrl;
    if (afterEvent && eventDepth == 0 && !destroyed) afterEvent();
  }
  bool shiftNow() const;
  bool ctrlNow() const;
  void windowDestroyed();
};

}  // namespace vantel

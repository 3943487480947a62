// WxPlatform: wxWidgets start and shut-down, the main window's operations,
// the menu bar with check marks, the side panel, modal dialogs, file
// dialogs, message boxes, the clipboard, the beep and the clocks.
#include "platform/wx/wx_platform.h"

#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_extension.h"
#include "platform/wx/wx_internal.h"
#include "platform/wx/wx_main_window.h"

namespace vantel {

namespace {

class VantelWxApp : public wxApp {
 public:
  bool OnInit() override { return true; }  // the program's main does the start-up
};

int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const int64_t kProcessStartMs = steadyMs();

// Menu items become check items when the program first sets their mark, so
// that items which are never marked show no check box.
void makeCheckable(wxMenuBar* bar, int id) {
  wxMenu* menu = nullptr;
  wxMenuItem* item = bar->FindItem(id, &menu);
  if (item == nullptr || menu == nullptr || item->IsCheckable()) return;
  size_t pos = 0;
  const wxMenuItemList& items = menu->GetMenuItems();
  for (auto node = items.GetFirst(); node; node = node->GetNext(), ++pos)
    if (node->GetData() == item) break;
  wxString label = item->GetItemLabel();
  const bool enabled = item->IsEnabled();
  menu->Destroy(item);
  menu->InsertCheckItem(pos, id, label)->Enable(enabled);
}

void collectAccelerators(const std::vector<MenuEntry>& entries, std::vector<MenuAccelerator>& out) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Submenu) collectAccelerators(e.children, out);
    if (e.kind == MenuEntry::Kind::Item && e.accelerator.key != 0) out.push_back(e.accelerator);
  }
}

void appendEntries(wxMenu* menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& e : entries) {
    switch (e.kind) {
      case MenuEntry::Kind::Item: {
        // The shortcut after a tab: the toolkit shows it beside the text and
        // makes it work.
        wxString label = wxp::toWx(e.text);
        if (const std::string accel = acceleratorLabel(e.accelerator); !accel.empty())
          label += "\t" + wxp::toWx(accel);
        menu->Append(e.id, label)->Enable(e.enabled);
        break;
      }
      case MenuEntry::Kind::Separator:
        menu->AppendSeparator();
        break;
      case MenuEntry::Kind::Submenu: {
        auto* sub = new wxMenu;
        appendEntries(sub, e.children);
        menu->AppendSubMenu(sub, wxp::toWx(e.text));
        break;
      }
    }
  }
}

wxString fileFilter(const FileDialogRequest& r) {
  if (r.pattern.empty()) return "*";
  wxString filter =
      wxp::toWx(r.filterName.empty() ? r.pattern : r.filterName) + "|" + wxp::toWx(r.pattern);
  for (const auto& [name, pattern] : r.moreFilters)
    filter += "|" + wxp::toWx(name.empty() ? pattern : name) + "|" + wxp::toWx(pattern);
  return filter;
}

// A file name with wildcards, such as the preset "*.vt3" taken as it is,
// names no file: it only says which files to list.
bool namesAPattern(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() || name.find_first_of("*?") != std::string::npos;
}

// Runs an open or save dialog, in the request's folder. The working
// directory is kept and restored afterwards, so the data files the program opens by bare name stay
// where they are whatever the dialog does; a pattern instead of a name shows the dialog again, in
// the folder the person had chosen.
std::optional<std::string> runFileDialog(wxWindow* parent, const FileDialogRequest& r, long style,
                                         int* filterIndex = nullptr) {
  const wxString workDir = wxGetCwd();
  wxString folder = wxp::toWx(r.folder);
  std::optional<std::string> chosen;
  for (;;) {
    wxFileDialog dialog(parent, wxp::toWx(r.title), folder, wxp::toWx(r.initialName), fileFilter(r),
                        style);
    const bool ok = dialog.ShowModal() == wxID_OK;
    if (!ok) break;
    std::string path = wxp::fromWx(dialog.GetPath());
    if (!namesAPattern(path)) {
      if (filterIndex != nullptr) *filterIndex = dialog.GetFilterIndex();
      chosen = std::move(path);
      break;
    }
    folder = dialog.GetDirectory();
  }
  if (wxGetCwd() != workDir) wxSetWorkingDirectory(workDir);
  return chosen;
}

}  // namespace

bool WxPlatform::Impl::shiftNow() const {
  return eventDepth > 0 ? eventShift : wxGetKeyState(WXK_SHIFT);
}

bool WxPlatform::Impl::ctrlNow() const {
  return eventDepth > 0 ? eventCtrl : wxGetKeyState(WXK_CONTROL);
}

void WxPlatform::Impl::windowDestroyed() {
  if (destroyed) return;
  for (auto& [id, timer] : timers) timer->Stop();
  if (handler != nullptr) handler->onDestroy();
  // The windows go with the frame; nothing may reach them afterwards.
  destroyed = true;
  panelControls.byId.clear();
  panel = nullptr;
  explorer = nullptr;  // a child of the frame, gone with it
  client = nullptr;
}

WxPlatform::WxPlatform() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<WxPlatform> WxPlatform::create(const std::string& programName, std::string& error) {
  // wxWidgets sees only the program name: the program reads its own options.
  static std::string name;
  name = programName.empty() ? "vantel" : programName;
  static char* argv[] = {name.data(), nullptr};
  static int argc = 1;
  // A toolkit assertion is reported on stderr instead of in a dialog that
  // would stop the program.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(
        stderr, "vantel: toolkit assertion %s failed in %s (%s:%d) %s\n",
        static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(func.utf8_str()),
        static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(msg.utf8_str()));
  });
  wxApp::SetInstance(new VantelWxApp);
  if (!wxEntryStart(argc, argv)) {
    error = "cannot open the display";
    return nullptr;
  }
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    error = "cannot start the window system";
    return nullptr;
  }
  wxTheApp->SetExitOnFrameDelete(true);
  return std::unique_ptr<WxPlatform>(new WxPlatform());
}

WxPlatform::~WxPlatform() {
  for (auto& [id, timer] : impl_->timers) timer->Stop();
  impl_->timers.clear();
  if (impl_->frame != nullptr && !impl_->destroyed) {
    impl_->destroyed = true;
    impl_->frame->Destroy();
  }
  wxp::releasePictures();
  if (wxTheApp) {
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
}

bool WxPlatform::createMainWindow(std::string_view title, int outerWidth, int outerHeight,
                                  WindowHandler& handler) {
  if (impl_->frame != nullptr) return false;
  impl_->handler = &handler;
  impl_->frame = new MainFrame(*impl_, wxp::toWx(title), wxSize(outerWidth, outerHeight));
  impl_->client = impl_->frame->clientArea();
  wxTheApp->SetTopWindow(impl_->frame);
  return true;
}

void WxPlatform::setMenuBar(const std::vector<MenuEntry>& menus) {
  if (impl_->frame == nullptr) return;
  auto* bar = new wxMenuBar;
  for (const MenuEntry& top : menus) {
    if (top.kind != MenuEntry::Kind::Submenu) continue;
    auto* menu = new wxMenu;
    appendEntries(menu, top.children);
    bar->Append(menu, wxp::toWx(top.text));
  }
  impl_->frame->SetMenuBar(bar);
  impl_->accelerators.clear();
  collectAccelerators(menus, impl_->accelerators);
  for (const auto& [id, on] : impl_->wantedChecks)
    if (on) checkMenuItem(id, true);
  for (const auto& [id, on] : impl_->wantedEnabled) enableMenuItem(id, on);
}

void WxPlatform::checkMenuItem(int id, bool on) {
  impl_->wantedChecks[id] = on;
  if (impl_->frame == nullptr) return;
  wxMenuBar* bar = impl_->frame->GetMenuBar();
  if (bar == nullptr) return;
  if (on) makeCheckable(bar, id);
  if (wxMenuItem* item = bar->FindItem(id); item != nullptr && item->IsCheckable()) item->Check(on);
}

void WxPlatform::enableMenuItem(int id, bool on) {
  impl_->wantedEnabled[id] = on;
  if (impl_->frame == nullptr || impl_->destroyed) return;
  wxMenuBar* bar = impl_->frame->GetMenuBar();
  if (bar == nullptr) return;
  if (wxMenuItem* item = bar->FindItem(id); item != nullptr) item->Enable(on);
}

bool WxPlatform::menuItemEnabled(int id) const {
  if (impl_->frame == nullptr || impl_->destroyed) return false;
  wxMenuBar* bar = impl_->frame->GetMenuBar();
  wxMenuItem* item = bar != nullptr ? bar->FindItem(id) : nullptr;
  return item != nullptr && item->IsEnabled();
}

void WxPlatform::setWindowTitle(std::string_view title) {
  if (impl_->frame != nullptr) impl_->frame->SetTitle(wxp::toWx(title));
}

void WxPlatform::showMainWindow() {
  if (impl_->frame == nullptr) return;
  impl_->frame->Show();
  impl_->frame->Raise();
  impl_->client->SetFocus();
  impl_->frame->Update();
}

void WxPlatform::closeMainWindow() {
  if (impl_->frame != nullptr && !impl_->destroyed) impl_->frame->Close(true);
}

void WxPlatform::focusMainWindow() {
  if (impl_->client != nullptr && !impl_->destroyed) impl_->client->SetFocus();
}

Canvas& WxPlatform::windowCanvas() {
  if (impl_->client == nullptr) {
    // Drawing before the window exists goes nowhere.
    static class : public Canvas {
      void drawBitmap(std::string_view, int, int) override {}
      void fillRect(const PixelRect&, Rgb) override {}
      void frameRect(const PixelRect&, Rgb) override {}
      void drawEdge(const PixelRect&, bool) override {}
      void drawText(int, int, std::string_view, Rgb, Rgb) override {}
    } nowhere;
    return nowhere;
  }
  return impl_->client->canvas();
}

void WxPlatform::showDrawingNow() {
  if (impl_->client == nullptr || impl_->destroyed) return;
  // The drawing has invalidated its area: run the paint now (only the
  // toolkit's own UI events, never input or timers) and let the display
  // server show it, since the window thread is about to wait.
  impl_->client->Update();
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  impl_->client->Update();
}

void WxPlatform::startTimer(int timerId, int periodMs) {
  if (impl_->frame == nullptr) return;
  auto& timer = impl_->timers[timerId];
  if (!timer) timer = std::make_unique<wxTimer>(impl_->frame, timerId);
  timer->Start(periodMs);
}

int WxPlatform::runMessageLoop() {
  if (impl_->frame == nullptr || impl_->destroyed) return 0;
  impl_->loopRunning = true;
  int code = wxTheApp->OnRun();
  impl_->loopRunning = false;
  return code;
}

void WxPlatform::setCursor(CursorShape shape) {
  impl_->cursor = shape;
  if (impl_->client != nullptr && !impl_->destroyed)
    impl_->client->SetCursor(wxp::cursorFor(shape));
}

void WxPlatform::setPictureScale(int percent) {
  wxp::setPictureScale(percent);
  // The cursor shown was made at the old size.
  if (impl_->client != nullptr && !impl_->destroyed)
    impl_->client->SetCursor(wxp::cursorFor(impl_->cursor));
}

void WxPlatform::resizeMainWindow(int outerWidth, int outerHeight) {
  if (impl_->frame == nullptr || impl_->destroyed) return;
  impl_->frame->SetSize(outerWidth, outerHeight);
  impl_->frame->sizeRequested();
  impl_->frame->keepMinimumClientSize();
  impl_->client->repaintAll();
}

void WxPlatform::setMinimumClientSize(int width, int height) {
  impl_->minimumClient = {width, height};
  if (impl_->frame == nullptr || impl_->destroyed) return;
  impl_->frame->sizeRequested();
  impl_->frame->keepMinimumClientSize();
}

PixelSize WxPlatform::windowFrameSize() const {
  if (impl_->frame == nullptr || impl_->destroyed) return {};
  const wxSize outer = impl_->frame->GetSize(), client = impl_->frame->GetClientSize();
  return {std::max(0, outer.x - client.x), std::max(0, outer.y - client.y)};
}

PixelRect WxPlatform::screenWorkArea() const {
  int index = wxNOT_FOUND;
  if (impl_->frame != nullptr && !impl_->destroyed) index = wxDisplay::GetFromWindow(impl_->frame);
  if (index == wxNOT_FOUND) index = 0;
  if (static_cast<unsigned>(index) >= wxDisplay::GetCount()) return {};
  const wxRect r = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

double WxPlatform::displayScale() const {
  // Window coordinates for one 96-dpi pixel: the display's DPI over 96 where
  // the toolkit counts in the display's own pixels (Windows); 1 where it
  // counts in 96-dpi pixels and enlarges them itself (GTK, macOS).
  const wxWindow* window = impl_->frame != nullptr && !impl_->destroyed ? impl_->frame : nullptr;
  const double factor = wxWindow::FromDIP(960, window) / 960.0;
  return factor > 0 ? factor : 1.0;
}

void WxPlatform::createPanel(const DialogTemplate& panel, const PixelRect& where) {
  if (impl_->client == nullptr || impl_->panel != nullptr) return;
  auto* p = new wxPanel(impl_->client, wxID_ANY, wxPoint(where.left, where.top),
                        wxSize(where.width(), where.height()), wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
  // A dialog's own background: the panel would otherwise show the client area under it.
  p->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  p->SetFont(wxp::templateFont(panel));
  Impl* impl = impl_.get();
  impl_->panelControls = wxp::buildControls(
      p, panel,
      [impl](int id, Canvas& canvas, const PixelRect& rect) {
        impl->dispatch(impl->shiftNow(), impl->ctrlNow(),
                       [&](WindowHandler& h) { h.onPanelOwnerDraw(id, canvas, rect); });
      },
      [impl](int id) {
        impl->dispatch(impl->shiftNow(), impl->ctrlNow(),
                       [id](WindowHandler& h) { h.onPanelCommand(id); });
      });
  impl_->panel = p;
}

void WxPlatform::setPanelText(int controlId, std::string_view text) {
  auto it = impl_->panelControls.byId.find(controlId);
  if (it != impl_->panelControls.byId.end()) wxp::setControlText(it->second, text);
}

std::string WxPlatform::panelText(int controlId) const {
  auto it = impl_->panelControls.byId.find(controlId);
  return it == impl_->panelControls.byId.end() ? std::string() : wxp::controlText(it->second);
}

void WxPlatform::layoutPanel(const DialogTemplate& panel, const PixelRect& where) {
  if (impl_->panel == nullptr || impl_->destroyed) return;
  impl_->panel->SetSize(where.left, where.top, where.width(), where.height());
  wxp::layoutControls(impl_->panel, panel, impl_->panelControls);
  impl_->panel->Refresh();
}

void WxPlatform::redrawPanelControl(int controlId) {
  auto it = impl_->panelControls.byId.find(controlId);
  if (it != impl_->panelControls.byId.end()) it->second->Refresh(false);
}

int WxPlatform::runDialog(const DialogTemplate& dialog, DialogHandler& handler) {
  return wxp::runTemplateDialog(impl_->frame, dialog, handler);
}

std::optional<std::string> WxPlatform::openFileDialog(const FileDialogRequest& r) {
  return runFileDialog(impl_->frame, r, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

std::optional<std::string> WxPlatform::saveFileDialog(const FileDialogRequest& request) {
  FileDialogRequest r = request;
  for (;;) {
    int filterIndex = 0;
    std::optional<std::string> path =
        runFileDialog(impl_->frame, r, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, &filterIndex);
    if (!path) return path;
    // The preset name follows the file type chosen in the dialog, and a name
    // typed without an extension gets that type's, else the default one.
    std::string pattern = r.pattern;
    if (filterIndex >= 1 && static_cast<size_t>(filterIndex) <= r.moreFilters.size())
      pattern = r.moreFilters[static_cast<size_t>(filterIndex) - 1].second;
    std::string named =
        withFilterExtension(withPresetNameOfType(*path, r.initialName, pattern), pattern);
    if (named == *path && filterExtension(pattern).empty() && !r.defaultExtension.empty())
      named = withFilterExtension(*path, "*." + r.defaultExtension);
    // The dialog asked before replacing the file it named; a file named here
    // is asked about now, and No shows the dialog again.
    if (named == *path || !wxFileExists(wxp::toWx(named))) return named;
    const wxFileName file(wxp::toWx(named));
    wxMessageDialog box(impl_->frame,
                        file.GetFullName() + " already exists.\nDo you want to replace it?",
                        wxp::toWx(r.title), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    if (box.ShowModal() == wxID_YES) return named;
    r.folder = wxp::fromWx(file.GetPath());
    r.initialName = wxp::fromWx(file.GetFullName());
  }
}

std::string WxPlatform::documentsFolder() const {
  // The desktop's documents folder where it exists, else the home folder.
  wxString folder = wxStandardPaths::Get().GetDocumentsDir();
  if (folder.empty() || !wxDirExists(folder)) folder = wxGetHomeDir();
  return wxp::fromWx(folder);
}

std::optional<std::string> WxPlatform::chooseFolder(std::string_view title,
                                                    const std::string& folder) {
  // The working directory is kept, as with the file dialogs.
  const wxString workDir = wxGetCwd();
  wxDirDialog dialog(impl_->frame, wxp::toWx(title), wxp::toWx(folder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  std::optional<std::string> chosen;
  if (dialog.ShowModal() == wxID_OK) chosen = wxp::fromWx(dialog.GetPath());
  if (wxGetCwd() != workDir) wxSetWorkingDirectory(workDir);
  return chosen;
}

void WxPlatform::showExplorer(const ExplorerView& view) {
  if (impl_->frame == nullptr || impl_->destroyed) return;
  if (impl_->explorer == nullptr) {
    Impl* impl = impl_.get();
    impl_->explorer =
        wxp::openExplorerFrame(impl_->frame, [impl](ExplorerAction action, size_t row) {
          if (action == ExplorerAction::Closed) impl->explorer = nullptr;
          impl->dispatch(false, false,
                         [&](WindowHandler& handler) { handler.onExplorer(action, row); });
        });
  }
  wxp::showExplorerView(impl_->explorer, view);
}

void WxPlatform::closeExplorer() {
  wxp::closeExplorerFrame(impl_->explorer);
  impl_->explorer = nullptr;
}

std::optional<size_t> WxPlatform::chooseFromList(const ListChoiceRequest& request) {
  return wxp::runListChoice(impl_->frame, request);
}

MessageBoxAnswer WxPlatform::messageBox(std::string_view text, std::string_view caption,
                                        MessageBoxButtons buttons) {
  long style = 0;
  switch (buttons) {
    case MessageBoxButtons::Ok:
      style = wxOK;
      break;
    case MessageBoxButtons::OkCancel:
      style = wxOK | wxCANCEL;
      break;
    case MessageBoxButtons::YesNo:
      style = wxYES_NO;
      break;
    case MessageBoxButtons::YesNoCancel:
      style = wxYES_NO | wxCANCEL;
      break;
  }
  // The program's failure reports carry the caption "Error": they show the
  // desktop's error icon.
  if (caption == "Error") style |= wxICON_ERROR;
  wxWindow* parent = impl_->destroyed ? nullptr : impl_->frame;
  wxMessageDialog box(parent, wxp::toEditText(text), wxp::toWx(caption), style);
  switch (box.ShowModal()) {
    case wxID_YES:
      return MessageBoxAnswer::Yes;
    case wxID_NO:
      return MessageBoxAnswer::No;
    case wxID_CANCEL:
      return MessageBoxAnswer::Cancel;
    default:
      return MessageBoxAnswer::Ok;
  }
}

void WxPlatform::beep() { wxBell(); }

std::optional<std::string> WxPlatform::clipboardText() {
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::nullopt;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return std::nullopt;
  return wxp::fromWx(data.GetText());
}

bool WxPlatform::setClipboardText(std::string_view text) {
  wxClipboardLocker lock;
  if (!lock) return false;
  bool ok = wxTheClipboard->SetData(new wxTextDataObject(wxp::toWx(text)));
  // Keep the text available after the program ends.
  wxTheClipboard->Flush();
  return ok;
}

bool WxPlatform::shiftHeld() const { return impl_->shiftNow(); }
bool WxPlatform::ctrlHeld() const { return impl_->ctrlNow(); }

Rgb WxPlatform::buttonFaceColour() const {
  return wxp::fromColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

int64_t WxPlatform::nowMs() const { return steadyMs() - kProcessStartMs; }

void WxPlatform::sleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WxPlatform::setAfterEventHook(std::function<void()> hook) {
  impl_->afterEvent = std::move(hook);
}

PixelRect WxPlatform::windowOnScreen() const {
  if (impl_->frame == nullptr || impl_->destroyed) return {};
  wxRect r = impl_->frame->GetScreenRect();
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

PixelRect WxPlatform::clientAreaOnScreen() const {
  if (impl_->client == nullptr || impl_->destroyed) return {};
  wxPoint p = impl_->client->GetScreenPosition();
  wxSize s = impl_->client->GetClientSize();
  return {p.x, p.y, p.x + s.GetWidth(), p.y + s.GetHeight()};
}

PixelRect WxPlatform::panelControlOnScreen(int controlId) const {
  auto it = impl_->panelControls.byId.find(controlId);
  if (it == impl_->panelControls.byId.end() || impl_->destroyed) return {};
  wxPoint p = it->second->GetScreenPosition();
  wxSize s = it->second->GetSize();
  return {p.x, p.y, p.x + s.GetWidth(), p.y + s.GetHeight()};
}

bool WxPlatform::messageLoopRunning() const { return impl_->loopRunning; }

CursorShape WxPlatform::currentCursor() const { return impl_->cursor; }

std::string WxPlatform::windowTitle() const {
  if (impl_->frame == nullptr || impl_->destroyed) return {};
  return wxp::fromWx(impl_->frame->GetTitle());
}

std::string WxPlatform::focusedWindow() const {
  if (impl_->destroyed) return "none";
  const wxWindow* focus = wxWindow::FindFocus();
  if (focus == nullptr) return "none";
  if (focus == impl_->client) return "board";
  for (const auto& [id, control] : impl_->panelControls.byId)
    if (control == focus) return "panel " + std::to_string(id);
  return "other";
}

}  // namespace vantel

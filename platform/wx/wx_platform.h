// The platform on wxWidgets: the main window with its client area drawn
// through an off-screen copy, the 40 ms timer, mouse and keys, the menu bar,
// the side panel and modal dialogs built from our templates in dialog units,
// message boxes, file dialogs, the clipboard, cursors and the beep.
//
// This header names no wxWidgets type, so the program's main can use it
// without including wxWidgets; everything wx lives in the .cpp files beside
// it. One WxPlatform exists per process; creating it starts wxWidgets and
// destroying it shuts wxWidgets down.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace vantel {

class WxPlatform : public Platform {
 public:
  // Starts wxWidgets; nullptr with a reason in `error` when there is no
  // display to open.
  static std::unique_ptr<WxPlatform> create(const std::string& programName, std::string& error);
  ~WxPlatform() override;

  bool createMainWindow(std::string_view title, int outerWidth, int outerHeight,
                        WindowHandler& handler) override;
  void setMenuBar(const std::vector<MenuEntry>& menus) override;
  void checkMenuItem(int id, bool on) override;
  void enableMenuItem(int id, bool on) override;
  void setWindowTitle(std::string_view title) override;
  void showMainWindow() override;
  void closeMainWindow() override;
  void focusMainWindow() override;
  Canvas& windowCanvas() override;
  void showDrawingNow() override;
  void startTimer(int timerId, int periodMs) override;
  int runMessageLoop() override;
  void setCursor(CursorShape shape) override;
  void setPictureScale(int percent) override;
  void resizeMainWindow(int outerWidth, int outerHeight) override;
  void setMinimumClientSize(int width, int height) override;
  PixelSize windowFrameSize() const override;
  PixelRect screenWorkArea() const override;
  double displayScale() const override;
  void createPanel(const DialogTemplate& panel, const PixelRect& where) override;
  void setPanelText(int controlId, std::string_view text) override;
  std::string panelText(int controlId) const override;
  void redrawPanelControl(int controlId) override;
  void layoutPanel(const DialogTemplate& panel, const PixelRect& where) override;
  int runDialog(const DialogTemplate& dialog, DialogHandler& handler) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  std::string documentsFolder() const override;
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
  bool shiftHeld() const override;
  bool ctrlHeld() const override;
  Rgb buttonFaceColour() const override;
  int64_t nowMs() const override;
  void sleepMs(int ms) override;

  // --- For the window tests ---
  // Called on the window thread after every event the window handler saw.
  void setAfterEventHook(std::function<void()> hook);
  // The main window (with its menu bar), its client area and a panel
  // control, in screen pixels; an empty rectangle when they do not exist.
  PixelRect windowOnScreen() const;
  PixelRect clientAreaOnScreen() const;
  PixelRect panelControlOnScreen(int controlId) const;
  // The message loop runs (start-up is complete).
  bool messageLoopRunning() const;
  // The current cursor, the last one set.
  CursorShape currentCursor() const;
  // The main window's title as shown.
  std::string windowTitle() const;
  // Whether the menu bar's item is enabled (false when there is none).
  bool menuItemEnabled(int id) const;
  // The window that has the keyboard focus: "board" (the main window's
  // client area), "panel <id>" (a control of the side panel), "other" or
  // "none".
  std::string focusedWindow() const;

  struct Impl;

 private:
  WxPlatform();
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantel

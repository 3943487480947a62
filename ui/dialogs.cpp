// The modal dialogs: the players' names (with the remembered default name),
// the pause before the computer moves, and About. Names and the pause are
// kept in the settings file as soon as they are set.
#include <algorithm>
#include <string>

#include "base/utf8_text.h"
#include "records/settings_file.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace vantel {

namespace {

// Runs the modal dialogs and the name commands that need no dialog. dialogCommand is tried by
// dispatchCommand and returns false for ids it does not know, so that the next group of commands
// can take them. For a dialog it creates a handler on its own stack and passes it to runDialog;
// onInit fills the controls, and onCommand acts on control ids until one of them calls end. The
// handlers hold a reference to the App and must not be used after runDialog returns.
constexpr size_t kNameLimit = kNameBoxBytes;  // the name edit boxes take 38 bytes
constexpr uint32_t kPauseLimit = 600;         // a minute; longer pauses are cut to it

// Cuts a name to the limit in bytes, never inside a UTF-8 character.
std::string limited(const std::string& text, size_t limit) {
  return std::string(utf8Prefix(text, limit));
}

// The two name boxes reach the game only on OK. The default buttons act at once and save the
// settings, so a later Cancel does not take a new default name back.
class NamesDialog : public DialogHandler {
 public:
  explicit NamesDialog(App& app) : app_(app) {}
  void onInit(DialogContext& d) override {
    d.setItemText(dialog_ids::kWhiteNameEdit, app_.game.whiteName.str());
    d.setItemText(dialog_ids::kBlackNameEdit, app_.game.blackName.str());
  }
  void onCommand(DialogContext& d, int id) override {
    CurrentGame& game = app_.game;
    if (id == dialog_ids::kWhiteDefault || id == dialog_ids::kBlackDefault) {
      int edit =
          id == dialog_ids::kWhiteDefault ? dialog_ids::kWhiteNameEdit : dialog_ids::kBlackNameEdit;
      // Reads the edit box rather than the game's name, so a name just typed can become the
      // default before OK.
      game.defaultName.set(limited(d.itemText(edit), kNameLimit));
      game.humanName.set(game.defaultName.str());
      saveSettings(app_.settings, game, app_.settingsPath);
    } else if (id == dialog_ids::kOk) {
      game.whiteName.set(limited(d.itemText(dialog_ids::kWhiteNameEdit), kNameLimit));
      game.blackName.set(limited(d.itemText(dialog_ids::kBlackNameEdit), kNameLimit));
      // humanName follows the side the computer does not play: White's name when the computer is
      // Black. In other modes neither line applies and humanName stays as it was.
      if (game.playMode == PlayMode::ComputerBlack) game.humanName.set(game.whiteName.str());
      if (game.playMode == PlayMode::ComputerWhite) game.humanName.set(game.blackName.str());
      app_.platform().setPanelText(ids::kWhiteName, game.whiteName.str());
      app_.platform().setPanelText(ids::kBlackName, game.blackName.str());
      d.end(dialog_ids::kOk);
    } else if (id == dialog_ids::kCancel) {
      d.end(dialog_ids::kCancel);
    }
  }

 private:
  App& app_;
};

// Edits copies of the two settings; they are written back and saved only on OK, so Cancel drops
// the changes.
class PauseDialog : public DialogHandler {
 public:
  explicit PauseDialog(App& app) : app_(app) {}
  void onInit(DialogContext& d) override {
    // A negative setting is raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    pause_ = static_cast<uint32_t>(std::max(0, app_.settings.pauseTenths));
    // Reduced to 0 or 1 because the toggle computes 1 - passOnly_: a 2 would become -1, and the
    // box would stay checked.
    passOnly_ = app_.settings.pauseOnlyOnPass ? 1 : 0;
    d.setItemText(dialog_ids::kPauseEdit, std::to_string(pause_));
    d.setChecked(dialog_ids::kPassOnlyCheck, passOnly_ != 0);
  }
  void onCommand(DialogContext& d, int id) override {
    if (id == dialog_ids::kPauseEdit) {
      // Not a number reads as no pause.
      pause_ = std::min(d.itemUnsigned(dialog_ids::kPauseEdit).value_or(0), kPauseLimit);
    } else if (id == dialog_ids::kPassOnlyCheck) {
      // The field holds the state and the check box is set from it, so the two change together.
      passOnly_ = 1 - passOnly_;
      d.setChecked(dialog_ids::kPassOnlyCheck, passOnly_ != 0);
    } else if (id == dialog_ids::kOk) {
      app_.settings.pauseTenths = static_cast<int32_t>(pause_);
      app_.settings.pauseOnlyOnPass = passOnly_;
      saveSettings(app_.settings, app_.game, app_.settingsPath);
      d.end(dialog_ids::kOk);
    } else if (id == dialog_ids::kCancel) {
      d.end(dialog_ids::kCancel);
    }
  }

 private:
  App& app_;
  uint32_t pause_ = 0;
  int passOnly_ = 1;
};

// Has no state to fill in or keep; either button closes it, with its own id as the result.
class AboutDialog : public DialogHandler {
 public:
  void onInit(DialogContext&) override {}
  void onCommand(DialogContext& d, int id) override {
    if (id == dialog_ids::kOk || id == dialog_ids::kCancel) d.end(id);
  }
};

}  // namespace

bool App::dialogCommand(int id) {
  switch (id) {
    case ids::kSetNames: {
      NamesDialog handler(*this);
      platform_.runDialog(atScale(namesDialogTemplate()), handler);
      return true;
    }
    case ids::kSwapNames: {
      // A copy of White's name is needed because the next line overwrites it; without it both
      // sides would end up with Black's name.
      std::string white = game.whiteName.str();
      game.whiteName.set(game.blackName.str());
      game.blackName.set(white);
      // The names are swapped in the game either way; only the panel texts depend on an open
      // window.
      if (windowOpen_) {
        platform_.setPanelText(ids::kWhiteName, game.whiteName.str());
        platform_.setPanelText(ids::kBlackName, game.blackName.str());
      }
      return true;
    }
    case ids::kDefaultName:
      // Set before updatePlayerNames is called, so that the new name is already in place when it
      // runs.
      game.humanName.set(game.defaultName.str());
      updatePlayerNames();
      return true;
    case ids::kPauseTime: {
      PauseDialog handler(*this);
      platform_.runDialog(atScale(pauseDialogTemplate()), handler);
      return true;
    }
    case ids::kAbout: {
      AboutDialog handler;
      platform_.runDialog(atScale(aboutDialogTemplate()), handler);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantel

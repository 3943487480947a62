// Windows built from our dialog templates: the side panel's controls and the
// modal dialogs. Positions and sizes are in dialog units, converted to pixels
// by the template's own font as the window system does (a horizontal unit is
// a quarter of the font's average character width, a vertical unit an eighth
// of its height), not by the toolkit's default font.
//
// Notifications: push buttons, check boxes and the owner-drawn button report
// a press; edit boxes report the person's typing (texts set by the program
// are set without a notification); multi-line edit boxes also report
// gaining and losing the keyboard focus and scrolling with the wheel.
#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/statbmp.h>

#include <optional>

#include "base/utf8_text.h"
#include "platform/wx/wx_internal.h"

namespace vantel::wxp {

namespace {

wxFont fontAtScale(const DialogTemplate& t, int percent) {
  const int points = t.fontPoints > 0 ? t.fontPoints : 8;
  wxFontInfo info(points * percent / 100.0);
  info.Family(wxFONTFAMILY_SWISS);
  if (!t.fontName.empty() && t.fontName != "Helv" && t.fontName != "MS Sans Serif" &&
      t.fontName != "MS Shell Dlg")
    info.FaceName(toWx(t.fontName));
  return wxFont(info);
}

int templateScale(const DialogTemplate& t) { return t.scalePercent > 0 ? t.scalePercent : 100; }

}  // namespace

wxFont templateFont(const DialogTemplate& t) { return fontAtScale(t, templateScale(t)); }

DialogUnits::DialogUnits(const wxFont& font) {
  wxScreenDC dc;
  dc.SetFont(font);
  wxCoord width = 0, height = 0;
  dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
  if (width > 0) baseX = (width / 26 + 1) / 2;
  if (height > 0) baseY = height;
}

DialogUnits::DialogUnits(const DialogTemplate& t) : DialogUnits(fontAtScale(t, 100)) {
  percent = templateScale(t);
}

wxPoint DialogUnits::toPixels(int x, int y) const {
  return wxPoint(wxMulDivInt32(x, baseX * percent, 400), wxMulDivInt32(y, baseY * percent, 800));
}

wxSize DialogUnits::toPixels(const wxSize& size) const {
  wxPoint p = toPixels(size.GetWidth(), size.GetHeight());
  return wxSize(p.x, p.y);
}

namespace {

// The owner-drawn button: the program draws it; a press is reported when
// the left button is released over it.
class OwnerDrawButton : public wxWindow {
 public:
  OwnerDrawButton(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, OwnerDraw draw,
                  ControlCommand command)
      : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
        draw_(std::move(draw)),
        command_(std::move(command)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &OwnerDrawButton::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      pressed_ = true;
      CaptureMouse();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
      pressed_ = true;
      CaptureMouse();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      if (HasCapture()) ReleaseMouse();
      bool inside = GetClientRect().Contains(e.GetPosition());
      if (pressed_ && inside && command_) {
        pressed_ = false;
        command_(GetId());
      }
      pressed_ = false;
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { pressed_ = false; });
    // Reached with Tab like the other buttons: Space or Return presses it,
    // and a dotted frame shows the focus.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      const int code = e.GetKeyCode();
      if ((code == WXK_SPACE || code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && command_ &&
          !e.HasAnyModifiers()) {
        command_(GetId());
        return;
      }
      e.Skip();
    });
    for (auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
      Bind(type, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
      });
  }
  bool AcceptsFocus() const override { return true; }

 private:
  void onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetFont(GetFont());
    wxSize s = GetClientSize();
    DcCanvas canvas(dc, this);
    if (draw_) draw_(GetId(), canvas, PixelRect{0, 0, s.GetWidth(), s.GetHeight()});
    if (HasFocus()) {
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
      dc.DrawRectangle(3, 3, s.GetWidth() - 6, s.GetHeight() - 6);
    }
  }

  OwnerDraw draw_;
  ControlCommand command_;
  bool pressed_ = false;
};

#if wxUSE_ACCESSIBILITY
// The name assistive technologies read for a control whose text alone says
// little ("<<", "An").
class DescribedAccessible : public wxWindowAccessible {
 public:
  DescribedAccessible(wxWindow* window, wxString name)
      : wxWindowAccessible(window), name_(std::move(name)) {}
  wxAccStatus GetName(int childId, wxString* name) override {
    if (childId != wxACC_SELF) return wxWindowAccessible::GetName(childId, name);
    *name = name_;
    return wxACC_OK;
  }

 private:
  wxString name_;
};
#endif

// Tooltip, window name and, where the toolkit has them, the accessible name.
void describe(wxWindow* w, const std::string& description) {
  const wxString text = toWx(description);
  w->SetToolTip(text);
  w->SetName(text);
#if wxUSE_ACCESSIBILITY
  w->SetAccessible(new DescribedAccessible(w, text));
#endif
}

}  // namespace

BuiltControls buildControls(wxWindow* parent, const DialogTemplate& t, const OwnerDraw& ownerDraw,
                            const ControlCommand& command) {
  BuiltControls built;
  const DialogUnits units(t);
  // A template may mark several buttons as default ("TIMEBOX" marks both
  // Ok and Cancel); as with the window system, the first one is the default.
  const DialogControl* firstDefault = nullptr;
  for (const DialogControl& c : t.controls)
    if (c.kind == ControlKind::DefaultPushButton && firstDefault == nullptr) firstDefault = &c;
  for (const DialogControl& c : t.controls) {
    const wxPoint pos = units.toPixels(c.x, c.y);
    const wxSize size = units.toPixels(wxSize(c.width, c.height));
    const int id = c.id >= 0 ? c.id : wxID_ANY;
    const wxString text = toWx(c.text);
    wxWindow* w = nullptr;
    switch (c.kind) {
      case ControlKind::Static:
      case ControlKind::StaticCentred: {
        long style =
            wxST_NO_AUTORESIZE |
            (c.kind == ControlKind::StaticCentred ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT);
        w = new wxStaticText(parent, id, text, pos, size, style);
        break;
      }
      case ControlKind::Edit:
      case ControlKind::MultiLineEdit: {
        const bool multi = c.kind == ControlKind::MultiLineEdit;
        auto* edit = new wxTextCtrl(parent, id, multi ? toEditText(c.text) : text, pos, size,
                                    multi ? wxTE_MULTILINE : 0);
        // The toolkit limits characters; the byte limit is kept here, so a
        // name of wide characters is refused at the same point as the
        // program keeps it.
        if (c.maxBytes > 0) edit->SetMaxLength(static_cast<unsigned long>(c.maxBytes));
        edit->Bind(wxEVT_TEXT, [edit, command, cid = c.id, limit = c.maxBytes](wxCommandEvent&) {
          if (limit > 0) {
            const std::string typed = fromWx(edit->GetValue());
            if (typed.size() > limit) {
              edit->ChangeValue(toWx(utf8Prefix(typed, limit)));
              edit->SetInsertionPointEnd();
            }
          }
          if (command && cid >= 0) command(cid);
        });
        if (multi) {
          auto notify = [command, cid = c.id](wxEvent& e) {
            e.Skip();
            if (command && cid >= 0) command(cid);
          };
          edit->Bind(wxEVT_SET_FOCUS, notify);
          edit->Bind(wxEVT_KILL_FOCUS, notify);
          edit->Bind(wxEVT_MOUSEWHEEL, notify);
        }
        w = edit;
        break;
      }
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton: {
        auto* button = new wxButton(parent, id, text, pos, size, wxBU_EXACTFIT);
        if (&c == firstDefault) button->SetDefault();
        button->Bind(wxEVT_BUTTON, [command, cid = c.id](wxCommandEvent&) {
          if (command && cid >= 0) command(cid);
        });
        w = button;
        break;
      }
      case ControlKind::OwnerDrawButton:
        w = new OwnerDrawButton(parent, id, pos, size, ownerDraw, command);
        break;
      case ControlKind::CheckBox: {
        // The box keeps the height the toolkit needs, centred on the template's row.
        auto* box = new wxCheckBox(parent, id, text, pos, wxSize(size.GetWidth(), -1));
        const int height = box->GetBestSize().GetHeight();
        if (height > size.GetHeight()) box->Move(pos.x, pos.y - (height - size.GetHeight()) / 2);
        box->Bind(wxEVT_CHECKBOX, [command, cid = c.id](wxCommandEvent&) {
          if (command && cid >= 0) command(cid);
        });
        w = box;
        break;
      }
      case ControlKind::Icon: {
        wxBitmap bitmap;
        if (const wxBitmap* b = pictureBitmap("VantelIcon")) bitmap = *b;
        w = new wxStaticBitmap(parent, id, bitmap, pos);
        break;
      }
    }
    if (auto d = t.descriptions.find(c.id); w != nullptr && d != t.descriptions.end())
      describe(w, d->second);
    if (w != nullptr && c.id >= 0) built.byId[c.id] = w;
    built.inOrder.push_back(w);
  }
  return built;
}

void layoutControls(wxWindow* parent, const DialogTemplate& t, const BuiltControls& built) {
  const wxFont font = templateFont(t);
  const DialogUnits units(t);
  parent->SetFont(font);
  for (size_t i = 0; i < t.controls.size() && i < built.inOrder.size(); ++i) {
    wxWindow* w = built.inOrder[i];
    if (w == nullptr) continue;
    const DialogControl& c = t.controls[i];
    const wxPoint pos = units.toPixels(c.x, c.y);
    const wxSize size = units.toPixels(wxSize(c.width, c.height));
    w->SetFont(font);
    if (c.kind == ControlKind::CheckBox) {
      // As when built: the toolkit's height, centred on the template's row.
      w->SetSize(wxSize(size.GetWidth(), -1));
      const int height = w->GetBestSize().GetHeight();
      w->SetSize(pos.x, height > size.GetHeight() ? pos.y - (height - size.GetHeight()) / 2 : pos.y,
                 size.GetWidth(), height);
    } else if (c.kind == ControlKind::Icon) {
      if (auto* icon = dynamic_cast<wxStaticBitmap*>(w)) {
        if (const wxBitmap* b = pictureBitmap("VantelIcon")) icon->SetBitmap(*b);
      }
      w->Move(pos);
    } else {
      w->SetSize(wxRect(pos, size));
    }
    w->Refresh();
  }
}

std::string controlText(const wxWindow* control) {
  if (control == nullptr) return {};
  if (auto* edit = dynamic_cast<const wxTextCtrl*>(control)) {
    return edit->IsMultiLine() ? fromEditText(edit->GetValue()) : fromWx(edit->GetValue());
  }
  if (auto* label = dynamic_cast<const wxStaticText*>(control))
    return fromWx(label->GetLabelText());
  return fromWx(control->GetLabel());
}

void setControlText(wxWindow* control, std::string_view text) {
  if (control == nullptr) return;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
    // ChangeValue sends no notification: only the person's own changes notify.
    if (edit->IsMultiLine()) {
      edit->ChangeValue(toEditText(text));
      edit->ShowPosition(0);
    } else {
      edit->ChangeValue(toWx(text));
    }
    return;
  }
  if (auto* label = dynamic_cast<wxStaticText*>(control)) {
    // Names and counts are shown as they are, '&' included.
    wxString s = toWx(text);
    if (label->GetLabelText() != s) label->SetLabelText(s);
    return;
  }
  control->SetLabel(toWx(text));
  control->Refresh();
}

// ---------------------------------------------------------------- dialogs

namespace {

class TemplateDialog : public wxDialog, public DialogContext {
 public:
  TemplateDialog(wxWindow* parent, const DialogTemplate& t, DialogHandler& handler)
      : wxDialog(parent, wxID_ANY, toWx(t.title), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE),
        handler_(handler) {
    SetFont(templateFont(t));
    SetClientSize(DialogUnits(t).toPixels(wxSize(t.width, t.height)));
    // Return presses the first default button (OK where none is marked).
    for (const DialogControl& c : t.controls)
      if (c.kind == ControlKind::DefaultPushButton && c.id >= 0) {
        defaultId_ = c.id;
        break;
      }
    controls_ = buildControls(this, t, OwnerDraw{}, [this](int id) {
      if (initialised_ && !result_) handler_.onCommand(*this, id);
    });
    Bind(wxEVT_CHAR_HOOK, &TemplateDialog::onCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
      // The close box asks as Cancel does; a dialog that ignores it closes anyway.
      if (!result_) handler_.onCommand(*this, kCancelId);
      if (!result_) end(kCancelId);
    });
    CentreOnParent();
  }

  int run() {
    handler_.onInit(*this);
    initialised_ = true;
    if (result_) return *result_;
    ShowModal();
    return result_.value_or(kCancelId);
  }

  // --- DialogContext ---
  std::string itemText(int id) const override { return controlText(control(id)); }
  void setItemText(int id, std::string_view text) override { setControlText(control(id), text); }
  bool isChecked(int id) const override {
    auto* box = dynamic_cast<const wxCheckBox*>(control(id));
    return box != nullptr && box->GetValue();
  }
  void setChecked(int id, bool on) override {
    if (auto* box = dynamic_cast<wxCheckBox*>(control(id))) box->SetValue(on);
  }
  void end(int result) override {
    if (result_) return;
    result_ = result;
    if (IsModal()) EndModal(result);
  }

 private:
  static constexpr int kOkId = 1;
  static constexpr int kCancelId = 2;

  wxWindow* control(int id) const {
    auto it = controls_.byId.find(id);
    return it == controls_.byId.end() ? nullptr : it->second;
  }

  void onCharHook(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_ESCAPE) {
      handler_.onCommand(*this, kCancelId);
      return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
      auto* edit = dynamic_cast<wxTextCtrl*>(FindFocus());
      if (edit != nullptr && edit->IsMultiLine()) {
        e.Skip();
        return;
      }
      // Return presses the default button, or OK when there is none.
      auto* button = dynamic_cast<wxButton*>(FindFocus());
      int id = button != nullptr && button->GetId() != wxID_ANY ? button->GetId() : defaultId_;
      handler_.onCommand(*this, id);
      return;
    }
    e.Skip();
  }

  DialogHandler& handler_;
  BuiltControls controls_;
  int defaultId_ = kOkId;
  bool initialised_ = false;
  std::optional<int> result_;
};

}  // namespace

int runTemplateDialog(wxWindow* parent, const DialogTemplate& t, DialogHandler& handler) {
  TemplateDialog dialog(parent, t, handler);
  return dialog.run();
}

}  // namespace vantel::wxp

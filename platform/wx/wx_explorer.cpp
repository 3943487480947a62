// The opening explorer's window on wxWidgets: a modeless frame that floats
// over the main window, with the move table above the game list (both
// virtual report lists that ask for the cells of the rows they show), a
// status line, a progress gauge with Cancel and a Folder... button. A double
// click or Return on a row reports the row; closing the frame reports
// Closed. The program's content replaces the old one; a list whose rows and
// columns stay as they were keeps its scroll place.
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>

#include <algorithm>

#include "platform/wx/wx_internal.h"

namespace vantel::wxp {

namespace {

class TableList : public wxListCtrl {
 public:
  TableList(wxWindow* parent, const wxSize& size)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, size,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES) {}

  // Takes the table; true when its rows or columns changed.
  bool setTable(const ExplorerTable& table) {
    const bool sameColumns = table.columns == table_.columns;
    const bool changed = !sameColumns || table.rows != table_.rows;
    table_ = table;
    if (!sameColumns) {
      DeleteAllColumns();
      for (size_t c = 0; c < table_.columns.size(); ++c) {
        const int chars = c < table_.columnChars.size() ? table_.columnChars[c] : 10;
        const int width = std::max(GetTextExtent(toWx(table_.columns[c])).GetWidth() + 16,
                                   chars * GetCharWidth() + 8);
        AppendColumn(toWx(table_.columns[c]), wxLIST_FORMAT_LEFT, width);
      }
    }
    SetItemCount(static_cast<long>(table_.rows));
    if (changed && table_.rows > 0) EnsureVisible(0);
    Refresh();
    return changed;
  }

 private:
  wxString OnGetItemText(long item, long column) const override {
    if (item < 0 || column < 0 || static_cast<size_t>(item) >= table_.rows || !table_.cell)
      return {};
    return toWx(table_.cell(static_cast<size_t>(item), static_cast<size_t>(column)));
  }

  ExplorerTable table_;
};

}  // namespace

class ExplorerFrame : public wxFrame {
 public:
  ExplorerFrame(wxWindow* parent, ExplorerActionSink sink)
      : wxFrame(parent, wxID_ANY, "Explorer", wxDefaultPosition, wxDefaultSize,
                wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
        sink_(std::move(sink)) {
    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    moves_ = new TableList(panel, wxSize(600, 180));
    games_ = new TableList(panel, wxSize(600, 260));
    status_ =
        new wxStaticText(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END);
    gauge_ = new wxGauge(panel, wxID_ANY, 100);
    cancel_ = new wxButton(panel, wxID_CANCEL, "Cancel");
    auto* folder = new wxButton(panel, wxID_ANY, "Folder...");
    top->Add(moves_, 2, wxEXPAND | wxALL, 6);
    top->Add(games_, 3, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(status_, 0, wxEXPAND | wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(gauge_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(cancel_, 0, wxRIGHT, 6);
    row->Add(folder, 0);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(top);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(outer);

    moves_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                 [this](wxListEvent& e) { act(ExplorerAction::PlayMove, e.GetIndex()); });
    games_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                 [this](wxListEvent& e) { act(ExplorerAction::OpenGame, e.GetIndex()); });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { act(ExplorerAction::CancelBuild, 0); });
    folder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { act(ExplorerAction::ChooseFolder, 0); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
      // Gone before the program hears of it, so nothing reaches it after.
      ExplorerActionSink sink = sink_;
      Destroy();
      sink(ExplorerAction::Closed, 0);
    });
  }

  void show(const ExplorerView& view) {
    SetTitle(toWx(view.title));
    moves_->setTable(view.moves);
    games_->setTable(view.games);
    status_->SetLabel(toWx(view.status));
    status_->SetToolTip(toWx(view.status));
    const bool building = view.progressPercent >= 0;
    gauge_->SetValue(building ? std::clamp(view.progressPercent, 0, 100) : 0);
    cancel_->Enable(building);
  }

 private:
  void act(ExplorerAction action, long row) {
    if (row < 0) return;
    // Held: the action may close this window.
    ExplorerActionSink sink = sink_;
    sink(action, static_cast<size_t>(row));
  }

  ExplorerActionSink sink_;
  TableList* moves_ = nullptr;
  TableList* games_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxButton* cancel_ = nullptr;
};

ExplorerFrame* openExplorerFrame(wxWindow* parent, ExplorerActionSink sink) {
  auto* frame = new ExplorerFrame(parent, std::move(sink));
  if (parent != nullptr) {
    // Beside the main window where the screen has room, else over it.
    const wxRect main = parent->GetScreenRect();
    const wxRect area = wxDisplay(parent).GetClientArea();
    const wxSize size = frame->GetSize();
    int x = main.GetRight() + 8;
    if (x + size.GetWidth() > area.GetRight())
      x = std::max(area.GetLeft(), main.GetRight() - size.GetWidth());
    frame->Move(x, main.GetTop());
  }
  frame->Show();
  return frame;
}

void showExplorerView(ExplorerFrame* frame, const ExplorerView& view) {
  if (frame != nullptr) frame->show(view);
}

void closeExplorerFrame(ExplorerFrame* frame) {
  if (frame != nullptr) frame->Destroy();
}

}  // namespace vantel::wxp

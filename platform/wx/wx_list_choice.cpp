// The list-choice dialog on wxWidgets: a filter box above a list in report
// view with one column per heading, and OK / Cancel. The list is virtual (it
// asks for the cells of the rows it shows), so files of thousands of games
// open at once; each change of the filter recomputes the rows shown with
// listChoiceMatches. Return in the filter box or a double click takes the
// selected row.
#include <wx/listctrl.h>

#include <algorithm>

#include "platform/wx/wx_internal.h"

namespace vantel::wxp {

namespace {

constexpr int kListId = wxID_HIGHEST + 41;
constexpr int kFilterId = wxID_HIGHEST + 42;

class ChoiceList : public wxListCtrl {
 public:
  ChoiceList(wxWindow* parent, const ListChoiceRequest& request, const std::vector<size_t>& shown)
      : wxListCtrl(parent, kListId, wxDefaultPosition, wxSize(760, 360),
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES),
        request_(request),
        shown_(shown) {}

 private:
  wxString OnGetItemText(long item, long column) const override {
    if (item < 0 || static_cast<size_t>(item) >= shown_.size() || column < 0) return {};
    const std::vector<std::string>& cells = request_.rows[shown_[static_cast<size_t>(item)]];
    return static_cast<size_t>(column) < cells.size() ? toWx(cells[static_cast<size_t>(column)])
                                                      : wxString();
  }

  const ListChoiceRequest& request_;
  const std::vector<size_t>& shown_;
};

class ListChoiceDialog : public wxDialog {
 public:
  ListChoiceDialog(wxWindow* parent, const ListChoiceRequest& request)
      : wxDialog(parent, wxID_ANY, toWx(request.title), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        request_(request),
        shown_(listChoiceMatches(request, "")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(new wxStaticText(this, wxID_ANY, toWx(request.filterLabel)), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    filter_ =
        new wxTextCtrl(this, kFilterId, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    filterRow->Add(filter_, 1, wxEXPAND);
    top->Add(filterRow, 0, wxEXPAND | wxALL, 8);

    list_ = new ChoiceList(this, request_, shown_);
    // A column is as wide as its heading and its widest cell among the first
    // rows (measured, so thousands of rows cost nothing), within limits.
    for (size_t c = 0; c < request.columns.size(); ++c) {
      int width = list_->GetTextExtent(toWx(request.columns[c])).GetWidth();
      for (size_t row = 0; row < request.rows.size() && row < 200; ++row)
        if (c < request.rows[row].size())
          width = std::max(width, list_->GetTextExtent(toWx(request.rows[row][c])).GetWidth());
      list_->AppendColumn(toWx(request.columns[c]), wxLIST_FORMAT_LEFT,
                          std::clamp(width + 20, 40, 260));
    }
    top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    filter_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { refilter(); });
    filter_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { accept(); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { accept(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); }, wxID_OK);
    showRows();
    filter_->SetFocus();
  }

  std::optional<size_t> chosen() const { return chosen_; }

 private:
  void refilter() {
    shown_ = listChoiceMatches(request_, fromWx(filter_->GetValue()));
    showRows();
  }

  void showRows() {
    list_->SetItemCount(static_cast<long>(shown_.size()));
    if (!shown_.empty()) {
      list_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list_->EnsureVisible(0);
    }
    list_->Refresh();
  }

  void accept() {
    long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || static_cast<size_t>(item) >= shown_.size()) return;
    chosen_ = shown_[static_cast<size_t>(item)];
    EndModal(wxID_OK);
  }

  const ListChoiceRequest& request_;
  std::vector<size_t> shown_;
  wxTextCtrl* filter_ = nullptr;
  ChoiceList* list_ = nullptr;
  std::optional<size_t> chosen_;
};

}  // namespace

std::optional<size_t> runListChoice(wxWindow* parent, const ListChoiceRequest& request) {
  ListChoiceDialog dialog(parent, request);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.chosen();
}

}  // namespace vantel::wxp

// Labels on the canvas: short texts in the sans-serif face at a height in
// pixels, aligned in a rectangle and drawn over the pictures without a
// background (the move values on the board, the score graph's scale).
#include <wx/font.h>

#include "platform/wx/wx_internal.h"

namespace vantel::wxp {

void DcCanvas::drawLabel(const PixelRect& r, std::string_view text, Rgb colour,
                         const LabelStyle& style) {
  if (text.empty() || style.pixelHeight <= 0) return;
  const wxFont previous = dc_.GetFont();
  wxFont font(wxFontInfo(wxSize(0, style.pixelHeight))
                  .Family(wxFONTFAMILY_SWISS)
                  .Weight(style.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
  dc_.SetFont(font);
  const wxString s = toWx(text);
  const wxSize extent = dc_.GetTextExtent(s);
  int x = r.left;
  if (style.align == TextAlign::Centre) x = r.left + (r.width() - extent.GetWidth()) / 2;
  if (style.align == TextAlign::Right) x = r.right - extent.GetWidth();
  const int y = r.top + (r.height() - extent.GetHeight()) / 2;
  dc_.SetTextForeground(toColour(colour));
  dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc_.DrawText(s, x, y);
  dc_.SetFont(previous.IsOk() ? previous : wxNullFont);
  touch(wxRect(x, y, extent.GetWidth(), extent.GetHeight()));
}

}  // namespace vantel::wxp

// Lines and labels on the canvas: straight lines of a width (the score
// graph's reviewed values), and short texts in the sans-serif face at a
// height in pixels, aligned in a rectangle and drawn over the pictures
// without a background (the move values on the board, the graph's scale).
#include <wx/font.h>

#include <algorithm>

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

void DcCanvas::drawLine(int x1, int y1, int x2, int y2, int width, Rgb colour) {
  const int w = std::max(1, width);
  dc_.SetPen(wxPen(toColour(colour), w));
  dc_.DrawLine(x1, y1, x2, y2);
  // A pen of one pixel leaves out the last point.
  if (w == 1) dc_.DrawPoint(x2, y2);
  touch(wxRect(wxPoint(std::min(x1, x2) - w, std::min(y1, y2) - w),
               wxPoint(std::max(x1, x2) + w, std::max(y1, y2) + w)));
}

}  // namespace vantel::wxp

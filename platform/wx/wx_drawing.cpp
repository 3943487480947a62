// Text conversion, the pictures as wx bitmaps and cursors, and the canvas
// over a wx device context: unscaled bitmap copies, solid fills, one-pixel
// frames, the raised and sunken edges of push buttons, and text.
//
// The pictures of the classic board size are those embedded in the program;
// the other board sizes are rendered by the same renderer when first chosen
// and kept for the rest of the run.
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <map>
#include <string>
#include <unordered_map>

#include "platform/wx/wx_internal.h"
#include "resources/picture_render.h"
#include "resources/pictures.h"

namespace vantel::wxp {

wxString toWx(std::string_view text) {
  wxString s = wxString::FromUTF8(text.data(), text.size());
  if (s.empty() && !text.empty()) s = wxString::From8BitData(text.data(), text.size());
  return s;
}

std::string fromWx(const wxString& text) {
  wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

wxString toEditText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return toWx(out);
}

std::string fromEditText(const wxString& text) {
  std::string in = fromWx(text), out;
  out.reserve(in.size() + 16);
  for (char c : in) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

wxColour toColour(Rgb rgb) {
  return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                  static_cast<unsigned char>(rgb));
}

Rgb fromColour(const wxColour& c) {
  return (static_cast<Rgb>(c.Red()) << 16) | (static_cast<Rgb>(c.Green()) << 8) | c.Blue();
}

namespace {

wxImage pictureImage(const EmbeddedPicture& p) {
  const size_t pixels = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  // wxImage takes ownership of malloc'ed buffers.
  auto* rgb = static_cast<unsigned char*>(malloc(pixels * 3));
  unsigned char* alpha = p.hasAlpha ? static_cast<unsigned char*>(malloc(pixels)) : nullptr;
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * 3 + 0] = p.rgba[i * 4 + 0];
    rgb[i * 3 + 1] = p.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = p.rgba[i * 4 + 2];
    if (alpha) alpha[i] = p.rgba[i * 4 + 3];
  }
  wxImage image(p.width, p.height, rgb, false);
  if (alpha) image.SetAlpha(alpha, false);
  return image;
}

}  // namespace

namespace {

// The pictures rendered for board sizes other than the classic one, by
// percent, and the size in use.
struct RenderedSet {
  std::vector<RenderedPicture> pictures;
  std::vector<EmbeddedPicture> views;  // point into `pictures`
};
std::map<int, RenderedSet>& renderedSets() {
  static std::map<int, RenderedSet> sets;
  return sets;
}
int& currentPercent() {
  static int percent = 100;
  return percent;
}

const EmbeddedPicture* currentPicture(std::string_view name) {
  if (currentPercent() == 100) return findEmbeddedPicture(name);
  auto it = renderedSets().find(currentPercent());
  if (it == renderedSets().end()) return nullptr;
  for (const EmbeddedPicture& p : it->second.views)
    if (name == p.name) return &p;
  return nullptr;
}

// Bitmaps and cursors are made on first use and released before wxWidgets
// shuts down.
std::unordered_map<std::string, wxBitmap>& bitmapCache() {
  static std::unordered_map<std::string, wxBitmap> cache;
  return cache;
}
std::map<CursorShape, wxCursor>& cursorCache() {
  static std::map<CursorShape, wxCursor> cache;
  return cache;
}

wxCursor makeCursor(CursorShape shape) {
  const char* name = shape == CursorShape::WhiteDisc   ? "wcursor"
                     : shape == CursorShape::BlackDisc ? "bcursor"
                                                       : nullptr;
  if (shape == CursorShape::Wait) return wxCursor(wxCURSOR_WAIT);
  const EmbeddedPicture* p = name != nullptr ? currentPicture(name) : nullptr;
  if (p == nullptr) return wxCursor(wxCURSOR_ARROW);
  wxImage image = pictureImage(*p);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, p->hotX);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, p->hotY);
  return wxCursor(image);
}

}  // namespace

const wxBitmap* pictureBitmap(std::string_view name) {
  auto& cache = bitmapCache();
  auto it = cache.find(std::string(name));
  if (it != cache.end()) return &it->second;
  const EmbeddedPicture* p = currentPicture(name);
  if (p == nullptr) return nullptr;
  auto [added, ok] = cache.emplace(std::string(name), wxBitmap(pictureImage(*p)));
  return &added->second;
}

const wxCursor& cursorFor(CursorShape shape) {
  auto& cache = cursorCache();
  auto it = cache.find(shape);
  if (it == cache.end()) it = cache.emplace(shape, makeCursor(shape)).first;
  return it->second;
}

void setPictureScale(int percent) {
  if (percent <= 0 || percent == currentPercent()) return;
  if (percent != 100 && renderedSets().count(percent) == 0) {
    RenderedSet set;
    set.pictures = renderAllPictures(percent);
    for (const RenderedPicture& p : set.pictures)
      set.views.push_back(
          {p.name.c_str(), p.width, p.height, p.hotX, p.hotY, p.hasAlpha, p.rgba.data()});
    renderedSets().emplace(percent, std::move(set));
  }
  currentPercent() = percent;
  bitmapCache().clear();
  cursorCache().clear();
}

void releasePictures() {
  bitmapCache().clear();
  cursorCache().clear();
  renderedSets().clear();
  currentPercent() = 100;
}

wxIcon programIcon() {
  wxIcon icon;
  if (const wxBitmap* b = pictureBitmap("VantelIcon")) icon.CopyFromBitmap(*b);
  return icon;
}

// ---------------------------------------------------------------- canvas

DcCanvas::DcCanvas(wxDC& dc, wxWindow* window, std::function<void(const wxRect&)> touched)
    : dc_(dc), window_(window), touched_(std::move(touched)) {}

void DcCanvas::drawBitmap(std::string_view name, int x, int y) {
  const wxBitmap* b = pictureBitmap(name);
  if (b == nullptr || !b->IsOk()) return;
  dc_.DrawBitmap(*b, x, y, true);
  touch(wxRect(x, y, b->GetWidth(), b->GetHeight()));
}

void DcCanvas::fillRect(const PixelRect& r, Rgb colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  dc_.SetPen(*wxTRANSPARENT_PEN);
  dc_.SetBrush(wxBrush(toColour(colour)));
  dc_.DrawRectangle(r.left, r.top, r.width(), r.height());
  touch(wxRect(r.left, r.top, r.width(), r.height()));
}

void DcCanvas::frameRect(const PixelRect& r, Rgb colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // The frame covers the rectangle's outermost pixels: left..right-1, top..bottom-1.
  dc_.SetPen(wxPen(toColour(colour), 1));
  dc_.SetBrush(*wxTRANSPARENT_BRUSH);
  dc_.DrawRectangle(r.left, r.top, r.width(), r.height());
  touch(wxRect(r.left, r.top, r.width(), r.height()));
}

void DcCanvas::drawEdge(const PixelRect& r, bool sunken) {
  if (r.width() < 4 || r.height() < 4) return;
  // The edge of a push button, raised or pressed in, as the system draws it.
  if (window_ != nullptr) {
    wxRendererNative::Get().DrawPushButton(window_, dc_,
                                           wxRect(r.left, r.top, r.width(), r.height()),
                                           sunken ? int{wxCONTROL_PRESSED} : 0);
  } else {
    // Two one-pixel borders: light at the top left and dark at the bottom
    // right when raised, the other way round when sunken.
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour darkShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    auto border = [&](int inset, const wxColour& topLeft, const wxColour& bottomRight) {
      int l = r.left + inset, t = r.top + inset, rr = r.right - 1 - inset, b = r.bottom - 1 - inset;
      dc_.SetPen(wxPen(topLeft, 1));
      dc_.DrawLine(l, b, l, t);
      dc_.DrawLine(l, t, rr, t);
      dc_.SetPen(wxPen(bottomRight, 1));
      dc_.DrawLine(rr, t, rr, b);
      dc_.DrawLine(rr, b, l - 1, b);
    };
    if (sunken) {
      border(0, shadow, highlight);
      border(1, darkShadow, light);
    } else {
      border(0, light, darkShadow);
      border(1, highlight, shadow);
    }
  }
  touch(wxRect(r.left, r.top, r.width(), r.height()));
}

void DcCanvas::drawText(int x, int y, std::string_view text, Rgb textColour, Rgb background) {
  wxString s = toWx(text);
  dc_.SetTextForeground(toColour(textColour));
  dc_.SetTextBackground(toColour(background));
  dc_.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  dc_.DrawText(s, x, y);
  wxSize extent = dc_.GetTextExtent(s);
  touch(wxRect(x, y, extent.GetWidth(), extent.GetHeight()));
}

}  // namespace vantel::wxp

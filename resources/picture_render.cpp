// Procedural drawing of the program's pictures. Everything is computed in
// floating point on a small RGBA canvas and rounded to bytes at the end.
//
// Discs: a counter is a short cylinder, white on its top face and black on
// its bottom face. Each pixel is sampled 4 x 4 times by casting a ray straight
// down onto the cylinder, turned about the vertical screen axis by the flip
// angle; the hit surface is lit by one light from the upper left (ambient,
// diffuse and a specular highlight). The faces are slightly domed with a
// rounded rim, which gives the flat top view its depth. The shadow is the
// disc's silhouette, offset and blurred, darkening the cell below.
//
// Labels: the coordinate letters and digits are stroked from line segments
// and elliptic arcs with round ends, anti-aliased by distance.
//
// Sizes: every length is given for the classic board (32-pixel cells) and
// multiplied by the board size's factor, with the cells, the frame and the
// labels placed by the board geometry of platform/board_scale.h, so each size is drawn
// at its own resolution. At 100% every factor is exactly 1.
#include "resources/picture_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/board_scale.h"

namespace vantel {
namespace {

constexpr double kPi = std::numbers::pi;

struct Colour {
  double r = 0, g = 0, b = 0;
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour scale(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Colour rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalise(Vec3 v) {
  double len = std::sqrt(dot(v, v));
  return {v.x / len, v.y / len, v.z / len};
}

// A floating-point RGBA canvas.
struct Canvas {
  int width;
  int height;
  std::vector<Colour> colour;
  std::vector<double> alpha;

  Canvas(int w, int h, Colour fill, double a = 1.0)
      : width(w),
        height(h),
        colour(static_cast<size_t>(w * h), fill),
        alpha(static_cast<size_t>(w * h), a) {}
  size_t at(int x, int y) const { return static_cast<size_t>(y * width + x); }

  // Paints colour c over pixel (x, y) with coverage a.
  void blend(int x, int y, Colour c, double a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    a = std::min(a, 1.0);
    size_t i = at(x, y);
    double outA = a + alpha[i] * (1 - a);
    if (outA <= 0) return;
    Colour under = scale(colour[i], alpha[i] * (1 - a));
    colour[i] = scale({c.r * a + under.r, c.g * a + under.g, c.b * a + under.b}, 1 / outA);
    alpha[i] = outA;
  }

  RenderedPicture toPicture(const std::string& name, bool withAlpha, int hotX = 0,
                            int hotY = 0) const {
    RenderedPicture p;
    p.name = name;
    p.width = width;
    p.height = height;
    p.hotX = hotX;
    p.hotY = hotY;
    p.hasAlpha = withAlpha;
    p.rgba.resize(static_cast<size_t>(width * height * 4));
    auto toByte = [](double v) {
      return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    for (size_t i = 0; i < colour.size(); ++i) {
      p.rgba[i * 4 + 0] = toByte(colour[i].r);
      p.rgba[i * 4 + 1] = toByte(colour[i].g);
      p.rgba[i * 4 + 2] = toByte(colour[i].b);
      p.rgba[i * 4 + 3] = withAlpha ? toByte(alpha[i]) : 255;
    }
    return p;
  }
};

// ---------------------------------------------------------------------------
// Palette

const Colour kWindowGrey = rgb8(0x44, 0x44, 0x44);  // the window's background
const Colour kFelt = rgb8(30, 122, 72);
const Colour kGridLine = rgb8(16, 74, 42);
const Colour kFrame = rgb8(46, 50, 56);
const Colour kFrameLip = rgb8(24, 27, 31);
const Colour kLabelInk = rgb8(214, 220, 226);
const Colour kWhiteFace = rgb8(244, 244, 238);
const Colour kBlackFace = rgb8(20, 21, 24);

// The size the pictures are drawn at: the board geometry and the factor k
// that every classic length is multiplied by.
struct Size {
  BoardGeometry board;
  double k = 1.0;
  explicit Size(int percent) : board(boardGeometry(percent)), k(percent / 100.0) {}
};

// ---------------------------------------------------------------------------
// Board cells

// The colour of pixel (x, y) of an empty cell. The grid line (lw pixels
// wide) runs along the cell's top and left edges; the board frame closes the
// last column and row.
Colour feltPixel(int x, int y, int lw) {
  if (x < lw || y < lw) return kGridLine;
  // A faint lighter line inside the grid line gives the grooves some relief.
  if (x < 2 * lw || y < 2 * lw) return mix(kFelt, rgb8(255, 255, 255), 0.06);
  return kFelt;
}

Canvas emptyCell(const Size& size) {
  const int cell = size.board.cell;
  Canvas c(cell, cell, kFelt);
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x) c.colour[c.at(x, y)] = feltPixel(x, y, size.board.gridLine);
  return c;
}

// ---------------------------------------------------------------------------
// Discs

struct DiscShape {
  double radius = 12.5;
  double halfThickness = 1.7;
  double rimRound = 3.2;  // width of the rounded band at the face's edge
};

enum class Surface { None, WhiteSide, BlackSide };

struct DiscHit {
  Surface surface = Surface::None;
  Vec3 normal;  // in screen space: x right, y down, z towards the viewer
};

// Casts the ray through screen point (sx, sy), relative to the disc's centre,
// at a disc turned by theta about the vertical screen axis (0: white side up,
// pi: black side up).
DiscHit castDisc(double sx, double sy, double theta, const DiscShape& shape) {
  const double c = std::cos(theta), s = std::sin(theta);
  // The ray in the disc's own frame.
  const Vec3 o{sx * c - 100 * s, sy, sx * s + 100 * c};
  const Vec3 d{s, 0, -c};
  const double inf = 1e30;
  const double h = shape.halfThickness, r = shape.radius;

  double slabLo = -inf, slabHi = inf;
  if (std::abs(d.z) < 1e-12) {
    if (std::abs(o.z) > h) return {};
  } else {
    double ta = (h - o.z) / d.z, tb = (-h - o.z) / d.z;
    slabLo = std::min(ta, tb);
    slabHi = std::max(ta, tb);
  }
  if (o.y * o.y > r * r) return {};
  const double half = std::sqrt(r * r - o.y * o.y);
  double cylLo = -inf, cylHi = inf;
  if (std::abs(d.x) < 1e-12) {
    if (std::abs(o.x) > half) return {};
  } else {
    double ta = (-half - o.x) / d.x, tb = (half - o.x) / d.x;
    cylLo = std::min(ta, tb);
    cylHi = std::max(ta, tb);
  }
  const double enter = std::max(slabLo, cylLo);
  if (enter > std::min(slabHi, cylHi)) return {};

  const Vec3 p{o.x + enter * d.x, o.y + enter * d.y, o.z + enter * d.z};
  const double rho = std::max(1e-9, std::sqrt(p.x * p.x + p.y * p.y));
  Vec3 n;
  DiscHit hit;
  if (slabLo >= cylLo) {
    // A face: gently domed, rounding off towards the rim.
    const double side = p.z > 0 ? 1.0 : -1.0;
    double tilt = 0.10 * rho / r;
    const double band = (rho - (r - shape.rimRound)) / shape.rimRound;
    if (band > 0) tilt += band * band * 1.05;
    n = {p.x / rho * std::sin(tilt), p.y / rho * std::sin(tilt), side * std::cos(tilt)};
    hit.surface = side > 0 ? Surface::WhiteSide : Surface::BlackSide;
  } else {
    // The rim: its upper half belongs to the white side, its lower half to the black.
    n = normalise({p.x / rho, p.y / rho, 0.8 * p.z / h});
    hit.surface = p.z >= 0 ? Surface::WhiteSide : Surface::BlackSide;
  }
  hit.normal = {n.x * c + n.z * s, n.y, -n.x * s + n.z * c};
  return hit;
}

Colour shade(const DiscHit& hit) {
  const Vec3 light = normalise({-0.45, -0.65, 1.0});
  const Vec3 halfway = normalise({light.x, light.y, light.z + 1.0});
  const double diffuse = std::max(0.0, dot(hit.normal, light));
  const double facing = std::max(0.0, dot(hit.normal, halfway));
  const bool white = hit.surface == Surface::WhiteSide;
  const Colour albedo = white ? kWhiteFace : kBlackFace;
  const double ambient = white ? 0.42 : 0.55;
  const double kd = white ? 0.72 : 0.6;
  const double ks = white ? 0.35 : 0.6;
  const double highlight = ks * std::pow(facing, white ? 48.0 : 36.0);
  Colour c = scale(albedo, ambient + kd * diffuse);
  return {c.r + highlight, c.g + highlight, c.b + highlight};
}

// Coverage and colour of the disc over pixel (x, y) of a picture whose disc
// centre is (cx, cy), from 4 x 4 samples.
struct DiscPixel {
  double coverage = 0;
  Colour colour;
};

DiscPixel discPixel(int x, int y, double cx, double cy, double theta, const DiscShape& shape) {
  constexpr int kSamples = 4;
  DiscPixel out;
  Colour sum;
  int hits = 0;
  for (int j = 0; j < kSamples; ++j) {
    for (int i = 0; i < kSamples; ++i) {
      double sx = x + (i + 0.5) / kSamples - cx;
      double sy = y + (j + 0.5) / kSamples - cy;
      DiscHit h = castDisc(sx, sy, theta, shape);
      if (h.surface == Surface::None) continue;
      Colour c = shade(h);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
      ++hits;
    }
  }
  if (hits > 0) {
    out.coverage = static_cast<double>(hits) / (kSamples * kSamples);
    out.colour = scale(sum, 1.0 / hits);
  }
  return out;
}

// Box blur of radius r, applied twice (close to a small Gaussian).
std::vector<double> blur(const std::vector<double>& in, int w, int h, int r) {
  std::vector<double> a = in, b(in.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int dx = -r; dx <= r; ++dx) {
          int xx = std::clamp(x + dx, 0, w - 1);
          s += a[static_cast<size_t>(y * w + xx)];
        }
        b[static_cast<size_t>(y * w + x)] = s / (2 * r + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int dy = -r; dy <= r; ++dy) {
          int yy = std::clamp(y + dy, 0, h - 1);
          s += b[static_cast<size_t>(yy * w + x)];
        }
        a[static_cast<size_t>(y * w + x)] = s / (2 * r + 1);
      }
  }
  return a;
}

// Draws a disc turned by theta, centred at (cx, cy), with its shadow; the
// shadow's offset and blur grow with k.
void drawDisc(Canvas& canvas, double cx, double cy, double theta, const DiscShape& shape,
              double shadowStrength, double k = 1.0) {
  const int w = canvas.width, h = canvas.height;
  if (shadowStrength > 0) {
    std::vector<double> mask(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        mask[static_cast<size_t>(y * w + x)] =
            discPixel(x, y, cx + 1.2 * k, cy + 1.8 * k, theta, shape).coverage;
    mask = blur(mask, w, h, std::max(1, static_cast<int>(std::lround(k))));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        canvas.blend(x, y, {0, 0, 0}, shadowStrength * mask[static_cast<size_t>(y * w + x)]);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      DiscPixel p = discPixel(x, y, cx, cy, theta, shape);
      canvas.blend(x, y, p.colour, p.coverage);
    }
}

// The centre of a cell's inner area (the grid line takes the first rows and
// columns): 16.5 on the classic board.
double cellCentre(const Size& size) { return (size.board.gridLine + size.board.cell) / 2.0; }

Canvas discCell(double theta, const Size& size) {
  Canvas c = emptyCell(size);
  const DiscShape classic;
  DiscShape shape;
  shape.radius = classic.radius * size.k;
  shape.halfThickness = classic.halfThickness * size.k;
  shape.rimRound = classic.rimRound * size.k;
  const double centre = cellCentre(size);
  drawDisc(c, centre, centre, theta, shape, 0.45, size.k);
  return c;
}

// ---------------------------------------------------------------------------
// Anti-aliased shapes by distance

double smoothCoverage(double signedDistance) {
  // signedDistance < 0 inside; one pixel of soft edge.
  return std::clamp(0.5 - signedDistance, 0.0, 1.0);
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double vx = bx - ax, vy = by - ay;
  double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0, 1.0) : 0.0;
  double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a rounded rectangle [x0, x1] x [y0, y1] with corner radius r.
double roundedRectDistance(double px, double py, double x0, double y0, double x1, double y1,
                           double r) {
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// ---------------------------------------------------------------------------
// Stroke glyphs for the coordinates, on a 16 x 16 box (y down)

struct Stroke {
  std::vector<std::array<double, 2>> points;  // a polyline
};

Stroke line(double ax, double ay, double bx, double by) { return {{{ax, ay}, {bx, by}}}; }

// Elliptic arc from angle a0 to a1 (degrees, counter-clockwise as seen on screen).
Stroke arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  Stroke s;
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) {
    double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
    s.points.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  return s;
}

std::vector<Stroke> glyphStrokes(char ch) {
  switch (ch) {
    case 'a':
      return {arc(7.2, 9.3, 2.8, 3.2, 0, 360), line(10.0, 6.0, 10.0, 12.5)};
    case 'b':
      return {line(5.0, 3.0, 5.0, 12.5), arc(7.8, 9.3, 2.8, 3.2, 0, 360)};
    case 'c':
      return {arc(8.0, 9.3, 3.0, 3.2, 45, 315)};
    case 'd':
      return {arc(7.2, 9.3, 2.8, 3.2, 0, 360), line(10.0, 3.0, 10.0, 12.5)};
    case 'e':
      return {line(5.0, 9.3, 10.8, 9.3), arc(7.9, 9.3, 2.9, 3.2, 0, 315)};
    case 'f':
      return {line(7.0, 12.5, 7.0, 5.2), arc(9.0, 5.2, 2.0, 2.0, 180, 40),
              line(5.0, 6.8, 9.8, 6.8)};
    case 'g':
      return {arc(7.2, 8.8, 2.8, 2.9, 0, 360), line(10.0, 6.0, 10.0, 12.8),
              arc(7.6, 12.8, 2.4, 2.2, 0, -160)};
    case 'h':
      return {line(5.0, 3.0, 5.0, 12.5), arc(7.5, 9.0, 2.5, 2.7, 180, 0),
              line(10.0, 9.0, 10.0, 12.5)};
    case '1':
      return {line(8.5, 3.0, 8.5, 12.5), line(8.5, 3.0, 6.0, 5.0), line(6.0, 12.5, 11.0, 12.5)};
    case '2': {
      // A hook over the top, a diagonal down to the left and the base.
      Stroke top = arc(8.0, 5.9, 2.7, 2.7, 165, -35);
      auto end = top.points.back();
      return {top, line(end[0], end[1], 5.3, 12.5), line(5.3, 12.5, 10.8, 12.5)};
    }
    case '3':
      return {arc(7.9, 5.5, 2.5, 2.5, 150, -90), arc(7.9, 10.1, 2.9, 2.4, 90, -150)};
    case '4':
      return {line(9.5, 3.0, 5.0, 10.0), line(5.0, 10.0, 11.2, 10.0), line(9.5, 3.0, 9.5, 12.5)};
    case '5':
      return {line(10.6, 3.0, 6.1, 3.0), line(6.1, 3.0, 5.8, 7.6),
              arc(7.9, 9.7, 2.9, 2.8, 135, -150)};
    case '6':
      return {arc(8.0, 9.8, 2.7, 2.7, 0, 360), arc(9.8, 9.4, 4.5, 6.2, 180, 100)};
    case '7':
      return {line(5.2, 3.0, 10.8, 3.0), line(10.8, 3.0, 7.0, 12.5)};
    case '8':
      return {arc(8.0, 5.4, 2.3, 2.3, 0, 360), arc(8.0, 10.1, 2.8, 2.4, 0, 360)};
    default:
      return {};
  }
}

Canvas labelPicture(char ch, Colour background, const Size& size) {
  const int side = size.board.label;
  const double k = side / 16.0;
  Canvas c(side, side, background);
  std::vector<Stroke> strokes = glyphStrokes(ch);
  for (Stroke& s : strokes)
    for (auto& point : s.points) point = {point[0] * k, point[1] * k};
  const double halfWidth = 0.8 * k;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double px = x + 0.5, py = y + 0.5, best = 1e9;
      for (const Stroke& s : strokes)
        for (size_t k = 1; k < s.points.size(); ++k)
          best = std::min(best, segmentDistance(px, py, s.points[k - 1][0], s.points[k - 1][1],
                                                s.points[k][0], s.points[k][1]));
      c.blend(x, y, kLabelInk, smoothCoverage(best - halfWidth));
    }
  return c;
}

// ---------------------------------------------------------------------------
// The board frame (340 x 335 on the classic board), drawn at (22, 13) of the
// window. The cells sit at (42, 41) inside it; the labels at (x, 11) above
// and (11, y) to the left.

Canvas boardFrame(const Size& size) {
  const BoardGeometry& g = size.board;
  const double k = size.k;
  const int frameWidth = g.pictureWidth, frameHeight = g.pictureHeight;
  const int gridLeft = g.cellsLeft - g.pictureLeft, gridTop = g.cellsTop - g.pictureTop;
  const int cell = g.cell, lw = g.gridLine;
  Canvas c(frameWidth, frameHeight, kWindowGrey);
  const double x0 = 0.5, y0 = 0.5, x1 = frameWidth - 0.5, y1 = frameHeight - 0.5, r = 14 * k;
  const double bevel = 3.0 * k;
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < frameWidth; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double d = roundedRectDistance(px, py, x0, y0, x1, y1, r);
      if (d > 1) continue;
      // A bevel: lighter towards the top left edge, darker towards the bottom right.
      Colour col = kFrame;
      double depth = -d;
      if (depth < bevel) {
        double e = 1e-3;
        double gx = roundedRectDistance(px + e, py, x0, y0, x1, y1, r) - d;
        double gy = roundedRectDistance(px, py + e, x0, y0, x1, y1, r) - d;
        double len = std::hypot(gx, gy);
        double facing = len > 0 ? -(gx + gy) / len / std::sqrt(2.0) : 0;  // +1 top left
        double t = (bevel - depth) / bevel;
        col = facing > 0 ? mix(kFrame, rgb8(255, 255, 255), 0.22 * facing * t)
                         : mix(kFrame, rgb8(0, 0, 0), -0.45 * facing * t);
      }
      c.blend(x, y, col, smoothCoverage(d));
    }

  // The recess around the playing area, with a lighter lip around it.
  const double lx0 = gridLeft - 4 * k, ly0 = gridTop - 4 * k;
  const double lx1 = gridLeft + 8 * cell + 5 * k, ly1 = gridTop + 8 * cell + 5 * k;
  const double lip = 2.5 * k;
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < frameWidth; ++x) {
      double d = roundedRectDistance(x + 0.5, y + 0.5, lx0, ly0, lx1, ly1, 3 * k);
      if (d < 0) {
        c.blend(x, y, kFrameLip, 1.0);
      } else if (d < lip) {
        c.blend(x, y, mix(kFrame, rgb8(255, 255, 255), 0.10), (lip - d) / lip * 0.8);
      }
    }

  // The playing area as the cells draw it, closed by a last grid line on the
  // right and at the bottom.
  for (int y = 0; y < 8 * cell + lw; ++y)
    for (int x = 0; x < 8 * cell + lw; ++x) {
      Colour col = (x >= 8 * cell || y >= 8 * cell) ? kGridLine : feltPixel(x % cell, y % cell, lw);
      c.colour[c.at(gridLeft + x, gridTop + y)] = col;
      c.alpha[c.at(gridLeft + x, gridTop + y)] = 1;
    }

  // Star points where the central lines cross.
  const int reach = static_cast<int>(std::ceil(4 * k));
  for (int sy : {2, 6})
    for (int sx : {2, 6}) {
      double cx = gridLeft + sx * cell + lw / 2.0, cy = gridTop + sy * cell + lw / 2.0;
      for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
          double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - 2.2 * k;
          c.blend(x, y, kGridLine, smoothCoverage(d));
        }
    }
  return c;
}

// ---------------------------------------------------------------------------
// Legal-move mark, cursors, icon

Canvas markedCell(const Size& size) {
  Canvas c = emptyCell(size);
  const double cx = cellCentre(size), cy = cellCentre(size), k = size.k;
  const int cell = size.board.cell;
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // A pale dot with a darker ring, readable on the felt.
      c.blend(x, y, rgb8(10, 50, 28), 0.55 * smoothCoverage(d - 5.6 * k));
      c.blend(x, y, rgb8(196, 236, 160), 0.9 * smoothCoverage(d - 4.4 * k));
    }
  return c;
}

// The disc cursors: 32 x 32 on the classic board, the hot spot in the middle.
int cursorSide(const Size& size) { return scaled(32, size.board.percent); }

Canvas discCursor(bool white, const Size& size) {
  const int side = cursorSide(size);
  const double k = size.k, middle = side / 2.0;
  Canvas c(side, side, {0, 0, 0}, 0.0);
  DiscShape shape;
  shape.radius = 9.0 * k;
  shape.halfThickness = 1.2 * k;
  shape.rimRound = 2.4 * k;
  const double theta = white ? 0.0 : kPi;
  // An outline in the contrasting tone keeps the cursor visible on discs of its own colour.
  const Colour outline = white ? rgb8(40, 40, 40) : rgb8(200, 200, 200);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double d = std::hypot(x + 0.5 - middle, y + 0.5 - middle) - (shape.radius + 1.0 * k);
      c.blend(x, y, outline, smoothCoverage(d));
    }
  drawDisc(c, middle, middle, theta, shape, 0.0, k);
  return c;
}

// The icon at any size: a rounded square of felt with four discs in the
// start position. Every length is given for 64 pixels and scaled, so each
// size is drawn at its own resolution rather than resampled.
Canvas iconPicture(int size = 64) {
  const double k = size / 64.0;
  Canvas c(size, size, {0, 0, 0}, 0.0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double d =
          roundedRectDistance(x + 0.5, y + 0.5, 1 * k, 1 * k, size - 1 * k, size - 1 * k, 10 * k);
      c.blend(x, y, d > -2 * k ? kGridLine : kFelt, smoothCoverage(d));
    }
  DiscShape shape;
  shape.radius = 12.0 * k;
  shape.halfThickness = 1.6 * k;
  shape.rimRound *= k;
  drawDisc(c, 20.5 * k, 20.5 * k, 0.0, shape, 0.4);
  drawDisc(c, 43.5 * k, 20.5 * k, kPi, shape, 0.4);
  drawDisc(c, 20.5 * k, 43.5 * k, kPi, shape, 0.4);
  drawDisc(c, 43.5 * k, 43.5 * k, 0.0, shape, 0.4);
  return c;
}

}  // namespace

std::vector<RenderedPicture> renderAllPictures(int percent) {
  const Size size(percent);
  std::vector<RenderedPicture> out;
  out.push_back(discCell(0.0, size).toPicture("whiteb", false));
  out.push_back(discCell(kPi, size).toPicture("blackb", false));
  out.push_back(emptyCell(size).toPicture("squareb", false));
  out.push_back(markedCell(size).toPicture("msquareb", false));
  // flip1 shows the white side turned a seventh of the way, flip6 the black
  // side a seventh short of lying flat. The disc turns its face towards the
  // light as it rises, so the white frames stay bright.
  for (int k = 1; k <= 6; ++k)
    out.push_back(discCell(-k * kPi / 7, size).toPicture("flip" + std::to_string(k), false));
  out.push_back(boardFrame(size).toPicture("boardb", false));
  for (char ch : std::string("abcdefgh12345678"))
    out.push_back(labelPicture(ch, kFrame, size).toPicture(std::string("label") + ch, false));
  const int hot = cursorSide(size) / 2;
  out.push_back(discCursor(true, size).toPicture("wcursor", true, hot, hot));
  out.push_back(discCursor(false, size).toPicture("bcursor", true, hot, hot));
  out.push_back(iconPicture(scaled(64, percent)).toPicture("VantelIcon", true));
  return out;
}

RenderedPicture renderIcon(int size) { return iconPicture(size).toPicture("VantelIcon", true); }

}  // namespace vantel

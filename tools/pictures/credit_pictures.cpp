#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/pictures/drawings.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/scenery.h"

namespace art {
namespace {

using namespace ramps;

const Ramp kPlaster{{0x120604, 0x3A1C10, 0x6A3A20, 0xA06838, 0xD8A868}, 12};
const Ramp kParchment{{0x4A3018, 0x9A7844, 0xD8BC84, 0xF4E4BC, 0xFFF8E4}, 10};
const Ramp kInk{{0x0C0604, 0x2A1810, 0x503424}, 4};
const Ramp kSlate{{0x04060C, 0x141C2C, 0x2C3C54, 0x56708C, 0x9CB4C8}, 10};
const Ramp kPhosphor{{0x010C04, 0x063818, 0x20A048, 0x90FFB0}, 7};
const Ramp kTeal{{0x020C10, 0x0A3038, 0x1C5A60, 0x4C9094, 0xA0D4D0}, 10};

// The heading as a gold logo and the group's name beneath it, centred on x.
void CreditLines(Canvas& canvas, const std::string& heading, const std::string& by, double x, int y, Colour name,
                 Colour shadow) {
  TextStyle big{Font::Script, 56, {kGold[11], kGold[10], kGold[9], kGold[6], kGold[4], kGold[7], kGold[9], kGold[10]}};
  big.outline = kGold[0];
  big.shadow = shadow;
  big.shadow_dx = big.shadow_dy = 2;
  Letter(canvas, big, heading, x, y, Align::Centre);
  TextStyle small{Font::Serif, 18, {name}};
  small.shadow = shadow;
  small.shadow_dx = small.shadow_dy = 1;
  Letter(canvas, small, by, x, y + 30, Align::Centre);
}

// A window on the snowy night, its frame in `wood`.
void NightWindow(Canvas& canvas, Random& random, double x, double y, double w, double h, const Ramp& wood) {
  Rect(canvas, x - 3, y - 3, w + 6, h + 6, wood[2]);
  Rect(canvas, x - 3, y - 3, w + 6, 1, wood[5]);
  Rect(canvas, x, y, w, h, Shade::Vertical(kNight, y, y + h, 1, 4, 0.5));
  for (int i = 0; i < 14; ++i) {
    const double sx = x + random.Between(1, w - 1), sy = y + random.Between(1, h * 0.6);
    canvas.Pixel(static_cast<int>(sx * kPixelsPerUnit), static_cast<int>(sy), kSnow[10]);
    canvas.AddSparkle({static_cast<int>(sx * kPixelsPerUnit), static_cast<int>(sy), static_cast<int>(sx * kPixelsPerUnit),
                       static_cast<int>(sy)});
  }
  cairo_t* cr = canvas.cr();
  cairo_move_to(cr, x, y + h);
  cairo_curve_to(cr, x + w * 0.3, y + h * 0.6, x + w * 0.7, y + h * 0.85, x + w, y + h * 0.7);
  cairo_line_to(cr, x + w, y + h);
  cairo_close_path(cr);
  canvas.Fill(Shade::Vertical(kSnow, y + h * 0.6, y + h, 9, 6));
  Rect(canvas, x + w / 2 - 1, y, 2, h, wood[3]);
  Rect(canvas, x, y + h / 2 - 1, w, 2, wood[3]);
  Rect(canvas, x - 5, y + h + 2, w + 10, 3, wood[6]);
  Rect(canvas, x - 5, y + h + 5, w + 10, 1, wood[2]);
}

// Idea: a candle on the sill of a warm room on a winter night.
void Idea(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, texts["idea_heading"], texts["credit_by"], 178, 96, kGold[11], kPlaster[0]);
  Rect(canvas, 0, 0, kUnitsWide, kHeight, Shade::Vertical(kPlaster, 0, kHeight, 2, 1, 0.4));
  NightWindow(canvas, random, 28, 34, 70, 92, kWood);
  // A table along the foot of the picture, its top edge lit.
  Rect(canvas, 0, 168, kUnitsWide, 32, Shade::Vertical(kWood, 168, kHeight, 4, 2));
  Rect(canvas, 0, 168, kUnitsWide, 1, kWood[6]);
  for (double x = 40; x < kUnitsWide; x += 64) Rect(canvas, x, 170, 1, 30, kWood[1]);
  Candle(canvas, 112, 170, 46, 13, kPlaster);
  Holly(canvas, 92, 171, 14, -2.7);
  Holly(canvas, 132, 172, 13, -0.4);
  Gift(canvas, 60, 176, 16, 12, kRed);
}

// Music: a page of a carol in manuscript, a quill and a sprig of holly.
void Music(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, texts["music_heading"], texts["credit_by"], kCentreX, 64, kInk[1], kParchment[5]);
  TextStyle note{Font::SerifItalic, 13, {kInk[2]}};
  Letter(canvas, note, texts["music_note"], kCentreX, 188, Align::Centre);
  Rect(canvas, 0, 0, kUnitsWide, kHeight, kInk[0]);
  // The page, lighter towards its middle, its edges browned.
  Rect(canvas, 6, 4, kUnitsWide - 12, kHeight - 8, Shade::Vertical(kParchment, 4, 100, 6, 8, 0.5));
  Rect(canvas, 6, 100, kUnitsWide - 12, 96, Shade::Vertical(kParchment, 100, 196, 8, 5, 0.5));
  // Two staves with notes on them, the second half-written.
  for (int staff = 0; staff < 2; ++staff) {
    const double top = 112 + staff * 32;
    for (int line = 0; line < 5; ++line) Rect(canvas, 20, top + line * 4, kUnitsWide - 40, 1, kInk[2]);
    Rect(canvas, 20, top, 1, 17, kInk[1]);
    const int notes = staff == 0 ? 14 : 7;
    for (int n = 0; n < notes; ++n) {
      const double nx = 38 + n * 15 + random.Between(-1, 1);
      const double ny = top + static_cast<int>(random.Between(0, 8)) * 2;
      Ellipse(canvas.cr(), nx, ny, 2.3, 1.7);
      canvas.Fill(kInk[0]);
      Rect(canvas, nx + 1.6, ny - 11, 0.9, 11, kInk[0]);
      if (n % 4 == 3) Rect(canvas, nx + 1.6 - 15, ny - 12, 15.9, 2, kInk[0]);
    }
    if (staff == 0) Rect(canvas, kUnitsWide - 36, top, 1, 17, kInk[1]);
  }
  // The quill lies across the unfinished staff.
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_translate(cr, 200, 160);
  cairo_rotate(cr, -0.5);
  cairo_move_to(cr, -6, 0);
  cairo_curve_to(cr, 10, -7, 40, -8, 64, -2);
  cairo_curve_to(cr, 40, 3, 12, 4, -6, 0);
  canvas.Fill(kStone[9]);
  cairo_move_to(cr, -6, 0);
  cairo_curve_to(cr, 12, 1, 40, 1, 64, -2);
  cairo_curve_to(cr, 40, 3, 12, 4, -6, 0);
  canvas.Fill(kStone[6]);
  cairo_move_to(cr, -16, 0.4);
  cairo_line_to(cr, 58, -1.6);
  canvas.Stroke(0.9, kStone[4]);
  cairo_restore(cr);
  Holly(canvas, 28, 26, 14, 0.6);
  Holly(canvas, kUnitsWide - 28, 26, 14, 2.5);
}

// Code: the computer on a desk in a dark room, its screen full of code.
void Code(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, texts["code_heading"], texts["credit_by"], 196, 70, kStone[9], kSlate[0]);
  Rect(canvas, 0, 0, kUnitsWide, 150, Shade::Vertical(kSlate, 0, 150, 1, 3, 0.4));
  Rect(canvas, 0, 150, kUnitsWide, 50, Shade::Vertical(kWood, 150, kHeight, 5, 2, 0.5));
  Rect(canvas, 0, 150, kUnitsWide, 1, kWood[7]);
  const double x = 16, y = 58, w = 100, h = 76;
  // The case, bevelled: lit top and left, shaded bottom and right.
  Rect(canvas, x + w * 0.3, y + h, w * 0.4, 6, kStone[5]);
  Rect(canvas, x - 8, y + h + 6, w + 16, 10, kStone[6]);
  Rect(canvas, x - 8, y + h + 6, w + 16, 1, kStone[8]);
  RoundedRect(canvas.cr(), x, y, w, h, 3);
  canvas.Fill(kStone[4]);
  RoundedRect(canvas.cr(), x, y, w - 1, h - 1, 3);
  canvas.Fill(kStone[8]);
  RoundedRect(canvas.cr(), x + 1, y + 1, w - 2, h - 2, 3);
  canvas.Fill(kStone[7]);
  const double sx = x + 8, sy = y + 7, sw = w - 16, sh = h - 20;
  Rect(canvas, sx - 1.5, sy - 1.5, sw + 3, sh + 3, kStone[3]);
  Rect(canvas, sx, sy, sw, sh, kPhosphor[0]);
  canvas.Glow(kSlate, x + w / 2, y + h / 2, 80, 1.6, 0.6);
  // Lines of code, indented as code is, in two shades of green.
  int indent = 0;
  for (int row = 0; row * 4 + 6 < sh; ++row) {
    double lx = sx + 3 + indent * 5;
    const int words = 1 + static_cast<int>(random.Next() * 4);
    for (int word = 0; word < words && lx < sx + sw - 8; ++word) {
      const double ww = std::min(random.Between(3, 12), sx + sw - 3 - lx);
      Rect(canvas, lx, sy + 3 + row * 4, ww, 2, kPhosphor[word == 0 ? 5 : 4]);
      lx += ww + 2.5;
    }
    const double r = random.Next();
    indent = std::clamp(indent + (r < 0.3 ? 1 : r > 0.7 ? -1 : 0), 0, 3);
  }
  Rect(canvas, sx + 3, sy + sh - 6, 3, 2, kPhosphor[6]);
  Rect(canvas, x + w - 12, y + h - 8, 2, 2, kPhosphor[5]);
  // The keyboard in front and a mug of coffee beside it.
  cairo_t* cr = canvas.cr();
  cairo_move_to(cr, x - 2, 176);
  cairo_line_to(cr, x + w + 2, 176);
  cairo_line_to(cr, x + w - 4, 164);
  cairo_line_to(cr, x + 4, 164);
  cairo_close_path(cr);
  canvas.Fill(kStone[7]);
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 13; ++k) Rect(canvas, x + 6 + row * 1.5 + k * 7, 166 + row * 3, 5, 2, kStone[row == 2 ? 5 : 9]);
  Rect(canvas, 150, 160, 14, 16, Shade::Horizontal(kRed, 150, 164, 6, 3));
  cairo_arc(cr, 166, 167, 4, -1.6, 1.6);
  canvas.Stroke(2, kRed[3]);
  Rect(canvas, 151, 160, 12, 1, kWood[1]);
}

// Art: an easel with a winter picture on it, brushes and a painter's palette.
void Art(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, texts["art_heading"], texts["credit_by"], 80, 82, kStone[9], kTeal[0]);
  Rect(canvas, 0, 0, kUnitsWide, 160, Shade::Vertical(kTeal, 0, 160, 4, 2, 0.4));
  for (double y = 160; y < kHeight; y += 8) {
    Rect(canvas, 0, y, kUnitsWide, 8, kWood[static_cast<int>(y / 8) % 2 == 0 ? 4 : 3]);
    Rect(canvas, 0, y, kUnitsWide, 1, kWood[1]);
  }
  canvas.Glow(kTeal, 200, 40, 110, 2, 0.6);
  cairo_t* cr = canvas.cr();
  // The easel's legs, then the canvas resting on its ledge.
  for (const std::array<double, 4>& leg : {std::array<double, 4>{175, 192, 200, 20}, {225, 192, 200, 20}, {200, 186, 200, 20}}) {
    cairo_move_to(cr, leg[0], leg[1]);
    cairo_line_to(cr, leg[2], leg[3]);
    canvas.Stroke(3, kWood[leg[0] == 200 ? 2 : 5]);
  }
  const double px = 160, py = 36, pw = 80, ph = 90;
  Rect(canvas, px - 2, py - 2, pw + 4, ph + 4, kWood[2]);
  Rect(canvas, px, py, pw, ph, Shade::Vertical(kNight, py, py + ph * 0.7, 2, 5, 0.5));
  for (int i = 0; i < 10; ++i)
    canvas.Pixel(static_cast<int>((px + random.Between(3, pw - 3)) * kPixelsPerUnit),
                 static_cast<int>(py + random.Between(3, ph * 0.45)), kSnow[11]);
  Moon(canvas, px + pw * 0.75, py + 18, 6);
  cairo_move_to(cr, px, py + ph * 0.7);
  cairo_curve_to(cr, px + pw * 0.3, py + ph * 0.6, px + pw * 0.6, py + ph * 0.75, px + pw, py + ph * 0.65);
  cairo_line_to(cr, px + pw, py + ph);
  cairo_line_to(cr, px, py + ph);
  cairo_close_path(cr);
  canvas.Fill(Shade::Vertical(kSnow, py + ph * 0.6, py + ph, 10, 7));
  Fir(canvas, px + pw * 0.3, py + ph * 0.8, 34, 20, 6, true);
  Rect(canvas, px - 8, py + ph + 2, pw + 16, 4, kWood[6]);
  Rect(canvas, px - 8, py + ph + 5, pw + 16, 1, kWood[2]);
  // The painter's palette on the floor, its dabs of paint in a ring.
  cairo_save(cr);
  cairo_translate(cr, 70, 172);
  cairo_scale(cr, 1, 0.45);
  Circle(cr, 0, 0, 38);
  cairo_restore(cr);
  canvas.Fill(kWood[7]);
  cairo_save(cr);
  cairo_translate(cr, 70, 172);
  cairo_scale(cr, 1, 0.45);
  Circle(cr, -18, 4, 6);
  cairo_restore(cr);
  canvas.Fill(kWood[3]);
  const std::array<Colour, 5> paints = {kRed[5], kGold[9], kPine[5], kBlue[4], kSnow[11]};
  for (std::size_t i = 0; i < paints.size(); ++i) {
    const double angle = -2.6 + static_cast<double>(i) * 0.9;
    Ellipse(cr, 70 + std::cos(angle) * 26, 172 + std::sin(angle) * 10, 4, 2.5);
    canvas.Fill(paints[i]);
  }
  // Brushes stand in a jar beside the easel.
  for (int b = 0; b < 3; ++b) {
    const double bx = 124 + b * 4;
    Rect(canvas, bx, 140 - b * 6, 1.5, 30 + b * 6, kWood[5 + b]);
    Rect(canvas, bx - 0.3, 136 - b * 6, 2.1, 5, paints[static_cast<std::size_t>(b)]);
  }
  Rect(canvas, 120, 160, 16, 18, Shade::Horizontal(kStone, 120, 136, 8, 4));
}

}  // namespace

Drawing DrawCredit(const Texts& texts, Credit credit) {
  Canvas canvas;
  Random random(41 + static_cast<unsigned>(credit));
  switch (credit) {
    case Credit::Idea: Idea(canvas, random, texts); break;
    case Credit::Music: Music(canvas, random, texts); break;
    case Credit::Code: Code(canvas, random, texts); break;
    case Credit::Art: Art(canvas, random, texts); break;
  }
  return canvas.Finish();
}

}  // namespace art

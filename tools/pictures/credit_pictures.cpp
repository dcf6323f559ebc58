// SPDX-License-Identifier: MIT
// The credit pictures: a candle, a carol's manuscript, a computer, an easel.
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

constexpr double kPi = 3.14159265358979323846;
int PixelX(double x) { return static_cast<int>(std::floor(x * kPixelsPerUnit)); }

const Ramp kPlaster{{0x120604, 0x3A1C10, 0x6A3A20, 0xA06838, 0xD8A868}, 12};
const Ramp kParchment{{0x4A3018, 0x9A7844, 0xD8BC84, 0xF4E4BC, 0xFFF8E4}, 10};
const Ramp kInk{{0x0C0604, 0x2A1810, 0x503424}, 4};
const Ramp kSlate{{0x04060C, 0x141C2C, 0x2C3C54, 0x56708C, 0x9CB4C8}, 10};
const Ramp kPhosphor{{0x010C04, 0x063818, 0x20A048, 0x90FFB0}, 7};
const Ramp kQuill{{0x2A2018, 0x6A5A48, 0xA89880, 0xE4DCCC, 0xFFFFF8}, 10};
const Ramp kTeal{{0x020C10, 0x0A3038, 0x1C5A60, 0x4C9094, 0xA0D4D0}, 10};

// A heading in script: thick gold strokes in two bands with a lit top edge.
TextStyle GoldHeading(Colour shadow) {
  TextStyle style{Font::Script, 56, {kGold[10], kGold[8]}};
  style.edge = kGold[11];
  style.under = kGold[6];
  style.outline = kGold[0];
  style.shadow = shadow;
  style.shadow_dx = style.shadow_dy = 2;
  return style;
}

// The heading and the group's name beneath it, centred on x.
void CreditLines(Canvas& canvas, const TextStyle& heading_style, const std::string& heading, const std::string& by,
                 double x, int y, Colour name, Colour shadow) {
  Letter(canvas, heading_style, heading, x, y, Align::Centre);
  TextStyle small{Font::Serif, 18, {name}};
  small.shadow = shadow;
  small.shadow_dx = small.shadow_dy = 1;
  Letter(canvas, small, by, x, y + 30, Align::Centre);
}

// A window on the snowy night, its frame in `wood`.
void NightWindow(Canvas& canvas, Random& random, double x, double y, double w, double h, const Ramp& wood) {
  Rect(canvas, x - 3, y - 3, w + 6, h + 6, wood[2]);
  Rect(canvas, x - 3, y - 3, w + 6, 1, wood[5]);
  Rect(canvas, x, y, w, h, Shade::Vertical(kNight, y, y + h, 1, 4));
  for (int i = 0; i < 14; ++i) {
    const double sx = x + random.Between(1, w - 1), sy = y + random.Between(1, h * 0.6);
    canvas.Pixel(static_cast<int>(sx * kPixelsPerUnit), static_cast<int>(sy), kSnow[10]);
    canvas.AddSparkle({static_cast<int>(sx * kPixelsPerUnit), static_cast<int>(sy),
                       static_cast<int>(sx * kPixelsPerUnit), static_cast<int>(sy)});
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
  CreditLines(canvas, GoldHeading(kPlaster[0]), texts["idea_heading"], texts["credit_by"], 178, 96, kGold[11],
              kPlaster[0]);
  Rect(canvas, 0, 0, kUnitsWide, kHeight, Shade::Vertical(kPlaster, 0, kHeight, 2, 1));
  NightWindow(canvas, random, 28, 34, 70, 92, kWood);
  // A table along the foot of the picture, its top edge lit.
  Rect(canvas, 0, 168, kUnitsWide, 32, Shade::Vertical(kWood, 168, kHeight, 4, 2));
  Rect(canvas, 0, 168, kUnitsWide, 1, kWood[6]);
  for (double x = 40; x < kUnitsWide; x += 64) Rect(canvas, x, 170, 1, 30, kWood[1]);
  Holly(canvas, 92, 171, 14, -2.7);
  Holly(canvas, 132, 172, 13, -0.4);
  Gift(canvas, 60, 176, 16, 12, kRed);
  // The flame lights the table, the holly and the gift round it, warmest
  // close by.
  for (const Ramp* lit : {&kWood, &kPine, &kRed}) canvas.Glow(*lit, 112, 160, 75, 3);
  Candle(canvas, 112, 170, 46, 13, kPlaster);
}

// A treble clef at x, curled round the second line from the bottom of the
// staff whose top line is on row `top`.
void TrebleClef(Canvas& canvas, double x, double top) {
  cairo_t* cr = canvas.cr();
  const double g = top + 12;  // the G line
  cairo_new_path(cr);
  cairo_move_to(cr, x - 1.6, top + 21);  // the hook at the foot
  cairo_curve_to(cr, x - 1.4, top + 23.2, x + 1.8, top + 23, x + 1.5, top + 20);
  cairo_curve_to(cr, x + 1.2, top + 12, x - 0.2, top + 2, x + 0.6, top - 4.5);  // the stem, up
  cairo_curve_to(cr, x + 3.8, top - 2, x + 2.8, top + 3, x - 0.6, top + 6.5);   // over the top loop
  cairo_curve_to(cr, x - 4.5, g - 2, x - 3.5, g + 4.5, x + 0.8, g + 4.2);       // round the G line
  cairo_curve_to(cr, x + 4.5, g + 4, x + 4.2, g - 1.5, x + 1.2, g - 1.5);
  cairo_curve_to(cr, x - 0.8, g - 1.5, x - 1.2, g + 1.2, x + 0.3, g + 1.6);
  canvas.Stroke(1.2, kInk[0]);
}

// Music: a page of a carol in manuscript, a quill, its ink and holly.
void Music(Canvas& canvas, Random& random, const Texts& texts) {
  // On the cream page gold would hold only by its outline: the heading is
  // written in red ink, gilt along the tops of its strokes.
  TextStyle heading{Font::Script, 56, {kRed[3], kRed[2]}};
  heading.edge = kGold[8];
  heading.outline = kInk[0];
  heading.shadow = kParchment[5];
  heading.shadow_dx = heading.shadow_dy = 2;
  CreditLines(canvas, heading, texts["music_heading"], texts["credit_by"], kCentreX, 64, kInk[1], kParchment[5]);
  TextStyle note{Font::SerifItalic, 13, {kInk[2]}};
  Letter(canvas, note, texts["music_note"], kCentreX, 188, Align::Centre);
  Rect(canvas, 0, 0, kUnitsWide, kHeight, kInk[0]);
  // The page, lightest in its middle and browned towards its edges.
  Rect(canvas, 6, 4, kUnitsWide - 12, kHeight - 8, Shade::Radial(kParchment, kCentreX, 96, 150, 8.6, 3.6));
  // Two staves, the second half-written: crotchets, pairs of quavers under
  // one beam, bar lines between the bars and a double bar at the end.
  constexpr double kStaffLeft = 20, kStaffRight = kUnitsWide - 20, kFirstNote = 42, kNoteStep = 15;
  auto stem_x = [](double nx) { return (PixelX(nx + 1.6) + 0.01) / kPixelsPerUnit; };
  for (int staff = 0; staff < 2; ++staff) {
    const double top = 112 + staff * 32;
    for (int line = 0; line < 5; ++line) Rect(canvas, kStaffLeft, top + line * 4, kStaffRight - kStaffLeft, 1, kInk[2]);
    Rect(canvas, kStaffLeft, top, 1, 17, kInk[1]);
    TrebleClef(canvas, kStaffLeft + 7, top);
    const int notes = staff == 0 ? 12 : 7;
    double pair_x = 0, pair_top = 0;
    for (int n = 0; n < notes; ++n) {
      const double nx = kFirstNote + n * kNoteStep + random.Between(-1, 1);
      const double ny = top + static_cast<int>(random.Between(0, 8)) * 2;
      Ellipse(canvas.cr(), nx, ny, 2.3, 1.7);
      canvas.Fill(kInk[0]);
      if (n % 4 == 2) {  // the first of a pair: its stem waits for the beam
        pair_x = nx, pair_top = ny;
        continue;
      }
      if (n % 4 == 3) {
        const double beam = std::min(pair_top, ny) - 11;
        Rect(canvas, stem_x(pair_x), beam, 1 / kPixelsPerUnit, pair_top - beam, kInk[0]);
        Rect(canvas, stem_x(nx), beam, 1 / kPixelsPerUnit, ny - beam, kInk[0]);
        Rect(canvas, stem_x(pair_x), beam, stem_x(nx) - stem_x(pair_x) + 1 / kPixelsPerUnit, 2, kInk[0]);
      } else {
        Rect(canvas, stem_x(nx), ny - 11, 1 / kPixelsPerUnit, 11, kInk[0]);
      }
      if (n % 4 == 3 && n + 1 < notes) Rect(canvas, kFirstNote + (n + 0.5) * kNoteStep + 1, top, 1, 17, kInk[1]);
    }
    if (staff == 0) {
      Rect(canvas, kStaffRight - 4, top, 1, 17, kInk[1]);
      Rect(canvas, kStaffRight - 2, top, 2, 17, kInk[0]);
    }
  }
  // A silk ribbon marks the page, its end cut in a swallowtail.
  cairo_t* ribbon = canvas.cr();
  cairo_move_to(ribbon, 211, 4);
  cairo_line_to(ribbon, 219, 4);
  cairo_line_to(ribbon, 219, 98);
  cairo_line_to(ribbon, 215, 94);
  cairo_line_to(ribbon, 211, 98);
  cairo_close_path(ribbon);
  canvas.Fill(Shade::Vertical(kRed, 4, 98, 6.5, 2));
  Rect(canvas, 211, 4, 1, 92, kRed[1]);
  // A bottle of ink, and the quill laid down across the unfinished staff.
  const double bx = 236, base = 190;
  cairo_t* cr = canvas.cr();
  Ellipse(cr, bx + 2, base, 13, 2.5);
  canvas.Fill(kParchment[1]);
  RoundedRect(cr, bx - 10, base - 18, 20, 18, 4);
  canvas.Fill(Shade::Radial(kSlate, bx - 5, base - 13, 22, 8, 1));
  Rect(canvas, bx - 10, base - 8, 20, 6, Shade::Horizontal(kSlate, bx - 10, bx + 10, 2, 0));
  Rect(canvas, bx - 5, base - 23, 10, 5, Shade::Horizontal(kSlate, bx - 5, bx + 5, 7, 2));
  Rect(canvas, bx - 6, base - 24, 12, 1.5, kSlate[8]);
  cairo_save(cr);
  cairo_translate(cr, 146, 166);
  cairo_rotate(cr, -0.36);
  auto vane = [&](double side) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 16, side * 4, 50, side * 11, 80, side * 3);
    cairo_line_to(cr, 82, 0);
    cairo_close_path(cr);
  };
  vane(-1);
  canvas.Fill(Shade::Vertical(kQuill, 138, 166, 7, 3));
  vane(1);
  canvas.Fill(Shade::Vertical(kQuill, 146, 172, 4, 1));
  // Barbs: darker lines slanting back from the shaft along both vanes.
  for (double t = 10; t < 78; t += 4)
    for (double side : {-1.0, 1.0}) {
      cairo_move_to(cr, t, side * 0.5);
      cairo_line_to(cr, t + 4, side * (2 + 7 * std::sin(t / 82 * kPi)));
      canvas.Stroke(0.7, kQuill[side < 0 ? 3 : 0]);
    }
  cairo_move_to(cr, -14, 0.3);
  cairo_line_to(cr, 83, -0.3);
  canvas.Stroke(1.0, kQuill[9]);
  cairo_move_to(cr, -17, 0.4);
  cairo_line_to(cr, -12, 0.3);
  canvas.Stroke(1.2, kInk[0]);  // the nib, dark with ink
  cairo_restore(cr);
  Holly(canvas, 28, 26, 14, 0.6);
  Holly(canvas, kUnitsWide - 28, 26, 14, 2.5);
}

// Code: the computer on a desk in a dark room, its screen full of code.
void Code(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, GoldHeading(kSlate[0]), texts["code_heading"], texts["credit_by"], 192, 70, kStone[9], kSlate[0]);
  Rect(canvas, 0, 0, kUnitsWide, 150, Shade::Vertical(kSlate, 0, 150, 0.5, 4));
  // The desk: planks lit from the screen, with grain that runs along them a
  // step darker than the wood around it.
  Rect(canvas, 0, 150, kUnitsWide, 50, Shade::Vertical(kWood, 150, kHeight, 6, 1.5));
  Rect(canvas, 0, 150, kUnitsWide, 1, kWood[7]);
  cairo_t* desk = canvas.cr();
  for (int line = 0; line < 9; ++line) {
    const double y = 154 + line * 5 + random.Between(-1, 1);
    cairo_new_path(desk);
    for (double x = -4; x <= kUnitsWide + 4; x += 6)
      cairo_line_to(desk, x, y + 1.2 * std::sin(x / 23 + line * 1.7) + 0.6 * std::sin(x / 7 + line));
    canvas.Stroke(0.9, Shade::Vertical(kWood, 150, kHeight, 5, 0.5));
  }
  for (double x : {58.0, 171.0, 243.0}) Rect(canvas, x, 151, 1, 49, kWood[1]);  // the joints between planks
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
  canvas.Fill(Shade::Vertical(kStone, y, y + h, 7.5, 5.5));
  const double sx = x + 8, sy = y + 7, sw = w - 16, sh = h - 20;
  Rect(canvas, sx - 1.5, sy - 1.5, sw + 3, sh + 3, kStone[3]);
  Rect(canvas, sx, sy, sw, sh, Shade::Radial(kPhosphor, sx + sw / 2, sy + sh / 2, sw * 0.6, 1.2, 0));
  canvas.Glow(kSlate, x + w / 2, y + h / 2, 90, 2.5);
  canvas.Glow(kWood, x + w / 2, 156, 70, 2.5);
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
  // The keyboard in front, its shadow on the desk and its front edge in
  // shade, and a mug of coffee beside it.
  cairo_t* cr = canvas.cr();
  cairo_move_to(cr, x, 180);
  cairo_line_to(cr, x + w + 5, 180);
  cairo_line_to(cr, x + w - 1, 166);
  cairo_line_to(cr, x + 6, 166);
  cairo_close_path(cr);
  canvas.Fill(kWood[1]);
  Rect(canvas, x - 2, 176, w + 4, 2.5, Shade::Horizontal(kStone, x - 2, x + w + 2, 5, 3));
  cairo_move_to(cr, x - 2, 176);
  cairo_line_to(cr, x + w + 2, 176);
  cairo_line_to(cr, x + w - 4, 164);
  cairo_line_to(cr, x + 4, 164);
  cairo_close_path(cr);
  canvas.Fill(kStone[7]);
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 13; ++k) Rect(canvas, x + 6 + row * 1.5 + k * 7, 166 + row * 3, 5, 2, kStone[row == 2 ? 5 : 9]);
  Ellipse(cr, 158, 176.5, 10, 1.6);
  canvas.Fill(kWood[1]);                        // its shadow
  cairo_arc(cr, 163.5, 167.5, 4.2, -1.5, 1.5);  // the handle, joined to the body at both ends
  canvas.Stroke(2, Shade::Horizontal(kRed, 163, 168, 5, 2));
  Rect(canvas, 150, 160, 14, 16, Shade::Horizontal(kRed, 150, 164, 7, 2.5));
  Ellipse(cr, 157, 160, 7, 1.8);
  canvas.Fill(kRed[7]);  // the rim
  Ellipse(cr, 157, 160.3, 5.8, 1.1);
  canvas.Fill(kWood[1]);  // the coffee
}

// Art: an easel with a winter picture on it, brushes and a painter's palette.
void Art(Canvas& canvas, Random& random, const Texts& texts) {
  CreditLines(canvas, GoldHeading(kTeal[0]), texts["art_heading"], texts["credit_by"], 80, 82, kStone[9], kTeal[0]);
  Rect(canvas, 0, 0, kUnitsWide, 160, Shade::Vertical(kTeal, 0, 160, 4, 2));
  for (double y = 160; y < kHeight; y += 8) {
    Rect(canvas, 0, y, kUnitsWide, 8, kWood[static_cast<int>(y / 8) % 2 == 0 ? 4 : 3]);
    Rect(canvas, 0, y, kUnitsWide, 1, kWood[1]);
  }
  canvas.Glow(kTeal, 200, 40, 110, 2);
  cairo_t* cr = canvas.cr();
  // The easel's legs, then the canvas resting on its ledge.
  for (const std::array<double, 4>& leg :
       {std::array<double, 4>{175, 192, 200, 20}, {225, 192, 200, 20}, {200, 186, 200, 20}}) {
    cairo_move_to(cr, leg[0], leg[1]);
    cairo_line_to(cr, leg[2], leg[3]);
    canvas.Stroke(3, kWood[leg[0] == 200 ? 2 : 5]);
  }
  const double px = 160, py = 36, pw = 80, ph = 90;
  Rect(canvas, px - 2, py - 2, pw + 4, ph + 4, kWood[2]);
  Rect(canvas, px, py, pw, ph, Shade::Vertical(kNight, py, py + ph * 0.7, 2, 5));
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
  // The painter's palette on the floor: its shadow, a rim in shade, a face
  // lit from the upper left, a thumb hole showing the floor, and dabs of
  // paint each with its wet shine.
  auto flat_disc = [&](double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, 0.45);
    Circle(cr, 0, 0, r);
    cairo_restore(cr);
  };
  flat_disc(73, 175, 38);
  canvas.Fill(kWood[1]);
  flat_disc(70, 172, 38);
  canvas.Fill(kWood[4]);
  flat_disc(70, 171, 37);
  canvas.Fill(Shade::Radial(kWood, 48, 164, 70, 8.8, 5.5));
  flat_disc(52, 174, 6);
  canvas.Fill(kWood[5]);  // the hole's far edge, lit
  flat_disc(52, 173.4, 5.2);
  canvas.Fill(kWood[2]);  // the floor seen through it
  const std::array<const Ramp*, 5> paints = {&kRed, &kGold, &kPine, &kBlue, &kSnow};
  for (std::size_t i = 0; i < paints.size(); ++i) {
    const Ramp& paint = *paints[i];
    const double angle = -2.2 + static_cast<double>(i) * 0.75;
    const double dab_x = 74 + std::cos(angle) * 24, dab_y = 172 + std::sin(angle) * 9;
    Ellipse(cr, dab_x, dab_y, 4.2, 2.6);
    canvas.Fill(Shade::Radial(paint, dab_x - 1.8, dab_y - 1.2, 6, paint.last() - 1, paint.last() - 5));
    canvas.Pixel(PixelX(dab_x - 1.6), static_cast<int>(dab_y - 1), paint[paint.last()]);
  }
  // Brushes stand in a jar beside the easel.
  for (int b = 0; b < 3; ++b) {
    const double bx = 124 + b * 4;
    Rect(canvas, bx, 140 - b * 6, 1.5, 30 + b * 6, kWood[5 + b]);
    Rect(canvas, bx - 0.3, 136 - b * 6, 2.1, 5, (*paints[static_cast<std::size_t>(b)])[6]);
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

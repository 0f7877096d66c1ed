/*
 * Holds the design of the built-in pictures as drawing functions and lists them with their
 * resource ids and sizes. BuiltinImages pairs an entry with a callback that paints one frame for a
 * given State; DrawImage runs that callback once per frame and joins the results from left to
 * right. Small factories such as StatusButton and SmallButton wrap a glyph function with the
 * plate, ink colour and pressed offset of its family. Paint order matters throughout, because a
 * later fill covers an earlier one. Coordinates are in pixels from the top left corner of a frame,
 * with y growing downwards.
 */
#include "tools/resgen/Icons.h"

#include <cmath>

#include "tools/resgen/GlyphMask.h"

namespace resgen {
namespace {

// The description's colours (as R, G, B).
constexpr Color kBody = Rgb(0xf3, 0xf3, 0xf3);
constexpr Color kText = Rgb(0x33, 0x33, 0x33);
// The hex values in the line comments are the same colours with blue in the high byte and red in
// the low byte.
constexpr Color kBorderSoft = Rgb(0xb0, 0xcd, 0xea);  // 0xeacdb0
constexpr Color kBorder = Rgb(0x81, 0xa8, 0xd0);      // 0xd0a881
constexpr Color kWhite = Rgb(0xff, 0xff, 0xff);
constexpr Color kAccent = Rgb(0x32, 0x6d, 0xb6);  // the caret colour 0xb66d32
constexpr Color kLine = Rgb(0xb0, 0xbb, 0xcd);    // the segmentation line 0xcdbbb0
// Derived from them.
constexpr Color kHoverFill = Rgb(0xe4, 0xee, 0xf9);
constexpr Color kPressedFill = Rgb(0xcc, 0xdf, 0xf3);
constexpr Color kDisabledInk = Rgb(0xb4, 0xb4, 0xb4);
constexpr Color kDisabledBorder = Rgb(0xd6, 0xd6, 0xd6);
constexpr Color kGrip = Rgb(0x9c, 0xaa, 0xc0);
constexpr Color kBulb = Rgb(0xf0, 0xb8, 0x40);
constexpr Color kBulbDisabled = Rgb(0xd2, 0xd2, 0xd2);

constexpr const char16_t* kChineseFace = u"AR PL UMing CN";
constexpr const char16_t* kLatinFace = u"DejaVu Sans";

using Point = std::pair<double, double>;

// The disabled state replaces the ink; hover and pressed keep the ink passed in.
Color InkFor(State state, Color ink) { return state == kDisabled ? kDisabledInk : ink; }
// One pixel down while pressed; glyph functions add it to their y coordinates.
double DropFor(State state) { return state == kPressed ? 1.0 : 0.0; }

// Draws a glyph from the fonts with its ink centred on (cx, cy).
void DrawGlyph(Picture* p, const char16_t* text, const char16_t* face, int em, bool bold, double cx, double cy,
               Color color) {
  const GlyphMask mask = RenderGlyph(text, face, em, bold);
  if (mask.width == 0) return;
  // Centres the cropped ink, not the font's advance box, so side bearings do not shift a glyph. A
  // mask 13 wide centred on 10 starts at 3.5, which rounds to 4.
  const int x = static_cast<int>(std::lround(cx - mask.width / 2.0));
  const int y = static_cast<int>(std::lround(cy - mask.height / 2.0));
  p->BlendMask(mask.coverage, mask.width, mask.height, x, y, color);
}

// ---- Status-bar buttons (opaque 20 x 20 frames over the bar's body) ----

// The plate that mouse-over and pressed frames show behind a glyph; nothing in the other states.
void StatePlate(Picture* p, double left, double top, double right, double bottom, double radius, State state) {
  if (state != kHover && state != kPressed) return;
  p->Fill(RoundRect(left, top, right, bottom, radius), state == kHover ? kBorderSoft : kBorder);
  // The one-pixel inset leaves a one-pixel border. Lowering the radius by one as well keeps both
  // corner arcs on the same centre, so the border stays even around the corners.
  p->Fill(RoundRect(left + 1, top + 1, right - 1, bottom - 1, radius - 1), state == kHover ? kHoverFill : kPressedFill);
}

// Border and fill of the light plates (bulb, help and photo-frame buttons).
struct PlateColors {
  Color border;
  Color fill;
};

// The default branch serves the normal state.
PlateColors LightPlate(State state) {
  switch (state) {
    case kHover:
      return {kBorder, kHoverFill};
    case kPressed:
      return {kBorder, kPressedFill};
    case kDisabled:
      return {kDisabledBorder, kBody};
    default:
      return {kBorderSoft, kWhite};
  }
}

// Fills the whole frame before the state plate, which makes the frame opaque whatever the state.
void StatusPlate(Picture* p, State state) {
  p->Fill(RoundRect(0, 0, 20, 20, 0), kBody);
  StatePlate(p, 1, 1, 19, 19, 3, state);
}

using StatusGlyph = std::function<void(Picture*, Color ink, double dy)>;

// Adapts a glyph that knows ink and offset to the callback form of ImageSpec. Glyph and ink are
// captured by value because the returned function outlives this call.
std::function<void(Picture*, State)> StatusButton(StatusGlyph glyph, Color ink = kText) {
  return [glyph = std::move(glyph), ink](Picture* p, State state) {
    StatusPlate(p, state);
    glyph(p, InkFor(state, ink), DropFor(state));
  };
}

// Captures the pointer and not the characters, so the text must outlive the returned function;
// string literals do.
StatusGlyph Character(const char16_t* text) {
  return [text](Picture* p, Color ink, double dy) { DrawGlyph(p, text, kChineseFace, 15, false, 10, 10 + dy, ink); };
}

void CapsLock(Picture* p, Color ink, double dy) {
  // The first point is repeated at the end because Polyline draws an open path and would leave the
  // last side of the arrow out.
  const std::vector<Point> arrow = {{10, 3.2 + dy},  {15.6, 9.4 + dy}, {12.6, 9.4 + dy}, {12.6, 12.6 + dy},
                                    {7.4, 12.6 + dy}, {7.4, 9.4 + dy},  {4.4, 9.4 + dy},  {10, 3.2 + dy}};
  p->Fill(Polyline(arrow, 1.3), ink);
  p->Fill(RoundRect(7.4, 14.4 + dy, 12.6, 15.8 + dy, 0), ink);
}

void FullWidth(Picture* p, Color ink, double dy) { p->Fill(Circle(10, 10 + dy, 5.6), ink); }

void HalfWidth(Picture* p, Color ink, double dy) {
  p->Fill(Ring(10, 10 + dy, 5.6, 4.4), ink);
  // Cutting the disc at x = 10 fills the left half of the ring.
  p->Fill(Clip(Circle(10, 10 + dy, 5.6), 0, 0, 10, 20), ink);
}

// A dot with a short tail that bends down and to the left; cx, cy is the centre of the dot, not of
// the whole mark.
void Comma(Picture* p, Color ink, double cx, double cy) {
  p->Fill(Circle(cx, cy, 1.7), ink);
  p->Fill(Polyline({{cx + 1.1, cy + 0.6}, {cx + 0.6, cy + 2.4}, {cx - 1.2, cy + 4.0}}, 1.3), ink);
}

void ChinesePunctuation(Picture* p, Color ink, double dy) {
  p->Fill(Ring(6.4, 12.4 + dy, 2.6, 1.4), ink);
  Comma(p, ink, 13.2, 11.8 + dy);
}

void LatinPunctuation(Picture* p, Color ink, double dy) {
  p->Fill(Circle(6.4, 13.0 + dy, 1.7), ink);
  Comma(p, ink, 13.2, 11.8 + dy);
}

void SoftKeyboard(Picture* p, Color ink, double dy) {
  p->Fill(RoundRectBorder(2.5, 5.0 + dy, 17.5, 15.0 + dy, 1.8, 1.2), ink);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) {
      // Keys are 1.4 wide at a pitch of 2.4, leaving gaps of 1.0. The fifth starts at 14.2 and
      // ends at 15.6, inside the frame outline.
      const double x = 4.6 + col * 2.4;
      const double y = 7.1 + row * 2.4 + dy;
      p->Fill(RoundRect(x, y, x + 1.4, y + 1.4, 0), ink);
    }
  }
  p->Fill(RoundRect(6.8, 11.9 + dy, 13.2, 13.1 + dy, 0), ink);
}

void Person(Picture* p, Color ink, double dy, bool filled) {
  const double cy = 7.2 + dy;
  // The rounded rectangle reaches down to 21 but is cut at 16.2, so its upper corners are round
  // and its lower edge is straight.
  const Shape shoulders = Clip(RoundRect(4.0, 11.6 + dy, 16.0, 21.0 + dy, 5.0), 0, 0, 20, 16.2 + dy);
  if (filled) {
    p->Fill(Circle(10, cy, 3.4), ink);
    p->Fill(shoulders, ink);
    return;
  }
  p->Fill(Ring(10, cy, 3.4, 2.2), ink);
  const Shape inner = RoundRect(5.2, 12.8 + dy, 14.8, 22.2 + dy, 3.8);
  // The inner shape is inset by 1.2 and cut at 15.0, so the outline keeps a closing bar of the
  // same 1.2 thickness at the bottom.
  p->Fill(Minus(shoulders, Clip(inner, 0, 0, 20, 15.0 + dy)), ink);
}

void Gear(Picture* p, Color ink, double dy) {
  const double cx = 10;
  const double cy = 10 + dy;
  // A solid disc up to radius 4.9 with teeth out to 7.0. The shape is sampled point by point, so
  // it needs no outline.
  const Shape gear = [=](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    if (r <= 4.9) return true;
    if (r > 7.0) return false;
    // Maps the angle to eight sectors per turn. Adding 1.0 keeps the value positive, and 0.5
    // centres a tooth on angle 0: there turns is 8.5 and phase 0.5. The band from 0.28 to 0.72
    // makes a tooth 44% of its 45-degree sector.
    const double turns = (std::atan2(y - cy, x - cx) / (2 * M_PI) + 1.0) * 8.0 + 0.5;
    const double phase = turns - std::floor(turns);
    return phase > 0.28 && phase < 0.72;
  };
  p->Fill(Minus(gear, Circle(cx, cy, 2.1)), ink);
}

// ---- Minimise and menu (15 x 10 with alpha) ----

std::function<void(Picture*, State)> SmallButton(std::function<void(Picture*, Color)> glyph) {
  return [glyph = std::move(glyph)](Picture* p, State state) {
    StatePlate(p, 0, 0, 15, 10, 2.5, state);
    glyph(p, InkFor(state, kText));
  };
}

void MinimiseGlyph(Picture* p, Color ink) { p->Fill(RoundRect(4, 5, 11, 6.4, 0), ink); }

void MenuGlyph(Picture* p, Color ink) { p->Fill(Polygon({{3.8, 3.4}, {11.2, 3.4}, {7.5, 7.2}}), ink); }

// ---- Page buttons (7 x 11 with alpha) ----

std::function<void(Picture*, State)> PageButton(bool forward) {
  return [forward](Picture* p, State state) {
    // Indexed by State, so the order must be normal, hover, pressed, disabled. These buttons show
    // their state by ink alone, without a plate.
    static constexpr Color kInks[] = {kText, kAccent, Rgb(0x1e, 0x4a, 0x80), kDisabledInk};
    // Swapping the two x positions mirrors the chevron: with forward the tip is at 5 and it points
    // right, otherwise at 2 and it points left.
    const double tip = forward ? 5.0 : 2.0;
    const double tail = forward ? 2.0 : 5.0;
    p->Fill(Polyline({{tail, 2.2}, {tip, 5.5}, {tail, 8.8}}, 1.5), kInks[state]);
  };
}

// ---- Bulb and help images (62 x 27, icon in the left 27 columns) ----

void WidePlate(Picture* p, State state) {
  const PlateColors colors = LightPlate(state);
  p->Fill(RoundRect(0, 0, 62, 27, 4), colors.border);
  p->Fill(RoundRect(1, 1, 61, 26, 3), colors.fill);
}

void BulbImage(Picture* p, State state) {
  WidePlate(p, state);
  const double dy = DropFor(state);
  const Color glass = state == kDisabled ? kBulbDisabled : kBulb;
  const Color base = InkFor(state, kText);
  // Filling the union counts the samples of bulb and neck together, so a pixel partly covered by
  // both is blended once.
  p->Fill(Union(Circle(14, 11 + dy, 5.2), Polygon({{10.6, 13.6 + dy}, {17.4, 13.6 + dy}, {16.2, 17.0 + dy}, {11.8, 17.0 + dy}})),
          glass);
  // A highlight of 55% opacity, so the glass colour shows through; it has to follow the glass
  // fill.
  p->Fill(Ring(12.4, 10.0 + dy, 3.0, 1.9), Rgb(0xff, 0xff, 0xff, 0.55f));
  p->Fill(RoundRect(11.6, 17.8 + dy, 16.4, 19.0 + dy, 0.4), base);
  p->Fill(RoundRect(12.4, 19.8 + dy, 15.6, 21.0 + dy, 0.4), base);
}

void HelpImage(Picture* p, State state) {
  WidePlate(p, state);
  const double dy = DropFor(state);
  p->Fill(Circle(14, 13.5 + dy, 6.6), InkFor(state, kAccent));
  // The mark stays white in all states; the disc behind it takes the disabled ink.
  DrawGlyph(p, u"?", kLatinFace, 12, true, 14, 13.5 + dy, kWhite);
}

// ---- Candidate/help button (17 x 17) and photo-frame button (18 x 19), with alpha ----

void RoundHelpButton(Picture* p, State state) {
  const Color border = state == kDisabled ? kDisabledBorder : kBorder;
  // Pressed inverts the button: accent fill with a white mark, where the other states put coloured
  // ink on a light fill.
  const Color fill = state == kHover ? kHoverFill : state == kPressed ? kAccent : state == kDisabled ? kBody : kWhite;
  const Color ink = state == kPressed ? kWhite : InkFor(state, kAccent);
  p->Fill(Circle(8.5, 8.5, 8.0), border);
  p->Fill(Circle(8.5, 8.5, 7.0), fill);
  DrawGlyph(p, u"?", kLatinFace, 11, true, 8.5, 8.5, ink);
}

void PhotoFrameButton(Picture* p, State state) {
  const PlateColors colors = LightPlate(state);
  p->Fill(RoundRect(0, 0, 18, 19, 3.5), colors.border);
  p->Fill(RoundRect(1, 1, 17, 18, 2.5), colors.fill);
  const Color ink = InkFor(state, kText);
  const double dy = DropFor(state);
  // This block ends at 7.4, below the top of the outline at 6.4, so the two join without a gap.
  p->Fill(RoundRect(6.2, 4.6 + dy, 11.8, 7.4 + dy, 1.0), ink);
  p->Fill(RoundRectBorder(3.2, 6.4 + dy, 14.8, 15.0 + dy, 1.6, 1.2), ink);
  p->Fill(Ring(9, 10.7 + dy, 2.8, 1.7), ink);
}

// ---- Status-bar background (36 x 26 with alpha; fixed left 28 and right 7 columns) ----

void StatusBackground(Picture* p, State) {
  // Four nested plates, painted from the outside in, each one pixel smaller. Their radii fall from
  // 5 to 2, so the corner arcs share one centre. The outermost is slightly translucent.
  p->Fill(RoundRect(0, 0, 36, 26, 5), Rgb(kBorderSoft.r, kBorderSoft.g, kBorderSoft.b, 242 / 255.0f));
  p->Fill(RoundRect(1, 1, 35, 25, 4), kBorder);
  p->Fill(RoundRect(2, 2, 34, 24, 3), kWhite);
  p->Fill(RoundRect(3, 3, 33, 23, 2), kBody);
  // Eight grip dots at x 9.5 and 13.0, y 7.5 to 18.0. They and the separator below, which ends at
  // x 24, lie within the fixed left 28 columns.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) p->Fill(Circle(9.5 + col * 3.5, 7.5 + row * 3.5, 0.95), kGrip);
  }
  p->Fill(RoundRect(22, 6, 23, 20, 0), kLine);
  p->Fill(RoundRect(23, 6, 24, 20, 0), kWhite);
}

}  // namespace

// An entry's frame count must not exceed the four State values, because DrawImage turns the frame
// index into a State and PageButton uses that as an array index.
std::vector<ImageSpec> BuiltinImages() {
  return {
      {8802, 36, 26, 1, "status bar body", StatusBackground},
      {8804, 20, 20, 4, "Chinese mode", StatusButton(Character(u"中"), kAccent)},
      {8805, 20, 20, 4, "Latin mode", StatusButton(Character(u"英"), kAccent)},
      {8806, 20, 20, 4, "caps lock", StatusButton(CapsLock)},
      {8807, 20, 20, 4, "simplified", StatusButton(Character(u"简"))},
      {8808, 20, 20, 4, "traditional", StatusButton(Character(u"繁"))},
      {8809, 20, 20, 4, "Chinese punctuation", StatusButton(ChinesePunctuation)},
      {8810, 20, 20, 4, "Latin punctuation", StatusButton(LatinPunctuation)},
      {8811, 20, 20, 4, "full width", StatusButton(FullWidth)},
      {8812, 20, 20, 4, "half width", StatusButton(HalfWidth)},
      {8813, 20, 20, 4, "soft keyboard", StatusButton(SoftKeyboard)},
      {8814, 20, 20, 4, "account unbound",
       StatusButton([](Picture* p, Color ink, double dy) { Person(p, ink, dy, false); })},
      {8815, 20, 20, 4, "account bound",
       StatusButton([](Picture* p, Color ink, double dy) { Person(p, ink, dy, true); }, kAccent)},
      {8816, 20, 20, 4, "settings", StatusButton(Gear)},
      {8818, 15, 10, 4, "minimise", SmallButton(MinimiseGlyph)},
      {8819, 15, 10, 4, "menu", SmallButton(MenuGlyph)},
      {8600, 62, 27, 4, "bulb button", BulbImage},
      {8601, 62, 27, 4, "help image", HelpImage},
      {8602, 17, 17, 4, "candidate and help button", RoundHelpButton},
      {8603, 18, 19, 4, "photo-frame button", PhotoFrameButton},
      {8800, 7, 11, 4, "page up", PageButton(false)},
      {8801, 7, 11, 4, "page down", PageButton(true)},
  };
}

Picture DrawImage(const ImageSpec& spec) {
  Picture strip(spec.frameWidth * spec.frames, spec.frameHeight);
  for (int k = 0; k < spec.frames; ++k) {
    // A separate picture per frame gives the callback coordinates from 0 and cuts overhanging
    // shapes at the frame edge, so they cannot spill into a neighbour. For 20-pixel frames the
    // pressed one lands at x = 40.
    Picture frame(spec.frameWidth, spec.frameHeight);
    spec.draw(&frame, static_cast<State>(k));
    frame.PasteInto(&strip, k * spec.frameWidth, 0);
  }
  return strip;
}

}  // namespace resgen

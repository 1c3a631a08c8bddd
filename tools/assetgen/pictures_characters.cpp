// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_characters.cpp: the driller and the piller in their seventeen poses.
// The driller is a little glass-and-neon robot miner glowing on black (the game adds it to the
// screen); the piller is a capsule fellow inked on white (the game multiplies it in). Both share
// one rig: the pose decides where head, limbs and drill go, the look decides how they are filled.
//
// Poses: 0 facing down, 1-2 drilling down, 3-4 falling, 5 facing left, 6-7 drilling left,
// 8-9 walking left, 10-14 the same facing right, 15-16 driller time running out.
// Rig coordinates are those of a 128 x 128 picture, y downwards; the feet stand near row 108.
#include "assetgen/picture_noise.h"
#include "assetgen/picture_set.h"

namespace {

constexpr float PI = 3.14159265f;

// The colours and the two switches that tell the characters apart; the pose is kept out of it.
// ink_colour is read only on the ink and pill paths, so paint_driller() can leave it at its
// default.
struct Look {
    bool ink = false;   // outlined on white instead of glowing on black
    bool pill = false;  // a capsule body with a face instead of a robot with a helmet
    Colour suit, suit_shade, helmet, visor, eye, metal, cone, stripe, lamp, ink_colour;
};

enum class View { Front, Side };

struct Pose {
    View view = View::Front;
    int walk = -1;          // -1 standing, 0 or 1 the two steps
    bool drilling = false;
    int spin = 0;           // drill thread phase, 0..2
    int falling = -1;       // -1 not falling, 0 or 1 the two frames
    int alarm = 0;          // 0 calm, 1 time running out, 2 nearly out
};

// Numbers 10-14 give the same Pose as 5-9, because the right-facing pictures are drawn facing left
// and mirrored by paint_character(). That function also folds numbers out of range to 0
// beforehand, so the default case stands for 16.
Pose pose_of(int n) {
    Pose p;
    switch (n) {
        case 0: break;
        case 1: case 2: p.drilling = true; p.spin = n; break;
        case 3: case 4: p.falling = n - 3; break;
        case 5: case 10: p.view = View::Side; break;
        // The left and right numbers lie five apart, so the remainder serves both: 6 and 11 leave
        // 1 and get spin 1, 7 and 12 leave 2 and get spin 2.
        case 6: case 7: case 11: case 12: p.view = View::Side; p.drilling = true; p.spin = (n % 5 == 1) ? 1 : 2; break;
        // Here 8 and 13 leave 3, which is step 0, while 9 and 14 leave 4, which is step 1.
        case 8: case 9: case 13: case 14: p.view = View::Side; p.walk = (n % 5 == 3) ? 0 : 1; break;
        case 15: p.alarm = 1; break;
        default: p.alarm = 2; break;
    }
    return p;
}

// The picture is drawn twice as large and reduced, which keeps the small parts smooth.
constexpr int SUPERSAMPLE = 2;

// Draws parts in rig coordinates on a canvas of any scale. Parts drawn later lie over earlier
// ones, so the order of calls is the order of depth. It holds references to the canvas and the
// look, and both must outlive it.
class Painter {
public:
    // s_ is the number of canvas pixels per rig unit, taken from the width alone. A 128-wide
    // picture is painted on a 256-wide canvas, so s_ is 2 and at(64, 48) is pixel (128, 96).
    Painter(Canvas& canvas, const Look& look) : canvas_(canvas), look_(look), s_(float(canvas.width) / 128.0f) {}

    // This scales without adding an origin, so it serves for offsets as well as positions: body +
    // p.at(0, 10) lies ten rig units below body.
    Vec2 at(float x, float y) const { return {x * s_, y * s_}; }
    float len(float v) const { return v * s_; }

    // Shading of a rounded part: a sphere-like light from the upper left, a specular spot and,
    // on black, a bright rim so the part reads as glass.
    Colour glassy(Colour base, Vec2 p, Vec2 centre, float radius, float d) const {
        // n is the offset from the centre in radii and z the height of an imagined sphere there.
        // Beyond the radius z is clamped to 0, which keeps the square root defined in the corners
        // of boxes. At the centre diffuse is 0.3 + 0.7 * 0.7 = 0.79; at n = (-0.45, -0.55),
        // towards the light, it comes to nearly 1.
        Vec2 n = (p - centre) * (1.0f / radius);
        float z = std::sqrt(clamp01(1.0f - dot(n, n)));
        float diffuse = clamp01(0.3f + 0.7f * (-0.45f * n.x - 0.55f * n.y + 0.7f * z));
        Vec2 spot_at = n - Vec2{-0.38f, -0.45f};
        float spot = std::exp(-dot(spot_at, spot_at) / 0.025f);
        // On white the base colour keeps a weight between 0.72 and 1, so the part looks nearly
        // flat, and it gets no bright rim.
        if (look_.ink) return base * (0.72f + 0.28f * diffuse) + Colour{1, 1, 1} * (spot * 0.45f);
        // d is 0 on the outline and negative inside, so the rim is 1 at the edge and has dropped
        // to about 0.37 at 1.8 units further in.
        float rim = std::exp(d / len(1.8f));
        return base * (0.25f + 0.8f * diffuse) + Colour{1, 1, 1} * (spot * 0.9f) + base * (rim * 0.9f);
    }

    // A part: outlined first in ink mode, then filled by shade(p, d).
    template <class Distance, class Shade>
    void part(Vec2 lo, Vec2 hi, Distance distance, Shade shade) {
        // The margin makes room for the ink outline, which is the same shape grown by 1.6 units:
        // subtracting from a distance moves its zero line outwards. With the bare lo..hi rectangle
        // the outline would be cut off at the sides.
        float pad = len(3.0f);
        if (look_.ink)
            paint_shape(canvas_, lo.x - pad, lo.y - pad, hi.x + pad, hi.y + pad,
                        [&](Vec2 p) { return distance(p) - len(1.6f); }, [&](Vec2, float) { return look_.ink_colour; });
        paint_shape(canvas_, lo.x - pad, lo.y - pad, hi.x + pad, hi.y + pad, distance, shade);
    }

    void ball(Vec2 c, float r, Colour base) {
        part(c - Vec2{r, r}, c + Vec2{r, r}, [&](Vec2 p) { return sd_circle(p, c, r); },
             [&](Vec2 p, float d) { return glassy(base, p, c, r, d); });
    }

    void box(Vec2 c, float hx, float hy, float radius, Colour base) {
        // The shading sphere is 1.15 times the longer half side, so the light runs across the
        // whole box: half sides of 17 and 15 give a radius of 19.55. Only the corners lie beyond
        // it.
        part(c - Vec2{hx, hy}, c + Vec2{hx, hy}, [&](Vec2 p) { return sd_box(p, c, hx, hy, radius); },
             [&](Vec2 p, float d) { return glassy(base, p, c, std::max(hx, hy) * 1.15f, d); });
    }

    void limb(Vec2 a, Vec2 b, float r, Colour base) {
        // The end points may come in any order, so the rectangle is sorted here and widened by the
        // radius.
        Vec2 lo{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r}, hi{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
        part(lo, hi, [&](Vec2 p) { return sd_capsule(p, a, b, r); },
             [&](Vec2 p, float d) {
                 Vec2 ab = b - a;
                 // t is the place on the axis nearest to the pixel, 0 at a and 1 at b. Shading
                 // around that point makes the limb look like a tube rather than one large ball.
                 // The lower bound on the divisor covers a limb whose ends coincide.
                 float t = clamp01(dot(p - a, ab) / std::max(1e-4f, dot(ab, ab)));
                 return glassy(base, p, a + ab * t, r, d);
             });
    }

    // The drill: a motor block at base, a threaded cone along direction angle (radians, 0 = right).
    void drill(Vec2 base, float angle, float length, float half, int spin, bool running) {
        // axis and across are unit vectors at right angles. local() expresses a pixel in them, x
        // along the drill and y across it, so the thread and the motor need no case for the
        // direction the drill points in.
        Vec2 axis{std::cos(angle), std::sin(angle)}, across{-axis.y, axis.x};
        auto local = [&](Vec2 p) {
            Vec2 d = p - base;
            return Vec2{dot(d, axis), dot(d, across)};
        };
        Vec2 tip = base + axis * length;
        Vec2 c0 = base + across * half, c1 = base - across * half;
        // The rectangle is taken from the three corners of the cone because the drill can be
        // turned to any angle.
        Vec2 lo{std::min(std::min(c0.x, c1.x), tip.x), std::min(std::min(c0.y, c1.y), tip.y)};
        Vec2 hi{std::max(std::max(c0.x, c1.x), tip.x), std::max(std::max(c0.y, c1.y), tip.y)};
        float phase = float(spin) / 3.0f;
        part(lo, hi, [&](Vec2 p) { return sd_triangle(p, c0, c1, tip); },
             [&](Vec2 p, float d) {
                 Vec2 l = local(p);
                 // v is measured against the width the cone has left at u. Halfway along, at u =
                 // 0.5, that is half of the base width, so the sides stay at -1 and 1 as the cone
                 // narrows. The small addend avoids a division by zero at the tip.
                 float u = l.x / length, v = l.y / (half * (1.0f - u) + 1e-3f);   // v -1..1 across the cone
                 // Five threads fit along the cone, and the v term slants them. Each spin moves
                 // the pattern by a third of a thread. Adding 10 leaves the fraction unchanged but
                 // keeps the argument positive, since fmod of a negative number is negative: u = 0
                 // and v = -1 with spin 0 give 9.55, hence 0.55.
                 float thread = std::fmod(u * 5.0f + v * 0.45f + phase + 10.0f, 1.0f);
                 bool stripe = thread < 0.42f;
                 // The shade goes from 0.8 at v = -1 through 1.0 on the axis to 0.3 at v = 1. It
                 // follows the drill's own frame, so it turns with the drill.
                 float shade = 0.55f + 0.45f * std::sqrt(clamp01(1.0f - v * v)) - 0.25f * v;
                 Colour c = (stripe ? look_.stripe : look_.cone) * shade;
                 if (!look_.ink) c += look_.cone * (std::exp(d / len(1.6f)) * 0.6f);
                 return c;
             });
        // Motor and collar.
        Vec2 motor = base - axis * len(5.0f);
        // The rectangle is fixed, but the motor's width follows half. With the side drill's 7.5
        // the motor reaches 9 units across, 10.6 with its ink outline, and fits only because
        // part() widens the 8 to 11. A half above about 7.9 would need a larger rectangle.
        part(motor - Vec2{len(8), len(8)}, motor + Vec2{len(8), len(8)},
             [&](Vec2 p) {
                 Vec2 l = local(p);
                 // The distance is taken in the drill's frame, so the box turns along with the
                 // cone. Its centre lies 5 units behind base.
                 return sd_box({l.x, l.y}, {-len(5.0f), 0.0f}, len(6.0f), half + len(1.5f), len(2.5f));
             },
             [&](Vec2 p, float d) {
                 Colour c = glassy(look_.metal, p, motor, half + len(2.0f), d);
                 if (running && !look_.ink) c += look_.lamp * 0.35f;
                 return c;
             });
        // The random seed depends on spin and angle alone, so a pose gets the same sparks whenever
        // it is painted, while the two drilling frames get different ones. The added 1000 keeps
        // the value positive for moderately negative angles before it becomes unsigned.
        if (running) {
            // Chips and sparks thrown back from the tip.
            PictureRandom random(uint64_t(spin) * 131u + uint64_t(angle * 100.0f + 1000.0f));
            for (int i = 0; i < 9; ++i) {
                // The direction is opposite to the drill's, give or take 1.1 radians, about 63
                // degrees. The random numbers are drawn before the branch below, so both looks
                // have their sparks in the same places.
                float a = angle + PI + random.range(-1.1f, 1.1f);
                float r = len(random.range(3.0f, 13.0f));
                Vec2 p = tip - axis * len(2.0f) + Vec2{std::cos(a), std::sin(a)} * r;
                Vec2 q = p + Vec2{std::cos(a), std::sin(a)} * len(random.range(2.0f, 5.0f));
                if (look_.ink) {
                    paint_shape(canvas_, std::min(p.x, q.x) - 3, std::min(p.y, q.y) - 3, std::max(p.x, q.x) + 3, std::max(p.y, q.y) + 3,
                                [&](Vec2 x) { return sd_capsule(x, p, q, len(0.9f)); },
                                [&](Vec2, float) { return i % 2 ? look_.stripe : look_.ink_colour; });
                } else {
                    add_line(canvas_, p, q, len(1.2f), look_.lamp * 1.2f, len(1.5f), look_.stripe * 0.5f);
                }
            }
            if (!look_.ink) add_glow(canvas_, tip, len(4.0f), look_.lamp * 0.9f);
        }
    }

    // The head: helmet dome with its lamp, visor, eyes. facing_x is 0 for front, -1 for left.
    void head(Vec2 c, float r, float facing_x, const Pose& pose) {
        Colour helmet = look_.helmet, lamp = look_.lamp;
        if (pose.alarm > 0) lamp = hex_colour(0xFF3020) * (look_.ink ? 1.0f : 1.4f);
        // The ball is the whole head; cap, brim, lamp, visor and eyes are then laid over it in
        // that order. The cap takes the larger of two distances, which leaves the overlap of a
        // slightly bigger circle and everything more than 2 units above the centre.
        ball(c, r, look_.suit);
        // Helmet cap over the upper half.
        part(c - Vec2{r, r}, c + Vec2{r, r * 0.2f},
             [&](Vec2 p) { return std::max(sd_circle(p, c + Vec2{0.0f, len(-1.0f)}, r + len(1.5f)), p.y - (c.y - len(2.0f))); },
             [&](Vec2 p, float d) { return glassy(helmet, p, c, r + len(1.5f), d); });
        // Brim.
        Vec2 brim = c + Vec2{facing_x * len(3.0f), len(-2.0f)};
        // From the side the brim moves 3 units forward and loses 4 from its half width. For a head
        // of radius 17 it runs from 18 units in front of the centre to 12 behind it, instead of 19
        // to both sides.
        box(brim, r + len(2.0f) - std::fabs(facing_x) * len(4.0f), len(2.2f), len(2.0f), helmet * 0.85f);
        // Lamp on the front of the helmet.
        Vec2 lamp_at = c + Vec2{facing_x * r * 0.75f, -r * 0.62f};
        ball(lamp_at, len(4.2f), lamp);
        if (!look_.ink) {
            add_glow(canvas_, lamp_at, len(4.5f), lamp * 0.8f);
            // A light beam is added for the side view alone. Its core colour is empty, so just the
            // wide, faint glow is seen. The right-facing pictures get theirs from the mirroring.
            if (facing_x < 0.0f) add_line(canvas_, lamp_at, lamp_at + Vec2{len(-16.0f), len(-3.0f)}, len(0.5f), {}, len(4.0f), lamp * 0.08f);
        }
        // Visor and eyes.
        Vec2 visor = c + Vec2{facing_x * r * 0.45f, r * 0.22f};
        // The exact comparison with 0 works because the callers pass the literals 0 and -1, not
        // computed values.
        float vx = len(facing_x == 0.0f ? 12.0f : 8.0f);
        part(visor - Vec2{vx, len(7)}, visor + Vec2{vx, len(7)}, [&](Vec2 p) { return sd_box(p, visor, vx, len(6.5f), len(5.0f)); },
             [&](Vec2 p, float d) {
                 // The visor brightens downwards, from a factor of 0.4 at its top edge to 1.0 at
                 // the bottom.
                 Colour g = look_.visor * (0.7f + 0.3f * (p.y - visor.y) / len(6.5f));
                 if (!look_.ink) g += look_.eye * (std::exp(d / len(1.2f)) * 0.35f);
                 // The gloss is a narrow band 3.5 units above the middle that fades out towards
                 // both ends of the visor.
                 float gloss = std::exp(-std::pow((p.y - visor.y + len(3.5f)) / len(1.2f), 2.0f)) * clamp01(1.0f - std::fabs(p.x - visor.x) / vx);
                 return g + Colour{1, 1, 1} * (gloss * (look_.ink ? 0.5f : 0.35f));
             });
        auto eye = [&](Vec2 e) {
            Colour colour = look_.eye;
            if (pose.alarm == 2) {
                // Closed, tired eyes: a short bar.
                part(e - Vec2{len(4), len(2)}, e + Vec2{len(4), len(2)}, [&](Vec2 p) { return sd_capsule(p, e - Vec2{len(2.5f), 0}, e + Vec2{len(2.5f), 0}, len(0.9f)); },
                     [&](Vec2, float) { return colour; });
                return;
            }
            float rx = len(2.4f), ry = len(pose.alarm == 1 ? 4.2f : 3.2f);
            // This comes after the alarm height so that squinting would win, although pose_of()
            // does not set both in one pose.
            if (pose.drilling) ry = len(1.6f);   // squinting with effort
            part(e - Vec2{rx, ry}, e + Vec2{rx, ry}, [&](Vec2 p) { return sd_ellipse(p, e, rx, ry); },
                 [&](Vec2 p, float) {
                     if (look_.ink) {
                         float pupil = length(p - (e + Vec2{facing_x * len(0.8f), len(0.5f)}));
                         return pupil < len(1.4f) ? look_.ink_colour : Colour{1, 1, 1};
                     }
                     return colour * 1.3f;
                 });
            if (!look_.ink) add_glow(canvas_, e, len(3.0f), colour * 0.5f);
        };
        if (facing_x == 0.0f) {
            eye(visor + Vec2{len(-5.5f), 0});
            eye(visor + Vec2{len(5.5f), 0});
        } else {
            eye(visor + Vec2{facing_x * len(2.5f), 0});
        }
    }

    // The piller's body: a two-coloured capsule, top half suit colour, bottom half cream.
    void pill_body(Vec2 top, Vec2 bottom, float r) {
        // The seam lies midway between the centres of the two round ends: 46 and 76 give row 61.
        float seam = (top.y + bottom.y) * 0.5f;
        part(top - Vec2{r, r}, bottom + Vec2{r, r}, [&](Vec2 p) { return sd_capsule(p, top, bottom, r); },
             [&](Vec2 p, float d) {
                 Vec2 ab = bottom - top;
                 // The two ends must differ, because the squared length is the divisor here.
                 float t = clamp01(dot(p - top, ab) / dot(ab, ab));
                 Colour base = p.y < seam ? look_.suit : look_.helmet;
                 // The seam is a band 2.6 units high in plain ink colour. It returns before the
                 // shading, so no highlight crosses it.
                 if (std::fabs(p.y - seam) < len(1.3f)) return look_.ink_colour;
                 return glassy(base, p, top + ab * t, r, d);
             });
    }

    // The piller's face on the upper half of the capsule; facing_x 0 front, -1 left.
    void pill_face(Vec2 c, float facing_x, const Pose& pose) {
        // A miner's lamp on a strap.
        Vec2 lamp_at = c + Vec2{facing_x * len(9.0f), len(-17.0f)};
        Colour lamp = pose.alarm > 0 ? hex_colour(0xFF3020) : look_.lamp;
        // The strap is the overlap of a flat band and a disc of radius 21 centred 8 units below c.
        // The disc rounds off the top and sets the width: about 6.4 units to either side through
        // the middle of the band and 10.5 at its lower edge.
        part(c + Vec2{len(-20), len(-15)}, c + Vec2{len(20), len(-9)},
             [&](Vec2 p) { return std::max(std::fabs(p.y - (c.y - len(12.0f))) - len(1.8f), length(p - (c + Vec2{0.0f, len(8.0f)})) - len(21.0f)); },
             [&](Vec2, float) { return look_.metal * 0.8f; });
        ball(lamp_at, len(4.5f), lamp);
        auto eye = [&](Vec2 e, float rx, float ry) {
            if (pose.alarm == 2 || pose.drilling) {
                // Squeezed shut: with effort while drilling, with worry when time is nearly out.
                float bend = pose.drilling ? len(1.5f) : len(-1.5f);
                // As y runs downwards, a positive bend lowers the middle of the stroke and a
                // negative one raises it. That is the whole difference between the straining eyes
                // and the worried ones.
                Vec2 a = e + Vec2{-rx, 0}, m = e + Vec2{0, bend}, b = e + Vec2{rx, 0};
                part(e - Vec2{rx + len(2), len(4)}, e + Vec2{rx + len(2), len(4)},
                     [&](Vec2 p) { return std::min(sd_capsule(p, a, m, len(1.0f)), sd_capsule(p, m, b, len(1.0f))); },
                     [&](Vec2, float) { return look_.ink_colour; });
                return;
            }
            // The pupils look up while falling and slightly down otherwise; in the side view they
            // also shift forwards.
            Vec2 look_at = e + Vec2{facing_x * len(1.5f), pose.falling >= 0 ? len(-1.5f) : len(0.8f)};
            // Smaller pupils go with the taller eyes chosen below: in the first alarm stage the
            // pupil shrinks from 2.2 to 1.5 units while the eye's half height grows from 5.5 to
            // 6.5.
            float pupil_r = len(pose.alarm == 1 ? 1.5f : 2.2f);
            part(e - Vec2{rx, ry}, e + Vec2{rx, ry}, [&](Vec2 p) { return sd_ellipse(p, e, rx, ry); },
                 [&](Vec2 p, float) {
                     if (length(p - look_at) < pupil_r) return look_.ink_colour;
                     if (length(p - look_at - Vec2{len(-0.8f), len(-0.9f)}) < len(0.8f)) return Colour{1, 1, 1};
                     return Colour{1, 1, 1};
                 });
        };
        float ry = len(pose.alarm == 1 ? 6.5f : 5.5f);
        if (facing_x == 0.0f) {
            eye(c + Vec2{len(-7.0f), 0}, len(4.5f), ry);
            eye(c + Vec2{len(7.0f), 0}, len(4.5f), ry);
        } else {
            eye(c + Vec2{len(-9.0f), 0}, len(4.0f), ry);
        }
        // Mouth: a smile, a grimace while drilling, an "o" of alarm.
        Vec2 m = c + Vec2{facing_x * len(8.0f), len(11.0f)};
        if (pose.alarm > 0 || pose.falling >= 0) {
            float r = len(pose.alarm == 2 ? 1.8f : 2.6f);
            part(m - Vec2{r, r}, m + Vec2{r, r}, [&](Vec2 p) { return sd_circle(p, m, r); }, [&](Vec2, float) { return look_.ink_colour; });
        } else {
            // A bend of 1.5 lowers the middle of the mouth into a smile; 0 leaves a straight line
            // while drilling.
            float w = len(facing_x == 0.0f ? 3.5f : 2.5f), bend = pose.drilling ? len(0.0f) : len(1.5f);
            Vec2 a = m + Vec2{-w, 0}, mid = m + Vec2{0, bend}, b = m + Vec2{w, 0};
            part(m - Vec2{w + len(2), len(3)}, m + Vec2{w + len(2), len(4)},
                 [&](Vec2 p) { return std::min(sd_capsule(p, a, mid, len(0.6f)), sd_capsule(p, mid, b, len(0.6f))); },
                 [&](Vec2, float) { return look_.ink_colour; });
        }
    }

    Canvas& canvas_;
    const Look& look_;
    float s_;
};

// Draws from back to front: legs, trunk, drill and arms, face, then the alarm signs. Both
// characters use the same joints; look.pill only switches the trunk and the head.
void draw_front(Painter& p, const Look& look, const Pose& pose) {
    float bob = pose.falling >= 0 ? -2.0f : 0.0f;
    // The two drilling frames sit 0.8 units to either side of the middle, so alternating them
    // shakes the figure by 1.6 units, feet included.
    float shake = pose.drilling ? (pose.spin == 1 ? -0.8f : 0.8f) : 0.0f;
    Vec2 hip_l = p.at(57 + shake, 88 + bob), hip_r = p.at(71 + shake, 88 + bob);
    // Legs: planted, or dangling apart while falling.
    if (pose.falling >= 0) {
        // The second falling frame moves each foot 3 units outwards. Hands and feet have fixed
        // coordinates here, so bob lifts just the joints where the limbs begin.
        float swing = pose.falling == 0 ? 0.0f : 3.0f;
        p.limb(hip_l, p.at(47 - swing, 103), p.len(4.3f), look.suit_shade);
        p.limb(hip_r, p.at(81 + swing, 101), p.len(4.3f), look.suit_shade);
        p.box(p.at(45 - swing, 106), p.len(6.5f), p.len(4.0f), p.len(3.0f), look.metal);
        p.box(p.at(83 + swing, 104), p.len(6.5f), p.len(4.0f), p.len(3.0f), look.metal);
    } else {
        p.limb(hip_l, p.at(50 + shake, 103), p.len(4.3f), look.suit_shade);
        p.limb(hip_r, p.at(78 + shake, 103), p.len(4.3f), look.suit_shade);
        p.box(p.at(48 + shake, 107), p.len(7.0f), p.len(4.0f), p.len(3.0f), look.metal);
        p.box(p.at(80 + shake, 107), p.len(7.0f), p.len(4.0f), p.len(3.0f), look.metal);
    }
    // Body with a glowing chest light.
    Vec2 body = p.at(64 + shake, 76 + bob);
    if (look.pill) {
        // With its radius of 20 the capsule covers rows 26 to 96 before bob, so it hides the upper
        // ends of the legs at row 88, which were drawn first.
        p.pill_body(p.at(64 + shake, 46 + bob), p.at(64 + shake, 76 + bob), p.len(20.0f));
    } else {
        p.box(body, p.len(17.0f), p.len(15.0f), p.len(8.0f), look.suit);
        Vec2 chest = body + p.at(0, -2);
        Colour chest_colour = pose.alarm > 0 ? hex_colour(0xFF3020) : look.eye;
        p.box(chest, p.len(6.0f), p.len(4.0f), p.len(2.0f), chest_colour * (look.ink ? 1.0f : 0.9f));
        p.box(body + p.at(0, 10), p.len(15.0f), p.len(2.2f), p.len(1.5f), look.metal);   // belt
    }
    // Arms and the drill.
    Vec2 sh_l = p.at(49 + shake, 68 + bob), sh_r = p.at(79 + shake, 68 + bob);
    if (pose.falling >= 0) {
        float lift = pose.falling == 0 ? 0.0f : 4.0f;
        p.limb(sh_l, p.at(34, 50 - lift), p.len(3.8f), look.suit_shade);
        p.ball(p.at(33, 48 - lift), p.len(4.5f), look.metal);
        p.limb(sh_r, p.at(93, 56 - lift), p.len(3.8f), look.suit_shade);
        p.ball(p.at(94, 54 - lift), p.len(4.5f), look.metal);
        // The drill dangles from a strap at the belt, pointing down and out.
        p.drill(p.at(86, 92), PI * 0.5f - 0.5f, p.len(18.0f), p.len(5.0f), 0, false);
        // Speed lines streaming above.
        if (!look.ink) {
            // The line tops are at 12, 17, 12 in the first frame and 17, 12, 17 in the second, so
            // the lines appear to stream when the frames alternate. falling is 0 or 1 here, as the
            // enclosing branch excludes -1.
            for (int i = 0; i < 3; ++i) {
                float x = 44.0f + 20.0f * float(i) + (pose.falling ? 3.0f : 0.0f);
                float top = 12.0f + float((i + pose.falling) % 2) * 5.0f;
                add_line(p.canvas_, p.at(x, top), p.at(x, top + 12.0f), p.len(1.2f), look.eye * 0.4f, p.len(1.5f), look.eye * 0.15f);
            }
        } else {
            // The same positions as in the glowing branch, drawn as ink strokes; a change of
            // layout has to be made in both loops.
            for (int i = 0; i < 3; ++i) {
                float x = 44.0f + 20.0f * float(i) + (pose.falling ? 3.0f : 0.0f);
                float top = 12.0f + float((i + pose.falling) % 2) * 5.0f;
                Vec2 a = p.at(x, top), b = p.at(x, top + 12.0f);
                paint_shape(p.canvas_, a.x - 4, a.y - 4, b.x + 4, b.y + 4, [&](Vec2 q) { return sd_capsule(q, a, b, p.len(0.8f)); },
                            [&](Vec2, float) { return look.ink_colour; });
            }
        }
    } else {
        // The drill is drawn before the arms so that the hands close over it. Pointing down from
        // row 94, its motor is centred 5 units higher, at row 89, exactly where the hands are. The
        // tip reaches row 119 while drilling and 114 at rest.
        Vec2 grip = p.at(64 + shake, 94);
        p.drill(grip, PI * 0.5f, p.len(pose.drilling ? 25.0f : 20.0f), p.len(7.0f), pose.spin, pose.drilling);
        p.limb(sh_l, p.at(55 + shake, 89), p.len(3.8f), look.suit_shade);
        p.limb(sh_r, p.at(73 + shake, 89), p.len(3.8f), look.suit_shade);
        p.ball(p.at(55 + shake, 89), p.len(4.2f), look.metal);
        p.ball(p.at(73 + shake, 89), p.len(4.2f), look.metal);
    }
    // The face is drawn after the arms, so nothing of them crosses it.
    if (look.pill) p.pill_face(p.at(64 + shake, 50 + bob), 0.0f, pose);
    else p.head(p.at(64 + shake, 48 + bob), p.len(17.0f), 0.0f, pose);
    if (pose.alarm == 1) {
        // An exclamation mark above the head.
        Vec2 a = p.at(36, 16), b = p.at(36, 27);
        Colour c = look.ink ? hex_colour(0xE02010) : hex_colour(0xFF4020) * 1.3f;
        // Taking the smaller of two distances joins bar and dot into one part, so they are filled
        // in a single pass and outlined together in ink. The drop below joins its circle and its
        // pointed top in the same way.
        p.part(a - Vec2{p.len(3), 0}, p.at(39, 35), [&](Vec2 q) { return std::min(sd_capsule(q, a, b, p.len(2.2f)), sd_circle(q, p.at(36, 33), p.len(2.4f))); },
               [&](Vec2, float) { return c; });
        // And a drop of sweat.
        Vec2 drop = p.at(86, 40);
        p.part(drop - Vec2{p.len(4), p.len(6)}, drop + Vec2{p.len(4), p.len(4)},
               [&](Vec2 q) { return std::min(sd_circle(q, drop, p.len(2.6f)), sd_triangle(q, drop + p.at(-2.5f, -0.6f), drop + p.at(2.5f, -0.6f), drop + p.at(0, -6.5f))); },
               [&](Vec2, float) { return look.ink ? hex_colour(0x70C8FF) : hex_colour(0x60C0FF); });
    }
}

// Draws a figure facing left, from back to front: far leg, backpack, trunk, near leg, drill, near
// arm, face. There is no right-facing variant here, since paint_character() mirrors the result.
void draw_side(Painter& p, const Look& look, const Pose& pose) {
    float bob = pose.walk == 0 ? -1.5f : 0.0f;
    // Hips, trunk and drill shake as in the front view, but the feet keep their places, so the
    // legs give a little.
    float shake = pose.drilling ? (pose.spin == 1 ? -0.8f : 0.8f) : 0.0f;
    // Legs: the far one first.
    Vec2 hip_back = p.at(70 + shake, 88 + bob), hip_front = p.at(61 + shake, 88 + bob);
    float back_foot = 70.0f, front_foot = 58.0f, back_lift = 0.0f, front_lift = 0.0f;
    // Step 0 spreads the feet from 12 units apart at rest to 29; step 1 brings them to within 2
    // and lifts the near one by 5.
    if (pose.walk == 0) { back_foot = 79.0f; front_foot = 50.0f; }
    if (pose.walk == 1) { back_foot = 64.0f; front_foot = 62.0f; front_lift = 5.0f; }
    // The far leg is darkened to 0.8 so that it stands apart from the near one where they cross.
    p.limb(hip_back, p.at(back_foot, 103 - back_lift), p.len(4.3f), look.suit_shade * 0.8f);
    p.box(p.at(back_foot - 3, 107 - back_lift), p.len(7.5f), p.len(4.0f), p.len(3.0f), look.metal * 0.8f);
    // Backpack with a power cell.
    Vec2 pack = p.at(83 + shake, 73 + bob);
    // The pack spans x 76 to 90. The trunk drawn next covers its front edge: the robot's body ends
    // at 80, just clear of the power cell that begins at 81.5, while the capsule reaches 85 and
    // hides part of the cell.
    p.box(pack, p.len(7.0f), p.len(12.0f), p.len(3.0f), look.metal);
    p.box(pack + p.at(1, 0), p.len(2.5f), p.len(8.0f), p.len(1.5f), look.eye);
    Vec2 body = p.at(66 + shake, 76 + bob);
    if (look.pill) {
        p.pill_body(p.at(66 + shake, 46 + bob), p.at(66 + shake, 76 + bob), p.len(19.0f));
    } else {
        p.box(body, p.len(14.0f), p.len(15.0f), p.len(7.0f), look.suit);
        p.box(body + p.at(0, 10), p.len(13.0f), p.len(2.2f), p.len(1.5f), look.metal);
    }
    p.limb(hip_front, p.at(front_foot, 103 - front_lift), p.len(4.3f), look.suit_shade);
    p.box(p.at(front_foot - 3, 107 - front_lift), p.len(7.5f), p.len(4.0f), p.len(3.0f), look.metal);
    // The drill held forward at hip height, both hands on it.
    Vec2 grip = p.at(44 + shake, 80 + bob);
    // An angle of PI points the drill left. From x 44 the tip reaches 8 while drilling and 14
    // otherwise, which stays inside the picture.
    p.drill(grip, PI, p.len(pose.drilling ? 36.0f : 30.0f), p.len(7.5f), pose.spin, pose.drilling);
    Vec2 shoulder = p.at(62 + shake, 69 + bob);
    p.limb(shoulder, p.at(48 + shake, 80 + bob), p.len(3.8f), look.suit_shade);
    p.ball(p.at(48 + shake, 80 + bob), p.len(4.2f), look.metal);
    if (look.pill) p.pill_face(p.at(64 + shake, 50 + bob), -1.0f, pose);
    else p.head(p.at(64 + shake, 48 + bob), p.len(17.0f), -1.0f, pose);
}

// Paints large, mirrors if needed, reduces, and then adjusts colour and glow at the final size. A
// pose number out of range is drawn as pose 0. The caller's canvas supplies the size and is
// replaced by the result.
void paint_character(Canvas& canvas, int pose_number, const Look& look) {
    if (pose_number < 0 || pose_number >= CHARACTER_POSES) pose_number = 0;
    Pose pose = pose_of(pose_number);
    Canvas big(canvas.width * SUPERSAMPLE, canvas.height * SUPERSAMPLE, look.ink ? Colour{1, 1, 1} : Colour{});
    Painter painter(big, look);
    if (pose.view == View::Front) draw_front(painter, look, pose);
    else draw_side(painter, look, pose);
    // The finished picture is mirrored, not the rig, so the light on right-facing figures comes
    // from the upper right.
    if (pose_number >= 10 && pose_number <= 14) mirror_horizontal(big);
    Canvas small = downsample(big, SUPERSAMPLE);
    if (!look.ink) {
        // About a third of the colour survives over the grey value, then green and blue are cut to
        // leave a dull red. This comes before bloom() so that the glow is made from the weary
        // colours as well.
        if (pose.alarm == 2) for (Colour& c : small.pixels) c = mix(Colour{1, 1, 1} * luminance(c), c, 0.35f) * Colour{1.0f, 0.55f, 0.5f};
        // The radius grows with the picture, 2 pixels at a width of 128, and is kept at 1 or more
        // for pictures narrower than 64.
        bloom(small, 0.55f, std::max(1, canvas.width / 64), 0.45f);
    } else if (pose.alarm == 2) {
        // On white the weary pose turns pale and reddish; white stays white (it is see-through).
        for (Colour& c : small.pixels) {
            // The darkness is measured before c is changed. White has ink 0 and is multiplied by
            // 1, so it stays white; a luminance of 0.4 gives ink 0.6 and cuts green and blue to
            // 0.85.
            float ink = 1.0f - clamp01(luminance(c));
            c = mix(c, Colour{1, 1, 1}, 0.3f) * Colour{1.0f, 1.0f - 0.25f * ink, 1.0f - 0.25f * ink};
        }
    }
    canvas = small;
}

}  // namespace

// Suit and metal are dimmed because glassy() adds light on black: at the lit rim it returns nearly
// 1.8 times the base colour. The undimmed orange and cyan therefore stand out more.
void paint_driller(Canvas& canvas, int pose) {
    Look look;
    look.suit = hex_colour(0x1E8CFF) * 0.75f;
    look.suit_shade = hex_colour(0x1660D0) * 0.7f;
    look.helmet = hex_colour(0xFFB020);
    look.visor = hex_colour(0x102040);
    look.eye = hex_colour(0x40FFF0);
    look.metal = hex_colour(0x8090A8) * 0.75f;
    look.cone = hex_colour(0xFF8A20);
    look.stripe = hex_colour(0xFFE070);
    look.lamp = hex_colour(0xFFF4C0);
    paint_character(canvas, pose, look);
}

// ink_colour has to be set for this look: outlines, seam, pupils and mouth are all drawn in it.
void paint_piller(Canvas& canvas, int pose) {
    Look look;
    look.ink = true;
    look.pill = true;
    look.suit = hex_colour(0xF04A78);
    look.suit_shade = hex_colour(0xC03060);
    look.helmet = hex_colour(0xFFF0D2);   // the capsule's lower half
    look.visor = hex_colour(0x283C6E);
    look.eye = hex_colour(0xFFFFFF);
    look.metal = hex_colour(0x9AA6BC);
    look.cone = hex_colour(0x3CB4E6);
    look.stripe = hex_colour(0x1E5AA0);
    look.lamp = hex_colour(0xFFF08C);
    look.ink_colour = hex_colour(0x1A1428);
    paint_character(canvas, pose, look);
}

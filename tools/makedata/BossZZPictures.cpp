#include "BossZZPictures.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "ArtKit.h"

namespace {

// The gunship faces left. Its body point is column 150, row 136 of a pose (the game draws a body
// 16 px above its point); the guns sit where the boss fires from: the twin beam gun's muzzles at
// (0, 112) and (10, 143), the shoulder cannon's mouth at (110, 46) with its drum at (180, 46), the
// small gun under the mouth at (120, 56), the missile bays at (150, 136) and (150, 196).
// Its first phase bobs so high that the launching pose keeps everything from row 100 down: the hull
// is squat, the head sunk between the shoulders, the cannon folded back along the backpack and the
// gun held low. The fighting pose raises the cannon on its pylon to the line it fires from, the
// only part that climbs above the hull.
const int kPoseW = 300;
const int kPoseH = 240;

const RGBF kInk = {20, 18, 30};

struct ZZLOOK {
    RGBF armour, armourDark, frame, frameDark, accent, vent, gun, gunDark, glow, eye;
};

ZZLOOK Fresh()
{
    return ZZLOOK{Rgb(0xE6E2D4), Rgb(0x8C93A8), Rgb(0x2A3C70), Rgb(0x17203E), Rgb(0xD8342C),
                  Rgb(0xF2C230), Rgb(0x4A5262), Rgb(0x262A34), Rgb(0x7CF0FF), Rgb(0xFFE860)};
}

// The hull burnt out: charcoal plates, embers where the vents and engines were.
ZZLOOK Burnt()
{
    return ZZLOOK{Rgb(0x4A4440), Rgb(0x2A2624), Rgb(0x302622), Rgb(0x1A1412), Rgb(0x6A2A18),
                  Rgb(0xFF7020), Rgb(0x343030), Rgb(0x1C1A1A), Rgb(0xFF6020), Rgb(0xFF9040)};
}

void Plate(CArtKit& kit, const std::vector<PTF>& pts, const PAINT& paint, float fOutline = 1.5f)
{
    kit.Polygon(pts, paint);
    kit.PolygonOutline(pts, fOutline, Flat(kInk));
}

void Box(CArtKit& kit, float x, float y, float w, float h, float r, const PAINT& paint)
{
    kit.RoundBox(x, y, w, h, r, paint);
    kit.RoundBoxOutline(x, y, w, h, r, 1.2f, Flat(kInk));
}

PAINT Down(float y0, const RGBF& c0, float y1, const RGBF& c1)
{
    return VerticalGradient(y0, c0, y1, c1);
}

// A shaded ball with its ink edge: joints, shoulders, the drum, the hand.
void Knob(CArtKit& kit, float cx, float cy, float rx, float ry, const RGBF& base, float fOutline = 1.0f)
{
    kit.Ball(cx, cy, rx, ry, base);
    kit.EllipseOutline(cx, cy, rx, ry, fOutline, Flat(kInk));
}

// A missile bay: shut, a seamed plate; open, three warheads waiting in the dark.
void Bay(CArtKit& kit, const ZZLOOK& k, float cx, float cy, bool bOpen)
{
    const float x = cx - 20.0f, y = cy - 8.0f;
    if (!bOpen) {
        Box(kit, x, y, 40.0f, 16.0f, 3.0f, Down(y, k.armour, y + 16.0f, k.armourDark));
        kit.Stroke(cx, y + 2.0f, cx, y + 14.0f, 1.0f, Flat(k.frameDark));
        kit.Stroke(x + 4.0f, cy, x + 14.0f, cy, 1.0f, Flat(k.frameDark));
        kit.Stroke(x + 26.0f, cy, x + 36.0f, cy, 1.0f, Flat(k.frameDark));
        return;
    }
    kit.RoundBox(x - 3.0f, y - 3.0f, 46.0f, 22.0f, 4.0f, Flat(k.vent));
    Box(kit, x, y, 40.0f, 16.0f, 3.0f, Flat(k.frameDark));
    for (int i = 0; i < 3; i++) {
        const float ty = y + 3.0f + 4.5f * (float)i;
        kit.RoundBox(x + 9.0f, ty, 26.0f, 3.5f, 1.5f, Flat(k.armourDark));
        kit.Polygon({{x + 3.0f, ty + 1.75f}, {x + 10.0f, ty - 0.5f}, {x + 10.0f, ty + 4.0f}}, Flat(k.accent));
    }
    // The doors swung up and down.
    Plate(kit, {{x - 2.0f, y - 1.0f}, {x + 42.0f, y - 1.0f}, {x + 38.0f, y - 7.0f}, {x + 2.0f, y - 7.0f}},
          Flat(k.armourDark), 1.0f);
    Plate(kit, {{x - 2.0f, y + 17.0f}, {x + 42.0f, y + 17.0f}, {x + 38.0f, y + 23.0f}, {x + 2.0f, y + 23.0f}},
          Flat(k.armourDark), 1.0f);
}

void Thruster(CArtKit& kit, const ZZLOOK& k, float y, bool bBurning)
{
    Plate(kit, {{258.0f, y}, {284.0f, y - 4.0f}, {284.0f, y + 26.0f}, {258.0f, y + 22.0f}},
          Down(y - 4.0f, k.gun, y + 26.0f, k.gunDark));
    const float r = bBurning ? 12.0f : 8.0f;
    kit.Ellipse(288.0f, y + 11.0f, r * 0.62f, r, RadialGradient(286.0f, y + 11.0f, r, RGBF{255, 255, 255}, k.glow));
}

// The shoulder cannon on the line at row cy: the drum at x that feeds it, its barrel, and its mouth
// ring 80 px towards the side it points (dir -1 left, +1 right).
void Cannon(CArtKit& kit, const ZZLOOK& k, float x, float cy, float dir)
{
    const float mouth = x + dir * 80.0f;
    const float bx = dir < 0.0f ? mouth + 10.0f : x;
    Box(kit, bx, cy - 8.0f, 70.0f, 16.0f, 4.0f, Down(cy - 8.0f, k.gun, cy + 8.0f, k.gunDark));
    kit.Stroke(bx + 6.0f, cy - 4.5f, bx + 64.0f, cy - 4.5f, 2.0f, Flat(Mix(k.gun, RGBF{255, 255, 255}, 0.35f)));
    // Cooling fins along it.
    for (int i = 0; i < 3; i++) {
        const float fx = x + dir * (26.0f + 12.0f * (float)i);
        kit.Stroke(fx, cy - 7.0f, fx, cy + 7.0f, 2.0f, Flat(k.gunDark));
    }
    kit.Stroke(bx + 8.0f, cy + 3.5f, bx + 62.0f, cy + 3.5f, 1.5f, Flat(k.accent));
    const float rx = mouth - 8.0f;
    Box(kit, rx, cy - 12.0f, 16.0f, 24.0f, 4.0f, Down(cy - 12.0f, k.frame, cy + 12.0f, k.frameDark));
    kit.Stroke(rx + 8.0f, cy - 9.0f, rx + 8.0f, cy + 9.0f, 3.0f, Flat(k.accent));
    kit.Ellipse(mouth + dir * 5.0f, cy, 2.5f, 7.0f, Flat(kInk));
    Knob(kit, x, cy, 15.0f, 12.0f, k.frame, 1.5f);
    kit.Ellipse(x, cy, 6.5f, 5.5f, RadialGradient(x, cy, 6.5f, RGBF{255, 255, 255}, k.glow));
}

// The small gun slung under the cannon near its mouth on a bracket, its muzzle towards dir.
void SmallGun(CArtKit& kit, const ZZLOOK& k, float x, float y, float dir)
{
    const float x0 = dir < 0.0f ? x : x - 30.0f;
    Plate(kit, {{x0 + 12.0f, y - 3.0f}, {x0 + 20.0f, y - 3.0f}, {x0 + 20.0f, y + 1.0f}, {x0 + 12.0f, y + 1.0f}},
          Flat(k.frameDark), 1.0f);
    Box(kit, x0, y, 30.0f, 9.0f, 2.0f, Down(y, k.gun, y + 9.0f, k.gunDark));
    kit.RoundBox(dir < 0.0f ? x0 : x0 + 26.0f, y + 1.5f, 4.0f, 6.0f, 1.5f, Flat(k.accent));
}

// Raised, the pylon stands from its hinge on the backpack to the drum on the firing line; folded,
// the cannon lies back along the backpack with its mouth to the rear.
void ShoulderCannon(CArtKit& kit, const ZZLOOK& k, bool bFolded)
{
    if (bFolded) {
        Cannon(kit, k, 184.0f, 112.0f, 1.0f);
        SmallGun(kit, k, 254.0f, 121.0f, 1.0f);
        return;
    }
    Plate(kit, {{168.0f, 56.0f}, {192.0f, 56.0f}, {210.0f, 114.0f}, {184.0f, 114.0f}},
          Down(56.0f, k.frame, 114.0f, k.frameDark));
    kit.Stroke(183.0f, 64.0f, 197.0f, 106.0f, 2.0f, Flat(k.vent));
    Cannon(kit, k, 180.0f, 46.0f, -1.0f);
    SmallGun(kit, k, 110.0f, 55.0f, -1.0f);
    Knob(kit, 197.0f, 114.0f, 10.0f, 9.0f, k.frameDark);
}

// The twin beam gun, dy lower than where it fires from: body, sight, grip, and the two barrels
// ending at its muzzles.
void BeamGun(CArtKit& kit, const ZZLOOK& k, float dy)
{
    Box(kit, 40.0f, 102.0f + dy, 74.0f, 48.0f, 6.0f, Down(102.0f + dy, k.gun, 150.0f + dy, k.gunDark));
    Box(kit, 66.0f, 95.0f + dy, 26.0f, 8.0f, 2.0f, Flat(k.frame));
    Plate(kit, {{82.0f, 150.0f + dy}, {98.0f, 150.0f + dy}, {94.0f, 168.0f + dy}, {78.0f, 168.0f + dy}}, Flat(k.gunDark));
    Box(kit, 0.0f, 106.0f + dy, 46.0f, 12.0f, 3.0f, Down(106.0f + dy, k.gun, 118.0f + dy, k.gunDark));
    Box(kit, 10.0f, 137.0f + dy, 36.0f, 12.0f, 3.0f, Down(137.0f + dy, k.gun, 149.0f + dy, k.gunDark));
    kit.RoundBox(0.0f, 107.0f + dy, 5.0f, 10.0f, 2.0f, Flat(k.accent));
    kit.RoundBox(10.0f, 138.0f + dy, 5.0f, 10.0f, 2.0f, Flat(k.accent));
    kit.Stroke(50.0f, 126.0f + dy, 106.0f, 126.0f + dy, 3.0f, Flat(k.glow));
}

// The head, sunk between the shoulders: helmet with its crest laid back, visor, chin guard.
void Head(CArtKit& kit, const ZZLOOK& k)
{
    Knob(kit, 142.0f, 110.5f, 23.0f, 10.5f, k.armour, 1.5f);
    Plate(kit, {{140.0f, 100.5f}, {166.0f, 101.5f}, {168.0f, 105.0f}, {144.0f, 105.5f}}, Flat(k.vent), 1.0f);
    Plate(kit, {{119.0f, 106.0f}, {142.0f, 105.0f}, {146.0f, 112.0f}, {121.0f, 114.0f}}, Flat(kInk), 1.0f);
    kit.Stroke(123.0f, 109.5f, 141.0f, 108.5f, 2.5f, Flat(k.eye));
    Plate(kit, {{124.0f, 115.5f}, {146.0f, 115.0f}, {149.0f, 121.0f}, {126.0f, 121.0f}}, Flat(k.accent), 1.0f);
    kit.Stroke(150.0f, 109.0f, 158.0f, 109.0f, 2.0f, Flat(k.frameDark));
}

// What stands behind the torso: the far leg, the backpack with its engines, the shoulder cannon.
void Back(CArtKit& kit, const ZZLOOK& k, bool bLaunching)
{
    Plate(kit, {{178.0f, 182.0f}, {208.0f, 186.0f}, {238.0f, 214.0f}, {254.0f, 236.0f}, {222.0f, 238.0f}, {192.0f, 210.0f}},
          Down(182.0f, k.armourDark, 238.0f, k.frameDark));
    Box(kit, 194.0f, 110.0f, 70.0f, 74.0f, 10.0f, Down(110.0f, k.frame, 184.0f, k.frameDark));
    kit.Stroke(204.0f, 124.0f, 204.0f, 172.0f, 2.0f, Flat(k.vent));
    Thruster(kit, k, 124.0f, bLaunching);
    Thruster(kit, k, 156.0f, bLaunching);
    ShoulderCannon(kit, k, bLaunching);
}

// Torso with its collar plate and vents, the skirt, the near leg and foot, and both bays.
void Hull(CArtKit& kit, const ZZLOOK& k, bool bLaunching)
{
    Plate(kit, {{106.0f, 110.0f}, {198.0f, 106.0f}, {214.0f, 138.0f}, {206.0f, 178.0f}, {118.0f, 180.0f}, {100.0f, 146.0f}},
          Down(106.0f, k.armour, 180.0f, k.armourDark));
    Plate(kit, {{116.0f, 112.0f}, {192.0f, 109.0f}, {196.0f, 119.0f}, {120.0f, 121.0f}}, Down(109.0f, k.frame, 121.0f, k.frameDark));
    for (int i = 0; i < 3; i++) {
        const float vx = 172.0f + 8.0f * (float)i;
        kit.Stroke(vx, 112.5f, vx + 2.0f, 117.5f, 2.5f, Flat(k.vent));
    }
    kit.Stroke(196.0f, 146.0f, 192.0f, 168.0f, 3.0f, Flat(k.accent));
    Head(kit, k);
    Bay(kit, k, 150.0f, 136.0f, bLaunching);
    Plate(kit, {{116.0f, 172.0f}, {208.0f, 170.0f}, {222.0f, 214.0f}, {110.0f, 216.0f}},
          Down(170.0f, k.armour, 216.0f, k.armourDark));
    kit.Stroke(116.0f, 180.0f, 206.0f, 178.0f, 2.0f, Flat(k.accent));
    Bay(kit, k, 150.0f, 196.0f, bLaunching);
    Plate(kit, {{132.0f, 210.0f}, {176.0f, 210.0f}, {196.0f, 228.0f}, {188.0f, 236.0f}, {140.0f, 236.0f}, {126.0f, 222.0f}},
          Down(210.0f, k.armour, 236.0f, k.armourDark));
    Plate(kit, {{118.0f, 230.0f}, {202.0f, 230.0f}, {208.0f, 239.0f}, {112.0f, 239.0f}}, Flat(k.frame));
}

// The near shoulder, and the arm down to the elbow at the hip and forward to the gun's grip, the
// gun dy lower than where it fires from.
void Arm(CArtKit& kit, const ZZLOOK& k, float dy)
{
    Knob(kit, 188.0f, 120.0f, 24.0f, 20.0f, k.armour, 1.5f);
    kit.Stroke(168.0f, 118.0f, 208.0f, 111.0f, 5.0f, Flat(k.accent));
    Plate(kit, {{176.0f, 130.0f}, {200.0f, 132.0f}, {202.0f, 174.0f}, {178.0f, 172.0f}}, Down(130.0f, k.frame, 174.0f, k.frameDark));
    Plate(kit, {{108.0f, 136.0f + dy}, {186.0f, 164.0f}, {200.0f, 178.0f}, {104.0f, 150.0f + dy}},
          Down(136.0f + dy, k.frame, 178.0f, k.frameDark));
    kit.Stroke(114.0f, 143.0f + dy, 186.0f, 170.0f, 2.0f, Flat(Mix(k.frame, RGBF{255, 255, 255}, 0.3f)));
    Knob(kit, 190.0f, 170.0f, 10.0f, 9.0f, k.armour);
    BeamGun(kit, k, dy);
    Knob(kit, 100.0f, 134.0f + dy, 9.0f, 8.0f, k.armourDark);
}

// Fighting, the cannon raised and the gun level; launching, the bays open, the engines burning, the
// cannon folded back and the gun held low.
void DrawPose(CArtKit& kit, const ZZLOOK& k, bool bLaunching)
{
    Back(kit, k, bLaunching);
    Hull(kit, k, bLaunching);
    Arm(kit, k, bLaunching ? 12.0f : 0.0f);
}

std::function<void(CArtKit&)> Pose(const ZZLOOK& look, bool bLaunching)
{
    return [look, bLaunching](CArtKit& kit) { DrawPose(kit, look, bLaunching); };
}

// A word it shouts, in big outlined letters.
std::function<void(CArtKit&)> Word(const std::string& text, uint32_t top, uint32_t bottom, uint32_t edge)
{
    return [text, top, bottom, edge](CArtKit& kit) {
        const int nHeight = 44;
        const float x = (112.0f - (float)CArtKit::TextWidth(text, nHeight)) / 2.0f;
        kit.Text(x, 5.0f, text, nHeight, Down(8.0f, Rgb(top), 48.0f, Rgb(bottom)), Rgb(edge), 3.0f);
    };
}

// The anti-air missile, nose to the left; the second frame's flame is longer.
std::function<void(CArtKit&)> AirMissile(int nFrame)
{
    return [nFrame](CArtKit& kit) {
        const RGBF body = Rgb(0xF0F0F0), fin = Rgb(0x3050B0), nose = Rgb(0xE03020);
        const float flame = nFrame ? 7.0f : 4.0f;
        kit.Ellipse(36.0f - flame, 6.0f, flame, 2.5f, RadialGradient(36.0f - flame, 6.0f, flame, RGBF{255, 250, 210}, Rgb(0xFF8020)));
        kit.Polygon({{22.0f, 6.0f}, {28.0f, 0.5f}, {30.0f, 0.5f}, {28.0f, 6.0f}}, Flat(fin));
        kit.Polygon({{22.0f, 6.0f}, {28.0f, 6.0f}, {30.0f, 11.5f}, {28.0f, 11.5f}}, Flat(fin));
        kit.RoundBox(6.0f, 3.5f, 23.0f, 5.0f, 2.0f, CylinderShade(6.0f, 23.0f, body));
        kit.Stroke(14.0f, 4.0f, 14.0f, 8.0f, 1.5f, Flat(Rgb(0xF0C020)));
        kit.Polygon({{0.5f, 6.0f}, {7.0f, 3.5f}, {7.0f, 8.5f}}, Flat(nose));
    };
}

// The homing missile, nose to the left (the game turns it to its heading); two flame frames.
std::function<void(CArtKit&)> Homing(int nFrame)
{
    return [nFrame](CArtKit& kit) {
        const RGBF body = Rgb(0x34407C), fin = Rgb(0xD8342C), nose = Rgb(0xF2C230);
        const float flame = nFrame ? 5.0f : 3.5f;
        kit.Ellipse(39.5f - flame, 8.0f, flame, 3.0f, RadialGradient(39.5f - flame, 8.0f, flame, RGBF{255, 255, 255}, Rgb(0x7CF0FF)));
        kit.Polygon({{25.0f, 2.0f}, {31.0f, 2.0f}, {34.0f, 6.0f}, {24.0f, 6.0f}}, Flat(fin));
        kit.Polygon({{24.0f, 10.0f}, {34.0f, 10.0f}, {31.0f, 14.0f}, {25.0f, 14.0f}}, Flat(fin));
        kit.RoundBox(7.0f, 5.0f, 27.0f, 6.0f, 2.5f, CylinderShade(7.0f, 27.0f, body));
        kit.Polygon({{1.0f, 8.0f}, {8.0f, 4.5f}, {8.0f, 11.5f}}, Flat(nose));
    };
}

struct ZZREGION {
    const char* pszName;
    int x, y, w, h;
    std::function<void(CArtKit&)> draw;
};

} // namespace

void WriteBossZZSheet(CDataSet& data, const std::string& folder)
{
    const char kNekketsu[] = "\x94\x4D\x8C\x8C";
    const char kKoun[] = "\x8D\x4B\x89\x5E";
    const ZZREGION regions[] = {
        {"MSZ006b.bmp", 0, 0, kPoseW, kPoseH, Pose(Fresh(), false)},
        {"MSZ006c.bmp", 302, 0, kPoseW, kPoseH, Pose(Fresh(), true)},
        {"MSZ006carbon.bmp", 0, 242, kPoseW, kPoseH, Pose(Burnt(), false)},
        {"Nekketsu.bmp", 302, 242, 112, 56, Word(kNekketsu, 0xFFF080, 0xF03010, 0x401008)},
        {"Koun.bmp", 416, 242, 112, 56, Word(kKoun, 0xFFFFFF, 0x60C0FF, 0x102050)},
        {"Tsuibi1.bmp", 302, 300, 40, 16, Homing(0)},
        {"Tsuibi2.bmp", 344, 300, 40, 16, Homing(1)},
        {"Taiku1.bmp", 386, 300, 36, 12, AirMissile(0)},
        {"Taiku2.bmp", 424, 300, 36, 12, AirMissile(1)},
    };
    CCanvas sheet(640, 2 * kPoseH + 2);
    std::vector<std::string> lines = {"// BossMSZ010Index.txt: regions of BossMSZ010Sheet.bmp",
                                      "#INDEX_FOR BossMSZ010Sheet.bmp"};
    for (const ZZREGION& r : regions) {
        CCanvas cell(r.w, r.h);
        CArtKit kit(cell);
        r.draw(kit);
        sheet.Blit(cell, r.x, r.y);
        Label(sheet, r.x, r.y, r.w, r.h, r.pszName);
        char szLine[128];
        snprintf(szLine, sizeof(szLine), "#IMG_RGN %s = %d:%d:%d:%d", r.pszName, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
        lines.push_back(szLine);
    }
    data.WriteText(folder + "BossMSZ010Index.txt", JoinCrLf(lines));
    data.Write(folder + "BossMSZ010Sheet.bmp", sheet.ToBmp24());
}

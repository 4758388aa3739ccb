// Stage04/BossF91Index.txt and its sheet: the stage-4 boss, a slim white-and-blue flying mecha
// facing left, in four poses (plain, firing the gun arm, lunging with the saber, and the ghostly
// rifle afterimage), its burnt-out body, the two thrown sabers, the saber glow frames and its
// missile. The poses put the gun muzzle, missile pod, saber hand and rifle muzzle where the game
// places those weapons relative to the body's point (picture column 144, row 160).
#include "BossF91Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ArtKit.h"

namespace {

const RGBF kInk = {20, 18, 30};
const int kBody = 288;

struct F91PAL {
    RGBF white, blue, red, yellow, frame, eye;
};

F91PAL Palette(int nLook)
{
    switch (nLook) {
    case 1:  // the afterimage: a pale cyan ghost of the armour
        return F91PAL{Rgb(0xB8F0FF), Rgb(0x5090E0), Rgb(0x9080E0), Rgb(0xC8F0F8), Rgb(0x406890), Rgb(0xFFFFFF)};
    case 2:  // burnt out
        return F91PAL{Rgb(0x585860), Rgb(0x303038), Rgb(0x483030), Rgb(0x606048), Rgb(0x202024), Rgb(0x803020)};
    default:
        return F91PAL{Rgb(0xE8ECF4), Rgb(0x2848B8), Rgb(0xD02828), Rgb(0xF0C818), Rgb(0x38404C), Rgb(0x60F0FF)};
    }
}

// The mecha is drawn at two thirds of the size its parts are laid out in, about the body point, so
// that its fin keeps 47 px above the picture's centre: in the last phase it bobs up to row 158, and
// with the camera up to 16 px lower than the road's the fin stays below the stage name and the
// score (which end at row 79). The gun muzzle,
// the missile pod, the saber hand and the rifle muzzle are drawn where the game fires from, at
// full size.
const float kPointX = 144.0f, kPointY = 160.0f;
const float kFigureScale = 0.66f;

// Draws in layout coordinates: a point (x, y) lands at the body point plus s times its offset.
struct F91PEN {
    CArtKit& kit;
    float s;

    PTF At(float x, float y) const { return PTF{kPointX + (x - kPointX) * s, kPointY + (y - kPointY) * s}; }
    float Len(float d) const { return d * s; }

    void Part(const std::vector<PTF>& pts, const RGBF& base) const
    {
        std::vector<PTF> at;
        for (const PTF& p : pts)
            at.push_back(At(p.x, p.y));
        float y0 = at[0].y, y1 = at[0].y;
        for (const PTF& p : at) {
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        kit.Polygon(at, VerticalGradient(y0, Mix(base, RGBF{255, 255, 255}, 0.25f), y1, Scale(base, 0.62f)));
        kit.PolygonOutline(at, 1.6f, Flat(kInk));
    }
    void Block(float x, float y, float w, float h, const RGBF& base) const
    {
        const PTF p = At(x, y);
        kit.Bevel(p.x, p.y, Len(w), Len(h), std::max(1.5f, Len(3.0f)), base);
        kit.RoundBoxOutline(p.x, p.y, Len(w), Len(h), 1.0f, 1.4f, Flat(kInk));
    }
    void Ellipse(float cx, float cy, float rx, float ry, const PAINT& paint) const
    {
        const PTF p = At(cx, cy);
        kit.Ellipse(p.x, p.y, Len(rx), Len(ry), paint);
    }
};

// Thruster flames pointing right, behind the backpack.
void Flames(const F91PEN& pen, float x, float y)
{
    const PTF c = pen.At(x + 10.0f, y);
    pen.Ellipse(x + 18.0f, y, 22.0f, 7.0f, RadialGradient(c.x, c.y, pen.Len(24.0f), Rgb(0xFFF8D0), Rgb(0xF07018)));
    pen.Ellipse(x + 10.0f, y, 10.0f, 4.0f, Flat(Rgb(0xFFFFF0)));
}

void Legs(const F91PEN& pen, const F91PAL& p, float lean)
{
    // The far leg trails behind, the near one bends under the body: a flying pose.
    pen.Part({{160 + lean, 180}, {196 + lean, 186}, {236, 236}, {222, 250}}, Scale(p.white, 0.8f));
    pen.Part({{222, 236}, {246, 246}, {262, 270}, {228, 266}}, Scale(p.blue, 0.8f));
    pen.Part({{132 + lean, 186}, {168 + lean, 188}, {178, 232}, {150, 238}}, p.white);
    pen.Part({{150, 232}, {180, 228}, {196, 262}, {188, 276}, {146, 276}}, p.white);
    pen.Part({{146, 268}, {196, 268}, {200, 282}, {140, 282}}, p.blue);
    pen.Block(154, 240, 24, 12, p.red);
}

void Torso(const F91PEN& pen, const F91PAL& p, float lean)
{
    const float l = lean;
    // Backpack, thrusters and their flames.
    Flames(pen, 236, 118);
    Flames(pen, 232, 150);
    pen.Part({{170 + l, 92}, {226, 104}, {236, 160}, {178 + l, 170}}, p.white);
    pen.Block(222, 110, 18, 16, p.frame);
    pen.Block(218, 142, 18, 16, p.frame);
    // Waist and skirt armour.
    pen.Part({{124 + l, 160}, {178 + l, 160}, {182 + l, 190}, {120 + l, 190}}, p.white);
    pen.Block(138 + l, 162, 26, 14, p.red);
    // Chest with its yellow vents.
    pen.Part({{112 + l, 96}, {180 + l, 92}, {184 + l, 140}, {172 + l, 164}, {126 + l, 164}, {110 + l, 138}}, p.blue);
    for (int i = 0; i < 3; i++)
        pen.Block(118 + l, 110.0f + 9.0f * (float)i, 16, 6, p.yellow);
    pen.Block(146 + l, 128, 24, 20, p.white);
}

void Head(const F91PEN& pen, const F91PAL& p, float lean)
{
    // Set low between the shoulders, so that the fin stays under the plates where the last phase
    // bobs highest, with the camera at its lowest.
    const float hx = 134 + lean, hy = 90;
    pen.Part({{hx - 18, hy - 8}, {hx + 2, hy - 22}, {hx + 22, hy - 12}, {hx + 24, hy + 14}, {hx + 4, hy + 22},
              {hx - 16, hy + 12}},
             p.white);
    pen.Part({{hx - 16, hy + 8}, {hx - 4, hy + 8}, {hx - 2, hy + 20}, {hx - 14, hy + 18}}, p.red);
    // The V fin, swept back low over the helmet.
    pen.Part({{hx - 6, hy - 14}, {hx - 28, hy - 24}, {hx - 2, hy - 20}}, p.yellow);
    pen.Part({{hx - 2, hy - 18}, {hx + 10, hy - 24}, {hx + 6, hy - 16}}, p.yellow);
    pen.Ellipse(hx - 10, hy + 1, 6, 3, Flat(p.eye));
    pen.Ellipse(hx + 2, hy + 1, 4, 3, Flat(p.eye));
    pen.Block(hx + 8, hy - 12, 12, 18, p.frame);
}

// The missile pod on the backpack, its launch tubes where the volleys leave (column 184, row 152).
void MissilePod(CArtKit& kit, const F91PAL& p)
{
    const std::vector<PTF> pod = {{168, 138}, {200, 141}, {200, 163}, {168, 163}};
    kit.Polygon(pod, VerticalGradient(138, Mix(p.frame, RGBF{255, 255, 255}, 0.25f), 163, Scale(p.frame, 0.62f)));
    kit.PolygonOutline(pod, 1.6f, Flat(kInk));
    for (int i = 0; i < 3; i++)
        kit.Ellipse(176.0f + 8.0f * (float)i, 152, 3, 3, Flat(p.red));
}

void Shoulder(const F91PEN& pen, const F91PAL& p, float x, float y)
{
    pen.Part({{x - 26, y - 14}, {x + 18, y - 18}, {x + 24, y + 16}, {x - 22, y + 20}}, p.white);
    pen.Block(x - 16, y - 6, 28, 10, p.blue);
}

void Shield(const F91PEN& pen, const F91PAL& p, float cx, float cy)
{
    pen.Part({{cx - 18, cy - 44}, {cx + 14, cy - 40}, {cx + 18, cy + 30}, {cx, cy + 52}, {cx - 22, cy + 30}}, p.blue);
    pen.Part({{cx - 6, cy - 26}, {cx + 4, cy - 26}, {cx + 4, cy + 30}, {cx - 6, cy + 30}}, p.yellow);
    pen.Part({{cx - 14, cy - 6}, {cx + 12, cy - 6}, {cx + 12, cy + 4}, {cx - 14, cy + 4}}, p.yellow);
}

// The gun arm reaching out to the left, its muzzle at column 9, row 138, where the vulcan fires.
void GunArm(const F91PEN& pen, const F91PEN& full, const F91PAL& p)
{
    Shoulder(pen, p, 120, 108);
    full.Part({{124, 120}, {124, 134}, {80, 138}, {80, 126}}, p.white);
    full.Part({{84, 127}, {84, 141}, {48, 145}, {48, 131}}, p.white);
    full.Block(32, 128, 16, 20, p.frame);
    full.Part({{6, 133}, {54, 130}, {54, 145}, {6, 145}}, p.frame);
    full.kit.Ellipse(9, 139, 5, 5, RadialGradient(9, 139, 6, Rgb(0xFFFFE0), Rgb(0xF0A020)));
}

// The saber lunge: the hand low under the glow the game lays over column 155, rows 192 to 256 of
// the picture, the blade drawn in it so that it shows on any sky.
void SaberArm(const F91PEN& pen, const F91PEN& full, const F91PAL& p)
{
    Shoulder(pen, p, 112, 110);
    full.Part({{116, 128}, {128, 130}, {146, 166}, {136, 171}}, p.white);
    full.Part({{138, 166}, {149, 163}, {159, 194}, {148, 197}}, p.white);
    full.Block(146, 192, 16, 11, p.frame);
    full.kit.Stroke(155, 208, 155, 254, 9.0f, Flat(Rgb(0xB02068)));
    full.kit.Stroke(155, 208, 155, 254, 5.0f, Flat(Rgb(0xFF70C0)));
    full.kit.Stroke(155, 210, 155, 252, 2.0f, Flat(Rgb(0xFFE8F4)));
    full.Part({{150, 198}, {160, 198}, {160, 210}, {150, 210}}, Rgb(0x707078));
}

// The rifle borne over the shoulder, its muzzle at column 121, row 75, where the beam leaves.
void RifleArm(const F91PEN& pen, const F91PEN& full, const F91PAL& p)
{
    Shoulder(pen, p, 120, 110);
    full.Part({{132, 122}, {144, 114}, {162, 100}, {168, 110}, {150, 126}}, p.white);
    full.Part({{118, 69}, {206, 81}, {205, 93}, {119, 81}}, p.frame);
    full.Block(166, 82, 24, 18, p.frame);
    full.Part({{152, 100}, {164, 92}, {174, 100}, {162, 110}}, p.white);
    full.kit.Ellipse(122, 75, 4, 5, RadialGradient(122, 75, 6, Rgb(0xFFFFFF), p.eye));
}

// Poses: 0 plain, 1 gun arm out to the left, 2 saber lunge, 3 the rifle over the shoulder.
void Mecha(CArtKit& kit, const F91PAL& p, int nPose)
{
    const F91PEN pen{kit, kFigureScale};
    const F91PEN full{kit, 1.0f};
    const float lean = nPose == 2 ? -14.0f : 0.0f;
    Legs(pen, p, lean);
    Torso(pen, p, lean);
    MissilePod(kit, p);
    Head(pen, p, lean);
    switch (nPose) {
    case 1:
        GunArm(pen, full, p);
        break;
    case 2:
        SaberArm(pen, full, p);
        break;
    case 3:
        RifleArm(pen, full, p);
        break;
    default:
        Shoulder(pen, p, 120, 108);
        pen.Part({{112, 116}, {130, 118}, {126, 168}, {108, 166}}, p.white);
        Shield(pen, p, 96, 160);
        break;
    }
}

// A thrown saber: a glowing blade with its hilt, turned a little differently per frame; additive,
// on black.
CCanvas ThrownSaber(int nFrame)
{
    CCanvas c(64, 64, 0x000000);
    CArtKit kit(c);
    const float a = nFrame == 0 ? 0.6f : 2.2f;
    const float dx = std::cos(a) * 26.0f, dy = std::sin(a) * 26.0f;
    kit.Stroke(32 - dx, 32 - dy, 32 + dx, 32 + dy, 12.0f, Flat(Rgb(0xC03070)));
    kit.Stroke(32 - dx, 32 - dy, 32 + dx, 32 + dy, 6.0f, Flat(Rgb(0xFF90D0)));
    kit.Stroke(32 - dx * 0.8f, 32 - dy * 0.8f, 32 + dx * 0.8f, 32 + dy * 0.8f, 2.0f, Flat(Rgb(0xFFFFFF)));
    kit.Ellipse(32, 32, 5, 5, Flat(Rgb(0x808088)));
    return c;
}

// The saber glow over the lunging hand: a blade of light, two flickering frames; additive, on black.
CCanvas SaberGlow(int nFrame)
{
    CCanvas c(32, 64, 0x000000);
    CArtKit kit(c);
    const float w = nFrame == 0 ? 1.0f : 0.8f;
    kit.Ellipse(16, 30, 13 * w, 30, RadialGradient(16, 30, 30, Rgb(0xFF60B0), Rgb(0x200010)));
    kit.Ellipse(16, 30, 5 * w, 26, Flat(Rgb(0xFFC8E8)));
    kit.Stroke(16, 8, 16, 54, 2.0f, Flat(Rgb(0xFFFFFF)));
    return c;
}

// The missile: a slim dark body with a red nose to the left and a flame at the tail.
CCanvas Missile()
{
    CCanvas c(40, 16);
    CArtKit kit(c);
    kit.Ellipse(34, 8, 6, 4, RadialGradient(32, 8, 7, Rgb(0xFFF0A0), Rgb(0xF06018)));
    kit.RoundBox(8, 4, 26, 8, 3, VerticalGradient(4, Rgb(0x9098A8), 12, Rgb(0x384050)));
    kit.Polygon({{1, 8}, {10, 3}, {10, 13}}, Flat(Rgb(0xD03030)));
    kit.Polygon({{24, 4}, {32, 0}, {32, 4}}, Flat(Rgb(0x505868)));
    kit.Polygon({{24, 12}, {32, 16}, {32, 12}}, Flat(Rgb(0x505868)));
    kit.RoundBoxOutline(8, 4, 26, 8, 3, 1.0f, Flat(kInk));
    return c;
}

struct F91REGION {
    const char* pszName;
    int x, y;
    CCanvas canvas;
};

CCanvas Body(int nPose, int nLook)
{
    CCanvas c(kBody, kBody);
    CArtKit kit(c);
    Mecha(kit, Palette(nLook), nPose);
    return c;
}

} // namespace

void WriteBossF91Pictures(CDataSet& data, const std::string& folder)
{
    std::vector<F91REGION> regions;
    regions.push_back({"F91a.bmp", 0, 0, Body(0, 0)});
    regions.push_back({"F91b.bmp", kBody, 0, Body(1, 0)});
    regions.push_back({"F91d.bmp", kBody * 2, 0, Body(2, 0)});
    regions.push_back({"F91e.bmp", 0, kBody, Body(3, 1)});
    regions.push_back({"F91carbon.bmp", kBody, kBody, Body(0, 2)});
    regions.push_back({"F91_MSaber1.bmp", kBody * 2, kBody, ThrownSaber(0)});
    regions.push_back({"F91_MSaber2.bmp", kBody * 2 + 64, kBody, ThrownSaber(1)});
    regions.push_back({"F91_Saber1.bmp", kBody * 2 + 128, kBody, SaberGlow(0)});
    regions.push_back({"F91_Saber2.bmp", kBody * 2 + 160, kBody, SaberGlow(1)});
    regions.push_back({"F91_Canon.bmp", kBody * 2 + 200, kBody, Missile()});

    CCanvas sheet(kBody * 3, kBody * 2);
    std::vector<std::string> lines = {"// BossF91Index.txt: the stage-4 boss on BossF91Sheet.bmp", "#INDEX_FOR BossF91Sheet.bmp"};
    for (const F91REGION& r : regions) {
        sheet.Blit(r.canvas, r.x, r.y);
        Label(sheet, r.x, r.y, r.canvas.Width(), r.canvas.Height(), r.pszName);
        char szLine[128];
        snprintf(szLine, sizeof(szLine), "#IMG_RGN %s = %d:%d:%d:%d", r.pszName, r.x, r.y, r.x + r.canvas.Width() - 1,
                 r.y + r.canvas.Height() - 1);
        lines.push_back(szLine);
    }
    data.WriteText(folder + "BossF91Index.txt", JoinCrLf(lines));
    data.Write(folder + "BossF91Sheet.bmp", sheet.ToBmp24());
}

// The stage's scenery: the tree (or what stands in its place), the water basin, tufts, the far
// ground seen through gaps, the big picture in the sky, the glow and the haze.
#include <algorithm>
#include <cmath>

#include "StageArt.h"

namespace {

// A round shape shaded by the light with a darker edge: canopies, clouds, balloons.
void Blob(CArtKit& kit, float cx, float cy, float rx, float ry, const RGBF& base, const RGBF& edge, float fEdge)
{
    // Ball paints the shaded body first so that the outline lies on top of it; an fEdge of zero or
    // less skips the outline.
    kit.Ball(cx, cy, rx, ry, base);
    if (fEdge > 0.0f)
        kit.EllipseOutline(cx, cy, rx, ry, fEdge, Flat(edge));
}

void RoundTree(CArtKit& kit, const STAGETHEME& t, float x, float y)
{
    const RGBF trunk = Rgb(t.trunk), outline = Rgb(t.outline);
    // The trunk tapers from 10 wide at y+64 (x+27..x+37) to 16 wide at the base (x+24..x+40), and
    // the cylinder shade spans that 16-pixel base.
    kit.Polygon({{x + 27.0f, y + 64.0f}, {x + 37.0f, y + 64.0f}, {x + 40.0f, y + 128.0f}, {x + 24.0f, y + 128.0f}},
                CylinderShade(x + 24.0f, 16.0f, trunk));
    kit.Stroke(x + 31.0f, y + 84.0f, x + 44.0f, y + 66.0f, 4.0f, CylinderShade(x + 36.0f, 10.0f, trunk));
    // Back leaves dark, front leaves lit; each clump speckled with leaf noise.
    const float kClumps[][3] = {{20, 52, 16}, {44, 50, 16}, {32, 34, 19}, {16, 36, 13}, {47, 34, 13},
                                {24, 20, 13}, {40, 20, 13}, {32, 54, 15}};
    // First pass: every clump is drawn 1.5 pixels larger in the outline colour. The second pass
    // covers it, so only a rim stays visible, and rims where clumps overlap are painted over.
    for (const auto& c : kClumps)
        kit.Ellipse(x + c[0], y + c[1], c[2] + 1.5f, c[2] + 1.5f, Flat(outline));
    const RGBF leaf = Rgb(t.foliage);
    for (const auto& c : kClumps) {
        const PAINT shade = SphereShade(x + c[0], y + c[1], c[2], c[2], leaf);
        kit.Ellipse(x + c[0], y + c[1], c[2], c[2], [&](float px, float py) {
            // The noise scales brightness as 0.85 + 0.3n, so a noise of 0.5 leaves the shaded
            // colour unchanged and 0 darkens it to 85%.
            return Scale(shade(px, py), 0.85f + 0.3f * ValueNoise(px, py, t.nSeed + 41, 3.0f, 0, 0));
        });
    }
}

void LampPost(CArtKit& kit, const STAGETHEME& t, float x, float y)
{
    const RGBF metal = Rgb(t.trunk), outline = Rgb(t.outline);
    // The base box covers y+112..y+128, the bottom of the 128-pixel cell. The pole starts at y+30
    // and runs 84 pixels to y+114, so its foot is hidden inside the base.
    kit.RoundBox(x + 22.0f, y + 112.0f, 20.0f, 16.0f, 3.0f, CylinderShade(x + 22.0f, 20.0f, metal));
    kit.Fill((int)x + 29, (int)y + 30, 6, 84, CylinderShade(x + 29.0f, 6.0f, metal));
    kit.Stroke(x + 32.0f, y + 32.0f, x + 46.0f, y + 22.0f, 3.0f, Flat(Scale(metal, 0.9f)));
    kit.Stroke(x + 32.0f, y + 32.0f, x + 18.0f, y + 22.0f, 3.0f, Flat(Scale(metal, 0.9f)));
    // The two housings sit at x+12 and x+40, so the globes centre at x+18 and x+46, exactly where
    // the two arms end.
    for (float lx : {12.0f, 40.0f}) {
        kit.RoundBox(x + lx, y + 12.0f, 12.0f, 8.0f, 2.0f, Flat(Scale(metal, 1.2f)));
        kit.Ellipse(x + lx + 6.0f, y + 22.0f, 5.0f, 4.0f, RadialGradient(x + lx + 6.0f, y + 21.0f, 5.0f, Rgb(0xFFFFFF),
                                                                        Rgb(t.windowLit)));
    }
    // The base outline is drawn last, so it lies over the pole's foot.
    kit.RoundBoxOutline(x + 22.0f, y + 112.0f, 20.0f, 16.0f, 3.0f, 1.2f, Flat(outline));
}

void Cactus(CArtKit& kit, const STAGETHEME& t, float x, float y)
{
    const RGBF green = Rgb(t.foliage), outline = Rgb(t.outline);
    struct ARM {
        float x0, y0, x1, y1, w;
    };
    // Each ARM is one straight stroke: the main stem at x=32, two horizontal elbows at y=86 and
    // y=72, and upright arms at x=14 and x=50.
    const ARM kArms[] = {{32, 128, 32, 26, 16}, {32, 86, 14, 86, 10}, {14, 88, 14, 52, 10},
                         {32, 72, 50, 72, 10}, {50, 74, 50, 40, 10}};
    // This outline pass draws every stroke 3 pixels wider before any fill, so later fills never
    // get covered by an outline.
    for (const ARM& a : kArms)
        kit.Stroke(x + a.x0, y + a.y0, x + a.x1, y + a.y1, a.w + 3.0f, Flat(outline));
    for (const ARM& a : kArms) {
        const bool bUpright = a.x0 == a.x1;
        // This is the left edge of the stroke's span; for the stem (x 32, width 16) it is 24.
        const float left = std::min(a.x0, a.x1) - a.w / 2.0f;
        // Upright stems are round across x, the arms' elbows across y.
        const float mid = y + a.y0;
        // Elbows are shaded across y instead. At the y=86, width-10 elbow, py = y+86.5 gives ny =
        // 0, the brightest, flat-on row. Rows 5 or more pixels away clamp to ±1.
        const PAINT shade = bUpright ? CylinderShade(x + left, a.w, green) : [=](float, float py) {
            const float ny = std::clamp((py - 0.5f - mid) / (a.w / 2.0f), -1.0f, 1.0f);
            return Lit(green, 0.0f, ny, std::sqrt(1.0f - ny * ny));
        };
        // |sin| repeats every w/3 pixels of x, so the 16-wide stem gets a rib about every 5.3
        // pixels. Only upright strokes use the ribs.
        kit.Stroke(x + a.x0, y + a.y0, x + a.x1, y + a.y1, a.w, [&, left](float px, float py) {
            // Ribs along the stem.
            const float rib = std::fabs(std::sin((px - x - left) * 3.14159f / (a.w / 3.0f)));
            return bUpright ? Scale(shade(px, py), 0.8f + 0.2f * rib) : shade(px, py);
        });
    }
    for (int i = 0; i < 18; i++) {
        // The 18 spine dots fall in x+26..x+38 and y+30..y+120. They are placed by hashing the
        // seed and index, so a given seed always yields the same dots.
        const float sx = x + 26.0f + 12.0f * Hash01(t.nSeed + 43, i, 0), sy = y + 30.0f + 90.0f * Hash01(t.nSeed + 43, i, 1);
        kit.Plot((int)sx, (int)sy, Rgb(0xF0E8C0), 1.0f);
    }
    kit.Ellipse(x + 32.0f, y + 24.0f, 4.0f, 3.0f, Flat(Rgb(t.flower)));
}

void SnowPine(CArtKit& kit, const STAGETHEME& t, float x, float y)
{
    const RGBF outline = Rgb(t.outline);
    kit.Fill((int)x + 28, (int)y + 100, 8, 28, CylinderShade(x + 28.0f, 8.0f, Rgb(t.trunk)));
    // Tiers from the bottom up, each lit on the left and carrying snow on its upper edge.
    for (int i = 0; i < 4; i++) {
        // Tier i starts at y+8+20i, is 40 tall and has half-width 12+6i. Tier 0 spans y+8..y+48
        // with half-width 12; tier 3 spans y+68..y+108 with half-width 30, reaching x+2..x+62.
        // Each later, lower tier covers the foot of the one above.
        const float top = y + 8.0f + 20.0f * (float)i, bottom = top + 40.0f, half = 12.0f + 6.0f * (float)i;
        const std::vector<PTF> tier = {{x + 32.0f, top}, {x + 32.0f + half, bottom}, {x + 32.0f - half, bottom}};
        kit.Polygon({{x + 32.0f, top}, {x + 32.0f, bottom}, {x + 32.0f - half, bottom}}, Flat(Rgb(t.foliage)));
        kit.Polygon({{x + 32.0f, top}, {x + 32.0f + half, bottom}, {x + 32.0f, bottom}}, Flat(Rgb(t.foliageDark)));
        // The snow cap is a four-point shape hanging 18 pixels below the tier's tip.
        kit.Polygon({{x + 32.0f, top}, {x + 32.0f + half * 0.45f, top + 18.0f}, {x + 32.0f, top + 14.0f},
                     {x + 32.0f - half * 0.45f, top + 18.0f}},
                    Flat(Rgb(t.capLight)));
        // This is a 3-pixel darker band along the tier's bottom edge.
        kit.Polygon({{x + 32.0f - half, bottom}, {x + 32.0f + half, bottom}, {x + 32.0f + half - 3.0f, bottom - 3.0f},
                     {x + 32.0f - half + 3.0f, bottom - 3.0f}},
                    Flat(Rgb(t.capDark)));
        // The outline traces the whole triangle, so no line marks the split between the lit and
        // dark halves.
        kit.PolygonOutline(tier, 1.2f, Flat(outline));
    }
}

// Screen y grows downward, so the end point subtracts sin. DeadTree calls with depth 4, giving
// 1+2+4+8+16 = 31 strokes. Lengths shrink 26, 17.7, 12.0, 8.2, 5.6, and widths go 6, 3.6, 2.16,
// 1.296, then hold at the 1.2 floor.
void Branch(CArtKit& kit, const STAGETHEME& t, float x, float y, float a, float len, float w, int nDepth, int nId)
{
    const float ex = x + std::cos(a) * len, ey = y - std::sin(a) * len;
    kit.Stroke(x, y, ex, ey, w, Flat(Lit(Rgb(t.trunk), -std::sin(a), 0.0f, 1.0f)));
    if (nDepth == 0)
        return;
    for (int k = 0; k < 2; k++) {
        // Children of id n get ids 2n+1 and 2n+2, so every branch hashes its own spread. That
        // spread is 0.35 plus up to 0.35 more per side.
        const float spread = 0.35f + 0.35f * Hash01(t.nSeed + 45, nId, k);
        Branch(kit, t, ex, ey, a + (k ? spread : -spread), len * 0.68f, std::max(1.2f, w * 0.6f), nDepth - 1,
               nId * 2 + k + 1);
    }
}

void DeadTree(CArtKit& kit, const STAGETHEME& t, float x, float y)
{
    kit.Polygon({{x + 26.0f, y + 128.0f}, {x + 38.0f, y + 128.0f}, {x + 35.0f, y + 80.0f}, {x + 29.0f, y + 80.0f}},
                CylinderShade(x + 26.0f, 12.0f, Rgb(t.trunk)));
    // 1.5708 radians points straight up, starting at y+84, just below the trunk top at y+80.
    Branch(kit, t, x + 32.0f, y + 84.0f, 1.5708f, 26.0f, 6.0f, 4, 1);
    // A hanging lantern gives the dark tree some life.
    kit.Stroke(x + 46.0f, y + 50.0f, x + 46.0f, y + 62.0f, 1.2f, Flat(Rgb(t.outline)));
    kit.RoundBox(x + 42.0f, y + 62.0f, 8.0f, 10.0f, 2.0f, RadialGradient(x + 46.0f, y + 67.0f, 5.0f, Rgb(0xFFE0A0),
                                                                             Rgb(t.accent)));
}

} // namespace

void DrawTree(CArtKit& kit, const STAGETHEME& t, int x, int y)
{
    // The tree is clipped to its 64x128 cell with the top-left at (x, y), so nothing spills into
    // neighbouring cells. A tree value not listed in the switch draws nothing, but the clip is
    // still released.
    kit.Clip(x, y, 64, 128);
    switch (t.tree) {
    case TS_ROUND:
        RoundTree(kit, t, (float)x, (float)y);
        break;
    case TS_LAMP:
        LampPost(kit, t, (float)x, (float)y);
        break;
    case TS_CACTUS:
        Cactus(kit, t, (float)x, (float)y);
        break;
    case TS_PINE:
        SnowPine(kit, t, (float)x, (float)y);
        break;
    case TS_DEAD:
        DeadTree(kit, t, (float)x, (float)y);
        break;
    }
    kit.Unclip();
}

// A stone basin of water standing on the ground, a little jet rising from it; the two frames
// differ in the ripples and the jet.
void DrawWater(CArtKit& kit, const STAGETHEME& t, int x, int y, int nFrame)
{
    const float fx = (float)x, fy = (float)y;
    const RGBF rim = Rgb(t.rim), water = Rgb(t.water), outline = Rgb(t.outline);
    // Everything is drawn inside the 64x64 cell.
    kit.Clip(x, y, 64, 64);
    // The basin fills from y+40 to the cell bottom, 58 wide with a 3-pixel margin on each side.
    kit.RoundBox(fx + 3.0f, fy + 40.0f, 58.0f, 24.0f, 8.0f, VerticalGradient(fy + 40.0f, rim, fy + 64.0f, Scale(rim, 0.6f)));
    kit.RoundBoxOutline(fx + 3.0f, fy + 40.0f, 58.0f, 24.0f, 8.0f, 1.5f, Flat(outline));
    kit.Ellipse(fx + 32.0f, fy + 41.0f, 28.0f, 6.0f, Flat(Scale(rim, 1.15f)));
    kit.Ellipse(fx + 32.0f, fy + 41.5f, 24.0f, 4.0f, [&](float px, float py) {
        // Short bright ripples that move between the frames.
        const float ripple = ValueNoise(px - fx + (float)nFrame * 5.0f, (py - fy) * 4.0f, t.nSeed + 47, 6.0f, 0, 0);
        // The mix runs from about -0.06 at the water's top edge (y+37.5) to 0.94 at its front
        // (y+45.5), darkening toward the viewer.
        return ripple > 0.68f ? Rgb(t.waterLight) : Mix(water, Scale(water, 0.7f), (py - fy - 38.0f) / 8.0f);
    });
    // The jet: a column with a spray that rises and falls between the frames.
    const float top = fy + (nFrame ? 20.0f : 16.0f);
    kit.Stroke(fx + 32.0f, fy + 40.0f, fx + 32.0f, top, 3.0f, VerticalGradient(top, Rgb(0xFFFFFF), fy + 40.0f, Rgb(t.waterLight)));
    for (int i = 0; i < 6; i++) {
        // The six drops sit at angles 0.5 to 2.75 radians (0.2 more in frame 1). Their sines are
        // positive, so all fall below the jet's top. The ellipse is 1.4r wide and 0.5r tall, and
        // odd drops sit 3 pixels lower.
        const float a = 0.5f + 0.45f * (float)i + (float)nFrame * 0.2f;
        const float r = nFrame ? 7.0f : 9.0f;
        kit.Ellipse(fx + 32.0f + std::cos(a) * r * 1.4f, top + 4.0f + std::sin(a) * r * 0.5f + (float)(i & 1) * 3.0f, 1.3f,
                    1.3f, Flat(Rgb(t.waterLight)));
    }
    kit.Unclip();
}

// Tufts in front of the ground: blades from the bottom edge, a flower or a mound of snow.
void DrawGrass(CArtKit& kit, const STAGETHEME& t, int x, int y)
{
    // fy is the cell's bottom edge; blades and stems grow upward from it.
    const float fx = (float)x, fy = (float)y + 64.0f;
    kit.Clip(x, y, 64, 64);
    if (t.bSnow)
        Blob(kit, fx + 30.0f, fy, 22.0f, 9.0f, Rgb(t.cap), Rgb(t.capDark), 1.0f);
    for (int i = 0; i < 14; i++) {
        const float bx = fx + 6.0f + 52.0f * Hash01(t.nSeed + 51, i, 0);
        const float h = 12.0f + 20.0f * Hash01(t.nSeed + 51, i, 1);
        // Each blade's base is spread over 52 pixels from x+6, its height is 12 plus up to 20, and
        // its tip leans up to 7 pixels either way.
        const float lean = (Hash01(t.nSeed + 51, i, 2) - 0.5f) * 14.0f;
        // Odd blades use the grass colour and fade to 60% at the root; even blades use grassTip
        // and fade to 80%.
        const bool bDark = (i & 1) != 0;
        const RGBF base = Rgb(bDark ? t.grass : t.grassTip);
        kit.Polygon({{bx - 2.5f, fy}, {bx + lean, fy - h}, {bx + 2.5f, fy}},
                    VerticalGradient(fy - h, base, fy, Scale(Rgb(t.grass), bDark ? 0.6f : 0.8f)));
    }
    for (int i = 0; i < 2; i++) {
        // The two flowers stand at x+18 (head at fy-18) and x+46 (head at fy-24).
        const float cx = fx + 18.0f + 28.0f * (float)i, cy = fy - 18.0f - 6.0f * (float)i;
        kit.Stroke(cx, fy, cx, cy, 1.5f, Flat(Rgb(t.grass)));
        for (int p = 0; p < 5; p++) {
            // 1.2566 is 2π/5, spacing five petals evenly.
            const float a = (float)p * 1.2566f;
            kit.Ellipse(cx + std::cos(a) * 2.6f, cy + std::sin(a) * 2.6f, 2.0f, 2.0f, Flat(Rgb(t.flower)));
        }
        kit.Ellipse(cx, cy, 1.6f, 1.6f, Flat(Rgb(t.accent)));
    }
    kit.Unclip();
}

// The ground behind the main layer, seen where the main ground has a gap: a bumpy line of shrubs,
// rocks or drifts over a dark bank (or the sea below a pier). Tiles side by side.
void DrawFarGround(CArtKit& kit, const STAGETHEME& t, int x, int y)
{
    const float fx = (float)x, fy = (float)y;
    const bool bSea = t.ground == GS_PLATES;
    // GS_PLATES draws sea, GS_COBBLE and GS_STRATA draw bare ground, and any other style draws
    // shrubs.
    const bool bBare = t.ground == GS_COBBLE || t.ground == GS_STRATA;
    const RGBF top = Rgb(bSea ? t.water : bBare ? t.capDark : t.foliageDark);
    const RGBF bank = Scale(Rgb(bSea ? t.water : t.bodyAlt), 0.55f);
    kit.Clip(x, y, 64, 64);
    kit.Shade(x, y, 64, 64, 4, [&](float px, float py, RGBF* pOut) {
        const float lx = px - fx, ly = py - fy;
        // The sea's surface is flat at 22. Land uses 14 plus ten times noise sampled along x only,
        // so the line depends on the column alone. The 64 passed to Fbm matches the tile width.
        const float surface = bSea ? 22.0f : 14.0f + 10.0f * Fbm(lx, 0.0f, t.nSeed + 61, 16.0f, 2, 64, 0);
        // Pixels above the surface return false and are left unpainted.
        if (ly < surface)
            return false;
        if (bSea) {
            const float ripple = ValueNoise(lx, ly * 4.0f, t.nSeed + 63, 8.0f, 64, 0);
            *pOut = ripple > 0.7f ? Mix(Rgb(t.waterLight), top, (ly - surface) / 42.0f) : Mix(top, bank, (ly - surface) / 40.0f);
            return true;
        }
        const float leaf = ValueNoise(lx, ly, t.nSeed + 62, 4.0f, 64, 0);
        // Below a 1.5-pixel outline line, a 10-pixel speckled band follows, then a 16-pixel fade
        // into the bank; min holds the fade at full bank further down.
        const RGBF c = ly < surface + 10.0f ? Scale(top, 0.8f + 0.4f * leaf) : Mix(top, bank, std::min(1.0f, (ly - surface - 10.0f) / 16.0f));
        *pOut = ly < surface + 1.5f ? Rgb(t.outline) : c;
        return true;
    });
    kit.Unclip();
}

// The big picture on layer B, wider than any plane: an airship or a long cloud.
void DrawBig(CArtKit& kit, const STAGETHEME& t, int w, int h)
{
    const float fw = (float)w, fh = (float)h;
    const RGBF body = Rgb(t.bigBody), trim = Rgb(t.bigTrim), outline = Rgb(t.outline);
    if (t.big == BS_CLOUD) {
        // A long streak of cloud: flat puffs along the width, lit from the sun's side.
        const bool bLitBelow = t.sunY > 250.0f;
        const float kPuffs[][4] = {{44, 36, 40, 12}, {96, 30, 50, 16}, {150, 26, 56, 18}, {206, 30, 50, 16},
                                   {258, 36, 44, 12}, {120, 42, 60, 10}, {200, 42, 60, 10}};
        for (const auto& p : kPuffs) {
            // Puff positions are fixed pixel coordinates, not fractions of w and h; the puff at
            // 150 with radius 56 spans 94..206.
            kit.Ellipse(p[0], p[1], p[2], p[3], [&](float px, float py) {
                // v goes from 0 at py=14 to 1 at py=54.
                const float v = std::clamp((py - 14.0f) / 40.0f, 0.0f, 1.0f);
                const float n = ValueNoise(px, py * 2.0f, t.nSeed + 73, 10.0f, 0, 0);
                return Scale(Mix(trim, body, bLitBelow ? 1.0f - v : v), 0.94f + 0.12f * n);
            });
        }
        return;
    }
    // Airship facing right: tail fins, envelope, panel seams, gondola with lit windows.
    const float cx = fw * 0.5f, cy = fh * 0.42f, rx = fw * 0.44f, ry = fh * 0.36f;
    // The fins sit at the left end, so the ship faces right; the lower fin is darkened to 70%.
    kit.Polygon({{cx - rx + 10.0f, cy}, {cx - rx - 6.0f, cy - ry - 4.0f}, {cx - rx + 40.0f, cy - 6.0f}}, Flat(trim));
    kit.Polygon({{cx - rx + 10.0f, cy}, {cx - rx - 6.0f, cy + ry + 4.0f}, {cx - rx + 40.0f, cy + 6.0f}}, Flat(Scale(trim, 0.7f)));
    kit.Ball(cx, cy, rx, ry, body);
    for (int i = 1; i < 6; i++) {
        const float sx = cx - rx + 2.0f * rx * (float)i / 6.0f;
        // This is the envelope's half-height at the seam's x. For i=3 (the centre) it is ry; for
        // i=1, (sx-cx)/rx is -2/3, giving ry·√(5/9) ≈ 0.75ry. The 1.5-pixel inset keeps seams
        // inside the outline.
        const float half = ry * std::sqrt(1.0f - std::pow((sx - cx) / rx, 2.0f));
        kit.Stroke(sx, cy - half + 1.5f, sx, cy + half - 1.5f, 1.2f, Flat(Scale(body, 0.72f)));
    }
    kit.Stroke(cx - rx * 0.9f, cy + 4.0f, cx + rx * 0.95f, cy + 4.0f, 4.0f, Flat(trim));
    kit.EllipseOutline(cx, cy, rx, ry, 1.5f, Flat(outline));
    // The 68-wide gondola is centred on cx, starts 3 pixels above the envelope's bottom and stops
    // 2 pixels above the image bottom.
    const float gx = cx - 34.0f, gy = cy + ry - 3.0f;
    kit.RoundBox(gx, gy, 68.0f, fh - gy - 2.0f, 5.0f, VerticalGradient(gy, Scale(trim, 1.1f), fh, Scale(trim, 0.6f)));
    // Six windows, each 6 wide and 10 apart, span gx+6 to gx+62.
    for (int i = 0; i < 6; i++)
        kit.RoundBox(gx + 6.0f + 10.0f * (float)i, gy + 4.0f, 6.0f, 5.0f, 1.0f, Flat(Rgb(t.windowLit)));
    kit.RoundBoxOutline(gx, gy, 68.0f, fh - gy - 2.0f, 5.0f, 1.2f, Flat(outline));
}

void DrawGlow(CArtKit& kit, const STAGETHEME& t, int w, int h)
{
    // r is half the shorter side less one, so the falloff reaches zero just inside the nearer
    // edges.
    const float cx = (float)w / 2.0f, cy = (float)h / 2.0f, r = (float)std::min(w, h) / 2.0f - 1.0f;
    const RGBF glow = Rgb(t.glow);
    kit.Fill(0, 0, w, h, [=](float px, float py) {
        // d is 0 at the centre and 1 at radius r and beyond. The colour falls off as (1-d)². The
        // white core blends fully white at d=0 and half white at d=0.1, then vanishes past d=0.2.
        const float d = std::min(1.0f, std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) / r);
        const float f = (1.0f - d) * (1.0f - d);
        return Mix(Scale(glow, f), Rgb(0xFFFFFF), std::max(0.0f, 1.0f - d * 5.0f));
    });
}

void DrawHaze(CArtKit& kit, const STAGETHEME& t, int w, int h)
{
    const float cx = (float)w / 2.0f, cy = (float)h / 2.0f, r = (float)std::min(w, h) / 2.0f - 1.0f;
    const RGBF haze = Rgb(t.haze);
    kit.Fill(0, 0, w, h, [=](float px, float py) {
        // Weighting dy² by 1.6 flattens the haze: it fades out at dy ≈ 0.79r vertically but at r
        // horizontally.
        const float d = std::min(1.0f, std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy) * 1.6f) / r);
        const float n = Fbm(px, py, t.nSeed + 71, 16.0f, 3, 0, 0);
        // Noise varies strength between 0.6 and 1.4 times the falloff, and max keeps the scale
        // from going negative.
        return Scale(haze, std::max(0.0f, (1.0f - d) * (0.6f + 0.8f * n)));
    });
}

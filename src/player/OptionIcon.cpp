/*
 * Draws the active play options as 24-px icons cut from one shared picture. Load fills the static
 * surface once. GetIconPlaces packs the enabled options from the left. DrawIcons blits each placed
 * option's cell at the place found for it, and Draw feeds it the live flags and replay state.
 */
#include "player/OptionIcon.h"

#include "player/HudDraw.h"

int g_bPlayerReplaying = 0;
CDSurface COptionIcon::s_Icons;

namespace {

// Drawn in this order; each option's cell of the picture.
const int kDrawOrder[3] = {OPTION_HALF_DAMAGE, OPTION_DOUBLE_POWER, OPTION_HIGH_JUMP};
// Indexed by draw position, as kDrawOrder is, not by option number: the cell at 24 belongs to
// double power.
const int kCellX[3] = {0, 24, 48};

} // namespace

int COptionIcon::Load(IDirect3DDevice7* lpDevice)
{
    // Releasing first lets a repeated Load replace the picture.
    s_Icons.Release();
    if (!s_Icons.LoadFromIndex(lpDevice, IMGKEY{"CockpitIndex.txt", "Option"}, nullptr, MEM_VIDEO))
        return 0;
    s_Icons.SetColorKeyGreen();
    return 1;
}

void COptionIcon::Release()
{
    s_Icons.Release();
}

void COptionIcon::GetIconPlaces(int x, int bShifted, const int* pnFlags, int pnX[3])
{
    // Worked example: x 47 shifted gives 79; with half damage and high jump on, the places are 79,
    // -1, 103.
    int nAt = x + (bShifted ? SHIFT : 0);
    for (int i = 0; i < 3; i++) {
        pnX[i] = -1;
        // Null flags leave all three places at -1, so nothing is drawn.
        if (pnFlags && pnFlags[kDrawOrder[i]]) {
            pnX[i] = nAt;
            nAt += ICON_SIZE;
        }
    }
}

int COptionIcon::DrawIcons(IDirectDrawSurface7* lpSurface, int x, int y, int bShifted, const int* pnFlags)
{
    int nX[3];
    GetIconPlaces(x, bShifted, pnFlags, nX);
    int bOk = 1;
    for (int i = 0; i < 3; i++) {
        if (nX[i] < 0)
            continue;
        const RECT rcCell = {kCellX[i], 0, kCellX[i] + ICON_SIZE, ICON_SIZE};
        // One failed blit clears bOk, but the remaining icons are still drawn.
        bOk &= BltKeyedCell(lpSurface, s_Icons.GetSurface(), &rcCell, nX[i], y);
    }
    return bOk;
}

int COptionIcon::Draw(IDirectDrawSurface7* lpSurface)
{
    return DrawIcons(lpSurface, DRAW_X, DRAW_Y, g_bPlayerReplaying, g_nOptionFlags);
}

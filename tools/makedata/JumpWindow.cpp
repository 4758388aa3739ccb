#include "JumpWindow.h"

namespace {

const float kCell = 64.0f;
// She stands this far above the ground and finds ground this far below her fall.
const float kStandOff = 5.0f;
const float kProbe = 15.0f;
const int kMaxAirTicks = 200;
// Take-offs are tried this far apart.
const float kStep = 0.25f;

// One jump from fBefore pixels before the edge, tick by tick as the game moves her: gravity first,
// then the road carries her, then she falls or lands. Heights are measured up from the near ground.
bool Clears(float v, float fBefore, int nWidth, int nDrop)
{
    const float fFarEdge = kCell * (float)nWidth, fFarTop = -kCell * (float)nDrop;
    float x = -fBefore, fHeight = kStandOff, fRise = kSampleJump;
    for (int t = 0; t < kMaxAirTicks; t++) {
        fRise -= kSampleGravity;
        x += v;
        const float fFall = -fRise;
        if (fFall < 0.0f) {
            fHeight += fRise;
            continue;
        }
        const bool bOverGround = x < 0.0f || x >= fFarEdge;
        const float fTop = x < 0.0f ? 0.0f : fFarTop;
        // Ground at or below her, no further than her fall and the probe: she lands on it.
        if (bOverGround && fHeight - kStandOff >= fTop && fHeight - fFall - kProbe <= fTop + kStandOff)
            return x >= fFarEdge;
        fHeight -= fFall;
        if (fHeight < fFarTop - kCell)
            return false;
    }
    return false;
}

} // namespace

TAKEOFFWINDOW GapTakeoffWindow(float v, int nWidth, int nDrop)
{
    TAKEOFFWINDOW w;
    bool bFound = false;
    for (float d = 0.0f; d < 8.0f * kCell; d += kStep) {
        if (!Clears(v, d, nWidth, nDrop))
            continue;
        if (!bFound)
            w.fNear = d;
        w.fFar = d;
        bFound = true;
    }
    return w;
}

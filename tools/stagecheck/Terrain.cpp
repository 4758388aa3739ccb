#include "Terrain.h"

#include <algorithm>

namespace {

// The ground probe reaches this far past her fall; her damage box's centre is this far above her
// point.
const float kProbe = 15.0f;
const float kHeartRise = 40.0f;
const float kTolerance = 0.01f;
const float kFallOutY = 640.0f;

} // namespace

void CTerrain::SetCell(int nColumn, int nRow, const CELL& cell)
{
    if (nColumn < 0 || nRow < 0 || nRow >= kTerrainRows)
        return;
    if (nColumn >= Columns())
        m_Cells.resize(nColumn + 1);
    m_Cells[nColumn][nRow] = cell;
}

const CELL& CTerrain::At(int nColumn, int nRow) const
{
    static const CELL kNone;
    if (nColumn < 0 || nColumn >= Columns() || nRow < 0 || nRow >= kTerrainRows)
        return kNone;
    return m_Cells[nColumn][nRow];
}

float CTerrain::SpeedAt(int nColumn) const
{
    return m_Speed.empty() ? 1.0f : m_Speed[std::clamp(nColumn, 0, (int)m_Speed.size() - 1)];
}

void CTerrain::ShootFronts()
{
    for (int nColumn = Columns() - 1; nColumn >= 0; nColumn--) {
        for (int nRow = 0; nRow < kTerrainRows; nRow++) {
            CELL& cell = m_Cells[nColumn][nRow];
            const CELL& stand = At(nColumn - 1, nRow + 1);
            const bool bGroundInFront = stand.eKind != CK_NONE && !stand.bBreakable;
            if (cell.eKind == CK_SOLID && cell.bBreakable && At(nColumn - 1, nRow).eKind != CK_SOLID && bGroundInFront)
                cell = CELL();
        }
    }
}

float CTerrain::TopAt(int nColumn, int nRow, float x) const
{
    const CELL& c = At(nColumn, nRow);
    const float fTop = kTerrainCell * (float)nRow, lx = x - kTerrainCell * (float)nColumn;
    // The slope pieces' left ends: a third of the cell apart, a pixel above the cell's line.
    if (c.eKind == CK_UP)
        return fTop + kTerrainCell * (float)(3 - c.nPiece + 1) / 3.0f - 1.0f - lx / 3.0f;
    if (c.eKind == CK_DOWN)
        return fTop + kTerrainCell * (float)(3 - c.nPiece) / 3.0f - 1.0f + lx / 3.0f;
    return fTop;
}

float CTerrain::BottomOf(int nColumn, int nRow) const
{
    const CELL& c = At(nColumn, nRow);
    const float fTop = kTerrainCell * (float)nRow;
    if (c.eKind == CK_SOLID)
        return fTop + c.fHeight;
    return fTop + kTerrainCell + 1.0f;
}

bool CTerrain::BlocksSide(int nColumn, int nRow, float y) const
{
    const CELL& c = At(nColumn, nRow);
    if (c.eKind == CK_SOLID)
        return y > kTerrainCell * (float)nRow + kTolerance && y < BottomOf(nColumn, nRow) - kTolerance;
    // A slope met well below its line from the side stops her as a wall would.
    if (c.eKind == CK_UP || c.eKind == CK_DOWN)
        return y > TopAt(nColumn, nRow, kTerrainCell * (float)nColumn) + 8.0f && y < BottomOf(nColumn, nRow);
    return false;
}

bool CTerrain::IsWallAt(int nColumn, float y) const
{
    for (int nRow = 0; nRow < kTerrainRows; nRow++) {
        if (BlocksSide(nColumn, nRow, y))
            return true;
    }
    return false;
}

bool CTerrain::FloorAt(int nColumn, float x, float y, float* pfTop) const
{
    for (int nRow = 0; nRow < kTerrainRows; nRow++) {
        if (At(nColumn, nRow).eKind == CK_NONE)
            continue;
        const float fTop = TopAt(nColumn, nRow, x);
        if (fTop >= y - kTolerance) {
            *pfTop = fTop;
            return true;
        }
    }
    return false;
}

float CTerrain::SurfaceOf(int nColumn) const
{
    float fTop = 0.0f;
    return FloorAt(nColumn, kTerrainCell * (float)nColumn, 0.0f, &fTop) ? fTop : -1.0f;
}

bool CTerrain::IsHazardAt(float x, float y) const
{
    const int nColumn = ColumnOf(x), nRow = (int)std::floor(y / kTerrainCell);
    return At(nColumn, nRow).bHazard;
}

void CTerrain::MoveAcross(BODY& b, float v, TICKRESULT* pResult) const
{
    // The move looks its own length and five pixels further for a side to stop at.
    const float fReach = b.x + v + kStandOff + v;
    for (int nColumn = ColumnOf(b.x) + 1; (float)nColumn * kTerrainCell <= fReach; nColumn++) {
        if (!IsWallAt(nColumn, b.y))
            continue;
        // She stops short of the side, even when that is a little further than her move.
        const float fWas = b.x;
        b.x = (float)nColumn * kTerrainCell - kStandOff;
        pResult->bPinned = b.x < fWas + v - kTolerance;
        return;
    }
    b.x += v;
}

void CTerrain::MoveUpOrDown(BODY& b, TICKRESULT* pResult) const
{
    const float dy = -b.fRise;
    const int nColumn = ColumnOf(b.x);
    if (dy >= 0.0f) {
        float fTop = 0.0f;
        if (FloorAt(nColumn, b.x, b.y + kTolerance, &fTop) && fTop <= b.y + dy + kProbe) {
            b.y = fTop - kStandOff;
            b.fRise = 0.0f;
            b.bAir = false;
            return;
        }
        b.y += dy;
        b.bAir = true;
        pResult->bOut = b.y > kFallOutY;
        return;
    }
    // Rising: the lowest bottom above her within the probe stops her; platforms let her through.
    float fCeiling = -1e9f;
    for (int nRow = 0; nRow < kTerrainRows; nRow++) {
        const CELLKIND eKind = At(nColumn, nRow).eKind;
        if (eKind == CK_NONE || eKind == CK_RIDEON)
            continue;
        const float fBottom = BottomOf(nColumn, nRow);
        if (fBottom < b.y - kTolerance && fBottom >= b.y + dy - kProbe)
            fCeiling = std::max(fCeiling, fBottom);
    }
    b.bAir = true;
    if (fCeiling > -1e9f) {
        b.y = fCeiling + kStandOff;
        b.fRise = 0.0f;
        pResult->bBumped = true;
        return;
    }
    b.y += dy;
}

TICKRESULT CTerrain::Tick(BODY& b, float v, bool bJump) const
{
    TICKRESULT r;
    if (bJump && !b.bAir) {
        b.fRise = m_Jump.fJump;
        b.bAir = true;
    }
    b.fRise -= m_Jump.fGravity;
    // The road carries her by v before she moves: carried past the left edge, she moves freely
    // and the ground lets her through.
    r.bPushedOff = b.fScreenX - v < 0.0f;
    const float fWas = b.x;
    MoveAcross(b, v, &r);
    b.fScreenX += b.x - fWas - v;
    MoveUpOrDown(b, &r);
    r.bHurt = IsHazardAt(b.x, b.y - kHeartRise);
    return r;
}

TICKRESULT CTerrain::Ride(BODY& b, bool bJump) const
{
    return Tick(b, SpeedAt(ColumnOf(b.x)), bJump);
}

int CTerrain::SinkTicks(BODY b) const
{
    int nTicks = 0;
    for (b.fRise = 0.0f; b.y <= kFallOutY && nTicks < 1000; nTicks++) {
        b.fRise -= m_Jump.fGravity;
        b.y -= b.fRise;
    }
    return nTicks;
}

float RidingScreenX(float x, float v)
{
    if (v <= 0.0f)
        return kRideScreenX;
    float fBehind = std::fmod(kRideScreenX - x, v);
    if (fBehind < 0.0f)
        fBehind += v;
    return kRideScreenX - fBehind;
}

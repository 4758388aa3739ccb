/*
 * Two turret enemies, kinds M and N, run on a shared station base. Enter places the unit just off
 * one screen edge on its label's row. StepStation then flies it in until it crosses the fire line,
 * holds it for its stay time, turns it back, and removes it once it is off screen or destroyed.
 * Each kind's Update fires only while StepStation returns 1, which happens only during the stay. M
 * fires timed volleys of missiles and N fires bursts of bullet fans. Spawn must reset the kind's
 * counters and stop leftover shots before Enter runs.
 */
#include "enemy/EnemyM.h"

#include "engine/motion/AppTimer.h"
#include "enemy/EnemyLabel.h"

namespace {

// Horizontal speed in pixels per Fly call while entering; Enter holds the vertical record at 0, so
// the unit keeps its row.
const float kEntrySpeed = 2.0f;
// These timings are in milliseconds and are compared against differences of Now(). The stay lasts
// 4000 ms. Volleys are 1000 ms apart. Bursts are 800 ms apart and their shots 50 ms apart. N holds
// its first burst until 1000 ms after arriving.
const DWORD kStayMs = 4000;
const DWORD kVolleyMs = 1000;
const DWORD kBurstMs = 800;
const DWORD kBurstShotMs = 50;
const DWORD kFirstBurstMs = 1000;

// Per missile of a volley: its horizontal and vertical records. They fly backwards fanning out,
// then turn and speed forwards.
const ACCINFO kMissileXLeft = {5.0f, 5.0f, -0.3f, -100.0f, 5.0f, 0, 1, 0, 0};
// Mirror of kMissileXLeft, with each value negated and the two bounds swapped, for units that face
// right.
const ACCINFO kMissileXRight = {-5.0f, -5.0f, 0.3f, -5.0f, 100.0f, 0, 1, 0, 0};
// Entry i drives the i-th missile of every volley, so each volley spreads the same way: two
// missiles go one way at different strengths and two go the other way.
const ACCINFO kMissileY[CEnemyPartM::PER_VOLLEY] = {
    {5.5f, 5.5f, -0.2f, 0.0f, 5.5f, 0, 1, 0, 0},
    {2.2f, 2.2f, -0.1f, 0.0f, 2.2f, 0, 1, 0, 0},
    {-5.5f, -5.5f, 0.2f, -5.5f, 0.0f, 0, 1, 0, 0},
    {-2.2f, -2.2f, 0.1f, -2.2f, 0.0f, 0, 1, 0, 0},
};

// Each N shot fires PER_SHOT bullets at these angles. Each left angle is the right angle mirrored,
// as pi minus the angle taken modulo a full turn: pi - 0.785398 = 2.356194.
const float kFanLeft[CEnemyPartN::PER_SHOT] = {2.356194f, 2.879793f, -2.879793f, -2.356194f};
const float kFanRight[CEnemyPartN::PER_SHOT] = {0.785398f, 0.261799f, -0.261799f, -0.785398f};

} // namespace

// ---- What the stations share ----------------------------------------------------------------------

CEnemyStation::CEnemyStation(int nVariant, int nFamily, const char* pszBitmap, const char* pszKey)
    : CEnemy(nVariant), m_pszBitmap(pszBitmap), m_pszKey(pszKey)
{
    m_nFamily = nFamily;
}

// Release() first drops images from any earlier load. A station uses only image slot 0, which
// Enter reads through m_nWidths[0], m_nHeights[0] and m_Params[0].
int CEnemyStation::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    Release();
    const ENEMYSLOT slot = {m_pszBitmap, m_pszKey};
    return LoadSlot(lpDevice, pszFolder, 0, slot);
}

CEnemyPartStation* CEnemyStation::GetUnit(CEnemyLabel* pLabel)
{
    // Each label holds one station part (see CreateParts), and it is part 0. Callers must handle a
    // null result, which happens before the parts exist.
    return static_cast<CEnemyPartStation*>(GetPart(pLabel, 0));
}

int CEnemyStation::Draw(IDirectDrawSurface7* lpTarget, CEnemyLabel* pLabel, float)
{
    CEnemyPartStation* pPart = GetUnit(pLabel);
    // Returning 0 tells the caller nothing was drawn: the label has finished, or there is no part
    // or no target.
    if (pLabel->m_bFinished || !pPart || !lpTarget)
        return 0;
    DrawPart(lpTarget, pPart);
    return 1;
}

// Example: a unit 128 wide on row 2 starts at y = 128. Entering rightward it starts at x = -64;
// otherwise it starts at x = 704, half its width past the 640 edge. Clearing m_bFinished lets
// Update and Draw run on the label again.
void CEnemyStation::Enter(CEnemyLabel* pLabel, CEnemyPartStation& part)
{
    int nRow = 0;
    pLabel->GetCell(nullptr, &nRow);
    const int w = m_nWidths[0];
    part.m_X.SetConstant(kEntrySpeed);
    part.m_Y.SetConstant(0.0f);
    if (IsRightward()) {
        part.m_vPos.x = -(float)(w / 2);
        part.SetFacing(0);
    } else {
        part.m_vPos.x = (float)(w / 2 + 640);
        part.SetFacing(1);
    }
    part.m_vPos.y = (float)(nRow * 64);
    part.m_vPos.z = 0.0f;
    part.m_nState = CEnemyPartStation::STATE_ENTER;
    part.Begin(0, m_Params[0], w, m_nHeights[0], 1);
    pLabel->m_bFinished = 0;
}

BOOL CEnemyStation::Fly(CEnemyPartStation& part)
{
    D3DVECTOR& p = part.m_vPos;
    const BOOL bRight = IsRightward();
    // The records hold magnitudes, and the direction sign is applied here, so one setting serves
    // both directions. The position moves by the current value before Step changes that value.
    p.x += bRight ? part.m_X.fValue : -part.m_X.fValue;
    p.y += IsUpward() ? part.m_Y.fValue : -part.m_Y.fValue;
    part.m_X.Step();
    part.m_Y.Step();
    // True only for an entering unit, and only once it is past the fire line on the far side of
    // its travel. A leaving unit never returns true, so it cannot fall back into the stay state.
    return part.m_nState == CEnemyPartStation::STATE_ENTER &&
           ((!bRight && p.x < ENEMY_FIRE_LINE_LEFT) || (bRight && p.x > ENEMY_FIRE_LINE_RIGHT));
}

void CEnemyStation::StartLeaving(CEnemyPartStation& part)
{
    part.m_nState = CEnemyPartStation::STATE_LEAVE;
    // m_X goes more negative by 0.6 a step, down to -100. Because Fly applies the direction sign
    // to it, the unit speeds back toward the edge it came in from. m_Y grows by 0.6 a step, up to
    // 1000, and its sign comes from IsUpward.
    part.m_X.Set(0.0f, -0.6f, -100.0f, 0.0f, 1);
    part.m_Y.Set(0.0f, 0.6f, 0.0f, 1000.0f, 1);
}

// A destroyed station goes at once in any state: left to the leaving state alone, its wreck
// would go on firing while it stays.
BOOL CEnemyStation::RemoveIfGone(CEnemyLabel* pLabel, CEnemyPartStation& part)
{
    const float x = part.m_vPos.x, w = (float)part.m_nWidth;
    // The off-screen test applies only while leaving. For a unit 128 wide, it is out past x = 768
    // or below x = -256.
    const BOOL bOut = part.m_nState == CEnemyPartStation::STATE_LEAVE && (x > 640.0f + w || x < -2.0f * w);
    if (!bOut && part.m_nLife > 0)
        return 0;
    part.Remove();
    Stop(pLabel);
    return 1;
}

// The order matters. Flash and view offset update first, then removal is checked, then movement.
// On arrival, the stay start and the kind's fire clock get the same Now(), so the first shot is
// timed from arrival.
BOOL CEnemyStation::StepStation(CEnemyLabel* pLabel, CEnemyPartStation& part, DWORD* pdwFireClock)
{
    part.UpdateFlash();
    part.SetViewOffset(pLabel->GetOffsetY());
    if (RemoveIfGone(pLabel, part))
        return 0;
    if (part.m_nState != CEnemyPartStation::STATE_STAY) {
        if (Fly(part)) {
            part.m_nState = CEnemyPartStation::STATE_STAY;
            part.m_dwStateTime = Now();
            *pdwFireClock = part.m_dwStateTime;
        }
        return 0;
    }
    // The unsigned DWORD difference stays correct across a wrap of the timer. The stay ends once
    // more than m_dwStayMs (4000) has passed.
    if (Now() - part.m_dwStateTime > part.m_dwStayMs) {
        StartLeaving(part);
        return 0;
    }
    return 1;
}

// ---- Kind M ---------------------------------------------------------------------------------------

CEnemyM::CEnemyM(int nVariant) : CEnemyStation(nVariant, ENEMY_FAMILY_M, "EnemyM1.bmp", "ENEMY_M1-4") {}

int CEnemyM::CreateParts(int, CEnemyLabel* pLabel)
{
    // One part per label; GetUnit relies on this.
    return pLabel->MakeParts<CEnemyPartM>(ENEMY_FAMILY_M, 1);
}

int CEnemyM::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char*)
{
    // Returns 0 while the label has no part yet. Otherwise it loads the part's effects and each
    // missile's device resources.
    auto* pPart = static_cast<CEnemyPartM*>(GetUnit(pLabel));
    if (!pPart)
        return 0;
    pPart->LoadEffects(lpDevice);
    for (CEBMissile& missile : pPart->m_Missiles)
        missile.Load(lpDevice);
    return 1;
}

void CEnemyM::Spawn(CEnemyLabel* pLabel)
{
    auto* pPart = static_cast<CEnemyPartM*>(GetUnit(pLabel));
    if (!pPart)
        return;
    pPart->m_dwStayMs = kStayMs;
    pPart->m_dwVolleyMs = kVolleyMs;
    // A count of zero restarts missile slot use from the first slot. Stopping every missile clears
    // any still flying from an earlier spawn.
    pPart->m_nVolleys = 0;
    for (CEBMissile& missile : pPart->m_Missiles)
        missile.Stop();
    Enter(pLabel, *pPart);
}

// The volley's four missiles go from the unit, y up as enemy shots keep it.
void CEnemyM::FireVolley(CEnemyPartM& part)
{
    const BOOL bRight = IsRightward();
    for (int i = 0; i < CEnemyPartM::PER_VOLLEY; i++) {
        // Volley v uses slots v*PER_VOLLEY onward; with four missiles a volley, the second volley
        // takes slots 4 to 7. Update fires only while m_nVolleys < VOLLEYS, which keeps the index
        // below VOLLEYS*PER_VOLLEY.
        CEBMissile& missile = part.m_Missiles[part.m_nVolleys * CEnemyPartM::PER_VOLLEY + i];
        missile.SetAccInfo(bRight ? kMissileXRight : kMissileXLeft, kMissileY[i]);
        // Only rightward units set facing -1; leftward missiles keep the facing they already have.
        if (bRight)
            missile.m_nFacing = -1;
        // For a unit at y = 128, the missile starts at y = -112.
        missile.SetPosition(D3DVECTOR{{part.m_vPos.x}, {16.0f - part.m_vPos.y}, {0.0f}});
        missile.Fire();
    }
    part.m_nVolleys++;
}

void CEnemyM::Update(CEnemyLabel* pLabel)
{
    auto* pPart = static_cast<CEnemyPartM*>(GetUnit(pLabel));
    if (pLabel->m_bFinished || !pPart || !StepStation(pLabel, *pPart, &pPart->m_dwLastVolley))
        return;
    CEnemyPartM& part = *pPart;
    // The clock is restamped even after the last volley, so timing continues but nothing more is
    // fired. Because StepStation stamps the clock on arrival, the first volley comes just over
    // 1000 ms after the stay begins.
    if (Now() - part.m_dwLastVolley > part.m_dwVolleyMs) {
        if (part.m_nVolleys < CEnemyPartM::VOLLEYS)
            FireVolley(part);
        part.m_dwLastVolley = Now();
    }
}

// ---- Kind N ---------------------------------------------------------------------------------------

CEnemyN::CEnemyN(int nVariant) : CEnemyStation(nVariant, ENEMY_FAMILY_N, "EnemyN1.bmp", "ENEMY_N1-4") {}

int CEnemyN::CreateParts(int, CEnemyLabel* pLabel)
{
    return pLabel->MakeParts<CEnemyPartN>(ENEMY_FAMILY_N, 1);
}

int CEnemyN::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char*)
{
    auto* pPart = static_cast<CEnemyPartN*>(GetUnit(pLabel));
    if (!pPart)
        return 0;
    pPart->LoadEffects(lpDevice);
    for (CEBBigBullet& bullet : pPart->m_Bullets)
        bullet.Load(lpDevice);
    return 1;
}

const float* CEnemyN::GetAngles() const
{
    return IsRightward() ? kFanRight : kFanLeft;
}

void CEnemyN::Spawn(CEnemyLabel* pLabel)
{
    auto* pPart = static_cast<CEnemyPartN*>(GetUnit(pLabel));
    if (!pPart)
        return;
    pPart->m_dwStayMs = kStayMs;
    pPart->m_dwBurstMs = kBurstMs;
    pPart->m_dwShotMs = kBurstShotMs;
    pPart->m_nBurst = 0;
    pPart->m_nShots = 0;
    pPart->m_bBurst = 0;
    for (CEBBigBullet& bullet : pPart->m_Bullets)
        bullet.Stop();
    Enter(pLabel, *pPart);
}

// Between bursts it waits more than m_dwBurstMs since the last burst. A burst then fires SHOTS
// shots, each more than m_dwShotMs after the one before, and each shot releases PER_SHOT bullets.
// After BURSTS bursts, shots are still counted, but no bullets leave.
void CEnemyN::UpdateBursts(CEnemyLabel* pLabel, CEnemyPartN& part)
{
    if (!part.m_bBurst && Now() - part.m_dwLastBurst > part.m_dwBurstMs) {
        part.m_bBurst = 1;
        part.m_dwBurstStart = Now();
        part.m_nShots = 0;
    }
    // Nothing more happens this update outside a burst, once a burst's shots are spent, or while
    // the gap to the next shot has not yet passed.
    if (!part.m_bBurst || part.m_nShots >= CEnemyPartN::SHOTS || Now() - part.m_dwBurstStart <= part.m_dwShotMs)
        return;
    if (part.m_nBurst < CEnemyPartN::BURSTS) {
        const float* pAngles = GetAngles();
        // Burst b, shot s owns the run of PER_SHOT bullets starting at (b*SHOTS + s)*PER_SHOT, so
        // no two shots share a bullet.
        const int nFirst = (part.m_nBurst * CEnemyPartN::SHOTS + part.m_nShots) * CEnemyPartN::PER_SHOT;
        for (int i = 0; i < CEnemyPartN::PER_SHOT; i++) {
            CEBBigBullet& bullet = part.m_Bullets[nFirst + i];
            bullet.SetAngle(pAngles[i]);
            // A bullet still flying is skipped, not restarted.
            if (!bullet.m_bIdle)
                continue;
            bullet.SetPosition(D3DVECTOR{{part.m_vPos.x}, {16.0f - part.m_vPos.y}, {0.0f}});
            bullet.SetPlayerScroll((int)pLabel->GetPlayerScroll());
            bullet.Fire();
        }
    }
    // Every shot counts, even one fired after the bursts ran out, so the burst still ends and its
    // clock is stamped.
    part.m_nShots++;
    part.m_dwBurstStart = Now();
    if (part.m_nShots >= CEnemyPartN::SHOTS) {
        part.m_nBurst++;
        part.m_bBurst = 0;
        part.m_dwLastBurst = Now();
    }
}

void CEnemyN::Update(CEnemyLabel* pLabel)
{
    auto* pPart = static_cast<CEnemyPartN*>(GetUnit(pLabel));
    if (pLabel->m_bFinished || !pPart || !StepStation(pLabel, *pPart, &pPart->m_dwLastBurst))
        return;
    CEnemyPartN& part = *pPart;
    // The burst clock also starts at arrival, so with an 800 ms burst gap the first burst comes
    // just over 1000 ms into the stay.
    if (Now() - part.m_dwStateTime > kFirstBurstMs)
        UpdateBursts(pLabel, part);
}

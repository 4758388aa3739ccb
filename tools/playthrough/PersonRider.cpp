#include "PersonRider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "enemy/EnemyBoss.h"
#include "scene/Game.h"
#include "stage/CrushableSet.h"
#include "stage/Neighbours.h"
#include "stage/Object.h"
#include "stage/ObjectLabel.h"
#include "stage/Stage.h"

namespace {

const float kScreenRight = 640.0f, kScreenBottom = 480.0f;
// Where a person keeps on the road: somewhere in the left half, her own place per seed.
const float kKeepFrom = 120.0f, kKeepSpan = 180.0f, kKeepSlack = 10.0f;
// At the boss she stays in the left half.
const float kFightRight = 300.0f;
// In the air, before the boss, she keeps about this high.
const float kFlightY = 220.0f, kFlightSlack = 40.0f;
// A thing that moved this far in a tick is another one in the same slot.
const float kSameThing = 48.0f;
// The terrain as the player's point meets it: she stands this far off sides and tops, rides up
// steps this high, and finds ground this far under her wheels.
const float kStandOff = 5.0f, kStepUp = 24.0f, kGroundReach = 15.0f;
// Her damage box reaches this far above her point.
const float kHurtRise = 60.0f;
// How far ahead she thinks a ride through, in ticks, and a jump's flight at most.
const int kLookTicks = 150, kFlightTicks = 120;
// She aims at an enemy up to this far ahead, and turns the gun once it is this far off level.
const float kAimReach = 600.0f, kAimTurn = 0.45f;
// Her gun's level line above her point; crates this near in it take her fire first.
const float kMuzzleRise = 50.0f, kCrateReach = 320.0f;
// Once the cockpit shows the charge, she presses C for a pass now and then.
const int kSubPress = 4;

bool IsGone(CObjectLabel* pLabel, HITQUAD* pQuad)
{
    if (pLabel->IsFinished())
        return true;
    pLabel->GetQuad(pQuad);
    return pQuad->v[1].x - pQuad->v[0].x < 1.0f;
}

bool IsLandable(DWORD dwAttr)
{
    return !(dwAttr & OBJATTR_NOTOUCH);
}

// What stops her going on: not a slope, which she glides up, nor a platform or a lift, which she
// only lands on.
bool IsWall(DWORD dwAttr)
{
    return !(dwAttr & (OBJATTR_NOTOUCH | OBJATTR_RIDEON | OBJATTR_SLOPE | OBJATTR_MOVEUP | OBJATTR_MOVEDOWN));
}

float SurfaceAt(CObjectLabel* pLabel, float fTop, DWORD dwAttr, float x)
{
    return (dwAttr & OBJATTR_SLOPE) ? pLabel->TopYAtX(x) : fTop;
}

} // namespace

CPersonRider::CPersonRider(uint32_t nSeed) : m_nRandom(nSeed * 2654435761u + 12345u)
{
    m_fKeepX = kKeepFrom + (float)Random((int)kKeepSpan + 1);
    m_Seen.reserve(512);
    m_SeenBefore.reserve(512);
    m_Blocks.reserve(256);
    for (std::vector<D3DVECTOR>& parts : m_Parts)
        parts.reserve(64);
}

int CPersonRider::Random(int n)
{
    m_nRandom = m_nRandom * 1103515245u + 12345u;
    return n > 0 ? (int)((m_nRandom >> 16) % (uint32_t)n) : 0;
}

int CPersonRider::FirstSeen(const void* pThing, float x, float y) const
{
    const auto it = std::lower_bound(m_SeenBefore.begin(), m_SeenBefore.end(), pThing,
                                     [](const SIGHTING& s, const void* p) { return s.pThing < p; });
    if (it != m_SeenBefore.end() && it->pThing == pThing && std::fabs(it->x - x) < kSameThing &&
        std::fabs(it->y - y) < kSameThing)
        return it->nFirst;
    return m_nTick;
}

void CPersonRider::Look(CGame& game)
{
    m_nTick++;
    CStage& stage = game.GetStage();
    // The view in the terrain's own coordinates, which the camera moves up and down.
    const float fOffset = stage.GetOffsetY(STAGE_MAIN_LAYER);
    const float fViewTop = -fOffset;
    m_fViewBottom = kScreenBottom - fOffset;
    m_fSpeed = std::fabs(stage.GetStep(STAGE_MAIN_LAYER));
    // What has been in view a reaction time: all left of where the screen's edge was then.
    m_fKnownRight = kScreenRight - m_fSpeed * (float)REACTION_TICKS;

    m_Seen.clear();
    for (CObjectLabel* pLabel : stage.GetLayerList(STAGE_MAIN_LAYER)) {
        HITQUAD q;
        if (IsGone(pLabel, &q))
            continue;
        if (q.v[0].x >= kScreenRight || q.v[2].x <= 0.0f || q.v[2].y <= fViewTop || q.v[0].y >= m_fViewBottom)
            continue;
        m_Seen.push_back({pLabel, q.v[0].x, q.v[0].y, 0});
    }
    const size_t nLabels = m_Seen.size();
    std::vector<D3DVECTOR>& parts = m_Parts[m_nTick % (REACTION_TICKS + 1)];
    parts.clear();
    for (int i = 0; i < CRUSHABLE_MAX; i++) {
        CCrushable* pObj = CCrushableSet::GetAt(CRUSH_ENEMY_PART, i);
        IEnemyPart* pPart = pObj ? pObj->GetEnemyPart() : nullptr;
        if (!pPart || pPart->IsDead())
            continue;
        D3DVECTOR p = {};
        pPart->GetPos(&p);
        if (p.x < 0.0f || p.x >= kScreenRight || p.y < fViewTop || p.y >= m_fViewBottom)
            continue;
        parts.push_back(p);
    }
    std::sort(m_Seen.begin(), m_Seen.end(), [](const SIGHTING& a, const SIGHTING& b) { return a.pThing < b.pThing; });
    m_Blocks.clear();
    m_bNewlyKnown = false;
    for (size_t i = 0; i < nLabels; i++) {
        SIGHTING& s = m_Seen[i];
        s.nFirst = FirstSeen(s.pThing, s.x, s.y);
        if (s.nFirst > m_nTick - REACTION_TICKS)
            continue;
        m_bNewlyKnown = m_bNewlyKnown || s.nFirst == m_nTick - REACTION_TICKS;
        auto* pLabel = static_cast<CObjectLabel*>(const_cast<void*>(s.pThing));
        HITQUAD q;
        pLabel->GetQuad(&q);
        // Nothing right of the screen's edge.
        m_Blocks.push_back({pLabel, q.v[0].x, q.v[0].y, std::min(q.v[2].x, kScreenRight), q.v[2].y,
                            pLabel->GetAttribute()});
    }
    std::swap(m_Seen, m_SeenBefore);

    SEENPOS& boss = m_Boss[m_nTick % (REACTION_TICKS + 1)];
    boss = SEENPOS();
    CEnemyPartBoss* pBody = CStageRider::FindBoss(game);
    if (pBody && !pBody->m_bDead && pBody->m_vPos.x - 0.5f * (float)pBody->m_nWidth < kScreenRight) {
        boss.bValid = true;
        boss.v = pBody->m_vPos;
        boss.nHeight = pBody->m_nHeight;
    }
}

RIDERKEYS CPersonRider::Steer(CGame& game)
{
    Look(game);
    CPlayer& player = game.GetPlayer();
    if (player.GetJumpSpeed() != m_fArcJump || player.GetGravity() != m_fArcGravity) {
        m_fArcJump = player.GetJumpSpeed();
        m_fArcGravity = player.GetGravity();
        CStageRider::JumpArc(m_fArcJump, m_fArcGravity, m_fArc, (int)std::size(m_fArc));
        CStageRider::JumpArc(0.0f, m_fArcGravity, m_fFall, (int)std::size(m_fFall));
    }
    RIDERKEYS keys;
    keys.bShot = true;
    D3DVECTOR v = {};
    player.GetPosition(&v);
    // What she acts on is what she saw a reaction time ago.
    const SEENPOS& boss = m_Boss[(m_nTick + 1) % (REACTION_TICKS + 1)];
    if (m_nTick >= REACTION_TICKS && boss.bValid)
        Fight(game, v, boss, &keys);
    else
        Ride(game, v, &keys);
    Jump(game, v, &keys);
    FireSubWeapon(game, &keys);
    m_bJumpHeld = keys.bJump;
    m_bLeftHeld = keys.bLeft;
    return keys;
}

void CPersonRider::Ride(CGame& game, const D3DVECTOR& v, RIDERKEYS* pKeys)
{
    const DWORD dwState = game.GetPlayer().GetState();
    if (dwState & PLAYER_STATE_AERIAL_FREE) {
        CStageRider::MoveTowards(v.x, m_fKeepX, pKeys);
        pKeys->bUp = v.y > kFlightY + kFlightSlack;
        pKeys->bDown = v.y < kFlightY - kFlightSlack;
        return;
    }
    AimAtEnemies(v, pKeys);
    if (std::fabs(v.x - m_fKeepX) > kKeepSlack)
        CStageRider::MoveTowards(v.x, m_fKeepX, pKeys);
}

void CPersonRider::Fight(CGame& game, const D3DVECTOR& v, const SEENPOS& boss, RIDERKEYS* pKeys)
{
    const DWORD dwState = game.GetPlayer().GetState();
    if (dwState & PLAYER_STATE_AERIAL_FREE)
        CStageRider::FightInFlight(boss.v, v, kFightRight, pKeys);
    else if (!(dwState & PLAYER_STATE_AERIAL))
        CStageRider::FightOnGround(boss.v, boss.nHeight, v, kFightRight, pKeys);
}

void CPersonRider::AimAtEnemies(const D3DVECTOR& v, RIDERKEYS* pKeys) const
{
    if (m_nTick < REACTION_TICKS || IsCrateInLine(v))
        return;
    const std::vector<D3DVECTOR>& parts = m_Parts[(m_nTick + 1) % (REACTION_TICKS + 1)];
    const float fMuzzleY = v.y - kMuzzleRise;
    float fNearest = kAimReach;
    const D3DVECTOR* pTarget = nullptr;
    for (const D3DVECTOR& p : parts) {
        const float dx = p.x - v.x;
        if (dx > 0.0f && dx < fNearest) {
            fNearest = dx;
            pTarget = &p;
        }
    }
    if (!pTarget)
        return;
    const float fAngle = std::atan2(fMuzzleY - pTarget->y, pTarget->x - v.x);
    pKeys->bUp = fAngle > kAimTurn;
    pKeys->bDown = fAngle < -kAimTurn;
}

bool CPersonRider::IsCrateInLine(const D3DVECTOR& v) const
{
    const float fLine = v.y - kMuzzleRise;
    for (const BLOCK& b : m_Blocks) {
        if ((b.dwAttr & OBJATTR_CRUSH) && b.l > v.x && b.l < v.x + kCrateReach && b.t <= fLine && b.b >= fLine)
            return true;
    }
    return false;
}

void CPersonRider::FireSubWeapon(CGame& game, RIDERKEYS* pKeys)
{
    if (!game.GetPlayer().GetCockpit().IsCharged()) {
        m_nChargedSince = -1;
        return;
    }
    if (m_nChargedSince < 0)
        m_nChargedSince = m_nTick;
    const int nShown = m_nTick - m_nChargedSince - REACTION_TICKS;
    pKeys->bSub = nShown >= 0 && nShown % (2 * kSubPress) < kSubPress;
}

void CPersonRider::Jump(CGame& game, const D3DVECTOR& v, RIDERKEYS* pKeys)
{
    CPlayer& player = game.GetPlayer();
    const DWORD dwState = player.GetState();
    const bool bOnGround = !(dwState & PLAYER_STATE_JUMP);
    // Carried back while she does not steer back: something holds her, from the moment she hit it.
    const bool bCarried = !(dwState & PLAYER_STATE_AERIAL) && !m_bLeftHeld && v.x < m_fLastX - 0.5f;
    m_nPinnedSince = bCarried ? (m_nPinnedSince < 0 ? m_nTick : m_nPinnedSince) : -1;
    m_fLastX = v.x;
    if (dwState & (PLAYER_STATE_ENTERING | PLAYER_STATE_AERIAL | PLAYER_STATE_MISS)) {
        m_nJumpTick = -1;
        m_nPinnedSince = -1;
        m_bJumping = m_bRetry = false;
        return;
    }
    if (m_bJumping || !bOnGround) {
        // X held until the apex. In the air she leaves the bike to its jump, as she planned it;
        // from a wall she holds right until she is down again.
        m_bJumping = m_bJumping && (m_nTick == m_nPressTick + 1 || (!bOnGround && player.GetVerticalSpeed() > 0.0f));
        pKeys->bJump = m_bJumping;
        m_bRetry = m_bRetry && (!bOnGround || m_nTick <= m_nPressTick + 1);
        pKeys->bRight = m_bRetry;
        pKeys->bLeft = false;
        m_nJumpTick = -1;
        return;
    }
    m_bRetry = false;
    if (m_nPinnedSince >= 0) {
        // She sees what holds her, then tries again.
        if (!m_bRetryPlanned) {
            m_bRetryPlanned = true;
            m_bBlind = false;
            m_nJumpTick = m_nPinnedSince + REACTION_TICKS + JUMP_ERROR_TICKS + Random(2 * JUMP_ERROR_TICKS + 1) -
                          JUMP_ERROR_TICKS;
        }
    } else {
        m_bRetryPlanned = false;
        PlanJump(v);
    }
    if (m_nTroubleTick >= 0 || m_bRetryPlanned) {
        // Set for the jump: she does not steer.
        pKeys->bLeft = pKeys->bRight = false;
    }
    if (m_nJumpTick >= 0 && m_nTick >= m_nJumpTick && !m_bJumpHeld) {
        pKeys->bJump = true;
        m_bJumping = true;
        m_bRetry = m_bRetryPlanned;
        if (m_bRetry)
            pKeys->bRight = true;
        m_bRetryPlanned = false;
        m_nPinnedSince = -1;
        m_nPressTick = m_nTick;
        m_nJumpTick = -1;
        m_nTroubleTick = -1;
        m_nJumps++;
        m_nBlindJumps += m_bBlind;
    }
}

void CPersonRider::PlanJump(const D3DVECTOR& v)
{
    const PATH straight = RideOnPaper(v.x, v.y, 0, kLookTicks);
    if (straight.eOutcome == PATH_RIDES_ON || straight.eOutcome == PATH_LANDED) {
        m_nJumpTick = -1;
        m_nTroubleTick = -1;
        return;
    }
    const int nTrouble = m_nTick + straight.nTick;
    const bool bSame = m_nTroubleTick >= 0 && std::abs(nTrouble - m_nTroubleTick) <= 2;
    m_nTroubleTick = nTrouble;
    // The plan holds while she sees nothing new and the road keeps its speed.
    if (!bSame || m_bNewlyKnown || m_fPlanSpeed != m_fSpeed) {
        if (!bSame)
            m_nError = Random(2 * JUMP_ERROR_TICKS + 1) - JUMP_ERROR_TICKS;
        m_fPlanSpeed = m_fSpeed;
        // The ticks from which a jump clears it, landing past where the trouble begins; none
        // longer than a flight before it.
        int nFrom = -1, nTo = -1;
        const int nFirstLook = std::max(1, straight.nTick - kFlightTicks / 2);
        for (int k = nFirstLook; k <= straight.nTick; k++) {
            const PATH p = RideOnPaper(v.x, v.y, k, straight.nTick + kFlightTicks);
            if (p.eOutcome == PATH_LANDED && p.x > straight.x + 1.0f) {
                nFrom = nFrom < 0 ? k : nFrom;
                nTo = k;
            } else if (nFrom >= 0) {
                break;
            }
        }
        // What she saw before of a window that began before this tick still counts.
        if (nFrom == 1 && bSame && m_nWindowFrom >= 0 && m_nWindowFrom < m_nTick + nFrom)
            nFrom = m_nWindowFrom - m_nTick;
        m_nWindowFrom = nTo < 0 ? -1 : m_nTick + nFrom;
        m_bBlind = nTo < 0 && m_nJumpTick < 0;
        // The middle of the window, the key down on the pass before she takes off. Once she has
        // chosen, a window that closes does not change her mind.
        if (nTo >= 0)
            m_nJumpTick = m_nTick + (nFrom + nTo) / 2 - 1 + m_nError;
        else if (!bSame)
            m_nJumpTick = -1;
    }
    // No jump she can see clears a gap or the spikes: at the last moment she jumps all the same.
    if (m_bBlind && straight.nTick <= 2 && straight.eOutcome != PATH_BLOCKED)
        m_nJumpTick = m_nTick;
}

const CPersonRider::BLOCK* CPersonRider::GroundAt(float x, float y, float* pfTop) const
{
    const BLOCK* pGround = nullptr;
    for (const BLOCK& b : m_Blocks) {
        if (x < b.l || x >= b.r || !IsLandable(b.dwAttr))
            continue;
        const float fTop = SurfaceAt(b.pLabel, b.t, b.dwAttr, x);
        if (fTop >= y + kStandOff - kStepUp && fTop <= y + kStandOff + kGroundReach && (!pGround || fTop < *pfTop)) {
            pGround = &b;
            *pfTop = fTop;
        }
    }
    return pGround;
}

const CPersonRider::BLOCK* CPersonRider::SolidAt(float x, float y) const
{
    for (const BLOCK& b : m_Blocks) {
        if (IsWall(b.dwAttr) && x >= b.l && x < b.r && y > b.t && y < b.b)
            return &b;
    }
    return nullptr;
}

bool CPersonRider::IsHurtAt(float x, float y) const
{
    for (const BLOCK& b : m_Blocks) {
        if ((b.dwAttr & OBJATTR_DAMAGE) && x >= b.l && x < b.r && y > b.t && y - kHurtRise < b.b)
            return true;
    }
    return false;
}

CPersonRider::PATH CPersonRider::RideOnPaper(float x, float y, int nJumpAt, int nTicks) const
{
    PATH path;
    float X = x, Y = y;
    bool bGround = true;
    const float* pArc = m_fArc;
    int nAirFrom = 0;
    float fAirY = y;
    for (int i = 1; i <= nTicks; i++) {
        if (bGround && i == nJumpAt) {
            bGround = false;
            pArc = m_fArc;
            nAirFrom = i;
            fAirY = Y;
        }
        // The road carries her on.
        const float fNextX = X + m_fSpeed;
        if (const BLOCK* pWall = SolidAt(fNextX + kStandOff, Y)) {
            // Into the far side of a gap she fell in: the gap is the trouble.
            return path.eOutcome == PATH_FELL ? path : PATH{PATH_BLOCKED, i, pWall->l};
        }
        X = fNextX;
        if (bGround) {
            float fTop = 0.0f;
            if (GroundAt(X, Y, &fTop)) {
                Y = fTop - kStandOff;
            } else if (X > m_fKnownRight) {
                // Where she has not seen the road for long she does not know it ends.
                return {PATH_RIDES_ON, i, X};
            } else {
                bGround = false;
                pArc = m_fFall;
                nAirFrom = i;
                fAirY = Y;
                path = {PATH_FELL, i, X};
            }
        }
        if (!bGround) {
            const int j = i - nAirFrom;
            if (j >= (int)std::size(m_fArc))
                return path;
            const float fNextY = fAirY - pArc[j];
            const bool bFalling = j > 0 ? pArc[j] < pArc[j - 1] : pArc[0] < 0.0f;
            bool bLanded = false;
            if (bFalling) {
                float fLand = 1e9f;
                for (const BLOCK& b : m_Blocks) {
                    if (X < b.l || X >= b.r || !IsLandable(b.dwAttr))
                        continue;
                    const float fTop = SurfaceAt(b.pLabel, b.t, b.dwAttr, X) - kStandOff;
                    if (fTop >= Y - 0.01f && fTop <= fNextY && fTop < fLand)
                        fLand = fTop;
                }
                bLanded = fLand < 1e9f;
                Y = bLanded ? fLand : fNextY;
            } else {
                if (SolidAt(X, fNextY))
                    return {PATH_BLOCKED, i, X};
                Y = fNextY;
            }
            if (bLanded) {
                bGround = true;
                if (nJumpAt > 0 && i > nJumpAt)
                    return {PATH_LANDED, i, X};
                path = PATH();
            } else if (Y > m_fViewBottom + kHurtRise) {
                // Below the screen's foot: a fall, from where she left the ground; or somewhere
                // she has not seen long enough to know.
                if (X > m_fKnownRight)
                    return {PATH_RIDES_ON, i, X};
                return path.eOutcome == PATH_FELL ? path : PATH{PATH_FELL, i, X};
            }
        }
        if (IsHurtAt(X, Y))
            return {PATH_HURT, i, X};
    }
    return {PATH_RIDES_ON, nTicks, X};
}

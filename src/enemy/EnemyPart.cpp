/*
 * Runs one hittable enemy piece from its appearance to the end of its death. Begin resets life and
 * size and joins the hit registry. HitByPlayerBullet turns bullet power into score and lost life;
 * at zero life Kill explodes the part, drops its item, leaves the hit registry and joins the
 * scroll and draw registries. Scroll ticks then call OnScrollTick, which either hides a small
 * death at once or lets Die carry the explosions along until the last burst ends, when the score
 * appears and the part hides. Remove takes a part out of play without that sequence.
 */
#include "enemy/EnemyPart.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/motion/AppTimer.h"
#include "engine/base/DebugOut.h"
#include "engine/input/KeyRecorder.h"
#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "stage/Stage.h"

// Explode adds column 0 to the part's x and subtracts column 1 from its flipped y. It starts slot
// i after ENEMYPART_BURST_DELAY times i, so the five bursts start at 0, 125, 250, 375 and 500.
const float g_fBurstOffset[ENEMYPART_EXPLOSIONS][2] = {
    {0.0f, 0.0f}, {40.0f, 0.0f}, {-40.0f, -40.0f}, {0.0f, 40.0f}, {0.0f, -40.0f},
};

namespace {

const float kItemLaunchSpeed = -2.5f;
const float kScoreRiseSpeed = 6.0f;
const float kScoreRiseDistance = 50.0f;
const DWORD kScoreHoldMs = 500;
const int kExplosionStyle = 2;

} // namespace

// Score and life arithmetic is done in long long and clamped back, so 10 * 300000000 gives INT_MAX
// instead of wrapping to a negative total.
int SaturateScore(long long nPoints)
{
    return (int)std::clamp<long long>(nPoints, INT_MIN, INT_MAX);
}

CEnemyPart::CEnemyPart() = default;

// Leaving both registries first means no scroll tick or draw reaches the part while its score and
// explosions are torn down.
CEnemyPart::~CEnemyPart()
{
    Hide();
    m_Score.Stop();
    ReleaseExplosions();
}

int CEnemyPart::Collide(CStage* pStage, CCrushable* pOther)
{
    // Double dispatch: the other object decides what the contact means through its own
    // HitByEnemyPart; with no other object nothing is hit.
    return pOther ? pOther->HitByEnemyPart(pStage, this) : 0;
}

int CEnemyPart::HitByPlayerBullet(CStage* pStage, CCrushable* pAttacker)
{
    // A dead part, a null attacker or anything but a player bullet is ignored, which also makes
    // the cast to IPlayerBullet below hold.
    if (m_bDead || !pAttacker || pAttacker->m_nCategory != CRUSH_PLAYER_BULLET)
        return 0;
    const int nResult = pAttacker->HitByEnemyPart(pStage, this);
    // The bullet answers first; a zero result means it did not count the hit, so there is no
    // sound, flash, damage or score.
    if (!nResult)
        return 0;
    PlaySoundFile(ENEMY_DAMAGE_WAVE);
    StartFlash();
    int nDamage = static_cast<IPlayerBullet*>(pAttacker)->GetPower();
    // Kinds may change the damage here, before it is scored or taken from life.
    FilterDamage(&nDamage);
    if (pStage)
        pStage->AddScore(SaturateScore(10LL * std::min(nDamage, m_nLife)), 0);
    // Life may go below zero on an overkill; any value of 0 or less makes this the killing hit.
    m_nLife = SaturateScore((long long)m_nLife - nDamage);
    if (m_nLife > 0)
        return nResult;
    // The killing hit adds the part's score value, unless a replay should end on its recorded
    // total, in which case the stage score is set to fit the recording.
    if (pStage && pStage->IsReplay() && EndsOnRecordedScore())
        SetRecordedScore(pStage);
    else if (pStage)
        pStage->AddScore(m_Param.nScore, 0);
    Kill();
    return nResult;
}

// The replay's recorded total less the bonuses the tally is about to add, so the replay ends on
// what it recorded. Never below zero; a score that differs from the one played up to here means the
// replay has drifted, which is worth a line in the log.
void CEnemyPart::SetRecordedScore(CStage* pStage)
{
    int nLife = 0, nTime = 0, nTarget = 0;
    pStage->GetClearBonus(&nLife, &nTime, &nTarget);
    const long long nRecorded = CKeyRecorder::GetInstance()->GetScore();
    // Example: a recorded 50000 with bonuses of 1000, 2000 and 500 gives 46500; a recording
    // smaller than its bonuses gives 0.
    const int nScore = SaturateScore(std::max(0LL, nRecorded - nLife - nTime - nTarget));
    const long long nLive = (long long)pStage->GetScore() + m_Param.nScore;
    // nLive is what ordinary scoring would reach after adding this part's value, so any difference
    // is drift between the replay and its recording.
    if (nLive != nScore) {
        char szText[128];
        snprintf(szText, sizeof(szText), "replay score %d differs from the played %lld\n", nScore, nLive);
        DebugOut(szText);
    }
    pStage->SetScore(m_Param.nScore, nScore);
}

D3DVECTOR* CEnemyPart::GetPos(D3DVECTOR* pOut)
{
    *pOut = m_vPos;
    return pOut;
}

D3DVECTOR* CEnemyPart::GetDrawPos(D3DVECTOR* pOut)
{
    D3DVECTOR v;
    GetPos(&v);
    // Halves are integer divisions, so width 65 moves x left by 32. The y also rises 16 more and
    // takes the view offset; GetHitQuad adds the 16 back.
    pOut->x = v.x - (float)(m_nWidth / 2);
    pOut->y = v.y - (float)(m_nHeight / 2) - 16.0f + m_fViewOffset;
    pOut->z = 0.0f;
    return pOut;
}

// A boss's ratios come from Param.txt, which may make the box as wide as any number it holds.
void CEnemyPart::GetHitQuad(D3DVECTOR* pOut)
{
    // The box keeps the part's centre and scales the picture size around it. Example: x 100, width
    // 64 and scale 0.5 give sw 32, draw x 68, left 68 + 32 - 16 = 84 and right 116.
    const int sw = FloatToInt((float)m_nWidth * m_fScaleX);
    const int sh = FloatToInt((float)m_nHeight * m_fScaleY);
    D3DVECTOR d;
    GetDrawPos(&d);
    const int nLeft = FloatToInt(d.x + (float)(m_nWidth / 2) - (float)(sw / 2));
    const int nTop = FloatToInt(d.y + (float)(m_nHeight / 2) - (float)(sh / 2) + 16.0f);
    const float l = (float)nLeft, t = (float)nTop, r = (float)(nLeft + sw), b = (float)(nTop + sh);
    // Corners go top-left, top-right, bottom-right, bottom-left, with y down.
    pOut[0] = D3DVECTOR{{l}, {t}, {0.0f}};
    pOut[1] = D3DVECTOR{{r}, {t}, {0.0f}};
    pOut[2] = D3DVECTOR{{r}, {b}, {0.0f}};
    pOut[3] = D3DVECTOR{{l}, {b}, {0.0f}};
}

RECT* CEnemyPart::GetHitRect(RECT* pOut)
{
    D3DVECTOR q[4];
    GetHitQuad(q);
    // Corners 0 and 2 are the top-left and bottom-right, so the rectangle spans the whole quad.
    pOut->left = (LONG)q[0].x;
    pOut->top = (LONG)q[0].y;
    pOut->right = (LONG)q[2].x;
    pOut->bottom = (LONG)q[2].y;
    return pOut;
}

// An explosion the pool could not give counts as done, so a dying part never waits forever.
BOOL CEnemyPart::IsLastExplosionDone()
{
    return !m_pLastBurst || (m_pLastBurst->m_bIdle && m_pLastBurst->m_bFinished);
}

int CEnemyPart::Die()
{
    // A live part takes no dying step and reports 0.
    if (!m_bDead)
        return 0;
    // Each explosion is handed the scroll step stored by SetScrollPos, so the bursts keep moving
    // with the stage while they play.
    for (CExpBombScrollRef& ref : m_Explosions) {
        if (ref.m_pElement)
            ref.m_pElement->SetScrollPos(m_fScrollSpeed);
    }
    // Only once the last burst has ended does the score show and the part leave the scroll and
    // draw registries, which also ends these ticks.
    if (IsLastExplosionDone()) {
        ShowScore();
        Hide();
    }
    return 1;
}

void CEnemyPart::OnScrollTick()
{
    // A small death already showed its score in Explode, so its first scroll tick just hides it; a
    // big death keeps calling Die until its bursts finish.
    if (m_Param.nBigDeath)
        Die();
    else
        Hide();
}

void CEnemyPart::Show()
{
    CScrollableSet::Register(this);
    CShowableSet::Register(this, 1);
}

void CEnemyPart::Hide()
{
    CScrollableSet::Unregister(this);
    CShowableSet::Unregister(this, 1);
}

void CEnemyPart::Explode()
{
    // A big death uses all five slots and a small one only the first.
    const int n = m_Param.nBigDeath ? ENEMYPART_EXPLOSIONS : 1;
    D3DVECTOR v;
    GetPos(&v);
    // Cleared before the loop so that, when the final slot has no element, IsLastExplosionDone
    // reports the dying as done.
    m_pLastBurst = nullptr;
    for (int i = 0; i < n; i++) {
        CExpBombScroll* p = m_Explosions[i].Get();
        if (!p)
            continue;
        // Explosions take y upward, hence the negated position; each slot's offset and delay come
        // from g_fBurstOffset and ENEMYPART_BURST_DELAY.
        m_Explosions[i].Explode(v.x + g_fBurstOffset[i][0], -v.y - m_fViewOffset - g_fBurstOffset[i][1],
                                (DWORD)(ENEMYPART_BURST_DELAY * i));
        if (i == n - 1)
            m_pLastBurst = p;
    }
    DropItem();
    if (!m_Param.nBigDeath)
        ShowScore();
    // Out of the hit registry, a dying part can take no more bullets.
    CCrushableSet::Unregister(this);
}

void CEnemyPart::Kill()
{
    // The order is Explode, then joining the scroll and draw registries, then the dead flag that
    // Die checks before taking any step.
    Explode();
    Show();
    m_bDead = 1;
}

void CEnemyPart::ShowScore()
{
    D3DVECTOR v;
    GetPos(&v);
    m_Score.m_fX = v.x;
    // The score starts 60 below the part's centre, with the view offset in, like the other draw
    // positions.
    m_Score.m_fY = v.y + m_fViewOffset + 60.0f;
    m_Score.m_fZ = v.z;
    m_Score.SetNumber(m_Param.nScore);
    m_Score.Start(kScoreRiseSpeed, kScoreRiseDistance, kScoreHoldMs);
}

void CEnemyPart::DropItem()
{
    D3DVECTOR v;
    GetPos(&v);
    CItemGun* pItem = m_Item.Alloc();
    // An empty item pool means no drop.
    if (!pItem)
        return;
    pItem->SetKind(m_nItemKind);
    // Only the right edge is clamped: a part past x 640 drops its item at 639, so the item starts
    // on screen.
    pItem->SetPosition(D3DVECTOR{{v.x > 640.0f ? 639.0f : v.x}, {v.y + m_fViewOffset}, {0.0f}});
    pItem->Start(kItemLaunchSpeed, 0.0f);
}

BOOL CEnemyPart::Draw(IDirectDrawSurface7* lpSurface)
{
    // Nothing to draw, or no target, still reports success.
    if (!m_lpRemembered || !lpSurface)
        return 1;
    D3DVECTOR d;
    GetDrawPos(&d);
    const int x = (int)d.x, y = (int)d.y;
    // Skips a picture wholly outside the 640 by 480 screen; partial overlap is clipped by
    // GetClippedBltRects.
    if (x + m_nWidth <= -1 || x >= 640 || y + m_nHeight <= -1 || y >= 480)
        return 1;
    RECT rcSrc, rcDst;
    GetClippedBltRects(x, y, m_nWidth, m_nHeight, &rcSrc, &rcDst);
    return BltOk(lpSurface, &rcDst, m_lpRemembered, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void CEnemyPart::LoadEffects(IDirect3DDevice7*)
{
    const int n = m_Param.nBigDeath ? ENEMYPART_EXPLOSIONS : 1;
    // Only the slots Explode will use get the style.
    for (int i = 0; i < n; i++)
        m_Explosions[i].m_nStyle = kExplosionStyle;
}

void CEnemyPart::ReleaseExplosions()
{
    for (CExpBombScrollRef& ref : m_Explosions)
        ref.Release();
}

void CEnemyPart::SetFacing(int nDirection)
{
    // Bit 0 of the draw flags selects the mirrored picture, so direction 0 sets it and any other
    // value clears it.
    if (nDirection == 0)
        m_dwDrawFlags |= 1u;
    else
        m_dwDrawFlags &= ~1u;
}

int CEnemyPart::GetImageKind()
{
    int nKind = (int)m_dwDrawFlags;
    // While flashing and while timer 0 runs, the kind is offset by IMAGE_FLASH; a pause holds the
    // ordinary picture.
    if (m_Flash.IsFlashing() && !CAppTimer::IsPaused(0))
        nKind += CDSurfaceEx::IMAGE_FLASH;
    return nKind;
}

IDirectDrawSurface7* CEnemyPart::SelectImage(const CDSurfaceEx& slot)
{
    // The flash bit is masked off, so the picture kept for drawing the dying part is never the
    // flash one.
    m_lpRemembered = slot.GetImage(GetImageKind() & ~CDSurfaceEx::IMAGE_FLASH);
    return m_lpRemembered;
}

void CEnemyPart::Begin(int nBlock, const ENEMYPARAM& param, int nWidth, int nHeight, int nItemKind)
{
    // A part still bursting from its last appearance lets that go first.
    if (IsDying()) {
        Hide();
        ReleaseExplosions();
    }
    m_nBlock = nBlock;
    m_Param = param;
    // The styles follow the block, which the part only learns here.
    LoadEffects(nullptr);
    m_nLife = param.nLife;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nItemKind = nItemKind;
    m_pLastBurst = nullptr;
    // Alive again before joining the hit registry, since HitByPlayerBullet ignores dead parts.
    m_bDead = 0;
    CCrushableSet::Register(this);
}

void CEnemyPart::Remove()
{
    m_bDead = 1;
    CCrushableSet::Unregister(this);
    // Life above zero marks a part that left rather than died, and only that case releases the
    // explosions.
    if (m_nLife > 0)
        ReleaseExplosions();
}

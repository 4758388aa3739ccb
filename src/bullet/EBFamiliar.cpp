/*
 * Runs the familiar through three modes. Launch places it off the right edge and brakes it to a
 * halt in entering mode. Retreat switches to firing, where an update counter times each missile
 * and the kick-back that follows it. Explode sets off five explosions at fixed offsets with
 * growing delays and releases the power item. Move then waits until the last explosion is done and
 * calls Finish. Stop ends everything, including the explosions, while Finish leaves the explosions
 * running.
 */
#include "bullet/EBFamiliar.h"

#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/picture/SurfaceUtil.h"
#include "stage/LabelEffects.h"
#include "stage/Stage.h"

namespace {

const float kEntrySpeed = 5.0f;
const float kEntryBrake = -0.125f;
const int kKickEnd = 5;
const int kFireFrame = 7;
const float kKick = 5.0f;
const float kMissileSpeed = 19.0f;
const float kGunDrop = 20.0f;
const float kTargetLift = 16.0f;
const float kDrawLowering = 16.0f;
const float kBoxLowering = 32.0f;
const float kItemDrop = 30.0f;
const DWORD kExplosionGap = 125;

} // namespace

CEBFamiliar::CEBFamiliar()
{
    m_Entry = ACCINFO{};
    m_Flash.Stop();
    m_vPos = D3DVECTOR{};
    m_bIdle = 1;
}

CEBFamiliar::~CEBFamiliar()
{
    Stop();
    CScrollableSet::Unregister(this);
}

int CEBFamiliar::Load(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpPicture, CDSurfaceEx* pMissilePair)
{
    if (!lpPicture || !m_Picture.Create(lpDevice, lpPicture, nullptr, MEM_VIDEO))
        return 0;
    GetSurfaceSize(lpPicture, &m_nWidth, &m_nHeight);
    for (CEBMissile& missile : m_Missiles) {
        missile.SetSurfaces(lpDevice, pMissilePair);
        missile.m_bSmallBox = 1;
    }
    for (CExpBombScrollRef& e : m_Explosions)
        e.m_nStyle = 2;
    m_Item.Load(lpDevice);
    m_Item.SetKind(EBFAMILIAR_ITEM_KIND);
    return 1;
}

void CEBFamiliar::Launch(float y)
{
    Stop();
    // Half a picture past x = 640, so the whole picture starts outside the screen.
    m_vPos = D3DVECTOR{{640.0f + (float)(m_nWidth / 2)}, {y}, {0.0f}};
    // A zero distance means no kick offset is drawn until the first missile fires.
    m_fKickHeading = 3.14159f;
    m_fKickDistance = 0.0f;
    m_Flash.Stop();
    m_Entry.Set(kEntrySpeed, kEntryBrake, 0.0f, kEntrySpeed, 1);
    m_nMode = MODE_ENTERING;
    // With no free slot the familiar never flies.
    if (JoinRegistries(this) < 0)
        Stop();
}

void CEBFamiliar::Retreat()
{
    if (m_bIdle)
        return;
    // Resetting the index lets a further Retreat fire all eight missiles again.
    m_nMissile = 0;
    m_nFrameCount = 0;
    m_nMode = MODE_FIRING;
}

void CEBFamiliar::SetTimer(int nValue, int nPeriod)
{
    m_nTimerValue = nValue;
    m_nTimerPeriod = nPeriod;
    m_dwTimerStart = CAppTimer::GetElapsed(0);
    m_bTimerBusy = 0;
}

void CEBFamiliar::Stop()
{
    for (CExpBombScrollRef& e : m_Explosions)
        e.Release();
    Finish();
}

void CEBFamiliar::Finish()
{
    for (CEBMissile& missile : m_Missiles)
        missile.Stop();
    LeaveRegistries(this);
}

void CEBFamiliar::FireMissile()
{
    // The gun sits 20 px below the centre and is counted in screen rows, the same terms as the
    // target.
    const float fGunX = m_vPos.x, fGunRow = m_vPos.y + kGunDrop + m_fViewOffset;
    const float dx = m_vTarget.x - fGunX, dy = (m_vTarget.y - kTargetLift) - fGunRow;
    ACCINFO speed{};
    speed.Set(kMissileSpeed, 0.0f, 0.0f, 0.0f, 1);
    CEBMissile& missile = m_Missiles[m_nMissile];
    missile.SetAngleSpeed(std::atan2(dy, dx), speed);
    // The missile is given its height negated, because it counts y upward while the familiar
    // counts screen rows downward.
    missile.SetPosition(D3DVECTOR{{m_vPos.x}, {-(m_vPos.y + kGunDrop)}, {0.0f}});
    missile.SetScrollSpeed(m_fViewOffset);
    missile.Fire();
    // The kick points away from the target, so the picture jolts back opposite the shot.
    m_fKickHeading = std::atan2(-dy, -dx);
    m_fKickDistance = kKick;
    m_nMissile++;
    // Each shot restarts the count: the kick ends five updates later and the next missile fires
    // seven updates later.
    m_nFrameCount = 0;
}

void CEBFamiliar::Move()
{
    if (m_bIdle)
        return;
    m_Flash.Update();
    switch (m_nMode) {
    case MODE_ENTERING:
        if (!m_Entry.nReached) {
            m_vPos.x -= m_Entry.fValue;
            m_Entry.Step();
        }
        break;
    case MODE_FIRING:
        m_nFrameCount++;
        if (m_nFrameCount == kKickEnd)
            m_fKickDistance = 0.0f;
        // After the eighth missile the index stays at 8, so nothing more fires until Retreat
        // resets it.
        if (m_nFrameCount == kFireFrame && m_nMissile < EBFAMILIAR_MISSILES)
            FireMissile();
        break;
    case MODE_EXPLODING:
        if (IsExplosionDone())
            Finish();
        break;
    default:
        break;
    }
}

void CEBFamiliar::Explode()
{
    if (m_bIdle)
        return;
    // The shared base row: each explosion's offset is added to x and taken from this base, 16 px
    // up.
    const float fBase = m_fViewOffset - kDrawLowering - m_vPos.y;
    for (int i = 0; i < EBFAMILIAR_EXPLOSIONS; i++)
        m_Explosions[i].Explode(m_vPos.x + g_ExpBombOffset[i].x, fBase - g_ExpBombOffset[i].y, kExplosionGap * (DWORD)i);
    // The item appears 30 px below the familiar's centre.
    m_Item.SetPosition(D3DVECTOR{{m_vPos.x}, {m_vPos.y + kItemDrop}, {0.0f}});
    m_Item.Start();
    m_nMode = MODE_EXPLODING;
}

// The fifth explosion goes off last: once it has, all have. Without a pool element it counts as
// done, so a full pool never keeps the familiar waiting.
BOOL CEBFamiliar::IsExplosionDone()
{
    return m_Explosions[EBFAMILIAR_EXPLOSIONS - 1].IsFinished();
}

void CEBFamiliar::SetPlayerScroll(int nScroll)
{
    for (CExpBombScrollRef& e : m_Explosions) {
        CExpBombScroll* p = e.Get();
        if (p)
            p->SetScrollPos((float)nScroll);
    }
}

int CEBFamiliar::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    // Once it is exploding, shots neither score nor flash.
    if (m_bIdle || m_nMode == MODE_EXPLODING)
        return 0;
    return ScorePlayerShot(pStage, this, pBullet);
}

void CEBFamiliar::GetQuad(D3DVECTOR* pOut)
{
    // Its box is a quarter of the picture each way: a 64 px width gives a half-width of 32 × 0.5 =
    // 16.
    MakeTruncRowQuad(pOut, m_vPos.x, m_vPos.y + m_fViewOffset + kBoxLowering, (float)(m_nWidth / 2) * 0.5f,
                     (float)(m_nHeight / 2) * 0.5f);
}

void CEBFamiliar::GetHitQuad(D3DVECTOR* pOut)
{
    // A 4 × 4 px box at the same centre as the larger box.
    MakeTruncRowQuad(pOut, m_vPos.x, m_vPos.y + m_fViewOffset + kBoxLowering, 2.0f, 2.0f);
}

void CEBFamiliar::GetDrawPos(float* pX, float* pY) const
{
    *pX = m_vPos.x - (float)(m_nWidth / 2);
    *pY = m_vPos.y + m_fViewOffset + kDrawLowering - (float)(m_nHeight / 2);
}

int CEBFamiliar::Render2D(IDirectDrawSurface7* lpSurface)
{
    if (m_bIdle)
        return 1;
    float x, y;
    GetDrawPos(&x, &y);
    // The kick is truncated to whole pixels: a distance of 5 at heading π moves the picture 5 px
    // left.
    x += std::trunc(std::cos(m_fKickHeading) * m_fKickDistance);
    y += std::trunc(std::sin(m_fKickHeading) * m_fKickDistance);
    // While the clock is paused the normal picture is drawn even if a flash is running.
    const BOOL bFlash = m_Flash.IsFlashing() && !CAppTimer::IsPaused(0);
    IDirectDrawSurface7* lpPicture = m_Picture.GetImage(bFlash ? CDSurfaceEx::IMAGE_FLASH : CDSurfaceEx::IMAGE_NORMAL);
    if (!lpSurface || !lpPicture)
        return 0;
    RECT rcSrc, rcDest;
    GetClippedBltRects((int)x, (int)y, m_nWidth, m_nHeight, &rcSrc, &rcDest);
    // A picture clipped away entirely counts as drawn.
    if (rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top)
        return 1;
    // The source colour key keeps the picture's background transparent.
    return SUCCEEDED(lpSurface->Blt(&rcDest, lpPicture, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr)) ? 1 : 0;
}

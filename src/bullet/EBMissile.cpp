/*
 * Flies an enemy missile drawn in 2D, with one picture loaded from the system index and shared by
 * all missiles, or an owner's pair of two animation frames. Separate horizontal and vertical speed
 * records move it on each update. One counted player hit scores, unregisters it from the hit tests
 * and starts its explosion; Move keeps it alive until the explosion ends. Leaving the screen stops
 * it at any time. GetHitQuad stretches the box back to the previous position, so a fast missile
 * cannot pass a target between two updates.
 */
#include "bullet/EBMissile.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/picture/SurfaceUtil.h"
#include "stage/Stage.h"

namespace {

const char kIndexFile[] = "SystemIndex.txt";
const float kHitLowering = 16.0f;

// Builds a speed record from its start value, step and bounds.
ACCINFO MakeRecord(float fValue, float fStep, float fMin, float fMax)
{
    ACCINFO a{};
    a.Set(fValue, fStep, fMin, fMax, 1);
    return a;
}

} // namespace

CDSurfaceEx& CEBMissile::GetSharedPicture()
{
    // A function-local static: made at the first call and then kept as the one picture for every
    // missile.
    static CDSurfaceEx s_Picture;
    return s_Picture;
}

int CEBMissile::LoadShared(IDirect3DDevice7* lpDevice)
{
    return GetSharedPicture().LoadFromIndex(lpDevice, IMGKEY{kIndexFile, EBMISSILE_REGION}, nullptr, MEM_VIDEO);
}

void CEBMissile::ReleaseShared()
{
    GetSharedPicture().Release();
}

CEBMissile::CEBMissile()
{
    // By default each speed starts at 5 and falls by 0.2 per update; the vertical one stops at 0
    // after 25 updates, and the horizontal one can go down to -100.
    m_Horz = MakeRecord(5.0f, -0.2f, -100.0f, 5.0f);
    m_Vert = MakeRecord(5.0f, -0.2f, 0.0f, 5.0f);
    m_bIdle = 1;
}

CEBMissile::~CEBMissile()
{
    // The handle's own destructor hands a held explosion back to the pool, still to go off.
    Release();
    Stop();
}

int CEBMissile::Load(IDirect3DDevice7*)
{
    m_nExplosionStyle = m_Explosion.m_nStyle = 2;
    CDSurfaceEx& picture = GetSharedPicture();
    // Fails when LoadShared has not loaded the shared picture.
    if (!picture.GetSurface())
        return 0;
    picture.GetSize(&m_nWidth, &m_nHeight);
    picture.SetColorKeyGreen();
    return 1;
}

int CEBMissile::SetSurfaces(IDirect3DDevice7*, CDSurfaceEx* pPair)
{
    m_nExplosionStyle = m_Explosion.m_nStyle = 2;
    m_pPair = pPair;
    m_bExternal = 1;
    if (!pPair)
        return 0;
    // The loop goes from frame 1 to frame 0, so when both frames are loaded, frame 0's size is the
    // one kept.
    for (int i = 1; i >= 0; i--) {
        if (pPair[i].GetSurface()) {
            pPair[i].GetSize(&m_nWidth, &m_nHeight);
            pPair[i].SetColorKeyGreen();
        }
    }
    return pPair[0].GetSurface() && pPair[1].GetSurface() ? 1 : 0;
}

void CEBMissile::Release()
{
    // Only the owner's pair is dropped; the shared picture is released by ReleaseShared alone.
    m_bExternal = 0;
    m_pPair = nullptr;
}

void CEBMissile::SetAccInfo(const ACCINFO& horz, const ACCINFO& vert)
{
    m_Horz = horz;
    m_Vert = vert;
}

void CEBMissile::SetAngleSpeed(float fAngle, const ACCINFO& speed)
{
    m_Horz = ACCINFO{};
    m_Vert = ACCINFO{};
    // The speed splits into cos and sin parts that share one step; at angle 0 with speed 5 the
    // missile goes 5 sideways and 0 vertically. Move subtracts the vertical part from y, so a
    // positive sine moves it down.
    m_Horz.fValue = m_Horz.fStart = std::cos(fAngle) * speed.fValue;
    m_Vert.fValue = m_Vert.fStart = std::sin(fAngle) * speed.fValue;
    m_Horz.fStep = m_Vert.fStep = speed.fStep;
}

int CEBMissile::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    // Brought down already: a second bullet in the same pass finds nothing left to score.
    if (m_bIdle || m_nHitPoints < 1)
        return 0;
    const int nConfirm = WoundByPlayerShot(pStage, this, pBullet, &m_nHitPoints);
    if (!nConfirm || m_nHitPoints > 0)
        return nConfirm;
    if (pStage)
        pStage->AddScore(EBMISSILE_KILL_BONUS, 0);
    // Unregistering keeps further shots from striking a missile that is already down.
    CCrushableSet::Unregister(this);
    m_Explosion.Explode(m_vPos.x, m_vPos.y, 0);
    return nConfirm;
}

void CEBMissile::GetQuad(D3DVECTOR* pOut)
{
    // The small box is half the sprite and the normal box 0.8 of it.
    const float f = m_bSmallBox ? 0.5f : 0.8f;
    MakeTruncRowQuad(pOut, m_vPos.x, -m_vPos.y + m_fViewOffset + kHitLowering, (float)m_nWidth * f,
                     (float)m_nHeight * f);
}

void CEBMissile::GetHitQuad(D3DVECTOR* pOut)
{
    if (m_bSmallBox)
        MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, (float)(m_nWidth / 2) * 0.5f, (float)(m_nHeight / 2) * 0.5f);
    else
        CEBulletPart::GetHitQuad(pOut);
    // The box is stretched back to the previous position, covering the path of the last update.
    SweepQuad(pOut, m_vPrev.x, -m_vPrev.y);
    LowerQuad(pOut, m_fViewOffset + kHitLowering);
}

int CEBMissile::Fire()
{
    m_nHitPoints = 1;
    if (m_bExternal) {
        m_nFrame = 0;
        m_nFramePeriod = EBMISSILE_FRAME_MS;
        m_dwFrameStart = CAppTimer::GetElapsed(0);
    }
    // Starting with the previous position equal to the current one gives the first sweep zero
    // length.
    m_vPrev = m_vPos;
    // Any explosion still held from an earlier flight is released before the missile flies again.
    m_Explosion.Release();
    return JoinRegistries(this);
}

void CEBMissile::Move()
{
    // A missile that is down stays in play only while its explosion runs.
    if (m_bIdle || (m_nHitPoints < 1 && !IsExploding())) {
        Stop();
        return;
    }
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // The owner's frames swap every period unless m_bBusy holds them.
    if (m_bExternal && !m_bBusy && dwNow - m_dwFrameStart > (DWORD)m_nFramePeriod) {
        m_nFrame ^= 1;
        m_dwFrameStart = dwNow;
    }
    // This check comes before the explosion check, so leaving the screen stops even an exploding
    // missile.
    if (!IsOnScreen()) {
        Stop();
        return;
    }
    // While exploding, the missile no longer moves.
    if (IsExploding())
        return;
    m_vPrev = m_vPos;
    m_vPos.x += m_Horz.fValue;
    m_vPos.y -= m_Vert.fValue;
    m_vPos.z = 0.0f;
    m_Horz.Step();
    m_Vert.Step();
}

int CEBMissile::Render2D(IDirectDrawSurface7* lpSurface)
{
    // Nothing is drawn once it is exploding or down.
    if (m_bIdle || IsExploding() || m_nHitPoints < 1)
        return 1;
    const CDSurfaceEx& picture = m_bExternal && m_pPair ? m_pPair[m_nFrame & 1] : GetSharedPicture();
    IDirectDrawSurface7* lpPicture =
        picture.GetImage(m_nFacing < 1 ? CDSurfaceEx::IMAGE_MIRROR : CDSurfaceEx::IMAGE_NORMAL);
    if (!lpSurface || !lpPicture)
        return 0;
    const int nLeft = (int)(m_vPos.x - (float)m_nWidth * 0.5f);
    // Converts the y-up top edge to a screen row through the view offset.
    const int nTop = (int)(m_fViewOffset - std::trunc(m_vPos.y + (float)m_nHeight * 0.5f));
    RECT rcSrc, rcDest;
    GetClippedBltRects(nLeft, nTop, m_nWidth, m_nHeight, &rcSrc, &rcDest);
    // A missile clipped away completely draws nothing but still counts as success.
    if (rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top)
        return 1;
    return SUCCEEDED(lpSurface->Blt(&rcDest, lpPicture, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr)) ? 1 : 0;
}

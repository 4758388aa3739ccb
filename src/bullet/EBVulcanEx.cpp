/*
 * Runs one beam burst. Fire resets the head, segments and muzzle timers, then joins the
 * registries. Move advances the head, lays and fades segments, and stops the shot once it is off
 * screen and every segment is dark. Render3D draws the segments, the head and the muzzle flash
 * additively. The segments form a ring of slots filled in turn. Load must supply a texture first;
 * without one every draw is skipped.
 */
#include "bullet/EBVulcanEx.h"

#include <cmath>

#include "bullet/EffectTexture.h"
#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"
#include "player/PBullet.h"

namespace {

const float kSpeed = 30.0f;
const float kSegmentGap = 60.0f;
const float kBirthBrightness = 0.8f;
const float kFadeStep = 0.2f;
const DWORD kMuzzleOverMs = 50;
const float kHitLowering = 16.0f;
const float kHitStretch = 4.0f;

} // namespace

CEBVulcanEx::CEBVulcanEx()
{
    m_Speed = ACCINFO{};
    MakeQuadVertices((float)EBVULCAN_MUZZLE_SIZE, (float)EBVULCAN_MUZZLE_SIZE, m_Muzzle);
    // The template has no size until Load knows the picture's size.
    MakeQuadVertices(0.0f, 0.0f, m_Template);
    for (VULCANSEGMENT& s : m_Segments) {
        s = VULCANSEGMENT{};
        s.bDead = 1;
    }
    m_bIdle = 1;
}

CEBVulcanEx::~CEBVulcanEx()
{
    Release();
    CScrollableSet::Unregister(this);
}

int CEBVulcanEx::Load(IDirect3DDevice7* lpDevice, int nLevel)
{
    SafeRelease(m_lpTexture);
    IDirectDrawSurface7* lpPicture = CPBullet::GetVulcanImage(EBVULCAN_KIND, nLevel);
    if (!lpPicture)
        return 0;
    // The screen test of the head uses the picture's size.
    GetSurfaceSize(lpPicture, &m_nWidth, &m_nHeight);
    m_lpTexture = CreateTextureFromSurface(lpDevice, lpPicture, nullptr, 0);
    // Every quad is resized to the picture even if texture creation then fails; the result reports
    // only the texture.
    MakeQuadVertices((float)m_nWidth, (float)m_nHeight, m_Template);
    for (VULCANSEGMENT& s : m_Segments)
        MakeQuadVertices((float)m_nWidth, (float)m_nHeight, s.Quad);
    MakeQuadVertices((float)EBVULCAN_MUZZLE_SIZE, (float)EBVULCAN_MUZZLE_SIZE, m_Muzzle);
    return m_lpTexture ? 1 : 0;
}

void CEBVulcanEx::Release()
{
    Stop();
    SafeRelease(m_lpTexture);
}

void CEBVulcanEx::SetMuzzlePoint(float x, float y, float z)
{
    m_vMuzzle = D3DVECTOR{{x}, {y}, {z}};
}

void CEBVulcanEx::LaySegment()
{
    const int i = m_nNextSegment;
    VULCANSEGMENT& s = m_Segments[i];
    // Slot 0 starts from the head, both on the first lay of a shot and after the ring wraps from
    // the last slot. Any other slot goes one gap along the angle from the one before, so at the
    // default angle of 3.14 each lies about 60 px left of the last.
    if (i > 0) {
        const VULCANSEGMENT& prev = m_Segments[i - 1];
        s.x = prev.x + std::cos(m_fAngle) * kSegmentGap;
        s.y = prev.y + std::sin(m_fAngle) * kSegmentGap;
    } else {
        s.x = m_vPos.x;
        s.y = m_vPos.y;
    }
    s.z = 0.0f;
    s.fBrightness = kBirthBrightness;
    s.bDead = 0;
    SetQuadColor(s.Quad, GreyOf(kBirthBrightness));
    m_nNextSegment = (i + 1) % EBVULCAN_SEGMENTS;
}

int CEBVulcanEx::Fire(int bPlaySound)
{
    // Stop comes first so a refire leaves every registry before rejoining.
    Stop();
    m_Speed.Set(kSpeed, 0.0f, 0.0f, 0.0f, 0);
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    m_dwMuzzleFrameTime = 40;
    m_dwFireTime = dwNow;
    m_nMuzzleFrame = 0;
    m_bMuzzleOver = 0;
    // The head starts 20 px behind the muzzle in x and 3 px above it (y up). The first hit box
    // sweeps back to m_vPrev's x.
    m_vPos = D3DVECTOR{{m_vMuzzle.x - 20.0f}, {m_vMuzzle.y + 3.0f}, {m_vMuzzle.z}};
    m_vPrev = D3DVECTOR{{m_vMuzzle.x - 20.0f}, {m_vMuzzle.y}, {m_vMuzzle.z}};
    for (VULCANSEGMENT& s : m_Segments) {
        s.bDead = 1;
        s.fBrightness = kBirthBrightness;
        SetQuadColor(s.Quad, GreyOf(kBirthBrightness));
    }
    m_nNextSegment = 0;
    m_dwFadeInterval = 50;
    m_dwLastFade = dwNow;
    // The first segment is laid at the head at once, and the gap count starts from there.
    LaySegment();
    m_fDistance = 0.0f;
    if (bPlaySound)
        PlaySoundFile(EBVULCAN_SOUND);
    // Returns the render slot, or -1 with the shot left idle when the render registry is full.
    return JoinRegistries(this);
}

int CEBVulcanEx::CountLiveSegments() const
{
    int n = 0;
    for (const VULCANSEGMENT& s : m_Segments)
        n += s.bDead ? 0 : 1;
    return n;
}

void CEBVulcanEx::Move()
{
    if (m_bIdle)
        return;
    // The old position is kept for the swept hit box.
    m_vPrev = m_vPos;
    m_vPos.x += std::cos(m_fAngle) * m_Speed.fValue;
    m_vPos.y += std::sin(m_fAngle) * m_Speed.fValue;
    m_fDistance += m_Speed.fValue;
    m_Speed.Step();
    // The overshoot is kept. At 30 px a step the count runs 30, then 60, so a segment is laid
    // exactly every second update.
    if (m_fDistance >= kSegmentGap) {
        LaySegment();
        m_fDistance -= kSegmentGap;
    }
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Muzzle frame 0 shows for the first 40 ms and frame 1 until 50 ms; then the flash ends.
    if (dwNow - m_dwFireTime > m_dwMuzzleFrameTime)
        m_nMuzzleFrame = 1;
    if (dwNow - m_dwFireTime > kMuzzleOverMs)
        m_bMuzzleOver = 1;
    if (dwNow - m_dwLastFade > m_dwFadeInterval) {
        for (VULCANSEGMENT& s : m_Segments) {
            if (s.bDead)
                continue;
            s.fBrightness -= kFadeStep;
            // Only a drop below zero kills a segment. One that lands exactly on zero stays live,
            // drawn black, for one more interval.
            if (s.fBrightness < 0.0f) {
                s.fBrightness = 0.0f;
                s.bDead = 1;
            }
            SetQuadColor(s.Quad, GreyOf(s.fBrightness));
        }
        m_dwLastFade = dwNow;
    }
    // Off screen the gap count is reset on every update, so no new segment is laid there. The shot
    // stops only once the trail has faded out.
    if (IsOnScreen())
        return;
    m_fDistance = 0.0f;
    if (CountLiveSegments() == 0)
        Stop();
}

void CEBVulcanEx::GetHitQuad(D3DVECTOR* pOut)
{
    CEBulletPart::GetHitQuad(pOut);
    // Only the side the head came from is stretched, out to the previous x. With the head at x
    // 300, a 64-wide picture and a previous x of 330, the box grows from 284..316 to 284..330.
    if (m_vPrev.x < pOut[0].x)
        pOut[0].x = pOut[3].x = m_vPrev.x;
    else if (m_vPrev.x > pOut[1].x)
        pOut[1].x = pOut[2].x = m_vPrev.x;
    pOut[0].y -= kHitStretch;
    pOut[1].y -= kHitStretch;
    pOut[2].y += kHitStretch;
    pOut[3].y += kHitStretch;
    // The box then grows 4 px each way in rows and is lowered by 16 plus the view offset last set
    // by the scroll registry.
    LowerQuad(pOut, kHitLowering + m_fViewOffset);
}

int CEBVulcanEx::RenderSegments(IDirect3DDevice7* lpDevice, D3DMATRIX& mSaved, const D3DMATRIX& mTurn)
{
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    int nResult = 1;
    D3DXMATRIX mMove, mLocal;
    for (const VULCANSEGMENT& s : m_Segments) {
        if (s.bDead)
            continue;
        D3DXMatrixTranslation(&mMove, s.x, s.y, s.z);
        // Turning first and moving second makes each segment rotate about its own centre.
        D3DXMatrixMultiply(&mLocal, &mTurn, &mMove);
        nResult &= DrawLitQuad(lpDevice, m_lpTexture, s.Quad, mLocal, mSaved);
    }
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return nResult;
}

int CEBVulcanEx::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    D3DXMATRIX mTurn, mMove, mLocal;
    D3DXMatrixRotationZ(&mTurn, m_fAngle);
    int nResult = RenderSegments(lpDevice, mSaved, mTurn);
    // Additive blending is applied again before the head and the flash.
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DXMatrixTranslation(&mMove, m_vPos.x, m_vPos.y, m_vPos.z);
    D3DXMatrixMultiply(&mLocal, &mTurn, &mMove);
    nResult &= DrawLitQuad(lpDevice, m_lpTexture, m_Template, mLocal, mSaved);
    if (m_bMuzzleEnabled && !m_bMuzzleOver) {
        D3DXMatrixTranslation(&mMove, m_vMuzzle.x, m_vMuzzle.y, m_vMuzzle.z);
        D3DXMatrixMultiply(&mLocal, &mTurn, &mMove);
        // A null muzzle texture skips this draw and still counts as success.
        nResult &= DrawLitQuad(lpDevice, CPBullet::GetMuzzleImage(EBVULCAN_KIND, m_nMuzzleFrame), m_Muzzle, mLocal,
                               mSaved);
    }
    lpDevice->SetTexture(0, nullptr);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return nResult;
}

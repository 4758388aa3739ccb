/*
 * Holds the code both pods share and each pod's own behaviour. Every pod stores its caller's frame
 * arrays, joins the registries through StartFlying, and advances one frame every 30 ms in
 * StepFrame. The formation pod only animates and draws: its owner sets its position, scale and
 * angle. The triangular pod grows in while sliding left, then either drifts off with an
 * accelerating speed or holds its place. It spins while active and is drawn with a fixed tilt
 * about y.
 */
#include "bullet/EBFunnel.h"

#include <algorithm>
#include <cmath>

#include "effect/RVMEffect.h"
#include "engine/motion/AppTimer.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"
#include "stage/Stage.h"

// The picture and the boxes are both placed at the position less this offset, so changing it moves
// both together.
D3DVECTOR TriPodOffset = D3DVECTOR{{-4.0f}, {27.0f}, {0.0f}};

namespace {

const float kRowLowering = 16.0f;
const float kHitHalf = 2.0f;
// The triangle is turned about y by this much, which is why its boxes are narrowed by its cosine.
const float kTriTilt = 1.0466667f;
const float kTriGrowth = 0.1f;
const float kTriLaunchSpeed = 20.0f;
const float kTriEntrySpeed = 8.0f;

} // namespace

// ---- What both pods share ---------------------------------------------------------------------------

CEBFunnelPod::~CEBFunnelPod()
{
    // The pod is stopped and then removed from the scroll set, so a destroyed pod leaves no entry
    // behind.
    Stop();
    CScrollableSet::Unregister(this);
}

int CEBFunnelPod::StoreSprites(IDirect3DDevice7*, CSprite* pNormal, CSprite* pFlash, int)
{
    if (!pNormal || !pFlash)
        return 0;
    m_pNormal = pNormal;
    m_pFlash = pFlash;
    // Width and height come from the first normal frame only.
    pNormal[0].GetSize(&m_nWidth, &m_nHeight);
    // No warm-up draw of the sprites: their textures are ready once loaded, and a draw from the
    // loading thread would land in the frame the main thread is drawing.
    return 1;
}

int CEBFunnelPod::StartFlying(int nFrames)
{
    m_Flash.Stop();
    m_nFramePeriod = EBFUNNEL_FRAME_MS;
    m_nFrameCount = nFrames;
    m_nFrame = 0;
    m_bFrameBusy = 0;
    m_dwFrameStart = CAppTimer::GetElapsed(0);
    return JoinRegistries(this);
}

void CEBFunnelPod::StepFrame()
{
    m_Flash.Update();
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Advances at most one frame an update, and only after more than the period has passed. The
    // unsigned difference survives a wrap of the clock.
    if (!m_bFrameBusy && dwNow - m_dwFrameStart > (DWORD)m_nFramePeriod) {
        m_dwFrameStart = dwNow;
        // The max guards the modulo against a zero frame count. With three frames the index runs
        // 0, 1, 2, 0.
        m_nFrame = (m_nFrame + 1) % std::max(1, m_nFrameCount);
    }
}

CSprite* CEBFunnelPod::CurrentSprite()
{
    CSprite* pFrames = m_Flash.IsFlashing() && !CAppTimer::IsPaused(0) ? m_pFlash : m_pNormal;
    // The flash array is indexed with the same frame number, so both arrays need as many frames as
    // the count.
    return pFrames ? &pFrames[m_nFrame] : nullptr;
}

int CEBFunnelPod::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    if (m_bIdle)
        return 0;
    return ScorePlayerShot(pStage, this, pBullet);
}

void CEBFunnelPod::GetHitQuad(D3DVECTOR* pOut)
{
    // The pod's y counts upward, so it is negated into a screen row and lowered 16 px. The box is
    // 4 × 4 px.
    MakeTruncRowQuad(pOut, m_vPos.x, -m_vPos.y + m_fViewOffset + kRowLowering, kHitHalf, kHitHalf);
}

// ---- The formation pod ------------------------------------------------------------------------------

CEBFunnel::CEBFunnel()
{
    m_nFrameCount = EBFUNNEL_FRAMES;
    m_Flash.Stop();
    m_bIdle = 1;
}

int CEBFunnel::SetSprites(IDirect3DDevice7* lpDevice, CSprite* pNormal, CSprite* pFlash)
{
    return StoreSprites(lpDevice, pNormal, pFlash, EBFUNNEL_FRAMES);
}

float CEBFunnel::GetRow() const
{
    return -m_vPos.y + m_fViewOffset + kRowLowering;
}

void CEBFunnel::GetQuad(D3DVECTOR* pOut)
{
    // Half-sizes are a quarter of the picture's sides, matching the drawn picture at scale 1.
    MakeTruncRowQuad(pOut, m_vPos.x, GetRow(), (float)(m_nWidth / 2) * 0.5f, (float)(m_nHeight / 2) * 0.5f);
}

int CEBFunnel::Fire()
{
    // Stopped first, so a pod that is already flying restarts from its first frame.
    Stop();
    return StartFlying(EBFUNNEL_FRAMES);
}

void CEBFunnel::Move()
{
    if (m_bIdle)
        return;
    StepFrame();
}

int CEBFunnel::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    CSprite* pSprite = CurrentSprite();
    if (!pSprite)
        return 0;
    D3DXMATRIX mScale, mTurn, mMove, mTmp, mWorld;
    D3DXMatrixScaling(&mScale, m_fScale, m_fScale, m_fScale);
    D3DXMatrixRotationZ(&mTurn, m_fAngle);
    D3DXMatrixTranslation(&mMove, m_vPos.x, m_vPos.y, m_vPos.z);
    // Scale, then turn, then move: the pod scales and turns about its own centre before it is
    // placed.
    D3DXMatrixMultiply(&mTmp, &mScale, &mTurn);
    D3DXMatrixMultiply(&mWorld, &mTmp, &mMove);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_OPAQUE);
    return pSprite->Draw(lpDevice, &mWorld);
}

// ---- The triangular pod ----------------------------------------------------------------------------

CEBFunnelTri::CEBFunnelTri()
{
    m_nFrameCount = EBFUNNELTRI_FRAMES;
    m_Drift = ACCINFO{};
    // Copied into the spin as well, so both speeds are made with the clamp flag set.
    m_Drift.nClamp = 1;
    m_Spin = m_Drift;
    m_Flash.Stop();
    m_bIdle = 1;
}

int CEBFunnelTri::SetSprites(IDirect3DDevice7* lpDevice, CSprite* pBody, CSprite* pFlash)
{
    return StoreSprites(lpDevice, pBody, pFlash, EBFUNNELTRI_FRAMES);
}

// Centred on the position less the picture's offset, narrowed as the turn about y narrows it.
void CEBFunnelTri::GetQuad(D3DVECTOR* pOut)
{
    const float cx = m_vPos.x - TriPodOffset.x;
    const float cy = m_vPos.y - TriPodOffset.y;
    // cos(kTriTilt) is about 0.5, so a 64 px picture fully grown gives a half-width of 0.5 × 64 ×
    // 0.25 = 8.
    const float fHw = std::cos(kTriTilt) * (float)m_nWidth * m_fAppear * 0.25f;
    const float fHh = (float)m_nHeight * m_fAppear * 0.25f;
    MakeTruncRowQuad(pOut, cx, -cy + m_fViewOffset + kRowLowering, fHw, fHh);
}

int CEBFunnelTri::Fire()
{
    Stop();
    // Growing by 0.1 an update, it is full size after about eight updates. At the entry speed of 8
    // px it slides in about 64 px meanwhile.
    m_fAppear = 0.2f;
    m_fAngle = 0.0f;
    m_bSpin = 1;
    m_Drift.Set(2.0f, 0.3f, 0.0f, 0.0f, 0);
    m_Spin.Set(-0.001f, -0.005f, 0.0f, 0.0f, 0);
    m_fEntrySpeed = kTriEntrySpeed;
    m_nMode = MODE_DRIFT;
    return StartFlying(EBFUNNELTRI_FRAMES);
}

void CEBFunnelTri::Launch()
{
    // Fire resets the speed and mode, so Launch's values must be written after it.
    Fire();
    m_fEntrySpeed = kTriLaunchSpeed;
    m_nMode = MODE_LAUNCHED;
}

void CEBFunnelTri::Withdraw()
{
    // The mode is set before Stop, so a stopped pod still reports that it was withdrawn.
    m_nMode = MODE_WITHDRAWN;
    Stop();
}

void CEBFunnelTri::Move()
{
    if (m_bIdle)
        return;
    StepFrame();
    if (m_fAppear < 1.0f) {
        // Entry happens only while growing: the pod moves left by the entry speed each update
        // until fully shown.
        m_fAppear = std::clamp(m_fAppear + kTriGrowth, 0.0f, 1.0f);
        m_vPos.x -= m_fEntrySpeed;
    } else if (m_nMode == MODE_DRIFT) {
        m_vPos.x -= m_Drift.fValue;
        m_Drift.Step();
        // Stops once the pod is a whole picture width past the left edge.
        if (m_vPos.x < -(float)m_nWidth) {
            Stop();
            return;
        }
    } else if (m_nMode == MODE_LAUNCHED) {
        // Held: it keeps the spin rate it has reached.
        m_Spin.Set(m_Spin.fValue, 0.0f, 0.0f, 0.0f, 0);
    }
    if (m_bSpin) {
        m_fAngle += m_Spin.fValue;
        m_Spin.Step();
    }
}

int CEBFunnelTri::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    CSprite* pSprite = CurrentSprite();
    if (!pSprite)
        return 0;
    // Scale, spin, the tilt about y, then the picture moved onto its boxes and to the position.
    D3DXMATRIX mScale, mSpin, mMove, mWorld;
    D3DMATRIX mTilt;
    D3DXMatrixScaling(&mScale, m_fAppear, m_fAppear, m_fAppear);
    D3DXMatrixRotationZ(&mSpin, m_fAngle);
    // The tilt uses a fixed angle, so the picture is always narrowed by the same cosine that
    // GetQuad applies.
    RVMMatRotationY(&mTilt, kTriTilt);
    D3DXMatrixTranslation(&mMove, m_vPos.x - TriPodOffset.x, m_vPos.y - TriPodOffset.y, m_vPos.z - TriPodOffset.z);
    D3DXMatrixMultiply(&mWorld, &mScale, &mSpin);
    // Tilting after the spin turns the already spun picture, so it spins in its own plane and that
    // plane is tilted.
    D3DXMatrixMultiply(&mWorld, &mWorld, &mTilt);
    D3DXMatrixMultiply(&mWorld, &mWorld, &mMove);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_OPAQUE);
    // Depth writes are turned on after the preset, so the tilted pod hides what is drawn behind it
    // later.
    lpDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    return pSprite->Draw(lpDevice, &mWorld);
}

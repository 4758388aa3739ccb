/*
 * A homing shot drawn with one picture shared by every instance, unless the owner hands in two
 * frames of its own. Fire aims the shot, sets its lifetime and starts it homing. Each Move then
 * either flies straight in the launch phase or calls Home, which turns the velocity toward the
 * target by at most a fixed step. The shot bursts when its lifetime runs out, when it passes close
 * by the target, or in the update after the heroine's gun brings it down.
 */
#include "bullet/EBHoming.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"
#include "stage/Stage.h"

namespace {

const float kHitLowering = 16.0f;
// The passed test compares an unnormalised dot product, scaled by speed squared, with 0.3. A
// squared distance of 2500 means within 50 pixels.
const float kPassedDot = 0.3f;
const float kPassedDistance2 = 2500.0f;

// (x, y) scaled to length s; zero stays zero.
void ScaleTo(float x, float y, float s, float* pX, float* pY)
{
    const float fLength = std::sqrt(x * x + y * y);
    if (fLength == 0.0f) {
        *pX = *pY = 0.0f;
        return;
    }
    *pX = x / fLength * s;
    *pY = y / fLength * s;
}

} // namespace

CSprite& CEBHoming::GetSharedSprite()
{
    // A function-local static, made on first use and shared by every instance. LoadShared must
    // fill it before Load can succeed.
    static CSprite s_Sprite;
    return s_Sprite;
}

int CEBHoming::LoadShared(IDirect3DDevice7* lpDevice)
{
    return GetSharedSprite().CreateFromFile(lpDevice, EBHOMING_PICTURE_PATH, nullptr);
}

void CEBHoming::ReleaseShared()
{
    GetSharedSprite().Release();
}

CEBHoming::CEBHoming()
{
    m_Launch = ACCINFO{};
    m_Launch.Set(5.0f, -0.2f, 0.0f, 5.0f, 1);
    m_Speed = ACCINFO{};
    m_Speed.Set(2.0f, 0.0f, 0.0f, 0.0f, 0);
    m_Magnitude = ACCINFO{};
    m_Magnitude.nClamp = 1;
    m_bIdle = 1;
}

CEBHoming::~CEBHoming()
{
    // The handle's own destructor hands a held explosion back to the pool, still to go off.
    Release();
    Stop();
}

// The sprite is ready as soon as it is made: there is no first draw to wait for.
int CEBHoming::Load(IDirect3DDevice7* lpDevice)
{
    m_nExplosionStyle = m_Explosion.m_nStyle = 2;
    m_Item.Load(lpDevice);
    m_Item.SetKind(0);
    CSprite& sprite = GetSharedSprite();
    // Returns 0 while LoadShared has not made the texture; the item is loaded anyway.
    if (!sprite.GetTexture())
        return 0;
    sprite.GetSize(&m_nWidth, &m_nHeight);
    return 1;
}

// The owner's frames are only drawn: the boxes stay those of the shared picture.
int CEBHoming::SetSprites(IDirect3DDevice7* lpDevice, CSprite* pPair)
{
    // Load's result is ignored. m_bExternal is set whatever the frames hold; Render3D keeps the
    // shared picture while m_pPair is null.
    Load(lpDevice);
    m_pPair = pPair;
    m_bExternal = 1;
    return pPair && pPair[0].GetTexture() && pPair[1].GetTexture() ? 1 : 0;
}

void CEBHoming::Release()
{
    // Drops only the owner's frames; the shared picture stays until ReleaseShared.
    m_bExternal = 0;
    m_pPair = nullptr;
}

int CEBHoming::Fire(const D3DVECTOR* pTarget)
{
    m_fHeading = m_fDrawHeading = m_fLaunchHeading;
    if (pTarget)
        m_vTarget = *pTarget;
    m_nHitPoints = 1;
    m_nPhase = PHASE_HOMING;
    m_Launch.Restart();
    m_Speed.Restart();
    m_fVelocityX = std::cos(m_fHeading) * m_Speed.fValue;
    m_fVelocityY = std::sin(m_fHeading) * m_Speed.fValue;
    const float dy = m_vTarget.y - m_vPos.y;
    // The turn direction is fixed at firing, from whether the target is above or below. A target
    // level with the shot gives no turn at all.
    m_fTurnStep = dy > 0.0f ? m_fTurnRate : (dy < 0.0f ? -m_fTurnRate : 0.0f);
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    if (m_bExternal) {
        m_nFrame = 0;
        m_nFramePeriod = EBHOMING_FRAME_MS;
        m_dwFrameStart = dwNow;
    }
    // Drops any explosion still held from an earlier run.
    m_Explosion.Release();
    m_dwLifetime = (DWORD)m_nLifetimeSetting;
    m_dwFireTime = dwNow;
    m_bExpired = 0;
    return JoinRegistries(this);
}

void CEBHoming::Explode(BOOL bDropItem)
{
    if (bDropItem && m_bItem) {
        // The item takes the position with y flipped.
        m_Item.SetPosition(D3DVECTOR{{m_vPos.x}, {-m_vPos.y}, {m_vPos.z}});
        m_Item.Start(-2.5f, 0.0f);
    }
    m_Explosion.Explode(m_vPos.x, m_vPos.y, 0);
    Stop();
}

BOOL CEBHoming::Home()
{
    const float s = m_Speed.fValue;
    float ux, uy, wx, wy;
    ScaleTo(m_fVelocityX, m_fVelocityY, s, &ux, &uy);
    const float dx = m_vTarget.x - m_vPos.x, dy = m_vTarget.y - m_vPos.y;
    ScaleTo(dx, dy, s, &wx, &wy);
    const float c = std::cos(m_fTurnStep), sn = std::sin(m_fTurnStep);
    // The velocity turned by one step. Both vectors have length s, so each dot product with u is
    // s² times a cosine.
    const float rx = ux * c - uy * sn, ry = ux * sn + uy * c;
    const float fDesiredDot = wx * ux + wy * uy;
    // A target within one turn step of the heading is flown at directly. Otherwise the shot turns
    // the full step in the fixed direction.
    if (rx * ux + ry * uy < fDesiredDot) {
        m_fVelocityX = wx;
        m_fVelocityY = wy;
    } else {
        m_fVelocityX = rx;
        m_fVelocityY = ry;
    }
    m_vPos.x += m_fVelocityX;
    m_vPos.y += m_fVelocityY;
    m_fHeading = std::atan2(m_fVelocityY, m_fVelocityX);
    m_Magnitude.Step();
    m_Speed.Step();
    m_fDrawHeading = m_fHeading;
    // Worked example: at speed 2, s² = 4. The shot counts as passed when the target is more than
    // about 86° off its previous heading (cosine below 0.075) and within 50 pixels.
    return fDesiredDot < kPassedDot && dx * dx + dy * dy < kPassedDistance2;
}

void CEBHoming::Move()
{
    if (m_bIdle)
        return;
    BOOL bPassed = 0;
    if (m_nPhase == PHASE_LAUNCH) {
        m_vPos.x += std::cos(m_fHeading) * m_Speed.fValue;
        m_vPos.y += std::sin(m_fHeading) * m_Speed.fValue;
        m_vPos.z = 0.0f;
        m_Launch.Step();
        m_Speed.Step();
        if (m_Launch.nReached) {
            // The magnitude starts from the launch and speed values combined as the length of a
            // vector.
            const float fLength = std::sqrt(m_Launch.fValue * m_Launch.fValue + m_Speed.fValue * m_Speed.fValue);
            m_Magnitude = ACCINFO{};
            m_Magnitude.Set(fLength, 0.35f, 0.0f, 0.0f, 0);
            m_nPhase = PHASE_HOMING;
        }
    } else {
        bPassed = Home();
    }
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Owner frames alternate every m_nFramePeriod ms unless m_bBusy is set.
    if (m_bExternal && !m_bBusy && dwNow - m_dwFrameStart > (DWORD)m_nFramePeriod) {
        m_nFrame ^= 1;
        m_dwFrameStart = dwNow;
    }
    // m_bExpired makes the timeout burst happen once. A timeout or a pass bursts without an item.
    if (!m_bExpired && dwNow - m_dwFireTime > m_dwLifetime) {
        m_bExpired = 1;
        Explode(0);
    } else if (bPassed) {
        Explode(0);
    }
    // A shot brought down by the gun bursts with an item, unless a burst above has already stopped
    // it.
    if (!m_bIdle && m_nHitPoints < 1)
        Explode(1);
}

int CEBHoming::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    // Brought down already: it bursts in its next update and takes no more points meanwhile.
    if (m_bIdle || m_nHitPoints < 1)
        return 0;
    const int nConfirm = WoundByPlayerShot(pStage, this, pBullet, &m_nHitPoints);
    // The bonus comes on the hit that takes the points to zero; the burst follows in Move.
    if (nConfirm && m_nHitPoints <= 0 && pStage)
        pStage->AddScore(EBHOMING_BONUS, 0);
    return nConfirm;
}

int CEBHoming::HitByPlayer(CStage* pStage, CCrushable* pPlayer)
{
    if (m_bIdle || !pPlayer)
        return 0;
    // Counts only if the player takes the hit; the shot then scores and bursts without an item.
    if (!pPlayer->HitByEnemyBullet(pStage, this))
        return 0;
    if (pStage)
        pStage->AddScore(EBHOMING_BONUS, 0);
    Explode(0);
    return 1;
}

void CEBHoming::GetQuad(D3DVECTOR* pOut)
{
    // 0.8 of the picture size, with y flipped into screen rows.
    MakeTruncRowQuad(pOut, m_vPos.x, -m_vPos.y + m_fViewOffset + kHitLowering, (float)m_nWidth * 0.8f,
                     (float)m_nHeight * 0.8f);
}

void CEBHoming::GetHitQuad(D3DVECTOR* pOut)
{
    CEBulletPart::GetHitQuad(pOut);
    LowerQuad(pOut, m_fViewOffset + kHitLowering);
}

int CEBHoming::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    D3DXMATRIX mMove, mTurn, mLocal;
    D3DXMatrixTranslation(&mMove, m_vPos.x, m_vPos.y, m_vPos.z);
    // Turned half a turn from the heading; the rotation is applied before the translation.
    D3DXMatrixRotationZ(&mTurn, m_fDrawHeading + 3.14f);
    D3DXMatrixMultiply(&mLocal, &mTurn, &mMove);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_OPAQUE);
    DWORD dwZ = 0;
    // The depth test is off while drawing and is then restored to its previous value.
    lpDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &dwZ);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    CSprite* pSprite = m_bExternal && m_pPair ? &m_pPair[m_nFrame & 1] : &GetSharedSprite();
    pSprite->Draw(lpDevice, &mLocal);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, dwZ);
    return 1;
}

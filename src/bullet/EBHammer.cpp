/*
 * Moves a chained hammer head around an anchor that the owner sets. Each Start call chooses a mode
 * and then calls Fire, which restarts the shot. Move then advances the swing angle or the throw
 * offset in m_vHead on each update. GetTurnedOffset turns that offset by the tilt while swinging;
 * the head position, the boxes, the drawing and the chain links all come from it. After Explode,
 * Move, Render3D and HitByPlayerBullet do nothing until a Start call sets a new state.
 */
#include "bullet/EBHammer.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"
#include "rvm/rvm_stl.h"
#include "stage/Stage.h"

namespace {

// Wraps the swing angle; the value is close to 2π.
const float kFullTurn = 6.28f;
// Swish interval (ms) = kSwishBase - swing speed x kSwishSlope: 700 at the slowest, 120 at 0.7.
const float kSwishBase = 708.4058f;
const float kSwishSlope = 840.5797f;
const float kSwishSlowest = 0.01f;
const float kSwishFastest = 0.7f;
// The head brakes to rest this far from the left edge of the screen.
const float kThrowRest = 30.0f;
// Both boxes sit this many pixels below the head.
const float kBoxLowering = 16.0f;

} // namespace

CEBHammer::CEBHammer()
{
    m_Swing.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
    m_Throw.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
    // Copied into m_Swing by every StartSwing, so each swing starts on the same speed curve.
    m_SwingPreset.Set(0.0f, 0.01f, 0.0f, 0.6f, 1);
    m_Flash.Stop();
    m_bIdle = 1;
}

CEBHammer::~CEBHammer()
{
    Release();
    CScrollableSet::Unregister(this);
}

int CEBHammer::Load(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpHead, IDirectDrawSurface7* lpChain)
{
    // Returns 0 if either surface is missing or any sprite fails. Sprites made before the failure
    // are not released here.
    if (!lpHead || !lpChain || !m_HeadSprite.Create(lpDevice, lpHead, nullptr))
        return 0;
    if (!m_HeadSprite.CreateFromSurfaceKeyed(lpDevice, lpHead, &m_HeadFlash))
        return 0;
    if (!m_ChainSprite.Create(lpDevice, lpChain, nullptr))
        return 0;
    return FinishLoad(lpDevice);
}

int CEBHammer::LoadFiles(IDirect3DDevice7* lpDevice, const char* pszDir)
{
    // A null folder counts as empty. Names are appended directly, so the folder needs its trailing
    // separator.
    const rvm::string head = rvm::string(pszDir ? pszDir : "") + EBHAMMER_HEAD_FILE;
    const rvm::string chain = rvm::string(pszDir ? pszDir : "") + EBHAMMER_CHAIN_FILE;
    if (!m_HeadSprite.CreateFromFile(lpDevice, head.c_str(), nullptr))
        return 0;
    if (!m_HeadSprite.CreateFromFileKeyed(lpDevice, head.c_str(), &m_HeadFlash))
        return 0;
    if (!m_ChainSprite.CreateFromFile(lpDevice, chain.c_str(), nullptr))
        return 0;
    return FinishLoad(lpDevice);
}

int CEBHammer::FinishLoad(IDirect3DDevice7*)
{
    // Both boxes are sized from the head picture.
    m_HeadSprite.GetSize(&m_nWidth, &m_nHeight);
    m_Explosion.m_nStyle = 2;
    // No warm-up draw of the sprites: their textures are ready once loaded, and a draw from the
    // loading thread would land in the frame the main thread is drawing.
    return 1;
}

void CEBHammer::Release()
{
    // Stops the shot before freeing the sprites it draws.
    Stop();
    m_HeadSprite.Release();
    m_HeadFlash.Release();
    m_ChainSprite.Release();
}

int CEBHammer::Fire()
{
    Stop();
    // At INT_MAX hit points, player shots score but in practice never wear it down to zero.
    m_nHitPoints = EBHAMMER_HIT_POINTS;
    m_Flash.Stop();
    m_fScale = 1.0f;
    return JoinRegistries(this);
}

void CEBHammer::StartSwing()
{
    // State and preset are set before Fire restarts the shot. The swish timer starts now, and the
    // first swish plays at once.
    m_vHead = D3DVECTOR{};
    m_Swing = m_SwingPreset;
    m_fScale = 1.0f;
    m_nState = STATE_SWING;
    m_fAngle = 0.0f;
    m_dwSwishStart = CAppTimer::GetElapsed(0);
    m_bSwishBusy = 0;
    g_PCMManagerTask.Play(EBHAMMER_SWING_WAVE);
    Fire();
}

// Uniform braking that would stop the head kThrowRest pixels from the left edge; an anchor that
// close to the edge or beyond it brakes as if it were one pixel further in, so the head never runs
// away before it turns.
void CEBHammer::StartThrow()
{
    const float d = std::max(m_vPos.x - kThrowRest, 1.0f);
    const float v = -m_fThrowSpeed;
    m_vHead = D3DVECTOR{};
    m_fScale = 1.0f;
    m_nState = STATE_THROWN;
    // Worked example: an anchor at x 330 gives d = 300, v = -20 and braking of 400 / 600 ≈ 0.67
    // per update. Speed falls to zero after about 30 updates and 300 pixels. When m_Throw reports
    // reached, MoveThrown switches to the hold.
    m_Throw.Set(v, v * v / (2.0f * d), -m_fThrowSpeed, m_fThrowSpeed, 1, 0, 1);
    Fire();
}

void CEBHammer::StartHold()
{
    m_fScale = 1.0f;
    m_vHead = D3DVECTOR{};
    m_nState = STATE_HELD;
    Fire();
}

void CEBHammer::Explode()
{
    m_Explosion.Explode(m_vPos.x + m_vHead.x, m_vPos.y + m_vHead.y, 0);
    Stop();
    // Set after Stop, so every update, hit and draw ignores the shot from now on.
    m_nState = STATE_EXPLODED;
}

void CEBHammer::MoveSwing()
{
    // The angle advances by the speed before the speed is stepped. With the default chain and
    // ellipse factors, the head runs on an ellipse of 150 by 75.
    m_fAngle += m_Swing.fValue;
    m_Swing.Step();
    if (m_fAngle >= kFullTurn)
        m_fAngle -= kFullTurn;
    m_vHead.x = m_fChainLength * m_fEllipseX * std::cos(m_fAngle);
    m_vHead.y = m_fChainLength * m_fEllipseY * std::sin(m_fAngle);
    // Worked example: a speed of 0.3 gives 708.4 − 252.2 ≈ 456 ms between swishes. Speeds outside
    // 0.01–0.7 use the nearer end.
    const float c = std::clamp(m_Swing.fValue, kSwishSlowest, kSwishFastest);
    m_nSwishInterval = (int)(kSwishBase - c * kSwishSlope);
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction keeps this check right across a timer wrap.
    if (!m_bSwishBusy && dwNow - m_dwSwishStart > (DWORD)m_nSwishInterval) {
        g_PCMManagerTask.Play(EBHAMMER_SWING_WAVE);
        m_dwSwishStart = dwNow;
    }
}

void CEBHammer::MoveThrown()
{
    m_vHead.y = 0.0f;
    m_vHead.x += m_Throw.fValue;
    m_Throw.Step();
    if (m_Throw.nReached)
        m_nState = STATE_HELD;
}

void CEBHammer::Move()
{
    if (m_bIdle || m_nState == STATE_EXPLODED)
        return;
    m_Flash.Update();
    switch (m_nState) {
    case STATE_SWING:
        MoveSwing();
        break;
    case STATE_THROWN:
        MoveThrown();
        break;
    case STATE_HELD:
        // Holding pins the head on the anchor.
        m_vHead = D3DVECTOR{};
        break;
    default:
        break;
    }
    m_fScale = 1.0f;
}

void CEBHammer::GetTurnedOffset(float fShare, float* pX, float* pY) const
{
    // fShare scales the offset, so shares from 0 to 1 give points along the chain from the anchor
    // to the head.
    const float ox = m_vHead.x * fShare, oy = m_vHead.y * fShare;
    if (m_nState != STATE_SWING) {
        *pX = ox;
        *pY = oy;
        return;
    }
    const float c = std::cos(m_fTilt), s = std::sin(m_fTilt);
    *pX = ox * c - oy * s;
    *pY = ox * s + oy * c;
}

void CEBHammer::GetHeadPos(float* pX, float* pY) const
{
    float ox, oy;
    GetTurnedOffset(1.0f, &ox, &oy);
    *pX = m_vPos.x + ox;
    *pY = m_vPos.y + oy;
}

void CEBHammer::GetQuad(D3DVECTOR* pOut)
{
    float x, y;
    GetHeadPos(&x, &y);
    // y is flipped from y-up to screen rows and shifted by the view offset and kBoxLowering. The
    // box is a quarter of the picture, scaled by m_fScale.
    MakeTruncRowQuad(pOut, x, -y + m_fViewOffset + kBoxLowering, (float)m_nWidth * m_fScale * 0.25f,
                     (float)m_nHeight * m_fScale * 0.25f);
}

void CEBHammer::GetHitQuad(D3DVECTOR* pOut)
{
    float x, y;
    GetHeadPos(&x, &y);
    // Half of the half-size, halved as an integer first: a picture 65 wide gives 32 × 0.5 = 16.
    MakeTruncRowQuad(pOut, x, -y + m_fViewOffset + kBoxLowering, (float)(m_nWidth / 2) * 0.5f,
                     (float)(m_nHeight / 2) * 0.5f);
}

int CEBHammer::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    if (m_bIdle || m_nState == STATE_EXPLODED)
        return 0;
    const int nConfirm = TakePlayerShot(pStage, this, pBullet, &m_nHitPoints);
    // Unconfirmed hits, and hits that leave points, return as they are. Only a hit that takes the
    // count to zero scores the bonus and bursts at the anchor.
    if (!nConfirm || m_nHitPoints > 0)
        return nConfirm;
    if (pStage)
        pStage->AddScore(EBHAMMER_BREAK_BONUS, 0);
    m_Explosion.Explode(m_vPos.x, m_vPos.y, 0);
    return nConfirm;
}

int CEBHammer::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle || m_nState == STATE_EXPLODED || !lpDevice)
        return 1;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_OPAQUE);
    for (int i = 0; i < EBHAMMER_LINKS; i++) {
        float ox, oy;
        // Links sit at shares 0, 0.2, 0.4, 0.6 and 0.8. The first is on the anchor, and the head
        // at share 1 ends the chain.
        GetTurnedOffset((float)i * 0.2f, &ox, &oy);
        DrawSpriteAt(lpDevice, m_ChainSprite, m_vPos.x + ox, m_vPos.y + oy, m_vPos.z + m_vHead.z);
    }
    float x, y;
    GetHeadPos(&x, &y);
    // The flash picture is not shown while the timer is paused.
    const BOOL bFlash = m_Flash.IsFlashing() && !CAppTimer::IsPaused(0);
    DrawSpriteAt(lpDevice, bFlash ? m_HeadFlash : m_HeadSprite, x, y, m_vPos.z + m_vHead.z);
    return 1;
}

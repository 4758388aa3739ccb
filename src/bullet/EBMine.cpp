/*
 * Moves a mine that first slides toward a target x, then sways between two bounds while sinking a
 * constant amount each update. The mine is shot down when player shots take its hit points to
 * zero, and it then bursts. Fire picks sliding or swaying from the distance to the target. Move
 * swaps the sway direction each time the horizontal record reaches a bound. Burst fires the four
 * loaded shots and shows the score. Load or LoadFile must run before Fire, since FinishLoad sets
 * the size, the explosion style and the burst shots.
 */
#include "bullet/EBMine.h"

#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"
#include "rvm/rvm_stl.h"
#include "stage/Stage.h"

namespace {

// The speed the slide starts at, in pixels per update.
const float kSlideSpeed = 20.0f;
// Below half a pixel there is nothing to slide over: the braking would divide by (almost) zero.
const float kShortestSlide = 0.5f;
// The constant y change per update; negative, so the mine sinks in y-up positions.
const float kSinking = -2.0f;
// A mine that sinks below this y is stopped.
const float kLowestY = -520.0f;
const float kBoxLowering = 16.0f;
// The four shots go a quarter turn apart, starting at an eighth of a turn, which gives the four
// diagonals.
const float kShotSpread = 1.57f;
const float kFirstShot = 0.785f;
const float kPointLift = 30.0f;

} // namespace

CEBMine::CEBMine()
{
    m_Horz.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
    m_Vert.Set(kSinking, 0.0f, 0.0f, 0.0f, 0);
    m_vPos = D3DVECTOR{};
    m_Flash.Stop();
    m_bIdle = 1;
}

CEBMine::~CEBMine()
{
    Release();
    CScrollableSet::Unregister(this);
}

int CEBMine::Load(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpPicture)
{
    if (!lpPicture || !m_Sprite.Create(lpDevice, lpPicture, nullptr))
        return 0;
    if (!m_Sprite.CreateFromSurfaceKeyed(lpDevice, lpPicture, &m_FlashSprite))
        return 0;
    return FinishLoad(lpDevice);
}

int CEBMine::LoadFile(IDirect3DDevice7* lpDevice, const char* pszDir)
{
    // A null folder counts as empty, so only the file name is used.
    const rvm::string path = rvm::string(pszDir ? pszDir : "") + EBMINE_FILE;
    if (!m_Sprite.CreateFromFile(lpDevice, path.c_str(), nullptr))
        return 0;
    if (!m_Sprite.CreateFromFileKeyed(lpDevice, path.c_str(), &m_FlashSprite))
        return 0;
    return FinishLoad(lpDevice);
}

int CEBMine::FinishLoad(IDirect3DDevice7* lpDevice)
{
    m_Sprite.GetSize(&m_nWidth, &m_nHeight);
    m_Explosion.m_nStyle = 2;
    for (CEBHiSpeed& shot : m_Shots) {
        // Each burst shot is set up in single mode; the first failure returns 0.
        if (!shot.Setup(lpDevice, CEBHiSpeed::MODE_SINGLE))
            return 0;
    }
    // No warm-up draw of the sprites: their textures are ready once loaded, and a draw from the
    // loading thread would land in the frame the main thread is drawing.
    return 1;
}

void CEBMine::Release()
{
    Stop();
    for (CEBHiSpeed& shot : m_Shots)
        shot.Release();
    m_Sprite.Release();
    m_FlashSprite.Release();
}

// Uniform braking from 20 pixels an update to rest over the distance to the target x.
int CEBMine::Fire()
{
    Stop();
    const float d = std::fabs(m_vPos.x - m_fTargetX);
    if (d < kShortestSlide) {
        StartSway(m_fSwayStep);
    } else {
        // a = v²/2d: with 100 px to go, a = 400 / 200 = 2, so the speed drops by 2 each update and
        // reaches 0 after 10 updates.
        const float a = kSlideSpeed * kSlideSpeed / (2.0f * d);
        // The bounds keep the speed between 0 and 20 sliding right, or between -20 and 0 sliding
        // left, so braking cannot reverse it.
        if (m_vPos.x <= m_fTargetX)
            m_Horz.Set(kSlideSpeed, -a, 0.0f, kSlideSpeed, 1);
        else
            m_Horz.Set(-kSlideSpeed, a, -kSlideSpeed, 0.0f, 1);
        m_nState = STATE_SLIDE;
    }
    // Each Fire restores the full 16 hit points.
    m_nHitPoints = EBMINE_HIT_POINTS;
    m_Flash.Stop();
    return JoinRegistries(this);
}

void CEBMine::StartSway(float fStep)
{
    m_Horz.Set(0.0f, fStep, -m_fSwayLimit, m_fSwayLimit, 1);
    m_nState = STATE_SWAY;
}

void CEBMine::Move()
{
    if (m_bIdle)
        return;
    m_Flash.Update();
    if (m_nState == STATE_SLIDE) {
        // It sways off the way it was braking: a mine slid out leftwards first drifts right.
        if (m_Horz.nReached)
            StartSway(m_Horz.fStep < 0.0f ? -m_fSwayStep : m_fSwayStep);
    } else if (m_Horz.nReached) {
        // While swaying, the step is reversed at each bound, so the speed swings between -7.5 and
        // 7.5 by 0.4 per update.
        m_Horz.fStep = -m_Horz.fStep;
        m_Horz.nReached = 0;
    }
    // The position moves by the values from before this update's Step.
    m_vPos.x += m_Horz.fValue;
    m_vPos.y += m_Vert.fValue;
    m_Horz.Step();
    m_Vert.Step();
    if (m_vPos.y < kLowestY || m_nHitPoints < 1)
        Stop();
}

void CEBMine::GetQuad(D3DVECTOR* pOut)
{
    // The box is 0.8 of the sprite, with its y turned into a screen row and lowered 16.
    MakeTruncRowQuad(pOut, m_vPos.x, -m_vPos.y + m_fViewOffset + kBoxLowering, (float)m_nWidth * 0.8f,
                     (float)m_nHeight * 0.8f);
}

void CEBMine::GetHitQuad(D3DVECTOR* pOut)
{
    CEBulletPart::GetHitQuad(pOut);
    LowerQuad(pOut, m_fViewOffset + kBoxLowering);
}

int CEBMine::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    if (m_bIdle)
        return 0;
    const int nConfirm = TakePlayerShot(pStage, this, pBullet, &m_nHitPoints);
    // Only a counted shot that takes the hit points to zero scores and bursts; until then, the
    // confirmation passes back unchanged.
    if (!nConfirm || m_nHitPoints > 0)
        return nConfirm;
    if (pStage)
        pStage->AddScore(EBMINE_BURST_BONUS, 0);
    Burst();
    return nConfirm;
}

void CEBMine::Burst()
{
    // Stopping first removes the mine from play before its pieces start.
    Stop();
    m_Explosion.Explode(m_vPos.x, m_vPos.y, 0);
    for (int i = 0; i < EBMINE_SHOTS; i++) {
        CEBHiSpeed& shot = m_Shots[i];
        shot.SetAngle((float)i * kShotSpread + kFirstShot);
        shot.SetPosition(m_vPos);
        shot.SetLowSpeed();
        shot.Fire();
    }
    m_Point.m_fX = m_vPos.x;
    // The score number's y is a screen row, set 30 above the mine.
    m_Point.m_fY = kPointLift - m_vPos.y;
    m_Point.m_fZ = m_vPos.z;
    m_Point.SetNumber(EBMINE_BURST_BONUS);
    m_Point.Start(6.0f, 50.0f, 500);
}

int CEBMine::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle || !lpDevice)
        return 1;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_OPAQUE);
    // While paused, the plain sprite is shown even if a flash is running.
    const BOOL bFlash = m_Flash.IsFlashing() && !CAppTimer::IsPaused(0);
    DrawSpriteAt(lpDevice, bFlash ? m_FlashSprite : m_Sprite, m_vPos.x, m_vPos.y, m_vPos.z);
    return 1;
}

/*
 * Loads the two shared shot pictures and the two shot speeds, then runs each normal shot's flight.
 * Fire arms four hit points. Move advances the shot along its angle and stops it once it is idle,
 * spent with no burst running, or off screen. Player hits wear the points down until the shot
 * leaves collisions and bursts where it is. The hi-speed shot passes every call to its two normal
 * shots, using one or both by mode. Shots built before LoadShared keep the built-in 6.5 and 15,
 * because the constructors read the current values.
 */
#include "bullet/EBNormal.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Param.h"
#include "engine/picture/SurfaceUtil.h"
#include "stage/Stage.h"

namespace {

const char kIndexFile[] = "SystemIndex.txt";
const char* const kRegions[EBNORMAL_GRAPHICS] = {"EnemyShot1.bmp", "EnemyShot2.bmp"};
// The picture is drawn this far above the shot's row.
const int kDrawLift = 16;

CDSurface s_Pictures[EBNORMAL_GRAPHICS];
float s_fDefaultSpeed = 6.5f;
float s_fHiSpeed = 15.0f;

} // namespace

// ---- Normal shot ----------------------------------------------------------------------------------

int CEBNormal::LoadShared(IDirect3DDevice7* lpDevice)
{
    // Entries 0 and 1 of the same parameter; each third argument equals the value the variable
    // starts with.
    s_fDefaultSpeed = GetParamFloat("ENEMY_BULLET_SPEED", 0, 6.5f);
    s_fHiSpeed = GetParamFloat("ENEMY_BULLET_SPEED", 1, 15.0f);
    for (int i = 0; i < EBNORMAL_GRAPHICS; i++) {
        // The first missing picture ends the load with 0, and the pictures loaded before it stay
        // loaded.
        if (!s_Pictures[i].LoadFromIndex(lpDevice, IMGKEY{kIndexFile, kRegions[i]}, nullptr, MEM_VIDEO))
            return 0;
        s_Pictures[i].SetColorKeyGreen();
    }
    return 1;
}

void CEBNormal::ReleaseShared()
{
    for (CDSurface& picture : s_Pictures)
        picture.Release();
}

float CEBNormal::GetDefaultSpeed()
{
    return s_fDefaultSpeed;
}

float CEBNormal::GetHiSpeed()
{
    return s_fHiSpeed;
}

CEBNormal::CEBNormal()
{
    // A cleared record at the default speed with no clamp; the shot then waits idle until Fire.
    m_Speed = ACCINFO{};
    m_Speed.fValue = s_fDefaultSpeed;
    m_Speed.fStart = s_fDefaultSpeed;
    m_Speed.nClamp = 0;
    m_bIdle = 1;
}

CEBNormal::~CEBNormal()
{
    Stop();
    Release();
}

int CEBNormal::SetSpeed(float fSpeed)
{
    m_Speed.Set(fSpeed, 0.0f, 0.0f, 0.0f, 0);
    return 0;
}

int CEBNormal::SetGraphic(IDirect3DDevice7*, int nGraphic)
{
    m_nGraphic = nGraphic;
    // m_nGraphic keeps the value as given, but the size comes from the clamped picture: graphic 5
    // takes picture 1's size, and GetQuad and Render2D also treat it as graphic 1.
    const int n = std::clamp(nGraphic, 0, EBNORMAL_GRAPHICS - 1);
    s_Pictures[n].GetSize(&m_nWidth, &m_nHeight);
    m_Explosion.m_nStyle = EXPBOMB_STYLE_SHOT;
    return 1;
}

int CEBNormal::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    if (m_bIdle)
        return 0;
    // Only a confirmed wound that leaves no hit points brings the shot down; it is then taken out
    // of collisions and bursts at its own position, and while the burst runs Move keeps it alive.
    const int nConfirm = WoundByPlayerShot(pStage, this, pBullet, &m_nHitPoints);
    if (!nConfirm || m_nHitPoints > 0)
        return nConfirm;
    CCrushableSet::Unregister(this);
    m_Explosion.Explode(m_vPos.x, m_vPos.y, 0);
    return nConfirm;
}

void CEBNormal::GetQuad(D3DVECTOR* pOut)
{
    // Graphic 0 passes half its size in whole pixels (9 → 4); any other graphic passes two thirds
    // (12 → 8).
    if (m_nGraphic == 0) {
        MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, (float)(m_nWidth / 2), (float)(m_nHeight / 2));
        return;
    }
    MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, (float)m_nWidth * (2.0f / 3.0f), (float)m_nHeight * (2.0f / 3.0f));
}

void CEBNormal::GetHitQuad(D3DVECTOR* pOut)
{
    CEBulletPart::GetHitQuad(pOut);
    // The previous y goes in negated, the same flip Render2D uses to turn y into a row.
    SweepQuad(pOut, m_vPrev.x, -m_vPrev.y);
}

int CEBNormal::Fire()
{
    m_nHitPoints = EBNORMAL_HIT_POINTS;
    // Starting the sweep at the launch point keeps the first hit box from stretching back to where
    // an earlier flight ended, and dropping the old burst lets IsExploding read false again.
    m_vPrev = m_vPos;
    m_Explosion.Release();
    return JoinRegistries(this);
}

void CEBNormal::Move()
{
    // Set before every exit, so a shot that stops or is bursting sweeps over nothing.
    m_vPrev = m_vPos;
    if (m_bIdle) {
        Stop();
        return;
    }
    if (m_nHitPoints < 1 && !IsExploding()) {
        Stop();
        return;
    }
    // Tested before the burst check, so a shot that leaves the screen stops even in mid-burst.
    if (!IsOnScreen()) {
        Stop();
        return;
    }
    if (IsExploding())
        return;
    // Angle 0 at speed 6.5 moves 6.5 along x; the speed is stepped only after it has been used.
    m_vPos.x += std::cos(m_fAngle) * m_Speed.fValue;
    m_vPos.y += std::sin(m_fAngle) * m_Speed.fValue;
    m_Speed.Step();
}

int CEBNormal::Render2D(IDirectDrawSurface7* lpSurface)
{
    if (m_bIdle || IsExploding() || m_nHitPoints < 1)
        return 1;
    IDirectDrawSurface7* lpPicture = s_Pictures[std::clamp(m_nGraphic, 0, EBNORMAL_GRAPHICS - 1)].GetSurface();
    if (!lpSurface || !lpPicture)
        return 0;
    const int nLeft = (int)(m_vPos.x - (float)m_nWidth * 0.5f);
    // y grows upwards, so the row is its negation, lifted 16: y = -100 with height 8 gives top 80.
    const int nTop = -kDrawLift - (int)(m_vPos.y + (float)m_nHeight * 0.5f);
    RECT rcSrc, rcDest;
    GetClippedBltRects(nLeft, nTop, m_nWidth, m_nHeight, &rcSrc, &rcDest);
    return SUCCEEDED(lpSurface->Blt(&rcDest, lpPicture, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr)) ? 1 : 0;
}

// ---- Hi-speed shot --------------------------------------------------------------------------------

CEBHiSpeed::CEBHiSpeed()
{
    // SetSpeed clears acceleration, so both shots keep the hi speed unchanged.
    for (CEBNormal& shot : m_Shots)
        shot.SetSpeed(CEBNormal::GetHiSpeed());
    m_bIdle = 1;
}

CEBHiSpeed::~CEBHiSpeed()
{
    Release();
}

BOOL CEBHiSpeed::IsIdle()
{
    switch (m_nMode) {
    case MODE_SINGLE:
        return m_Shots[0].IsIdle();
    case MODE_PAIR:
        return m_Shots[0].IsIdle() && m_Shots[1].IsIdle();
    default:
        return 1;
    }
}

int CEBHiSpeed::Collide(CStage* pStage, CCrushable* pOther)
{
    return pOther ? pOther->HitByEnemyBullet(pStage, this) : 0;
}

int CEBHiSpeed::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    switch (m_nMode) {
    case MODE_SINGLE:
        return m_Shots[0].HitByPlayerBullet(pStage, pBullet);
    case MODE_PAIR: {
        // Both shots are tried with the same bullet, so one bullet can wound both.
        const int n0 = m_Shots[0].HitByPlayerBullet(pStage, pBullet);
        const int n1 = m_Shots[1].HitByPlayerBullet(pStage, pBullet);
        return n0 || n1 ? 1 : 0;
    }
    default:
        return 0;
    }
}

int CEBHiSpeed::Fire()
{
    switch (m_nMode) {
    case MODE_SINGLE:
        m_Shots[0].SetPosition(m_vShotPos);
        return m_Shots[0].Fire();
    case MODE_PAIR: {
        // The pair sits 10 to either side of the flight line: angle 0 puts shot 0 at y + 10 and
        // shot 1 at y - 10. Only the second shot's result is returned.
        const float s = std::sin(m_fAngle), c = std::cos(m_fAngle);
        const D3DVECTOR& p = m_vShotPos;
        m_Shots[0].SetPosition(D3DVECTOR{{p.x + -10.0f * s}, {p.y + 10.0f * c}, {p.z}});
        m_Shots[1].SetPosition(D3DVECTOR{{p.x + 10.0f * s}, {p.y + -10.0f * c}, {p.z}});
        m_Shots[0].Fire();
        return m_Shots[1].Fire();
    }
    default:
        return m_nMode;
    }
}

void CEBHiSpeed::Stop()
{
    for (CEBNormal& shot : m_Shots)
        shot.Stop();
}

void CEBHiSpeed::Move()
{
    for (CEBNormal& shot : m_Shots)
        shot.Move();
}

int CEBHiSpeed::Render3D(IDirect3DDevice7* lpDevice)
{
    for (CEBNormal& shot : m_Shots)
        shot.Render3D(lpDevice);
    return 1;
}

void CEBHiSpeed::SetSpeed(float fSpeed)
{
    for (CEBNormal& shot : m_Shots)
        shot.SetSpeed(fSpeed);
}

void CEBHiSpeed::SetAngle(float fAngle)
{
    for (CEBNormal& shot : m_Shots)
        shot.SetAngle(fAngle);
    m_fAngle = fAngle;
}

int CEBHiSpeed::Setup(IDirect3DDevice7* lpDevice, int nMode)
{
    for (CEBNormal& shot : m_Shots) {
        if (!shot.SetGraphic(lpDevice, 1))
            return 0;
    }
    // The mode is stored only after both shots accept picture 1.
    m_nMode = nMode;
    return 1;
}

void CEBHiSpeed::Release()
{
    for (CEBNormal& shot : m_Shots)
        shot.Release();
}

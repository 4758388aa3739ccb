/*
 * Runs a homing missile spell. Start fans the missiles out from m_vOrigin and registers the weapon
 * with CCrushableSet. Update drives each missile through a timed three-phase flight, Draw renders
 * their smoke trails, and the Hit methods spend a missile on contact. Each missile keeps a ring of
 * stamps recording where its head has been, and PlaceTrails reads that ring so the trailing puffs
 * follow the head's path with a lag. Load must run before Start, because it creates the star
 * texture every puff draws with and reads the tuning values.
 */
#include "player/SWeapon2.h"

#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/base/Param.h"
#include "engine/picture/RenderState.h"
#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"
#include "stage/ObjectLabel.h"

namespace {

const float kFanStep = 0.5233334f;
const float kLevelReach = 50.0f;
const float kHalfBox = 32.0f;
const float kTrailSpacing = 40.0f;
const float kTrailHalf[HAWK_TRAILS] = {40.0f, 38.0f, 36.0f};
const char* const kVoices[3] = {".\\GameData\\System\\CvHawkWind1.wav", ".\\GameData\\System\\CvHawkWind2.wav",
                                ".\\GameData\\System\\CvHawkWind3.wav"};
const char kLaunchSound[] = ".\\GameData\\System\\HawkWind.wav";

D3DMATRIX RotationZ(float fAngle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, fAngle);
    return m;
}

} // namespace

CSWeapon2::CSWeapon2()
{
    for (MISSILE& m : m_Missiles)
        m = MISSILE{};
}

CSWeapon2::~CSWeapon2()
{
    Release();
}

void CSWeapon2::Release()
{
    for (MISSILE& m : m_Missiles) {
        for (TRAIL& t : m.Trail)
            t.Puff.Stop();
    }
    SafeRelease(m_lpStar);
}

int CSWeapon2::Load(IDirect3DDevice7* lpDevice)
{
    // Release first stops the puffs and drops the texture from any earlier Load before a new one
    // is created.
    Release();
    m_lpStar = CreateTextureFromFile(lpDevice, STAR_TEXTURE_PATH, nullptr);
    for (MISSILE& m : m_Missiles) {
        for (int k = 0; k < HAWK_TRAILS; k++) {
            CSmokeSW& puff = m.Trail[k].Puff;
            puff.SetTexture(m_lpStar);
            puff.SetHalfSize(kTrailHalf[k]);
            // The front trail is brightest: with HAWK_TRAILS of 3 the grey runs 1.0, 0.83 and 0.67
            // for k = 0, 1 and 2.
            const float fGrey = (float)(HAWK_TRAILS - k) / 6.0f + 0.5f;
            puff.SetStartColor(fGrey, fGrey, fGrey);
            puff.SetColorStep(0.0f);
            puff.SetColorJitter(0);
        }
    }
    // Each parameter falls back to the field's current value, so a missing entry keeps the
    // built-in default.
    m_fMissileSpeed = GetParamFloat("MISSILE_SPEED", 0, m_fMissileSpeed);
    m_fMissileAcc = GetParamFloat("MISSILE_ACC", 0, m_fMissileAcc);
    m_dwAccTime = (DWORD)GetParamInt("ACC_TIME", 0, (int)m_dwAccTime);
    m_dwHomingTime = (DWORD)GetParamInt("HOMING_TIME", 0, (int)m_dwHomingTime);
    m_nDamage = GetParamInt("MISSILE_DAMAGE", 0, m_nDamage);
    return 1;
}

void CSWeapon2::ResetMissiles()
{
    for (int i = 0; i < HAWK_MISSILES; i++) {
        MISSILE& m = m_Missiles[i];
        for (TRAIL& t : m.Trail) {
            t.Puff.Stop();
            // Every trail and stamp restarts at the origin, so the lagging trails read launch
            // positions rather than positions from the previous flight.
            t.vPos = m_vOrigin;
        }
        m.bHit = 0;
        m.fDistance = 0.0f;
        m.fSpacing = kTrailSpacing;
        // Missile i heads off at i times kFanStep radians, which spreads the missiles into a fan.
        m.fAngle = (float)i * kFanStep;
        m.fSpeed = m_fMissileSpeed;
        m.fAcc = m_fMissileAcc;
        for (STAMP& s : m.Stamps)
            s = STAMP{m_vOrigin, m.fAngle};
        m.nHead = 0;
    }
}

void CSWeapon2::Start(int nVoice)
{
    // Stop runs first, so the weapon is unregistered before the Register below, even when Start is
    // called during a flight.
    Stop();
    ResetMissiles();
    m_dwLaunch = CAppTimer::GetElapsed(0);
    for (MISSILE& m : m_Missiles)
        m.nState = 0;
    m_nPhase = 0;
    m_vLaunch = m_vOrigin;
    CCrushableSet::Register(this);
    // Voices 0 to 8 pick one of three clips by nVoice % 3, so 4 plays the second clip; any other
    // value plays only the launch sound.
    if (nVoice >= 0 && nVoice <= 8)
        PlaySoundFile(kVoices[nVoice % 3]);
    PlaySoundFile(kLaunchSound);
    m_bFinished = 0;
}

void CSWeapon2::Stop()
{
    CCrushableSet::Unregister(this);
    m_bFinished = 1;
}

// Record 1 follows two stamps behind the newest, record 2 four.
void CSWeapon2::PlaceTrails(MISSILE& m)
{
    STAMP& s = m.Stamps[m.nHead];
    s.vPos = m.Trail[0].vPos;
    s.fAngle = m.fAngle;
    m.Trail[0].Puff.SetMatrix(RotationZ(m.fAngle));
    m.nHead = (m.nHead + 1) % STAMP_NUM;
    // nNewest is -1 right after nHead wraps to 0, and adding 2 * STAMP_NUM keeps the index
    // non-negative. With nNewest at 5, trail 1 reads slot 3 and trail 2 reads slot 1.
    const int nNewest = m.nHead - 1;
    for (int k = 1; k < HAWK_TRAILS; k++) {
        const STAMP& old = m.Stamps[(nNewest - 2 * k + 2 * STAMP_NUM) % STAMP_NUM];
        m.Trail[k].vPos = old.vPos;
        m.Trail[k].Puff.SetMatrix(RotationZ(old.fAngle));
    }
}

void CSWeapon2::StepMissile(MISSILE& m, DWORD)
{
    D3DVECTOR& p = m.Trail[0].vPos;
    // Speed is a distance per update, not per millisecond; the time argument is unused.
    p.x += cosf(m.fAngle) * m.fSpeed;
    p.y += sinf(m.fAngle) * m.fSpeed;
    m.fDistance += m.fSpeed;
    // In state 0 the heading stays fixed, fDistance gains the speed twice per update, and the
    // speed grows by fAcc.
    if (m.nState == 0) {
        PlaceTrails(m);
        m.fDistance += m.fSpeed;
        m.fSpeed += m.fAcc;
        return;
    }
    // State 1 re-aims at the target every update. Once the head is within 50 of the target in x or
    // in y, the missile drops to state 2, which keeps the last heading.
    if (m.nState == 1) {
        const bool bLevelX = p.x > m_vTarget.x - kLevelReach && p.x <= m_vTarget.x + kLevelReach;
        const bool bLevelY = p.y > m_vTarget.y - kLevelReach && p.y <= m_vTarget.y + kLevelReach;
        if (bLevelX || bLevelY)
            m.nState = 2;
        m.fAngle = atan2f(m_vTarget.y - p.y, m_vTarget.x - p.x);
    }
    PlaceTrails(m);
}

void CSWeapon2::Update()
{
    if (m_bFinished)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction gives the right elapsed time even across a timer wrap.
    const DWORD t = dwNow - m_dwLaunch;
    if (t > m_dwAccTime && m_nPhase == 0) {
        m_nPhase = 1;
        for (MISSILE& m : m_Missiles)
            m.nState = 1;
        // The target is looked up once, when homing begins, from the launch x. Its y is negated to
        // match the flipped y used by the hit boxes.
        CCrushableSet::FindTarget(&m_vTarget, m_vLaunch.x);
        m_vTarget.y = -m_vTarget.y;
    }
    if (t > m_dwHomingTime && m_nPhase == 1) {
        m_nPhase = 2;
        for (MISSILE& m : m_Missiles)
            m.nState = 2;
    }
    for (MISSILE& m : m_Missiles) {
        StepMissile(m, dwNow);
        for (int k = 0; k < HAWK_TRAILS; k++) {
            TRAIL& trail = m.Trail[k];
            // Trail k starts only once the missile has gone k * fSpacing (0, 40, 80 at the default
            // spacing) and its puff is idle. The puff is reset at the launch point and then moved
            // to its trail position.
            if ((float)k * m.fSpacing <= m.fDistance && trail.Puff.IsFinished()) {
                trail.Puff.SetPosition(m_vLaunch.x, m_vLaunch.y, m_vLaunch.z);
                trail.Puff.Reset();
            }
            trail.Puff.Update();
            trail.Puff.SetPosition(trail.vPos.x, trail.vPos.y, 0.0f);
        }
    }
}

int CSWeapon2::Draw(IDirect3DDevice7* lpDevice)
{
    if (m_bFinished || !lpDevice)
        return 1;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DMATRIX mSaved;
    // The world matrix is saved and put back afterwards, so later drawing gets the matrix it had
    // before the puffs.
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    for (MISSILE& m : m_Missiles) {
        if (m.bHit)
            continue;
        for (TRAIL& t : m.Trail)
            t.Puff.Draw(lpDevice);
    }
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return 1;
}

void CSWeapon2::GetMissileBox(int i, float* pBox) const
{
    // The box is 64 square around the head, with y negated into hit-test space: a head at (100,
    // -50) gives (68, 18, 132, 82).
    const D3DVECTOR& p = m_Missiles[i].Trail[0].vPos;
    pBox[0] = p.x - kHalfBox;
    pBox[1] = -p.y - kHalfBox;
    pBox[2] = p.x + kHalfBox;
    pBox[3] = kHalfBox - p.y;
}

// The first missile whose box shares a cell with the other and has a corner inside its rectangle
// is spent; one missile per test.
int CSWeapon2::TestHit(CCrushable* pOther, int nFamily)
{
    WEAPONTARGET target;
    if (m_bFinished || !GetWeaponTarget(pOther, nFamily, &target))
        return 0;
    for (int i = 0; i < HAWK_MISSILES; i++) {
        MISSILE& m = m_Missiles[i];
        if (m.bHit)
            continue;
        float b[4];
        GetMissileBox(i, b);
        if (!IsCellMaskOverlap(BoxCellMask(b[0], b[1], b[2], b[3]), target.mask))
            continue;
        // The corners are taken in this order: right-top, right-bottom, left-top, left-bottom.
        const float px[4] = {b[2], b[2], b[0], b[0]}, py[4] = {b[1], b[3], b[1], b[3]};
        for (int k = 0; k < 4; k++) {
            if (!IsPointInRect(target.rc, px[k], py[k]))
                continue;
            // Marking the missile and stopping its trails removes it from later tests and from
            // drawing.
            m.bHit = 1;
            for (TRAIL& t : m.Trail)
                t.Puff.Stop();
            return 1;
        }
    }
    return 0;
}

int CSWeapon2::Collide(CStage* pStage, CCrushable* pOther)
{
    // Collision is turned around: the other object decides through HitByPlayerBullet, which
    // receives this weapon. A null object gives 0.
    return pOther ? pOther->HitByPlayerBullet(pStage, this) : 0;
}

int CSWeapon2::HitByEnemyBullet(CStage*, CCrushable* pBullet)
{
    return TestHit(pBullet, CRUSH_ENEMY_BULLET);
}

int CSWeapon2::HitByEnemyPart(CStage*, CCrushable* pPart)
{
    return TestHit(pPart, CRUSH_ENEMY_PART);
}

int CSWeapon2::HitByLabel(CStage* pStage, CCrushable* pLabel)
{
    // The label's object is told only when a missile was actually spent on it.
    if (!TestHit(pLabel, CRUSH_LABEL))
        return 0;
    return pLabel->GetObjectLabel()->HitByPlayerBullet(pStage, this);
}

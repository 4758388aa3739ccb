/*
 * Scripts a boss with a single body part through three phases keyed on m_nTick. Phase 0 swoops in,
 * fires four aimed shots and glides in for a sword lunge. Phase 1 dashes up and down firing a
 * laser with recoil, then charges across the screen. Phase 2 lunges, then alternates danger
 * beacons with shield charges from each side. OnTick picks the phase from the state; each phase
 * moves the body by the values of its ACCINFO motions before stepping them, resets m_nTick to loop
 * and calls CheckPhase at set ticks. The kind class creates the body and draws its beacons, gun,
 * shield and saber light.
 */
#include "enemy/EnemyZM.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/frame/WinMain.h"
#include "enemy/EnemyLabel.h"

namespace {

// The off-screen start to the right; StartShieldCharge and the phase 2 loop restart from here too.
const float kStartX = 940.0f;
const float kStartY = 256.0f;
// The laser muzzle's offset from the body, mirrored in x when facing left; y is in the body's
// y-down terms.
const float kMuzzleX = 160.0f;
const float kMuzzleY = -38.0f;
const float kSaberX = -40.0f;
const float kSaberY = 20.0f;
const float kShieldX = 30.0f;
// The origin of the aimed shots, relative to the body.
const float kShotX = -30.0f;
const float kShotY = -70.0f;
const float kGunX = 99.0f;
const float kGunY = 64.0f;
const float kSwoopAngle = 0.8726646f;
const float kSwoopSpeed = 8.0f;
const float kGlideRestX = 450.0f;
// Phase 1 dashes keep the body between these heights.
const float kDashTop = 120.0f;
const float kDashBottom = 455.0f;
const float kDashSpeed = 5.0f;
// Fixed dash angles, written after DashTo and replacing the angle it computes.
const float kDashUp = -1.57f;
const float kDashDown = 1.57f;
const float kChargeLeftRest = 70.0f;
const float kChargeRightRest = 560.0f;
const float kPhase1RestX = 560.0f;
const float kShieldChargeSpeed = 20.0f;
// The glide's braking step is 10 / 88, so a speed of 10 stops after 88 steps, having moved roughly
// 440.
const float kPhase2Glide = 0.11363637f;
// An unbounded acceleration for leaving the screen after a lunge or swing.
const float kLeaveAcceleration = 0.5f;
const float kBeaconRightX = 544.0f;
const float kBeaconLeftX = 97.0f;
// The lunge speed grows by 20 per step up to 40.
const float kLungeStep = 20.0f;
const float kLungeReach = 40.0f;
const float kLaserGrowth = 40.0f;
const DWORD kLaserHoldMs = 500;
const float kLaserScale = 0.4f;
const DWORD kShieldLifetimeMs = 2000;
// Phase 1 starts its sub-machine at this tick; a charge sets m_nTick to the second value and
// counts from one past it.
const int kFirstSubMachineTick = 190;
const int kChargeTickCounter = 350;

// A distance this short gives no braking to steer by: the value stops at once.
const float kShortestBrake = 1.0f;

void Clear(ACCINFO& a)
{
    // Zero value, step and range, with the limit flag off.
    a.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
}

void ClearReached(ACCINFO& a)
{
    // Marked reached, so code that checks nReached leaves this motion alone.
    Clear(a);
    a.nReached = 1;
}

// A motion that brakes from its value to rest over the distance; the value's own sign tells the
// direction. A distance of nothing stops it where it is.
void BrakeOver(ACCINFO& a, float fDistance)
{
    const float v = a.fValue;
    if (fDistance < kShortestBrake) {
        a.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
        a.nReached = 1;
        return;
    }
    // This follows from v² = 2·a·d, with the step's sign opposite the value's. Example: v = -5
    // over distance 50 gives step +0.25 and range -5 to 0, so the value reaches 0 after 20 steps,
    // having moved about 50.
    const float fStep = -(v * v) / (2.0f * fDistance) * (v < 0.0f ? -1.0f : 1.0f);
    a.Set(v, fStep, std::min(v, 0.0f), std::max(v, 0.0f), 1);
}

const char* const kImages[BOSS_IMAGE_NUM] = {"ZM_MSZ006a.bmp", "ZM_MSZ006b.bmp", "ZM_MSZ006c.bmp", "ZM_MSZ006d.bmp"};

} // namespace

const BOSSINFO CEnemyZM::s_Info = {
    1, ENEMY_FAMILY_ZM, "Z.M.Zorva", "BossMSZ006Index.txt",
    {kImages[0], kImages[1], kImages[2], kImages[3]}, "ZM_MSZ006carbon.bmp", "BOSS_HRR_ZM"};

// ---- The body ---------------------------------------------------------------------------------------

CEnemyPartZM::CEnemyPartZM()
{
    Clear(m_AccLunge);
}

CEnemyPartZM::~CEnemyPartZM()
{
    // Stops every weapon effect the body owns.
    CEnemyPartZM::StopWeapons();
}

void CEnemyPartZM::SetFacingRight(BOOL bRight)
{
    // Keeps m_bFacingRight and bit 0 of the draw flags in step; a set bit is the right-facing,
    // mirrored picture.
    m_bFacingRight = bRight ? 1 : 0;
    if (bRight)
        m_dwDrawFlags |= 1u;
    else
        m_dwDrawFlags &= ~1u;
}

void CEnemyPartZM::Place(CEnemyLabel*)
{
    m_vPos = D3DVECTOR{{kStartX}, {kStartY}, {0.0f}};
    // Enters from off the right. The x speed of -5 eases toward 0 at 1/36 per tick over 180 ticks,
    // while the y speed runs from -1.5 to 1.5 at 1/54 per tick over 162 ticks.
    m_AccX.Set(-5.0f, 1.0f / 36.0f, -5.0f, 0.0f, 1);
    m_AccY.Set(-1.5f, 1.0f / 54.0f, -1.5f, 1.5f, 1);
    Clear(m_AccLunge);
    SelectBodyImage(0);
    m_nTick = 0;
    m_bFacingRight = 0;
    m_dwDrawFlags &= ~1u;
    // The sub-machine is switched off, and the weapons of a previous appearance are stopped.
    m_bSubActive = 0;
    m_Shield.Stop();
    m_Laser.Stop();
    m_Beacon[0].Stop();
    m_Beacon[1].Stop();
}

int CEnemyPartZM::LoadWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel*)
{
    // The index may be missing; then no shield frames or gun picture are made.
    CBmpIndex* pIndex = GetIndex();
    m_Saber.Load(lpDevice);
    for (CEBMoveSaber& m : m_MoveSaber) {
        m.Load(lpDevice);
        m.m_Speed.Set(5.0f, 1.7f, 0.0f, 0.0f, 0);
    }
    m_SaberLight.Load(lpDevice, pIndex, "ZM_Saber1.bmp", "ZM_Saber2.bmp");
    for (CEBHiSpeed& s : m_HiSpeed)
        s.Setup(lpDevice, 0);
    m_Laser.Load(lpDevice);
    m_Laser.m_fGrowth = kLaserGrowth;
    m_Laser.m_dwHoldTime = kLaserHoldMs;
    m_Laser.m_fScale = m_Laser.m_fScaleStart = kLaserScale;
    m_Beacon[0].Load(lpDevice, 0);
    m_Beacon[1].Load(lpDevice, 0);
    IDirectDrawSurface7* lpFrames[2] = {nullptr, nullptr};
    if (pIndex) {
        lpFrames[0] = pIndex->CreateSurfaceByDevice(lpDevice, "MSZ006Shield1.bmp", nullptr, MEM_SYSTEM);
        lpFrames[1] = pIndex->CreateSurfaceByDevice(lpDevice, "MSZ006Shield2.bmp", nullptr, MEM_SYSTEM);
    }
    // The shield is created only when both frames loaded; the local references are released
    // afterwards either way.
    if (lpFrames[0] && lpFrames[1])
        m_Shield.Create(lpDevice, lpFrames[0], lpFrames[1]);
    SafeRelease(lpFrames[0]);
    SafeRelease(lpFrames[1]);
    m_Shield.m_fScale = 1.0f;
    m_Shield.SetLifetime(kShieldLifetimeMs);
    // The gun picture is rebuilt on each load. Its size stays 0 by 0 if creation fails, and
    // DrawGun then finds no surface.
    m_Gun.Release();
    m_nGunWidth = m_nGunHeight = 0;
    IDirectDrawSurface7* lpGun = pIndex ? pIndex->CreateSurfaceByDevice(lpDevice, "ZM_Gun.bmp", nullptr, MEM_SYSTEM)
                                        : nullptr;
    if (lpGun && m_Gun.Create(lpDevice, lpGun, nullptr, MEM_SYSTEM)) {
        m_Gun.SetColorKeyGreen();
        m_Gun.GetSize(&m_nGunWidth, &m_nGunHeight);
    }
    SafeRelease(lpGun);
    // Always reports success, even when pictures were missing.
    return 1;
}

void CEnemyPartZM::StopWeapons()
{
    m_ExpBoss.Stop();
    for (CEBHiSpeed& s : m_HiSpeed)
        s.Stop();
    m_Laser.Stop();
    m_Saber.Stop();
    for (CEBMoveSaber& m : m_MoveSaber)
        m.Stop();
    m_SaberLight.Stop();
    m_Shield.Stop();
}

void CEnemyPartZM::FinishWeapons(CStage*)
{
    // Unlike StopWeapons, only the shield and laser stop here.
    m_Shield.Stop();
    m_Laser.Stop();
}

void CEnemyPartZM::FilterDamage(int* pnDamage)
{
    // Picture 3 is the charging body, so hits during a charge count double: power 15 takes 30.
    if (m_nImage == 3)
        *pnDamage *= 2;
}

void CEnemyPartZM::PositionWeapons(CEnemyLabel* pLabel)
{
    // The label's y offset is kept for later positions; the saber light advances each call.
    m_fLabelOffset = pLabel->GetOffsetY();
    m_SaberLight.Update();
}

// ---- The moves --------------------------------------------------------------------------------------

void CEnemyPartZM::FireHiSpeed(int i, CEnemyLabel* pLabel)
{
    D3DVECTOR vTarget;
    pLabel->GetTargetPos(&vTarget);
    const float ox = m_vPos.x + kShotX, oy = m_vPos.y + kShotY + pLabel->GetOffsetY();
    CEBHiSpeed& shot = m_HiSpeed[i];
    // Aims from the shot origin at the target. Positions here are y down, so dy is negated to get
    // a y-up angle, and the shot is placed at -oy.
    shot.SetAngle(std::atan2(-(vTarget.y - oy), vTarget.x - ox));
    shot.SetPosition(D3DVECTOR{{ox}, {-oy}, {0.0f}});
    shot.Fire();
}

void CEnemyPartZM::SwingSaber(int nDirection, float ox, float oy, CEnemyLabel* pLabel)
{
    // Only the first moving saber is thrown.
    CEBMoveSaber& thrown = m_MoveSaber[0];
    float x = m_vPos.x + ox;
    // Direction 1 or more lunges left, with speed growing by 20 per step to -40 and the thrown
    // saber at angle 3.14. Otherwise it lunges right, the saber points at 0 and starts 80 further
    // right.
    if (nDirection >= 1) {
        m_AccLunge.Set(0.0f, -kLungeStep, -kLungeReach, 0.0f, 1);
        thrown.m_fAngle = 3.14f;
    } else {
        m_AccLunge.Set(0.0f, kLungeStep, 0.0f, kLungeReach, 1);
        thrown.m_fAngle = 0.0f;
        x += 80.0f;
    }
    const D3DVECTOR v{{x}, {-(m_vPos.y + oy)}, {0.0f}};
    thrown.SetPosition(v);
    m_Saber.SetPosition(v);
    m_Saber.SetBlade(nDirection >= 1 ? 0.01f : 2.97f, 1.0f, 1.0f, 1.0f);
    m_Saber.m_nDirection = nDirection;
    m_Saber.Fire();
    thrown.m_fViewOffset = pLabel->GetOffsetY();
    thrown.m_vScale = D3DVECTOR{{1.7f}, {1.0f}, {1.0f}};
    thrown.Fire();
    // Picture 2 is the one DrawExtra pairs with the saber light.
    SelectBodyImage(2);
}

void CEnemyPartZM::StepLunge(BOOL bTwoSided)
{
    // A finished lunge leaves the body and sabers where they are.
    if (m_AccLunge.nReached)
        return;
    m_vPos.x += m_AccLunge.fValue;
    float ox = kSaberX;
    // Two-sided lunges move the saber to the right of the body when the lunge is not heading left.
    if (bTwoSided && !(m_AccLunge.fValue < 0.0f))
        ox = -kSaberX;
    m_AccLunge.Step();
    const D3DVECTOR v{{m_vPos.x + ox}, {-(m_vPos.y + kSaberY)}, {0.0f}};
    m_Saber.SetPosition(v);
    m_MoveSaber[0].SetPosition(v);
}

void CEnemyPartZM::DashTo(float x, float y)
{
    const float dx = x - m_vPos.x, dy = y - m_vPos.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    // The angle points at the target; the phase 1 callers replace it with a fixed up or down angle
    // after the call.
    m_fDashAngle = std::atan2(dy, dx);
    // Already there: a dash over no distance would have no speed to take.
    if (r < 0.5f) {
        ClearReached(m_Adjust);
        return;
    }
    SetDashSpeed(r, kDashSpeed, -0.5f);
}

void CEnemyPartZM::FireLaser(int nDirection)
{
    // Zero or positive fires right from a muzzle 160 right of the body; negative fires left from
    // 160 left.
    if (nDirection >= 0) {
        m_Laser.SetPosition(D3DVECTOR{{m_vPos.x + kMuzzleX}, {-(m_vPos.y + kMuzzleY)}, {0.0f}});
        m_Laser.m_nDirection = 1;
    } else {
        m_Laser.SetPosition(D3DVECTOR{{m_vPos.x - kMuzzleX}, {-(m_vPos.y + kMuzzleY)}, {0.0f}});
        m_Laser.m_nDirection = -1;
    }
    m_Laser.Fire();
    PlaySoundFile(ZM_FIRE_WAVE);
    if (m_pKind) {
        // m_AccY doubles as the recoil motion here: the kind's recoil drives it, and StepRecoil
        // applies it along x.
        m_pKind->m_Recoil.Attach(&m_AccY);
        m_pKind->m_Recoil.Start();
    }
    // The firing x bounds the recoil in StepRecoil.
    m_fRecoilX = m_vPos.x;
}

// The recoil carries the body away from the beam and back, never past where it fired.
void CEnemyPartZM::StepRecoil()
{
    if (m_AccY.nReached)
        return;
    const BOOL bRight = IsFacingRight();
    // Facing right, a positive value pushes the body left, away from the beam; facing left, it
    // pushes right.
    m_vPos.x += bRight ? -m_AccY.fValue : m_AccY.fValue;
    // Crossing back over the firing x snaps the body to it, marks the recoil reached and detaches
    // it, so no later step runs.
    if (bRight ? m_vPos.x > m_fRecoilX : m_vPos.x < m_fRecoilX) {
        m_vPos.x = m_fRecoilX;
        m_AccY.nReached = 1;
        if (m_pKind)
            m_pKind->m_Recoil.Detach();
        return;
    }
    m_AccY.Step();
}

void CEnemyPartZM::PlaceDangerBeacons(CEnemyLabel* pLabel)
{
    D3DVECTOR vTarget;
    pLabel->GetTargetPos(&vTarget);
    // The target's height in body terms, kept between 80 and 400 and truncated; both beacons mark
    // that row from opposite sides.
    const float y = std::clamp(vTarget.y - pLabel->GetOffsetY(), 80.0f, 400.0f);
    m_Beacon[0].SetPoint(kBeaconRightX, (float)(int)y);
    m_Beacon[1].SetPoint(kBeaconLeftX, (float)(int)y);
    m_Beacon[0].Start(1);
    m_Beacon[1].Start(0);
    // The body is set 16 below the row, the height the next shield charge crosses at, since
    // StartShieldCharge leaves y alone.
    m_vPos.y = y + 16.0f;
}

void CEnemyPartZM::StartShieldCharge(int bFromRight)
{
    SelectBodyImage(3);
    // From the right it starts at the usual start x moving left 20 per tick with no limit; from
    // the left it starts at -300 moving right.
    if (bFromRight) {
        m_vPos.x = kStartX;
        m_AccX.Set(-kShieldChargeSpeed, 0.0f, 0.0f, 0.0f, 0);
    } else {
        m_vPos.x = -300.0f;
        m_AccX.Set(kShieldChargeSpeed, 0.0f, 0.0f, 0.0f, 0);
    }
    // y is marked reached, so no vertical motion runs during the charge.
    m_AccY.nReached = 1;
    SetFacingRight(!bFromRight);
    m_Shield.m_nFacing = bFromRight ? 1 : -1;
    m_Shield.Start();
}

void CEnemyPartZM::SetReentryHeight(CEnemyLabel* pLabel)
{
    D3DVECTOR vTarget;
    pLabel->GetTargetPos(&vTarget);
    // The target's height less 40 and less the label's offset minus 16, kept between 100 and 420.
    m_vPos.y = std::clamp(vTarget.y - 40.0f - (pLabel->GetOffsetY() - 16.0f), 100.0f, 420.0f);
}

void CEnemyPartZM::Swoop(float y, float fSpeedY)
{
    // The x and y speeds are the components of kSwoopSpeed at kSwoopAngle, with TickPhase0 passing
    // the vertical one in; x starts at 750, off the right edge.
    const float s = kSwoopSpeed * std::sin(kSwoopAngle);
    m_vPos.x = 750.0f;
    m_vPos.y = y;
    m_AccX.Set(-s, s * s * 0.002f, 0.0f, 0.0f, 0);
    m_AccY.Set(fSpeedY, 0.0f, 0.0f, 0.0f, 0);
    Clear(m_AccLunge);
    SelectBodyImage(0);
}

// In again from the right at the player's height, gliding to rest at x = 450.
void CEnemyPartZM::Glide()
{
    // Starts just off the right edge by the body's width; TickPhase0 then sets the lunge motion
    // that brings it to rest.
    m_vPos.x = 640.0f + (float)m_nWidth;
}

void CEnemyPartZM::Wait(int nTicks, int nNext)
{
    // StepSubMachine takes SUB_WAIT on its next run and stamps the start tick; the following state
    // waits more than nTicks ticks before moving to nNext.
    m_nSub = SUB_WAIT;
    m_nSubNext = nNext;
    m_nWaitLength = nTicks;
}

// ---- The phases -------------------------------------------------------------------------------------

void CEnemyPartZM::OnTick(int nState, CEnemyLabel* pLabel)
{
    // States other than the three phases do nothing here.
    switch (nState) {
    case STATE_PHASE0: TickPhase0(pLabel); break;
    case STATE_PHASE1: TickPhase1(pLabel); break;
    case STATE_PHASE2: TickPhase2(pLabel); break;
    default: break;
    }
}

void CEnemyPartZM::TickPhase0(CEnemyLabel* pLabel)
{
    // fSwoopLow spaces the two swoops: the first starts at 240 - fSwoopLow - 148 going down, the
    // second at fSwoopLow + 496 going up.
    const float fSwoopLow = 2000.0f / (std::tan(kSwoopAngle) * 8.0f);
    const float fSwoopSpeedY = kSwoopSpeed * std::cos(kSwoopAngle);
    for (CEBHiSpeed& s : m_HiSpeed)
        s.SetPlayerScroll((int)pLabel->GetPlayerScroll());
    if (!m_AccX.nReached)
        m_vPos.x += m_AccX.fValue;
    if (!m_AccY.nReached)
        m_vPos.y += m_AccY.fValue;
    m_AccX.Step();
    m_AccY.Step();
    // When the x motion reaches its limit, the step is negated and restarted, so the drift
    // reverses instead of stopping.
    if (m_AccX.nReached) {
        m_AccX.fStep = -m_AccX.fStep;
        m_AccX.nReached = 0;
    }
    StepLunge(0);
    // The held saber follows the body every tick and keeps its own z.
    m_Saber.SetPosition(D3DVECTOR{{m_vPos.x + kSaberX}, {-(m_vPos.y + kSaberY)}, {m_Saber.m_vCenter.z}});

    // The schedule: swoop, four shots 16 ticks apart, glide in and lunge, swing, leave, then the
    // same again with the swoop from below. CheckPhase runs at 242, 482, 722 and 963.
    switch (m_nTick) {
    case 1:
        SelectBodyImage(0);
        break;
    case 3:
        Swoop(240.0f - fSwoopLow - 148.0f, fSwoopSpeedY);
        break;
    case 63: FireHiSpeed(0, pLabel); break;
    case 79: FireHiSpeed(1, pLabel); break;
    case 95: FireHiSpeed(2, pLabel); break;
    case 111: FireHiSpeed(3, pLabel); break;
    case 242:
    case 482:
    case 722:
        CheckPhase(pLabel);
        break;
    case 243:
    case 723:
        Glide();
        SetReentryHeight(pLabel);
        Clear(m_AccX);
        Clear(m_AccY);
        // Brakes from -12 to rest at x = 450, since 144 / (2·(x - 450)) is v²/(2d). Example: x 800
        // gives d 350 and a step of about 0.206.
        m_AccLunge.Set(-12.0f, 144.0f / (2.0f * (m_vPos.x - kGlideRestX)), -12.0f, 0.0f, 1);
        break;
    case 323:
    case 803:
        SwingSaber(1, kSaberX, kSaberY, pLabel);
        break;
    case 383:
    case 863:
        // An unbounded acceleration of 0.5 to the right carries the body off screen.
        m_AccLunge.Set(0.0f, kLeaveAcceleration, 0.0f, 0.0f, 0);
        break;
    case 483:
        Swoop(fSwoopLow + 496.0f, -fSwoopSpeedY);
        break;
    case 523: FireHiSpeed(0, pLabel); break;
    case 539: FireHiSpeed(1, pLabel); break;
    case 555: FireHiSpeed(2, pLabel); break;
    case 571: FireHiSpeed(3, pLabel); break;
    case 963:
        // Back to 2, so the script repeats from the first swoop after a phase check.
        m_nTick = 2;
        CheckPhase(pLabel);
        break;
    default:
        break;
    }
}

void CEnemyPartZM::TickPhase1(CEnemyLabel* pLabel)
{
    if (m_nTick == 1) {
        // Tick 1 brakes from -5 to rest at x 560 using v²/(2d): from x 800 the distance is 240 and
        // the step 25/480.
        const float fDistance = std::fabs(kPhase1RestX - m_vPos.x);
        if (fDistance < kShortestBrake)
            ClearReached(m_AccX);
        else
            m_AccX.Set(-5.0f, 25.0f / (2.0f * fDistance), -5.0f, 0.0f, 1);
        ClearReached(m_Adjust);
        ClearReached(m_AccY);
        SelectBodyImage(1);
        SetFacingRight(0);
        // Recoil and the sub-machine start off; nothing is chosen until kFirstSubMachineTick.
        m_bSubActive = 0;
        m_bFirstPass = 1;
        m_nSub = SUB_IDLE;
        if (m_pKind)
            m_pKind->m_Recoil.Detach();
    }
    StepRecoil();
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    StepDash();
    if (m_nTick == kFirstSubMachineTick) {
        m_bSubActive = 1;
        m_nSub = SUB_CHOOSE_DOWN;
        m_bFirstPass = 1;
    }
    // The sub-machine advances only once the dash motion m_Adjust has reached its end; a charge
    // runs only with the sub-machine off and SUB_CHARGE set.
    if (m_bSubActive && m_Adjust.nReached)
        StepSubMachine(pLabel);
    else if (!m_bSubActive && m_nSub == SUB_CHARGE && m_Adjust.nReached)
        StepCharge(pLabel);
    // The laser follows the muzzle every tick, so the beam stays on the body through recoils and
    // dashes.
    const float fMuzzleX = IsFacingRight() ? kMuzzleX : -kMuzzleX;
    m_Laser.SetPosition(D3DVECTOR{{m_vPos.x + fMuzzleX}, {-(m_vPos.y + kMuzzleY)}, {0.0f}});
    if (m_pKind)
        m_pKind->m_Recoil.Update();
}

void CEnemyPartZM::StepSubMachine(CEnemyLabel* pLabel)
{
    D3DVECTOR vTarget;
    pLabel->GetTargetPos(&vTarget);
    const float fTarget = vTarget.y - (pLabel->GetOffsetY() - 16.0f);
    switch (m_nSub) {
    // The cycle: dash toward the player if within bounds, wait 30, fire, wait 100, then dash to
    // the edge. On the first pass the bottom leads to the upward choice and later to a charge; the
    // top leads to a charge only when facing right.
    case SUB_CHOOSE_DOWN:
        // Only a target below the body and above the bottom bound is dashed to; otherwise the body
        // goes straight to the bottom.
        if (fTarget > m_vPos.y && fTarget < kDashBottom) {
            m_fTargetY = fTarget;
            m_nSub = SUB_DASH_DOWN;
        } else {
            m_nSub = SUB_DASH_BOTTOM;
        }
        break;
    case SUB_CHOOSE_UP:
        if (fTarget < m_vPos.y && fTarget > kDashTop) {
            m_fTargetY = fTarget;
            m_nSub = SUB_DASH_UP;
        } else {
            m_nSub = SUB_DASH_TOP;
        }
        break;
    case SUB_DASH_DOWN:
        DashTo(m_vPos.x, m_fTargetY);
        m_fDashAngle = kDashDown;
        Wait(30, SUB_FIRE_LOW);
        break;
    case SUB_DASH_UP:
        DashTo(m_vPos.x, m_fTargetY);
        m_fDashAngle = kDashUp;
        Wait(30, SUB_FIRE_HIGH);
        break;
    case SUB_DASH_BOTTOM:
        DashTo(m_vPos.x, kDashBottom);
        m_fDashAngle = kDashDown;
        if (m_bFirstPass) {
            m_bFirstPass = 0;
            m_nSub = SUB_CHOOSE_UP;
        } else {
            m_nSub = SUB_CHARGE;
        }
        break;
    case SUB_DASH_TOP:
        DashTo(m_vPos.x, kDashTop);
        m_fDashAngle = kDashUp;
        m_nSub = IsFacingRight() ? SUB_CHARGE : SUB_CHOOSE_DOWN;
        break;
    case SUB_FIRE_LOW:
        // The low shot always fires left.
        FireLaser(-1);
        Wait(100, SUB_DASH_BOTTOM);
        break;
    case SUB_FIRE_HIGH:
        FireLaser(IsFacingRight() ? 1 : -1);
        Wait(100, SUB_DASH_TOP);
        break;
    case SUB_CHARGE:
        // Hands over to StepCharge: with the base one past the counter, t is 0 when m_nTick
        // reaches 351.
        m_nTick = kChargeTickCounter;
        m_nChargeBase = kChargeTickCounter + 1;
        m_bSubActive = 0;
        break;
    case SUB_WAIT:
        m_nWaitStart = m_nTick;
        m_nSub = SUB_WAITING;
        break;
    case SUB_WAITING:
        // The test is strictly greater, so Wait(30, ...) moves on 31 ticks after the stamp.
        if (m_nTick - m_nWaitStart > m_nWaitLength)
            m_nSub = m_nSubNext;
        break;
    default:
        break;
    }
}

// Hop back, charge across, brake at the far side and turn round.
void CEnemyPartZM::StepCharge(CEnemyLabel* pLabel)
{
    // t counts ticks from the base SUB_CHARGE set.
    const int t = m_nTick - m_nChargeBase;
    // The side it charges from; it turns round at the brake.
    const BOOL bRight = t <= 50 ? IsFacingRight() : !IsFacingRight();
    // Facing flips at t = 50, so negating it afterwards keeps bRight equal to the facing the
    // charge began with.
    switch (t) {
    case 0:
        // t 0: a quick step back against the facing, at speed 12 braking by 1.44 to rest in about
        // 8 ticks.
        if (bRight)
            m_AccX.Set(-12.0f, 1.44f, -12.0f, 0.0f, 1);
        else
            m_AccX.Set(12.0f, -1.44f, 0.0f, 12.0f, 1);
        break;
    // t 10: the charge forward starts at 3 and gains 0.35 each tick with no limit, in the
    // double-damage picture.
    case 10:
        if (bRight)
            m_AccX.Set(3.0f, 0.35f, 0.0f, 0.0f, 0);
        else
            m_AccX.Set(-3.0f, -0.35f, 0.0f, 0.0f, 0);
        SelectBodyImage(3);
        break;
    case 50:
        // t 50: brake to rest at the far side's x, turn round and point the laser back the way it
        // came.
        BrakeOver(m_AccX, std::fabs(m_vPos.x - (bRight ? kChargeRightRest : kChargeLeftRest)));
        m_fDashAngle = bRight ? 0.0f : 3.14f;
        SelectBodyImage(1);
        SetFacingRight(!bRight);
        m_Laser.m_nDirection = bRight ? -1 : 1;
        break;
    case 75:
        // t 75: the sub-machine resumes on the side the body now holds, after a phase check.
        m_bSubActive = 1;
        m_bFirstPass = 1;
        m_nSub = bRight ? SUB_CHOOSE_UP : SUB_CHOOSE_DOWN;
        CheckPhase(pLabel);
        break;
    default:
        break;
    }
}

void CEnemyPartZM::TickPhase2(CEnemyLabel* pLabel)
{
    if (m_nTick == 1) {
        // Tick 1 glides in leftwards at -10, braking to rest over 88 ticks, and clears the lunge
        // and the beacons.
        m_AccX.Set(-10.0f, kPhase2Glide, -10.0f, 0.0f, 1);
        ClearReached(m_AccLunge);
        m_Beacon[0].Stop();
        m_Beacon[1].Stop();
    }
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    StepLunge(1);
    const float fShieldX = m_bFacingRight ? kShieldX : -kShieldX;
    // The shield sits 30 in front of the body, flipped to y-up terms with the label's offset.
    m_Shield.m_vPos = D3DVECTOR{{m_vPos.x + fShieldX}, {16.0f - (m_vPos.y + pLabel->GetOffsetY())}, {0.0f}};
    m_Shield.Update();
    m_Beacon[0].Update();
    m_Beacon[1].Update();

    // The schedule: swing, leave, then three beacon-and-charge pairs, each charge 85 ticks after
    // its beacons and alternating sides; re-entry from the left, the other swing, leave, three
    // more pairs, then back to tick 0 from the right. CheckPhase runs before each group.
    switch (m_nTick) {
    case 130:
    case 910:
        // The glide is stopped so the swing happens in place.
        Clear(m_AccX);
        SwingSaber(m_nTick == 130 ? 1 : -1, kSaberX, kSaberY, pLabel);
        break;
    case 210:
        // Keeps the current speed and accelerates right with no limit; tick 1010 is the mirror, to
        // the left.
        m_AccX.Set(m_AccX.fValue, kLeaveAcceleration, 0.0f, 0.0f, 0);
        SetFacingRight(0);
        break;
    case 274:
    case 769:
    case 1074:
    case 1569:
        CheckPhase(pLabel);
        break;
    case 275:
    case 425:
    case 575:
    case 1075:
    case 1225:
    case 1375:
        PlaceDangerBeacons(pLabel);
        break;
    case 360:
    case 660:
    case 1310:
        StartShieldCharge(1);
        break;
    case 510:
    case 1160:
    case 1460:
        StartShieldCharge(0);
        break;
    case 770:
        SelectBodyImage(0);
        // Re-entry from -300 at +10, braking at the glide step, which by the 88-tick rule ends
        // roughly 440 further right.
        m_vPos.x = -300.0f;
        SetReentryHeight(pLabel);
        m_AccX.Set(10.0f, -kPhase2Glide, 0.0f, 10.0f, 1);
        SetFacingRight(1);
        m_Shield.Stop();
        break;
    case 1010:
        m_AccX.Set(m_AccX.fValue, -kLeaveAcceleration, 0.0f, 0.0f, 0);
        SetFacingRight(1);
        break;
    case 1570:
        // Back to tick 0 from the start x, gliding left as at tick 1.
        m_nTick = 0;
        m_vPos.x = kStartX;
        SetReentryHeight(pLabel);
        SelectBodyImage(0);
        m_AccX.Set(-10.0f, kPhase2Glide, -10.0f, 0.0f, 1);
        SetFacingRight(0);
        m_Shield.Stop();
        break;
    default:
        break;
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CEnemyPartZM::DrawGun(IDirectDrawSurface7* lpSurface)
{
    if (!lpSurface || !m_Gun.GetSurface())
        return;
    D3DVECTOR d;
    GetDrawPos(&d);
    // Facing right, the gun sits gun width - 99 right of the draw x, otherwise 99 left of it, and
    // 64 below the draw y.
    const int x = IsFacingRight() ? (int)d.x + m_nGunWidth - (int)kGunX : (int)d.x - (int)kGunX;
    const int y = (int)d.y + (int)kGunY;
    // Skipped when wholly outside the 640 by 480 screen.
    if (x + m_nGunWidth <= -1 || x >= 640 || y + m_nGunHeight <= -1 || y >= 480)
        return;
    // Uses the body's image kind, so the gun flashes and mirrors with it.
    IDirectDrawSurface7* lpImage = m_Gun.GetImage(GetImageKind());
    if (!lpImage)
        return;
    RECT rcSrc, rcDst;
    GetClippedBltRects(x, y, m_nGunWidth, m_nGunHeight, &rcSrc, &rcDst);
    BltOk(lpSurface, &rcDst, lpImage, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

BOOL CEnemyPartZM::Draw(IDirectDrawSurface7* lpSurface)
{
    // The gun goes behind the body only in picture 1, and not while the boss explosion fades.
    if (m_nImage == 1 && m_ExpBoss.m_nState != CExpBoss::STATE_FADING)
        DrawGun(lpSurface);
    return CEnemyPartBoss::Draw(lpSurface);
}

int CEnemyPartZM::DrawExtra(IDirect3DDevice7* lpDevice)
{
    if (!lpDevice)
        return 1;
    m_Shield.Draw(lpDevice);
    // The saber light shows only with picture 2 and life left.
    if (m_nImage == 2 && m_nLife >= 1) {
        D3DVECTOR d;
        GetDrawPos(&d);
        m_SaberLight.Render(lpDevice, (int)d.x, (int)d.y, m_nWidth, m_nHeight, IsFacingRight());
    }
    return 1;
}

// ---- The kind ---------------------------------------------------------------------------------------

CEnemyZM::CEnemyZM() : CEnemyBoss(s_Info) {}

int CEnemyZM::CreateBody(CEnemyLabel* pLabel)
{
    // One body part of this family.
    return pLabel->MakeParts<CEnemyPartZM>(ENEMY_FAMILY_ZM, 1);
}


int CEnemyZM::Draw(IDirectDrawSurface7* lpTarget, CEnemyLabel* pLabel, float fOffsetY)
{
    CEnemyPartZM* pBody = static_cast<CEnemyPartZM*>(GetBody(pLabel));
    if (!pBody || pLabel->IsFinished() || !lpTarget)
        return 1;
    // Beacons draw even after the body dies; the body, and its gun in picture 1, draw only while
    // it is alive.
    pBody->m_Beacon[0].Draw(lpTarget);
    pBody->m_Beacon[1].Draw(lpTarget);
    if (pBody->m_bDead)
        return 1;
    if (pBody->m_nImage == 1)
        pBody->DrawGun(lpTarget);
    return CEnemyBoss::Draw(lpTarget, pLabel, fOffsetY);
}

int CEnemyZM::DrawExtra(int, CEnemyLabel* pLabel)
{
    CEnemyPartZM* pBody = static_cast<CEnemyPartZM*>(GetBody(pLabel));
    if (!pBody || pLabel->IsFinished())
        return 1;
    // Extras draw on the global Direct3D device, not on one passed in.
    return pBody->DrawExtra(g_lpD3DDevice);
}

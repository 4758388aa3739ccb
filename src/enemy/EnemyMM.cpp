/*
 * The MM boss body runs a tick-numbered script for whichever of its three phases is active. Phase
 * 0 glides in and bobs, launching four mines a cycle. Phase 1 settles at x = 500, steers toward
 * the player's height, fires two volleys of high-speed shots and then a vulcan with recoil. Phase
 * 2 settles at x = 400 and swings, then throws a hammer. At its cycle end, each script rewinds
 * m_nTick and calls CheckPhase, so phase changes are checked only there. While the hammer head is
 * thrown, OnPassEnd swaps in the wider picture and keeps the body where it stood.
 */
#include "enemy/EnemyMM.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Param.h"
#include "engine/picture/SurfaceUtil.h"
#include "enemy/EnemyLabel.h"

namespace {

const BOSSINFO kMMInfo = {
    0,
    ENEMY_FAMILY_MM,
    "M.Zorva",
    "BossRX78Index.txt",
    // Image 0 in phase 1, 1 in phase 0, 2 in phase 2, 3 while the hammer head is thrown.
    {"BossRX78b.bmp", "BossRX78e.bmp", "BossRX78c.bmp", "BossRX78d.bmp"},
    "BossRX78f.bmp",
    "BOSS_HRR_MM",
};

// Indices into the boss's body images, used with SelectBodyImage and m_nWidths.
enum { IMAGE_VOLLEYS = 0, IMAGE_MINES = 1, IMAGE_HAMMER = 2, IMAGE_THROWN = 3 };

// Negative values move the body left; the glide starts at 5 pixels per tick.
const float kGlideSpeed = -5.0f;
const float kEntryBrake = 0.027777778f;  // 1/36: at rest 180 ticks after the start
const float kBobSpeed = 1.5f;
const float kBobStep = 0.018518519f;     // 1/54
// The fixed height phase 0 sets on its first tick, before the bob starts.
const float kMinesRow = 192.0f;
const float kVolleyRestX = 500.0f;
const float kHammerRestX = 400.0f;
// Close to pi, pointing straight left. Every vulcan shot uses it, and so do high-speed shots when
// m_nLevel is 0.
const float kStraightLeft = 3.14f;
// Target x of each of the four mine launches in a phase-0 cycle, used in launch order.
const float kMineTargets[MM_MINE_LAUNCHES] = {500.0f, 400.0f, 300.0f, 200.0f};

// Where the weapons sit on the body (screen pixels from its centre).
const float kGunDx = -30.0f, kGunDy = -70.0f;
const float kVulcanDx = -150.0f, kVulcanDy = -20.0f;
const float kHandDx = 55.0f, kHandDy = -120.0f;
const float kThrowDx = -150.0f, kThrowDy = -4.0f;

const float kHammerSwingTop = 1.2f;
const float kHammerThrowSpeed = 40.0f;

// Ticks of the phase-0 cycle (171-300).
const int kMinesGlideEnd = 170;
const int kMinesCycleEnd = 300;
const int kMinesCycleRestart = 170;
// Ticks of the phase-1 cycle (111-410).
const int kVolleySteerStart = 171;
const int kVolleySteerEnd = 289;
const int kVulcanTick = 310;
const int kVolleyCycleEnd = 410;
// Rewinding to 110 repeats the volleys and the vulcan, but not tick 1's glide set-up.
const int kVolleyCycleRestart = 110;
// Ticks of the phase-2 cycle (111-370).
const int kHammerSteerStart = 121;
const int kHammerSteerEnd = 249;
const int kSwingTick = 130;
const int kThrowTick = 270;
const int kHammerCycleEnd = 370;
const int kHammerCycleRestart = 110;

// Uniform braking from |kGlideSpeed| to rest over the distance (never less than a pixel).
float BrakeOver(float fDistance)
{
    // This is v squared over twice the distance, with v = 5. For 450 px it gives 25/900, about
    // 0.0278, the same as kEntryBrake. For 100 px it gives 0.125, which brings the body to rest in
    // 40 ticks.
    return 25.0f / (2.0f * std::max(std::fabs(fDistance), 1.0f));
}

} // namespace

// ---- The body -----------------------------------------------------------------------------------------

CEnemyPartMM::CEnemyPartMM() = default;

ACCBOUNCE& CEnemyPartMM::Recoil()
{
    // The recoil record lives on the kind, not the body, so m_pKind must be set before any phase
    // calls this.
    return m_pKind->m_Recoil;
}

void CEnemyPartMM::Place(CEnemyLabel*)
{
    // The glide starts at -5 and brakes by 1/36 a tick to 0, covering about 450 px in its 180
    // ticks. The bob record swings between -1.5 and +1.5.
    m_vPos = D3DVECTOR{{BOSS_START_X}, {BOSS_START_Y}, {0.0f}};
    m_AccX.Set(kGlideSpeed, kEntryBrake, kGlideSpeed, 0.0f, 1);
    m_AccY.Set(-kBobSpeed, kBobStep, -kBobSpeed, kBobSpeed, 1);
    SelectBodyImage(0);
    m_nTick = 0;
    m_Hammer.Stop();
    m_Steer.dwPeriod = MM_STEER_PERIOD;
    m_Steer.bBusy = 0;
}

void CEnemyPartMM::PositionWeapons(CEnemyLabel*)
{
    // The hammer follows the hand offset, with y negated into the shots' upward frame.
    m_Hammer.SetPosition(D3DVECTOR{{m_vPos.x + kHandDx}, {-(m_vPos.y + kHandDy)}, {m_vPos.z}});
}

int CEnemyPartMM::LoadWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel*)
{
    // Each shared surface (mine, hammer head, chain) is created once, handed to its users, and
    // then this function drops its own reference. Without an index every surface is null.
    m_Vulcan.Load(lpDevice, 1);
    for (CEBHiSpeed& shot : m_HiSpeed)
        shot.Setup(lpDevice, CEBHiSpeed::MODE_SINGLE);
    CBmpIndex* pIndex = GetIndex();
    IDirectDrawSurface7* lpMine = pIndex ? pIndex->CreateSurfaceByDevice(lpDevice, EBMINE_FILE, nullptr, 1) : nullptr;
    for (CEBMine& mine : m_Mines)
        mine.Load(lpDevice, lpMine);
    SafeRelease(lpMine);
    IDirectDrawSurface7* lpHead = pIndex ? pIndex->CreateSurfaceByDevice(lpDevice, EBHAMMER_HEAD_FILE, nullptr, 1) : nullptr;
    IDirectDrawSurface7* lpChain = pIndex ? pIndex->CreateSurfaceByDevice(lpDevice, EBHAMMER_CHAIN_FILE, nullptr, 1) : nullptr;
    m_Hammer.Load(lpDevice, lpHead, lpChain);
    SafeRelease(lpHead);
    SafeRelease(lpChain);
    m_Hammer.m_SwingPreset.Set(0.0f, 0.01f, 0.0f, kHammerSwingTop, 1);
    m_Hammer.m_fThrowSpeed = kHammerThrowSpeed;
    // A non-zero BOSS_LEVEL_MM makes the high-speed shots aim at the player instead of straight
    // left.
    m_nLevel = GetParamInt("BOSS_LEVEL_MM", 0, 0);
    return 1;
}

void CEnemyPartMM::StopWeapons()
{
    m_ExpBoss.Stop();
    m_Vulcan.Stop();
    for (CEBHiSpeed& shot : m_HiSpeed)
        shot.Stop();
    for (CEBMine& mine : m_Mines)
        mine.Stop();
    m_Hammer.Stop();
}

void CEnemyPartMM::FinishWeapons(CStage*)
{
    m_Hammer.Explode();
}

// With all eight still out, the launch is skipped.
void CEnemyPartMM::LaunchMine(int i)
{
    // The first idle mine takes the launch. It starts at the body, with y negated, and is sent
    // toward kMineTargets[i].
    for (CEBMine& mine : m_Mines) {
        if (!mine.IsIdle())
            continue;
        mine.SetPosition(D3DVECTOR{{m_vPos.x}, {-m_vPos.y}, {m_vPos.z}});
        mine.SetTargetX(kMineTargets[i]);
        mine.Fire();
        return;
    }
}

void CEnemyPartMM::FireHiSpeed(int i, CEnemyLabel* pLabel)
{
    // The gun origin is body-relative, with the view offset added. atan2 gets the y difference
    // negated, so the angle is measured with y up; a player level with the gun and to its left
    // gives pi.
    const float ox = m_vPos.x + kGunDx, oy = m_vPos.y + kGunDy + pLabel->GetOffsetY();
    float fAngle = kStraightLeft;
    if (m_nLevel != 0) {
        D3DVECTOR vPlayer;
        pLabel->GetTargetPos(&vPlayer);
        fAngle = std::atan2(-(vPlayer.y - oy), vPlayer.x - ox);
    }
    CEBHiSpeed& shot = m_HiSpeed[i];
    shot.SetAngle(fAngle);
    shot.SetPosition(D3DVECTOR{{ox}, {-oy}, {0.0f}});
    shot.Fire();
    // Every shot restamps the steering clock, so steering timing counts from the latest shot.
    RestampSteering();
}

void CEnemyPartMM::FireVulcan()
{
    m_Vulcan.m_fAngle = kStraightLeft;
    m_Vulcan.Fire(1);
}

void CEnemyPartMM::RestampSteering()
{
    m_Steer.dwStamp = CEnemy::Now();
}

void CEnemyPartMM::FollowSteering()
{
    // SteerAccAdjust updates m_Adjust from the steer target, the current y and m_Steer. Its value
    // moves y by one step before it is stepped itself.
    SteerAccAdjust(m_fSteerValue, m_vPos.y, &m_Steer, &m_Adjust);
    m_vPos.y += m_Adjust.fValue;
    m_Adjust.Step();
}

void CEnemyPartMM::GlideTo(float fRestX)
{
    // Example: from x = 700 to 500, the brake is 25/400 = 0.0625, so the body stops at 500 after
    // 80 ticks.
    m_AccX.Set(kGlideSpeed, BrakeOver(fRestX - m_vPos.x), kGlideSpeed, 0.0f, 1);
}

void CEnemyPartMM::OnTick(int nState, CEnemyLabel* pLabel)
{
    switch (nState) {
    case STATE_PHASE0:
        TickMines(pLabel);
        break;
    case STATE_PHASE1:
        TickVolleys(pLabel);
        break;
    case STATE_PHASE2:
        TickHammer(pLabel);
        break;
    default:
        break;
    }
}

// Phase 0: the glide in, the bob, four mines a cycle.
void CEnemyPartMM::TickMines(CEnemyLabel* pLabel)
{
    SelectBodyImage(IMAGE_MINES);
    // Only on the first tick of the phase; the cycle restarts at 170, so this does not repeat.
    if (m_nTick == 1) {
        m_vPos.y = kMinesRow;
        m_AccY.Set(-kBobSpeed, kBobStep, -kBobSpeed, kBobSpeed, 1);
    }
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    // The bob starts only after tick 170 and once the glide has come to rest.
    if (m_nTick >= kMinesGlideEnd && m_AccX.nReached) {
        m_AccY.Step();
        m_vPos.y += m_AccY.fValue;
    }
    if (m_AccY.nReached) {
        // Flipping the step and clearing the reached flag sends the speed back toward the other
        // bound, so y keeps swinging.
        m_AccY.fStep = -m_AccY.fStep;
        m_AccY.nReached = 0;
    }
    switch (m_nTick) {
    case 180:
        LaunchMine(0);
        break;
    case 210:
        LaunchMine(1);
        break;
    case 240:
        LaunchMine(2);
        break;
    case 270:
        LaunchMine(3);
        break;
    case kMinesCycleEnd:
        m_nTick = kMinesCycleRestart;
        CheckPhase(pLabel);
        break;
    default:
        break;
    }
}

// Phase 1: in to x = 500, two volleys of four, the vulcan and its recoil.
void CEnemyPartMM::TickVolleys(CEnemyLabel* pLabel)
{
    SelectBodyImage(IMAGE_VOLLEYS);
    if (m_nTick == 1) {
        // The recoil from any earlier vulcan is dropped before the new glide starts.
        GlideTo(kVolleyRestX);
        Recoil().Detach();
    }
    if (m_nTick == kVolleySteerStart) {
        RestampSteering();
        m_fRememberedX = m_vPos.x;
    }
    if (m_nTick >= kVolleySteerStart && m_nTick <= kVolleySteerEnd)
        FollowSteering();
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    // Never left of 500. Reaching it also ends a running recoil, so the recoil cannot push the
    // body past its rest point.
    if (m_vPos.x < kVolleyRestX) {
        m_vPos.x = kVolleyRestX;
        Recoil().Detach();
    }
    for (CEBHiSpeed& shot : m_HiSpeed)
        shot.SetPlayerScroll((int)pLabel->GetPlayerScroll());
    switch (m_nTick) {
    // Two volleys of four, six ticks apart, at 180 to 198 and at 250 to 268. Both volleys reuse
    // the same four shot slots.
    case 180:
    case 250:
        FireHiSpeed(0, pLabel);
        break;
    case 186:
    case 256:
        FireHiSpeed(1, pLabel);
        break;
    case 192:
    case 262:
        FireHiSpeed(2, pLabel);
        break;
    case 198:
    case 268:
        FireHiSpeed(3, pLabel);
        break;
    case kVulcanTick:
        FireVulcan();
        RestampSteering();
        // The recoil drives m_AccX from here until the rest clamp above detaches it.
        Recoil().Attach(&m_AccX);
        Recoil().Start();
        break;
    default:
        break;
    }
    m_Vulcan.SetMuzzlePoint(m_vPos.x + kVulcanDx, -(m_vPos.y + kVulcanDy), m_vPos.z);
    D3DVECTOR vPlayer;
    pLabel->GetTargetPos(&vPlayer);
    // The steer target is the player's height converted into the body's frame, five pixels higher.
    m_fSteerValue = vPlayer.y - (pLabel->GetOffsetY() - 16.0f) - 5.0f;
    // While attached the recoil steps the x record a second time.
    Recoil().Update();
    if (m_nTick == kVolleyCycleEnd) {
        m_nTick = kVolleyCycleRestart;
        CheckPhase(pLabel);
    }
}

// Phase 2: in to x = 400 with the hammer in hand, the swing, the throw.
void CEnemyPartMM::TickHammer(CEnemyLabel* pLabel)
{
    SelectBodyImage(IMAGE_HAMMER);
    D3DVECTOR vPlayer;
    pLabel->GetTargetPos(&vPlayer);
    // Phase 2's steer target adds 16 to the view offset, where phase 1's subtracts it.
    const float fSteer = vPlayer.y - (pLabel->GetOffsetY() + 16.0f);
    if (m_nTick == 1) {
        GlideTo(kHammerRestX);
        m_Hammer.StartHold();
        // The adjust record is cleared so steering left over from phase 1 does not carry into this
        // phase.
        m_Adjust = CAccAdjust();
        m_fSteerValue = fSteer;
    }
    if (m_nTick >= kHammerSteerStart && m_nTick <= kHammerSteerEnd)
        FollowSteering();
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    switch (m_nTick) {
    case kSwingTick:
        RestampSteering();
        m_Hammer.StartSwing();
        // The glide stops dead at the swing, wherever the body is.
        m_AccX.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
        break;
    case kThrowTick:
        m_Hammer.StartThrow();
        m_Adjust = CAccAdjust();
        m_fSteerValue = fSteer;
        // The x at the throw is kept, both for pinning the body and for OnPassEnd's placement.
        m_fRememberedX = m_vPos.x;
        break;
    default:
        break;
    }
    // After the throw tick, the body stays at the remembered x until the head is out. While it is
    // thrown, OnPassEnd places the body instead.
    if (m_nTick > kThrowTick && m_Hammer.GetState() != CEBHammer::STATE_THROWN)
        m_vPos.x = m_fRememberedX;
    m_fSteerValue = fSteer;
    if (m_nTick == kHammerCycleEnd) {
        m_nTick = kHammerCycleRestart;
        CheckPhase(pLabel);
    }
}

// While the head is out the wider picture shows, placed so that the body stays where it was, and
// the chain runs from the outstretched hand.
void CEnemyPartMM::OnPassEnd(int nState, CEnemyLabel*)
{
    if (nState != STATE_PHASE2 || m_Hammer.GetState() != CEBHammer::STATE_THROWN)
        return;
    SelectBodyImage(IMAGE_THROWN);
    const int nHammerW = m_pKind ? m_pKind->m_nWidths[IMAGE_HAMMER] : m_nWidth;
    // Integer halving of the width difference. With 200 for the hammer image and 300 in m_nWidth,
    // x becomes the remembered x plus 50.
    m_vPos.x = m_fRememberedX - (float)((nHammerW - m_nWidth) / 2);
    m_Hammer.SetPosition(D3DVECTOR{{m_vPos.x + kThrowDx}, {-(m_vPos.y + kThrowDy)}, {m_vPos.z}});
}

// ---- The kind -----------------------------------------------------------------------------------------

CEnemyMM::CEnemyMM() : CEnemyBoss(kMMInfo) {}

int CEnemyMM::CreateBody(CEnemyLabel* pLabel)
{
    // One body part per label.
    return pLabel->MakeParts<CEnemyPartMM>(ENEMY_FAMILY_MM, 1);
}

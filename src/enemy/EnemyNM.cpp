/*
 * The NM boss body runs a tick-numbered script for each of its three phases, using pods, homing
 * missiles, a ring of shots, familiars and a recoiling laser. The kind, CEnemyNM, owns the weapon
 * pictures and the recoil record. LoadWeapons has the kind load its pictures first and then hands
 * them to the body's weapons. Each tick the body moves, checks whether a laser recoil has ended,
 * runs that phase's scripted events, and then repositions its weapons. Phase changes are checked
 * when a recoil ends in phases 0 and 1 and at phase 1's cycle end. Phase 0 and phase 2 rewind
 * their ticks to 170 without a check of their own.
 */
#include "enemy/EnemyNM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/DebugOut.h"
#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "enemy/EnemyLabel.h"
#include "stage/Stage.h"

namespace {

const BOSSINFO kInfo = {4,
                        ENEMY_FAMILY_NM,
                        "N.M.Zorva",
                        "BossRX93Index.txt",
                        {"NM_RX93a.bmp", "NM_RX93b.bmp", nullptr, nullptr},
                        "NM_RX93carbon.bmp",
                        "BOSS_HRR_NM"};

const char* const kFunnelRegions[EBFUNNEL_FRAMES] = {"NM_Funnel1.bmp", "NM_Funnel2.bmp", "NM_Funnel3.bmp"};
const char* const kTriangleRegions[EBFUNNELTRI_FRAMES] = {"NM_Triangle1.bmp", "NM_Triangle2.bmp"};

// The signs alternate, so the two missiles of each pair fired together leave with mirrored
// headings.
const float kHomingAngles[ENEMYNM_HOMINGS] = {0.5236f, -0.5236f, 0.5236f, -0.5236f, 0.5236f, -0.5236f};
const float kHomingTurn = 0.0872665f;
const int kHomingTime = 2000;
const float kHomingSpacing = 60.0f;

// Six directions spaced 3.14/3 apart, a full turn with pi taken as 3.14.
const float kRingA[6] = {0.0f, 1.0466667f, 2.0933333f, 3.14f, 4.1866665f, 5.2333333f};
// Eight directions 0.314 apart on either side of 3.14, with a double gap straight behind. Each
// gets the matching kRingBOffsets entry, running from 70 down to -70.
const float kRingB[8] = {1.8833333f, 2.1975f, 2.5116667f, 2.8258333f, 3.4541667f, 3.7683333f, 4.0825f, 4.3966665f};
const float kRingBOffsets[8] = {70.0f, 50.0f, 30.0f, 10.0f, -10.0f, -30.0f, -50.0f, -70.0f};
// Four directions 0.5236 apart, centred on 3.14.
const float kRingC[4] = {2.3546019f, 2.8782008f, 3.4017994f, 3.9253983f};

const float kStartY = 256.0f;
const float kRestX = 500.0f;
const float kOrbitRadius = 20.0f;
const float kTurn = 6.28f;
const float kDashTop = 6.0f;
const float kDashLeast = -0.8f;
const float kNoDistance = 1.0f;

// The ring's speed by shot age: slow at first, then away.
float RingCurve1(int n)
{
    // At age 28 the factor is 2, and at age 56 it is 33: slow first, then a sharp rise.
    return std::pow((float)n * 0.035714287f, 5.0f) + 1.0f;
}

float RingCurve2(int n)
{
    // At age 23 the factor is 2, and at age 46 it is 17.
    return std::pow((float)n * 0.04347826f, 4.0f) + 1.0f;
}

// Builds a record by value, with the bounce flags off unless given.
ACCINFO Record(float fValue, float fStep, float fMin, float fMax, int bClamp, int bBounceMax = 0, int bBounceMin = 0)
{
    ACCINFO a;
    a.Set(fValue, fStep, fMin, fMax, bClamp, bBounceMax, bBounceMin);
    return a;
}

ACCINFO Cleared()
{
    return Record(0.0f, 0.0f, 0.0f, 0.0f, 0);
}

float SignOf(float f)
{
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

bool InRange(int n, int nFrom, int nTo)
{
    return n >= nFrom && n <= nTo;
}

} // namespace

// ---- The body --------------------------------------------------------------------------------------------

CEnemyPartNM::CEnemyPartNM() = default;

CEnemyPartNM::~CEnemyPartNM()
{
    // Calls this class's StopWeapons directly, without a virtual call.
    CEnemyPartNM::StopWeapons();
}

ACCBOUNCE& CEnemyPartNM::Recoil()
{
    // The recoil is shared through the kind, so m_pKind must be set before any call here.
    return m_pKind->m_Recoil;
}

// Weapons still out when it comes back in fly on: only the spawn's stop ends them.
void CEnemyPartNM::Place(CEnemyLabel*)
{
    PlaceAtStart();
    // Starts at -5 and brakes by 1/36 a tick, coming to rest after 180 ticks.
    m_AccX = Record(-5.0f, 1.0f / 36.0f, -5.0f, 0.0f, 1);
    m_Adjust.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
}

int CEnemyPartNM::LoadWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel*)
{
    // Returns 0 without a kind, because the weapon pictures come from it.
    CEnemyNM* pKind = static_cast<CEnemyNM*>(m_pKind);
    if (!pKind)
        return 0;
    const int bPictures = pKind->LoadWeaponPictures(lpDevice);
    int nResult = 1;
    // A laser or ring that fails to load is only logged and does not change the result.
    if (!m_Laser.Load(lpDevice))
        DebugOut("NM: the laser did not load\n");
    SetLaser(200);
    m_Laser.m_fGrowth = 40.0f;
    m_Laser.m_fScale = m_Laser.m_fScaleStart = 0.2f;
    m_Laser.m_nDirection = -1;
    if (!m_Ring.Load(lpDevice, pKind->m_lpForce))
        DebugOut("NM: the ring did not load\n");
    for (CEBHoming& homing : m_Homing)
        homing.SetSprites(lpDevice, pKind->m_Homing);
    // Without their pictures the pods and the familiars stay idle: the fight goes on without them.
    if (!bPictures || !m_Funnel1.Load(lpDevice, pKind->m_Funnel, pKind->m_FunnelFlash) ||
        !m_Funnel2.Load(lpDevice, pKind->m_Funnel, pKind->m_FunnelFlash) ||
        !m_Tri.SetSprites(lpDevice, pKind->m_Triangle, pKind->m_TriangleFlash))
        nResult = 0;
    for (CEBFamiliar& familiar : m_Familiars) {
        if (!familiar.Load(lpDevice, pKind->m_lpFamiliar, pKind->m_Canon))
            nResult = 0;
    }
    if (!nResult)
        DebugOut("NM: a remote weapon did not load\n");
    return nResult;
}

void CEnemyPartNM::StopWeapons()
{
    m_ExpBoss.Stop();
    // Ends every weapon too. The recoil is detached only when m_pKind is set, because Recoil
    // dereferences it.
    CEnemyPartNM::FinishWeapons(nullptr);
    if (m_pKind)
        Recoil().Detach();
}

void CEnemyPartNM::FinishWeapons(CStage*)
{
    m_Ring.Stop();
    m_Funnel1.Stop();
    m_Funnel2.Stop();
    m_Tri.Stop();
    for (CEBHoming& homing : m_Homing)
        homing.Stop();
    for (CEBFamiliar& familiar : m_Familiars)
        familiar.Stop();
    m_Laser.Stop();
}

void CEnemyPartNM::OnPhaseQueued(int nNext)
{
    // The beams of the pod from the phase being left are stopped as soon as the next phase is
    // queued.
    if (nNext == STATE_PHASE1)
        m_Funnel1.StopBeams();
    else if (nNext == STATE_PHASE2)
        m_Funnel2.StopBeams();
}

void CEnemyPartNM::OnTick(int nState, CEnemyLabel* pLabel)
{
    switch (nState) {
    case STATE_PHASE0:
        TickPhase0(pLabel);
        break;
    case STATE_PHASE1:
        TickPhase1(pLabel);
        break;
    case STATE_PHASE2:
        TickPhase2(pLabel);
        break;
    default:
        break;
    }
}

// ---- Shared moves ----------------------------------------------------------------------------------------

void CEnemyPartNM::SetLaser(DWORD dwHold)
{
    m_Laser.m_dwHoldTime = dwHold;
    m_Laser.m_bTimed = 1;
}

void CEnemyPartNM::SetUpHoming()
{
    // Each missile starts at speed 5 and gains 0.1 a step, unclamped. It turns up to kHomingTurn a
    // step and lives for kHomingTime.
    for (int i = 0; i < ENEMYNM_HOMINGS; i++) {
        CEBHoming& homing = m_Homing[i];
        homing.m_fLaunchHeading = kHomingAngles[i];
        homing.SetAccInfo(Record(5.0f, 0.1f, 0.0f, 0.0f, 0));
        homing.m_fTurnRate = kHomingTurn;
        homing.m_nLifetimeSetting = kHomingTime;
    }
}

// Two missiles 60 px apart, both at the heroine.
void CEnemyPartNM::FireHomingPair(CEnemyLabel* pLabel, int a, int b)
{
    D3DVECTOR vHer;
    pLabel->GetTargetPos(&vHer);
    const float fOffset = pLabel->GetOffsetY();
    // The player's y is converted into the missiles' frame, which is view offset plus 16, minus y.
    const D3DVECTOR vTarget{{vHer.x}, {fOffset + 16.0f - vHer.y}, {vHer.z}};
    const int nPair[2] = {a, b};
    for (int i = 0; i < 2; i++) {
        CEBHoming& homing = m_Homing[nPair[i]];
        // The second missile starts 60 px lower. With the body at y = 256 and an offset of 0, the
        // two start at -240 and -300.
        homing.SetPosition(D3DVECTOR{{m_vPos.x}, {fOffset + 16.0f - (m_vPos.y + kHomingSpacing * (float)i)}, {m_vPos.z}});
        homing.SetPlayerScroll((int)pLabel->GetPlayerScroll());
        homing.Fire(&vTarget);
    }
}

void CEnemyPartNM::FireLaserWithRecoil(int nWait)
{
    m_Laser.Fire();
    PlaySoundFile(ENEMYNM_BEAM_WAVE);
    // The current x is remembered so EndRecoil can snap the body back to it. The wait is set after
    // Start.
    m_fRememberedX = m_vPos.x;
    m_bLaserFired = 1;
    Recoil().Attach(&m_AccX);
    Recoil().Start();
    Recoil().nWait = nWait;
}

// Acts only while the recoil is attached and has pushed x below the remembered x. It then snaps
// back, detaches, clears the glide and returns CheckPhase's result. A non-zero result makes the
// caller end its tick.
int CEnemyPartNM::EndRecoil(CEnemyLabel* pLabel, BOOL bMarkReached)
{
    if (!Recoil().pAcc || !(m_vPos.x < m_fRememberedX))
        return 0;
    m_vPos.x = m_fRememberedX;
    Recoil().Detach();
    m_AccX = Cleared();
    if (bMarkReached)
        m_AccX.nReached = 1;
    return CheckPhase(pLabel);
}

void CEnemyPartNM::DashToPlayerHeight(CEnemyLabel* pLabel)
{
    D3DVECTOR vHer;
    pLabel->GetTargetPos(&vHer);
    // The target is clamped to 100 to 420, then to within 130 of the current y, then lowered by 1.
    // With the body at 256 and the player at 450 (offset 16), 450 becomes 420, then 386, then 385.
    float fTarget = std::clamp(vHer.y - (pLabel->GetOffsetY() - 16.0f), 100.0f, 420.0f);
    fTarget = std::clamp(fTarget, m_vPos.y - 130.0f, m_vPos.y + 130.0f) - 1.0f;
    StartDash(0.0f, fTarget - m_vPos.y, kDashTop, kDashLeast, 1);
}

void CEnemyPartNM::GlideTo(float fTo, float fSpeed)
{
    const float d = std::fabs(fTo - m_vPos.x);
    // Under a pixel away, the glide is simply marked done rather than dividing by a tiny distance.
    if (d < kNoDistance) {
        m_AccX = Cleared();
        m_AccX.nReached = 1;
        return;
    }
    // At speed -5 over 300 px, the brake is 25/600, about 0.042 a tick, and the body stops in 120
    // ticks.
    m_AccX = Record(fSpeed, (fSpeed * fSpeed) / (2.0f * d), fSpeed, 0.0f, 1);
}

void CEnemyPartNM::MoveTo(float fTo, BOOL bLeft)
{
    const float d = std::fabs(m_vPos.x - fTo);
    if (d < kNoDistance) {
        m_AccX = Cleared();
        m_AccX.nReached = 1;
        return;
    }
    // Speed is capped at 6 px. Going left from 500 to 350 (d = 150), the record steps by -0.24
    // toward -6 and allows 0.8 the other way.
    const float v = std::min(6.0f, d);
    if (bLeft)
        m_AccX = Record(0.0f, -v * v / d, -v, 0.8f, 1, 0, 1);
    else
        m_AccX = Record(0.0f, v * v / d, -0.8f, v, 1, 1, 0);
}

void CEnemyPartNM::PositionLaser()
{
    m_Laser.SetPosition(D3DVECTOR{{m_vPos.x - 65.0f}, {-(m_vPos.y - 19.0f)}, {m_vPos.z}});
}

void CEnemyPartNM::DrawLaserOverPod()
{
    // Acts only when both are registered and the laser's index is not above the triangle pod's.
    // The swap then puts the laser after the pod.
    if (m_Laser.GetIndex() < 0 || m_Tri.GetIndex() < 0 || m_Laser.GetIndex() > m_Tri.GetIndex())
        return;
    // Swapped in place: a removal and a new add could lose a slot to a full registry.
    if (!IEBulletRender::SwapRender(&m_Laser, &m_Tri))
        DebugOut("登録に失敗しました\n");
}

void CEnemyPartNM::StartOrbit(float fAngularSpeed, BOOL bNewCentre)
{
    m_fOrbitAngle = 0.0f;
    m_fOrbitRadius = 0.0f;
    // The radius grows by 0.05 a tick through m_Adjust, and m_AccY holds the angular speed. A new
    // centre is taken only when asked; otherwise the previous centre is kept.
    m_Adjust.Set(0.05f, 0.0f, 0.0f, 0.0f, 0);
    m_AccY = Record(fAngularSpeed, 0.0f, 0.0f, 0.0f, 0);
    if (bNewCentre)
        m_vOrbitCentre = m_vPos;
}

// ---- State 0: the three-pod circle, the laser and the triangular pod -------------------------------------

void CEnemyPartNM::TickPhase0(CEnemyLabel* pLabel)
{
    const int t = m_nTick;
    // Phase set-up on the first tick only. The rewind goes to 170, so this never repeats within
    // the phase.
    if (t == 1) {
        m_vPos.y = kStartY;
        GlideTo(kRestX, -5.0f);
        m_Adjust.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
        m_Adjust.nReached = 1;
        SetLaser(200);
        Recoil().Detach();
    }
    StepDash();
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    // A recoil that ends with a phase change stops the rest of this tick.
    if (EndRecoil(pLabel, 0))
        return;
    switch (t) {
    case 171:
        m_bTriLaunched = 0;
        Recoil().Detach();
        m_Funnel1.Fire();
        break;
    case 241:
    case 491:
    case 741:
        DashToPlayerHeight(pLabel);
        break;
    case 341:
    case 591:
    case 841:
        FireLaserWithRecoil(500);
        break;
    case 371:
    case 621:
    case 871:
        m_Funnel1.FireBeams();
        break;
    case 961:
        m_Funnel1.Recall();
        break;
    // Rewinding to 170 makes tick 171 relaunch the three-pod circle and reset the triangle flag.
    case 1081:
        m_nTick = 170;
        break;
    default:
        // After the recall, the triangle pod launches once per cycle, as soon as both pods are
        // idle.
        if (InRange(t, 962, 1080) && m_Funnel1.IsIdle() && m_Tri.IsIdle() && !m_bTriLaunched) {
            m_Tri.m_vPos = D3DVECTOR{{m_vPos.x}, {-(m_vPos.y - 35.0f)}, {0.0f}};
            m_Tri.Fire();
            m_bTriLaunched = 1;
        }
        break;
    }
    PositionLaser();
    // The pod rides with the body except while a recoil is attached.
    if (!Recoil().pAcc)
        m_Funnel1.m_vPos = D3DVECTOR{{m_vPos.x}, {-(m_vPos.y - 35.0f)}, {0.0f}};
    Recoil().Update();
}

// ---- State 1: the four-pod round, homing missiles, the ring and the laser -------------------------------

void CEnemyPartNM::TickPhase1(CEnemyLabel* pLabel)
{
    const int t = m_nTick;
    if (t == 1) {
        m_vPos.y = kStartY;
        // The bob record swings between -1.5 and +1.5 by 1/54 a tick.
        m_AccY = Record(-1.5f, 1.0f / 54.0f, -1.5f, 1.5f, 1);
        SetUpHoming();
        SetLaser(200);
        m_Ring.SetCurve(RingCurve1);
        m_Ring.m_Turn = Cleared();
        // Not held between 0 and 0: a shot pinned at speed 0 would never leave, and the ring's curve
        // grows its picture without end until the screen is white.
        m_Ring.SetSpeedInfo(Record(2.0f, 1.0f, 0.0f, 0.0f, 0));
        // All directions fire at once, every 50 ms.
        m_Ring.SetStep(&CEBRoundEx::EmitAll);
        m_Ring.m_dwStepInterval = 50;
        m_Ring.SetDirections(4, kRingC, nullptr);
    }
    if (t == 170) {
        m_Adjust.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
        m_Adjust.nReached = 1;
        Recoil().Detach();
    }
    m_vPos.x += m_AccX.fValue;
    m_AccX.Step();
    if (EndRecoil(pLabel, 1))
        return;
    // From tick 360 to 549 the body stops bobbing and shows image 1.
    const BOOL bFiring = InRange(t, 360, 549);
    if (t >= 170 && m_AccX.nReached && !bFiring) {
        m_AccY.Step();
        m_vPos.y += m_AccY.fValue;
        if (m_AccY.nReached) {
            m_AccY.fStep = -m_AccY.fStep;
            m_AccY.nReached = 0;
        }
    }
    SelectBodyImage(bFiring ? 1 : 0);
    switch (t) {
    case 150:
        m_Funnel2.m_vPos = D3DVECTOR{{m_vPos.x}, {-240.0f}, {m_vPos.z}};
        m_Funnel2.Fire();
        break;
    case 180:
        FireHomingPair(pLabel, 0, 1);
        break;
    case 250:
        FireHomingPair(pLabel, 2, 3);
        break;
    case 320:
        FireHomingPair(pLabel, 4, 5);
        break;
    case 380:
        m_Ring.Fire();
        break;
    case 440:
        m_Ring.StopShooting();
        break;
    case 460:
        FireLaserWithRecoil(500);
        break;
    case 590:
        // Phase 1 rewinds to 169, one tick earlier than the other phases, so tick 170's set-up
        // repeats each cycle.
        m_nTick = 169;
        if (CheckPhase(pLabel))
            return;
        break;
    default:
        break;
    }
    PositionLaser();
    // The ring is kept at the body, 20 px above its centre, with y negated.
    m_Ring.SetPosition(m_vPos.x, -(m_vPos.y - 20.0f), 0.0f);
    Recoil().Update();
}

// ---- State 2: familiars, fans of shots, the long laser and the orbit ------------------------------------

// The glide, the recoil's end, the orbit and its radius.
void CEnemyPartNM::StepPhase2Motion()
{
    // The glide moves x only until it is marked done.
    if (!m_AccX.nReached)
        m_vPos.x += m_AccX.fValue;
    // Unlike EndRecoil, this requires the recoil's limit not to be hit and does not call
    // CheckPhase.
    if (Recoil().pAcc && !Recoil().IsLimitHit() && m_vPos.x < m_fRememberedX) {
        m_vPos.x = m_fRememberedX;
        Recoil().Detach();
        m_AccX.nReached = 1;
    }
    m_AccX.Step();
    if (!m_AccY.nReached) {
        // While orbiting, x and y are set from the centre, radius and angle instead of being added
        // to. The angle is kept in [0, 6.28).
        m_vPos.x = m_vOrbitCentre.x + std::cos(m_fOrbitAngle) * m_fOrbitRadius;
        m_vPos.y = m_vOrbitCentre.y + std::sin(m_fOrbitAngle) * m_fOrbitRadius;
        m_fOrbitAngle += m_AccY.fValue;
        if (m_fOrbitAngle >= kTurn)
            m_fOrbitAngle -= kTurn;
        if (m_fOrbitAngle < 0.0f)
            m_fOrbitAngle += kTurn;
        m_AccY.Step();
    }
    if (!m_Adjust.nReached) {
        // At 0.05 a tick, the radius reaches 20 after 400 ticks. The record then reverses, and the
        // clamp stops it at 0 on the way in.
        m_fOrbitRadius = std::clamp(m_fOrbitRadius + m_Adjust.fValue, 0.0f, kOrbitRadius);
        m_Adjust.Step();
        // Out to 20 px, then back in.
        if (m_fOrbitRadius >= kOrbitRadius)
            m_Adjust.Set(-m_Adjust.fValue, 0.0f, 0.0f, 0.0f, 0);
    }
}

void CEnemyPartNM::TickPhase2(CEnemyLabel* pLabel)
{
    const int t = m_nTick;
    if (t == 1) {
        m_vPos.y = kStartY;
        SelectBodyImage(0);
        SetUpHoming();
        // This glide starts faster than phase 0's, at -8.
        GlideTo(kRestX, -8.0f);
        m_vOrbitCentre = D3DVECTOR{};
        m_fOrbitAngle = 0.0f;
        m_fOrbitRadius = 0.0f;
        m_Adjust.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
        // The orbit stays off until StartOrbit.
        m_AccY = Cleared();
        m_AccY.nReached = 1;
        SetLaser(1000);
        Recoil().Detach();
        m_Ring.SetCurve(RingCurve2);
    }
    StepPhase2Motion();
    switch (t) {
    // The script runs twice per cycle. The second run repeats the events of the first at later
    // ticks, ending with a rewind at 3541.
    case 171:
    case 1841:
        m_Familiars[0].Launch(m_vPos.y - 180.0f);
        m_Familiars[1].Launch(m_vPos.y + 90.0f);
        m_Tri.m_vPos = D3DVECTOR{{m_vPos.x}, {-(m_vPos.y - 27.0f)}, {0.0f}};
        m_Tri.Launch();
        break;
    case 231:
    case 1901:
        FireHomingPair(pLabel, 0, 1);
        break;
    case 351:
    case 2021:
        FireHomingPair(pLabel, 2, 3);
        break;
    case 471:
    case 2141:
        FireHomingPair(pLabel, 4, 5);
        break;
    case 291:
    case 411:
    case 531:
    case 1961:
    case 2081:
    case 2201:
        for (CEBFamiliar& familiar : m_Familiars)
            familiar.Retreat();
        break;
    case 651:
    case 2321:
        for (CEBFamiliar& familiar : m_Familiars)
            familiar.Explode();
        break;
    case 711:
    case 2381:
        // This laser holds for 1000, as set on tick 1, and the ring switches to eight directions
        // fired interleaved every 10 ms.
        FireLaserWithRecoil(1000);
        DrawLaserOverPod();
        m_Tri.SetActive(0);
        m_Ring.SetDirections(8, kRingB, kRingBOffsets);
        m_Ring.SetSpeedInfo(Record(2.0f, 1.0f, 0.0f, 0.0f, 0));
        m_Ring.m_Turn = Cleared();
        m_Ring.SetStep(&CEBRoundEx::EmitInterleaved);
        m_Ring.m_dwStepInterval = 10;
        m_Ring.Fire();
        break;
    case 821:
    case 2521:
        m_bLaserFired = 0;
        Recoil().Detach();
        MoveTo(350.0f, 1);
        break;
    case 941:
    case 2641:
        SelectBodyImage(1);
        m_Ring.SetDirections(6, kRingA, nullptr);
        m_Ring.SetSpeedInfo(Record(2.0f, 1.0f, 0.0f, 0.0f, 0));
        m_Ring.SetStep(&CEBRoundEx::EmitAll);
        m_Ring.m_dwStepInterval = 50;
        m_Ring.Fire();
        break;
    case 1001:
        StartOrbit(0.06f, 1);
        break;
    case 2701:
        // The second orbit runs the other way around the first orbit's centre.
        StartOrbit(-0.06f, 0);
        break;
    case 1721:
    case 3421:
        m_Ring.StopShooting();
        // Marking the orbit record done stops the orbit movement in StepPhase2Motion.
        m_AccY.nReached = 1;
        break;
    case 1781:
    case 3481:
        SelectBodyImage(0);
        Recoil().Detach();
        MoveTo(kRestX, 0);
        break;
    case 3541:
        m_nTick = 170;
        break;
    default:
        // Once the laser fired in this window has gone idle, the ring stops, the triangle pod
        // withdraws, and the flag keeps this from repeating.
        if ((InRange(t, 712, 820) || InRange(t, 2382, 2520)) && m_Laser.IsIdle() && m_bLaserFired) {
            m_Ring.StopShooting();
            m_Tri.Withdraw();
            m_bLaserFired = 0;
        }
        break;
    }
    // The ring turns with the orbit.
    const float fTurn = m_fOrbitRadius * 0.05f * 0.0325f * SignOf(m_AccY.fValue);
    m_Ring.m_Turn = Record(fTurn, 0.0f, 0.0f, 0.0f, 0);
    PositionLaser();
    // The ring sits on the body during the six-way ring windows. At other times it sits 200 px to
    // the left.
    if (InRange(t, 941, 1721) || InRange(t, 2641, 3421))
        m_Ring.SetPosition(m_vPos.x, -(m_vPos.y - 20.0f), 0.0f);
    else
        m_Ring.SetPosition(m_vPos.x - 200.0f, -(m_vPos.y - 21.0f), 0.0f);
    D3DVECTOR vHer;
    pLabel->GetTargetPos(&vHer);
    // The familiars take the player's position as their origin every tick.
    for (CEBFamiliar& familiar : m_Familiars)
        familiar.SetOrigin(vHer.x, vHer.y, vHer.z);
    Recoil().Update();
}

// ---- The kind --------------------------------------------------------------------------------------------

CEnemyNM::CEnemyNM() : CEnemyBoss(kInfo) {}

// The weapons' pictures outlive a reload of the body images: the stage sets the weapons up before it
// loads the kinds.
CEnemyNM::~CEnemyNM()
{
    ReleaseWeaponPictures();
}

int CEnemyNM::CreateBody(CEnemyLabel* pLabel)
{
    return pLabel->MakeParts<CEnemyPartNM>(ENEMY_FAMILY_NM, 1);
}

// The stage sets its labels up before it loads its kinds: until the body images are loaded, the
// folder the label names is the one the weapons' pictures come from.
int CEnemyNM::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char* pszFolder)
{
    // The folder is copied only the first time; later calls keep the first folder.
    if (!m_szFolder[0] && pszFolder)
        snprintf(m_szFolder, sizeof(m_szFolder), "%s", pszFolder);
    return CEnemyBoss::SetupWeapons(lpDevice, pLabel, pszFolder);
}

void CEnemyNM::ReleaseWeaponPictures()
{
    for (CSprite& sprite : m_Homing)
        sprite.Release();
    for (int i = 0; i < EBFUNNEL_FRAMES; i++) {
        m_Funnel[i].Release();
        m_FunnelFlash[i].Release();
    }
    for (int i = 0; i < EBFUNNELTRI_FRAMES; i++) {
        m_Triangle[i].Release();
        m_TriangleFlash[i].Release();
    }
    for (CDSurfaceEx& canon : m_Canon)
        canon.Release();
    SafeRelease(m_lpFamiliar);
    SafeRelease(m_lpForce);
}

int CEnemyNM::LoadSprite(IDirect3DDevice7* lpDevice, const char* pszRegion, CSprite* pSprite, CSprite* pFlash)
{
    // The region surface is only a source. The sprite, and the flash if one is asked for, are
    // built from it, and it is released. Returns 0 when the region cannot be created.
    IDirectDrawSurface7* lpRegion = m_Index.CreateSurfaceByDevice(lpDevice, pszRegion, nullptr, 1);
    if (!lpRegion)
        return 0;
    int nResult = pSprite->Create(lpDevice, lpRegion, nullptr);
    if (nResult && pFlash)
        nResult = pSprite->CreateFromSurfaceKeyed(lpDevice, lpRegion, pFlash);
    lpRegion->Release();
    return nResult;
}

int CEnemyNM::LoadWeaponPictures(IDirect3DDevice7* lpDevice)
{
    // The old pictures are released first, so a reload replaces them instead of stacking new ones.
    ReleaseWeaponPictures();
    int nResult = 1;
    // Failures are collected with &=, so every picture is still attempted after one fails.
    nResult &= LoadSprite(lpDevice, "Tsuibi1.bmp", &m_Homing[0], nullptr);
    nResult &= LoadSprite(lpDevice, "Tsuibi2.bmp", &m_Homing[1], nullptr);
    for (int i = 0; i < EBFUNNEL_FRAMES; i++)
        nResult &= LoadSprite(lpDevice, kFunnelRegions[i], &m_Funnel[i], &m_FunnelFlash[i]);
    for (int i = 0; i < EBFUNNELTRI_FRAMES; i++)
        nResult &= LoadSprite(lpDevice, kTriangleRegions[i], &m_Triangle[i], &m_TriangleFlash[i]);
    for (CDSurfaceEx& canon : m_Canon) {
        // Each canon gets its own region surface, released after the canon is created from it.
        IDirectDrawSurface7* lpRegion = m_Index.CreateSurfaceByDevice(lpDevice, "NM_Canon.bmp", nullptr, 1);
        if (lpRegion && canon.Create(lpDevice, lpRegion, nullptr, 1))
            canon.SetColorKeyGreen();
        else
            nResult = 0;
        SafeRelease(lpRegion);
    }
    // The familiar and force surfaces stay held on the kind and are released in
    // ReleaseWeaponPictures.
    m_lpFamiliar = m_Index.CreateSurfaceByDevice(lpDevice, "NM_Familiar.bmp", nullptr, 1);
    m_lpForce = m_Index.CreateSurfaceByDevice(lpDevice, "NM_Force.bmp", nullptr, 1);
    if (!m_lpFamiliar || !m_lpForce)
        nResult = 0;
    return nResult;
}

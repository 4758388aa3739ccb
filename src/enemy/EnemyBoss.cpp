/*
 * Runs the state machine, timing and death sequence shared by the bosses. CEnemyBoss (the kind)
 * loads the body pictures and the life block, and its Update drives one CEnemyPartBoss (the body)
 * each frame. Update calls PositionWeapons and then RunState. RunState runs the boss's OnTick hook
 * a number of times given by RunTickLoop, or runs the exit while the state is STATE_EXIT.
 * CheckPhase moves the body to STATE_EXIT with a later phase queued, and UpdateExit places it
 * again in that phase. When life reaches zero, Update marks the body dead, and Tick then calls Die
 * each frame, which waits for the explosion, lets the body fall, and asks the stage to clear once.
 */
#include "enemy/EnemyBoss.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Param.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/input/SyncValue.h"
#include "enemy/EnemyLabel.h"
#include "player/BossCockpit.h"
#include "stage/CrushableSet.h"
#include "stage/Stage.h"

namespace {

// The reciprocal of kTickMs (1 / 16.6), so a delta in milliseconds times this gives whole ticks.
const float kTicksPerMs = 0.06024096f;
const float kTickMs = 16.6f;
const float kDefaultHitRatio = 0.5f;
const float kScreenHeight = 480.0f;
const float kScreenMiddle = 320.0f;
const int kExplosionStyle = 2;

// A pass's time goes into the accumulator only in 16-ms steps: the frame clock's 16, 17, 17.
void AddToAccumulator(int* pnAcc, DWORD dwDelta)
{
    *pnAcc += (int)(dwDelta & 15);
}

} // namespace

// ---- The body -----------------------------------------------------------------------------------------

CEnemyPartBoss::CEnemyPartBoss()
{
    // All three motion records start at rest; PlaceAtStart clears the two move records again at
    // each placement, but only Explode arms m_Fall.
    m_AccX.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_AccY.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_Fall.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
}

CEnemyPartBoss::~CEnemyPartBoss()
{
    // The explosion effect is stopped before its owner goes away.
    m_ExpBoss.Stop();
}

CBmpIndex* CEnemyPartBoss::GetIndex()
{
    return m_pKind ? &m_pKind->m_Index : nullptr;
}

void CEnemyPartBoss::SelectBodyImage(int n)
{
    // Out-of-range indices are ignored, leaving the current image and size as they were.
    if (n < 0 || n >= BOSS_IMAGE_NUM)
        return;
    // The image is also copied into the drawn block, and the width and height come from the kind's
    // tables only when a kind is attached.
    m_nImage = n;
    m_nBlock = n;
    if (m_pKind) {
        m_nWidth = m_pKind->m_nWidths[n];
        m_nHeight = m_pKind->m_nHeights[n];
    }
}

void CEnemyPartBoss::PlaceAtStart()
{
    // The start point, e.g. (940, 256), is right of the 640-wide screen, so each entry motion set
    // by a boss's Place moves the body in from off-screen.
    m_vPos = D3DVECTOR{{BOSS_START_X}, {BOSS_START_Y}, {0.0f}};
    m_AccX.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_AccY.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
    SelectBodyImage(0);
    m_nTick = 0;
}

void CEnemyPartBoss::Place(CEnemyLabel*)
{
    PlaceAtStart();
    StopWeapons();
}

int CEnemyPartBoss::RunTickLoop()
{
    // CEnemyBoss::Update has already moved m_dwLastUpdate to its own now, so d here is usually the
    // few milliseconds since then.
    const DWORD dwNow = CEnemy::Now();
    const DWORD d = dwNow - m_dwLastUpdate;
    m_dwLastUpdate = dwNow;
    // Whole ticks in d. For example, d = 17 gives (int)1.02 = 1, and d = 34 gives (int)2.05 = 2.
    int n = (int)((float)d * kTicksPerMs);
    // AddToAccumulator adds only d & 15, e.g. 1 for d = 17. Once the sum reaches 16.6 it gives one
    // extra tick, and 16.6 is taken off.
    AddToAccumulator(&m_nTickAcc, d);
    if ((float)m_nTickAcc >= kTickMs) {
        n += 1;
        m_nTickAcc = (int)((float)m_nTickAcc - kTickMs);
    }
    // At least one tick per pass, so a pass with d near zero (the usual live case) still runs
    // OnTick once.
    if (n == 0)
        n = 1;
    // In a replay the recorded count replaces n; when recording, this count is what gets stored.
    SyncReplayValue(&n);
    // A replay file is input like any other: a count out of reason would hang or skip the fight.
    if (n < 1 || n > BOSS_REPLAY_TICKS_MAX)
        n = 1;
    return n;
}

void CEnemyPartBoss::RunState(int nState, CEnemyLabel* pLabel)
{
    // State 3 takes no ticks: the exit motion advances once per pass.
    if (nState == STATE_EXIT) {
        UpdateExit(pLabel);
        return;
    }
    // In a replay n can be up to BOSS_REPLAY_TICKS_MAX, so OnTick may run several times in one
    // pass.
    const int n = RunTickLoop();
    for (int i = 0; i < n; i++) {
        m_nTick++;
        OnTick(nState, pLabel);
        // A phase check inside the ticks hands the rest of the pass to the exit.
        if (m_nState != nState)
            return;
    }
    OnPassEnd(nState, pLabel);
}

int CEnemyPartBoss::CheckPhase(CEnemyLabel* pLabel)
{
    // Integer thirds. With 300 max life, phase 0 ends below 200 and phase 1 ends below 100; phase
    // 2 never ends here.
    const int nThird = m_nMaxLife / 3;
    int nNext;
    // Each test only fires from its own phase, so a hit that takes life from 250 to 50 still goes
    // to phase 1 first.
    if (m_nState == STATE_PHASE0 && m_nLife < 2 * nThird)
        nNext = STATE_PHASE1;
    else if (m_nState == STATE_PHASE1 && m_nLife < nThird)
        nNext = STATE_PHASE2;
    else
        return 0;
    // The target phase is kept until UpdateExit applies it; setting m_nState to STATE_EXIT makes
    // RunState's loop return early.
    m_nNextState = nNext;
    m_nState = STATE_EXIT;
    OnPhaseQueued(nNext);
    StartExit(pLabel);
    return 1;
}

void CEnemyPartBoss::StartExit(CEnemyLabel*)
{
    // The body leaves by the nearer side: x = 300 gets -0.5 (leftward), and x = 320 also goes
    // left.
    const float a = m_vPos.x <= kScreenMiddle ? -BOSS_EXIT_ACCELERATION : BOSS_EXIT_ACCELERATION;
    m_AccX.Set(0.0f, a, 0.0f, 0.0f, 0);
    // The off-screen timer restarts for each exit, so UpdateExit waits afresh each time.
    m_OffScreen = OFFSCREENTIMER{0, 0, 1};
}

void CEnemyPartBoss::UpdateExit(CEnemyLabel* pLabel)
{
    // UpdateAccMoveX moves x and reports nonzero only once the body has been away long enough.
    // Until then the exit simply continues.
    if (!UpdateAccMoveX(&m_vPos.x, (float)m_nWidth, &m_AccX, &m_OffScreen))
        return;
    Place(pLabel);
    m_nState = m_nNextState;
}

int CEnemyPartBoss::HitByPlayerBullet(CStage* pStage, CCrushable* pAttacker)
{
    // The stage is kept for Die, which must reach CheckFallen even after player bullets stop
    // testing the body.
    if (pStage)
        m_pStage = pStage;
    // A dead body takes no damage. It is only asked whether the destruction is over and it has
    // fallen below the screen.
    if (m_bDead) {
        if (m_ExpBoss.IsFinished())
            CheckFallen(pStage);
        return 0;
    }
    // A zero result means the base did not count this as a hit; the HUD and the death step are
    // skipped.
    const int nResult = CEnemyPart::HitByPlayerBullet(pStage, pAttacker);
    if (!nResult)
        return 0;
    // The HUD life follows every counted hit.
    if (pStage)
        pStage->SetBossLife(m_nLife);
    // Weapons are finished before the stage ends the battle; setting m_bDead is left to Update.
    if (m_nLife <= 0) {
        FinishWeapons(pStage);
        if (pStage)
            pStage->EndBossBattle();
    }
    return nResult;
}

void CEnemyPartBoss::CheckFallen(CStage* pStage)
{
    // Three conditions: not already requested, a stage to ask, and the body's top past 480 + its
    // height.
    if (m_bClearRequested || !pStage || !(m_vPos.y > kScreenHeight + (float)m_nHeight))
        return;
    // The flag makes the request happen once, whether Die or a bullet test gets here first.
    m_bClearRequested = 1;
    pStage->RequestStageClear();
    // Once the clear is asked for, the body leaves the hit registry and no bullet tests it again.
    CCrushableSet::Unregister(this);
}

void CEnemyPartBoss::Explode()
{
    // The explosion works in coordinates where y points up, so the screen y is negated.
    m_ExpBoss.SetPoint(m_vPos.x, -m_vPos.y, 0.0f);
    m_ExpBoss.Start();
    m_Fall.Set(0.0f, BOSS_FALL_ACCELERATION, 0.0f, 0.0f, 0);
    m_dwFallDelay = 0;
    m_bFallFirst = 1;
}

int CEnemyPartBoss::Die()
{
    if (!m_bDead)
        return 0;
    // While the explosion fades, the image is refreshed each frame without the flash bit, so the
    // body stops flashing as it goes.
    if (m_ExpBoss.m_nState == CExpBoss::STATE_FADING && m_pKind) {
        SelectBodyImage(m_nImage);
        // Body images are drawn from the kind's table, so this read needs m_pKind.
        m_lpRemembered = m_pKind->m_Pictures[m_nImage].GetImage(GetImageKind() & ~CDSurfaceEx::IMAGE_FLASH);
    }
    if (!m_ExpBoss.IsFinished())
        return 1;
    const DWORD dwNow = CEnemy::Now();
    // The fall clock starts on the first frame after the explosion finishes, not when Explode ran.
    if (m_bFallFirst) {
        m_bFallFirst = 0;
        m_dwFallStart = dwNow;
    }
    // With m_dwFallDelay at 0 from Explode, the fall starts at once.
    if (dwNow - m_dwFallStart >= m_dwFallDelay) {
        m_vPos.y += m_Fall.fValue;
        // The speed grows by 1.7 per frame: 0, 1.7, 3.4, so y has moved 0, 1.7, 5.1 after three
        // frames.
        m_Fall.fValue += BOSS_FALL_ACCELERATION;
        if (m_vPos.y > kScreenHeight + (float)m_nHeight) {
            Hide();
            // Without any player bullet in the hit registry the dead-body test would never come.
            CheckFallen(m_pStage);
        }
    }
    return 1;
}

// ---- The kind -----------------------------------------------------------------------------------------

CEnemyBoss::CEnemyBoss(const BOSSINFO& info) : CEnemy(-1), m_Info(info)
{
    m_nFamily = info.nFamily;
    // For a name of "X" the key is "ENEMY_X"; a null name gives "ENEMY_".
    snprintf(m_szParamKey, sizeof(m_szParamKey), "ENEMY_%s", info.pszName ? info.pszName : "");
    // The recoil starts finished and detached, so nothing moves until a weapon attaches it.
    m_Recoil.nState = ACCBOUNCE::STATE_DONE;
    m_Recoil.pAcc = nullptr;
    m_Recoil.fRest = -1.0f;
}

CEnemyBoss::~CEnemyBoss()
{
    CEnemyBoss::Release();
}

void CEnemyBoss::Release()
{
    CEnemy::Release();
    m_Index.Clear();
}

int CEnemyBoss::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    // A reload first frees what an earlier Load made.
    Release();
    snprintf(m_szFolder, sizeof(m_szFolder), "%s", pszFolder ? pszFolder : "");
    // Each non-null region becomes one body image, with its size recorded. If the index fails to
    // load, no image is made but Load still reports 1.
    if (m_Info.pszIndexFile && m_Index.LoadIndex(lpDevice, m_szFolder, m_Info.pszIndexFile)) {
        for (int i = 0; i < BOSS_IMAGE_NUM; i++) {
            if (!m_Info.pszImages[i])
                continue;
            IDirectDrawSurface7* lpRegion = m_Index.CreateSurfaceByDevice(lpDevice, m_Info.pszImages[i], nullptr, 1);
            if (lpRegion && m_Pictures[i].Create(lpDevice, lpRegion, nullptr, 1)) {
                m_Pictures[i].SetColorKeyGreen();
                m_Pictures[i].GetSize(&m_nWidths[i], &m_nHeights[i]);
            }
            SafeRelease(lpRegion);
        }
    }
    // The index is freed after loading; SetupWeapons loads it again for weapons.
    m_Index.Clear();
    m_Block = ENEMYPARAM{};
    // Life comes from the HUD's table by boss number, so the bar and the body agree.
    m_Block.nLife = CBossCockpit::GetBossLife(m_Info.nBoss);
    m_Block.nScore = GetParamIntOrMax(m_szParamKey, 3);
    return 1;
}

int CEnemyBoss::CreateParts(int, CEnemyLabel* pLabel)
{
    if (!CreateBody(pLabel))
        return 0;
    if (CEnemyPartBoss* pBody = GetBody(pLabel))
        pBody->m_pKind = this;
    return 1;
}

CEnemyPartBoss* CEnemyBoss::GetBody(CEnemyLabel* pLabel)
{
    return pLabel ? static_cast<CEnemyPartBoss*>(GetPart(pLabel, 0)) : nullptr;
}

int CEnemyBoss::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char* pszFolder)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    if (!pBody)
        return 0;
    // The index is read again from the folder the caller names (the stage sets its labels up before
    // it loads their kinds, so the kind may not know its folder yet), else from the folder the body
    // images came from.
    int bIndex = 0;
    if (m_Info.pszIndexFile && pszFolder && *pszFolder)
        bIndex = m_Index.LoadIndex(lpDevice, pszFolder, m_Info.pszIndexFile);
    if (m_Info.pszIndexFile && !bIndex && m_szFolder[0])
        bIndex = m_Index.LoadIndex(lpDevice, m_szFolder, m_Info.pszIndexFile);
    pBody->LoadEffects(lpDevice);
    // Each of the body's explosion refs gets the same style.
    for (CExpBombScrollRef& ref : pBody->m_Explosions)
        ref.m_nStyle = kExplosionStyle;
    pBody->m_ExpBoss.Load(lpDevice);
    const int nResult = pBody->LoadWeapons(lpDevice, pLabel);
    if (bIndex && m_Info.pszOwnImage) {
        IDirectDrawSurface7* lpRegion = m_Index.CreateSurfaceByDevice(lpDevice, m_Info.pszOwnImage, nullptr, 1);
        if (lpRegion && pBody->m_OwnImage.Create(lpDevice, lpRegion, nullptr, 1))
            pBody->m_OwnImage.SetColorKeyGreen();
        SafeRelease(lpRegion);
    }
    const char* pszKey = m_Info.pszHitRatioKey ? m_Info.pszHitRatioKey : "";
    // Index 0 is the width ratio and 1 the height ratio. Either one missing gives 0.5.
    pBody->m_fScaleX = GetParamFloat(pszKey, 0, kDefaultHitRatio);
    pBody->m_fScaleY = GetParamFloat(pszKey, 1, kDefaultHitRatio);
    return nResult;
}

void CEnemyBoss::Spawn(CEnemyLabel* pLabel)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    if (!pBody)
        return;
    // Stop clears the registry entry, explosions and weapons and sets the label finished; the
    // spawn then clears that flag again.
    Stop(pLabel);
    // A body still falling from an earlier fight lets it go.
    pBody->Hide();
    pBody->Place(pLabel);
    pBody->m_nLife = m_Block.nLife;
    pBody->m_nMaxLife = m_Block.nLife;
    // The body keeps its own copy of the block for this fight.
    pBody->m_Param = m_Block;
    pBody->m_pLastBurst = nullptr;
    pBody->m_nState = CEnemyPartBoss::STATE_PHASE0;
    pBody->m_nNextState = CEnemyPartBoss::STATE_PHASE0;
    pBody->m_bDead = 0;
    pBody->m_bClearRequested = 0;
    // The body joins the registry only after its life and flags are reset.
    CCrushableSet::Register(pBody);
    pBody->m_nTickAcc = 0;
    // The first pass then sees a small delta rather than the time since load.
    pBody->m_dwLastUpdate = Now();
    pLabel->m_bFinished = 0;
    pBody->OnSpawn(pLabel);
}

void CEnemyBoss::Update(CEnemyLabel* pLabel)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    if (!pBody || pLabel->IsFinished() || pBody->m_bDead)
        return;
    // Flash, view offset and the tick clock run before the state code, so OnTick sees this frame's
    // offset.
    pBody->UpdateFlash();
    pBody->SetViewOffset(pLabel->GetOffsetY());
    const DWORD dwNow = Now();
    // The same 16.6 carry as RunTickLoop's, but the tick it stands for is dropped here.
    AddToAccumulator(&pBody->m_nTickAcc, dwNow - pBody->m_dwLastUpdate);
    pBody->m_dwLastUpdate = dwNow;
    if ((float)pBody->m_nTickAcc > kTickMs)
        pBody->m_nTickAcc = (int)((float)pBody->m_nTickAcc - kTickMs);
    pBody->PositionWeapons(pLabel);
    pBody->RunState(pBody->m_nState, pLabel);
    // Death is checked after the state has run, so the final hit's pass finishes first.
    if (pBody->m_nLife <= 0) {
        pBody->m_bDead = 1;
        CCrushableSet::Unregister(pBody);
        pBody->ReleaseExplosions();
        Stop(pLabel);
    }
}

void CEnemyBoss::Stop(CEnemyLabel* pLabel)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    if (!pBody)
        return;
    // Leaving the registry ends player bullet tests until Spawn or OnTimeOut registers the body
    // again.
    CCrushableSet::Unregister(pBody);
    pBody->ReleaseExplosions();
    pBody->m_ExpBoss.Stop();
    pBody->StopWeapons();
    pLabel->m_bFinished = 1;
}

void CEnemyBoss::OnTimeOut(CEnemyLabel* pLabel)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    if (!pBody)
        return;
    // Stop leaves the label finished, so Update and Draw do nothing after a time-out.
    Stop(pLabel);
    // Kill makes the body dead without a counted hit.
    pBody->Kill();
    // The dead body still takes the player bullets' test that ends the stage.
    CCrushableSet::Register(pBody);
}

int CEnemyBoss::Draw(IDirectDrawSurface7* lpTarget, CEnemyLabel* pLabel, float)
{
    CEnemyPartBoss* pBody = GetBody(pLabel);
    // Returns 1 even when nothing is drawn.
    if (!pBody || pLabel->IsFinished() || pBody->m_bDead || !lpTarget)
        return 1;
    DrawPart(lpTarget, pBody);
    return 1;
}

void CEnemyPartBoss::AdvanceDash()
{
    // The body moves by the current speed along the stored angle, and then the speed steps, so the
    // first move uses the speed Set left.
    m_vPos.x += std::cos(m_fDashAngle) * m_Adjust.fValue;
    m_vPos.y += std::sin(m_fDashAngle) * m_Adjust.fValue;
    m_Adjust.Step();
}

void CEnemyPartBoss::StepDash()
{
    if (m_Adjust.nReached)
        return;
    AdvanceDash();
}

void CEnemyPartBoss::SetDashSpeed(float r, float fTop, float fLeast)
{
    // The peak is capped by the distance. With r = 20 and fTop = 5, v = 5 and the second argument
    // is 25 / 20 = 1.25. With r = 3, v = 3 and it is 9 / 3 = 3.
    const float v = std::min(fTop, r);
    m_Adjust.Set(0.0f, v * v / r, fLeast, v, 1, 1, 0);
}

void CEnemyPartBoss::StartDash(float dx, float dy, float fTop, float fLeast, int nRestClamp)
{
    const float r = std::sqrt(dx * dx + dy * dy);
    // Dashes shorter than half a pixel end at once instead of setting an angle from a near-zero
    // vector.
    if (r < 0.5f) {
        m_Adjust.Set(0.0f, 0.0f, 0.0f, 0.0f, nRestClamp);
        m_Adjust.nReached = 1;
        return;
    }
    m_fDashAngle = std::atan2(dy, dx);
    SetDashSpeed(r, fTop, fLeast);
}

/*
 * Loads, starts and ticks the heroine. Load calls Release, reads the tuning parameters and then
 * loads her pictures and every part she owns; Release frees all of it again and also runs from the
 * destructor. Start puts her back at the ride-in state, starts the key record and takes her out of
 * the crushable set and back in last. Each tick, Update moves her animation forward, picks miss,
 * ride-in or key handling, and applies gravity, the aerial mode and the blink. Terrain code then
 * calls Move, which adds m_vC to her position, and Land or SetGroundY.
 */
#include "player/Player.h"

#include <cstdio>
#include <cstring>

#include "engine/motion/AppTimer.h"
#include "engine/picture/BmpIndex.h"
#include "engine/widget/FPSChar.h"
#include "engine/base/Log.h"
#include "engine/base/Param.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "player/OptionIcon.h"

// Filled by LoadParams from the GUNPOS_* keys: point i takes x from index 2i and y from index
// 2i+1, with z always 0.
D3DVECTOR GUNPOS[PLAYER_POSES][GUNPOS_POINTS] = {};

namespace {

// Indexed in the pose enum's order (JUMP, FLAT, UP, DOWN), so row p of GUNPOS and of m_nDamageBox
// reads key p.
const char* const kGunPosKeys[PLAYER_POSES] = {"GUNPOS_JUMP", "GUNPOS_FLAT", "GUNPOS_UP", "GUNPOS_DOWN"};
const char* const kDamageKeys[PLAYER_POSES] = {"DAMAGE_JUMP", "DAMAGE_FLAT", "DAMAGE_UP", "DAMAGE_DOWN"};
// Damage box x, y, w, h used for a pose whose DAMAGE_* key lacks a value; the constructor also
// seeds every pose with them.
const int kDamageDefaults[4] = {100, 120, 32, 24};
// Pops sit this far above her position, because y grows downward here.
const float kPopAbove = 140.0f;

// Horizontal step a tick while PLAYER_STATE_ENTERING is set; Land clears that bit and ends the
// ride-in.
const float kEnterSpeed = 13.0f;
// Before her first shot tick after a load the interval is this; the first tick at level or up aim
// sets SHOT_BLANK.
const DWORD kLoadShotInterval = 100;

// Zeroes the accumulator and its reached flag, so the miss speed and the aerial drift start fresh.
void ClearAcc(ACCINFO* pAcc)
{
    pAcc->Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
    pAcc->nReached = 0;
}

} // namespace

CPlayer::CPlayer()
    : m_dwState(PLAYER_STATE_FLAT | PLAYER_STATE_AIM_LEVEL), m_fSpeed(2.0f), m_fJump(16.0f), m_fGravity(1.6333333f),
      m_dwShotInterval(66), m_dwShotBlank(66), m_dwSinkTime(50), m_fSinkAmount(2.0f), m_dwGlimTime(1000),
      m_dwDamageBlink(20), m_dwShieldBlink(10), m_dwFrameTime(50)
{
    // Null surfaces and links before anything loads, so Release, which the destructor always
    // calls, only ever sees pointers this class set.
    memset(m_Anim, 0, sizeof(m_Anim));
    memset(m_pAnim, 0, sizeof(m_pAnim));
    ClearAcc(&m_MissSpeed);
    ClearAcc(&m_AerialDrift);
    // Every pose has a damage box even before LoadParams runs.
    for (int p = 0; p < PLAYER_POSES; p++) {
        for (int i = 0; i < 4; i++)
            m_nDamageBox[p][i] = kDamageDefaults[i];
    }
}

CPlayer::~CPlayer()
{
    Release();
}

// Frees every surface and unlinks each ring, then clears the loaded flags; Load calls it first, so
// a second Load starts from nothing.
void CPlayer::Release()
{
    m_PBullet.Reset();
    for (auto& anims : m_Anim) {
        for (auto& ring : anims) {
            for (ANIMDESC& frame : ring) {
                SafeRelease(frame.lpImage);
                SafeRelease(frame.lpFlash);
                frame.pNext = nullptr;
            }
        }
    }
    // Current-frame pointers go to null too; Update falls back to frame 0 of the ring when it
    // finds one.
    memset(m_pAnim, 0, sizeof(m_pAnim));
    for (auto& bike : m_lpBike) {
        SafeRelease(bike[0]);
        SafeRelease(bike[1]);
    }
    m_MissImage.Release();
    m_PBullet.Release();
    StopWeapons();
    m_SWeapon2.Release();
    m_SWeapon3.Release();
    m_SWeapon4.Release();
    m_bShieldLoaded = 0;
    m_BackFire.Release();
    m_LandSmoke.Release();
    m_Cockpit.Release();
    m_LvUpPop.Release();
    m_DamagedPop.Release();
    m_bLvUpLoaded = m_bDamagedLoaded = 0;
    if (m_pEffects)
        m_pEffects->ReleaseMiss();
    m_bLoaded = 0;
}

// ---- Loading ------------------------------------------------------------------------------------

// Tuning comes straight from Param.txt; a key that is missing keeps the value of construction.
void CPlayer::LoadParams()
{
    m_fSpeed = GetParamFloat("SPEED", 0, m_fSpeed);
    // The jump uses its own literal defaults rather than the constructed value: index 1 with 24
    // under the high-jump option, otherwise index 0 with 16.
    m_fJump = IsOptionOn(OPTION_HIGH_JUMP) ? GetParamFloat("JUMP", 1, 24.0f) : GetParamFloat("JUMP", 0, 16.0f);
    // Read only when the key exists, then scaled by 0.1: a GRAVITY of 16 gives a pull of 1.6 a
    // tick.
    if (ParamExists("GRAVITY"))
        m_fGravity = GetParamFloat("GRAVITY", 0, 0.0f) * 0.1f;
    m_fSinkAmount = GetParamFloat("LAND_SINK", 0, m_fSinkAmount);
    // LAND_SINK holds two values: index 0 is the depth, index 1 the time, in the units of
    // CAppTimer::GetElapsed.
    m_dwSinkTime = (DWORD)GetParamInt("LAND_SINK", 1, (int)m_dwSinkTime);
    m_dwFrameTime = (DWORD)GetParamInt("FRAME_TIME", 0, (int)m_dwFrameTime);
    m_dwShotBlank = (DWORD)GetParamInt("SHOT_BLANK", 0, (int)m_dwShotBlank);
    // Not read from the file; Update replaces it with SHOT_BLANK on the first tick at level or up
    // aim.
    m_dwShotInterval = kLoadShotInterval;
    m_PBullet.m_fSpeed = GetParamFloat("SHOT_SPEED", 0, m_PBullet.m_fSpeed);
    m_dwGlimTime = (DWORD)GetParamInt("GLIM_TIME", 0, (int)m_dwGlimTime);
    m_dwShieldBlink = (DWORD)GetParamInt("GLIM_BLANK", 0, (int)m_dwShieldBlink);
    // GLIM_BLANK index 0 is the shield blink period and index 1 the damage blink period.
    m_dwDamageBlink = (DWORD)GetParamInt("GLIM_BLANK", 1, (int)m_dwDamageBlink);
    for (int p = 0; p < PLAYER_POSES; p++) {
        for (int i = 0; i < GUNPOS_POINTS; i++) {
            GUNPOS[p][i].x = (float)GetParamInt(kGunPosKeys[p], (unsigned)(i * 2), 0);
            GUNPOS[p][i].y = (float)GetParamInt(kGunPosKeys[p], (unsigned)(i * 2 + 1), 0);
            GUNPOS[p][i].z = 0.0f;
        }
        for (int i = 0; i < 4; i++)
            m_nDamageBox[p][i] = GetParamInt(kDamageKeys[p], (unsigned)i, kDamageDefaults[i]);
    }
}

namespace {

// A region of the heroine's sheet and its red-blended copy; 0 when either fails.
int LoadPair(IDirect3DDevice7* lpDevice, CBmpIndex& index, const char* pszName, IDirectDrawSurface7** ppImage,
             IDirectDrawSurface7** ppFlash)
{
    *ppImage = index.CreateSurfaceByDevice(lpDevice, pszName, nullptr, MEM_VIDEO);
    // A missing image gives 0 and no blended copy is made.
    if (!*ppImage)
        return 0;
    SetColorKeyGreen(*ppImage);
    *ppFlash = CreateBlendedCopyRed(lpDevice, *ppImage);
    return *ppFlash ? 1 : 0;
}

} // namespace

int CPlayer::LoadPictures(IDirect3DDevice7* lpDevice)
{
    CBmpIndex index;
    // Without the index nothing loads and the result is 0.
    if (!index.LoadIndex(lpDevice, PLAYER_INDEX_DIR, PLAYER_INDEX_FILE))
        return 0;
    // Failures are ANDed in while loading goes on, so one missing picture makes the result 0 but
    // the rest still load.
    int bOk = 1;
    char szName[32];
    for (int d = 0; d < PLAYER_BIKES; d++) {
        snprintf(szName, sizeof(szName), "Bike%d.bmp", d + 1);
        bOk &= LoadPair(lpDevice, index, szName, &m_lpBike[d][0], &m_lpBike[d][1]);
    }
    // The first bike's size sets the bounding rectangle for all of them.
    GetSurfaceSize(m_lpBike[0][0], &m_nBikeWidth, &m_nBikeHeight);
    for (int p = 0; p < PLAYER_POSES; p++) {
        for (int a = 0; a < PLAYER_AIMS; a++) {
            ANIMDESC* ring = m_Anim[p][a];
            for (int f = 0; f < PLAYER_ANIM_FRAMES; f++) {
                // One-based digits for pose, aim and frame: FLAT, level aim, first frame makes
                // "Zorva221.bmp".
                snprintf(szName, sizeof(szName), "Zorva%d%d%d.bmp", p + 1, a + 1, f + 1);
                bOk &= LoadPair(lpDevice, index, szName, &ring[f].lpImage, &ring[f].lpFlash);
                // The last frame links back to the first: frame 5 points to frame 0, so the ring
                // never ends.
                ring[f].pNext = &ring[(f + 1) % PLAYER_ANIM_FRAMES];
            }
            m_pAnim[p][a] = &ring[0];
        }
    }
    // Her size comes from the first frame of the jump pose at up aim.
    GetSurfaceSize(m_Anim[0][0][0].lpImage, &m_nWidth, &m_nHeight);
    bOk &= m_MissImage.Attach(index.CreateSurfaceByDevice(lpDevice, "zorva999.bmp", nullptr, MEM_VIDEO));
    m_MissImage.SetColorKeyGreen();
    return bOk;
}

// The result is 1 only if every part loaded; m_bLoaded keeps it.
int CPlayer::Load(IDirect3DDevice7* lpDevice)
{
    Release();
    LoadParams();
    int bOk = LoadPictures(lpDevice);
    bOk &= m_Cockpit.Load(lpDevice);
    bOk &= LoadPops(lpDevice);
    bOk &= m_PBullet.Load(lpDevice);
    bOk &= LoadWeapons(lpDevice);
    bOk &= m_BackFire.Load(lpDevice);
    if (m_pEffects)
        bOk &= m_pEffects->LoadMiss(lpDevice);
    bOk &= m_LandSmoke.Load(lpDevice);
    // The landing smoke's look is fixed here, not read from the parameters.
    m_LandSmoke.SetScale(1.0f);
    m_LandSmoke.SetCount(10.0f);
    m_LandSmoke.SetDrift(-0.02f, -0.1f);
    m_LandSmoke.SetSpread(100.0f);
    m_LandSmoke.SetRotation(1.0466667f);
    m_bLoaded = bOk;
    return bOk;
}

int CPlayer::LoadPops(IDirect3DDevice7* lpDevice)
{
    // The loaded flags gate the pops: Damage and AddExp show none whose picture failed.
    m_bLvUpLoaded = m_LvUpPop.LoadImage(lpDevice, IMGKEY{"SystemIndex.txt", "LvUp.bmp"});
    m_bDamagedLoaded = m_DamagedPop.LoadImage(lpDevice, IMGKEY{"SystemIndex.txt", "Damaged.bmp"});
    return m_bLvUpLoaded && m_bDamagedLoaded;
}

// ---- Start --------------------------------------------------------------------------------------

void CPlayer::Start(int bPlayback, int bResetScore)
{
    // Clears anything left from an earlier run before her state is reset.
    m_PBullet.Reset();
    m_BackFire.Stop();
    m_LandSmoke.Stop();
    // The same seed on every start.
    CSmokeSW::SeedLooks(1);
    if (m_pEffects) {
        m_pEffects->StopMiss();
        m_pEffects->StopDamage();
    }
    CCrushableSet::Unregister(this);
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Ride-in state: Update pushes her right at kEnterSpeed until she first lands.
    m_dwState = PLAYER_STATE_ENTERING | PLAYER_STATE_EMBEDDED | PLAYER_STATE_AIM_LEVEL | PLAYER_STATE_FLAT;
    // She starts left of the view at x -100.
    m_vPos = D3DVECTOR{-100.0f, 200.0f, 0.0f};
    m_vA = m_vB = m_vC = D3DVECTOR{};
    m_fVSpeed = 0.0f;
    m_fSink = 0.0f;
    ClearAcc(&m_AerialDrift);
    m_bLaunched = 1;
    m_nLife = 100;
    // Without bResetScore, points and experience carry over from the stage before.
    if (bResetScore) {
        m_nPoint = 0;
        m_nExp = 0;
    }
    m_nAimPose = PLAYER_AIM_LEVEL;
    m_fAimAngle = 0.0f;
    m_bOut = 0;
    m_bStageFinished = 0;
    m_bVisible = 1;
    m_nVoice = 0;
    m_dwAnimStamp = dwNow;
    m_PBullet.m_bDoublePower = IsOptionOn(OPTION_DOUBLE_POWER);
    m_LvUpPop.Stop();
    m_DamagedPop.Stop();
    // Left = 1 means no pop is riding above her; UpdatePops follows and bursts a pop only while
    // its flag is 0.
    m_bLvUpLeft = m_bDamagedLeft = 1;
    m_dwPopDelay = 1000;
    m_nHawkVoice = 0;
    m_nTapPhase = 0;
    m_dwTapWindow = 200;
    StopWeapons();
    // The back fire sits 100 behind her, with y mirrored around 160; Move keeps the same offset.
    m_BackFire.SetOrigin(m_vPos.x - 100.0f, -(m_vPos.y - 160.0f), m_vPos.z);
    m_BackFire.Start();
    // Goes before the cockpit work: in playback it can replace m_nSubWeapon, which SelectSubWeapon
    // below then shows.
    StartKeyRecord(bPlayback);
    m_Cockpit.Reset();
    // The score carries on from the stage before, and the counter shows it from the first frame.
    m_Cockpit.ShowScore(m_nPoint);
    m_Cockpit.SetLife(m_nLife);
    m_Cockpit.SetExp(m_nExp, 0);
    // The gun follows the cockpit's pending level from the first tick.
    m_nGunLevel = m_Cockpit.GetPendingLevel();
    m_PBullet.SetLevel(m_nGunLevel);
    m_Cockpit.SelectSubWeapon(m_nSubWeapon);
    m_PBullet.Register();
    CCrushableSet::Register(this);
}

void CPlayer::StartKeyRecord(int bPlayback)
{
    CKeyRecorder* pRec = CKeyRecorder::GetInstance();
    // Both recording and playback are stopped, so exactly one of them runs after this call.
    pRec->StopRec();
    pRec->StopPlay();
    m_nKeyCode = 0;
    m_nShot = 0;
    int nFirstCode = 0;
    if (!bPlayback) {
        m_dwState &= ~PLAYER_STATE_PLAYBACK;
        pRec->StartRec();
        DebugPrintf("StartRec() : (%f %f)\n", m_vPos.x, m_vPos.y);
        // A recording keeps the sub-weapon, score and experience at its start; playback reads the
        // sub-weapon back below.
        pRec->SetPlayerValue(m_nSubWeapon);
        pRec->SetTrackStart(m_nPoint, m_nExp);
        nFirstCode = CKeyRecorder::GetMappedInput();
    } else {
        m_dwState |= PLAYER_STATE_PLAYBACK;
        pRec->StartPlay();
        DebugPrintf("StartPlay() : (%f %f)\n", m_vPos.x, m_vPos.y);
        // Only positions the playback: the frame code stays 0 until her keys are first read, as it
        // does while recording, or the terrain would see a drop-through key during the ride-in
        // that the recorded run never saw.
        nFirstCode = pRec->GetPlayKeyCode();
        // A sub-weapon a file made up would pick no weapon and no charge period: the shield then.
        const int nWeapon = pRec->GetPlayerValue();
        m_nSubWeapon = nWeapon >= SUBWEAPON_ION_SHIELD && nWeapon <= SUBWEAPON_GROUND_WIPER ? nWeapon
                                                                                            : SUBWEAPON_ION_SHIELD;
    }
    g_bPlayerReplaying = bPlayback ? 1 : 0;
    g_bFPSExtra = bPlayback ? 1 : 0;
    // A jump held over from before the start must be released first; the recorded first code is
    // what the live input was when recording started, so a replay latches alike.
    m_bJumpLatch = CKeyRecorder::IsKeyDown(nFirstCode, 'X');
}

// ---- Per tick -----------------------------------------------------------------------------------

int CPlayer::GetPose() const
{
    // Jump wins over up and up over down, so a state with both JUMP and UP draws as a jump.
    if (m_dwState & PLAYER_STATE_JUMP)
        return PLAYER_POSE_JUMP;
    if (m_dwState & PLAYER_STATE_UP)
        return PLAYER_POSE_UP;
    if (m_dwState & PLAYER_STATE_DOWN)
        return PLAYER_POSE_DOWN;
    return PLAYER_POSE_FLAT;
}

void CPlayer::Update()
{
    // Horizontal movement is rebuilt every tick; only the ride-in or the key handling sets it.
    m_vA = D3DVECTOR{};
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction keeps the test right when the timer wraps.
    if (dwNow - m_dwAnimStamp > m_dwFrameTime) {
        const int nPose = HeroinePose(GetPose());
        ANIMDESC*& pFrame = m_pAnim[nPose][m_nAimPose];
        // A null or unlinked current frame restarts at frame 0, as after Release.
        pFrame = (pFrame && pFrame->pNext) ? pFrame->pNext : &m_Anim[nPose][m_nAimPose][0];
        m_dwAnimStamp = dwNow;
    }

    // A snapshot: the branches below test the state at the start of the tick, even after
    // UpdateKeys or UpdateAerial change m_dwState.
    const DWORD s = m_dwState;
    if (s & PLAYER_STATE_MISS) {
        UpdateMiss();
    } else if (s & PLAYER_STATE_ENTERING) {
        m_vA = D3DVECTOR{kEnterSpeed, 0.0f, 0.0f};
    } else {
        UpdateKeys(s);
    }

    // Land sets LANDED during terrain work; here it is cleared, and any blink bits set at the
    // start of the tick are put back.
    if (s & PLAYER_STATE_LANDED) {
        m_dwState &= ~PLAYER_STATE_LANDED;
        m_dwState |= s & PLAYER_STATE_BLINKS;
    }
    // She sinks by the set amount for m_dwSinkTime after each landing with smoke.
    m_fSink = (dwNow - m_dwLandStamp < m_dwSinkTime) ? m_fSinkAmount : 0.0f;
    // NO_GRAVITY includes the aerial bits, yet she still falls in the aerial mode until launched;
    // after the launch UpdateLaunched slows the rise itself.
    if (!(s & PLAYER_STATE_NO_GRAVITY) || ((s & PLAYER_STATE_AERIAL) && !m_bLaunched))
        m_fVSpeed -= m_fGravity;
    UpdateAerial();
    // The vertical speed counts upward but y grows downward, hence the sign flip.
    m_vB = D3DVECTOR{0.0f, -m_fVSpeed, 0.0f};
    if (s & (PLAYER_STATE_AIM_LEVEL | PLAYER_STATE_AIM_UP))
        m_dwShotInterval = m_dwShotBlank;
    UpdateBlink(dwNow);
    m_Cockpit.Update();
    m_PBullet.Update();
    UpdateWeapons();
    UpdateEffects();
    m_LandSmoke.Update();
    UpdatePops(dwNow);
    // The pose is read again because the key and aerial handling may have changed it this tick.
    const int nPose = GetPose();
    m_BackFire.SetPose(nPose == PLAYER_POSE_JUMP ? CBackFire::POSE_JUMP
                       : nPose == PLAYER_POSE_UP ? CBackFire::POSE_UP
                       : nPose == PLAYER_POSE_DOWN ? CBackFire::POSE_DOWN
                                                   : CBackFire::POSE_FLAT);
    m_BackFire.Update();
}

// The stars take her point each tick before they move; the fountain takes its angle and point.
void CPlayer::UpdateEffects()
{
    if (!m_pEffects)
        return;
    // Screen y is mirrored like the back fire's: -(y - offset).
    m_pEffects->PlaceDamage(m_vPos.x + 40.0f, -(m_vPos.y - 60.0f), 0.0f);
    m_pEffects->UpdateDamage();
    m_pEffects->PlaceDamageFlash(3.14f, m_vPos.x + 60.0f, -(m_vPos.y - 100.0f), 0.0f);
    m_pEffects->UpdateMiss();
}

void CPlayer::ShowPop(CPopSurface& pop, DWORD* pdwShown, int* pbLeft)
{
    pop.m_fX = m_vPos.x;
    pop.m_fY = m_vPos.y - kPopAbove;
    pop.Start();
    *pdwShown = CAppTimer::GetElapsed(0);
    *pbLeft = 0;
}

// The pictures ride above her; each bursts away once after its delay and rises on its own.
void CPlayer::UpdatePops(DWORD dwNow)
{
    struct POP {
        CPopSurface& pop;
        DWORD dwShown;
        int& bLeft;
    } pops[2] = {{m_LvUpPop, m_dwLvUpShown, m_bLvUpLeft}, {m_DamagedPop, m_dwDamagedShown, m_bDamagedLeft}};
    for (POP& p : pops) {
        if (!p.bLeft) {
            p.pop.m_fX = m_vPos.x;
            p.pop.m_fY = m_vPos.y - kPopAbove;
        }
        p.pop.Update();
        // A pop shown at 5000 bursts on the first tick after 6000 with the default delay, and
        // stops following her.
        if (!p.bLeft && dwNow - p.dwShown > m_dwPopDelay) {
            p.pop.StartBurst();
            p.bLeft = 1;
        }
    }
}

void CPlayer::UpdateBlink(DWORD dwNow)
{
    // Outside any blink she is always drawn.
    if (!(m_dwState & PLAYER_STATE_BLINKS)) {
        m_bVisible = 1;
        return;
    }
    // Visibility flips once per blink period, a period Damage sets to the damage blink.
    if (dwNow - m_dwBlinkToggle > m_dwBlinkInterval) {
        m_bVisible = !m_bVisible;
        m_dwBlinkToggle = dwNow;
    }
    // After m_dwGlimTime the blink bits go, and the next tick makes her visible again.
    if (dwNow - m_dwBlinkStart > m_dwGlimTime)
        m_dwState &= ~PLAYER_STATE_BLINKS;
}

// ---- Terrain side -------------------------------------------------------------------------------

D3DVECTOR* CPlayer::GetPosition(D3DVECTOR* pOut)
{
    *pOut = m_vPos;
    return pOut;
}

void CPlayer::Move()
{
    // During the miss her position stays put; only the miss picture moves.
    if (m_dwState & PLAYER_STATE_MISS)
        return;
    m_vPos.x += m_vC.x;
    m_vPos.y += m_vC.y;
    m_vPos.z += m_vC.z;
    m_BackFire.SetOrigin(m_vPos.x - 100.0f, -(m_vPos.y - 160.0f), m_vPos.z);
}

void CPlayer::SetGroundY(float y)
{
    m_vPos.y = y;
    m_fGroundY = y;
    // Standing on ground ends any vertical speed.
    m_fVSpeed = 0.0f;
}

void CPlayer::Land(float y)
{
    SetGroundY(y);
    // Smoke and sink only for a landing from a jump, off slopes and with life left.
    if ((m_dwState & PLAYER_STATE_JUMP) && !(m_dwState & PLAYER_STATE_SLOPES) && m_nLife > 0) {
        m_LandSmoke.SetPosition(m_vPos.x, -(m_vPos.y - 20.0f));
        m_LandSmoke.Start();
        m_dwLandStamp = CAppTimer::GetElapsed(0);
    }
    m_dwState &= ~(PLAYER_STATE_ENTERING | PLAYER_STATE_JUMP);
    m_dwState |= PLAYER_STATE_LANDED;
}

RECT CPlayer::GetBoundRect()
{
    // No box during the miss, so nothing touches her.
    if (m_dwState & PLAYER_STATE_MISS)
        return RECT{0, 0, 0, 0};
    const LONG x = FloatToInt(m_vPos.x - 95.0f);
    const LONG y = FloatToInt(m_vPos.y - 80.0f);
    // At (300, 400) with a 200x100 bike this gives {205, 320, 375, 420}.
    return RECT{x, y, x + m_nBikeWidth - 30, y + m_nBikeHeight};
}

void CPlayer::LeaveStage()
{
    // She and her gun both leave the registries, so no hit or item from a later stage reaches
    // them.
    CCrushableSet::Unregister(this);
    CCrushableSet::Unregister(&m_PBullet);
    CScrollableSet::Unregister(&m_PBullet);
    StopWeapons();
}

void CPlayer::SetGunLevel(int nLevel)
{
    m_nGunLevel = nLevel;
    // The gun changes only when its level differs.
    if (m_PBullet.GetLevel() != nLevel)
        m_PBullet.SetLevel(nLevel);
}

void CPlayer::UpdateKeyRecord()
{
    CKeyRecorder* pRec = CKeyRecorder::GetInstance();
    pRec->NextFrame();
    pRec->GetPlayKeyCode();
    // Recording stores the gun level as the frame's bonus; playback applies the recorded bonus
    // instead.
    if (!(m_dwState & PLAYER_STATE_PLAYBACK)) {
        SetGunLevel(m_nGunLevel);
        pRec->RecordBonus(m_nGunLevel);
        return;
    }
    KEYRECINFO info;
    if (!pRec->GetPlayRecord(&info)) {
        // Past the last record the replay is over; the scene ends it, the gun keeps its level.
        DebugPrintf("fail to get key record.\n");
        return;
    }
    if (info.frame > pRec->GetFrame())
        RaiseRuntimeAssert("info.frame <= frame", __FILE__, __LINE__);
    // Only a level the gun has: a damaged file's other values keep the gun as it is.
    if (info.bonus >= PBULLET_LEVEL_MIN && info.bonus <= PBULLET_LEVEL_MAX && m_PBullet.GetLevel() != info.bonus)
        m_PBullet.SetLevel(info.bonus);
}

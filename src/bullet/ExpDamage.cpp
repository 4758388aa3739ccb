/*
 * Two hit effects that use static textures loaded by LoadShared. CExpDamage throws stars from an
 * origin in release phases separated by short pauses. Each star is set up at Start as an offset
 * and made absolute when released; it then moves and cycles its frames, and waits again when its
 * life ends. The effect stops once the last phase is done and no star is live. CExpDamageEx sends
 * flash particles from a ring buffer through the emitter that its m_pfnEmit member points to,
 * either a fountain shaped by the DEBUG_DAMAGE parameters or a ring; an emitter's 0 stops it.
 */
#include "bullet/ExpDamage.h"

#include <algorithm>
#include <cmath>

#include "bullet/EffectTexture.h"
#include "engine/motion/AppTimer.h"
#include "engine/base/Param.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "platform/d3d/D3DX.h"

namespace {

const float kStarHalf = 16.0f;
const float kFlashSize = 32.0f;
const float kStarHSpeed = -15.0f;
const float kStarVBrake = 0.2f;
const int kFirstLimit = 10, kSecondLimit = 20, kLastLimit = 25;
const DWORD kLastInterval = 30;
const int kLastPerRelease = 2;
const float kRingStep = 0.3925f;
const float kRingXSpeed = 3.0f;
const float kRingYSpeed = 9.0f;
const DWORD kRingLife = 5000;
const int kDamageParams = 12;
// Defaults for the twelve DEBUG_DAMAGE values, read by index: 0-1 bound the vertical speed, 2-4
// feed the horizontal speed, 5-6 the brightness, 7-8 the burst count, 9-10 bound the start
// position, and 11 is the wait in ms between bursts.
const float kDamageDefaults[kDamageParams] = {-8.0f, 8.0f, -3.0f, 0.5f, 2.5f, 0.6f, -0.03f, 6.5f, -0.1f, 0.0f, 85.0f, 100.0f};

// Frame-major: the index is frame x kinds + kind.
IDirectDrawSurface7* s_lpStars[EXPDAMAGE_STAR_KINDS * EXPDAMAGE_STAR_FRAMES];
IDirectDrawSurface7* s_lpFlash;

float LookFraction()
{
    return (float)GetLookRandom().Rand() / 32768.0f;
}

float NextFraction(CSubtractiveRandom& r, float fDivisor)
{
    // Next mod 32767 over the divisor: over 32768 it stays below 1, and over 32767 it tops out at
    // 32766 / 32767.
    return (float)(r.Next() % 32767u) / fDivisor;
}

} // namespace

// ---- Stars ----------------------------------------------------------------------------------------

CExpDamage::CExpDamage()
{
    for (DAMAGESTAR& s : m_Stars) {
        s = DAMAGESTAR{};
        s.bWaiting = 1;
    }
    // Every star starts waiting, so none moves or draws before Start and the releases.
    MakeLitQuad(m_Quad, kStarHalf, 0xFFFFFFFF);
}

CSubtractiveRandom& CExpDamage::GetRandom()
{
    static CSubtractiveRandom s_Random;
    return s_Random;
}

int CExpDamage::LoadShared(IDirect3DDevice7* lpDevice)
{
    ReleaseShared();
    // Cuts the sheet into square cells, kinds by frames, into s_lpStars and returns the loader's
    // result.
    return LoadCellTextures(lpDevice, EXPDAMAGE_STAR_PATH, EXPDAMAGE_STAR_CELL, EXPDAMAGE_STAR_CELL,
                            EXPDAMAGE_STAR_KINDS, EXPDAMAGE_STAR_FRAMES, s_lpStars);
}

void CExpDamage::ReleaseShared()
{
    ReleaseTextures(s_lpStars, EXPDAMAGE_STAR_KINDS * EXPDAMAGE_STAR_FRAMES);
}

IDirectDrawSurface7* CExpDamage::GetStarTexture(int nKind, int nFrame)
{
    // An out-of-range kind or frame gives null, which Render passes on as the star's texture.
    if (nKind < 0 || nKind >= EXPDAMAGE_STAR_KINDS || nFrame < 0 || nFrame >= EXPDAMAGE_STAR_FRAMES)
        return nullptr;
    return s_lpStars[nFrame * EXPDAMAGE_STAR_KINDS + nKind];
}

void CExpDamage::Start()
{
    Stop();
    // Only the looks take the time: this generator serves nothing else.
    GetLookRandom().Srand(GetLookSeed());
    CSubtractiveRandom& r = GetRandom();
    // Seeded once per run from the freshly reseeded look generator, so the first Start fixes its
    // sequence.
    if (!r.IsSeeded())
        r.Seed((uint32_t)GetLookRandom().Rand());
    for (DAMAGESTAR& s : m_Stars) {
        s.nKind = (int)(NextFraction(r, 32768.0f) * 10.0f);
        const float fAngle = NextFraction(r, 32768.0f) * 6.28f;
        // Positions are offsets within the start radius around 0; ReleaseStars adds the origin
        // later.
        const float fRadius = LookFraction() * m_fStartRadius;
        s.x = std::cos(fAngle) * fRadius;
        s.y = std::sin(fAngle) * fRadius;
        s.z = 0.0f;
        s.nFrame = 0;
        // Vertical speed is uniform between the lowest and highest values; the brake value passed
        // has the opposite sign to the speed, with the limits ordered to match, for upward and
        // downward stars alike.
        const float v = LookFraction() * (m_fHighestVSpeed - m_fLowestVSpeed) + m_fLowestVSpeed;
        if (v >= 0.0f)
            s.VSpeed.Set(v, -kStarVBrake, 1.0f, v, 1);
        else
            s.VSpeed.Set(v, kStarVBrake, v, -1.0f, 1);
        s.HSpeed.Set(kStarHSpeed, 0.0f, 0.0f, 0.0f, 0);
        // Life in updates, between the shortest and the longest; nStartLife keeps the starting
        // value.
        s.nLife = (int)(LookFraction() * (float)(m_nLongestLife - m_nShortestLife) + (float)m_nShortestLife);
        s.nStartLife = s.nLife;
        s.bWaiting = 1;
    }
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // The first phase releases 8 stars every 5 ms, with 80 ms pauses between phases.
    m_dwPause = 80;
    m_dwReleaseInterval = 5;
    m_dwLastRelease = dwNow;
    m_nPerRelease = 8;
    m_nReleaseLimit = kFirstLimit;
    m_nNextStar = 0;
    m_nState = STATE_FIRST;
    m_nStateAfterPause = STATE_FIRST;
    m_dwRotationInterval = 30;
    m_dwLastRotation = dwNow;
    m_bStopped = 0;
}

void CExpDamage::ReleaseStars()
{
    // Stops at the table's end, while the next index still advances by the full count.
    for (int i = m_nNextStar; i < m_nNextStar + m_nPerRelease && i < EXPDAMAGE_STARS; i++) {
        DAMAGESTAR& s = m_Stars[i];
        s.bWaiting = 0;
        // Because the origin is added only on release, a star starts from where the origin was
        // when it left, not where it was at Start.
        s.x += m_fOriginX;
        s.y += m_fOriginY;
        s.z += m_fOriginZ;
    }
    m_nNextStar += m_nPerRelease;
}

void CExpDamage::Update()
{
    if (m_bStopped)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    if (m_nState >= STATE_FIRST && m_nState <= STATE_LAST && dwNow - m_dwLastRelease > m_dwReleaseInterval) {
        ReleaseStars();
        // With 8 per release the first phase ends on the second release (16 > 10); the last phase
        // then releases 2 every 30 ms until the count passes 25.
        if (m_nState == STATE_FIRST && m_nNextStar > kFirstLimit) {
            m_nState = STATE_PAUSE;
            m_nStateAfterPause = STATE_SECOND;
            m_dwPauseStart = dwNow;
            m_nReleaseLimit = kSecondLimit;
        } else if (m_nState == STATE_SECOND && m_nNextStar > kSecondLimit) {
            m_nState = STATE_PAUSE;
            m_nStateAfterPause = STATE_LAST;
            m_dwPauseStart = dwNow;
            m_dwReleaseInterval = kLastInterval;
            m_nPerRelease = kLastPerRelease;
            m_nReleaseLimit = kLastLimit;
        } else if (m_nState == STATE_LAST && m_nNextStar > kLastLimit) {
            m_nState = STATE_DONE;
        }
        m_dwLastRelease = dwNow;
    }
    // After the pause the saved next phase resumes, timing its first release from now.
    if (m_nState == STATE_PAUSE && dwNow - m_dwPauseStart > m_dwPause) {
        m_nState = m_nStateAfterPause;
        m_dwLastRelease = dwNow;
    }
    // The frames of released stars advance every 30 ms, wrapping at EXPDAMAGE_STAR_FRAMES.
    if (dwNow - m_dwLastRotation > m_dwRotationInterval) {
        for (DAMAGESTAR& s : m_Stars) {
            if (!s.bWaiting)
                s.nFrame = (s.nFrame + 1) % EXPDAMAGE_STAR_FRAMES;
        }
        m_dwLastRotation = dwNow;
    }
    for (DAMAGESTAR& s : m_Stars) {
        if (s.bWaiting)
            continue;
        s.nLife--;
        s.x += s.HSpeed.fValue;
        // Vertical speed is subtracted, so a positive value moves a star toward negative y.
        s.y -= s.VSpeed.fValue;
        s.HSpeed.Step();
        s.VSpeed.Step();
        // An expired star goes back to waiting and is neither moved nor drawn again.
        if (s.nLife <= 0)
            s.bWaiting = 1;
    }
    // Stops only after the last phase, once every released star has expired.
    if (m_nState == STATE_DONE && CountLive() == 0)
        Stop();
}

int CExpDamage::CountLive() const
{
    int n = 0;
    for (const DAMAGESTAR& s : m_Stars)
        n += s.bWaiting ? 0 : 1;
    return n;
}

int CExpDamage::Render(IDirect3DDevice7* lpDevice)
{
    if (m_bStopped)
        return 1;
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    int bOk = 1;
    // The loop ends at the first failed draw; the world transform is restored either way.
    for (int i = 0; i < EXPDAMAGE_STARS && bOk; i++) {
        const DAMAGESTAR& s = m_Stars[i];
        if (s.bWaiting)
            continue;
        D3DXMATRIX mMove;
        D3DXMatrixTranslation(&mMove, s.x, s.y, s.z);
        bOk = DrawLitQuad(lpDevice, GetStarTexture(s.nKind, s.nFrame), m_Quad, mMove, mSaved);
    }
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return bOk;
}

// ---- Flash fountain and ring ----------------------------------------------------------------------

CExpDamageEx::CExpDamageEx()
{
    for (FLASHPARTICLE& p : m_Particles) {
        p = FLASHPARTICLE{};
        p.bDead = 1;
    }
    // A white quad 32 units across; Render recolours it for each particle.
    MakeLitQuad(m_Quad, kFlashSize / 2.0f, 0xFFFFFFFF);
    m_BurstCount = ACCINFO{};
}

CSubtractiveRandom& CExpDamageEx::GetRandom()
{
    static CSubtractiveRandom s_Random;
    return s_Random;
}

int CExpDamageEx::LoadShared(IDirect3DDevice7* lpDevice)
{
    ReleaseShared();
    IDirectDrawSurface7* lpPicture = LoadBitmapSurface(lpDevice, EXPDAMAGEEX_FLASH_PATH, MEM_SYSTEM);
    if (!lpPicture)
        return 0;
    int w = 0, h = 0;
    GetSurfaceSize(lpPicture, &w, &h);
    // The whole picture becomes one texture, and the system-memory surface is released afterwards.
    s_lpFlash = CreateCellTexture(lpDevice, lpPicture, 0, 0, w, h);
    lpPicture->Release();
    return s_lpFlash ? 1 : 0;
}

void CExpDamageEx::ReleaseShared()
{
    SafeRelease(s_lpFlash);
}

IDirectDrawSurface7* CExpDamageEx::GetFlashTexture()
{
    return s_lpFlash;
}

void CExpDamageEx::SetBrightness(float fBrightness)
{
    m_fQuadBrightness = fBrightness;
    // Colours the single shared quad; Render calls this for each particle, so after a draw the
    // quad holds the last particle's brightness.
    SetQuadColor(m_Quad, GreyOf(fBrightness));
}

void CExpDamageEx::Start()
{
    Stop();
    MakeLitQuad(m_Quad, kFlashSize / 2.0f, 0xFFFFFFFF);
    SetBrightness(1.0f);
    m_dwLastBurst = CAppTimer::GetElapsed(0);
    // Every start bursts at once, as the first one does.
    m_dwBurstInterval = 0;
    m_nNext = 0;
    // The burst count starts from DEBUG_DAMAGE values 7 and 8, read again at every Start.
    m_BurstCount.Set(GetParamFloat("DEBUG_DAMAGE", 7, kDamageDefaults[7]),
                     GetParamFloat("DEBUG_DAMAGE", 8, kDamageDefaults[8]), 0.0f, 0.0f, 0);
    m_bStopped = 0;
    CShowableSet::Register(this, 0);
}

void CExpDamageEx::Stop()
{
    for (FLASHPARTICLE& p : m_Particles)
        p.bDead = 1;
    m_bStopped = 1;
    CShowableSet::Unregister(this, 0);
}

void CExpDamageEx::Update()
{
    if (m_bStopped)
        return;
    // Runs the emitter on every update; a 0 from it stops the effect and kills every particle at
    // once, since particles have no life of their own.
    if ((this->*m_pfnEmit)() == 0)
        Stop();
    for (FLASHPARTICLE& p : m_Particles) {
        if (p.bDead)
            continue;
        p.x += p.XSpeed.fValue;
        p.y += p.fYSpeed;
        p.XSpeed.Step();
        p.Brightness.Step();
    }
}

FLASHPARTICLE& CExpDamageEx::NextParticle()
{
    // Ring buffer: once more particles are emitted than the table holds, the oldest live ones are
    // reused.
    FLASHPARTICLE& p = m_Particles[m_nNext];
    m_nNext = (m_nNext + 1) % EXPDAMAGEEX_PARTICLES;
    return p;
}

int CExpDamageEx::EmitDefault()
{
    // The count runs on by its Param.txt step without end; more than the particles at once would
    // only overwrite themselves.
    const int n = std::clamp(FloatToInt(m_BurstCount.fValue), 0, EXPDAMAGEEX_PARTICLES);
    // The count steps on every update, whether a burst fires or not.
    m_BurstCount.Step();
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Parameters are read again at each burst, so edited values apply from the next one.
    if (dwNow - m_dwLastBurst > m_dwBurstInterval) {
        float d[kDamageParams];
        for (int i = 0; i < kDamageParams; i++)
            d[i] = GetParamFloat("DEBUG_DAMAGE", (unsigned)i, kDamageDefaults[i]);
        CSubtractiveRandom& r = GetRandom();
        if (!r.IsSeeded())
            r.Seed((uint32_t)GetLookRandom().Rand());
        for (int k = 0; k < n; k++) {
            FLASHPARTICLE& p = NextParticle();
            // Start x and y are uniform between values 9 and 10, and vertical speed between values
            // 0 and 1.
            p.y = NextFraction(r, 32767.0f) * (d[10] - d[9]) + d[9];
            p.x = NextFraction(r, 32767.0f) * (d[10] - d[9]) + d[9];
            p.z = 0.0f;
            p.XSpeed.Set(d[2], NextFraction(r, 32767.0f) * (d[4] - d[3]) + d[3], 0.0f, 0.0f, 0);
            p.fYSpeed = NextFraction(r, 32767.0f) * (d[1] - d[0]) + d[0];
            p.Brightness.Set(d[5], d[6], 0.0f, 0.0f, 0);
            p.bDead = 0;
        }
        m_dwBurstInterval = (DWORD)(int)d[11];
        m_dwLastBurst = dwNow;
    }
    // Returns n on every update, bursting or not, so the fountain runs until the clamped count
    // reaches 0.
    return n;
}

int CExpDamageEx::EmitRing()
{
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Fires only while fewer than a ring's worth of particles have been handed out since Start
    // reset m_nNext.
    if (m_nNext < EXPDAMAGEEX_RING) {
        for (int k = 0; k < EXPDAMAGEEX_RING; k++) {
            FLASHPARTICLE& p = NextParticle();
            // Points step by 0.3925 radians; the horizontal speed is a third of the vertical, so
            // the ring spreads taller than wide.
            const float fAngle = (float)k * kRingStep;
            p.XSpeed.Set(std::cos(fAngle) * kRingXSpeed, 0.0f, 0.0f, 0.0f, 0);
            p.fYSpeed = std::sin(fAngle) * kRingYSpeed;
            p.x = p.y = p.z = 0.0f;
            p.Brightness.Set(0.6f, -0.03f, 0.0f, 0.0f, 0);
            p.bDead = 0;
        }
        m_dwBurstInterval = kRingLife;
        m_dwLastBurst = dwNow;
    }
    // Returns the ring size until 5000 ms have passed since it fired, then 0, which makes Update
    // stop the effect.
    return dwNow - m_dwLastBurst > m_dwBurstInterval ? 0 : EXPDAMAGEEX_RING;
}

int CExpDamageEx::CountLive() const
{
    int n = 0;
    for (const FLASHPARTICLE& p : m_Particles)
        n += p.bDead ? 0 : 1;
    return n;
}

int CExpDamageEx::Render(IDirect3DDevice7* lpDevice)
{
    if (m_bStopped)
        return 1;
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DXMATRIX mTurn, mPoint, mPattern;
    D3DXMatrixRotationZ(&mTurn, m_fAngle);
    D3DXMatrixTranslation(&mPoint, m_fX, m_fY, m_fZ);
    // The pattern is turned by m_fAngle about z and then moved to the point; each particle's
    // offset comes first, so the offsets turn with the pattern.
    D3DXMatrixMultiply(&mPattern, &mTurn, &mPoint);
    int bOk = 1;
    for (int i = 0; i < EXPDAMAGEEX_PARTICLES && bOk; i++) {
        const FLASHPARTICLE& p = m_Particles[i];
        if (p.bDead)
            continue;
        D3DXMATRIX mMove, mLocal;
        D3DXMatrixTranslation(&mMove, p.x, p.y, p.z);
        D3DXMatrixMultiply(&mLocal, &mMove, &mPattern);
        SetBrightness(p.Brightness.fValue);
        bOk = DrawLitQuad(lpDevice, s_lpFlash, m_Quad, mLocal, mSaved);
    }
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return bOk;
}

/*
 * Stages a boss body's destruction as a timed sequence driven by Update. Start enters the chain
 * state, in which StepChain sets off pool explosions around the point through forty handles in
 * turn, with a shrinking wait between them. Once that wait is short it starts the smoke. After the
 * burst delay the particle effect resets at the point, smoke emission ends and the white disc
 * grows, then fades until Stop. CSmokeEx keeps a fixed table of puffs that are emitted in groups,
 * drift outward and darken, drawn as scaled quads around an origin the boss sets.
 */
#include "bullet/ExpBoss.h"

#include <cmath>

#include "bullet/EffectTexture.h"
#include "bullet/SubtractiveRandom.h"
#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"

namespace {

const float kChainRadius = 40.0f;
// Each chain explosion shortens the next wait by 5 ms, down to 50: 150, 145, ... reaching 50 after
// twenty.
const DWORD kIntervalStep = 5;
const DWORD kIntervalFloor = 50;
// The chain is fast enough for the smoke once it waits less than this.
const DWORD kSmokeInterval = 100;
const DWORD kSmokeDuration = 10000;
const float kDiscRadius = 10.0f;
// Sixteen rim vertices at this angle step cover about one turn; the closing vertex copies the
// first rim vertex.
const float kDiscAngleStep = 0.3925f;
const float kDiscGrowth = 2.0f;
const float kFadeStep = 0.08f;
const int kPuffsPerEmit = 5;
const float kPuffColorStep = 0.01f;

DWORD Now()
{
    return CAppTimer::GetElapsed(0);
}

float Unit()
{
    // The look generator's Rand divided by 32768, used for every random value of a puff.
    return (float)GetLookRandom().Rand() / 32768.0f;
}

D3DCOLOR PuffColor(const SMOKEPUFF& p)
{
    // Each channel is scaled to 0..255 and cut to its low byte, with alpha always full. With Unit
    // below 1, greys start between 0.3 and 0.8 and lose 0.01 per step over at most 19 steps, so
    // they stay above 0.11.
    const DWORD r = (DWORD)(int)(p.fRed * 255.0f) & 0xFF;
    const DWORD g = (DWORD)(int)(p.fGreen * 255.0f) & 0xFF;
    const DWORD b = (DWORD)(int)(p.fBlue * 255.0f) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

// ---- The smoke ------------------------------------------------------------------------------------------

CSmokeEx::CSmokeEx()
{
    for (SMOKEPUFF& p : m_Puffs)
        p = SMOKEPUFF{};
    // The quad has zero size until a texture loads.
    MakeQuadVertices(0.0f, 0.0f, m_Quad);
}

CSmokeEx::~CSmokeEx()
{
    Release();
}

void CSmokeEx::Release()
{
    SafeRelease(m_lpTexture);
}

int CSmokeEx::LoadTexture(IDirect3DDevice7* lpDevice, const char* pszPath)
{
    Release();
    // The bitmap is only read for its size and turned into a texture; the surface is then
    // released.
    IDirectDrawSurface7* lpPicture = LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM);
    if (!lpPicture)
        return 0;
    int w = 0, h = 0;
    GetSurfaceSize(lpPicture, &w, &h);
    m_lpTexture = CreateTextureFromSurface(lpDevice, lpPicture, nullptr, 0);
    SafeRelease(lpPicture);
    if (!m_lpTexture)
        return 0;
    // The quad takes the picture's pixel size, so a puff draws at that size times its scale.
    MakeQuadVertices((float)w, (float)h, m_Quad);
    return 1;
}

void CSmokeEx::Clear()
{
    for (SMOKEPUFF& p : m_Puffs)
        p.nLife = 0;
    m_bDisabled = 1;
}

void CSmokeEx::Start(DWORD dwDuration)
{
    Clear();
    // Emits every 20 ms for dwDuration ms, with both clocks starting now.
    m_dwEmitInterval = 20;
    m_dwLastEmit = Now();
    m_dwDuration = dwDuration;
    m_dwStart = Now();
    m_bEmitStopped = 0;
    m_bDisabled = 0;
}

void CSmokeEx::Emit(int i)
{
    if (i < 0 || i >= SMOKEEX_PUFFS)
        return;
    SMOKEPUFF& p = m_Puffs[i];
    const float r1 = Unit(), r2 = Unit(), r3 = Unit(), r4 = Unit(), r5 = Unit(), r6 = Unit();
    p.fAngle = r1 * 6.28f;
    // With Unit below 1, a puff lives 3 to 19 steps, starts 20 to 80 units out along its angle and
    // has a scale of 1.0 to 1.3.
    p.nLife = (int)(r2 * 17.0f + 3.0f);
    const float d = r3 * 60.0f + 20.0f;
    p.x = std::cos(p.fAngle) * d;
    p.y = std::sin(p.fAngle) * d;
    p.z = 0.0f;
    p.fRed = p.fGreen = p.fBlue = r4 * 0.5f + 0.3f;
    p.Speed.Set(0.0f, r5 * 5.0f, 0.0f, 0.0f, 0);
    p.fScale = r6 * 0.29999995f + 1.0f;
}

void CSmokeEx::Update()
{
    if (m_bDisabled)
        return;
    if (!m_bEmitStopped) {
        const DWORD dwNow = Now();
        // Once the duration has passed no more puffs are emitted, but living ones move on until
        // their life runs out.
        if (dwNow - m_dwStart > m_dwDuration) {
            m_bEmitStopped = 1;
        } else if (dwNow - m_dwLastEmit > m_dwEmitInterval) {
            int n = 0;
            // At most five dead slots are refilled per interval, taken from the front of the
            // table.
            for (int i = 0; i < SMOKEEX_PUFFS && n < kPuffsPerEmit; i++) {
                if (m_Puffs[i].nLife < 1) {
                    Emit(i);
                    n++;
                }
            }
            m_dwLastEmit = dwNow;
        }
    }
    for (SMOKEPUFF& p : m_Puffs) {
        if (p.nLife <= 0)
            continue;
        // Each puff keeps moving along its emission angle, so the cloud spreads outward from the
        // origin.
        p.x += std::cos(p.fAngle) * p.Speed.fValue;
        p.y += std::sin(p.fAngle) * p.Speed.fValue;
        p.Speed.Step();
        p.fRed -= kPuffColorStep;
        p.fGreen -= kPuffColorStep;
        p.fBlue -= kPuffColorStep;
        p.nLife--;
    }
}

int CSmokeEx::CountAlive() const
{
    int n = 0;
    for (const SMOKEPUFF& p : m_Puffs)
        n += p.nLife > 0;
    return n;
}

int CSmokeEx::Render(IDirect3DDevice7* lpDevice)
{
    // A disabled cloud or a null device draws nothing and counts as success.
    if (m_bDisabled || !lpDevice)
        return 1;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    int bOk = 1;
    for (const SMOKEPUFF& p : m_Puffs) {
        if (p.nLife <= 0)
            continue;
        SetQuadColor(m_Quad, PuffColor(p));
        D3DXMATRIX mScale, mMove, mLocal;
        D3DXMatrixScaling(&mScale, p.fScale, p.fScale, p.fScale);
        // Scaling comes before the move, so a puff's size does not shift where it sits;
        // DrawLitQuad takes the saved world as its base.
        D3DXMatrixTranslation(&mMove, m_fOrigin[0] + p.x, m_fOrigin[1] + p.y, m_fOrigin[2] + p.z);
        D3DXMatrixMultiply(&mLocal, &mScale, &mMove);
        // Any failed puff makes the result 0, but later puffs still draw.
        bOk &= DrawLitQuad(lpDevice, m_lpTexture, m_Quad, mLocal, mSaved);
    }
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return bOk;
}

// ---- The chain, the burst and the disc -------------------------------------------------------------------

CSubtractiveRandom& CExpBoss::GetRandom()
{
    static CSubtractiveRandom s_Random;
    return s_Random;
}

CExpBoss::CExpBoss()
{
    m_Scale.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
    BuildDisc();
}

CExpBoss::~CExpBoss()
{
    Stop();
    RemoveEffect(&m_Effect);
}

int CExpBoss::Load(IDirect3DDevice7* lpDevice)
{
    Stop();
    m_Smoke.Release();
    for (CExpBombScrollRef& ref : m_Handles)
        ref.m_nStyle = 2;
    m_Effect.SetOuterColor(1.0f, 1.0f, 1.0f);
    m_Effect.SetInnerColor(0.0f, 0.0f, 0.0f);
    m_Effect.SetFade(-0.0f);
    m_Effect.SetParam(10.0f);
    AddEffect(&m_Effect);
    m_Smoke.Load(lpDevice);
    return 1;
}

void CExpBoss::SetPoint(float x, float y, float z)
{
    m_fX = x;
    m_fY = y;
    m_fZ = z;
    m_Smoke.SetOrigin(x, y, z);
}

void CExpBoss::BuildDisc()
{
    // Vertex 0 is the fan centre at the origin with a grey taken from the brightness, while the
    // rim is opaque black, so the disc shades from its centre to black at the edge.
    m_Disc[0] = D3DLVERTEX{};
    for (int k = 0; k < EXPBOSS_DISC_RIM; k++) {
        D3DLVERTEX& v = m_Disc[k + 1];
        v = D3DLVERTEX{};
        const float a = (float)k * kDiscAngleStep;
        v.x = std::cos(a) * kDiscRadius;
        v.y = std::sin(a) * kDiscRadius;
        v.color = 0xFF000000u;
    }
    // 18 vertices: the centre, 16 rim vertices, and a copy of the first rim vertex to close the
    // fan.
    m_Disc[EXPBOSS_DISC_VERTICES - 1] = m_Disc[1];
    SetCentreColor();
}

void CExpBoss::SetCentreColor()
{
    m_Disc[0].color = GreyOf(m_fBrightness);
}

void CExpBoss::Start()
{
    // Stop unregisters the effect and clears the smoke, so a restart begins empty before it
    // registers again.
    Stop();
    m_fBrightness = m_fStartBrightness;
    BuildDisc();
    m_Scale.Set(0.4f, kDiscGrowth, 0.0f, 0.0f, 0);
    m_nState = STATE_CHAIN;
    m_nNextHandle = 0;
    const DWORD dwNow = Now();
    m_dwBurstStart = dwNow;
    m_bBurstDone = 0;
    // The flag stays set until the burst clears it, so the growing-state test cannot end a growth
    // that has not started.
    m_bGrowDone = 1;
    m_dwChainInterval = m_dwNextInterval = m_dwFirstInterval;
    m_dwLastChain = dwNow;
    m_nChainCount = 0;
    m_bFinished = 0;
    m_Smoke.Clear();
    CShowableSet::Register(this, 0);
}

void CExpBoss::Stop()
{
    m_bFinished = 1;
    m_Smoke.Clear();
    CShowableSet::Unregister(this, 0);
}

void CExpBoss::StepChain(DWORD dwNow)
{
    CSubtractiveRandom& r = GetRandom();
    // Seeded once per run from the look generator, on the first chain explosion.
    if (!r.IsSeeded())
        r.Seed((uint32_t)GetLookRandom().Rand());
    // The angle spans about one turn; each explosion goes off 40 units from the point with no
    // delay.
    const float a = (float)(r.Next() % 32767u) * 6.28f / 32768.0f;
    m_Handles[m_nNextHandle].Explode(m_fX + std::cos(a) * kChainRadius, m_fY + std::sin(a) * kChainRadius, 0);
    // Handles are reused in turn: the 41st explosion goes back to the first handle.
    m_nNextHandle = (m_nNextHandle + 1) % EXPBOSS_HANDLES;
    // Comparing before subtracting keeps the unsigned wait from wrapping and holds it at 50.
    m_dwNextInterval = m_dwNextInterval >= kIntervalFloor + kIntervalStep ? m_dwNextInterval - kIntervalStep
                                                                          : kIntervalFloor;
    // The wait first drops below 100 ms on the eleventh explosion (150 - 11 x 5 = 95), which
    // starts ten seconds of smoke; the disabled check keeps later explosions from restarting it.
    if (m_dwNextInterval < kSmokeInterval && m_Smoke.m_bDisabled)
        m_Smoke.Start(kSmokeDuration);
    m_dwChainInterval = m_dwNextInterval;
    m_dwLastChain = dwNow;
    m_nChainCount++;
}

void CExpBoss::Update()
{
    if (m_bFinished)
        return;
    const DWORD dwNow = Now();
    if (m_nState == STATE_FADING) {
        // From a start brightness of 1.0, the value goes negative on the thirteenth update, is
        // clamped to 0 and the effect stops; the effect and smoke are still stepped on that call.
        m_fBrightness -= kFadeStep;
        if (m_fBrightness < 0.0f) {
            m_fBrightness = 0.0f;
            Stop();
        }
        SetCentreColor();
    } else {
        if (m_nState == STATE_GROWING) {
            m_Scale.Step();
            // The growth test runs before the burst test, so the update that starts growing does
            // not also step the scale.
            if (dwNow - m_dwGrowStart > m_dwGrowTime && !m_bGrowDone) {
                m_bGrowDone = 1;
                m_nState = STATE_FADING;
            }
        }
        // The chain keeps firing while the disc grows and ends only once fading begins.
        if (m_nState != STATE_FADING && dwNow - m_dwLastChain > m_dwChainInterval)
            StepChain(dwNow);
        // After m_dwBurstDelay ms, the particle effect restarts at the point, smoke emission ends
        // and the disc starts growing.
        if (!m_bBurstDone && dwNow - m_dwBurstStart > m_dwBurstDelay) {
            m_bBurstDone = 1;
            m_Effect.SetPosition(m_fX, m_fY);
            m_Effect.Reset();
            m_dwGrowStart = dwNow;
            m_bGrowDone = 0;
            m_Smoke.StopEmit();
            m_nState = STATE_GROWING;
        }
    }
    m_Effect.Update();
    m_Smoke.Update();
}

BOOL CExpBoss::Draw3D(IDirect3DDevice7* lpDevice)
{
    // A finished effect draws nothing, not even its particle effect or smoke, and reports success.
    if (m_bFinished || !lpDevice)
        return 1;
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DXMATRIX mScale, mMove, mLocal, mWorld;
    const float s = m_Scale.fValue;
    D3DXMatrixScaling(&mScale, s, s, s);
    D3DXMatrixTranslation(&mMove, m_fX, m_fY, m_fZ);
    D3DXMatrixMultiply(&mLocal, &mScale, &mMove);
    D3DXMatrixMultiply(&mWorld, &mLocal, &mSaved);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    // The fan draws with no texture, coloured only by its vertices.
    lpDevice->SetTexture(0, nullptr);
    const HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, m_Disc, EXPBOSS_DISC_VERTICES, 0);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    const BOOL bEffect = RenderEffect(lpDevice, &m_Effect);
    const int bSmoke = m_Smoke.Render(lpDevice);
    // Returns 1 only when the disc, the particle effect and the smoke all drew.
    return SUCCEEDED(hr) && bEffect && bSmoke ? 1 : 0;
}

/*
 * Keeps a fixed list of script effects that are updated and drawn once per frame, thin device
 * wrappers the effects draw through, a texture cache keyed by file name, and row-vector matrix
 * helpers. RenderAllEffects and RenderEffect store the device in m_lpDevice before any effect
 * renders, and every wrapper fails with E_FAIL and a runtime assert while it is null. The particle
 * effect is an expanding ring, a triangle strip whose colours fade each update until all are spent
 * and it stops; the decay variant also changes its speed each update.
 */
#include "effect/RVMEffect.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/SlotTop.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "rvm/rvm_stl.h"

// Set by each render entry and kept afterwards, so wrappers called between renders use the last
// device given.
IDirect3DDevice7* m_lpDevice = nullptr;

namespace {

CRVMEffectBase* g_pEffects[RVM_EFFECT_MAX];
// The update and render loops run only below g_EffectTop.Get(), which AddEffect, RemoveEffect and
// ClearEffects update as slots fill and empty.
CSlotTop g_EffectTop;
// Textures by file name; an entry lives until ReleaseEffectTextures.
rvm::map<rvm::string, IDirectDrawSurface7*> g_Textures;

// 2 pi / 62: 31 pairs of vertices round the ring.
constexpr float kRingAngleStep = 0.10129032f;

bool HasDevice(int nLine)
{
    if (!m_lpDevice) {
        RaiseRuntimeAssert("m_lpDevice", "RVMEffect", nLine);
        return false;
    }
    return true;
}

// Channels run 0..1 and are truncated to a byte, with alpha forced opaque: {1, 0.5, 0} gives
// 0xFFFF7F00.
DWORD PackColor(const float* pRgb)
{
    return 0xFF000000u | ((DWORD)(pRgb[0] * 255.0f) << 16) | ((DWORD)(pRgb[1] * 255.0f) << 8) |
           (DWORD)(pRgb[2] * 255.0f);
}

} // namespace

// ---- The effect list ------------------------------------------------------------------------------

void AddEffect(CRVMEffectBase* pEffect)
{
    // Null and an effect already listed are ignored; when all RVM_EFFECT_MAX slots are taken the
    // effect is dropped without notice.
    if (!pEffect || IsEffectListed(pEffect)) {
        return;
    }
    for (int i = 0; i < RVM_EFFECT_MAX; i++) {
        if (!g_pEffects[i]) {
            g_pEffects[i] = pEffect;
            g_EffectTop.Filled(i);
            return;
        }
    }
}

void RemoveEffect(CRVMEffectBase* pEffect)
{
    // Only the first matching slot is cleared; AddEffect keeps an effect from appearing twice.
    for (CRVMEffectBase*& p : g_pEffects) {
        if (p == pEffect) {
            p = nullptr;
            g_EffectTop.Emptied(g_pEffects);
            return;
        }
    }
}

void ClearEffects()
{
    for (CRVMEffectBase*& p : g_pEffects) {
        p = nullptr;
    }
    g_EffectTop.Clear();
}

void UpdateAllEffects()
{
    for (int i = 0; i < g_EffectTop.Get(); i++) {
        if (CRVMEffectBase* p = g_pEffects[i]) {
            p->Update();
        }
    }
}

BOOL RenderAllEffects(IDirect3DDevice7* lpDevice)
{
    m_lpDevice = lpDevice;
    bool bOk = true;
    for (int i = 0; i < g_EffectTop.Get(); i++) {
        if (CRVMEffectBase* p = g_pEffects[i]) {
            // Render is called before the && so that an earlier failure does not skip later
            // effects; the result is 0 if any of them failed.
            bOk = p->Render() && bOk;
        }
    }
    return bOk ? 1 : 0;
}

BOOL RenderEffect(IDirect3DDevice7* lpDevice, CRVMEffectBase* pEffect)
{
    m_lpDevice = lpDevice;
    // A null effect gives 0, but the device is still stored.
    return pEffect ? pEffect->Render() : 0;
}

int IsEffectListed(const CRVMEffectBase* pEffect)
{
    for (const CRVMEffectBase* p : g_pEffects) {
        // The p test keeps a null argument from matching empty slots.
        if (p && p == pEffect) {
            return 1;
        }
    }
    return 0;
}

int GetEffectCount()
{
    int n = 0;
    // Counts over every slot, not only those below the top.
    for (const CRVMEffectBase* p : g_pEffects) {
        n += p ? 1 : 0;
    }
    return n;
}

// ---- Device wrappers ------------------------------------------------------------------------------

HRESULT SetRenderState(D3DRENDERSTATETYPE dwState, DWORD dwValue)
{
    return HasDevice(__LINE__) ? m_lpDevice->SetRenderState(dwState, dwValue) : E_FAIL;
}

HRESULT GetRenderState(D3DRENDERSTATETYPE dwState, DWORD* pdwValue)
{
    return HasDevice(__LINE__) ? m_lpDevice->GetRenderState(dwState, pdwValue) : E_FAIL;
}

HRESULT SetTransform(D3DTRANSFORMSTATETYPE dwKind, D3DMATRIX* pMatrix)
{
    return HasDevice(__LINE__) ? m_lpDevice->SetTransform(dwKind, pMatrix) : E_FAIL;
}

HRESULT GetTransform(D3DTRANSFORMSTATETYPE dwKind, D3DMATRIX* pMatrix)
{
    return HasDevice(__LINE__) ? m_lpDevice->GetTransform(dwKind, pMatrix) : E_FAIL;
}

HRESULT SetTexture(DWORD dwStage, const char* pszTexture)
{
    if (!HasDevice(__LINE__)) {
        return E_FAIL;
    }
    // A null or empty name unbinds the stage without touching the cache.
    if (!pszTexture || !*pszTexture) {
        return m_lpDevice->SetTexture(dwStage, nullptr);
    }
    // operator[] inserts a null entry for a new name; a null entry, new or left by a load that
    // gave null, is loaded again on each call.
    IDirectDrawSurface7*& lpTexture = g_Textures[pszTexture];
    if (!lpTexture) {
        lpTexture = CreateTextureFromFile(m_lpDevice, pszTexture, nullptr);
    }
    return m_lpDevice->SetTexture(dwStage, lpTexture);
}

HRESULT DrawPrimitive(D3DPRIMITIVETYPE dwType, DWORD dwFormat, void* pVertices, DWORD, DWORD dwVertexCount, DWORD,
                      DWORD dwFlags)
{
    // The stride and primitive-count arguments are accepted but not passed on; the device takes
    // the format and the vertex count.
    return HasDevice(__LINE__) ? m_lpDevice->DrawPrimitive(dwType, dwFormat, pVertices, dwVertexCount, dwFlags)
                               : E_FAIL;
}

void ReleaseEffectTextures()
{
    for (auto& entry : g_Textures) {
        SafeRelease(entry.second);
    }
    // Emptying the map after releasing makes the next SetTexture reload each file.
    g_Textures.clear();
}

// ---- Matrix and vector helpers --------------------------------------------------------------------

float RVMVecLengthSq(const D3DVECTOR& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float RVMVecLength(const D3DVECTOR& v)
{
    return std::sqrt(RVMVecLengthSq(v));
}

D3DVECTOR RVMVecNormalize(const D3DVECTOR& v)
{
    const float f = RVMVecLength(v);
    D3DVECTOR r = v;
    // A zero vector comes back unchanged rather than divided by zero.
    if (f > 0.0f) {
        r.x /= f;
        r.y /= f;
        r.z /= f;
    }
    return r;
}

void RVMMatIdentity(D3DMATRIX* pOut)
{
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            pOut->m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
}

void RVMMatTranslation(D3DMATRIX* pOut, float x, float y, float z)
{
    RVMMatIdentity(pOut);
    // Row-vector layout: the translation sits in the fourth row.
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
}

void RVMMatTranslation(D3DMATRIX* pOut, const D3DVECTOR& v)
{
    RVMMatTranslation(pOut, v.x, v.y, v.z);
}

void RVMMatScale(D3DMATRIX* pOut, float x, float y, float z)
{
    RVMMatIdentity(pOut);
    pOut->_11 = x;
    pOut->_22 = y;
    pOut->_33 = z;
}

void RVMMatScale(D3DMATRIX* pOut, const D3DVECTOR& v)
{
    RVMMatScale(pOut, v.x, v.y, v.z);
}

namespace {

// The plane rotation over axes a and b (a before b in the row-vector sense).
void PlaneRotation(D3DMATRIX* pOut, int a, int b, float fAngle)
{
    RVMMatIdentity(pOut);
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    // For RotationZ (a=0, b=1) the row vector (1,0,0) maps to (cos, sin, 0): axis a turns toward
    // axis b.
    pOut->m[a][a] = c;
    pOut->m[a][b] = s;
    pOut->m[b][a] = -s;
    pOut->m[b][b] = c;
}

} // namespace

void RVMMatRotationX(D3DMATRIX* pOut, float fAngle)
{
    PlaneRotation(pOut, 1, 2, fAngle);
}

void RVMMatRotationY(D3DMATRIX* pOut, float fAngle)
{
    PlaneRotation(pOut, 2, 0, fAngle);
}

void RVMMatRotationZ(D3DMATRIX* pOut, float fAngle)
{
    PlaneRotation(pOut, 0, 1, fAngle);
}

void RVMMatRotationAxis(D3DMATRIX* pOut, const D3DVECTOR& axis, float fAngle)
{
    // A zero axis stays zero, leaving cos on the diagonal and zeros elsewhere in the upper 3x3.
    const D3DVECTOR n = RVMVecNormalize(axis);
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float t = 1.0f - c;
    RVMMatIdentity(pOut);
    pOut->_11 = t * n.x * n.x + c;
    pOut->_12 = t * n.x * n.y + s * n.z;
    pOut->_13 = t * n.x * n.z - s * n.y;
    pOut->_21 = t * n.x * n.y - s * n.z;
    pOut->_22 = t * n.y * n.y + c;
    pOut->_23 = t * n.y * n.z + s * n.x;
    pOut->_31 = t * n.x * n.z + s * n.y;
    pOut->_32 = t * n.y * n.z - s * n.x;
    pOut->_33 = t * n.z * n.z + c;
}

void RVMMatMultiply(D3DMATRIX* pOut, const D3DMATRIX& a, const D3DMATRIX& b)
{
    // The product goes into a local first so pOut may be a or b, as Render does with matWorld.
    D3DMATRIX r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            float f = 0.0f;
            for (int k = 0; k < 4; k++) {
                f += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = f;
        }
    }
    *pOut = r;
}

// ---- CRVMEffectBase -------------------------------------------------------------------------------

CRVMEffectBase::CRVMEffectBase()
{
    RVMMatIdentity(&m_Matrix);
}

CRVMEffectBase::~CRVMEffectBase()
{
    // Leaves no pointer to a destroyed effect in the list.
    RemoveEffect(this);
}

// ---- CRVMParticleEffect ---------------------------------------------------------------------------

CRVMParticleEffect::CRVMParticleEffect()
{
    // Builds the strip from the current fields so Render has valid vertices before any Update.
    BuildVertices();
}

CRVMParticleEffect::~CRVMParticleEffect()
{
    CRVMParticleEffect::Stop();
    // The base destructor's RemoveEffect then finds nothing.
    RemoveEffect(this);
}

void CRVMParticleEffect::SetPosition(float x, float y)
{
    m_fPosition[0] = x;
    m_fPosition[1] = y;
    m_fPosition[2] = 0.0f;
}

void CRVMParticleEffect::SetOuterColor(float r, float g, float b)
{
    m_fOuterStart[0] = r;
    m_fOuterStart[1] = g;
    m_fOuterStart[2] = b;
}

void CRVMParticleEffect::SetInnerColor(float r, float g, float b)
{
    m_fInnerStart[0] = r;
    m_fInnerStart[1] = g;
    m_fInnerStart[2] = b;
}

void CRVMParticleEffect::Reset()
{
    for (int i = 0; i < 3; i++) {
        m_fOuter[i] = m_fOuterStart[i];
        m_fInner[i] = m_fInnerStart[i];
    }
    // Vertices are not rebuilt here; they follow the new radius and colours at the next Update.
    m_fRadius = 0.0f;
    m_bStopped = 0;
}

// A triangle strip of outer and inner vertices in turn, closed by repeating the first pair.
void CRVMParticleEffect::BuildVertices()
{
    // While the radius is under the width, the inner edge clamps to the centre and the ring
    // becomes a disc: radius 5 with width 8 gives 0.
    const float fInner = m_fRadius - m_fWidth > 0.0f ? m_fRadius - m_fWidth : 0.0f;
    const DWORD dwOuter = PackColor(m_fOuter);
    const DWORD dwInner = PackColor(m_fInner);
    // Pair k/2 sits at k·2π/62, so the 31 pairs are 2π/31 apart, the last (k = 60) at 60/62 of a
    // turn; 62 and 63 repeat 0 and 1 to close the ring.
    for (int k = 0; k <= 60; k += 2) {
        const float fAngle = (float)k * kRingAngleStep;
        const float c = std::cos(fAngle);
        const float s = std::sin(fAngle);
        m_Vertices[k] = RVMPARTICLEVERTEX{c * m_fRadius, s * m_fRadius, 0.0f, dwOuter, dwOuter, 0.0f, 0.0f};
        m_Vertices[k + 1] = RVMPARTICLEVERTEX{c * fInner, s * fInner, 0.0f, dwInner, dwInner, 0.0f, 0.0f};
    }
    m_Vertices[62] = m_Vertices[0];
    m_Vertices[63] = m_Vertices[1];
}

void CRVMParticleEffect::Update()
{
    if (m_bStopped) {
        return;
    }
    m_fRadius += m_fSpeed;
    // The ring stops on the first update where all six channels fall below zero after the fade. A
    // clamped channel counts again each update while the fade is negative, and with a fade of zero
    // or more the ring never stops by itself. With a fade of -0.1, a channel at 0.25 goes 0.15,
    // 0.05, then 0.
    bool bAllBelow = true;
    for (float* pColor : {m_fOuter, m_fInner}) {
        for (int i = 0; i < 3; i++) {
            pColor[i] += m_fFade;
            if (pColor[i] < 0.0f) {
                pColor[i] = 0.0f;
            } else {
                bAllBelow = false;
            }
        }
    }
    BuildVertices();
    if (bAllBelow) {
        Stop();
    }
}

BOOL CRVMParticleEffect::Render()
{
    if (m_bStopped) {
        return 1;
    }
    // The blend defaults stand in if a read fails; a failed world read falls back to identity.
    DWORD dwSrcBlend = D3DBLEND_ONE, dwDestBlend = D3DBLEND_ZERO;
    D3DMATRIX matSaved;
    GetRenderState(D3DRENDERSTATE_SRCBLEND, &dwSrcBlend);
    GetRenderState(D3DRENDERSTATE_DESTBLEND, &dwDestBlend);
    if (FAILED(GetTransform(D3DTRANSFORMSTATE_WORLD, &matSaved))) {
        RVMMatIdentity(&matSaved);
    }
    SetTexture(0, nullptr);
    SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // ONE/ONE adds the ring's colour to the frame, so a faded (black) vertex adds nothing.
    SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    D3DMATRIX matMove, matWorld;
    RVMMatTranslation(&matMove, m_fPosition[0], m_fPosition[1], m_fPosition[2]);
    // With row vectors, the ring's own matrix applies first, then the move to its position, then
    // the world that was already set.
    RVMMatMultiply(&matWorld, m_Matrix, matMove);
    RVMMatMultiply(&matWorld, matWorld, matSaved);
    SetTransform(D3DTRANSFORMSTATE_WORLD, &matWorld);
    const HRESULT hr = DrawPrimitive(D3DPT_TRIANGLESTRIP, RVM_PARTICLE_FVF, m_Vertices, sizeof(RVMPARTICLEVERTEX),
                                     RVM_PARTICLE_VERTICES, RVM_PARTICLE_VERTICES - 2, 0);
    // The states go back even when the draw failed, so that what is drawn next is not additive.
    SetTransform(D3DTRANSFORMSTATE_WORLD, &matSaved);
    SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrcBlend);
    SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDestBlend);
    // Z writes, lighting and culling go back to TRUE, TRUE and counter-clockwise, not to values
    // read beforehand.
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    return SUCCEEDED(hr) ? 1 : 0;
}

// ---- CRVMDecayParticleEffect ----------------------------------------------------------------------

CRVMDecayParticleEffect::CRVMDecayParticleEffect() : m_fSavedSpeed(m_fSpeed) {}

void CRVMDecayParticleEffect::Update()
{
    CRVMParticleEffect::Update();
    // A stopped ring keeps its speed (Stop put the starting one back), so that the next run starts
    // from it.
    if (!m_bStopped) {
        // The step applies after the radius grew, so speed 4 with step -0.5 gives radii 4, 7.5,
        // 10.5.
        m_fSpeed += m_fSpeedStep;
    }
}

void CRVMDecayParticleEffect::Reset()
{
    // A stopped ring adopts its current speed as the starting one; a running ring restarts from
    // the saved speed.
    if (m_bStopped) {
        m_fSavedSpeed = m_fSpeed;
    } else {
        m_fSpeed = m_fSavedSpeed;
    }
    CRVMParticleEffect::Reset();
}

void CRVMDecayParticleEffect::Stop()
{
    // Leaves m_fSpeed at the starting speed, so a Reset while stopped keeps it.
    m_fSpeed = m_fSavedSpeed;
    m_bStopped = 1;
}

void CRVMDecayParticleEffect::SetParam(float fSpeed)
{
    // Setting both makes the next Reset and Stop use this speed.
    m_fSpeed = fSpeed;
    m_fSavedSpeed = fSpeed;
}

/*
 * Runs one glowing puff as a textured quad. Reset sets it to the start colour and the step
 * setting. Each Update moves every channel by that step until all three reach the end colour,
 * optionally jitters each corner's colour, and grows the scale. Draw places the quad by scale,
 * then m_Matrix, then a move to m_vPos, with additive blending. The looks come from two generators
 * of this file, which SeedLooks can put on a fixed seed.
 */
#include "player/SmokeSW.h"

#include <algorithm>

#include "effect/EffectRandom.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"
#include "player/WeaponDraw.h"

namespace {

// The puffs' looks only: their own generators, never the game's.
CEffectRandom& PuffRandom()
{
    static CEffectRandom s_Random;
    return s_Random;
}

CSubtractiveRandom& JitterGenerator()
{
    static CSubtractiveRandom s_Random;
    return s_Random;
}

// Seeds the jitter generator lazily from the puff generator the first time it is used without a
// seed.
CSubtractiveRandom& JitterRandom()
{
    CSubtractiveRandom& r = JitterGenerator();
    if (!r.IsSeeded())
        r.Seed((uint32_t)PuffRandom().Rand());
    return r;
}

// A value in (-0.5, 0].
float Jitter()
{
    // Next() % 1000 gives 0..999, and dividing by 2000 gives 0..0.4995. For example, 600 becomes
    // -0.3.
    return -(float)(JitterRandom().Next() % 1000u) / 2000.0f;
}

} // namespace

void CSmokeSW::SeedLooks(uint32_t nSeed)
{
    PuffRandom().Srand(nSeed);
    // Seeding the jitter generator from the freshly seeded puff generator means one seed repeats
    // both sequences.
    JitterGenerator().Seed((uint32_t)PuffRandom().Rand());
}

CSmokeSW::CSmokeSW()
{
    D3DXMATRIX mIdentity;
    D3DXMatrixIdentity(&mIdentity);
    m_Matrix = mIdentity;
    MakeQuadVertices(1.0f, 1.0f, m_Vertices);
    // Replaces the 1 x 1 quad's positions with a square of half-size m_fHalf around the origin.
    SetCorners();
}

int CSmokeSW::SetTexture(IDirectDrawSurface7* lpTexture)
{
    if (!lpTexture)
        return 0;
    Stop();
    m_lpTexture = lpTexture;
    return 1;
}

void CSmokeSW::SetStartColor(float r, float g, float b)
{
    m_fStart[0] = r;
    m_fStart[1] = g;
    m_fStart[2] = b;
}

void CSmokeSW::SetEndColor(float r, float g, float b)
{
    m_fEnd[0] = r;
    m_fEnd[1] = g;
    m_fEnd[2] = b;
}

void CSmokeSW::SetCorners()
{
    const float h = m_fHalf;
    // The corners go round in fan order: top-left, top-right, bottom-right, bottom-left.
    const float xs[4] = {-h, h, h, -h}, ys[4] = {h, h, -h, -h};
    for (int i = 0; i < 4; i++) {
        m_Vertices[i].x = xs[i];
        m_Vertices[i].y = ys[i];
        m_Vertices[i].z = 0.0f;
    }
}

void CSmokeSW::Reset()
{
    SetCorners();
    std::copy(m_fStart, m_fStart + 3, m_fColor);
    // A puff restarts at its start colour with the configured step. Its scale starts at 0.5 and
    // grows 0.01 per update up to 1.0, which takes 50 updates.
    m_fStep = m_fStepSetting;
    SetFanColor(m_Vertices, ColorOf(m_fColor[0], m_fColor[1], m_fColor[2]));
    m_fScale = 0.5f;
    m_fGrowth = 0.01f;
    // Only about half the puffs grow, chosen by the low bit of the puff generator.
    m_bGrowing = PuffRandom().Rand() & 1;
    m_fMaxScale = 1.0f;
    m_bFinished = 0;
}

void CSmokeSW::SetQuadSize(int nWidth, int nHeight)
{
    if (!m_lpTexture)
        return;
    MakeQuadVertices((float)nWidth, (float)nHeight, m_Vertices);
    SetFanColor(m_Vertices, ColorOf(m_fColor[0], m_fColor[1], m_fColor[2]));
    SetCorners();
}

void CSmokeSW::ColorVertices()
{
    if (!m_bJitter) {
        SetFanColor(m_Vertices, ColorOf(m_fColor[0], m_fColor[1], m_fColor[2]));
        return;
    }
    // Each corner gets its own jitter per channel. The jitter only darkens, by less than 0.5, and
    // never below the end colour. For example, colour 0.8, jitter -0.3 and end 0.2 give 0.5.
    for (D3DLVERTEX& v : m_Vertices) {
        float c[3];
        for (int i = 0; i < 3; i++)
            c[i] = std::max(m_fColor[i] + Jitter(), m_fEnd[i]);
        v.color = ColorOf(c[0], c[1], c[2]);
    }
}

// A channel stops at its end colour, so a puff that has faded stays dark instead of wrapping. A
// puff without a step (the missiles' trails) keeps its colour and shows until it is stopped.
int CSmokeSW::Update()
{
    if (m_bFinished)
        return 0;
    int nDone = 0;
    for (int i = 0; i < 3; i++) {
        m_fColor[i] += m_fStep;
        // With a step of zero, a channel counts as reached only when it already equals its end
        // colour.
        const bool bReached = m_fStep < 0.0f   ? m_fColor[i] <= m_fEnd[i]
                              : m_fStep > 0.0f ? m_fColor[i] >= m_fEnd[i]
                                               : m_fColor[i] == m_fEnd[i];
        if (bReached) {
            m_fColor[i] = m_fEnd[i];
            nDone++;
        }
    }
    ColorVertices();
    if (m_bGrowing) {
        m_fScale += m_fGrowth;
        if (m_fScale >= m_fMaxScale)
            m_bGrowing = 0;
    }
    // A finished puff returns 0 from every later Update at the check at the top, so 1 is returned
    // only on the update that finishes it.
    if (nDone == 3)
        m_bFinished = 1;
    return nDone == 3;
}

int CSmokeSW::Draw(IDirect3DDevice7* lpDevice)
{
    // Returns 1 without drawing when there is nothing to show or no device.
    if (m_bFinished || !lpDevice)
        return 1;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DXMATRIX mScale, mMove, mTemp, mLocal;
    D3DXMatrixScaling(&mScale, m_fScale, m_fScale, 1.0f);
    D3DXMatrixTranslation(&mMove, m_vPos.x, m_vPos.y, m_vPos.z);
    // In D3DX's row-vector order, the scale applies first, then m_Matrix, then the move to m_vPos.
    D3DXMatrixMultiply(&mTemp, &mScale, &m_Matrix);
    D3DXMatrixMultiply(&mLocal, &mTemp, &mMove);
    return DrawWeaponFan(lpDevice, m_lpTexture, m_Vertices, mLocal);
}

/*
 * Builds, lights, fades and draws the sabers' crescent band, and gives each saber its hit box.
 * BuildCrescent lays 20 vertex pairs along an arc. SetBlade brightens one pair and dims the pairs
 * beyond it. Move lowers every stored component by 0.07 a frame until all reach zero, and then the
 * swing goes idle. RenderCrescent draws the strip additively under a turned, stretched and moved
 * world matrix, then puts the device back. Hit boxes work in rows: y negated, plus the view offset
 * and 16.
 */
#include "bullet/EBSaber.h"

#include <cmath>

#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"

namespace {

const float kPairAngle = 0.157f;
// 2 / 0.157, so each 0.157 of angle moves two vertices: 1.0 → 12.74 → vertex 12.
const float kAngleToIndex = 12.738853f;
const float kMaxBladeAngle = 3.14f;
// With the default fade base of 0.01 this gives 0.07 a frame, so a component at 1.0 is gone after
// 15 frames.
const float kFadeFactor = 7.0f;
const float kQuarterTurn = 1.57f;
const float kHitLowering = 16.0f;
const float kSaberReach = 10.0f;
const float kThrowShift = 0.725f;

void SetCrescentVertex(D3DLVERTEX& v, float x, float y, D3DCOLOR dwColor, float u)
{
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.dwReserved = 0;
    v.color = dwColor;
    v.specular = 0;
    v.tu = u;
    v.tv = 0.0f;
}

int PackComponent(float c)
{
    // Truncates toward zero, then holds to 0..255: 0.5 → 127, 1.2 → 255, -0.1 → 0.
    const int n = (int)(c * 255.0f);
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

// The rectangle (x0, y0)-(x1, y1) with its corners in order as a quad.
void MakeBoxQuad(D3DVECTOR* pOut, float x0, float y0, float x1, float y1)
{
    const float fLeft = std::fmin(x0, x1), fRight = std::fmax(x0, x1);
    const float fTop = std::fmin(y0, y1), fBottom = std::fmax(y0, y1);
    pOut[0] = D3DVECTOR{{fLeft}, {fTop}, {0.0f}};
    pOut[1] = D3DVECTOR{{fRight}, {fTop}, {0.0f}};
    pOut[2] = D3DVECTOR{{fRight}, {fBottom}, {0.0f}};
    pOut[3] = D3DVECTOR{{fLeft}, {fBottom}, {0.0f}};
}

} // namespace

void BuildCrescent(D3DLVERTEX* pOut, float fRadius, float fEllipseX, float fEllipseY, D3DCOLOR dwOuter)
{
    // Inner and outer vertices alternate, so the triangle strip fills the band between the ellipse
    // and the circle. The last pair sits at 19 × 0.157 = 2.983.
    for (int k = 0; k < EBSABER_VERTEX_NUM / 2; k++) {
        const float a = (float)k * kPairAngle;
        const float c = std::cos(a), s = std::sin(a);
        SetCrescentVertex(pOut[2 * k], fRadius * fEllipseX * c, fRadius * fEllipseY * s, 0xFF000000, 0.0f);
        SetCrescentVertex(pOut[2 * k + 1], fRadius * c, fRadius * s, dwOuter, 0.8f);
    }
}

D3DCOLOR PackSaberColor(float r, float g, float b)
{
    return 0xFF000000u | (DWORD)PackComponent(r) << 16 | (DWORD)PackComponent(g) << 8 | (DWORD)PackComponent(b);
}

int RenderCrescent(IDirect3DDevice7* lpDevice, const D3DLVERTEX* pVertices, const D3DVECTOR& vScale, float fTurn,
                   const D3DVECTOR& v)
{
    // The additive preset overwrites the blend states, so they are read first and restored at the
    // end, even when the draw fails; the cleared texture is not restored.
    DWORD dwSrcBlend = 0, dwDestBlend = 0;
    lpDevice->GetRenderState(D3DRENDERSTATE_SRCBLEND, &dwSrcBlend);
    lpDevice->GetRenderState(D3DRENDERSTATE_DESTBLEND, &dwDestBlend);
    lpDevice->SetTexture(0, nullptr);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    // Turned first, then stretched: the stretch then runs along the screen's x, so the band covers
    // the hit area beside the centre.
    D3DXMATRIX mTurn, mStretch, mMove, mTmp, mWorld;
    D3DXMatrixRotationZ(&mTurn, fTurn);
    // The negative x stretch mirrors the crescent left-right.
    D3DXMatrixScaling(&mStretch, -vScale.x, vScale.y, vScale.z);
    D3DXMatrixTranslation(&mMove, v.x, v.y, v.z);
    D3DXMatrixMultiply(&mTmp, &mTurn, &mStretch);
    D3DXMatrixMultiply(&mWorld, &mTmp, &mMove);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    const HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX,
                                               const_cast<D3DLVERTEX*>(pVertices), EBSABER_VERTEX_NUM, 0);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrcBlend);
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDestBlend);
    return FAILED(hr) ? 0 : 1;
}

// ---- The swing --------------------------------------------------------------------------------------

CEBSaber::CEBSaber()
{
    // The swing starts fully black, so nothing shows until SetBlade lights it.
    BuildCrescent(m_Vertices, m_fRadius, m_fEllipseX, m_fEllipseY, 0xFF000000);
    for (auto& c : m_fColor)
        c[0] = c[1] = c[2] = 0.0f;
    m_bIdle = 1;
}

CEBSaber::~CEBSaber()
{
    Release();
    Stop();
}

void CEBSaber::SetVertexColor(int i, float r, float g, float b)
{
    // The trail of a blade near either end would run off the band: what lies beyond it is dropped.
    if (i < 0 || i >= EBSABER_VERTEX_NUM)
        return;
    m_fColor[i][0] = r;
    m_fColor[i][1] = g;
    m_fColor[i][2] = b;
    m_Vertices[i].color = PackSaberColor(r, g, b);
}

void CEBSaber::SetBlade(float fAngle, float r, float g, float b)
{
    // Written as a negation, so NaN is rejected as well.
    if (!(fAngle >= 0.0f && fAngle <= kMaxBladeAngle))
        return;
    // Angle 1.0, trail 0.05, colour 1: vertex 13 gets 1.0 and 12 gets 0.95. The pairs then fall
    // off by 0.05 each: 11 and 10 get 0.95 and 0.90, down to 3 and 2, and up to 37 and 36 at 0.40
    // and 0.35. Vertices 0, 1, 38 and 39 keep their colours.
    const int i = (int)(fAngle * kAngleToIndex);
    const float d = m_fTrailStep;
    SetVertexColor(i + 1, r, g, b);
    SetVertexColor(i, r - d, g - d, b - d);
    for (int n = 1; i - 2 * n > 0; n++) {
        const float fNear = d * (float)n, fFar = d * (float)(n + 1);
        SetVertexColor(i + 1 - 2 * n, r - fNear, g - fNear, b - fNear);
        SetVertexColor(i - 2 * n, r - fFar, g - fFar, b - fFar);
    }
    // Stored components may drop below zero here; packing clamps the drawn colour, and the next
    // Move clamps the stored one.
    for (int n = 1; i + 1 + 2 * n <= EBSABER_VERTEX_NUM - 2; n++) {
        const float fNear = d * (float)n, fFar = d * (float)(n + 1);
        SetVertexColor(i + 1 + 2 * n, r - fNear, g - fNear, b - fNear);
        SetVertexColor(i + 2 * n, r - fFar, g - fFar, b - fFar);
    }
}

int CEBSaberPart::Collide(CStage* pStage, CCrushable* pOther)
{
    return !IsIdle() && pOther ? pOther->HitByEnemyBullet(pStage, this) : 0;
}

// Nothing scores or breaks on a saber: the bullet alone decides what meeting it means.
int CEBSaberPart::HitByPlayerBullet(CStage* pStage, CCrushable* pBullet)
{
    return !IsIdle() && pBullet ? pBullet->HitByEnemyBullet(pStage, this) : 0;
}

void CEBSaber::GetQuad(D3DVECTOR* pOut)
{
    if (m_nDirection == 0) {
        MakeBoxQuad(pOut, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // With the defaults the box is 180 wide and 200 high: centre (320, -200), view offset 0,
    // facing left gives x 140..320 and rows 116..316.
    const float fReach = m_vScale.x * m_fRadius + kSaberReach;
    const float x = m_vCenter.x;
    const float fRow = -m_vCenter.y + m_fViewOffset + kHitLowering;
    const float fHalf = m_vScale.y * m_fRadius;
    if (m_nDirection >= 1)
        MakeBoxQuad(pOut, x - fReach, fRow - fHalf, x, fRow + fHalf);
    else
        MakeBoxQuad(pOut, x, fRow - fHalf, x + fReach, fRow + fHalf);
}

int CEBSaber::Fire()
{
    return JoinRegistries(this);
}

void CEBSaber::Move()
{
    if (m_bIdle)
        return;
    const float d = m_fFadeBase * kFadeFactor;
    // Stays true only if every component of every vertex was clamped this frame.
    bool bAllOut = true;
    for (int i = 0; i < EBSABER_VERTEX_NUM; i++) {
        float* c = m_fColor[i];
        for (int k = 0; k < 3; k++) {
            c[k] -= d;
            if (c[k] < 0.0f)
                c[k] = 0.0f;
            else
                bAllOut = false;
        }
        m_Vertices[i].color = PackSaberColor(c[0], c[1], c[2]);
    }
    // Faded out: harmless and unseen, but still listed until the owner stops it.
    if (bAllOut)
        m_bIdle = 1;
}

int CEBSaber::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle || !lpDevice)
        return 1;
    const float fTurn = m_nDirection >= 1 ? -kQuarterTurn : (m_nDirection < 0 ? kQuarterTurn : 0.0f);
    return RenderCrescent(lpDevice, m_Vertices, m_vScale, fTurn, m_vCenter);
}

// ---- The thrown crescent ----------------------------------------------------------------------------

CEBMoveSaber::CEBMoveSaber()
{
    // A white outer edge lets the thrown crescent show without any blade lighting.
    BuildCrescent(m_Vertices, m_fRadius, m_fEllipseX, m_fEllipseY, 0xFFFFFFFF);
    m_Speed = ACCINFO{};
    // With the default angle 3.14, the first step is x += cos(3.14) × -1 ≈ +1.
    m_Speed.fValue = m_Speed.fStart = -1.0f;
    m_bIdle = 1;
}

CEBMoveSaber::~CEBMoveSaber()
{
    Release();
    Stop();
}

void CEBMoveSaber::GetQuad(D3DVECTOR* pOut)
{
    const float sx = m_vScale.x * m_fRadius, sy = m_vScale.y * m_fRadius;
    const float fRow = -m_vPos.y + m_fViewOffset + kHitLowering;
    // At scale 1 × 0.5 the box spans x - 90 to x - 50, within 25 rows of the centre row.
    MakeBoxQuad(pOut, m_vPos.x - sx + kSaberReach, fRow - sy * 0.5f, m_vPos.x - sx * 0.5f, fRow + sy * 0.5f);
    // The shift follows the flight angle: at 3.14 both shifts truncate to 0; at 0, dx = trunc(2 ×
    // 0.725 × 100) = 145.
    const float dx = std::trunc((std::cos(m_fAngle) + 1.0f) * kThrowShift * sx);
    const float dy = std::trunc(-std::sin(m_fAngle) * sy);
    for (int i = 0; i < 4; i++) {
        pOut[i].x += dx;
        pOut[i].y += dy;
    }
}

int CEBMoveSaber::Fire()
{
    Stop();
    // Each throw restarts the speed from fStart with nReached cleared.
    m_Speed.fValue = m_Speed.fStart;
    m_Speed.nReached = 0;
    return JoinRegistries(this);
}

void CEBMoveSaber::Move()
{
    if (m_bIdle)
        return;
    m_vPos.x += std::cos(m_fAngle) * m_Speed.fValue;
    m_vPos.y += std::sin(m_fAngle) * m_Speed.fValue;
    m_Speed.Step();
    const float w = m_vScale.x * m_fRadius;
    // Only x is checked: with w = 100 the crescent stops below -100 or beyond 740, and vertical
    // flight never stops it.
    if (m_vPos.x < -w || m_vPos.x > 640.0f + w)
        Stop();
}

int CEBMoveSaber::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle || !lpDevice)
        return 1;
    // Always the same quarter turn, whatever angle it flies at.
    return RenderCrescent(lpDevice, m_Vertices, m_vScale, -kQuarterTurn, m_vPos);
}

/*
 * Loads three colour pictures once and cuts each into a left head, a right head and a body texture
 * that every beam shares. A fired beam then runs in Move through growing, holding and narrowing,
 * rebuilding its body strip and head quad from origin, end and width scale on each update.
 * Render3D draws them turned by m_fAngle about the origin with additive blending. Hits are only
 * tested from the heroine's side: CEBLaserEx checks her box against three bands, CEBLaserDx checks
 * her box's centre along and across the turned axis. SetPosition must come before Fire, because
 * Fire places the end one head length past the origin.
 */
#include "bullet/EBLaserEx.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/frame/DebugPrim.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"
#include "stage/StagePlayer.h"

namespace {

// Indexed by colour, in the order m_nColor cycles through (0, 1, 2).
const char* const kPicturePaths[EBLASER_COLOR_NUM] = {".\\GameData\\System\\EnemyLaserB128.bmp",
                                                       ".\\GameData\\System\\EnemyLaserG128.bmp",
                                                       ".\\GameData\\System\\EnemyLaserR128.bmp"};
// Width in pixels of each head cut from the picture's two edges; BuildVertices spreads
// m_fHeadLength / 64 of the texture across a head, so a 64 px head shows the cut exactly once.
const int kHeadColumns = 64;
const int kBodyLeft = 124, kBodyRight = 156;
// Body pairs sit 5 px apart along x, and their u alternates between 0 and 1, so the body texture
// is mirrored at every step.
const float kStepPixels = 5.0f;
const float kFlare = 0.45f;
// The beam row is lowered this far in screen rows when it is tested against the heroine.
const float kHitLowering = 16.0f;
// The first band starts this far past the head's length beyond the origin; with a 64 px head the
// bands begin 94 px out.
const float kBandGap = 30.0f;
const float kBandLength = 100.0f;
// Half heights of the near, middle and far band before the width scale is applied.
const float kBandHalf[3] = {80.0f, 90.0f, 110.0f};
const int kDebugLayerBit = 0x80;
const DWORD kDebugColor = 0xFFFF4040;

// Slots are null until LoadShared fills them.
IDirectDrawSurface7* s_lpTextures[EBLASER_COLOR_NUM][CEBLaserEx::TEX_KINDS];

// Every vertex has z 0 and untinted white, so the texture shows as it is.
void SetVertex(D3DLVERTEX& v, float x, float y, float u, float tv)
{
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.dwReserved = 0;
    v.color = 0xFFFFFFFF;
    v.specular = 1;
    v.tu = u;
    v.tv = tv;
}

} // namespace

// ---- Shared textures ------------------------------------------------------------------------------

int CEBLaserEx::LoadShared(IDirect3DDevice7* lpDevice)
{
    // Releasing first lets a second LoadShared run without keeping the textures of the first.
    ReleaseShared();
    int nResult = 1;
    for (int c = 0; c < EBLASER_COLOR_NUM; c++) {
        IDirectDrawSurface7* lpPicture = LoadBitmapSurface(lpDevice, kPicturePaths[c], MEM_SYSTEM);
        // A missing picture marks the result 0, but the other colours still load; this colour's
        // slots stay empty.
        if (!lpPicture) {
            nResult = 0;
            continue;
        }
        int w = 0, h = 0;
        GetSurfaceSize(lpPicture, &w, &h);
        // The left head is the first 64 columns and the right head the last 64, both at full
        // height; for a picture 256 wide the right head is columns 192 to 256.
        const RECT rcParts[TEX_KINDS] = {
            {0, 0, kHeadColumns, h}, {w - kHeadColumns, 0, w, h}, {kBodyLeft, 0, kBodyRight, h}};
        for (int k = 0; k < TEX_KINDS; k++) {
            s_lpTextures[c][k] = CreateTextureFromSurface(lpDevice, lpPicture, &rcParts[k], 0);
            if (!s_lpTextures[c][k])
                nResult = 0;
        }
        // The picture is only the source of the cuts and is not kept once the three textures
        // exist.
        lpPicture->Release();
    }
    return nResult;
}

void CEBLaserEx::ReleaseShared()
{
    for (auto& textures : s_lpTextures) {
        for (IDirectDrawSurface7*& lpTexture : textures)
            SafeRelease(lpTexture);
    }
}

IDirectDrawSurface7* CEBLaserEx::GetTexture(int nColor, int nKind)
{
    // An out-of-range colour or kind gives null rather than reading past the table.
    if (nColor < 0 || nColor >= EBLASER_COLOR_NUM || nKind < 0 || nKind >= TEX_KINDS)
        return nullptr;
    return s_lpTextures[nColor][nKind];
}

// ---- The beam -------------------------------------------------------------------------------------

CEBLaserEx::CEBLaserEx()
{
    m_Narrowing = ACCINFO{};
    for (D3DLVERTEX& v : m_Head)
        SetVertex(v, 0.0f, 0.0f, 0.0f, 0.0f);
    for (D3DLVERTEX& v : m_Body)
        SetVertex(v, 0.0f, 0.0f, 0.0f, 0.0f);
    // The beam stays idle until Fire, so Move and Render3D do nothing before it.
    m_bIdle = 1;
}

CEBLaserEx::~CEBLaserEx()
{
    Release();
    Stop();
}

void CEBLaserEx::SetPosition(const D3DVECTOR& v)
{
    m_vOrigin = v;
    // The end's row is tied to the origin here; Fire only sets the end's x.
    m_fEndY = v.y;
}

int CEBLaserEx::Load(IDirect3DDevice7* lpDevice)
{
    m_fHeadLength = 64.0f;
    m_fWidth = 128.0f;
    return Preload(lpDevice);
}

// The textures are ready once made; drawing the still unbuilt (zero-area) vertices only proves the
// device takes them.
int CEBLaserEx::Preload(IDirect3DDevice7* lpDevice)
{
    if (!lpDevice)
        return 0;
    D3DLVERTEX quad[4];
    for (D3DLVERTEX& v : quad)
        SetVertex(v, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int c = 0; c < EBLASER_COLOR_NUM; c++) {
        // Only the right head is bound for the test draw; the left head texture is not drawn here.
        lpDevice->SetTexture(0, s_lpTextures[c][TEX_HEAD_RIGHT]);
        if (FAILED(lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad, 4, 0)))
            return 0;
        lpDevice->SetTexture(0, s_lpTextures[c][TEX_BODY]);
        if (FAILED(lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4, 0)))
            return 0;
    }
    // Unbinding keeps the last body texture from reaching whatever the device draws next.
    lpDevice->SetTexture(0, nullptr);
    return 1;
}

void CEBLaserEx::GetQuad(D3DVECTOR* pOut)
{
    for (int i = 0; i < 4; i++)
        pOut[i] = D3DVECTOR{};
}

CELLMASK* CEBLaserEx::GetRect(CELLMASK* pOut)
{
    *pOut = CELLMASK{};
    return pOut;
}

int CEBLaserEx::Fire()
{
    m_nCount = 0;
    m_nColor = 0;
    m_nState = STATE_GROWING;
    // The end starts one head length past the origin in the beam's direction; an origin at x 100
    // firing left with a 64 px head puts it at 36.
    m_fEndX = m_vOrigin.x + (float)m_nDirection * m_fHeadLength;
    m_fEndY = m_vOrigin.y;
    m_fScale = m_fScaleStart;
    BuildVertices();
    m_Narrowing = ACCINFO{};
    // A beam without a time limit reaches narrowing through holding, which does not reset this
    // record, so it narrows starting from this 0.2.
    m_Narrowing.fValue = m_Narrowing.fStart = 0.2f;
    // A timed beam counts its hold time from this moment, while it is still growing.
    m_dwStateTime = CAppTimer::GetElapsed(0);
    m_dwColorPeriod = EBLASER_COLOR_MS;
    return JoinRegistries(this);
}

void CEBLaserEx::Move()
{
    if (m_bIdle)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    if (m_nState == STATE_GROWING) {
        // The end moves m_fGrowth px along the direction on every update of growth.
        m_fEndX += (float)m_nDirection * m_fGrowth;
        if (m_bTimed) {
            if (dwNow - m_dwStateTime > m_dwHoldTime) {
                // Without width there is nothing to narrow (and no rate to narrow it by).
                if (m_fScale <= 0.0f) {
                    Stop();
                    return;
                }
                // Assuming Set's order of value, step, min and max (as in MakeRecord), the
                // narrowing starts at 0.1 a step and falls by 0.005 a step at scale 1, kept
                // between 0 and 0.1.
                m_Narrowing.Set(0.1f, -0.01f / (2.0f * m_fScale), 0.0f, 0.1f, 1);
                m_nState = STATE_NARROWING;
            }
        } else if (m_nDirection >= 1 ? m_fEndX > 640.0f : m_fEndX < 0.0f) {
            m_dwStateTime = dwNow;
            m_nState = STATE_HOLDING;
        }
    }
    // The state checks run one after another, so a beam that turns to narrowing starts narrowing
    // in the same update.
    if (m_nState == STATE_NARROWING) {
        m_fScale -= m_Narrowing.fValue;
        // It stops before rebuilding, so a beam of zero or negative width is never drawn.
        if (m_fScale <= 0.0f) {
            Stop();
            return;
        }
        m_Narrowing.Step();
    }
    if (m_nState == STATE_HOLDING && dwNow - m_dwStateTime > m_dwHoldTime)
        m_nState = STATE_NARROWING;
    // With the 20 ms period the colour goes 0, 1, 2, 0 about every 20 ms.
    if (dwNow - m_dwColorTime > m_dwColorPeriod) {
        m_nColor = (m_nColor + 1) % EBLASER_COLOR_NUM;
        m_dwColorTime = dwNow;
    }
    BuildVertices();
}

float CEBLaserEx::HalfWidth(int k) const
{
    // Pair 0 has ln 1 = 0, so the body starts as a point; at scale 1 and width 128, pair 1 is
    // about 46 px and pair 2 about 63 px.
    return kFlare * std::log((float)(4 * k + 1)) * (m_fScale * m_fWidth) * 0.5f;
}

// Pairs every 5 px from the head's length beyond the origin to the end, the last pair at the end
// itself; the whole strip, end pair included, stays within the vertex array.
void CEBLaserEx::BuildVertices()
{
    const bool bRight = m_nDirection >= 1;
    const float fDir = (float)m_nDirection;
    const float x0 = m_vOrigin.x + fDir * m_fHeadLength;
    const float y0 = m_vOrigin.y;
    int n = 0, k = 0;
    float h = 0.0f;
    for (;; k++) {
        const float x = x0 + fDir * kStepPixels * (float)k;
        // The loop leaves room for the end pair: at most 127 pairs (254 vertices) are made here,
        // so the end pair fits into the 256-vertex array.
        if ((bRight ? x > m_fEndX : x < m_fEndX) || n + 2 > EBLASER_MAX_VERTEX_NUM - 2)
            break;
        // h keeps the last pair's half width, so the end pair and head match the body where they
        // meet; right after Fire the end is at the first pair, whose half width is 0, so the head
        // has no height yet.
        h = HalfWidth(k);
        // A leftward beam flips the alternation so its texture mirrors the rightward one.
        const float u = (float)((k & 1) ^ (bRight ? 0 : 1));
        SetVertex(m_Body[n], x, y0 + h, u, 0.0f);
        SetVertex(m_Body[n + 1], x, y0 - h, u, 1.0f);
        n += 2;
    }
    if (n + 2 <= EBLASER_MAX_VERTEX_NUM) {
        const float u = (float)((k & 1) ^ (bRight ? 0 : 1));
        SetVertex(m_Body[n], m_fEndX, m_fEndY + h, u, 0.0f);
        SetVertex(m_Body[n + 1], m_fEndX, m_fEndY - h, u, 1.0f);
        n += 2;
    }
    m_nCount = n;
    const float fTip = m_fEndX + fDir * m_fHeadLength;
    const float L = m_fHeadLength / 64.0f;
    // A leftward beam takes u from L down to 0, which flips the head picture along with the beam.
    const float uBase = bRight ? 0.0f : L, uTip = bRight ? L : 0.0f;
    // The four head vertices are a fan in order base top, tip top, tip bottom, base bottom.
    SetVertex(m_Head[0], m_fEndX, m_fEndY + h, uBase, 0.0f);
    SetVertex(m_Head[1], fTip, m_fEndY + h, uTip, 0.0f);
    SetVertex(m_Head[2], fTip, m_fEndY - h, uTip, 1.0f);
    SetVertex(m_Head[3], m_fEndX, m_fEndY - h, uBase, 1.0f);
}

int CEBLaserEx::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    D3DMATRIX mSaved;
    // The world transform is saved and put back at the end, so objects drawn after the beam are
    // not turned.
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    D3DXMATRIX mIn, mTurn, mOut, mTmp, mLocal, mWorld;
    // Moving the origin to zero, turning about z and moving back turns the beam about its own
    // origin; at angle 0 the product leaves the saved world unchanged.
    D3DXMatrixTranslation(&mIn, -m_vOrigin.x, -m_vOrigin.y, -m_vOrigin.z);
    D3DXMatrixRotationZ(&mTurn, m_fAngle);
    D3DXMatrixTranslation(&mOut, m_vOrigin.x, m_vOrigin.y, m_vOrigin.z);
    D3DXMatrixMultiply(&mTmp, &mIn, &mTurn);
    D3DXMatrixMultiply(&mLocal, &mTmp, &mOut);
    D3DXMatrixMultiply(&mWorld, &mLocal, &mSaved);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    int nResult = 1;
    lpDevice->SetTexture(0, s_lpTextures[m_nColor][m_nDirection < 1 ? TEX_HEAD_LEFT : TEX_HEAD_RIGHT]);
    if (FAILED(lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, m_Head, 4, 0)))
        nResult = 0;
    lpDevice->SetTexture(0, s_lpTextures[m_nColor][TEX_BODY]);
    // A strip of fewer than three vertices makes no triangle, so it is not drawn; a failed head
    // draw does not stop the body draw.
    if (m_nCount >= 3 && FAILED(lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, m_Body, m_nCount, 0)))
        nResult = 0;
    lpDevice->SetTexture(0, nullptr);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return nResult;
}

float CEBLaserEx::GetBeamRow() const
{
    // Converts the y-up origin to a screen row; an origin at y -200 with view offset 0 gives row
    // 216.
    return -m_vOrigin.y + m_fViewOffset + kHitLowering;
}

// Three bands from the head's length and 30 px beyond the origin to the head's far end: 100 px of
// half height 80, 100 px of 90, the rest 110 (times the width scale), tested far band first.
int CEBLaserEx::HitsBox(float fLeft, float fTop, float fRight, float fBottom)
{
    const float fDir = m_nDirection >= 1 ? 1.0f : -1.0f;
    // Example: origin x 0 facing right, head 64, end 300: the far end is 364 and the bands are
    // 94-194, 194-294 and 294-364; with the end at 100 only the first band remains, cut at 164.
    const float fStart = m_vOrigin.x + fDir * (m_fHeadLength + kBandGap);
    const float fFar = m_fEndX + fDir * m_fHeadLength;
    const float fRow = GetBeamRow();
    for (int i = 2; i >= 0; i--) {
        const float a = fStart + fDir * kBandLength * (float)i;
        float b = i == 2 ? fFar : fStart + fDir * kBandLength * (float)(i + 1);
        b = fDir > 0.0f ? std::min(b, fFar) : std::max(b, fFar);
        // A band that starts beyond the far end has a reversed span and is skipped.
        if (fDir * (b - a) < 0.0f)
            continue;
        const float fLo = std::min(a, b), fHi = std::max(a, b);
        const float fHalf = kBandHalf[i] * m_fScale;
        const D3DVECTOR band[4] = {{{fLo}, {fRow - fHalf}, {0.0f}},
                                   {{fHi}, {fRow - fHalf}, {0.0f}},
                                   {{fHi}, {fRow + fHalf}, {0.0f}},
                                   {{fLo}, {fRow + fHalf}, {0.0f}}};
        // Every band that is tested is outlined on the debug layer, whether or not it is hit.
        CDebugPrim::GetInstance()->AddQuad(kDebugLayerBit, band, kDebugColor, 1.0f);
        if (fHi < fLeft || fLo > fRight)
            continue;
        // Rows grow downward: the box meets the band when its top is above the band's bottom and
        // its bottom is at or below the band's top.
        if (fTop < fRow + fHalf && fBottom >= fRow - fHalf)
            return 1;
    }
    return 0;
}

int CEBLaserEx::HitByPlayer(CStage*, CCrushable* pPlayer)
{
    // Only a shape whose category is the player's is taken as the heroine.
    if (m_bIdle || !pPlayer || pPlayer->m_nCategory != CRUSH_PLAYER)
        return 0;
    IStagePlayer* pHer = static_cast<IStagePlayer*>(pPlayer);
    RECT rc;
    pHer->GetDamageRect(&rc);
    // A heroine who is out of play has no box.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return 0;
    if (!HitsBox((float)rc.left, (float)rc.top + m_fViewOffset, (float)rc.right, (float)rc.bottom + m_fViewOffset))
        return 0;
    // Each call that finds an overlap deals damage again.
    pHer->Damage(EBLASER_DAMAGE);
    return 1;
}

// ---- The turned beam ------------------------------------------------------------------------------

// Measured along the beam's axis from the origin and across it, so no slope is ever divided by.
int CEBLaserDx::HitsPoint(float x, float fRow)
{
    const float fDir = m_nDirection >= 1 ? 1.0f : -1.0f;
    // (ax, ay) is the beam's unit axis in screen rows; its y part is negated because rows grow
    // downward.
    const float ax = fDir * std::cos(m_fAngle), ay = -fDir * std::sin(m_fAngle);
    const float dx = x - m_vOrigin.x, dy = fRow - GetBeamRow();
    const float fAlong = dx * ax + dy * ay;
    // The cross product gives the distance from the axis, and the dot product gives the distance
    // along it.
    const float fAcross = std::fabs(dx * ay - dy * ax);
    // The length runs from the origin to the end; the head beyond the end is not counted. At angle
    // 0 facing right a hit needs 0 ≤ dx ≤ length and |dy| ≤ 64 at scale 1.
    const float fLength = std::fabs(m_fEndX - m_vOrigin.x);
    // Each point that is tested is marked on the debug layer.
    CDebugPrim::GetInstance()->AddPoint(kDebugLayerBit, D3DVECTOR{{x}, {fRow}, {0.0f}}, kDebugColor, 4.0f);
    return fAlong >= 0.0f && fAlong <= fLength && fAcross <= m_fScale * m_fWidth * 0.5f;
}

int CEBLaserDx::HitByPlayer(CStage*, CCrushable* pPlayer)
{
    if (m_bIdle || !pPlayer || pPlayer->m_nCategory != CRUSH_PLAYER)
        return 0;
    IStagePlayer* pHer = static_cast<IStagePlayer*>(pPlayer);
    RECT rc;
    pHer->GetDamageRect(&rc);
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return 0;
    const float cx = ((float)rc.left + (float)rc.right) * 0.5f;
    // The box centre's row is moved by the view offset, to be measured against GetBeamRow.
    const float cy = ((float)rc.top + (float)rc.bottom) * 0.5f + m_fViewOffset;
    if (!HitsPoint(cx, cy))
        return 0;
    pHer->Damage(EBLASER_DAMAGE);
    return 1;
}

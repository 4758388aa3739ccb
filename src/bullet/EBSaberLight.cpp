/*
 * Loads two pictures into sprites, flips between them on the app timer and draws the current one
 * as an additive quad at a fixed offset from a body picture. Nothing animates or draws until
 * Start. Load marks the glow busy, and the stopped flag stays set from construction, or from Stop,
 * until Start clears both. After that, Update steps the frame and Render draws it, mirrored with
 * the body when asked.
 */
#include "bullet/EBSaberLight.h"

#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "platform/d3d/D3DX.h"

namespace {

// Where the blade sits on the body picture, from the glow's top-left corner.
const float kBladeX = 139.0f;
const float kBladeMirrorX = 140.0f;
const float kBladeY = 192.0f;

} // namespace

CEBSaberLight::~CEBSaberLight()
{
    Release();
}

void CEBSaberLight::Release()
{
    for (CSprite& s : m_Sprite)
        s.Release();
    m_bLoaded = 0;
}

int CEBSaberLight::Load(IDirect3DDevice7* lpDevice, CBmpIndex* pIndex, const char* pszFrame1, const char* pszFrame2)
{
    // Release comes first so a reload frees the old frames. The period and frame count are reset
    // even when the device or index is missing, so a failed load still leaves the glow busy until
    // Start.
    Release();
    m_nPeriod = EBSABERLIGHT_PERIOD_MS;
    m_bBusy = 1;
    m_nFrames = EBSABERLIGHT_FRAMES;
    if (!lpDevice || !pIndex)
        return 0;
    const char* names[EBSABERLIGHT_FRAMES] = {pszFrame1, pszFrame2};
    for (int i = 0; i < EBSABERLIGHT_FRAMES; i++) {
        IDirectDrawSurface7* lpSurface = pIndex->CreateSurfaceByDevice(lpDevice, names[i], nullptr, MEM_SYSTEM);
        // A missing region releases any frame already made, so a failed load never leaves one
        // frame built and the other empty.
        if (!lpSurface) {
            Release();
            return 0;
        }
        const int nOk = m_Sprite[i].Create(lpDevice, lpSurface, nullptr);
        // The local surface reference is released whether or not Create succeeded.
        lpSurface->Release();
        if (!nOk) {
            Release();
            return 0;
        }
    }
    // Both frames are drawn through this one quad copied from the first sprite, so the second
    // picture takes the first one's size on screen.
    const D3DVERTEX* pVertices = m_Sprite[0].GetVertices();
    for (int i = 0; i < 4; i++)
        m_Quad[i] = pVertices[i];
    m_bLoaded = 1;
    return 1;
}

void CEBSaberLight::Start()
{
    m_dwFrameStart = CAppTimer::GetElapsed(0);
    m_bBusy = 0;
    m_nFrame = 0;
    m_bStopped = 0;
}

void CEBSaberLight::Update()
{
    if (m_bStopped || m_bBusy)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction keeps the test right across a timer wrap. The frame steps only once
    // more than the period has passed: with a 30 ms period and a start at 1000, it moves at 1031,
    // and 1031 becomes the new start.
    if (dwNow - m_dwFrameStart > (DWORD)m_nPeriod) {
        m_nFrame = (m_nFrame + 1) % m_nFrames;
        m_dwFrameStart = dwNow;
    }
}

// Half the frame size is added, or taken off from the body's right edge when mirrored, before the
// blade offset. A 64-wide frame at x 100 gives 100+32+139 = 271; mirrored on a 400-wide body it
// gives 100+400-32-140 = 328.
void CEBSaberLight::GetCenter(int x, int y, int nImageWidth, int, int bMirror, float* pfX, float* pfY) const
{
    int w = 0, h = 0;
    m_Sprite[m_nFrame].GetSize(&w, &h);
    *pfX = bMirror ? (float)x + (float)nImageWidth - (float)(w / 2) - kBladeMirrorX
                   : (float)x + (float)(w / 2) + kBladeX;
    *pfY = (float)y + (float)(h / 2) + kBladeY;
}

int CEBSaberLight::Render(IDirect3DDevice7* lpDevice, int x, int y, int nImageWidth, int nImageHeight, int bMirror)
{
    // A stopped or unloaded glow counts as success with nothing drawn.
    if (m_bStopped || !m_bLoaded || !lpDevice)
        return 1;
    float fX = 0.0f, fY = 0.0f;
    GetCenter(x, y, nImageWidth, nImageHeight, bMirror, &fX, &fY);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    D3DMATRIX mSaved;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    D3DXMATRIX mFlip, mMove, mWorld;
    // The mirror scale is applied before the move, so the quad flips about its own centre, not the
    // screen origin. The -fY turns the screen row back into y-up world space.
    D3DXMatrixScaling(&mFlip, bMirror ? -1.0f : 1.0f, 1.0f, 1.0f);
    D3DXMatrixTranslation(&mMove, fX, -fY, 0.0f);
    D3DXMatrixMultiply(&mWorld, &mFlip, &mMove);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    lpDevice->SetTexture(0, m_Sprite[m_nFrame].GetTexture());
    const HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, m_Quad, 4, 0);
    lpDevice->SetTexture(0, nullptr);
    // The world transform is put back for later draws; the additive state is left as set.
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mSaved);
    return FAILED(hr) ? 0 : 1;
}

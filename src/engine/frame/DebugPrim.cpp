/*
 * Records debug points and lines per layer in a singleton made on first use, then draws them with
 * Direct3D 7. The add calls turn a layer bit into an index and record only while g_bDebugDisp is
 * set; the frame empties every layer with ClearAll before each update. Render walks the layers
 * that m_nLayerMask enables. It draws each point as a small fan and each line with a marker at
 * both ends, saving the blend states first and restoring them afterwards.
 */
#include "engine/frame/DebugPrim.h"

#include <cmath>

CDebugPrim* CDebugPrim::s_pInstance = nullptr;

int g_bDebugDisp;

namespace {

// Screen y is drawn 16 pixels higher, under the camera's y-up world.
float WorldY(float y)
{
    // For example, y 0 becomes 16 and y 10 becomes 6.
    return 16.0f - y;
}

D3DLVERTEX MakeVertex(float x, float y, float z, DWORD dwColor)
{
    D3DLVERTEX v = {};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = dwColor;
    v.specular = 0;
    return v;
}

} // namespace

CDebugPrim* CDebugPrim::GetInstance()
{
    if (!s_pInstance) {
        // After DeleteInstance the pointer is null again, so the next call builds a fresh object.
        s_pInstance = new CDebugPrim();
    }
    return s_pInstance;
}

void CDebugPrim::DeleteInstance()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

int CDebugPrim::LayerOf(int nLayerBit)
{
    if (nLayerBit <= 0) {
        return -1;
    }
    int n = 0;
    // Counts the shifts until nothing is left, which gives the highest set bit: 384 gives 8, 1
    // gives 0, and 1024 gives 10, which is out of range and returns -1.
    while (nLayerBit >>= 1) {
        n++;
    }
    return n < DEBUGPRIM_LAYERS ? n : -1;
}

void CDebugPrim::ClearAll()
{
    for (int i = 0; i < DEBUGPRIM_LAYERS; i++) {
        m_Points[i].clear();
        m_Lines[i].clear();
    }
}

void CDebugPrim::AddPoint(int nLayerBit, const D3DVECTOR& pos, DWORD dwColor, float fSize)
{
    const int nLayer = LayerOf(nLayerBit);
    if (g_bDebugDisp && nLayer >= 0) {
        m_Points[nLayer].push_back(DEBUGPOINT{fSize, pos.x, pos.y, pos.z, dwColor});
    }
}

void CDebugPrim::AddLine(int nLayerBit, const D3DVECTOR& from, const D3DVECTOR& to, DWORD dwColor, float fSize)
{
    const int nLayer = LayerOf(nLayerBit);
    if (g_bDebugDisp && nLayer >= 0) {
        m_Lines[nLayer].push_back(DEBUGLINE{fSize, from.x, from.y, from.z, to.x, to.y, to.z, dwColor});
    }
}

void CDebugPrim::AddQuad(int nLayerBit, const D3DVECTOR* pCorners, DWORD dwColor, float fSize)
{
    if (!g_bDebugDisp || !pCorners) {
        return;
    }
    for (int i = 0; i < 4; i++) {
        // The (i + 1) % 4 closes the outline from the last corner back to the first. Each corner
        // gets a marker from both edges that meet at it.
        AddLine(nLayerBit, pCorners[i], pCorners[(i + 1) % 4], dwColor, fSize);
    }
}

bool CDebugPrim::DrawMarker(IDirect3DDevice7* lpDevice, float x, float y, float z, DWORD dwColor, float fSize)
{
    D3DLVERTEX v[6];
    v[0] = MakeVertex(x, WorldY(y), z, dwColor);
    for (int k = 0; k < 5; k++) {
        // Angles 0, 1.57, 3.14, 4.71 and 6.28 put five rim points a quarter turn apart, so the fan
        // of four triangles ends next to where it began.
        const float a = (float)k * 1.57f;
        v[k + 1] = MakeVertex(x + fSize * std::cos(a), WorldY(y + fSize * std::sin(a)), z, dwColor);
    }
    return lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 6, 0) == D3D_OK;
}

int CDebugPrim::Render(IDirect3DDevice7* lpDevice)
{
    // With the display off or no device nothing is drawn, and this counts as success.
    if (!g_bDebugDisp || !lpDevice) {
        return 1;
    }
    DWORD dwSrc = D3DBLEND_ONE, dwDest = D3DBLEND_ZERO;
    lpDevice->GetRenderState(D3DRENDERSTATE_SRCBLEND, &dwSrc);
    lpDevice->GetRenderState(D3DRENDERSTATE_DESTBLEND, &dwDest);
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    lpDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    lpDevice->SetTexture(0, nullptr);
    bool bOk = true;
    for (int nLayer = 0; nLayer < DEBUGPRIM_LAYERS && bOk; nLayer++) {
        // A mask of -1 enables every layer.
        if (!(m_nLayerMask & (1 << nLayer))) {
            continue;
        }
        for (const DEBUGPOINT& p : m_Points[nLayer]) {
            // A failed point leaves this layer's loops, and bOk also stops the outer loop.
            if (!(bOk = DrawMarker(lpDevice, p.x, p.y, p.z, p.dwColor, p.fSize))) {
                break;
            }
        }
        for (const DEBUGLINE& l : m_Lines[nLayer]) {
            if (!bOk) {
                break;
            }
            D3DLVERTEX v[2] = {MakeVertex(l.x0, WorldY(l.y0), l.z0, l.dwColor),
                               MakeVertex(l.x1, WorldY(l.y1), l.z1, l.dwColor)};
            // The && short-circuits, so end markers are drawn only after the line itself drew.
            bOk = lpDevice->DrawPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, v, 2, 0) == D3D_OK &&
                  DrawMarker(lpDevice, l.x0, l.y0, l.z0, l.dwColor, l.fSize) &&
                  DrawMarker(lpDevice, l.x1, l.y1, l.z1, l.dwColor, l.fSize);
        }
    }
    // Put the blend states back even after a failed draw, so later draws are not corrupted.
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, dwSrc);
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, dwDest);
    return bOk ? 1 : 0;
}

/*
 * Cuts cells from a sheet into textures and draws lit, textured square quads through the world
 * transform. Each cell is copied into the centre of a black plane sized by GetTextureSize, and
 * that plane is made into a texture. The lit-quad helpers build, recolour and draw the four-vertex
 * fans that the effects reuse.
 */
#include "bullet/EffectTexture.h"

#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "platform/d3d/D3DX.h"

IDirectDrawSurface7* CreateCellTexture(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSheet, int x, int y, int w,
                                       int h)
{
    int tw = 1, th = 1;
    GetTextureSize(w, h, &tw, &th);
    IDirectDrawSurface7* lpPlane = CreateDevicePlaneSurface(lpDevice, tw, th, MEM_SYSTEM);
    if (!lpPlane)
        return nullptr;
    // The plane is filled black first, so the margin around a smaller cell is black.
    FillSurfaceColor(lpPlane, 0.0f, 0.0f, 0.0f, nullptr);
    RECT rcSrc = {x, y, x + w, y + h};
    // The cell is centred: if a 100 by 60 cell got a 128 by 64 plane, it would land at (14, 2).
    RECT rcDst = {(tw - w) / 2, (th - h) / 2, (tw - w) / 2 + w, (th - h) / 2 + h};
    IDirectDrawSurface7* lpTexture = nullptr;
    if (SUCCEEDED(lpPlane->Blt(&rcDst, lpSheet, &rcSrc, DDBLT_WAIT, nullptr)))
        lpTexture = CreateTextureFromSurface(lpDevice, lpPlane, nullptr, 0);
    // The plane is released whether or not the copy worked; a failed copy yields null.
    lpPlane->Release();
    return lpTexture;
}

int LoadCellTextures(IDirect3DDevice7* lpDevice, const char* pszPath, int w, int h, int nCols, int nRows,
                     IDirectDrawSurface7** ppOut)
{
    IDirectDrawSurface7* lpSheet = LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM);
    if (!lpSheet)
        return 0;
    for (int r = 0; r < nRows; r++) {
        for (int c = 0; c < nCols; c++)
            ppOut[r * nCols + c] = CreateCellTexture(lpDevice, lpSheet, w * c, h * r, w, h);
    }
    lpSheet->Release();
    return 1;
}

void ReleaseTextures(IDirectDrawSurface7** ppTextures, int nCount)
{
    for (int i = 0; i < nCount; i++)
        SafeRelease(ppTextures[i]);
}

void MakeLitQuad(D3DLVERTEX* pOut, float fHalf, D3DCOLOR dwColor)
{
    // Builds a square centred on the origin, y up, with corners top-left, top-right, bottom-right,
    // bottom-left for a fan and tv 0 at the top.
    const float pos[4][4] = {
        {-fHalf, fHalf, 0.0f, 0.0f}, {fHalf, fHalf, 1.0f, 0.0f}, {fHalf, -fHalf, 1.0f, 1.0f}, {-fHalf, -fHalf, 0.0f, 1.0f}};
    for (int i = 0; i < 4; i++) {
        D3DLVERTEX& v = pOut[i];
        v.x = pos[i][0];
        v.y = pos[i][1];
        v.z = 0.0f;
        v.dwReserved = 0;
        v.color = dwColor;
        v.specular = 0;
        v.tu = pos[i][2];
        v.tv = pos[i][3];
    }
}

void SetQuadColor(D3DLVERTEX* pQuad, D3DCOLOR dwColor)
{
    for (int i = 0; i < 4; i++)
        pQuad[i].color = dwColor;
}

D3DCOLOR GreyOf(float fBrightness)
{
    const float b = fBrightness < 0.0f ? 0.0f : (fBrightness > 1.0f ? 1.0f : fBrightness);
    // The value is truncated, not rounded: 0.5 gives 127, so the colour is 0xFF7F7F7F.
    const DWORD c = (DWORD)(b * 255.0f);
    return 0xFF000000u | (c << 16) | (c << 8) | c;
}

int DrawLitQuad(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpTexture, const D3DLVERTEX* pQuad,
                const D3DMATRIX& mLocal, const D3DMATRIX& mSaved)
{
    // A null texture draws nothing and still reports success, leaving the transform untouched.
    if (!lpTexture)
        return 1;
    D3DXMATRIX mWorld;
    // The local matrix is applied first, then the caller's saved world.
    D3DXMatrixMultiply(&mWorld, &mLocal, &mSaved);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    lpDevice->SetTexture(0, lpTexture);
    const HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, const_cast<D3DLVERTEX*>(pQuad), 4, 0);
    return SUCCEEDED(hr) ? 1 : 0;
}

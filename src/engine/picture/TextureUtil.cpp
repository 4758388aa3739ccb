/*
 * Builds power-of-two textures from pictures, and the quads that show them.
 * CreateTextureFromSurface rounds the picture's size up and, when the device's caps demand it,
 * enlarges it to a square. It records that in g_bSquareTextureOnly, creates the texture through
 * CreateTextureSurface and copies the picture to its top-left corner. GetTextureSize and
 * MakeQuadVertices read the same flag to derive the texture coordinates of the picture part, so
 * sizes computed before the first texture on a square-only device are not square.
 */
#include "engine/picture/TextureUtil.h"

#include <algorithm>
#include <cmath>

#include "engine/picture/EnumDriver.h"
#include "engine/picture/SurfaceUtil.h"

// Set to 1 in CreateTextureFromSurface; this file never clears it.
int g_bSquareTextureOnly = 0;

int NextPowerOfTwo(int n)
{
    int p = 1;
    // Doubling stops at 1 << 30, so the shift cannot overflow an int: 100 gives 128, 128 stays
    // 128, any value at or below 1 gives 1, and anything above 2^30 gives 2^30.
    while (p < n && p < (1 << 30)) {
        p <<= 1;
    }
    return p;
}

void GetTextureSize(int nWidth, int nHeight, int* pnTexWidth, int* pnTexHeight)
{
    int w = NextPowerOfTwo(nWidth);
    int h = NextPowerOfTwo(nHeight);
    // Example: 100 x 20 gives 128 x 32, or 128 x 128 once the flag is set.
    if (g_bSquareTextureOnly) {
        w = h = std::max(w, h);
    }
    if (pnTexWidth) {
        *pnTexWidth = w;
    }
    if (pnTexHeight) {
        *pnTexHeight = h;
    }
}

bool IsHardwareDevice(IDirect3DDevice7* lpDevice)
{
    D3DDEVICEDESC7 desc = {};
    if (!lpDevice || lpDevice->GetCaps(&desc) != D3D_OK) {
        return false;
    }
    return IsSameGUID(desc.deviceGUID, IID_IDirect3DHALDevice) || IsSameGUID(desc.deviceGUID, IID_IDirect3DTnLHalDevice);
}

IDirectDrawSurface7* CreateTextureSurface(IDirect3DDevice7* lpDevice, int nTexWidth, int nTexHeight)
{
    CEnumDriver* pDriver = CEnumDriver::GetInstance();
    // The format comes from the enumerator's instance; a missing instance or a zero bit count
    // means no texture can be made.
    const DDPIXELFORMAT* pf = pDriver ? pDriver->GetAlphaTextureFormat() : nullptr;
    if (!lpDevice || !pf || pf->dwRGBBitCount == 0 || nTexWidth <= 0 || nTexHeight <= 0) {
        return nullptr;
    }
    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    ddsd.dwWidth = (DWORD)nTexWidth;
    ddsd.dwHeight = (DWORD)nTexHeight;
    ddsd.ddpfPixelFormat = *pf;
    ddsd.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // On hardware devices the texture is managed, so Direct3D keeps its own video-memory copy;
    // software devices get a plain system-memory texture.
    if (IsHardwareDevice(lpDevice)) {
        ddsd.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    } else {
        ddsd.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    }
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    IDirectDrawSurface7* lpTexture = nullptr;
    // Any failure gives null, and the DirectDraw reference is released either way.
    if (!lpDD || lpDD->CreateSurface(&ddsd, &lpTexture, nullptr) != DD_OK) {
        lpTexture = nullptr;
    }
    SafeRelease(lpDD);
    return lpTexture;
}

IDirectDrawSurface7* CreateTextureFromSurface(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSurface,
                                              const RECT* prc, int bKey)
{
    D3DDEVICEDESC7 desc = {};
    if (!lpDevice || !lpSurface || lpDevice->GetCaps(&desc) != D3D_OK) {
        return nullptr;
    }
    int w = 0, h = 0, x0 = 0, y0 = 0;
    GetPictureRect(lpSurface, prc, &x0, &y0, &w, &h);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    int tw = NextPowerOfTwo(w);
    int th = NextPowerOfTwo(h);
    // A square-only device takes the larger side for both, so 100 x 20 becomes 128 x 128 instead
    // of 128 x 32; the flag is set so that later size calculations agree.
    if (desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
        tw = th = std::max(tw, th);
        g_bSquareTextureOnly = 1;
    }
    IDirectDrawSurface7* lpTexture = CreateTextureSurface(lpDevice, tw, th);
    if (!lpTexture) {
        return nullptr;
    }
    // Only the w x h picture is copied, to (0, 0); when the copy fails the new texture is released
    // and null is returned.
    if (!CopySurfacePixels(lpTexture, 0, 0, lpSurface, x0, y0, w, h)) {
        lpTexture->Release();
        return nullptr;
    }
    if (bKey) {
        SetColorKeyGreen(lpTexture);
    }
    return lpTexture;
}

IDirectDrawSurface7* CreateTextureFromFile(IDirect3DDevice7* lpDevice, const char* pszPath, const RECT* prc)
{
    // The file is loaded into system memory only as a source; it is released once copied, and the
    // texture gets no colour key.
    IDirectDrawSurface7* lpSurface = LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM);
    if (!lpSurface) {
        return nullptr;
    }
    IDirectDrawSurface7* lpTexture = CreateTextureFromSurface(lpDevice, lpSurface, prc, 0);
    lpSurface->Release();
    return lpTexture;
}

void MakeQuadVertices(float fWidth, float fHeight, D3DLVERTEX* pVertices)
{
    int tw = 1, th = 1;
    // The sizes are truncated to int and rounded exactly as for the texture, square-only flag
    // included, so u and v cover the picture part: 100 x 20 gives u = 100/128 = 0.78125 and v =
    // 20/32 = 0.625, or v = 20/128 = 0.15625 when square-only.
    GetTextureSize((int)fWidth, (int)fHeight, &tw, &th);
    const float x = fWidth / 2.0f, y = fHeight / 2.0f;
    const float u = fWidth / (float)tw, v = fHeight / (float)th;
    // y is positive at the top while v grows downward from 0 at the top, so the picture is shown
    // upright.
    const float pos[4][4] = {{-x, y, 0.0f, 0.0f}, {x, y, u, 0.0f}, {x, -y, u, v}, {-x, -y, 0.0f, v}};
    for (int i = 0; i < 4; i++) {
        D3DLVERTEX& vtx = pVertices[i];
        vtx.x = pos[i][0];
        vtx.y = pos[i][1];
        vtx.z = 0.0f;
        vtx.dwReserved = 0;
        vtx.color = 0xFFFFFFFF;
        vtx.specular = 0;
        vtx.tu = pos[i][2];
        vtx.tv = pos[i][3];
    }
}

HRESULT ProjectPoint(D3DVECTOR* pOut, const D3DVECTOR* pPoint, const D3DMATRIX* pMatrix)
{
    const D3DMATRIX& m = *pMatrix;
    const float x = pPoint->x, y = pPoint->y, z = pPoint->z;
    // The point is a row vector, so w takes the fourth column; with the identity matrix w is 1 and
    // the point comes back unchanged. On the E_INVALIDARG return pOut is left untouched.
    const float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    if (std::fabs(w) < 0.01f) {
        return E_INVALIDARG;
    }
    pOut->x = (x * m._11 + y * m._21 + z * m._31 + m._41) / w;
    pOut->y = (x * m._12 + y * m._22 + z * m._32 + m._42) / w;
    pOut->z = (x * m._13 + y * m._23 + z * m._33 + m._43) / w;
    return S_OK;
}

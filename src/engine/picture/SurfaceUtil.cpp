/*
 * Gathers the DirectDraw surface helpers that the picture code shares: creating off-screen
 * surfaces, with a fallback from video to system memory; size, mask and caps queries; colour keys;
 * pixel loops run under a lock; and clipping of blit rectangles. The pixel loops lock with
 * LockSurfaceRetrying and read and write 2 or 4 bytes per pixel through ReadRowPixel and
 * WriteRowPixel. Once locked, they unlock on every path. CopySurfacePixels converts between
 * formats with CPixelPacker.
 */
#include "engine/picture/SurfaceUtil.h"

#include <algorithm>
#include <cstring>

#include "engine/base/DebugOut.h"
#include "engine/base/Log.h"

namespace {

DDSURFACEDESC2 PlaneDesc(int nWidth, int nHeight, DWORD dwMemCaps)
{
    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    // Only the caps, width and height are given, so the surface takes the display's pixel format.
    ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    ddsd.dwWidth = (DWORD)nWidth;
    ddsd.dwHeight = (DWORD)nHeight;
    ddsd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | dwMemCaps;
    return ddsd;
}

bool GetDesc(IDirectDrawSurface7* lpSurface, DDSURFACEDESC2* pDesc)
{
    // DirectDraw needs dwSize set before GetSurfaceDesc; the zeroing also leaves the description
    // empty when the call fails.
    std::memset(pDesc, 0, sizeof(*pDesc));
    pDesc->dwSize = sizeof(*pDesc);
    return lpSurface && lpSurface->GetSurfaceDesc(pDesc) == DD_OK;
}

} // namespace

// ---- Creation and loading -------------------------------------------------------------------------
IDirectDraw7* GetDeviceDirectDraw(IDirect3DDevice7* lpDevice)
{
    if (!lpDevice) {
        return nullptr;
    }
    IDirectDrawSurface7* lpTarget = nullptr;
    if (lpDevice->GetRenderTarget(&lpTarget) != D3D_OK || !lpTarget) {
        return nullptr;
    }
    LPVOID lpDD = nullptr;
    // GetDDInterface hands back the DirectDraw object with a reference that the caller must
    // release; the render target's own reference is dropped at once.
    lpTarget->GetDDInterface(&lpDD);
    lpTarget->Release();
    return static_cast<IDirectDraw7*>(lpDD);
}

IDirectDrawSurface7* CreatePlaneSurface(IDirectDraw7* lpDD, int nWidth, int nHeight, int nMemFlag)
{
    if (!lpDD || nWidth <= 0 || nHeight <= 0) {
        return nullptr;
    }
    IDirectDrawSurface7* lpSurface = nullptr;
    // A non-zero nMemFlag asks for system memory only; 0 tries video memory first.
    DDSURFACEDESC2 ddsd = PlaneDesc(nWidth, nHeight, nMemFlag ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
    if (lpDD->CreateSurface(&ddsd, &lpSurface, nullptr) == DD_OK) {
        return lpSurface;
    }
    // Only a failed video-memory request is retried, in system memory, after the free video memory
    // is logged.
    if (!nMemFlag) {
        DDSCAPS2 caps = {DDSCAPS_VIDEOMEMORY, 0, 0, 0};
        DWORD dwTotal = 0, dwFree = 0;
        lpDD->GetAvailableVidMem(&caps, &dwTotal, &dwFree);
        CDebugInfo::Trace(0, "ビデオメモリのプレーンサーフェスの作成に失敗しました : VRAM空き = %2.3f MB\n",
                          (double)dwFree * 9.536743e-7);
        CDebugInfo::Trace(0, "システムメモリに作成します : width = %ld height = %ld\n", (long)nWidth, (long)nHeight);
        ddsd = PlaneDesc(nWidth, nHeight, DDSCAPS_SYSTEMMEMORY);
        if (lpDD->CreateSurface(&ddsd, &lpSurface, nullptr) == DD_OK) {
            return lpSurface;
        }
    }
    DebugPrintf("error : CreatePlaneSurface()::CreateSurface() : width = %ld height = %ld\n", (long)nWidth,
                (long)nHeight);
    return nullptr;
}

IDirectDrawSurface7* CreateDevicePlaneSurface(IDirect3DDevice7* lpDevice, int nWidth, int nHeight, int nMemFlag)
{
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    IDirectDrawSurface7* lpSurface = CreatePlaneSurface(lpDD, nWidth, nHeight, nMemFlag);
    // The DirectDraw reference taken by GetDeviceDirectDraw is dropped whether or not a surface
    // was made.
    SafeRelease(lpDD);
    return lpSurface;
}

// ---- Queries and keys -----------------------------------------------------------------------------
void GetSurfaceSize(IDirectDrawSurface7* lpSurface, int* pnWidth, int* pnHeight)
{
    DDSURFACEDESC2 ddsd;
    // On failure the outputs are not written, so they keep whatever values the caller set
    // beforehand.
    if (!GetDesc(lpSurface, &ddsd)) {
        return;
    }
    if (pnWidth) {
        *pnWidth = (int)ddsd.dwWidth;
    }
    if (pnHeight) {
        *pnHeight = (int)ddsd.dwHeight;
    }
}

void GetRGBMasks(IDirectDrawSurface7* lpSurface, DWORD* pdwRed, DWORD* pdwGreen, DWORD* pdwBlue)
{
    DDPIXELFORMAT pf = {};
    pf.dwSize = sizeof(pf);
    // As in GetSurfaceSize, a failed query writes nothing.
    if (!lpSurface || lpSurface->GetPixelFormat(&pf) != DD_OK) {
        return;
    }
    if (pdwRed) {
        *pdwRed = pf.dwRBitMask;
    }
    if (pdwGreen) {
        *pdwGreen = pf.dwGBitMask;
    }
    if (pdwBlue) {
        *pdwBlue = pf.dwBBitMask;
    }
}

HRESULT SetSourceColorKey(IDirectDrawSurface7* lpSurface, DWORD dwColor)
{
    if (!lpSurface) {
        return DDERR_INVALIDPARAMS;
    }
    // Equal low and high values key out exactly one colour on source-keyed blits.
    DDCOLORKEY ck = {dwColor, dwColor};
    return lpSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
}

HRESULT SetColorKeyGreen(IDirectDrawSurface7* lpSurface)
{
    DWORD dwGreen = 0;
    GetRGBMasks(lpSurface, nullptr, &dwGreen, nullptr);
    return SetSourceColorKey(lpSurface, dwGreen);
}

DWORD GetFlashColorKey(IDirectDrawSurface7* lpSurface)
{
    DWORD dwRed = 0, dwGreen = 0;
    GetRGBMasks(lpSurface, &dwRed, &dwGreen, nullptr);
    // This is the green mask joined with the red mask moved one bit down: red 0xFF0000 and green
    // 0xFF00 give 0x7FFF00.
    return dwGreen | (dwRed >> 1);
}

int IsSurfaceInSystemMemory(IDirectDrawSurface7* lpSurface)
{
    DDSCAPS2 caps = {};
    // Also returns 0 when the surface is null or GetCaps fails.
    return lpSurface && lpSurface->GetCaps(&caps) == DD_OK && (caps.dwCaps & DDSCAPS_SYSTEMMEMORY) ? 1 : 0;
}

int IsSurfaceInVideoMemory(IDirectDrawSurface7* lpSurface)
{
    DDSCAPS2 caps = {};
    return lpSurface && lpSurface->GetCaps(&caps) == DD_OK && (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
}

// ---- Pixel work -----------------------------------------------------------------------------------
int FillSurfaceColor(IDirectDrawSurface7* lpSurface, float fRed, float fGreen, float fBlue, const RECT* prc)
{
    if (!lpSurface) {
        return 0;
    }
    DWORD dwMasks[3] = {0, 0, 0};
    GetRGBMasks(lpSurface, &dwMasks[0], &dwMasks[1], &dwMasks[2]);
    const float fChannels[3] = {fRed, fGreen, fBlue};
    DWORD dwColor = 0;
    for (int i = 0; i < 3; i++) {
        const int nShift = MaskShift(dwMasks[i]);
        const DWORD dwMax = dwMasks[i] >> nShift;
        // Each value is clamped to 0..1 and scaled to the channel's largest value, truncating:
        // green 0.5 with the 565 mask 0x07E0 gives 63 * 0.5 = 31, placed as 0x03E0.
        const float f = fChannels[i] < 0.0f ? 0.0f : (fChannels[i] > 1.0f ? 1.0f : fChannels[i]);
        dwColor |= ((DWORD)((float)dwMax * f) << nShift) & dwMasks[i];
    }
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = dwColor;
    RECT rc = prc ? *prc : RECT{};
    // A null prc fills the whole surface.
    return lpSurface->Blt(prc ? &rc : nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK ? 1 : 0;
}

void ScaleSurfaceBrightness(IDirectDrawSurface7* lpSurface, float fFactor)
{
    // Factors within 0.01 of 1 return at once, without locking.
    if (!lpSurface || (fFactor > 0.99f && fFactor < 1.01f)) {
        return;
    }
    DDSURFACEDESC2 ddsd;
    if (!LockSurfaceRetrying(lpSurface, &ddsd)) {
        return;
    }
    const DDPIXELFORMAT& pf = ddsd.ddpfPixelFormat;
    const DWORD dwMasks[3] = {pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask};
    const int nShifts[3] = {MaskShift(dwMasks[0]), MaskShift(dwMasks[1]), MaskShift(dwMasks[2])};
    const int nBytes = pf.dwRGBBitCount == 16 ? 2 : 4;
    for (DWORD y = 0; y < ddsd.dwHeight; y++) {
        uint8_t* pRow = (uint8_t*)ddsd.lpSurface + (size_t)y * ddsd.lPitch;
        for (DWORD x = 0; x < ddsd.dwWidth; x++) {
            const DWORD dwPixel = ReadRowPixel(pRow, (int)x, nBytes);
            // Bits outside the three colour masks, such as alpha, are kept unchanged.
            DWORD dwOut = dwPixel & ~(dwMasks[0] | dwMasks[1] | dwMasks[2]);
            for (int i = 0; i < 3; i++) {
                const DWORD dwMask = dwMasks[i];
                const int nShift = nShifts[i];
                const DWORD dwMax = dwMask >> nShift;
                // Limited to the channel before it is cut to eight bits: a brightening factor must
                // neither carry into the next channel nor wrap a bright channel round to a dark one.
                const float f = (float)((dwPixel & dwMask) >> nShift) * fFactor;
                // A 565 red of 20 scaled by 2.0 gives 40, which is held at the channel maximum of
                // 31; negative results become 0.
                const DWORD c = f <= 0.0f ? 0 : (f >= (float)dwMax ? dwMax : (DWORD)f & 0xFF);
                dwOut |= c << nShift;
            }
            WriteRowPixel(pRow, (int)x, nBytes, dwOut);
        }
    }
    lpSurface->Unlock(nullptr);
}

int CopySurfacePixels(IDirectDrawSurface7* lpDest, int x, int y, IDirectDrawSurface7* lpSrc, int sx, int sy, int w,
                      int h)
{
    if (!lpDest || !lpSrc || lpDest == lpSrc) {
        return 0;
    }
    DDSURFACEDESC2 src, dst;
    if (!LockSurfaceRetrying(lpSrc, &src)) {
        return 0;
    }
    if (!LockSurfaceRetrying(lpDest, &dst)) {
        lpSrc->Unlock(nullptr);
        return 0;
    }
    RECT rcS = {sx, sy, sx + w, sy + h};
    RECT rcD = {x, y, x + w, y + h};
    // The rectangles are clipped against the destination only. The copy width and height are then
    // also held to what remains of the source from its clipped top-left.
    ClipBltRects(&rcS, &rcD, (int)dst.dwWidth, (int)dst.dwHeight);
    const int nW = std::min<int>(rcD.right - rcD.left, (int)src.dwWidth - rcS.left);
    const int nH = std::min<int>(rcD.bottom - rcD.top, (int)src.dwHeight - rcS.top);
    const DDPIXELFORMAT& pfS = src.ddpfPixelFormat;
    const DDPIXELFORMAT& pfD = dst.ddpfPixelFormat;
    const int nSB = pfS.dwRGBBitCount == 16 ? 2 : 4;
    const int nDB = pfD.dwRGBBitCount == 16 ? 2 : 4;
    // Identical depth and masks allow a straight row copy; any other pair goes pixel by pixel
    // through 0x00RRGGBB.
    const bool bSame = pfS.dwRGBBitCount == pfD.dwRGBBitCount && pfS.dwRBitMask == pfD.dwRBitMask &&
                       pfS.dwGBitMask == pfD.dwGBitMask && pfS.dwBBitMask == pfD.dwBBitMask &&
                       pfS.dwRGBAlphaBitMask == pfD.dwRGBAlphaBitMask;
    const CPixelPacker unpackS(pfS), packD(pfD);
    for (int r = 0; r < nH && rcS.top >= 0 && rcS.left >= 0; r++) {
        const uint8_t* pS = (const uint8_t*)src.lpSurface + (size_t)(rcS.top + r) * src.lPitch;
        uint8_t* pD = (uint8_t*)dst.lpSurface + (size_t)(rcD.top + r) * dst.lPitch;
        if (bSame) {
            std::memcpy(pD + (size_t)rcD.left * nDB, pS + (size_t)rcS.left * nSB, (size_t)std::max(nW, 0) * nDB);
            continue;
        }
        for (int c = 0; c < nW; c++) {
            const uint32_t dwRgb = unpackS.Unpack(ReadRowPixel(pS, rcS.left + c, nSB));
            WriteRowPixel(pD, rcD.left + c, nDB, packD.Pack(dwRgb));
        }
    }
    lpDest->Unlock(nullptr);
    lpSrc->Unlock(nullptr);
    // Returns 1 whenever both locks succeed, even if clipping left nothing to copy.
    return 1;
}

bool LockSurfaceRetrying(IDirectDrawSurface7* lpSurface, DDSURFACEDESC2* pDesc)
{
    std::memset(pDesc, 0, sizeof(*pDesc));
    pDesc->dwSize = sizeof(*pDesc);
    HRESULT hr;
    // Waits for as long as the surface reports that it is still being drawn; any other result ends
    // the loop, and only DD_OK counts as locked.
    while ((hr = lpSurface->Lock(nullptr, pDesc, 0, nullptr)) == DDERR_WASSTILLDRAWING) {
    }
    return hr == DD_OK;
}


void GetPictureRect(IDirectDrawSurface7* lpSurface, const RECT* prc, int* pnX, int* pnY, int* pnWidth, int* pnHeight)
{
    *pnX = *pnY = *pnWidth = *pnHeight = 0;
    // A given rectangle is used as it stands, so an inverted one yields a negative width or
    // height. Without one, the whole surface is taken from 0,0, and a failed size query leaves 0
    // by 0.
    if (prc) {
        *pnX = prc->left;
        *pnY = prc->top;
        *pnWidth = prc->right - prc->left;
        *pnHeight = prc->bottom - prc->top;
    } else {
        GetSurfaceSize(lpSurface, pnWidth, pnHeight);
    }
}

// ---- Rectangles -----------------------------------------------------------------------------------
void GetClippedBltRects(int x, int y, int nWidth, int nHeight, RECT* prcSrc, RECT* prcDest)
{
    RECT rcSrc = {0, 0, nWidth, nHeight};
    RECT rcDest = {x, y, x + nWidth, y + nHeight};
    // The picture starts at the source's origin and is clipped to the screen; both sizes are then
    // checked to still match.
    ClipBltRects(&rcSrc, &rcDest, SCREEN_WIDTH, SCREEN_HEIGHT);
    if ((rcSrc.right - rcSrc.left) != (rcDest.right - rcDest.left)) {
        RaiseRuntimeAssert("(rcSrc.right - rcSrc.left) == (rcDest.right - rcDest.left)", __FILE__, __LINE__);
    }
    if ((rcSrc.bottom - rcSrc.top) != (rcDest.bottom - rcDest.top)) {
        RaiseRuntimeAssert("(rcSrc.bottom - rcSrc.top) == (rcDest.bottom - rcDest.top)", __FILE__, __LINE__);
    }
    if (prcSrc) {
        *prcSrc = rcSrc;
    }
    if (prcDest) {
        *prcDest = rcDest;
    }
}

void ClipBltRects(RECT* prcSrc, RECT* prcDest, int nWidth, int nHeight)
{
    // Moving an edge of one rectangle moves the matching edge of the other by the same amount, so
    // their sizes stay equal: a destination left of -10 becomes 0, and the source left grows by
    // 10.
    if (prcSrc->left < 0) {
        prcDest->left -= prcSrc->left;
        prcSrc->left = 0;
    }
    if (prcDest->left < 0) {
        prcSrc->left -= prcDest->left;
        prcDest->left = 0;
    }
    // Right and bottom are checked on the destination alone, against nWidth and nHeight.
    if (prcDest->right > nWidth) {
        prcSrc->right -= prcDest->right - nWidth;
        prcDest->right = nWidth;
    }
    if (prcDest->top < 0) {
        prcSrc->top -= prcDest->top;
        prcDest->top = 0;
    }
    if (prcDest->bottom > nHeight) {
        prcSrc->bottom -= prcDest->bottom - nHeight;
        prcDest->bottom = nHeight;
    }
}

void NormalizeRect(RECT* prcOut, const RECT* prcIn)
{
    // A null input gives a 1 by 1 rectangle at the origin; otherwise, swapped corners are put in
    // order.
    if (!prcIn) {
        *prcOut = RECT{0, 0, 1, 1};
        return;
    }
    prcOut->left = std::min(prcIn->left, prcIn->right);
    prcOut->right = std::max(prcIn->left, prcIn->right);
    prcOut->top = std::min(prcIn->top, prcIn->bottom);
    prcOut->bottom = std::max(prcIn->top, prcIn->bottom);
}

int BltSlanted(IDirectDrawSurface7* lpDest, int x, int y, IDirectDrawSurface7* lpSrc, int nWidth, int nHeight)
{
    // Zero sizes succeed without touching either surface.
    if (nWidth == 0 || nHeight == 0) {
        return 1;
    }
    if (!lpDest || !lpSrc) {
        return 0;
    }
    for (int i = 0; i < nHeight; i++) {
        // Row i copies source columns nHeight-1-i up to nWidth-i to the same columns offset by x,
        // so each row starts one column left of the row above. With nWidth 10 and nHeight 3, the
        // rows take 2..10, 1..9 and 0..8.
        const int nLeft = nHeight - 1 - i;
        RECT rcSrc = {nLeft, i, nWidth - i, i + 1};
        RECT rcDest = {x + nLeft, y + i, x + nLeft + (rcSrc.right - rcSrc.left), y + i + 1};
        if (rcSrc.right <= rcSrc.left) {
            continue;  // nothing of this row lies inside the picture
        }
        // The source colour key applies. The first failed row ends the copy with 0, leaving the
        // earlier rows drawn.
        if (lpDest->Blt(&rcDest, lpSrc, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr) != DD_OK) {
            return 0;
        }
    }
    return 1;
}

int BltOk(IDirectDrawSurface7* lpSurface, RECT* prcDest, IDirectDrawSurface7* lpSrc, RECT* prcSrc, DWORD dwFlags,
          DDBLTFX* lpFx)
{
    // Returns 1 only for a non-null surface whose Blt returns DD_OK.
    return lpSurface && lpSurface->Blt(prcDest, lpSrc, prcSrc, dwFlags, lpFx) == DD_OK ? 1 : 0;
}

void PrepareKeyedDraws(IDirectDrawSurface7* lpScratch, IDirectDrawSurface7* lpPicture, const RECT* prcSrc)
{
    int w = 0, h = 0, nScratchW = 0, nScratchH = 0;
    GetSurfaceSize(lpPicture, &w, &h);
    GetSurfaceSize(lpScratch, &nScratchW, &nScratchH);
    // The picture, or the given part of it, is placed at the scratch surface's top-left and
    // clipped to its size.
    RECT rcSrc = prcSrc ? *prcSrc : RECT{0, 0, w, h};
    RECT rcDest = {0, 0, rcSrc.right - rcSrc.left, rcSrc.bottom - rcSrc.top};
    ClipBltRects(&rcSrc, &rcDest, nScratchW, nScratchH);
    const bool bAny = rcDest.right > rcDest.left && rcDest.bottom > rcDest.top;
    // The keyed blit is issued twice, and not at all when a surface is null or clipping left
    // nothing.
    for (int i = 0; i < 2 && lpScratch && lpPicture && bAny; i++) {
        lpScratch->Blt(&rcDest, lpPicture, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    }
}

/*
 * Decodes Windows bitmap files from the pack-aware file layer and copies their pixels into
 * DirectDraw surfaces. CBmpLoader::Load decodes a whole file into a BMPIMAGE.
 * CreateSurfaceFromBitmap makes a surface of that size, takes its device context and passes it to
 * the GDI-named BitBlt. BitBlt finds the surface memory behind the handle and converts the pixels
 * with WriteToPlane. LoadBitmapSurface and LoadBitmapRectSurface wrap this for callers holding a
 * Direct3D device, releasing the loader and any temporary surface before they return.
 */
#include "engine/picture/BmpLoader.h"

#include <algorithm>
#include <cstring>

#include "engine/base/DebugOut.h"
#include "engine/base/Log.h"
#include "engine/picture/SurfaceUtil.h"
#include "pack/teskFile.h"

namespace {

// Writes part of a picture into a pixel plane of the format, clipped to both.
void WriteToPlane(const BMPIMAGE& img, uint8_t* pBits, long lPitch, int nPlaneW, int nPlaneH, const DDPIXELFORMAT& pf,
                  int x, int y, int w, int h, int sx, int sy)
{
    // A negative source corner is moved onto the picture first, then a negative destination corner
    // onto the plane; each shift moves the other corner and shrinks the size by the same amount,
    // so x -3 with w 10 becomes x 0, sx 3, w 7.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    // The size is then cut to what remains of both the plane and the picture from the adjusted
    // corners.
    w = std::min({w, nPlaneW - x, img.nWidth - sx});
    h = std::min({h, nPlaneH - y, img.nHeight - sy});
    if (w <= 0 || h <= 0) {
        return;
    }
    // Bytes per pixel come from the format's bit count; only 2- and 4-byte pixels are stored, and
    // other depths write nothing.
    const int nBytes = (int)(pf.dwRGBBitCount / 8);
    const CPixelPacker packer(pf);
    for (int r = 0; r < h; r++) {
        // Source rows hold one 32-bit value per pixel with no padding, while destination rows step
        // by lPitch bytes.
        const uint32_t* pSrc = img.pixels.data() + (size_t)(sy + r) * img.nWidth + sx;
        uint8_t* pDst = pBits + (size_t)(y + r) * lPitch + (size_t)x * nBytes;
        for (int c = 0; c < w; c++) {
            const DWORD v = packer.Pack(pSrc[c]);
            // memcpy stores each packed value without assuming the destination is aligned for a
            // 16- or 32-bit write.
            if (nBytes == 2) {
                const uint16_t w16 = (uint16_t)v;
                std::memcpy(pDst + c * 2, &w16, 2);
            } else if (nBytes == 4) {
                std::memcpy(pDst + c * 4, &v, 4);
            }
        }
    }
}

} // namespace

// ---- CBmpLoader -----------------------------------------------------------------------------------
int CBmpLoader::Load(const char* pszPath)
{
    // Any earlier picture is dropped first, so a failed Load leaves the loader empty with IsLoaded
    // false.
    Release();
    CFile* pFile = nullptr;
    if (!pszPath || FileOpen(&pFile, pszPath) != FILE_OK || !pFile) {
        ReportDataError(pszPath, "the picture is missing or cannot be read");
        return 0;
    }
    const int nResult = DecodeBitmap(pFile->GetMemory(), pFile->GetSize(), &m_Image);
    FileClose(pFile);
    if (nResult != BMP_OK) {
        ReportDataError(pszPath, "the picture is refused: %s", GetBitmapErrorText(nResult));
        // Reset so that a refused file leaves the same empty state as Release.
        m_Image = BMPIMAGE();
        return 0;
    }
    m_bLoaded = true;
    return 1;
}

void CBmpLoader::Release()
{
    m_Image = BMPIMAGE();
    m_bLoaded = false;
}

void CBmpLoader::GetSize(int* pnWidth, int* pnHeight) const
{
    if (pnWidth) {
        *pnWidth = m_Image.nWidth;
    }
    if (pnHeight) {
        *pnHeight = m_Image.nHeight;
    }
}

void ReadBitmapFileSize(const char* pszPath, int* pnWidth, int* pnHeight)
{
    // Both sizes start at -1 and go back to -1 on a header error, so a file that opens but is
    // refused reports the same as a missing one.
    int w = -1, h = -1;
    CFile* pFile = nullptr;
    if (pszPath && FileOpen(&pFile, pszPath) == FILE_OK && pFile) {
        if (ReadBitmapHeaderSize(pFile->GetMemory(), pFile->GetSize(), &w, &h) != BMP_OK) {
            w = h = -1;
        }
        FileClose(pFile);
    }
    if (pnWidth) {
        *pnWidth = w;
    }
    if (pnHeight) {
        *pnHeight = h;
    }
}

int DeleteObject(CBmpLoader* pLoader)
{
    // Deletes the loader, null included, and always returns 1.
    delete pLoader;
    return 1;
}

BOOL BitBlt(HDC hdcDest, int x, int y, int w, int h, CBmpLoader* pLoader, int sx, int sy, DWORD dwRop)
{
    DDSURFACEDC* pDC = DDGetSurfaceDC(hdcDest);
    // Only a handle that DDGetSurfaceDC maps back to a surface is accepted, and any raster
    // operation other than SRCCOPY is refused before anything is written.
    if (!pLoader || !pLoader->IsLoaded() || !pDC || dwRop != SRCCOPY) {
        return 0;
    }
    WriteToPlane(pLoader->GetImage(), (uint8_t*)pDC->lpBits, pDC->lPitch, (int)pDC->dwWidth, (int)pDC->dwHeight,
                 pDC->ddpf, x, y, w, h, sx, sy);
    return 1;
}

// ---- Surfaces from bitmap files (declared with the surface functions) ----------------------------
CBmpLoader* LoadBitmapFile(const char* pszPath, int nLine, const char* pszFile)
{
    // Each attempt is logged with the caller's line and file; a failure is logged again and also
    // goes to the debug output.
    WriteOpenLog("%s 読み込み : %d %s\n", pszPath ? pszPath : "", nLine, pszFile ? pszFile : "");
    CBmpLoader* pLoader = new CBmpLoader();
    if (!pLoader->Load(pszPath)) {
        delete pLoader;
        WriteOpenLog("%s オープンに失敗しました。\n", pszPath ? pszPath : "");
        DebugPrintf("%s のオープンに失敗しました。\n", pszPath ? pszPath : "");
        return nullptr;
    }
    return pLoader;
}

IDirectDrawSurface7* CreateSurfaceFromBitmap(IDirectDraw7* lpDD, const char* pszPath, int nMemFlag)
{
    CBmpLoader* pLoader = LoadBitmapFile(pszPath);
    if (!pLoader) {
        return nullptr;
    }
    int w = 0, h = 0;
    pLoader->GetSize(&w, &h);
    IDirectDrawSurface7* lpSurface = CreatePlaneSurface(lpDD, w, h, nMemFlag);
    if (lpSurface) {
        HDC hdc = nullptr;
        // Pixels go in through the surface's device context; when no context can be had, the blank
        // surface is released and null returned.
        if (lpSurface->GetDC(&hdc) == DD_OK) {
            BitBlt(hdc, 0, 0, w, h, pLoader, 0, 0, SRCCOPY);
            lpSurface->ReleaseDC(hdc);
        } else {
            SafeRelease(lpSurface);
        }
    }
    // The loader is deleted on both paths; only the surface leaves this function.
    DeleteObject(pLoader);
    return lpSurface;
}

IDirectDrawSurface7* LoadBitmapSurface(IDirect3DDevice7* lpDevice, const char* pszPath, int nMemFlag)
{
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    IDirectDrawSurface7* lpSurface = CreateSurfaceFromBitmap(lpDD, pszPath, nMemFlag);
    SafeRelease(lpDD);
    return lpSurface;
}

IDirectDrawSurface7* LoadBitmapRectSurface(IDirect3DDevice7* lpDevice, const char* pszPath, const RECT* prc,
                                           int nMemFlag)
{
    IDirectDrawSurface7* lpWhole = LoadBitmapSurface(lpDevice, pszPath, nMemFlag);
    if (!lpWhole) {
        return nullptr;
    }
    int w = 0, h = 0;
    GetSurfaceSize(lpWhole, &w, &h);
    // With no prc the whole picture is copied. A given prc is not cut to the picture, so Blt
    // decides, and a failed Blt releases the part.
    RECT rc = prc ? *prc : RECT{0, 0, w, h};
    IDirectDrawSurface7* lpPart = CreateDevicePlaneSurface(lpDevice, rc.right - rc.left, rc.bottom - rc.top, nMemFlag);
    if (lpPart && lpPart->Blt(nullptr, lpWhole, &rc, DDBLT_WAIT, nullptr) != DD_OK) {
        SafeRelease(lpPart);
    }
    SafeRelease(lpWhole);
    return lpPart;
}

int GetBitmapFileSize(const char* pszPath, int* pnWidth, int* pnHeight)
{
    // Always 1: the -1 sizes from ReadBitmapFileSize are the only sign of failure.
    ReadBitmapFileSize(pszPath, pnWidth, pnHeight);
    return 1;
}

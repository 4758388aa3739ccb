/*
 * Makes and holds DirectDraw surfaces copied from bitmaps, index regions or other surfaces.
 * CreateSurfaceCopy makes a plain surface of the source rectangle's size and blits into it.
 * CDSurface owns one such surface and its size. CDSurfaceEx adds a mirrored copy and blended flash
 * copies of both, made in that order from the original. CDSurfaceCache keeps one loaded surface
 * per path in a static, mutex-guarded map and hands out duplicates of it.
 */
#include "engine/picture/DSurface.h"

#include "engine/base/Log.h"
#include "engine/picture/TextSprite.h"
#include "rvm/rvm_stl.h"

// Shared by every cache user; each entry holds one surface reference until it is replaced or
// ClearAll runs.
rvm::map<rvm::string, IDirectDrawSurface7*> CDSurfaceCache::s_Map;
std::mutex CDSurfaceCache::s_Mutex;

IDirectDrawSurface7* CreateSurfaceCopy(IDirectDraw7* lpDD, IDirectDrawSurface7* lpSrc, const RECT* prc, int nMemFlag)
{
    if (!lpDD || !lpSrc) {
        return nullptr;
    }
    int x0 = 0, y0 = 0, w = 0, h = 0;
    GetPictureRect(lpSrc, prc, &x0, &y0, &w, &h);
    IDirectDrawSurface7* lpCopy = CreatePlaneSurface(lpDD, w, h, nMemFlag);
    // Only a video-memory request falls back to system memory; other requests are not retried.
    if (!lpCopy && nMemFlag == MEM_VIDEO) {
        lpCopy = CreatePlaneSurface(lpDD, w, h, MEM_SYSTEM);
    }
    if (!lpCopy) {
        return nullptr;
    }
    // With no prc the copy reads from 0,0 at the size found above.
    RECT rc = prc ? *prc : RECT{0, 0, w, h};
    // A failed blit releases the new surface, so null is the result in every failing case.
    if (lpCopy->Blt(nullptr, lpSrc, &rc, DDBLT_WAIT, nullptr) != DD_OK) {
        SafeRelease(lpCopy);
    }
    return lpCopy;
}

IDirectDrawSurface7* CreateSurfaceCopyByDevice(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSrc,
                                               const RECT* prc, int nMemFlag)
{
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    IDirectDrawSurface7* lpCopy = CreateSurfaceCopy(lpDD, lpSrc, prc, nMemFlag);
    SafeRelease(lpDD);
    return lpCopy;
}

// ---- CDSurface ------------------------------------------------------------------------------------
int CDSurface::Create(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSrc, const RECT* prc, int nMemFlag)
{
    // Qualified, so only this class's surface is released here, whatever a derived class adds.
    CDSurface::Release();
    return Attach(CreateSurfaceCopyByDevice(lpDevice, lpSrc, prc, nMemFlag));
}

void CDSurface::Release()
{
    SafeRelease(m_lpSurface);
    m_nWidth = 0;
    m_nHeight = 0;
}

int CDSurface::Attach(IDirectDrawSurface7* lpSurface)
{
    // Takes over the caller's reference after releasing the previous surface; a null surface
    // leaves the object empty and returns 0.
    Release();
    if (!lpSurface) {
        return 0;
    }
    m_lpSurface = lpSurface;
    GetSurfaceSize(lpSurface, &m_nWidth, &m_nHeight);
    return 1;
}

int CDSurface::LoadFromIndex(IDirect3DDevice7* lpDevice, const IMGKEY& key, const RECT* prc, int nMemFlag)
{
    Release();
    // The region is fetched into system memory as a temporary, copied by Create into the requested
    // memory kind, and the temporary is then released.
    IDirectDrawSurface7* lpTemp = LoadIndexSurface(lpDevice, key, MEM_SYSTEM);
    if (!lpTemp) {
        return 0;
    }
    const int nResult = Create(lpDevice, lpTemp, prc, nMemFlag);
    lpTemp->Release();
    return nResult;
}

int CDSurface::LoadFromFile(IDirect3DDevice7* lpDevice, const char* pszPath, const RECT* prc, int nMemFlag)
{
    Release();
    IDirectDrawSurface7* lpTemp = LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM);
    if (!lpTemp) {
        return 0;
    }
    const int nResult = Create(lpDevice, lpTemp, prc, nMemFlag);
    lpTemp->Release();
    return nResult;
}

void CDSurface::SetColorKeyGreen()
{
    if (m_lpSurface) {
        ::SetColorKeyGreen(m_lpSurface);
    }
}

void CDSurface::GetSize(int* pnWidth, int* pnHeight) const
{
    if (pnWidth) {
        *pnWidth = m_nWidth;
    }
    if (pnHeight) {
        *pnHeight = m_nHeight;
    }
}

int CDSurface::FillColor(float fRed, float fGreen, float fBlue)
{
    return m_lpSurface ? FillSurfaceColor(m_lpSurface, fRed, fGreen, fBlue, nullptr) : 0;
}

int CDSurface::WriteTextLines(const char* const* ppLines, int nLines, int nHeight)
{
    // A missing surface fails here, before any text is drawn.
    if (!FillColor(0.0f, 1.0f, 0.0f)) {
        return 0;
    }
    for (int i = 0; i < nLines; i++) {
        // Lines start at x 2 and step down by the text height plus 4, so nHeight 12 puts them at y
        // 4, 20 and 36.
        DrawSurfaceText(m_lpSurface, 2, 4 + i * (nHeight + 4), ppLines[i], nHeight, 1);
    }
    SetColorKeyGreen();
    return 1;
}

int CDSurface::Blt(RECT* prcDest, IDirectDrawSurface7* lpSrc, RECT* prcSrc, DWORD dwFlags, DDBLTFX* lpFx)
{
    return m_lpSurface && m_lpSurface->Blt(prcDest, lpSrc, prcSrc, dwFlags, lpFx) == DD_OK ? 1 : 0;
}

int CDSurface::BltTo(IDirectDrawSurface7* lpDest, RECT* prcDest, RECT* prcSrc, DWORD dwFlags, DDBLTFX* lpFx)
{
    return m_lpSurface && lpDest && lpDest->Blt(prcDest, m_lpSurface, prcSrc, dwFlags, lpFx) == DD_OK ? 1 : 0;
}

// ---- CDSurfaceEx ----------------------------------------------------------------------------------
int CDSurfaceEx::Create(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSrc, const RECT* prc, int nMemFlag)
{
    // Drops the mirror and flash surfaces of an earlier Create before the base copy is rebuilt.
    CDSurfaceEx::Release();
    if (!lpSrc || !CDSurface::Create(lpDevice, lpSrc, prc, nMemFlag)) {
        return 0;
    }
    CDSurface::SetColorKeyGreen();
    // The mirror starts as a plain copy of the new surface and is then overwritten by a left-right
    // mirrored blit of it.
    m_lpMirror = CreateSurfaceCopyByDevice(lpDevice, m_lpSurface, nullptr, nMemFlag);
    bool bOk = m_lpMirror != nullptr;
    if (bOk) {
        DDBLTFX fx = {};
        fx.dwSize = sizeof(fx);
        fx.dwDDFX = DDBLTFX_MIRRORLEFTRIGHT;
        // A failed mirror would leave an unmirrored copy posing as the mirrored one.
        bOk = m_lpMirror->Blt(nullptr, m_lpSurface, nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx) == DD_OK;
    }
    if (bOk) {
        ::SetColorKeyGreen(m_lpMirror);
        // The flash copies are made only once both originals are final, the second from the
        // mirror.
        m_lpFlash = CreateBlendedCopy(lpDevice, m_lpSurface);
        m_lpFlashMirror = CreateBlendedCopy(lpDevice, m_lpMirror);
        bOk = m_lpFlash && m_lpFlashMirror;
    }
    // Any failure releases every surface made so far, the base one included, so the object ends up
    // either complete or empty.
    if (!bOk) {
        Release();
        return 0;
    }
    return 1;
}

void CDSurfaceEx::Release()
{
    SafeRelease(m_lpMirror);
    SafeRelease(m_lpFlash);
    SafeRelease(m_lpFlashMirror);
    CDSurface::Release();
}

IDirectDrawSurface7* CDSurfaceEx::GetImage(int nKind) const
{
    // A kind not listed returns null, as does a kind whose surface was never made.
    switch (nKind) {
    case IMAGE_NORMAL:
        return m_lpSurface;
    case IMAGE_MIRROR:
        return m_lpMirror;
    case IMAGE_FLASH:
        return m_lpFlash;
    case IMAGE_FLASH_MIRROR:
        return m_lpFlashMirror;
    default:
        return nullptr;
    }
}

// ---- CDSurfaceCache -------------------------------------------------------------------------------
int CDSurfaceCache::Load(IDirect3DDevice7* lpDevice, const char* pszPath, int nMemFlag)
{
    if (!pszPath) {
        return 0;
    }
    // Loaded before the lock is taken; a reload of the same path releases and replaces the cached
    // surface.
    IDirectDrawSurface7* lpSurface = LoadBitmapSurface(lpDevice, pszPath, nMemFlag);
    if (!lpSurface) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(s_Mutex);
    IDirectDrawSurface7*& lpSlot = s_Map[pszPath];
    SafeRelease(lpSlot);
    lpSlot = lpSurface;
    return 1;
}

IDirectDrawSurface7* CDSurfaceCache::Get(IDirect3DDevice7* lpDevice, const char* pszPath, int nMemFlag)
{
    if (!pszPath) {
        return nullptr;
    }
    // The check and the load are under separate locks, so two threads may both load one path, and
    // the later Load replaces the earlier.
    bool bHave;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        bHave = s_Map.count(pszPath) != 0;
    }
    if (!bHave && !Load(lpDevice, pszPath, nMemFlag)) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto it = s_Map.find(pszPath);
    if (it == s_Map.end()) {
        return nullptr;
    }
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    IDirectDrawSurface7* lpDup = nullptr;
    // Callers get a duplicate from DuplicateSurface, never the cached surface itself; a failed
    // duplicate or a missing DirectDraw object gives null while the entry stays cached.
    if (lpDD && lpDD->DuplicateSurface(it->second, &lpDup) != DD_OK) {
        lpDup = nullptr;
    }
    SafeRelease(lpDD);
    return lpDup;
}

void CDSurfaceCache::ClearAll()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (auto& entry : s_Map) {
        // Each path is written to the debug output before its surface is released.
        DebugPrintf("%s\n", entry.first.c_str());
        SafeRelease(entry.second);
    }
    s_Map.clear();
}

size_t CDSurfaceCache::Count()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Map.size();
}

#include <algorithm>
#include <cstring>

#include "platform/d3d/D3D.h"
#include "platform/ddraw/BltCore.h"
#include "platform/ddraw/DDObjects.h"
#include "platform/gdi/Gdi.h"
#include "platform/host/Host.h"

// Both come from the window stand-in; weak so this library links (and presents nothing, and takes
// the client origin as (0, 0)) where no window layer is linked in.
BOOL ClientToScreen(HWND hWnd, POINT* pPoint) __attribute__((weak));
IHost* GetHost() __attribute__((weak));

namespace {

constexpr int kMaxSurfaceSide = 16384;
// A derived form is built on this use after a write.
constexpr int kUsesBeforeDeriving = 2;

std::atomic<bool> g_bKeySpans{true};
// Keyed blits that may wait behind a copy, those done counted until it ends; a frame's labels and
// panels are fewer.
constexpr size_t kMaxQueued = 128;
// Draws on some rows that leave the rest of a waiting copy and its queue waiting.
constexpr int kMaxPartRuns = 8;

bool IsValidRect(const RECT& rc)
{
    return rc.left < rc.right && rc.top < rc.bottom;
}

bool IsInside(const RECT& rc, int w, int h)
{
    return rc.left >= 0 && rc.top >= 0 && rc.right <= w && rc.bottom <= h;
}

BLTPLANE PlaneOf(CDDSurface* p)
{
    return BLTPLANE{p->Bits(), (long)p->Pitch(), p->Width(), p->Height(), p->Kind()};
}

// The kind a new surface gets from its description.
PIXELKIND KindForDesc(const DDSURFACEDESC2& desc)
{
    const DWORD dwCaps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
    if (desc.dwFlags & DDSD_PIXELFORMAT) {
        return ClassifyPixelFormat(desc.ddpfPixelFormat);
    }
    if (dwCaps & DDSCAPS_ZBUFFER) {
        return PK_Z16;
    }
    return PK_R5G6B5;
}

} // namespace

HRESULT CDDSurface::Create(CDirectDraw* pDD, const DDSURFACEDESC2& desc, CDDSurface** ppOut)
{
    *ppOut = nullptr;
    const DWORD dwCaps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
    const bool bPrimary = (dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
    int nWidth = 0, nHeight = 0;
    if (bPrimary) {
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) {
            return DDERR_INVALIDPARAMS;
        }
        nWidth = pDD->ModeWidth();
        nHeight = pDD->ModeHeight();
    } else {
        if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT)) {
            return DDERR_INVALIDPARAMS;
        }
        if (desc.dwWidth == 0 || desc.dwHeight == 0) {
            return DDERR_INVALIDPARAMS;
        }
        if (desc.dwWidth > (DWORD)kMaxSurfaceSide || desc.dwHeight > (DWORD)kMaxSurfaceSide) {
            return DDERR_TOOBIGSIZE;
        }
        nWidth = (int)desc.dwWidth;
        nHeight = (int)desc.dwHeight;
    }
    PIXELKIND eKind = bPrimary ? PK_R5G6B5 : KindForDesc(desc);
    if (eKind == PK_UNKNOWN || ((dwCaps & DDSCAPS_ZBUFFER) != 0) != (eKind == PK_Z16)) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    CDDSurface* p = new CDDSurface();
    p->m_pDD = pDD;
    pDD->AddRef();
    p->m_eKind = eKind;
    p->m_ddpf = MakePixelFormat(eKind);
    p->m_nWidth = nWidth;
    p->m_nHeight = nHeight;
    p->m_lPitch = (LONG)(((size_t)nWidth * BytesPerPixel(eKind) + 3) & ~(size_t)3);
    p->m_pBits.reset(new uint8_t[(size_t)p->m_lPitch * nHeight]());
    p->m_ddsCaps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps : DDSCAPS2{DDSCAPS_OFFSCREENPLAIN, 0, 0, 0};
    if (!(p->m_ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY))) {
        p->m_ddsCaps.dwCaps |= bPrimary ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM) : DDSCAPS_SYSTEMMEMORY;
    } else if (p->m_ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) {
        p->m_ddsCaps.dwCaps |= DDSCAPS_LOCALVIDMEM;
    }
    if (bPrimary) {
        p->m_ddsCaps.dwCaps |= DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER;
    }
    if (desc.dwFlags & DDSD_CKSRCBLT) {
        p->m_bSrcKey = true;
        p->m_ckSrcBlt = desc.ddckCKSrcBlt;
    }
    *ppOut = p;
    return DD_OK;
}

CDDSurface::~CDDSurface()
{
    for (CDDSurface* p : m_attached) {
        p->Release();
    }
    if (m_pClipper) {
        m_pClipper->Release();
    }
    if (IsPrimary()) {
        m_pDD->ForgetPrimary(this);
    }
    // A copy still waiting is never seen.
    if (m_pCopySrc) {
        m_pCopySrc->m_pCopyReader.store(nullptr, std::memory_order_release);
        m_pCopySrc->Release();
    }
    if (m_pCopySrc2) {
        m_pCopySrc2->m_pCopyReader.store(nullptr, std::memory_order_release);
        m_pCopySrc2->Release();
    }
    for (const QUEUEDBLT& q : m_queued) {
        m_done.push_back(q.pSrc);
    }
    for (CDDSurface* p : m_done) {
        p->m_pCopyReader.store(nullptr, std::memory_order_release);
    }
    for (CDDSurface* p : m_done) {
        p->Release();
    }
    m_pDD->Release();
}

HRESULT CDDSurface::QueryInterface(REFIID riid, LPVOID* ppvObj)
{
    if (!ppvObj) {
        return DDERR_INVALIDPARAMS;
    }
    *ppvObj = nullptr;
    if (IsSameGUID(riid, IID_IDirectDrawSurface7)) {
        AddRef();
        *ppvObj = static_cast<IDirectDrawSurface7*>(this);
        return DD_OK;
    }
    return DDERR_NOINTERFACE;
}

ULONG CDDSurface::AddRef()
{
    return ++m_nRef;
}

ULONG CDDSurface::Release()
{
    const ULONG n = --m_nRef;
    if (n == 0) {
        delete this;
    }
    return n;
}

// ---- Attachments --------------------------------------------------------------------------------
HRESULT CDDSurface::AddAttachedSurface(IDirectDrawSurface7* lpSurface)
{
    if (!lpSurface || lpSurface == this) {
        return DDERR_INVALIDPARAMS;
    }
    CDDSurface* p = From(lpSurface);
    if (std::find(m_attached.begin(), m_attached.end(), p) != m_attached.end()) {
        return DDERR_SURFACEALREADYATTACHED;
    }
    // Only a Z buffer of the same size attaches to a drawing surface.
    if (p->m_eKind != PK_Z16 || m_eKind == PK_Z16) {
        return DDERR_CANNOTATTACHSURFACE;
    }
    if (p->m_nWidth != m_nWidth || p->m_nHeight != m_nHeight) {
        return DDERR_CANNOTATTACHSURFACE;
    }
    if (AttachedZBuffer()) {
        return DDERR_SURFACEALREADYATTACHED;
    }
    p->AddRef();
    m_attached.push_back(p);
    return DD_OK;
}

HRESULT CDDSurface::DeleteAttachedSurface(DWORD, IDirectDrawSurface7* lpSurface)
{
    if (!lpSurface) {
        for (CDDSurface* p : m_attached) {
            p->Release();
        }
        m_attached.clear();
        return DD_OK;
    }
    auto it = std::find(m_attached.begin(), m_attached.end(), From(lpSurface));
    if (it == m_attached.end()) {
        return DDERR_SURFACENOTATTACHED;
    }
    CDDSurface* p = *it;
    m_attached.erase(it);
    p->Release();
    return DD_OK;
}

HRESULT CDDSurface::GetAttachedSurface(DDSCAPS2* lpCaps, IDirectDrawSurface7** lplpSurface)
{
    if (!lpCaps || !lplpSurface) {
        return DDERR_INVALIDPARAMS;
    }
    *lplpSurface = nullptr;
    for (CDDSurface* p : m_attached) {
        if ((p->m_ddsCaps.dwCaps & lpCaps->dwCaps) == lpCaps->dwCaps) {
            p->AddRef();
            *lplpSurface = p;
            return DD_OK;
        }
    }
    return DDERR_NOTFOUND;
}

CDDSurface* CDDSurface::AttachedZBuffer() const
{
    for (CDDSurface* p : m_attached) {
        if (p->m_eKind == PK_Z16) {
            return p;
        }
    }
    return nullptr;
}

// ---- Blits --------------------------------------------------------------------------------------
RECT CDDSurface::ToSurfaceRect(const RECT& rc) const
{
    RECT out = rc;
    if (IsPrimary() && m_pClipper && ClientToScreen) {
        HWND hWnd = static_cast<CDDClipper*>(m_pClipper)->Window();
        POINT pt = {0, 0};
        if (hWnd && ClientToScreen(hWnd, &pt)) {
            out.left -= pt.x;
            out.right -= pt.x;
            out.top -= pt.y;
            out.bottom -= pt.y;
        }
    }
    return out;
}

HRESULT CDDSurface::FillRect(const RECT& rcDest, DWORD dwColor)
{
    const int l = std::max<LONG>(rcDest.left, 0);
    const int t = std::max<LONG>(rcDest.top, 0);
    const int r = std::min<LONG>(rcDest.right, m_nWidth);
    const int b = std::min<LONG>(rcDest.bottom, m_nHeight);
    if (l < r && t < b) {
        MarkWritten();
        OwnPixels();
        ResolveFillFor(l, t, r, b, true);
        FillPlane(PlaneOf(this), l, t, r, b, dwColor);
        NotifyChanged();
    }
    return DD_OK;
}

HRESULT CDDSurface::Blt(RECT* lpDestRect, IDirectDrawSurface7* lpSrc, RECT* lpSrcRect, DWORD dwFlags, DDBLTFX* lpFx)
{
    RECT rcDest = lpDestRect ? *lpDestRect : RECT{0, 0, m_nWidth, m_nHeight};
    if (!IsValidRect(rcDest)) {
        return DDERR_INVALIDRECT;
    }
    if (lpDestRect) {
        rcDest = ToSurfaceRect(rcDest);
    }
    return BltSurfaceRect(rcDest, lpSrc, lpSrcRect, dwFlags, lpFx);
}

HRESULT CDDSurface::BltSurfaceRect(const RECT& rcDest, IDirectDrawSurface7* lpSrc, RECT* lpSrcRect, DWORD dwFlags,
                                   DDBLTFX* lpFx)
{
    if (dwFlags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) {
        if (!lpFx) {
            return DDERR_INVALIDPARAMS;
        }
        return FillRect(rcDest, lpFx->dwFillColor);
    }
    if (!lpSrc) {
        return DDERR_INVALIDPARAMS;
    }
    CDDSurface* pSrc = From(lpSrc);
    const RECT rcSrc = lpSrcRect ? *lpSrcRect : RECT{0, 0, pSrc->m_nWidth, pSrc->m_nHeight};
    if (!IsValidRect(rcSrc) || !IsInside(rcSrc, pSrc->m_nWidth, pSrc->m_nHeight)) {
        return DDERR_INVALIDRECT;
    }
    if ((m_eKind == PK_Z16) != (pSrc->m_eKind == PK_Z16)) {
        return DDERR_INVALIDPIXELFORMAT;
    }
    BLTJOB job = {};
    job.nDstX = rcDest.left;
    job.nDstY = rcDest.top;
    job.nDstW = rcDest.right - rcDest.left;
    job.nDstH = rcDest.bottom - rcDest.top;
    job.nSrcX = rcSrc.left;
    job.nSrcY = rcSrc.top;
    job.nSrcW = rcSrc.right - rcSrc.left;
    job.nSrcH = rcSrc.bottom - rcSrc.top;
    job.nClipL = std::max<LONG>(rcDest.left, 0);
    job.nClipT = std::max<LONG>(rcDest.top, 0);
    job.nClipR = std::min<LONG>(rcDest.right, m_nWidth);
    job.nClipB = std::min<LONG>(rcDest.bottom, m_nHeight);
    if (dwFlags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)) {
        DDCOLORKEY ck = {};
        if (dwFlags & DDBLT_KEYSRCOVERRIDE) {
            if (!lpFx) {
                return DDERR_INVALIDPARAMS;
            }
            ck = lpFx->ddckSrcColorkey;
        } else if (pSrc->m_bSrcKey) {
            ck = pSrc->m_ckSrcBlt;
        } else {
            return DDERR_NOCOLORKEY;
        }
        job.bKeySrc = true;
        job.dwKeyLow = ck.dwColorSpaceLowValue;
        job.dwKeyHigh = std::max(ck.dwColorSpaceLowValue, ck.dwColorSpaceHighValue);
    }
    if ((dwFlags & DDBLT_DDFX) && lpFx) {
        job.bMirrorLR = (lpFx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT) != 0;
        job.bMirrorUD = (lpFx->dwDDFX & DDBLTFX_MIRRORUPDOWN) != 0;
    }
    if (job.nClipL >= job.nClipR || job.nClipT >= job.nClipB) {
        return DD_OK;  // wholly outside: nothing to draw
    }
    if (ShareWholeCopy(pSrc, job, rcSrc)) {
        NotifyChanged();
        return DD_OK;
    }
    if (WaitCopy(pSrc, job) || QueueKeyed(pSrc, job)) {
        return DD_OK;
    }
    MarkWritten();
    pSrc->ResolveFill();
    OwnPixels();
    // A keyed source without a pixel of its key covers the whole rectangle: the fill under it is
    // dropped, not done. Only for a key within the pixels' bits, which every keyed copy reads alike
    // (the fast copies of one key of two-byte pixels take its low 16 bits alone).
    const bool bKeyFits = BytesPerPixel(pSrc->m_eKind) == 4 || job.dwKeyHigh <= 0xFFFFu;
    ResolveFillFor(job.nClipL, job.nClipT, job.nClipR, job.nClipB,
                   !job.bKeySrc || (bKeyFits && pSrc->IsOpaqueFor(job.dwKeyLow, job.dwKeyHigh)));
    if (pSrc == this) {
        // Reading and writing one plane: read from a snapshot of the source rectangle.
        const int nBpp = BytesPerPixel(m_eKind);
        const long lPitch = (long)job.nSrcW * nBpp;
        std::unique_ptr<uint8_t[]> pCopy(new uint8_t[(size_t)lPitch * job.nSrcH]);
        for (int y = 0; y < job.nSrcH; y++) {
            std::memcpy(pCopy.get() + (size_t)y * lPitch,
                        m_pBits.get() + (size_t)(rcSrc.top + y) * m_lPitch + (size_t)rcSrc.left * nBpp, (size_t)lPitch);
        }
        const BLTPLANE src = {pCopy.get(), lPitch, job.nSrcW, job.nSrcH, m_eKind};
        job.nSrcX = 0;
        job.nSrcY = 0;
        RunBlt(PlaneOf(this), src, job);
    } else if (BltServedBySpans(PlaneOf(this), PlaneOf(pSrc), job)) {
        RunKeyed(pSrc, job);
    } else {
        RunBlt(PlaneOf(this), PlaneOf(pSrc), job);
    }
    NotifyChanged();
    return DD_OK;
}

bool CDDSurface::ShareWholeCopy(CDDSurface* pSrc, const BLTJOB& job, const RECT& rcSrc)
{
    // Most blits are onto the back buffer: they are done with at the first look.
    if (!IsPrimary()) {
        return false;
    }
    const bool bWhole = job.nDstX == 0 && job.nDstY == 0 && job.nDstW == m_nWidth && job.nDstH == m_nHeight &&
                        rcSrc.left == 0 && rcSrc.top == 0 && rcSrc.right == m_nWidth && rcSrc.bottom == m_nHeight;
    const bool bAsIs = !job.bKeySrc && !job.bMirrorLR && !job.bMirrorUD && pSrc->m_eKind == m_eKind &&
                       m_eKind != PK_Z16 && pSrc->m_nWidth == m_nWidth && pSrc->m_nHeight == m_nHeight &&
                       pSrc->m_lPitch == m_lPitch;
    // Only onto the primary: the frame loop's present, on the thread that draws the frame. Copies
    // between other surfaces may run on the loading thread against a source in use here.
    const bool bFree = IsPrimary() && pSrc != this && m_nLocks == 0 && !m_bDCOut && pSrc->m_nLocks == 0 &&
                       !pSrc->m_bDCOut;
    if (!bWhole || !bAsIs || !bFree) {
        return false;
    }
    MarkWritten();
    pSrc->ResolveFill();
    // Every pixel is replaced: a fill still waiting here is dropped.
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    m_pendingFill.BeforeWrite(Plane(), 0, 0, m_nWidth, m_nHeight, true);
    m_bFillWaiting = false;
    std::shared_ptr<uint8_t[]> pOld = std::move(m_pBits);
    m_pBits = pSrc->m_pBits;
    m_bShared = pSrc->m_bShared = true;
    if (pOld != m_pBits) {
        pSrc->m_pSpare = std::move(pOld);
    }
    return true;
}

bool CDDSurface::WaitCopy(CDDSurface* pSrc, const BLTJOB& job)
{
    // Not onto or from the primary (its pixels are the host's frame), nor while the pixels are out.
    // Keyed blits, most of a frame's, are done with before the planes are made for the full test.
    if (job.bKeySrc) {
        return false;
    }
    const bool bWaits = BltIsPlainCopy(Plane(), PlaneOf(pSrc), job) && pSrc != this && !IsPrimary() &&
                        !pSrc->IsPrimary() && m_eKind != PK_Z16 && m_nLocks == 0 && !m_bDCOut &&
                        !pSrc->IsBeingWritten();
    if (!bWaits) {
        return false;
    }
    MarkWritten();
    pSrc->ResolveFill();
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    if (m_pCopySrc && !m_pCopySrc2 && !m_bCopyStarted && m_queued.empty() && BltCopiesSideBySide(m_copyJob, job) &&
        TakeReader(pSrc)) {
        pSrc->AddRef();
        m_pCopySrc2 = pSrc;
        m_copyJob2 = job;
        return true;
    }
    RunWaitingCopy();
    if (!TakeReader(pSrc)) {
        m_bFillWaiting.store(!m_pendingFill.IsEmpty(), std::memory_order_release);
        return false;
    }
    pSrc->AddRef();
    m_pCopySrc = pSrc;
    m_copyJob = job;
    m_copyRowDone.assign((size_t)m_nHeight, 0);
    m_bFillWaiting.store(true, std::memory_order_release);
    return true;
}

bool CDDSurface::TakeReader(CDDSurface* pSrc)
{
    CDDSurface* pReader = nullptr;
    return pSrc->m_pCopyReader.compare_exchange_strong(pReader, this, std::memory_order_acq_rel) || pReader == this;
}

void CDDSurface::RunWaitingCopy()
{
    RunWaitingRows(0, m_nHeight);
}

void CDDSurface::RunWaitingRows(int t, int b)
{
    if (!m_pCopySrc) {
        return;
    }
    if (!m_opaqueQueued.empty()) {
        m_covered.Find(m_opaqueQueued, m_nWidth, m_nHeight);
    }
    // While part waits every draw on the surface works out the rows it draws on: past a few such
    // draws, or once the ground has hidden what it hides, all is done.
    if ((t > 0 || b < m_nHeight) &&
        (++m_nPartRuns > kMaxPartRuns || (!m_opaqueQueued.empty() && m_covered.CoversAny()))) {
        t = 0;
        b = m_nHeight;
    }
    // The rows grow by every queued blit that crosses them, so that what stays queued lies on
    // other rows and may still be done after what is done now.
    for (bool bGrew = true; bGrew;) {
        bGrew = false;
        for (const QUEUEDBLT& q : m_queued) {
            if (q.job.nClipT < b && q.job.nClipB > t && (q.job.nClipT < t || q.job.nClipB > b)) {
                t = std::min(t, q.job.nClipT);
                b = std::max(b, q.job.nClipB);
                bGrew = true;
            }
        }
    }
    // Most draws after the first find their rows done and nothing queued on them.
    const auto bCopyLeft = [this](int y0, int y1) {
        y0 = std::max(y0, m_copyJob.nClipT);
        y1 = std::min(y1, m_copyJob.nClipB);
        return y0 < y1 && std::memchr(m_copyRowDone.data() + y0, 0, (size_t)(y1 - y0)) != nullptr;
    };
    const bool bQueuedHere = std::any_of(m_queued.begin(), m_queued.end(),
                                         [&](const QUEUEDBLT& q) { return q.job.nClipT < b && q.job.nClipB > t; });
    if (!bQueuedHere && !bCopyLeft(t, b)) {
        return;
    }
    OwnPixels();
    if (!m_bCopyStarted) {
        // All of the copy will be written, by it or by the opaque blits after it, before anything
        // reads it. Touching, the two hide the fill under them as one rectangle: the tiles at the
        // seam are dropped, not filled on one side first.
        const BLTJOB& job = m_copyJob;
        const BLTJOB& job2 = m_copyJob2;
        if (m_pCopySrc2 && (job.nClipR == job2.nClipL || job2.nClipR == job.nClipL)) {
            m_pendingFill.BeforeWrite(Plane(), std::min(job.nClipL, job2.nClipL), job.nClipT,
                                      std::max(job.nClipR, job2.nClipR), job.nClipB, true);
        } else {
            m_pendingFill.BeforeWrite(Plane(), job.nClipL, job.nClipT, job.nClipR, job.nClipB, true);
            if (m_pCopySrc2) {
                m_pendingFill.BeforeWrite(Plane(), job2.nClipL, job2.nClipT, job2.nClipR, job2.nClipB, true);
            }
        }
        m_bCopyStarted = true;
    }
    RunCopyRows(std::max(t, m_copyJob.nClipT), std::min(b, m_copyJob.nClipB));
    size_t nKept = 0;
    for (size_t i = 0; i < m_queued.size(); i++) {
        const QUEUEDBLT q = m_queued[i];
        if (q.job.nClipT >= b || q.job.nClipB <= t) {
            m_queued[nKept++] = q;
            continue;
        }
        if (m_opaqueQueued.empty() || !m_covered.IsHidden((int)i, q.job.nClipT, q.job.nClipB)) {
            m_pendingFill.BeforeWrite(Plane(), q.job.nClipL, q.job.nClipT, q.job.nClipR, q.job.nClipB, q.bOpaque);
            RunKeyed(q.pSrc, q.job);
        }
        m_done.push_back(q.pSrc);
    }
    m_queued.resize(nKept);
    m_opaqueQueued.clear();
    for (size_t i = 0; i < m_queued.size(); i++) {
        if (m_queued[i].bOpaque) {
            const BLTJOB& job = m_queued[i].job;
            m_opaqueQueued.push_back(COVERRECT{(int)i, job.nClipL, job.nClipT, job.nClipR, job.nClipB});
        }
    }
    if (bCopyLeft(0, m_nHeight) || !m_queued.empty()) {
        return;
    }
    // All done: only now may the sources change.
    m_done.push_back(m_pCopySrc);
    if (m_pCopySrc2) {
        m_done.push_back(m_pCopySrc2);
    }
    for (CDDSurface* p : m_done) {
        p->m_pCopyReader.store(nullptr, std::memory_order_release);
    }
    for (CDDSurface* p : m_done) {
        p->Release();
    }
    m_done.clear();
    m_pCopySrc = nullptr;
    m_pCopySrc2 = nullptr;
    m_bCopyStarted = false;
    m_nPartRuns = 0;
}

void CDDSurface::RunCopyRows(int t, int b)
{
    const uint8_t* pDone = m_copyRowDone.data();
    for (int y = t; y < b;) {
        const void* pFirst = std::memchr(pDone + y, 0, (size_t)(b - y));
        if (!pFirst) {
            break;
        }
        y = (int)(static_cast<const uint8_t*>(pFirst) - pDone);
        const void* pEnd = std::memchr(pDone + y, 1, (size_t)(b - y));
        const int yEnd = pEnd ? (int)(static_cast<const uint8_t*>(pEnd) - pDone) : b;
        // Rows that an opaque blit queued after covers are left to it.
        for (int yy = y; yy < yEnd;) {
            int yyEnd = yEnd;
            if (!m_opaqueQueued.empty()) {
                if (m_covered.CoveredFrom(yy) >= 0) {
                    yy++;
                    continue;
                }
                for (yyEnd = yy + 1; yyEnd < yEnd && m_covered.CoveredFrom(yyEnd) < 0;) {
                    yyEnd++;
                }
            }
            RunCopyPart(yy, yyEnd);
            yy = yyEnd;
        }
        std::fill(m_copyRowDone.begin() + y, m_copyRowDone.begin() + yEnd, 1);
        y = yEnd;
    }
}

void CDDSurface::RunCopyPart(int t, int b)
{
    BLTJOB part = m_copyJob;
    part.nClipT = t;
    part.nClipB = b;
    if (m_pCopySrc2) {
        BLTJOB part2 = m_copyJob2;
        part2.nClipT = t;
        part2.nClipB = b;
        RunCopiesSideBySide(Plane(), PlaneOf(m_pCopySrc), part, PlaneOf(m_pCopySrc2), part2);
    } else {
        RunBlt(Plane(), PlaneOf(m_pCopySrc), part);
    }
}

bool CDDSurface::QueueKeyed(CDDSurface* pSrc, const BLTJOB& job)
{
    // Not while anything reads these pixels lazily, nor from a source with anything waiting.
    const bool bQueues = job.bKeySrc && HasWaitingFill() && pSrc != this && !IsPrimary() && m_nLocks == 0 &&
                         !m_bDCOut && !pSrc->IsBeingWritten() && !pSrc->HasWaitingFill() &&
                         !m_pCopyReader.load(std::memory_order_acquire) &&
                         BltServedBySpans(Plane(), PlaneOf(pSrc), job);
    if (!bQueues) {
        return false;
    }
    MarkWritten();
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    if (!m_pCopySrc || m_queued.size() + m_done.size() >= kMaxQueued || !TakeReader(pSrc)) {
        return false;
    }
    if (m_queued.capacity() < kMaxQueued) {
        m_queued.reserve(kMaxQueued);
        m_opaqueQueued.reserve(kMaxQueued);
        m_done.reserve(kMaxQueued + 2);  // and the copy's two sources
    }
    const bool bOpaque = pSrc->IsOpaqueFor(job.dwKeyLow, job.dwKeyHigh);
    if (bOpaque) {
        m_opaqueQueued.push_back(COVERRECT{(int)m_queued.size(), job.nClipL, job.nClipT, job.nClipR, job.nClipB});
    }
    pSrc->AddRef();
    m_queued.push_back(QUEUEDBLT{pSrc, job, bOpaque});
    return true;
}

void CDDSurface::RunKeyed(CDDSurface* pSrc, const BLTJOB& job)
{
    const std::unique_lock<std::mutex> lock = pSrc->LockDerived();
    const long lMovesPitch = BltCopiesWholeRows(PlaneOf(pSrc), job) ? m_lPitch : 0;
    const CKeySpans* pSpans = pSrc->KeySpans(job.dwKeyLow, job.dwKeyHigh, lMovesPitch);
    if (pSpans) {
        RunBltSpans(Plane(), PlaneOf(pSrc), job, *pSpans);
    } else {
        RunBlt(Plane(), PlaneOf(pSrc), job);
    }
}

bool CDDSurface::IsOpaqueFor(uint32_t dwKeyLow, uint32_t dwKeyHigh)
{
    const std::unique_lock<std::mutex> lock = LockDerived();
    return m_pKeySpans && m_pKeySpans->IsFor(dwKeyLow, dwKeyHigh) && m_pKeySpans->IsOpaque();
}

void CDDSurface::RunWaitingCopyNow()
{
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    RunWaitingCopy();
    m_bFillWaiting.store(!m_pendingFill.IsEmpty(), std::memory_order_release);
}

HRESULT CDDSurface::BltFast(DWORD dwX, DWORD dwY, IDirectDrawSurface7* lpSrc, RECT* lpSrcRect, DWORD dwTrans)
{
    if (!lpSrc) {
        return DDERR_INVALIDPARAMS;
    }
    CDDSurface* pSrc = From(lpSrc);
    const RECT rcSrc = lpSrcRect ? *lpSrcRect : RECT{0, 0, pSrc->m_nWidth, pSrc->m_nHeight};
    if (!IsValidRect(rcSrc) || !IsInside(rcSrc, pSrc->m_nWidth, pSrc->m_nHeight)) {
        return DDERR_INVALIDRECT;
    }
    // BltFast never clips: the whole destination must lie on the surface.
    const int64_t r = (int64_t)dwX + (rcSrc.right - rcSrc.left);
    const int64_t b = (int64_t)dwY + (rcSrc.bottom - rcSrc.top);
    if (dwX > (DWORD)m_nWidth || dwY > (DWORD)m_nHeight || r > m_nWidth || b > m_nHeight) {
        return DDERR_INVALIDRECT;
    }
    const RECT rcDest = {(LONG)dwX, (LONG)dwY, (LONG)r, (LONG)b};
    DWORD dwFlags = 0;
    if (dwTrans & DDBLTFAST_SRCCOLORKEY) {
        dwFlags |= DDBLT_KEYSRC;
    }
    // The position is in surface coordinates even on a clipped primary.
    RECT rcSrcCopy = rcSrc;
    return BltSurfaceRect(rcDest, lpSrc, &rcSrcCopy, dwFlags, nullptr);
}

// ---- Derived forms ------------------------------------------------------------------------------
void CDDSurface::EnableKeySpans(bool bEnable)
{
    g_bKeySpans = bEnable;
}

// A surface out for writing (locked, or its DC out) is changing: nothing is derived from it.
bool CDDSurface::IsBeingWritten() const
{
    return m_bLockedForWriting || m_bDCOut;
}

const CKeySpans* CDDSurface::KeySpans(uint32_t dwKeyLow, uint32_t dwKeyHigh, long lMovesPitch)
{
    ResolveFill();
    if (!g_bKeySpans || IsBeingWritten()) {
        return nullptr;
    }
    if (!m_pKeySpans || !m_pKeySpans->IsFor(dwKeyLow, dwKeyHigh)) {
        m_bDerivedState = true;
        if (++m_nKeyedUses < kUsesBeforeDeriving) {
            return nullptr;
        }
        if (!m_pKeySpans) {
            m_pKeySpans = std::make_unique<CKeySpans>();
        }
        m_pKeySpans->Build(PlaneOf(this), dwKeyLow, dwKeyHigh);
    }
    if (lMovesPitch && !m_pKeySpans->HasMovesFor(lMovesPitch)) {
        m_pKeySpans->PrepareMoves(PlaneOf(this), lMovesPitch);
    }
    return m_pKeySpans.get();
}

const CNonBlackBounds* CDDSurface::NonBlackBounds()
{
    ResolveFill();
    if (IsBeingWritten()) {
        return nullptr;
    }
    if (m_pBounds && m_pBounds->IsBuilt()) {
        return m_pBounds.get();
    }
    m_bDerivedState = true;
    if (++m_nTextureUses < kUsesBeforeDeriving || m_eKind == PK_Z16) {
        return nullptr;
    }
    if (!m_pBounds) {
        m_pBounds = std::make_unique<CNonBlackBounds>();
    }
    m_pBounds->Build(m_pBits.get(), m_lPitch, m_nWidth, m_nHeight, m_eKind);
    return m_pBounds.get();
}

void CDDSurface::DeferFill(const RECT& rc, uint32_t dwRaw)
{
    const int l = std::max<LONG>(rc.left, 0), r = std::min<LONG>(rc.right, m_nWidth);
    const int t = std::max<LONG>(rc.top, 0), b = std::min<LONG>(rc.bottom, m_nHeight);
    if (l < r && t < b) {
        MarkWritten();
        const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
        RunWaitingCopy();
        if (!m_pendingFill.IsEmpty()) {
            OwnPixels();  // the fill waiting may be done now
        }
        m_pendingFill.Defer(Plane(), l, t, r, b, dwRaw);
        // Pixels handed out (a lock, a device context) are filled at once: the holder sees the
        // fill through its pointer, and what it writes after stays.
        if (m_nLocks > 0 || m_bDCOut) {
            m_pendingFill.Apply(Plane());
        }
        m_bFillWaiting.store(!m_pendingFill.IsEmpty(), std::memory_order_release);
    }
}

void CDDSurface::ResolveFillLocked(int l, int t, int r, int b, bool bOpaque)
{
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    RunWaitingRows(t, b);
    if (!m_pendingFill.IsEmpty()) {
        OwnPixels();
        m_pendingFill.BeforeWrite(Plane(), l, t, r, b, bOpaque);
    }
    m_bFillWaiting.store(!m_pendingFill.IsEmpty() || m_pCopySrc, std::memory_order_release);
}

bool CDDSurface::IsFillWaiting(int l, int t, int r, int b, uint32_t dwRaw)
{
    if (!HasWaitingFill()) {
        return false;
    }
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    RunWaitingCopyNow();
    return m_pendingFill.IsAllWaiting(l, t, r, b, dwRaw);
}

void CDDSurface::SetUniformWord(uint16_t w)
{
    m_wUniform = w;
    m_bUniform = true;
}

bool CDDSurface::GetUniformWord(uint16_t* pw) const
{
    if (!m_bUniform) {
        return false;
    }
    *pw = m_wUniform;
    return true;
}

void CDDSurface::MarkWritten()
{
    // A copy waiting to read these pixels takes them as they are before they change.
    if (CDDSurface* pReader = m_pCopyReader.load(std::memory_order_acquire)) {
        pReader->RunWaitingCopyNow();
    }
    m_bUniform = false;
    if (!m_bDerivedState.load()) {
        return;
    }
    const std::unique_lock<std::mutex> lock = LockDerived();
    // The storage stays for the next build.
    if (m_pKeySpans) {
        m_pKeySpans->Clear();
    }
    if (m_pBounds) {
        m_pBounds->Clear();
    }
    m_nKeyedUses = 0;
    m_nTextureUses = 0;
    m_bDerivedState = false;
}

// ---- Queries and keys ---------------------------------------------------------------------------
HRESULT CDDSurface::GetCaps(DDSCAPS2* lpCaps)
{
    if (!lpCaps) {
        return DDERR_INVALIDPARAMS;
    }
    *lpCaps = m_ddsCaps;
    return DD_OK;
}

HRESULT CDDSurface::GetClipper(IDirectDrawClipper** lplpClipper)
{
    if (!lplpClipper) {
        return DDERR_INVALIDPARAMS;
    }
    *lplpClipper = m_pClipper;
    if (!m_pClipper) {
        return DDERR_NOCLIPPERATTACHED;
    }
    m_pClipper->AddRef();
    return DD_OK;
}

HRESULT CDDSurface::SetClipper(IDirectDrawClipper* lpClipper)
{
    if (lpClipper) {
        lpClipper->AddRef();
    }
    if (m_pClipper) {
        m_pClipper->Release();
    }
    m_pClipper = lpClipper;
    return DD_OK;
}

HRESULT CDDSurface::GetColorKey(DWORD dwFlags, DDCOLORKEY* lpKey)
{
    if (!lpKey) {
        return DDERR_INVALIDPARAMS;
    }
    if (dwFlags & DDCKEY_SRCBLT) {
        if (!m_bSrcKey) {
            return DDERR_NOCOLORKEY;
        }
        *lpKey = m_ckSrcBlt;
        return DD_OK;
    }
    if (dwFlags & DDCKEY_DESTBLT) {
        if (!m_bDestKey) {
            return DDERR_NOCOLORKEY;
        }
        *lpKey = m_ckDestBlt;
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

HRESULT CDDSurface::SetColorKey(DWORD dwFlags, DDCOLORKEY* lpKey)
{
    bool* pHas = nullptr;
    DDCOLORKEY* pKey = nullptr;
    if (dwFlags & DDCKEY_SRCBLT) {
        pHas = &m_bSrcKey;
        pKey = &m_ckSrcBlt;
    } else if (dwFlags & DDCKEY_DESTBLT) {
        pHas = &m_bDestKey;
        pKey = &m_ckDestBlt;
    } else {
        return DDERR_INVALIDPARAMS;
    }
    MarkWritten();
    if (!lpKey) {
        *pHas = false;  // a null key removes it
        return DD_OK;
    }
    *pKey = *lpKey;
    if (!(dwFlags & DDCKEY_COLORSPACE)) {
        pKey->dwColorSpaceHighValue = pKey->dwColorSpaceLowValue;
    }
    *pHas = true;
    return DD_OK;
}

HRESULT CDDSurface::GetDC(HDC* phDC)
{
    if (!phDC) {
        return DDERR_INVALIDPARAMS;
    }
    *phDC = nullptr;
    if (m_bDCOut) {
        return DDERR_DCALREADYCREATED;
    }
    if (m_eKind == PK_Z16) {
        return DDERR_CANTCREATEDC;
    }
    TakeOwnBuffer();
    ResolveFill();
    m_dc.dwMagic = DDSURFACEDC_MAGIC;
    m_dc.lpSurface = this;
    m_dc.lpBits = m_pBits.get();
    m_dc.lPitch = m_lPitch;
    m_dc.dwWidth = (DWORD)m_nWidth;
    m_dc.dwHeight = (DWORD)m_nHeight;
    m_dc.ddpf = m_ddpf;
    m_bDCOut = true;
    MarkWritten();
    *phDC = reinterpret_cast<HDC>(&m_dc);
    return DD_OK;
}

HRESULT CDDSurface::ReleaseDC(HDC hDC)
{
    if (!m_bDCOut || reinterpret_cast<DDSURFACEDC*>(hDC) != &m_dc) {
        return DDERR_NODC;
    }
    m_bDCOut = false;
    MarkWritten();
    // The context's fonts, colours and modes end with it, as a released surface DC's do.
    GdiReleaseSurfaceDC(hDC);
    NotifyChanged();
    return DD_OK;
}

HRESULT CDDSurface::GetPixelFormat(DDPIXELFORMAT* lpFormat)
{
    if (!lpFormat) {
        return DDERR_INVALIDPARAMS;
    }
    *lpFormat = m_ddpf;
    return DD_OK;
}

HRESULT CDDSurface::GetSurfaceDesc(DDSURFACEDESC2* lpDesc)
{
    if (!lpDesc) {
        return DDERR_INVALIDPARAMS;
    }
    std::memset(lpDesc, 0, sizeof(*lpDesc));
    lpDesc->dwSize = sizeof(*lpDesc);
    lpDesc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    lpDesc->dwWidth = (DWORD)m_nWidth;
    lpDesc->dwHeight = (DWORD)m_nHeight;
    lpDesc->lPitch = m_lPitch;
    lpDesc->ddpfPixelFormat = m_ddpf;
    lpDesc->ddsCaps = m_ddsCaps;
    if (m_bSrcKey) {
        lpDesc->dwFlags |= DDSD_CKSRCBLT;
        lpDesc->ddckCKSrcBlt = m_ckSrcBlt;
    }
    if (m_bDestKey) {
        lpDesc->dwFlags |= DDSD_CKDESTBLT;
        lpDesc->ddckCKDestBlt = m_ckDestBlt;
    }
    return DD_OK;
}

HRESULT CDDSurface::Lock(RECT* lpRect, DDSURFACEDESC2* lpDesc, DWORD dwFlags, HANDLE)
{
    if (!lpDesc) {
        return DDERR_INVALIDPARAMS;
    }
    const RECT rc = lpRect ? *lpRect : RECT{0, 0, m_nWidth, m_nHeight};
    if (!IsValidRect(rc) || !IsInside(rc, m_nWidth, m_nHeight)) {
        return DDERR_INVALIDRECT;
    }
    TakeOwnBuffer();
    ResolveFill();
    GetSurfaceDesc(lpDesc);
    lpDesc->dwFlags |= DDSD_LPSURFACE;
    lpDesc->lpSurface = m_pBits.get() + (size_t)rc.top * m_lPitch + (size_t)rc.left * BytesPerPixel(m_eKind);
    m_nLocks++;
    // The pixels change from here to the unlock: what is derived now or in between is dropped at
    // both ends.
    if (!(dwFlags & DDLOCK_READONLY)) {
        m_bLockedForWriting = true;
        MarkWritten();
    }
    return DD_OK;
}

HRESULT CDDSurface::Unlock(RECT*)
{
    if (m_nLocks == 0) {
        return DDERR_NOTLOCKED;
    }
    m_nLocks--;
    if (m_bLockedForWriting) {
        MarkWritten();
        m_bLockedForWriting = m_nLocks > 0;
    }
    NotifyChanged();
    return DD_OK;
}

HRESULT CDDSurface::IsLost()
{
    return DD_OK;
}

HRESULT CDDSurface::Restore()
{
    return DD_OK;
}

HRESULT CDDSurface::GetDDInterface(LPVOID* lplpDD)
{
    if (!lplpDD) {
        return DDERR_INVALIDPARAMS;
    }
    m_pDD->AddRef();
    *lplpDD = static_cast<IDirectDraw7*>(m_pDD);
    return DD_OK;
}

void CDDSurface::NotifyChanged()
{
    if (!IsPrimary() || !GetHost) {
        return;
    }
    IHost* pHost = GetHost();
    if (pHost) {
        ResolveFill();
        pHost->PresentBuffer(m_pBits, (int)m_lPitch, m_nWidth, m_nHeight);
    }
}

bool CDDSurface::SharedWithPrimaryAlone()
{
    CDDSurface* pPrimary = m_pDD ? m_pDD->Primary() : nullptr;
    if (IsPrimary() || !pPrimary || m_pBits.use_count() != 2) {
        return false;
    }
    const std::lock_guard<std::recursive_mutex> lock(pPrimary->m_fillLock);
    return pPrimary->m_pBits == m_pBits && pPrimary->m_nLocks == 0 && !pPrimary->m_bDCOut;
}

void CDDSurface::TakeOwnBuffer()
{
    // With a lock or a context already out, their pointers must stay valid.
    if (m_pBits.use_count() <= 1 || m_nLocks > 0 || m_bDCOut) {
        return;
    }
    m_bShared = false;
    // A frame that the host copied as it was shown, and that nothing else kept, is the primary's
    // alone, which nothing reads between presents: the back buffer goes on drawing into it, whose
    // memory is still in the cache, rather than into a spare that every other frame draws into.
    // The primary then shows the frame being drawn until the next present, as a window's screen
    // does; a write to the primary itself still moves it to a copy of its own. No spare is needed.
    if (SharedWithPrimaryAlone()) {
        m_pSpare.reset();
        return;
    }
    const std::lock_guard<std::recursive_mutex> lock(m_fillLock);
    const size_t nBytes = (size_t)m_lPitch * m_nHeight;
    std::shared_ptr<uint8_t[]> pOwn;
    if (m_pSpare && m_pSpare.use_count() == 1) {
        pOwn = std::move(m_pSpare);
    } else {
        m_pSpare.reset();
        pOwn.reset(new uint8_t[nBytes]());  // zeroed, as every buffer starts: a fill leaves row padding alone
    }
    // Pixels that all wait for a fill need not be copied.
    if (!m_pendingFill.IsAllWaiting(0, 0, m_nWidth, m_nHeight)) {
        std::memcpy(pOwn.get(), m_pBits.get(), nBytes);
    }
    m_pBits = std::move(pOwn);
}

/*
 * Builds and draws stage object types. Load turns the image file and region into one of three
 * pictures: a video-memory surface made by Create, a tiled big image when Create fails for a plain
 * type, or a brightness-scaled texture for blended types. It adds a flash copy when any crush bit
 * is set, and derives the draw quad, blend mode and crush life from the attribute word. Animated
 * types hold a chain of frames that point at other types; several queries and draws forward to the
 * current frame's type, which UpdateAnimation steps on the app clock. Regions are keyed in the
 * shared bitmap index by file name plus zero-based rectangle.
 */
#include "stage/Object.h"

#include <cstdio>
#include <cstring>

#include "engine/motion/AppTimer.h"
#include "engine/picture/BmpIndex.h"
#include "engine/base/Log.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "engine/frame/WinMain.h"
#include "platform/d3d/D3DX.h"
#include "rvm/rvm_stl.h"

namespace {

// Groups of attribute bits of which at most one may be set, since CheckAttribute rejects a word
// with two or more bits inside any mask. By the header's values, 0x3 is TOUCH with NOTOUCH and
// 0x1800 is ADDBLT with 50BLT, so a type cannot be both touchable and untouchable or use both
// blends.
const DWORD kExclusiveMasks[] = {0x3, 0x1FE, 0x38, 0x1C0, 0x600, 0x205, 0x405, 0x1800, 0x3E000, 0x3D, 0x1C5, 0x602};

// Pairs an attribute bit with the text AttributeToText appends for it.
struct ATTRTEXT {
    DWORD dwBit;
    const char* pszText;
};

// In bit order; DAMAGE has no text. The placeholders are turned into the stage-file words after.
const ATTRTEXT kAttrTexts[] = {
    {OBJATTR_TOUCH, "TOUCH, "},       {OBJATTR_NOTOUCH, "NOTOUCH, "},     {OBJATTR_RIDEON, "RIDEON, "},
    {OBJATTR_RUNUP1, "RUNUP_L, "},    {OBJATTR_RUNUP2, "RUNUP_M, "},      {OBJATTR_RUNUP3, "RUNUP_H, "},
    {OBJATTR_RUNDOWN1, "RUNDOWN_L, "}, {OBJATTR_RUNDOWN2, "RUNDOWN_M, "}, {OBJATTR_RUNDOWN3, "RUNDOWN_H, "},
    {OBJATTR_MOVEUP, "MOVEUP, "},     {OBJATTR_MOVEDOWN, "MOVEDOWN, "},   {OBJATTR_ADDBLT, "ADDBLT, "},
    {OBJATTR_50BLT, "50BLT, "},       {OBJATTR_CRUSH16, "CRUSH16, "},     {OBJATTR_CRUSH32, "CRUSH32, "},
    {OBJATTR_CRUSH48, "CRUSH48, "},   {OBJATTR_CRUSH64, "CRUSH64, "},     {OBJATTR_CRUSH00, "CRUSH00, "},
    {OBJATTR_NOTRANCE, "NOTRANCE, "},
};

// Counts set bits by clearing the lowest one each pass: 0x6 becomes 0x4, then 0, giving 2.
int CountBitsOf(DWORD dw)
{
    int n = 0;
    for (; dw; dw &= dw - 1)
        n++;
    return n;
}

// Only the first match is replaced. The 0x1FE mask lets a word that passed CheckAttribute hold at
// most one slope word, so one replacement per suffix is enough.
void ReplaceFirst(rvm::string& s, const char* pszFrom, const char* pszTo)
{
    size_t nPos = s.find(pszFrom);
    if (nPos != rvm::string::npos)
        s.replace(nPos, strlen(pszFrom), pszTo);
}

// An all-zero rectangle means no region was given, so callers fall back to the whole picture.
BOOL IsEmptyRect(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// Nulls the pointer after Release, so a later call on the same member does nothing.
void ReleaseSurface(IDirectDrawSurface7*& lp)
{
    if (lp) {
        lp->Release();
        lp = nullptr;
    }
}

// Registers the region (zero-based) in the index named after the picture file; the key under which
// the region can be loaded, empty when the sheet does not load.
rvm::string RegisterRegion(IDirect3DDevice7* lpDevice, const char* pszFolder, const rvm::string& strFile, RECT rc,
                           int nBmpWidth, int nBmpHeight)
{
    // With no region the whole bitmap is registered, for example 0:0:320:240 for a 320 x 240 file.
    if (IsEmptyRect(rc))
        rc = RECT{0, 0, nBmpWidth, nBmpHeight};
    char szRect[64];
    // The suffix uses the zero-based rectangle: a.bmp with {2, 4, 10, 12} yields the key
    // a.bmp=2:4:10:12.
    snprintf(szRect, sizeof(szRect), "=%d:%d:%d:%d", (int)rc.left, (int)rc.top, (int)rc.right, (int)rc.bottom);
    CBmpIndexSet& set = CBmpIndexSet::GetInstance();
    // One index per picture file is shared by every region of that file. A new index is registered
    // only after its image loads; one that fails is deleted, so a later call tries again.
    CBmpIndex* pIndex = set.Find(strFile.c_str());
    if (!pIndex) {
        pIndex = new CBmpIndex;
        if (!pIndex->LoadImage(lpDevice, pszFolder, strFile.c_str())) {
            delete pIndex;
            return rvm::string();
        }
        set.Register(strFile, pIndex);
    }
    rvm::string strKey = strFile + szRect;
    pIndex->AddRegion(strKey.c_str(), rc);
    return strKey;
}

} // namespace

int BltStagePicture(IDirectDrawSurface7* lpTarget, IDirectDrawSurface7* lpSrc, int x, int y, int w, int h)
{
    // Missing surfaces count as nothing to draw, not as a failure.
    if (!lpTarget || !lpSrc)
        return 1;
    RECT rcSrc, rcDest;
    GetClippedBltRects(x, y, w, h, &rcSrc, &rcDest);
    // An empty source rectangle after clipping means the picture lies wholly off screen.
    if (rcSrc.left >= rcSrc.right || rcSrc.top >= rcSrc.bottom)
        return 1;
    return SUCCEEDED(lpTarget->Blt(&rcDest, lpSrc, &rcSrc, DDBLT_KEYSRC | DDBLT_WAIT, nullptr));
}

RECT AdjustObjectRegion(const RECT& rcRegion)
{
    // An empty region stays empty, so callers still read it as the whole file.
    if (IsEmptyRect(rcRegion))
        return rcRegion;
    // Only left and top drop by one: one-based inclusive {3, 5, 10, 12} becomes {2, 4, 10, 12},
    // which is 8 wide, the same count as columns 3 through 10.
    return RECT{rcRegion.left - 1, rcRegion.top - 1, rcRegion.right, rcRegion.bottom};
}

BOOL IsValidObjectRegion(int l, int t, int r, int b)
{
    // A single pixel such as (1, 1, 1, 1) passes; zero or reversed bounds fail.
    return l >= 1 && l <= r && t >= 1 && t <= b;
}

CObject::CObject(const char* pszName)
{
    // A missing name raises an assert and leaves the name empty.
    if (!pszName || !pszName[0]) {
        RaiseRuntimeAssert("name && name[0] != 0", __FILE__, __LINE__);
        return;
    }
    // Only the first two characters are kept; a one-character name copies its terminator as the
    // second.
    m_szName[0] = pszName[0];
    m_szName[1] = pszName[1];
}

CObject::~CObject()
{
    // Frees the frame chain and the surfaces; the types the frames point at are not deleted here.
    ClearAnimation();
}

// Moves to the next frame once strictly more than the current frame's time has passed since the
// last step, and wraps to the first frame after the last; returns 1 when it stepped. With dwTime
// 100 and the clock stamped at 1000, the frame changes at 1101, not at 1100.
int CObject::UpdateAnimation()
{
    if (!m_pAnim)
        return 0;
    DWORD dwNow = CAppTimer::GetElapsed(0);
    if (dwNow - m_dwFrameClock <= m_pAnim->dwTime)
        return 0;
    m_pAnim = m_pAnim->next ? m_pAnim->next : m_pFirstAnim;
    m_dwFrameClock = dwNow;
    return 1;
}

IDirectDrawSurface7* CObject::Create(IDirect3DDevice7* lpDevice, const char* pszFolder, const char* pszFile)
{
    // A null folder or file becomes an empty string, so the path is just the other part.
    rvm::string strFile = pszFile ? pszFile : "";
    rvm::string strPath = rvm::string(pszFolder ? pszFolder : "") + strFile;
    int nBmpWidth = -1, nBmpHeight = -1;
    GetBitmapFileSize(strPath.c_str(), &nBmpWidth, &nBmpHeight);
    // A file whose size cannot be read yields no picture.
    if (nBmpWidth <= 0 || nBmpHeight <= 0)
        return nullptr;
    RECT rc = AdjustObjectRegion(m_rcRegion);
    if (!IsBlend()) {
        int w = IsEmptyRect(rc) ? nBmpWidth : rc.right - rc.left;
        int h = IsEmptyRect(rc) ? nBmpHeight : rc.bottom - rc.top;
        // The visible size must fit one plane; a larger plain type returns null, and Load then
        // tiles it as a big image instead.
        if (w > g_nMaxPlaneWidth || h > g_nMaxPlaneHeight)
            return nullptr;
        rvm::string strKey = RegisterRegion(lpDevice, pszFolder, strFile, rc, nBmpWidth, nBmpHeight);
        if (strKey.empty())
            return nullptr;
        // Plain types load just the registered region into video memory.
        return LoadIndexSurface(lpDevice, IMGKEY{strFile.c_str(), strKey.c_str()}, MEM_VIDEO);
    }
    // Blended types register the whole file; the region is cut out later, when the texture is
    // made.
    rvm::string strKey = RegisterRegion(lpDevice, pszFolder, strFile, RECT{0, 0, 0, 0}, nBmpWidth, nBmpHeight);
    if (strKey.empty())
        return nullptr;
    IDirectDrawSurface7* lpSurface = LoadIndexSurface(lpDevice, IMGKEY{strFile.c_str(), strKey.c_str()}, MEM_SYSTEM);
    if (!lpSurface)
        return nullptr;
    // Additive types keep full brightness while half-additive ones are halved first; ADDBLT wins
    // when both bits are set, a combination CheckAttribute rejects.
    ScaleSurfaceBrightness(lpSurface, (m_dwAttribute & OBJATTR_ADDBLT) ? 1.0f : 0.5f);
    IDirectDrawSurface7* lpTexture =
        CreateTextureFromSurface(lpDevice, lpSurface, IsEmptyRect(rc) ? nullptr : &rc, 1);
    // The system-memory copy is only the source for the texture and is released once the texture
    // exists.
    lpSurface->Release();
    return lpTexture;
}

DWORD CObject::SetAttribute(DWORD dwAttr)
{
    // No validation happens here; CheckAttribute is a separate step.
    m_dwAttribute = dwAttr;
    return m_dwAttribute;
}

DWORD CObject::GetAttribute()
{
    // An animated type reports the attribute of its current frame's type, so the value can change
    // as frames step.
    if (IsAnimate())
        return m_pAnim->obj->GetAttribute();
    return m_dwAttribute;
}

const char* CObject::AttributeToText()
{
    // Rebuilt on every call, so the returned pointer is only valid until the next call on any
    // object.
    static rvm::string s_strText;
    s_strText.clear();
    for (const ATTRTEXT& t : kAttrTexts) {
        if (m_dwAttribute & t.dwBit)
            s_strText += t.pszText;
    }
    // RUNUP_L, becomes RUNUP1, and likewise _M becomes 2 and _H becomes 3, giving the stage-file
    // spelling.
    ReplaceFirst(s_strText, "_L", "1");
    ReplaceFirst(s_strText, "_M", "2");
    ReplaceFirst(s_strText, "_H", "3");
    ReplaceFirst(s_strText, "50BLT", "50%BLT");
    return s_strText.c_str();
}

void CObject::SetImageFile(const char* pszFile)
{
    // Setting a file on an animated type is flagged, but the file is still stored.
    if (IsAnimate())
        RaiseRuntimeAssert("!IsAnimate()", __FILE__, __LINE__);
    m_strImageFile = pszFile ? pszFile : "";
}

const char* CObject::GetImageFile()
{
    return m_strImageFile.c_str();
}

void CObject::SetRect(const RECT* prc)
{
    if (prc)
        m_rcRegion = *prc;
}

const char* CObject::GetRectKey()
{
    static char s_szKey[64];
    // An empty region yields an empty key. Otherwise the key is the one-based region, e.g.
    // =3:5:10:12, unlike the zero-based key RegisterRegion builds.
    s_szKey[0] = 0;
    if (!IsEmptyRect(m_rcRegion)) {
        snprintf(s_szKey, sizeof(s_szKey), "=%d:%d:%d:%d", (int)m_rcRegion.left, (int)m_rcRegion.top,
                 (int)m_rcRegion.right, (int)m_rcRegion.bottom);
    }
    return s_szKey;
}

const char* CObject::GetName()
{
    return m_szName;
}

int CObject::GetCrushLife()
{
    return m_nCrushLife;
}

void CObject::GetSize(int* pnWidth, int* pnHeight)
{
    // Animated types report the current frame's size, which may differ from frame to frame.
    if (IsAnimate()) {
        m_pAnim->obj->GetSize(pnWidth, pnHeight);
        return;
    }
    if (pnWidth)
        *pnWidth = m_nWidth;
    if (pnHeight)
        *pnHeight = m_nHeight;
}

void CObject::AddAnimFrame(CObject* pObj, DWORD dwTime)
{
    // Appends after the frame m_pAnim points at and makes the new frame current; the first call
    // also records the chain head. The chain owns the frames but not the types they point at.
    ANIMFRAME* pFrame = new ANIMFRAME;
    pFrame->obj = pObj;
    pFrame->dwTime = dwTime;
    if (m_pAnim) {
        m_pAnim->next = pFrame;
    } else {
        m_pFirstAnim = pFrame;
    }
    m_pAnim = pFrame;
}

BOOL CObject::IsAnimate()
{
    if (!m_pAnim)
        return 0;
    // A frame without a type raises an assert and is treated as not animated.
    if (!m_pAnim->obj) {
        RaiseRuntimeAssert("m_pAnim->obj", __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

BOOL CObject::IsBlend()
{
    return (m_dwAttribute & OBJATTR_BLEND) != 0;
}

DWORD CObject::GetCrushBits()
{
    return m_dwAttribute & OBJATTR_CRUSH;
}

// NOTOUCH is kept only if it conflicts with no mask; with TOUCH or RIDEON already set, the word is
// restored unchanged.
void CObject::AddNoTouch()
{
    m_dwAttribute |= OBJATTR_NOTOUCH;
    if (!CheckAttribute())
        m_dwAttribute &= ~OBJATTR_NOTOUCH;
}

BOOL CObject::CheckAttribute()
{
    // Animated types are always accepted, since their frames' types carry the attributes that
    // queries return.
    if (IsAnimate())
        return 1;
    for (DWORD dwMask : kExclusiveMasks) {
        if (CountBitsOf(m_dwAttribute & dwMask) >= 2)
            return 0;
    }
    return 1;
}

int CObject::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    // Animated types return at once without building a picture.
    if (IsAnimate())
        return 1;
    // Releases any earlier picture and flash so that a reload replaces them.
    ClearAnimation();
    m_lpPicture = Create(lpDevice, pszFolder, m_strImageFile.c_str());
    if (m_lpPicture) {
        // The size is taken from the surface; for blended types it is replaced below, since the
        // texture may be larger than the picture.
        SetColorKeyGreen(m_lpPicture);
        GetSurfaceSize(m_lpPicture, &m_nWidth, &m_nHeight);
        // Only destroyable types get a flash copy, which is used for the hit flash.
        if (GetCrushBits())
            m_lpFlash = CreateBlendedCopy(lpDevice, m_lpPicture);
    } else if (!IsBlend()) {
        // A plain type that Create rejected, because it is too large for one plane or its region
        // failed, is tiled as a big image from the file path.
        rvm::string strPath = rvm::string(pszFolder ? pszFolder : "") + m_strImageFile;
        RECT rc = AdjustObjectRegion(m_rcRegion);
        const RECT* prc = IsEmptyRect(rc) ? nullptr : &rc;
        if (m_BigPicture.LoadFromFile(lpDevice, strPath.c_str(), prc, MEM_VIDEO)) {
            m_BigPicture.SetColorKeyGreen();
            m_BigPicture.GetSize(&m_nWidth, &m_nHeight);
            m_bBigImage = 1;
            if (GetCrushBits())
                m_BigFlash.LoadBlendedFromFile(lpDevice, strPath.c_str(), prc, MEM_VIDEO);
        }
    }
    if (IsBlend() && m_lpPicture) {
        // A texture is a power of two on each side; the picture is the region (or file) size.
        RECT rc = AdjustObjectRegion(m_rcRegion);
        if (IsEmptyRect(rc)) {
            rvm::string strPath = rvm::string(pszFolder ? pszFolder : "") + m_strImageFile;
            GetBitmapFileSize(strPath.c_str(), &m_nWidth, &m_nHeight);
        } else {
            m_nWidth = rc.right - rc.left;
            m_nHeight = rc.bottom - rc.top;
        }
    }
    // The picture-sized quad with its top-left corner at the origin; u and v cover the picture
    // part of the power-of-two texture.
    MakeQuadVertices((float)m_nWidth, (float)m_nHeight, m_Vertices);
    for (D3DLVERTEX& v : m_Vertices) {
        v.x += (float)m_nWidth / 2.0f;
        v.y -= (float)m_nHeight / 2.0f;
        v.specular = 1;
    }
    // ADDBLT takes priority over 50BLT when both bits are set.
    m_nBlendBlt = (m_dwAttribute & OBJATTR_ADDBLT) ? 1 : (m_dwAttribute & OBJATTR_50BLT) ? 2 : 0;
    // The first crush bit in this order sets the durability. CRUSH00 gives the largest int, so the
    // object practically never breaks; with no crush bit the previous value (-1 at first) stays.
    if (m_dwAttribute & OBJATTR_CRUSH16)
        m_nCrushLife = 16;
    else if (m_dwAttribute & OBJATTR_CRUSH32)
        m_nCrushLife = 32;
    else if (m_dwAttribute & OBJATTR_CRUSH48)
        m_nCrushLife = 48;
    else if (m_dwAttribute & OBJATTR_CRUSH64)
        m_nCrushLife = 64;
    else if (m_dwAttribute & OBJATTR_CRUSH00)
        m_nCrushLife = 0x7FFFFFFF;
    // Always reports success, even when no picture could be made; the draws then skip the null
    // surface.
    return 1;
}

void CObject::ClearAnimation()
{
    // Deleting the head deletes the whole chain through ANIMFRAME's destructor.
    delete m_pFirstAnim;
    m_pFirstAnim = nullptr;
    m_pAnim = nullptr;
    // A zero clock lets StartAnimationClock stamp it again.
    m_dwFrameClock = 0;
    ReleaseSurface(m_lpPicture);
    ReleaseSurface(m_lpFlash);
}

void CObject::StartAnimationClock()
{
    // Stamps only while zero, so later calls keep the first time until ClearAnimation resets it.
    if (m_dwFrameClock == 0)
        m_dwFrameClock = CAppTimer::GetElapsed(0);
}

// Scrolls by subtracting the speed from the coordinate. An animated type lets its current frame's
// type move it and then steps the frame, so each advance can change the frame.
void CObject::Advance(float fSpeed, float* pfCoord)
{
    if (IsAnimate()) {
        m_pAnim->obj->Advance(fSpeed, pfCoord);
        UpdateAnimation();
        return;
    }
    if (pfCoord)
        *pfCoord -= fSpeed;
}

int CObject::DrawPicture2D(IDirectDrawSurface7* lpTarget, const D3DVECTOR* pPos, BOOL bFlash)
{
    // The 2D picture is drawn 16 pixels above the stage position, matching the 16 that Draw3D uses
    // in its flip.
    const int x = (int)pPos->x;
    const int y = (int)(pPos->y - 16.0f);
    // Culled against a 640 x 480 screen: at x = -40 a 32-wide picture ends at -8 and is skipped,
    // and nothing is drawn from x = 640 on. Culling counts as success.
    if (x + m_nWidth < 0 || x >= 640 || y + m_nHeight < 0 || y >= 480)
        return 1;
    if (m_bBigImage) {
        // Tiled types draw their flash or normal big image; other types blit the flash or normal
        // surface.
        CBigSurface& big = bFlash ? m_BigFlash : m_BigPicture;
        return big.Draw(lpTarget, x, y, 0, DDBLT_WAIT, 0);
    }
    return BltStagePicture(lpTarget, bFlash ? m_lpFlash : m_lpPicture, x, y, m_nWidth, m_nHeight);
}

int CObject::Draw2D(IDirectDrawSurface7* lpTarget, const D3DVECTOR* pPos)
{
    if (IsAnimate())
        return m_pAnim->obj->Draw2D(lpTarget, pPos);
    // Blended types are drawn only through Draw3D, so the 2D pass skips them.
    if (IsBlend())
        return 1;
    return DrawPicture2D(lpTarget, pPos, 0);
}

int CObject::DrawFlash2D(IDirectDrawSurface7* lpTarget, const D3DVECTOR* pPos)
{
    if (IsAnimate())
        return m_pAnim->obj->DrawFlash2D(lpTarget, pPos);
    return DrawPicture2D(lpTarget, pPos, 1);
}

int CObject::Draw3D(IDirect3DDevice7* lpDevice, const D3DVECTOR* pPos)
{
    if (IsAnimate())
        return m_pAnim->obj->Draw3D(lpDevice, pPos);
    // Plain types are drawn only in 2D.
    if (!IsBlend())
        return 1;
    if (!lpDevice || !m_lpPicture)
        return 1;
    CRenderState::Apply(lpDevice, 2);
    D3DMATRIX mWorld;
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    D3DXMATRIX mMove, mCombined;
    // Positions are truncated to whole pixels and y is flipped around 16, so stage y 100 becomes
    // 3D y -84.
    D3DXMatrixTranslation(&mMove, (float)(int)pPos->x, 16.0f - (float)(int)pPos->y, 0.0f);
    D3DXMatrixMultiply(&mCombined, &mMove, &mWorld);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mCombined);
    lpDevice->SetTexture(0, m_lpPicture);
    HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, m_Vertices, 4, 0);
    // The caller's world transform is put back so that later draws are not shifted.
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    // Only a failed draw returns 0.
    return FAILED(hr) ? 0 : 1;
}

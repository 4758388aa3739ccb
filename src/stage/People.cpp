/*
 * Reads passer-by kinds. Pictures come from one shared image index: the standing one becomes a
 * green-keyed video-memory surface, and the knocked-away one a sprite built from a system-memory
 * surface. Each kind's line is split into item kinds and speech segments. Missing pictures and
 * unknown item names are reported as data errors against the index's path.
 */
#include "stage/People.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "platform/d3d/D3DX.h"
#include "stage/Object.h"
#include "rvm/rvm_stl.h"

namespace {

struct ITEMNAME {
    const char* pszName;
    int nKind;
};

// Names are matched exactly after trimming, so case and spelling must agree.
const ITEMNAME kItemNames[] = {{"100", 5}, {"500", 6}, {"1000", 7}, {"5000", 8}, {"10000", 9}, {"Food", 3}};

// Blank bytes are the ones IsWhiteByte accepts; an all-blank string becomes empty.
rvm::string TrimBlanks(const rvm::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsWhiteByte((unsigned char)s[b]))
        b++;
    while (e > b && IsWhiteByte((unsigned char)s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

rvm::string TrimTrailingBlanks(const rvm::string& s)
{
    size_t e = s.size();
    while (e > 0 && IsWhiteByte((unsigned char)s[e - 1]))
        e--;
    return s.substr(0, e);
}

} // namespace

// A function-local static, built on the first call and shared by every kind and label.
CBmpIndex& GetPeopleIndex()
{
    static CBmpIndex s_Index;
    return s_Index;
}

namespace {

void ReportMissingPicture(const rvm::string& name)
{
    ReportDataError(GetPeopleIndex().GetIndexPath().c_str(), "ERROR 20 : 通行者画像がありません [%s]\n", name.c_str());
}

} // namespace

int PeopleItemKind(const rvm::string& strName)
{
    // A linear exact compare: "Food" gives 3, "food" gives -1.
    for (const ITEMNAME& item : kItemNames) {
        if (strName == item.pszName)
            return item.nKind;
    }
    return -1;
}

void ParsePeopleLine(const rvm::string& strLine, int* pnItems, int* pnItemCount, rvm::string* pSegments,
                     int* pnSegmentCount)
{
    *pnItemCount = 0;
    *pnSegmentCount = 0;
    // The items are the text before the first colon, or the whole line when there is no colon.
    const size_t nColon = strLine.find(':');
    const rvm::string strItems = strLine.substr(0, nColon);
    size_t nStart = 0;
    // The "<=" lets the last piece run to the end. An empty item part yields one empty piece,
    // which is skipped like the empty pieces of ",," or of a trailing comma.
    while (nStart <= strItems.size()) {
        size_t nComma = strItems.find(',', nStart);
        if (nComma == rvm::string::npos)
            nComma = strItems.size();
        const rvm::string strName = TrimBlanks(strItems.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
        if (strName.empty())
            continue;
        const int nKind = PeopleItemKind(strName);
        if (nKind < 0) {
            ReportDataError(GetPeopleIndex().GetIndexPath().c_str(), "ERROR 19 : アイテムが定義されていません [%s]\n",
                            strName.c_str());
            continue;
        }
        // Kinds past the eighth are dropped without a report.
        if (*pnItemCount < PEOPLE_ITEM_MAX)
            pnItems[(*pnItemCount)++] = nKind;
    }
    if (nColon == rvm::string::npos)
        return;
    // Only trailing blanks are removed, so a leading blank stays in the first segment. Example:
    // "100, Food : Hi\sBye" gives kinds 5 and 3 and segments " Hi" and "Bye".
    const rvm::string strSpeech = TrimTrailingBlanks(strLine.substr(nColon + 1));
    if (strSpeech.empty())
        return;
    size_t nPos = 0;
    while (*pnSegmentCount < PEOPLE_TEXT_MAX) {
        size_t nSep = strSpeech.find("\\s", nPos);
        // An npos length takes the rest of the speech. Empty segments between adjacent separators
        // are kept, and text after a sixteenth segment is lost.
        pSegments[(*pnSegmentCount)++] = strSpeech.substr(nPos, nSep == rvm::string::npos ? nSep : nSep - nPos);
        if (nSep == rvm::string::npos)
            break;
        nPos = nSep + 2;
    }
}

CPeople::CPeople(const char* pszCode)
{
    // A null or empty code leaves m_szCode all zero after the assert.
    if (!pszCode || !pszCode[0]) {
        RaiseRuntimeAssert("name && name[0] != 0", __FILE__, __LINE__);
        return;
    }
    // Only two characters are copied. A one-character code copies its terminator as the second,
    // and m_szCode[2] stays 0.
    m_szCode[0] = pszCode[0];
    m_szCode[1] = pszCode[1];
}

CPeople::~CPeople()
{
    if (m_lpPicture)
        m_lpPicture->Release();
}

int CPeople::Load(IDirect3DDevice7* lpDevice)
{
    CBmpIndex& index = GetPeopleIndex();
    const rvm::string strStand = rvm::string("People") + m_szCode + "1.bmp";
    const rvm::string strFly = rvm::string("People") + m_szCode + "2.bmp";
    // Both regions are checked before anything is created, so a missing one leaves any earlier
    // picture in place.
    for (const rvm::string* pName : {&strStand, &strFly}) {
        if (!index.HasRegion(pName->c_str())) {
            ReportMissingPicture(*pName);
            return 0;
        }
    }
    // Releasing first lets Load run again without keeping two surfaces.
    if (m_lpPicture)
        m_lpPicture->Release();
    m_lpPicture = index.CreateSurfaceByDevice(lpDevice, strStand.c_str(), nullptr, MEM_VIDEO);
    IDirectDrawSurface7* lpFly = index.CreateSurfaceByDevice(lpDevice, strFly.c_str(), nullptr, MEM_SYSTEM);
    int nSprite = lpFly ? m_Sprite.Create(lpDevice, lpFly, nullptr, 0) : 0;
    if (lpFly)
        lpFly->Release();
    if (!m_lpPicture || !nSprite) {
        // The error names the standing picture if its surface failed, otherwise the knocked-away
        // one.
        ReportMissingPicture(m_lpPicture ? strFly : strStand);
        return 0;
    }
    SetColorKeyGreen(m_lpPicture);
    return 1;
}

void CPeople::GetSize(int* pnWidth, int* pnHeight) const
{
    int w = 0, h = 0;
    // Without a picture, the size is 0 by 0.
    if (m_lpPicture)
        GetSurfaceSize(m_lpPicture, &w, &h);
    if (pnWidth)
        *pnWidth = w;
    if (pnHeight)
        *pnHeight = h;
}

int CPeople::Draw2D(IDirectDrawSurface7* lpTarget, const D3DVECTOR* pPos)
{
    int w = 0, h = 0;
    GetSize(&w, &h);
    return BltStagePicture(lpTarget, m_lpPicture, (int)pPos->x, (int)pPos->y - 16, w, h);
}

int CPeople::Draw3D(IDirect3DDevice7* lpDevice)
{
    if (!lpDevice)
        return 1;
    // The sprite is drawn with the identity matrix, so its place and spin come from the world
    // transform the caller has set.
    CRenderState::Apply(lpDevice, 1);
    D3DXMATRIX mIdentity;
    D3DXMatrixIdentity(&mIdentity);
    m_Sprite.Draw(lpDevice, &mIdentity);
    return 1;
}

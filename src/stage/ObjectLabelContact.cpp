// The label's terrain contact tests: where a point lies against the shaped quad, where a vertical
// movement meets it, and where a general movement meets it. Bodies glide along slopes of one pixel
// of height per three of width, so general movements are followed on that glide line.
#include <cmath>

#include "engine/base/DebugOut.h"
#include "engine/frame/DebugPrim.h"
#include "engine/motion/Geometry.h"
#include "engine/base/Log.h"
#include "stage/BoundableSet.h"
#include "stage/Object.h"
#include "stage/ObjectLabel.h"

// Shared by every label, not kept per instance. CheckMove clears it before its FindCrossings call
// and reads it right after, in the side-contact case, so its value only means something inside one
// CheckMove call.
BOOL CObjectLabel::s_bGlide = 0;

namespace {

// Tolerance in stage pixels, used by Near and by the outline and reach checks below.
const float kTolerance = 0.01f;
const int kDebugLayerBit = 0x80;

bool Near(float a, float b)
{
    // The test is strict: values 0.005 apart are near, values exactly 0.01 apart are not.
    return std::fabs(a - b) < kTolerance;
}

int SignOf(float f)
{
    // Zero gives 0. A move with no x travel therefore ends FindCrossings, and a move with no y
    // travel makes its glide factor 0.
    return f > 0.0f ? 1 : (f < 0.0f ? -1 : 0);
}

D3DVECTOR Vec(float x, float y)
{
    D3DVECTOR v;
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    return v;
}

// A null pInfo is ignored. Otherwise the whole record, reserved words included, is zeroed before
// the four fields are set.
void FillContact(CONTACTINFO* pInfo, const D3DVECTOR& pos, int nKind, DWORD dwAttr, CObjectLabel* pLabel)
{
    if (!pInfo)
        return;
    *pInfo = CONTACTINFO{};
    pInfo->pos = pos;
    pInfo->nKind = nKind;
    pInfo->dwAttribute = dwAttr;
    pInfo->pLabel = pLabel;
}

void MarkPoint(const D3DVECTOR& pos, DWORD dwColor)
{
    CDebugPrim::GetInstance()->AddPoint(kDebugLayerBit, pos, dwColor, 5.0f);
}

// Whether a crossing at c lies within the reach of a movement from p by m: side crossings by the x
// travel, top and bottom crossings by the y travel.
bool IsReached(const CONTACTINFO& c, const D3DVECTOR* p, const D3DVECTOR* m)
{
    bool bSide = c.nKind == CONTACT_LEFT || c.nKind == CONTACT_RIGHT;
    // Example: from x 10 moving by +5, a left crossing at 14 travels 4 and is reached; one at 8
    // travels -2 and is not. With no travel on the tested axis, both travel and reach are 0, so
    // such a crossing always counts as reached.
    float fTravel = bSide ? (c.pos.x - p->x) * (float)SignOf(m->x) : (c.pos.y - p->y) * (float)SignOf(m->y);
    float fReach = bSide ? std::fabs(m->x) : std::fabs(m->y);
    return fTravel >= -kTolerance && fTravel <= fReach + kTolerance;
}

} // namespace

// The sides come from the shaped quad: left is v[0].x and right is v[2].x. A point within
// tolerance of either side counts as on it and returns 0. For sides 100 and 164, x 99.995 gives 0,
// x 99 gives -1 and x 170 gives 1.
int CObjectLabel::WhichX(float x)
{
    HITQUAD q;
    GetQuad(&q);
    if (Near(x, q.v[0].x) || Near(x, q.v[2].x))
        return 0;
    if (x < q.v[0].x)
        return -1;
    return x > q.v[2].x ? 1 : 0;
}

// The top follows the slope at the point's x; the bottom is v[2].y. For a RIDEON label the result
// is never 0: on or above the top gives -1 and anything lower gives 1. Otherwise a point within
// tolerance of the top or bottom gives 0.
int CObjectLabel::WhichY(const D3DVECTOR* pPoint)
{
    HITQUAD q;
    GetQuad(&q);
    const float fTop = TopYAtX(pPoint->x);
    const float fBottom = q.v[2].y;
    const float y = pPoint->y;
    if (GetAttribute() & OBJATTR_RIDEON)
        return y <= fTop ? -1 : 1;
    if (Near(y, fTop) || Near(y, fBottom))
        return 0;
    if (y <= fTop)
        return -1;
    return y > fBottom ? 1 : 0;
}

// WhichY never returns 0 for RIDEON, so a RIDEON label contains no point, and FindCrossings then
// accepts none of its crossings.
BOOL CObjectLabel::Contains(const D3DVECTOR* pPoint)
{
    return WhichX(pPoint->x) == 0 && WhichY(pPoint) == 0;
}

// Measured from corner v[0]: a RUNUP top lowers y by one for every three of x, and a RUNDOWN top
// raises it. RUNUP wins if both bits are set. With v[0] at (100,200), x 130 gives 190 for RUNUP,
// 210 for RUNDOWN and 200 otherwise.
float CObjectLabel::TopYAtX(float x)
{
    HITQUAD q;
    GetQuad(&q);
    const DWORD dwAttr = GetAttribute();
    if (dwAttr & OBJATTR_RUNUP)
        return q.v[0].y - (x - q.v[0].x) / 3.0f;
    if (dwAttr & OBJATTR_RUNDOWN)
        return q.v[0].y + (x - q.v[0].x) / 3.0f;
    return q.v[0].y;
}

// With v[0] at (100,200), y 190 on a RUNUP top gives x 130, matching TopYAtX. A flat top returns
// v[0].x for any y.
float CObjectLabel::XAtTopY(float y)
{
    HITQUAD q;
    GetQuad(&q);
    const DWORD dwAttr = GetAttribute();
    if (dwAttr & OBJATTR_RUNUP)
        return q.v[0].x + 3.0f * (q.v[0].y - y);
    if (dwAttr & OBJATTR_RUNDOWN)
        return q.v[0].x - 3.0f * (q.v[0].y - y);
    return q.v[0].x;
}

void CObjectLabel::DebugDrawQuad()
{
    HITQUAD q;
    GetQuad(&q);
    // The drawn outline is shifted by m_fOffsetY, while the tests in this file use GetQuad
    // unshifted.
    for (D3DVECTOR& c : q.v)
        c.y += m_fOffsetY;
    CDebugPrim::GetInstance()->AddQuad(kDebugLayerBit, q.v, 0xFFFF0000, 3.0f);
}

int CObjectLabel::CheckVert(const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pInfo)
{
    const DWORD dwAttr = GetAttribute();
    // The test returns 0 for a NOTOUCH or finished label, for a start already inside, and for a
    // start outside the quad's x span. Any x travel raises the runtime assert, and the test then
    // goes on.
    if ((dwAttr & OBJATTR_NOTOUCH) || IsFinished())
        return 0;
    DebugDrawQuad();
    const int nFrom = WhichY(pPoint);
    if (nFrom == 0) {
        CDebugInfo::Trace(7, "Assert : すでにオブジェに含まれています CheckVert 無視可能 [pos = (%f %f)  obj = %s]\n",
                          (double)pPoint->x, (double)pPoint->y, m_pObject ? GetDebugText() : "");
        return 0;
    }
    if (!Near(pMove->x, 0.0f))
        RaiseRuntimeAssert("IsEqual(vDiff.x, 0.0f)", __FILE__, __LINE__);
    const int nDir = SignOf(pMove->y);
    const D3DVECTOR vDest = Vec(pPoint->x + pMove->x, pPoint->y + pMove->y);
    if (WhichX(pPoint->x) != 0)
        return 0;
    HITQUAD q;
    GetQuad(&q);
    const float fTop = TopYAtX(pPoint->x);
    const float fBottom = q.v[2].y;
    // The destination is re-classed against the top and bottom at the start's x, so a move that
    // passes right through the label still meets it. Example: with top 200 and bottom 264, a move
    // from (120,180) by +30 lands at 210, inside, and gives a TOP contact at (120,200). A move by
    // +10 stays above and gives none.
    int nDest = WhichY(&vDest);
    if (Contains(&vDest))
        nDest = 0;
    else if (vDest.y < fTop)
        nDest = -1;
    else if (vDest.y > fBottom)
        nDest = 1;
    D3DVECTOR vContact;
    int nKind;
    if (nFrom < 0) {
        if (nDest == -1)
            return 0;
        vContact = Vec(pPoint->x, fTop);
        nKind = CONTACT_TOP;
    } else {
        // From below, contact at the bottom needs a destination that is not below. A RIDEON label
        // never stops an upward move, and WhichY calls every point under its top 1, so only a move
        // starting above its top can meet it.
        if (nDest == 1 || (nDir < 0 && (dwAttr & OBJATTR_RIDEON)))
            return 0;
        vContact = Vec(pPoint->x, fBottom);
        nKind = CONTACT_BOTTOM;
    }
    MarkPoint(vContact, 0xFFFFFFFF);
    // Unlike CheckMove's contacts, this record carries no attribute and no label.
    FillContact(pInfo, vContact, nKind, 0, nullptr);
    return 1;
}

int CObjectLabel::FindCrossings(const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pFirst,
                                CONTACTINFO* pSecond)
{
    *pFirst = CONTACTINFO{};
    *pSecond = CONTACTINFO{};
    // The move is followed along its glide line, one pixel of y per three of x with sign s. A move
    // with no y travel gives s 0: a level line that can only cross the sides.
    const int sx = SignOf(pMove->x), sy = SignOf(pMove->y);
    if (sx == 0)
        return 0;
    const float s = (float)(sx * sy);
    HITQUAD box;
    GetBoxQuad(&box);
    // Crossings are sought on the unshaped box quad; the shaped quad only decides, through
    // Contains, whether they count.
    const float fLeft = box.v[0].x, fRight = box.v[1].x, fTop = box.v[0].y, fBottom = box.v[2].y;
    const float px = pPoint->x, py = pPoint->y;
    const DWORD dwAttr = GetAttribute();

    CONTACTINFO cand[4];
    int nCand = 0;
    // A crossing is kept only within its edge's span on the box, plus tolerance. A corner reached
    // by both a side line and a top or bottom line is kept once.
    auto offer = [&](float x, float y, int nKind) {
        const bool bOnOutline = (nKind == CONTACT_LEFT || nKind == CONTACT_RIGHT)
                                    ? (y >= fTop - kTolerance && y <= fBottom + kTolerance)
                                    : (x >= fLeft - kTolerance && x <= fRight + kTolerance);
        if (!bOnOutline)
            return;
        for (int i = 0; i < nCand; i++) {
            if (Near(cand[i].pos.x, x) && Near(cand[i].pos.y, y))
                return;  // a corner met by two edges
        }
        FillContact(&cand[nCand++], Vec(x, y), nKind, dwAttr, this);
    };
    if (s != 0.0f) {
        // Example: box 100..164 by 200..264, from (40,180) moving (+3,+1), gives s 1. The top is
        // met at (100,200) and the left side at the same corner, which is dropped as a duplicate.
        // The right side is met near (164,221.3), and the bottom at x 292, off the box.
        offer(px + 3.0f * s * (fTop - py), fTop, CONTACT_TOP);
        offer(px + 3.0f * s * (fBottom - py), fBottom, CONTACT_BOTTOM);
    }
    offer(fLeft, py + s * (fLeft - px) / 3.0f, CONTACT_LEFT);
    offer(fRight, py + s * (fRight - px) / 3.0f, CONTACT_RIGHT);
    if (nCand < 2)
        return 0;
    // Only the leftmost and rightmost crossings are used. If they share an x, or neither lies
    // inside the shaped quad, there is no contact.
    int nLo = 0, nHi = 0;
    for (int i = 1; i < nCand; i++) {
        if (cand[i].pos.x < cand[nLo].pos.x)
            nLo = i;
        if (cand[i].pos.x > cand[nHi].pos.x)
            nHi = i;
    }
    const CONTACTINFO lo = cand[nLo], hi = cand[nHi];
    if (!(lo.pos.x < hi.pos.x))
        return 0;
    const BOOL bLoIn = Contains(&lo.pos), bHiIn = Contains(&hi.pos);
    if (!bLoIn && !bHiIn)
        return 0;
    const bool bBetween = lo.pos.x < px && px < hi.pos.x;
    // Moving right from outside meets lo first. A start between the two has already passed lo, so
    // hi comes first. A leftward move mirrors both cases.
    bool bLoFirst = (sx > 0) != bBetween;
    // With both travels positive and only hi inside, lo is taken first; with both negative and
    // only lo inside, hi is. Either case sets s_bGlide, which CheckMove's side case reads.
    if (sx > 0 && sy > 0 && bHiIn && !bLoIn) {
        bLoFirst = true;
        s_bGlide = 1;
    } else if (sx < 0 && sy < 0 && bLoIn && !bHiIn) {
        bLoFirst = false;
        s_bGlide = 1;
    }
    *pFirst = bLoFirst ? lo : hi;
    *pSecond = bLoFirst ? hi : lo;
    return 1;
}

// The point where the movement meets the top line of the quad (the slope line of a slope piece).
static int MeetTopLine(CObjectLabel* pLabel, const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pInfo)
{
    HITQUAD q;
    pLabel->GetQuad(&q);
    INTERSECTINFO hit;
    // The move is intersected with the top edge v[0] to v[1] of the shaped quad. The contact is
    // then put on the TopYAtX line at that x, and dropped if the shaped quad does not contain it.
    if (!IntersectSegments(pPoint->x, pPoint->y, pPoint->x + pMove->x, pPoint->y + pMove->y, q.v[0].x, q.v[0].y,
                           q.v[1].x, q.v[1].y, &hit))
        return 0;
    const D3DVECTOR vContact = Vec(hit.x, pLabel->TopYAtX(hit.x));
    if (!pLabel->Contains(&vContact))
        return 0;
    FillContact(pInfo, vContact, CONTACT_TOP, pLabel->GetAttribute(), pLabel);
    return 1;
}

int CObjectLabel::SlopeContactUp(const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pInfo)
{
    const DWORD dwAttr = GetAttribute();
    const int nProduct = SignOf(pMove->x) * SignOf(pMove->y);
    // This applies to RUNUP labels, or to TOUCH labels when x and y travel share a sign.
    // SlopeContactDown below takes RUNDOWN labels, or TOUCH labels with opposite signs.
    if (!(dwAttr & OBJATTR_RUNUP) && !((dwAttr & OBJATTR_TOUCH) && nProduct == 1))
        return 0;
    return MeetTopLine(this, pPoint, pMove, pInfo);
}

int CObjectLabel::SlopeContactDown(const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pInfo)
{
    const DWORD dwAttr = GetAttribute();
    const int nProduct = SignOf(pMove->x) * SignOf(pMove->y);
    if (!(dwAttr & OBJATTR_RUNDOWN) && !((dwAttr & OBJATTR_TOUCH) && nProduct == -1))
        return 0;
    return MeetTopLine(this, pPoint, pMove, pInfo);
}

int CObjectLabel::CheckMove(const D3DVECTOR* pPoint, const D3DVECTOR* pMove, CONTACTINFO* pInfo, CBoundable* pBody)
{
    const DWORD dwAttr = GetAttribute();
    if ((dwAttr & OBJATTR_NOTOUCH) || IsFinished())
        return 0;
    DebugDrawQuad();
    D3DVECTOR vStart = *pPoint;
    if (Contains(&vStart)) {
        CDebugInfo::Trace(7,
                          "Assert : すでにオブジェに含まれています(補正可能) [type = %d  pos = (%f %f)  obj = %s  "
                          "attr = %08x]\n",
                          pBody ? pBody->m_nKind : -1, (double)vStart.x, (double)vStart.y,
                          m_pObject ? GetDebugText() : "", (unsigned)dwAttr);
        // A start inside the shaped quad is only repaired when it lies on a box side. It is moved
        // one pixel out and tested from there, so x 100.004 on left side 100 becomes 99.004. Any
        // other inside start marks the body BOUND_STATE_EMBEDDED and gives no contact.
        HITQUAD box;
        GetBoxQuad(&box);
        if (Near(vStart.x, box.v[0].x)) {
            vStart.x -= 1.0f;
        } else if (Near(vStart.x, box.v[1].x)) {
            vStart.x += 1.0f;
        } else {
            if (pBody)
                pBody->SetState(pBody->GetState() | BOUND_STATE_EMBEDDED);
            return 0;
        }
    }
    const int sx = SignOf(pMove->x), sy = SignOf(pMove->y);
    s_bGlide = 0;
    CONTACTINFO first, second;
    if (!FindCrossings(&vStart, pMove, &first, &second))
        return 0;
    MarkPoint(first.pos, 0xFFFF0000);
    CONTACTINFO contact{};
    int bContact = 0;
    // The first crossing's kind picks the test. A bottom crossing counts when reached. A top
    // crossing needs the second crossing inside and the first reached; TOUCH then takes it as it
    // is, and slopes move it onto their top line through MeetTopLine when the travel signs suit
    // them.
    switch (first.nKind) {
    case CONTACT_BOTTOM:
        contact = first;
        bContact = IsReached(first, &vStart, pMove);
        break;
    case CONTACT_TOP:
        if (!Contains(&second.pos) || !IsReached(first, &vStart, pMove))
            break;
        if (dwAttr & OBJATTR_TOUCH) {
            contact = first;
            bContact = 1;
        } else if ((dwAttr & OBJATTR_RUNUP) && sx * sy == 1) {
            bContact = MeetTopLine(this, &vStart, pMove, &contact);
        } else if ((dwAttr & OBJATTR_RUNDOWN) && sx * sy == -1) {
            bContact = MeetTopLine(this, &vStart, pMove, &contact);
        }
        break;
    case CONTACT_LEFT:
    case CONTACT_RIGHT: {
        const bool bLeft = first.nKind == CONTACT_LEFT;
        // A start already within the x span goes to a slope helper: a left side without glide, or
        // a right side with glide, uses SlopeContactDown, and the other two cases use
        // SlopeContactUp. From outside, a reached side crossing inside the shaped quad is the
        // contact. Failing that, left sides try the up slope and right sides the down slope.
        if (WhichX(vStart.x) == 0) {
            bContact = (bLeft != (bool)s_bGlide) ? SlopeContactDown(&vStart, pMove, &contact)
                                                  : SlopeContactUp(&vStart, pMove, &contact);
        } else if (Contains(&first.pos) && IsReached(first, &vStart, pMove)) {
            contact = first;
            bContact = 1;
        } else {
            bContact = bLeft ? SlopeContactUp(&vStart, pMove, &contact) : SlopeContactDown(&vStart, pMove, &contact);
        }
        break;
    }
    default: break;
    }
    if (!bContact)
        return 0;
    MarkPoint(contact.pos, 0xFFFFFFFF);
    // FindCrossings and MeetTopLine already fill these; setting them again gives every path this
    // label and its current attribute. pInfo may be null.
    contact.pLabel = this;
    contact.dwAttribute = dwAttr;
    if (pInfo)
        *pInfo = contact;
    return 1;
}

/*
 * Places one stage object type in the stage as a label that scrolls left, collides and can be
 * destroyed. SetObject links the type. Setup creates the explosions of destroyable types through
 * the stage hook. Spawn registers the label with CCrushableSet, takes its durability from the
 * type's crush life and resets its state. Update moves the label each frame, keeps running
 * explosions centred on it, and finishes it when it leaves the screen or has exploded. Collision
 * code reads quads whose top edge follows the slope attributes, player bullets lower the
 * durability until the label bursts, and Draw2D and Draw3D hand the offset position to the type.
 */
#include "stage/ObjectLabel.h"

#include <cmath>
#include <cstdio>

#include "engine/motion/AppTimer.h"
#include "engine/motion/Geometry.h"
#include "engine/base/Log.h"
#include "engine/sound/PCMManagerTask.h"
#include "stage/Object.h"
#include "stage/StageHooks.h"

namespace {

const char kEnemyDamageWave[] = ".\\GameData\\System\\EnemyDamage.wav";
// Five small explosions start 125 ms apart (at 0 to 500 ms), and the large one follows at 625 ms.
const int kBurstCount = 5;
const DWORD kBurstDelay = 125;

D3DVECTOR Vec(float x, float y, float z)
{
    D3DVECTOR v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Halves away from zero, to one decimal place.
float RoundToOneDecimal(float f)
{
    // Rounds half away from zero: -1.26 gives -12.6 - 0.5 = -13.1, which truncates to -13, so
    // -1.3; -1.25 also gives -1.3.
    float fHalf = f < 0.0f ? -0.5f : 0.5f;
    return std::trunc(f * 10.0f + fHalf) / 10.0f;
}

} // namespace

void HITQUAD::SetRect(const RECT& rc)
{
    // Corners go left-top, right-top, right-bottom, left-bottom, the same order the quad code
    // below uses.
    v[0] = Vec((float)rc.left, (float)rc.top, 0.0f);
    v[1] = Vec((float)rc.right, (float)rc.top, 0.0f);
    v[2] = Vec((float)rc.right, (float)rc.bottom, 0.0f);
    v[3] = Vec((float)rc.left, (float)rc.bottom, 0.0f);
}

void HITQUAD::Clear()
{
    for (D3DVECTOR& c : v)
        c = Vec(0.0f, 0.0f, 0.0f);
}

// A quad with every corner at the origin is what Clear leaves, so it marks no hit area.
BOOL HITQUAD::IsEmpty() const
{
    for (const D3DVECTOR& c : v) {
        if (c.x != 0.0f || c.y != 0.0f || c.z != 0.0f)
            return 0;
    }
    return 1;
}

CObjectLabel::CObjectLabel() : CCrushable(CRUSH_LABEL)
{
    // The flash starts stopped and expired, and the label sits at 320, 240 until SetPos moves it.
    m_Flash.Stop();
    m_vPos = Vec(320.0f, 240.0f, 0.0f);
}

CObjectLabel::~CObjectLabel()
{
    // The main explosion survives Release and is deleted only here.
    DeleteBurst();
    delete m_pExplosion;
}

void CObjectLabel::DeleteBurst()
{
    for (IScrollExplosion*& p : m_pExplosions) {
        delete p;
        p = nullptr;
    }
}

int CObjectLabel::Collide(CStage* pStage, CCrushable* pOther)
{
    // Double dispatch: the other crushable decides what being hit by a label means for it; with no
    // other there is no hit.
    return pOther ? pOther->HitByLabel(pStage, this) : 0;
}

BOOL CObjectLabel::IsDestroyable()
{
    return GetCrushBits() != 0;
}

int CObjectLabel::HitByPlayerBullet(CStage*, CCrushable* pBullet)
{
    // Hits are ignored without a type, for indestructible labels, once the label is finished or
    // crushed, and while an explosion is running.
    if (!m_pObject || !IsDestroyable() || m_bFinished || !IsExplosionIdle() || m_bCrushed)
        return 0;
    if (!pBullet || pBullet->m_nCategory != CRUSH_PLAYER_BULLET)
        return 0;
    // Durability counts down by the bullet's power: 16 with power 5 goes 11, 6, 1, then -4, so the
    // fourth hit bursts the label.
    m_nDurability -= static_cast<IPlayerBullet*>(pBullet)->GetPower();
    // A hit the label survives flashes the picture and plays the damage sound.
    if (m_nDurability > 0) {
        StartFlash();
        g_PCMManagerTask.Play(kEnemyDamageWave);
        return 1;
    }
    // The burst explosions are staggered by 125 ms each; missing ones, as when Setup made none,
    // are skipped.
    for (int i = 0; i < kBurstCount; i++) {
        if (m_pExplosions[i])
            m_pExplosions[i]->Start(kBurstDelay * (DWORD)i);
    }
    if (m_pExplosion)
        m_pExplosion->Start(kBurstDelay * kBurstCount);
    // Being crushed blocks further hits, and Update keeps the explosions on the label until it
    // finishes.
    m_bCrushed = 1;
    return 1;
}

BOOL CObjectLabel::IsFinished()
{
    return m_bFinished;
}

void CObjectLabel::SetObject(CObject* pObj)
{
    // A null object is flagged but still stored; the other members check m_pObject.
    if (!pObj)
        RaiseRuntimeAssert("pObj", __FILE__, __LINE__);
    m_pObject = pObj;
}

CObject* CObjectLabel::GetObject()
{
    return m_pObject;
}

void CObjectLabel::SetNumber(int nNumber)
{
    m_nNumber = nNumber;
}

int CObjectLabel::GetNumber()
{
    return m_nNumber;
}

const char* CObjectLabel::GetName()
{
    return m_pObject ? m_pObject->GetName() : nullptr;
}

DWORD CObjectLabel::GetAttribute()
{
    return m_pObject ? m_pObject->GetAttribute() : 0;
}

DWORD CObjectLabel::GetCrushBits()
{
    return m_pObject ? m_pObject->GetCrushBits() : 0;
}

void CObjectLabel::SetLayer(char chLayer)
{
    m_chLayer = chLayer;
}

void CObjectLabel::SetCell(int nColumn, int nRow)
{
    m_nColumn = nColumn;
    m_nRow = nRow;
}

void CObjectLabel::GetCell(int* pnColumn, int* pnRow)
{
    if (pnColumn)
        *pnColumn = m_nColumn;
    if (pnRow)
        *pnRow = m_nRow;
}

void CObjectLabel::SetPos(const D3DVECTOR* pPos)
{
    if (pPos)
        m_vPos = *pPos;
}

void CObjectLabel::SetSpeed(float fSpeed)
{
    m_fSpeed = fSpeed;
}

float CObjectLabel::GetSpeed()
{
    return m_fSpeed;
}

void CObjectLabel::SetTarget(const D3DVECTOR*) {}

void CObjectLabel::SetOffsetY(float fOffset)
{
    m_fOffsetY = fOffset;
}

float CObjectLabel::GetOffsetY()
{
    return m_fOffsetY;
}

HITQUAD* CObjectLabel::GetDamageQuad(HITQUAD* pOut)
{
    // A finished label, or a destroyable one with no durability left, has no damage area;
    // otherwise the area is the plain box, ignoring slopes.
    if (!m_pObject || m_bFinished || (IsDestroyable() && m_nDurability <= 0)) {
        pOut->Clear();
        return pOut;
    }
    return GetBoxQuad(pOut);
}

HITQUAD* CObjectLabel::GetQuad(HITQUAD* pOut)
{
    if (!m_pObject || m_bFinished || (IsDestroyable() && m_nDurability <= 0)) {
        pOut->Clear();
        return pOut;
    }
    int nW = 0, nH = 0;
    m_pObject->GetSize(&nW, &nH);
    const float x = m_vPos.x, y = m_vPos.y, z = m_vPos.z;
    const float w = (float)nW, h = (float)nH;
    // Slopes split the height into thirds: with h = 48, h1 is 16 and h2 is 32.
    const float h1 = h * 0.33333334f, h2 = h * 0.6666667f;
    const DWORD dwAttr = GetAttribute();
    // y grows downwards, and the default is the full box with its top at y.
    float yTL = y, yTR = y, yBR = y + h, yBL = y + h;
    // Only the first matching bit counts. RUNUP1 with h = 48 moves the top from y + 47 on the left
    // to y + 31 on the right and the bottom one pixel below the box, so the low third slopes up to
    // the right; RUNUP2 and RUNUP3 cover the middle and upper thirds.
    if (dwAttr & OBJATTR_RUNUP1) {
        yTL = y + h - 1.0f, yTR = y + h2 - 1.0f, yBR = yBL = y + h + 1.0f;
    } else if (dwAttr & OBJATTR_RUNUP2) {
        yTL = y + h2 - 1.0f, yTR = y + h1 - 1.0f;
    } else if (dwAttr & OBJATTR_RUNUP3) {
        yTL = y + h1 - 1.0f, yTR = y - 1.0f;
    } else if (dwAttr & OBJATTR_RUNDOWN1) {
        yTL = y + h2 - 1.0f, yTR = y + h - 1.0f, yBR = yBL = y + h + 1.0f;
    } else if (dwAttr & OBJATTR_RUNDOWN2) {
        yTL = y + h1 - 1.0f, yTR = y + h2 - 1.0f;
    } else if (dwAttr & OBJATTR_RUNDOWN3) {
        yTL = y - 1.0f, yTR = y + h1 - 1.0f;
    } else if (dwAttr & OBJATTR_RIDEON) {
        yBR = yBL = y;
    }
    pOut->v[0] = Vec(x, yTL, z);
    pOut->v[1] = Vec(x + w, yTR, z);
    pOut->v[2] = Vec(x + w, yBR, z);
    pOut->v[3] = Vec(x, yBL, z);
    return pOut;
}

HITQUAD* CObjectLabel::GetHitQuad(HITQUAD* pOut)
{
    // Same as GetQuad, moved down by the vertical offset that the draws also add.
    GetQuad(pOut);
    for (D3DVECTOR& c : pOut->v)
        c.y += m_fOffsetY;
    return pOut;
}

// The plain picture box at the position, zero-sized when there is no type; unlike GetQuad it
// ignores slopes and the finished state.
HITQUAD* CObjectLabel::GetBoxQuad(HITQUAD* pOut)
{
    int nW = 0, nH = 0;
    if (m_pObject)
        m_pObject->GetSize(&nW, &nH);
    const float x = m_vPos.x, y = m_vPos.y, z = m_vPos.z;
    pOut->v[0] = Vec(x, y, z);
    pOut->v[1] = Vec(x + (float)nW, y, z);
    pOut->v[2] = Vec(x + (float)nW, y + (float)nH, z);
    pOut->v[3] = Vec(x, y + (float)nH, z);
    return pOut;
}

CELLMASK* CObjectLabel::GetHitCellMask(CELLMASK* pOut)
{
    HITQUAD q;
    GetHitQuad(&q);
    RECT rc;
    // The bounding rectangle of the offset quad decides which map cells it covers.
    GetQuadRect(&rc, q.v);
    GetRectCellMask(pOut, rc);
    return pOut;
}

BOOL CObjectLabel::IsInside(const D3DVECTOR* pPoint)
{
    return IsInsideByAngles(pPoint, nullptr);
}

// Adds the angle each edge subtends at the point. Inside a convex quad, or on the interior of an
// edge, the angles total 2 pi (about 6.283); outside they total less. At a rectangle's corner the
// two touching edges are skipped and the rest give only pi/2, so corners count as outside, and a
// cleared quad gives 0.
BOOL CObjectLabel::IsInsideByAngles(const D3DVECTOR* pPoint, float* pfSum)
{
    HITQUAD q;
    GetQuad(&q);
    float fSum = 0.0f;
    for (int i = 0; i < 4; i++) {
        const D3DVECTOR& c0 = q.v[i];
        const D3DVECTOR& c1 = q.v[(i + 1) % 4];
        const float ax = c0.x - pPoint->x, ay = c0.y - pPoint->y;
        const float bx = c1.x - pPoint->x, by = c1.y - pPoint->y;
        const float fLen = Vec2Length(ax, ay) * Vec2Length(bx, by);
        if (fLen == 0.0f)
            continue;  // the point is a corner: that edge adds no angle
        float fCos = (ax * bx + ay * by) / fLen;
        // Clamped so that rounding cannot push acos outside its domain.
        fCos = fCos > 1.0f ? 1.0f : (fCos < -1.0f ? -1.0f : fCos);
        fSum += std::acos(fCos);
    }
    if (pfSum)
        *pfSum = fSum;
    // The window from 6.27 to 6.29 brackets 2 pi against float error.
    return fSum > 6.27f && fSum < 6.29f;
}

BOOL CObjectLabel::IsPointInside(const D3DVECTOR* pPoint)
{
    HITQUAD q;
    GetQuad(&q);
    return IsPointInQuad(q.v, pPoint->x, pPoint->y);
}

// Tests the segment from pPoint - pDir to pPoint against the quad's edges and returns the CONTACT
// kind of the edge it crosses, or 0; only mode 0 is supported.
int CObjectLabel::GetCrossedEdge(const D3DVECTOR* pDir, const D3DVECTOR* pPoint, int nMode, D3DVECTOR* pCross)
{
    if (nMode != 0) {
        RaiseRuntimeAssert("0", __FILE__, __LINE__);
        return 0;
    }
    HITQUAD q;
    GetQuad(&q);
    const float x0 = pPoint->x - pDir->x, y0 = pPoint->y - pDir->y;
    const float x1 = pPoint->x, y1 = pPoint->y;
    // A top or bottom hit must lie nearer than this, 640 at first, or nearer than a side hit
    // already found.
    float fBest = 640.0f;
    int nEdge = 0;
    auto tryEdge = [&](const D3DVECTOR& a, const D3DVECTOR& b, int nKind, bool bNearer) {
        INTERSECTINFO hit;
        if (!IntersectSegments(x0, y0, x1, y1, a.x, a.y, b.x, b.y, &hit))
            return;
        const float fDist = Vec2Length(hit.x - x0, hit.y - y0);
        if (bNearer && !(fDist < fBest))
            return;
        fBest = fDist;
        nEdge = nKind;
        if (pCross)
            *pCross = Vec(hit.x, hit.y, pPoint->z);
    };
    // Side edges count only when the horizontal movement is at least 0.01; a right-edge crossing
    // replaces a left one without comparing distances.
    if (pDir->x <= -0.01f || pDir->x >= 0.01f) {
        tryEdge(q.v[3], q.v[0], CONTACT_LEFT, false);
        tryEdge(q.v[1], q.v[2], CONTACT_RIGHT, false);
    }
    // Moving up (negative y) can cross only the bottom edge; any other movement can cross only the
    // top.
    if (pDir->y < 0.0f)
        tryEdge(q.v[2], q.v[3], CONTACT_BOTTOM, true);
    else
        tryEdge(q.v[0], q.v[1], CONTACT_TOP, true);
    return nEdge;
}

D3DVECTOR* CObjectLabel::PushOut(D3DVECTOR* pOut, const D3DVECTOR* pPoint)
{
    // The segment runs from where the label's own advance came from back to the point. Nothing
    // calls this, so the advance is not run for real (it would step an animated type's frame).
    D3DVECTOR vDir = Vec(m_fSpeed, 0.0f, 0.0f);
    D3DVECTOR vCross{};
    const BOOL bSlope = (GetAttribute() & OBJATTR_SLOPE) != 0;
    // A top contact puts the point 5 above the crossing, or 1 to its left on slopes; a bottom
    // contact puts it 5 below, and side contacts 1 pixel outside.
    switch (GetCrossedEdge(&vDir, pPoint, 0, &vCross)) {
    case CONTACT_TOP:
        *pOut = bSlope ? Vec(vCross.x - 1.0f, vCross.y, vCross.z) : Vec(vCross.x, vCross.y - 5.0f, vCross.z);
        return pOut;
    case CONTACT_BOTTOM: *pOut = Vec(vCross.x, vCross.y + 5.0f, vCross.z); return pOut;
    case CONTACT_LEFT: *pOut = Vec(vCross.x - 1.0f, pPoint->y, pPoint->z); return pOut;
    case CONTACT_RIGHT: *pOut = Vec(vCross.x + 1.0f, vCross.y, vCross.z); return pOut;
    default: break;
    }
    // With no crossing, a point already inside moves just left of the quad's top-left x, and a
    // point outside is returned unchanged.
    HITQUAD q;
    GetQuad(&q);
    *pOut = IsPointInQuad(q.v, pPoint->x, pPoint->y) ? Vec(q.v[0].x - 1.0f, pPoint->y, pPoint->z) : *pPoint;
    return pOut;
}

D3DVECTOR* CObjectLabel::PushOutPath(D3DVECTOR* pOut, const D3DVECTOR* pFrom, const D3DVECTOR* pTo)
{
    // Tests the path against the edges in the order top, left, right, bottom, and snaps the end
    // point to the first edge crossed.
    HITQUAD q;
    GetQuad(&q);
    const DWORD dwAttr = GetAttribute();
    INTERSECTINFO hit;
    auto crosses = [&](const D3DVECTOR& a, const D3DVECTOR& b) {
        return IntersectSegments(pFrom->x, pFrom->y, pTo->x, pTo->y, a.x, a.y, b.x, b.y, &hit) != 0;
    };
    if (crosses(q.v[0], q.v[1])) {
        // A crossed top lands 5 above the edge, bent on slopes by a third of the horizontal
        // distance from the left corner. With the corner at (200, 100) and pTo.x = 230, a RUNUP
        // type gives 100 - 10 - 5 = 85, a RUNDOWN type 105, and a flat top 95.
        float k = (dwAttr & OBJATTR_RUNUP) ? 1.0f / 3.0f : (dwAttr & OBJATTR_RUNDOWN) ? -1.0f / 3.0f : 0.0f;
        *pOut = Vec(pTo->x, q.v[0].y - k * std::fabs(q.v[0].x - pTo->x) - 5.0f, pTo->z);
    } else if (crosses(q.v[3], q.v[0])) {
        *pOut = Vec(hit.x - 1.0f, pTo->y, pTo->z);
    } else if (crosses(q.v[1], q.v[2])) {
        *pOut = Vec(hit.x + 1.0f, pTo->y, pTo->z);
    } else if (crosses(q.v[2], q.v[3])) {
        *pOut = Vec(hit.x, hit.y + 5.0f, pTo->z);
    } else {
        *pOut = *pTo;
    }
    return pOut;
}

void CObjectLabel::StartFlash()
{
    m_Flash.Start();
}

int CObjectLabel::Setup(IDirect3DDevice7* lpDevice, const char*)
{
    // Only destroyable labels get explosions, and only when the stage supplies a factory.
    if (!IsDestroyable())
        return 1;
    IScrollExplosion* (*pfnCreate)() = GetStageHooks().CreateExplosion;
    if (!pfnCreate)
        return 1;
    // The main explosion is made once and reused, while the burst ones are deleted and made anew
    // on each call.
    if (!m_pExplosion)
        m_pExplosion = pfnCreate();
    m_pExplosion->SetStyle(EXPBOMB_STYLE_LARGE);
    DeleteBurst();
    for (int i = 0; i < kBurstCount; i++) {
        m_pExplosions[i] = pfnCreate();
        m_pExplosions[i]->SetStyle(EXPBOMB_STYLE_LARGE);
        m_pExplosions[i]->Load(lpDevice);
    }
    return 1;
}

void CObjectLabel::Release()
{
    // Frees only the burst explosions, which Setup rebuilds.
    DeleteBurst();
}

void CObjectLabel::StopExplosions()
{
    if (m_pExplosion)
        m_pExplosion->Stop();
    for (IScrollExplosion* p : m_pExplosions) {
        if (p)
            p->Stop();
    }
}

void CObjectLabel::Spawn()
{
    if (!m_pObject)
        return;
    // Only destroyable labels join the crushable set; Stop takes them out again.
    if (IsDestroyable())
        CCrushableSet::Register(this);
    m_pObject->StartAnimationClock();
    // Durability restarts at the type's crush life, which is -1 for types without crush bits.
    m_nDurability = m_pObject->GetCrushLife();
    // Explosions drift left faster for faster labels: speed 2 gives a drift of (-0.04, -1).
    const D3DVECTOR vDrift = Vec(-0.01f * m_fSpeed * m_fSpeed, -1.0f, 0.0f);
    if (m_pExplosion)
        m_pExplosion->SetDrift(vDrift);
    if (IsDestroyable()) {
        for (IScrollExplosion* p : m_pExplosions) {
            if (p)
                p->SetDrift(vDrift);
        }
    }
    // Clearing these flags lets a finished label be spawned again.
    m_bCrushed = 0;
    m_Flash.Stop();
    m_bFinished = 0;
}

void CObjectLabel::Update()
{
    if (m_bFinished || !m_pObject)
        return;
    // Moves x left by the speed, or lets an animated type move it and step its frame.
    m_pObject->Advance(m_fSpeed, &m_vPos.x);
    int nW = 0, nH = 0;
    m_pObject->GetSize(&nW, &nH);
    if (m_bCrushed) {
        // The explosion centre uses integer halves (a 33-wide type adds 16) and flips y around 16
        // as Draw3D does, so the explosions sit on the drawn picture.
        const float fCx = m_vPos.x + (float)(nW / 2);
        const float fCy = 16.0f - (m_vPos.y + (float)(nH / 2));
        if (m_pExplosion)
            m_pExplosion->SetPosition(fCx, fCy);
        for (int i = 0; i < kBurstCount && IsDestroyable(); i++) {
            if (m_pExplosions[i])
                m_pExplosions[i]->SetPosition(fCx + g_ExpBombOffset[i].x, fCy - m_fOffsetY - g_ExpBombOffset[i].y);
        }
    }
    // Lets an expired hit flash switch itself off.
    m_Flash.Update();
    // A label ends once it is 64 pixels plus its width past the left edge (x below -96 for a
    // 32-wide type), or once a destroyed label's explosions are over.
    if (m_vPos.x < -64.0f - (float)nW || (IsDestroyable() && IsExplosionFinished() && m_nDurability <= 0))
        Stop();
}

void CObjectLabel::Stop()
{
    m_bFinished = 1;
    if (IsDestroyable())
        CCrushableSet::Unregister(this);
}

int CObjectLabel::Draw2D(IDirectDrawSurface7* lpTarget)
{
    // Once an explosion is running, the picture is no longer drawn.
    if (m_bFinished || !IsExplosionIdle())
        return 1;
    float fOffset = GetOffsetY();
    // A negative offset is rounded to one decimal before drawing, while Draw3D uses it unrounded.
    if (fOffset < 0.0f)
        fOffset = RoundToOneDecimal(fOffset);
    if (!m_pObject)
        return 0;
    const D3DVECTOR vPos = Vec(m_vPos.x, m_vPos.y + fOffset, m_vPos.z);
    // While the timer is paused, the normal picture is drawn even during a flash.
    if (!CAppTimer::IsPaused(0) && m_Flash.IsFlashing())
        return m_pObject->DrawFlash2D(lpTarget, &vPos);
    return m_pObject->Draw2D(lpTarget, &vPos);
}

int CObjectLabel::Draw3D(IDirect3DDevice7* lpDevice)
{
    if (m_bFinished || !IsExplosionIdle())
        return 1;
    if (!m_pObject)
        return 0;
    const D3DVECTOR vPos = Vec(m_vPos.x, m_vPos.y + GetOffsetY(), m_vPos.z);
    return m_pObject->Draw3D(lpDevice, &vPos);
}

const char* CObjectLabel::GetDebugText()
{
    // A shared static buffer, overwritten on each call.
    static char s_szText[256];
    if (!m_pObject) {
        RaiseRuntimeAssert("m_pObject", __FILE__, __LINE__);
        s_szText[0] = 0;
        return s_szText;
    }
    // Gives the name, three-digit number and layer letter, cell, position and speed, for example
    // ab 007A:( 3 12) followed by the position.
    snprintf(s_szText, sizeof(s_szText), "%s %03d%c:(%2d %2d) (%06.2f %06.2f %06.2f) speed = %f", m_pObject->GetName(),
             m_nNumber, m_chLayer, m_nColumn, m_nRow, (double)m_vPos.x, (double)m_vPos.y, (double)m_vPos.z,
             (double)m_fSpeed);
    return s_szText;
}

/*
 * Implements the shared geometry, registry and hit-scoring helpers of enemy projectiles. Boxes are
 * built from the y-up position into screen rows with truncated corners, then turned into cell
 * masks for the hit grid. JoinRegistries and LeaveRegistries wrap the base Fire and Stop with the
 * hit and scroll registries, and the stage's move and draw passes walk the render registry. The
 * player-shot helpers all let the player bullet confirm a hit first, then score it; some also
 * lower hit points and flash.
 */
#include "bullet/EBulletPart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/sound/PCMManagerTask.h"
#include "engine/widget/ShowableSet.h"
#include "engine/picture/Sprite.h"
#include "platform/d3d/D3DX.h"
#include "stage/CrushableSet.h"
#include "stage/Stage.h"

void MakeTruncQuad(D3DVECTOR* pOut, float x, float y, float fHw, float fHh)
{
    // The row is -y. With x 100.7, y -50.4 and half sizes 8 and 4, the box spans 92..108 across
    // and 46..54 down. Truncation goes toward zero, so -3.5 becomes -3, not -4.
    const float fLeft = std::trunc(x - fHw);
    const float fRight = std::trunc(x + fHw);
    const float fTop = std::trunc(-y - fHh);
    const float fBottom = std::trunc(fHh - y);
    pOut[0] = D3DVECTOR{{fLeft}, {fTop}, {0.0f}};
    pOut[1] = D3DVECTOR{{fRight}, {fTop}, {0.0f}};
    pOut[2] = D3DVECTOR{{fRight}, {fBottom}, {0.0f}};
    pOut[3] = D3DVECTOR{{fLeft}, {fBottom}, {0.0f}};
}

void MakeTruncRowQuad(D3DVECTOR* pOut, float x, float fRow, float fHw, float fHh)
{
    const float fLeft = std::trunc(x - fHw);
    const float fRight = std::trunc(x + fHw);
    const float fTop = std::trunc(fRow - fHh);
    const float fBottom = std::trunc(fRow + fHh);
    pOut[0] = D3DVECTOR{{fLeft}, {fTop}, {0.0f}};
    pOut[1] = D3DVECTOR{{fRight}, {fTop}, {0.0f}};
    pOut[2] = D3DVECTOR{{fRight}, {fBottom}, {0.0f}};
    pOut[3] = D3DVECTOR{{fLeft}, {fBottom}, {0.0f}};
}

void SweepQuad(D3DVECTOR* pQuad, float x, float fRow)
{
    // A point already inside the box on an axis leaves that axis alone; otherwise only the nearer
    // pair of edges moves.
    if (x < pQuad[0].x)
        pQuad[0].x = pQuad[3].x = x;
    else if (x > pQuad[1].x)
        pQuad[1].x = pQuad[2].x = x;
    if (fRow < pQuad[0].y)
        pQuad[0].y = pQuad[1].y = fRow;
    else if (fRow > pQuad[2].y)
        pQuad[2].y = pQuad[3].y = fRow;
}

void LowerQuad(D3DVECTOR* pQuad, float dy)
{
    for (int i = 0; i < 4; i++)
        pQuad[i].y += dy;
}

CELLMASK* GetQuadCellMask(CELLMASK* pOut, const D3DVECTOR* pQuad)
{
    RECT rc;
    GetQuadRect(&rc, pQuad);
    GetRectCellMask(pOut, rc);
    return pOut;
}

void CEBulletPart::GetQuad(D3DVECTOR* pOut)
{
    // Half sizes use integer division, so a 65-wide shot gets 32 here and 16 in the hit box.
    MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, (float)(m_nWidth / 2), (float)(m_nHeight / 2));
}

BOOL CEBulletPart::IsOnScreen() const
{
    const float w = (float)m_nWidth, h = (float)m_nHeight, fRow = -m_vPos.y;
    // The screen is a fixed 640 by 480, so a 32-wide shot counts as on screen from x -32 to 672.
    return -w <= m_vPos.x && m_vPos.x <= 640.0f + w && -h <= fRow && fRow <= 480.0f + h;
}

CELLMASK* CEBulletPart::GetRect(CELLMASK* pOut)
{
    D3DVECTOR quad[4];
    GetQuad(quad);
    return GetQuadCellMask(pOut, quad);
}

void CEBulletPart::GetHitQuad(D3DVECTOR* pOut)
{
    MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, (float)(m_nWidth / 2) * 0.5f, (float)(m_nHeight / 2) * 0.5f);
}

CELLMASK* CEBulletPart::GetHitRect(CELLMASK* pOut)
{
    D3DVECTOR quad[4];
    GetHitQuad(quad);
    return GetQuadCellMask(pOut, quad);
}

int CEBulletPart::JoinRegistries(CScrollable* pScroll)
{
    CCrushableSet::Register(this);
    if (pScroll)
        CScrollableSet::Register(pScroll);
    m_bIdle = 0;
    // The call to the base Fire is qualified because a derived Fire that calls JoinRegistries
    // would otherwise recurse. The other registries are joined first, so a full render registry
    // undoes them.
    const int nSlot = CEBulletPart::Fire();
    if (nSlot < 0)
        LeaveRegistries(pScroll);
    return nSlot;
}

void CEBulletPart::LeaveRegistries(CScrollable* pScroll)
{
    m_bIdle = 1;
    CCrushableSet::Unregister(this);
    if (pScroll)
        CScrollableSet::Unregister(pScroll);
    // Qualified for the same reason: CEBScrollPart::Stop calls back into LeaveRegistries.
    CEBulletPart::Stop();
}

void MoveEnemyBullets()
{
    for (IEBulletRender* p : IEBulletRender::GetRegistry())
        p->Move();
}

int DrawEnemyBullets2D(IDirectDrawSurface7* lpSurface)
{
    // Each object's draw result is ignored; the pass always reports 1.
    for (IEBulletRender* p : IEBulletRender::GetRegistry())
        p->Render2D(lpSurface);
    return 1;
}

int DrawEnemyBullets3D(IDirect3DDevice7* lpDevice)
{
    for (IEBulletRender* p : IEBulletRender::GetRegistry())
        p->Render3D(lpDevice);
    return 1;
}

int ConfirmPlayerShot(CStage* pStage, CEBulletPart* pSelf, CCrushable* pBullet)
{
    if (!pBullet || pBullet->m_nCategory != CRUSH_PLAYER_BULLET)
        return 0;
    return pBullet->HitByEnemyBullet(pStage, pSelf);
}

namespace {

int GetShotPower(CCrushable* pBullet)
{
    // Called only after ConfirmPlayerShot has matched the player-bullet category.
    return static_cast<IPlayerBullet*>(pBullet)->GetPower();
}

void ShowPlayerShot(CEBulletPart* pSelf)
{
    pSelf->m_Flash.Start();
    g_PCMManagerTask.Play(EBULLET_DAMAGE_WAVE);
}

} // namespace

int WoundByPlayerShot(CStage* pStage, CEBulletPart* pSelf, CCrushable* pBullet, int* pnHitPoints)
{
    const int nConfirm = ConfirmPlayerShot(pStage, pSelf, pBullet);
    if (!nConfirm)
        return 0;
    const int nDamage = GetShotPower(pBullet);
    // Only the hit points there were to lose are scored: power 5 on 3 hit points scores 30 and
    // leaves -2. There is no flash or sound here.
    if (pStage)
        pStage->AddScore(10 * std::min(nDamage, *pnHitPoints), 0);
    *pnHitPoints -= nDamage;
    return nConfirm;
}

int ScorePlayerShot(CStage* pStage, CEBulletPart* pSelf, CCrushable* pBullet)
{
    const int nConfirm = ConfirmPlayerShot(pStage, pSelf, pBullet);
    if (!nConfirm)
        return 0;
    if (pStage)
        pStage->AddScore(10 * GetShotPower(pBullet), 0);
    ShowPlayerShot(pSelf);
    return nConfirm;
}

int TakePlayerShot(CStage* pStage, CEBulletPart* pSelf, CCrushable* pBullet, int* pnHitPoints)
{
    const int nConfirm = ConfirmPlayerShot(pStage, pSelf, pBullet);
    if (!nConfirm)
        return 0;
    // A negative power counts as 0 and negative hit points as none left, so the score never goes
    // below zero.
    const int nDamage = std::max(GetShotPower(pBullet), 0);
    const long long nPoints = 10LL * std::min(nDamage, std::max(*pnHitPoints, 0));
    if (pStage)
        pStage->AddScore((int)std::min<long long>(nPoints, INT_MAX), 0);
    *pnHitPoints -= nDamage;
    ShowPlayerShot(pSelf);
    return nConfirm;
}

void DrawSpriteAt(IDirect3DDevice7* lpDevice, CSprite& sprite, float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    // The current depth-test setting is read here and put back after the draw.
    DWORD dwZ = 0;
    lpDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &dwZ);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    sprite.Draw(lpDevice, &m);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, dwZ);
}

/*
 * A large enemy shot that shares one sprite loaded once for all bullets. It uses its own sprite
 * only when an owner hands one in. Fire restores the start speed and joins the registries. Move
 * then walks the shot along its angle by the current speed and steps that speed, stopping once it
 * leaves the screen. Render3D scales the sprite by the curve of updates since firing and draws it
 * additively with depth testing briefly off.
 */
#include "bullet/EBBigBullet.h"

#include <cmath>

#include "engine/base/Param.h"
#include "engine/picture/RenderState.h"
#include "platform/d3d/D3DX.h"

namespace {

const float kHitLowering = 16.0f;

float s_fBigSpeed = 6.5f;

} // namespace

CSprite& CEBBigBullet::GetSharedSprite()
{
    static CSprite s_Sprite;
    return s_Sprite;
}

int CEBBigBullet::LoadShared(IDirect3DDevice7* lpDevice)
{
    // Read again at each load, so bullets built afterwards take the configured speed.
    s_fBigSpeed = GetParamFloat("ENEMY_BULLET_SPEED", 2, 6.5f);
    return GetSharedSprite().CreateFromFile(lpDevice, EBBIGBULLET_PICTURE_PATH, nullptr);
}

void CEBBigBullet::ReleaseShared()
{
    GetSharedSprite().Release();
}

float CEBBigBullet::GetDefaultSpeed()
{
    return s_fBigSpeed;
}

float CEBBigBullet::DefaultCurve(int)
{
    return 1.0f;
}

CEBBigBullet::CEBBigBullet()
{
    m_Speed = ACCINFO{};
    // Copies whatever the shared speed is at construction: 6.5 until LoadShared has read the
    // parameter.
    m_Speed.fValue = s_fBigSpeed;
    m_Speed.fStart = s_fBigSpeed;
    m_bIdle = 1;
}

CEBBigBullet::~CEBBigBullet()
{
    Stop();
    Release();
}

// The picture is ready as soon as it is made: there is no first draw to wait for.
int CEBBigBullet::Load(IDirect3DDevice7*)
{
    if (!GetSharedSprite().GetTexture())
        return 0;
    GetSharedSprite().GetSize(&m_nWidth, &m_nHeight);
    return 1;
}

void CEBBigBullet::SetSprite(IDirect3DDevice7*, CSprite* pSprite)
{
    if (!pSprite)
        return;
    pSprite->GetSize(&m_nWidth, &m_nHeight);
    m_pSprite = pSprite;
    m_bExternalSprite = 1;
}

void CEBBigBullet::GetQuad(D3DVECTOR* pOut)
{
    // Halved in integers before the float conversion: a 33 px width gives 16, and an owner's
    // sprite halves it again to 8.
    float fHw = (float)(m_nWidth / 2), fHh = (float)(m_nHeight / 2);
    if (m_bExternalSprite) {
        fHw *= 0.5f;
        fHh *= 0.5f;
    }
    MakeTruncQuad(pOut, m_vPos.x, m_vPos.y, fHw, fHh);
}

void CEBBigBullet::GetHitQuad(D3DVECTOR* pOut)
{
    if (m_bExternalSprite)
        GetQuad(pOut);
    else
        CEBulletPart::GetHitQuad(pOut);
    // All four corners are lowered by the same amount, so the box keeps its size and only moves
    // down.
    for (int i = 0; i < 4; i++)
        pOut[i].y += m_fViewOffset + kHitLowering;
}

int CEBBigBullet::Fire()
{
    Stop();
    // Resetting the value and the reached flag lets a reused bullet start again from its start
    // speed rather than from where it stopped.
    m_Speed.fValue = m_Speed.fStart;
    m_Speed.nReached = 0;
    m_nFrameCount = 0;
    // Returns the render slot, or -1 when there is none.
    return JoinRegistries(this);
}

void CEBBigBullet::Move()
{
    if (m_bIdle)
        return;
    m_vPos.x += std::cos(m_fAngle) * m_Speed.fValue;
    m_vPos.y += std::sin(m_fAngle) * m_Speed.fValue;
    m_Speed.Step();
    m_nFrameCount++;
    if (!IsOnScreen())
        Stop();
}

int CEBBigBullet::Render3D(IDirect3DDevice7* lpDevice)
{
    if (m_bIdle)
        return 1;
    // A null curve draws the shot at its natural size.
    const float fScale = m_pfnCurve ? m_pfnCurve(m_nFrameCount) : 1.0f;
    D3DXMATRIX mMove, mScale, mLocal;
    D3DXMatrixTranslation(&mMove, m_vPos.x, m_vPos.y, m_vPos.z);
    D3DXMatrixScaling(&mScale, fScale, fScale, 1.0f);
    // Scale first and translate second, so the shot grows about its own centre and not about the
    // origin.
    D3DXMatrixMultiply(&mLocal, &mScale, &mMove);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    DWORD dwZ = 0;
    // The depth setting is saved here and restored after the draw, so later drawing keeps whatever
    // setting was in force.
    lpDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &dwZ);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    // Falls back to the shared picture when the external flag is set but no sprite was stored.
    CSprite* pSprite = m_bExternalSprite && m_pSprite ? m_pSprite : &GetSharedSprite();
    pSprite->Draw(lpDevice, &mLocal);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, dwZ);
    return 1;
}

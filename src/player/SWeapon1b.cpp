/*
 * Holds two shield sprites, loaded from files or built from given surfaces. Start resets the
 * clocks and clears m_bFinished, which starts at 1, so nothing updates or draws before a Start.
 * Update flips the frame every 30 ms and stops itself after the lifetime. Draw renders the current
 * frame additively at m_vPos, scaled, with m_nFacing mirroring it horizontally.
 */
#include "player/SWeapon1b.h"

#include "engine/motion/AppTimer.h"
#include "engine/picture/RenderState.h"
#include "player/WeaponDraw.h"

int CSWeapon1b::Load(IDirect3DDevice7* lpDevice)
{
    m_Frame[0].Release();
    m_Frame[1].Release();
    m_Frame[0].CreateFromFile(lpDevice, ION_SHIELD1_PATH, nullptr);
    m_Frame[1].CreateFromFile(lpDevice, ION_SHIELD2_PATH, nullptr);
    return 1;
}

int CSWeapon1b::Create(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpFrame1, IDirectDrawSurface7* lpFrame2)
{
    m_Frame[0].Release();
    m_Frame[1].Release();
    // A bitwise & tries both frames even if the first fails.
    const int bOk = m_Frame[0].Create(lpDevice, lpFrame1, nullptr) & m_Frame[1].Create(lpDevice, lpFrame2, nullptr);
    return bOk ? 1 : 0;
}

void CSWeapon1b::Start()
{
    m_dwStart = m_dwFrameTime = CAppTimer::GetElapsed(0);
    m_dwFramePeriod = 30;
    m_nFrameCount = 2;
    m_nFrame = 0;
    m_bFrameLock = 0;
    m_bFinished = 0;
}

void CSWeapon1b::Update()
{
    if (m_bFinished)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // With the 30 ms period, the frames alternate roughly 26 times over the default 800 ms.
    if (!m_bFrameLock && dwNow - m_dwFrameTime > m_dwFramePeriod) {
        m_dwFrameTime = dwNow;
        m_nFrame = (m_nFrame + 1) % m_nFrameCount;
    }
    if (dwNow - m_dwStart > m_dwLifetime)
        Stop();
}

int CSWeapon1b::Draw(IDirect3DDevice7* lpDevice)
{
    if (m_bFinished || !lpDevice || !m_Frame[m_nFrame].GetTexture())
        return 1;
    lpDevice->SetTexture(0, nullptr);
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    // A negative m_nFacing turns the x scale negative and mirrors the frame.
    const D3DMATRIX m = ScaleRotateMove((float)m_nFacing * m_fScale, m_fScale, 0.0f, m_vPos.x, m_vPos.y, m_vPos.z);
    return m_Frame[m_nFrame].Draw(lpDevice, &m);
}

/*
 * Builds and steps the heroine fixture. SetUp resets the generated data, parameters, key recorder,
 * frame clock and option flags, brings sound up only when the device allows it, then loads the
 * shared images and a fresh player; TearDown releases them in roughly the reverse order. Tick
 * repeats one stage step: clock, Update, Move, a flat-ground terrain pass, then the key record.
 * StartStanding uses Tick to bring her in and park her. UseParams rewrites Param.txt and builds a
 * new player, so anything set on the old one must be set again.
 */
#include "player/PlayerFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/motion/AppTimer.h"
#include "engine/picture/BmpIndex.h"
#include "engine/base/Param.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/widget/ShowableSet.h"
#include "engine/sound/Sound.h"
#include "engine/frame/WinMain.h"
#include "pack/teskFile.h"
#include "platform/win/Win.h"
#include "stage/CrushableSet.h"
#include "support/GeneratedData.h"

void CPlayerFixture::SetUp()
{
    CDeviceFixture::SetUp();
    LinkGeneratedData();
    CFile reset(1);
    ClearParams();
    CKeyRecorder::InitKeyMap();
    CKeyRecorder::GetInstance()->Reset();
    CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
    CAppTimer::ResetFrameClock();
    CAppTimer::ResetAll();
    for (int& flag : g_nOptionFlags)
        flag = 0;
    // Sound is optional: m_bSound records whether it came up, so TearDown releases only what was
    // started and tests can skip their sound checks.
    if (InitSound(nullptr) == 1) {
        g_PCMManagerTask.Init();
        m_bSound = true;
    }
    ASSERT_EQ(LoadSystemIndexes(g_lpD3DDevice), 1);
    ASSERT_EQ(CPBullet::LoadImages(g_lpD3DDevice), 1);
    m_pPlayer = std::make_unique<CPlayer>();
    ASSERT_EQ(m_pPlayer->Load(g_lpD3DDevice), 1);
}

void CPlayerFixture::TearDown()
{
    // The player is destroyed before the shared bullet images and system indexes are released.
    m_pPlayer.reset();
    CPBullet::ReleaseImages();
    ReleaseSystemIndexes();
    CCrushableSet::Clear();
    CScrollableSet::Clear();
    if (m_bSound) {
        g_PCMManagerTask.Release();
        ReleaseSound();
    }
    CKeyRecorder::DeleteInstance();
    CKeyRecorder::ClearKeyMap();
    ClearParams();
    CDeviceFixture::TearDown();
}

void CPlayerFixture::UseParams(const std::vector<std::string>& lines)
{
    {
        std::ofstream f("Param.txt", std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            f << line << "\r\n";
    }
    ClearParams();
    ASSERT_EQ(LoadParamFile("Param.txt"), 1);
    // The new player reads the parameters just loaded; the old player and anything set on it are
    // dropped here.
    m_pPlayer = std::make_unique<CPlayer>();
    m_pPlayer->Load(g_lpD3DDevice);
}

float CPlayerFixture::JumpSpeed()
{
    return GetParamFloat("JUMP", 0, 0.0f);
}

float CPlayerFixture::Gravity()
{
    // GRAVITY is kept in tenths: a GRAVITY of 10 gives a pull of 1.0 per tick.
    return GetParamFloat("GRAVITY", 0, 0.0f) * 0.1f;
}

// With the default of 1000 ms, 1000 * 60 / 1000 + 1 gives 61 ticks, one more than sixty 16.67 ms
// frames.
int CPlayerFixture::BlinkTicks()
{
    // Ticks of 16 and 17 ms: sixty of them are a second at most.
    return GetParamInt("GLIM_TIME", 0, 1000) * 60 / 1000 + 1;
}

void CPlayerFixture::Terrain()
{
    CPlayer& p = *m_pPlayer;
    D3DVECTOR pos;
    p.GetPosition(&pos);
    const D3DVECTOR a = p.GetVectorA(), b = p.GetVectorB();
    D3DVECTOR c{a.x + b.x, a.y + b.y, 0.0f};
    DWORD st = p.GetState();
    // If this tick's move would reach the ground, the vertical move is dropped, Land puts her on
    // kGroundY and the slope bits give way to FLAT; otherwise she is in the air and JUMP is set.
    if (pos.y + c.y >= kGroundY) {
        c.y = 0.0f;
        p.Land(kGroundY);
        st = p.GetState();
        st = (st & ~(DWORD)PLAYER_STATE_SLOPES) | PLAYER_STATE_FLAT;
    } else {
        st = (st | PLAYER_STATE_JUMP) & ~(DWORD)PLAYER_STATE_SLOPES;
    }
    p.SetState(st);
    // A and B are folded into C, which the next tick's Move applies, so each move shows up one
    // tick late.
    p.SetVectorA(D3DVECTOR{});
    p.SetVectorB(D3DVECTOR{});
    p.SetVectorC(c);
}

void CPlayerFixture::Tick()
{
    // The clock advances first so that Update sees the new elapsed time; the key record is taken
    // last, after the tick's state is settled.
    CAppTimer::FrameTick();
    m_pPlayer->Update();
    m_pPlayer->Move();
    Terrain();
    m_pPlayer->UpdateKeyRecord();
}

void CPlayerFixture::Ticks(int n)
{
    for (int i = 0; i < n; i++)
        Tick();
}

void CPlayerFixture::ReleaseAll()
{
    for (int vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, (int)'Z', (int)'X', (int)'C', VK_SHIFT})
        Release(vk);
}

void CPlayerFixture::StartStanding(float x, int bPlayback)
{
    m_pPlayer->Start(bPlayback, 1);
    // The 200-tick cap makes a stuck entry end the loop instead of hanging the test.
    for (int i = 0; i < 200 && (m_pPlayer->GetState() & PLAYER_STATE_ENTERING); i++)
        Tick();
    Tick();
    D3DVECTOR pos = Pos();
    pos.x = x;
    m_pPlayer->SetPosition(pos);
    // Clearing C drops the move queued for the next Move, so she stays exactly at x.
    m_pPlayer->SetVectorC(D3DVECTOR{});
}

D3DVECTOR CPlayerFixture::Pos()
{
    D3DVECTOR v;
    m_pPlayer->GetPosition(&v);
    return v;
}

int CPlayerFixture::SoundState(const char* pszPath)
{
    const int nSlot = g_PCMManagerTask.FindSystemSlot(pszPath);
    // A negative slot means the file is not loaded, which is reported as -1.
    return nSlot < 0 ? -1 : g_PCMManagerTask.GetState(PCM_BANK_SYSTEM, nSlot);
}

void CPlayerFixture::ClearSoundRequests()
{
    // One manager update is run so that later checks see the requests made after this call.
    g_PCMManagerTask.Update();
}

// The play options (their icons, and what they change of damage, jump and power) and the
// CONSTRUCTIVE bonus counted on the frame clock, recorded and played back.
#include <gtest/gtest.h>

#include <memory>

#include "engine/motion/AppTimer.h"
#include "engine/base/Param.h"
#include "engine/input/KeyRecorder.h"
#include "engine/frame/WinMain.h"
#include "player/Constructive.h"
#include "player/OptionIcon.h"
#include "player/PlayerFixture.h"
#include "stage/Stage.h"

namespace {

using OptionRun = CPlayerFixture;

// A tally that is only ever shown or hidden.
class Tally : public IStageClear {
public:
    // Tally answers Load with success and keeps no resources, so the stage sees a working tally
    // whose only changing state is m_bHidden.
    int Load(IDirect3DDevice7*) override { return 1; }
    void Start() override { m_bHidden = 0; }
    void Update() override {}
    void Hide() override { m_bHidden = 1; }
    int Draw(IDirectDrawSurface7*) override { return 1; }
    int IsHidden() override { return m_bHidden; }
    int GetState() override { return 0; }
    int GetTotal() override { return 0; }
    void SetLastStage(int) override {}
    void SetResults(int, int, int) override {}
    // The tally starts hidden, so a tally that is never started does not hold back the bonus;
    // Start clears the flag and Hide sets it again.
    int m_bHidden = 1;
};

class ConstructiveRun : public CPlayerFixture {
protected:
    void SetUp() override
    {
        CPlayerFixture::SetUp();
        // The stage is built from the player before she is stood at x 400, which is on the paying
        // side of the view: moving her to 300 stops the points.
        m_pStage = std::make_unique<CStage>(*m_pPlayer);
        StartStanding(400.0f);
        ASSERT_EQ(m_Bonus.Load(g_lpD3DDevice), 1);
        m_Bonus.Start();
    }
    // n ticks of the bonus on the frame clock; the points it added.
    int Run(int n)
    {
        const int nBefore = m_pPlayer->GetPoint();
        for (int i = 0; i < n; i++) {
            CAppTimer::FrameTick();
            m_Bonus.Update();
            m_Bonus.UpdateBonus(*m_pPlayer, *m_pStage);
            CKeyRecorder::GetInstance()->NextFrame();
            CKeyRecorder::GetInstance()->GetPlayKeyCode();
        }
        // Returns only the points gained over the n ticks. For example, 60 ticks make one second,
        // which is 20 completed 50 ms steps, and 20 × 50 gives 1000.
        return m_pPlayer->GetPoint() - nBefore;
    }
    void MoveTo(float x)
    {
        D3DVECTOR v;
        m_pPlayer->GetPosition(&v);
        v.x = x;
        m_pPlayer->SetPosition(v);
    }

    void TearDown() override
    {
        // The stage goes before the base teardown, ahead of the player it was built from.
        m_pStage.reset();
        CPlayerFixture::TearDown();
    }

    std::unique_ptr<CStage> m_pStage;
    CConstructive m_Bonus;
};

} // namespace

TEST(OptionIcons, PackedFromTheLeftInTheirOrderAndMovedAsideInAReplay)
{
    const int all[3] = {1, 1, 1};
    int x[3];
    // Places are 24 px apart from the given left edge: 47, 71, 95.
    COptionIcon::GetIconPlaces(47, 0, all, x);
    EXPECT_EQ(x[0], 47);
    EXPECT_EQ(x[1], 71);
    EXPECT_EQ(x[2], 95);
    // In a replay every place moves 32 px right: 79, 103, 127.
    COptionIcon::GetIconPlaces(47, 1, all, x);
    EXPECT_EQ(x[0], 79);
    EXPECT_EQ(x[1], 103);
    EXPECT_EQ(x[2], 127);
    // High jump alone (the second flag of the replay order) takes the first place.
    const int jump[3] = {0, 1, 0};
    COptionIcon::GetIconPlaces(47, 0, jump, x);
    EXPECT_EQ(x[0], -1);
    EXPECT_EQ(x[1], -1);
    // Output slots do not follow the input order. The jump flag, second in the input, fills the
    // last output slot, and slots with no icon get -1.
    EXPECT_EQ(x[2], 47);
    const int none[3] = {0, 0, 0};
    COptionIcon::GetIconPlaces(47, 0, none, x);
    EXPECT_EQ(x[0] + x[1] + x[2], -3);
}

TEST_F(OptionRun, TheIconsAreDrawnAtTheFootOfTheView)
{
    ASSERT_EQ(COptionIcon::Load(g_lpD3DDevice), 1);
    g_nOptionFlags[OPTION_HALF_DAMAGE] = 1;
    g_nOptionFlags[OPTION_DOUBLE_POWER] = 1;
    FillBack(0);
    ASSERT_EQ(COptionIcon::Draw(g_lpDDSBack), 1);
    // Icons sit on row 451 and are checked 12 px in, at their centres. With only two flags set,
    // the third place stays black.
    EXPECT_NE(BackPixel(47 + 12, 451 + 12), 0);
    EXPECT_NE(BackPixel(71 + 12, 451 + 12), 0);
    EXPECT_EQ(BackPixel(95 + 12, 451 + 12), 0);
    COptionIcon::Release();
}

TEST_F(OptionRun, TheOptionsChangeDamageJumpAndPower)
{
    for (int& flag : g_nOptionFlags)
        flag = 1;
    // The player is loaded again after every option flag is turned on, before she is stood up.
    m_pPlayer->Load(g_lpD3DDevice);
    StartStanding();
    CPlayer& p = *m_pPlayer;
    p.Damage(5);
    // Half damage: a hit of 5 takes only 5 of her 100 life.
    EXPECT_EQ(p.GetLife(), 95);
    Ticks(61);
    Press('X');
    Tick();
    // The high jump: the second JUMP value.
    EXPECT_FLOAT_EQ(p.GetVerticalSpeed(), GetParamFloat("JUMP", 1, 0.0f) - Gravity());
    EXPECT_GT(GetParamFloat("JUMP", 1, 0.0f), JumpSpeed());
    // Power 8 is gun level 4 doubled by double power. The base level stays at 1.
    EXPECT_EQ(p.GetGun().GetPower(), 8);
    EXPECT_EQ(p.GetGunBaseLevel(), 1);
}

TEST(ConstructivePoints, FiftyForEachFiftyMsStepCompleted)
{
    EXPECT_EQ(CConstructive::StepPoints(49, 0), 0);
    EXPECT_EQ(CConstructive::StepPoints(50, 0), 50);
    // From 16 to 66 ms is one full 50 ms step, so it pays 50. From 50 to 99 ms is 49 ms, so it
    // pays nothing.
    EXPECT_EQ(CConstructive::StepPoints(66, 16), 50);
    EXPECT_EQ(CConstructive::StepPoints(99, 50), 0);
    EXPECT_EQ(CConstructive::StepPoints(1000, 0), 1000);
}

TEST_F(ConstructiveRun, OneSecondRightOfTheMiddleIsAThousandPoints)
{
    // Sixty ticks of the frame clock make a second.
    EXPECT_EQ(Run(60), 1000);
    EXPECT_EQ(m_Bonus.IsSignOn(), 1);
    MoveTo(300.0f);
    EXPECT_EQ(Run(60), 0);
    EXPECT_EQ(m_Bonus.IsSignOn(), 0);
    MoveTo(400.0f);
    EXPECT_EQ(Run(60), 1000);
}

TEST_F(ConstructiveRun, NothingWhileTheTallyShowsOrAfterItPopsOut)
{
    Tally tally;
    STAGESCREENS screens;
    screens.pStageClear = &tally;
    m_pStage->SetScreens(screens);
    tally.Start();
    EXPECT_EQ(Run(60), 0);
    tally.Hide();
    EXPECT_EQ(Run(60), 1000);
    // Pausing the stage stops the payout. Back in play, PopOut stops it for good and hides the
    // bonus.
    m_pStage->SetState(STAGE_STATE_PAUSE);
    EXPECT_EQ(Run(60), 0);
    m_pStage->SetState(STAGE_STATE_PLAY);
    m_Bonus.PopOut();
    EXPECT_EQ(Run(60), 0);
    EXPECT_EQ(m_Bonus.IsHidden(), 1);
}

TEST_F(ConstructiveRun, AReplayAddsWhatTheRecordHoldsTickForTick)
{
    CKeyRecorder* pRec = CKeyRecorder::GetInstance();
    std::vector<int> recorded, played;
    // The first Start argument is 0 for the recorded run here and 1 for the played-back run below.
    m_pPlayer->Start(0, 1);
    MoveTo(400.0f);
    m_Bonus.Start();
    for (int i = 0; i < 45; i++)
        recorded.push_back(Run(1));
    // The track is closed before playback so the replay reads a finished record.
    pRec->CloseTrack();
    int nSum = 0;
    for (int n : recorded)
        nSum += n;
    // 45 ticks make 750 ms, which is 15 steps of 50 points.
    EXPECT_EQ(nSum, 750);
    // Played back on a clock that runs twice as fast: the points are still the recorded ones.
    m_pPlayer->Start(1, 1);
    MoveTo(400.0f);
    m_Bonus.Start();
    for (int i = 0; i < 45; i++) {
        // This extra FrameTick runs the clock two frames per Run tick. Matching totals show the
        // replay pays what the record holds, not what its own clock measures.
        CAppTimer::FrameTick();
        played.push_back(Run(1));
    }
    EXPECT_EQ(played, recorded);
}

// The paper model of the stage review against the game itself: on crafted courses the whole
// program rides headless with no key but X, and the ticks from which a normal jump (X held past
// the top) clears the obstacle are found by trying the ticks about the edges of the window the
// review predicts. Both windows agree to a tick, at either end and in length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StageReview.h"
#include "TestCourse.h"
#include "engine/input/KeyRecorder.h"
#include "engine/base/Param.h"
#include "scene/Game.h"
#include "scene/ProgramRun.h"
#include "stage/Stage.h"
#include "stage/StageData.h"

namespace {

enum COURSEKIND { COURSE_GAP, COURSE_STEP, COURSE_STAIRS };

// The obstacle's column, and the length of the landing between a stair's two steps.
const int kObstacleColumn = 40;
const int kStairLanding = 6;
const int kCourseScreens = 40;
// X is let go well past the top of the jump; a run is over once she has been out this long
// after she would have been with no jump at all.
const int kHoldTicks = 20;
const int kOverTicks = 120;
// How far from a predicted edge the real one is looked for.
const int kSearchTicks = 4;

// The RR of the ground's top at a column; 0 for none.
int GroundAt(COURSEKIND eKind, int nColumn)
{
    if (eKind == COURSE_GAP)
        return nColumn == kObstacleColumn ? 0 : 1;
    if (nColumn < kObstacleColumn)
        return 1;
    if (eKind == COURSE_STEP)
        return 2;
    return nColumn < kObstacleColumn + kStairLanding ? 2 : 3;
}

// Level ground with the obstacle at column 40, the road at speed v, the boss far beyond.
std::string Course(int v, COURSEKIND eKind)
{
    std::string text = "// a crafted course\r\n#XFIRST " + std::to_string(v) + "\r\n#SHOTLEVEL 1\r\n" COURSE_OBJECTS;
    for (int nRR = 3; nRR >= 1; nRR--) {
        std::string line = "#000C0" + std::to_string(nRR) + ":";
        for (int s = 0; s < kCourseScreens; s++) {
            line += s ? "," : "";
            for (int i = 0; i < MAX_COLUMN_NUM; i++)
                line += GroundAt(eKind, s * MAX_COLUMN_NUM + i) >= nRR ? "G1" : "00";
        }
        text += line + "\r\n";
    }
    return text + "#000XXX:BG0=Sky.bmp\r\n#018XXX:DANGER=Boss\r\n#019XXX:BOSS=M.Zorva\r\n";
}

// Take-off ticks of the game: X goes down after the update pass of the tick.
struct WINDOW {
    int nFirst;
    int nLast;
    int Length() const { return nLast - nFirst + 1; }
};

class JumpWindow : public CProgramRun {
protected:
    void SetUp() override { MakeStageData(); }
    void TearDown() override
    {
        ClearParams();
        std::filesystem::remove_all("GameData");
    }

    // The stage's tick on which she is out, with X pressed on each of the ticks; -1 when she is
    // still riding at nUntil.
    int OutTick(const std::vector<int>& presses, int nUntil)
    {
        CHostHeadless host;
        CObservedGame game(host);
        game.m_bWaitForLoads = true;
        int t = -1, nOut = -1;
        bool bClosing = false;
        game.m_OnUpdate = [&](CObservedGame& g) {
            if (bClosing || g.GetState() != CGame::STATE_STAGE ||
                CKeyRecorder::GetInstance()->GetMode() != KEYREC_MODE_RECORD)
                return;
            t++;
            if (g.GetStage().GetState() == STAGE_STATE_GAMEOVER || t >= nUntil) {
                nOut = g.GetStage().GetState() == STAGE_STATE_GAMEOVER ? t : -1;
                bClosing = true;
                CloseSoonOn(host, g);
                return;
            }
            for (int k : presses) {
                if (t == k)
                    host.PressKey('X');
                if (t == k + kHoldTicks)
                    host.ReleaseKey('X');
            }
        };
        RunOn(host, game, (uint32_t)nUntil + 600);
        host.ReleaseKey('X');
        return nOut;
    }

    // The review of the course in the run's data, and its obstacle at the column.
    static OBSTACLE Predicted(int nColumn)
    {
        ClearParams();
        CStageData data;
        EXPECT_EQ(data.ReadDefinition(".\\GameData\\Stage01\\Stage.txt"), 1);
        const STAGEREVIEW review = ReviewStage(data, ReadJumpPhysics());
        ClearParams();
        const OBSTACLE* pObstacle = review.At(nColumn);
        EXPECT_NE(pObstacle, nullptr) << "nothing to jump at column " << nColumn;
        return pObstacle ? *pObstacle : OBSTACLE();
    }

    // The paper's window in the game's ticks, from the tick she is out with no jump.
    static WINDOW Expected(const OBSTACLE& o, int nOut)
    {
        return {nOut - 1 - o.nFirstBeforeOut, nOut - 1 - o.nLastBeforeOut};
    }

    // Whether a jump at tick k (after the jumps before) takes her over for good.
    bool Clears(std::vector<int> presses, int k, int nOut)
    {
        presses.push_back(k);
        return OutTick(presses, nOut + kOverTicks) < 0;
    }

    // The real edge near the predicted one: the first clearing tick (bFirst) or the last.
    int Edge(const std::vector<int>& presses, int nPredicted, bool bFirst, int nOut)
    {
        const int nOutward = bFirst ? -1 : 1;
        int k = nPredicted;
        if (Clears(presses, k, nOut)) {
            while (k - nPredicted != nOutward * kSearchTicks && Clears(presses, k + nOutward, nOut))
                k += nOutward;
            return k;
        }
        while (k - nPredicted != -nOutward * kSearchTicks) {
            k -= nOutward;
            if (Clears(presses, k, nOut))
                return k;
        }
        ADD_FAILURE() << "no jump within " << kSearchTicks << " ticks of " << nPredicted << " clears it";
        return k;
    }

    // The game's window for the obstacle, after the jumps before it, against the paper's.
    void Compare(const std::vector<int>& presses, const OBSTACLE& o)
    {
        const int nOut = OutTick(presses, 2000);
        ASSERT_GT(nOut, 0) << "she rides on with no jump";
        const WINDOW expected = Expected(o, nOut);
        const WINDOW real = {Edge(presses, expected.nFirst, true, nOut), Edge(presses, expected.nLast, false, nOut)};
        printf("%s at column %d, road %.0f: out at %d; the game clears it from %d to %d (%d ticks), the paper from %d "
               "to %d (%d)\n",
               ObstacleName(o.eKind), o.nColumn, o.fSpeed, nOut, real.nFirst, real.nLast, real.Length(),
               expected.nFirst, expected.nLast, o.nWindow);
        EXPECT_EQ(expected.Length(), o.nWindow);
        EXPECT_NEAR(real.nFirst, expected.nFirst, 1);
        EXPECT_NEAR(real.nLast, expected.nLast, 1);
        EXPECT_NEAR(real.Length(), o.nWindow, 1);
    }

    void CompareAlone(int v, COURSEKIND eKind)
    {
        CTempFolder::Put(StagePath(1), Course(v, eKind));
        Compare({}, Predicted(kObstacleColumn));
    }
};

} // namespace

TEST_F(JumpWindow, AGapACellWideAtFourPixelsATick)
{
    CompareAlone(4, COURSE_GAP);
}

TEST_F(JumpWindow, AGapACellWideAtSevenPixelsATick)
{
    CompareAlone(7, COURSE_GAP);
}

// The window of a step runs on while she is pinned, until the road pushes her off the screen.
TEST_F(JumpWindow, AStepUpACell)
{
    CompareAlone(5, COURSE_STEP);
}

// The second step after a jump onto the first, taken early on its approach so that no side
// carries her back.
TEST_F(JumpWindow, TwoStepsUp)
{
    CTempFolder::Put(StagePath(1), Course(6, COURSE_STAIRS));
    const OBSTACLE first = Predicted(kObstacleColumn);
    const OBSTACLE second = Predicted(kObstacleColumn + kStairLanding);
    const int nFirstOut = OutTick({}, 2000);
    ASSERT_GT(nFirstOut, 0);
    const int k = Expected(first, nFirstOut).nFirst + 2;
    Compare({k}, second);
}

// The fairness review of the stages: every stage the generator writes passes it, and a stage
// written to break each of its rules fails that rule. The windows are those the game itself gives
// (tests/scene/JumpWindowRunTest.cpp rides the same courses).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "StageReview.h"
#include "engine/base/Param.h"
#include "stage/StageData.h"
#include "support/GeneratedData.h"
#include "support/TempFolder.h"

namespace {

// The sample Param.txt's jump.
const JUMPPHYSICS kJump = {13.0f, 0.8f};

// A stage of level ground (RR 1), with the boss's warning on screen nWarning and the boss on the
// next; cells[i] = {column, RR, code} on the main layer, then any further lines.
struct CELLAT {
    int nColumn;
    int nRR;
    const char* pszCode;
};

std::string Row(int nRR, int nColumns, const std::vector<CELLAT>& cells, bool bGround)
{
    std::string codes;
    for (int c = 0; c < nColumns; c++) {
        const char* pszCode = bGround ? "G1" : "00";
        for (const CELLAT& cell : cells) {
            if (cell.nColumn == c && cell.nRR == nRR)
                pszCode = cell.pszCode;
        }
        codes += pszCode;
    }
    std::string line = "#000C0" + std::to_string(nRR) + ":";
    for (int s = 0; s * 10 < nColumns; s++)
        line += (s ? "," : "") + codes.substr((size_t)s * 20, 20);
    return line + "\r\n";
}

// Signs of several widths: the whole picture (its post half a cell in), 32, 16 and 112 pixels.
const char kObjects[] = "#OBJECTG1 Ground.bmp=1:1:64:64, TOUCH\r\n#OBJECTK1 Crate.bmp, TOUCH, CRUSH16\r\n"
                        "#OBJECTK4 Safe.bmp, TOUCH, CRUSH00\r\n#OBJECTR1 Platform.bmp, RIDEON\r\n"
                        "#OBJECTS1 Spike.bmp, DAMAGE\r\n#OBJECTT1 Tree.bmp\r\n#OBJECTW1 Water.bmp=1:1:64:64\r\n"
                        "#OBJECTN1 Sign.bmp\r\n#OBJECTN2 Sign.bmp=65:1:96:64\r\n#OBJECTN3 Sign.bmp=1:1:16:64\r\n"
                        "#OBJECTN4 Sign.bmp=1:1:112:64\r\n";

STAGEREVIEW Review(int nSpeed, const std::vector<CELLAT>& cells, const std::string& more = "", int nWarning = 12)
{
    const int nColumns = (nWarning + 6) * 10;
    std::string text = "#XFIRST " + std::to_string(nSpeed) + "\r\n" + kObjects;
    for (int nRR = 8; nRR >= 1; nRR--)
        text += Row(nRR, nColumns, cells, nRR == 1);
    char sz[96];
    snprintf(sz, sizeof(sz), "#%03dXXX:DANGER=Boss\r\n#%03dXXX:BOSS=M.Zorva\r\n", nWarning, nWarning + 1);
    CTempFolder::Put("Crafted.txt", text + sz + more);
    CStageData data;
    EXPECT_EQ(data.ReadDefinition("Crafted.txt"), 1);
    return ReviewStage(data, kJump);
}

std::string Faults(const STAGEREVIEW& review)
{
    std::string all;
    for (const FAIRFAULT& fault : review.faults)
        all += DescribeFault(fault) + "\n";
    return all;
}

// Safes on the ground at the columns: a climb each, as many as run-ending obstacles.
std::vector<CELLAT> Safes(std::initializer_list<int> columns)
{
    std::vector<CELLAT> cells;
    for (int c : columns)
        cells.push_back({c, 2, "K4"});
    return cells;
}

class StageFairness : public ::testing::Test {
protected:
    CTempFolder m_Folder;
};

} // namespace

TEST_F(StageFairness, EveryGeneratedStageIsFair)
{
    LinkGeneratedData();
    ClearParams();
    const JUMPPHYSICS jump = ReadJumpPhysics();
    EXPECT_FLOAT_EQ(jump.fJump, 13.0f);
    std::vector<STAGEREVIEW> reviews;
    for (int nStage = 1; nStage <= 5; nStage++) {
        char szPath[64];
        snprintf(szPath, sizeof(szPath), ".\\GameData\\Stage%02d\\Stage.txt", nStage);
        CStageData data;
        ASSERT_EQ(data.ReadDefinition(szPath), 1) << szPath;
        reviews.push_back(ReviewStage(data, jump));
    }
    ClearParams();
    // The curve's faults join the stages': the rides stay fair and the difficulty only grows.
    ReviewCurve(reviews);
    double fSeconds = 0.0;
    for (int nStage = 1; nStage <= 5; nStage++) {
        const STAGEREVIEW& review = reviews[nStage - 1];
        EXPECT_TRUE(review.faults.empty()) << "stage " << nStage << "\n" << Faults(review);
        EXPECT_GT(review.nBossScreen, 0) << "stage " << nStage;
        fSeconds += review.nRideTicks / 60.0;
        printf("stage %d: %.0f s, a minute %.1f run-ending obstacles (%.1f climbs, %.1f gaps), %.1f enemies; "
               "narrowest window %d ticks\n",
               nStage, review.nRideTicks / 60.0, review.PerMinute(review.RunEnding()),
               review.PerMinute(review.Climbs()), review.PerMinute(review.Count(OBSTACLE_GAP)),
               review.PerMinute(review.nEnemies), review.NarrowestWindow());
    }
    printf("the five rides to the bosses: %.0f s\n", fSeconds);
}

TEST_F(StageFairness, LevelGroundWithAStepACrateAndABridgedGapIsFair)
{
    const STAGEREVIEW review =
        Review(4, {{40, 2, "G1"}, {41, 2, "G1"}, {50, 2, "K1"}, {60, 1, "R1"}, {61, 1, "R1"}, {70, 2, "T1"}});
    EXPECT_TRUE(review.faults.empty()) << Faults(review);
    ASSERT_EQ(review.obstacles.size(), 2u);
    EXPECT_EQ(review.obstacles[0].eKind, OBSTACLE_WALL);
    EXPECT_EQ(review.obstacles[1].eKind, OBSTACLE_CRATE);
    EXPECT_EQ(review.RunEnding(), 2);
    EXPECT_EQ(review.nBossScreen, 13);
    // From 704 to 13 screens of 640 at 4 a tick.
    EXPECT_EQ(review.nRideTicks, (13 * 640 - 704 + 3) / 4);
}

// A gap a cell wide: the faster the road, the wider the window, from the last tick on its edge
// back. The sign's post stands in the middle of the window.
TEST_F(StageFairness, AGapACellWideIsJumpedFromSixteenTicksAtFourAndTwentyThreeAtSeven)
{
    const struct {
        int nSpeed;
        int nSignColumn;
        const char* pszSign;
        int nWindow;
    } kGaps[] = {{4, 39, "N1", 16}, {5, 39, "N2", 19}, {6, 39, "N3", 22}, {7, 38, "N1", 23}};
    for (const auto& gap : kGaps) {
        const STAGEREVIEW review = Review(gap.nSpeed, {{40, 1, "00"}, {gap.nSignColumn, 2, gap.pszSign}});
        EXPECT_TRUE(review.faults.empty()) << "road " << gap.nSpeed << "\n" << Faults(review);
        const OBSTACLE* pGap = review.At(40);
        ASSERT_NE(pGap, nullptr) << "road " << gap.nSpeed;
        EXPECT_EQ(pGap->eKind, OBSTACLE_GAP);
        EXPECT_EQ(pGap->nWindow, gap.nWindow) << "road " << gap.nSpeed;
        // Off the edge she is out 22 ticks later; the last jump that clears is the edge's own.
        EXPECT_EQ(pGap->nLastBeforeOut, 21) << "road " << gap.nSpeed;
        EXPECT_EQ(pGap->nFirstBeforeOut, 20 + gap.nWindow) << "road " << gap.nSpeed;
        EXPECT_EQ(pGap->WindowMs(), gap.nWindow * 1000 / 60);
    }
}

TEST_F(StageFairness, AWindowShorterThanAQuarterOfASecondFailsIt)
{
    // Two cells at 7 a tick are cleared from 14 ticks, at 4 from none.
    const STAGEREVIEW wide = Review(7, {{40, 1, "00"}, {41, 1, "00"}, {38, 2, "N1"}});
    EXPECT_TRUE(wide.HasFault(FAIR_WINDOW, 40)) << Faults(wide);
    ASSERT_NE(wide.At(40), nullptr);
    EXPECT_EQ(wide.At(40)->nWindow, 14);
    EXPECT_TRUE(Review(4, {{40, 1, "00"}, {41, 1, "00"}, {39, 2, "N1"}}).HasFault(FAIR_WINDOW, 40));
    // Planks over them, from three columns before: she jumps onto them long before the pit.
    std::vector<CELLAT> planks = {{40, 1, "00"}, {41, 1, "00"}};
    for (int c = 37; c <= 42; c++)
        planks.push_back({c, 2, "R1"});
    const STAGEREVIEW bridged = Review(4, planks);
    EXPECT_TRUE(bridged.faults.empty()) << Faults(bridged);
    ASSERT_NE(bridged.At(40), nullptr);
    EXPECT_EQ(bridged.At(40)->eKind, OBSTACLE_PLANKS);
    EXPECT_EQ(bridged.At(40)->nWindow, 74);
}

// Pinned at a step, she may still jump until the road has carried her to the screen's left edge.
TEST_F(StageFairness, AStepsWindowRunsOnWhileSheIsPinned)
{
    const STAGEREVIEW review = Review(5, {{40, 2, "K4"}, {41, 2, "K1"}});
    EXPECT_TRUE(review.faults.empty()) << Faults(review);
    ASSERT_NE(review.At(40), nullptr);
    EXPECT_EQ(review.At(40)->eKind, OBSTACLE_WALL);
    EXPECT_EQ(review.At(40)->nWindow, 61);
    EXPECT_EQ(review.RunEnding(), 1);
}

TEST_F(StageFairness, AWallTwoCellsHighFailsIt)
{
    const STAGEREVIEW review = Review(5, {{40, 2, "G1"}, {40, 3, "G1"}});
    EXPECT_TRUE(review.HasFault(FAIR_WALL)) << Faults(review);
    // Crates stacked two high behind a crate a cell high: her gun breaks the step first.
    const STAGEREVIEW crates = Review(5, {{40, 2, "K1"}, {41, 2, "K1"}, {41, 3, "K1"}});
    EXPECT_TRUE(crates.HasFault(FAIR_WALL, 41)) << Faults(crates);
    // A safe for the step stays; the crates are a second climb at once.
    const STAGEREVIEW safe = Review(5, {{40, 2, "K4"}, {41, 2, "K1"}, {41, 3, "K1"}});
    EXPECT_FALSE(safe.HasFault(FAIR_WALL)) << Faults(safe);
    EXPECT_TRUE(safe.HasFault(FAIR_CLIMB, 41)) << Faults(safe);
}

TEST_F(StageFairness, ABlockOverTheRoadBeforeAWallPinsHer)
{
    // She rides under the blocks, and under them her jump at the wall stops short of its top.
    const STAGEREVIEW review = Review(5, {{37, 3, "G1"}, {38, 3, "G1"}, {39, 3, "G1"}, {40, 2, "G1"}});
    EXPECT_TRUE(review.HasFault(FAIR_PIN)) << Faults(review);
}

TEST_F(StageFairness, PlanksSheCanStandOnThatCarryHerIntoAWallPinHer)
{
    // Planks a cell over the road and a block at her height at their end. The road below is clear;
    // from the planks she jumps the block, unless a roof over them stops her jump: then the planks
    // carry her into it and off the screen.
    std::vector<CELLAT> cells = {{45, 3, "G1"}};
    for (int c = 40; c <= 44; c++)
        cells.push_back({c, 2, "R1"});
    const STAGEREVIEW open = Review(5, cells);
    EXPECT_TRUE(open.faults.empty()) << Faults(open);
    for (int c = 43; c <= 46; c++)
        cells.push_back({c, 4, "G1"});
    const STAGEREVIEW roofed = Review(5, cells);
    EXPECT_TRUE(roofed.HasFault(FAIR_PIN, 45)) << Faults(roofed);
}

TEST_F(StageFairness, SpikesCostLifeAndKeepAWeakerRule)
{
    // A cell of them at 6 a tick: cleared, and no run ends there.
    const STAGEREVIEW bed = Review(6, {{40, 2, "S1"}});
    EXPECT_TRUE(bed.faults.empty()) << Faults(bed);
    ASSERT_NE(bed.At(40), nullptr);
    EXPECT_EQ(bed.At(40)->eKind, OBSTACLE_SPIKES);
    EXPECT_EQ(bed.RunEnding(), 0);
    // Spikes she cannot jump clear of.
    const STAGEREVIEW spikes = Review(4, {{40, 2, "S1"}, {41, 2, "S1"}, {42, 2, "S1"}});
    EXPECT_TRUE(spikes.HasFault(FAIR_GAP)) << Faults(spikes);
}

TEST_F(StageFairness, AGapRightAfterAStepComesWithoutWarning)
{
    const STAGEREVIEW review =
        Review(6, {{38, 2, "G1"}, {39, 2, "G1"}, {40, 1, "00"}, {40, 2, "00"}, {41, 1, "00"}});
    ASSERT_TRUE(review.HasFault(FAIR_GAP)) << Faults(review);
    EXPECT_NE(Faults(review).find("level ground"), std::string::npos) << Faults(review);
}

TEST_F(StageFairness, AGapWithoutASignOrWithASignAtTheWrongTickFailsIt)
{
    const STAGEREVIEW bare = Review(4, {{40, 1, "00"}});
    EXPECT_TRUE(bare.HasFault(FAIR_SIGN, 40)) << Faults(bare);
    // A cell too early at 4 a tick: the jump comes down before the gap. At 7, half a cell into the
    // cell before the gap is late; a wide sign's post a cell further back is in time.
    const STAGEREVIEW early = Review(4, {{40, 1, "00"}, {38, 2, "N1"}});
    EXPECT_TRUE(early.HasFault(FAIR_SIGN, 38)) << Faults(early);
    EXPECT_NE(Faults(early).find("misses"), std::string::npos) << Faults(early);
    const STAGEREVIEW late = Review(7, {{40, 1, "00"}, {39, 2, "N1"}});
    EXPECT_TRUE(late.HasFault(FAIR_SIGN, 39)) << Faults(late);
    EXPECT_TRUE(Review(7, {{40, 1, "00"}, {38, 2, "N4"}}).faults.empty());
    // A sign before a wall counts her approach only: before it she passes no post.
    EXPECT_TRUE(Review(4, {{100, 2, "K4"}, {99, 2, "N2"}}).faults.empty());
    EXPECT_TRUE(Review(4, {{100, 2, "K4"}, {98, 2, "N1"}}).HasFault(FAIR_SIGN, 98));
}

TEST_F(StageFairness, ASignWithNothingToJumpAfterItFailsIt)
{
    const STAGEREVIEW review = Review(5, {{60, 2, "N1"}});
    EXPECT_TRUE(review.HasFault(FAIR_SIGN, 60)) << Faults(review);
    // Nor is a gap bridged at the road's height anything to jump.
    const STAGEREVIEW bridged = Review(5, {{60, 2, "N1"}, {62, 1, "R1"}});
    EXPECT_TRUE(bridged.HasFault(FAIR_SIGN, 60)) << Faults(bridged);
}

TEST_F(StageFairness, SomethingDrawnInAGapWhereTheGroundWouldBeFailsIt)
{
    const std::vector<CELLAT> gap = {{40, 1, "00"}, {39, 2, "N1"}};
    std::vector<CELLAT> water = gap;
    water.push_back({40, 1, "W1"});
    const STAGEREVIEW pool = Review(4, water);
    EXPECT_TRUE(pool.HasFault(FAIR_LOOK, 40)) << Faults(pool);
    // A cell up it hangs over the gap.
    water.back().nRR = 2;
    EXPECT_TRUE(Review(4, water).faults.empty()) << Faults(Review(4, water));
    // A layer that scrolls with the main one draws in line with it; one that scrolls faster slides
    // past.
    const STAGEREVIEW near = Review(4, gap, "#BGSPEED2 1.0:1.0\r\n#004B01:W1\r\n");
    EXPECT_TRUE(near.HasFault(FAIR_LOOK, 40)) << Faults(near);
    EXPECT_TRUE(Review(4, gap, "#BGSPEED4 1.5:1.25\r\n#004D01:W1\r\n").faults.empty());
}

TEST_F(StageFairness, ASecondClimbTooSoonAfterTheFirstFailsIt)
{
    // Stairs at 5 a tick: the second step two columns after the first, or eight.
    std::vector<CELLAT> stairs, roomy;
    for (int c = 40; c < 70; c++) {
        stairs.push_back({c, 2, "G1"});
        roomy.push_back({c, 2, "G1"});
        if (c >= 42 && c < 60)
            stairs.push_back({c, 3, "G1"});
        if (c >= 48 && c < 60)
            roomy.push_back({c, 3, "G1"});
    }
    const STAGEREVIEW steep = Review(5, stairs);
    EXPECT_TRUE(steep.HasFault(FAIR_CLIMB, 42)) << Faults(steep);
    const STAGEREVIEW gentle = Review(5, roomy);
    EXPECT_TRUE(gentle.faults.empty()) << Faults(gentle);
    EXPECT_EQ(gentle.Climbs(), 2);
    // A block a column after another, with the drop between them.
    EXPECT_TRUE(Review(4, Safes({40, 42})).HasFault(FAIR_CLIMB, 42));
}

TEST_F(StageFairness, SomethingToJumpOrAnEnemyInViewWhereTheRoadSpeedsUpFailsIt)
{
    // The road speeds up at screen 7: screen 6 is in view then.
    const std::string up = "#007XXX:XSPEED=6\r\n";
    EXPECT_TRUE(Review(5, {{50, 2, "K4"}, {75, 2, "K4"}}, up).faults.empty());
    const STAGEREVIEW wall = Review(5, {{65, 2, "K4"}}, up);
    EXPECT_TRUE(wall.HasFault(FAIR_SPEEDUP, 65)) << Faults(wall);
    const STAGEREVIEW enemy = Review(5, {}, up + "#006E05:0000A1\r\n");
    EXPECT_TRUE(enemy.HasFault(FAIR_SPEEDUP, 62)) << Faults(enemy);
    // A slower road keeps the cells in step.
    EXPECT_FALSE(Review(5, {{65, 2, "K4"}}, "#007XXX:XSPEED=4\r\n").HasFault(FAIR_SPEEDUP));
}

TEST_F(StageFairness, SomethingInTheFirstSecondsFailsIt)
{
    EXPECT_TRUE(Review(4, {{12, 2, "K1"}}).HasFault(FAIR_START));
    // An enemy whose column comes in before four seconds are up.
    const STAGEREVIEW review = Review(4, {}, "#001E04:0000A1\r\n");
    EXPECT_TRUE(review.HasFault(FAIR_START)) << Faults(review);
    // A passer-by is no enemy.
    EXPECT_FALSE(Review(4, {}, "#001E02:0000Q1\r\n").HasFault(FAIR_START));
}

// A first stage of twenty screens at 4 a tick: an enemy at column 42, twenty seconds of level road,
// a radio line on screen 10, walls at 100 and 110, the first open gap at 130 with its sign.
TEST_F(StageFairness, AFirstStageThatDoesNotTeachFailsIt)
{
    const std::string enemy = "#004E05:0000A1\r\n", chat = "#010XXX:CHAT=ChatWin1.bmp:Chat01.wav:\r\n";
    auto teach = [](std::vector<CELLAT> cells, const std::string& more) {
        for (const CELLAT& cell : Safes({100, 110}))
            cells.push_back(cell);
        std::vector<STAGEREVIEW> stages = {Review(4, cells, more, 20)};
        ReviewCurve(stages);
        return stages[0];
    };
    const std::vector<CELLAT> gap = {{130, 1, "00"}, {129, 2, "N1"}};
    const STAGEREVIEW fair = teach(gap, enemy + chat);
    EXPECT_FALSE(fair.HasFault(FAIR_TEACH)) << Faults(fair);
    std::vector<CELLAT> block = gap;
    block.push_back({60, 2, "K4"});
    EXPECT_TRUE(teach(block, enemy + chat).HasFault(FAIR_TEACH, 60));
    EXPECT_TRUE(teach(gap, chat).HasFault(FAIR_TEACH, 0));
    const STAGEREVIEW silent = teach(gap, enemy);
    EXPECT_TRUE(silent.HasFault(FAIR_TEACH, 100)) << Faults(silent);
    // A sign before the first wall tells her as well.
    std::vector<CELLAT> signed_ = gap;
    signed_.push_back({99, 2, "N2"});
    EXPECT_FALSE(teach(signed_, enemy).HasFault(FAIR_TEACH)) << Faults(teach(signed_, enemy));
    const STAGEREVIEW gapFirst = teach({{95, 1, "00"}, {94, 2, "N1"}}, enemy + chat);
    EXPECT_TRUE(gapFirst.HasFault(FAIR_TEACH, 95)) << Faults(gapFirst);
    // Only the first stage teaches.
    std::vector<STAGEREVIEW> later = {Review(4, gap, chat, 20)};
    ReviewCurve(later, false);
    EXPECT_FALSE(later[0].HasFault(FAIR_TEACH)) << Faults(later[0]);
}

// Stages of forty screens at 6 a tick ride 70.9 s: a safe on the road is 0.85 run-ending obstacles
// a minute.
TEST_F(StageFairness, ARunEndingRateThatFallsOrRisesTooFastOrTooFarBreaksTheCurve)
{
    auto curve = [](std::vector<std::vector<CELLAT>> plans) {
        std::vector<STAGEREVIEW> stages;
        for (const std::vector<CELLAT>& cells : plans)
            stages.push_back(Review(6, cells, "", 40));
        ReviewCurve(stages, false);
        return stages;
    };
    const std::vector<CELLAT> one = Safes({100}), two = Safes({100, 200}), three = Safes({100, 200, 300});
    std::vector<STAGEREVIEW> stages = curve({one, two, two});
    EXPECT_NEAR(stages[0].PerMinute(stages[0].RunEnding()), 0.85, 0.01);
    for (const STAGEREVIEW& stage : stages)
        EXPECT_TRUE(stage.faults.empty()) << Faults(stage);
    stages = curve({two, one});
    EXPECT_TRUE(stages[1].HasFault(FAIR_CURVE)) << Faults(stages[1]);
    stages = curve({one, three});
    EXPECT_TRUE(stages[1].HasFault(FAIR_CURVE)) << Faults(stages[1]);
    // Five are 4.2 a minute.
    stages = curve({Safes({50, 100, 150, 200, 250})});
    EXPECT_TRUE(stages[0].HasFault(FAIR_CURVE)) << Faults(stages[0]);
}

TEST_F(StageFairness, AStageWithFewerEnemiesThanTheOneBeforeOrAKindMetInCompanyBreaksTheCurve)
{
    // Two kinds in a first stage, each alone the first time; a second stage with fewer enemies.
    const std::string teach = "#005E05:0000A1\r\n#007E05:0000F1\r\n#009E05:0000A1000000F1\r\n";
    std::vector<STAGEREVIEW> stages = {Review(6, {}, teach), Review(6, {}, teach)};
    ReviewCurve(stages, false);
    EXPECT_TRUE(stages[0].faults.empty()) << Faults(stages[0]);
    EXPECT_TRUE(stages[1].faults.empty()) << Faults(stages[1]);
    stages = {Review(6, {}, teach), Review(6, {}, "#005E05:0000A1\r\n")};
    ReviewCurve(stages, false);
    EXPECT_TRUE(stages[1].HasFault(FAIR_CURVE)) << Faults(stages[1]);
    EXPECT_NE(Faults(stages[1]).find("enemies"), std::string::npos) << Faults(stages[1]);
    // A kind met first beside another enemy.
    stages = {Review(6, {}, "#006E05:0000A1000000F1\r\n")};
    ReviewCurve(stages);
    EXPECT_TRUE(stages[0].HasFault(FAIR_CURVE)) << Faults(stages[0]);
}

TEST_F(StageFairness, AnArenaWithABlockOrAnEnemyFailsIt)
{
    EXPECT_TRUE(Review(4, {{125, 2, "K1"}}).HasFault(FAIR_ARENA));
    EXPECT_TRUE(Review(4, {}, "#013E05:0000A1\r\n").HasFault(FAIR_ARENA));
}

// The sample stages as a person plays them: the person rider (she sees only the screen, reacts a
// quarter of a second late and times her jumps loosely) rides each stage from its start twenty
// times on HARD (full damage) and twenty times on EASY (half damage), with the same twenty seeds,
// each try to the stage's clear or her end. A table per stage and mode says how often she reached
// the boss and beat it, what put her out, her life when the boss warning came, and how long the
// ride and the fight took and what the fight cost her. A fair stage lets most tries reach the boss,
// fewer the later the stage; EASY never does worse; the later stages wear her down on the way.
// The boss goals are for the bosses' tuning: a fight of 45 s to 2 minutes, costing her a fifth
// of her life and more from the second boss on, the last boss the dearest.
// Each stage's line "clear time" adds up, with the whole game's fixed scenes, to the time a person
// takes to clear the game (scripts/test.sh prints the sum).
// With ZORVA_LOOK_DIR set, the first try of each mode leaves a picture every 600 ticks, at the
// boss warning, at the boss and where she was put out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PersonRider.h"
#include "engine/input/KeyRecorder.h"
#include "enemy/EnemyBoss.h"
#include "scene/BusyRide.h"
#include "scene/Game.h"
#include "scene/ProgramRun.h"
#include "scene/RunDataEdit.h"
#include "stage/Stage.h"

namespace {

// Ten minutes: the ride, the boss's three and the tally with room to spare.
const uint32_t kTryTicks = 36000;
const int kTries = 20;
const double kTicksPerSecond = 60.0;
// Of twenty tries on HARD, at least this many reach the boss, stage by stage.
const int kReachAtLeast[5] = {18, 16, 14, 12, 10};
// Of the bosses she reaches, she beats at least this share.
const double kBeatShare = 0.75;
// From the third stage on, the road has cost her something by the warning: her median life then.
const double kLifeAtWarningAtMost = 80.0;
// The bosses: a median fight this long, in seconds, on HARD.
const double kFightFrom = 45.0, kFightTo = 120.0;
// From the second boss on, a fight costs a median of at least this share of her life (percent).
const double kBossCostAtLeast = 20.0;
// The last boss is the dearest: the second to fourth cost less than this, the fifth more. On HARD a
// hit costs ten, so a median moves in steps of five: this falls between two of them.
const double kLastBossCostBound = 57.5;

enum { MODE_HARD, MODE_EASY, MODES };
const char* const kModeNames[MODES] = {"HARD", "EASY"};

struct TRY {
    bool bWarned = false;
    bool bReachedBoss = false;
    bool bBeatBoss = false;
    bool bTimedOut = false;   // the boss's clock ran out
    bool bCleared = false;
    RIDEOUT eOut = RIDEOUT_NONE;
    bool bOutInFight = false;
    int nWarnTick = -1, nLifeAtWarning = -1;
    int nBossTick = -1, nLifeAtBoss = -1;
    int nFightEndTick = -1, nLifeAfterFight = -1;
    int nOutTick = -1;
    int nClearTick = -1;
    float fOutX = 0.0f, fOutY = 0.0f;
    int nJumps = 0, nBlindJumps = 0;
    float fKeepX = 0.0f;
};

// What put her out: before the boss by the road, or in the fight.
enum { OUT_FELL, OUT_PUSHED, OUT_SHOT, OUT_BOSS, OUT_KINDS };

struct TABLE {
    int nTries = 0, nWarned = 0, nReached = 0, nBeaten = 0, nTimedOut = 0;
    int nOut[OUT_KINDS] = {};
    double fLifeAtWarning = NAN;  // medians
    double fToBoss = NAN;         // seconds
    double fFight = NAN;          // seconds, of the fights she won
    double fFightCost = NAN;      // percent of her life, of every fight she reached
    double fAfterFight = NAN;     // seconds from the boss's end to the clear
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

TABLE Tabulate(const std::vector<TRY>& tries)
{
    TABLE t;
    std::vector<double> life, toBoss, fight, cost, after;
    for (const TRY& r : tries) {
        t.nTries++;
        t.nWarned += r.bWarned;
        t.nReached += r.bReachedBoss;
        t.nBeaten += r.bBeatBoss;
        t.nTimedOut += r.bTimedOut;
        if (r.eOut != RIDEOUT_NONE) {
            const int nKind = r.bOutInFight ? OUT_BOSS
                                            : (r.eOut == RIDEOUT_FELL ? OUT_FELL
                                                                      : (r.eOut == RIDEOUT_PUSHED ? OUT_PUSHED : OUT_SHOT));
            t.nOut[nKind]++;
        }
        if (r.bWarned)
            life.push_back(r.nLifeAtWarning);
        if (r.bReachedBoss) {
            toBoss.push_back(r.nBossTick / kTicksPerSecond);
            cost.push_back(std::max(0, r.nLifeAtBoss - std::max(0, r.nLifeAfterFight)));
        }
        if (r.bBeatBoss)
            fight.push_back((r.nFightEndTick - r.nBossTick) / kTicksPerSecond);
        if (r.bBeatBoss && r.bCleared)
            after.push_back((r.nClearTick - r.nFightEndTick) / kTicksPerSecond);
    }
    t.fLifeAtWarning = Median(life);
    t.fToBoss = Median(toBoss);
    t.fFight = Median(fight);
    t.fFightCost = Median(cost);
    t.fAfterFight = Median(after);
    return t;
}

class PersonRide : public CProgramRun, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override { std::fill(g_nOptionFlags, g_nOptionFlags + REPLAY_OPTION_COUNT, 0); }

    // One try of the stage with the rider of the seed, from its start to its clear or her end.
    static TRY Try(int nStage, int nMode, uint32_t nSeed, bool bLook)
    {
        std::fill(g_nOptionFlags, g_nOptionFlags + REPLAY_OPTION_COUNT, 0);
        // Easy: half damage.
        g_nOptionFlags[0] = nMode == MODE_EASY;
        MakeStageData();
        ::SetParam("INIT_STAGE_NUM", nStage);
        ::SetParam("INIT_SUB_WEAPON", (int)(nSeed % 4));
        CHostHeadless host;
        CObservedGame game(host);
        game.m_bWaitForLoads = true;
        CPersonRider rider(nSeed);
        TRY r;
        r.fKeepX = rider.GetKeepX();
        int t = -1;
        bool bClosing = false;
        auto close = [&] {
            if (!bClosing)
                CloseSoonOn(host, game);
            bClosing = true;
        };
        const std::string strLook = "person" + std::to_string(nStage) + kModeNames[nMode] + "-";
        auto look = [&](const std::string& strName) {
            if (bLook)
                WriteLook(host, strLook + strName);
        };
        game.m_OnUpdate = [&](CObservedGame& g) {
            if (bClosing || g.GetState() != CGame::STATE_STAGE)
                return;
            if (CKeyRecorder::GetInstance()->GetMode() != KEYREC_MODE_RECORD)
                return;
            t++;
            CStage& stage = g.GetStage();
            const int nLife = g.GetPlayer().GetLife();
            if (stage.GetState() == STAGE_STATE_GAMEOVER) {
                D3DVECTOR v = {};
                g.GetPlayer().GetPosition(&v);
                r.nOutTick = t;
                r.fOutX = v.x;
                r.fOutY = v.y;
                r.eOut = CStageRider::OutOf(g);
                r.bOutInFight = r.bReachedBoss && r.nFightEndTick < 0;
                if (r.bOutInFight)
                    r.nLifeAfterFight = 0;
                look("out-" + std::to_string(t));
                close();
                return;
            }
            if (!r.bWarned && IsBossWarningOn(stage)) {
                r.bWarned = true;
                r.nWarnTick = t;
                r.nLifeAtWarning = nLife;
                look("warning-" + std::to_string(t));
            }
            if (!r.bReachedBoss && stage.IsBossBattle()) {
                r.bReachedBoss = true;
                r.nBossTick = t;
                r.nLifeAtBoss = nLife;
                look("boss-" + std::to_string(t));
            }
            CEnemyPartBoss* pBoss = CStageRider::FindBoss(g);
            if (r.bReachedBoss && r.nFightEndTick < 0 && pBoss && pBoss->m_bDead) {
                r.nFightEndTick = t;
                r.nLifeAfterFight = nLife;
                r.bBeatBoss = pBoss->m_nLife <= 0;
                r.bTimedOut = !r.bBeatBoss;
            }
            if (stage.GetState() == STAGE_STATE_CLEARED) {
                r.bCleared = true;
                r.nClearTick = t;
                close();
                return;
            }
            if (t % 600 == 0)
                look(std::to_string(t));
            rider.Steer(g).Apply(host);
        };
        RunOn(host, game, kTryTicks);
        RIDERKEYS().ForEach([&host](int nKey, bool) { host.ReleaseKey(nKey); });
        std::filesystem::remove_all("GameData");
        r.nJumps = rider.GetJumps();
        r.nBlindJumps = rider.GetBlindJumps();
        return r;
    }

    static void PrintTry(int nStage, int nMode, int i, uint32_t nSeed, const TRY& r)
    {
        printf("person-ride try stage %d %s %2d (seed %u, sub %u, keeps x %3.0f): ", nStage, kModeNames[nMode], i, nSeed,
               nSeed % 4, r.fKeepX);
        if (r.bWarned)
            printf("warned at %.1f s with life %d; ", r.nWarnTick / kTicksPerSecond, r.nLifeAtWarning);
        if (r.bReachedBoss)
            printf("boss at %.1f s with life %d; ", r.nBossTick / kTicksPerSecond, r.nLifeAtBoss);
        if (r.nFightEndTick >= 0)
            printf("%s after %.1f s with life %d; ", r.bBeatBoss ? "beaten" : "timed out",
                   (r.nFightEndTick - r.nBossTick) / kTicksPerSecond, r.nLifeAfterFight);
        if (r.eOut != RIDEOUT_NONE)
            printf("%s%s at %.1f s at (%.0f, %.0f); ", r.bOutInFight ? "out in the fight, " : "",
                   CStageRider::OutName(r.eOut), r.nOutTick / kTicksPerSecond, r.fOutX, r.fOutY);
        if (r.bCleared)
            printf("cleared at %.1f s; ", r.nClearTick / kTicksPerSecond);
        printf("%d jumps, %d at the last moment\n", r.nJumps, r.nBlindJumps);
        fflush(stdout);
    }

    static void PrintTable(int nStage, int nMode, const TABLE& t)
    {
        printf("person-ride stage %d %s | tries %2d | reached %2d | beaten %2d | timed out %2d | fell %2d | "
               "pushed off %2d | shot down %2d | boss %2d | life at warning %5.1f | to the boss %6.1f s | "
               "fight %6.1f s | fight cost %5.1f%%\n",
               nStage, kModeNames[nMode], t.nTries, t.nReached, t.nBeaten, t.nTimedOut, t.nOut[OUT_FELL],
               t.nOut[OUT_PUSHED], t.nOut[OUT_SHOT], t.nOut[OUT_BOSS], t.fLifeAtWarning, t.fToBoss, t.fFight,
               t.fFightCost);
        // Her share of a clear of the whole game: the ride to the boss, the fight, and from the
        // boss's end to the stage's clear.
        printf("person-ride clear time stage %d %s: ride %.1f s fight %.1f s after %.1f s\n", nStage,
               kModeNames[nMode], t.fToBoss, t.fFight, t.fAfterFight);
        fflush(stdout);
    }
};

} // namespace

TEST_P(PersonRide, TwentyTriesOnHardAndOnEasy)
{
    const int nStage = GetParam();
    TABLE tables[MODES];
    for (int nMode = MODE_HARD; nMode < MODES; nMode++) {
        std::vector<TRY> tries;
        for (int i = 0; i < kTries; i++) {
            const uint32_t nSeed = (uint32_t)(100 * nStage + i);
            tries.push_back(Try(nStage, nMode, nSeed, i == 0));
            PrintTry(nStage, nMode, i, nSeed, tries.back());
        }
        tables[nMode] = Tabulate(tries);
    }
    for (int nMode = MODE_HARD; nMode < MODES; nMode++)
        PrintTable(nStage, nMode, tables[nMode]);

    const TABLE& hard = tables[MODE_HARD];
    const TABLE& easy = tables[MODE_EASY];
    EXPECT_GE(hard.nReached, kReachAtLeast[nStage - 1]) << "HARD: tries that reached the boss";
    EXPECT_GE(hard.nBeaten, std::ceil(kBeatShare * hard.nReached)) << "HARD: bosses beaten of those reached";
    EXPECT_GE(easy.nBeaten, std::ceil(kBeatShare * easy.nReached)) << "EASY: bosses beaten of those reached";
    EXPECT_GE(easy.nReached, hard.nReached) << "EASY reaches the boss no less often than HARD";
    EXPECT_GE(easy.nBeaten, hard.nBeaten) << "EASY beats the boss no less often than HARD";
    if (nStage >= 3) {
        EXPECT_LE(hard.fLifeAtWarning, kLifeAtWarningAtMost) << "HARD: median life at the boss warning";
    }
    // The boss goals. A median that could not be taken (no fight won) is NaN and fails them.
    EXPECT_TRUE(hard.fFight >= kFightFrom && hard.fFight <= kFightTo) << "HARD: median fight " << hard.fFight << " s";
    if (nStage >= 2) {
        EXPECT_GE(hard.fFightCost, kBossCostAtLeast) << "HARD: median share of her life the fight cost";
    }
    if (nStage >= 2 && nStage <= 4) {
        EXPECT_LT(hard.fFightCost, kLastBossCostBound) << "HARD: a boss before the last costs less than the last";
    }
    if (nStage == 5) {
        EXPECT_GT(hard.fFightCost, kLastBossCostBound) << "HARD: the last boss costs the most";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, PersonRide, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "Stage" + std::to_string(info.param); });

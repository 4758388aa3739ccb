// Each sample stage ridden from its start through its boss the way a careful player with only the
// main gun rides it: normal mode, no high jump, no sub-weapon. The rider keeps to the left half of
// the screen, jumps at gaps and walls she sees ahead, holds the gun up at enemies and at a boss
// above her and, in the air, flies level with the boss; she dodges nothing. Every stage must be cleared inside the boss's
// time limit without a game over.
// With ZORVA_LOOK_DIR set, the ride leaves a picture every 150 ticks and one each second of the
// boss fight's first ten (ZORVA_RIDE_SHOT_EVERY=K: every K ticks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/input/KeyRecorder.h"
#include "enemy/EnemyBoss.h"
#include "enemy/EnemyLabel.h"
#include "StageRider.h"
#include "scene/Game.h"
#include "scene/ProgramRun.h"
#include "scene/RunDataEdit.h"
#include "stage/Stage.h"

namespace {

// Three minutes of boss, the ride before it and the tally, with room to spare.
const uint32_t kRideTicks = 20000;

struct RIDERESULT {
    int nBossTick = -1;      // the fight began
    int nKillTick = -1;      // the boss fell to her gun
    int nSecondsLeft = -1;   // on the boss's clock at the kill
    int nLifeAtBoss = -1;
    int nLowestLife = 1 << 30;
    int nHitsOnRoad = 0;     // life lost before the fight
    int nHitsInFight = 0;
    bool bGameOver = false;
    bool bCleared = false;   // the tally was done
    std::string strLastBossLife;
};

class StageRide : public CProgramRun {
protected:
    void SetUp() override
    {
        m_Game.m_bWaitForLoads = true;
        std::fill(g_nOptionFlags, g_nOptionFlags + REPLAY_OPTION_COUNT, 0);
    }

    static CEnemyPartBoss* FindBossBody(CStage& stage)
    {
        for (CObjectLabel* pObject : stage.GetLayerList(STAGE_ENEMY_LAYER)) {
            auto* pLabel = dynamic_cast<CEnemyLabel*>(pObject);
            auto* pBoss = pLabel ? dynamic_cast<CEnemyBoss*>(pLabel->m_pEnemy) : nullptr;
            if (pBoss)
                return pBoss->GetBody(pLabel);
        }
        return nullptr;
    }

    void Key(int nKey, bool bDown)
    {
        bool& bHeld = m_bHeld[nKey & 0xFF];
        if (bDown == bHeld)
            return;
        bHeld = bDown;
        if (bDown)
            m_Host.PressKey(nKey);
        else
            m_Host.ReleaseKey(nKey);
    }

    // A wall as near as her jump wants to take off from it, or nearer.
    static bool IsWallAhead(CStage& stage, const D3DVECTOR& v, float fTakeoff)
    {
        for (float fAhead : {fTakeoff * 0.5f, fTakeoff}) {
            if (stage.GetMainLabelAtEx(D3DVECTOR{v.x + fAhead, v.y - 30.0f, 0.0f}))
                return true;
        }
        return false;
    }

    void Steer(CObservedGame& game, int t)
    {
        CStage& stage = game.GetStage();
        D3DVECTOR v = {};
        game.GetPlayer().GetPosition(&v);
        CEnemyPartBoss* pBody = stage.IsBossBattle() ? FindBossBody(stage) : nullptr;
        const float fKeepX = pBody ? 60.0f : 200.0f;
        Key(VK_RIGHT, v.x < fKeepX);
        Key(VK_LEFT, v.x > fKeepX + 80.0f);
        // The gun fires while Z is held; a short let-go now and then, as a thumb does.
        Key('Z', t % 120 < 114);
        const bool bBoss = pBody && !pBody->m_bDead;
        if (game.GetPlayer().GetState() & PLAYER_STATE_AERIAL_FREE) {
            // In the air she flies level with the boss; the gun fires ahead.
            const float fMuzzleY = v.y - 50.0f;
            Key(VK_UP, bBoss && pBody->m_vPos.y < fMuzzleY - 16.0f);
            Key(VK_DOWN, bBoss && pBody->m_vPos.y > fMuzzleY + 16.0f);
        } else {
            // Aim: up at a boss well above her gun (its muzzle is some 50 above her wheels), and
            // on the road at the enemies above her.
            Key(VK_UP, bBoss ? pBody->m_vPos.y < v.y - 130.0f : CStageRider::IsEnemyAbove(game, v));
        }
        // A look ahead must leave the stage as it was: a probe notes speed changes it saw.
        const int bCorrected = stage.m_bXSpeedCorrected;
        const float fSpeed = stage.GetStep(STAGE_MAIN_LAYER);
        const bool bAerial = game.GetPlayer().GetState() & PLAYER_STATE_AERIAL;
        const bool bGap = !bAerial && CStageRider::EdgeAhead(stage, v, 200.0f) <= CStageRider::GapTakeoff(fSpeed);
        const CPlayer& player = game.GetPlayer();
        const float fTakeoff = CStageRider::WallTakeoff(std::fabs(fSpeed), player.GetJumpSpeed(), player.GetGravity());
        const bool bJump = bGap || IsWallAhead(stage, v, fTakeoff);
        stage.m_bXSpeedCorrected = bCorrected;
        const bool bOnGround = !(game.GetPlayer().GetState() & PLAYER_STATE_JUMP);
        if (t > m_nJumpUntil && bOnGround && bJump) {
            m_nJumpUntil = t + 22;
            m_bReach = bGap;
        }
        // Over a gap she rides on as far as the jump carries.
        m_bReach = m_bReach && (t < m_nJumpUntil || (game.GetPlayer().GetState() & PLAYER_STATE_JUMP));
        if (m_bReach) {
            Key(VK_RIGHT, true);
            Key(VK_LEFT, false);
        }
        if (t % 30 == 0) {
            if (m_bHeld[VK_RIGHT] && v.x <= m_fCheckX + 1.0f)
                m_nJumpUntil = t + 22;
            m_fCheckX = v.x;
        }
        Key('X', t < m_nJumpUntil);
    }

    RIDERESULT Ride(int nStage)
    {
        MakeStageData();
        SetParam("INIT_STAGE_NUM", nStage);
        const char* pszLook = std::getenv("ZORVA_LOOK_DIR");
        RIDERESULT r;
        int t = -1;
        int nLastLife = -1;
        int nFightTick = 0;
        m_Game.m_OnUpdate = [&](CObservedGame& game) {
            if (!game.m_bNoting || game.GetState() != CGame::STATE_STAGE)
                return;
            CStage& stage = game.GetStage();
            t++;
            const int nLife = game.GetPlayer().GetLife();
            if (nLastLife >= 0 && nLife < nLastLife)
                (r.nBossTick >= 0 ? r.nHitsInFight : r.nHitsOnRoad) += nLastLife - nLife;
            nLastLife = nLife;
            r.nLowestLife = std::min(r.nLowestLife, nLife);
            if (stage.GetState() == STAGE_STATE_GAMEOVER) {
                r.bGameOver = true;
                D3DVECTOR v = {};
                game.GetPlayer().GetPosition(&v);
                printf("stage %d: out at tick %d at (%.0f, %.0f) with life %d\n", nStage, t, v.x, v.y, nLife);
                CloseSoon();
                return;
            }
            if (r.nBossTick < 0 && stage.IsBossBattle()) {
                r.nBossTick = t;
                r.nLifeAtBoss = nLife;
            }
            CEnemyPartBoss* pBody = r.nBossTick >= 0 ? FindBossBody(stage) : nullptr;
            if (pBody && r.nKillTick < 0 && pBody->m_bDead && pBody->m_nLife <= 0) {
                r.nKillTick = t;
                r.nSecondsLeft = game.GetBossCockpit().GetSecondsLeft();
            }
            if (r.nBossTick >= 0 && t % 600 == 0) {
                char sz[64];
                snprintf(sz, sizeof(sz), "%d@%d ", (int)game.GetBossCockpit().GetGauge().GetValue(), t - r.nBossTick);
                r.strLastBossLife += sz;
            }
            Steer(game, t);
        };
        m_Game.m_OnRender = [&](CObservedGame& game) {
            if (!game.m_bNoting)
                return;
            if (r.nBossTick >= 0 && game.GetStageClear().GetState() == CStageClear::STATE_DONE) {
                r.bCleared = true;
                CloseSoon();
                return;
            }
            if (!pszLook || game.GetState() != CGame::STATE_STAGE)
                return;
            char szName[64];
            if (r.nBossTick >= 0 && nFightTick++ % 60 == 0 && nFightTick < 600)
                snprintf(szName, sizeof(szName), "ride%d-boss-%05d", nStage, t);
            else if (t % m_nShotEvery == 0)
                snprintf(szName, sizeof(szName), "ride%d-%05d", nStage, t);
            else
                return;
            WriteLook(m_Host, szName);
        };
        Run(kRideTicks);
        printf("stage %d: boss at %d, killed at %d with %d s left; life %d at the boss, lowest %d; hits %d on the "
               "road, %d in the fight; boss life %s%s%s\n",
               nStage, r.nBossTick, r.nKillTick, r.nSecondsLeft, r.nLifeAtBoss, r.nLowestLife, r.nHitsOnRoad,
               r.nHitsInFight, r.strLastBossLife.c_str(), r.bGameOver ? " GAME OVER" : "", r.bCleared ? " cleared" : "");
        return r;
    }

    void ExpectCleared(int nStage)
    {
        const RIDERESULT r = Ride(nStage);
        EXPECT_FALSE(r.bGameOver) << "stage " << nStage;
        EXPECT_GE(r.nBossTick, 0) << "stage " << nStage;
        EXPECT_GE(r.nKillTick, 0) << "stage " << nStage << ": the boss outlasted her gun";
        EXPECT_GT(r.nSecondsLeft, 0) << "stage " << nStage;
        EXPECT_TRUE(r.bCleared) << "stage " << nStage;
    }

    bool m_bHeld[256] = {};
    int m_nShotEvery = std::getenv("ZORVA_RIDE_SHOT_EVERY") ? std::atoi(std::getenv("ZORVA_RIDE_SHOT_EVERY")) : 150;
    int m_nJumpUntil = 0;
    bool m_bReach = false;
    float m_fCheckX = 0.0f;
};

} // namespace

TEST_F(StageRide, StageOneWithTheMainGun) { ExpectCleared(1); }
TEST_F(StageRide, StageTwoWithTheMainGun) { ExpectCleared(2); }
TEST_F(StageRide, StageThreeWithTheMainGun) { ExpectCleared(3); }
TEST_F(StageRide, StageFourWithTheMainGun) { ExpectCleared(4); }
TEST_F(StageRide, StageFiveWithTheMainGun) { ExpectCleared(5); }

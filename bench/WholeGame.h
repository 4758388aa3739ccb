// The whole game as the benchmarks play it on the headless host: past the caution screen, GAME
// START with the high jump typed in, the five stages in a row ridden by the stage rider who kills
// every boss, the ending watched, the run saved into a slot and the title again.
#pragma once
#include <cstdint>

#include "Playthrough.h"
#include "headless/HeadlessGame.h"
#include "stage/Stage.h"

// Long enough for the whole game at the stage rider's pace with the opening watched (about 63000
// ticks to the end of the ending), with room to spare.
const uint32_t kWholeGameMaxTicks = 90000;

// How far a played run came.
struct WHOLEGAMEEND {
    int nStagesCleared = 0;
    bool bOut = false;     // she was put out
    bool bEnding = false;  // the ending began
};

// Plays the game on the host until it closes, or at nMaxTicks; true when the run reached the ending
// and the title without a game over.
inline bool PlayWholeGame(CHostHeadless& host, CPlaythrough& game, uint32_t nMaxTicks, WHOLEGAMEEND* pEnd)
{
    host.SetQuiet(true);
    game.m_bHighJump = true;
    game.m_bWatchReplay = false;
    // A single pointer fits the function's own room: nothing is allocated a tick.
    game.m_OnUpdate = [pEnd](CPlaythrough& g) {
        const bool bStage = g.GetState() == CGame::STATE_STAGE;
        if (bStage && g.GetStage().GetState() == STAGE_STATE_CLEARED)
            pEnd->nStagesCleared = g.GetStageNumber();
        pEnd->bOut = pEnd->bOut || (bStage && g.GetStage().GetState() == STAGE_STATE_GAMEOVER);
        pEnd->bEnding = pEnd->bEnding || g.GetState() == CGame::STATE_ENDING;
        if (pEnd->bOut)
            g.m_OnUpdate = nullptr;
    };
    RunOnHost(host, game, nMaxTicks);
    game.m_OnUpdate = nullptr;
    return !pEnd->bOut && pEnd->bEnding && game.GetPhase() == CPlaythrough::PHASE_DONE;
}

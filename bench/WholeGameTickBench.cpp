// Every tick of the whole game timed, pinned to one core: the game played as BM_FullRunPeakRss plays
// it (bench/WholeGame.h), with the opening watched rather than skipped, from the opening's first
// tick to a second past the end of the ending (the replay list, where the run is saved); the
// bosses' falls, the tallies and the cut-scenes' message boxes included. A tick is everything from
// one update pass to the next (update, render, present, the frame loop), less the time (real and
// CPU) the headless run waits for a stage's load.
// BM_WholeGameTicks reports "worst_tick_ms" and "worst_second_x", the worst window of 60 ticks as a
// multiple of real time (1000 ms over the window's cost), on the wall clock and ("_cpu") on the main
// thread's CPU clock, which a machine busy with other work disturbs less; the label names the scene
// and the tick of each, and stderr the worst tick of every scene (and its worst on the CPU clock).
// The game is played three times (once for a profiler), tick for tick alike, and each tick costs the
// median of its three: a machine shared with others takes the core away now and then for some
// milliseconds, which one run alone charges to whatever tick it fell on. "one_run_worst_second_x" is the worst second of the
// runs taken one by one, as the best of them saw it.
// BM_FadeTicks times every tick of two shorter runs, from the first title on, for the fades that
// leave a stage for something other than the next load: a title demo to its end (into the logo), a
// quit from the pause menu, a game over into the replay list, the run saved and watched as a replay
// to its end (into the title), and, on data that ends after stage 1 without the ending, the
// provisional ending and the replay list after it. Each fade's worst tick ("<fade>_ms", "_cpu_ms"),
// and the worst of the second after it, when a worker may still be unloading beside the main thread
// ("<fade>_after_ms", "_after_cpu_ms"); stderr names the worst tick of every scene.
// A profiler named by ZORVA_PERF_CONTROL (bench/PerfControl.h) samples the timed ticks, or only
// those whose scene's name holds ZORVA_PERF_SCENE ("boss death", "message box", "ending") and whose
// tick is within ZORVA_PERF_TICKS ("FIRST-LAST", the ticks the label and stderr name).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "OneCore.h"
#include "PerfControl.h"
#include "WholeGame.h"
#include "bullet/SubtractiveRandom.h"
#include "enemy/EnemyBoss.h"
#include "scene/RunDataEdit.h"

namespace {

using Clock = std::chrono::steady_clock;

// A second of play.
const int kWindowTicks = 60;

// What a stage or a cut-scene was showing.
enum {
    PART_NONE = 0,
    PART_ROAD,
    PART_BOSS_FIGHT,
    PART_BOSS_DEATH,
    PART_TALLY,
    PART_MESSAGE,
    PART_PICTURES,
};

// The scene a tick began in.
struct TICKSCENE {
    uint8_t nState;
    uint8_t nStage;
    uint8_t nPart;
    uint8_t nShot;  // a cut-scene's shot, or kAnyShot
    uint8_t nPlay;  // PLAY_*: a stage's play is the player's, a demo or a replay
    uint8_t nNext;  // the state a stage's fade leads to, when not to a load
};

enum { PLAY_GAME = 0, PLAY_DEMO, PLAY_REPLAY };

// A cut-scene's shots taken together.
const uint8_t kAnyShot = 255;

bool operator==(const TICKSCENE& a, const TICKSCENE& b)
{
    return a.nState == b.nState && a.nStage == b.nStage && a.nPart == b.nPart && a.nShot == b.nShot &&
           a.nPlay == b.nPlay && a.nNext == b.nNext;
}

struct TICKCOST {
    float fMs;
    float fCpuMs;
    uint32_t nTick;  // the frame tick
    TICKSCENE scene;
};

const char* StateName(int nState)
{
    static const char* const s_szNames[] = {
        "none", "logo", "logo bar", "loading", "loading fade", "settings", "settings fade",
        "replay select", "replay select fade", "opening", "opening fade", "start menu",
        "start menu fade", "title", "title fade", "stage", "stage fade", "provisional ending",
        "provisional ending fade", "ending", "ending fade", "quit",
    };
    return nState >= 0 && nState < static_cast<int>(std::size(s_szNames)) ? s_szNames[nState] : "?";
}

const char* PartName(int nPart)
{
    static const char* const s_szNames[] = {
        "", "road", "boss fight", "boss death", "tally", "message box", "pictures",
    };
    return nPart >= 0 && nPart < static_cast<int>(std::size(s_szNames)) ? s_szNames[nPart] : "?";
}

// "stage 3 boss death", "ending shot 4 message box", "loading stage 2", "title", "demo stage 1",
// "replay stage fade 1 to title".
std::string SceneName(const TICKSCENE& scene)
{
    static const char* const s_szPlays[] = {"", "demo ", "replay "};
    std::string strName = StateName(scene.nState);
    switch (scene.nState) {
    case CGame::STATE_STAGE:
    case CGame::STATE_STAGE_FADE:
        strName = s_szPlays[scene.nPlay] + strName + " " + std::to_string(scene.nStage);
        if (scene.nNext != CGame::STATE_NONE)
            strName += std::string(" to ") + StateName(scene.nNext);
        break;
    case CGame::STATE_LOADING:
    case CGame::STATE_LOADING_FADE:
        strName += " " + std::to_string(scene.nStage);
        break;
    case CGame::STATE_OPENING:
    case CGame::STATE_ENDING:
        if (scene.nShot != kAnyShot)
            strName += " shot " + std::to_string(scene.nShot);
        break;
    default:
        break;
    }
    if (scene.nPart != PART_NONE)
        strName += std::string(" ") + PartName(scene.nPart);
    return strName;
}

// The ticks a profiler samples: those of a scene whose name holds a text, within a span of ticks.
struct PERFFILTER {
    std::string strScene;
    uint32_t nFirst = 0;
    uint32_t nLast = UINT32_MAX;
};

PERFFILTER ReadPerfFilter()
{
    PERFFILTER filter;
    if (const char* pszScene = std::getenv("ZORVA_PERF_SCENE"))
        filter.strScene = pszScene;
    unsigned int nFirst = 0, nLast = 0;
    const char* pszTicks = std::getenv("ZORVA_PERF_TICKS");
    if (pszTicks && std::sscanf(pszTicks, "%u-%u", &nFirst, &nLast) == 2) {
        filter.nFirst = nFirst;
        filter.nLast = nLast;
    }
    return filter;
}

// The looks' generator seeded alike in every run, as long as this lives: seeded by the time, the
// explosions' smoke and sparks differ from run to run, and so would two runs' costs of the same tick.
class CFixedLooks {
public:
    CFixedLooks() { FixLookSeed(1); }
    ~CFixedLooks() { FixLookSeed(0); }
    CFixedLooks(const CFixedLooks&) = delete;
    CFixedLooks& operator=(const CFixedLooks&) = delete;
};

// The whole game played with every tick from the opening to the end of the ending timed; or, from
// the start, every tick from the first title on.
class CTickTimedRun : public CPlaythrough {
public:
    CTickTimedRun(CHostHeadless& host, const PERFFILTER& filter, bool bFromTitle = false)
        : CPlaythrough(host), m_Host(host), m_Filter(filter), m_bFromTitle(bFromTitle)
    {
        m_bWatchOpening = !bFromTitle;
        m_Ticks.reserve(kWholeGameMaxTicks);
    }

    // A tick ends where the next update pass begins.
    void Update() override
    {
        const Clock::time_point now = Clock::now();
        const double fCpuMs = ThreadCpuMs();
        if (m_bTiming)
            EndTick(now, fCpuMs);
        NoteTiming();
        if (m_bTiming)
            BeginTick();
        CPlaythrough::Update();
    }

    const std::vector<TICKCOST>& GetTicks() const { return m_Ticks; }
    // The timing reached the end of the ending.
    bool IsTimingDone() const { return m_bEndingSeen && !m_bTiming; }

private:
    void EndTick(Clock::time_point now, double fCpuMs)
    {
        TICKCOST& tick = m_Ticks.back();
        tick.fMs = static_cast<float>(std::chrono::duration<double, std::milli>(now - m_Start - (GetLoadWait() - m_WaitAtStart)).count());
        tick.fCpuMs = static_cast<float>(fCpuMs - m_fCpuStart - (GetLoadWaitCpuMs() - m_fWaitCpuAtStart));
    }

    // From the opening's first tick to a second after the ending; the profiler looks on meanwhile.
    void NoteTiming()
    {
        const int nState = GetState();
        if (!m_bTiming && !m_bEndingSeen && !m_bTimed && nState == (m_bFromTitle ? STATE_TITLE : STATE_OPENING))
            m_bTiming = m_bTimed = true;
        const bool bEnding = nState == STATE_ENDING || nState == STATE_ENDING_FADE;
        if (m_bTiming && !m_bFromTitle && m_bEndingSeen && !bEnding && ++m_nTicksAfterEnding > kWindowTicks) {
            m_bTiming = false;
            CPerfControl::Enable(false);
        }
        m_bEndingSeen = m_bEndingSeen || bEnding;
        // A run longer than the room kept stops its timing rather than allocate.
        if (m_bTiming && m_Ticks.size() == m_Ticks.capacity()) {
            m_bTiming = false;
            CPerfControl::Enable(false);
        }
    }

    void BeginTick()
    {
        const TICKSCENE scene = SceneNow();
        const uint32_t nTick = m_Host.GetFrameTicks();
        m_Ticks.push_back({0.0f, 0.0f, nTick, scene});
        if (m_Ticks.size() == 1 || !(scene == m_Ticks[m_Ticks.size() - 2].scene))
            m_bSceneSampled = m_Filter.strScene.empty() || SceneName(scene).find(m_Filter.strScene) != std::string::npos;
        CPerfControl::Enable(m_bSceneSampled && nTick >= m_Filter.nFirst && nTick <= m_Filter.nLast);
        // Taken last, so that the bookkeeping and a wait for the profiler fall outside the tick.
        m_WaitAtStart = GetLoadWait();
        m_fWaitCpuAtStart = GetLoadWaitCpuMs();
        m_fCpuStart = ThreadCpuMs();
        m_Start = Clock::now();
    }

    TICKSCENE SceneNow()
    {
        TICKSCENE scene = {static_cast<uint8_t>(GetState()), static_cast<uint8_t>(GetStageNumber()), PART_NONE, 0,
                           PLAY_GAME, STATE_NONE};
        if (GetState() == STATE_STAGE)
            scene.nPart = static_cast<uint8_t>(StagePart());
        if (GetState() == STATE_STAGE || GetState() == STATE_STAGE_FADE)
            scene.nPlay = IsDemo() ? PLAY_DEMO : IsReplay() ? PLAY_REPLAY : PLAY_GAME;
        if (GetState() == STATE_STAGE_FADE && GetNextState() != STATE_LOADING)
            scene.nNext = static_cast<uint8_t>(GetNextState());
        if (GetState() == STATE_OPENING || GetState() == STATE_ENDING) {
            COpening& cutScene = GetState() == STATE_OPENING ? GetOpening() : GetEnding();
            scene.nShot = static_cast<uint8_t>(std::min(cutScene.GetScript().GetShot(), kAnyShot - 1));
            scene.nPart = cutScene.GetMsgWin().IsHidden() ? PART_PICTURES : PART_MESSAGE;
        }
        return scene;
    }

    // The boss's fall lasts from its death to the tally, after its body is gone as well.
    int StagePart()
    {
        if (!GetStageClear().IsHidden())
            return PART_TALLY;
        const CEnemyPartBoss* pBoss = CStageRider::FindBoss(*this);
        if (pBoss && pBoss->m_bDead)
            m_nBossDownStage = GetStageNumber();
        if (m_nBossDownStage == GetStageNumber())
            return PART_BOSS_DEATH;
        return GetStage().IsBossBattle() ? PART_BOSS_FIGHT : PART_ROAD;
    }

    CHostHeadless& m_Host;
    const PERFFILTER m_Filter;
    const bool m_bFromTitle;
    std::vector<TICKCOST> m_Ticks;
    bool m_bTiming = false;
    bool m_bTimed = false;
    bool m_bEndingSeen = false;
    bool m_bSceneSampled = false;
    // The ending's last scene lets go of it on the ticks after: a second of them is timed.
    int m_nTicksAfterEnding = 0;
    int m_nBossDownStage = 0;
    Clock::time_point m_Start;
    Clock::duration m_WaitAtStart{};
    double m_fWaitCpuAtStart = 0.0;
    double m_fCpuStart = 0.0;
};

float WallMs(const TICKCOST& tick)
{
    return tick.fMs;
}

float CpuMs(const TICKCOST& tick)
{
    return tick.fCpuMs;
}

// The costliest tick by one of the clocks.
size_t WorstTick(const std::vector<TICKCOST>& ticks, float (*pfnMs)(const TICKCOST&))
{
    size_t nWorst = 0;
    for (size_t i = 1; i < ticks.size(); i++) {
        if (pfnMs(ticks[i]) > pfnMs(ticks[nWorst]))
            nWorst = i;
    }
    return nWorst;
}

// The first tick of the costliest window of kWindowTicks ticks, and its cost in ms.
size_t WorstWindow(const std::vector<TICKCOST>& ticks, float (*pfnMs)(const TICKCOST&), double* pfMs)
{
    double fSum = 0.0, fWorst = 0.0;
    size_t nWorst = 0;
    for (size_t i = 0; i < ticks.size(); i++) {
        fSum += pfnMs(ticks[i]);
        if (i >= static_cast<size_t>(kWindowTicks))
            fSum -= pfnMs(ticks[i - kWindowTicks]);
        if (i + 1 >= static_cast<size_t>(kWindowTicks) && fSum > fWorst) {
            fWorst = fSum;
            nWorst = i + 1 - kWindowTicks;
        }
    }
    *pfMs = fWorst;
    return nWorst;
}

// "stage 3 boss death, tick 41234 (52 ticks into it)".
std::string TickName(const std::vector<TICKCOST>& ticks, size_t i)
{
    size_t nFirst = i;
    while (nFirst > 0 && ticks[nFirst - 1].scene == ticks[i].scene)
        nFirst--;
    return SceneName(ticks[i].scene) + ", tick " + std::to_string(ticks[i].nTick) + " (" +
           std::to_string(i - nFirst) + " ticks into it)";
}

// The worst window from its first tick, with its own costliest tick.
std::string WindowName(const std::vector<TICKCOST>& ticks, size_t nFrom, float (*pfnMs)(const TICKCOST&))
{
    size_t nWorst = nFrom;
    for (size_t i = nFrom; i < nFrom + kWindowTicks && i < ticks.size(); i++) {
        if (pfnMs(ticks[i]) > pfnMs(ticks[nWorst]))
            nWorst = i;
    }
    const size_t nLast = std::min(nFrom + kWindowTicks, ticks.size()) - 1;
    return "ticks " + std::to_string(ticks[nFrom].nTick) + " to " + std::to_string(ticks[nLast].nTick) + " from " +
           SceneName(ticks[nFrom].scene) + " to " + SceneName(ticks[nLast].scene) + ", its worst " +
           TickName(ticks, nWorst);
}

// Each scene's ticks, their mean and their worst on the wall clock, a line a scene, cut-scenes' shots
// taken together; the worst first.
void PrintScenes(const std::vector<TICKCOST>& ticks)
{
    struct SCENESUM {
        int nTicks = 0;
        double fMs = 0.0;
        size_t nWorst = 0;
        float fWorstCpuMs = 0.0f;
    };
    std::map<std::string, SCENESUM> scenes;
    for (size_t i = 0; i < ticks.size(); i++) {
        TICKSCENE scene = ticks[i].scene;
        scene.nShot = kAnyShot;
        SCENESUM& sum = scenes[SceneName(scene)];
        if (sum.nTicks == 0 || ticks[i].fMs > ticks[sum.nWorst].fMs)
            sum.nWorst = i;
        sum.fWorstCpuMs = std::max(sum.fWorstCpuMs, ticks[i].fCpuMs);
        sum.nTicks++;
        sum.fMs += ticks[i].fMs;
    }
    std::vector<std::pair<std::string, SCENESUM>> sorted(scenes.begin(), scenes.end());
    std::sort(sorted.begin(), sorted.end(),
              [&ticks](const auto& a, const auto& b) { return ticks[a.second.nWorst].fMs > ticks[b.second.nWorst].fMs; });
    std::fprintf(stderr, "%-34s %7s %9s %9s %9s  %s\n", "scene", "ticks", "mean ms", "worst ms", "cpu ms",
                 "worst tick");
    for (const auto& [strName, sum] : sorted) {
        std::fprintf(stderr, "%-34s %7d %9.3f %9.3f %9.3f  %s\n", strName.c_str(), sum.nTicks, sum.fMs / sum.nTicks,
                     ticks[sum.nWorst].fMs, sum.fWorstCpuMs, TickName(ticks, sum.nWorst).c_str());
    }
}

void Report(benchmark::State& state, const std::vector<TICKCOST>& ticks)
{
    double fAllMs = 0.0;
    for (const TICKCOST& tick : ticks)
        fAllMs += tick.fMs;
    state.SetIterationTime(fAllMs / 1000.0);
    const size_t nWorst = WorstTick(ticks, WallMs);
    double fWindowMs = 0.0, fWindowCpuMs = 0.0;
    const size_t nWindow = WorstWindow(ticks, WallMs, &fWindowMs);
    const size_t nWindowCpu = WorstWindow(ticks, CpuMs, &fWindowCpuMs);
    state.counters["worst_tick_ms"] = ticks[nWorst].fMs;
    state.counters["worst_tick"] = ticks[nWorst].nTick;
    state.counters["worst_second_x"] = 1000.0 / fWindowMs;
    state.counters["worst_second_from"] = ticks[nWindow].nTick;
    state.counters["worst_tick_cpu_ms"] = ticks[WorstTick(ticks, CpuMs)].fCpuMs;
    state.counters["worst_second_x_cpu"] = 1000.0 / fWindowCpuMs;
    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["x_realtime"] = ticks.size() * 1000.0 / fAllMs / 60.0;
    state.SetLabel("worst tick: " + TickName(ticks, nWorst) + "; worst second: " + WindowName(ticks, nWindow, WallMs));
    std::fprintf(stderr, "worst tick on the CPU clock: %s\nworst second on the CPU clock: %s\n",
                 TickName(ticks, WorstTick(ticks, CpuMs)).c_str(), WindowName(ticks, nWindowCpu, CpuMs).c_str());
    PrintScenes(ticks);
}

// Plays the whole game once with every tick timed; false when it did not reach the end of the ending.
bool PlayTimedGame(const PERFFILTER& filter, std::vector<TICKCOST>* pTicks, int* pnStages)
{
    const CFixedLooks looks;
    CHostHeadless host;
    // Frames are shown as the window shows them, copied as they are presented and not kept.
    host.SetKeepsFrames(false);
    CTickTimedRun game(host, filter);
    WHOLEGAMEEND end;
    const bool bWhole = PlayWholeGame(host, game, kWholeGameMaxTicks, &end);
    CPerfControl::Enable(false);
    *pTicks = game.GetTicks();
    *pnStages = end.nStagesCleared;
    return bWhole && game.IsTimingDone() && pTicks->size() >= static_cast<size_t>(kWindowTicks);
}

float MedianOf3(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Each tick's median cost over three runs that played the same frame ticks (or one run's own);
// false when they did not. The scenes are the first run's: the title's key waits on the start menu's
// sheet being read, which the first run, from a cold disk cache, may see a tick later.
bool MedianTicks(const std::vector<std::vector<TICKCOST>>& runs, std::vector<TICKCOST>* pTicks)
{
    *pTicks = runs[0];
    if (runs.size() == 1)
        return true;
    const std::vector<TICKCOST>& a = runs[0];
    const std::vector<TICKCOST>& b = runs[1];
    const std::vector<TICKCOST>& c = runs[2];
    if (b.size() != a.size() || c.size() != a.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (b[i].nTick != a[i].nTick || c[i].nTick != a[i].nTick)
            return false;
        (*pTicks)[i].fMs = MedianOf3(a[i].fMs, b[i].fMs, c[i].fMs);
        (*pTicks)[i].fCpuMs = MedianOf3(a[i].fCpuMs, b[i].fCpuMs, c[i].fCpuMs);
    }
    return true;
}

void BM_WholeGameTicks(benchmark::State& state)
{
    const int nCpu = PinToOneCore();
    CDataFolder folder(0);
    if (!folder.IsReady()) {
        state.SkipWithError("cannot generate the data set");
        return;
    }
    const PERFFILTER filter = ReadPerfFilter();
    for (auto _ : state) {
        // A profiler looks at one run: three would only take it three times as long.
        std::vector<std::vector<TICKCOST>> runs(CPerfControl::IsNamed() ? 1 : 3);
        int nStages = 0;
        double fBestOneRunX = 0.0;
        bool bPlayed = true;
        for (std::vector<TICKCOST>& run : runs) {
            bPlayed = bPlayed && PlayTimedGame(filter, &run, &nStages);
            double fWindowMs = 0.0;
            if (bPlayed)
                WorstWindow(run, WallMs, &fWindowMs);
            fBestOneRunX = std::max(fBestOneRunX, fWindowMs > 0.0 ? 1000.0 / fWindowMs : 0.0);
        }
        if (!bPlayed) {
            state.SkipWithError("the run did not play from the opening to the end of the ending");
            break;
        }
        std::vector<TICKCOST> ticks;
        if (!MedianTicks(runs, &ticks)) {
            state.SkipWithError("the three runs did not play the same ticks");
            break;
        }
        Report(state, ticks);
        state.counters["one_run_worst_second_x"] = fBestOneRunX;
        state.counters["stages"] = nStages;
    }
    state.counters["cpu"] = nCpu;
}

// The stage ridden this long before she quits or is put out.
const uint32_t kRideTicks = 1200;
// Room for the title's count-down, a demo, three rides, a replay and the screens between.
const uint32_t kFadeRunMaxTicks = 30000;

// What the player does beside the playthrough in a timed run of the fades: leaves the title alone
// until a demo has run, then starts a game and quits it from the pause menu, starts another and is
// put out; or, on data without the ending, clears the one stage and watches the provisional ending.
struct FADESCRIPT {
    bool bProvisional = false;
    int nRides = 0;
    uint32_t nRideTicks = 0;
    int nLastState = CGame::STATE_NONE;

    void Step(CPlaythrough& game, CHostHeadless& host)
    {
        const int nState = game.GetState();
        if (nState == CGame::STATE_LOGO_BAR || bProvisional)
            game.m_nTitleLook = 0;
        if (nState == CGame::STATE_STAGE && !game.IsReplay())
            Ride(game);
        // Held from the start: the provisional ending takes a key once it has been shown its while.
        if (nState == CGame::STATE_ENDING_KARI && !host.IsKeyDown('X'))
            host.PressKey('X');
        if (nState == CGame::STATE_ENDING_KARI_FADE && host.IsKeyDown('X'))
            host.ReleaseKey('X');
        nLastState = nState;
    }

    void Ride(CPlaythrough& game)
    {
        if (nLastState != CGame::STATE_STAGE) {
            nRides++;
            nRideTicks = 0;
        }
        if (++nRideTicks != kRideTicks)
            return;
        CStage& stage = game.GetStage();
        if (bProvisional)
            stage.SetState(STAGE_STATE_CLEARED);
        else if (nRides == 1)
            stage.SetState(STAGE_STATE_QUIT);
        else
            stage.StartGameOver();
    }
};

// Plays one run of the fades, every tick from the first title timed; false when it did not come back
// to the title at its end.
bool PlayFades(bool bProvisional, const PERFFILTER& filter, std::vector<TICKCOST>* pTicks)
{
    const CFixedLooks looks;
    CHostHeadless host;
    host.SetQuiet(true);
    host.SetKeepsFrames(false);
    CTickTimedRun game(host, filter, true);
    game.m_bGoOnAfterGameOver = true;
    game.m_bWatchReplay = !bProvisional;
    game.m_nTitleLook = INT32_MAX;
    FADESCRIPT script;
    script.bProvisional = bProvisional;
    CHostHeadless* pHost = &host;
    FADESCRIPT* pScript = &script;
    game.m_OnUpdate = [pScript, pHost](CPlaythrough& g) { pScript->Step(g, *pHost); };
    RunOnHost(host, game, kFadeRunMaxTicks);
    game.m_OnUpdate = nullptr;
    CPerfControl::Enable(false);
    *pTicks = game.GetTicks();
    return game.GetPhase() == CPlaythrough::PHASE_DONE && game.GetFailure().empty();
}

// The worst tick of the stage fade that leads to nNext from a play of nPlay, and the worst of the
// second after the fade (its CPU time is that tick's); false when the run had no such fade.
bool ReportFade(benchmark::State& state, const std::vector<TICKCOST>& ticks, const char* pszName, int nPlay, int nNext)
{
    size_t nWorst = ticks.size(), nWorstCpu = ticks.size(), nWorstAfter = ticks.size();
    size_t nEnd = 0;
    for (size_t i = 0; i < ticks.size(); i++) {
        const TICKSCENE& scene = ticks[i].scene;
        if (scene.nState != CGame::STATE_STAGE_FADE || scene.nPlay != nPlay || scene.nNext != nNext)
            continue;
        if (nWorst == ticks.size() || ticks[i].fMs > ticks[nWorst].fMs)
            nWorst = i;
        if (nWorstCpu == ticks.size() || ticks[i].fCpuMs > ticks[nWorstCpu].fCpuMs)
            nWorstCpu = i;
        nEnd = i + 1;
    }
    if (nWorst == ticks.size())
        return false;
    for (size_t i = nEnd; i < nEnd + kWindowTicks && i < ticks.size(); i++) {
        if (nWorstAfter == ticks.size() || ticks[i].fMs > ticks[nWorstAfter].fMs)
            nWorstAfter = i;
    }
    const std::string strName = pszName;
    state.counters[strName + "_ms"] = ticks[nWorst].fMs;
    state.counters[strName + "_cpu_ms"] = ticks[nWorstCpu].fCpuMs;
    if (nWorstAfter == ticks.size())
        return false;
    state.counters[strName + "_after_ms"] = ticks[nWorstAfter].fMs;
    state.counters[strName + "_after_cpu_ms"] = ticks[nWorstAfter].fCpuMs;
    std::fprintf(stderr, "%-12s %.3f ms (cpu %.3f), %s; the second after: %.3f ms (cpu %.3f), %s\n", pszName,
                 ticks[nWorst].fMs, ticks[nWorstCpu].fCpuMs, TickName(ticks, nWorst).c_str(), ticks[nWorstAfter].fMs,
                 ticks[nWorstAfter].fCpuMs, TickName(ticks, nWorstAfter).c_str());
    return true;
}

void BM_FadeTicks(benchmark::State& state)
{
    const int nCpu = PinToOneCore();
    const PERFFILTER filter = ReadPerfFilter();
    for (auto _ : state) {
        std::vector<TICKCOST> ticks, provisional;
        bool bPlayed = false, bProvisional = false;
        {
            CDataFolder folder(0);
            bPlayed = folder.IsReady() && PlayFades(false, filter, &ticks);
        }
        {
            CDataFolder folder(0);
            bProvisional = folder.IsReady() && SetParam("PLAY_ENDING", 0) && SetParam("MAX_STAGE_NUM", 1) &&
                           PlayFades(true, filter, &provisional);
        }
        if (!bPlayed || !bProvisional) {
            state.SkipWithError("a run of the fades did not come back to the title");
            break;
        }
        bool bAll = ReportFade(state, ticks, "demo_end", PLAY_DEMO, CGame::STATE_LOGO_BAR);
        bAll = ReportFade(state, ticks, "pause_quit", PLAY_GAME, CGame::STATE_TITLE) && bAll;
        bAll = ReportFade(state, ticks, "game_over", PLAY_GAME, CGame::STATE_REPLAY_SELECT) && bAll;
        bAll = ReportFade(state, ticks, "replay_end", PLAY_REPLAY, CGame::STATE_TITLE) && bAll;
        bAll = ReportFade(state, provisional, "provisional", PLAY_GAME, CGame::STATE_ENDING_KARI) && bAll;
        if (!bAll) {
            state.SkipWithError("a fade was not played");
            break;
        }
        double fAllMs = 0.0;
        for (const TICKCOST& tick : ticks)
            fAllMs += tick.fMs;
        for (const TICKCOST& tick : provisional)
            fAllMs += tick.fMs;
        state.SetIterationTime(fAllMs / 1000.0);
        ticks.insert(ticks.end(), provisional.begin(), provisional.end());
        PrintScenes(ticks);
    }
    state.counters["cpu"] = nCpu;
}

} // namespace

BENCHMARK(BM_WholeGameTicks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FadeTicks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

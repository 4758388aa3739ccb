// Every tick of the whole game timed, pinned to one core: the game played as BM_FullRunPeakRss plays
// it (bench/WholeGame.h), with the opening watched rather than skipped, from the opening's first
// tick to a second past the end of the ending (the replay list, where the run is saved); the
// bosses' falls, the tallies and the cut-scenes' message boxes included. A tick is everything from
// one update pass to the next (update, render, present, the frame loop), less the time (real and
// CPU) the headless run waits for a stage's load.
// BM_WholeGameTicks reports "worst_tick_ms" and "worst_second_x", the worst window of 60 ticks as a
// multiple of real time (1000 ms over the window's cost), on the wall clock and ("_cpu") on the main
// thread's CPU clock, which a machine busy with other work disturbs less; the label names the scene
// and the tick of each, and stderr the worst tick of every scene.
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
#include "enemy/EnemyBoss.h"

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
};

// A cut-scene's shots taken together.
const uint8_t kAnyShot = 255;

bool operator==(const TICKSCENE& a, const TICKSCENE& b)
{
    return a.nState == b.nState && a.nStage == b.nStage && a.nPart == b.nPart && a.nShot == b.nShot;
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

// "stage 3 boss death", "ending shot 4 message box", "loading stage 2", "title".
std::string SceneName(const TICKSCENE& scene)
{
    std::string strName = StateName(scene.nState);
    switch (scene.nState) {
    case CGame::STATE_STAGE:
    case CGame::STATE_STAGE_FADE:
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

// The whole game played with every tick from the opening to the end of the ending timed.
class CTickTimedRun : public CPlaythrough {
public:
    CTickTimedRun(CHostHeadless& host, const PERFFILTER& filter) : CPlaythrough(host), m_Host(host), m_Filter(filter)
    {
        m_bWatchOpening = true;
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
        if (!m_bTiming && !m_bEndingSeen && nState == STATE_OPENING)
            m_bTiming = true;
        const bool bEnding = nState == STATE_ENDING || nState == STATE_ENDING_FADE;
        if (m_bTiming && m_bEndingSeen && !bEnding && ++m_nTicksAfterEnding > kWindowTicks) {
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
        TICKSCENE scene = {static_cast<uint8_t>(GetState()), static_cast<uint8_t>(GetStageNumber()), PART_NONE, 0};
        if (GetState() == STATE_STAGE)
            scene.nPart = static_cast<uint8_t>(StagePart());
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
    std::vector<TICKCOST> m_Ticks;
    bool m_bTiming = false;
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
    };
    std::map<std::string, SCENESUM> scenes;
    for (size_t i = 0; i < ticks.size(); i++) {
        TICKSCENE scene = ticks[i].scene;
        scene.nShot = kAnyShot;
        SCENESUM& sum = scenes[SceneName(scene)];
        if (sum.nTicks == 0 || ticks[i].fMs > ticks[sum.nWorst].fMs)
            sum.nWorst = i;
        sum.nTicks++;
        sum.fMs += ticks[i].fMs;
    }
    std::vector<std::pair<std::string, SCENESUM>> sorted(scenes.begin(), scenes.end());
    std::sort(sorted.begin(), sorted.end(),
              [&ticks](const auto& a, const auto& b) { return ticks[a.second.nWorst].fMs > ticks[b.second.nWorst].fMs; });
    std::fprintf(stderr, "%-34s %7s %9s %9s  %s\n", "scene", "ticks", "mean ms", "worst ms", "worst tick");
    for (const auto& [strName, sum] : sorted) {
        std::fprintf(stderr, "%-34s %7d %9.3f %9.3f  %s\n", strName.c_str(), sum.nTicks, sum.fMs / sum.nTicks,
                     ticks[sum.nWorst].fMs, TickName(ticks, sum.nWorst).c_str());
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
        CHostHeadless host;
        CTickTimedRun game(host, filter);
        WHOLEGAMEEND end;
        const bool bWhole = PlayWholeGame(host, game, kWholeGameMaxTicks, &end);
        CPerfControl::Enable(false);
        if (!bWhole || !game.IsTimingDone() || game.GetTicks().size() < static_cast<size_t>(kWindowTicks)) {
            state.SkipWithError("the run did not play from the opening to the end of the ending");
            break;
        }
        Report(state, game.GetTicks());
        state.counters["stages"] = end.nStagesCleared;
    }
    state.counters["cpu"] = nCpu;
}

} // namespace

BENCHMARK(BM_WholeGameTicks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

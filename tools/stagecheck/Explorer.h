// Every way the heroine can ride a stage on paper, from where she lands after her ride-in: on from
// every place a ride with no key or a normal jump from it brings her, and the obstacles met on the
// way, each with its window (the longest run of ticks from which a jump takes her over).
#pragma once
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "StageReview.h"
#include "Terrain.h"

// A standing place: where she landed or rides on.
struct STAND {
    float x, y;
};

enum RIDEEND { RIDE_GOAL, RIDE_WALL, RIDE_PIT, RIDE_DROP, RIDE_HAZARD };

// A ride with no key until something ends it.
struct RIDE {
    std::vector<BODY> path;  // where she stands each tick: at a wall, pinned until pushed off
    RIDEEND eEnd = RIDE_GOAL;
    float fEdgeX = 0.0f;     // the wall's side, or the last ground before the pit or the hazard
    int nPinnedFrom = -1;    // the first pinned stand of the path
    int nTicks = 0;          // to the end: out, landed after a drop, or hurt
    int nHazardColumn = -1;
    BODY landing;            // after a drop, or past a hazard
};

struct JUMPEND {
    bool bLanded = false;
    bool bHurt = false;
    bool bBumped = false;
    BODY at;
};

// An obstacle as the way with the widest window to it meets it.
struct PASSAGE {
    OBSTACLE obstacle;
    // Where she stands on the ticks she may take off from: the approach's last ticks, then at a
    // wall those pinned against it until she is pushed off.
    std::vector<BODY> takeoffs;
    int nPinnedFrom = 0;  // takeoffs.size() where nothing pins her
    int nFirst = -1, nLast = -1;  // the window's take-offs
    int nOutAfter = 0;  // ticks from the first take-off's jump to being out had she not jumped
    float fEdgeX = 0.0f;
    float fClearX = 0.0f;  // standing at or past it, she is over
    int nEndColumn = 0;    // the first column past a pit
    int BeforeOut(int nTakeoff) const { return nOutAfter - nTakeoff; }
    const BODY& LastApproach() const { return takeoffs[nPinnedFrom > 0 ? nPinnedFrom - 1 : 0]; }
};

// By kind, column and the row she rides on to it.
using PASSAGEKEY = std::tuple<int, int, int>;

class CExplorer {
public:
    CExplorer(const CTerrain& terrain, int nGoalColumn) : m_Terrain(terrain), m_fGoalX(kTerrainCell * (float)nGoalColumn) {}
    void Explore(const STAND& start);
    bool Reached() const { return m_bReached; }
    const std::map<PASSAGEKEY, PASSAGE>& Passages() const { return m_Passages; }
    // The faults of the obstacles' own rules: a wall too high, pinned, a window too short, a gap or
    // spikes without a run-up.
    std::vector<FAIRFAULT> ObstacleFaults() const;

    JUMPEND JumpFrom(const BODY& from) const;
    // The ticks of road from a stand to the next side that stops her, within nMost; -1 for none.
    int TicksToClimb(BODY from, int nMost, int* pnColumn) const;

private:
    RIDE Ride(const STAND& from) const;
    void Fall(RIDE& ride, BODY b) const;
    void PassHazard(RIDE& ride, BODY b) const;
    bool Clears(const BODY& from, float fClearX) const;
    bool RidesPast(BODY b, float fClearX) const;
    PASSAGE Measure(const RIDE& ride) const;
    void TakeoffsOf(const RIDE& ride, int nSearch, PASSAGE* pPassage) const;
    void MeasurePit(const RIDE& ride, PASSAGE* pPassage) const;
    void MeasureHazard(const RIDE& ride, PASSAGE* pPassage) const;
    void Keep(PASSAGE&& passage);
    void Visit(const STAND& s);
    bool Seen(float x, float y) const { return m_Seen.count(Key(x, y)) != 0; }
    static std::pair<int, int> Key(float x, float y) { return {ColumnOf(x), (int)std::lround(y / 4.0f)}; }
    int RunUpColumns(const BODY& last) const;
    FAIRFAULT WallFault(const PASSAGE& passage) const;

    const CTerrain& m_Terrain;
    float m_fGoalX;
    bool m_bReached = false;
    std::deque<STAND> m_Queue;
    std::set<std::pair<int, int>> m_Seen;
    std::map<PASSAGEKEY, PASSAGE> m_Passages;
};

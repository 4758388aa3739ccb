#include "Explorer.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kMaxAirTicks = 200;
// How far back from an obstacle a take-off is looked for, in ticks: from further back a jump comes
// down before it. At spikes, the last ticks only: from further back it lands in them.
const int kWindowSearchTicks = 180;
const int kHazardSearchTicks = 40;
// The longest ride on from a landing to get past what she jumped.
const int kRideOnTicks = 2000;
// Gaps and spikes want a run-up of this many columns of level ground before their edge.
const int kRunUpColumns = 3;

int RowOf(float y)
{
    return (int)std::floor((y + kStandOff) / kTerrainCell);
}

} // namespace

RIDE CExplorer::Ride(const STAND& from) const
{
    RIDE ride;
    BODY b;
    b.x = from.x;
    b.y = from.y;
    b.fScreenX = RidingScreenX(b.x, m_Terrain.SpeedAt(ColumnOf(b.x)));
    while (b.x < m_fGoalX) {
        const BODY before = b;
        const TICKRESULT r = m_Terrain.Ride(b, false);
        ride.nTicks++;
        if (r.bHurt) {
            ride.fEdgeX = before.x;
            PassHazard(ride, b);
            return ride;
        }
        if (r.bPushedOff) {
            ride.eEnd = RIDE_WALL;
            ride.nTicks += m_Terrain.SinkTicks(b) - 1;
            return ride;
        }
        if (b.bAir) {
            ride.fEdgeX = before.x;
            Fall(ride, b);
            return ride;
        }
        ride.path.push_back(b);
        if (r.bPinned && ride.nPinnedFrom < 0) {
            ride.nPinnedFrom = (int)ride.path.size() - 1;
            ride.fEdgeX = b.x + kStandOff;
        }
    }
    ride.eEnd = RIDE_GOAL;
    return ride;
}

// Off an edge: out of the map, or down on something lower.
void CExplorer::Fall(RIDE& ride, BODY b) const
{
    for (int t = 0; t < kMaxAirTicks && b.bAir; t++) {
        ride.nTicks++;
        if (m_Terrain.Ride(b, false).bOut) {
            ride.eEnd = RIDE_PIT;
            return;
        }
    }
    ride.eEnd = b.bAir ? RIDE_PIT : RIDE_DROP;
    ride.landing = b;
}

// She rides on through spikes, hurt, from where they end.
void CExplorer::PassHazard(RIDE& ride, BODY b) const
{
    ride.eEnd = RIDE_HAZARD;
    ride.nHazardColumn = ColumnOf(b.x);
    for (int t = 0; t < kMaxAirTicks && m_Terrain.IsHazardAt(b.x, b.y - 40.0f) && !b.bAir; t++)
        m_Terrain.Ride(b, false);
    ride.landing = b;
}

JUMPEND CExplorer::JumpFrom(const BODY& from) const
{
    JUMPEND end;
    BODY b = from;
    for (int t = 0; t < kMaxAirTicks; t++) {
        const TICKRESULT r = m_Terrain.Ride(b, t == 0);
        end.bHurt = end.bHurt || r.bHurt;
        end.bBumped = end.bBumped || r.bBumped;
        if (r.bOut || r.bPushedOff)
            return end;
        if (!b.bAir) {
            end.bLanded = true;
            end.at = b;
            return end;
        }
    }
    return end;
}

// Riding on with no key from a landing gets her standing past x: not into the pit, not pinned
// again at the wall.
bool CExplorer::RidesPast(BODY b, float fClearX) const
{
    for (int t = 0; t < kRideOnTicks; t++) {
        if (!b.bAir && b.x >= fClearX)
            return true;
        const TICKRESULT r = m_Terrain.Ride(b, false);
        if (r.bOut || r.bPushedOff || r.bHurt || (r.bPinned && !b.bAir))
            return false;
    }
    return false;
}

bool CExplorer::Clears(const BODY& from, float fClearX) const
{
    const JUMPEND j = JumpFrom(from);
    return j.bLanded && !j.bHurt && RidesPast(j.at, fClearX);
}

int CExplorer::TicksToClimb(BODY b, int nMost, int* pnColumn) const
{
    for (int t = 1; t <= nMost; t++) {
        const TICKRESULT r = m_Terrain.Ride(b, false);
        if (r.bOut || r.bHurt)
            return -1;
        if (r.bPinned && !b.bAir) {
            *pnColumn = ColumnOf(b.x + kStandOff);
            return t;
        }
    }
    return -1;
}

// The approach's last nSearch stands, and the pinned ones after them.
void CExplorer::TakeoffsOf(const RIDE& ride, int nSearch, PASSAGE* pPassage) const
{
    const int nApproach = ride.nPinnedFrom >= 0 ? ride.nPinnedFrom : (int)ride.path.size();
    const int nStart = std::max(0, nApproach - nSearch);
    pPassage->takeoffs.assign(ride.path.begin() + nStart, ride.path.end());
    pPassage->nPinnedFrom = nApproach - nStart;
    // path[i] stands after tick i + 1 of the ride; a jump from it is the next tick's.
    pPassage->nOutAfter = ride.nTicks - nStart - 2;
    pPassage->fEdgeX = ride.fEdgeX;
}

// The pit: the columns from the edge with nothing to stand on at her height or below; past them
// she is over.
void CExplorer::MeasurePit(const RIDE& ride, PASSAGE* pPassage) const
{
    const float y = pPassage->LastApproach().y;
    auto bHasFloor = [&](int c) {
        float fTop = 0.0f;
        return m_Terrain.FloorAt(c, kTerrainCell * ((float)c + 0.5f), y, &fTop);
    };
    int nFirst = ColumnOf(ride.fEdgeX);
    while (nFirst < m_Terrain.Columns() && bHasFloor(nFirst))
        nFirst++;
    int nEnd = nFirst;
    while (nEnd < m_Terrain.Columns() && !bHasFloor(nEnd))
        nEnd++;
    bool bPlanks = false;
    for (int c = nFirst; c < nEnd; c++) {
        for (int nRow = 0; nRow < kTerrainRows; nRow++)
            bPlanks = bPlanks || m_Terrain.At(c, nRow).eKind == CK_RIDEON;
    }
    pPassage->obstacle.eKind = bPlanks ? OBSTACLE_PLANKS : OBSTACLE_GAP;
    pPassage->obstacle.nColumn = nFirst;
    pPassage->nEndColumn = nEnd;
    pPassage->fClearX = kTerrainCell * (float)nEnd;
}

// Spikes: a jump from the last ticks before them that lands beyond them, or on something higher
// that carries her on, unhurt (a jump taken at their very edge may come down short).
void CExplorer::MeasureHazard(const RIDE& ride, PASSAGE* pPassage) const
{
    pPassage->obstacle.eKind = OBSTACLE_SPIKES;
    pPassage->obstacle.nColumn = ride.nHazardColumn;
    int nRun = 0;
    for (int i = (int)pPassage->takeoffs.size() - 1; i >= 0; i--) {
        const BODY& from = pPassage->takeoffs[i];
        const JUMPEND j = JumpFrom(from);
        const bool bOn = j.at.x > ride.fEdgeX + kTerrainCell * 0.5f || j.at.y < from.y - kTerrainCell * 0.5f;
        nRun = j.bLanded && !j.bHurt && bOn ? nRun + 1 : 0;
        if (nRun > pPassage->obstacle.nWindow) {
            pPassage->obstacle.nWindow = nRun;
            pPassage->nFirst = i;
            pPassage->nLast = i + nRun - 1;
        }
    }
}

PASSAGE CExplorer::Measure(const RIDE& ride) const
{
    PASSAGE passage;
    OBSTACLE& o = passage.obstacle;
    TakeoffsOf(ride, ride.eEnd == RIDE_HAZARD ? kHazardSearchTicks : kWindowSearchTicks, &passage);
    if (passage.takeoffs.empty())
        return passage;
    o.fSpeed = m_Terrain.SpeedAt(ColumnOf(ride.fEdgeX));
    if (ride.eEnd == RIDE_HAZARD) {
        MeasureHazard(ride, &passage);
    } else {
        if (ride.eEnd == RIDE_WALL) {
            const int nColumn = ColumnOf(ride.fEdgeX);
            const float y = passage.LastApproach().y;
            bool bCrate = false;
            for (int nRow = 0; nRow < kTerrainRows; nRow++)
                bCrate = bCrate || (m_Terrain.BlocksSide(nColumn, nRow, y) && m_Terrain.At(nColumn, nRow).bBreakable);
            o.eKind = bCrate ? OBSTACLE_CRATE : OBSTACLE_WALL;
            o.nColumn = nColumn;
            passage.fClearX = ride.fEdgeX;
        } else {
            MeasurePit(ride, &passage);
        }
        int nRun = 0;
        for (int i = 0; i < (int)passage.takeoffs.size(); i++) {
            nRun = Clears(passage.takeoffs[i], passage.fClearX) ? nRun + 1 : 0;
            if (nRun > o.nWindow) {
                o.nWindow = nRun;
                passage.nFirst = i - nRun + 1;
                passage.nLast = i;
            }
        }
    }
    if (o.nWindow > 0) {
        o.nFirstBeforeOut = passage.BeforeOut(passage.nFirst);
        o.nLastBeforeOut = passage.BeforeOut(passage.nLast);
    }
    return passage;
}

// Of the ways to one obstacle, the one with the widest window: she rides the others only when she
// jumped early onto a stretch she would otherwise have ridden whole.
void CExplorer::Keep(PASSAGE&& passage)
{
    if (passage.takeoffs.empty())
        return;
    const OBSTACLE& o = passage.obstacle;
    const PASSAGEKEY key{o.eKind, o.nColumn, RowOf(passage.LastApproach().y)};
    auto it = m_Passages.find(key);
    if (it == m_Passages.end())
        m_Passages.emplace(key, std::move(passage));
    else if (o.nWindow > it->second.obstacle.nWindow)
        it->second = std::move(passage);
}

void CExplorer::Visit(const STAND& s)
{
    if (Seen(s.x, s.y))
        return;
    m_Seen.insert(Key(s.x, s.y));
    m_Queue.push_back(s);
}

void CExplorer::Explore(const STAND& start)
{
    Visit(start);
    while (!m_Queue.empty()) {
        const STAND s = m_Queue.front();
        m_Queue.pop_front();
        const RIDE ride = Ride(s);
        for (const BODY& b : ride.path)
            m_Seen.insert(Key(b.x, b.y));
        // Every jump she could take on the way, for the places it reaches.
        for (const BODY& b : ride.path) {
            const JUMPEND j = JumpFrom(b);
            if (j.bLanded && !j.bHurt)
                Visit({j.at.x, j.at.y});
        }
        if (ride.eEnd == RIDE_GOAL) {
            m_bReached = true;
            continue;
        }
        if (ride.eEnd == RIDE_DROP || ride.eEnd == RIDE_HAZARD)
            Visit({ride.landing.x, ride.landing.y});
        if (ride.eEnd == RIDE_DROP)
            continue;
        PASSAGE passage = Measure(ride);
        // On from a wall's top, as if she got over it, for the faults beyond.
        const int nWall = ColumnOf(ride.fEdgeX);
        const float fTop = m_Terrain.SurfaceOf(nWall);
        if (ride.eEnd == RIDE_WALL && passage.obstacle.nWindow == 0 && fTop >= 0.0f)
            Visit({kTerrainCell * (float)nWall + kTerrainCell / 2.0f, fTop - kStandOff});
        Keep(std::move(passage));
    }
}

// The columns of level ground before the edge: how long she sees it coming.
int CExplorer::RunUpColumns(const BODY& last) const
{
    int nColumns = 0;
    for (int c = ColumnOf(last.x) - 1; c >= 0 && nColumns < kRunUpColumns; c--, nColumns++) {
        float fTop = 0.0f;
        const float x = kTerrainCell * (float)c + kTerrainCell / 2.0f;
        if (m_Terrain.IsWallAt(c, last.y) || !m_Terrain.FloorAt(c, x, last.y, &fTop) ||
            std::fabs(fTop - kStandOff - last.y) > 1.0f)
            break;
    }
    return nColumns;
}

FAIRFAULT CExplorer::WallFault(const PASSAGE& passage) const
{
    const BODY& at = passage.takeoffs[std::min(passage.nPinnedFrom, (int)passage.takeoffs.size() - 1)];
    char sz[160];
    if (JumpFrom(at).bBumped) {
        snprintf(sz, sizeof(sz), "something above the ground in front of the wall stops her jump: pinned, no way over "
                                 "or under");
        return {FAIR_PIN, passage.obstacle.nColumn, sz};
    }
    snprintf(sz, sizeof(sz), "a wall higher than a normal jump (she stands at y %.0f)", at.y);
    return {FAIR_WALL, passage.obstacle.nColumn, sz};
}

std::vector<FAIRFAULT> CExplorer::ObstacleFaults() const
{
    std::vector<FAIRFAULT> faults;
    char sz[200];
    for (const auto& [key, passage] : m_Passages) {
        const OBSTACLE& o = passage.obstacle;
        const char* pszWhat = ObstacleName(o.eKind);
        if (o.IsClimb() && o.nWindow == 0) {
            faults.push_back(WallFault(passage));
            continue;
        }
        const int nWanted = o.EndsRun() ? kRunEndingWindowTicks : kHazardWindowTicks;
        if (o.nWindow < nWanted) {
            snprintf(sz, sizeof(sz), "%s a normal jump clears from only %d ticks (%d ms) at speed %.1f (%d wanted)",
                     pszWhat, o.nWindow, o.WindowMs(), o.fSpeed, nWanted);
            faults.push_back({o.EndsRun() ? FAIR_WINDOW : FAIR_GAP, o.nColumn, sz});
            continue;
        }
        const int nRunUp = RunUpColumns(passage.LastApproach());
        if (!o.IsClimb() && nRunUp < kRunUpColumns) {
            snprintf(sz, sizeof(sz), "%s after only %d columns of level ground: no time to see it (%d wanted)", pszWhat,
                     nRunUp, kRunUpColumns);
            faults.push_back({FAIR_GAP, o.nColumn, sz});
        }
    }
    return faults;
}

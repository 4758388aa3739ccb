#include "StageReview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Explorer.h"
#include "StageMap.h"
#include "Timeline.h"
#include "engine/base/Param.h"
#include "stage/StageData.h"

namespace {

const float kCell = kTerrainCell;
const int kScreenColumns = MAX_COLUMN_NUM;
// The first seconds after "GO!" (in ticks) in which nothing may reach her.
const int kCalmTicks = 240;
// A speed-up's stretch: the screen in view when it comes and the columns just past the right edge.
const int kSpeedUpTailColumns = 2;
// The arena: the warning's screen, the boss's, the two the loop repeats and the one after.
const int kArenaScreens = 5;
// She lands a few columns in after riding in from the left.
const int kStartColumn = 3;

// A sign announces what comes to jump within a screen of its post; a jump as she passes the post
// is this many ticks from the middle of the window at most.
const float kSignReach = kCell * (float)kScreenColumns;
const int kSignSlackTicks = 2;
// After she lands over a climb, the road she rides before the next one (half a second).
const int kClimbGapTicks = 30;

// The first stage teaches: "GO!" flies in after a second of "READY", about two seconds in; then
// twenty seconds of level road with enemies on it and nothing to jump. Word to jump the first wall
// comes from a sign before it or a radio line at most a few seconds before she reaches it. The
// first open gap comes after this many walls.
const int kGoTicks = 120;
const int kTeachTicks = 1200;
const int kChatLeadTicks = 480;
const int kTeachWallsBeforeGap = 2;

// The difficulty curve: run-ending obstacles a minute rise from stage to stage by this much at
// most, and no stage has more.
const double kCurveRisePerMinute = 1.0;
const double kMostRunEndingPerMinute = 4.0;

using PASSAGES = std::map<PASSAGEKEY, PASSAGE>;

// Level ground only, with nothing solid or hurtful above it, from column nFrom to nTo.
void CheckLevel(const CTerrain& t, int nFrom, int nTo, FAIRRULE eRule, const char* pszWhere,
                std::vector<FAIRFAULT>* pFaults)
{
    const float fGround = t.SurfaceOf(nFrom);
    for (int c = nFrom; c < nTo; c++) {
        const float fTop = t.SurfaceOf(c);
        bool bClear = fTop == fGround && fTop >= 0.0f;
        for (int nRow = 0; bClear && nRow < kTerrainRows; nRow++) {
            const CELL& cell = t.At(c, nRow);
            bClear = !cell.bHazard && (kCell * (float)nRow >= fGround || cell.eKind == CK_NONE);
        }
        if (!bClear) {
            pFaults->push_back({eRule, c, std::string("ground not level and clear ") + pszWhere});
            return;
        }
    }
}

// The first enemy from column nFrom to nTo, if any.
void CheckNoEnemies(const std::vector<ENEMYAT>& enemies, int nFrom, int nTo, FAIRRULE eRule, const char* pszWhere,
                    std::vector<FAIRFAULT>* pFaults)
{
    for (const ENEMYAT& e : enemies) {
        if (e.nColumn >= nFrom && e.nColumn < nTo) {
            pFaults->push_back({eRule, e.nColumn, std::string("an enemy ") + pszWhere});
            return;
        }
    }
}

// Each kind's first enemy with another within a screen of it: a kind not shown alone first.
std::vector<FAIRFAULT> FirstsInCompany(const std::vector<ENEMYAT>& enemies)
{
    std::vector<FAIRFAULT> faults;
    std::set<int> met;
    for (const ENEMYAT& e : enemies) {
        if (!met.insert(e.eKind).second)
            continue;
        for (const ENEMYAT& other : enemies) {
            if (&other != &e && std::abs(other.nColumn - e.nColumn) <= kScreenColumns) {
                faults.push_back({FAIR_CURVE, e.nColumn,
                                  "the first " + e.strCode + " comes with " + other.strCode + " within a screen"});
                break;
            }
        }
    }
    return faults;
}

// The calm start, the level road where it speeds up, the flat and empty arena.
void CheckStretches(const CTerrain& terrain, const CTimeline& timeline, const std::vector<ENEMYAT>& enemies,
                    int nWarning, std::vector<FAIRFAULT>* pFaults)
{
    // Nothing reaches her in the first seconds: the columns that come to her x, and the enemies
    // whose columns come in at the right edge.
    const int nCalm = ColumnOf(timeline.ReachedBy(kCalmTicks + 1, kRideScreenX)) + 1;
    const int nCalmEnemies = ColumnOf(timeline.ReachedBy(kCalmTicks, (float)STAGE_SPAWN_X)) + 1;
    CheckLevel(terrain, 0, std::min(nCalm, nWarning), FAIR_START, "in the first seconds", pFaults);
    CheckNoEnemies(enemies, 0, nCalmEnemies, FAIR_START, "in the first seconds", pFaults);
    // A jump timed at the old pace misses at the new one: nothing in view where the road speeds up
    // may ask for a jump.
    for (int nScreen : timeline.SpeedUps()) {
        const int nFrom = (nScreen - 1) * kScreenColumns, nTo = nScreen * kScreenColumns + kSpeedUpTailColumns;
        CheckLevel(terrain, nFrom, nTo, FAIR_SPEEDUP, "in view where the road speeds up", pFaults);
        CheckNoEnemies(enemies, nFrom, nTo, FAIR_SPEEDUP, "in view where the road speeds up", pFaults);
    }
    const int nArenaEnd = nWarning + kArenaScreens * kScreenColumns;
    CheckLevel(terrain, nWarning, nArenaEnd, FAIR_ARENA, "in the boss's arena", pFaults);
    CheckNoEnemies(enemies, nWarning, nArenaEnd, FAIR_ARENA, "in the boss's arena", pFaults);
}

// What a sign announces: the first obstacle whose edge comes after its post, within reach.
const PASSAGE* Announced(const PASSAGES& passages, float fPostX)
{
    const PASSAGE* pFound = nullptr;
    for (const auto& [key, passage] : passages) {
        const float fAhead = passage.fEdgeX - fPostX;
        if (fAhead >= 0.0f && fAhead <= kSignReach && (!pFound || passage.fEdgeX < pFound->fEdgeX))
            pFound = &passage;
    }
    return pFound;
}

// The take-off on the tick her point has passed the post (counted back from the first take-off
// looked at when she passes it earlier); the approach's length when she never does.
int PostTakeoff(const PASSAGE& passage, float fPostX)
{
    const BODY& first = passage.takeoffs.front();
    if (fPostX < first.x)
        return -(int)std::ceil((first.x - fPostX) / std::max(passage.obstacle.fSpeed, 0.5f));
    for (int i = 0; i < passage.nPinnedFrom; i++) {
        if (passage.takeoffs[i].x >= fPostX)
            return i;
    }
    return passage.nPinnedFrom;
}

// A sign against what it announces: a jump as she passes the post clears it, near the middle of
// the window. At a wall only the approach counts: she passes no post while pinned.
void CheckSign(const SIGNAT& sign, const PASSAGE& passage, std::vector<FAIRFAULT>* pFaults)
{
    const OBSTACLE& o = passage.obstacle;
    const int nLast = std::min(passage.nLast, passage.nPinnedFrom - 1);
    char sz[220];
    if (o.nWindow == 0 || nLast < passage.nFirst) {
        snprintf(sz, sizeof(sz), "the sign's post (x %.0f) announces the %s at column %d, which no jump on the way to it "
                                 "clears", sign.fPostX, ObstacleName(o.eKind), o.nColumn);
        pFaults->push_back({FAIR_SIGN, sign.nColumn, sz});
        return;
    }
    const int nPost = PostTakeoff(passage, sign.fPostX);
    const double fOff = nPost - (passage.nFirst + nLast) / 2.0;
    const bool bClears = nPost >= passage.nFirst && nPost <= nLast;
    if (bClears && std::fabs(fOff) <= kSignSlackTicks)
        return;
    snprintf(sz, sizeof(sz), "a jump as she passes the sign's post (x %.0f) %s the %s at column %d: %.1f ticks %s the "
                             "middle of its window (%d at most)",
             sign.fPostX, bClears ? "clears" : "misses", ObstacleName(o.eKind), o.nColumn, std::fabs(fOff),
             fOff < 0 ? "before" : "after", kSignSlackTicks);
    pFaults->push_back({FAIR_SIGN, sign.nColumn, sz});
}

// Every sign stands before something to jump and tells her when; every open gap has one. The
// obstacles the signs announce.
std::set<const PASSAGE*> CheckSigns(const PASSAGES& passages, const std::vector<SIGNAT>& signs,
                                    std::vector<FAIRFAULT>* pFaults)
{
    std::set<const PASSAGE*> announced;
    for (const SIGNAT& sign : signs) {
        const PASSAGE* pPassage = Announced(passages, sign.fPostX);
        if (!pPassage) {
            pFaults->push_back({FAIR_SIGN, sign.nColumn, "a sign with nothing to jump after it"});
            continue;
        }
        announced.insert(pPassage);
        CheckSign(sign, *pPassage, pFaults);
    }
    for (const auto& [key, passage] : passages) {
        if (passage.obstacle.eKind == OBSTACLE_GAP && !announced.count(&passage))
            pFaults->push_back({FAIR_SIGN, passage.obstacle.nColumn, "an open gap with no sign before it"});
    }
    return announced;
}

// Nothing drawn in a pit where the ground would be, on the main layer or a layer that scrolls with
// it: in its columns, from the higher of the grounds on either side of it down to the map's
// bottom. Above that line anything may hang (the planks over a pit among them); the layers that
// scroll at other paces slide past the pit and are no part of it.
void CheckLooks(const PASSAGES& passages, const CTerrain& terrain, const DRAWNCELLS& drawn,
                std::vector<FAIRFAULT>* pFaults)
{
    for (const auto& [key, passage] : passages) {
        const OBSTACLE& o = passage.obstacle;
        if (o.eKind != OBSTACLE_GAP && o.eKind != OBSTACLE_PLANKS)
            continue;
        const BODY& edge = passage.LastApproach();
        float fTop = edge.y + kStandOff, fFar = 0.0f;
        const float xFar = kCell * ((float)passage.nEndColumn + 0.5f);
        if (terrain.FloorAt(passage.nEndColumn, xFar, edge.y, &fFar))
            fTop = std::min(fTop, fFar);
        const int nFromRow = std::max(0, (int)std::floor(fTop / kCell + 0.01f));
        for (int c = o.nColumn; c < passage.nEndColumn; c++) {
            for (int nRow = nFromRow; nRow < kTerrainRows; nRow++) {
                const auto it = drawn.find({c, nRow});
                if (it == drawn.end())
                    continue;
                pFaults->push_back({FAIR_LOOK, c, it->second + " drawn in the " + ObstacleName(o.eKind) + " at row " +
                                                      std::to_string(nRow) + ", where the ground would be"});
            }
        }
    }
}

// After she lands over a climb, from any take-off of its window, the next one comes no sooner
// than half a second of road.
void CheckClimbs(const CExplorer& explorer, std::vector<FAIRFAULT>* pFaults)
{
    for (const auto& [key, passage] : explorer.Passages()) {
        const OBSTACLE& o = passage.obstacle;
        if (!o.IsClimb() || o.nWindow == 0)
            continue;
        int nFewest = INT_MAX, nNext = -1;
        for (int i = passage.nFirst; i <= passage.nLast; i++) {
            // Pinned, she takes off from the same place every tick.
            if (i > passage.nPinnedFrom && i > passage.nFirst)
                break;
            const JUMPEND j = explorer.JumpFrom(passage.takeoffs[i]);
            int nColumn = -1;
            const int nTicks = j.bLanded ? explorer.TicksToClimb(j.at, kClimbGapTicks - 1, &nColumn) : -1;
            if (nTicks >= 0 && nTicks < nFewest) {
                nFewest = nTicks;
                nNext = nColumn;
            }
        }
        if (nNext < 0)
            continue;
        char sz[160];
        snprintf(sz, sizeof(sz), "a climb %d ticks (%d ms) of road after she lands over the %s at column %d (%d wanted)",
                 nFewest, nFewest * 1000 / 60, ObstacleName(o.eKind), o.nColumn, kClimbGapTicks);
        pFaults->push_back({FAIR_CLIMB, nNext, sz});
    }
}

const PASSAGE* FirstOf(const PASSAGES& passages, bool (*pfnIs)(const OBSTACLE&))
{
    const PASSAGE* pFirst = nullptr;
    for (const auto& [key, passage] : passages) {
        if (pfnIs(passage.obstacle) && (!pFirst || passage.obstacle.nColumn < pFirst->obstacle.nColumn))
            pFirst = &passage;
    }
    return pFirst;
}

// Word to jump the first climb: a sign before it, or a radio line a few seconds before she gets
// there.
bool IsToldToJump(const PASSAGE& climb, const std::set<const PASSAGE*>& announced, const CTimeline& timeline,
                  const std::vector<int>& chats)
{
    if (announced.count(&climb))
        return true;
    const int nReach = timeline.TicksToReach(climb.fEdgeX, kRideScreenX);
    for (int nScreen : chats) {
        // The events of the first two screens run as the stage starts.
        const int nChat = nScreen <= 1 ? 0 : timeline.TicksToDistance(kCell * kScreenColumns * (float)nScreen);
        if (nChat >= 0 && nReach >= nChat && nReach - nChat <= kChatLeadTicks)
            return true;
    }
    return false;
}

// What makes a first stage teach.
std::vector<FAIRFAULT> Teaching(const CTerrain& terrain, const CTimeline& timeline, const std::vector<ENEMYAT>& enemies,
                                const PASSAGES& passages, const std::set<const PASSAGE*>& announced,
                                const std::vector<int>& chats)
{
    std::vector<FAIRFAULT> faults;
    const int nUntil = kGoTicks + kTeachTicks;
    CheckLevel(terrain, 0, ColumnOf(timeline.ReachedBy(nUntil, kRideScreenX)) + 1, FAIR_TEACH,
               "in the first twenty seconds after \"GO!\"", &faults);
    const int nEnemiesIn = ColumnOf(timeline.ReachedBy(nUntil, (float)STAGE_SPAWN_X)) + 1;
    if (enemies.empty() || enemies.front().nColumn >= nEnemiesIn)
        faults.push_back({FAIR_TEACH, 0, "no enemy in the first twenty seconds after \"GO!\""});
    const PASSAGE* pClimb = FirstOf(passages, [](const OBSTACLE& o) { return o.IsClimb(); });
    if (pClimb && !IsToldToJump(*pClimb, announced, timeline, chats))
        faults.push_back({FAIR_TEACH, pClimb->obstacle.nColumn, "no sign or radio line tells her to jump the first wall"});
    const PASSAGE* pGap = FirstOf(passages, [](const OBSTACLE& o) { return o.eKind == OBSTACLE_GAP; });
    if (!pGap)
        return faults;
    int nClimbsBefore = 0;
    for (const auto& [key, passage] : passages)
        nClimbsBefore += passage.obstacle.IsClimb() && passage.obstacle.nColumn < pGap->obstacle.nColumn;
    if (nClimbsBefore < kTeachWallsBeforeGap) {
        char sz[120];
        snprintf(sz, sizeof(sz), "the first open gap comes after %d walls (%d wanted)", nClimbsBefore,
                 kTeachWallsBeforeGap);
        faults.push_back({FAIR_TEACH, pGap->obstacle.nColumn, sz});
    }
    return faults;
}

std::vector<OBSTACLE> ObstaclesOf(const PASSAGES& passages)
{
    std::vector<OBSTACLE> obstacles;
    for (const auto& [key, passage] : passages)
        obstacles.push_back(passage.obstacle);
    std::stable_sort(obstacles.begin(), obstacles.end(),
                     [](const OBSTACLE& a, const OBSTACLE& b) { return a.nColumn < b.nColumn; });
    return obstacles;
}

} // namespace

bool STAGEREVIEW::HasFault(FAIRRULE eRule, int nColumn) const
{
    return std::any_of(faults.begin(), faults.end(), [eRule, nColumn](const FAIRFAULT& f) {
        return f.eRule == eRule && (nColumn < 0 || f.nColumn == nColumn);
    });
}

double STAGEREVIEW::PerMinute(int nCount) const
{
    return nRideTicks > 0 ? nCount * 3600.0 / nRideTicks : 0.0;
}

int STAGEREVIEW::Count(OBSTACLEKIND eKind) const
{
    return (int)std::count_if(obstacles.begin(), obstacles.end(), [eKind](const OBSTACLE& o) { return o.eKind == eKind; });
}

int STAGEREVIEW::RunEnding() const
{
    return (int)std::count_if(obstacles.begin(), obstacles.end(), [](const OBSTACLE& o) { return o.EndsRun(); });
}

int STAGEREVIEW::NarrowestWindow() const
{
    int nNarrowest = -1;
    for (const OBSTACLE& o : obstacles) {
        if (o.EndsRun() && (nNarrowest < 0 || o.nWindow < nNarrowest))
            nNarrowest = o.nWindow;
    }
    return nNarrowest;
}

const OBSTACLE* STAGEREVIEW::At(int nColumn) const
{
    for (const OBSTACLE& o : obstacles) {
        if (o.nColumn == nColumn)
            return &o;
    }
    return nullptr;
}

JUMPPHYSICS ReadJumpPhysics()
{
    JUMPPHYSICS jump;
    jump.fJump = GetParamFloat("JUMP", 0, 16.0f);
    jump.fGravity = GetParamFloat("GRAVITY", 0, 16.333333f) * 0.1f;
    return jump;
}

STAGEREVIEW ReviewStage(CStageData& data, const JUMPPHYSICS& jump)
{
    STAGEREVIEW review;
    CTimeline timeline(data);
    CTerrain terrain = TerrainOf(data, jump);
    review.nBossScreen = timeline.BossScreen();
    const std::vector<ENEMYAT> enemies = EnemiesOf(data);
    review.nEnemies = (int)enemies.size();
    review.firstsInCompany = FirstsInCompany(enemies);
    if (review.nBossScreen < 1) {
        review.faults.push_back({FAIR_ROUTE, 0, "no boss"});
        return review;
    }
    const int nWarning = (review.nBossScreen - 1) * kScreenColumns;
    review.nRideTicks = timeline.TicksToDistance(kCell * kScreenColumns * (float)review.nBossScreen);
    terrain.SetSpeeds(timeline.ColumnSpeeds(std::max(terrain.Columns(), nWarning + 1), kRideScreenX));
    CheckStretches(terrain, timeline, enemies, nWarning, &review.faults);

    const float fStart = terrain.SurfaceOf(kStartColumn);
    if (fStart < 0.0f) {
        review.faults.push_back({FAIR_START, kStartColumn, "no ground where she lands"});
        return review;
    }
    // Her point is her screen x and the road come so far: a whole number of ticks of it.
    const float v0 = terrain.SpeedAt(0);
    const float fTicksIn = std::ceil((kCell * (float)kStartColumn - kRideScreenX) / v0);
    const STAND start = {kRideScreenX + v0 * fTicksIn, fStart - kStandOff};
    CExplorer ride(terrain, nWarning);
    ride.Explore(start);
    const std::vector<FAIRFAULT> obstacleFaults = ride.ObstacleFaults();
    review.faults.insert(review.faults.end(), obstacleFaults.begin(), obstacleFaults.end());
    if (!ride.Reached())
        review.faults.push_back({FAIR_ROUTE, nWarning, "no way from the start to the boss"});
    review.obstacles = ObstaclesOf(ride.Passages());
    const std::set<const PASSAGE*> announced = CheckSigns(ride.Passages(), SignsOf(data), &review.faults);
    CheckLooks(ride.Passages(), terrain, DrawnCellsOf(data), &review.faults);
    CheckClimbs(ride, &review.faults);
    review.teaching = Teaching(terrain, timeline, enemies, ride.Passages(), announced, ChatScreensOf(data));

    // A crate shot away may leave a step too high, or a block over the road to pin her.
    CTerrain shotTerrain = terrain;
    shotTerrain.ShootFronts();
    CExplorer shot(shotTerrain, nWarning);
    shot.Explore(start);
    for (const FAIRFAULT& fault : shot.ObstacleFaults()) {
        if (!review.HasFault(fault.eRule, fault.nColumn))
            review.faults.push_back({fault.eRule, fault.nColumn, "with the crate in front shot away, " + fault.strWhat});
    }
    return review;
}

void ReviewCurve(std::vector<STAGEREVIEW>& stages, bool bFromStageOne)
{
    char sz[160];
    for (size_t i = 0; i < stages.size(); i++) {
        STAGEREVIEW& now = stages[i];
        const double fNow = now.PerMinute(now.RunEnding());
        if (fNow > kMostRunEndingPerMinute) {
            snprintf(sz, sizeof(sz), "%.2f run-ending obstacles a minute, more than %.1f", fNow, kMostRunEndingPerMinute);
            now.faults.push_back({FAIR_CURVE, 0, sz});
        }
        if (i == 0)
            continue;
        const STAGEREVIEW& was = stages[i - 1];
        const double fWas = was.PerMinute(was.RunEnding());
        if (fNow < fWas || fNow > fWas + kCurveRisePerMinute) {
            snprintf(sz, sizeof(sz), "%.2f run-ending obstacles a minute against the %.2f of the stage before (up to %.1f "
                                     "more wanted)", fNow, fWas, kCurveRisePerMinute);
            now.faults.push_back({FAIR_CURVE, 0, sz});
        }
        if (now.PerMinute(now.nEnemies) < was.PerMinute(was.nEnemies)) {
            snprintf(sz, sizeof(sz), "%.2f enemies a minute, fewer than the %.2f of the stage before",
                     now.PerMinute(now.nEnemies), was.PerMinute(was.nEnemies));
            now.faults.push_back({FAIR_CURVE, 0, sz});
        }
    }
    if (bFromStageOne && !stages.empty()) {
        std::vector<FAIRFAULT>& faults = stages[0].faults;
        faults.insert(faults.end(), stages[0].firstsInCompany.begin(), stages[0].firstsInCompany.end());
        faults.insert(faults.end(), stages[0].teaching.begin(), stages[0].teaching.end());
    }
}

const char* FairRuleName(FAIRRULE eRule)
{
    static const char* const kNames[FAIR_RULE_COUNT] = {"wall",  "pinned", "gap",  "start", "speed-up",
                                                        "arena", "route",  "curve", "window", "sign",
                                                        "look",  "climb",  "teach"};
    return eRule >= 0 && eRule < FAIR_RULE_COUNT ? kNames[eRule] : "?";
}

const char* ObstacleName(OBSTACLEKIND eKind)
{
    static const char* const kNames[OBSTACLE_KIND_COUNT] = {"gap", "pit under planks", "wall", "crate wall", "spikes"};
    return eKind >= 0 && eKind < OBSTACLE_KIND_COUNT ? kNames[eKind] : "?";
}

std::string DescribeFault(const FAIRFAULT& fault)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "%s at column %d (screen %d): ", FairRuleName(fault.eRule), fault.nColumn,
             fault.nColumn / kScreenColumns);
    return sz + fault.strWhat;
}

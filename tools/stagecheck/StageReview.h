// A stage map read the way the game reads it and ridden on paper: the heroine's point riding the
// main layer at the scroll speed, and every normal jump she could take on the way (Param.txt's
// jump and gravity, X held to the top, no high jump, no direction key). What a fair stage owes a
// player who cannot see beyond the right edge of the screen:
// - every obstacle that ends her run when she misses it (a gap or a pit under planks she falls
//   into, a wall, step, stack or crate that pins her until the road pushes her off the screen's
//   left edge) can be cleared from a window of a quarter of a second or more: that many ticks in a
//   row, on the approach or pinned at it, from which a normal jump lands her where she rides on;
// - nothing that scrolls in pins her with no way over or under it, whatever she stands on, and
//   none of it once her gun has broken the crates that face her;
// - spikes cost life and no run: their window may be shorter, and gaps and spikes come after a
//   run-up long enough to see them coming;
// - every open gap has a sign before it, and a jump started as she passes a sign's post clears
//   what comes after it, near the middle of its window; no sign stands before nothing;
// - a gap reads as a gap: nothing is drawn in it where the ground would be;
// - after she lands on top of a climb, the next one comes no sooner than half a second of road;
// - nothing solid or hurtful comes within the first seconds after "GO!";
// - where the road speeds up, the ground in view is level and clear and no enemy is placed over it
//   (the cells then in view slip a pixel or so out of step with the map, and a landing on the seam
//   of two of them falls through);
// - the boss's arena is flat and empty ground, for the warning, the fight and the tally.
// Over the five stages in order, the difficulty only grows, gently: run-ending obstacles a minute
// never fewer than the stage before and at most one more, never above four; enemies a minute never
// fewer. The first stage teaches: twenty seconds of level road with only enemies on it, word to
// jump before the first wall, the first open gap only after the first walls, and every enemy kind
// shown alone the first time (no other enemy within a screen).
#pragma once
#include <string>
#include <vector>

#include "Terrain.h"

class CStageData;

// The shortest fair window of an obstacle that ends her run (a quarter of a second), and of spikes.
const int kRunEndingWindowTicks = 15;
const int kHazardWindowTicks = 4;

// What Param.txt makes of her jump (the normal one).
JUMPPHYSICS ReadJumpPhysics();

enum FAIRRULE {
    FAIR_WALL,    // a wall or step higher than one normal jump
    FAIR_PIN,     // pinned with no way over or under
    FAIR_GAP,     // spikes that cannot be jumped, or a gap or spikes without a run-up
    FAIR_START,   // something solid, hurtful or hostile in the first seconds
    FAIR_SPEEDUP,  // something to jump, or an enemy, in view where the road speeds up
    FAIR_ARENA,   // the arena's ground is not flat and empty
    FAIR_ROUTE,   // no way at all from the start to the boss
    FAIR_CURVE,   // easier than the stage before, a step too steep, or too hard for any stage
    FAIR_WINDOW,  // a run-ending obstacle with a window shorter than a quarter of a second
    FAIR_SIGN,    // a gap without a sign, a sign that tells the wrong time, a sign before nothing
    FAIR_LOOK,    // something drawn in a gap where the ground would be
    FAIR_CLIMB,   // a second climb too soon after the first
    FAIR_TEACH,   // a first stage that does not teach
    FAIR_RULE_COUNT
};

struct FAIRFAULT {
    FAIRRULE eRule;
    int nColumn;  // main-layer column where it happens
    std::string strWhat;
};

enum OBSTACLEKIND {
    OBSTACLE_GAP,     // an open gap: she falls out of the map
    OBSTACLE_PLANKS,  // a pit under planks she should have jumped onto
    OBSTACLE_WALL,    // a wall, step, block or stack that pins her
    OBSTACLE_CRATE,   // the same of crates her gun could break
    OBSTACLE_SPIKES,  // hurts, ends nothing
    OBSTACLE_KIND_COUNT
};

struct OBSTACLE {
    OBSTACLEKIND eKind = OBSTACLE_GAP;
    int nColumn = 0;   // the wall's column, the pit's or the spikes' first
    float fSpeed = 0.0f;  // the road's there
    int nWindow = 0;   // in ticks
    // The window's first and last take-off (the tick X goes down), in ticks before she would be out
    // (at spikes: hurt) had she ridden on with no key.
    int nFirstBeforeOut = 0, nLastBeforeOut = 0;
    bool EndsRun() const { return eKind != OBSTACLE_SPIKES; }
    bool IsClimb() const { return eKind == OBSTACLE_WALL || eKind == OBSTACLE_CRATE; }
    int WindowMs() const { return nWindow * 1000 / 60; }
};

struct STAGEREVIEW {
    std::vector<FAIRFAULT> faults;
    int nBossScreen = -1;
    int nRideTicks = 0;  // from the first tick to the boss's entry
    // Every obstacle on any way she takes, by column.
    std::vector<OBSTACLE> obstacles;
    int nEnemies = 0;
    // What the first stage owes besides: each enemy kind's first appearance that has another enemy
    // within a screen of it, and how it fails to teach.
    std::vector<FAIRFAULT> firstsInCompany;
    std::vector<FAIRFAULT> teaching;
    double PerMinute(int nCount) const;
    int Count(OBSTACLEKIND eKind) const;
    int RunEnding() const;
    int Climbs() const { return Count(OBSTACLE_WALL) + Count(OBSTACLE_CRATE); }
    // The narrowest run-ending window; -1 with none.
    int NarrowestWindow() const;
    const OBSTACLE* At(int nColumn) const;
    // Any fault of the rule, or one at the column.
    bool HasFault(FAIRRULE eRule, int nColumn = -1) const;
};

// The review of a stage definition read by CStageData::ReadDefinition.
STAGEREVIEW ReviewStage(CStageData& data, const JUMPPHYSICS& jump);
// The difficulty curve over the stages in order, the first of them stage 1 unless told otherwise:
// its faults join the stage they are found in.
void ReviewCurve(std::vector<STAGEREVIEW>& stages, bool bFromStageOne = true);
// "gap at column 312 (screen 31): ..." for a report.
std::string DescribeFault(const FAIRFAULT& fault);
const char* FairRuleName(FAIRRULE eRule);
const char* ObstacleName(OBSTACLEKIND eKind);

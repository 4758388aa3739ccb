// A rider who plays a stage as a person at the keyboard does, to tell a fair stage from one that
// only a machine clears. She knows nothing of the map: she sees what the frame shows, the terrain,
// the enemies and the boss inside the 640 x 480 view and nothing right of its edge, and she acts on
// a thing only a reaction time after it came into view. She jumps where a person aims: in the
// middle of the ticks from which a normal jump (X held until the apex) clears what she saw, taken
// a seeded error early or late. She holds the gun going, turns it at the enemies where she saw
// them a reaction time ago, fires the sub-weapon once the cockpit has shown it charged, and keeps
// to a place of her own in the left half of the screen. At the boss she fights with the main gun
// as the stage rider does, on the boss as she saw it a reaction time ago and from the left half.
// Pinned against a wall, she tries again once she has seen it. Tries with different seeds play
// differently, and a try repeats with its seed.
#pragma once
#include <cstdint>
#include <vector>

#include "StageRider.h"
#include "platform/d3d/D3D.h"

class CGame;
class CObjectLabel;

class CPersonRider {
public:
    // A person's reaction time, and how far her timing of a jump strays either way, in ticks.
    enum { REACTION_TICKS = 15, JUMP_ERROR_TICKS = 4 };

    explicit CPersonRider(uint32_t nSeed);

    // The keys for the pass after the one just run.
    RIDERKEYS Steer(CGame& game);
    // Where on the screen she likes to ride.
    float GetKeepX() const { return m_fKeepX; }
    // The jumps she took, and those she took without a window in sight (at the last moment).
    int GetJumps() const { return m_nJumps; }
    int GetBlindJumps() const { return m_nBlindJumps; }

private:
    // A thing in view: a terrain label or an enemy part, where it is and since when it is seen.
    struct SIGHTING {
        const void* pThing;
        float x, y;
        int nFirst;
    };
    // A piece of terrain she knows, where it is now: the view's part of it.
    struct BLOCK {
        CObjectLabel* pLabel;
        float l, t, r, b;
        DWORD dwAttr;
    };
    struct SEENPOS {
        bool bValid = false;
        D3DVECTOR v{};
        int nHeight = 0;
    };
    // How a ride of hers on paper ends.
    enum OUTCOME { PATH_RIDES_ON, PATH_LANDED, PATH_BLOCKED, PATH_FELL, PATH_HURT };
    struct PATH {
        OUTCOME eOutcome = PATH_RIDES_ON;
        int nTick = 0;
        float x = 0.0f;  // where it ended, or where the trouble began
    };

    void Look(CGame& game);
    int FirstSeen(const void* pThing, float x, float y) const;
    void Ride(CGame& game, const D3DVECTOR& v, RIDERKEYS* pKeys);
    void Fight(CGame& game, const D3DVECTOR& v, const SEENPOS& boss, RIDERKEYS* pKeys);
    void AimAtEnemies(const D3DVECTOR& v, RIDERKEYS* pKeys) const;
    void PlanJump(const D3DVECTOR& v);
    void Jump(CGame& game, const D3DVECTOR& v, RIDERKEYS* pKeys);
    void FireSubWeapon(CGame& game, RIDERKEYS* pKeys);
    // Her ride from (x, y) on the ground at the road's speed with no key held, taking off at tick
    // nJumpAt (none when below 1), over the terrain she knows: how it ends within nTicks.
    PATH RideOnPaper(float x, float y, int nJumpAt, int nTicks) const;
    const BLOCK* GroundAt(float x, float y, float* pfTop) const;
    const BLOCK* SolidAt(float x, float y) const;
    bool IsHurtAt(float x, float y) const;
    bool IsCrateInLine(const D3DVECTOR& v) const;
    int Random(int n);

    uint32_t m_nRandom;
    float m_fKeepX;
    int m_nTick = -1;
    // What she saw on this tick and the one before, ordered by thing.
    std::vector<SIGHTING> m_Seen, m_SeenBefore;
    std::vector<BLOCK> m_Blocks;
    // The enemies and the boss as she saw them on each of the last ticks.
    std::vector<D3DVECTOR> m_Parts[REACTION_TICKS + 1];
    SEENPOS m_Boss[REACTION_TICKS + 1];
    // The road's speed and how far right she knows the terrain, in view now.
    float m_fSpeed = 0.0f;
    float m_fKnownRight = 0.0f;
    float m_fViewBottom = 480.0f;
    // Her jump's arc, and a fall's from the ground.
    float m_fArc[200] = {};
    float m_fFall[200] = {};
    float m_fArcJump = -1.0f, m_fArcGravity = -1.0f;

    // The jump she means to take: the tick she presses X (none when below 0), the tick the trouble
    // it is for begins, and her error for it.
    int m_nJumpTick = -1;
    int m_nTroubleTick = -1;
    int m_nError = 0;
    int m_nWindowFrom = -1;
    float m_fPlanSpeed = 0.0f;
    bool m_bNewlyKnown = false;  // some terrain has been in view a reaction time as of this tick
    bool m_bBlind = false;       // no window in sight for the jump she means to take
    bool m_bJumping = false;     // X held through a jump, until its apex
    int m_nPressTick = -1;
    bool m_bRetryPlanned = false;  // the jump she means to take is from where a wall holds her
    bool m_bRetry = false;       // in such a jump: right held until she is down again
    bool m_bJumpHeld = false;    // X was down on the pass before
    bool m_bLeftHeld = false;
    int m_nPinnedSince = -1;
    float m_fLastX = 0.0f;
    int m_nChargedSince = -1;
    int m_nJumps = 0;
    int m_nBlindJumps = 0;
};

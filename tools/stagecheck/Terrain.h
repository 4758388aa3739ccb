// The heroine's point riding a grid of cells on paper: the stage's terrain test and her jump cut
// down to what decides where she goes. The road scrolls left at its speed while she holds her
// screen x with no direction key, so in the map she moves right at the road's speed until a side
// stops her; then the road carries her back across the screen until she is pushed off its left
// edge. What the cells are comes from outside (the stage map, or what a rider sees).
#pragma once
#include <array>
#include <cmath>
#include <utility>
#include <vector>

constexpr float kTerrainCell = 64.0f;
constexpr int kTerrainRows = 8;
// She stands and stops this far off what she touches.
const float kStandOff = 5.0f;
// Where she rides on the screen: her ride-in ends at x 212, about the left third, and a player
// keeps her in the left half.
const float kRideScreenX = 212.0f;

// The heroine's jump in pixels and ticks: the upward speed it starts with and gravity's pull.
struct JUMPPHYSICS {
    float fJump = 16.0f;
    float fGravity = 1.6333333f;
};

enum CELLKIND { CK_NONE, CK_SOLID, CK_RIDEON, CK_UP, CK_DOWN };

struct CELL {
    CELLKIND eKind = CK_NONE;
    int nPiece = 0;      // slope piece 1 to 3
    float fHeight = 0;   // a solid's box height (its picture's, a full cell when unknown)
    bool bHazard = false;  // hurts her while her damage box's centre is inside
    bool bBreakable = false;  // a crate her gun breaks
};

// Her point riding the map: x from the map's start, y down the screen, and where the screen shows
// her.
struct BODY {
    float x = 0.0f, y = 0.0f;
    float fRise = 0.0f;
    bool bAir = false;
    float fScreenX = kRideScreenX;
};

// What one tick did to her.
struct TICKRESULT {
    bool bPinned = false;     // a side stopped her
    bool bBumped = false;     // a ceiling stopped her rise
    bool bOut = false;        // fallen below the map
    bool bHurt = false;       // her damage box's centre in a hazard
    bool bPushedOff = false;  // carried to the screen's left edge: nothing holds her there
};

class CTerrain {
public:
    explicit CTerrain(const JUMPPHYSICS& jump) : m_Jump(jump) {}

    void SetCell(int nColumn, int nRow, const CELL& cell);
    int Columns() const { return (int)m_Cells.size(); }
    const CELL& At(int nColumn, int nRow) const;
    float SpeedAt(int nColumn) const;
    void SetSpeeds(std::vector<float> speeds) { m_Speed = std::move(speeds); }

    // The surface of a cell at x (slopes climb or fall a third of a pixel per pixel).
    float TopAt(int nColumn, int nRow, float x) const;
    float BottomOf(int nColumn, int nRow) const;
    // The highest standing surface of the column at or below y.
    bool FloorAt(int nColumn, float x, float y, float* pfTop) const;
    // The first standing height of a column, from the top: -1 for none.
    float SurfaceOf(int nColumn) const;
    bool IsHazardAt(float x, float y) const;
    bool BlocksSide(int nColumn, int nRow, float y) const;
    bool IsWallAt(int nColumn, float y) const;

    // One tick at road speed v, the jump key pressed or not.
    TICKRESULT Tick(BODY& b, float v, bool bJump) const;
    // One tick at the road's speed where she is.
    TICKRESULT Ride(BODY& b, bool bJump) const;
    // Pushed to the screen's left edge, she stays there and nothing holds her: she sinks through
    // the ground. The ticks until she is below the map.
    int SinkTicks(BODY b) const;
    // Her gun, always firing, breaks first the crates that face her where she rides: the near
    // crate of every row of them standing on the ground (the crates above it are left hanging).
    void ShootFronts();

    const JUMPPHYSICS& Jump() const { return m_Jump; }

private:
    void MoveAcross(BODY& b, float v, TICKRESULT* pResult) const;
    void MoveUpOrDown(BODY& b, TICKRESULT* pResult) const;

    std::vector<std::array<CELL, kTerrainRows>> m_Cells;
    std::vector<float> m_Speed;
    JUMPPHYSICS m_Jump;
};

// The screen x nearest her riding x, at most a tick's road left of it, at which the road has come
// a whole number of ticks since it began at speed v: the map's columns are v apart on the screen
// from one tick to the next, and where she stands among them decides the tick a side stops her.
float RidingScreenX(float x, float v);

inline int ColumnOf(float x)
{
    return (int)std::floor(x / kTerrainCell);
}

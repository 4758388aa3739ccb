// When the road brings what: the scroll speeds of a stage's screens as its XSPEED events set them,
// and the ticks from the stage's first to a distance of the main layer.
#pragma once
#include <utility>
#include <vector>

class CStageData;

class CTimeline {
public:
    explicit CTimeline(CStageData& data);
    float SpeedAtDistance(float fDistance) const;
    // Ticks until the main layer's columns have come in up to the distance (the right edge's, as
    // the events' screens count it): -1 on a road that halts before.
    int TicksToDistance(float fDistance) const;
    // The tick on which her point, held at screen x fScreenX, reaches map x.
    int TicksToReach(float x, float fScreenX) const;
    // The map x that comes to screen x fScreenX by tick nTicks.
    float ReachedBy(int nTicks, float fScreenX) const;
    int BossScreen() const { return m_nBossScreen; }
    // The screens whose events make the road faster than it was.
    const std::vector<int>& SpeedUps() const { return m_SpeedUps; }
    // The speed she meets about each column: the slowest under her while she rides anywhere from
    // the left edge to the middle of the screen.
    std::vector<float> ColumnSpeeds(int nColumns, float fScreenX) const;

private:
    std::vector<std::pair<float, float>> m_Changes;  // from a distance on, a speed
    std::vector<int> m_SpeedUps;
    int m_nBossScreen = -1;
};

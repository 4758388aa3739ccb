/*
 * Turns a stage's XSPEED events into distance-to-speed steps, starting from the main layer's
 * initial x velocity, and notes the first BOSS screen found. XSPEED events on screens past that
 * boss screen are skipped. The other methods walk a position from the spawn x, adding the speed at
 * that position each tick.
 */
#include "Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stage/StageData.h"

namespace {

const float kCell = (float)STAGE_CELL_SIZE;
const float kScreen = kCell * MAX_COLUMN_NUM;
// Where her screen x may stray from the one she holds, in columns either way.
const int kRideSlackColumns = 4;
const int kMostTicks = 1000000;

} // namespace

CTimeline::CTimeline(CStageData& data)
{
    // This step at distance 0 keeps front() valid in SpeedAtDistance.
    m_Changes.push_back({0.0f, data.m_vVelocityInit[STAGE_MAIN_LAYER].x});
    for (const auto& [nScreen, texts] : data.GetEventMap()) {
        for (const rvm::string& text : texts) {
            // Skipping 7 characters drops "XSPEED="; screen 3 starts at distance 3 * kScreen.
            if (text.rfind("XSPEED=", 0) == 0 && (m_nBossScreen < 0 || nScreen < m_nBossScreen))
                m_Changes.push_back({kScreen * (float)nScreen, (float)atof(text.c_str() + 7)});
            if (text.rfind("BOSS=", 0) == 0 && m_nBossScreen < 0)
                m_nBossScreen = nScreen;
        }
    }
    // The sort is stable, so events at one distance keep their order, and the later one wins.
    std::stable_sort(m_Changes.begin(), m_Changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < m_Changes.size(); i++) {
        // Only rises are kept, with the distance rounded back to a screen number.
        if (m_Changes[i].second > m_Changes[i - 1].second)
            m_SpeedUps.push_back((int)std::lround(m_Changes[i].first / kScreen));
    }
}

float CTimeline::SpeedAtDistance(float fDistance) const
{
    float v = m_Changes.front().second;
    // The last change at or below fDistance wins; anything before every change keeps the initial
    // speed.
    for (const auto& change : m_Changes) {
        if (change.first <= fDistance)
            v = change.second;
    }
    return v;
}

int CTimeline::TicksToDistance(float fDistance) const
{
    float p = (float)STAGE_SPAWN_X;
    int nTicks = 0;
    while (p < fDistance && nTicks < kMostTicks) {
        const float v = SpeedAtDistance(p);
        // A speed of zero or less never moves p, so the walk gives up with -1.
        if (v <= 0.0f)
            return -1;
        p += v;
        nTicks++;
    }
    return nTicks;
}

int CTimeline::TicksToReach(float x, float fScreenX) const
{
    return TicksToDistance(x + (float)STAGE_SPAWN_X - fScreenX);
}

float CTimeline::ReachedBy(int nTicks, float fScreenX) const
{
    float p = (float)STAGE_SPAWN_X;
    for (int t = 0; t < nTicks; t++)
        p += std::max(SpeedAtDistance(p), 0.0f);
    return p - (float)STAGE_SPAWN_X + fScreenX;
}

std::vector<float> CTimeline::ColumnSpeeds(int nColumns, float fScreenX) const
{
    const float fLead = (float)STAGE_SPAWN_X - fScreenX;
    std::vector<float> at(nColumns), slowest(nColumns);
    for (int c = 0; c < nColumns; c++)
        at[c] = SpeedAtDistance(kCell * (float)c + fLead);
    for (int c = 0; c < nColumns; c++) {
        float v = at[c];
        for (int d = -kRideSlackColumns; d <= kRideSlackColumns; d++)
            v = std::min(v, at[std::clamp(c + d, 0, nColumns - 1)]);
        slowest[c] = std::max(v, 0.5f);
    }
    return slowest;
}

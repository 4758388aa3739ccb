// stagecheck DIR [STAGE ...]: the fairness review of the stages of DIR/GameData (all five when no
// stage is named). For each stage: the obstacles that end her run when she misses them, each with
// its column, screen, kind and window, the spikes, the narrowest window, the counts (each a minute
// too) and the faults found, the difficulty curve's among them. The exit status is 1 when any
// stage has a fault.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "StageReview.h"
#include "engine/base/Param.h"
#include "stage/StageData.h"

namespace {

void PrintObstacles(const STAGEREVIEW& review)
{
    printf("  %6s %6s  %-16s %s\n", "column", "screen", "kind", "window");
    for (const OBSTACLE& o : review.obstacles) {
        printf("  %6d %6d  %-16s %3d ticks %5d ms  (from %d to %d ticks before she is %s, road %.0f)\n", o.nColumn,
               o.nColumn / MAX_COLUMN_NUM, ObstacleName(o.eKind), o.nWindow, o.WindowMs(), o.nFirstBeforeOut,
               o.nLastBeforeOut, o.EndsRun() ? "out" : "hurt", o.fSpeed);
    }
}

void PrintStage(int nStage, const STAGEREVIEW& review)
{
    const double fSeconds = review.nRideTicks / 60.0;
    printf("stage %d: boss at screen %d, ride %.1f s (%d ticks)\n", nStage, review.nBossScreen, fSeconds,
           review.nRideTicks);
    const int nNarrowest = review.NarrowestWindow();
    printf("  %d run-ending obstacles (%.2f a minute): %d walls and steps, %d of crates, %d gaps, %d pits under planks; "
           "narrowest window %d ms (%d ticks)\n",
           review.RunEnding(), review.PerMinute(review.RunEnding()), review.Count(OBSTACLE_WALL),
           review.Count(OBSTACLE_CRATE), review.Count(OBSTACLE_GAP), review.Count(OBSTACLE_PLANKS),
           nNarrowest * 1000 / 60, nNarrowest);
    printf("  %d spikes (%.2f a minute), %d enemies (%.2f a minute)\n", review.Count(OBSTACLE_SPIKES),
           review.PerMinute(review.Count(OBSTACLE_SPIKES)), review.nEnemies, review.PerMinute(review.nEnemies));
    PrintObstacles(review);
    printf("  %zu faults\n", review.faults.size());
    for (const FAIRFAULT& fault : review.faults)
        printf("    %s\n", DescribeFault(fault).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: stagecheck DIR [STAGE ...]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        fprintf(stderr, "stagecheck: cannot enter %s: %s\n", argv[1], ec.message().c_str());
        return 2;
    }
    std::vector<int> stages;
    for (int i = 2; i < argc; i++)
        stages.push_back(atoi(argv[i]));
    if (stages.empty())
        stages = {1, 2, 3, 4, 5};
    const JUMPPHYSICS jump = ReadJumpPhysics();
    std::vector<STAGEREVIEW> reviews;
    for (int nStage : stages) {
        char szPath[64];
        snprintf(szPath, sizeof(szPath), ".\\GameData\\Stage%02d\\Stage.txt", nStage);
        CStageData data;
        if (!data.ReadDefinition(szPath)) {
            fprintf(stderr, "stagecheck: stage %d: cannot read %s\n", nStage, szPath);
            return 2;
        }
        reviews.push_back(ReviewStage(data, jump));
    }
    ReviewCurve(reviews, stages.front() == 1);
    int nFaults = 0;
    double fTotal = 0.0;
    for (size_t i = 0; i < reviews.size(); i++) {
        PrintStage(stages[i], reviews[i]);
        fTotal += reviews[i].nRideTicks / 60.0;
        nFaults += (int)reviews[i].faults.size();
    }
    printf("rides %.1f s in all, %d faults\n", fTotal, nFaults);
    return nFaults ? 1 : 0;
}

/*
 * Records a timing-dependent value as a step outside playback; during playback, replaces it with
 * the replayed step.
 */
#include "engine/input/SyncValue.h"

#include "engine/input/KeyRecorder.h"

void SyncReplayValue(int* pnValue) {
    CKeyRecorder* pRecorder = CKeyRecorder::GetInstance();
    if (pRecorder->GetMode() != KEYREC_MODE_PLAY) {
        pRecorder->RecordStep(*pnValue);
        return;
    }
    // No play record, or one at frame 0, gives 1.
    KEYRECINFO rec;
    *pnValue = (pRecorder->GetPlayRecord(&rec) && rec.frame != 0) ? rec.step : 1;
}

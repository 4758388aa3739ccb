// The key recorder's rules tick by tick: recording by change, the same-frame replacement, the
// playback search, the end of a track, the replay-synced value, and the key map.
#include <gtest/gtest.h>

#include "rvm/rvm_stl.h"
#include "engine/input/Input.h"
#include "engine/input/KeyRecorder.h"
#include "engine/input/SyncValue.h"
#include "platform/host/HostHeadless.h"
#include "platform/win/Win.h"

namespace {

// Each test gets a recorder reset on a quiet headless host with the key map built, and TearDown
// deletes the singleton, clears the map and unsets the host so nothing carries into the next test.
class KeyRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.SetQuiet(true);
        SetHost(&m_Host);
        CInputState::Reset();
        CKeyRecorder::InitKeyMap();
        m_pRec = CKeyRecorder::GetInstance();
        m_pRec->Reset();
    }
    void TearDown() override {
        CKeyRecorder::DeleteInstance();
        CKeyRecorder::ClearKeyMap();
        SetHost(nullptr);
    }
    // Shorthand for the current track's records; it must not be used once GetCurrentTrack is -1,
    // which is why the stage test reads the tracks through GetTrack(k) instead.
    const rvm::vector<KEYRECINFO>& Track() { return m_pRec->GetTrack(m_pRec->GetCurrentTrack()); }

    CHostHeadless m_Host;
    CKeyRecorder* m_pRec = nullptr;
};

// A fresh recorder is idle at frame 0 on track 0, with score -1 and start pair -1/-1, yet
// HasMorePlayData reports 1 even though nothing is loaded.
TEST_F(KeyRecorderTest, FreshRecorderState) {
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
    EXPECT_EQ(m_pRec->GetFrame(), 0);
    EXPECT_EQ(m_pRec->GetCurrentTrack(), 0);
    EXPECT_EQ(m_pRec->GetScore(), -1);
    int s = 0, e = 0;
    m_pRec->GetTrackStart(&s, &e);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(m_pRec->HasMorePlayData(), 1);
    EXPECT_EQ(m_pRec->GetPlayKeyCode(), 0);
    EXPECT_EQ(m_pRec->GetPlayRecord(nullptr), 0);
}

// Z maps to bit 16 and Right to bit 8, so the first record carries code 24, with step 1 and bonus
// 4 as the starting values.
TEST_F(KeyRecorderTest, StartRecTakesTheLiveKeysAndTheFirstValues) {
    m_Host.PressKey('Z');
    m_Host.PressKey(VK_RIGHT);
    m_pRec->StartRec();
    ASSERT_EQ(Track().size(), 1u);
    const KEYRECINFO& r = Track()[0];
    EXPECT_EQ(r.frame, 0);
    EXPECT_EQ(r.code, 16 | 8);
    EXPECT_EQ(r.shot, 0);
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(r.point, 0);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.fps, 0);
    EXPECT_EQ(r.bonus, 4);
    EXPECT_EQ(r.extra, 0);
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_RECORD);
    // StopRec at once merges into one record at frame 0.
    m_pRec->StopRec();
    EXPECT_EQ(Track().size(), 1u);
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
}

// Only a change in code (low 16 bits), shot, step, point, level, bonus or extra adds a record, and
// a second change in the same frame overwrites that frame's record rather than appending one.
TEST_F(KeyRecorderTest, RecordsOnlyChangesOneRecordPerFrame) {
    m_pRec->StartRec();
    m_pRec->NextFrame();
    m_pRec->RecordKeys(0, 0, 0, 0);  // unchanged
    EXPECT_EQ(Track().size(), 1u);
    m_pRec->RecordKeys(0, 0, 99, 0);  // fps alone: nothing
    EXPECT_EQ(Track().size(), 1u);
    m_pRec->RecordKeys(0x10000, 0, 0, 0);  // beyond the low 16 bits: no change
    EXPECT_EQ(Track().size(), 1u);
    m_pRec->RecordKeys(4, 0, 5, 0);
    m_pRec->RecordKeys(8, 0, 6, 0);  // same frame: replaces
    ASSERT_EQ(Track().size(), 2u);
    EXPECT_EQ(Track()[1].frame, 1);
    EXPECT_EQ(Track()[1].code, 8);
    EXPECT_EQ(Track()[1].fps, 6);
    m_pRec->NextFrame();
    m_pRec->RecordStep(1);  // same as the last: nothing
    // Step, point, bonus and level changes at frame 2 all land in one record, which keeps code 8
    // from frame 1.
    m_pRec->RecordStep(3);
    m_pRec->RecordPoint(500);
    m_pRec->RecordBonus(5);
    m_pRec->RecordLevel(2);
    ASSERT_EQ(Track().size(), 3u);
    const KEYRECINFO& r = Track()[2];
    EXPECT_EQ(r.frame, 2);
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.step, 3);
    EXPECT_EQ(r.point, 500);
    EXPECT_EQ(r.bonus, 5);
    EXPECT_EQ(r.level, 2);
    m_pRec->NextFrame();
    m_pRec->RecordKeys(8, 7, 0, 0);  // shot changes
    m_pRec->NextFrame();
    m_pRec->RecordKeys(8, 7, 0, 9);  // extra changes
    ASSERT_EQ(Track().size(), 5u);
    m_pRec->NextFrame();
    // The end record at frame 5 reads shot 0 and level 0 but keeps extra 9.
    m_pRec->StopRec();
    ASSERT_EQ(Track().size(), 6u);
    EXPECT_EQ(Track()[5].frame, 5);
    EXPECT_EQ(Track()[5].shot, 0);
    EXPECT_EQ(Track()[5].level, 0);
    EXPECT_EQ(Track()[5].extra, 9);
    // Idle: nothing records; CloseTrack stamps the end frame in any mode.
    m_pRec->NextFrame();
    m_pRec->RecordKeys(1, 0, 0, 0);
    EXPECT_EQ(Track().size(), 6u);
    // CloseTrack appends at the current frame even though the recorder is idle, giving a seventh
    // record at frame 6.
    m_pRec->CloseTrack();
    ASSERT_EQ(Track().size(), 7u);
    EXPECT_EQ(Track()[6].frame, 6);
}

// SetMode alone does not start a track: with no first record from StartRec, nothing is stored.
TEST_F(KeyRecorderTest, RecordingModeOnAnEmptyTrackRecordsNothing) {
    m_pRec->SetMode(KEYREC_MODE_RECORD);
    m_pRec->RecordKeys(1, 2, 3, 4);
    m_pRec->RecordStep(5);
    m_pRec->StopRec();
    EXPECT_TRUE(Track().empty());
}

// The five stages each get a start pair (k*100, k); afterwards, stages below the current start
// stage read back -1/-1 while the start stage keeps its own pair.
TEST_F(KeyRecorderTest, StagesAndStartPairs) {
    for (int k = 1; k <= 5; ++k) {
        m_pRec->SetStartStage(k);
        m_pRec->SetTrackStart(k * 100, k);
    }
    m_pRec->SetStartStage(3);
    int s, e;
    for (int k = 1; k <= 2; ++k) {
        m_pRec->SetStartStage(k);
        m_pRec->GetTrackStart(&s, &e);
        EXPECT_EQ(s, -1);
        EXPECT_EQ(e, -1);
    }
    m_pRec->SetStartStage(5);  // clears 1 to 4
    m_pRec->GetTrackStart(&s, nullptr);
    EXPECT_EQ(s, 500);
    // A stage beyond the five tracks has none: nothing is recorded anywhere.
    m_pRec->SetStartStage(6);
    EXPECT_EQ(m_pRec->GetCurrentTrack(), -1);
    m_pRec->StartRec();
    m_pRec->RecordKeys(1, 0, 0, 0);
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
    m_pRec->GetTrackStart(&s, &e);
    EXPECT_EQ(s, -1);
    for (int k = 0; k < KEYREC_TRACKS; ++k) EXPECT_TRUE(m_pRec->GetTrack(k).empty());
    m_pRec->StartPlay();
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
}

// Track: frame 0 code 1, frame 3 code 2, frame 7 code 4 (end).
void MakeTrack(CKeyRecorder* pRec) {
    // Three records at frames 0, 3 and 7, with codes 1, 2 and 4; the last one marks the track's
    // end.
    REPLAYIMAGE image;
    image.header.nPairs[0][0] = 0;
    image.tracks[0] = {{0, 1, 0, 1, 0, 0, 0, 4, 0}, {3, 2, 0, 2, 0, 0, 0, 4, 0}, {7, 4, 0, 3, 0, 0, 0, 4, 0}};
    pRec->Restore(image);
}

// Each frame plays the code of the latest record at or before it, e.g. frames 3 to 6 give 2.
// HasMorePlayData drops to 0 at frame 7, the last record.
TEST_F(KeyRecorderTest, PlaybackSearchesForwardAndEndsAtTheLastRecord) {
    MakeTrack(m_pRec);
    m_pRec->StartPlay();
    ASSERT_EQ(m_pRec->GetMode(), KEYREC_MODE_PLAY);
    const int kExpected[10] = {1, 1, 1, 2, 2, 2, 2, 4, 4, 4};
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(m_pRec->GetPlayKeyCode(), kExpected[f]) << f;
        EXPECT_EQ(m_pRec->HasMorePlayData(), f < 7 ? 1 : 0) << f;
        m_pRec->NextFrame();
    }
    // After ten frames the play index still reads 1, the frame-3 record, even though frames 7 to 9
    // returned the end record's code.
    EXPECT_EQ(m_pRec->GetPlayIndex(), 1);
    m_pRec->StopPlay();
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
}

TEST_F(KeyRecorderTest, LaterTracksKeepPlaybackGoing) {
    MakeTrack(m_pRec);
    // Snapshot and Restore round-trip the loaded track; a non-empty track 2 keeps HasMorePlayData
    // at 1 past track 0's end at frame 7.
    REPLAYIMAGE image = m_pRec->Snapshot(0);
    image.tracks[2] = {{0, 0, 0, 1, 0, 0, 0, 4, 0}};
    m_pRec->Restore(image);
    m_pRec->StartPlay();
    m_pRec->SetFrame(8);
    EXPECT_EQ(m_pRec->HasMorePlayData(), 1);
}

// With only track 4 filled, Restore selects it. A single record holds nothing to play, so
// StartPlay goes straight back to idle.
TEST_F(KeyRecorderTest, OneRecordTrackEndsPlaybackAtOnce) {
    REPLAYIMAGE image;
    image.tracks[4] = {{0, 5, 0, 1, 0, 0, 0, 4, 0}};
    m_pRec->Restore(image);
    EXPECT_EQ(m_pRec->GetCurrentTrack(), 4);
    m_pRec->StartPlay();
    EXPECT_EQ(m_pRec->GetPlayKeyCode(), 0);
    EXPECT_EQ(m_pRec->GetMode(), KEYREC_MODE_IDLE);
}

TEST_F(KeyRecorderTest, SyncReplayValueRecordsAndReplaysTheStep) {
    int v = 7;
    // While idle, SyncReplayValue leaves the value alone and stores nothing.
    SyncReplayValue(&v);  // idle: unchanged, nothing stored
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(Track().empty());
    m_pRec->StartRec();
    v = 1;
    SyncReplayValue(&v);
    EXPECT_EQ(Track().size(), 1u);
    m_pRec->NextFrame();
    v = 2;
    // The repeated call with the same value adds nothing, so frame 1 holds exactly one new record.
    SyncReplayValue(&v);
    SyncReplayValue(&v);
    EXPECT_EQ(Track().size(), 2u);
    m_pRec->NextFrame();
    m_pRec->NextFrame();
    v = 3;
    SyncReplayValue(&v);
    m_pRec->NextFrame();
    m_pRec->StopRec();

    m_pRec->StartPlay();
    // Frame 2 has no record of its own, so it replays frame 1's value 2. GetPlayKeyCode is called
    // ahead of each read, as the 600-tick test also does.
    const int kSteps[4] = {1, 2, 2, 3};
    for (int f = 0; f < 4; ++f) {
        m_pRec->GetPlayKeyCode();
        int n = 99;
        SyncReplayValue(&n);
        EXPECT_EQ(n, kSteps[f]) << f;
        m_pRec->NextFrame();
    }
}

// Although the first record's step is 5, the value replayed at it is 1.
TEST_F(KeyRecorderTest, SyncReplayValueAtTheFirstRecordIsOne) {
    MakeTrack(m_pRec);
    REPLAYIMAGE image = m_pRec->Snapshot(0);
    image.tracks[0][0].step = 5;
    m_pRec->Restore(image);
    m_pRec->StartPlay();
    m_pRec->GetPlayKeyCode();
    int n = 42;
    SyncReplayValue(&n);
    EXPECT_EQ(n, 1);
}

// For the eight mapped keys, IsKeyDown answers from the code's bits, not the live keyboard: 64
// covers both Shift and C, 16 covers Z, 2 covers Down.
TEST_F(KeyRecorderTest, KeyMapFollowsTheCodeAndOtherKeysAreLive) {
    EXPECT_EQ(CKeyRecorder::GetKeyMapSize(), 8u);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(64, VK_SHIFT), 1);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(64, 'C'), 1);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(16, 'Z'), 1);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(16, 'X'), 0);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(2, VK_DOWN), 1);
    m_Host.PressKey(VK_DOWN);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(0, VK_DOWN), 0);  // the replayed code wins
    // Return is unmapped, so the code is ignored and the live key decides.
    EXPECT_EQ(CKeyRecorder::IsKeyDown(0x7F, VK_RETURN), 0);
    m_Host.PressKey(VK_RETURN);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(0, VK_RETURN), 1);
    m_Host.PressKey('C');
    // With Down, Return and C held, only the mapped keys contribute: Down gives 2 and C gives 64.
    EXPECT_EQ(CKeyRecorder::GetMappedInput(), 2 | 64);
    CKeyRecorder::ClearKeyMap();
    EXPECT_EQ(CKeyRecorder::GetMappedInput(), 0);
    EXPECT_EQ(CKeyRecorder::IsKeyDown(0, VK_DOWN), 1);  // unmapped: live
}

// Keys scripted for 600 ticks are recorded as the player records them and replayed: the masks
// read back equal the scripted ones tick for tick.
TEST_F(KeyRecorderTest, SixHundredScriptedTicksReplayExactly) {
    rvm::string script;
    const char* const kKeys[] = {"Up", "Down", "Left", "Right", "Z", "X", "Shift", "C"};
    // A linear congruential generator seeded with 12345 scripts key events, each 1 to 7 ticks
    // after the previous one.
    uint32_t x = 12345;
    for (int tick = 1; tick <= 600; tick += 1 + static_cast<int>((x >> 16) % 7)) {
        x = x * 1103515245u + 12345u;
        // Bits 16 and up pick the key and bit 8 picks down or up.
        const char* pszKey = kKeys[(x >> 16) % 8];
        script += std::to_string(tick) + ((x >> 8) & 1 ? " down " : " up ") + pszKey + "\n";
    }
    std::string error;
    ASSERT_TRUE(m_Host.AddScript(script.c_str(), &error)) << error;
    m_pRec->SetStartStage(1);
    rvm::vector<int> scripted;
    for (int tick = 0; tick < 600; ++tick) {
        m_Host.FrameTick();
        if (tick == 0) {
            // Recording starts after the first FrameTick, so tick 0 already sees the script's
            // first input.
            m_pRec->StartRec();
            m_pRec->SetTrackStart(0, 0);
        }
        int nCode = CKeyRecorder::GetMappedInput();
        scripted.push_back(nCode);
        // The tick passed as fps never adds a record by itself, so only real key changes are
        // stored.
        m_pRec->RecordKeys(nCode, 0, tick, 0);
        // The synced step cycles every 50 ticks, e.g. tick 120 gives 1 + 2 % 3 = 3.
        int nStep = 1 + (tick / 50) % 3;
        SyncReplayValue(&nStep);
        m_pRec->NextFrame();
    }
    m_pRec->StopRec();
    rvm::set<int> distinct(scripted.begin(), scripted.end());
    // More than eight distinct masks show that the script produced key combinations, not just
    // single keys.
    EXPECT_GT(distinct.size(), 8u);

    // Through a file and back, then played as the player plays it.
    CKeyRecorder* pSaved = m_pRec;
    rvm::vector<uint8_t> bytes = EncodeReplay(pSaved->Snapshot(1000));
    REPLAYIMAGE loaded;
    rvm::string reason;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), &loaded, &reason), 1) << reason;
    // Reset before Restore, so only the decoded image, and nothing left from recording, drives
    // playback.
    m_pRec->Reset();
    m_pRec->Restore(loaded);
    ASSERT_EQ(m_pRec->GetCurrentTrack(), 0);
    m_pRec->StartPlay();
    for (int tick = 0; tick < 600; ++tick) {
        ASSERT_EQ(m_pRec->GetPlayKeyCode(), scripted[tick]) << tick;
        int nStep = 99;
        SyncReplayValue(&nStep);
        // Tick 0 is skipped because the first record always replays as 1.
        if (tick > 0) {
            EXPECT_EQ(nStep, 1 + (tick / 50) % 3) << tick;
        }
        m_pRec->NextFrame();
    }
    // After the last tick, the recorded end leaves no play data.
    EXPECT_EQ(m_pRec->HasMorePlayData(), 0);
}

}  // namespace

/*
 * Checks the sound layer in three parts. CVolumeSpy stands in for a DirectSound buffer and records
 * every SetVolume value in one vector, with 1 marking Play and 2 marking Stop, so the fade and
 * ramp helpers can be checked call by call. The WaveReaderTest cases write wave files into the
 * fixture's scratch GameData folder, then check what CWaveReader and LoadWaveSoundBuffer accept,
 * refuse and log through the headless host. NoAudioTest turns off the fixture's automatic
 * InitSound so it can make the host's audio fail first and then start sound itself.
 */
#include <cstring>
#include <vector>

#include "engine/sound/PCMManagerTask.h"
#include "engine/SoundFixture.h"

namespace {

// Records the volume calls a helper makes on a buffer.
class CVolumeSpy : public IDirectSoundBuffer {
public:
    // The starting volume is what the fade restores after stopping and what the ramp climbs back
    // to.
    explicit CVolumeSpy(LONG lVolume) : m_lVolume(lVolume) {}
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }
    HRESULT GetCurrentPosition(LPDWORD p, LPDWORD w) override {
        if (p) *p = m_dwPos;
        if (w) *w = m_dwPos;
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return DS_OK; }
    HRESULT GetVolume(LPLONG pl) override {
        *pl = m_lVolume;
        return DS_OK;
    }
    HRESULT GetFrequency(LPDWORD) override { return DS_OK; }
    HRESULT GetStatus(LPDWORD pdw) override {
        *pdw = m_bPlaying ? DSBSTATUS_PLAYING : 0;
        return DS_OK;
    }
    // Lock always fails, so these tests only cover helpers that touch volume, position and status,
    // never sample data.
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override {
        // The markers 1 and 2 cannot be mistaken for volumes, because every volume in these tests
        // lies between -10000 and -1000.
        m_Calls.push_back(1);  // marks the play among the volumes
        m_bPlaying = true;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD dw) override {
        m_dwPos = dw;
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
    HRESULT SetVolume(LONG l) override {
        m_Calls.push_back(l);
        m_lVolume = l;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD) override { return DS_OK; }
    HRESULT Stop() override {
        m_Calls.push_back(2);  // marks the stop
        m_bPlaying = false;
        return DS_OK;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
    HRESULT Restore() override { return DS_OK; }

    // Volumes and the play and stop markers, in the order the helper made the calls.
    std::vector<LONG> m_Calls;
    LONG m_lVolume;
    // The position starts at a nonzero value so the test can see that stopping rewinds it to 0.
    DWORD m_dwPos = 1234;
    // The buffer starts out playing so the fade has something to stop; the ramp test clears this
    // first.
    bool m_bPlaying = true;
};

TEST(SoundVolume, FadeOutStepsDownStopsAndRestores) {
    CVolumeSpy spy(-1000);
    FadeOutSoundBuffer(&spy);
    // 28 calls is 25 steps of -360 (-1000 down to -9640), then -10000 for silence, the stop
    // marker, and -1000 restored.
    ASSERT_EQ(28u, spy.m_Calls.size());
    for (int k = 0; k < 25; ++k) EXPECT_EQ(-1000 - k * 360, spy.m_Calls[k]) << k;
    EXPECT_EQ(-10000, spy.m_Calls[25]);
    EXPECT_EQ(2, spy.m_Calls[26]);
    EXPECT_EQ(-1000, spy.m_Calls[27]);
    EXPECT_FALSE(spy.m_bPlaying);
    EXPECT_EQ(0u, spy.m_dwPos);
    // A null buffer must be accepted without a crash.
    FadeOutSoundBuffer(nullptr);
}

TEST(SoundVolume, RampedPlayRisesFromSilence) {
    CVolumeSpy spy(-2500);
    spy.m_bPlaying = false;
    PlaySoundBufferRamped(&spy, DSBPLAY_LOOPING);
    // 28 calls is -10000 set before playing, the play marker, 25 steps of +300 (-10000 up to
    // -2800), then the original -2500.
    ASSERT_EQ(28u, spy.m_Calls.size());
    EXPECT_EQ(-10000, spy.m_Calls[0]);
    EXPECT_EQ(1, spy.m_Calls[1]);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(-10000 + k * 300, spy.m_Calls[2 + k]) << k;
    EXPECT_EQ(-2500, spy.m_Calls[27]);
    EXPECT_EQ(-2500, spy.m_lVolume);
}

class WaveReaderTest : public SoundFixture {};

TEST_F(WaveReaderTest, ReadsThroughTheDataAndResets) {
    WriteFile("GameData/A.wav", StereoWave(1000));
    CWaveReader reader;
    ASSERT_EQ(S_OK, reader.Open(".\\GameData\\A.wav"));
    // 1000 stereo 16-bit frames take 4 bytes each, which makes 4000 bytes of data.
    EXPECT_EQ(4000u, reader.GetSize());
    EXPECT_EQ(2, reader.GetFormat()->nChannels);
    EXPECT_EQ(0, reader.GetFormat()->cbSize);
    std::vector<BYTE> buf(5000);
    DWORD dwRead = 0;
    // A null destination with 8 bytes moves past two 4-byte frames without copying them.
    ASSERT_EQ(S_OK, reader.Read(8, nullptr, &dwRead));  // skips two frames
    ASSERT_EQ(S_OK, reader.Read(5000, buf.data(), &dwRead));
    // 5000 bytes were asked for, but only 4000 - 8 = 3992 were left, so the read stops at the end
    // of the data.
    EXPECT_EQ(3992u, dwRead);
    EXPECT_EQ(2, buf[0]);
    // GetSize reports the bytes still left to read: 0 here, and 4000 again after Reset.
    EXPECT_EQ(0u, reader.GetSize());
    ASSERT_EQ(S_OK, reader.Reset());
    EXPECT_EQ(4000u, reader.GetSize());
    ASSERT_EQ(S_OK, reader.Read(4, buf.data(), &dwRead));
    EXPECT_EQ(0, buf[0]);
}

TEST_F(WaveReaderTest, RefusesWavesWhoseChunksLie) {
    WAVEIMAGE shortFmt;
    shortFmt.data = RampStereo16(10);
    shortFmt.nFmtSize = 14;
    WriteFile("GameData/Fmt14.wav", BuildWave(shortFmt));
    WAVEIMAGE truncated;
    truncated.data = RampStereo16(10);
    truncated.nDataSizeDelta = 4;
    WriteFile("GameData/Trunc.wav", BuildWave(truncated));
    WAVEIMAGE badAlign;
    badAlign.data = RampStereo16(10);
    std::vector<uint8_t> bytes = BuildWave(badAlign);
    // In a standard wave header the 16-bit block alignment sits at byte 32; 16-bit stereo needs 4.
    bytes[32] = 3;  // block alignment 3 for 16-bit stereo
    WriteFile("GameData/Align.wav", bytes);
    std::vector<uint8_t> notWave = StereoWave(10);
    // Byte 8 holds the RIFF form type, which must read "WAVE".
    memcpy(notWave.data() + 8, "AVI ", 4);
    WriteFile("GameData/Avi.wav", notWave);

    CWaveReader reader;
    EXPECT_EQ(E_FAIL, reader.Open(".\\GameData\\Fmt14.wav"));
    EXPECT_EQ(E_FAIL, reader.Open(".\\GameData\\Trunc.wav"));
    EXPECT_TRUE(HasDebugLine("Trunc.wav"));
    EXPECT_EQ(E_FAIL, reader.Open(".\\GameData\\Align.wav"));
    EXPECT_TRUE(HasDebugLine("block alignment"));
    EXPECT_EQ(E_FAIL, reader.Open(".\\GameData\\Avi.wav"));
    EXPECT_EQ(E_FAIL, reader.Open(".\\GameData\\Missing.wav"));
    // After failed opens the reader exposes no format.
    EXPECT_EQ(nullptr, reader.GetFormat());
}

TEST_F(WaveReaderTest, AdpcmKeepsItsExtraFormatBytes) {
    WAVEIMAGE w;
    w.wTag = WAVE_FORMAT_ADPCM;
    w.nChannels = 1;
    w.wBits = 4;
    w.extra = {0xF4, 0x01, 0x07, 0x00, 0xAA};
    w.data = std::vector<uint8_t>(256, 0x11);
    std::vector<uint8_t> bytes = BuildWave(w);
    // Bytes 32 and 33 hold the block alignment in little-endian order: 0x0100 is 256.
    bytes[32] = 0x00;  // ADPCM blocks: 256 bytes
    bytes[33] = 0x01;
    WriteFile("GameData/Adpcm.wav", bytes);
    CWaveReader reader;
    ASSERT_EQ(S_OK, reader.Open(".\\GameData\\Adpcm.wav"));
    const WAVEFORMATEX* pwfx = reader.GetFormat();
    EXPECT_EQ(WAVE_FORMAT_ADPCM, pwfx->wFormatTag);
    ASSERT_EQ(5, pwfx->cbSize);
    // The extra format bytes come straight after the WAVEFORMATEX fields, and cbSize counts them:
    // 5 here.
    const uint8_t* pExtra = reinterpret_cast<const uint8_t*>(pwfx) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(0xF4, pExtra[0]);
    EXPECT_EQ(0xAA, pExtra[4]);
    // DirectSound takes PCM only: the bank's loader turns it down without a crash, and says why.
    EXPECT_EQ(nullptr, LoadWaveSoundBuffer(".\\GameData\\Adpcm.wav"));
    EXPECT_TRUE(HasDebugLine("Adpcm.wav (a format DirectSound cannot play)"));
}

TEST_F(WaveReaderTest, PcmTheMixerCannotTakeIsRefusedWithAReason) {
    WAVEIMAGE w;
    w.wBits = 24;
    w.data = std::vector<uint8_t>(60, 0x10);
    WriteFile("GameData/Deep.wav", BuildWave(w));
    CWaveReader reader;
    // 24-bit PCM passes the reader's own checks, so the refusal below can only come from the
    // loader.
    ASSERT_EQ(S_OK, reader.Open(".\\GameData\\Deep.wav"));  // a well-formed wave
    EXPECT_EQ(nullptr, LoadWaveSoundBuffer(".\\GameData\\Deep.wav"));
    EXPECT_TRUE(HasDebugLine("Deep.wav (a format DirectSound cannot play)"));
    EXPECT_EQ(1, GetLiveSoundBufferCount());  // the primary buffer only
}

TEST_F(WaveReaderTest, SoundOffSkipsEverything) {
    // Once ReleaseSound has run, every call below must do nothing, even for a file that was never
    // written.
    ReleaseSound();
    EXPECT_EQ(0, g_bSoundOn);
    PlaySoundFile(".\\GameData\\System\\Shot.wav");
    StopSoundFile(".\\GameData\\System\\Shot.wav");
    EXPECT_EQ(0, IsSoundFilePlaying(".\\GameData\\System\\Shot.wav"));
    EXPECT_EQ(nullptr, LoadWaveSoundBuffer(".\\GameData\\System\\Shot.wav"));
}

class NoAudioTest : public SoundFixture {
protected:
    // The constructor runs before SetUp, so SetUp leaves InitSound to the test.
    NoAudioTest() { m_bStartSound = false; }
};

TEST_F(NoAudioTest, InitSoundFailsCleanlyWithoutADevice) {
    m_Host.SetFailAudio(true);
    // With the host's audio failing, InitSound returns -1 and leaves the device and primary buffer
    // null, so the later call can start from nothing.
    EXPECT_EQ(-1, InitSound(nullptr));
    EXPECT_EQ(0, g_bSoundOn);
    EXPECT_EQ(nullptr, g_lpDS);
    EXPECT_EQ(nullptr, g_lpDSBPrimary);
    m_Host.SetFailAudio(false);
    EXPECT_EQ(1, InitSound(nullptr));
    EXPECT_EQ(1, g_bSoundOn);
}

}  // namespace

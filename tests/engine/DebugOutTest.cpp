/*
 * Checks the mapping between debug levels and window numbers, and that debug messages create no
 * files. WriteDebugInfo, by contrast, writes DEBUG_INFO_FILE when the logging flag is 1 and writes
 * nothing when it is 0.
 */
#include <gtest/gtest.h>

#include "engine/base/DebugOut.h"
#include "engine/base/Log.h"
#include "support/TempFolder.h"

TEST(DebugOut, LevelsAndWindows)
{
    // Window n maps to level 8 << n for n from 0 to 8 (window 8 gives 2048); window 9 and the
    // out-of-range -1 both give 4096.
    EXPECT_EQ(WindowToLevel(0), 8);
    EXPECT_EQ(WindowToLevel(8), 2048);
    EXPECT_EQ(WindowToLevel(9), 4096);
    EXPECT_EQ(WindowToLevel(-1), 4096);
    EXPECT_EQ(LevelToWindow(0x8), 0);
    EXPECT_EQ(LevelToWindow(0x1000), 9);
    // 0x30 has the bits of windows 1 and 2 set; the lowest one wins.
    EXPECT_EQ(LevelToWindow(0x30), 1);
    EXPECT_EQ(LevelToWindow(0), -1);
    // 0x4 is below the first level 0x8, so it has no window, just as 0 has none.
    EXPECT_EQ(LevelToWindow(0x4), -1);
    EXPECT_FALSE(HasDebugLevel(0x4));
    EXPECT_TRUE(HasDebugLevel(0x8));
    EXPECT_TRUE(HasDebugLevel(0x1000));
    EXPECT_FALSE(HasDebugLevel(0x2000));
}

TEST(DebugOut, MessagesLeaveNoTrace)
{
    CTempFolder dir;
    SetLoggingFlag(1);
    EXPECT_EQ(CDebugInfo::Trace(0x8, "ERROR 1 : オブジェが定義されていません [%s]\n", "x"), 0);
    EXPECT_EQ(CDebugInfo::Print("WARNING %d\n", 2), 0);
    CDebugInfo::SetWindow(nullptr);
    CDebugInfo::Close();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    SetLoggingFlag(0);
    // With the flag at 0 nothing is written and no file appears.
    WriteDebugInfo("off");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    SetLoggingFlag(1);
    WriteDebugInfo("a\n");
    WriteDebugInfo("b");
    std::vector<uint8_t> v = CTempFolder::Get(DEBUG_INFO_FILE);
    EXPECT_EQ(std::string(v.begin(), v.end()), "a\r\nb");   // CR LF, as the other logs
    SetLoggingFlag(0);
}

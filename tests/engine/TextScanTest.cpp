/*
 * Checks the line, text and path helpers in the engine's Util header by feeding each one edge
 * cases and comparing the exact output. The cases cover comment cutting, blank-line detection, key
 * = value parsing, splitting on a separator, right-hand substrings and conversion to full-width
 * digits. The path checks create replay and stage files with CTempFolder and use relative paths.
 * Empty, null, over-long and separator-only inputs are each pinned down, so a change in a helper's
 * rules shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Util.h"
#include "support/TempFolder.h"
#include "rvm/rvm_stl.h"

TEST(TextScan, CutCommentAndBlankLines)
{
    char line[] = "a ## b // c";
    // CutComment ends the string at whichever marker comes first, so "##" wins over the later
    // "//", and the blank before the marker stays. It returns 1 whether or not a marker was found.
    EXPECT_EQ(CutComment(line), 1);
    EXPECT_STREQ(line, "a ");
    char line2[] = "x // y ## z";
    CutComment(line2);
    EXPECT_STREQ(line2, "x ");
    char line3[] = "plain";
    EXPECT_EQ(CutComment(line3), 1);
    EXPECT_STREQ(line3, "plain");

    EXPECT_EQ(IsBlankLine(""), 1);
    EXPECT_EQ(IsBlankLine(" \t\r\n"), 1);
    EXPECT_EQ(IsBlankLine("\x81\x40\x81\x40"), 1);   // full-width spaces
    // A line with only blanks before a "//" note still counts as blank, but a visible character
    // before the note makes it non-blank.
    EXPECT_EQ(IsBlankLine("  // only a note"), 1);
    EXPECT_EQ(IsBlankLine("@@"), 1);
    EXPECT_EQ(IsBlankLine(" x // note"), 0);
    const char* pConst = "keep // me";
    EXPECT_EQ(IsBlankLine(pConst), 0);
    // IsBlankLine takes a const pointer and must judge the comment without cutting it, so the
    // literal is unchanged afterwards.
    EXPECT_STREQ(pConst, "keep // me");
    rvm::string longLine(5000, ' ');
    longLine += "x";   // beyond the 2048 bytes looked at
    // Only the first 2048 bytes are examined, so 5000 blanks followed by an x still count as
    // blank.
    EXPECT_EQ(IsBlankLine(longLine.c_str()), 1);
}

TEST(TextScan, ParseKeyValueLine)
{
    rvm::string name;
    // values starts with "old" to show that each parse clears it before filling it.
    rvm::vector<rvm::string> values{"old"};
    ParseKeyValueLine("name = 1 : 2", name, values);
    EXPECT_EQ(name, "name");
    EXPECT_EQ(values, (rvm::vector<rvm::string>{"1", "2"}));
    // From "1::" the inner empty field is kept but the one after the last colon is dropped, giving
    // {"1", ""}.
    ParseKeyValueLine("  a=1::", name, values);
    EXPECT_EQ(name, "  a");   // leading blanks stay
    EXPECT_EQ(values, (rvm::vector<rvm::string>{"1", ""}));
    ParseKeyValueLine("abc", name, values);
    EXPECT_EQ(name, "abc");
    EXPECT_TRUE(values.empty());
    // A line without "=" becomes the name only when it has no colon; "1:2" leaves the name empty
    // and puts both parts into values.
    ParseKeyValueLine("1:2", name, values);
    EXPECT_EQ(name, "");
    EXPECT_EQ(values, (rvm::vector<rvm::string>{"1", "2"}));
    ParseKeyValueLine("r = v\x83\x40:@x", name, values);   // a field's last 0x40 goes
    EXPECT_EQ(values, (rvm::vector<rvm::string>{"v\x83", "@x"}));
    // Each field is capped, so 300 z characters come back as 255.
    ParseKeyValueLine(("k=" + rvm::string(300, 'z')).c_str(), name, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].size(), 255u);
}

TEST(TextScan, SplitString)
{
    rvm::vector<rvm::string> fields{"kept"};
    // SplitString appends to fields rather than clearing it, and a trailing separator adds no
    // empty field, while an inner empty field as in "a,,b" is kept.
    SplitString("a,b,", 4, ',', fields);
    EXPECT_EQ(fields, (rvm::vector<rvm::string>{"kept", "a", "b"}));
    fields.clear();
    SplitString("a,,b", 4, ',', fields);
    EXPECT_EQ(fields, (rvm::vector<rvm::string>{"a", "", "b"}));
    fields.clear();
    // Spaces, tabs and CR/LF around each field are trimmed away.
    SplitString(" x ,\ty\r\n", 9, ',', fields);
    EXPECT_EQ(fields, (rvm::vector<rvm::string>{"x", "y"}));
    fields.clear();
    SplitString("a,b,c", 3, ',', fields);   // only the first 3 bytes
    EXPECT_EQ(fields, (rvm::vector<rvm::string>{"a", "b"}));
    fields.clear();
    // Empty text, a null pointer and a zero length each add nothing.
    SplitString("", 5, ',', fields);
    SplitString(nullptr, 5, ',', fields);
    SplitString("a", 0, ',', fields);
    EXPECT_TRUE(fields.empty());
}

TEST(TextScan, RightStringAndFullWidthDigits)
{
    rvm::string out;
    // RightString keeps the last n characters; asking for more than the string holds returns it
    // whole, and an empty source gives an empty result.
    RightString(out, "Stage01", 2);
    EXPECT_EQ(out, "01");
    RightString(out, "ab", 5);
    EXPECT_EQ(out, "ab");
    RightString(out, "", 1);
    EXPECT_EQ(out, "");
    // ToFullWidthDigits writes each decimal digit as a two-byte character, in order, so 10 gives
    // two pairs and 123 gives three; zero and negative values give an empty string.
    ToFullWidthDigits(out, 10);
    EXPECT_EQ(out, "\x82\x50\x82\x4F");
    ToFullWidthDigits(out, 123);
    EXPECT_EQ(out, "\x82\x50\x82\x51\x82\x52");
    ToFullWidthDigits(out, 0);
    EXPECT_EQ(out, "");
    ToFullWidthDigits(out, -5);
    EXPECT_EQ(out, "");
}

TEST(TextScan, PathTests)
{
    // Every path below is relative, and the checks expect it to start with no Replay folder and no
    // stage data.
    CTempFolder dir;
    EXPECT_EQ(IsReplayFileExist(), 0);
    // CreateDirectories takes backslash paths and returns 1 even when the folder already exists.
    EXPECT_EQ(CreateDirectories(".\\Replay\\"), 1);
    EXPECT_TRUE(std::filesystem::is_directory("Replay"));
    EXPECT_EQ(CreateDirectories(".\\Replay\\"), 1);   // already there
    EXPECT_EQ(IsReplayDirExist(), 0);                 // a folder does not open as a file
    EXPECT_EQ(IsReplayFileExist(), 0);
    CTempFolder::Put("Replay/Replay01.dat", rvm::string("r"));
    CTempFolder::Put("Replay/Replay1.dat", rvm::string("r"));
    EXPECT_EQ(IsReplayFileExist(), 1);
    EXPECT_EQ(IsFileExist(".\\Replay\\Replay01.dat"), 1);
    EXPECT_EQ(IsFileExist(".\\Replay\\Replay02.dat"), 0);
    // Nested folders are made in one call, and a path with no trailing separator still gets its
    // last part created.
    EXPECT_EQ(CreateDirectories(".\\a\\b\\c"), 1);
    EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
    CTempFolder::Put("file", rvm::string("x"));
    // A plain file standing at a path component makes the call return 0; an empty path returns 1.
    EXPECT_EQ(CreateDirectories(".\\file\\"), 0);   // a file stands there
    EXPECT_EQ(CreateDirectories(""), 1);
    EXPECT_EQ(IsStageExist(1), 0);
    // Stage 1 is found through GameData/Stage01/Stage.txt, with the number written as two digits.
    CTempFolder::Put("GameData/Stage01/Stage.txt", rvm::string("x"));
    EXPECT_EQ(IsStageExist(1), 1);
}

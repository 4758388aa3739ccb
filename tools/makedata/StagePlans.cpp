// The five sample stages as a level designer lays them out. Every stage opens calm (a few seconds
// of level ground before anything comes), builds up through set pieces of its own terrain and its
// own enemies, climbs to a climax before the boss warning, and ends in a flat arena.
//
// The heroine is a point on her front wheel. A normal jump keeps her some 32 ticks in the air and
// lifts that point about 100 pixels (a cell and a half), so
// - a wall or step is never more than one cell high, and after a climb she has at least half a
//   second of road before the next one;
// - an open gap is one cell wide: at the road speeds here (4 to 7 pixels a tick) a jump clears it
//   from a window of 16 to 23 ticks, and the sign before it stands where that window's middle is,
//   so that a jump as her front wheel passes the post is the surest;
// - open gaps are few and come after a run-up of level ground: a stage is harder than the one before
//   mainly through its enemies and their fire, not through more pits.
// Stage 1 teaches: twenty seconds of enemies alone, the radio's word before the first step, the
// first gap only after the first walls; each enemy kind first alone.
#include "StagePlans.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "JumpWindow.h"
#include "StageBuilder.h"

namespace {

// The chat lines (code page 932). "\\s" ends a text step, "\\n" a line; the two empty steps at the
// end keep the words up a while. "This is Zorva, the operation begins! / Many enemies ahead... /
// I'll break right through!"
const char kChatStart[] = "\x82\xB1\x82\xBF\x82\xE7\x83\x5D\x83\x8B\x83\x6F\x81\x41\x8D\xEC\x90\xED\x8A\x4A\x8E\x6E"
                          "\x81\x49\\s\\n\x93\x47\x82\xCC\x94\xBD\x89\x9E\x91\xBD\x90\x94\x81\x63\\n\x88\xEA\x8B\x43"
                          "\x82\xC9\x93\xCB\x94\x6A\x82\xB7\x82\xE9\x82\xED\x82\xE6\x81\x49\\s\\s";
// "Warning! A huge enemy ahead. / Zorva, don't push yourself!"
const char kChatBoss[] = "\x8C\x78\x8D\x90\x81\x49\x91\x4F\x95\xFB\x82\xC9\x8B\x90\x91\xE5\x82\xC8\x93\x47\x89\x65"
                         "\x81\x42\\s\\n\x83\x5D\x83\x8B\x83\x6F\x81\x41\x96\xB3\x97\x9D\x82\xCD\x82\xB7\x82\xE9\x82\xC8"
                         "\x81\x49\\s\\s";
// "Steps: jump! / Hold X longer / and you jump higher."
const char kChatSteps[] = "\x92\x69\x8D\xB7\x82\xCD\x83\x57\x83\x83\x83\x93\x83\x76\x81\x49\\s\\n\x82\x77\x82\xF0\x92"
                          "\xB7\x82\xAD\x89\x9F\x82\xB9\x82\xCE\\n\x8D\x82\x82\xAD\x92\xB5\x82\xD7\x82\xE9\x82\xED\x81"
                          "\x42\\s\\s";
// "Crates break when you shoot them. / Sometimes there is / something inside."
const char kChatCrates[] = "\x94\xA0\x82\xCD\x8C\x82\x82\xC4\x82\xCE\x89\xF3\x82\xB9\x82\xE9\x82\xED\x81\x42\\s\\n\x92"
                           "\x86\x90\x67\x82\xAA\x8F\x6F\x82\xE9\x82\xB1\x82\xC6\x82\xE0\\n\x82\xA0\x82\xE9\x82\xED\x82"
                           "\xE6\x81\x42\\s\\s";
// "A gap ahead! / As you pass the sign's post, / jump at once!"
const char kChatGap[] = "\x91\x4F\x95\xFB\x82\xC9\x8C\x8A\x81\x49\\s\\n\x8A\xC5\x94\xC2\x82\xCC\x92\x8C\x82\xF0\x89\xDF"
                        "\x82\xAC\x82\xBD\x82\xE7\\n\x82\xB7\x82\xAE\x83\x57\x83\x83\x83\x93\x83\x76\x82\xE6\x81\x49\\s\\s";
// "Halfway there. / Keep it up / and go on!"
const char kChatHalf[] = "\x94\xBC\x95\xAA\x82\xDC\x82\xC5\x97\x88\x82\xBD\x82\xED\x81\x42\\s\\n\x82\xB1\x82\xCC\x92\xB2"
                         "\x8E\x71\x82\xC5\\n\x8D\x73\x82\xAD\x82\xED\x82\xE6\x81\x49\\s\\s";

const char* const kBosses[] = {"M.Zorva", "Z.M.Zorva", "ZZ.M.Zorva", "M.ZorvaF91", "N.M.Zorva"};

// Flyers keep well above her; the crawler and the passers-by stand on the ground.
const int kHigh = 4, kMiddle = 3, kLow = 2, kOnGround = 1;

void Chat(CStageBuilder& s, const char* pszText)
{
    s.Event(0, std::string("CHAT=ChatWin1.bmp:Chat01.wav:") + pszText);
}

// The road's speed from here on, then nCalm columns of calm ground. A rider needs a moment to feel
// a faster road before it asks for a jump at the new pace: a speed-up waits for a screen of calm
// ground in view and the first columns past its edge, taken from the calm after.
void Speed(CStageBuilder& s, int v, int nCalm = 0)
{
    const int nFrom = s.Column();
    while (v > s.RoadSpeed() && s.CalmBehind() < 10 + s.Column() % 10)
        s.Level(1);
    s.Event(0, "XSPEED=" + std::to_string(v));
    const bool bUp = v > s.RoadSpeed();
    s.SetRoadSpeed(v);
    const int nPastEdge = bUp ? s.Column() / 10 * 10 + 2 - s.Column() : 0;
    s.Level(std::max(nCalm - (s.Column() - nFrom), nPastEdge));
}

// --- Set pieces. Each starts and ends on level ground at the height it found.

void Calm(CStageBuilder& s, int nColumns)
{
    s.Level(nColumns);
}

// One enemy (or a small group of one kind) over level ground: a kind met for the first time.
void Meet(CStageBuilder& s, const char* pszCode, int nAbove, int nColumns)
{
    s.Enemy(2, nAbove, pszCode);
    s.Level(nColumns);
}

// Enemies nSpacing columns apart over level ground, heights taken in turn.
void Wave(CStageBuilder& s, std::initializer_list<const char*> codes, int nSpacing, int nAbove)
{
    int i = 0;
    for (const char* pszCode : codes) {
        s.Enemy(1 + i * nSpacing, nAbove + (i % 2), pszCode);
        i++;
    }
    s.Level(2 + i * nSpacing);
}

// A passer-by who throws what they carry when she rides into them.
void Passerby(CStageBuilder& s, const char* pszCode, int nColumns)
{
    s.Enemy(2, kOnGround, pszCode);
    s.Level(nColumns);
}

// A block a cell high on the ground (a crate, the safe, a block of the ground...), then level ground.
void Block(CStageBuilder& s, const char* pszCode, int nAfter)
{
    s.Level(3);
    s.Put(0, 1, pszCode);
    s.Level(1 + nAfter);
}

// Up a step, along the top, and down.
void Terrace(CStageBuilder& s, int nTop)
{
    s.Level(3);
    s.Raise();
    s.Level(nTop);
    s.Lower();
    s.Level(3);
}

// A stair of two steps, a landing on each, then back down. A landing is long enough for half a
// second of road after she comes down on it, before the next step.
void Stairs(CStageBuilder& s, int nTop)
{
    const int kLanding = 6;
    s.Level(3);
    s.Raise();
    s.Level(kLanding);
    s.Raise();
    s.Level(nTop);
    s.Lower();
    s.Level(4);
    s.Lower();
    s.Level(3);
}

void Hills(CStageBuilder& s, int nTop)
{
    s.Level(2);
    s.Hill(nTop);
    s.Level(2);
}

// The sign before the gap whose near edge is at the cursor: its post where a normal jump at the
// road's speed here clears the gap with as much room before as after.
void SignBeforeGap(CStageBuilder& s, int nWidth, int nDrop)
{
    const float fMiddle = GapTakeoffWindow((float)s.RoadSpeed(), nWidth, nDrop).Middle();
    const int kCellPixels = 64, kMostCells = 4;
    const char* pszBest = kSignKinds[0].pszCode;
    int nBestCells = 1;
    float fBestMiss = 1e9f;
    for (const SIGNKIND& kind : kSignKinds) {
        for (int nCells = 1; nCells <= kMostCells; nCells++) {
            // The board stays on the near side of the edge.
            if (kind.nWidth > nCells * kCellPixels)
                continue;
            const float fMiss = std::fabs((float)(nCells * kCellPixels) - 0.5f * (float)kind.nWidth - fMiddle);
            if (fMiss < fBestMiss) {
                fBestMiss = fMiss;
                pszBest = kind.pszCode;
                nBestCells = nCells;
            }
        }
    }
    s.Put(-nBestCells, 1, pszBest);
}

// An open gap a cell wide: a run-up of level ground with its sign, the pit (nothing drawn in it:
// the far layers show through), ground again.
void Gap(CStageBuilder& s)
{
    s.Level(5);
    SignBeforeGap(s, 1, 0);
    s.Event(6, "DANGER=600:120:1");
    s.Pit(1, false);
    s.Level(4);
}

// A fountain standing on the road: nothing to her, a sight of the place.
void Fountain(CStageBuilder& s, int nColumns)
{
    s.Level(2);
    s.Put(0, 1, "WA");
    s.Level(nColumns);
}

// A gap bridged by planks at the ground's height: nothing to jump, a look of what is to come.
void Bridge(CStageBuilder& s, int nWidth)
{
    s.Level(4);
    s.Pit(nWidth, true);
    s.Level(4);
}

// A bed of spikes on the ground: they hurt, they do not end the ride; a jump clears them.
void Spikes(CStageBuilder& s, int nWidth)
{
    s.Level(4);
    for (int i = 0; i < nWidth; i++)
        s.Put(i, 1, CODE_SPIKES);
    s.Level(nWidth + 4);
}

// A pit under a run of planks a cell up: a jump onto them well before the pit, a ride across and a
// drop on the far side.
void Planks(CStageBuilder& s, int nPit)
{
    s.Level(5);
    s.Event(6, "DANGER=600:120:1");
    for (int i = -3; i <= nPit; i++)
        s.Put(i, 1, CODE_PLATFORM);
    s.Pit(nPit, false);
    s.Level(4);
}

// A yard of containers: a tier of safes a cell high with room to land and ride on, the containers
// stacked on the safes behind it, and down again. Every climb is one jump high, and half a second
// of road follows each landing. Her gun, always firing, breaks the crates that face her; safes
// stay. The screen of its first safe.
int Stack(CStageBuilder& s, const char* pszHigh, int nTop)
{
    const int kLanding = 6;
    s.Level(3);
    const int nScreen = s.Screen();
    for (int i = 0; i < kLanding + nTop + 1; i++)
        s.Put(i, 1, "K4");
    for (int i = kLanding; i < kLanding + nTop; i++)
        s.Put(i, 2, pszHigh);
    s.Level(kLanding + nTop + 5);
    return nScreen;
}

// A rampart: up to its walk, along it past spikes and over a gap in it, down at its far end.
void Rampart(CStageBuilder& s, int nWalk)
{
    s.Level(3);
    s.Raise();
    s.Level(nWalk);
    Spikes(s, 1);
    Gap(s);
    s.Level(2);
    s.Lower();
    s.Level(3);
}

// The calm opening every stage has: the road, the scenery, the operator's word; nothing comes at
// her before she has seen a passer-by.
void Opening(CStageBuilder& s, int nCalm)
{
    s.EventAtScreen(1, "CONSTRUCTIVE=On");
    s.EventAtScreen(2, std::string("CHAT=ChatWin1.bmp:Chat01.wav:") + kChatStart);
    Calm(s, nCalm);
    Passerby(s, "Q1", 6);
}

// The quiet before the warning: the bonus ends, a crawler brings something for the fight to come
// (a life capsule in the first two stages, from the third on only power: what the road cost her
// she takes into the fight), and the sky comes back.
void Closing(CStageBuilder& s)
{
    s.Event(0, "CONSTRUCTIVE=Off");
    Meet(s, s.Stage() <= 2 ? "P2" : "P1", kOnGround, 14);
    s.Event(0, "BG0=Sky.bmp");
    Calm(s, 10);
}

// --- The stages.

void StageOne(CStageBuilder& s)
{
    Opening(s, 30);
    Fountain(s, 8);
    // Twenty seconds and more of the kinds one at a time over level road, before anything to jump.
    Meet(s, "A0", kHigh, 14);
    Meet(s, "A1", kHigh, 16);
    Passerby(s, "Q2", 8);
    Meet(s, "F1", kMiddle, 14);
    Wave(s, {"A1", "A0"}, 6, kHigh);
    // The first step, after the radio's word.
    Chat(s, kChatSteps);
    Calm(s, 6);
    Terrace(s, 6);
    Meet(s, "B1", kHigh, 16);
    Chat(s, kChatCrates);
    Block(s, "K1", 8);
    Passerby(s, "Q3", 8);
    s.Event(0, "BG0=Far2.bmp");
    Hills(s, 3);
    Meet(s, "G3", kHigh, 14);
    Block(s, "G2", 6);
    Bridge(s, 2);
    Meet(s, "C1", kHigh, 14);
    Meet(s, "P2", kOnGround, 14);
    // The first open gap, after the walls, with the radio's word on its sign.
    Chat(s, kChatGap);
    Calm(s, 6);
    Gap(s);
    Meet(s, "F2", kMiddle, 14);
    Hills(s, 2);
    // Halfway: the far city, a word from the operator.
    s.Event(0, "BG0=Far3.bmp:200%");
    Chat(s, kChatHalf);
    Passerby(s, "Q1", 8);
    Wave(s, {"A1", "A0", "A1"}, 5, kHigh);
    Meet(s, "B5", kHigh, 16);
    Hills(s, 4);
    Meet(s, "A5", kHigh, 14);
    Terrace(s, 6);
    Meet(s, "G0", kHigh, 14);
    Passerby(s, "Q2", 8);
    Meet(s, "G7", kHigh, 16);
    // The climax: the kinds she has met, together, over the town's blocks and hills.
    Wave(s, {"A1", "F2", "A1"}, 5, kHigh);
    Wave(s, {"B1", "C1"}, 8, kHigh);
    Hills(s, 3);
    Wave(s, {"A5", "G3", "F2", "A1"}, 5, kHigh);
    Block(s, "K1", 4);
    Passerby(s, "Q3", 8);
    Closing(s);
}

// The harbour: containers stacked on the quays, docks of open water, the new kinds that brake and
// dive (H) and hover (J), craft that come from behind; a little faster than the town.
void StageTwo(CStageBuilder& s)
{
    Opening(s, 36);
    // The gate: what she knows, then the harbour's own kinds one at a time.
    Wave(s, {"A1", "A0"}, 6, kHigh);
    Meet(s, "H1", kHigh, 16);
    Stack(s, "K2", 2);
    Meet(s, "A3", kMiddle, 14);
    Gap(s);
    Meet(s, "J1", kMiddle, 16);
    Wave(s, {"A1", "A5", "A1"}, 5, kHigh);
    Planks(s, 2);
    Meet(s, "C3", kHigh, 16);
    Meet(s, "P2", kOnGround, 12);
    Passerby(s, "Q2", 8);
    // The container yard, the road a little faster; its stack is the yard's own piece.
    s.Event(0, "BG0=Far2.bmp");
    Speed(s, 6);
    Calm(s, 6 + (10 - (s.Column() + 6) % 10) % 10);
    s.WriteAsGroup(Stack(s, "K1", 3), "CONTAINERS");
    Meet(s, "J5", kMiddle, 16);
    Wave(s, {"F2", "F6"}, 6, kHigh);
    Wave(s, {"H1", "A3"}, 6, kHigh);
    Meet(s, "G7", kHigh, 18);
    Spikes(s, 1);
    Wave(s, {"B2", "C1"}, 8, kHigh);
    Passerby(s, "Q3", 8);
    Speed(s, 5, 8);
    // The fish market: crowds of craft over the quay, its fountain.
    Wave(s, {"A0", "H1", "A0"}, 6, kHigh);
    Fountain(s, 8);
    Meet(s, "F2", kMiddle, 14);
    Wave(s, {"A0", "A0"}, 8, kHigh);
    Passerby(s, "Q1", 8);
    // Halfway: the quays at dusk.
    s.Event(0, "BG0=Far3.bmp:200%");
    Chat(s, kChatHalf);
    Hills(s, 3);
    Meet(s, "F4", kMiddle, 14);
    Wave(s, {"J1", "J5"}, 6, kMiddle);
    Gap(s);
    Wave(s, {"A7", "A0", "A5"}, 5, kHigh);
    Meet(s, "B6", kHigh, 18);
    Meet(s, "P1", kOnGround, 12);
    Wave(s, {"J5", "F2", "H1"}, 6, kHigh);
    Meet(s, "C1", kHigh, 12);
    Passerby(s, "Q1", 8);
    Wave(s, {"G7", "A5"}, 10, kHigh);
    Hills(s, 4);
    Wave(s, {"F2", "F4", "F6"}, 4, kMiddle);
    // The pier: the climax, faster again.
    Speed(s, 6, 8);
    Wave(s, {"H1", "J5", "A3"}, 5, kHigh);
    Wave(s, {"G3", "G5", "C1"}, 5, kHigh);
    Spikes(s, 1);
    Wave(s, {"F6", "A0", "J1"}, 5, kHigh);
    Wave(s, {"B6", "C3"}, 8, kHigh);
    Passerby(s, "Q3", 8);
    Speed(s, 5);
    Closing(s);
}

// The canyon: long slopes, mesas climbed by their ledges and left over a chasm, boulders; the new
// kinds that stand and fire a charged laser (L), a volley of missiles (M) and fans of big bullets
// (N).
void StageThree(CStageBuilder& s)
{
    Opening(s, 44);
    // The canyon floor.
    Wave(s, {"A1", "A0", "A1"}, 5, kHigh);
    Hills(s, 3);
    Meet(s, "L1", kLow, 18);
    Wave(s, {"C1", "H1"}, 7, kHigh);
    Hills(s, 5);
    Meet(s, "M1", kMiddle, 18);
    Block(s, "K4", 5);
    Wave(s, {"J5", "A5"}, 6, kHigh);
    Gap(s);
    Hills(s, 2);
    Passerby(s, "Q2", 6);
    // The mesas: up by their ledges, along the top under fire, off the end.
    s.Event(0, "BG0=Far2.bmp");
    Speed(s, 6, 6);
    Stairs(s, 10);
    Wave(s, {"F2", "L1"}, 7, kHigh);
    Meet(s, "G8", kHigh, 18);
    Planks(s, 3);
    Wave(s, {"A3", "A1", "H1"}, 5, kHigh);
    Spikes(s, 1);
    Wave(s, {"M1", "J1"}, 8, kMiddle);
    Meet(s, "P2", kOnGround, 10);
    Passerby(s, "Q3", 6);
    // The dry river: a fast run under fire.
    Speed(s, 7, 10);
    Wave(s, {"G7", "A1", "A1"}, 6, kHigh);
    Wave(s, {"C3", "C1"}, 6, kHigh);
    Hills(s, 4);
    Wave(s, {"B6", "F6"}, 8, kHigh);
    Speed(s, 6, 8);
    // The arches: ledges under the rock, a chasm off the last.
    Wave(s, {"M1", "A1"}, 7, kHigh);
    Wave(s, {"L3", "H1"}, 7, kLow);
    Gap(s);
    Wave(s, {"G8", "C1", "A5"}, 5, kHigh);
    Hills(s, 5);
    Meet(s, "P1", kOnGround, 10);
    Wave(s, {"J1", "J5", "F4"}, 6, kMiddle);
    Passerby(s, "Q2", 6);
    // Halfway: the canyon at dusk, and the first fans of big bullets.
    s.Event(0, "BG0=Far3.bmp:200%");
    Chat(s, kChatHalf);
    Meet(s, "N1", kMiddle, 20);
    Wave(s, {"L1", "L3"}, 8, kLow);
    Wave(s, {"J5", "J6", "H1"}, 5, kHigh);
    Hills(s, 3);
    Stack(s, "K1", 3);
    Meet(s, "M3", kMiddle, 16);
    Wave(s, {"A5", "A7", "G8"}, 6, kHigh);
    Spikes(s, 1);
    Passerby(s, "Q1", 6);
    Wave(s, {"N1", "F2"}, 8, kHigh);
    // The gorge: the climax.
    Speed(s, 7, 8);
    Wave(s, {"H1", "C1", "J5", "A1"}, 4, kHigh);
    Gap(s);
    Wave(s, {"L1", "M1"}, 7, kLow);
    Hills(s, 3);
    Wave(s, {"B8", "G7"}, 9, kHigh);
    Wave(s, {"N3", "A3", "C3"}, 6, kHigh);
    Wave(s, {"J6", "H1", "F6", "L1"}, 5, kHigh);
    Wave(s, {"A1", "A3", "A1"}, 6, kHigh);
    Passerby(s, "Q3", 6);
    Speed(s, 6);
    Closing(s);
}

// The frozen base: ice shelves, crevasses, bunkers of crates round the safe, bridges of girders,
// and hovering guns that sit on either side of the screen (J), lasers and missiles from behind.
void StageFour(CStageBuilder& s)
{
    Opening(s, 44);
    // The outer fence: snowdrifts and the first guns.
    Wave(s, {"A1", "A0", "A1"}, 5, kHigh);
    Hills(s, 4);
    Meet(s, "J7", kMiddle, 16);
    Wave(s, {"H1", "C1"}, 7, kHigh);
    Gap(s);
    Wave(s, {"A5", "A0", "A5"}, 5, kHigh);
    Terrace(s, 10);
    Meet(s, "L3", kLow, 16);
    Passerby(s, "Q2", 6);
    // The ice shelves: up and down their edges, a crevasse off the last.
    s.Event(0, "BG0=Far2.bmp");
    Meet(s, "J5", kMiddle, 14);
    Wave(s, {"M3", "A3"}, 7, kHigh);
    Gap(s);
    Wave(s, {"G7", "H3"}, 9, kHigh);
    Wave(s, {"N1", "J6"}, 8, kMiddle);
    Hills(s, 3);
    Meet(s, "P2", kOnGround, 10);
    Wave(s, {"B8", "C3"}, 8, kHigh);
    Spikes(s, 1);
    Passerby(s, "Q3", 6);
    // The bunkers, at a faster pace.
    Speed(s, 7, 10);
    Wave(s, {"L1", "L3", "A1"}, 6, kLow);
    Wave(s, {"J5", "H1", "A7"}, 5, kHigh);
    Wave(s, {"M1", "F2", "F4"}, 6, kMiddle);
    Wave(s, {"G8", "G3", "A0"}, 6, kHigh);
    Spikes(s, 1);
    Speed(s, 6, 8);
    // The hangars: stacks of crates between their doors, bridges over the service pits.
    Wave(s, {"A1", "A5", "A1"}, 4, kHigh);
    Stack(s, "K5", 3);
    Wave(s, {"J7", "M1"}, 8, kMiddle);
    Planks(s, 3);
    Wave(s, {"H3", "A0", "F2"}, 6, kHigh);
    Wave(s, {"L1", "N1"}, 9, kLow);
    Gap(s);
    Meet(s, "P2", kOnGround, 10);
    Wave(s, {"B6", "G7"}, 9, kHigh);
    Hills(s, 3);
    Wave(s, {"J6", "A3"}, 6, kMiddle);
    Passerby(s, "Q2", 6);
    // Halfway: the base at night.
    s.Event(0, "BG0=Far3.bmp:200%");
    Chat(s, kChatHalf);
    Wave(s, {"N1", "N3"}, 10, kMiddle);
    Wave(s, {"J7", "A0", "A1"}, 5, kHigh);
    Stairs(s, 10);
    Wave(s, {"H1", "A0", "C3"}, 6, kHigh);
    Meet(s, "P1", kOnGround, 10);
    Wave(s, {"B6", "M3"}, 9, kHigh);
    Wave(s, {"L1", "F6"}, 6, kLow);
    Hills(s, 4);
    Passerby(s, "Q1", 6);
    // The launch yard: the climax, fast.
    Speed(s, 7, 8);
    Wave(s, {"A1", "A0", "A5", "A0", "A1"}, 4, kHigh);
    Gap(s);
    Wave(s, {"J5", "N1"}, 7, kMiddle);
    Spikes(s, 1);
    Wave(s, {"G7", "L3", "H1"}, 7, kHigh);
    Wave(s, {"M1", "A0", "C1", "A0"}, 5, kHigh);
    Wave(s, {"B8", "F6", "J8"}, 7, kHigh);
    Passerby(s, "Q3", 6);
    Speed(s, 6);
    Closing(s);
}

// The fortress: ramparts with spikes and gaps in their walks, gates of crates and the safe, fast
// and dense, every kind, from either side.
void StageFive(CStageBuilder& s)
{
    Opening(s, 44);
    // The approach.
    Wave(s, {"A1", "A0", "A1"}, 5, kHigh);
    Hills(s, 3);
    Wave(s, {"F0", "C1"}, 7, kHigh);
    Gap(s);
    Wave(s, {"J5", "A0", "A5"}, 5, kHigh);
    Wave(s, {"L1", "F6"}, 7, kLow);
    Spikes(s, 1);
    Wave(s, {"N1", "A7"}, 8, kMiddle);
    Passerby(s, "Q2", 6);
    // The outer wall.
    s.Event(0, "BG0=Far2.bmp");
    Speed(s, 7, 8);
    Rampart(s, 8);
    Wave(s, {"M1", "A0", "J7"}, 6, kHigh);
    Wave(s, {"G7", "G8"}, 10, kHigh);
    Wave(s, {"H1", "A0", "C3", "A0"}, 5, kHigh);
    Wave(s, {"B8", "A0", "L3"}, 7, kHigh);
    Meet(s, "P1", kOnGround, 10);
    Wave(s, {"N3", "A0", "A3"}, 6, kMiddle);
    Spikes(s, 1);
    Passerby(s, "Q3", 6);
    Speed(s, 6, 6);
    // The moat: bridges and the drawbridge's pit, the gate's crates.
    Wave(s, {"C1", "A0", "A1"}, 5, kHigh);
    Planks(s, 3);
    Wave(s, {"L1", "M3"}, 8, kLow);
    Wave(s, {"J7", "A0", "H1"}, 5, kMiddle);
    Stack(s, "K3", 2);
    Wave(s, {"F0", "A0", "A5"}, 5, kHigh);
    Meet(s, "P1", kOnGround, 10);
    Wave(s, {"N1", "G8"}, 9, kHigh);
    Gap(s);
    Wave(s, {"B8", "A0", "H3"}, 6, kHigh);
    // The towers: fire from either side.
    Speed(s, 7, 4);
    Meet(s, "P2", kOnGround, 8);
    Wave(s, {"M1", "A0", "A3", "A0"}, 5, kHigh);
    Wave(s, {"J6", "A0", "L3"}, 6, kMiddle);
    Wave(s, {"N3", "N1"}, 10, kMiddle);
    Wave(s, {"H1", "A0", "F6", "A0"}, 5, kHigh);
    Passerby(s, "Q2", 6);
    Speed(s, 6, 6);
    // Halfway: the inner court by night.
    s.Event(0, "BG0=Far3.bmp:200%");
    Chat(s, kChatHalf);
    Wave(s, {"A5", "A0", "A7", "A0"}, 4, kHigh);
    Stairs(s, 10);
    Wave(s, {"L1", "A0", "M1"}, 6, kLow);
    Wave(s, {"J5", "A0", "J6", "A0"}, 5, kMiddle);
    Gap(s);
    Wave(s, {"F0", "A0", "H1"}, 6, kHigh);
    Wave(s, {"N1", "A0", "C1"}, 7, kMiddle);
    Spikes(s, 1);
    Wave(s, {"G7", "B6", "A1"}, 7, kHigh);
    Meet(s, "P1", kOnGround, 10);
    Passerby(s, "Q1", 6);
    // The keep: the climax, fast and from every side.
    Speed(s, 7, 4);
    Meet(s, "P1", kOnGround, 8);
    Wave(s, {"A1", "A3", "H1", "A1"}, 4, kHigh);
    Wave(s, {"M1", "A0", "N1"}, 7, kHigh);
    Gap(s);
    Wave(s, {"J5", "A1", "L1", "A3"}, 5, kMiddle);
    Spikes(s, 1);
    Wave(s, {"B8", "G8", "A0"}, 5, kHigh);
    Passerby(s, "Q3", 6);
    Wave(s, {"N3", "A1", "J6"}, 5, kHigh);
    Wave(s, {"G7", "A3", "H1"}, 7, kHigh);
    Passerby(s, "Q3", 6);
    Speed(s, 6);
    Closing(s);
}

} // namespace

int StageSpeed(int nStage)
{
    const int kSpeeds[] = {4, 5, 6, 6, 6};
    return kSpeeds[(nStage - 1) % 5];
}

const char* StageBoss(int nStage)
{
    return kBosses[(nStage - 1) % 5];
}

void PlanStage(CStageBuilder& s, int nStage)
{
    s.SetRoadSpeed(StageSpeed(nStage));
    if (nStage == 1)
        StageOne(s);
    else if (nStage == 2)
        StageTwo(s);
    else if (nStage == 3)
        StageThree(s);
    else if (nStage == 4)
        StageFour(s);
    else
        StageFive(s);
    s.Arena(StageBoss(nStage), nStage >= 4, std::string("CHAT=ChatWin2.bmp:Chat02.wav:") + kChatBoss);
}

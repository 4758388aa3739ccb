/*
 * Menu helpers: tests keys and the jump bit against the key recorder's mapped input, and plays the
 * fixed cursor-move and decide sounds.
 */
#include "player/MenuKeys.h"

#include "engine/input/Input.h"
#include "engine/input/KeyRecorder.h"
#include "engine/sound/Sound.h"

int IsMenuKeyDown(int nVirtKey)
{
    return CKeyRecorder::IsKeyDown(CKeyRecorder::GetMappedInput(), nVirtKey);
}

int IsMenuJumpDown()
{
    return (CKeyRecorder::GetMappedInput() & INPUT_JUMP) != 0;
}

void PlayMenuMove()
{
    PlaySoundFile(".\\GameData\\System\\Pi.wav");
}

void PlayMenuDecide()
{
    PlaySoundFile(".\\GameData\\System\\Pirori.wav");
}

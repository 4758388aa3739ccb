// The heroine's normal jump as the sample Param.txt sets it, and where a level designer puts the
// sign before a gap: the jump the stages are laid out for is the one the data gives her.
#pragma once

// Her upward speed at take-off and gravity's pull a tick, in pixels (Param.txt JUMP value 0 and
// GRAVITY, which the game takes a tenth of), and the high jump of the hidden option.
const float kSampleJump = 13.0f;
const float kSampleHighJump = 18.0f;
const float kSampleGravity = 0.8f;

// The take-off points, in pixels before a gap's near edge, from which a normal jump (the key held to
// the top, no direction key) clears a gap nWidth cells wide at the road speed v and comes down on
// ground nDrop cells lower than it left.
struct TAKEOFFWINDOW {
    float fNear = 0.0f;  // the latest take-off: this close to the edge
    float fFar = 0.0f;   // the earliest: this far before it
    float Middle() const { return 0.5f * (fNear + fFar); }
};
TAKEOFFWINDOW GapTakeoffWindow(float v, int nWidth, int nDrop);

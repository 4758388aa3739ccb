// What one draw's pixels are made of, as the rasteriser hands it to the per-pixel work: the target,
// depth and texture, the stage, alpha test and blend states, and the records of colours already
// worked out.
#pragma once
#include <cstdint>

#include "platform/d3d/D3D.h"

class CNonBlackBounds;

// Attribute slots interpolated across a primitive.
enum { ATTR_Z, ATTR_R, ATTR_G, ATTR_B, ATTR_A, ATTR_SR, ATTR_SG, ATTR_SB, ATTR_U, ATTR_V, ATTR_COUNT };

// What an untextured Gouraud pixel of 8-bit colours nKey does to the target (see GouraudRecord),
// found under the stage, alpha test and blend states numbered nState. Across a boss's explosion
// disc the colours change every few pixels, but only among a few hundred, and the draws before and
// after it keep those states.
struct COLOURRECORD {
    uint64_t nKey;
    uint64_t nState;
    alignas(16) uint16_t w[8];
};
constexpr int kColourRecords = 1024;
constexpr int kRecordStates = 14;  // the states a record is found from

// What each grey (the same 8-bit value in red, green and blue) does under the states dwStates
// (numbered nState when last used) with the alpha and specular bytes nRest (as placed in a record's
// key). Draws of other states come between a disc's draws, so the states themselves are kept, and
// the greys found again only when they change. bPlain: every grey passes the stage and alpha test,
// adds the same wAdd to each channel and multiplies the target by the same wMul whatever the grey,
// as an added disc's do; a span of greys is then blended from wAdd alone. nTerms: the terms (bits
// below) which, added to black's add wAdd[0] and held at 255, give every grey's add, as they do for a
// disc; GREYADD_TABLE where none do, and the adds are looked up. fZeroTop: a float value that every
// value up to it, and a little past, rounds to a grey that adds 0; fFullFrom: one from which on every
// value, and a little before, rounds to a grey that adds 255, which saturates every channel whatever
// the target (see GreySpanFate). Each is out of the greys' range where no such grey is.
enum { GREYADD_TABLE = 0, GREYADD_GREY = 1, GREYADD_SQUARE = 2 };

// How a grey's float steps by adds of the step bits nStep from values of sign and exponent nKey (see
// RampPlanOf): nUlps units of their last place an add, from every value (RAMP_STEPS), from the even
// ones only (RAMP_EVEN_STEPS), or not by any one number (RAMP_NONE).
enum { RAMP_NONE, RAMP_STEPS, RAMP_EVEN_STEPS };

struct alignas(16) RAMPPLAN {
    uint32_t nStep;
    uint32_t nKey;
    int32_t nUlps;
    int nKind;
    // The walk's steps of the bit patterns while the plan lasts, made once with the plan rather than
    // for each span: 0 to 3 steps (RAMPWALK::first4), and four (RAMPWALK::step4).
    int32_t nFirst4[4];
    int32_t nStep4[4];
};
constexpr int kRampPlans = 16;  // kept by the exponent's low bits: a span's greys cross a few binades

struct GREYRECORDS {
    uint64_t nState;
    DWORD dwStates[kRecordStates];
    uint64_t nRest;
    bool bFound;
    bool bPlain;
    int nTerms;
    float fZeroTop, fFullFrom;
    uint16_t wMul[3];
    uint16_t wAdd[256];
    // The walks' plans, which depend on the step and the binade alone: the rows of a triangle share
    // the step, and each row's walk finds the plans the rows before it found. No key of exponent 0 is
    // looked up, and the zeros these start as would be no plan anyway (RAMP_NONE adds instead).
    mutable RAMPPLAN plans[kRampPlans];
};

// Pixel state derived from the render and stage states for one draw.
struct PIXELSTATE {
    uint16_t* pTarget;
    long lTargetPitch;  // in pixels
    uint16_t* pZ;       // null: no depth test or write
    long lZPitch;       // in pixels
    int nClipL, nClipT, nClipR, nClipB;
    bool bZTest, bZWrite;
    DWORD dwZFunc;
    // Texture of stage 0 (pTex null: none bound).
    const uint8_t* pTex;
    long lTexPitch;  // in bytes
    int nTexW, nTexH, nTexBpp;
    float fTexW, fTexH;  // the sizes as floats, which texture coordinates are scaled by
    const uint32_t* pTexLut;  // ARGB of a 16-bit texel; null for 32-bit texels
    bool bWrapU, bWrapV;
    bool bPow2U, bPow2V;  // wrapped, and the size a power of two: wrapping is a mask
    // Both sizes wrapped and powers of two, and the pitch a power of two whose bits and the rows'
    // together fit in 32, as on every such texture: a row's offset is then its index moved up by
    // the pitch's bits (nTexRowUp), a texel position moved up alike holding it in its upper half,
    // where nTexRowKeep takes it out (ShadeRunWrapped). A texture otherwise takes the general rows.
    bool bPow2Rows;
    int nTexRowUp;
    uint64_t nTexRowKeep;
    bool bKey;
    uint32_t dwKey, dwKeyMask;  // a texel t is discarded when (t & dwKeyMask) == dwKey
    // R, G, B of a 16-bit texel: the channel is (t >> shift) & (2^bits - 1), widened to 8 bits by
    // repeating its top bits. bTexChannels is false when a channel has fewer than 4 or more than 8 bits.
    bool bTexChannels;
    int nTexShift[3], nTexBits[3];
    DWORD dwColorOp, dwColorArg1, dwColorArg2, dwAlphaOp, dwAlphaArg1, dwAlphaArg2;
    uint32_t dwTFactor;
    bool bSpecular;
    bool bAlphaTest;
    DWORD dwAlphaFunc;
    uint32_t dwAlphaRef;
    bool bBlend;
    DWORD dwSrcBlend, dwDestBlend;
    bool bFlat;
    int nFastPath;
    // Texels that are black change nothing in this draw (texture x diffuse added with ONE/ONE or
    // darkening with ZERO / INVSRCCOLOR, no depth written), so the spans may skip them; pBounds,
    // where they are, is set for each draw.
    bool bSkipBlack;
    const CNonBlackBounds* pBounds;
    // The rasteriser's records, by a hash of their colours, and the number of the states they hold for.
    COLOURRECORD* pRecords;
    uint64_t nState;
    GREYRECORDS* pGreys;  // two, for a fixed and a grey specular colour; null: greys go through pRecords too
};

// The states the colour records are found from.
inline void RecordStatesOf(const PIXELSTATE& ps, DWORD* pStates)
{
    const DWORD dwStates[kRecordStates] = {ps.dwColorOp, ps.dwColorArg1, ps.dwColorArg2, ps.dwAlphaOp, ps.dwAlphaArg1,
                                           ps.dwAlphaArg2, ps.dwTFactor,  ps.bSpecular,  ps.bAlphaTest, ps.dwAlphaFunc,
                                           ps.dwAlphaRef,  ps.bBlend,     ps.dwSrcBlend, ps.dwDestBlend};
    for (int i = 0; i < kRecordStates; i++) {
        pStates[i] = dwStates[i];
    }
}

/*
 * Converts between the pixel kinds the program knows, DirectDraw pixel formats and
 * 8-bit-per-channel ARGB, all from the one mask table kMasks. MakePixelFormat builds a format from
 * a kind's masks, and ClassifyPixelFormat matches a format back to a kind. DecodeArgb and
 * EncodeArgb move each channel through its mask: decoding widens by repeating top bits, encoding
 * truncates. ArgbTable16 decodes every 16-bit value of a kind once, on first request.
 */
#include "platform/ddraw/PixelFormat.h"

#include <array>
#include <memory>
#include <mutex>

const PIXELKIND kTextureFormats[kTextureFormatCount] = {PK_R5G6B5, PK_X1R5G5B5, PK_A1R5G5B5, PK_A4R4G4B4,
                                                        PK_A8R8G8B8};

namespace {

struct KINDMASKS {
    DWORD dwBits;
    DWORD dwA, dwR, dwG, dwB;
};

// Indexed by PIXELKIND, so rows must follow the enum's order; SizesAgree checks each row's bit
// count against BytesPerPixel at compile time.
constexpr KINDMASKS kMasks[PK_COUNT] = {
    {0, 0, 0, 0, 0},                                         // PK_UNKNOWN
    {16, 0, 0xF800, 0x07E0, 0x001F},                         // PK_R5G6B5
    {16, 0, 0x7C00, 0x03E0, 0x001F},                         // PK_X1R5G5B5
    {16, 0x8000, 0x7C00, 0x03E0, 0x001F},                    // PK_A1R5G5B5
    {16, 0xF000, 0x0F00, 0x00F0, 0x000F},                    // PK_A4R4G4B4
    {32, 0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF},  // PK_A8R8G8B8
    {32, 0, 0x00FF0000, 0x0000FF00, 0x000000FF},             // PK_X8R8G8B8
    {16, 0, 0, 0xFFFF, 0},                                   // PK_Z16 (Z mask in the green slot)
};

// Shift of the mask's lowest set bit, e.g. 0x07E0 gives 5; an empty mask gives 0.
int LowBit(DWORD dwMask)
{
    int n = 0;
    while (dwMask && !(dwMask & 1)) {
        dwMask >>= 1;
        n++;
    }
    return n;
}

int BitCount(DWORD dwMask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so 0xF800 takes 5 passes.
    for (; dwMask; dwMask &= dwMask - 1) {
        n++;
    }
    return n;
}

// A channel of nBits widened to 8 bits by repeating its top bits.
uint32_t Widen(uint32_t v, int nBits)
{
    if (nBits <= 0) {
        return 0;
    }
    if (nBits >= 8) {
        return v >> (nBits - 8);
    }
    uint32_t out = 0;
    int nShift = 8 - nBits;
    out = v << nShift;
    // Fills the low bits with copies of v. For 5 bits and v = 0x10, 0x80 | (0x10 >> 2) gives 0x84;
    // v = 0x1F gives 0xFF, so full scale stays full scale.
    while (nShift > 0) {
        nShift -= nBits;
        out |= nShift >= 0 ? (v << nShift) : (v >> -nShift);
    }
    return out & 0xFF;
}

uint32_t Channel(uint32_t dwRaw, DWORD dwMask)
{
    if (!dwMask) {
        return 0;
    }
    return Widen((dwRaw & dwMask) >> LowBit(dwMask), BitCount(dwMask));
}

// Channel of one mask for many values: its place found and its widenings listed once, where the
// table of every 16-bit value spent some 3 ms of the tick that first drew in its format finding
// them again for each value.
class CHANNELCUT {
public:
    explicit CHANNELCUT(DWORD dwMask) : m_dwMask(dwMask), m_nLow(LowBit(dwMask)), m_nBits(BitCount(dwMask))
    {
        // Widths over 8 bits get no table and are widened per call in Of; a zero mask lists only
        // entry 0, which is 0.
        for (uint32_t v = 0; m_nBits <= 8 && v < (1u << m_nBits); v++) {
            m_Widened[v] = (uint8_t)Widen(v, m_nBits);
        }
    }
    uint32_t Of(uint32_t dwRaw) const
    {
        const uint32_t v = (dwRaw & m_dwMask) >> m_nLow;
        return m_nBits <= 8 ? m_Widened[v] : Widen(v, m_nBits);
    }

private:
    DWORD m_dwMask;
    int m_nLow, m_nBits;
    uint8_t m_Widened[256] = {};
};

uint32_t Place(uint32_t v8, DWORD dwMask)
{
    if (!dwMask) {
        return 0;
    }
    const int nBits = BitCount(dwMask);
    // Keeps the top bits of the 8-bit value: 0xFF into 0xF800 gives 0x1F << 11 = 0xF800.
    return ((v8 >> (8 - nBits)) << LowBit(dwMask)) & dwMask;
}

} // namespace

DDPIXELFORMAT MakePixelFormat(PIXELKIND eKind)
{
    DDPIXELFORMAT pf = {};
    pf.dwSize = sizeof(pf);
    // Unknown or out-of-range kinds yield only dwSize with no flags.
    if (eKind <= PK_UNKNOWN || eKind >= PK_COUNT) {
        return pf;
    }
    const KINDMASKS& m = kMasks[eKind];
    // The Z mask is written here directly; the table's green slot for PK_Z16 is not read.
    if (eKind == PK_Z16) {
        pf.dwFlags = DDPF_ZBUFFER;
        pf.dwZBufferBitDepth = 16;
        pf.dwZBitMask = 0xFFFF;
        return pf;
    }
    pf.dwFlags = DDPF_RGB | (m.dwA ? DDPF_ALPHAPIXELS : 0);
    pf.dwRGBBitCount = m.dwBits;
    pf.dwRBitMask = m.dwR;
    pf.dwGBitMask = m.dwG;
    pf.dwBBitMask = m.dwB;
    pf.dwRGBAlphaBitMask = m.dwA;
    return pf;
}

PIXELKIND ClassifyPixelFormat(const DDPIXELFORMAT& pf)
{
    if (pf.dwFlags & DDPF_ZBUFFER) {
        return (pf.dwZBufferBitDepth == 16) ? PK_Z16 : PK_UNKNOWN;
    }
    if (!(pf.dwFlags & DDPF_RGB) || (pf.dwFlags & (DDPF_FOURCC | DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4))) {
        return PK_UNKNOWN;
    }
    // An alpha mask counts only with DDPF_ALPHAPIXELS set, so 1555 masks without that flag
    // classify as PK_X1R5G5B5.
    const DWORD dwAlpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    // Stops before PK_Z16. Only the alpha mask tells A8R8G8B8 and X8R8G8B8 apart, and A1R5G5B5 and
    // X1R5G5B5.
    for (int k = PK_R5G6B5; k < PK_Z16; k++) {
        const KINDMASKS& m = kMasks[k];
        if (m.dwBits == pf.dwRGBBitCount && m.dwR == pf.dwRBitMask && m.dwG == pf.dwGBitMask &&
            m.dwB == pf.dwBBitMask && m.dwA == dwAlpha) {
            return (PIXELKIND)k;
        }
    }
    return PK_UNKNOWN;
}

// BytesPerPixel, inline in the header, must agree with the table.
static constexpr bool SizesAgree()
{
    for (int i = 0; i < PK_COUNT; i++) {
        if (BytesPerPixel((PIXELKIND)i) != (int)kMasks[i].dwBits / 8) {
            return false;
        }
    }
    return true;
}
static_assert(SizesAgree());

uint32_t DecodeArgb(PIXELKIND eKind, uint32_t dwRaw)
{
    if (eKind <= PK_UNKNOWN || eKind >= PK_Z16) {
        return 0;
    }
    const KINDMASKS& m = kMasks[eKind];
    // Kinds with no alpha mask decode as opaque, alpha 0xFF.
    const uint32_t a = m.dwA ? Channel(dwRaw, m.dwA) : 0xFF;
    return (a << 24) | (Channel(dwRaw, m.dwR) << 16) | (Channel(dwRaw, m.dwG) << 8) | Channel(dwRaw, m.dwB);
}

uint32_t EncodeArgb(PIXELKIND eKind, uint32_t dwArgb)
{
    if (eKind <= PK_UNKNOWN || eKind >= PK_Z16) {
        return 0;
    }
    const KINDMASKS& m = kMasks[eKind];
    return Place(dwArgb >> 24, m.dwA) | Place((dwArgb >> 16) & 0xFF, m.dwR) | Place((dwArgb >> 8) & 0xFF, m.dwG) |
           Place(dwArgb & 0xFF, m.dwB);
}

const uint32_t* ArgbTable16(PIXELKIND eKind)
{
    // One slot and once-flag per kind: the first caller builds the table while concurrent callers
    // wait, and the table lives until exit.
    static std::array<std::unique_ptr<uint32_t[]>, PK_COUNT> s_tables;
    static std::once_flag s_once[PK_COUNT];
    // Only the 16-bit colour kinds get a table; the others return null.
    if (eKind <= PK_UNKNOWN || eKind >= PK_Z16 || BytesPerPixel(eKind) != 2) {
        return nullptr;
    }
    std::call_once(s_once[eKind], [eKind] {
        const KINDMASKS& m = kMasks[eKind];
        const CHANNELCUT cuts[4] = {CHANNELCUT(m.dwA), CHANNELCUT(m.dwR), CHANNELCUT(m.dwG), CHANNELCUT(m.dwB)};
        // 65536 entries, one per raw 16-bit value, 256 KiB per kind.
        std::unique_ptr<uint32_t[]> p(new uint32_t[65536]);
        for (uint32_t v = 0; v < 65536; v++) {
            const uint32_t a = m.dwA ? cuts[0].Of(v) : 0xFF;
            p[v] = (a << 24) | (cuts[1].Of(v) << 16) | (cuts[2].Of(v) << 8) | cuts[3].Of(v);
        }
        s_tables[eKind] = std::move(p);
    });
    return s_tables[eKind].get();
}

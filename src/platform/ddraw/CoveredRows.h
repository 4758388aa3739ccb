// Which rows of a surface the opaque blits waiting in its queue cover from edge to edge: what is
// queued before them on such a row would only be drawn over.
#pragma once
#include <cstddef>
#include <vector>

struct COVERRECT {
    int nIndex;  // the blit's place in the queue
    int l, t, r, b;  // the part of the surface it writes wholly
};

class CCoveredRows {
public:
    // From rects in queue order, on a surface nWidth x nHeight.
    void Find(const std::vector<COVERRECT>& rects, int nWidth, int nHeight);
    // The greatest k such that the rects of index k and after cover the whole of row y; -1 when
    // they never do.
    int CoveredFrom(int y) const { return m_cover[(size_t)y]; }
    // Whether every row of [t, b) is covered by rects after index n.
    bool IsHidden(int n, int t, int b) const;
    // Whether any row is covered.
    bool CoversAny() const { return m_bAny; }

private:
    std::vector<int> m_cover;
    bool m_bAny = false;
    // Scratch kept between frames.
    std::vector<int> m_edges;
    std::vector<COVERRECT> m_band;
};

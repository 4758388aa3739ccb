#include "platform/ddraw/CoveredRows.h"

#include <algorithm>

namespace {

// Whether the rects cover [0, nWidth) between them.
bool CoverWidth(std::vector<COVERRECT>& rects, int nWidth)
{
    std::sort(rects.begin(), rects.end(), [](const COVERRECT& a, const COVERRECT& b) { return a.l < b.l; });
    int x = 0;
    for (const COVERRECT& rc : rects) {
        if (rc.l > x) {
            return false;
        }
        x = std::max(x, rc.r);
    }
    return x >= nWidth;
}

} // namespace

void CCoveredRows::Find(const std::vector<COVERRECT>& rects, int nWidth, int nHeight)
{
    m_cover.assign((size_t)nHeight, -1);
    m_bAny = false;
    // Between two neighbouring tops or bottoms the same rects cross every row.
    m_edges.clear();
    for (const COVERRECT& rc : rects) {
        m_edges.push_back(rc.t);
        m_edges.push_back(rc.b);
    }
    std::sort(m_edges.begin(), m_edges.end());
    m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
    for (size_t e = 0; e + 1 < m_edges.size(); e++) {
        const int y0 = m_edges[e], y1 = m_edges[e + 1];
        // The latest rects first: the band is covered from the index at which they first meet.
        m_band.clear();
        for (size_t i = rects.size(); i-- > 0;) {
            const COVERRECT& rc = rects[i];
            if (rc.t > y0 || rc.b < y1) {
                continue;
            }
            m_band.push_back(rc);
            if (CoverWidth(m_band, nWidth)) {
                std::fill(m_cover.begin() + y0, m_cover.begin() + y1, rc.nIndex);
                m_bAny = true;
                break;
            }
        }
    }
}

bool CCoveredRows::IsHidden(int n, int t, int b) const
{
    for (int y = t; y < b; y++) {
        if (m_cover[(size_t)y] <= n) {
            return false;
        }
    }
    return true;
}

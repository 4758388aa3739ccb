/*
 * Explicitly instantiates ShadeFixedRows for SHADE_ADD565, and only in builds where SSE2 is
 * enabled.
 */
#include "platform/d3d/FixedRows.h"

#if defined(__SSE2__)
template void ShadeFixedRows<SHADE_ADD565>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
#endif

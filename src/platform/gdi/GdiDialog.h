// Helpers of ours for the dialogs drawn through the GDI stand-in: the program's message box and the
// screen-mode question share them.
#pragma once
#include "platform/gdi/Gdi.h"

// The rectangle filled with a colour through a solid brush of its own (PATCOPY).
BOOL GdiFillSolid(HDC hdc, int x, int y, int w, int h, COLORREF color);
// Sizes a dialog's window so that its client area is clientW x clientH and puts it in the middle of
// the screen, as WM_INITDIALOG does for a dialog without a place of its own.
void GdiCentreDialog(HWND hDlg, int clientW, int clientH);

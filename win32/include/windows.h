// The subset of the Win32 API that radarchart uses, for platforms without Win32.
//
// Names, types, constants and semantics follow Win32 (ANSI variants, STRICT
// handles), so the same program code builds against the real <windows.h>.
// Memory device contexts and bitmaps live in process memory; windows, their
// messages and painting are carried over X11. Nothing here exposes X11.
//
// Failures are Win32's: no function throws an exception of its own (memory
// that cannot be had is the function's documented failure with
// ERROR_NOT_ENOUGH_MEMORY: src/api_edge.h).
// Threads: PostMessage, PostQuitMessage, GetLastError and SetLastError (one
// last error a thread) may be called from any thread; everything else from
// the program's one GUI thread, which alone speaks to the display (so Xlib
// needs no XInitThreads).
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// ---- Calling conventions (only meaningful on 32-bit Windows) ----------------
#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINUSERAPI
#define WINGDIAPI

// Keywords of 16-bit Windows that the real header still defines (far and near
// as nothing, pascal as __stdcall): code that names a variable "far" does not
// build against it, so it must not build here either.
#define far
#define near
#define pascal
#define FAR
#define NEAR

// ---- Basic types -------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits because long, which Windows uses here, has 64 on many other platforms; the
// structures below would change their layout with it.
typedef uint32_t DWORD;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
// Two bytes on Windows but often four elsewhere, so do not count on its size.
typedef wchar_t WCHAR;
typedef float FLOAT;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef uint32_t UINT32;
typedef int32_t INT32;

// The _PTR types are as wide as a pointer, so a pointer survives the trip through them.
// FormWindowProc keeps its TForm* in a LONG_PTR; a LONG would lose the upper half on a 64-bit
// platform.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;

// Pointer-sized, since messages carry handles and addresses: WM_ERASEBKGND brings an HDC in
// wParam, WM_NCCREATE a CREATESTRUCT* in lParam.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// ---- Handles -------------------------------------------------------------------
typedef void* HANDLE;
// A plain void*, so bitmaps and brushes pass to SelectObject and DeleteObject without a cast. In
// C++ the way back needs one.
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
// Gives each handle a struct type of its own, so that an HBRUSH passed for an HBITMAP does not
// compile. HWND, for instance, becomes a pointer to struct HWND__.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HRSRC);
// The same type as HICON, so the compiler cannot tell a cursor passed for an icon.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

// Carries a 16-bit number in a pointer's place: 10 becomes the address 10, which must not be read
// as a string. IS_INTRESOURCE tells the two apart, as 10 >> 16 is 0.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// Both halves come out unsigned: a coordinate of -5 packed into 16 bits reads as 65531 until it is
// cast to short.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The first argument is the low word: MAKELONG(800, 600) is 0x02580320. Masking both keeps a
// negative low word from spilling into the high one.
#define MAKELONG(a, b)                                                                         \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) \
                                                      << 16))
// The step through DWORD stops sign extension: a high word of 0x8000 gives 0x80000000 in a 64-bit
// LPARAM, not 0xFFFFFFFF80000000.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))

// ---- Geometry --------------------------------------------------------------------
typedef struct tagRECT {
    LONG left;
    LONG top;
    // right and bottom lie one past the last pixel, so the width is right - left: 10 and 110 make
    // 100 columns, 10 to 109.
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// ---- Colours -----------------------------------------------------------------------
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF, from which these take 0xFF, 0x80 and 0.
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// Indexes for GetSysColor, with gaps where Win32 has colours that are not defined here. ColorToRGB
// passes a system colour's low byte as such an index, so the numbers must stay.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20

// ---- Bitmaps ---------------------------------------------------------------------------
typedef struct tagBITMAPINFOHEADER {
    // The size of this header alone, 40 bytes, not of the whole BITMAPINFO.
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: positive is bottom-up, negative top-down. TBitmap::SetSize
    // passes -Height so that row 0 comes first in memory.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    // Blue comes first in memory, the reverse of a COLORREF, so red and blue must be swapped when
    // a COLORREF is written as a pixel.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry, though a colour table may run on past the end of the structure; the
    // caller then allocates the extra room.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next. DIB rows are padded to a multiple of 4: at 24 bits, 5 pixels
    // take 15 bytes and the row 16.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    // First on purpose of layout: a pointer to the DIBSECTION is also a pointer to its BITMAP.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations
#define SRCCOPY ((DWORD)0x00CC0020)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH

// Object types (GetCurrentObject, GetObjectType)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Cannot be mistaken for a colour made by RGB, whose top byte is 0.
#define CLR_INVALID 0xFFFFFFFF
// Minus one as a pointer, so a test for null alone lets it through.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// ---- Windows and messages ------------------------------------------------------------------
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSEXA {
    // Must hold the structure's own size. TForm::CreateHandle clears the structure first, so
    // fields it does not set are zero.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Null leaves erasing to the window procedure, which then has to answer WM_ERASEBKGND itself,
    // as TForm does.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

typedef struct tagCREATESTRUCTA {
    // The last argument of CreateWindowEx, handed through. It is how FormWindowProc learns which
    // TForm a new window belongs to.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height before width and y before x, the reverse of CreateWindowEx's arguments; go by name,
    // not by position.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased, because WM_ERASEBKGND was answered with
    // 0.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Makes GetMessage return 0 and so ends the message loop; it belongs to no window and reaches no
// window procedure.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
// The last message a window gets, after WM_DESTROY. FormWindowProc unlinks the form and its window
// here and not earlier.
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_USER 0x0400
// Start of the range for a program's own messages, up to 0xBFFF. The CM_RELEASE of Forms.cpp,
// 0xB000 + 33 = 0xB021, falls inside it.
#define WM_APP 0x8000

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define MK_LBUTTON 0x0001

#define VK_RETURN 0x0D
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_F1 0x70
#define VK_F4 0x73

// The key flags in the high word of a key message's lParam.
#define KF_ALTDOWN 0x2000
// Set when the key was already down, so auto-repeat can be told from a first press. Test it on
// HIWORD(lParam); in the whole lParam the bit is 0x40000000.
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// WM_SYSCOMMAND requests
#define SC_CLOSE 0xF060

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

// Window styles
#define WS_OVERLAPPED 0x00000000L
// The top bit: in the signed style field of CREATESTRUCT it makes the value negative, so test
// styles with & and not by comparing sizes.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// WS_BORDER and WS_DLGFRAME together. A window with just a border has one of the two bits, so a
// test for a caption must compare both.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Comes to 0x00CF0000, without WS_VISIBLE: a window made with it stays hidden until ShowWindow,
// which TForm::Show calls.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_APPWINDOW 0x00040000L

#define CW_USEDEFAULT ((int)0x80000000)

// GetClassLongPtr
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HICONSM (-34)

// WM_SETICON and WM_GETICON: which of the window's icons
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2

// Negative, so that they cannot collide with the offsets from 0 up that address a window's extra
// bytes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
// One pointer-sized slot for the program, zero in a new window. FormWindowProc relies on that zero
// to recognise messages that come before WM_NCCREATE.
#define GWLP_USERDATA (-21)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
// The SWP_NO flags switch parts of SetWindowPos off. Without this one, the null hWndInsertAfter
// that TForm::SetBounds passes would raise the window to the top.
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// PeekMessage
#define PM_NOREMOVE 0x0000
// Without it a peeked message stays in the queue and the next call finds it again.
#define PM_REMOVE 0x0001

// MessageBox
#define MB_OK 0x00000000L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
// The icon is a field, not single bits: 0x30 contains the 0x10 of MB_ICONHAND, so mask with 0xF0
// and compare.
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_APPLMODAL 0x00000000L
#define MB_TASKMODAL 0x00002000L
#define IDOK 1
#define IDCANCEL 2

// Resources
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
// The group lists an icon's sizes and names the RT_ICON entries that hold the images; programs
// load by the group's name.
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// Icons and cursors of the system (LoadIcon and LoadCursor with no module)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
// The same number as IDI_APPLICATION; whether LoadCursor or LoadIcon gets it decides the meaning.
#define IDC_ARROW MAKEINTRESOURCE(32512)

// LoadImage
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_DEFAULTSIZE 0x00000040
// A shared handle belongs to the system and must not be given to DestroyIcon or DestroyCursor.
#define LR_SHARED 0x00008000

// GetSystemMetrics
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// FormatMessage
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
// System texts may hold marks such as %1. SystemError passes no arguments to fill them, so it
// needs this flag.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// Errors (GetLastError). CreateWindowEx fails with ERROR_DEVICE_NOT_CONNECTED
// when there is no display; FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM) then
// gives the reason, e.g. 'cannot open display ":5"'.
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
// CreateHandle in Forms.cpp takes this one as success: the class is there already.
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_INVALID_CURSOR_HANDLE 1402L

#ifdef __cplusplus
extern "C" {
#endif

// ---- Kernel ------------------------------------------------------------------------------------
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// Wraps to 0 after 2^32 ms, about 49.7 days. Subtract unsigned: from 0xFFFFFF00 to 0x100 is 0x200,
// 512 ms.
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD dwMilliseconds);
// Returns the number of characters without the closing zero, and 0 on failure, which SystemError
// takes as no text.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                            LPSTR lpBuffer, DWORD nSize, va_list* Arguments);

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
// Takes the HRSRC from FindResource, not the HGLOBAL. The order is find, load, lock, as
// FormResource does it.
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

// ---- GDI: device contexts, objects, bitmaps -----------------------------------------------------
HDC WINAPI CreateCompatibleDC(HDC hdc);
// For contexts from CreateCompatibleDC; one from GetDC goes back through ReleaseDC.
BOOL WINAPI DeleteDC(HDC hdc);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A large bitmap's pixels may come from one deleted before (see
// win32/src/pixel_memory.h): they are zero when fresh, as on Win32, but not
// cleared again when reused; fill what you show.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits,
                                HANDLE hSection, DWORD offset);
// Returns the object that was selected before. Keep it, or fetch it first as TMemoryDC does, to
// put it back before deleting your own.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
HGDIOBJ WINAPI GetStockObject(int i);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
DWORD WINAPI GetObjectType(HGDIOBJ h);
// The caller owns the brush and frees it with DeleteObject. It wants a plain RGB value, hence
// ColorToRGB in TBrush::Handle.
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
BOOL WINAPI GdiFlush(void);
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);

// ---- User: rectangles, colours, painting ----------------------------------------
BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL WINAPI SetRectEmpty(LPRECT lprc);
BOOL WINAPI IsRectEmpty(const RECT* lprc);
// Rectangles that merely touch do not overlap: columns 0 to 10 and 10 to 20 give an empty result
// and FALSE.
BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
DWORD WINAPI GetSysColor(int nIndex);

HDC WINAPI GetDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// Also validates the update region. A WM_PAINT handler that neither calls this nor validates gets
// the message again and again.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A null rectangle means the whole client area; bErase asks for WM_ERASEBKGND before the paint,
// which TForm::SetColor needs to show its new colour.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL WINAPI UpdateWindow(HWND hWnd);

// ---- User: windows --------------------------------------------------------------
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx);
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
// Sends WM_NCCREATE and WM_CREATE before it returns, so the window procedure runs while the caller
// has no handle yet. FormWindowProc therefore stores handle_ itself.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam);
// Sends WM_DESTROY and WM_NCDESTROY before it returns; the destructor of TForm counts on being
// still intact at that time.
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
BOOL WINAPI IsWindowVisible(HWND hWnd);
// Returns whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags);
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
// nMaxCount includes the closing zero, so a buffer needs GetWindowTextLength plus one.
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int WINAPI GetWindowTextLengthA(HWND hWnd);
// Returns the old value, which may rightly be 0; to recognise a failure, call SetLastError(0)
// first and look at GetLastError after.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
HWND WINAPI SetFocus(HWND hWnd);
HWND WINAPI GetFocus(void);
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
BOOL WINAPI IsWindowEnabled(HWND hWnd);
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);

// ---- User: the message queue ----------------------------------------------------
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg);
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
// Returns before the message is handled. TForm::Release depends on this: the form is deleted from
// a later message, not under its running caller.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Waits for the window procedure and returns its result, unlike PostMessage.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int nExitCode);

// Runs a message loop of its own until it is answered, so window procedures can be entered again
// meanwhile.
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// ---- User: icons and cursors ----------------------------------------------------
// Icons come from the program's ICON resources (an icon group and its
// images); cursors from the system only (IDC_ARROW).
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
BOOL WINAPI DestroyIcon(HICON hIcon);
BOOL WINAPI DestroyCursor(HCURSOR hCursor);
ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex);
int WINAPI GetSystemMetrics(int nIndex);

// The program's entry point; the layer's main() calls it.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

#ifdef __cplusplus
}
#endif

// The ANSI names, as <windows.h> maps them when UNICODE is not defined.
#define GetModuleHandle GetModuleHandleA
#define FormatMessage FormatMessageA
#define FindResource FindResourceA
// A macro replaces the bare word everywhere after this header, so a method called GetObject is
// renamed too; files that share such a name must all see the header or none.
#define GetObject GetObjectA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define CreateWindowEx CreateWindowExA
#define DefWindowProc DefWindowProcA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLongPtr GetWindowLongPtrA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define PostMessage PostMessageA
#define SendMessage SendMessageA
#define MessageBox MessageBoxA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadImage LoadImageA
#define GetClassLongPtr GetClassLongPtrA

#include "x11_connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <sys/socket.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "driver_reports.h"
#include "user_options.h"

namespace win32::x11 {
namespace {

Connection* g_connection = nullptr;
std::string g_openFailure;
std::string g_displayName;
// The DISPLAY of the last open that failed.
std::optional<std::string> g_failedFor;
ErrorTrap* g_innermostTrap = nullptr;
// Errors a window destroyed by another client may explain, held until the
// events read with them are translated; the serial of the first such
// destruction (its DestroyNotify), 0 while none.
struct HeldError {
    unsigned long Serial;
    std::string Line;
};
std::vector<HeldError> g_heldErrors;
// From the serial of a DestroyNotify for one of our windows to the first
// request made once it was read: what failed in between may be its doing.
struct Span {
    unsigned long First, End;
};
std::vector<Span> g_destroyedByOthers;

bool ExplainedByDestruction(unsigned long serial) {
    for (const Span& span : g_destroyedByOthers)
        if (serial >= span.First && serial < span.End) return true;
    return false;
}

// Whether the server may still owe an answer (and so errors) for a request
// sent since `firstSerial`.
bool Unanswered(Display* display, unsigned long firstSerial) {
    const unsigned long last = NextRequest(display) - 1;
    return last >= firstSerial && LastKnownRequestProcessed(display) < last;
}

// Xlib ends the program if this returns; the window side ends it first, with
// one line that says what happened.
int EndOnLostConnection(Display*) {
    report::ConnectionLost("lost the connection to X display \"" + g_displayName + "\"");
}

// Bits per pixel of the server's images of `depth`.
int BitsPerPixel(Display* display, int depth) {
    int formats = 0;
    int bits = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == depth) bits = list[i].bits_per_pixel;
        XFree(list);
    }
    return bits;
}

}  // namespace

// A protocol error from a request of ours is a bug or a race with the server
// (a window destroyed by someone else); it is reported and the program goes on.
// An error that a window destroyed behind our back explains (the requests
// made until its DestroyNotify is read fail) is no news: such errors wait
// until the events read with them have been translated (ReportHeldErrors).
int ReportError(Display* display, XErrorEvent* error) {
    for (ErrorTrap* trap = g_innermostTrap; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display && error->serial >= trap->firstSerial_) {
            trap->failed_ = true;
            return 0;
        }
    }
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char line[512];
    std::snprintf(line, sizeof line, "%s: X error: %s (request %u.%u, resource 0x%lx)\n",
                  Connection::ProgramName().c_str(), text, error->request_code, error->minor_code,
                  error->resourceid);
    const bool windowGoneMayExplain = error->error_code == BadWindow ||
                                      error->error_code == BadDrawable ||
                                      error->error_code == BadGC;
    if (windowGoneMayExplain)
        g_heldErrors.push_back(HeldError{error->serial, line});
    else
        std::fputs(line, stderr);
    return 0;
}

void NoteDestroyedByOthers(Display* display, unsigned long serial) {
    g_destroyedByOthers.push_back(Span{serial, NextRequest(display)});
}

void ReportHeldErrors() {
    for (const HeldError& error : g_heldErrors)
        if (!ExplainedByDestruction(error.Serial)) std::fputs(error.Line.c_str(), stderr);
    g_heldErrors.clear();
}

Connection::Connection(Display* d, const XVisualInfo& chosen, const PixelFormat& format)
    : display(d),
      screen(DefaultScreen(d)),
      root(RootWindow(d, DefaultScreen(d))),
      visual(chosen.visual),
      depth(chosen.depth),
      colormap(format.colormap()),
      format_(format) {
    struct Name {
        Atom* target;
        const char* name;
    } names[] = {
        {&atoms.WmProtocols, "WM_PROTOCOLS"},
        {&atoms.WmDeleteWindow, "WM_DELETE_WINDOW"},
        {&atoms.WmState, "WM_STATE"},
        {&atoms.NetWmPing, "_NET_WM_PING"},
        {&atoms.NetWmName, "_NET_WM_NAME"},
        {&atoms.NetWmIconName, "_NET_WM_ICON_NAME"},
        {&atoms.NetWmIcon, "_NET_WM_ICON"},
        {&atoms.Utf8String, "UTF8_STRING"},
        {&atoms.NetWmPid, "_NET_WM_PID"},
        {&atoms.NetFrameExtents, "_NET_FRAME_EXTENTS"},
        {&atoms.NetRequestFrameExtents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&atoms.NetSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&atoms.NetSupported, "_NET_SUPPORTED"},
        {&atoms.NetWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&atoms.NetWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&atoms.NetWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&atoms.NetWmState, "_NET_WM_STATE"},
        {&atoms.NetWmStateModal, "_NET_WM_STATE_MODAL"},
        {&atoms.NetWmStateMaximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&atoms.NetWmStateMaximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&atoms.NetWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&atoms.NetWmStateShaded, "_NET_WM_STATE_SHADED"},
        {&atoms.NetWmStateHidden, "_NET_WM_STATE_HIDDEN"},
    };
    constexpr int count = sizeof names / sizeof names[0];
    char* atomNames[count];
    Atom values[count];
    for (int i = 0; i < count; ++i) atomNames[i] = const_cast<char*>(names[i].name);
    XInternAtoms(display, atomNames, count, False, values);
    for (int i = 0; i < count; ++i) *names[i].target = values[i];

    // The memory layout of a 32-bit DIB pixel: B, G, R, unused.
    pixelsMatchDib_ = visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
                      format.BitsPerPixel() == 32 && visual->red_mask == 0xFF0000 &&
                      visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;

    if (MitShmSwitchedOff()) shm_ = Shm::Unusable;
}

bool Connection::ShmUsable() {
    if (shm_ == Shm::NotAsked) {
        int major = 0, minor = 0;
        Bool pixmaps = False;
        // Asked by name first: XShmQueryVersion complains on stderr of a
        // missing extension, which is no news for the user.
        int opcode = 0, event = 0, error = 0;
        shm_ = XQueryExtension(display, "MIT-SHM", &opcode, &event, &error) &&
                       XShmQueryVersion(display, &major, &minor, &pixmaps)
                   ? Shm::Usable
                   : Shm::Unusable;
        // Descriptors pass only over a local socket: over TCP an attach by
        // descriptor cannot work, so it is not tried.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const bool local = getsockname(ConnectionNumber(display),
                                       reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                           address.ss_family == AF_UNIX;
        shmTakesFds_ = shm_ == Shm::Usable && local && (major > 1 || minor >= 2);
    }
    return shm_ == Shm::Usable;
}

bool Connection::ShmTakesFds() {
    return ShmUsable() && shmTakesFds_;
}

void Connection::StopUsingShm() {
    shm_ = Shm::Unusable;
}

Connection* Connection::Get() {
    if (g_connection != nullptr) return g_connection;
    const char* name = std::getenv("DISPLAY");
    const std::string wanted = name != nullptr ? name : "";
    if (g_failedFor == wanted) return nullptr;
    g_failedFor = wanted;  // until the open below succeeds
    g_displayName = wanted;
    if (g_displayName.empty()) {
        g_openFailure = "cannot open display: DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        g_openFailure = "cannot open display \"" + g_displayName + "\"";
        return nullptr;
    }
    XSetErrorHandler(ReportError);
    XSetIOErrorHandler(EndOnLostConnection);

    const int screen = DefaultScreen(display);
    XVisualInfo pattern{};
    pattern.screen = screen;
    int count = 0;
    XVisualInfo* list = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
    const std::vector<XVisualInfo> offered(list, list + (list != nullptr ? count : 0));
    if (list != nullptr) XFree(list);
    Visual* const defaultVisual = DefaultVisual(display, screen);
    const XVisualInfo* chosen = ChooseVisual(offered, XVisualIDFromVisual(defaultVisual));
    PixelFormat format;
    if (chosen == nullptr ||
        !format.SetUp(display, RootWindow(display, screen), *chosen,
                      chosen->visual == defaultVisual ? DefaultColormap(display, screen) : None,
                      BitsPerPixel(display, chosen->depth))) {
        std::string described = "depth " + std::to_string(DefaultDepth(display, screen));
        for (const XVisualInfo& v : offered)
            if (v.visual == defaultVisual) described = DescribeVisual(v);
        g_openFailure =
            "X display \"" + g_displayName +
            "\" has no visual to show colour pictures on (its default is " + described +
            ", and no TrueColor, PseudoColor or GrayScale visual with enough colours is offered)";
        XCloseDisplay(display);
        return nullptr;
    }
    g_connection = new Connection(display, *chosen, format);  // lives as long as the process
    g_failedFor.reset();
    return g_connection;
}

Connection* Connection::IfOpen() {
    return g_connection;
}

const std::string& Connection::OpenFailure() {
    return g_openFailure;
}

std::string Connection::ProgramName() {
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "program";
}

std::vector<unsigned long> Connection::ReadProperty32(::Window window, Atom property, Atom type,
                                                      long longest) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    ErrorTrap trap(display);
    if (XGetWindowProperty(display, window, property, 0, longest, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        // Xlib hands items of format 32 over as longs.
        const auto* read = reinterpret_cast<const unsigned long*>(data);
        items.assign(read, read + count);
    }
    if (data != nullptr) XFree(data);
    if (trap.Failed()) items.clear();
    return items;
}

void Connection::AnswerPing(const XClientMessageEvent& ping) {
    XEvent reply;
    reply.xclient = ping;
    reply.xclient.window = root;
    XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
}

bool Connection::WindowManagerRunning() {
    // The check window names itself while the manager lives.
    const std::vector<unsigned long> check =
        ReadProperty32(root, atoms.NetSupportingWmCheck, XA_WINDOW, 1);
    if (check.size() != 1) return false;
    const std::vector<unsigned long> self =
        ReadProperty32(check[0], atoms.NetSupportingWmCheck, XA_WINDOW, 1);
    return self.size() == 1 && self[0] == check[0];
}

std::string Connection::ManagerName() {
    // The check window may be stale: ReadProperty32 traps what that brings.
    const std::vector<unsigned long> check =
        ReadProperty32(root, atoms.NetSupportingWmCheck, XA_WINDOW, 1);
    if (check.size() != 1) return "";
    ErrorTrap trap(display);
    std::string name;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, static_cast<::Window>(check[0]), atoms.NetWmName, 0, 256, False,
                           atoms.Utf8String, &type, &format, &count, &after, &data) == Success &&
        type == atoms.Utf8String && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return trap.Failed() ? "" : name;
}

bool Connection::ManagerSupports(Atom atom) {
    const std::vector<unsigned long> supported =
        ReadProperty32(root, atoms.NetSupported, XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

::Window Connection::CreateTopLevel(int x, int y, unsigned width, unsigned height,
                                    unsigned long mask, XSetWindowAttributes& attributes) {
    attributes.colormap = colormap;
    attributes.border_pixel = PixelFor(RGB(0, 0, 0));
    return XCreateWindow(display, root, x, y, width, height, 0, depth, InputOutput, visual,
                         mask | CWColormap | CWBorderPixel, &attributes);
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), outer_(g_innermostTrap), firstSerial_(NextRequest(display)) {
    g_innermostTrap = this;
}

ErrorTrap::~ErrorTrap() {
    if (Unanswered(display_, firstSerial_)) XSync(display_, False);
    g_innermostTrap = outer_;
}

bool ErrorTrap::Failed() {
    if (Unanswered(display_, firstSerial_)) XSync(display_, False);
    return failed_;
}

}  // namespace win32::x11

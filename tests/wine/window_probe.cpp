// A small Windows console tool that the end-to-end test runs beside the
// program under Wine, to ask Windows what X cannot tell:
//
//   window_probe client TITLE [SECONDS]
//       waits for a visible top-level window titled TITLE and prints
//       "window X Y W H" (outer rectangle) and "client X Y W H" (client area),
//       in screen coordinates, which under Wine are the X root's.
//   window_probe dialog [SECONDS [keep]]
//       waits for a message box, prints "caption ...", its outer rectangle as
//       "box X Y W H", one "text ..." line per static text in it, and one
//       "shown ..." line per visible top-level window with a title at that
//       moment; then presses its OK button, unless told to keep it open.
//   window_probe resize TITLE WIDTH HEIGHT
//       sets the outer size of the window titled TITLE, as a user dragging its
//       border would, and prints its rectangles as "client" does.
//   window_probe close TITLE
//       asks the window titled TITLE to close (WM_CLOSE), as its close button does.
//   window_probe syscommand TITLE close|minimize|restore
//       sends the window's system command, as its caption buttons, its system
//       menu and Alt+F4 do; a disabled window ignores it.
//   window_probe set-resource EXE NAME FILE
//       replaces the RCDATA resource NAME of EXE with the bytes of FILE.
//
// Exit code 0 on success, 1 when the window never came or a step failed,
// 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Polls for a window, as it may not exist yet when the tool starts.
template <typename Find>
HWND WaitFor(Find find, double seconds) {
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
    for (;;) {
        if (HWND found = find()) return found;
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return NULL;
        Sleep(100);
    }
}

double Seconds(int argc, char** argv, int index) {
    return argc > index ? std::atof(argv[index]) : 30.0;
}

HWND WaitForVisible(const char* title, double seconds) {
    HWND window = WaitFor(
        [&] {
            HWND w = FindWindowA(NULL, title);
            return (w && IsWindowVisible(w)) ? w : NULL;
        },
        seconds);
    if (!window) std::fprintf(stderr, "no visible window titled \"%s\"\n", title);
    return window;
}

void PrintRectangles(HWND window) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    std::printf("window %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
}

int PrintClient(const char* title, double seconds) {
    HWND window = WaitForVisible(title, seconds);
    if (!window) return 1;
    PrintRectangles(window);
    return 0;
}

int Resize(const char* title, int width, int height) {
    HWND window = WaitForVisible(title, 10);
    if (!window) return 1;
    // Sent, not posted: it returns once the window has its new size (and has
    // been told), while the program's own paint comes later, as it would.
    if (!SetWindowPos(window, NULL, 0, 0, width, height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        std::fprintf(stderr, "cannot resize \"%s\" (error %lu)\n", title, GetLastError());
        return 1;
    }
    PrintRectangles(window);
    return 0;
}

int Close(const char* title) {
    HWND window = WaitForVisible(title, 10);
    if (!window) return 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}

int SysCommand(const char* title, const std::string& command) {
    WPARAM code = 0;
    if (command == "close") code = SC_CLOSE;
    if (command == "minimize") code = SC_MINIMIZE;
    if (command == "restore") code = SC_RESTORE;
    if (code == 0) return 2;
    // Found whether visible or not: a minimised window is to be restored.
    HWND window = WaitFor([&] { return FindWindowA(NULL, title); }, 10);
    if (!window) {
        std::fprintf(stderr, "no window titled \"%s\"\n", title);
        return 1;
    }
    PostMessageA(window, WM_SYSCOMMAND, code, 0);
    return 0;
}

std::string TextOf(HWND window) {
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

BOOL CALLBACK PrintStaticText(HWND child, LPARAM) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0) {
        const std::string text = TextOf(child);
        if (!text.empty()) std::printf("text %s\n", text.c_str());
    }
    return TRUE;
}

BOOL CALLBACK PrintShownWindow(HWND window, LPARAM) {
    if (IsWindowVisible(window)) {
        const std::string title = TextOf(window);
        if (!title.empty()) std::printf("shown %s\n", title.c_str());
    }
    return TRUE;
}

int AnswerDialog(double seconds, bool press) {
    HWND dialog = WaitFor(
        [] {
            // "#32770" is the window class of every dialog, message boxes included.
            HWND w = FindWindowA("#32770", NULL);
            return (w && IsWindowVisible(w)) ? w : NULL;
        },
        seconds);
    if (!dialog) {
        std::fprintf(stderr, "no message box appeared\n");
        return 1;
    }
    std::printf("caption %s\n", TextOf(dialog).c_str());
    RECT box;
    GetWindowRect(dialog, &box);
    std::printf("box %ld %ld %ld %ld\n", box.left, box.top, box.right - box.left,
                box.bottom - box.top);
    EnumChildWindows(dialog, PrintStaticText, 0);
    EnumWindows(PrintShownWindow, 0);
    std::fflush(stdout);
    if (press) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

struct LanguageList {
    std::vector<WORD> Languages;
};

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<LanguageList*>(list)->Languages.push_back(language);
    return TRUE;
}

int SetResource(const char* exe, const char* name, const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Replace the resource in whatever language it was compiled with, so that
    // FindResource cannot pick the old one over ours.
    LanguageList list;
    if (HMODULE image = LoadLibraryExA(exe, NULL, LOAD_LIBRARY_AS_DATAFILE)) {
        EnumResourceLanguagesA(image, RT_RCDATA, name, CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&list));
        FreeLibrary(image);
    }
    if (list.Languages.empty()) list.Languages.push_back(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));

    HANDLE update = BeginUpdateResourceA(exe, FALSE);
    if (!update) {
        std::fprintf(stderr, "cannot open %s for update (error %lu)\n", exe, GetLastError());
        return 1;
    }
    for (WORD language : list.Languages) {
        if (!UpdateResourceA(update, RT_RCDATA, name, language, bytes.data(),
                             static_cast<DWORD>(bytes.size()))) {
            std::fprintf(stderr, "cannot replace %s (error %lu)\n", name, GetLastError());
            EndUpdateResourceA(update, TRUE);
            return 1;
        }
    }
    if (!EndUpdateResourceA(update, FALSE)) {
        std::fprintf(stderr, "cannot write %s (error %lu)\n", exe, GetLastError());
        return 1;
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: window_probe client TITLE [SECONDS]\n"
                 "       window_probe dialog [SECONDS [keep]]\n"
                 "       window_probe resize TITLE WIDTH HEIGHT\n"
                 "       window_probe close TITLE\n"
                 "       window_probe syscommand TITLE close|minimize|restore\n"
                 "       window_probe set-resource EXE NAME FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "client" && argc >= 3) return PrintClient(argv[2], Seconds(argc, argv, 3));
    if (command == "dialog")
        return AnswerDialog(Seconds(argc, argv, 2),
                            !(argc > 3 && std::strcmp(argv[3], "keep") == 0));
    if (command == "resize" && argc == 5)
        return Resize(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "close" && argc == 3) return Close(argv[2]);
    if (command == "syscommand" && argc == 4) return SysCommand(argv[2], argv[3]);
    if (command == "set-resource" && argc == 5) return SetResource(argv[2], argv[3], argv[4]);
    return Usage();
}

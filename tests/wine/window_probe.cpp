// A small Windows console tool that the end-to-end test runs beside the
// program under Wine, to ask Windows what X cannot tell:
//
//   window_probe client TITLE [SECONDS]
//       waits for a visible top-level window titled TITLE and prints
//       "window X Y W H" (outer rectangle) and "client X Y W H" (client area),
//       in screen coordinates, which under Wine are the X root's, and
//       "process PATH", the program file of the process that owns it.
//   window_probe dialog [SECONDS [keep]]
//       waits for a message box, prints "caption ...", its outer rectangle as
//       "box X Y W H", one "text ..." line per static text in it, one
//       "shown ..." line per visible top-level window with a title at that
//       moment, and one "module PATH" line per common-controls library
//       (comctl32.dll) loaded in the process that shows it; then presses its
//       OK button, unless told to keep it open.
//   window_probe get-resource EXE NAME FILE
//       writes the bytes of the RCDATA resource NAME of EXE to FILE, as
//       FindResource and LoadResource give them.
//   window_probe arrow-window X Y W H SECONDS
//       shows a window titled "arrow reference" at (X, Y), W x H, whose class
//       cursor is the system's arrow, for SECONDS or until it is closed: what
//       the arrow looks like on this display, for comparison.
//   window_probe manifest EXE
//       reads the application manifest of EXE as Windows does when it starts
//       the program (an activation context from its resource 1) and prints
//       "run-level LEVEL ui-access 0|1", one "supported-os {GUID}" line per
//       system it declares, one "assembly IDENTITY" line per assembly the
//       context holds (the program's own and those it depends on), and
//       "setting NAME VALUE" for its dpiAware and dpiAwareness settings.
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
// After <windows.h>, which it needs.
#include <psapi.h>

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

// UTF-8, so that paths with any letters reach the shell script intact.
std::string Narrow(const wchar_t* text) {
    char buffer[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    return buffer;
}

int PrintClient(const char* title, double seconds) {
    HWND window = WaitForVisible(title, seconds);
    if (!window) return 1;
    PrintRectangles(window);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[MAX_PATH] = L"";
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size))
            std::printf("process %s\n", Narrow(path).c_str());
        CloseHandle(process);
    }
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

// The common-controls libraries in the process of WINDOW: version 6, which
// draws buttons in the system's visual style, lives in the side-by-side store
// (WinSxS) and is loaded only for a program whose manifest asks for it.
void PrintCommonControls(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == NULL) return;
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
            char path[MAX_PATH] = "";
            if (GetModuleFileNameExA(process, modules[i], path, sizeof path) == 0) continue;
            const char* name = std::strrchr(path, '\\');
            if (lstrcmpiA(name != nullptr ? name + 1 : path, "comctl32.dll") == 0)
                std::printf("module %s\n", path);
        }
    }
    CloseHandle(process);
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
    PrintCommonControls(dialog);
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

int GetResource(const char* exe, const char* name, const char* file) {
    HMODULE image = LoadLibraryExA(exe, NULL, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC info = image != NULL ? FindResourceA(image, name, RT_RCDATA) : NULL;
    HGLOBAL data = info != NULL ? LoadResource(image, info) : NULL;
    const void* bytes = data != NULL ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        std::fprintf(stderr, "no RCDATA %s in %s (error %lu)\n", name, exe, GetLastError());
        return 1;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(static_cast<const char*>(bytes), SizeofResource(image, info));
    FreeLibrary(image);
    return out ? 0 : 1;
}

LRESULT CALLBACK ArrowWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, msg, wParam, lParam);
}

int ArrowWindow(int x, int y, int width, int height, double seconds) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ArrowWindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "ArrowReference";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowA("ArrowReference", "arrow reference", WS_POPUP | WS_VISIBLE, x, y,
                                width, height, NULL, NULL, windowClass.hInstance, NULL);
    if (!window) return 1;
    SetTimer(window, 1, static_cast<UINT>(seconds * 1000), NULL);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == window) {
            DestroyWindow(window);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

void PrintSetting(HANDLE context, const wchar_t* space, const wchar_t* name) {
    wchar_t value[256] = L"";
    SIZE_T written = 0;
    if (QueryActCtxSettingsW(0, context, space, name, value, 256, &written))
        std::printf("setting %s %s\n", Narrow(name).c_str(), Narrow(value).c_str());
}

int PrintManifest(const char* exe) {
    ACTCTXA request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = exe;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE context = CreateActCtxA(&request);
    if (context == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no manifest Windows can read in %s (error %lu)\n", exe,
                     GetLastError());
        return 1;
    }

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    if (QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                     sizeof level, nullptr)) {
        static const char* const names[] = {"unspecified", "asInvoker", "highestAvailable",
                                            "requireAdministrator"};
        std::printf("run-level %s ui-access %lu\n",
                    level.RunLevel < 4 ? names[level.RunLevel] : "unknown", level.UiAccess);
    }

    // The element layout grew a MaxVersionTested field after Windows 10's
    // first SDKs; the size the system reports tells which it writes.
    alignas(8) unsigned char buffer[4096];
    SIZE_T size = 0;
    if (QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer,
                     sizeof buffer, &size)) {
        const DWORD count = *reinterpret_cast<const DWORD*>(buffer);
        struct Element {
            GUID Id;
            ACTCTX_COMPATIBILITY_ELEMENT_TYPE Type;
        };
        size_t offset = 4, stride = sizeof(Element);
        if (count > 0 && size >= 8 + count * 32) offset = 8, stride = 32;
        for (DWORD i = 0; i < count && offset + (i + 1) * stride <= size; ++i) {
            Element element;
            std::memcpy(&element, buffer + offset + i * stride, sizeof element);
            if (element.Type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
            const GUID& g = element.Id;
            std::printf("supported-os {%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}\n",
                        g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                        g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        }
    }

    // Both answers carry their strings after the structure, in the buffer.
    if (QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, buffer,
                     sizeof buffer, &size)) {
        const DWORD assemblies =
            reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(buffer)
                ->ulAssemblyCount;
        for (DWORD index = 1; index <= assemblies; ++index) {
            if (!QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext,
                              buffer, sizeof buffer, &size))
                continue;
            const auto* assembly =
                reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer);
            if (assembly->lpAssemblyEncodedAssemblyIdentity != nullptr)
                std::printf("assembly %s\n",
                            Narrow(assembly->lpAssemblyEncodedAssemblyIdentity).c_str());
        }
    }

    PrintSetting(context, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
    PrintSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                 L"dpiAwareness");
    ReleaseActCtx(context);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: window_probe client TITLE [SECONDS]\n"
                 "       window_probe dialog [SECONDS [keep]]\n"
                 "       window_probe resize TITLE WIDTH HEIGHT\n"
                 "       window_probe close TITLE\n"
                 "       window_probe syscommand TITLE close|minimize|restore\n"
                 "       window_probe set-resource EXE NAME FILE\n"
                 "       window_probe get-resource EXE NAME FILE\n"
                 "       window_probe arrow-window X Y W H SECONDS\n"
                 "       window_probe manifest EXE\n");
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
    if (command == "get-resource" && argc == 5) return GetResource(argv[2], argv[3], argv[4]);
    if (command == "arrow-window" && argc == 7)
        return ArrowWindow(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                           std::atoi(argv[5]), std::atof(argv[6]));
    if (command == "manifest" && argc == 3) return PrintManifest(argv[2]);
    return Usage();
}

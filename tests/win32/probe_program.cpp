// A tiny Win32 program on the layer, started by the tests as a child process.
//   probe_program echo <args...>  prints what WinMain received, exits 0
//   probe_program window          shows a window, prints "ready", runs the
//                                 message loop until WM_QUIT
//   probe_program dib W H         makes a W x H DIB section, prints "made"
//                                 or "failed <error>"
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}

int RunWindow(HINSTANCE instance) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "Probe";
    RegisterClassEx(&wc);
    HWND window = CreateWindowEx(0, "Probe", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                 nullptr, instance, nullptr);
    if (window == nullptr) {
        char text[256] = "";
        FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                      GetLastError(), 0, text, sizeof text, nullptr);
        std::fprintf(stderr, "probe: %s", text);
        return 2;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    if (std::strncmp(lpCmdLine, "echo", 4) == 0) {
        std::printf("instance=%d previous=%d show=%d line=[%s]\n",
                    hInstance == GetModuleHandle(nullptr), hPrevInstance == nullptr, nShowCmd,
                    lpCmdLine);
        return 0;
    }
    if (std::strcmp(lpCmdLine, "window") == 0) return RunWindow(hInstance);
    int width = 0, height = 0;
    if (std::sscanf(lpCmdLine, "dib %d %d", &width, &height) == 2) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib != nullptr)
            std::printf("made\n");
        else
            std::printf("failed %lu\n", static_cast<unsigned long>(GetLastError()));
        std::fflush(stdout);
        if (dib != nullptr) DeleteObject(dib);
        return 0;
    }
    return 64;
}

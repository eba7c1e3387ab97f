// The process entry of a Win32 program on our layer: main() hands over to the
// program's WinMain as the Windows start-up code does.
#include <windows.h>

#include <string>

#include "window_objects.h"

namespace {

// The command line without the program name, as lpCmdLine carries it; an
// argument with blanks is quoted so the program can split it again.
std::string CommandLineTail(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) line += ' ';
        const std::string argument = argv[i];
        const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        if (quote) line += '"';
        line += argument;
        if (quote) line += '"';
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine = CommandLineTail(argc, argv);
    // A program whose window another program destroyed did not end as its
    // user wished, whatever WinMain returns.
    return win32::ProcessExitCode(
        WinMain(GetModuleHandleA(nullptr), nullptr, &commandLine[0], SW_SHOWDEFAULT));
}

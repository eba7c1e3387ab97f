// The program's entry: creates the main form and runs the application.
#include <windows.h>

#include <exception>

#include "Unit1.h"

namespace {

// A program that could not start or run to its end says why and does not
// report success.
int Fail(const Exception& Error) {
    Application->ShowException(&Error);
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*Instance*/, HINSTANCE /*PrevInstance*/, LPSTR /*CmdLine*/,
                   int /*CmdShow*/) {
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& error) {
        return Fail(error);
    } catch (const std::exception& error) {
        return Fail(Exception(error.what()));
    } catch (...) {
        return Fail(Exception(""));
    }
    return 0;
}

// Choosing the display driver at run time, and the null driver that stands
// in while there is none.
#include <atomic>
#include <cstdlib>
#include <memory>

#include "driver.h"
#include "user_options.h"
#include "wake_signal.h"
#include "window_objects.h"

namespace win32 {
namespace {

class NullCanvas : public WindowCanvas {
public:
    void Fill(const RECT&, COLORREF) override {}
    bool Put(const Bitmap&, int, int, int, int, int, int) override { return true; }
};

// No display: no window can be made (CreateWindowEx asks HasDisplay first),
// so the requests about windows have nothing to act on. Waiting still ends
// on a wake, for a thread's message loop that has no window.
class NullDriver : public Driver {
public:
    const char* Name() const override { return "none"; }
    std::string Failure() const override { return failure_; }
    LONG LargestSize() const override { return 0x7FFFFFFF; }
    CreatedWindow Create(const Wnd&, const RECT&, bool) override { return {}; }
    bool Exists(const Wnd&) const override { return false; }
    void Destroy(Wnd&) override {}
    void SetText(Wnd&) override {}
    void SetIcon(const Wnd&) override {}
    void Show(Wnd&, bool) override {}
    void Hide(Wnd&, bool) override {}
    void Place(Wnd&, std::optional<POINT>, std::optional<WindowSize>) override {}
    void Focus(Wnd&) override {}
    std::unique_ptr<WindowCanvas> Canvas(Wnd&, const ClientRegion&) override {
        return std::make_unique<NullCanvas>();
    }
    std::unique_ptr<MessageDialog> OpenMessageDialog(HWND, const std::string&,
                                                     const std::string&) override {
        struct Closed : MessageDialog {
            bool Done() const override { return true; }
        };
        return std::make_unique<Closed>();
    }
    PixelBlockLender* PixelLender() override { return nullptr; }
    void Flush() override {}
    void ProcessEvents() override {}
    void Wait(int timeoutMs) override { wake_.WaitWith(-1, timeoutMs); }
    void Wake() override { wake_.Wake(); }

    void SetFailure(std::string failure) { failure_ = std::move(failure); }

private:
    std::string failure_;
    WakeSignal wake_;
};

// Never destroyed: a thread may still wake it while the process ends.
NullDriver& TheNullDriver() {
    static auto* driver = new NullDriver;
    return *driver;
}

std::atomic<Driver*> g_current{nullptr};

std::string Names(const std::vector<DriverEntry>& builtIn) {
    std::string names;
    for (const DriverEntry& entry : builtIn)
        names += (names.empty() ? "" : ", ") + std::string(entry.Name);
    return names.empty() ? "none" : names;
}

// Everything the choice of a driver, and the drivers' own opening, read
// from the environment.
std::string ChoiceEnvironment() {
    std::string read;
    for (const char* name :
         {"RADARCHART_DRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        read += value != nullptr ? std::string("=") + value : std::string("unset");
        read += '\n';
    }
    return read;
}

}  // namespace

const DriverEntry* ChooseDriver(const std::vector<DriverEntry>& builtIn,
                                const std::optional<std::string>& option, std::string& refusal) {
    if (option) {
        for (const DriverEntry& entry : builtIn)
            if (*option == entry.Name) return &entry;
        refusal = "RADARCHART_DRIVER=" + *option +
                  " names no display driver of this program (it has " + Names(builtIn) + ")";
        return nullptr;
    }
    for (const DriverEntry& entry : builtIn)
        if (entry.Present()) return &entry;
    std::string missing;
    for (const DriverEntry& entry : builtIn)
        missing += (missing.empty() ? "" : " and ") + std::string(entry.Missing);
    refusal =
        "cannot open display: " + (missing.empty() ? "no display driver is built in" : missing);
    return nullptr;
}

Driver& CurrentDriver() {
    Driver* driver = g_current.load();
    return driver != nullptr ? *driver : TheNullDriver();
}

Driver& OpenDriver() {
    // The environment of the last choice that failed.
    static std::optional<std::string> failedFor;
    if (g_current.load() != nullptr) return CurrentDriver();
    const std::string environment = ChoiceEnvironment();
    if (failedFor == environment) return CurrentDriver();
    std::string failure;
    if (const DriverEntry* entry = ChooseDriver(BuiltInDrivers(), DriverOption(), failure)) {
        if (Driver* driver = entry->Open(failure)) {
            g_current.store(driver);
            failedFor.reset();
            return CurrentDriver();
        }
    }
    TheNullDriver().SetFailure(failure);
    failedFor = environment;
    return CurrentDriver();
}

bool HasDisplay(const Driver& driver) {
    return &driver != &TheNullDriver();
}

}  // namespace win32

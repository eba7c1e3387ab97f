// Library state: start-up and shut-down with tokens, the call lock and the
// registry of live native objects.
#include <set>
#include <unordered_map>

#include "objects.h"

namespace Gdiplus {
namespace library {
namespace {

struct State {
    std::mutex Mutex;
    std::set<ULONG_PTR> Tokens;  // one per GdiplusStartup not yet shut down
    ULONG_PTR NextToken = 0x6D7B0001;
    std::unordered_map<const void*, ObjectKind> Live;
};

State& Global() {
    // Never destroyed: a wrapper object with static storage may still call in
    // while the process exits.
    static State* state = new State;
    return *state;
}

Status WINAPI NotificationHook(ULONG_PTR* token) {
    if (token == nullptr) return InvalidParameter;
    *token = 1;  // there is no background thread to hand work to
    return Ok;
}

VOID WINAPI NotificationUnhook(ULONG_PTR) {}

// Frees every object still alive, as the library's own memory goes with its
// last shut-down; their handles are unknown from then on.
void DestroyAll(State& state) {
    for (const auto& [object, kind] : state.Live) {
        switch (kind) {
            case ObjectKind::Graphics:
                delete static_cast<const GpGraphics*>(object);
                break;
            case ObjectKind::Pen:
                delete static_cast<const GpPen*>(object);
                break;
            case ObjectKind::SolidFill:
                delete static_cast<const GpSolidFill*>(object);
                break;
        }
    }
    state.Live.clear();
}

}  // namespace

std::unique_lock<std::mutex> Lock() {
    return std::unique_lock<std::mutex>(Global().Mutex);
}

bool Started() {
    return !Global().Tokens.empty();
}

Status Startup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    // A caller that suppresses the background thread must take the hooks.
    if (input->SuppressBackgroundThread && output == nullptr) return InvalidParameter;
    if (output != nullptr) {
        output->NotificationHook = input->SuppressBackgroundThread ? NotificationHook : nullptr;
        output->NotificationUnhook = input->SuppressBackgroundThread ? NotificationUnhook : nullptr;
    }
    State& state = Global();
    const ULONG_PTR issued = state.NextToken++;
    state.Tokens.insert(issued);
    *token = issued;
    return Ok;
}

void Shutdown(ULONG_PTR token) {
    State& state = Global();
    if (state.Tokens.erase(token) == 0) return;  // not a token we issued, or already used
    if (state.Tokens.empty()) DestroyAll(state);
}

void Register(const void* object, ObjectKind kind) {
    Global().Live.emplace(object, kind);
}

void Unregister(const void* object) {
    Global().Live.erase(object);
}

bool IsLive(const void* handle, ObjectKind kind) {
    if (handle == nullptr) return false;
    const auto& live = Global().Live;
    const auto found = live.find(handle);
    return found != live.end() && found->second == kind;
}

FastScratch& Scratch() {
    static FastScratch* scratch = new FastScratch;
    return *scratch;
}

}  // namespace library
}  // namespace Gdiplus

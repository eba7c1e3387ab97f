// Resources linked into the program: FindResource, LoadResource, LockResource,
// SizeofResource. radarchart_add_resources() (win32/cmake/Resources.cmake)
// generates a source that hands each resource of the program's .rc file to
// Win32RegisterResource before main() runs; the program is the only module.
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api_edge.h"

namespace {

// A resource type or name: an integer id, or a string kept in upper case
// because Win32 compares resource names without regard to case.
struct ResourceKey {
    unsigned Id = 0;
    std::string Name;

    bool operator==(const ResourceKey& other) const { return Id == other.Id && Name == other.Name; }
};

struct Resource {
    ResourceKey Type;
    ResourceKey Name;
    const void* Data;
    DWORD Size;
};

std::vector<std::unique_ptr<Resource>>& Registry() {
    static std::vector<std::unique_ptr<Resource>> registry;
    return registry;
}

std::string UpperCase(const char* text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Reads lpName/lpType as Win32 does: MAKEINTRESOURCE(id), "#id", or a name.
bool KeyFromArgument(LPCSTR argument, ResourceKey& key) {
    if (IS_INTRESOURCE(argument)) {
        key.Id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(argument));
        return key.Id != 0;
    }
    if (argument[0] == '#') {
        char* end = nullptr;
        const unsigned long id = std::strtoul(argument + 1, &end, 10);
        if (end == argument + 1 || *end != '\0' || id == 0 || id > 0xFFFF) return false;
        key.Id = static_cast<unsigned>(id);
        return true;
    }
    key.Name = UpperCase(argument);
    return !key.Name.empty();
}

Resource* LookupResource(const void* handle) {
    for (const auto& resource : Registry())
        if (resource.get() == handle) return resource.get();
    return nullptr;
}

bool IsProgramModule(HMODULE module) {
    return module == nullptr || module == GetModuleHandleA(nullptr);
}

}  // namespace

namespace {

// FindResource; the names it is given are copied in upper case.
HRSRC Find(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    if (!IsProgramModule(hModule)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    ResourceKey name, type;
    if (!KeyFromArgument(lpType, type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const bool nameReadable = KeyFromArgument(lpName, name);
    bool typeSeen = false;
    for (const auto& resource : Registry()) {
        if (!(resource->Type == type)) continue;
        typeSeen = true;
        if (nameReadable && resource->Name == name) return reinterpret_cast<HRSRC>(resource.get());
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

}  // namespace

extern "C" {

// Called by the generated resource sources at static-initialisation time;
// type and name are either a string (id ignored) or an id (string null).
void Win32RegisterResource(const char* type, unsigned type_id, const char* name, unsigned name_id,
                           const void* data, unsigned long size) {
    auto resource = std::make_unique<Resource>();
    resource->Type = type != nullptr ? ResourceKey{0, UpperCase(type)} : ResourceKey{type_id, {}};
    resource->Name = name != nullptr ? ResourceKey{0, UpperCase(name)} : ResourceKey{name_id, {}};
    resource->Data = data;
    resource->Size = static_cast<DWORD>(size);
    Registry().push_back(std::move(resource));
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    return win32::Guarded<HRSRC>(nullptr, [&] { return Find(hModule, lpName, lpType); });
}

// As on Win32, the loaded "handle" is the address of the data itself.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    Resource* resource = LookupResource(hResInfo);
    if (!IsProgramModule(hModule) || resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(resource->Data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    Resource* resource = LookupResource(hResInfo);
    if (!IsProgramModule(hModule) || resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return resource->Size;
}

}  // extern "C"

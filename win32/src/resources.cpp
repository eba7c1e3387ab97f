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
    std::vector<unsigned char> Owned;  // data made here rather than linked in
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

// A resource the registry owns, made from a generated source's arguments.
std::unique_ptr<Resource> MakeResource(const char* type, unsigned type_id, const char* name,
                                       unsigned name_id, const void* data, unsigned long size) {
    auto resource = std::make_unique<Resource>();
    resource->Type = type != nullptr ? ResourceKey{0, UpperCase(type)} : ResourceKey{type_id, {}};
    resource->Name = name != nullptr ? ResourceKey{0, UpperCase(name)} : ResourceKey{name_id, {}};
    resource->Data = data;
    resource->Size = static_cast<DWORD>(size);
    return resource;
}

// An ICON statement's .ico file, laid out as the resource compiler does: each
// image an RT_ICON resource with the next free id, and an RT_GROUP_ICON under
// the statement's name whose directory names those ids. A file that is not
// an icon is left out, as rc would refuse it. All of it is registered, or
// (memory that cannot be had) none of it.
void RegisterIconFile(const char* name, unsigned name_id, const void* data, unsigned long size) {
    const auto* file = static_cast<const unsigned char*>(data);
    const auto read16 = [&](size_t at) { return unsigned(file[at] | file[at + 1] << 8); };
    const auto read32 = [&](size_t at) {
        return static_cast<unsigned long>(read16(at)) | static_cast<unsigned long>(read16(at + 2))
                                                            << 16;
    };
    if (size < 6 || read16(0) != 0 || read16(2) != 1) return;
    const unsigned count = read16(4);
    if (6 + size_t(count) * 16 > size) return;
    unsigned nextId = 1;
    for (const auto& resource : Registry())
        if (resource->Type.Id == 3 /* RT_ICON */ && resource->Name.Id >= nextId)
            nextId = resource->Name.Id + 1;

    std::vector<std::unique_ptr<Resource>> made;
    auto group = MakeResource(nullptr, 14 /* RT_GROUP_ICON */, name, name_id, nullptr, 0);
    std::vector<unsigned char>& directory = group->Owned;
    directory = {0, 0, 1, 0, 0, 0};
    unsigned images = 0;
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 16;
        const unsigned long bytes = read32(entry + 8), offset = read32(entry + 12);
        if (offset > size || bytes > size - offset || nextId > 0xFFFF) continue;
        made.push_back(MakeResource(nullptr, 3, nullptr, nextId, file + offset, bytes));
        // The file's entry with its offset replaced by the image's id.
        directory.insert(directory.end(), file + entry, file + entry + 12);
        directory.push_back(static_cast<unsigned char>(nextId & 0xFF));
        directory.push_back(static_cast<unsigned char>(nextId >> 8));
        ++nextId;
        ++images;
    }
    directory[4] = static_cast<unsigned char>(images & 0xFF);
    directory[5] = static_cast<unsigned char>(images >> 8);
    group->Data = directory.data();
    group->Size = static_cast<DWORD>(directory.size());
    made.push_back(std::move(group));
    auto& registry = Registry();
    registry.reserve(registry.size() + made.size());
    for (auto& resource : made) registry.push_back(std::move(resource));
}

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
// Memory that cannot be had leaves the resource out, and FindResource says
// it is not there: before main() there is nobody to tell.
void Win32RegisterResource(const char* type, unsigned type_id, const char* name, unsigned name_id,
                           const void* data, unsigned long size) {
    win32::Guarded<bool>(false, [&] {
        auto resource = MakeResource(type, type_id, name, name_id, data, size);
        Registry().push_back(std::move(resource));
        return true;
    });
}

void Win32RegisterIconFile(const char* name, unsigned name_id, const void* data,
                           unsigned long size) {
    win32::Guarded<bool>(false, [&] {
        RegisterIconFile(name, name_id, data, size);
        return true;
    });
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

// Resources embedded by radarchart_add_resources() from data/test.rc.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks that resources built into the test program can be found by name and type, and that failed
// lookups set the right error. A successful lookup is loaded and its bytes compared with the data
// file it was made from. Failing lookups compare only the null result and GetLastError, and a last
// test passes handles that no lookup returned to the load, size and lock calls.
std::string FileBytes(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One check covers both calls, since LockResource(nullptr) returns null when the load has failed.
// The marker text keeps such a failure distinct from a resource of zero bytes, which would give an
// empty string.
std::string ResourceBytes(HRSRC resource) {
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = LockResource(loaded);
    if (data == nullptr) return "<not loaded>";
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, resource));
}

struct FoundCase {
    const char* Label;
    // May hold an integer id packed into the pointer by MAKEINTRESOURCE, as may Type, so neither
    // can be read or printed as text without checking. The string "#42" names the same resource as
    // the id 42, and "#10" the same type as RT_RCDATA.
    LPCSTR Name;
    LPCSTR Type;
    const char* File;
};

void PrintTo(const FoundCase& c, std::ostream* os) {
    *os << c.Label;
}

class ResourceFound : public testing::TestWithParam<FoundCase> {};

TEST_P(ResourceFound, HoldsTheFileBytes) {
    const FoundCase& c = GetParam();
    HRSRC resource = FindResource(GetModuleHandle(nullptr), c.Name, c.Type);
    ASSERT_NE(resource, nullptr) << "error " << GetLastError();
    EXPECT_EQ(ResourceBytes(resource), FileBytes(c.File));
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, ResourceFound,
    testing::Values(FoundCase{"ExactName", "TFORM1", RT_RCDATA, "sample.dfm"},
                    FoundCase{"NameIgnoresCase", "tForm1", RT_RCDATA, "sample.dfm"},
                    FoundCase{"LowerCaseInScript", "LOWERNAME", RT_RCDATA, "binary.bin"},
                    FoundCase{"IntegerId", MAKEINTRESOURCE(42), RT_RCDATA, "empty.bin"},
                    FoundCase{"HashId", "#42", RT_RCDATA, "empty.bin"},
                    FoundCase{"UserType", "EmptyTyped", "customdata", "binary.bin"},
                    FoundCase{"TypeByHashId", "TFORM1", "#10", "sample.dfm"}),
    [](const testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.Label); });

struct MissingCase {
    const char* Label;
    HMODULE Module;
    LPCSTR Name;
    LPCSTR Type;
    DWORD Error;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.Label;
}

class ResourceMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(ResourceMissing, FailsWithTheWin32Error) {
    const MissingCase& c = GetParam();
    // Clears any error left by earlier calls, so the code compared below must have been set by
    // this lookup.
    SetLastError(0);
    EXPECT_EQ(FindResource(c.Module, c.Name, c.Type), nullptr);
    EXPECT_EQ(GetLastError(), c.Error);
}

// A non-null handle that belongs to no module. The OtherModule case pairs it with a name and type
// that ResourceFound does find, so the module alone makes that lookup fail.
HMODULE ForeignModule() {
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1234));
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, ResourceMissing,
    testing::Values(
        MissingCase{"UnknownName", nullptr, "TFORM2", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        MissingCase{"UnknownId", nullptr, MAKEINTRESOURCE(43), RT_RCDATA,
                    ERROR_RESOURCE_NAME_NOT_FOUND},
        MissingCase{"UnknownType", nullptr, "TFORM1", MAKEINTRESOURCE(6),
                    ERROR_RESOURCE_TYPE_NOT_FOUND},
        MissingCase{"SkippedVersionInfo", nullptr, MAKEINTRESOURCE(1), MAKEINTRESOURCE(16),
                    ERROR_RESOURCE_TYPE_NOT_FOUND},
        MissingCase{"EmptyName", nullptr, "", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        MissingCase{"BadHashId", nullptr, "#4x", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        MissingCase{"OtherModule", ForeignModule(), "TFORM1", RT_RCDATA,
                    ERROR_RESOURCE_DATA_NOT_FOUND}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.Label); });

TEST(ResourceHandles, MadeUpHandlesAreRefused) {
    int notAResource = 0;
    // The address of a local variable is non-null and readable but was never returned by
    // FindResource, so the calls must reject it by more than a null check.
    HRSRC bogus = reinterpret_cast<HRSRC>(&notAResource);
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace

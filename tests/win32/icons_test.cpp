// Icon resources as the resource compiler lays them out (data/test.rc: two
// ICON statements of data/test.ico), and the icon and cursor handles loaded
// from them and from the system. No display needed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string FileBytes(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ResourceBytes(LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResource(nullptr, name, type);
    if (resource == nullptr) return "<missing>";
    const void* data = LockResource(LoadResource(nullptr, resource));
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, resource));
}

unsigned Read16(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}
uint32_t Read32(const std::string& bytes, size_t at) {
    return Read16(bytes, at) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

// Each group's directory is the file's, with every image's offset replaced by
// the id of an RT_ICON resource that holds that image's bytes; the second
// group's ids follow the first's.
TEST(IconResources, AGroupNamesEachImageOfTheFileByTheNextFreeId) {
    const std::string file = FileBytes("test.ico");
    ASSERT_GE(file.size(), 6u);
    const unsigned count = Read16(file, 4);
    ASSERT_EQ(count, 5u);
    struct Group {
        const char* Name;
        unsigned FirstId;
    };
    for (const Group& group : {Group{"TESTICON", 1}, Group{"second", 6}}) {
        SCOPED_TRACE(group.Name);
        const std::string directory = ResourceBytes(group.Name, RT_GROUP_ICON);
        ASSERT_EQ(directory.size(), 6 + count * 14u);
        EXPECT_EQ(directory.substr(0, 6), file.substr(0, 6));
        for (unsigned i = 0; i < count; ++i) {
            const std::string entry = directory.substr(6 + i * 14, 14);
            EXPECT_EQ(entry.substr(0, 12), file.substr(6 + i * 16, 12)) << "entry " << i;
            const unsigned id = Read16(entry, 12);
            EXPECT_EQ(id, group.FirstId + i);
            const uint32_t size = Read32(file, 6 + i * 16 + 8);
            const uint32_t offset = Read32(file, 6 + i * 16 + 12);
            EXPECT_EQ(ResourceBytes(MAKEINTRESOURCE(id), RT_ICON), file.substr(offset, size))
                << "image " << i;
        }
    }
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(11), RT_ICON), nullptr);
}

// LoadIcon loads at the system's icon size and shares the handle; LoadImage
// with LR_SHARED shares per size, without it gives the caller a handle of its
// own to destroy. A shared icon is the system's: DestroyIcon refuses it.
TEST(Icons, SharedHandlesAreOnePerSizeAndOwnHandlesAreTheCallers) {
    HINSTANCE module = GetModuleHandle(nullptr);
    const HICON icon = LoadIcon(module, "TESTICON");
    ASSERT_NE(icon, nullptr) << GetLastError();
    EXPECT_EQ(LoadIcon(module, "testicon"), icon);
    EXPECT_EQ(LoadImage(module, "TESTICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                        GetSystemMetrics(SM_CYICON), LR_SHARED),
              icon);
    EXPECT_EQ(LoadImage(module, "TESTICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED), icon);
    const HANDLE small = LoadImage(module, "TESTICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                   GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, icon);
    EXPECT_EQ(LoadImage(module, "TESTICON", IMAGE_ICON, 16, 16, LR_SHARED), small);

    const auto own = static_cast<HICON>(LoadImage(module, "TESTICON", IMAGE_ICON, 16, 16, 0));
    const auto other = static_cast<HICON>(LoadImage(module, "TESTICON", IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, other);
    EXPECT_NE(own, small);
    EXPECT_TRUE(DestroyIcon(own));
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(own));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_CURSOR_HANDLE));
    EXPECT_TRUE(DestroyIcon(other));

    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(LoadIcon(module, "TESTICON"), icon);
}

TEST(Icons, TheSystemsArrowAndApplicationIconAreSharedHandles) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadImage(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE), arrow);
    const HICON application = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, IDI_APPLICATION), application);
    EXPECT_NE(application, arrow);
    EXPECT_FALSE(DestroyCursor(arrow));
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
}

struct MissingCase {
    const char* Label;
    bool Cursor;
    HINSTANCE Module;
    LPCSTR Name;
    DWORD Error;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.Label;
}

class MissingIcon : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingIcon, IsNullWithTheReason) {
    const MissingCase& c = GetParam();
    SetLastError(0);
    const HANDLE loaded = c.Cursor ? LoadCursor(c.Module, c.Name) : LoadIcon(c.Module, c.Name);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(GetLastError(), c.Error);
}

// The program has icon groups but no cursor groups; the system has only the
// icons and cursors it names.
INSTANTIATE_TEST_SUITE_P(
    Lookup, MissingIcon,
    testing::Values(MissingCase{"NoSuchIcon", false, GetModuleHandle(nullptr), "NOSUCH",
                                ERROR_RESOURCE_NAME_NOT_FOUND},
                    MissingCase{"RcdataIsNoIcon", false, GetModuleHandle(nullptr), "TFORM1",
                                ERROR_RESOURCE_NAME_NOT_FOUND},
                    MissingCase{"NoCursorResources", true, GetModuleHandle(nullptr), "TESTICON",
                                ERROR_RESOURCE_TYPE_NOT_FOUND},
                    MissingCase{"NoSuchSystemIcon", false, nullptr, MAKEINTRESOURCE(1),
                                ERROR_RESOURCE_NAME_NOT_FOUND}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.Label); });

}  // namespace

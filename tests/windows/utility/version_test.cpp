// SPDX-License-Identifier: MIT
// TARVEXU.exe's version block as Windows reads it from the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Checks the resources inside the TARVEXU.exe that lies in the test's own folder, without starting
// the program. One test copies the version block into memory and queries its fixed part, its
// strings and its translation entry; the other maps the file as data and searches the manifest's
// text. Both get the path from the helper here, which swaps the file name after the last
// backslash: C:\t\a.exe gives C:\t\TARVEXU.exe.
std::wstring ProgramBesideThisTest() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"TARVEXU.exe";
}

TEST(Version, TheBlockHoldsTheVersionAndTheNames) {
    const std::wstring program = ProgramBesideThisTest();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into the block, so the vector has to outlive every value
    // read below.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit parts, high word first: 0x00010001 is 1.1 and 0x00000001 is 0.1,
    // together 1.1.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } strings[] = {
        {L"FileDescription", L"PCI Express Digital IO Card Utilty "},
        {L"FileVersion", L"1.1.0.1"},
        {L"InternalName", L"TARVEXU.exe"},
        {L"OriginalFilename", L"TARVEXU.exe"},
        {L"ProductName", L"TARVEX"},
        {L"ProductVersion", L"1.1.0.1"},
    };
    for (const auto& s : strings) {
        // The table's name is the language and then the code page in hexadecimal; the translation
        // value below holds the same pair with the language in its low word.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
        wchar_t* value = nullptr;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            << std::string(key.begin(), key.end());
        EXPECT_EQ(std::wstring(value), s.value) << std::string(key.begin(), key.end());
    }
    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(*translation, 0x04B00409u) << "language 0x0409, code page 1200";
}

TEST(Version, TheManifestIsResourceOne) {
    HMODULE program =
        LoadLibraryExW(ProgramBesideThisTest().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(program, manifest)));
    // The length comes from the resource's size, as resource data need not end in a null
    // character.
    const std::string xml(text, SizeofResource(program, manifest));
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(xml.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(xml.find("<dpiAware"), std::string::npos);
    FreeLibrary(program);
}

}  // namespace

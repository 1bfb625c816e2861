// SPDX-License-Identifier: MIT
// The utility's document on Windows files: only files on a disk open, and saving
// never empties a file that has content.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "tarvex_doc_windows.h"

namespace {

// Runs the utility's document against real files in a folder made under the temporary directory
// for each test. SetUp puts an empty file, a file with content and a subfolder there; the tests
// hand their paths to the document and then look at the disk again to see what changed. TearDown
// deletes by fixed names, so a test that creates a file under another name has to add it there, or
// the folder stays behind.
class Document : public testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"tarvexu-doc-" + std::to_wstring(GetCurrentProcessId());
        // Creation fails when the folder exists, so leftovers under the same process id stop the
        // test here.
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(Path(L"folder").c_str(), nullptr));
        Write(L"empty", "");
        Write(L"data", "kept content");
    }
    void TearDown() override {
        // Files go first, since RemoveDirectoryW takes only empty folders; deleting "new" simply
        // fails in tests that never saved it.
        for (const wchar_t* name : {L"empty", L"data", L"new"}) DeleteFileW(Path(name).c_str());
        RemoveDirectoryW(Path(L"folder").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring Path(const wchar_t* name) const { return folder + L"\\" + name; }
    void Write(const wchar_t* name, const std::string& content) const {
        std::ofstream(Path(name).c_str(), std::ios::binary) << content;
    }
    // A file that is missing also reads as "", so a check for an empty file needs Exists beside
    // it.
    std::string Read(const wchar_t* name) const {
        std::ifstream in(Path(name).c_str(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const wchar_t* name) const {
        return GetFileAttributesW(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::wstring folder;
    CTARVEX_48IODoc doc;
};

TEST_F(Document, OpensOnlyFilesOnADiskAndReadsNothing) {
    const struct {
        std::wstring path;
        bool opens;
    } cases[] = {
        {Path(L"data"), true},  {Path(L"empty"), true}, {Path(L"folder"), false},
        {Path(L"none"), false}, {L"\\\\.\\NUL", false}, {L"NUL", false},
    };
    for (const auto& c : cases) {
        const std::string name(c.path.begin(), c.path.end());
        EXPECT_EQ(doc.OnOpenDocument(c.path), c.opens) << name;
        if (c.opens) {
            EXPECT_EQ(doc.path(), c.path) << name;
        }
    }
    EXPECT_EQ(Read(L"data"), "kept content");
    // The four paths that fail come after "empty", so this also shows that a failed open leaves
    // the title alone.
    EXPECT_EQ(doc.title(), L"empty") << "the last file that opened";
}

TEST_F(Document, SavingWritesAnEmptyFileAndNeverEmptiesOne) {
    using R = CTARVEX_48IODoc::SaveResult;
    const struct {
        const wchar_t* name;
        bool maySave;
        R result;
    } cases[] = {
        {L"new", true, R::Saved},
        {L"empty", true, R::Saved},
        {L"data", false, R::HoldsData},
        {L"folder", false, R::Failed},
    };
    for (const auto& c : cases) {
        const std::wstring wide(c.name);
        const std::string name(wide.begin(), wide.end());
        // Asked before the save, while "new" does not exist yet.
        EXPECT_EQ(CTARVEX_48IODoc::MaySaveAt(Path(c.name)), c.maySave) << name;
        EXPECT_EQ(doc.OnSaveDocument(Path(c.name)), c.result) << name;
    }
    EXPECT_TRUE(Exists(L"new"));
    EXPECT_EQ(Read(L"new"), "");
    EXPECT_EQ(Read(L"data"), "kept content");
    EXPECT_EQ(doc.path(), Path(L"empty")) << "the last file saved";
}

TEST_F(Document, ANewDocumentHasTheTemplatesNewFileName) {
    ASSERT_TRUE(doc.OnOpenDocument(Path(L"data")));
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.path(), L"");
    EXPECT_EQ(doc.title(), L"TARVEX_48IO");
}

}  // namespace

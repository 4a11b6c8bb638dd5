// Shutdown's file deletion and the batch file for what is still locked.
#include <windows.h>

#include <gmock/gmock.h>

#include "shell/manager/cleanup.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Cleanup, BatchFileRetriesLockedFilesAndRemovesFoldersLast)
{
    const std::string text = shell::uninstall_batch(
        {"c:\\game\\a.dll", "c:\\game\\old\\", "c:\\game\\a.dll", "c:\\game\\old\\", "c:\\game\\b.dll"});
    EXPECT_EQ(text, "@echo off\n"
                    ":LABEL0\nDEL /F /Q \"c:\\game\\a.dll\"\nIF EXIST \"c:\\game\\a.dll\" GOTO LABEL0\n"
                    ":LABEL4\nDEL /F /Q \"c:\\game\\b.dll\"\nIF EXIST \"c:\\game\\b.dll\" GOTO LABEL4\n"
                    "\n"
                    "CD ..\nRMDIR \"c:\\game\\old\\\"\n");
    EXPECT_EQ(shell::uninstall_batch({}), "@echo off\n\n");
}

TEST(Cleanup, PathsAreNamedExactlyInCodePage866OrLeftOut)
{
    // Cyrillic letters of both cases and the letters outside the two runs convert.
    EXPECT_EQ(shell::batch_path("c:\\\xC0\xDF\xE0\xEF\xF0\xFF\xA8\xB8.txt"),
              std::string("c:\\\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1.txt"));
    EXPECT_EQ(shell::batch_path("c:\\100%\\a%b%.txt"), std::string("c:\\100%%\\a%%b%%.txt"));
    // Characters that code page 866 lacks would turn into quotes, wildcards or percent signs.
    for (const char* path : {"c:\\a\x84"
                             "b",
                             "c:\\a\x98"
                             "b",
                             "c:\\a\x89"
                             "b",
                             "c:\\a\xAB"
                             "b",
                             "c:\\a\"b", "c:\\a\nb"})
        EXPECT_EQ(shell::batch_path(path), std::nullopt) << path;
    EXPECT_EQ(shell::uninstall_batch({"c:\\a\x93"
                                      "b.dll"}),
              "@echo off\n\n");
}

TEST(Cleanup, DeletesFilesAndEmptyFoldersAndRemembersTheRest)
{
    test::temp_dir dir;
    const std::string kept = dir.write("open\\kept.txt", "locked");
    const std::string gone = dir.write("gone\\deep\\gone.txt", "x");
    SetFileAttributesA(gone.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE lock = CreateFileA(kept.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    const std::vector<std::string> remembered = shell::delete_files({gone, kept, dir / "open\\"});
    CloseHandle(lock);
    EXPECT_THAT(remembered, ::testing::ElementsAre(kept, dir / "open\\"));
    EXPECT_EQ(GetFileAttributesA((dir / "gone\\").c_str()), INVALID_FILE_ATTRIBUTES); // its chain went too
    EXPECT_NE(GetFileAttributesA(kept.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace

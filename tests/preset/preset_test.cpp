// The preset file beside the program: a copy of this test program runs in a temporary
// folder with a real Vezuz.szp beside it, and its dialog reports what the preset reached.
// The same table also goes straight through the split, on a buffer of exactly the file's
// size, so that a read past the data shows under AddressSanitizer.
#include "report.h"
#include "support/child.h"

#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system.h"
#include "preset/preset_split.h"
#include "support/special_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const char kDefaultFilter[] = "*.jpg;*jpeg;*.jpe";
const char kDefaultExtName[] = "*.jpg";

class PresetBesideProgram : public ::testing::Test {
protected:
    // One copy of the program serves every case; only the preset changes.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testsupport::TempDir>();
        const fs::path self = testsupport::SelfPath();
        ASSERT_FALSE(self.empty());
        program_ = *folder_ / self.filename().string();
        fs::copy_file(self, program_);
        fs::create_directories(*folder_ / "start");
        fs::create_directories(Start() + sys::kPathSeparator + "work");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(PresetPath(), error);
    }

    static std::string Start() { return *folder_ / "start"; }
    // The child's $XDG_CONFIG_HOME; its orvane/ holds the user's own preset when a test puts
    // one there.
    static std::string UserConfig() { return *folder_ / "config"; }
    // The child's $XDG_CONFIG_DIRS: one folder, without a preset unless a test puts one there.
    static std::string SystemConfig() { return *folder_ / "system"; }
    static std::string PresetPath() { return *folder_ / "Vezuz.szp"; }
    static void WritePreset(const std::string& bytes) { folder_->Write("Vezuz.szp", bytes); }

    static presettest::Report Run(const std::string& userConfig = UserConfig(),
                                  const std::string& systemConfig = SystemConfig()) {
        presettest::Report report;
        std::string error;
        EXPECT_TRUE(presettest::RunReporter(program_, Start(), *folder_ / "report.txt", report,
                                            error, userConfig, systemConfig))
            << error;
        return report;
    }

    // The dialog's own defaults: nothing of a preset was applied.
    static void ExpectNothingApplied(const presettest::Report& report) {
        EXPECT_EQ(report.directory, report.cwdBefore);
        EXPECT_EQ(report.extFilter, kDefaultFilter);
        EXPECT_EQ(report.extName, kDefaultExtName);
        EXPECT_EQ(report.copyDest, "");
        EXPECT_EQ(report.cwdAfter, report.cwdBefore);
    }

    static std::unique_ptr<testsupport::TempDir> folder_;
    static std::string program_;
};

std::unique_ptr<testsupport::TempDir> PresetBesideProgram::folder_;
std::string PresetBesideProgram::program_;

// A preset of `length` bytes with many values: field 3 keeps the last one, of length - 911
// bytes ("z"), and every field stays within 255 bytes.
std::string Long(size_t length) {
    std::string bytes = "work *.png ";
    for (int i = 0; i < 9; ++i)
        bytes += std::string(99, 'y') + " ";
    return bytes + std::string(length - bytes.size(), 'z');
}

struct Case {
    const char* name;
    std::string bytes;
    bool applied; // false: the file is refused whole and the defaults stay
    std::string directory, extFilter, extName, copyDest;
    bool entersWork; // the current directory became its subfolder "work"
};

const std::string k255(255, 'd');

const Case kCases[] = {
    {"empty file", "", true, "", "", "", "", false},
    {"no space", "work", true, "work", "", "", "", true},
    {"two values", "work *.png", true, "work", "*.png", "*.png", "", true},
    {"three values", "work *.png dest", true, "work", "*.png", "*.png", "dest", true},
    {"field 2 of 6 bytes", "work *.jpeg", true, "work", "*.jpeg", "*.jpeg", "", true},
    {"field 2 of 7 bytes", "work *.jpeg2", true, "work", "*.jpeg2", "*.jpg", "", true},
    {"leading space", " *.png dest", true, "", "*.png", "*.png", "dest", false},
    {"two spaces: the second opens field 2", "work  *.jpeg", true, "work", " *.jpeg", "*.jpg", "",
     true},
    {"three spaces: the third separates again", "work   *.png", true, "work", " ", " ", "*.png",
     true},
    {"space last after one value", "work ", true, "work", "", "", "", true},
    {"space last after two values", "work *.png ", true, "work", "*.png", "*.png", "", true},
    {"space last after three values", "work *.png dest ", true, "work", "*.png", "*.png", "", true},
    {"more than three values", "work *.png first second last", true, "work", "*.png", "*.png",
     "last", true},
    {"a shorter last value is cut after its text", "work *.png longer d", true, "work", "*.png",
     "*.png", "d", true},
    {"LF after one value", "work\n", true, "work", "", "", "", true},
    {"CRLF after two values", "work *.png\r\n", true, "work", "*.png", "*.png", "", true},
    {"CR after three values", "work *.png dest\r", true, "work", "*.png", "*.png", "dest", true},
    {"CRLF after three values", "work *.png dest\r\n", true, "work", "*.png", "*.png", "dest",
     true},
    {"only one final line end is dropped", "work *.png dest\n\n", true, "work", "*.png", "*.png",
     "dest\n", true},
    {"an inner line end is a field byte", "work\r\n *.png", true, "work\r\n", "*.png", "*.png", "",
     false},
    {"a tab is a field byte", "work\t*.png", true, "work\t*.png", "", "", "", false},
    {"zero byte in field 1", "wo\0rk *.png dest"s, true, "wo", "*.png", "*.png", "dest", false},
    {"zero byte in field 3", "work *.png de\0st"s, true, "work", "*.png", "*.png", "de", true},
    {"1000 bytes", Long(1000), true, "work", "*.png", "*.png", std::string(89, 'z'), true},
    {"1001 bytes", Long(1001), false, "", "", "", "", false},
    {"1000 bytes and a line end", Long(1000) + "\n", false, "", "", "", "", false},
    {"field 3 of 255 bytes", "work *.png " + k255, true, "work", "*.png", "*.png", k255, true},
    {"field 3 of 255 bytes and CRLF", "work *.png " + k255 + "\r\n", true, "work", "*.png", "*.png",
     k255, true},
    {"field 3 of 256 bytes", "work *.png " + k255 + "d", false, "", "", "", "", false},
    {"field 1 of 256 bytes", k255 + "w *.png", false, "", "", "", "", false},
};

TEST_F(PresetBesideProgram, EachCaseReachesTheDialogAsSplit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);

        const std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        preset::Fields fields;
        EXPECT_EQ(preset::SplitPreset(exact.get(), c.bytes.size(), fields), c.applied);
        EXPECT_EQ(fields.text[0], c.directory);
        EXPECT_EQ(fields.text[1], c.extFilter);
        EXPECT_EQ(fields.text[2], c.copyDest);

        WritePreset(c.bytes);
        const presettest::Report report = Run();
        if (!c.applied) {
            ExpectNothingApplied(report);
            continue;
        }
        EXPECT_EQ(report.directory, c.directory);
        EXPECT_EQ(report.extFilter, c.extFilter);
        EXPECT_EQ(report.extName, c.extName);
        EXPECT_EQ(report.copyDest, c.copyDest);
        EXPECT_EQ(report.cwdAfter, c.entersWork ? report.cwdBefore + sys::kPathSeparator + "work"
                                                : report.cwdBefore);
    }
}

TEST_F(PresetBesideProgram, FoldersWithAnEditorsLineEndReachEveryTarget) {
    const std::string work = Start() + sys::kPathSeparator + "work";
    const std::string dest = *folder_ / "dest";
    WritePreset(work + " *.png " + dest + "\r\n");
    const presettest::Report report = Run();
    EXPECT_EQ(report.directory, work);
    EXPECT_EQ(report.extFilter, "*.png");
    EXPECT_EQ(report.extName, "*.png");
    EXPECT_EQ(report.copyDest, dest);
    EXPECT_EQ(report.cwdAfter, work);
    // The folder the preset was found in: the program's own, with its separator.
    EXPECT_EQ(report.moduleFolder, folder_->path() + sys::kPathSeparator);
}

// The preset is read from the first place that has one: beside the program, the user's own
// folder ($XDG_CONFIG_HOME/orvane/, or the home's .config/orvane/), then orvane/ in each
// folder of $XDG_CONFIG_DIRS in the list's order. Each place's preset names its place as the
// copy destination. One that is there but cannot be read (a folder of the name) is not passed
// over for another: nothing is applied.
TEST_F(PresetBesideProgram, TheFirstPlaceThatHasOneIsRead) {
    if (sys::GetPresetFolders().empty())
        GTEST_SKIP() << "this system keeps presets beside the program only";
    // B beside the program, U the user's own, H the home's .config, 1 and 2 two system-wide
    // folders, R a relative folder "rel" of the child's current directory.
    const std::string home = *folder_ / "home";
    const std::map<char, std::pair<std::string, const char*>> places = {
        {'B', {folder_->path(), "beside"}},
        {'U', {UserConfig() + "/orvane", "user"}},
        {'H', {home + "/.config/orvane", "home"}},
        {'1', {*folder_ / "system1" + "/orvane", "system1"}},
        {'2', {*folder_ / "system2" + "/orvane", "system2"}},
        {'R', {Start() + "/rel/orvane", "relative"}},
    };
    struct Where {
        const char* name;
        const char* readable;     // the places that hold a preset
        const char* unreadable;   // the places that hold a folder of the preset's name
        const char* userConfig;   // null: UserConfig()
        const char* systemConfig; // "1" and "2" stand for the two folders
        const char* readFrom;     // null: nothing applied
    };
    const Where cases[] = {
        {"nowhere", "", "", nullptr, "1:2", nullptr},
        {"beside only", "B", "", nullptr, "1:2", "beside"},
        {"beside comes first", "BU12", "", nullptr, "1:2", "beside"},
        {"the user's own before the system-wide", "U12", "", nullptr, "1:2", "user"},
        {"the first system-wide folder listed", "12", "", nullptr, "1:2", "system1"},
        {"the list's order decides", "12", "", nullptr, "2:1", "system2"},
        {"none in the first system-wide folder", "2", "", nullptr, "1:2", "system2"},
        {"empty entries are passed over", "2", "", nullptr, "::2:", "system2"},
        {"a relative entry is ignored", "R2", "", nullptr, "rel:2", "system2"},
        {"only a relative entry: none", "R", "", nullptr, "rel", nullptr},
        {"a relative XDG_CONFIG_HOME: the home's .config", "RH2", "", "rel", "1:2", "home"},
        {"an unreadable one beside is not passed over", "U12", "B", nullptr, "1:2", nullptr},
        {"an unreadable user's one is not passed over", "12", "U", nullptr, "1:2", nullptr},
        {"an unreadable first system-wide one is not passed over", "2", "1", nullptr, "1:2",
         nullptr},
        {"an unreadable one after the one read is not looked at", "1", "2", nullptr, "1:2",
         "system1"},
    };
    auto clear = [&] {
        for (const auto& [letter, place] : places) {
            std::error_code error;
            fs::remove_all(place.first + "/Vezuz.szp", error);
        }
    };
    for (const Where& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        for (const char* letter = c.readable; *letter != '\0'; ++letter) {
            const auto& place = places.at(*letter);
            fs::create_directories(place.first);
            std::ofstream(place.first + "/Vezuz.szp", std::ios::binary)
                << "work *.png " << place.second;
        }
        for (const char* letter = c.unreadable; *letter != '\0'; ++letter)
            fs::create_directories(places.at(*letter).first + "/Vezuz.szp");
        std::string systemConfig;
        for (const char* at = c.systemConfig; *at != '\0'; ++at) {
            if (*at == '1' || *at == '2')
                systemConfig += *folder_ / (std::string("system") + *at);
            else
                systemConfig += *at;
        }
        presettest::Report report;
        std::string error;
        ASSERT_TRUE(presettest::RunReporter(
            program_, Start(), *folder_ / "report.txt", report, error,
            c.userConfig != nullptr ? c.userConfig : UserConfig(), systemConfig, home))
            << error;
        if (c.readFrom == nullptr) {
            ExpectNothingApplied(report);
        } else {
            EXPECT_EQ(report.copyDest, c.readFrom);
            EXPECT_EQ(report.extFilter, "*.png");
            EXPECT_EQ(report.directory, "work");
        }
    }
    clear();
}

TEST_F(PresetBesideProgram, AFileThatCannotBeReadAppliesNothing) {
    const std::string preset = "work *.png dest";
    struct Refusal {
        const char* name;
        bool (*make)(const std::string& preset); // false: cannot be made on this system
        bool lock;
    };
    const Refusal refusals[] = {
        {"missing", [](const std::string&) { return true; }, false},
        {"a folder of that name",
         [](const std::string&) { return fs::create_directory(PresetPath()); }, false},
        {"held by another process",
         [](const std::string& bytes) {
             WritePreset(bytes);
             return true;
         },
         true},
        // No file's bytes: read as one, each would apply an empty preset.
        {"a FIFO", [](const std::string&) { return testsupport::MakeFifo(PresetPath()); }, false},
        {"a link to /dev/zero",
         [](const std::string&) { return testsupport::MakeHostLink(PresetPath(), "/dev/zero"); },
         false},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        if (!refusal.make(preset)) {
            std::printf("not tried here: %s\n", refusal.name);
            TearDown();
            continue;
        }
        // This process opens it shared with nobody, as the program itself does.
        std::unique_ptr<CFile> held;
        if (refusal.lock)
            held =
                std::make_unique<CFile>(PresetPath().c_str(), CFile::modeRead | CFile::typeBinary);
        ExpectNothingApplied(Run());
        held.reset();
        TearDown();
    }
    // And the same file, once free, is applied: the refusals came from the reading.
    WritePreset(preset);
    EXPECT_EQ(Run().copyDest, "dest");
}

TEST(CFileReading, ReadsTheWholeFileAndThrowsWhereItCannot) {
    testsupport::TempDir folder;
    const std::string content = "first\0second\r\nthird"s;
    folder.Write("data.bin", content);
    {
        CFile file((folder / "data.bin").c_str(), CFile::modeRead | CFile::typeBinary);
        ASSERT_EQ(file.GetLength(), content.size());
        std::string buffer(content.size() + 8, 'x');
        EXPECT_EQ(file.Read(&buffer[0], 0), 0u);
        EXPECT_EQ(file.Read(&buffer[0], static_cast<UINT>(buffer.size())), content.size());
        EXPECT_EQ(buffer.substr(0, content.size()), content);
        EXPECT_EQ(file.Read(&buffer[0], 4), 0u) << "at the end";
        file.Close();
        try {
            file.GetLength();
            ADD_FAILURE() << "a closed file gave a length";
        } catch (CFileException* error) {
            error->Delete();
        }
    }

    struct Refused {
        const char* name;
        std::string path;
        int cause;
    };
    fs::create_directory(folder / "folder");
    const Refused refused[] = {
        {"missing", folder / "missing.bin", CFileException::fileNotFound},
        {"a folder", folder / "folder", CFileException::accessDenied},
        {"too long a path", folder / std::string(static_cast<size_t>(sys::kMaxPathBytes), 'n'),
         CFileException::badPath},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            CFile file(r.path.c_str(), CFile::modeRead | CFile::typeBinary);
            ADD_FAILURE() << "opened";
        } catch (CFileException* error) {
            EXPECT_EQ(error->m_cause, r.cause);
            EXPECT_EQ(error->m_strFileName, r.path.c_str());
            error->Delete();
        }
    }

    // Shared with nobody: a second open of a file that is open fails as busy.
    CFile first((folder / "data.bin").c_str(), CFile::modeRead | CFile::typeBinary);
    try {
        CFile second((folder / "data.bin").c_str(), CFile::modeRead | CFile::typeBinary);
        ADD_FAILURE() << "opened twice";
    } catch (CFileException* error) {
        EXPECT_EQ(error->m_cause, CFileException::sharingViolation);
        error->Delete();
    }
}

} // namespace

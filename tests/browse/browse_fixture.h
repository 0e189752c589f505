// The main dialog opened on the model backend as the application's main window, with the
// scripted picker, for the Browse tests.
#pragma once

#include "app/orvane_app.h"
#include "dialog/orvane_dialog.h"
#include "platform/toolkit/model/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace browsetest {

inline bool OnWindows() {
    return sys::kPathSeparator[0] == '\\';
}

// A folder and a root in the system's own spelling; they need not exist, the picker is
// never asked to check.
inline std::string PhotoFolder() {
    return OnWindows() ? "C:\\photos" : "/photos";
}
inline std::string RootFolder() {
    return OnWindows() ? "E:\\" : "/";
}

inline std::vector<CString> Names(const std::vector<std::string>& names) {
    return std::vector<CString>(names.begin(), names.end());
}

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        model::Reset();
        model::Open(dialog);
        theApp.m_pMainWnd = &dialog;
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        model::Close(dialog);
        model::Reset();
    }

    std::string Text(int id) const { return model::Text(dialog, id).str(); }
    void Set(int id, const std::string& text) { model::SetText(dialog, id, text.c_str()); }
    std::vector<std::string> Entries(int id) const {
        std::vector<std::string> entries;
        for (const CString& entry : model::Entries(dialog, id))
            entries.push_back(entry.str());
        return entries;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const model::MessageBoxRecord& box : model::MessageBoxes())
            texts.push_back(box.text.str());
        return texts;
    }

    void Browse(const std::string& folder, const std::vector<std::string>& names) {
        model::PickFiles(folder.c_str(), Names(names));
        model::Click(dialog, IDC_BROWSE);
    }

    COrvane dialog;
};

} // namespace browsetest

// The model's sorted list against the system's own: the same ASCII names, put into a real
// LBS_SORT list box and into a model list box, must come out in the same order, or the same
// photos would get other serial numbers on Windows than on Linux.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/model/model.h"
#include "platform/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Names as photos are named, with the characters whose weight differs from byte order:
// hyphens and apostrophes, punctuation, spaces, digits against letters, either case.
const char* const kNames[] = {"IMG-2.jpg",
                              "IMG1.jpg",
                              "IMG_3.jpg",
                              "IMG 4.jpg",
                              "img10.jpg",
                              "Img9.JPG",
                              "IMG~5.jpg",
                              "IMG.jpg",
                              "IMG'6.jpg",
                              "IMG--1.jpg",
                              "IMG-1-.jpg",
                              "IMG1-.jpg",
                              "co-op.jpg",
                              "coop.jpg",
                              "co'op.jpg",
                              "c-oop.jpg",
                              "-coop.jpg",
                              "'coop.jpg",
                              "coop-.jpg",
                              "Co-Op-2.jpg",
                              "001.jpg",
                              "01.jpg",
                              "1.jpg",
                              "1 .jpg",
                              "1_.jpg",
                              "10.jpg",
                              "2.jpg",
                              "a1.jpg",
                              "A!.jpg",
                              "a#.jpg",
                              "a$.jpg",
                              "a%.jpg",
                              "a&.jpg",
                              "a(1).jpg",
                              "a)1.jpg",
                              "a+.jpg",
                              "a,b.jpg",
                              "a;b.jpg",
                              "a=b.jpg",
                              "a@b.jpg",
                              "a[b].jpg",
                              "a^b.jpg",
                              "a`b.jpg",
                              "a{b}.jpg",
                              "a~b.jpg",
                              "ab.jpg",
                              "a.b.jpg",
                              "ab.jpeg",
                              "ab.jpg.bak",
                              "ab .jpg",
                              "x - y.jpg",
                              "x-y.jpg",
                              "xy.jpg",
                              "x y.jpg",
                              "x  y.jpg",
                              "Photo 2024-01-02 10.30.jpg",
                              "Photo 2024-01-02 9.30.jpg",
                              "photo_2024.jpg",
                              "photo-2024.jpg",
                              "photo.2024.jpg",
                              "DSC_0001.JPG",
                              "DSC-0001.JPG",
                              "DSC0001.JPG",
                              "dsc00001.jpg",
                              "~$tmp.jpg",
                              "zz.jpg",
                              "ZZZ.jpg",
                              "z.jpg"};

// Every text of up to three characters over an alphabet of one letter of each case, digits,
// the tie-only characters and punctuation, so that each pair of them meets at every place.
std::vector<std::string> ShortTexts() {
    const std::string alphabet = "aB19-'_. ~!+\x7f\x01";
    std::vector<std::string> texts;
    for (const char a : alphabet) {
        texts.emplace_back(1, a);
        for (const char b : alphabet) {
            texts.push_back(std::string{a, b});
            for (const char c : alphabet)
                texts.push_back(std::string{a, b, c});
        }
    }
    return texts;
}

// The order of a real sorted list box set up as the dialog's are: a Unicode list with the
// Japanese collation, whatever the system's language (session_win32.cpp).
std::vector<std::string> SystemOrder(const std::vector<std::string>& names) {
    // A message-only parent: the list box works without a display.
    HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0,
                                  100, 100, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_NE(list, nullptr);
    if (list == nullptr)
        return {};
    ::SendMessageW(list, LB_SETLOCALE,
                   MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT), 0);
    for (const std::string& name : names) {
        const std::wstring wide(name.begin(), name.end());
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    std::vector<std::string> order;
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        order.emplace_back(text.begin(), text.end());
    }
    ::DestroyWindow(list);
    return order;
}

std::vector<std::string> ModelOrder(const std::vector<std::string>& names) {
    model::Window window;
    window.className = "ListBox";
    window.style = LBS_SORT;
    window.kind = model::Kind::ListBox;
    CListBox list;
    list.m_hWnd = &window;
    for (const std::string& name : names)
        list.AddString(name.c_str());
    std::vector<std::string> order;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        order.push_back(text.str());
    }
    return order;
}

// The first place where the two orders part, for a readable failure.
std::string FirstDifference(const std::vector<std::string>& system,
                            const std::vector<std::string>& model) {
    for (size_t i = 0; i < std::min(system.size(), model.size()); ++i) {
        if (system[i] != model[i])
            return "at " + std::to_string(i) + ": the system has \"" + system[i] +
                   "\", the model \"" + model[i] + "\"";
    }
    return "the lengths differ";
}

TEST(ListOrder, TheModelSortsAsciiNamesAsTheSystemListBox) {
    struct Table {
        const char* what;
        std::vector<std::string> names;
    };
    const Table tables[] = {
        {"photo names", std::vector<std::string>(std::begin(kNames), std::end(kNames))},
        {"short texts", ShortTexts()},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.what);
        // No two of the names are equal to the system (no case-only twins), so its order does
        // not depend on how it places equal keys. Several insertion orders: a sorted list's
        // order must not depend on the order of adding.
        std::vector<std::string> names = table.names;
        std::mt19937 random(20261218);
        for (int round = 0; round < 3; ++round) {
            const std::vector<std::string> system = SystemOrder(names);
            const std::vector<std::string> model = ModelOrder(names);
            ASSERT_EQ(system.size(), names.size());
            EXPECT_TRUE(system == model) << FirstDifference(system, model);
            std::shuffle(names.begin(), names.end(), random);
        }
    }
}

} // namespace

// The failure message of a rename run and Browse's reasons for files left out, written once for
// every test and end-to-end flow that compares it. The texts are UTF-8 in the source; the Windows
// build compiles them to code page 932, the bytes the program shows there.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// The message's pieces in order; a null text stands for the failed new name. Each text carries
// its own line feeds (single bytes), and bytes is its length in code page 932.
struct MessagePiece {
    const char* text;
    size_t bytes;
};

inline constexpr MessagePiece kMessagePieces[10] = {
    {nullptr, 0},
    {" と同じ名前のファイルが存在するか、\n", 36},
    {"元ファイルがみつかりません。\n", 29},
    {"処理を中止しました。\n\n", 22},
    {"リネームされたファイルリストの中にある\n", 39},
    {nullptr, 0},
    {" は、作成されていません。\n\n", 27},
    {"プログレシブバーが途中で止まっていますが\n", 41},
    {"このまま、ヘッダを再度指定するか、「ＯＫ］\n", 43},
    {"ボタンを押して終了してください。\n", 33},
};

// Browse's message for chosen files it could not list gives one line per reason. This one: a
// name the user typed, of an existing file, that the picker's window did not hand back.
inline constexpr const char* kBrowseNotReturnedReason =
    "入力された名前のファイルがファイル選択画面から返されませんでした";

// The failure message of a run whose entry `newName` failed, byte for byte.
inline std::string FailureMessage(const std::string& newName) {
    std::string text;
    for (const MessagePiece& piece : kMessagePieces)
        text += piece.text ? piece.text : newName;
    return text;
}

} // namespace testsupport

// The program's messages, written once for every test and end-to-end flow that compares them:
// the failure message of a rename run, the refusal of a run over a text the code page cannot
// hold, and Browse's reason for a name the picker's name box may have cut. The texts are UTF-8 in
// the source; the Windows build compiles them to code page 932, the bytes the program shows there.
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

// The failure message of a run whose entry `newName` failed, byte for byte.
inline std::string FailureMessage(const std::string& newName) {
    std::string text;
    for (const MessagePiece& piece : kMessagePieces)
        text += piece.text ? piece.text : newName;
    return text;
}

// The labels of the fields a run reads, as the dialog shows them.
inline constexpr char kDirectoryLabel[] = "ディレクトリ";
inline constexpr char kHeaderLabel[] = "ヘッダ文字列";
inline constexpr char kStartNumberLabel[] = "スタート番号";
inline constexpr char kExtNameLabel[] = "拡張子名";

// Shown instead of a run when the field of `label` holds a character with no exact form in the
// ANSI code page.
inline std::string UnrepresentableTextMessage(const std::string& label) {
    return label + "に、この環境の文字コードで表せない文字が含まれています。\n"
                   "表せる文字だけで指定してください。\n"
                   "ファイルは変更していません。";
}

// Browse's reason, in its message about chosen files it did not list, for the last name of a
// choice that filled the picker's file-name box.
inline constexpr char kNameBoxCutReason[] =
    "ファイル選択画面のファイル名の欄が上限の長さに達したため、名前が途中で切れているおそれが"
    "あります";

} // namespace testsupport

// The tool's Japanese texts as Shift-JIS (code page 932) byte strings.
//
// This is the one place that spells them. They are byte escapes so that the
// encoding of a source file can never change what the host receives; the
// readable text stands in the comment beside each. They are macros so that
// longer texts (menu items, call texts) can be built from them as adjacent
// string literals. A test decodes every one and compares it with the comment.
#ifndef ORVELT_CORE_TEXTS_H
#define ORVELT_CORE_TEXTS_H

// 同形数: same-shape count (report)
#define TXT_SAME_SHAPE "\x93\xaf\x8c\x60\x90\x94"

// 重複数: duplicate count (report)
#define TXT_DUPLICATE "\x8f\x64\x95\xa1\x90\x94"

// 同心数: concentric count (report)
#define TXT_CONCENTRIC "\x93\xaf\x90\x53\x90\x94"

// 直径: diameter (report)
#define TXT_DIAMETER "\x92\xbc\x8c\x61"

// 選択数: selected count (report)
#define TXT_SELECTED "\x91\x49\x91\xf0\x90\x94"

// 未処理数: unprocessed count (report)
#define TXT_UNPROCESSED "\x96\xa2\x8f\x88\x97\x9d\x90\x94"

// Orvelt　設定: settings menu title; the space is U+3000
#define TXT_MENU_TITLE "Orvelt" "\x81\x40\x90\xdd\x92\xe8"

// Zも分類に含む: menu item 1 when Z is included
#define TXT_MENU_Z_ON "Z" "\x82\xe0\x95\xaa\x97\xde\x82\xc9\x8a\xdc\x82\xde"

// Zを無効: menu item 1 when Z is disabled
#define TXT_MENU_Z_OFF "Z" "\x82\xf0\x96\xb3\x8c\xf8"

// 数値の桁数: menu item 2: decimals of values
#define TXT_MENU_VAL_DIGITS "\x90\x94\x92\x6c\x82\xcc\x8c\x85\x90\x94"

// 行列値の桁数: menu item 3: decimals of matrix values
#define TXT_MENU_MTX_DIGITS "\x8d\x73\x97\xf1\x92\x6c\x82\xcc\x8c\x85\x90\x94"

// 数を調べたい円やエッジを選択: selection dialog prompt
#define TXT_SELECT_PROMPT "\x90\x94\x82\xf0\x92\xb2\x82\xd7\x82\xbd\x82\xa2\x89\x7e\x82\xe2\x83\x47\x83\x62\x83\x57\x82\xf0\x91\x49\x91\xf0"

// 円やエッジの数を検索中: status line during a count
#define TXT_STATUS_SEARCHING "\x89\x7e\x82\xe2\x83\x47\x83\x62\x83\x57\x82\xcc\x90\x94\x82\xf0\x8c\x9f\x8d\xf5\x92\x86"

// パートファイルを開いてから実行して下さい。Orveltを終了します。: message when no part is open
#define TXT_NO_PART "\x83\x70\x81\x5b\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xa2\x82\xc4\x82\xa9\x82\xe7\x8e\xc0\x8d\x73\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42" "Orvelt" "\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x42"

#endif

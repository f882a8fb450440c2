#pragma once
// The encoding the chain asks of every input's text: UTF-8, a byte-order
// mark allowed. The programs take any bytes as they stand; the chain refuses
// text of another encoding before anything runs, since its bytes would
// reach the project and the pages unconverted, and tells how to convert it.

#include <optional>
#include <string>
#include <string_view>

#include "chain/input_fault.h"

// Whether `bytes` begin with a UTF-16 byte-order mark (FF FE or FE FF), as
// a Windows "Unicode" save does.
bool BeginsAsUtf16(std::string_view bytes);

// The offset of the first byte of `text` that begins no well-formed UTF-8
// sequence (no overlong form, no surrogate, nothing above U+10FFFF), or
// npos when all of it is UTF-8.
size_t FirstNonUtf8(std::string_view text);

// `line` as a message shows it: every byte outside a well-formed UTF-8
// sequence, and every control byte, written as "\xHH"; after 120 bytes of
// `line` it is cut, and "..." ends it.
std::string ShownLine(std::string_view line);

// The shell command that converts the file `shown` from `encoding` into a
// new UTF-8 file beside it, whose name has "-utf8" before the extension:
// "iconv -f LATIN1 -t UTF-8 board.net > board-utf8.net". A name that the
// shell would split or read otherwise is quoted; one that begins with "-"
// gets "./" before it.
std::string IconvLine(std::string_view encoding, const std::string& shown);

// The fault of `text`, the text of the file `shown`, when it is UTF-16 or
// holds bytes that are not UTF-8 (the first such line named, counted from
// 1), with the iconv line that converts it. `scrambled`: `text` is a
// library file's unscrambled text, so the advice is to convert the plain
// file it was made from (or that the pass phrase is another).
std::optional<cInputFault> EncodingFault(const std::string& shown, std::string_view text,
                                         bool scrambled);

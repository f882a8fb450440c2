/*
 * Strips one leading UTF-8 byte-order mark from a text view.
 */
#include "common/byte_order_mark.h"

std::string_view SkipByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

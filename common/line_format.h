#pragma once
// The line grammar that every section of the project file shares.
//
// A line is a five-byte section tag, then items, then ";" and a line end. An
// item is a field name, ":", the value and ",". Values are written as held,
// without quoting; an empty value of a unit line is written as "NON" (and
// reads back as the text "NON"). Reading cuts items at each ","; the tail
// after the last "," (normally ";") is never an item.

#include <ostream>
#include <string>
#include <string_view>

// Calls `f(item)` for every item of a line's item text, in order.
template <typename F>
void ForEachItem(std::string_view items, F&& f) {
  size_t start = 0;
  for (size_t comma; (comma = items.find(',', start)) != std::string_view::npos;) {
    f(items.substr(start, comma - start));
    start = comma + 1;
  }
}

// Splits `text` at its first ":" into a cleaned name (every tab, then every
// blank removed) and value (every tab removed). False when there is no ":".
bool SplitPair(std::string_view text, std::string* name, std::string* value);

// Calls `f(name, value)` for the pairs of a unit-style item: the item split
// at its first ":", then its value split again at its first ":" into a
// further pair, and so on until no ":" is left. An item without ":" gives
// nothing. So a value may hold ":", but every text after a ":" inside it is
// also tried as a pair.
template <typename F>
void ForEachPair(std::string_view item, F&& f) {
  std::string name, value, rest;
  if (!SplitPair(item, &name, &value)) return;
  for (;;) {
    f(std::string_view(name), std::string_view(value));
    rest.swap(value);
    if (!SplitPair(rest, &name, &value)) return;
  }
}

// Writes the item `name:value,`, with "NON" for an empty value.
void WriteItem(std::ostream& out, std::string_view name, std::string_view value);
// Writes the item `name:value,` as it stands, even when `value` is empty.
void WriteRawItem(std::ostream& out, std::string_view name, std::string_view value);
// Writes the last item of a unit line, `name:value,;` and a line end, with
// "NON" for an empty value.
void WriteLastItem(std::ostream& out, std::string_view name, std::string_view value);

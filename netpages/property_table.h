#pragma once
// The property tables of a net page: a title, a header row, one row per
// selected entry of a unit (its category and value) and the closing tag.
// A configuration text selects the entries; the value cells of the
// judgement categories "Status" and "R_JUDGE" get a class by their value.

#include <initializer_list>
#include <string>
#include <string_view>

class cUnit;

namespace cTable {

// The whole table of `unit` under `title`, with the entries that
// `configuration` selects (MakeRowsAll).
std::string MakeTableDevice(const cUnit& unit, std::string_view title,
                            std::string_view configuration);
// "<br>" for an empty title, else the title as a third-level heading.
std::string MakeTableTitle(std::string_view title);
// The opening tag and the header row of `captions`, in order.
std::string MakeRowHeader(std::initializer_list<std::string_view> captions);
std::string MakeRowFooter();

}  // namespace cTable

// The rows of `unit`'s entries, in entry order. With a configuration, an
// entry is shown when its category occurs anywhere in the configuration text
// (a plain text search: "stPOW" is found in "stPOWLOGIC"); an empty
// configuration shows every entry. Categories and values are escaped.
std::string MakeRowsAll(const cUnit& unit, std::string_view configuration);

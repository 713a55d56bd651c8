// The plain lookup, row after row in table order: the reference the headword index must agree with.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/delimited_table.h"

namespace kivo_test {

std::int32_t LinearLookup(const kivo::core::Table& table, std::u16string_view text);

}  // namespace kivo_test

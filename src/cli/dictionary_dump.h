// Prints a loaded table as JSON, so dictionary writers can see how their quoting was read.
#pragma once

#include "cli/output_file.h"
#include "table/delimited_table.h"

namespace kivo::cli {

// One JSON array per table row, each cell a string or null for no value.
void DumpTableAsJson(const kivo::core::Table& table, OutputFile& out);

}  // namespace kivo::cli

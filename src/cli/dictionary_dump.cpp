/*
 * Writes a table as JSON lines, from the lower row bound to the upper. Each row is built in one
 * string, which the next row reuses, and goes to the output in a single write, line end included.
 */
#include "cli/dictionary_dump.h"

#include <cstdio>
#include <string>

#include "engine/text_encoding.h"

namespace kivo::cli {

namespace {

void WriteJsonString(std::u16string_view text, std::string& out) {
    out.push_back('"');
    for (const char c : kivo::core::EncodeUtf8(text)) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace

void DumpTableAsJson(const kivo::core::Table& table, OutputFile& out) {
    // A table without dimensions has no bounds to loop over, so nothing at all is written.
    if (!table.HasDimensions()) return;
    std::string line;
    for (std::int32_t row = table.RowLower(); row <= table.RowUpper(); ++row) {
        line.assign(1, '[');
        for (std::int32_t column = table.ColumnLower(); column <= table.ColumnUpper(); ++column) {
            if (column != table.ColumnLower()) line += ",";
            const kivo::core::CellView cell = table.At(column, row);
            if (cell)
                WriteJsonString(*cell, line);
            else
                line += "null";
        }
        line += "]\n";
        out.Write(line);
    }
}

}  // namespace kivo::cli

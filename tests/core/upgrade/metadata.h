#pragma once
// The definitions a database holds, read from its system tables as text:
// tables, columns (type, character set, collation, nullability, default,
// computed source), indices, constraints, triggers with their sources,
// procedures with their parameters and sources, generators and domains.
// Column order is left out (an upgraded table has its columns in the order
// the steps added them), as are the names the server makes up itself.

#include <string>

namespace db { class Database; }

namespace test {

// One line per definition (line breaks in sources shown as "\\n"), sorted.
std::string DumpMetadata(db::Database& database);

// The lines only one of two dumps has: "- " for those `got` lacks, "+ " for
// those it has beyond `want`; empty when both are the same.
std::string MetadataDifference(const std::string& want, const std::string& got);

// The lines of one table's columns only ("column ZAKAZ.KASSA ...").
std::string DumpColumns(db::Database& database, const std::string& table);

}  // namespace test

#pragma once
// The procedure and trigger scripts of the upgrade, by the names the data
// module gives its script holders. Forms that a database keeps at version 59
// are taken from the schema of a new database, so an upgraded database and a
// new one carry the same text; the forms that later steps replace are here.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace core::schema::upgrade::detail {

// The script of that name: "SET TERM ^ ;", the definitions each ended by
// "^", then "SET TERM ; ^". Throws std::logic_error for an unknown name.
std::string ScriptText(std::string_view name);

// The definition of a procedure or trigger in the new-database schema, from
// its CREATE keyword on (leading comments dropped). Throws std::logic_error
// when the schema has none.
std::string SchemaDefinition(std::string_view kind, std::string_view name);

// "PROCEDURE NAME (...) [RETURNS (...)]" of a definition: everything between
// its leading CREATE and the AS that opens the body.
std::string DefinitionHeader(const std::string& definition);

// UPDATE_ACTIVE_SMENA as steps 21 and 25 install it (withMarkups), or in the
// form older databases hold (without the markup columns), with the header of
// the current procedure; `verb` is "ALTER" or "CREATE".
std::string UpdateActiveSmenaForm(std::string_view verb, bool withMarkups);

// Definitions (without terminators) as one script: "SET TERM ^ ;", each
// definition followed by "^", then "SET TERM ; ^".
std::string WrapScript(std::initializer_list<std::string> definitions);

// The first `count` words of a statement in upper case, comments skipped.
std::vector<std::string> LeadingWords(std::string_view statement, std::size_t count);

}  // namespace core::schema::upgrade::detail

/*
 * Calls an executable procedure by name through a generated EXECUTE PROCEDURE statement. Parameter
 * names come from the attachment's cache when it holds a fresh entry, otherwise from the
 * RDB$PROCEDURE_PARAMETERS table, and they shape both the statement text and the list of output
 * Params. Preparing happens on demand when a parameter is asked for or the procedure is run, and
 * is skipped while the name is unchanged and the statement still prepared. After a run, the result
 * fields are copied into the output Params.
 */
#include "platform/db/stored_proc.h"

#include <cctype>
#include <vector>

#include "platform/db/detail.h"

namespace db {
namespace {

bool plain_name(const std::string& n) {
    // The cast matters because isupper is undefined for a negative char.
    if (n.empty() || !std::isupper(static_cast<unsigned char>(n[0]))) return false;
    for (char c : n)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '$'))
            return false;
    return true;
}

// Quotes only when needed, doubling inner quotes: A"b becomes "A""b".
std::string quoted(const std::string& n) {
    if (plain_name(n)) return n;
    std::string q = "\"";
    for (char c : n) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

struct StoredProc::Impl {
    Query exec;                  // EXECUTE PROCEDURE with the inputs as parameters
    Query meta;
    std::string preparedName;    // the name whose parameters are known
    std::vector<std::string> inputs, outputs;
    // Prepare rebuilds these with the statement, so a reference to an output from ParamByName
    // lasts only until then.
    std::vector<std::unique_ptr<Param>> outParams;
};

StoredProc::StoredProc() : impl_(std::make_unique<Impl>()) {}

StoredProc::StoredProc(Database& db, Transaction& tr) : StoredProc() {
    SetDatabase(db);
    SetTransaction(tr);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
StoredProc::~StoredProc() = default;

void StoredProc::SetDatabase(Database& db) {
    impl_->exec.SetDatabase(db);
    impl_->meta.SetDatabase(db);
}

void StoredProc::SetTransaction(Transaction& tr) {
    impl_->exec.SetTransaction(tr);
    impl_->meta.SetTransaction(tr);
}

// A procedure's parameters as the attachment read them before, when it
// keeps what it reads of its metadata (a KeptStatementsScope).
bool StoredProc::knownParameters(const std::string& name) {
    Database* db = impl_->exec.GetDatabase();
    if (!db || !db->KeepsStatements() || !db->Connected()) return false;
    detail::StatementCache& c = detail::statement_cache(*db);
    // Held to the end, since the entry is copied out of the shared map below.
    std::lock_guard lock(c.mutex);
    auto it = c.procedures.find(name);
    if (it == c.procedures.end()) return false;
    // An entry that has reached its life is dropped and reported as unknown, so readParameters
    // queries again and stores a new one.
    if (std::chrono::steady_clock::now() - it->second.read >= db->KeptStatementLife) {
        c.procedures.erase(it);
        return false;
    }
    impl_->inputs = it->second.inputs;
    impl_->outputs = it->second.outputs;
    return true;
}

void StoredProc::keepParameters(const std::string& name) {
    Database* db = impl_->exec.GetDatabase();
    if (!db || !db->KeepsStatements()) return;
    detail::StatementCache& c = detail::statement_cache(*db);
    std::lock_guard lock(c.mutex);
    c.procedures[name] = {impl_->inputs, impl_->outputs, std::chrono::steady_clock::now()};
}

// my_proc becomes MY_PROC, while My Proc, with its space, is kept as written and quoted later.
std::string StoredProc::storedName() const {
    std::string name = StoredProcName;
    // An unquoted name is stored in capitals.
    if (plain_name(detail::upper_ascii(name)) && name.find('"') == std::string::npos) name = detail::upper_ascii(name);
    if (name.empty()) throw Error("не указано имя хранимой процедуры");
    return name;
}

const std::vector<std::string>& StoredProc::InputNames() {
    readParameters(storedName());
    return impl_->inputs;
}

void StoredProc::readParameters(const std::string& name) {
    auto& m = *impl_;
    if (!knownParameters(name)) {
        m.meta.SQL.Clear();
        // The order matters: inputs are passed by position, so each list must follow the declared
        // parameter numbers.
        m.meta.SQL.Add("SELECT TRIM(RDB$PARAMETER_NAME) AS PNAME, RDB$PARAMETER_TYPE AS PTYPE FROM RDB$PROCEDURE_PARAMETERS");
        m.meta.SQL.Add("WHERE RDB$PROCEDURE_NAME = :N ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER");
        m.meta.ParamByName("N").AsString(name);
        m.meta.Open();
        // Cleared only after Open, so a failed query leaves the earlier lists as they were.
        m.inputs.clear();
        m.outputs.clear();
        for (; !m.meta.Eof(); m.meta.Next())
            (m.meta.FieldByName("PTYPE").AsInteger() == 0 ? m.inputs : m.outputs).push_back(m.meta.FieldByName("PNAME").AsString());
        m.meta.Close();
        keepParameters(name);
    }
}

void StoredProc::Prepare() {
    auto& m = *impl_;
    const std::string name = storedName();
    // Keeps the statement and the output Params across the calls from ParamByName and ExecProc.
    if (name == m.preparedName && m.exec.Prepared()) return;
    readParameters(name);
    std::string sql = "EXECUTE PROCEDURE " + quoted(name);
    // Inputs A and B of procedure P give EXECUTE PROCEDURE P :"A", :"B"; without inputs the name
    // stands alone.
    for (std::size_t i = 0; i < m.inputs.size(); ++i) {
        sql += i ? ", " : " ";
        sql += ":\"" + m.inputs[i] + "\"";
    }
    m.exec.SQL.SetText(sql);
    m.exec.Prepare();
    m.outParams.clear();
    for (const auto& o : m.outputs) m.outParams.push_back(std::make_unique<Param>(o));
    // Set last, so that after an exception above the new name does not count as prepared.
    m.preparedName = name;
}

// Outputs are searched first, ignoring ASCII case; other names go to the statement's inputs.
Param& StoredProc::ParamByName(std::string_view name) {
    Prepare();
    std::string key = detail::upper_ascii(name);
    for (auto& p : impl_->outParams)
        if (detail::upper_ascii(p->Name()) == key) return *p;
    return impl_->exec.ParamByName(name);
}

Field& StoredProc::FieldByName(std::string_view name) { return impl_->exec.FieldByName(name); }

void StoredProc::ExecProc() {
    Prepare();
    auto& m = *impl_;
    m.exec.ExecSQL();
    // Outputs also as parameters, the way callers read them.
    for (auto& p : m.outParams) {
        // Cleared before the checks, so a missing or NULL field does not leave the previous run's
        // value.
        p->Clear();
        if (!m.exec.Active()) continue;
        Field* f = m.exec.FindField(p->Name());
        if (!f || f->IsNull()) continue;
        switch (f->DataType()) {
            case FieldType::Smallint: case FieldType::Integer: case FieldType::Largeint: case FieldType::Boolean:
                p->AsInt64(f->AsInt64());
                break;
            case FieldType::Numeric: case FieldType::Float:
                p->AsFloat(f->AsFloat());
                break;
            case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
                p->AsDateTime(f->AsDateTime());
                break;
            case FieldType::Blob:
                p->AsBytes(f->AsBytes());
                break;
            default:
                p->AsBytes(f->AsBytes());
                break;
        }
    }
}

}  // namespace db

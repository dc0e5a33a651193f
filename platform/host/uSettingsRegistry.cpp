/*
 * Presents the rows of HostRegistry as a tree of nodes, each holding a row ID and sharing the
 * root's connection. Paths are walked one name at a time, with a query per step on the parent ID
 * and the folded name. Values are written as text under a type code and turned back by the stored
 * type when read. Reading or writing the value of a node whose row is gone raises an error.
 */
#include "platform/host/uSettingsRegistry.h"

#include <algorithm>
#include <optional>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uRegistryEntryInfoItf.h"

namespace mv {

namespace {

constexpr int32_t kRootID = 0;
// The characters a node name (and its folded key) may have in HostRegistry.
constexpr size_t kMaxNameLength = 255;
// The most nodes one statement names in its "in" list.
constexpr size_t kIdsPerStatement = 500;

std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  for (auto& part : SplitText(path, '\\'))
    if (!part.empty()) names.push_back(std::move(part));
  return names;
}

// `sql` ending in "in (" with its list of marks closed, run for each run of `ids` in turn.
template <class F>
void ForEachRun(const std::vector<Variant>& ids, const std::string& sql, F run) {
  // 1200 IDs make runs of 500, 500 and 200; an empty list makes none, so `run` never sees "in ()".
  for (size_t first = 0; first < ids.size(); first += kIdsPerStatement) {
    const std::vector<Variant> part(ids.begin() + first, ids.begin() + std::min(ids.size(), first + kIdsPerStatement));
    std::string text = sql;
    for (size_t i = 0; i < part.size(); ++i) text += i == 0 ? "?" : ", ?";
    run(text + ")", part);
  }
}

std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "\\" + name;
}

// Chooses the type for a node that has none yet, so its refusal of other kinds of value does not
// concern typed nodes. Null never gets here, because SetValue clears the data first.
int32_t TypeOfValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean:
      return rvtBoolean;
    case VarType::Int32:
    case VarType::Int64:
      return rvtInteger;
    case VarType::Double:
    case VarType::Currency:
      return rvtFloat;
    case VarType::String:
      return rvtString;
    default:
      throw EIllegalArgumentException(
          "TRegistryNode", std::string("Значение вида ") + VarTypeName(value.Type()) + " не хранится в реестре",
          "SetValue");
  }
}

// Converts to the node's type, not the value's. DecodeValue must read back each form written here,
// so the two change together.
std::string EncodeValue(int32_t type, const Variant& value) {
  switch (type) {
    case rvtInteger:
      return std::to_string(value.AsInt32());
    case rvtFloat:
      return FormatDouble(value.AsDouble(), '.');
    case rvtBoolean:
      return value.AsBool() ? "1" : "0";
    default:
      return value.AsString();
  }
}

// A node without a type reads as Null, as does a typed one whose data was cleared. Types without a
// case of their own, rvtMacro among them, are read as text.
Variant DecodeValue(int32_t type, const Variant& stored) {
  if (type == rvtNone || stored.IsNull()) return Variant::Null();
  switch (type) {
    case rvtInteger:
      return Variant(stored.AsInt32());
    case rvtFloat:
      return Variant(stored.AsDouble());
    case rvtBoolean:
      return Variant(stored.AsBool());
    default:
      return Variant(stored.AsString());
  }
}

// One row, addressed by its ID. Name and path are kept from the time the object was made, while
// type, value and children are queried on each call, so an object can outlive its row.
class TRegistryNode : public ComImplements<TBaseObject, IRegistryNode, IRegistryEntryInfo> {
 public:
  // `keepsTimes` is shared by the nodes of one root: whether the registry keeps change times,
  // asked of the database on first need.
  TRegistryNode(std::shared_ptr<const FbConnection> db, std::shared_ptr<std::optional<bool>> keepsTimes, int32_t id,
                std::string name, std::string path)
      : db_(std::move(db)),
        keepsTimes_(std::move(keepsTimes)),
        id_(id),
        name_(std::move(name)),
        path_(std::move(path)) {}

  std::string Name() override { return name_; }
  std::string Path() override { return path_; }

  std::vector<ComPtr<IRegistryNode>> Children() override {
    std::vector<ComPtr<IRegistryNode>> children;
    for (const auto& row :
         QuerySql(*db_, "select ID, Name from HostRegistry where ParentRef = ? order by NameKey", {Variant(id_)}))
      children.push_back(MakeNode(row[0].AsInt32(), row[1].AsString()));
    return children;
  }

  ComPtr<IRegistryNode> FindNode(std::string_view path) override { return Walk(path, false); }
  ComPtr<IRegistryNode> CreateNode(std::string_view path) override { return Walk(path, true); }

  int32_t ValueType() override { return StoredValue()[0].AsInt32(); }

  void SetValueType(int32_t type) override {
    Update("update HostRegistry set ValueType = ? where ID = ?", {Variant(type), Variant(id_)}, "SetValueType");
  }

  Variant Value() override {
    const TSqlRow stored = StoredValue();
    return DecodeValue(stored[0].AsInt32(), stored[1]);
  }

  void SetValue(const Variant& value) override {
    // Read first because the stored type decides how the value is written; this also raises for a
    // removed node before anything changes.
    int32_t type = ValueType();
    if (value.IsNullOrEmpty()) {
      Update("update HostRegistry set ValueData = null where ID = ?", {Variant(id_)}, "SetValue");
      return;
    }
    // An untyped node takes its type from the first value: 1.5 makes it rvtFloat, and later values
    // are converted to that. Clearing the data does not reset the type.
    if (type == rvtNone) type = TypeOfValue(value);
    Update("update HostRegistry set ValueType = ?, ValueData = ? where ID = ?",
           {Variant(type), Variant(EncodeValue(type, value)), Variant(id_)}, "SetValue");
  }

  // The subtree goes bottom-up, a level of nodes at a time, in one transaction: a cascade from
  // the top would nest as deep as the tree, and the server bounds that depth.
  void Remove() override {
    if (id_ == kRootID) throw EIllegalArgumentException(ClassName(), "Корневой узел реестра не удаляется", "Remove");
    FbTransaction transaction(*db_);
    transaction.Begin();
    // Each entry holds the IDs one step deeper. For node 7 with children 8 and 9, and 10 below 8,
    // the levels are {7}, {8, 9} and {10}; the deletes run 10, then 8 and 9, then 7.
    std::vector<std::vector<Variant>> levels{{Variant(id_)}};
    for (;;) {
      std::vector<Variant> children;
      ForEachRun(levels.back(), "select ID from HostRegistry where ParentRef in (",
                 [&](const std::string& sql, const std::vector<Variant>& ids) {
                   for (const TSqlRow& row : QuerySql(transaction, sql, ids)) children.push_back(row[0]);
                 });
      if (children.empty()) break;
      levels.push_back(std::move(children));
    }
    // Overwritten by every run, so it ends as the count of the last one, which deletes just this
    // node's ID. Zero there means that the node's own row was already gone.
    int64_t removed = 0;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
      ForEachRun(*level, "delete from HostRegistry where ID in (",
                 [&](const std::string& sql, const std::vector<Variant>& ids) { removed = ExecuteSql(transaction, sql, ids); });
    transaction.End();
    if (removed == 0) ThrowRemoved("Remove");
  }

  TRegistryEntryInfo Info() override {
    // The outer pointer is the cell the nodes share; the inner optional is empty until the first
    // question. After that, nodes of this root do not ask the database again.
    if (!*keepsTimes_) *keepsTimes_ = RegistryKeepsChangeTimes(*db_);
    if (!**keepsTimes_) {
      StoredValue();  // raises for a removed node
      return TRegistryEntryInfo{id_};
    }
    auto rows = QuerySql(*db_, "select CreateDate, CreaterUser, UpdateDate, UpdaterUser from HostRegistry where ID = ?",
                         {Variant(id_)});
    if (rows.empty()) ThrowRemoved("Info");
    const TSqlRow& row = rows[0];
    return TRegistryEntryInfo{id_, row[0], row[1].IsNull() ? std::string() : row[1].AsString(), row[2],
                              row[3].IsNull() ? std::string() : row[3].AsString()};
  }

 private:
  ComPtr<TRegistryNode> MakeNode(int32_t id, std::string name) {
    // Built in a statement of its own because the call below moves `name` away.
    std::string path = JoinPath(path_, name);
    return MakeCom<TRegistryNode>(db_, keepsTimes_, id, std::move(name), std::move(path));
  }

  // Matches on the folded key, and the node gets the spelling stored in the row, which may differ
  // from the one asked for.
  ComPtr<TRegistryNode> FindChild(const std::string& name) {
    auto rows = QuerySql(*db_, "select ID, Name from HostRegistry where ParentRef = ? and NameKey = ?",
                         {Variant(id_), Variant(FoldCase(name))});
    if (rows.empty()) return {};
    return MakeNode(rows[0][0].AsInt32(), rows[0][1].AsString());
  }

  // Another workplace may create the same child at the same moment: the unique key then refuses
  // one of the two inserts, and that one finds the other's node.
  ComPtr<TRegistryNode> AddChild(const std::string& name) {
    const int32_t id = QuerySql(*db_, "select Gen_Id(G_Shared, 1) from Single")[0][0].AsInt32();
    try {
      ExecuteSql(*db_, "insert into HostRegistry (ID, ParentRef, Name, NameKey) values (?, ?, ?, ?)",
                 {Variant(id), Variant(id_), Variant(name), Variant(FoldCase(name))});
    } catch (const EBaseException&) {
      // The handler catches other database errors too, and this lookup tells them apart: a child
      // found means the insert lost the race, none means a different error, which goes on to the
      // caller.
      if (auto existing = FindChild(name)) return existing;
      throw;
    }
    return MakeNode(id, name);
  }

  // Every name of the path is checked before the first node is created, so a refused path
  // leaves nothing behind.
  ComPtr<IRegistryNode> Walk(std::string_view path, bool create) {
    const std::vector<std::string> names = PathNames(path);
    if (create)
      for (const auto& name : names) CheckName(name);
    ComPtr<TRegistryNode> node(this);
    for (const auto& name : names) {
      // Looking up before adding completes a path that partly exists: for A\B\C with A present,
      // only B and C are inserted.
      ComPtr<TRegistryNode> child = node->FindChild(name);
      if (!child && create) child = node->AddChild(name);
      if (!child) return {};
      node = std::move(child);
    }
    return node;
  }

  void CheckName(const std::string& name) {
    // The name and its folded key go into separate columns, and folding may change the number of
    // characters, so both are measured.
    if (CharacterCount(name) > kMaxNameLength || CharacterCount(FoldCase(name)) > kMaxNameLength)
      throw EIllegalArgumentException(ClassName(),
                                      "Имя узла реестра длиннее " + std::to_string(kMaxNameLength) +
                                          " символов: \"" + name.substr(0, 40) + "...\"",
                                      "CreateNode");
  }

  TSqlRow StoredValue() {
    auto rows = QuerySql(*db_, "select ValueType, ValueData from HostRegistry where ID = ?", {Variant(id_)});
    if (rows.empty()) ThrowRemoved("Value");
    return rows[0];
  }

  void Update(std::string_view sql, const std::vector<Variant>& params, const char* method) {
    // Without this test a write to a removed node would pass unnoticed, since an update that
    // matches no row is no error in SQL.
    if (ExecuteSql(*db_, sql, params) == 0) ThrowRemoved(method);
  }

  [[noreturn]] void ThrowRemoved(const char* method) {
    throw EBaseException(ClassName(), "Узел реестра \"" + path_ + "\" удален", method);
  }

  std::shared_ptr<const FbConnection> db_;
  std::shared_ptr<std::optional<bool>> keepsTimes_;
  int32_t id_;
  std::string name_;
  std::string path_;
};

}  // namespace

ComPtr<IRegistryNode> OpenRegistryRoot(std::shared_ptr<const FbConnection> connection) {
  return MakeCom<TRegistryNode>(std::move(connection), std::make_shared<std::optional<bool>>(), kRootID, std::string(),
                                std::string());
}

TAblModuleResolver RegistryMacroResolver(ComPtr<IRegistryNode> root) {
  // The returned function keeps the root alive and queries the database on each call, so an edited
  // macro is picked up the next time its path is resolved.
  return [root = std::move(root)](const std::string& path) -> std::optional<TAblModuleSource> {
    ComPtr<IRegistryNode> node = root->FindNode(path);
    if (!node || node->ValueType() != rvtMacro) return std::nullopt;
    return TAblModuleSource{path, node->Value().AsString(), {}};
  };
}

}  // namespace mv

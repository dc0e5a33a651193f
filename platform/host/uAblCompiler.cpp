#include "platform/host/uAblCompiler.h"

#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblParser.h"

namespace mv {

namespace {

struct TModule;
using TInclude = std::variant<TModule*, std::shared_ptr<const TAblLibrary>>;

struct TGlobal {
  size_t slot;
  TAblType type;
};

struct TModule {
  std::string name;
  bool isMain = false;
  TAblModuleAst ast;
  std::vector<TInclude> includes;  // in include order
  std::unordered_map<std::string, TGlobal, TextHashNoCase, TextEqualNoCase> globals;
  std::unordered_map<std::string, TAblRoutine*, TextHashNoCase, TextEqualNoCase> routines;
};

// What a name stands for where it is used.
struct TBinding {
  enum Kind { None, Local, Global, Routine, Constant, LibraryFunction, Native } kind = None;
  size_t slot = 0;
  TAblType type;
  const TAblRoutine* routine = nullptr;
  const Variant* constant = nullptr;
  const TAblLibraryMember* function = nullptr;
  const TAblNativeRoutine* native = nullptr;

  bool IsVariable() const { return kind == Local || kind == Global; }
};

struct TLocals {
  const TAblRoutine& routine;
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> slots;
};

const std::pair<std::string_view, TAblValueKind> kScalarTypes[] = {
    {"строка", TAblValueKind::String},      {"целое", TAblValueKind::Integer}, {"вещественное", TAblValueKind::Float},
    {"логическое", TAblValueKind::Boolean}, {"вариант", TAblValueKind::Any},
};

class TAblCompiler {
 public:
  TAblCompiler(const TAblModuleSource& main, const TAblCompileEnv& env)
      : env_(env), program_(std::make_shared<TAblProgram>(main.name)), main_(main) {}

  std::shared_ptr<const TAblProgram> Compile() {
    TModule& main = Load(main_, AblModuleKey(main_.name));
    main.isMain = true;
    for (auto& m : order_) DeclareGlobals(*m);
    for (auto& m : order_) DeclareRoutines(*m);
    for (auto& m : order_) CompileBodies(*m);
    return program_;
  }

 private:
  [[noreturn]] static void Fail(const TModule& m, TAblPos pos, const std::string& detail) {
    throw EAblSyntaxError(m.name, pos.line, pos.column, detail);
  }

  // --- modules ---
  TModule& Load(const TAblModuleSource& source, const std::string& key) {
    auto module = std::make_unique<TModule>();
    TModule& m = *module;
    m.name = source.name;
    m.ast = ParseAblModule(source.text, source.name);
    modules_.emplace(key, &m);
    order_.push_back(std::move(module));
    for (const auto& include : m.ast.includes) m.includes.push_back(Include(m, include));
    return m;
  }

  TInclude Include(TModule& from, const TAblIncludeAst& include) {
    const std::string key = AblModuleKey(include.path);
    if (auto it = modules_.find(key); it != modules_.end()) return it->second;
    if (auto it = libraries_.find(key); it != libraries_.end()) return it->second;
    std::optional<TAblModuleSource> source;
    try {
      source = env_.resolver(include.path);
    } catch (const std::exception& e) {
      Fail(from, include.pos, "модуль \"" + include.path + "\" не загружен: " + e.what());
    }
    if (!source) Fail(from, include.pos, "модуль \"" + include.path + "\" не найден");
    program_->AddInclude({include.path, source->text, source->nativeLibrary});
    if (source->nativeLibrary.empty()) return &Load(*source, key);
    try {
      auto library = env_.catalog.Get(source->nativeLibrary);
      program_->Keep(library);
      libraries_.emplace(key, library);
      return library;
    } catch (const std::exception& e) {
      Fail(from, include.pos, e.what());
    }
  }

  // Calls `visit` on the module and everything it includes, depth first, each once, until it
  // answers true.
  template <class Visit>
  bool Walk(const TModule& m, Visit&& visit, std::unordered_set<const TModule*>& seen) const {
    if (!seen.insert(&m).second) return false;
    if (visit(m)) return true;
    for (const auto& include : m.includes) {
      if (auto* library = std::get_if<std::shared_ptr<const TAblLibrary>>(&include)) {
        if (visit(**library)) return true;
      } else if (Walk(*std::get<TModule*>(include), visit, seen)) {
        return true;
      }
    }
    return false;
  }

  // --- declarations ---
  TAblType ResolveType(const TModule& m, const std::string& typeName) const {
    for (const auto& [name, kind] : kScalarTypes)
      if (SameText(name, typeName)) return {kind, nullptr};
    TAblType type{TAblValueKind::Object, nullptr};
    std::unordered_set<const TModule*> seen;
    Walk(
        m,
        [&](const auto& scope) {
          if constexpr (std::is_same_v<std::decay_t<decltype(scope)>, TAblLibrary>)
            type.cls = scope.FindClass(typeName);
          return type.cls != nullptr;
        },
        seen);
    return type;
  }

  void DeclareGlobals(TModule& m) {
    for (const auto& decl : m.ast.globals) {
      const TAblType type = ResolveType(m, decl.typeName);
      if (!m.globals.emplace(decl.name, TGlobal{program_->AddGlobal(type), type}).second)
        Fail(m, decl.pos, "переменная \"" + decl.name + "\" объявлена дважды");
    }
  }

  void DeclareRoutines(TModule& m) {
    for (auto& ast : m.ast.routines) {
      if (m.globals.contains(ast.name) || m.routines.contains(ast.name))
        Fail(m, ast.pos, "имя \"" + ast.name + "\" объявлено дважды");
      auto routine = std::make_unique<TAblRoutine>();
      routine->name = ast.name;
      routine->module = m.name;
      routine->line = ast.pos.line;
      for (const auto& p : ast.params) routine->slots.push_back({p.name, ResolveType(m, p.typeName)});
      routine->paramCount = ast.params.size();
      for (const auto& l : ast.locals) routine->slots.push_back({l.name, ResolveType(m, l.typeName)});
      if (ast.result) {
        routine->resultSlot = static_cast<int>(routine->slots.size());
        routine->slots.push_back({ast.result->name, ResolveType(m, ast.result->typeName)});
      }
      for (const auto& slot : routine->slots) routine->initialSlots.push_back(AblDefaultValue(slot.type));
      m.routines.emplace(ast.name, &program_->AddRoutine(std::move(routine), m.isMain));
    }
  }

  void CompileBodies(TModule& m) {
    for (auto& ast : m.ast.routines) {
      TAblRoutine& routine = *m.routines.at(ast.name);
      TLocals locals{routine, {}};
      std::vector<const TAblVarDeclAst*> decls;
      for (const auto& p : ast.params) decls.push_back(&p);
      for (const auto& l : ast.locals) decls.push_back(&l);
      if (ast.result) decls.push_back(&*ast.result);
      for (size_t i = 0; i < decls.size(); ++i)
        if (!locals.slots.emplace(decls[i]->name, i).second)
          Fail(m, decls[i]->pos, "имя \"" + decls[i]->name + "\" объявлено дважды");
      routine.body = Statements(m, locals, ast.body);
    }
  }

  // --- names ---
  TBinding Bind(const TModule& m, const TLocals& locals, const std::string& name) const {
    TBinding b;
    if (auto it = locals.slots.find(name); it != locals.slots.end()) {
      b.kind = TBinding::Local;
      b.slot = it->second;
      b.type = locals.routine.slots[it->second].type;
      return b;
    }
    std::unordered_set<const TModule*> seen;
    Walk(
        m, [&](const auto& scope) { return BindIn(scope, name, b); }, seen);
    if (b.kind == TBinding::None) {
      if (auto native = env_.routines.Find(name)) {
        b.kind = TBinding::Native;
        b.native = native.get();
        program_->Keep(std::move(native));
      }
    }
    return b;
  }

  static bool BindIn(const TModule& scope, const std::string& name, TBinding& b) {
    if (auto it = scope.globals.find(name); it != scope.globals.end()) {
      b.kind = TBinding::Global;
      b.slot = it->second.slot;
      b.type = it->second.type;
    } else if (auto r = scope.routines.find(name); r != scope.routines.end()) {
      b.kind = TBinding::Routine;
      b.routine = r->second;
    }
    return b.kind != TBinding::None;
  }

  static bool BindIn(const TAblLibrary& scope, const std::string& name, TBinding& b) {
    if (const Variant* constant = scope.FindConstant(name)) {
      b.kind = TBinding::Constant;
      b.constant = constant;
    } else if (const TAblLibraryMember* function = scope.FindFunction(name)) {
      b.kind = TBinding::LibraryFunction;
      b.function = function;
    }
    return b.kind != TBinding::None;
  }

  // --- expressions ---
  TAblExprList Args(const TModule& m, const TLocals& locals, const std::vector<TAblExprAstPtr>& args) {
    TAblExprList list;
    for (const auto& a : args) list.push_back(Expression(m, locals, *a));
    return list;
  }

  TAblExprPtr Name(const TModule& m, const TLocals& locals, TAblPos pos, const TAblNameAst& ast) {
    const TBinding b = Bind(m, locals, ast.name);
    switch (b.kind) {
      case TBinding::None: Fail(m, pos, "неизвестный идентификатор \"" + ast.name + "\"");
      case TBinding::Local:
      case TBinding::Global:
      case TBinding::Constant:
        if (ast.hasArgs) Fail(m, pos, "\"" + ast.name + "\" не является процедурой");
        if (b.kind == TBinding::Constant) return MakeAblLiteral(*b.constant);
        return b.kind == TBinding::Local ? MakeAblLocal(b.slot, b.type) : MakeAblGlobal(b.slot, b.type);
      case TBinding::Routine: return MakeAblRoutineCall(*b.routine, Args(m, locals, ast.args));
      case TBinding::LibraryFunction: return MakeAblLibraryCall(*b.function, Args(m, locals, ast.args));
      case TBinding::Native: return MakeAblNativeCall(*b.native, Args(m, locals, ast.args));
    }
    Fail(m, pos, "неизвестный идентификатор \"" + ast.name + "\"");
  }

  TAblExprPtr Expression(const TModule& m, const TLocals& locals, const TAblExprAst& e) {
    return std::visit(
        [&](const auto& node) -> TAblExprPtr {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, TAblLiteralAst>) {
            return MakeAblLiteral(node.value);
          } else if constexpr (std::is_same_v<T, TAblNameAst>) {
            return Name(m, locals, e.pos, node);
          } else if constexpr (std::is_same_v<T, TAblMemberAst>) {
            return MakeAblMember(Expression(m, locals, *node.object), node.name, Args(m, locals, node.args), false);
          } else if constexpr (std::is_same_v<T, TAblUnaryAst>) {
            return MakeAblUnary(node.op, Expression(m, locals, *node.operand));
          } else {
            return MakeAblBinary(node.op, Expression(m, locals, *node.left), Expression(m, locals, *node.right));
          }
        },
        e.node);
  }

  // --- statements ---
  TAblStmtList Statements(const TModule& m, const TLocals& locals, const TAblStmtListAst& list) {
    TAblStmtList out;
    for (const auto& s : list)
      if (TAblStmtPtr stmt = Statement(m, locals, s)) out.push_back(std::move(stmt));
    return out;
  }

  TAblStmtPtr Statement(const TModule& m, const TLocals& locals, const TAblStmtAst& s) {
    const int line = s.pos.line;
    return std::visit(
        [&](const auto& node) -> TAblStmtPtr {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, TAblEmptyAst>) {
            return nullptr;
          } else if constexpr (std::is_same_v<T, TAblAssignAst>) {
            CheckAssignable(m, locals, *node.target);
            return MakeAblAssign(line, Expression(m, locals, *node.target), Expression(m, locals, *node.value));
          } else if constexpr (std::is_same_v<T, TAblCallAst>) {
            return MakeAblCall(line, CallStatement(m, locals, *node.call));
          } else if constexpr (std::is_same_v<T, TAblIfAst>) {
            return MakeAblIf(line, Expression(m, locals, *node.condition), Statement(m, locals, *node.thenBranch),
                             node.elseBranch ? Statement(m, locals, *node.elseBranch) : nullptr);
          } else if constexpr (std::is_same_v<T, TAblWhileAst>) {
            return MakeAblWhile(line, Expression(m, locals, *node.condition), Statements(m, locals, node.body));
          } else if constexpr (std::is_same_v<T, TAblTryAst>) {
            return MakeAblTry(line, Statements(m, locals, node.body), node.isFinally,
                              Statements(m, locals, node.handler));
          } else {
            return MakeAblBlock(line, Statements(m, locals, node.body));
          }
        },
        s.node);
  }

  void CheckAssignable(const TModule& m, const TLocals& locals, const TAblExprAst& target) const {
    const auto* name = std::get_if<TAblNameAst>(&target.node);
    if (!name) return;  // a member: the object decides
    if (name->hasArgs || !Bind(m, locals, name->name).IsVariable())
      Fail(m, target.pos, "значение можно присвоить только переменной или свойству, а не \"" + name->name + "\"");
  }

  // A designator used as a statement: a routine call, or a member call whose value is dropped.
  TAblExprPtr CallStatement(const TModule& m, const TLocals& locals, const TAblExprAst& call) {
    if (const auto* member = std::get_if<TAblMemberAst>(&call.node))
      return MakeAblMember(Expression(m, locals, *member->object), member->name, Args(m, locals, member->args), true);
    const auto& name = std::get<TAblNameAst>(call.node);
    const TBinding b = Bind(m, locals, name.name);
    if (b.IsVariable() || b.kind == TBinding::Constant)
      Fail(m, call.pos, "ожидается вызов процедуры, а \"" + name.name + "\" не является процедурой");
    return Expression(m, locals, call);
  }

  const TAblCompileEnv& env_;
  std::shared_ptr<TAblProgram> program_;
  const TAblModuleSource& main_;
  std::vector<std::unique_ptr<TModule>> order_;
  std::unordered_map<std::string, TModule*> modules_;
  std::unordered_map<std::string, std::shared_ptr<const TAblLibrary>> libraries_;
};

}  // namespace

std::shared_ptr<const TAblProgram> CompileAblProgram(const TAblModuleSource& main, const TAblCompileEnv& env) {
  return TAblCompiler(main, env).Compile();
}

}  // namespace mv

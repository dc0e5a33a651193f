/*
 * Builds one program from a main module and its includes: all modules are loaded, then their
 * globals are declared, then their routines, and last the bodies are compiled. Each step covers
 * every module before the next begins, because a body may name a variable or routine of a module
 * loaded after its own, and the slot or index must exist by then. Names and class names are found
 * by the same depth-first walk over the includes, starting at the module that uses them. The
 * module records live only as long as the compiler.
 */
#include "platform/host/uAblCompiler.h"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblCodeEmitter.h"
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

// The program owns the routine through a unique_ptr, so this pointer stays good while more
// routines are added; `index` is the routine's position in the program's list.
struct TDeclaredRoutine {
  TAblRoutine* routine;
  size_t index;
};

// Held by unique_ptr in `order_`, so the plain pointers to a module in `includes` and `modules_`
// survive the growth of that vector.
struct TModule {
  std::string name;
  bool isMain = false;
  TAblModuleAst ast;
  std::vector<TInclude> includes;  // in include order
  std::unordered_map<std::string, TGlobal, TextHashNoCase, TextEqualNoCase> globals;
  std::unordered_map<std::string, TDeclaredRoutine, TextHashNoCase, TextEqualNoCase> routines;
};

using TLocals = std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase>;

const std::pair<std::string_view, TAblValueKind> kScalarTypes[] = {
    {"строка", TAblValueKind::String},      {"целое", TAblValueKind::Integer}, {"вещественное", TAblValueKind::Float},
    {"логическое", TAblValueKind::Boolean}, {"вариант", TAblValueKind::Any},
};

class TAblCompiler {
 public:
  TAblCompiler(const TAblModuleSource& main, const TAblCompileEnv& env)
      : env_(env), program_(std::make_shared<TAblProgram>(main.name)), main_(main) {}

  std::shared_ptr<const TAblProgram> Compile() {
    LoadAll();
    TModule& main = *order_.front();
    // An included module may hold nothing but variables; the main one needs a routine because
    // FindEntry looks only among the main module's routines.
    if (main.ast.routines.empty()) Fail(main, main.ast.end, "в сценарии нет ни одной процедуры");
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

  // Reads the main module and everything it includes, depth first, each once. An include chain
  // counts towards the thread's nesting like nested calls do.
  void LoadAll() {
    struct TOpen {
      TModule* module;
      size_t next;  // the next include to follow
    };
    std::vector<TOpen> open{{&Load(main_, AblModuleKey(main_.name)), 0}};
    open.front().module->isMain = true;
    const int depthBefore = TAblThreadRuns::Current().Depth();
    while (!open.empty()) {
      TOpen& top = open.back();
      TModule& m = *top.module;
      if (top.next == m.ast.includes.size()) {
        open.pop_back();
        continue;
      }
      // `next` moves on before the include is followed, so this module later resumes at the
      // following one. `top` must not be used after the push_back below, which may move the
      // vector's elements; `m` is on the heap and stays valid.
      const TAblIncludeAst& include = m.ast.includes[top.next++];
      // With 3 runs already nested on the thread and 2 modules open, 5 is compared with the limit.
      // The test comes before the lookup, so it also applies to an include that is already loaded.
      if (depthBefore + static_cast<int>(open.size()) >= kAblMaxNesting)
        Fail(m, include.pos, fmt::format("слишком глубокая вложенность включений (более {})", kAblMaxNesting));
      TModule* loaded = nullptr;
      m.includes.push_back(Include(m, include, loaded));
      if (loaded) open.push_back({loaded, 0});
    }
  }

  TModule& Load(const TAblModuleSource& source, const std::string& key) {
    auto module = std::make_unique<TModule>();
    TModule& m = *module;
    m.name = source.name;
    m.ast = ParseAblModule(source.text, source.name);
    // Registered before its own includes are followed, so a ring ends: when A includes B and B
    // includes A, the second A is found here and not read again.
    modules_.emplace(key, &m);
    order_.push_back(std::move(module));
    return m;
  }

  // What the include names; `loaded` is set when it is a module read for the first time.
  TInclude Include(TModule& from, const TAblIncludeAst& include, TModule*& loaded) {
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
    // Loading stays outside the try blocks, so a syntax error inside the included module keeps
    // that module's name and position instead of being reported at the include.
    if (source->nativeLibrary.empty()) {
      loaded = &Load(*source, key);
      return loaded;
    }
    try {
      auto library = env_.catalog.Get(source->nativeLibrary);
      // AddFunction stores bare pointers to library members, so the library is handed to the
      // program as well as to this compiler's own map.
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
  static bool Walk(const TModule& start, Visit&& visit) {
    std::unordered_set<const TModule*> seen{&start};
    if (visit(start)) return true;
    struct TOpen {
      const TModule* module;
      size_t next;
    };
    // The first match wins, so the order decides which name hides another. If the main module
    // includes A and B, and A includes C, the order is main, A, C, B: a name in C hides the same
    // name in B.
    std::vector<TOpen> open{{&start, 0}};
    while (!open.empty()) {
      TOpen& top = open.back();
      if (top.next == top.module->includes.size()) {
        open.pop_back();
        continue;
      }
      const TInclude& include = top.module->includes[top.next++];
      if (const auto* library = std::get_if<std::shared_ptr<const TAblLibrary>>(&include)) {
        if (visit(**library)) return true;
      } else if (const TModule* m = std::get<TModule*>(include); seen.insert(m).second) {
        if (visit(*m)) return true;
        open.push_back({m, 0});
      }
    }
    return false;
  }

  // --- declarations ---
  TAblType ResolveType(const TModule& m, const std::string& typeName) const {
    for (const auto& [name, kind] : kScalarTypes)
      if (SameText(name, typeName)) return {kind, nullptr};
    // A name that is neither a scalar type nor a library class is no error: it gives an Object
    // without a class, whose members the interpreter looks up when the call runs.
    TAblType type{TAblValueKind::Object, nullptr};
    Walk(m, [&](const auto& scope) {
      if constexpr (std::is_same_v<std::decay_t<decltype(scope)>, TAblLibrary>) type.cls = scope.FindClass(typeName);
      return type.cls != nullptr;
    });
    return type;
  }

  void DeclareGlobals(TModule& m) {
    for (const auto& decl : m.ast.globals) {
      const TAblType type = ResolveType(m, decl.typeName);
      // Duplicates are refused only within one module. Two modules may declare the same name; each
      // gets its own index, and the walk order picks one.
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
      // Slots are laid out as parameters, variables, result. Two parameters, three variables and a
      // result take slots 0-1, 2-4 and 5. Calls rely on the parameters coming first, since
      // arguments are written from slot 0 on.
      for (const auto& p : ast.params) routine->slots.push_back({p.name, ResolveType(m, p.typeName)});
      routine->paramCount = ast.params.size();
      for (const auto& l : ast.locals) routine->slots.push_back({l.name, ResolveType(m, l.typeName)});
      if (ast.result) {
        routine->resultSlot = static_cast<int>(routine->slots.size());
        routine->slots.push_back({ast.result->name, ResolveType(m, ast.result->typeName)});
      }
      // Parameters get a default too: a call copies these values from the first argument not
      // given, so an omitted parameter starts as its type's default.
      for (const auto& slot : routine->slots) routine->initialSlots.push_back(AblDefaultValue(slot.type));
      // Must go in text order, because a run without a routine name starts at the last one added
      // for the main module.
      const auto [added, index] = program_->AddRoutine(std::move(routine), m.isMain);
      m.routines.emplace(ast.name, TDeclaredRoutine{added, index});
    }
  }

  void CompileBodies(TModule& m) {
    for (auto& ast : m.ast.routines) {
      TAblRoutine& routine = *m.routines.at(ast.name).routine;
      TLocals locals;
      std::vector<const TAblVarDeclAst*> decls;
      // The position in `decls` becomes the slot number, so this order must match the one in which
      // DeclareRoutines filled `slots`.
      for (const auto& p : ast.params) decls.push_back(&p);
      for (const auto& l : ast.locals) decls.push_back(&l);
      if (ast.result) decls.push_back(&*ast.result);
      for (size_t i = 0; i < decls.size(); ++i)
        if (!locals.emplace(decls[i]->name, i).second)
          Fail(m, decls[i]->pos, "имя \"" + decls[i]->name + "\" объявлено дважды");
      const TAblEmitEnv env{m.name, [&](const std::string& name) { return Bind(m, routine, locals, name); }};
      EmitAblRoutine(routine, ast.body, env);
    }
  }

  // --- names ---
  TAblBinding Bind(const TModule& m, const TAblRoutine& routine, const TLocals& locals, const std::string& name) {
    // Locals hide everything else, then come the module and its includes, and host routines are
    // asked last, so a script can declare a routine named like a host one. The kind stays None
    // when nothing matches.
    TAblBinding b;
    if (auto it = locals.find(name); it != locals.end()) {
      b.kind = TAblBinding::Local;
      b.slot = it->second;
      b.type = routine.slots[it->second].type;
      return b;
    }
    Walk(m, [&](const auto& scope) { return BindIn(scope, name, b); });
    if (b.kind == TAblBinding::LibraryFunction) b.slot = program_->AddFunction(*b.function);
    if (b.kind == TAblBinding::None) {
      if (auto native = env_.routines.Find(name)) {
        b.kind = TAblBinding::Native;
        // The pointer is taken before the move and stays valid afterwards: AddNative either keeps
        // this object or already holds the same one.
        b.native = native.get();
        b.slot = program_->AddNative(std::move(native));
      }
    }
    return b;
  }

  // Answering true ends the walk, so `b` is filled by the first scope that knows the name.
  static bool BindIn(const TModule& scope, const std::string& name, TAblBinding& b) {
    if (auto it = scope.globals.find(name); it != scope.globals.end()) {
      b.kind = TAblBinding::Global;
      b.slot = it->second.slot;
      b.type = it->second.type;
    } else if (auto r = scope.routines.find(name); r != scope.routines.end()) {
      b.kind = TAblBinding::Routine;
      b.routine = r->second.routine;
      b.slot = r->second.index;
    }
    return b.kind != TAblBinding::None;
  }

  static bool BindIn(const TAblLibrary& scope, const std::string& name, TAblBinding& b) {
    if (const Variant* constant = scope.FindConstant(name)) {
      b.kind = TAblBinding::Constant;
      b.constant = constant;
    } else if (const TAblLibraryMember* function = scope.FindFunction(name)) {
      b.kind = TAblBinding::LibraryFunction;
      b.function = function;
    }
    return b.kind != TAblBinding::None;
  }

  const TAblCompileEnv& env_;
  std::shared_ptr<TAblProgram> program_;
  const TAblModuleSource& main_;
  // Owns the modules in load order; the front one is the main module, which LoadAll reads first.
  std::vector<std::unique_ptr<TModule>> order_;
  std::unordered_map<std::string, TModule*> modules_;
  std::unordered_map<std::string, std::shared_ptr<const TAblLibrary>> libraries_;
};

}  // namespace

std::shared_ptr<const TAblProgram> CompileAblProgram(const TAblModuleSource& main, const TAblCompileEnv& env) {
  return TAblCompiler(main, env).Compile();
}

}  // namespace mv

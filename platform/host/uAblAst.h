#pragma once
// The syntax tree of one module of the embedded script language, as the parser reads it.
// Nothing here is resolved: names are as written; the compiler (uAblCompiler) turns a program's
// modules into the executable form of uAblInterpreter.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

struct TAblPos {
  int line = 0;
  int column = 0;
};

enum class TAblUnaryOp { Negate, Not };
enum class TAblBinaryOp {
  Add,
  Subtract,
  Multiply,
  Divide,
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  And,
  Or
};

struct TAblExprAst;
using TAblExprAstPtr = std::unique_ptr<TAblExprAst>;

struct TAblLiteralAst {
  Variant value;  // a number, a string, or Null for nil
};

// `Имя` or `Имя(аргументы)`.
struct TAblNameAst {
  std::string name;
  bool hasArgs = false;
  std::vector<TAblExprAstPtr> args;
};

// `объект.Имя` or `объект.Имя(аргументы)`.
struct TAblMemberAst {
  TAblExprAstPtr object;
  std::string name;
  bool hasArgs = false;
  std::vector<TAblExprAstPtr> args;
};

struct TAblUnaryAst {
  TAblUnaryOp op;
  TAblExprAstPtr operand;
};

struct TAblBinaryAst {
  TAblBinaryOp op;
  TAblExprAstPtr left;
  TAblExprAstPtr right;
};

struct TAblExprAst {
  TAblPos pos;
  std::variant<TAblLiteralAst, TAblNameAst, TAblMemberAst, TAblUnaryAst, TAblBinaryAst> node;

  TAblExprAst() = default;
  TAblExprAst(const TAblExprAst&) = delete;
  TAblExprAst& operator=(const TAblExprAst&) = delete;
  // Takes the tree down without recursion: a chain of operators or members may be 100,000 long.
  ~TAblExprAst();
};

struct TAblStmtAst;
using TAblStmtListAst = std::vector<TAblStmtAst>;

struct TAblEmptyAst {};

struct TAblAssignAst {
  TAblExprAstPtr target;
  TAblExprAstPtr value;
};

// A designator used as a statement: a call whose result is dropped.
struct TAblCallAst {
  TAblExprAstPtr call;
};

struct TAblIfAst {
  TAblExprAstPtr condition;
  std::unique_ptr<TAblStmtAst> thenBranch;
  std::unique_ptr<TAblStmtAst> elseBranch;  // may be empty
};

struct TAblWhileAst {
  TAblExprAstPtr condition;
  TAblStmtListAst body;
};

struct TAblTryAst {
  TAblStmtListAst body;
  bool isFinally = false;  // обязательно (always runs) rather than неудача (runs on failure)
  TAblStmtListAst handler;
};

struct TAblBlockAst {
  TAblStmtListAst body;
};

struct TAblStmtAst {
  TAblPos pos;
  std::variant<TAblEmptyAst, TAblAssignAst, TAblCallAst, TAblIfAst, TAblWhileAst, TAblTryAst, TAblBlockAst> node;
};

// `Имя: тип` in a parameter list or a переменные section.
struct TAblVarDeclAst {
  TAblPos pos;
  std::string name;
  std::string typeName;
  TAblPos typePos;
};

struct TAblRoutineAst {
  TAblPos pos;
  std::string name;
  std::vector<TAblVarDeclAst> params;
  std::optional<TAblVarDeclAst> result;  // the result type; its name is the implicit variable Результат
  std::vector<TAblVarDeclAst> locals;
  TAblStmtListAst body;
};

struct TAblIncludeAst {
  TAblPos pos;
  std::string path;
};

struct TAblModuleAst {
  std::string name;
  TAblPos end;  // where the text ends
  std::vector<TAblIncludeAst> includes;
  std::vector<TAblVarDeclAst> globals;
  std::vector<TAblRoutineAst> routines;
};

}  // namespace mv

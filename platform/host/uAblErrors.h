#pragma once
// The two failures of the embedded script language as its callers see them.
//
// A syntax error (also an unknown name, a wrong argument count of a known routine or a missing
// module, all found before anything runs) names the module, line and column. A run-time error
// names the routine and line of the innermost statement that failed and keeps the original
// failure's message, result code and the exception itself. When the failure came out of a
// nested run (a script run by a host routine or object the script called), the places of the
// outer scripts that led to it follow, innermost first.

#include <exception>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

class EAblSyntaxError : public EBaseException {
 public:
  EAblSyntaxError(std::string module, int line, int column, std::string detail);
  const std::string& Module() const { return module_; }
  int Line() const { return line_; }
  int Column() const { return column_; }
  const std::string& Detail() const { return detail_; }

 private:
  std::string module_;
  int line_;
  int column_;
  std::string detail_;
};

// Where a script stood: its routine, module and line.
struct TAblPlace {
  std::string routine;
  std::string module;
  int line = 0;
};

class EAblRuntimeError : public EBaseException {
 public:
  EAblRuntimeError(std::string routine, std::string module, int line, std::string detail, HRESULT code,
                   std::exception_ptr inner, std::vector<TAblPlace> callers = {});
  const std::string& Routine() const { return MethodName(); }
  const std::string& Module() const { return module_; }
  int Line() const { return line_; }
  // The failure's own message, without the place.
  const std::string& Detail() const { return detail_; }
  // What was raised where the script failed (empty for failures of the language itself).
  const std::exception_ptr& Inner() const { return inner_; }
  // The places of the outer scripts whose nested runs led here, innermost first.
  const std::vector<TAblPlace>& Callers() const { return callers_; }
  // The same failure (of the same class) as the outer script at `caller` passes it on.
  virtual std::exception_ptr CalledFrom(TAblPlace caller) const;

 protected:
  std::vector<TAblPlace> CallersWith(TAblPlace caller) const;

 private:
  std::string module_;
  int line_;
  std::string detail_;
  std::exception_ptr inner_;
  std::vector<TAblPlace> callers_;
};

// A run stopped by its host: its step budget is spent or its cancel hook asked to stop. No
// handler of the script catches it; it reaches the host with the place where the script stood.
class EAblRunStopped : public EAblRuntimeError {
 public:
  using EAblRuntimeError::EAblRuntimeError;
  std::exception_ptr CalledFrom(TAblPlace caller) const override;
};

// A failure of the language itself at run time (a wrong operand, a missing member), raised inside
// a statement; the statement adds the place.
class EAblError : public EBaseException {
 public:
  explicit EAblError(const std::string& message, HRESULT code = E_FAIL);
};

}  // namespace mv

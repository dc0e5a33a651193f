#pragma once
// The solver's progress lines in the engine log: "<Слойница>: ", four blanks per level of
// source formation, then the text. Nested calculations share one log, so the indent shows which
// source a line belongs to.

#include <string>

namespace mv {

class TSolverLog {
 public:
  void Write(const std::string& text) const;
  void Indent() { indent_ += "    "; }
  // Removes the last four blanks; an indent of three or fewer stays.
  void Outdent();
  const std::string& CurrentIndent() const { return indent_; }

 private:
  std::string indent_;
};

}  // namespace mv

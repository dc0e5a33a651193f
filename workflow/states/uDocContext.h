#pragma once
// One document of an action's command with the errors recorded for it (IDocContext), and one
// such error (IStateError). The workflow records level 0; the handlers of the workflow's events
// record 1 (an error) and 2 (a warning). A document moves only when all its errors are ignored.
//
// Threads: the host thread.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

class TStdStateError : public ComImplements<TBaseObject, IStateError> {
 public:
  TStdStateError(std::string text, bool ignore, int32_t level)
      : text_(std::move(text)), ignore_(ignore), level_(level) {}
  std::string Get_Text() override { return text_; }
  bool Get_Ignore() override { return ignore_; }
  void Set_Ignore(bool ignore) override { ignore_ = ignore; }
  int32_t Get_Level() override { return level_; }

 private:
  std::string text_;
  bool ignore_;
  int32_t level_;
};

class TStdDocContext : public ComImplements<TBaseObject, IDocContext> {
 public:
  explicit TStdDocContext(ComPtr<IStatefulDocument> document) : document_(std::move(document)) {}
  // A context that starts with one error.
  TStdDocContext(ComPtr<IStatefulDocument> document, const std::string& text, bool ignore, int32_t level);

  ComPtr<IStatefulDocument> Get_Document() override { return document_; }
  // Made empty on the first request.
  ComPtr<IList> Get_Errors() override;
  void AddError(const std::string& text, bool ignore, int32_t level) override;
  bool NoErrors() override;

 private:
  ComPtr<IStatefulDocument> document_;
  ComPtr<IList> errors_;
};

}  // namespace mv

#pragma once
// The run time of a document workflow: a workflow (one scheme) owns its states, the jumps
// between them and the actions users press; a command of an action carries one document
// context per document, which collects that document's errors.
//
// Lists hold interfaces of this header (documents: IStatefulDocument). List getters answer new
// lists: changing them changes nothing in the workflow. Events (their parameters and answers)
// are described with the classes of workflow/states: uStateWorkflow.h, uJump.h, uAction.h.
// Threads: the host thread. Failures: EBaseException with the messages of each operation.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uStatefulDocumentItf.h"

namespace mv {

struct IState : virtual IObject {
  MV_INTERFACE("{0B551948-51EC-4CF9-9C79-A550E9BE2D2B}", IObject);
  virtual std::string Get_Name() = 0;
  virtual std::string Get_PictureName() = 0;
  // The state code documents in this state carry.
  virtual int32_t Get_Code() = 0;
};

struct IJump : virtual IObject {
  MV_INTERFACE("{7E6BFC91-EC07-4FDA-BE19-A4E92DD3717C}", IObject);
  virtual std::string Get_Name() = 0;
  virtual ComPtr<IState> Get_StartState() = 0;
  virtual ComPtr<IState> Get_FinalState() = 0;
  // The answer of "ПроверкаДоступностиПерехода" (true when nobody answers); kept until a firing
  // carries "СброситьКэш".
  virtual bool IsAvailable() = 0;
  // DoJump after IsAvailable; "Переход не доступен" (method "Jump") when it is closed.
  virtual void Jump(IList* documents) = 0;
  // Moves each document to the final state, with events before and after each.
  virtual void DoJump(IList* documents) = 0;
  // Lets the handlers check a command's contexts (IDocContext) and add errors to them.
  virtual void CheckCommand(IList* contexts) = 0;
};

struct IStateError : virtual IObject {
  MV_INTERFACE("{3A8086E1-CCA7-4451-94FF-C4865103369B}", IObject);
  virtual std::string Get_Text() = 0;
  // An ignored error does not keep its document from moving.
  virtual bool Get_Ignore() = 0;
  virtual void Set_Ignore(bool ignore) = 0;
  // 0 raised by the workflow itself, 1 an error and 2 a warning of a handler.
  virtual int32_t Get_Level() = 0;
};

// One document of a command with its errors.
struct IDocContext : virtual IObject {
  MV_INTERFACE("{B4A06224-8E29-4C48-9D4A-C9D048953B80}", IObject);
  virtual ComPtr<IStatefulDocument> Get_Document() = 0;
  // The context's own list of IStateError (not a copy).
  virtual ComPtr<IList> Get_Errors() = 0;
  virtual void AddError(const std::string& text, bool ignore, int32_t level) = 0;
  // True when every error is ignored (and when there is none).
  virtual bool NoErrors() = 0;
};

struct IAction : virtual IObject {
  MV_INTERFACE("{F236DA44-5389-4066-8D97-3B5383A35D41}", IObject);
  virtual std::string Get_Name() = 0;
  virtual std::string Get_PictureName() = 0;
  // Runs the action over the documents (uAction.h tells the steps).
  virtual void MakeMultiple(IList* documents) = 0;
  // Whether the action is available and every document has exactly one open jump of it.
  virtual bool IsAvailableForDocs(IList* documents) = 0;
  // The action's jumps that are available now, in action order.
  virtual ComPtr<IList> GetAvailableJumps() = 0;
  virtual ComPtr<IList> Get_Jumps() = 0;
  virtual std::string Get_Description() = 0;
};

struct IStateWorkflow : virtual IObject {
  MV_INTERFACE("{E64E2477-2D72-473F-8287-4657BAEFD786}", IObject);
  virtual std::string Get_Name() = 0;
  virtual ComPtr<IList> Get_States() = 0;
  virtual ComPtr<IList> Get_Actions() = 0;
  // The four operations by action name raise "Действие <name> отсутствует в схеме <scheme>"
  // (method "GetActionByName") when the scheme has no such action.
  virtual bool IsActionAvailable(IStatefulDocument* document, const std::string& actionName) = 0;
  virtual bool IsActionAvailableForDocs(IList* documents, const std::string& actionName) = 0;
  // The available jumps starting at the document's state, in jump order.
  virtual ComPtr<IList> GetAvailableJumps(IStatefulDocument* document) = 0;
  // Every available jump, in jump order.
  virtual ComPtr<IList> GetAllAvailableJumps() = 0;
  virtual ComPtr<IList> Get_Jumps() = 0;
  virtual void MakeAction(IStatefulDocument* document, const std::string& actionName) = 0;
  virtual void MakeActionForDocs(IList* documents, const std::string& actionName) = 0;
  // Empty when nothing matches.
  virtual ComPtr<IState> GetStateByCode(int32_t code) = 0;
  // Compared without regard to letter case.
  virtual ComPtr<IAction> GetActionByName(const std::string& name) = 0;
  // The first jump between the two states, in jump order.
  virtual ComPtr<IJump> GetJumpByStates(int32_t startCode, int32_t finalCode) = 0;
  // Gives the document its initial state (uStateWorkflow.h).
  virtual void SetBeginState(IStatefulDocument* document) = 0;
};

}  // namespace mv

/*
 * Two constant tables of caption and code serve both directions: the pick list of a value type is
 * built from them, and a caption chosen there is looked up in them to give a parameter's
 * restriction code. The controller finishes the lookup before it touches the parameter, so a
 * failed one changes nothing.
 */
#include "params/older/uConstraintTypes.h"

#include <span>

#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

struct TConstraintType {
  const char* caption;
  const char* code;
};

// The numbers' list, then the strings' list; "Равно" belongs to both.
constexpr TConstraintType kNumberTypes[] = {{"Равно", "="},
                                            {"Больше", ">"},
                                            {"Меньше", "<"},
                                            {"Больше или равно", ">="},
                                            {"Меньше или равно", "<="},
                                            {"Не равно", "<>"}};
constexpr TConstraintType kStringTypes[] = {
    {"Содержит строку", "containing"}, {"Начинается с", "starting"}, {"Равно", "="}};

// The first "=" of an item is the separator, so a caption must not contain one; a code may, as in
// "Не меньше=>=".
std::vector<std::string> Items(std::span<const TConstraintType> types) {
  std::vector<std::string> items;
  for (const TConstraintType& type : types) items.push_back(std::string(type.caption) + "=" + type.code);
  return items;
}

}  // namespace

// "Равно" is found among the numbers first; as both tables give it "=", the order does not matter
// while they agree.
std::optional<std::string> ConstraintTypeCode(const std::string& caption) {
  for (std::span<const TConstraintType> types : {std::span<const TConstraintType>(kNumberTypes),
                                                  std::span<const TConstraintType>(kStringTypes)})
    for (const TConstraintType& type : types)
      if (caption == type.caption) return type.code;
  return std::nullopt;
}

std::vector<std::string> ConstraintTypePickList(int32_t valueType) {
  switch (valueType) {
    case 1: case 2: case 4: return Items(kNumberTypes);
    case 3: case 9: return Items(kStringTypes);
    default: return {};
  }
}

void TSetConditionTypeController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Текст"});
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  const std::string text = params->Get_AsString("Текст");
  const std::optional<std::string> code = ConstraintTypeCode(text);
  if (!code) throw EIllegalArgumentException(ClassName(), "операция не поддерживается:" + text, ClassName());
  param->SetConstraintType(*code);
}

}  // namespace mv

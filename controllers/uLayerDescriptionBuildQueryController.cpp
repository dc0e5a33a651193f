/*
 * Resolves the dataset passed in the parameters and has the layers manager write the SQL into it;
 * the dataset is changed in place, so no result parameter is set.
 */
#include "controllers/uLayerDescriptionBuildQueryController.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

void TLayerDescriptionBuildQueryController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Данные"});
  TStaticSet* data = DataSetOfValue(params->Get_Value("Данные"));
  if (!data)
    throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в Данные требуется TStaticSet", "Perform");
  // An absent flag reads as false, which limits the statement to the listed layers.
  const bool all = params->HasValue("AllDescr") && params->Get_Value("AllDescr").AsBoolOr(false);
  RequiredLayersManager(ClassName())->SetLayersListSQL(*data, all);
}

}  // namespace mv

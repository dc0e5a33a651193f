#include "amendments/balancing/uTruncBalanceRegistration.h"

#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterTruncBalanceTable() {
  ControllersFactory()->Registrator()->RegisterInstance(kPrepareBalanceTableName, MakeCom<TPrepareTruncBalanceTable>());
  ObjectFactory()->RegisterFactory(kBasisesCursorFactoryName, MakeCom<TBasisesCursorFactory>(), "");
  ObjectFactory()->RegisterFactory(kTruncBalanceManFactoryName, MakeCom<TTruncBalanceManFactory>(), "");
}

}  // namespace mv

#pragma once
// The registration procedure of the layer helpers' named controllers.

namespace mv {

// Registers into "System.Controllers", in this order, the singletons
// "Платформа.Слои.ФормированиеДанных.РазыменоватьПеречисленияВДанныхСлоя",
// "Платформа.Слои.РазрешитьВыборНепринятыхДокументовИзСправочника" and
// "Платформа.Слои.РазрешитьВыборНепринятыхДокументовПриВычисленияхКвенди". The layers manager
// runs it once at start-up among its registrations.
void RegisterLayerHelpersControllers();

}  // namespace mv

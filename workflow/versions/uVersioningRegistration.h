#pragma once
// RegisterLayerVersions: the versioning unit's registration procedure, run by the layers manager
// while it starts. It registers, in this order, the version locker "VersionLocker" (one shared
// TVersionLocker) in the object factory, the class of the versions helper, which every
// CreateVersionsHelper makes anew, and the controllers
// "Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста" (TSetVersionController),
// "Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий" (TMultiVersionsCalcController)
// and "Платформа.Версионность.ЗарегистрироватьСлойВВерсионности" (TRegLayerInVersioning without a
// default source), one instance each. It also has the layer checker give the working copy of a
// control the version machinery (ConnectVersionControllersToLayer), fills the layers manager's
// slot "ConnectVersionControllers" with the same, and has the layer cache settle a versioned
// layer's data version before it looks for a kept copy.

namespace mv {

void RegisterLayerVersions();

}  // namespace mv

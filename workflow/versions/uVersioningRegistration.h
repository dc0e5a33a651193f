#pragma once
// RegisterLayerVersions: the versioning unit's registration procedure, run by the layers manager
// while it starts. It registers, in this order, the version locker "VersionLocker" (one shared
// TVersionLocker) in the object factory, and the class of the versions helper, which every
// CreateVersionsHelper makes anew.

namespace mv {

void RegisterLayerVersions();

}  // namespace mv

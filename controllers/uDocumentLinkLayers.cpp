#include "controllers/uDocumentLinkLayers.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

std::vector<int32_t> VersionsUsingDocument(const std::string& alias, const std::string& documentAlias,
                                           int32_t documentVersion) {
  auto helper = CreateObjectAs<IVersionsUsingDocument>(kVersionsHelperName);
  if (!helper) throw EClassNotSupported(kVersionsHelperName);
  return helper->VersionsUsing(alias, documentAlias, documentVersion);
}

void TLinkFilter::Equals(const std::string& field, const Variant& value) {
  if (field.find(']') != std::string::npos)
    throw EIllegalArgumentException("TLinkFilter", "Недопустимое имя поля в условии: " + field, "Equals");
  text_ += (text_.empty() ? "[" : " and [") + field + "] = " + ExprLiteral(value);
}

TLinkLayerCache::TLinkLayerCache(ComPtr<IStringKeyMap> map) : map_(std::move(map)) {}

ComPtr<ILayer> TLinkLayerCache::Get(const std::string& alias, int32_t version) {
  const std::string key = version == -1 ? alias : alias + "$Version" + std::to_string(version);
  if (ComPtr<ILayer> layer = QueryAs<ILayer>(map_->Get(key).Get())) return layer;
  ComPtr<ILayer> layer = RequiredLayersManager("TLinkLayerCache")->CreateLayer(Variant(alias));
  ComPtr<IVariables> context;
  if (version != -1) {
    context = CoVariables::Create();
    context->Set("$Version.ВерсияДанных", Variant(version));
  }
  layer->Open(context.Get(), false);
  map_->Put(key, ComPtr<IUnknown>(layer));
  return layer;
}

}  // namespace mv

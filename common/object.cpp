/*
 * Finds pins by unit identity, reads and writes the ObjectType entry on an object's own unit, and
 * moves every object of one list onto another, emptying the source.
 */
#include "common/object.h"

#include "common/keywords.h"
#include "common/unit.h"

cPin* cPinList::U2P(const cUnit* u) {
  for (cPin& pin : pins_) {
    if (pin.unit == u) return &pin;
  }
  return nullptr;
}

const std::string& cObject::GetObjectType() const {
  // An object without its own unit reads as NotHit.
  return data ? data->GetData(kw::ObjectType) : kw::NotHit;
}

void cObject::SetObjectType(const std::string& v) { data->SetData(kw::ObjectType, v); }

void cObjectList::AddRange(cObjectList&& p) {
  for (cObject& o : p.objects_) objects_.push_back(std::move(o));
  p.objects_.clear();
}

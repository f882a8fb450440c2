#pragma once
// The object list: the project's view by part and by net, rebuilt by every
// load and never saved. A cObject stands for one part ("Ref" unit) or one net
// ("Net" unit): the unit itself, its member units, and one cPin per member
// through which paths may leave the object, carrying those paths.

#include <deque>
#include <string>
#include <vector>

#include "common/ul_list.h"
#include "common/unit_list.h"

class cUnit;

struct cPin {
  cUnit* unit = nullptr;  // the member unit; not owned
  cULList paths;          // paths that start at the object through this pin
};

class cPinList {
 public:
  void Add(cUnit* u) { pins_.push_back(cPin{u, {}}); }
  // Makes room for `n` pins in all, for a caller that knows how many will
  // come.
  void Reserve(size_t n) { pins_.reserve(n); }
  // The first pin whose unit is `u` (by identity), or null.
  cPin* U2P(const cUnit* u);

  int count() const { return static_cast<int>(pins_.size()); }
  size_t size() const { return pins_.size(); }
  cPin& operator[](size_t i) { return pins_[i]; }
  const cPin& operator[](size_t i) const { return pins_[i]; }
  auto begin() { return pins_.begin(); }
  auto end() { return pins_.end(); }
  auto begin() const { return pins_.begin(); }
  auto end() const { return pins_.end(); }

 private:
  std::vector<cPin> pins_;
};

struct cObject {
  cUnit* data = nullptr;  // the part's or net's own unit; not owned
  cUnitList units;        // member units
  cPinList pins;          // one pin per member but a net object's own unit

  // The "ObjectType" of the object's unit: "Part", "Net" or "NotHit".
  const std::string& GetObjectType() const;
  void SetObjectType(const std::string& v);
};

class cObjectList {
 public:
  cObjectList() = default;
  cObjectList(const cObjectList&) = delete;
  cObjectList& operator=(const cObjectList&) = delete;
  cObjectList(cObjectList&&) = default;
  cObjectList& operator=(cObjectList&&) = default;

  cObject& Add(cObject&& o) { return objects_.emplace_back(std::move(o)); }
  void AddRange(cObjectList&& p);

  int count() const { return static_cast<int>(objects_.size()); }
  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  cObject& operator[](size_t i) { return objects_[i]; }
  const cObject& operator[](size_t i) const { return objects_[i]; }
  auto begin() { return objects_.begin(); }
  auto end() { return objects_.end(); }
  auto begin() const { return objects_.begin(); }
  auto end() const { return objects_.end(); }

 private:
  std::deque<cObject> objects_;
};

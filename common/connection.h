#pragma once
// A connection (cCon) joins two units without direction: a net and a pin, a
// part and a pin, or any two units named by key. It is held by the "KEY"
// values of its ends, which the project file stores, and by pointers to the
// two units, which loading resolves from the keys. cConList owns its
// connections; addresses stay stable while it grows.

#include <deque>
#include <string>
#include <string_view>

class cUnit;

struct cCon {
  cUnit* A = nullptr;  // first end, null until resolved; not owned
  cUnit* B = nullptr;  // second end, null until resolved; not owned
  std::string keyA;    // "KEY" of the first end
  std::string keyB;    // "KEY" of the second end
  bool again = false;  // visited mark of the path search

  const std::string& GetKeyA() const { return keyA; }
  const std::string& GetKeyB() const { return keyB; }
};

class cConList {
 public:
  using const_iterator = std::deque<cCon>::const_iterator;
  using iterator = std::deque<cCon>::iterator;

  cConList() = default;
  cConList(const cConList&) = delete;
  cConList& operator=(const cConList&) = delete;

  // Appends a new connection; its visited mark starts false.
  void Add(cUnit* a, cUnit* b, std::string keyA, std::string keyB);
  // Appends a new connection with `c`'s ends and keys, the mark false.
  void Add(const cCon& c) { Add(c.A, c.B, c.keyA, c.keyB); }
  // Appends `n` connections without keys or ends, for a reader to fill in
  // place; returns the index of the first.
  size_t AddBlank(size_t n);
  // Appends a copy of every connection of `p`; a connection with only one
  // end set is copied with neither, for loading to resolve from the keys.
  void AddRange(const cConList& p);

  // Clears the visited mark of every connection.
  void ClearAgain();
  // Sets `cat` to `val` (cUnit::SetData) on the first end of every
  // connection, then on its second, in list order: a unit on several
  // connections is set several times, and a unit lacking `cat` gets it
  // appended when its first connection comes. Ends not yet linked are
  // passed over.
  void InitAgain(std::string_view cat, std::string_view val);

  int count() const { return static_cast<int>(cons_.size()); }
  size_t size() const { return cons_.size(); }
  bool empty() const { return cons_.empty(); }
  cCon& operator[](size_t i) { return cons_[i]; }
  const cCon& operator[](size_t i) const { return cons_[i]; }
  iterator begin() { return cons_.begin(); }
  iterator end() { return cons_.end(); }
  const_iterator begin() const { return cons_.begin(); }
  const_iterator end() const { return cons_.end(); }

 private:
  std::deque<cCon> cons_;
};

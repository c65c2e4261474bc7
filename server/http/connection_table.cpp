/*
 * Keeps the count of open connections within a total and a per-address cap, closing waiting ones
 * to make room. Each admitted connection shares one entry between its Place and, while it waits,
 * two lists: one for the whole table and one for its address. Those lists, the counts and the
 * entries' flags change only under the table's mutex, while the closing callbacks run after it is
 * released. An evicted connection leaves the counts at once, and its Place learns of it from the
 * next wait() or work().
 */
#include "server/http/connection_table.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace corvalith::server {

namespace {

// Far more than the interface, its overlays and a LAN's devices open at once.
constexpr std::size_t kMostConnections = 4096;

}  // namespace

ConnectionCaps connection_caps(std::uint64_t descriptors) {
  // The minimum is taken in 64 bits, so a huge limit can't be cut short by the cast. 1024
  // descriptors give 512 and 256; 0 or 3 give 1 and 1.
  const std::size_t total =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::min<std::uint64_t>(kMostConnections, descriptors / 2)));
  return {total, std::max<std::size_t>(1, total / 2)};
}

struct ConnectionTable::Entry {
  explicit Entry(std::string a) : address(std::move(a)) {}
  std::string address;
  bool waiting = false;
  // Set once the entry is out of the counts, by evict() or by leave(), so it is never subtracted
  // twice.
  bool evicted = false;
  std::function<void()> close;
  // Both iterators are valid only while `waiting` is true.
  Entries::iterator in_all;
  Entries::iterator in_address;
};

std::unique_ptr<ConnectionTable::Place> ConnectionTable::admit(const std::string& address) {
  std::vector<std::function<void()>> closing;
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    // This creates a record for a new address; a refusal below removes it again if it stayed
    // empty.
    Address& from = addresses_[address];
    bool room = true;
    if (from.open >= caps_.per_address) {
      // An eviction here lowers open_ too, so the check of the total then passes and only one
      // connection is closed.
      auto evicted = evict(&from);
      room = evicted.has_value();
      if (evicted) closing.push_back(std::move(*evicted));
    }
    if (room && open_ >= caps_.total) {
      auto evicted = evict(nullptr);
      room = evicted.has_value();
      if (evicted) closing.push_back(std::move(*evicted));
    }
    if (room) {
      entry = std::make_shared<Entry>(address);
      ++open_;
      ++from.open;
      entry->waiting = true;
      entry->in_all = waiting_.insert(waiting_.end(), entry);
      entry->in_address = from.waiting.insert(from.waiting.end(), entry);
    } else if (from.open == 0 && from.waiting.empty()) {
      addresses_.erase(address);
    }
  }
  // Outside the lock: a close posts to its connection's own strand.
  for (auto& close : closing) {
    if (close) close();
  }
  if (!entry) return nullptr;
  return std::make_unique<Place>(shared_from_this(), std::move(entry));
}

bool ConnectionTable::close_oldest_waiting() {
  std::optional<std::function<void()>> evicted;
  {
    std::lock_guard lock(mutex_);
    evicted = evict(nullptr);
  }
  if (!evicted) return false;
  if (*evicted) (*evicted)();
  return true;
}

std::size_t ConnectionTable::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::optional<std::function<void()>> ConnectionTable::evict(Address* address) {
  Entries& from = address ? address->waiting : waiting_;
  if (from.empty()) return std::nullopt;
  // This copy keeps the entry alive while both lists drop theirs.
  std::shared_ptr<Entry> oldest = from.front();
  Address& its = addresses_.find(oldest->address)->second;
  waiting_.erase(oldest->in_all);
  its.waiting.erase(oldest->in_address);
  oldest->waiting = false;
  oldest->evicted = true;
  --open_;
  --its.open;
  return std::exchange(oldest->close, nullptr);
}

void ConnectionTable::leave(Entry& entry) {
  std::lock_guard lock(mutex_);
  const auto its = addresses_.find(entry.address);
  // The record may be gone already: when an evicted entry outlasts the last counted one of its
  // address, that one's leave() erased it.
  if (its == addresses_.end()) return;
  if (!entry.evicted) {
    if (entry.waiting) {
      waiting_.erase(entry.in_all);
      its->second.waiting.erase(entry.in_address);
    }
    --open_;
    --its->second.open;
    entry.evicted = true;
  }
  entry.close = nullptr;
  if (its->second.open == 0 && its->second.waiting.empty()) addresses_.erase(its);
}

ConnectionTable::Place::Place(std::shared_ptr<ConnectionTable> table, std::shared_ptr<Entry> entry)
    : table_(std::move(table)), entry_(std::move(entry)) {}

// table_ is released only after this body, so the mutex outlives leave() even for the table's last
// owner.
ConnectionTable::Place::~Place() { table_->leave(*entry_); }

bool ConnectionTable::Place::wait(std::function<void()> close) {
  ConnectionTable& t = *table_;
  std::lock_guard lock(t.mutex_);
  if (entry_->evicted) return false;
  entry_->close = std::move(close);
  // The first wait() after admit() only supplies `close` and keeps its turn; after work() the
  // entry joins the back of both lists.
  if (!entry_->waiting) {
    Address& its = t.addresses_.find(entry_->address)->second;
    entry_->waiting = true;
    entry_->in_all = t.waiting_.insert(t.waiting_.end(), entry_);
    entry_->in_address = its.waiting.insert(its.waiting.end(), entry_);
  }
  return true;
}

bool ConnectionTable::Place::work() {
  ConnectionTable& t = *table_;
  std::lock_guard lock(t.mutex_);
  if (entry_->evicted) return false;
  // Off both lists, the entry can't be evicted, yet it still counts as open.
  if (entry_->waiting) {
    Address& its = t.addresses_.find(entry_->address)->second;
    t.waiting_.erase(entry_->in_all);
    its.waiting.erase(entry_->in_address);
    entry_->waiting = false;
  }
  return true;
}

}  // namespace corvalith::server

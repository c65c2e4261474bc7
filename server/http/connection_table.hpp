// The server's open connections, counted so that no client can take every
// file descriptor: at most `total` at once and `per_address` from one address.
// A connection past a cap makes room by closing the oldest one that waits for
// its next request; when every connection is busy, the new one is refused.
//
//   auto table = std::make_shared<ConnectionTable>(connection_caps(descriptor_limit()));
//   auto place = table->admit(peer_key);      // none: refused, close the socket
//   if (!place->wait(close_socket)) return;   // chosen to close before it began
//   ... read the first bytes of a request ...
//   if (!place->work()) return;               // chosen to close meanwhile
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace corvalith::server {

struct ConnectionCaps {
  std::size_t total = 0;
  std::size_t per_address = 0;
  friend bool operator==(const ConnectionCaps&, const ConnectionCaps&) = default;
};

// The caps for a process allowed `descriptors` open files: half of them at
// most, since the program's files, pipes and drains need the rest.
ConnectionCaps connection_caps(std::uint64_t descriptors);

class ConnectionTable : public std::enable_shared_from_this<ConnectionTable> {
 public:
  class Place;

  explicit ConnectionTable(ConnectionCaps caps) : caps_(caps) {}
  ConnectionTable(const ConnectionTable&) = delete;
  ConnectionTable& operator=(const ConnectionTable&) = delete;

  // A place for a new connection from `address`, which starts out waiting; none
  // when the caps are reached and every connection there is busy.
  [[nodiscard]] std::unique_ptr<Place> admit(const std::string& address);
  // Closes the oldest waiting connection, to free a descriptor; false when none waits.
  bool close_oldest_waiting();

  std::size_t open() const;
  ConnectionCaps caps() const { return caps_; }

 private:
  struct Entry;
  using Entries = std::list<std::shared_ptr<Entry>>;
  struct Address {
    std::size_t open = 0;
    Entries waiting;  // oldest first
  };

  // With the mutex held: takes the oldest waiting connection (of `address`, or of
  // all) out of the count and returns what closes it (empty when it has not
  // started waiting yet); none when nothing waits.
  std::optional<std::function<void()>> evict(Address* address);
  void leave(Entry& entry);

  const ConnectionCaps caps_;
  mutable std::mutex mutex_;
  std::size_t open_ = 0;
  std::map<std::string, Address, std::less<>> addresses_;
  Entries waiting_;  // oldest first
};

// One open connection's place; destroying it frees the place.
class ConnectionTable::Place {
 public:
  Place(std::shared_ptr<ConnectionTable> table, std::shared_ptr<Entry> entry);
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();

  // The connection waits for its next request and may be closed to make room:
  // `close` is then called once, from any thread. False when it was already
  // chosen to close (`close` is not called then).
  [[nodiscard]] bool wait(std::function<void()> close);
  // A request began: false when the connection was chosen to close meanwhile.
  [[nodiscard]] bool work();

 private:
  std::shared_ptr<ConnectionTable> table_;
  std::shared_ptr<Entry> entry_;
};

}  // namespace corvalith::server

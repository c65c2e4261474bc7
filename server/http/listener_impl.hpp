// The Asio side of TcpListener, for the two files that bind and serve.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "server/http/listener.hpp"

namespace corvalith::server {

struct TcpListener::Impl {
  boost::asio::ip::tcp::acceptor acceptor;
};

}  // namespace corvalith::server

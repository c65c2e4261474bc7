// Tests only: nginx with its RTMP module, run in the foreground as one
// process for a test, recording every stream published to its "app"
// application; its TLS front takes RTMPS with a certificate made for the test.
#pragma once

#include <filesystem>
#include <string>

#include "golive/testing/peers.hpp"

namespace corvalith::golive::testing {

class Nginx {
 public:
  explicit Nginx(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir / "rec");
    std::filesystem::permissions(dir / "rec", std::filesystem::perms::all);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    command_output("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                            "-addext subjectAltName=DNS:localhost -keyout '" + key + "' -out '" + cert + "' 2>/dev/null");
    rtmp_port = free_port();
    tls_port = free_port();
    write_text_file(dir / "nginx.conf", R"(
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
load_module /usr/lib/nginx/modules/ngx_stream_module.so;
daemon off;
master_process off;
pid )" + (dir / "nginx.pid").string() + R"(;
error_log )" + (dir / "error.log").string() + R"( info;
events {}
rtmp {
  server {
    listen 127.0.0.1:)" + std::to_string(rtmp_port) + R"(;
    application app {
      live on;
      record all;
      record_path )" + (dir / "rec").string() + R"(;
      record_unique off;
    }
  }
}
stream {
  server {
    listen 127.0.0.1:)" + std::to_string(tls_port) + R"( ssl;
    ssl_certificate )" + cert + R"(;
    ssl_certificate_key )" + key + R"(;
    proxy_pass 127.0.0.1:)" + std::to_string(rtmp_port) + R"(;
  }
}
)");
    peer = Peer({"nginx", "-p", dir.string(), "-c", (dir / "nginx.conf").string()}, dir / "nginx.out");
  }
  bool up() const { return wait_for_listener(rtmp_port) && wait_for_listener(tls_port); }
  std::filesystem::path recording(const std::string& key) const { return dir_ / "rec" / (key + ".flv"); }

  std::uint16_t rtmp_port = 0;
  std::uint16_t tls_port = 0;
  Peer peer;

 private:
  std::filesystem::path dir_;
};

}  // namespace corvalith::golive::testing

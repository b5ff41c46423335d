#include "web/server.hpp"

#include <httplib.h>

#include <mutex>

#include "core/assets.hpp"
#include "shell/config.hpp"

namespace ostrivel::web {

struct Server::Impl {
  const CommandTable& table;
  DbState& db;
  httplib::Server http;
  int port = -1;
  std::mutex one_at_a_time;  // commands run one after another, as in the desktop window

  Impl(const CommandTable& t, DbState& d) : table(t), db(d) {}

  CommandReply invoke(const std::string& name, const json& args);

  bool host_is_ours(const std::string& host) const {
    const std::string p = std::to_string(port);
    return host == "127.0.0.1:" + p || host == "localhost:" + p;
  }
  bool origin_is_ours(const std::string& origin) const {
    const std::string p = std::to_string(port);
    return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
  }
};

namespace {

CommandReply plugin_operation(const std::string& name, const json& args) {
  if (auto refusal = shell::check_operation(shell::kMainWindow.label, name)) return CommandReply::failure(*refusal);
  if (name == "plugin:app|version") return CommandReply::success(shell::kVersion);
  if (name == "plugin:app|name") return CommandReply::success(shell::kProductName);
  if (name == "plugin:app|identifier") return CommandReply::success(shell::kIdentifier);
  if (name == "plugin:opener|open_url") {
    const std::string url = args.is_object() && args.contains("url") && args["url"].is_string() ? args["url"].get<std::string>() : "";
    if (auto refusal = shell::check_open_url(url)) return CommandReply::failure(*refusal);
  }
  // Window sizing, the opener and the updater belong to the desktop window.
  return CommandReply::failure(name + " is not available in the browser");
}

}  // namespace

Server::Server(const CommandTable& table, DbState& db) : impl_(new Impl(table, db)) {
  auto& http = impl_->http;
  Impl* self = impl_;

  http.set_pre_routing_handler([self](const httplib::Request& req, httplib::Response& res) {
    if (!self->host_is_ours(req.get_header_value("Host"))) {
      res.status = 403;
      res.set_content("Forbidden: unknown host", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool has_origin = req.has_header("Origin");
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if ((has_origin && !self->origin_is_ours(req.get_header_value("Origin"))) ||
        (req.method != "GET" && (site == "cross-site" || site == "same-site"))) {
      res.status = 403;
      res.set_content("Forbidden: cross-origin request", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    const Asset& asset = asset_for_request(req.path);
    const std::string& body = asset_content(asset);
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(body.data(), body.size(), std::string(asset.mime_type).c_str());
  });

  http.Post(R"(/invoke/(.+))", [self](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const ParsedArgs parsed = parse_args_text(req.body);
    CommandReply reply;
    if (auto refusal = args_text_refusal(name, parsed))
      reply = CommandReply::failure(*refusal);
    else
      reply = self->invoke(name, parsed.value);
    res.status = reply.ok ? 200 : 400;
    res.set_content(reply_text(reply.value), "application/json");
  });
}

Server::~Server() {
  stop();
  delete impl_;
}

CommandReply Server::Impl::invoke(const std::string& name, const json& args) {
  if (name.starts_with(shell::kPluginPrefix)) return plugin_operation(name, args);
  std::lock_guard<std::mutex> hold(one_at_a_time);
  return invoke_command(table, db, name, args);
}

CommandReply Server::invoke(const std::string& name, const json& args) { return impl_->invoke(name, args); }

int Server::bind(int port) {
  impl_->port = port == 0 ? impl_->http.bind_to_any_port("127.0.0.1") : (impl_->http.bind_to_port("127.0.0.1", port) ? port : -1);
  return impl_->port;
}

bool Server::serve() { return impl_->http.listen_after_bind(); }

void Server::stop() { impl_->http.stop(); }

}  // namespace ostrivel::web

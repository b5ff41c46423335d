/*
 * Builds the desktop program's context from the fixed configuration, on a helper thread with a
 * stack of chosen size. application_context does the building and throws on bad values;
 * build_in_thread turns an exception into text, and build_context_on_large_stack waits, then
 * returns the context or ends the process.
 */
#include "shell/desktop/context.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/assets.hpp"

namespace ostrivel::desktop {
namespace {

constexpr std::size_t kConfigStackSize = 8u * 1024u * 1024u;

// The whole part must be a number: empty text, trailing characters, a value too large for int and
// a leading zero all throw. "0" passes, "01" and "3-beta" do not.
int parse_number(std::string_view part, std::string_view whole) {
  int value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || end != part.data() + part.size() || (part.size() > 1 && part[0] == '0'))
    throw std::invalid_argument("not a semantic version: " + std::string(whole));
  return value;
}

SemanticVersion parse_version(std::string_view text) {
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) throw std::invalid_argument("not a semantic version: " + std::string(text));
  SemanticVersion v;
  v.major = parse_number(text.substr(0, first), text);
  v.minor = parse_number(text.substr(first + 1, second - first - 1), text);
  v.patch = parse_number(text.substr(second + 1), text);
  return v;
}

// Lives on the starting thread's stack and is filled by the helper; it may be read only after the
// join. An empty context means failure.
struct ThreadOutcome {
  std::optional<AppContext> context;
  std::string failure;
};

void* build_in_thread(void* data) {
  auto* outcome = static_cast<ThreadOutcome*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  // An exception leaving a thread's start function would terminate the program, so everything is
  // caught and carried back as text.
  try {
    outcome->context = application_context();
  } catch (const std::exception& e) {
    outcome->failure = e.what();
  } catch (...) {
    outcome->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

AppContext application_context() {
  AppContext ctx;
  ctx.version = shell::kVersion;
  ctx.semver = parse_version(ctx.version);
  ctx.window = shell::kMainWindow;
  ctx.updater = {shell::kUpdaterEndpoint, shell::kUpdaterPubkey};
  ctx.granted_operations = shell::granted_operation_count();
  if (asset_count() == 0) throw std::runtime_error("the program holds no stored page");
  return ctx;
}

AppContext build_context_on_large_stack() {
  ThreadOutcome outcome;
  pthread_attr_t attr;
  pthread_t thread;
  // Each step runs only if the one before it succeeded.
  bool started = pthread_attr_init(&attr) == 0;
  started = started && pthread_attr_setstacksize(&attr, kConfigStackSize) == 0;
  started = started && pthread_create(&thread, &attr, build_in_thread, &outcome) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::exit(1);
  }
  pthread_join(thread, nullptr);
  if (!outcome.context) {
    // Exit code 101 marks a failed build, as against 1 for a thread that did not start.
    std::fprintf(stderr, "the application configuration failed during creation: %s\n", outcome.failure.c_str());
    std::exit(101);
  }
  return std::move(*outcome.context);
}

}  // namespace ostrivel::desktop

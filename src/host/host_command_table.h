#pragma once
// A table of commands, by wire name: how each runs, how its arguments are decoded and
// which windows may call it. A call is checked in this order, and the first failure decides
// the reply: the arguments in the entry's order, then the window gate, then the command's own
// checks and work.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "host_command_arguments.h"
#include "host_command_call.h"
#include "host_command_outcome.h"
#include "host_running_app.h"
#include "host_managed_state.h"
#include "host_task_runtime.h"

namespace qiro::lib {

enum class CommandMode {
  Synchronous,   // on the event-loop thread, before dispatch returns
  Asynchronous,  // as a task of the runtime, which also decodes the arguments
};

inline constexpr std::string_view kCredentialTaskFailedText = "credential broker task failed";

// What a command body may use besides its decoded arguments.
struct CommandContext {
  HostApp& app;
  ManagedState& state;
  TaskRuntime& runtime;
  std::string_view command;

  // For asynchronous commands: runs the blocking job (credential store, profile file) on the
  // runtime's blocking pool and waits for it inside the task. A job that ends without a
  // result answers "credential broker task failed".
  [[nodiscard]] CommandOutcome run_blocking(std::function<CommandOutcome()> job) const;
};

// The windows that may call a command, compared byte for byte, and the refusal for the rest.
struct Gate {
  std::vector<std::string_view> labels;
  std::string_view refusal;

  [[nodiscard]] bool admits(std::string_view label) const;
};

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  // Decodes, checks the gate, runs the command. May throw only through a fault; the
  // dispatcher turns that into an error reply.
  std::function<CommandOutcome(const CommandContext&, const CommandCall&)> run;
};

namespace detail {

template <bool kGated, typename Handler, typename... Decoders>
CommandOutcome decode_and_run(const CommandContext& context, const CommandCall& call, const Gate* gate,
                              const Handler& handler, const std::tuple<Decoders...>& decoders) {
  const DecodeInput input{context.command, call, context.app, context.state};
  std::tuple<std::optional<typename Decoders::value_type>...> values;
  std::optional<CommandOutcome> failure;
  auto decode_one = [&](const auto& decoder, auto& slot) {
    auto decoded = decoder.decode(input);
    if (!decoded.ok()) {
      failure.emplace(decoded.error());
      return false;
    }
    slot.emplace(std::move(decoded).value());
    return true;
  };
  // Left to right, stopping at the first value that cannot be had.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (decode_one(std::get<I>(decoders), std::get<I>(values)) && ...);
  }(std::index_sequence_for<Decoders...>{});
  if (failure) return std::move(*failure);

  if constexpr (kGated) {
    const auto& window = std::get<std::optional<CallerWindow>>(values);
    if (!gate->admits(window->label)) return command_failure(CommandError::Denied, std::string(gate->refusal));
  }
  return std::apply([&](auto&... value) { return handler(context, std::move(*value)...); }, values);
}

}  // namespace detail

// A command open to every window. The handler is called as
// handler(const CommandContext&, Decoders::value_type...).
template <typename Handler, typename... Decoders>
[[nodiscard]] CommandEntry open_command(std::string_view name, CommandMode mode, Handler handler,
                                        Decoders... decoders) {
  return {name, mode,
          [handler = std::move(handler), decoders = std::make_tuple(std::move(decoders)...)](
              const CommandContext& context, const CommandCall& call) {
            return detail::decode_and_run<false>(context, call, nullptr, handler, decoders);
          }};
}

// A command behind a window gate; its decoders must include args::Window.
template <typename Handler, typename... Decoders>
[[nodiscard]] CommandEntry gated_command(std::string_view name, CommandMode mode, const Gate& gate,
                                         Handler handler, Decoders... decoders) {
  static_assert((std::is_same_v<Decoders, args::Window> || ...), "a gated command decodes its window");
  return {name, mode,
          [&gate, handler = std::move(handler), decoders = std::make_tuple(std::move(decoders)...)](
              const CommandContext& context, const CommandCall& call) {
            return detail::decode_and_run<true>(context, call, &gate, handler, decoders);
          }};
}

// nullptr when no entry has exactly this name (no case folding, trimming or prefix match).
[[nodiscard]] const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name);

}  // namespace qiro::lib

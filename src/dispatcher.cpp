/*
 * Finds the table entry for a call, has it read the arguments, runs the bound body and sends the
 * reply through the call's responder. Quick commands do all of this before dispatch returns; the
 * others are handed to the runtime, and blocking ones move only the body on to the blocking pool.
 * A failed argument read is answered without running the body. Tasks keep a pointer to the entry
 * and references to the app and runtime, so all three must outlive them.
 */
#include "dispatcher.h"

#ifdef VELIC_TEST_HOOKS
#include <atomic>
#include <memory>
#endif

namespace velic {

std::string command_not_found_sentence(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Argument<Responder> responder_arg() {
    return Argument<Responder>{[](const Call& call) -> Result<Responder> { return call.respond; }};
}

namespace {

// Run a bound command only once: make_command moves the stored arguments into the body. Any
// exception from the body becomes the entry's fixed sentence, so its own text is not passed on.
std::optional<CommandReply> run_guarded(const BoundCommand& body, const std::string& abnormal_sentence) {
    try {
        return body();
    } catch (...) {
        return CommandReply::failure(abnormal_sentence);
    }
}

void answer(const Responder& respond, std::optional<CommandReply> reply) {
    if (reply) respond(std::move(*reply));
}

#ifdef VELIC_TEST_HOOKS
std::atomic<std::int64_t> open_call_count{0};

// Counts one call from its dispatch until its first answer, or until its last responder is gone.
class OpenCall {
public:
    OpenCall() { open_call_count.fetch_add(1); }
    ~OpenCall() { close(); }
    OpenCall(const OpenCall&) = delete;
    OpenCall& operator=(const OpenCall&) = delete;
    void close() {
        // The exchange lets only the first close subtract, so an answer followed by destruction
        // counts once.
        if (!m_closed.exchange(true)) open_call_count.fetch_sub(1);
    }

private:
    std::atomic<bool> m_closed{false};
};

// Copies of the responder share one OpenCall, so the call stays open until one of them answers or
// the last is destroyed.
Responder counted(Responder respond) {
    auto open = std::make_shared<OpenCall>();
    return [respond = std::move(respond), open](CommandReply reply) {
        respond(std::move(reply));
        open->close();
    };
}
#endif

}  // namespace

bool dispatch(const std::vector<CommandEntry>& table, Call call, const AppEnvironment& app, CommandRuntime& runtime) {
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& candidate : table) {
        if (candidate.name == call.name) {
            entry = &candidate;
            break;
        }
    }
    // No reply has been sent here; answering an unknown name is left to the caller.
    if (!entry) return false;

    if (entry->mode == CommandMode::quick) {
        const CommandContext context{app, runtime, call.window};
        auto bound = entry->prepare(call, context);
        if (!bound) {
            call.respond(CommandReply::failure(bound.error()));
            return true;
        }
        answer(call.respond, run_guarded(bound.value(), entry->abnormal_sentence));
        return true;
    }

#ifdef VELIC_TEST_HOOKS
    // Wrapped before prepare runs, so a body that takes the responder through responder_arg gets
    // the counted one.
    call.respond = counted(std::move(call.respond));
#endif
    // Asynchronous: nothing more happens on the main thread.
    runtime.spawn([entry, call = std::move(call), &app, &runtime]() {
        const CommandContext context{app, runtime, call.window};
        auto bound = entry->prepare(call, context);
        if (!bound) {
            call.respond(CommandReply::failure(bound.error()));
            return;
        }
        if (entry->mode == CommandMode::async) {
            answer(call.respond, run_guarded(bound.value(), entry->abnormal_sentence));
            return;
        }
        runtime.spawn_blocking([body = std::move(bound.value()), respond = call.respond, entry]() {
            answer(respond, run_guarded(body, entry->abnormal_sentence));
        });
    });
    return true;
}

#ifdef VELIC_TEST_HOOKS
std::int64_t test_hooks::open_calls() { return open_call_count.load(); }
#endif

}  // namespace velic

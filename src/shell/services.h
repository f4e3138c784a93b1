#pragma once
// The shell's own services that the page calls as "plugin:<service>|<command>": file
// system, dialogs, paths, application information and the resource table. Every call is
// checked against the access list first. Plain C++; the dialogs come through an interface.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "command.h"
#include "dispatcher.h"
#include "config.h"

namespace velic::shell {

// Native file and message dialogs. Each method is called on the main thread, must not
// block it, and settles the responder exactly once (null when the user cancels).
class DialogService {
public:
    virtual ~DialogService() = default;
    // {title?, defaultPath?, filters?: [{name, extensions}], directory?, multiple?}
    virtual void open(const json& options, Responder respond) = 0;
    // {title?, defaultPath?, filters?}
    virtual void save(const json& options, Responder respond) = 0;
    // {message, title?, kind?}
    virtual void message(const json& options, Responder respond) = 0;
};

// Resources the shell holds for the page (a downloaded update, for example), by id. A
// resource is looked up with the type it was added with; another type finds nothing.
// Thread-safe.
class ResourceTable {
public:
    template <class T>
    std::uint32_t add(std::shared_ptr<T> resource) {
        using Plain = std::remove_const_t<T>;
        return add_entry(Entry{std::const_pointer_cast<Plain>(std::move(resource)), typeid(Plain)});
    }
    template <class T>
    std::shared_ptr<T> get(std::uint32_t id) const {
        const Entry entry = find(id);
        using Plain = std::remove_const_t<T>;
        if (!entry.resource || entry.type != std::type_index(typeid(Plain))) return nullptr;
        return std::static_pointer_cast<Plain>(entry.resource);
    }
    // False when no resource has that id.
    bool close(std::uint32_t id);

private:
    struct Entry {
        std::shared_ptr<void> resource;
        std::type_index type = typeid(void);
    };
    std::uint32_t add_entry(Entry entry);
    Entry find(std::uint32_t id) const;

    mutable std::mutex m_mutex;
    std::uint32_t m_next_id = 1;
    std::map<std::uint32_t, Entry> m_resources;
};

struct KnownFolders {
    std::filesystem::path documents;
    std::filesystem::path desktop;
    std::filesystem::path app_data;
};

struct ServiceHost {
    const AppContext* context = nullptr;  // access list already expanded
    KnownFolders folders;
    DialogService* dialogs = nullptr;
    ResourceTable* resources = nullptr;
};

// The shell's services as entries of the command table, named "plugin:<service>|<command>".
// Each reads the access list's decision first. `host` must outlive the table.
std::vector<CommandEntry> service_table(const ServiceHost& host);

// The access list's decision, read first by every service: the scopes that apply, or the
// refusal ("<key> not allowed by the access list").
Argument<ScopeSet> access_arg(const ServiceHost& host);

// The answer to a call that no table entry names: "<key> not allowed by the access list"
// for a service the access list refuses, else "Command <name> not found".
std::string unknown_command_sentence(const Call& call, const ServiceHost& host);

// "<command key> not allowed by the access list"
std::string not_allowed_sentence(std::string_view command_key);

// A save dialog with one filter of one extension appends ".<extension>" to a chosen name
// that lacks it (compared without regard to case).
std::string apply_save_extension(const std::string& path, const json& filters);

}  // namespace velic::shell

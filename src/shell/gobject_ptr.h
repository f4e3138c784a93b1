#pragma once
// RAII handles for GObject references, GError, g_malloc'd strings and lists of them.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace velic::shell {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller owns (a "transfer full" return value).
template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A list of g_malloc'd strings ("transfer full"), freed with its strings.
struct GStringListDeleter {
    void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};
using GStringListPtr = std::unique_ptr<GSList, GStringListDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Collects a GError out-parameter: `GErrorOut error; call(..., error.out()); if (error) ...`
class GErrorOut {
public:
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    const char* message() const { return m_error ? m_error->message : ""; }
    ~GErrorOut() {
        if (m_error) g_error_free(m_error);
    }

private:
    GError* m_error = nullptr;
};

}  // namespace velic::shell

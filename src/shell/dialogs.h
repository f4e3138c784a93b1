#pragma once
// The dialog service on GTK (native file chooser, message dialog), and its automation form,
// which answers from a list the end-to-end test supplies. Main thread only.

#include <gtk/gtk.h>

#include <cstddef>
#include <filesystem>
#include <optional>

#include "shell/services.h"

namespace velic::shell {

class GtkDialogService final : public DialogService {
public:
    explicit GtkDialogService(GtkWindow* parent) : m_parent(parent) {}
    void open(const json& options, Responder respond) override;
    void save(const json& options, Responder respond) override;
    void message(const json& options, Responder respond) override;

private:
    GtkWindow* m_parent;
};

// Answers each open or save dialog with the next entry of a JSON array read from a file
// (a path, a list of paths, or null for Cancel); an exhausted or unreadable list cancels.
// Message dialogs are answered at once. Used only when the program runs with
// VELIC_AUTOMATION=1 and the file is named by VELIC_DIALOG_ANSWERS.
class ScriptedDialogService final : public DialogService {
public:
    explicit ScriptedDialogService(std::filesystem::path answers) : m_answers(std::move(answers)) {}
    void open(const json& options, Responder respond) override;
    void save(const json& options, Responder respond) override;
    void message(const json& options, Responder respond) override;

private:
    json next_answer();
    std::filesystem::path m_answers;
    std::size_t m_used = 0;
};

}  // namespace velic::shell

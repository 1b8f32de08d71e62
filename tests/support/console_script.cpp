#include "support/console_script.h"

#include "platform/keys.h"

namespace signsim::testing {

std::vector<std::string> keys(std::string_view notation) {
    static const std::pair<std::string_view, const std::string*> named[] = {
        {"<Up>", &KEY_UP}, {"<Down>", &KEY_DOWN}, {"<Enter>", &KEY_ENTER}, {"<BS>", &KEY_BACKSPACE}};
    std::vector<std::string> out;
    while (!notation.empty()) {
        bool matched = false;
        for (const auto& [name, key] : named) {
            if (notation.substr(0, name.size()) == name) {
                out.push_back(*key);
                notation.remove_prefix(name.size());
                matched = true;
                break;
            }
        }
        if (!matched) {
            out.emplace_back(1, notation.front());
            notation.remove_prefix(1);
        }
    }
    return out;
}

ConsoleRig::ConsoleRig() : host(folder.path()), model(create_sign_model(host.platform())), sys(host.platform(), *model) {
    host.idle_poll_limit = 20;
    host.platform().set_screen_mode();
}

void ConsoleRig::programme(const std::vector<std::vector<std::string>>& entries) {
    for (std::size_t slot = 0; slot < entries.size(); ++slot)
        for (std::size_t field = 0; field < entries[slot].size(); ++field)
            model->programme_entries.at({static_cast<std::int64_t>(slot), static_cast<std::int64_t>(field)}) =
                entries[slot][field];
    model->programme_entry_count = static_cast<std::int16_t>(entries.size());
}

void ConsoleRig::stop_texts(int direction, int stop, const std::vector<std::string>& texts) {
    for (std::size_t k = 0; k < texts.size(); ++k)
        model->route_stop_texts.at({direction, stop, static_cast<std::int64_t>(k)}) = texts[k];
}

RunEnd ConsoleRig::run(std::string_view key_notation, const std::function<void()>& body) {
    host.script_keys(keys(key_notation));
    try {
        body();
        return RunEnd::RETURNED;
    } catch (const RunStopped&) {
        return RunEnd::WAITING;
    } catch (const StopRun&) {
        return RunEnd::STOPPED;
    } catch (const ProcessEnded&) {
        return RunEnd::PROCESS_ENDED;
    }
}

std::string ConsoleRig::row(int r, int column) const {
    std::string text = host.screen_row(r);
    text = column - 1 < static_cast<int>(text.size()) ? text.substr(static_cast<std::size_t>(column - 1)) : "";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace signsim::testing

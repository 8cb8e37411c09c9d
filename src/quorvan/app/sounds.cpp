// The sound slots: the background music and the nine effects, loaded once on the UI thread
// and released when the application stops.
#include <array>

#include "quorvan/app/app_members.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::app {

namespace {

struct Effect {
    const char* slot;
    const char* file;
};

// In the order they are loaded.
constexpr std::array<Effect, 9> kEffects{{{"sound_deal_cards", "deal"},
                                          {"sound_call", "call"},
                                          {"sound_anti_call", "anti_call"},
                                          {"sound_won", "won"},
                                          {"sound_lost", "lost"},
                                          {"sound_level_up", "level_up"},
                                          {"sound_tractor", "tractor"},
                                          {"sound_flush", "flush"},
                                          {"sound_play_card", "play_card"}}};

// The sound of an asset path, or none with one log line when the file is missing or the
// toolkit cannot load it: a slot stays empty rather than stopping the start.
py::object load_sound(const py::object& file_path) {
    py::object sound;
    try {
        sound = global("SoundLoader").attr("load")(global("must_find")(file_path));
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        py::object first_line = py::str(error.value()).attr("partition")("\n")[py::int_(0)];
        toolkit::log_warning("Sound not loaded, its slot stays empty: %s", first_line);
        return py::none();
    }
    if (sound.is_none()) toolkit::log_warning("Sound not loaded, its slot stays empty: %s", file_path);
    return sound;
}

}  // namespace

py::object preload_sound(py::object, const py::object& file_path) { return load_sound(file_path); }

void load_sounds_async(py::object self) {
    toolkit::log_info("Start loading sounds in background thread.");
    set_global("bg_music", load_sound(global("music_file")));
    py::object music = global("bg_music");
    if (!music.is_none() && py::bool_(global("music_on"))) {
        music.attr("loop") = true;
        music.attr("volume") = 0.8;
        music.attr("play")();
    }
    for (const Effect& effect : kEffects) {
        py::object path = global("sound_path") / (py::str(effect.file) + global("SOUND_FILE_EXT"));
        set_global(effect.slot, self.attr("preload_sound")(path));
    }
}

void stop_sounds(py::object) {
    std::array<const char*, kEffects.size() + 1> slots{"bg_music"};
    for (std::size_t i = 0; i < kEffects.size(); ++i) slots[i + 1] = kEffects[i].slot;
    for (const char* slot : slots) {
        py::object sound = global(slot);
        if (sound.is_none()) continue;
        sound.attr("stop")();
        if (py::hasattr(sound, "unload")) sound.attr("unload")();
    }
}

}  // namespace quorv::quorvan::app

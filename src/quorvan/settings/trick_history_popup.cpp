// The trick history popup: the player picks how many of the last tricks to see again. After
// the round a replay thread shows them at once; during the round the game thread does it at
// its next waiting point.
#include <algorithm>
#include <string>

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/settings/settings_support.hpp"
#include "quorvan/settings/settings_texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::settings {

namespace {

// Builds a popup that asks for a number of recent tricks and hands the answer to whoever can
// replay them. show_trick_history works out the largest possible number, stores it on a small
// state object and adds either a message or a selector, then two buttons whose handlers get the
// same state object. The state has a selector only when there is something to show, so on_confirm
// tests num_tricks before it reads the selector. After a round on_confirm starts a replay thread
// and keeps it in a module global; during a round it stores the number in a global and sets the
// event the game thread waits for.
constexpr long kFirstCount = 1;
constexpr long kCountStep = 3;
// Given to the debounced binding of both popup buttons.
constexpr double kButtonInterval = 2;
// The replay started after a round; a module global, so nothing of it stays in C++.
constexpr const char* kReplayGlobal = "_post_round_replay";

// Read from the screen at each call and not cached, so a popup opened later follows a changed font
// size.
py::object font_size() { return screen_attr("font_size"); }

// 1, 4, 7, ... up to `num_tricks`, then `num_tricks` itself when the steps missed it.
py::list offered_counts(long num_tricks) {
    // With 8 tricks the loop adds 1, 4 and 7, and the check after it adds 8. With 7 tricks the
    // loop itself ends on 7 and nothing more is added. The entries are strings because the
    // selector shows them as text; on_confirm turns the chosen one back into a number.
    py::list values;
    long last = 0;
    for (long count = kFirstCount; count <= num_tricks; count += kCountStep) {
        values.append(py::str(std::to_string(count)));
        last = count;
    }
    // Without this test a count that the steps hit exactly, such as 4 or 7, would be listed twice.
    if (last != num_tricks) values.append(py::str(std::to_string(num_tricks)));
    return values;
}

py::object message_body(const Bilingual& text) {
    return global("Label")(py::arg("text") = localized(text), py::arg("font_size") = font_size());
}

py::object count_selector(long num_tricks) {
    const double row_height = spacing(2);
    // The selector starts on the largest number, which is also the last entry offered, so
    // confirming without touching it replays everything available. The vertical size hint is None
    // because Kivy uses an explicit height only then; with a number there the layout would stretch
    // the widget over row_height.
    py::object spinner = global("StyledSpinner")(
        py::arg("text") = py::str(std::to_string(num_tricks)), py::arg("values") = offered_counts(num_tricks),
        py::arg("selected_font_size") = font_size(), py::arg("dropdown_height") = row_height,
        py::arg("dropdown_font_size") = font_size(), py::arg("item_bg_color") = global("button_color"),
        py::arg("text_color") = global("bn_text_color"), py::arg("size_hint") = py::make_tuple(1, py::none()),
        py::arg("height") = row_height);
    spinner.attr("set_selected_color")(global("button_color"));
    spinner.attr("set_panel_color")(global("background_color"), global("theme_main"));
    return spinner;
}

// "You chose to show recent [n] tricks."
py::object count_line(const py::object& spinner) {
    const bool chinese = is_chinese();
    // The two texts split the line differently in the two languages, but both pairs add up to 0.8,
    // which leaves the same 0.1 for the selector: 0.45 + 0.35 and 0.65 + 0.15. Change them as a
    // pair.
    const double before_share = chinese ? 0.45 : 0.65;
    const double after_share = chinese ? 0.35 : 0.15;
    py::object bar = global("GridLayout")(py::arg("cols") = 3, py::arg("rows") = 1,
                                          py::arg("size_hint") = py::make_tuple(1, 0.5), py::arg("spacing") = 0.0,
                                          py::arg("padding") = 0.0);
    bar.attr("pos_hint") = popups::centred();
    auto text = [](const Bilingual& row, double share) {
        return global("Label")(py::arg("text") = localized(row), py::arg("font_size") = font_size(),
                               py::arg("size_hint") = py::make_tuple(share, 1));
    };
    // The selector has a fixed height while its cell takes the height of the row, so the anchor
    // layout keeps it centred in line with the labels.
    py::object wrap = global("AnchorLayout")(py::arg("anchor_x") = "center", py::arg("anchor_y") = "center");
    wrap.attr("add_widget")(spinner);
    wrap.attr("size_hint") = py::make_tuple(0.1, 1);
    bar.attr("add_widget")(text(texts::kShowRecent, before_share));
    bar.attr("add_widget")(wrap);
    bar.attr("add_widget")(text(texts::kTricksSuffix, after_share));
    return bar;
}

py::object history_button(const Bilingual& text) {
    py::object button = global("RoundedButtonImg")(py::arg("text") = localized(text),
                                                   py::arg("size_hint") = py::make_tuple(0.45, 1),
                                                   py::arg("font_size") = font_size(),
                                                   py::arg("color") = global("bn_text_color"));
    button.attr("set_bg_color")(global("button_color"));
    return button;
}

// The global does not exist before the first replay and may hold None, and both count as not
// running. A finished thread stays in the global, so is_alive decides and not the mere presence of
// an object.
bool replay_running() {
    if (!has_global(kReplayGlobal)) return false;
    py::object replay = global(kReplayGlobal);
    return !replay.is_none() && py::bool_(replay.attr("is_alive")());
}

// The last `count` tricks of the history, replayed on a thread of their own that ends when a
// new game stops the round.
void start_post_round_replay(long count) {
    py::list history = global("trick_history");
    const auto size = static_cast<long>(py::len(history));
    // With 10 tricks and a count of 3 the slice runs from 7 to 10. The lower bound matters when
    // the count exceeds the history: 3 tricks and a count of 5 would give a start of -2, which
    // Python counts from the end, so only two tricks would come back instead of three. Slicing
    // also makes a new list, so tricks added to the history later do not reach the running replay.
    py::list tricks = history[py::slice(std::max(0L, size - count), size, 1)];
    // Keeping the thread here is what lets replay_running find it at the next confirmation.
    set_global(kReplayGlobal, round::start_round_thread(screen_attr("replay_tricks"), py::make_tuple(tricks)));
}

void on_confirm(const py::object& state, const py::args&) {
    guarded("show_trick_history", [&] {
        py::object popup = state.attr("popup");
        // Zero means the popup shows only a message and the state has no selector, so this return
        // must come before the selector is read.
        if (state.attr("num_tricks").cast<long>() == 0) {
            popup.attr("dismiss")();
            return;
        }
        const bool after_round = py::bool_(global("is_game_over"));
        // Tested only after a round, since during a round no thread is started here and the event
        // below is used instead.
        if (after_round && replay_running()) {
            toolkit::log_info("A trick replay is still running; no second one is started.");
            popup.attr("dismiss")();
            return;
        }
        py::int_ chosen(state.attr("num_tricks_spinner").attr("text"));
        // Stored before the event is set, so that the game thread finds the new number when it
        // wakes.
        set_global("num_tricks_chosen", chosen);
        if (after_round) {
            start_post_round_replay(chosen.cast<long>());
        } else {
            // Only sets the event; the tricks are shown by the game thread and not by this
            // handler.
            screen_attr("human_player").attr("ready_to_show_trick_history").attr("set")();
        }
        popup.attr("dismiss")();
    });
}

void on_cancel(const py::object& state, const py::args&) { state.attr("popup").attr("dismiss")(); }

void show_trick_history(const py::object&) {
    guarded("show_trick_history", [] {
        const long limit = py::int_(global("NUM_TRICKS_TO_SHOW")).cast<long>();
        const auto finished = static_cast<long>(py::len(global("trick_history")));
        // The setting caps the number and the finished tricks cap it again: a limit of 10 with 4
        // finished tricks offers 4.
        const long num_tricks = std::min(limit, finished);
        py::object state = toolkit::make_state();
        state.attr("num_tricks") = num_tricks;
        py::object content = popups::frame_content();
        // An empty history is reported first, even when the limit is zero too. A zero in either
        // value makes num_tricks zero, so the confirm button then only closes the popup.
        if (finished == 0) {
            content.attr("add_widget")(message_body(texts::kHistoryEmpty));
        } else if (limit == 0) {
            content.attr("add_widget")(message_body(texts::kHistoryLocked));
        } else {
            state.attr("num_tricks_spinner") = count_selector(num_tricks);
            content.attr("add_widget")(count_line(state.attr("num_tricks_spinner")));
        }
        py::object button_bar = global("BoxLayout")(py::arg("orientation") = "horizontal",
                                                    py::arg("size_hint") = py::make_tuple(0.6, 0.5),
                                                    py::arg("spacing") = spacing(0.5), py::arg("padding") = 0.0);
        button_bar.attr("pos_hint") = popups::centred();
        py::object confirm = history_button(texts::kConfirm);
        // The handlers are bound before the popup exists. They read it from the state when
        // pressed, so it is enough that state.popup is set before open is called below.
        popups::bind_debounced(confirm, "on_release", with_state(&on_confirm, "on_confirm", state), kButtonInterval);
        py::object cancel = history_button(texts::kCancel);
        popups::bind_debounced(cancel, "on_release", with_state(&on_cancel, "on_cancel", state), kButtonInterval);
        button_bar.attr("add_widget")(confirm);
        button_bar.attr("add_widget")(cancel);
        content.attr("add_widget")(button_bar);
        // Not the standard frame: the toolkit's own popup background shows.
        py::object popup = global("Popup")(
            py::arg("title") = global("history_button_text"), py::arg("title_color") = global("window_text_color"),
            py::arg("title_align") = "center", py::arg("title_font") = global("font_bold"),
            py::arg("title_size") = font_size(), py::arg("content") = content,
            py::arg("size_hint") = py::make_tuple(0.34, 0.3));
        state.attr("popup") = popup;
        popup.attr("open")();
    });
}

}  // namespace

void define_trick_history(py::module_& m) {
    // The only function published by name; the button handlers reach Python through the state
    // bindings above.
    m.def("show_trick_history", &show_trick_history, py::arg("instance"),
          "Opens the trick history popup, which replays the last tricks the player picks.");
}

}  // namespace quorv::quorvan::settings

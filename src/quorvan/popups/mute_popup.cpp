// The host mutes the table messages of one of the table's human players. The players are asked
// for, and the choice sent, on a worker.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/popups/server_request.hpp"
#include "quorvan/popups/table_popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;
using tk::OutsideText;

constexpr Bilingual kTitle{"Mute a player", "屏蔽玩家消息"};
constexpr Bilingual kChoose{"Please choose the player that you want to mute.", "请选择你要屏蔽的玩家。"};
constexpr Bilingual kMute{"Mute", "禁言"};
constexpr Bilingual kCancel{"Cancel", "取消"};
constexpr Bilingual kHostOnly{"Only table host can mute other players.", "只有牌桌管理员才能屏蔽其他玩家的消息。"};
constexpr Bilingual kNoPlayers{"Not able to locate available players to mute.", "没法获取可以屏蔽的玩家信息。"};

// False for None, for other types and for an empty string. The type is tested first, since taking
// the length of None would raise.
bool is_text(const py::object& value) { return py::isinstance<py::str>(value) && py::len(value) > 0; }

// On the worker.
py::object mute(const py::object& api_client, const py::object& table_id, const py::object& muted_id,
                const py::object& name) {
    // The name sent is the one the spinner showed, which can differ from the name in the server's
    // list; the id is what came with that list.
    return api_client.attr("mute_table_player")(py::arg("table_id") = table_id, py::arg("muted_id") = muted_id,
                                                py::arg("muted_name") = name);
}

// The popup closes after a refusal as well as after a success; the server's error, when there is
// one, goes to the message line. To try again the host opens the popup anew.
void show_muted(const py::object& state, const py::object& reply) {
    py::object error = tk::record_field(tk::as_record(reply), "error", py::none());
    if (is_text(error)) show_message(tk::shown_text(error, OutsideText::Notice));
    state.attr("popup").attr("dismiss")();
}

// The state is bound in front, the pressed button comes from the event, and table_id arrives as a
// keyword from the binding in show_mute_popup.
void on_mute(const py::object& state, const py::object&, const py::object& table_id) {
    guarded("on_mute", [&] {
        // The choice is read at the press. The dictionary's keys are the very texts given to the
        // spinner, so the name shown leads straight back to its id; a text that is not a key would
        // give None.
        py::object name = state.attr("mute_spinner").attr("text");
        py::object muted_id = state.attr("mute_player_dict").attr("get")(name);
        py::cpp_function send(&mute, py::name("mute_table_player"));
        py::cpp_function show(&show_muted, py::name("show_muted"));
        // The state belongs to this popup alone, so a mute under way here does not hold up one
        // from a popup built later.
        request_once(state, {"The mute", tk::bind_partial(send, global("api_client"), table_id, muted_id, name),
                             tk::bind_partial(show, state)});
    });
}

// The names must not be empty, as the first one is shown as the starting choice. show_mute_popup
// keeps to this by returning early when there are no players.
py::object player_spinner(const py::list& names) {
    // Unlike frame_spacing, this is not yet in dp: the conversion is applied once, to three times
    // the unit. SPACING_SIZE 10 at scale 1 gives a dropdown height of dp(30).
    const double unit = global("SPACING_SIZE").cast<double>() * screen_attr("scale").cast<double>();
    py::object font_size = screen_attr("font_size");
    py::object spinner = global("StyledSpinner")(
        py::arg("text") = names[0], py::arg("values") = names, py::arg("selected_font_size") = font_size,
        py::arg("dropdown_height") = tk::dp(3 * unit), py::arg("dropdown_font_size") = font_size,
        py::arg("item_bg_color") = global("input_bg_color"), py::arg("text_color") = global("input_text_color"),
        py::arg("size_hint") = py::make_tuple(0.3, 0.3), py::arg("pos_hint") = centred());
    spinner.attr("set_selected_color")(global("button_color"));
    spinner.attr("set_panel_color")(global("background_color"), global("theme_main"));
    return spinner;
}

// On the worker.
py::object table_players(const py::object& api_client, const py::object& table_id) {
    // Only the client is used here and no widget is touched, since widgets belong to the UI
    // thread.
    return api_client.attr("get_table_human_players")(py::arg("table_id") = table_id);
}

// With the server's answer; a player who has left that table meanwhile gets no popup.
void show_mute_popup(const py::object& table_id, const py::object& answer) {
    // The id bound when the question was asked is compared with the table of this moment.
    if (!current_table_id().equal(table_id)) return;
    py::dict resp = tk::as_record(answer);
    // The players are read only when "ok" equals True. Any other value, or none, leaves the record
    // empty and leads into the branch below.
    py::dict players = tk::as_record(tk::record_field(resp, "ok", py::none()).equal(py::bool_(true))
                                         ? tk::record_field(resp, "players", py::none())
                                         : py::none());
    // A refused query and an empty table both end here, before a widget is built.
    if (py::len(players) == 0) {
        // A refused query says why when the server did; an empty table has nobody to mute.
        py::object error = tk::record_field(resp, "error", py::none());
        show_message(is_text(error) ? tk::shown_text(error, OutsideText::Notice) : localized(kNoPlayers));
        return;
    }
    // The players by the names the spinner shows.
    py::dict shown_players;
    // The names are turned into their shown form once, here, and that form serves as both caption
    // and key. If two names have the same shown form, they share one entry, which holds the later
    // id.
    for (const auto& [name, user_id] : players) shown_players[tk::shown_text(name, OutsideText::Name)] = user_id;
    py::list names(shown_players.attr("keys")());

    py::object content = frame_content();
    // The label's 0.3, the spinner's 0.3 and the bar's default 0.4 fill the content's height.
    content.attr("add_widget")(frame_label(localized(kChoose), 0.3));
    py::object spinner = player_spinner(names);
    content.attr("add_widget")(spinner);
    py::object popup = frame_popup(localized(kTitle), content, py::make_tuple(0.5, 0.4));
    // The spinner itself is kept, not its text, so on_mute sees the choice as it stands at the
    // press.
    py::kwargs values;
    values["popup"] = popup;
    values["mute_spinner"] = spinner;
    values["mute_player_dict"] = shown_players;
    py::object state = tk::make_state(values);

    py::object button_bar = frame_button_bar(0.8);
    py::object button_mute = frame_button(localized(kMute), 0.35);
    // The mute goes to the table whose players are listed, even if the current table changes while
    // the popup is open.
    py::kwargs keywords;
    keywords["table_id"] = table_id;
    // The arguments are named because pybind11 matches a keyword such as table_id only against
    // declared names.
    bind_debounced(button_mute, "on_release",
                   tk::bind_partial(py::cpp_function(&on_mute, py::name("on_mute"), py::arg("state"), py::arg("instance"),
                                                     py::arg("table_id") = py::none()),
                                    state),
                   2, keywords);
    // An empty label keeps the two buttons apart: 0.35, 0.3 and 0.35 fill the bar.
    py::object button_spacer = global("Label")(py::arg("text") = "", py::arg("size_hint") = py::make_tuple(0.3, 1));
    py::object button_cancel = frame_button(localized(kCancel), 0.35);
    // Cancel is the popup's one registered closing button. Mute is not among them, since it closes
    // the popup only once the reply is in.
    close_on_release(button_cancel, popup);
    for (const py::object& widget : {button_mute, button_spacer, button_cancel}) button_bar.attr("add_widget")(widget);
    content.attr("add_widget")(button_bar);
    popup.attr("pos_hint") = centred(0.7);
    popup.attr("open")();
    close_with_table(popup);
    close_after(popup, 30);
}

// The table's players are asked for once at a time: a press while they are on their way opens nothing more.
void open_mute_popup(const py::object&) {
    // The host is checked before anything is sent, so another player gets the message without a
    // request to the server.
    if (!py::bool_(global("is_table_host"))) {
        show_message(localized(kHostOnly));
        return;
    }
    py::object table = table_widget();
    // Read once and bound to both steps: the worker asks about this table, and show_mute_popup
    // later checks that it is still the current one.
    py::object table_id = current_table_id();
    py::cpp_function ask(&table_players, py::name("get_table_human_players"));
    py::cpp_function show(&show_mute_popup, py::name("show_mute_popup"));
    Request request{"The table's players", tk::bind_partial(ask, global("api_client"), table_id),
                    tk::bind_partial(show, table_id)};
    request.opens_a_layer = true;  // the back key meanwhile cancels the popup
    // The table is passed as the holder, so presses at the same table meet the same one. Without a
    // table a fresh state stands in, and request_once gets an object rather than None.
    request_once(table.is_none() ? tk::make_state() : table, request, "_mute_players_on_their_way");
}

}  // namespace

void define_mute_popup(py::module_& m) {
    m.def("open_mute_popup", &open_mute_popup, py::arg("instance"),
          "Lets the table host choose a human player of the table to mute; it closes itself after 30 seconds.");
}

}  // namespace quorv::quorvan::popups

// The experience curve and the end-of-round update of player_records.
#include "core/progression/experience.hpp"

#include <limits>
#include <optional>
#include <string>

#include "quorvan/app/records_intake.hpp"
#include "quorvan/app/records_outbox.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/local_records.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/records.hpp"

namespace quorv::quorvan::progression {

namespace pg = core::progression;

namespace {

pg::Exp whole(const py::handle& value) { return py::int_(py::reinterpret_borrow<py::object>(value)).cast<pg::Exp>(); }

// BASE_LEVEL_EXP, or the built-in unit when the server's is not a usable one. The global is
// read without a cast that can fail: a unit beyond 64 bits is as unusable as a negative one.
pg::Exp level_unit() {
    py::object configured = global("BASE_LEVEL_EXP");
    const pg::Exp configured_unit = toolkit::whole_number_clamped(configured, std::numeric_limits<pg::Exp>::min(),
                                                                  std::numeric_limits<pg::Exp>::max(), 0);
    const pg::Exp unit = pg::usable_level_unit(configured_unit);
    if (!configured.equal(py::int_(unit))) {
        toolkit::log_warning("BASE_LEVEL_EXP %s is not a level unit from 1 to %s; using %s", configured,
                             pg::kMostLevelUnit, unit);
    }
    return unit;
}

}  // namespace

long long next_level_exp_of(long long level) { return pg::next_level_exp(level, level_unit()); }

namespace {

py::int_ calculate_next_level_exp(const py::object& current_level) {
    return py::int_(next_level_exp_of(whole(current_level)));
}

py::int_ desired_levelup_rounds(const py::object& level) { return py::int_(pg::desired_levelup_rounds(whole(level))); }

// The tuning global `name` when it is a whole number from 0 to `most`, else `fallback` (logged).
pg::Exp tuning_value(const char* name, pg::Exp most, pg::Exp fallback) {
    py::object configured = global(name);
    if (const std::optional<py::int_> value = app::whole_number(configured, 0, most)) return value->cast<pg::Exp>();
    toolkit::log_warning("%s %s is not a whole number from 0 to %s; using %s", name, configured, most, fallback);
    return fallback;
}

pg::Tuning current_tuning() {
    pg::Tuning tuning;
    tuning.level_unit = level_unit();
    tuning.gain_cap = tuning_value("EXP_ADDITIONAL_MAX", pg::kMostGainCap, pg::kDefaultGainCap);
    tuning.bonus = tuning_value("EXP_BONUS", pg::kMostBonus, 0);
    tuning.ad_bonus = tuning_value("AD_BONUS_EXP", pg::kMostBonus, 0);
    tuning.last_title = static_cast<pg::Exp>(py::len(global("player_level_titles"))) - 1;
    return tuning;
}

struct RoundFigure {
    const char* key;
    long most;  // what the game reports at most
};

// The round figures the game reports to the server, which its profile gives back.
constexpr RoundFigure kRoundFigures[]{{"table_score", round::kAllPoints},
                                      {"bottom_score", round::kBottomPointsCap},
                                      {"last_trick_length", round::kLastTrickLengthCap}};

// The round figure of the profile as a whole number, or nullopt (logged) when it is missing or
// beyond what the game reports.
std::optional<py::int_> round_figure(const py::dict& record, const RoundFigure& figure) {
    if (!record.contains(figure.key)) {
        toolkit::log_info("Profile has no %s; the round total is the table's own.", figure.key);
        return std::nullopt;
    }
    std::optional<py::int_> value = app::whole_number(record[figure.key], 0, figure.most);
    if (!value) toolkit::log_warning("The profile's %s is not usable; the round total is the table's own.", figure.key);
    return value;
}

// The round total from the server's copy of the profile, which also replaces the local
// records (with the account's records still in the outbox over it: the server may not hold an
// earlier round yet); the table's own total when there is no profile, or its round figures are
// missing or beyond what the game reports. A guest has no session: the server is not asked for
// a profile it can only refuse.
py::object round_total_from_server() {
    const bool signed_in = py::bool_(global("IS_LOGGED_IN"));
    py::object profile = signed_in ? global("api_client").attr("get_data_profile")() : py::none();
    if (!py::isinstance<py::dict>(profile) || py::len(profile) == 0) {
        toolkit::log_info("Failed to load profile. Cannot update player records to server.");
        return screen_attr("total_attack_score");
    }
    const py::dict record = profile.cast<py::dict>();
    global("update_local_records")(app::kept_records_over(record));
    py::list figures;
    for (const RoundFigure& figure : kRoundFigures) {
        const std::optional<py::int_> value = round_figure(record, figure);
        if (!value) return screen_attr("total_attack_score");
        figures.append(*value);
    }
    // More on the table and in the bottom together than the decks hold is impossible.
    if ((figures[0] + figures[1]).cast<long long>() > round::kAllPoints) {
        toolkit::log_warning("The profile's table_score and bottom_score hold more than the decks' points; the round "
                             "total is the table's own.");
        return screen_attr("total_attack_score");
    }
    return global("calculate_total_score")(*figures);
}

// The progress of records whose fields are all usable.
pg::Progress progress_of(const py::dict& records) {
    auto field = [&](const char* key) { return records[key]; };
    pg::Progress p;
    p.level = whole(field("current_level"));
    p.exp = whole(field("current_exp"));
    p.next_level_exp = whole(field("next_level_exp"));
    p.title_level = whole(field("current_title_level"));
    p.winning_rounds = whole(field("total_winning_rounds"));
    p.losing_rounds = whole(field("total_losing_rounds"));
    p.best_winning_score = field("best_winning_score").cast<double>();
    p.worst_losing_score = field("worst_losing_score").cast<double>();
    return p;
}

constexpr Bilingual kGained{"You gained ", "你获得了 "};
constexpr Bilingual kGainedEnd{" EXP!", " 经验值！"};
constexpr Bilingual kReminder{"Your EXP has reached level ", "你的经验值已经达到第 "};
constexpr Bilingual kReminderEnd{". Please sign in to save your progress!", " 级了！去注册登录保存游戏进度。"};

py::str framed(const Bilingual& head, const py::object& number, const Bilingual& tail) {
    return py::str(localized(head) + py::str(number) + localized(tail));
}

py::tuple update_player_records(bool is_in_winning_team, bool is_1v3, py::object total_score, const py::object& num_user) {
    if (total_score.is_none()) total_score = round_total_from_server();
    py::dict records = global("player_records");
    // A value the records can never send (an older round's, say) would fail every upload.
    app::repair_records(records);
    const pg::Round round{is_in_winning_team, total_score.cast<double>(), is_1v3, whole(num_user)};
    const pg::RoundUpdate update = pg::apply_round(progress_of(records), round, current_tuning());
    set_global("AD_BONUS_EXP", py::int_(0));

    const pg::Progress& p = update.progress;
    records["current_exp"] = py::int_(p.exp);
    records["current_level"] = py::int_(p.level);
    records["next_level_exp"] = py::int_(p.next_level_exp);
    records["current_title_level"] = py::int_(p.title_level);
    records["total_winning_rounds"] = py::int_(p.winning_rounds);
    records["total_losing_rounds"] = py::int_(p.losing_rounds);
    if (update.best_raised) records["best_winning_score"] = total_score;
    if (update.worst_raised) records["worst_losing_score"] = total_score;

    py::object human = screen_attr("human_player");
    if (!human.is_none()) human.attr("player_records") = records;

    show_message(framed(kGained, py::int_(update.award), kGainedEnd));
    // The account's counted round is in the outbox before the records popup shows it counted,
    // whatever stops the game before its upload; a notice that it is not follows the gain's line.
    const bool signed_in = py::bool_(global("IS_LOGGED_IN"));
    if (signed_in) app::keep_player_records();
    if (p.level <= whole(global("LOGIN_REMINDER_LEVEL"))) {
        // The guest's own records file: a signed-in account's records never go there, where the
        // next account's first sign-in on this device would take them up as its own.
        if (!signed_in) store_records_locally();
    } else if (!signed_in) {
        show_message(framed(kReminder, global("LOGIN_REMINDER_LEVEL"), kReminderEnd));
    }
    return py::make_tuple(update.level_up, update.title_up);
}

}  // namespace

std::size_t shown_title_index(const py::handle& title_level) {
    const std::size_t count = py::len(global("player_level_titles"));
    const pg::Exp nearest = toolkit::whole_number_clamped(title_level, 0, std::numeric_limits<pg::Exp>::max(), 0);
    const std::size_t shown = pg::shown_title_index(nearest, count);
    if (!py::int_(shown).equal(py::reinterpret_borrow<py::object>(title_level))) {
        toolkit::log_warning("Title level %s is outside the %s titles; showing title %s", title_level, count, shown);
    }
    return shown;
}

void define_experience(py::module_& m) {
    m.def("calculate_next_level_exp", &calculate_next_level_exp, py::arg("current_level"),
          "The experience that completes the given level: BASE_LEVEL_EXP * (current_level + 1).");
    m.def("desired_levelup_rounds", &desired_levelup_rounds, py::arg("level"),
          "How many rounds a level is meant to take: int(level ** 0.6) + 10.");
    m.def("update_player_records", &update_player_records, py::arg("is_in_winning_team") = false,
          py::arg("is_1v3") = false, py::arg("total_score") = py::none(), py::arg("num_user") = 1,
          "Adds a finished round to player_records; returns (is_level_up, is_title_level_up).");
}

}  // namespace quorv::quorvan::progression
